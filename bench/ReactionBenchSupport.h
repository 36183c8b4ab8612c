#pragma once
// Pieces of the reaction-engine benchmarks: a working folder of their own, the ground
// states of p + 12C -> alpha + 9B, and whole engine runs in-process.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "engines/reaction/runtime/Program.h"
#include "engines/reaction/runtime/RunTime.h"

namespace reaction::bench {

// A fresh folder under the temporary directory, named by `stem` and the process, the
// working directory while it lives.
class BenchFolder {
 public:
  explicit BenchFolder(const std::string& stem)
      : dir_(std::filesystem::temp_directory_path() / (stem + std::to_string(::getpid()))),
        previous_(std::filesystem::current_path()) {
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  ~BenchFolder() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

 private:
  std::filesystem::path dir_, previous_;
};

// Ground states of n, p, alpha, 9B and 12C.
inline constexpr const char* kCarbonAlphaGroundStates =
    "      5\n      1   8.071318  100.5   1001   7.288971  100.5   2004   2.424916  100.0"
    "   5009  12.416486  -98.5   6012   0.000000  100.0\n";

// Whole runs of an engine program in-process, its console discarded: `run` does one run
// on the run time it is given and returns a cross-section it computed, which is kept as
// the counter `sigmaName`; "result_lines" counts the lines of result.out after the last
// run. A run that stops ends the benchmark with an error.
template <class Run>
void RunWholeEngine(benchmark::State& state, const char* sigmaName, Run run) {
  std::ostream quiet(nullptr);
  float sigma = 0;
  for (auto _ : state) {
    engine::RunTime rt(quiet);
    const int status = engine::RunProgram(rt, [&] { sigma = run(rt); });
    if (status != 0) state.SkipWithError("the run stopped");
    benchmark::DoNotOptimize(sigma);
  }
  std::ifstream result("result.out");
  std::string line;
  int lines = 0;
  while (std::getline(result, line)) ++lines;
  state.counters["result_lines"] = lines;
  state.counters[sigmaName] = sigma;
}

}  // namespace reaction::bench
