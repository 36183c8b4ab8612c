#pragma once
// What the spectrum chart decides without a widget: round axis values, the
// labels of the energy scale, axis ranges with the rules of logarithmic
// axes, integration and marker values of a series, the hint's proximity and
// time-out, fonts and distances for a screen resolution and the rectangle of
// a printed chart. The chart (RBSChart.h) is a thin view over these.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zorvik::gui {

// Round values (1, 2 or 5 times a power of ten).
// x = m * 10^e with 0.1 < |m| <= 1; x = 0 gives m = 0, e = 0.
void Frexp10(double x, double& m, int& e);
double SmallerWholeNumber(double x);
double LargerWholeNumber(double x);
double NearestWholeNumber(double x);

// The one conversion of a real channel number into an index: trunc(x) when
// x is finite, not negative and trunc(x) <= Count - 1, else false (the channel lies
// outside the series and counts 0).
bool ChannelIndex(double x, int Count, int& Index);

// Counts of point i of a series of Count points.
using TCountsAt = std::function<double(int)>;

// Counts at channel Chan, 0 outside 0..Count - 1.
double CountsAtChannel(const TCountsAt& Counts, int Count, double Chan);
// Linear interpolation between the counts at trunc(x) and trunc(x) + 1,
// a channel outside the series counting 0.
double InterpolatedCounts(const TCountsAt& Counts, int Count, double x);
// Sum of the counts of channels min(a, b)..max(a, b), both clamped into
// 0..Count - 1; 0 for an empty series.
double IntegrateCounts(const TCountsAt& Counts, int Count, int a, int b);

// One label of the energy scale: its channel and its text.
struct TEnergyLabel {
  double Channel = 0;
  double Energy = 0;
  std::string Text;
};

// Labels of the energy scale over the channels XMin..XMax: round energies
// every NearestWholeNumber(a tenth of the span) keV (1 for a span of 0),
// from the larger end downwards, each at Channel(e) (0 when not positive),
// written with 8 significant digits. A reversed calibration counts from
// the smaller energy; a span that is not finite gives no labels; at most
// kMaxEnergyLabels labels.
inline constexpr int kMaxEnergyLabels = 1000;
std::vector<TEnergyLabel> EnergyAxisLabels(double XMin, double XMax,
                                           const std::function<double(double)>& Energy,
                                           const std::function<double(double)>& Channel);

// Extremes of one data series: the largest x and y and the smallest
// positive y (0 when it has none).
struct TSeriesExtremes {
  double MaxX = 0;
  double MaxY = 0;
  double MinPositiveY = 0;
  // The smallest count of at least half a count; 0 without one.
  double MinCountY = 0;
};
inline constexpr double kMinXValueLog = 0.8;
// The floor of a logarithmic count axis: 0.8 times the smallest count of at
// least 0.5 of the series, so that tails of a millionth of a count do not
// take most of the plot; without such a count 0.8 times the smallest
// positive count, and 0.8 without one.
double MinYValueLog(const std::vector<TSeriesExtremes>& Series);
// The largest y (x) of the series, starting from 0.
double MaxYValue(const std::vector<TSeriesExtremes>& Series);
double MaxXValue(const std::vector<TSeriesExtremes>& Series);

struct TAxisRange {
  double Min = 0;
  double Max = 0;
};
// The range that fits the bottom axis to a largest x: from 0 (0.8 on a
// logarithmic axis) to MaxX, at least 1.
TAxisRange ScaleXRange(bool Log, double MaxX);
// The range that fits the left axis to a largest y: from 0 (MinLog on a
// logarithmic axis) to 1.02 MaxY, at least 1; (min, 2 min) when min >= max.
TAxisRange ScaleYRange(bool Log, double MaxY, double MinLog);
// The minimum an axis takes: a logarithmic axis never gets one <= 0 (MinLog
// instead).
double AxisMinimum(bool Log, double Min, double MinLog);

// Font sizes (points) for a screen resolution.
struct TChartFonts {
  int LabelSize = 9;
  int TitleSize = 11;
};
TChartFonts ChartFonts(int DPI);

// Distances (pixels) for a screen resolution, the tick length following the
// label font size.
struct TChartDistances {
  int TickLength = 6;
  int EnergyLabelArrow = 30;
  int RightAxisArrow = 28;
  int DataReaderArrow = 30;
  int MarkerArrow = 50;
  int SymbolSize = 3;
  int DataReaderPenWidth = 2;
  int LegendSymbolWidth = 50;
  int MarginLeft = 10, MarginRight = 4, MarginTop = 60, MarginBottom = 33;
};
TChartDistances ChartDistances(int DPI, int LabelFontSize);

// A whole number of pixels rounded to the nearest, halves to even.
int RoundPixels(double x);

// The rectangle a chart of ChartW x ChartH takes on a page of PageW x PageH:
// scaled by the smaller ratio, centred; empty (all 0) for an empty chart.
struct TPrintRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};
TPrintRect PrintRect(int ChartW, int ChartH, int PageW, int PageH);

// The hint naming the series under the mouse, with an injected tick clock
// (milliseconds).
// The hint's text for a point of a series: its title, the channel, the
// channel's energy (keV, 1 decimal; left out when not finite) and the
// counts ("Simulated: channel 1712, 1711.8 keV, 1534 counts").
std::string HintText(const std::string& Title, int Channel, double Energy, double Counts);

class THintLogic {
 public:
  struct TPoint {
    double X = 0, Y = 0;
    std::string Title;
  };
  explicit THintLogic(std::function<std::uint32_t()> TickCount);

  // The mouse is on point (X, Y) of the series titled Title; XSpan and YSpan
  // are the spans of the axes. The hint is kept when its first point lies
  // within 1 % of both spans, else cleared; a series not yet named gets a
  // point and restarts the clock. True when a point was added.
  bool Enter(const std::string& Title, double X, double Y, double XSpan, double YSpan);
  // The timer: clears the hint more than 2000 ms after it was shown,
  // counted both ways (a wrapped tick count also clears). True when cleared.
  bool Tick();
  void Clear() { FPoints.clear(); }
  const std::vector<TPoint>& Points() const { return FPoints; }
  std::uint32_t StartTime() const { return FStartTime; }

 private:
  std::function<std::uint32_t()> FTickCount;
  std::uint32_t FStartTime = 0;
  std::vector<TPoint> FPoints;
};

}  // namespace zorvik::gui
