#pragma once
// Surfaces over a grid of two quantities (incident angle and beam energy):
// one value per node with the two axes and a title ("reaction : quantity",
// as a column title). z[i][j] is the value at (x[i], y[j]).

#include <string>
#include <vector>

using TVector = std::vector<double>;
using TMatrix = std::vector<TVector>;

class TDataMatrix {
 public:
  std::string Title;
  TVector x;
  TVector y;
  TMatrix z;

  // Clears the title; x gets nx and y ny elements (values there kept, new
  // ones 0); z gets nx rows of ny elements, every one Value.
  void SetSize(int nx, int ny, double Value);
  void Reset();
  // Copy into the sized vectors from index 0, as far as both reach.
  void SetX(const TVector& x0);
  void SetY(const TVector& y0);
  void SetZMatrix(const TMatrix& z0);
  // Stores z0 at the first node (x outer, y inner) whose axis values match
  // x0 and y0 within SameAxisValue; nothing when none matches.
  void SetZ(double x0, double y0, double z0);
  // A deep copy, title included.
  void SetEqual(const TDataMatrix& Matrix0);
  // Extremes of z; the largest (smallest) double for a matrix without values.
  double MinZ() const;
  double MaxZ() const;
};

// Axis values taken as equal: relative 1e-6 of their mean, absolute 1e-6
// where both are smaller than 1e-6.
bool SameAxisValue(double a, double b);

// An owning list of matrices, indices from 0.
class TDataMatrixArray {
 public:
  std::vector<TDataMatrix> Matrix;

  int Count() const { return static_cast<int>(Matrix.size()); }
  // Appends a matrix sized by SetSize; its index.
  int CreateMatrix(int nx, int ny, double Value);
  void DeleteMatrix(int i);
  // Removes, each pass from the last matrix to the first, the matrices with
  // an empty x, then with an empty y, then those whose MaxZ is at most Value.
  void DeleteMatrixSmaller(double Value);
  // First matrix titled exactly T; -1 when none.
  int Index(const std::string& T) const;
  std::string GetTitle(int i) const;
  void SetTitle(int i, const std::string& Value);

 protected:
  bool Valid(int i) const { return i >= 0 && i < Count(); }
};

// The matrices of one grid calculation with the energy (keV), angle (deg)
// and depth (1e15 at/cm2) it was made at; -1 for the quantities it runs over.
class TSimMatrixData : public TDataMatrixArray {
 public:
  double Energy = -1;
  double Angle = -1;
  double Depth = -1;

  // Appends a deep copy.
  void AddMatrix(const TDataMatrix& Matrix0);
  // Deletes, last to first, every matrix of that reaction.
  void DeleteReaction(const std::string& Reaction0);
  // Appends copies of the matrices of that reaction of SimMatrixData0.
  void AddReaction(const std::string& Reaction0, const TSimMatrixData& SimMatrixData0);
  // Valid i and a title holding "Final depth resolution [1E15 at./cm2]".
  bool MatrixIsFinalResolution(int i) const;
  std::string Get_Reaction(int i) const;
  std::string Get_DataType(int i) const;
};
