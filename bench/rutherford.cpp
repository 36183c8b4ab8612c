// Rutherford cross-sections as the simulation calls them: many energies at
// one angle (angle terms from the isotope's cache) against a new angle on
// every call (the cache rewritten each time).

#include <benchmark/benchmark.h>

#include "physics/nuclear/Isotope.h"

namespace {

template <TFunc4 F>
void SameAngle(benchmark::State& state) {
  const TIsotope si(14, 27.9769);
  double E = 500;
  for (auto _ : state) {
    benchmark::DoNotOptimize((si.*F)(2, 4.0026, E, 2.8797933));
    E = E > 3000 ? 500 : E + 0.37;
  }
  state.SetItemsProcessed(state.iterations());
}

template <TFunc4 F>
void NewAngle(benchmark::State& state) {
  const TIsotope si(14, 27.9769);
  double E = 500, theta = 2.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize((si.*F)(2, 4.0026, E, theta));
    E = E > 3000 ? 500 : E + 0.37;
    theta = theta > 3.0 ? 2.5 : theta + 1e-5;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(SameAngle<&TIsotope::RBSRutherford0>)->Name("RBSRutherford0_same_angle");
BENCHMARK(NewAngle<&TIsotope::RBSRutherford0>)->Name("RBSRutherford0_new_angle");
BENCHMARK(SameAngle<&TIsotope::RBSRutherford1>)->Name("RBSRutherford1_same_angle");
BENCHMARK(NewAngle<&TIsotope::RBSRutherford1>)->Name("RBSRutherford1_new_angle");

}  // namespace

BENCHMARK_MAIN();
