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
// Counters: iterations of the simplex, simulations (transports) of the fit,
// its evaluations that rescaled or respread a kept simulation instead,
// chi-square of the result and the relative deviations of the four fitted
// values from the known ones.
//
// FiveParameterFit: a, b, particles * sr and the amounts of gold and silicon
// of a 500e15 atoms/cm^2 Au0.3Si0.7 layer on silicon, same beam and
// detector, to 1024 channels of Poisson counts (fixed seed) simulated with
// a = 1.9 keV/channel, b = 25 keV, NdO 2e11; the start has b 5 keV too low,
// a 1 % and the rest 10 % off; chi-square over channels 100 to 1000.
// Counters: simulations, the offset's deviation in keV and the relative
// deviations of the other values.
//
// ExampleFit: the measurement of the shipped example with gold and silicon
// in its layer (see there); the same counters.

#include "simulation/Fit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <random>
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
#include "simulation/ProgramEngine.h"
#include "simulation/ProgramFit.h"
#include "simulation/Regions.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "simulation/Startup.h"

namespace {

constexpr double TrueA = 2, TrueB = 40, TrueNdO = 1e12, TrueAmount = 150;

void AddLayer(double D, int Z, int Z2 = 0, double c2 = 0) {
  TLayer layer;
  TElement e(Z, true);
  e.c = 1 - c2;
  layer.AddElement(&e);
  if (Z2 > 0) {
    TElement e2(Z2, true);
    e2.c = c2;
    layer.AddElement(&e2);
  }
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
  Target->AddRBSRutherford(Projectile->Z, Projectile->M, TCrSecKind::RBS, *ListOfCrSecs);
  Regions->Reset();
  Regions->Region[1].SetMinChannel(300);
  Regions->Region[1].SetMaxChannel(950);
  zorvik::platform::RecordingStatusPanel panel;
  Status->StatusPanel = &panel;

  double chi2 = 0, devA = 0, devB = 0, devNdO = 0, devAmount = 0;
  int iterations = 0;
  bool failed = false;
  std::string msg;
  try {
    SetModel(TrueA, TrueB, TrueNdO, TrueAmount);
    const TSpectrum measured = SimulatedSpectrum();
    for (auto _ : state) {
      SetModel(1.05 * TrueA, 0.93 * TrueB, 0.92 * TrueNdO, 1.08 * TrueAmount);
      const std::size_t before = panel.History().size();
      FitProgramModel(true, true, false, true, 1, Chi2Evaluation_Channels, measured, 2000, 3e-5,
                      false, 0, chi2, failed, msg);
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
  if (failed) state.SkipWithError(msg.c_str());
  state.counters["iterations"] = iterations;
  state.counters["simulations"] = FitSimulations();
  state.counters["rescaled"] = FitRescaledEvaluations();
  state.counters["respread"] = FitRespreadEvaluations();
  state.counters["chi2"] = chi2;
  state.counters["dev_a"] = devA;
  state.counters["dev_b"] = devB;
  state.counters["dev_NdO"] = devNdO;
  state.counters["dev_amount"] = devAmount;
}
BENCHMARK(FourParameterFit)->Unit(benchmark::kMillisecond);

// A fit of a, b, particles * sr and the gold and silicon amounts of a
// gold-silicon layer on silicon to Poisson counts (fixed seed) about a
// simulation with the known values, from a 1 % too high, b StartB keV off,
// particles * sr 10 % low, gold 10 % high and silicon 10 % low.
struct TFiveParameterCase {
  double A, B, NdO, Au, Si;
  int MinChannel, MaxChannel;  // of the region; 0: the default region
  int HighChannel;             // of the measured spectrum
  unsigned Seed;
  double StartB;
};

void RunFiveParameterFit(benchmark::State& state, const TFiveParameterCase& c) {
  Calc->ElementSpectrum = false;
  Calc->IsotopeSpectrum = false;
  Target->DeleteAllLayers();
  AddLayer(c.Au + c.Si, 79, 14, c.Si / (c.Au + c.Si));
  AddLayer(1e6, 14);
  ListOfCrSecs->Reset();
  Target->AddRBSRutherford(Projectile->Z, Projectile->M, TCrSecKind::RBS, *ListOfCrSecs);
  Regions->Reset();
  if (c.MaxChannel > 0) {
    Regions->Region[1].SetMinChannel(c.MinChannel);
    Regions->Region[1].SetMaxChannel(c.MaxChannel);
  }
  TLayer& layer = *Target->Layer[1];
  const auto set = [&](double a, double b, double n, double au, double si) {
    Setup->Calibration.Seta(a);
    Setup->Calibration.Setb(b);
    Setup->NdO = n;
    layer.SetElementAmount(1, au);
    layer.SetElementAmount(2, si);
  };

  double chi2 = 0;
  bool failed = false;
  std::string msg;
  try {
    set(c.A, c.B, c.NdO, c.Au, c.Si);
    TSpectrum measured = SimulatedSpectrum();
    measured.Set_HighChannel(c.HighChannel);
    std::mt19937 random(c.Seed);
    for (int ch = 0; ch <= measured.HighChannel(); ++ch)
      if (measured.Get_Data(ch) > 0)
        measured.Set_Data(
            ch, static_cast<double>(std::poisson_distribution<long>(measured.Get_Data(ch))(random)));
    for (auto _ : state) {
      set(1.01 * c.A, c.B + c.StartB, 0.9 * c.NdO, 1.1 * c.Au, 0.9 * c.Si);
      FitProgramModel(true, true, false, true, 1, Chi2Evaluation_Channels, measured, 2000, 3e-5,
                      false, 0, chi2, failed, msg);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  if (failed) state.SkipWithError(msg.c_str());
  state.counters["simulations"] = FitSimulations();
  state.counters["rescaled"] = FitRescaledEvaluations();
  state.counters["respread"] = FitRespreadEvaluations();
  state.counters["chi2"] = chi2;
  state.counters["dev_a"] = Setup->Calibration.Geta() / c.A - 1;
  state.counters["dev_b_keV"] = Setup->Calibration.Getb() - c.B;
  state.counters["dev_NdO"] = Setup->NdO / c.NdO - 1;
  state.counters["dev_Au"] = layer.GetElementAmount(1) / c.Au - 1;
  state.counters["dev_Si"] = layer.GetElementAmount(2) / c.Si - 1;
}

void FiveParameterFit(benchmark::State& state) {
  RunFiveParameterFit(state, {1.9, 25, 2e11, 150, 350, 100, 1000, 1023, 20261217u, -5});
}
BENCHMARK(FiveParameterFit)->Unit(benchmark::kMillisecond);

// The case of the shipped example's measurement: 2000 keV helium-4 at
// 165 degrees, 1 keV/channel with offset 0, 5e10 particles*sr, over the
// example's 1879 channels (default region), with a 590e15 atoms/cm^2 gold
// layer holding 200e15 atoms/cm^2 of silicon on silicon; the start has b
// 5 keV too high.
void ExampleFit(benchmark::State& state) {
  RunFiveParameterFit(state, {1, 0, 5e10, 590, 200, 0, 0, 1878, 20251217u, 5});
}
BENCHMARK(ExampleFit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunSimulationBenchmarks(argc, argv, "bench_fit"); }
