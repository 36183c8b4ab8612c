// R-matrix alpha engine: one run of alpha + 12C with three levels, four partial waves,
// 2000 energies and the hard-sphere background, from the input files to the result file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engines/reaction/runtime/Program.h"
#include "engines/rmatrix/Rmtrmain.h"

namespace {

namespace fs = std::filesystem;

fs::path PrepareFolder() {
  fs::path dir = fs::temp_directory_path() / ("rmatrix-bench." + std::to_string(::getpid()));
  fs::create_directories(dir);
  char line[64];
  std::ofstream dat(dir / "c12bench.dat");
  dat << "  0\n  3\n  4\n";
  // angle, Emin, Emax, Estep (2000 energies), 0+ target, MT, ZT, r0.
  for (double v : {170.0, 2.0, 6.001, 0.002, 0.0, 12.0, 6.0, 1.4}) {
    std::snprintf(line, sizeof line, "%12.3f\n", v);
    dat << line;
  }
  // phi1 phi2 J^pi Gamma - f E: a 1-, a 2+ and a 3- level, off the 2 keV grid where
  // the R-matrix has its poles.
  const double levels[3][7] = {{0, 0, -1, 0.08, 0, 0.0, 3.1037},
                               {0, 0, 2, 0.15, 0, 0.3, 4.4071},
                               {0, 0, -3, 0.05, 0, 0.1, 5.3013}};
  for (const auto& lv : levels)
    for (double v : lv) {
      std::snprintf(line, sizeof line, "%15.8f\n", v);
      dat << line;
    }
  std::ofstream ebl(dir / "c12bench.ebl");
  ebl << "boundary energies\n";
  for (int r = 0; r < 12; ++r) {
    ebl << "      ";
    for (int c = 0; c < 12; ++c) ebl << " 4.000";
    ebl << "\n";
  }
  return dir;
}

void BM_RmatrixAlphaRun(benchmark::State& state) {
  const fs::path dir = PrepareFolder();
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  const rmatrix::EngineConfig config = rmatrix::RmatrixAlphaEngineConfig();
  for (auto _ : state) {
    std::ostringstream console;
    engine::RunTime rt(console);
    const int status = engine::RunProgram(rt, [&] {
      rmatrix::RMTRMAIN(rt, config, {"rmatrix-alpha-engine", "c12bench", "170", "bench.out"});
    });
    if (status != 0) state.SkipWithError(console.str().c_str());
  }
  fs::current_path(previous);
  fs::remove_all(dir);
}
BENCHMARK(BM_RmatrixAlphaRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
