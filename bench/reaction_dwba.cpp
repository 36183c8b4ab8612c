// Reaction engine, DWBA states: the depth searches of the four lowest neutron states of
// calcium-40 in the 2503 well on 200 points, and one outgoing Coulomb wave on a complex
// line (50 segments of 4 steps).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engines/reaction/core/RunData.h"
#include "engines/reaction/dwba/ContourWaves.h"
#include "engines/reaction/dwba/SingleParticle.h"

namespace {

struct Engine {
  std::ostringstream console;
  engine::RunTime rt{console};
  reaction::ReactionEngine eng{rt, reaction::DwbaEngineProfile()};
  std::string file;
  Engine() {
    char name[] = "/tmp/bench_dwba_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    file = name;
    char text[128];
    std::snprintf(text, sizeof text, "%7d\n%7d%11.6f%7.1f%7d%11.6f%7.1f%7d%11.6f%7.1f\n", 3, 1,
                  8.071318, 100.5, 1001, 7.288971, 100.5, 20040, -34.846, 100.0);
    std::ofstream(file) << text;
    rt.Open(13, file, engine::FileStatus::Unknown);
  }
  ~Engine() { std::remove(file.c_str()); }
};

void BM_NeutronStatesCa40(benchmark::State& state) {
  Engine e;
  struct Level {
    int nodes, l, twoJ;
    double energy;
  };
  const Level levels[] = {{0, 0, 1, -35.0}, {0, 1, 3, -25.0}, {0, 2, 5, -15.0}, {1, 0, 1, -12.0}};
  std::vector<double> kLocal(200), wave(400);
  for (auto _ : state) {
    double sum = 0;
    for (const Level& s : levels) {
      reaction::StateRecord record;
      int n = 200, kind = 0;
      reaction::SPWAVE(e.eng, 0, s.energy, 0.1, 20040, 1, 2503, s.nodes, s.l, s.twoJ, n,
                       kLocal.data(), wave.data(), record, kind, 0.0);
      sum += record[1];
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_NeutronStatesCa40)->Unit(benchmark::kMicrosecond);

void BM_OutgoingWaveOnComplexLine(benchmark::State& state) {
  std::vector<std::complex<double>> table(102);
  for (auto _ : state) {
    reaction::UNBWAV(2, 50, 4, table.data(), 0.0, 1.0, 0.8, 0.5, 0.05, 6.0, 1);
    benchmark::DoNotOptimize(table.data());
  }
}
BENCHMARK(BM_OutgoingWaveOnComplexLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
