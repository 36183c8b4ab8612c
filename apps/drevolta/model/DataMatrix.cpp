/*
 * Holds values on a two-axis grid and manages lists of such grids, selected by title, reaction or
 * largest value. A matrix has to be sized before it is filled, because the setters write into
 * existing elements and never enlarge anything. List positions shift on deletion, so the deleting
 * loops run backwards, and copying within one list goes through a temporary.
 */
#include "apps/drevolta/model/DataMatrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "apps/drevolta/model/DataColumn.h"

void TDataMatrix::SetSize(int nx, int ny, double Value) {
  Title.clear();
  // Negative counts become 0. Existing axis values survive a resize, whereas assign below
  // overwrites every z, old nodes included.
  x.resize(static_cast<std::size_t>(std::max(nx, 0)), 0.0);
  y.resize(static_cast<std::size_t>(std::max(ny, 0)), 0.0);
  z.assign(x.size(), TVector(y.size(), Value));
}

void TDataMatrix::Reset() {
  Title.clear();
  x.clear();
  y.clear();
  z.clear();
}

void TDataMatrix::SetX(const TVector& x0) {
  // Surplus input is ignored, and with short input the remaining axis values stay as they were.
  std::copy_n(x0.begin(), std::min(x0.size(), x.size()), x.begin());
}

void TDataMatrix::SetY(const TVector& y0) {
  std::copy_n(y0.begin(), std::min(y0.size(), y.size()), y.begin());
}

void TDataMatrix::SetZMatrix(const TMatrix& z0) {
  // z0 may be this matrix's own z (a redraw): copying onto itself is a no-op.
  if (&z0 == &z) return;
  for (std::size_t i = 0; i < std::min(z0.size(), z.size()); ++i)
    std::copy_n(z0[i].begin(), std::min(z0[i].size(), z[i].size()), z[i].begin());
}

bool SameAxisValue(double a, double b) {
  const double m = std::max(std::fabs(a), std::fabs(b));
  // At 1000 the tolerance is about 0.001, so 1000.0005 matches and 1000.002 does not. Values near
  // zero need the absolute test below, since the strict relative one would fail even for 0 against
  // 0.
  if (m >= 1e-6) return std::fabs(a - b) < 1e-6 * std::fabs((a + b) / 2);
  return std::fabs(a - b) < 1e-6;
}

void TDataMatrix::SetZ(double x0, double y0, double z0) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!SameAxisValue(x[i], x0)) continue;
    for (std::size_t j = 0; j < y.size(); ++j) {
      if (SameAxisValue(y[j], y0)) {
        z[i][j] = z0;
        return;
      }
    }
  }
}

void TDataMatrix::SetEqual(const TDataMatrix& Matrix0) {
  if (&Matrix0 == this) return;
  Reset();
  // Sizing comes before the copies, which fill only existing elements, and before the title is
  // set, because SetSize clears it.
  SetSize(static_cast<int>(Matrix0.x.size()), static_cast<int>(Matrix0.y.size()), 0);
  Title = Matrix0.Title;
  SetX(Matrix0.x);
  SetY(Matrix0.y);
  SetZMatrix(Matrix0.z);
}

double TDataMatrix::MinZ() const {
  double m = std::numeric_limits<double>::max();
  for (const TVector& row : z)
    for (double v : row) m = std::min(m, v);
  return m;
}

double TDataMatrix::MaxZ() const {
  // lowest() is the most negative double, so a matrix without values, or with NaN alone, counts as
  // smaller than any finite limit in DeleteMatrixSmaller.
  double m = std::numeric_limits<double>::lowest();
  for (const TVector& row : z)
    for (double v : row) m = std::max(m, v);
  return m;
}

int TDataMatrixArray::CreateMatrix(int nx, int ny, double Value) {
  // Growing the list can move the matrices in memory, so earlier references into it become
  // invalid; the returned index remains usable.
  Matrix.emplace_back();
  Matrix.back().SetSize(nx, ny, Value);
  return Count() - 1;
}

void TDataMatrixArray::DeleteMatrix(int i) {
  if (Valid(i)) Matrix.erase(Matrix.begin() + i);
}

void TDataMatrixArray::DeleteMatrixSmaller(double Value) {
  for (int i = Count() - 1; i >= 0; --i)
    if (Matrix[static_cast<std::size_t>(i)].x.empty()) DeleteMatrix(i);
  for (int i = Count() - 1; i >= 0; --i)
    if (Matrix[static_cast<std::size_t>(i)].y.empty()) DeleteMatrix(i);
  // A maximum equal to Value is deleted too: with Value 0 a matrix of zeros goes.
  for (int i = Count() - 1; i >= 0; --i)
    if (Matrix[static_cast<std::size_t>(i)].MaxZ() <= Value) DeleteMatrix(i);
}

int TDataMatrixArray::Index(const std::string& T) const {
  for (int i = 0; i < Count(); ++i)
    if (Matrix[static_cast<std::size_t>(i)].Title == T) return i;
  return -1;
}

std::string TDataMatrixArray::GetTitle(int i) const {
  return Valid(i) ? Matrix[static_cast<std::size_t>(i)].Title : std::string();
}

void TDataMatrixArray::SetTitle(int i, const std::string& Value) {
  if (Valid(i)) Matrix[static_cast<std::size_t>(i)].Title = Value;
}

void TSimMatrixData::AddMatrix(const TDataMatrix& Matrix0) {
  // Copied before the list grows: Matrix0 may be one of its own matrices.
  TDataMatrix copy;
  copy.SetEqual(Matrix0);
  const int i = CreateMatrix(static_cast<int>(copy.x.size()), static_cast<int>(copy.y.size()), 0);
  // The move replaces the whole new element, title included, which CreateMatrix had left empty.
  Matrix[static_cast<std::size_t>(i)] = std::move(copy);
}

void TSimMatrixData::DeleteReaction(const std::string& Reaction0) {
  // Running backwards keeps the indices still to be visited valid after an erase. A title without
  // a separator has an empty reaction, so an empty Reaction0 deletes those matrices.
  for (int i = Count() - 1; i >= 0; --i)
    if (TitleReaction(Matrix[static_cast<std::size_t>(i)].Title) == Reaction0) DeleteMatrix(i);
}

void TSimMatrixData::AddReaction(const std::string& Reaction0,
                                 const TSimMatrixData& SimMatrixData0) {
  // If the list adds to itself, a live count would keep meeting its own copies; with 3 matrices of
  // which 2 match, the loop stops after 3 and leaves 5.
  const int n = SimMatrixData0.Count();  // fixed first: the source may be this list
  for (int i = 0; i < n; ++i) {
    // Fetched anew in each pass, because AddMatrix may have moved the matrices when the source is
    // this list.
    const TDataMatrix& m = SimMatrixData0.Matrix[static_cast<std::size_t>(i)];
    if (TitleReaction(m.Title) == Reaction0) AddMatrix(m);
  }
}

bool TSimMatrixData::MatrixIsFinalResolution(int i) const {
  return Valid(i) && Matrix[static_cast<std::size_t>(i)].Title.find(
                         "Final depth resolution [1E15 at./cm2]") != std::string::npos;
}

std::string TSimMatrixData::Get_Reaction(int i) const {
  return Valid(i) ? TitleReaction(Matrix[static_cast<std::size_t>(i)].Title) : std::string();
}

std::string TSimMatrixData::Get_DataType(int i) const {
  return Valid(i) ? TitleDataType(Matrix[static_cast<std::size_t>(i)].Title) : std::string();
}
