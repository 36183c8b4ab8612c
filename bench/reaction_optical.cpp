// Reaction engine: the optical-model driver on a neutron + iron-56 deck, 100 energies
// from 1 to 20.8 MeV and 36 angles, with the elastic sections and the integral tables.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engines/reaction/core/RunData.h"
#include "engines/reaction/main/Rxnmain.h"
#include "engines/reaction/optical/OpticalDriver.h"

namespace {

// The potential of set 4189.
void Set4189(reaction::ReactionEngine& eng, float) {
  // The float argument is ignored, so the same potential holds for every call. The block is reset
  // first, which puts each field not named here back to its default.
  reaction::PotentialBlock& p = eng.potential;
  p = reaction::PotentialBlock();
  p.Vv = 57.32f, p.rvv = 1.25f, p.avv = 0.425f;
  p.Wd = 7.7f, p.rwd = 1.207f, p.awd = 0.254f;
  p.rcou = 1.25f;
}

std::string Deck() {
  // The energy count is 0 here, and a line of start, end and step takes the place of a list: 1.0
  // to 20.8 by 0.2 is 99 steps, so 100 energies. The angles, 5 to 180 by 5, make 36.
  std::string s = "Benchmark\n\n\n    0    0    0    0    0    1    0  -36    0\n\n\n";
  s += "   1.00000  20.80000   0.20000\n";
  s += "   5.00000 180.00000   5.00000\n";
  s += "     26056    1 4189    0    0    0    0    0    0\n   0.00000\n";
  return s;
}

void BM_OpticalDriver(benchmark::State& state) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("bench_optical_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  std::ofstream("optdeck.inp") << Deck();
  std::ofstream("tape1300.txt") << "      2\n      1   8.071318  100.5  26056 -60.607000  100.0\n";
  {
    // The inner scope destroys the engine and its run time before the working folder is left and
    // deleted.
    engine::RunTime rt;
    reaction::ReactionProfile profile = reaction::DwbaEngineProfile();
    // The hook is set before the engine is built from the profile.
    profile.strategies.opticalPotential = Set4189;
    reaction::ReactionEngine eng(rt, profile);
    reaction::StartUp(eng, {"dwba-engine", "optdeck", "30", "result.out"});
    reaction::ReadDeck(eng);
    // Reading the deck and building the run stay outside the loop, so only CALCOPT is timed.
    reaction::OpticalRun run(eng);
    for (auto _ : state) {
      reaction::CALCOPT(eng, run, 0);
      benchmark::DoNotOptimize(run.tables.total[100]);
    }
    // These counters should show 100 and 36, a quick check that the deck was read as meant.
    state.counters["energies"] = eng.run.nener;
    state.counters["angles"] = eng.run.nangl;
    rt.Discard();
  }
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpticalDriver)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
