// Stopping of an element as the energy-loss integration calls it: slowly
// changing energies, from a tabulated model (one interval search and one
// multiply-add) and from the analytic Andersen-Ziegler forms; and the Yang
// straggling with its effective charge.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "core/Calc.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"

namespace {

// Silicon with one stopping entry of 4He.
struct TSilicon {
  TElement Si;
  std::unique_ptr<TStopData> Data;

  TSilicon() {
    Si.Name = "Si";
    Si.Z = 14;
    Si.M = 28.0855;
    Si.Rho = 2.33;
    Data = Si.CreateStopData(2, 4.0026, 14);
    // A generated table: 838 points from 1 keV, 1.3 % apart.
    Data->StoppingXY_E.assign(TStopData::MaxXY, 0);
    Data->StoppingXY_S.assign(TStopData::MaxXY, 0);
    double E = 0.9871668311944719;
    for (int k = 0; k < 838; ++k) {
      E *= 1.013;
      Data->StoppingXY_E[static_cast<std::size_t>(k)] = E;
      Data->StoppingXY_S[static_cast<std::size_t>(k)] = 0.1 * std::sqrt(E) / (1 + 1e-3 * E);
    }
    Data->NumXY = 838;
    Data->Create_dSdE();
    for (int k = 1; k <= 12; ++k) Data->A_AZ[k] = 1.0 + 0.1 * k;
  }
};

void Stopping(benchmark::State& state, int Model) {
  const TSilicon target;
  TCalc calc;
  calc.ElectronicStoppingModel = static_cast<TElectronicStoppingModel>(Model);
  calc.NuclearStoppingModel = TNuclearStoppingModel::Universal;
  double E = 2000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(target.Si.Stopping(2, 4.0026, E, calc));
    E = E < 100 ? 2000 : E - 0.7;
  }
  state.SetItemsProcessed(state.iterations());
}

void StragglingYang(benchmark::State& state) {
  const TSilicon target;
  double E = 20000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(target.Si.ElStraggling_Yang(6, 12.0, E));
    E = E < 1000 ? 20000 : E - 3.1;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(Stopping, table, 1)->Name("Stopping_table");
BENCHMARK_CAPTURE(Stopping, andersen_ziegler, 0)->Name("Stopping_AZ_helium_with_nuclear");
BENCHMARK(StragglingYang)->Name("ElStraggling_Yang_carbon");

}  // namespace

BENCHMARK_MAIN();
