// Time of a four-parameter fit as the fit command runs it: energy per
// channel a, calibration offset b, particles * sr and the amount of a
// 150e15 atoms/cm^2 nickel film on a thick silicon substrate, without error
// estimate, to a spectrum simulated with the known values (a = 2 keV/channel,
// b = 40 keV, NdO 1e12, nickel 150e15), from start values 5 to 8 % off, to an
// accuracy of 3e-5 within at most 2000 iterations. The globals are started
// from the installed data below the program folder with the default
// calculation settings (Ziegler-Biersack stopping, Chu straggling,
// asymmetric shape, automatic step widths) and the default setup (2000 keV
// helium-4, scattering angle 165 degrees, 15 keV resolution, Rutherford
// cross-sections with Andersen screening); chi-square over channels 300 to
// 950.
//
// Counters: iterations of the simplex, chi-square of the result and the
// relative deviations of the four fitted values from the known ones.

#include "simulation/Fit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "bench/SimulationBenchMain.h"
#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Status.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "platform/StatusSink.h"
#include "simulation/Globals.h"
#include "simulation/Regions.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "simulation/Startup.h"

namespace {

constexpr double TrueA = 2, TrueB = 40, TrueNdO = 1e12, TrueAmount = 150;

void AddLayer(double D, int Z) {
  TLayer layer;
  TElement e(Z, true);
  e.c = 1;
  layer.AddElement(&e);
  layer.D = D;
  Target->AddLayer(&layer);
}

void SetModel(double a, double b, double NdO, double Amount) {
  Setup->Calibration.Seta(a);
  Setup->Calibration.Setb(b);
  Setup->NdO = NdO;
  Target->Layer[1]->SetElementAmount(1, Amount);
}

TSpectrum SimulatedSpectrum() {
  Simulate->RunSpectrum();
  TSpectrum s(Spectrum);
  Simulate->DoneSpectrum();
  return s;
}

void FourParameterFit(benchmark::State& state) {
  Calc->ElementSpectrum = false;
  Calc->IsotopeSpectrum = false;
  Target->DeleteAllLayers();
  AddLayer(TrueAmount, 28);
  AddLayer(1e6, 14);
  ListOfCrSecs->Reset();
  Target->AddRBSRutherford(Projectile->Z, Projectile->M, 0, *ListOfCrSecs);
  Regions->Reset();
  Regions->Region[1].SetMinChannel(300);
  Regions->Region[1].SetMaxChannel(950);
  zorvik::platform::RecordingStatusPanel panel;
  Status->StatusPanel = &panel;

  double chi2 = 0, devA = 0, devB = 0, devNdO = 0, devAmount = 0;
  int iterations = 0;
  bool failed = false;
  try {
    SetModel(TrueA, TrueB, TrueNdO, TrueAmount);
    const TSpectrum measured = SimulatedSpectrum();
    for (auto _ : state) {
      SetModel(1.05 * TrueA, 0.93 * TrueB, 0.92 * TrueNdO, 1.08 * TrueAmount);
      const std::size_t before = panel.History().size();
      std::string msg;
      Fit(true, true, false, true, 1, Chi2Evaluation_Channels, measured, 2000, 3e-5, false, 0, chi2,
          failed, msg);
      iterations =
          static_cast<int>(std::count_if(
              panel.History().begin() + static_cast<std::ptrdiff_t>(before), panel.History().end(),
              [](const std::string& t) { return t.rfind("Fitting step", 0) == 0; })) -
          1;
    }
    devA = Setup->Calibration.Geta() / TrueA - 1;
    devB = Setup->Calibration.Getb() / TrueB - 1;
    devNdO = Setup->NdO / TrueNdO - 1;
    devAmount = Target->Layer[1]->GetElementAmount(1) / TrueAmount - 1;
  } catch (const std::exception& e) {
    Status->StatusPanel = nullptr;
    state.SkipWithError(e.what());
    return;
  }
  Status->StatusPanel = nullptr;
  if (failed) state.SkipWithError("the fit did not converge");
  state.counters["iterations"] = iterations;
  state.counters["chi2"] = chi2;
  state.counters["dev_a"] = devA;
  state.counters["dev_b"] = devB;
  state.counters["dev_NdO"] = devNdO;
  state.counters["dev_amount"] = devAmount;
}
BENCHMARK(FourParameterFit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunSimulationBenchmarks(argc, argv, "bench_fit"); }
