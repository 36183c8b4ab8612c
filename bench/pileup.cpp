// Pile-up spectra of a full spectrum: the fast model (a self-convolution)
// and the accurate model (pile-up windows of every pair of non-empty
// channels), over the number of non-empty channels.

#include "simulation/Pileup.h"

#include <benchmark/benchmark.h>

#include <cmath>

#include "simulation/Setup.h"
#include "simulation/Spectrum.h"

namespace {

// A backscattering-like spectrum: a plateau with a surface edge and a peak.
TSpectrum MeasuredSpectrum(int Channels) {
  TSpectrum s("Measured");
  for (int c = 1; c <= Channels; ++c) {
    const double x = double(c) / Channels;
    s.Set_Data(c, 200 * (1 + 0.5 * x) + 5000 * std::exp(-std::pow((x - 0.8) / 0.02, 2)));
  }
  return s;
}

void Pileup(benchmark::State& state, TPileupModel Model) {
  TSetup setup;
  setup.TReal = 100;
  setup.PulseRiseTime = 1e-6;
  setup.FastTime = 1e-6;
  const TSpectrum measured = MeasuredSpectrum(static_cast<int>(state.range(0)));
  TSpectrum spectrum = measured, pileup;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CalculatePileup(spectrum, pileup, Model, false, setup));
  }
  state.SetComplexityN(state.range(0));
}

void Fast(benchmark::State& state) { Pileup(state, TPileupModel::Fast); }
void Accurate(benchmark::State& state) { Pileup(state, TPileupModel::Accurate); }

BENCHMARK(Fast)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(Accurate)->Arg(128)->Arg(256)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
