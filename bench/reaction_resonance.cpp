// Reaction engine: the resonance sum for p + 12C -> alpha + 9B over 1000 energies with
// 20 levels of 3 pairs (one entrance, two exit pairs), the direct amplitude zero.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ReactionBenchSupport.h"
#include "engines/reaction/core/LevelRecords.h"
#include "engines/reaction/core/ResonanceSum.h"
#include "engines/reaction/core/RunData.h"

namespace {

// The ground-state table and a level file of 20 levels in a folder of their own.
struct Folder {
  // This member is built before the constructor body runs, and the body writes its files under
  // relative names.
  reaction::bench::BenchFolder folder{"resonance-bench."};
  Folder() {
    std::ofstream("tape1300.txt") << reaction::bench::kCarbonAlphaGroundStates;
    std::ofstream levels("levels.res");
    char line[64];
    for (int i = 0; i < 20; ++i) {
      std::snprintf(line, sizeof line, "%10.5f%10.5f%5d%5d%5d%5d\n", 20.5 + 0.1 * i, 0.05, -3, 0, 0,
                    0);
      levels << line;
    }
  }
};

// Fills channel i, counted from 1. The count is set to i, so channels must be added in rising
// order without gaps. The inputs are set before DeriveChannel, which completes the entry with the
// help of the ground states.
void AddChannel(reaction::ReactionEngine& eng, int i, int projectile, int target, int NLM) {
  reaction::ChannelEntry e;
  e.projectileZA = projectile;
  e.targetZA = target;
  e.NLM = NLM;
  e.NRA = 200;
  e.step = 0.1f;
  reaction::DeriveChannel(e, eng.groundStates, eng.rt);
  eng.channels.entry[static_cast<std::size_t>(i)] = e;
  eng.channels.count = i;
}

void BM_ResonanceSum(benchmark::State& state) {
  Folder folder;
  std::ostream quiet(nullptr);
  engine::RunTime rt(quiet);
  reaction::ReactionEngine eng(rt, reaction::DwbaEngineProfile());
  rt.Open(13, "tape1300.txt", engine::FileStatus::Unknown);
  rt.Open(28, "levels.res");
  rt.Open(77, "result.out");
  // The table of log factorials is filled before anything that couples angular momenta can need
  // it.
  reaction::FACLOG(eng.faclog, eng.profile.limits.logFactorials);
  AddChannel(eng, 1, 1001, 6012, 5);
  AddChannel(eng, 2, 2004, 5009, 0);
  reaction::RunData& run = eng.run;
  run.nener = 1000;
  // The grid counts from 1 and runs from 10.002 to 12.0; element 0 is left alone.
  for (int i = 1; i <= run.nener; ++i) run.E[static_cast<std::size_t>(i)] = 10.0f + 0.002f * i;
  run.nlmres = 4;
  run.nsel = 1;
  // The selected pair and the 3 match the exit pair and twoJ of the reaction below, so level file,
  // selection and reaction describe the same spin.
  run.selections[1] = {2004, 5009, "-   ", 3, 0.0f};
  run.nreac = 1;
  reaction::ReactionRecord& r = run.reactions[1];
  r.Projectile() = 1001;
  r.Target() = 6012;
  r.Ejectile() = 2004;
  r.Residual() = 5009;
  r.twoJ = 3;
  r.angle = 150.0f;
  run.reaction = {1};
  // Assigned only after the grid is filled, so that reaction 1 gets the finished energies.
  run.energiesByReaction[1] = run.E;
  run.idwba = 1;
  // The magnitude matches the 20 levels that Folder writes.
  int nlev = -20;
  reaction::READLEV(eng, nlev, 12.0f);
  // The hook below returns a pointer into this vector, so it must live, and keep its size, for as
  // long as CALCSUM runs. Its zeros make the direct amplitude vanish.
  std::vector<double> zeros(4096, 0.0);
  eng.profile.strategies.dwbaState = [](reaction::ReactionEngine&, int, float) { return 1; };
  eng.profile.strategies.dwbaEnergy = [&zeros](reaction::ReactionEngine&, float, int) {
    return zeros.data();
  };
  for (auto _ : state) {
    // A new zero for each pass, so nothing left in the variable reaches the next one.
    int iprnt = 0;
    reaction::CALCSUM(eng, iprnt);
    benchmark::DoNotOptimize(eng.resonance.sigma[1][500]);
  }
  rt.Discard();
}
BENCHMARK(BM_ResonanceSum)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
