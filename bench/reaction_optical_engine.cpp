// optical-engine, one run in-process: deuterons on carbon-12 ("C-12dela") at 165 degrees,
// the 19 levels of the test fixture, the channel solved at all 691 energies with its
// amplitudes filed for the sums, the resonance and Coulomb amplitudes added and the
// result file written.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <utility>

#include "bench/ReactionBenchSupport.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/main/OpticalEngine.h"
#include "engines/reaction/runtime/Program.h"

namespace {

void BM_OpticalEngineRun(benchmark::State& state) {
  reaction::bench::BenchFolder folder("optical-engine-bench.");
  const std::filesystem::path fixtures =
      std::filesystem::path(ZORVIK_FIXTURES_DIR) / "engines" / "optical-d-light";
  for (const char* name : {"C-12dela.res", "tape1300.txt"})
    std::filesystem::copy_file(fixtures / name, name,
                               std::filesystem::copy_options::overwrite_existing);
  reaction::bench::RunWholeEngine(state, "sigma_300", [](engine::RunTime& rt) {
    reaction::ReactionProfile profile = reaction::OpticalEngineProfile();
    reaction::maincalc::AddSteps(profile);
    reaction::ReactionEngine eng(rt, std::move(profile));
    reaction::maincalc::RXNMAIN(eng, {"optical-engine", "C-12dela", "165", "result.out"});
    return eng.resonance.sigma[1][300];
  });
}
BENCHMARK(BM_OpticalEngineRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
