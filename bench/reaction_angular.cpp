// Reaction engine: the elastic angular distribution of a deuteron on a spin-0 target
// with 60 partial waves at 500 angles, from the partial amplitudes to the cross-sections,
// Rutherford ratios, polarisations and tensors.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engines/reaction/core/RunData.h"
#include "engines/reaction/optical/AngularDistributions.h"

namespace {

void BM_ElasticDeuteron(benchmark::State& state) {
  engine::RunTime rt;
  reaction::ReactionEngine eng(rt, reaction::DwbaEngineProfile());
  reaction::FACLOG(eng.faclog, 550);
  reaction::AngularWorkspace ws(eng.profile);
  const int NLM = 60, M = 3, nth = 500;
  std::vector<double> amp(2 * M * NLM);
  for (int m = 0; m < M; ++m)
    for (int L = 0; L < NLM; ++L) {
      const double d = std::exp(-0.1 * L) * (1.0 + 0.1 * m);
      amp[2 * (m * NLM + L)] = d * std::cos(0.3 * L);
      amp[2 * (m * NLM + L) + 1] = d * std::sin(0.3 * L);
    }
  std::vector<float> angles(nth);
  for (int i = 0; i < nth; ++i) angles[i] = 0.36f * static_cast<float>(i + 1);
  std::vector<std::vector<double>> out(8, std::vector<double>(nth));
  reaction::AngularOutputs o{out[0].data(), out[1].data(), out[2].data(), out[3].data(),
                             out[4].data(), out[5].data(), out[6].data(), out[7].data()};
  for (auto _ : state) {
    double signuc = 0;
    reaction::ELSCAT(eng, ws, nullptr, 2, NLM, nth, 1.2, 0.8, amp.data(), signuc, angles.data(), o);
    benchmark::DoNotOptimize(out[1].data());
  }
}
BENCHMARK(BM_ElasticDeuteron)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
