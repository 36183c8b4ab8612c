// Reaction engine: Coulomb phases and functions of p + 56Fe over an energy grid, and the
// Clebsch-Gordan coefficients of the elastic spin recoupling of a deuteron.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engines/reaction/core/CoulombFunctions.h"
#include "engines/reaction/core/Coupling.h"
#include "engines/reaction/core/NumericUtils.h"

namespace {

// Partial waves 0 to 39. COULPH is given the highest wave, 39, while COULFG is given the count,
// 40.
constexpr int kWaves = 40;
constexpr int kEnergies = 200;

// The Sommerfeld parameter and the dimensionless radius k times r.
struct Channel {
  double eta, rho;
};

// p + 56Fe from 2 to 22 MeV, matching radius 12 fm.
std::vector<Channel> Grid() {
  // Reduced mass, about 921.7 MeV, with the iron mass converted from atomic mass units.
  const double mu = 938.272 * 55.9349 * 931.494 / (938.272 + 55.9349 * 931.494);  // MeV
  const double hbarc = 197.327, alpha = 1.0 / 137.036;
  std::vector<Channel> g;
  for (int i = 0; i < kEnergies; ++i) {
    // Laboratory energy times the target's share of the total mass: 2 MeV becomes about 1.965 MeV.
    // The last grid point is 21.9 MeV.
    const double ecm = (2.0 + 0.1 * i) * 55.9349 / (1.00728 + 55.9349);
    const double k = std::sqrt(2.0 * mu * ecm) / hbarc;
    // The factor 26 is the product of the charges, 1 and 26. At the first energy k is about 0.305
    // per fm, which gives eta near 2.91 and rho near 3.66.
    g.push_back({26.0 * alpha * std::sqrt(mu / (2.0 * ecm)), 12.0 * k});
  }
  return g;
}

void BM_CoulombPhases(benchmark::State& state) {
  const std::vector<Channel> grid = Grid();
  double sigma[kWaves];
  for (auto _ : state)
    for (const Channel& c : grid) {
      reaction::COULPH(c.eta, kWaves - 1, sigma);
      benchmark::DoNotOptimize(sigma);
    }
  // One item is one channel, so the reported rate is per energy and not per pass over the grid.
  state.SetItemsProcessed(state.iterations() * kEnergies);
}
BENCHMARK(BM_CoulombPhases);

void BM_CoulombFunctions(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const std::vector<Channel> grid = Grid();
  // Room for four values per wave, 160 in all.
  double table[4 * kWaves];
  for (auto _ : state)
    for (const Channel& c : grid) {
      reaction::COULFG(mode, c.eta, c.rho, c.rho * 1.05, kWaves, table);
      benchmark::DoNotOptimize(table);
    }
  state.SetItemsProcessed(state.iterations() * kEnergies);
}
BENCHMARK(BM_CoulombFunctions)->Arg(0)->Arg(1);

void BM_DeuteronRecoupling(benchmark::State& state) {
  reaction::LogFactorials f;
  reaction::FACLOG(f, 550);
  for (auto _ : state) {
    double sum = 0.0;
    // Each angular momentum is passed doubled, so spin 1 is 2, and the projections add up: (ms -
    // mp) + mp = ms. J would start at -1 for L = 0, hence the lower bound. One pass sums 1611
    // products.
    for (int L = 0; L < 60; ++L)
      for (int J = std::max(L - 1, 0); J <= L + 1; ++J)
        for (int ms = -1; ms <= 1; ++ms)
          for (int mp = -1; mp <= 1; ++mp)
            sum += reaction::CLEBG(f, 2 * L, 2, 2 * J, 0, 2 * ms, 2 * ms) *
                   reaction::CLEBG(f, 2 * L, 2, 2 * J, 2 * (ms - mp), 2 * mp, 2 * ms);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_DeuteronRecoupling);

}  // namespace

BENCHMARK_MAIN();
