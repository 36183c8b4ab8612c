// optical-engine, one run in-process: deuterons on carbon-12 ("C-12dela") at 165 degrees,
// the 19 levels of the test fixture, the channel solved at all 691 energies with its
// amplitudes filed for the sums, the resonance and Coulomb amplitudes added and the
// result file written.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>

#include "engines/reaction/core/RunData.h"
#include "engines/reaction/main/OpticalEngine.h"
#include "engines/reaction/runtime/Program.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
  fs::path dir = fs::temp_directory_path() / ("optical-engine-bench." + std::to_string(::getpid()));
  fs::path previous = fs::current_path();
  Folder() {
    fs::create_directories(dir);
    const fs::path fixtures = fs::path(ZORVIK_FIXTURES_DIR) / "engines" / "optical-d-light";
    for (const char* name : {"C-12dela.res", "tape1300.txt"})
      fs::copy_file(fixtures / name, dir / name, fs::copy_options::overwrite_existing);
    fs::current_path(dir);
  }
  ~Folder() {
    fs::current_path(previous);
    fs::remove_all(dir);
  }
};

void BM_OpticalEngineRun(benchmark::State& state) {
  Folder folder;
  std::ostream quiet(nullptr);
  float sigma = 0;
  for (auto _ : state) {
    engine::RunTime rt(quiet);
    const int status = engine::RunProgram(rt, [&] {
      reaction::ReactionProfile profile = reaction::OpticalEngineProfile();
      reaction::maincalc::AddSteps(profile);
      reaction::ReactionEngine eng(rt, std::move(profile));
      reaction::maincalc::RXNMAIN(eng, {"optical-engine", "C-12dela", "165", "result.out"});
      sigma = eng.resonance.sigma[1][300];
    });
    if (status != 0) state.SkipWithError("the run stopped");
    benchmark::DoNotOptimize(sigma);
  }
  std::ifstream result("result.out");
  std::string line;
  int lines = 0;
  while (std::getline(result, line)) ++lines;
  state.counters["result_lines"] = lines;
  state.counters["sigma_300"] = sigma;
}
BENCHMARK(BM_OpticalEngineRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
