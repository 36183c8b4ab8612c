// Spreading the counts of one reaction in one slab over the channels: a
// slab 3 keV wide with detected widths of 2 to 8 keV at 1 keV per channel,
// with the double integral near the peak (accuracy 0) and the channel-centre
// rule only (accuracy 1); and one channel's double integral.

#include <benchmark/benchmark.h>

#include "core/Calc.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "simulation/SpectrumAccumulation.h"

namespace {

void Accumulate(benchmark::State& state, int Accuracy) {
  TSetup setup;
  TCalc calc;
  calc.Accuracy = Accuracy;
  TSpectrum spectrum("Simulated");
  const TRunSpectra into{setup, calc, &spectrum, nullptr};
  const double width = static_cast<double>(state.range(0));
  TaGauss front, back;
  front.SetEqual(1500, width, 1.1 * width);
  back.SetEqual(1503, 1.05 * width, 1.2 * width);
  for (auto _ : state) {
    bool overflow = false;
    AddToSpectrum(into, front, back, 1, 1.1, 14, 1, 2, overflow);
    benchmark::DoNotOptimize(overflow);
  }
}

void HighAccuracy(benchmark::State& state) { Accumulate(state, 0); }
void LowAccuracy(benchmark::State& state) { Accumulate(state, 1); }

void Kernel(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        IntegrateKernel(1501, 1502, 1500, 1503, 0.02, -28, 0.03, -42, 0.001, -1.1));
}

BENCHMARK(HighAccuracy)->Arg(2)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(LowAccuracy)->Arg(2)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(Kernel)->Unit(benchmark::kNanosecond);

}  // namespace
BENCHMARK_MAIN();
