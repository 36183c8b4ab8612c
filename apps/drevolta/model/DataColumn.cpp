/*
 * Keeps curves as parallel arrays whose first NumPoints elements are the points, edits them, and
 * derives slopes, interpolated values and extremes from them. Appending goes through AddXYFast,
 * which can leave unused elements behind the points; the calculations therefore count to
 * NumPoints, not to the array size, and bulk appends finish with Trim. The column list owns its
 * columns and addresses them by index, and the title functions split a column's title at its first
 * separator.
 */
#include "apps/drevolta/model/DataColumn.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "core/SimMath.h"
#include "core/Utf8.h"

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

double Smaller(double a, double b) { return std::min(a, b); }
double Larger(double a, double b) { return std::max(a, b); }

// The extreme of the first n values from Start on; 0 without values.
double Extreme(const std::vector<double>& v, int n, double Start, double (*Pick)(double, double)) {
  if (n == 0) return 0;
  double m = Start;
  // The running value must stay the first argument: std::min and std::max return their first
  // argument when the comparison is false, as it is with a NaN, so NaN values are passed over.
  for (int k = 0; k < n; ++k) m = Pick(m, v[k]);
  return m;
}

}  // namespace

// --- TDataColumn ------------------------------------------------------------

void TDataColumn::Reset() {
  Title.clear();
  x.clear();
  y.clear();
  Break.clear();
  NumPoints = 0;
}

void TDataColumn::SetEqual(const TDataColumn& DataColumn) {
  // Reset would otherwise empty the source before it is read.
  if (&DataColumn == this) return;
  Reset();
  Title = DataColumn.Title;
  // The points only: a column in a run of AddXYFast has spare room behind them.
  const std::size_t n =
      std::min({static_cast<std::size_t>(DataColumn.NumPoints), DataColumn.x.size(),
                DataColumn.y.size(), DataColumn.Break.size()});
  for (std::size_t k = 0; k < n; ++k)
    AddXYFast(DataColumn.x[k], DataColumn.y[k], DataColumn.Break[k]);
  Trim();
}

void TDataColumn::AddXY(double x0, double y0, bool IsBreak) {
  // Cuts off spare room and makes space for exactly one point, so the test in AddXYFast finds room
  // and does not add 100 elements.
  x.resize(static_cast<std::size_t>(NumPoints) + 1);
  y.resize(x.size());
  Break.resize(x.size());
  AddXYFast(x0, y0, IsBreak);
}

void TDataColumn::AddXYFast(double x0, double y0, bool IsBreak) {
  const std::size_t k = static_cast<std::size_t>(NumPoints);
  // Only the size of x is tested, and the other two arrays are brought to it. A column trimmed to
  // 5 points grows to 105 here, and the next 99 appends need no resize.
  if (x.size() < k + 1) {
    x.resize(x.size() + 100);
    y.resize(x.size());
    Break.resize(x.size());
  }
  x[k] = x0;
  y[k] = y0;
  Break[k] = IsBreak;
  ++NumPoints;
}

// The new points go behind those already there; nothing is cleared first.
void TDataColumn::AddXYArray(const std::vector<double>& x0, const std::vector<double>& y0) {
  const std::size_t n = std::min(x0.size(), y0.size());
  for (std::size_t i = 0; i < n; ++i) AddXYFast(x0[i], y0[i], false);
  Trim();
}

void TDataColumn::AddXYBreakArray(const std::vector<double>& x0, const std::vector<double>& y0,
                                  const std::vector<bool>& Break0) {
  const std::size_t n = std::min({x0.size(), y0.size(), Break0.size()});
  for (std::size_t i = 0; i < n; ++i) AddXYFast(x0[i], y0[i], Break0[i]);
  Trim();
}

void TDataColumn::Trim() {
  const std::size_t n = static_cast<std::size_t>(NumPoints);
  x.resize(n);
  y.resize(n);
  Break.resize(n);
}

void TDataColumn::DeleteXY(int i) {
  // Checks NumPoints as well as the array size, so an index into the spare room is refused and
  // NumPoints cannot fall below 0.
  if (i < 0 || i >= static_cast<int>(x.size()) || i >= NumPoints) return;
  x.erase(x.begin() + i);
  y.erase(y.begin() + i);
  Break.erase(Break.begin() + i);
  --NumPoints;
}

void TDataColumn::DeleteIdenticalX() {
  if (NumPoints < 2) return;
  // Compares each point with all later ones, not just its neighbour, so equal x values are found
  // in unsorted data too, at quadratic cost.
  for (int i = 0; i <= NumPoints - 2; ++i) {
    int j = i + 1;
    while (j <= NumPoints - 1) {
      if (x[j] == x[i]) {
        // A running mean weights later points more: y values 1, 2 and 4 at one x give 1.5 and then
        // 2.75, not 2.33.
        y[i] = (y[i] + y[j]) / 2;
        // The next point moves into position j, so j must not advance after a deletion.
        DeleteXY(j);
      } else {
        ++j;
      }
    }
  }
}

bool TDataColumn::HasBreak() const {
  for (int k = 0; k < NumPoints; ++k)
    if (Break[k]) return true;
  return false;
}

void TDataColumn::Differentiate() {
  const int n = NumPoints;
  if (n == 0) return;
  if (n == 1) {
    y[0] = 0;
    return;
  }
  // Steps of 1e-20 or less count as zero and give slope 0 instead of a huge quotient.
  const auto slope = [&](int a, int b) {
    const double dx = x[b] - x[a];
    return std::fabs(dx) > 1e-20 ? (y[b] - y[a]) / dx : 0.0;
  };
  // Three-point derivative at point i from points i-2, i-1, i.
  const auto back3 = [&](int i) {
    const double h1 = x[i - 1] - x[i - 2], h2 = x[i] - x[i - 1];
    if (h1 == 0 && h2 == 0) return 0.0;
    if (h1 == 0) return slope(i - 1, i);
    if (h2 == 0) return slope(i - 2, i - 1);
    // Slope at the last point of the parabola through the three points. For x = 0, 1, 3 and y = 0,
    // 1, 9 the steps are 1 and 2, giving 0 - 1.5 + 7.5 = 6, the exact derivative of x squared at
    // 3.
    return h2 / (h1 * (h1 + h2)) * y[i - 2] - (h1 + h2) / (h1 * h2) * y[i - 1] +
           (h1 + 2 * h2) / (h2 * (h1 + h2)) * y[i];
  };
  // Three-point derivative at point i from points i, i+1, i+2.
  const auto fwd3 = [&](int i) {
    const double h1 = x[i + 1] - x[i], h2 = x[i + 2] - x[i + 1];
    if (h1 == 0 && h2 == 0) return 0.0;
    if (h1 == 0) return slope(i + 1, i + 2);
    if (h2 == 0) return slope(i, i + 1);
    // The mirror case, the slope at the first point of the parabola: the same three points give 0
    // + 1.5 - 1.5 = 0, exact at x = 0.
    return -(2 * h1 + h2) / (h1 * (h1 + h2)) * y[i] + (h1 + h2) / (h1 * h2) * y[i + 1] -
           h1 / (h2 * (h1 + h2)) * y[i + 2];
  };
  const auto B = [&](int k) { return static_cast<bool>(Break[k]); };

  // Results are collected apart because the formulas for later points still read the original y of
  // earlier ones.
  std::vector<double> d(static_cast<std::size_t>(n));
  d[0] = slope(0, 1);
  for (int i = 1; i <= n - 2; ++i) {
    if (B(i)) d[i] = i == 1 || B(i - 1) ? slope(i - 1, i) : back3(i);         // closes a segment
    // A flag on i + 1 means the segment holds just points i and i + 1, so the third point fwd3
    // needs would lie beyond the break.
    if (B(i - 1)) d[i] = i == n - 2 || B(i + 1) ? slope(i, i + 1) : fwd3(i);  // opens one
    // Must follow the two lines above, since a point that both opens and closes a segment has been
    // given a slope by each of them.
    if (B(i - 1) && B(i)) d[i] = 0;  // a segment of one point
    // The plain chord between the neighbours, not weighted by step width: x = 0, 1, 3 with y = 0,
    // 1, 9 gives 3 at the middle point.
    if (!B(i) && !B(i - 1)) d[i] = slope(i - 1, i + 1);
  }
  d[n - 1] = n == 2 || B(n - 2) ? slope(n - 2, n - 1) : back3(n - 1);
  std::copy(d.begin(), d.end(), y.begin());
}

void TDataColumn::Abs() {
  for (int k = 0; k < NumPoints; ++k) y[k] = std::fabs(y[k]);
}

double TDataColumn::Interpolate(double xs) const {
  const int n = NumPoints;
  if (n == 0 || xs < x[0] || xs > x[n - 1]) return 0;
  // The views end at NumPoints because zeros in the spare room would spoil the ascending order the
  // search relies on.
  const std::span<const double> X(x.data(), static_cast<std::size_t>(n)),
      Y(y.data(), static_cast<std::size_t>(n));
  double v = ArrayInterpolate(X, Y, xs, 0);
  if (xs == x[0] || xs == x[n - 1]) return v;
  const int k = ::Index(xs, X) - 1;  // the last point with x[k] <= xs
  // With x = 1, 2, 4, 5 and a break on the second point, xs = 3 gives 0, while xs = 2 still gives
  // that point's own y.
  if (Break[k]) v = xs == x[k] ? y[k] : 0;
  // Comes after the break test so that a step counts as the mean: two points at xs with y 20 and
  // 40 give 30.
  if (k >= 2 && x[k - 1] == xs && x[k] == xs) v = (y[k - 1] + y[k]) / 2;
  return v;
}

double TDataColumn::MinX() const { return Extreme(x, NumPoints, kLargest, Smaller); }
// Starts from the negative of the largest double, as numeric_limits::min() is a small positive
// number and would hide negative maxima.
double TDataColumn::MaxX() const { return Extreme(x, NumPoints, -kLargest, Larger); }
double TDataColumn::MinY() const { return Extreme(y, NumPoints, kLargest, Smaller); }
double TDataColumn::MaxY() const { return Extreme(y, NumPoints, -kLargest, Larger); }

// --- TDataColumnArray -------------------------------------------------------

void TDataColumnArray::Reset() { Column.clear(); }

void TDataColumnArray::SetEqual(const TDataColumnArray& DataColumnArray) {
  if (&DataColumnArray == this) return;
  Reset();
  for (const auto& c : DataColumnArray.Column) Column[CreateColumn()]->SetEqual(*c);
}

int TDataColumnArray::CreateColumn() {
  Column.push_back(std::make_unique<TDataColumn>());
  return NumberOfColums() - 1;
}

void TDataColumnArray::DeleteColumn(int i) {
  if (!ValidColumn(i)) return;
  // Later columns move down by one, so indices held by a caller above i no longer fit.
  Column.erase(Column.begin() + i);
}

std::string TDataColumnArray::GetTitle(int i) const {
  return ValidColumn(i) ? Column[i]->Title : std::string();
}

void TDataColumnArray::SetTitle(int i, const std::string& Value) {
  if (ValidColumn(i)) Column[i]->Title = Value;
}

int TDataColumnArray::Index(const std::string& ATitle) const {
  for (int i = 0; i < NumberOfColums(); ++i)
    if (Column[i]->Title == ATitle) return i;
  return -1;
}

void TDataColumnArray::TrimAll() {
  for (auto& c : Column) c->Trim();
}

// --- Titles -----------------------------------------------------------------

std::string TitleReaction(const std::string& Title) {
  // For "R : Q : S" the reaction is "R" and TitleDataType gives "Q : S", because both cut at the
  // first separator.
  const std::size_t p = Title.find(TitleSeparator);
  return p == std::string::npos ? std::string() : Title.substr(0, p);
}

std::string TitleDataType(const std::string& Title) {
  const std::size_t p = Title.find(TitleSeparator);
  if (p == std::string::npos) return Utf8Copy(Title, 3, static_cast<std::ptrdiff_t>(Title.size()));
  // The 3 is the length of TitleSeparator and must change with it.
  return Title.substr(p + 3);
}
