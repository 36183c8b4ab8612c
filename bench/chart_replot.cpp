// One off-screen replot of the spectrum chart holding 100 element spectra of
// 8193 channels besides the measured and simulated ones.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <vector>

#include "gui/main/RBSChart.h"

namespace {

using zorvik::gui::TRBSChart;

void BM_ChartReplot100ElementSeries(benchmark::State& State) {
  TRBSChart chart;
  chart.resize(1200, 800);
  chart.CreateRBSObjects();
  std::vector<double> counts(8193);
  for (int k = 1; k <= 100; ++k) {
    // Each curve decays from 1000 at channel 0 to about 17 at channel 8192, under a 30 % ripple
    // whose frequency grows with k.
    for (std::size_t i = 0; i < counts.size(); ++i)
      counts[i] = 1000 * std::exp(-0.0005 * static_cast<double>(i)) *
                  (1 + 0.3 * std::sin(0.01 * k * static_cast<double>(i)));
    chart.ElementSeries[static_cast<std::size_t>(k)]->SetPoints(counts);
    chart.ElementSeries[static_cast<std::size_t>(k)]->SetActive(true);
  }
  // The buffer still holds the k = 100 curve, so both spectra coincide with the last element
  // spectrum.
  chart.ExpSeries->SetPoints(counts);
  chart.SimSeries->SetPoints(counts);
  chart.Scale(nullptr);
  // A queued refresh would wait for an event loop, which main never starts.
  for (auto _ : State) chart.replot(QCustomPlot::rpImmediateRefresh);
}
BENCHMARK(BM_ChartReplot100ElementSeries)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin when QApplication is constructed, so this must come first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // QApplication has already removed Qt's own options from argv.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
