// Energy loss of helium in a layer as the simulation calls it per depth
// step: one slab of 100e15 atoms/cm^2 and a whole layer of 1000e15, with one
// and with three elements (each Runge-Kutta stage is a sum over them). The
// stopping comes from tabulated data, so no data files are read. Then the
// whole ion state moved by a slab (MoveIon: energy loss, straggling
// propagation by shape, multiple scattering) and an outgoing particle
// brought out of a layer (EnergyAtSurface); the multiple-scattering tables
// are written to a temporary folder first.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/MS.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/Layer.h"

namespace {

constexpr int ZHe = 2;
constexpr double MHe = 4.0026;

// A stopping curve of the usual shape: rising as sqrt(E) at low energies,
// falling as ln(E)/E at high ones; 200 points from 1 keV to 20 MeV.
std::unique_ptr<TStopData> StoppingTable(int Z2, double Scale) {
  auto d = std::make_unique<TStopData>(ZHe, MHe, Z2);
  d->NumXY = 200;
  d->StoppingXY_E.assign(TStopData::MaxXY, 0);
  d->StoppingXY_S.assign(TStopData::MaxXY, 0);
  for (int i = 0; i < d->NumXY; ++i) {
    const double E = std::pow(10.0, 4.3 * i / (d->NumXY - 1));
    const double low = 0.004 * std::sqrt(E), high = 30 / E * std::log(1 + 200 / E + 0.002 * E);
    d->StoppingXY_E[static_cast<std::size_t>(i)] = E;
    d->StoppingXY_S[static_cast<std::size_t>(i)] = Scale / (1 / low + 1 / high);
  }
  d->Create_dSdE();
  return d;
}

struct TBenchLayer {
  std::vector<std::unique_ptr<TStopData>> Tables;
  TLayer Layer;
  TCalc Calc;

  explicit TBenchLayer(int NumElements) {
    Calc.ElectronicStoppingModel = TElectronicStoppingModel::XY;
    const int zs[] = {14, 8, 7};
    for (int i = 0; i < NumElements; ++i) {
      Tables.push_back(StoppingTable(zs[i], 1 + 0.1 * i));
      TElement e;
      e.Z = zs[i];
      e.Name = "X" + std::to_string(i);
      e.M = 2.0 * zs[i];
      e.Rho = 2;
      e.c = 1.0 / NumElements;
      e.NumStops = 1;
      e.StopData[1] = Tables.back().get();
      Layer.AddElement(&e);
    }
  }
};

void EnergyLoss(benchmark::State& state) {
  TBenchLayer b(static_cast<int>(state.range(0)));
  const double dx = static_cast<double>(state.range(1));
  double E = 2000, err2 = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(b.Layer.EnergyLoss(ZHe, MHe, E, dx, IonMove_In, b.Calc, err2));
    E = E > 3000 ? 1000 : E + 0.37;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(EnergyLoss)
    ->ArgNames({"elements", "dx"})
    ->Args({1, 100})
    ->Args({3, 100})
    ->Args({1, 1000})
    ->Args({3, 1000});

// The program's multiple-scattering tables, written once.
void InstallMSTables() {
  static TMSData tables;
  if (MSData) return;
  const auto file = std::filesystem::temp_directory_path() / "zorvik-bench-MS_Tau_DPhi.dat";
  if (TMSData::WriteDataFile(file.string())) tables.ReadDataFile(file.string());
  std::filesystem::remove(file);
  MSData = &tables;
}

// One depth step of 100e15 atoms/cm^2 at 30 degrees, by straggling shape
// (0 Gaussian, 1 asymmetric) and with multiple scattering (1) or without.
void MoveIon(benchmark::State& state) {
  InstallMSTables();
  TBenchLayer b(static_cast<int>(state.range(0)));
  b.Calc.StragglingShape = static_cast<TStragglingShape>(state.range(1));
  b.Calc.MultipleScattering = state.range(2) != 0;
  TIonState start(ZHe, MHe);
  start.ElStraggling.SetEqual(2000, 3, 3);
  start.EInitial = 2000;
  TIonState ion(start);
  for (auto _ : state) {
    ion.SetEqual(start);
    b.Layer.MoveIon(ion, 100, -0.866, IonMove_In, b.Calc, false);
    benchmark::DoNotOptimize(ion.ElStraggling.slow);
    start.ElStraggling.E0 = start.ElStraggling.E0 > 3000 ? 1000 : start.ElStraggling.E0 + 0.37;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(MoveIon)
    ->ArgNames({"elements", "shape", "ms"})
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Args({1, 1, 1})
    ->Args({3, 1, 1});

// An outgoing particle from the back of a 1000e15 atoms/cm^2 layer to its
// front at 45 degrees, asymmetric shape.
void EnergyAtSurface(benchmark::State& state) {
  InstallMSTables();
  TBenchLayer b(static_cast<int>(state.range(0)));
  b.Calc.MultipleScattering = state.range(1) != 0;
  b.Layer.D = 1000;
  b.Layer.x1 = 1000;
  TIonState start(ZHe, MHe);
  start.x = 1000;
  start.ElStraggling.SetEqual(1500, 5, 4);
  start.EInitial = 1600;
  TIonState ion(start);
  for (auto _ : state) {
    ion.SetEqual(start);
    b.Layer.EnergyAtSurface(ion, 0.7071, b.Calc, false);
    benchmark::DoNotOptimize(ion.ElStraggling.slow);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(EnergyAtSurface)->ArgNames({"elements", "ms"})->Args({1, 0})->Args({1, 1})->Args({3, 1});

}  // namespace

BENCHMARK_MAIN();
