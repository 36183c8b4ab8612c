// Time of one complete simulated spectrum, as the simulate command runs it:
// the spectra are created, targets, foil, window and detector are
// initialised, the slab-by-slab calculation runs and the spectra are freed.
// The program's globals are started from the installed data below the
// program folder, with the default calculation settings (Ziegler-Biersack
// stopping, Chu straggling, asymmetric shape) and the default setup: 2000
// keV helium-4, normal incidence, scattering angle 165 degrees, 1 keV per
// channel, 15 keV detector resolution, Rutherford cross-sections with
// Andersen screening.
//
//   AuOnSi:     100 nm gold (590e15 atoms/cm^2) on a thick silicon substrate
//   NiSiO2OnC:  five layers, Ni / SiO2 / Ni / SiO2 / Ni, on carbon
//   AuOnSiLowAccuracy, NiSiO2OnCLowAccuracy: the same at the low accuracy
//   AuOnSiDualScattering: AuOnSi with dual scattering over the default grid
//               of first-scattering directions (10 x 12 cells, the second
//               generation of every cell at the low accuracy)

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "bench/SimulationBenchMain.h"
#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "simulation/Startup.h"

namespace {

struct TBenchLayer {
  double D;                                      // 1e15 atoms/cm^2
  std::vector<std::pair<int, double>> Elements;  // Z, atomic fraction
};

// The global sample becomes Layers of natural elements; Rutherford
// backscattering of the projectile on every isotope.
void MakeSample(const std::vector<TBenchLayer>& Layers) {
  Target->DeleteAllLayers();
  for (const TBenchLayer& l : Layers) {
    TLayer layer;
    for (const auto& [Z, c] : l.Elements) {
      TElement e(Z, true);
      e.c = c;
      layer.AddElement(&e);
    }
    layer.D = l.D;
    Target->AddLayer(&layer);
  }
  ListOfCrSecs->Reset();
  Target->AddRBSRutherford(Projectile->Z, Projectile->M, TCrSecKind::RBS, *ListOfCrSecs);
}

// One run of the simulate command; the total counts of the spectrum. A
// failure of the run propagates.
double SimulateOnce() {
  Calc->ElementSpectrum = true;
  Calc->IsotopeSpectrum = true;
  Simulate->CreateSpectrum(0, TElementZList{});
  Simulate->Workspace().DataOverflow = false;
  Simulate->Workspace().SimulationAborted = false;
  Simulate->OpenLogFile();
  Simulate->StartCalculateSpectrum();
  const double counts = Spectrum->Sum();
  Simulate->DoneSpectrum();
  return counts;
}

void Run(benchmark::State& state, const std::vector<TBenchLayer>& Layers,
         bool DualScattering = false, int Accuracy = 0) {
  MakeSample(Layers);
  Calc->DualScattering = DualScattering;
  Calc->Accuracy = Accuracy;
  double counts = 0;
  try {
    for (auto _ : state) benchmark::DoNotOptimize(counts = SimulateOnce());
  } catch (const std::exception& e) {
    Simulate->DoneSpectrum();
    Calc->DualScattering = false;
    Calc->Accuracy = 0;
    state.SkipWithError(e.what());
    return;
  }
  Calc->DualScattering = false;
  Calc->Accuracy = 0;
  state.counters["counts"] = counts;
}

void AuOnSi(benchmark::State& state) { Run(state, {{590, {{79, 1}}}, {1e6, {{14, 1}}}}); }
BENCHMARK(AuOnSi)->Unit(benchmark::kMillisecond);

const TBenchLayer ni{200, {{28, 1}}}, sio2{500, {{14, 1.0 / 3}, {8, 2.0 / 3}}};

void NiSiO2OnC(benchmark::State& state) { Run(state, {ni, sio2, ni, sio2, ni, {1e6, {{6, 1}}}}); }
BENCHMARK(NiSiO2OnC)->Unit(benchmark::kMillisecond);

void AuOnSiLowAccuracy(benchmark::State& state) {
  Run(state, {{590, {{79, 1}}}, {1e6, {{14, 1}}}}, false, 1);
}
BENCHMARK(AuOnSiLowAccuracy)->Unit(benchmark::kMillisecond);

void NiSiO2OnCLowAccuracy(benchmark::State& state) {
  Run(state, {ni, sio2, ni, sio2, ni, {1e6, {{6, 1}}}}, false, 1);
}
BENCHMARK(NiSiO2OnCLowAccuracy)->Unit(benchmark::kMillisecond);

void AuOnSiDualScattering(benchmark::State& state) {
  Run(state, {{590, {{79, 1}}}, {1e6, {{14, 1}}}}, true);
}
BENCHMARK(AuOnSiDualScattering)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunSimulationBenchmarks(argc, argv, "bench_simulation"); }
