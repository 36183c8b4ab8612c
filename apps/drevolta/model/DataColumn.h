#pragma once
// Titled curves read from a calculation log or derived from it: points
// (x, y) with a break flag per point. A set flag on point k closes a
// segment (a layer ends there): derivatives and interpolation do not reach
// from point k to point k+1, and a plot draws no line between them.
//
// The arrays x, y and Break have NumPoints elements after every operation
// except a run of AddXYFast, which keeps spare room until Trim. Searching
// operations (Interpolate) need ascending x.

#include <memory>
#include <string>
#include <vector>

class TDataColumn {
 public:
  TDataColumn() { Reset(); }

  std::string Title;
  std::vector<double> x;
  std::vector<double> y;
  std::vector<bool> Break;
  int NumPoints = 0;

  // Empty title, no points.
  void Reset();
  // A deep copy of DataColumn.
  void SetEqual(const TDataColumn& DataColumn);

  // Appends a point, each array growing by one element.
  void AddXY(double x0, double y0, bool IsBreak);
  // Appends a point, the arrays growing by 100 elements when x is full;
  // Trim ends such a run.
  void AddXYFast(double x0, double y0, bool IsBreak);
  // The pairs (x0[i], y0[i]) without breaks, then Trim. Arrays of unequal
  // length give their common length.
  void AddXYArray(const std::vector<double>& x0, const std::vector<double>& y0);
  // The triples in order, then Trim; unequal lengths give the common length.
  void AddXYBreakArray(const std::vector<double>& x0, const std::vector<double>& y0,
                       const std::vector<bool>& Break0);
  // The three arrays cut to NumPoints.
  void Trim();

  // Removes point i (0-based); nothing for an i outside the points.
  void DeleteXY(int i);
  // Merges points of exactly equal x into the first of them, its y the
  // running mean y := (y + y_other) / 2 in point order; the flag of the
  // surviving point stays.
  void DeleteIdenticalX();
  bool HasBreak() const;

  // y replaced by dy/dx on the non-uniform grid, no difference taken across
  // a break: three-point one-sided formulas at segment ends, the central
  // difference inside, 0 for a one-point segment or a zero step.
  void Differentiate();
  // y := |y|.
  void Abs();
  // Linear interpolation at xs that does not bridge a break: 0 between the
  // last point of a segment and the first of the next, and outside [x[0],
  // x[n-1]]; at an x held by two points the mean of their y.
  double Interpolate(double xs) const;

  // Extremes over the points; 0 for an empty column.
  double MinX() const;
  double MaxX() const;
  double MinY() const;
  double MaxY() const;
};

// Columns addressed by index from 0; the list owns them. Titles need not be
// unique: Index finds the first.
class TDataColumnArray {
 public:
  TDataColumnArray() = default;
  virtual ~TDataColumnArray() = default;
  TDataColumnArray(const TDataColumnArray&) = delete;
  TDataColumnArray& operator=(const TDataColumnArray&) = delete;
  TDataColumnArray(TDataColumnArray&&) = default;
  TDataColumnArray& operator=(TDataColumnArray&&) = default;

  std::vector<std::unique_ptr<TDataColumn>> Column;

  // Frees every column.
  void Reset();
  // A deep copy of every column in order.
  void SetEqual(const TDataColumnArray& DataColumnArray);
  int NumberOfColums() const { return static_cast<int>(Column.size()); }
  // Appends an empty column; its index.
  int CreateColumn();
  // Frees column i; nothing for an i out of range.
  virtual void DeleteColumn(int i);
  std::string GetTitle(int i) const;
  void SetTitle(int i, const std::string& Value);
  // First column titled exactly ATitle (case-sensitive); -1 when none is.
  int Index(const std::string& ATitle) const;
  void TrimAll();

 protected:
  bool ValidColumn(int i) const { return i >= 0 && i < NumberOfColums(); }
};

// A title is the reaction, " : " and the quantity with its unit; the first
// separator counts.
inline constexpr const char* TitleSeparator = " : ";
// The text before the separator; empty without one.
std::string TitleReaction(const std::string& Title);
// The text after the separator; without one the title from its third
// character on.
std::string TitleDataType(const std::string& Title);
