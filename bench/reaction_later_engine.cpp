// dwba-engine-2, one run in-process: p + 12C -> alpha + 9B through 20 levels of 3/2-
// with two poles each (one entrance pair, two exit pairs), two reactions of one group
// (at 150 degrees, c.m. and laboratory), 1000 energies in blocks of 333, the
// background of the direct level, the result table written. The deck has no DWBA
// records (NDWLEV < 0), so the DWBA switch is set after reading it.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ReactionBenchSupport.h"
#include "engines/reaction/main/Rxnmain.h"
#include "engines/reaction/runtime/Program.h"

namespace {

std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Line(const char* format, ...) {
  char buf[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return std::string(buf) + "\n";
}

// The deck "bench  .inp" and its level file "bench  .res" in a folder of their own.
struct Folder {
  reaction::bench::BenchFolder folder{"later-engine-bench."};
  Folder() {
    std::ofstream("tape1300.txt") << reaction::bench::kCarbonAlphaGroundStates;
    std::string deck = "Bench deck of the later engine\n\n\n";
    // IDWBA 0, NCHAN 2, NEN 1000, NANG 0, NLEV 20, IOUT 1, IFIT 0, NREAC 2, NDWLEV -1,
    // NLMAX 4.
    deck += Line("%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d", 0, 0, 0, 0, 0, 2, 1000, 0, 20, 1,
                 0, 0, 2, -1, 4);
    deck += "\n\n";
    for (int i = 1; i <= 1000; ++i) {
      char e[16];
      std::snprintf(e, sizeof e, "%10.5f", 10.0 + 0.002 * i);
      deck += e;
      if (i % 6 == 0 || i == 1000) deck += "\n";
    }
    deck += Line("%5d%5d%5d%5d%5d%5d%5d%10.5f%10.5f%10.5f", 1001, 6012, 2004, 5009, 0, 0, 0, -3.0,
                 0.0, 0.0);
    deck += Line("%5d%5d%5d%5d%5d%5d%5d%10.5f%10.5f%10.5f", 1001, 6012, 2004, 5009, 1, 0, 0, -3.0,
                 0.0, 0.0);
    deck += Line("%10d%5d%5d%5d%5d%5d%5d%5d%5d", 6012, 1001, 2503, 200, 5, 0, 0, 0, 0) +
            Line("%10.5f", 0.1);
    deck += Line("%10d%5d%5d%5d%5d%5d%5d%5d%5d", 5009, 2004, 2503, 200, 0, 0, 0, 0, 0) +
            Line("%10.5f", 0.1);
    deck += Line("%5d%5d    -%2d%10.5f%10.3E%10.3E%10.3E%10.3E%10.3E", 2004, 5009, 3, 0.0, 0.5,
                 0.01, 0.0, 0.001, 0.0);
    std::ofstream("bench  .inp") << deck;

    std::string levels;
    for (int i = 0; i < 20; ++i) {
      levels += Line("%10.5f%10.5f%10.5f%10.5f%5d%5d", 11.3 + 0.09 * i, 0.05, 11.33 + 0.09 * i,
                     0.02, -3, 0);
      levels +=
          Line("%5.1f%5.1f%10.5f%10.5f%10.5f%10.5f%10.5f", 2.0, 3.0, 0.02, 0.1, 0.005, 0.2, 0.0);
    }
    levels += Line("%5d%5d    -%2d%10.5f", 2004, 5009, 3, 0.0);
    for (int i = 0; i < 20; ++i) {
      levels +=
          Line("%5.1f%5.1f%10.5f%10.5f%10.5f%10.5f%10.5f", 0.0, 0.0, 0.03, -0.1, 0.01, 0.3, 0.0);
      levels +=
          Line("%5.1f%5.1f%10.5f%10.5f%10.5f%10.5f%10.5f", 4.0, 4.0, 0.01, 0.4, 0.002, -0.2, 0.5);
    }
    std::ofstream("bench  .res") << levels;
  }
};

void BM_LaterEngineRun(benchmark::State& state) {
  Folder folder;
  reaction::bench::RunWholeEngine(state, "sigma_500", [](engine::RunTime& rt) {
    reaction::ReactionEngine eng(rt, reaction::DwbaEngine2Profile());
    reaction::StartUp(eng, {"dwba-engine-2", "bench", "150", "result.out"});
    reaction::ReadDeck(eng);
    eng.run.idwba = 1;  // stands for the DWBA records a full deck holds
    reaction::Evaluate(eng);
    return eng.resonance.sigma[1][500];
  });
}
BENCHMARK(BM_LaterEngineRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
