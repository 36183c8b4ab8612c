// The companions' chart windows off screen: the contours of a 31 x 19 matrix
// with 25 levels drawn and replotted, and one replot of an x-y window with
// 100 curves of 8192 points (beside bench_chart_replot's spectrum chart).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <vector>

#include "apps/drevolta/charts/ContourChartForm.h"
#include "apps/drevolta/charts/XYChartForm.h"

namespace {

using zorvik::drevolta::TContourChartForm;
using zorvik::drevolta::TXYChartForm;

// A depth resolution over 31 angles and 19 energies: smooth, with a valley.
TDataMatrix ResolutionMatrix() {
  TDataMatrix m;
  m.SetSize(31, 19, 0);
  for (int i = 0; i < 31; ++i) m.x[static_cast<std::size_t>(i)] = 3.0 * i;
  for (int j = 0; j < 19; ++j) m.y[static_cast<std::size_t>(j)] = 500 + 250.0 * j;
  for (int i = 0; i < 31; ++i)
    for (int j = 0; j < 19; ++j)
      m.z[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
          10 + 15 / std::cos(m.x[static_cast<std::size_t>(i)] * 0.0095) +
          4 * std::sin(m.y[static_cast<std::size_t>(j)] / 900);
  return m;
}

void BM_ContourDrawAndReplot31x19(benchmark::State& State) {
  TContourChartForm form;
  form.resize(900, 600);
  const TDataMatrix m = ResolutionMatrix();
  for (auto _ : State) {
    form.DrawContours(m.z, 0, 30, 0, 18, m.x, m.y, m.MinZ(), m.MaxZ(), 25);
    form.Chart->replot(QCustomPlot::rpImmediateRefresh);
  }
}
BENCHMARK(BM_ContourDrawAndReplot31x19)->Unit(benchmark::kMillisecond);

void BM_XYReplot100Curves(benchmark::State& State) {
  TXYChartForm form;
  form.resize(1200, 800);
  std::vector<double> x(8192), y(8192);
  std::vector<bool> breaks(8192, false);
  breaks[4095] = true;
  for (int k = 1; k <= 100; ++k) {
    for (std::size_t i = 0; i < x.size(); ++i) {
      x[i] = static_cast<double>(i);
      y[i] = 1000 * std::exp(-0.0005 * x[i]) * (1 + 0.3 * std::sin(0.01 * k * x[i]));
    }
    form.AddData(x, y, breaks, "Reaction " + std::to_string(k) + " : y");
  }
  form.ScaleX();
  form.ScaleY();
  for (auto _ : State) form.Chart->replot(QCustomPlot::rpImmediateRefresh);
}
BENCHMARK(BM_XYReplot100Curves)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
