// The Mott calculator's energy distribution at the largest grid it
// computes: 1,000,000 energies of C-12 on C-12 at 45 degrees, grid and
// cross-sections as the command computes them before drawing.

#include <benchmark/benchmark.h>

#include "apps/pernalto/Calculations.h"

namespace {

void BM_MottEnergyDistribution(benchmark::State& state) {
  // 0.1 keV to 100 MeV in steps of 0.1 keV (in MeV).
  const double first = 0.0001, step = 0.0001;
  const double last = first + (kMaxGridPoints - 1) * step;
  for (auto _ : state) {
    const std::vector<double> energies = EnergyGridEnergies(first, last, step);
    const std::vector<double> sigma = EnergyCrossSections(6, 0, 12, 45, energies);
    if (static_cast<int>(sigma.size()) < kMaxGridPoints - 1) {
      state.SkipWithError("the grid is smaller than intended");
      break;
    }
    benchmark::DoNotOptimize(sigma.data());
  }
  state.SetItemsProcessed(state.iterations() * kMaxGridPoints);
}
BENCHMARK(BM_MottEnergyDistribution)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
