// Inner-loop numerics: the asymmetric-Gaussian density against the library
// exponential, and the table search with and without the remembered interval.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/FastExp.h"
#include "core/SimMath.h"

namespace {

// The density with std::exp as the yardstick: the width is slow up to and including e0 and sup
// above it. The factor 2 / (slow + sup) over sqrt(2 pi) lets both halves meet at e0 and gives an
// area of 1.
double aGaussLibraryExp(double x, double e0, double slow, double sup) {
  const double s = x <= e0 ? slow : sup;
  const double u = (x - e0) / s;
  return 2 / (slow + sup) * 0.3989422804014327 * std::exp(-0.5 * u * u);
}

template <double (*F)(double, double, double, double)>
void Density(benchmark::State& state) {
  double x = 0;
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < 1000; ++i) sum += F(x + 0.01 * i, 5, 1.2, 2.5);
    benchmark::DoNotOptimize(sum);
    // The small shift changes the 1000 arguments from pass to pass, so no two neighbouring passes
    // sum the same numbers.
    x = x > 5 ? 0 : x + 0.001;
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(Density<aGauss>)->Name("aGauss");
BENCHMARK(Density<aGaussLibraryExp>)->Name("aGauss_std_exp");

std::vector<double> Table() {
  std::vector<double> x(2000);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = 10.0 * static_cast<double>(i);
  return x;
}

// Slowly moving positions in one table, as a stopping table is read.
template <int (*Search)(double, std::span<const double>)>
void SlowlyMovingSearch(benchmark::State& state) {
  const std::vector<double> x = Table();
  double x0 = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Search(x0, x));
    // Table entries are 10 apart, so about 27 searches in a row fall into the same interval.
    x0 += 0.37;
    // 19990 is the last entry of the table; starting again at 0 keeps every position inside it.
    if (x0 > 19990) x0 = 0;
  }
}
BENCHMARK(SlowlyMovingSearch<Index1>)->Name("Index1_slowly_moving");
BENCHMARK(SlowlyMovingSearch<Index>)->Name("Index_slowly_moving");

void AdaptiveGauss(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Integrate1DPar2(-10, 10, 0.3, 0.2, 1e-5, Gauss));
}
BENCHMARK(AdaptiveGauss);

}  // namespace

BENCHMARK_MAIN();
