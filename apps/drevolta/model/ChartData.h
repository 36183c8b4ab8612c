#pragma once
// What the companions' chart windows hold and write, without widgets: the
// curves of an x-y window with the points that follow a break, the levels
// of a contour window and their styles, and both windows' data as text
// (tab between fields, CR LF after every line, numbers in the shortest
// general form with the user's decimal separator).

#include <string>
#include <vector>

#include "apps/drevolta/model/DataMatrix.h"

// Colour number of the chart's colour table for black.
inline constexpr int BlackColorNumber = 14;

// The curves of an x-y window. Point p of a set follows a break when the
// break flag of the point before it (in the same added array) was set: no
// line leads to it, and its data text is preceded by the cells "-", "-".
class TXYChartData {
 public:
  struct TSet {
    std::string Title;
    std::vector<double> x, y;
    std::vector<bool> FollowsBreak;
    int NumPoints() const { return static_cast<int>(x.size()); }
  };
  std::vector<TSet> Sets;

  int Count() const { return static_cast<int>(Sets.size()); }
  // Adds a set titled Title; its index.
  int AddData(const std::vector<double>& X, const std::vector<double>& Y,
              const std::vector<bool>& Break, const std::string& Title);
  // Replaces the points of the first set titled Title exactly; false when none.
  bool UpdateData(const std::vector<double>& X, const std::vector<double>& Y,
                  const std::vector<bool>& Break, const std::string& Title);
  // Appends the pairs to set SeriesNr; false for an empty X or no such set.
  // Unequal lengths give their common length; the last flag is not used.
  bool AddXYData(const std::vector<double>& X, const std::vector<double>& Y,
                 const std::vector<bool>& Break, int SeriesNr);
  void Clear() { Sets.clear(); }

  // Extremes over all sets; 0 without a set.
  double MinX() const;
  double MaxX() const;
  double MinY() const;
  double MaxY() const;

  // The sets side by side, an x and a y column each, shorter sets padded
  // with "-" cells; empty without a set.
  std::string DataText(const std::string& DecimalSeparator) const;
};

// The ends of the x-y window's axes after ScaleX and ScaleY.
struct TAxisRange {
  double Min = 0, Max = 0;
};
TAxisRange XYScaleX(const TXYChartData& Data);  // 0 .. 1.03 MaxX
TAxisRange XYScaleY(const TXYChartData& Data);  // 1.03 min(MinY, 0) .. 1.03 max(MaxY, 0)

// The mark of a point: "x: " x, CR, "y: " y, both with 3 decimals.
std::string PointMarkText(double x, double y, const std::string& DecimalSeparator);

// A number in fixed-point notation with Decimals decimals.
std::string FixedText(double Value, int Decimals, const std::string& DecimalSeparator);

// The nc levels strictly inside AMin..AMax, evenly spaced, ascending (a
// range given downwards gives the same levels, sorted).
std::vector<double> ContourLevels(double AMin, double AMax, int nc);

// Width and colour number of level k: every fifth level (0, 5, 10, ...)
// width 2 in colour k - 1 of the table (below 1 the first) with a legend
// entry, the others black of width 1.
struct TContourLevelStyle {
  int Width = 1;
  int Colour = BlackColorNumber;
  bool InLegend = false;
};
TContourLevelStyle ContourLevelStyle(int k);

// "Depth resolution " and the level with 1 decimal: a legend entry.
std::string ContourLegendText(double Level, const std::string& DecimalSeparator);
// "Depth resolution ", the level with 2 decimals, "E15 at./cm2": a segment's message.
std::string ContourSegmentText(double Level, const std::string& DecimalSeparator);

// One line per y of the matrix, its z over x tab-separated; empty without
// a matrix.
std::string ContourDataText(const TDataMatrix* M, const std::string& DecimalSeparator);
