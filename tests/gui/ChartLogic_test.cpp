// The chart's decisions without a widget: the colour, symbol and line-style
// tables, round axis values, the energy scale, axis ranges with the log
// rules, integration and marker values, fonts, distances, the printed
// rectangle and the hint with a fake clock.

#include "gui/main/ChartLogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "gui/main/RBSColors.h"

namespace {

using namespace zorvik::gui;

TEST(ChartTables, ColoursSymbolsAndLineStylesByNumber) {
  EXPECT_EQ(RBSColor(0), QColor(255, 0, 0));
  EXPECT_EQ(RBSColor(1), QColor(255, 0, 0));
  EXPECT_EQ(RBSColor(15), QColor(255, 0, 0));
  EXPECT_EQ(RBSColor(28), QColor(0, 0, 0));
  EXPECT_EQ(RBSColor(10), QColor(166, 202, 240));
  EXPECT_EQ(RBSSymbol(9), QCPScatterStyle::ssCircle);
  EXPECT_EQ(RBSSymbol(6), QCPScatterStyle::ssPlus);   // "Cross"
  EXPECT_EQ(RBSSymbol(7), QCPScatterStyle::ssCross);  // "Diagonal Cross"
  EXPECT_EQ(RBSSymbolName(6), "Cross");
  EXPECT_EQ(RBSSymbolName(7), "Diagonal Cross");
  struct {
    int n;
    Qt::PenStyle style;
  } styles[] = {{0, Qt::SolidLine},       {13, Qt::SolidLine},   {14, Qt::DotLine},
                {28, Qt::DashLine},       {42, Qt::DashDotLine}, {56, Qt::DashDotDotLine},
                {69, Qt::DashDotDotLine}, {70, Qt::SolidLine},   {-3, Qt::SolidLine}};
  for (const auto& c : styles) EXPECT_EQ(RBSStyle(c.n), c.style) << c.n;
}

TEST(ChartTables, NumbersOfColoursAndSymbols) {
  EXPECT_EQ(RBSColorNumber(std::string_view("sky blue")), 10);
  EXPECT_EQ(RBSColorNumber(std::string_view("Orange")), 0);
  EXPECT_EQ(RBSColorNumber(QColor(166, 202, 240)), 10);
  EXPECT_EQ(RBSColorNumber(QColor(1, 2, 3)), 0);
  EXPECT_EQ(RBSColorNumber(QColor()), 0);
  for (int n = 1; n <= NumRBSColors; ++n) EXPECT_EQ(RBSColorNumber(RBSColor(n)), n);
  for (int n = 1; n <= NumRBSSymbols; ++n) EXPECT_EQ(RBSSymbolNumber(RBSSymbol(n)), n);
  EXPECT_EQ(RBSSymbolNumber(QCPScatterStyle::ssDisc), 0);
}

TEST(AxisUtils, RoundValuesBelowAndAbove) {
  struct {
    double x, smaller, larger, nearest;
  } cases[] = {
      {7, 5, 10, 5},  {10, 5, 10, 10},   {1.5, 1, 2, 1},       {0.03, 0.02, 0.05, 0.02},
      {1, 0.5, 1, 1}, {-7, -10, -5, -5}, {250, 200, 500, 200}, {0, 0, 0.1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(SmallerWholeNumber(c.x), c.smaller) << c.x;
    EXPECT_DOUBLE_EQ(LargerWholeNumber(c.x), c.larger) << c.x;
    EXPECT_DOUBLE_EQ(NearestWholeNumber(c.x), c.nearest) << c.x;
  }
  double m = 1;
  int e = 1;
  Frexp10(0, m, e);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(e, 0);
  Frexp10(1234, m, e);
  EXPECT_EQ(e, 4);
  EXPECT_DOUBLE_EQ(m, 0.1234);
  Frexp10(0.001, m, e);
  EXPECT_EQ(e, -3);
  EXPECT_DOUBLE_EQ(m, 1);
}

// Channel -> energy and back for E = b + a ch.
struct TLinear {
  double a, b;
  double Energy(double ch) const { return b + a * ch; }
  double Channel(double e) const {
    const double x = (e - b) / a;
    return x > 0 ? x : 0;
  }
};

std::vector<TEnergyLabel> Labels(const TLinear& c, double x0, double x1) {
  return EnergyAxisLabels(
      x0, x1, [&c](double ch) { return c.Energy(ch); }, [&c](double e) { return c.Channel(e); });
}

TEST(EnergyScale, LabelsEveryRoundStepOverTheAxis) {
  const std::vector<TEnergyLabel> labels = Labels({1, 0}, 0, 1000);
  ASSERT_EQ(labels.size(), 11u);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const double e = 1000 - 100.0 * static_cast<double>(i);
    EXPECT_DOUBLE_EQ(labels[i].Energy, e);
    EXPECT_DOUBLE_EQ(labels[i].Channel, e);
  }
  EXPECT_EQ(labels.front().Text, "1000");
  EXPECT_EQ(labels.back().Text, "0");

  // 2 keV per channel with an offset: labels every 200 keV at their channels.
  const std::vector<TEnergyLabel> offset = Labels({2, 100}, 0, 1000);
  ASSERT_FALSE(offset.empty());
  EXPECT_DOUBLE_EQ(offset.front().Energy, 2000);
  EXPECT_DOUBLE_EQ(offset.front().Channel, 950);
  EXPECT_DOUBLE_EQ(offset[0].Energy - offset[1].Energy, 200);
  EXPECT_EQ(offset.back().Text, "200");
}

TEST(EnergyScale, DegenerateCalibrationsEndWithFewLabels) {
  // Equal ends: step 1, the one label at the end.
  const std::vector<TEnergyLabel> equal = Labels({1, 0}, 500, 500);
  ASSERT_EQ(equal.size(), 1u);
  EXPECT_DOUBLE_EQ(equal[0].Energy, 500);
  // Equal ends far out, where a step of 1 no longer changes the number.
  EXPECT_LE(Labels({1, 1e17}, 3, 3).size(), static_cast<std::size_t>(kMaxEnergyLabels));
  // A negative energy per channel counts from the smaller energy.
  const std::vector<TEnergyLabel> reversed = Labels({-1, 1000}, 0, 1000);
  EXPECT_EQ(reversed.size(), 11u);
  // No number: no labels.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(Labels({nan, 0}, 0, 1000).empty());
  EXPECT_TRUE(Labels({1, 0}, 0, std::numeric_limits<double>::infinity()).empty());
}

TEST(AxisRanges, ScaleWithTheLogRules) {
  TAxisRange r = ScaleYRange(false, MaxYValue({}), MinYValueLog({}));
  EXPECT_EQ(r.Min, 0);
  EXPECT_EQ(r.Max, 1);
  r = ScaleYRange(false, 1000, 0.8);
  EXPECT_EQ(r.Min, 0);
  EXPECT_DOUBLE_EQ(r.Max, 1020);
  // Logarithmic: 0.8 without positive counts, else 0.8 of the smallest.
  EXPECT_DOUBLE_EQ(MinYValueLog({{10, 0, 0}}), 0.8);
  const std::vector<TSeriesExtremes> series{{100, 50, 5}, {200, 1000, 7}, {10, 0, 0}};
  EXPECT_DOUBLE_EQ(MinYValueLog(series), 4);
  EXPECT_DOUBLE_EQ(MaxYValue(series), 1000);
  EXPECT_DOUBLE_EQ(MaxXValue(series), 200);
  // Tails below half a count do not set the floor; without a count of at
  // least 0.5 the smallest positive one does.
  struct TFloorCase {
    const char* Name;
    std::vector<TSeriesExtremes> Series;
    double Floor;
  };
  const TFloorCase floors[] = {
      {"tail of 1e-6 below counts", {{2000, 5000, 1e-6, 3}}, 2.4},
      {"smallest count over series", {{2000, 5000, 1e-6, 3}, {1000, 80, 0.2, 0.5}}, 0.4},
      {"only a tail", {{2000, 0.3, 1e-6, 0}}, 0.8e-6},
      {"exactly half a count", {{10, 0.5, 0.5, 0.5}}, 0.4},
      {"nothing positive", {{10, 0, 0, 0}}, 0.8},
  };
  for (const TFloorCase& c : floors) EXPECT_DOUBLE_EQ(MinYValueLog(c.Series), c.Floor) << c.Name;
  r = ScaleYRange(true, 0, 4);
  EXPECT_DOUBLE_EQ(r.Min, 4);
  EXPECT_DOUBLE_EQ(r.Max, 8);  // min >= max: (min, 2 min)
  r = ScaleXRange(true, 0.5);
  EXPECT_DOUBLE_EQ(r.Min, 0.8);
  EXPECT_DOUBLE_EQ(r.Max, 1);
  EXPECT_DOUBLE_EQ(ScaleXRange(false, 8192).Max, 8192);
  EXPECT_DOUBLE_EQ(AxisMinimum(true, 0, 4), 4);
  EXPECT_DOUBLE_EQ(AxisMinimum(true, -1, 4), 4);
  EXPECT_DOUBLE_EQ(AxisMinimum(true, 2, 4), 2);
  EXPECT_DOUBLE_EQ(AxisMinimum(false, 0, 4), 0);
}

TEST(ChartSizes, FontsDistancesAndPrintRectangle) {
  const TChartFonts f = ChartFonts(120);
  EXPECT_EQ(f.LabelSize, 9);
  EXPECT_EQ(f.TitleSize, 11);
  TChartDistances d = ChartDistances(120, f.LabelSize);
  EXPECT_EQ(d.TickLength, 6);
  EXPECT_EQ(d.MarginLeft, 10);
  EXPECT_EQ(d.MarginRight, 4);
  EXPECT_EQ(d.MarginTop, 60);
  EXPECT_EQ(d.MarginBottom, 33);
  EXPECT_EQ(d.SymbolSize, 3);
  EXPECT_EQ(d.DataReaderPenWidth, 2);
  EXPECT_EQ(d.LegendSymbolWidth, 50);
  // Halves to even: 2.5 -> 2, 27.5 -> 28.
  d = ChartDistances(100, ChartFonts(100).LabelSize);
  EXPECT_EQ(d.SymbolSize, 2);
  EXPECT_EQ(d.MarginBottom, 28);

  TPrintRect p = PrintRect(800, 600, 1000, 1000);
  EXPECT_EQ(p.Left, 0);
  EXPECT_EQ(p.Top, 125);
  EXPECT_EQ(p.Width, 1000);
  EXPECT_EQ(p.Height, 750);
  p = PrintRect(600, 800, 1000, 1000);
  EXPECT_EQ(p.Left, 125);
  EXPECT_EQ(p.Width, 750);
  p = PrintRect(0, 600, 1000, 1000);
  EXPECT_EQ(p.Width, 0);
  EXPECT_EQ(p.Height, 0);
}

TEST(SeriesValues, IntegrationAndMarkers) {
  const std::vector<double> y{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const TCountsAt at = [&y](int i) { return y[static_cast<std::size_t>(i)]; };
  const int n = static_cast<int>(y.size());
  EXPECT_DOUBLE_EQ(IntegrateCounts(at, n, 10, 5), 6 + 7 + 8 + 9 + 10 + 11);
  EXPECT_DOUBLE_EQ(IntegrateCounts(at, n, -5, 100), 78);
  EXPECT_DOUBLE_EQ(IntegrateCounts(at, n, 20, 30), 12);
  EXPECT_DOUBLE_EQ(IntegrateCounts(at, 0, 0, 10), 0);

  EXPECT_DOUBLE_EQ(CountsAtChannel(at, n, 0), 1);
  EXPECT_DOUBLE_EQ(CountsAtChannel(at, n, 3.7), 4);
  EXPECT_DOUBLE_EQ(CountsAtChannel(at, n, 12), 0);
  EXPECT_DOUBLE_EQ(CountsAtChannel(at, n, -0.5), 0);
  EXPECT_DOUBLE_EQ(CountsAtChannel(at, n, -1), 0);
  EXPECT_DOUBLE_EQ(InterpolatedCounts(at, n, 2.5), 3.5);
  EXPECT_DOUBLE_EQ(InterpolatedCounts(at, n, 11.5), 6);  // channel 12 counts 0

  // Numbers that are no channel: outside the series, never undefined.
  int k = -1;
  for (double x : {std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::infinity(), 1e300, -1e300, 12.0}) {
    EXPECT_FALSE(ChannelIndex(x, n, k)) << x;
    EXPECT_DOUBLE_EQ(CountsAtChannel(at, n, x), 0) << x;
    EXPECT_DOUBLE_EQ(InterpolatedCounts(at, n, x), 0) << x;
  }
  EXPECT_TRUE(ChannelIndex(11.99, n, k));
  EXPECT_EQ(k, 11);
}

TEST(SeriesHint, NamesTheChannelItsEnergyAndTheCounts) {
  struct TCase {
    double Energy, Counts;
    const char* Text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const TCase cases[] = {
      {1711.84, 1534.2, "Au: channel 1712, 1711.8 keV, 1534 counts"},
      {1711.84, 123.45, "Au: channel 1712, 1711.8 keV, 123.5 counts"},
      {1711.84, 1.5e-6, "Au: channel 1712, 1711.8 keV, 1.5e-06 counts"},
      {-3.25, 0, "Au: channel 1712, -3.2 keV, 0 counts"},
      {nan, 12, "Au: channel 1712, 12 counts"},
  };
  for (const TCase& c : cases) EXPECT_EQ(HintText("Au", 1712, c.Energy, c.Counts), c.Text);
}

TEST(SeriesHint, StaysNearItsPointAndGoesAfterTwoSeconds) {
  std::uint32_t now = 5000;
  THintLogic hint([&now] { return now; });
  EXPECT_TRUE(hint.Enter("Simulated", 100, 500, 1000, 1000));
  EXPECT_EQ(hint.StartTime(), 5000u);
  // The same series again within 1 % of both spans: unchanged.
  now = 5500;
  EXPECT_FALSE(hint.Enter("Simulated", 109, 491, 1000, 1000));
  ASSERT_EQ(hint.Points().size(), 1u);
  EXPECT_EQ(hint.StartTime(), 5000u);
  // Another series at the same place joins the hint.
  EXPECT_TRUE(hint.Enter("Experimental", 105, 495, 1000, 1000));
  EXPECT_EQ(hint.Points().size(), 2u);
  // Farther away: a new hint.
  EXPECT_TRUE(hint.Enter("Simulated", 200, 500, 1000, 1000));
  ASSERT_EQ(hint.Points().size(), 1u);
  EXPECT_EQ(hint.Points()[0].X, 200);

  // The timer every second: shown at 5500, gone at the third tick.
  now = 6500;
  EXPECT_FALSE(hint.Tick());
  now = 7500;
  EXPECT_FALSE(hint.Tick());
  now = 8500;
  EXPECT_TRUE(hint.Tick());
  EXPECT_TRUE(hint.Points().empty());

  // A tick count that wrapped around also clears.
  now = 0xFFFFFF00u;
  hint.Enter("Simulated", 1, 1, 1000, 1000);
  now = 100;
  EXPECT_TRUE(hint.Tick());
  EXPECT_TRUE(hint.Points().empty());
}

}  // namespace
