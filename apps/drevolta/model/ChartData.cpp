/*
 * Holds the curves of an x-y chart and turns chart data into axis ranges, contour levels, styles
 * and tab-separated text. New and replaced curves both pass through AddXYData, which adds to a
 * set's x, y and break flags in step; the extremes and the text output then read those arrays. The
 * contour and number functions keep no state and work from their arguments alone.
 */
#include "apps/drevolta/model/ChartData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/StringUtils.h"

namespace {

std::string Cell(double x, double y, const std::string& Sep) {
  return FloatToStrGeneral(x, Sep) + "\t" + FloatToStrGeneral(y, Sep);
}

// One string fills two columns, x and y, because the tab is inside it.
const char* const GapCell = "-\t-";

}  // namespace

int TXYChartData::AddData(const std::vector<double>& X, const std::vector<double>& Y,
                          const std::vector<bool>& Break, const std::string& Title) {
  Sets.emplace_back();
  Sets.back().Title = Title;
  const int k = Count() - 1;
  AddXYData(X, Y, Break, k);
  return k;
}

bool TXYChartData::UpdateData(const std::vector<double>& X, const std::vector<double>& Y,
                              const std::vector<bool>& Break, const std::string& Title) {
  for (int k = 0; k < Count(); ++k) {
    TSet& s = Sets[static_cast<std::size_t>(k)];
    if (s.Title != Title) continue;
    s.x.clear();
    s.y.clear();
    s.FollowsBreak.clear();
    // The set has just been emptied, so an empty X leaves it without points and the result is
    // still true.
    AddXYData(X, Y, Break, k);
    return true;
  }
  return false;
}

bool TXYChartData::AddXYData(const std::vector<double>& X, const std::vector<double>& Y,
                             const std::vector<bool>& Break, int SeriesNr) {
  if (X.empty() || SeriesNr < 0 || SeriesNr >= Count()) return false;
  TSet& s = Sets[static_cast<std::size_t>(SeriesNr)];
  const std::size_t n = std::min(X.size(), Y.size());
  // Flags shift by one on the way in: Break {false, true, false} for three points marks only the
  // third as following a break. Where Break is shorter than the points, the missing flags count as
  // false.
  for (std::size_t i = 0; i < n; ++i) {
    s.x.push_back(X[i]);
    s.y.push_back(Y[i]);
    // The first point of an added array follows no break of this array.
    s.FollowsBreak.push_back(i > 0 && i - 1 < Break.size() && Break[i - 1]);
  }
  return true;
}

namespace {

template <class Pick>
double Extreme(const std::vector<TXYChartData::TSet>& Sets, Pick pick, bool Largest) {
  bool any = false;
  double m = 0;
  for (const auto& s : Sets)
    for (double v : pick(s)) {
      // The first value is taken whatever it is; comparing it with the initial 0 would give 0 as
      // the maximum of -5 and -2.
      if (!any || (Largest ? v > m : v < m)) m = v;
      any = true;
    }
  return m;
}

}  // namespace

double TXYChartData::MinX() const {
  return Extreme(
      Sets, [](const TSet& s) -> const std::vector<double>& { return s.x; }, false);
}
double TXYChartData::MaxX() const {
  return Extreme(
      Sets, [](const TSet& s) -> const std::vector<double>& { return s.x; }, true);
}
double TXYChartData::MinY() const {
  return Extreme(
      Sets, [](const TSet& s) -> const std::vector<double>& { return s.y; }, false);
}
double TXYChartData::MaxY() const {
  return Extreme(
      Sets, [](const TSet& s) -> const std::vector<double>& { return s.y; }, true);
}

std::string TXYChartData::DataText(const std::string& Sep) const {
  if (Sets.empty()) return {};
  std::vector<std::vector<std::string>> columns;
  std::size_t rows = 0;
  for (const TSet& s : Sets) {
    std::vector<std::string> cells;
    // A gap takes a row of its own, so the later points of this set move down one row against the
    // other sets.
    for (int p = 0; p < s.NumPoints(); ++p) {
      if (s.FollowsBreak[static_cast<std::size_t>(p)]) cells.emplace_back(GapCell);
      cells.push_back(
          Cell(s.x[static_cast<std::size_t>(p)], s.y[static_cast<std::size_t>(p)], Sep));
    }
    rows = std::max(rows, cells.size());
    columns.push_back(std::move(cells));
  }
  std::string text;
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (c > 0) text += "\t";
      text += r < columns[c].size() ? columns[c][r] : GapCell;
    }
    text += "\r\n";
  }
  return text;
}

TAxisRange XYScaleX(const TXYChartData& Data) { return {0, 1.03 * Data.MaxX()}; }

// Zero stays on the axis: values from 2 to 10 give 0 to 10.3, values from -2 to 10 give -2.06 to
// 10.3.
TAxisRange XYScaleY(const TXYChartData& Data) {
  return {1.03 * std::min(Data.MinY(), 0.0), 1.03 * std::max(Data.MaxY(), 0.0)};
}

std::string FixedText(double Value, int Decimals, const std::string& Sep) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", Decimals, Value);
  std::string s = buffer;
  if (const auto dot = s.find('.'); dot != std::string::npos) s.replace(dot, 1, Sep);
  return s;
}

std::string PointMarkText(double x, double y, const std::string& Sep) {
  return "x: " + FixedText(x, 3, Sep) + "\r" + "y: " + FixedText(y, 3, Sep);
}

std::vector<double> ContourLevels(double AMin, double AMax, int nc) {
  std::vector<double> levels;
  if (nc < 1) return levels;
  const double step = (AMax - AMin) / (nc + 1);
  // For 0 to 10 and four levels the step is 2, giving 2, 4, 6 and 8; both ends are left out.
  for (int i = 1; i <= nc; ++i) levels.push_back(AMin + i * step);
  // A downward range has a negative step and yields falling levels, while ConRec expects them
  // ascending.
  std::sort(levels.begin(), levels.end());
  return levels;
}

TContourLevelStyle ContourLevelStyle(int k) {
  if (k % 5 != 0) return {};
  // The lower bound matters for level 0, where k - 1 would be -1; level 5 gets colour 4.
  return {2, std::max(k - 1, 1), true};
}

std::string ContourLegendText(double Level, const std::string& Sep) {
  return "Depth resolution " + FixedText(Level, 1, Sep);
}

std::string ContourSegmentText(double Level, const std::string& Sep) {
  return "Depth resolution " + FixedText(Level, 2, Sep) + "E15 at./cm2";
}

std::string ContourDataText(const TDataMatrix* M, const std::string& Sep) {
  if (!M) return {};
  std::string text;
  // z is indexed x first, so y has to be the outer loop to put one y on each line.
  for (std::size_t j = 0; j < M->y.size(); ++j) {
    for (std::size_t i = 0; i < M->x.size(); ++i) {
      if (i > 0) text += "\t";
      text += FloatToStrGeneral(M->z[i][j], Sep);
    }
    text += "\r\n";
  }
  return text;
}
