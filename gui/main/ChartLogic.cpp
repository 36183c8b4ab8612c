/*
 * Pure calculations behind the spectrum chart, which take numbers and callbacks and return values.
 * Frexp10 splits a number into mantissa and exponent, the round-number functions pick steps from
 * that, and EnergyAxisLabels builds the top scale with them. Reading counts goes through
 * ChannelIndex, so interpolation treats channels outside the series as 0. THintLogic is the one
 * part with state: its points and the tick at which the last was added.
 */
#include "gui/main/ChartLogic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace zorvik::gui {

// Steps the exponent until |x| <= 10^e, so 300 gives m = 0.3, e = 3. A power of ten gets m = 1,
// not 0.1: 100 gives e = 2. The loops compare against fresh powers, so no rounding error builds
// up.
void Frexp10(double x, double& m, int& e) {
  e = 0;
  m = 0;
  if (x == 0) return;
  const double a = std::fabs(x);
  if (a > 1)
    while (a > std::pow(10.0, e)) ++e;
  else if (a < 1)
    while (a <= std::pow(10.0, e - 1)) --e;
  m = x / std::pow(10.0, e);
}

// For 300 the result is 200 and for 100 it is 50, because a power of ten has m = 1. A negative x
// swaps the roles of the two functions, as the smaller value lies further from zero: -300 gives
// -500. Zero gives 0.
double SmallerWholeNumber(double x) {
  double m;
  int e;
  Frexp10(x, m, e);
  if (m < 0) return -LargerWholeNumber(std::fabs(x));
  const double p = std::pow(10.0, e);
  if (m >= 0.5) return 0.5 * p;
  if (m >= 0.2) return 0.2 * p;
  if (m >= 0.1) return 0.1 * p;
  return 0;
}

// For 300 the result is 500 and for 100 it is 100. Zero falls through to the last line and gives
// 0.1, since its exponent is 0.
double LargerWholeNumber(double x) {
  double m;
  int e;
  Frexp10(x, m, e);
  if (m < 0) return -SmallerWholeNumber(std::fabs(x));
  const double p = std::pow(10.0, e);
  if (m >= 0.5) return p;
  if (m >= 0.2) return 0.5 * p;
  if (m >= 0.1) return 0.2 * p;
  return 0.1 * p;
}

// A tie goes to the smaller value: 350 lies 150 from both 200 and 500 and gives 200.
double NearestWholeNumber(double x) {
  const double s = SmallerWholeNumber(x);
  const double l = LargerWholeNumber(x);
  return std::fabs(x - s) <= std::fabs(x - l) ? s : l;
}

// The range is tested on the double before the cast, because converting a value too large for int
// is undefined. Testing x < 0 before truncation keeps -0.5 from becoming channel 0. A Count of 0
// refuses every x.
bool ChannelIndex(double x, int Count, int& Index) {
  Index = 0;
  if (!std::isfinite(x) || x < 0) return false;
  const double k = std::trunc(x);
  if (k < 0 || k > static_cast<double>(Count) - 1) return false;
  Index = static_cast<int>(k);
  return true;
}

double CountsAtChannel(const TCountsAt& Counts, int Count, double Chan) {
  int k;
  return ChannelIndex(Chan, Count, k) ? Counts(k) : 0.0;
}

// With 10 counts in channel 5 and 20 in channel 6, x = 5.25 gives 12.5. Past the last channel the
// second value is 0, so the line falls towards zero there.
double InterpolatedCounts(const TCountsAt& Counts, int Count, double x) {
  if (!std::isfinite(x)) return 0;
  const double k = std::trunc(x);
  const double y0 = CountsAtChannel(Counts, Count, k);
  const double y1 = CountsAtChannel(Counts, Count, k + 1);
  return y0 + (x - k) * (y1 - y0);
}

// Clamping needs Count >= 1, hence the early return. As each bound is clamped by itself, channels
// 150 to 200 of a 100-channel series give the count of channel 99.
double IntegrateCounts(const TCountsAt& Counts, int Count, int a, int b) {
  if (Count <= 0) return 0;
  const int lo = std::clamp(std::min(a, b), 0, Count - 1);
  const int hi = std::clamp(std::max(a, b), 0, Count - 1);
  double sum = 0;
  for (int i = lo; i <= hi; ++i) sum += Counts(i);
  return sum;
}

namespace {

// std::to_chars ignores the locale, so the decimal sign stays a point. Eight digits with sign and
// exponent fit easily into the buffer.
std::string GeneralNumber(double x) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 8);
  return std::string(buffer, result.ptr);
}

}  // namespace

// For energies 0 to 1000 the step is 100 and top is 1100, so the labels run 1000, 900, ... 0. Each
// energy is computed from top and k instead of by repeated subtraction, which keeps rounding
// errors from adding up.
std::vector<TEnergyLabel> EnergyAxisLabels(double XMin, double XMax,
                                           const std::function<double(double)>& Energy,
                                           const std::function<double(double)>& Channel) {
  std::vector<TEnergyLabel> labels;
  double emin = Energy(XMin), emax = Energy(XMax);
  if (!std::isfinite(emin) || !std::isfinite(emax)) return labels;
  if (emin > emax) std::swap(emin, emax);
  double step = NearestWholeNumber(0.1 * (emax - emin));
  // Equal ends give a step of 0, which would repeat one energy up to the limit.
  if (!(step > 0) || !std::isfinite(step)) step = 1;
  const double lo = SmallerWholeNumber(emin);
  const double top = LargerWholeNumber(emax) + step;
  // Labels e = top - k step for k = 1, 2, ... until e <= lo; the first k is
  // the one that reaches emax, and no label comes after e passes emin.
  double k = std::max(1.0, std::floor((top - emax) / step));
  // The count of tries is limited as well as the count of labels, so the loop ends even when no
  // try produces a label.
  for (int n = 0; n < 4 * kMaxEnergyLabels && static_cast<int>(labels.size()) < kMaxEnergyLabels;
       ++n, k += 1) {
    const double e = top - k * step;
    if (e < emin) break;
    if (e <= emax) {
      double x = Channel(e);
      if (!(x > 0) || !std::isfinite(x)) x = 0;
      labels.push_back({x, e, GeneralNumber(e)});
    }
    if (e <= lo) break;
  }
  return labels;
}

// Counts of at least a half win over smaller positive values across all series: with a MinCountY
// of 3 in one series and a MinPositiveY of 0.000001 in another, the floor is 2.4.
double MinYValueLog(const std::vector<TSeriesExtremes>& Series) {
  double counts = 0, positive = 0;
  for (const TSeriesExtremes& s : Series) {
    if (s.MinCountY > 0 && (counts == 0 || s.MinCountY < counts)) counts = s.MinCountY;
    if (s.MinPositiveY > 0 && (positive == 0 || s.MinPositiveY < positive))
      positive = s.MinPositiveY;
  }
  if (counts > 0) return 0.8 * counts;
  return positive > 0 ? 0.8 * positive : 0.8;
}

double MaxYValue(const std::vector<TSeriesExtremes>& Series) {
  double max = 0;
  for (const TSeriesExtremes& s : Series) max = std::max(max, s.MaxY);
  return max;
}

double MaxXValue(const std::vector<TSeriesExtremes>& Series) {
  double max = 0;
  for (const TSeriesExtremes& s : Series) max = std::max(max, s.MaxX);
  return max;
}

// The negated comparison also turns a NaN maximum into 1.
TAxisRange ScaleXRange(bool Log, double MaxX) {
  TAxisRange r{Log ? kMinXValueLog : 0.0, MaxX};
  if (!(r.Max > 1)) r.Max = 1;
  return r;
}

// With MinLog = 3 and MaxY = 2 the maximum would be 2.04, below the minimum, so the range becomes
// 3 to 6.
TAxisRange ScaleYRange(bool Log, double MaxY, double MinLog) {
  TAxisRange r{Log ? MinLog : 0.0, 1.02 * MaxY};
  if (!(r.Max > 1)) r.Max = 1;
  if (r.Min >= r.Max) r.Max = 2 * r.Min;
  return r;
}

double AxisMinimum(bool Log, double Min, double MinLog) { return Log && !(Min > 0) ? MinLog : Min; }

int RoundPixels(double x) { return static_cast<int>(std::nearbyint(x)); }

// The title follows the already rounded label size: 120 DPI gives 9 and then 11, and 96 DPI gives
// 7 and then 8.
TChartFonts ChartFonts(int DPI) {
  TChartFonts f;
  f.LabelSize = RoundPixels(0.075 * DPI);
  f.TitleSize = RoundPixels(1.2 * f.LabelSize);
  return f;
}

// At 120 DPI with a label size of 9 this yields the defaults of TChartDistances. Each distance is
// rounded by itself.
TChartDistances ChartDistances(int DPI, int LabelFontSize) {
  TChartDistances d;
  d.TickLength = RoundPixels(0.6667 * LabelFontSize);
  d.EnergyLabelArrow = RoundPixels(0.25 * DPI);
  d.RightAxisArrow = RoundPixels(7.0 / 30.0 * DPI);
  d.DataReaderArrow = RoundPixels(0.25 * DPI);
  d.MarkerArrow = RoundPixels(5.0 / 12.0 * DPI);
  d.SymbolSize = RoundPixels(0.025 * DPI);
  d.DataReaderPenWidth = RoundPixels(DPI / 60.0);
  d.LegendSymbolWidth = RoundPixels(5.0 / 12.0 * DPI);
  d.MarginLeft = RoundPixels(DPI / 12.0);
  d.MarginRight = RoundPixels(DPI / 30.0);
  d.MarginTop = RoundPixels(0.5 * DPI);
  d.MarginBottom = RoundPixels(0.275 * DPI);
  return d;
}

// A chart of 800 x 600 on a page of 1000 x 1000 is scaled by 1.25 to 1000 x 750 and placed 125
// below the top.
TPrintRect PrintRect(int ChartW, int ChartH, int PageW, int PageH) {
  TPrintRect r;
  if (ChartW <= 0 || ChartH <= 0 || PageW <= 0 || PageH <= 0) return r;
  const double s =
      std::min(static_cast<double>(PageW) / ChartW, static_cast<double>(PageH) / ChartH);
  r.Width = static_cast<int>(std::trunc(s * ChartW));
  r.Height = static_cast<int>(std::trunc(s * ChartH));
  r.Left = static_cast<int>(std::trunc(0.5 * std::abs(PageW - r.Width)));
  r.Top = static_cast<int>(std::trunc(0.5 * std::abs(PageH - r.Height)));
  return r;
}

// FTickCount is declared before FStartTime and so is initialised first; swapping the members would
// call an empty function. TickCount must be callable, as it is used at once.
THintLogic::THintLogic(std::function<std::uint32_t()> TickCount)
    : FTickCount(std::move(TickCount)), FStartTime(FTickCount()) {}

// Nearness is measured from the first point alone, so a slowly moving mouse cannot drag the hint
// along. With an X span of 1000 and a first point at 500, positions from 490 to 510 keep it. A
// title already listed returns false and leaves the clock running.
bool THintLogic::Enter(const std::string& Title, double X, double Y, double XSpan, double YSpan) {
  if (!FPoints.empty()) {
    const TPoint& first = FPoints.front();
    const bool near = std::fabs(first.X - X) <= 0.01 * std::fabs(XSpan) &&
                      std::fabs(first.Y - Y) <= 0.01 * std::fabs(YSpan);
    if (!near) FPoints.clear();
  }
  for (const TPoint& p : FPoints)
    if (p.Title == Title) return false;
  FPoints.push_back({X, Y, Title});
  FStartTime = FTickCount();
  return true;
}

// Both ticks are widened before subtracting, so a wrapped counter gives a large negative
// difference instead of a small unsigned one. Its absolute value then passes the limit; exactly
// 2000 ms still keeps the hint.
bool THintLogic::Tick() {
  const std::int64_t elapsed =
      static_cast<std::int64_t>(FTickCount()) - static_cast<std::int64_t>(FStartTime);
  if (std::llabs(elapsed) <= 2000 || FPoints.empty()) return false;
  FPoints.clear();
  return true;
}

// The buffer is used twice, so the energy text is appended before the counts overwrite it.
std::string HintText(const std::string& Title, int Channel, double Energy, double Counts) {
  char buffer[96];
  std::string text = Title + ": channel " + std::to_string(Channel);
  if (std::isfinite(Energy)) {
    std::snprintf(buffer, sizeof buffer, ", %.1f keV", Energy);
    text += buffer;
  }
  // Whole counts from a thousand on; below, four significant digits.
  if (std::fabs(Counts) >= 1000)
    std::snprintf(buffer, sizeof buffer, ", %.0f counts", Counts);
  else
    std::snprintf(buffer, sizeof buffer, ", %.4g counts", Counts);
  return text + buffer;
}

}  // namespace zorvik::gui
