#pragma once
// Contour lines of a grid by the classic cell-by-cell tracer: each cell is
// split into four triangles around its centre (the mean of its corners),
// and a 27-entry case table says where a level crosses each triangle. Every
// segment goes straight to the receiver; segments are not joined, and one
// on an edge shared by two triangles may come twice.

#include <vector>

#include "apps/drevolta/model/DataMatrix.h"

// Receiver of the segments: width, colour number (the chart's colour table)
// and the value of the level.
class IContourReceiver {
 public:
  virtual ~IContourReceiver() = default;
  virtual void AddLine(double x1, double y1, double x2, double y2, int LineThickness, int LineColor,
                       double Level) = 0;
};

// Traces the nc ascending levels z over the cells of d with i in ilb..iub
// and j in jlb..jub, x[i] and y[j] the node positions. Cells run row by row
// from j = jub - 1 down, i up; within a cell the levels with
// dmin < z[k] <= dmax in ascending order. Nothing with nc < 1.
void ConRec(const TMatrix& d, int ilb, int iub, int jlb, int jub, const TVector& x,
            const TVector& y, int nc, const TVector& z, const std::vector<int>& LineThickness,
            const std::vector<int>& LineColor, IContourReceiver& Form);

// Where the level crosses the line between points p and q of a triangle,
// from their heights above the level hp, hq (of opposite sign).
inline double IntersectX(double hp, double hq, double xp, double xq) {
  return (hq * xp - hp * xq) / (hq - hp);
}
inline double IntersectY(double hp, double hq, double yp, double yq) {
  return (hq * yp - hp * yq) / (hq - hp);
}
