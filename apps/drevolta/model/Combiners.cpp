/*
 * Turns a series of runs, each a function of depth, into curves or matrices at one depth. Both
 * kinds of result are built in two passes: the first creates a column or matrix for each new title
 * found in the runs, the second asks the runs that have the title for their resolution and enters
 * it if valid. Columns left empty are then deleted, and unfilled matrix cells are replaced.
 */
#include "apps/drevolta/model/Combiners.h"

#include <algorithm>
#include <vector>

namespace {

enum class TAxis { Angle, Energy };

void CombineFunctionOf(TAxis Axis, const TSimDataArray& Runs, TSimData& Data, double Depth) {
  Data.Reset();
  for (const auto& run : Runs.SimData) {
    if (!run) continue;
    for (const auto& column : run->Column) {
      if (Data.Index(column->Title) >= 0) continue;
      const int k = Data.CreateColumn();
      Data.SetTitle(k, column->Title);
      Data.Set_Category(k, cat_DepthResolution);
      // -1 marks the quantity that varies along the curve; the other is taken from a run that
      // brought in a new title, the last such run winning.
      Data.Energy = Axis == TAxis::Angle ? run->Energy : -1;
      Data.Angle = Axis == TAxis::Angle ? -1 : run->Angle;
      Data.Depth = Depth;
    }
  }
  for (const auto& column : Data.Column) {
    for (const auto& run : Runs.SimData) {
      if (!run || run->Index(column->Title) < 0) continue;
      bool ok = false;
      const double value = run->Resolution(column->Title, run->Energy, run->Angle, Depth, ok);
      // A run without a valid value at this depth adds no point, so the curve gets shorter instead
      // of showing a false value.
      if (ok) column->AddXY(Axis == TAxis::Angle ? run->Angle : run->Energy, value, false);
    }
  }
  Data.DeleteAllNoDataColumns();
}

void AddDistinct(std::vector<double>& Values, double Value) {
  for (double v : Values)
    if (SameAxisValue(v, Value)) return;
  Values.push_back(Value);
}

}  // namespace

void CombineFunctionOfAngle(const TSimDataArray& Runs, TSimData& Data, double Depth) {
  CombineFunctionOf(TAxis::Angle, Runs, Data, Depth);
}

void CombineFunctionOfEnergy(const TSimDataArray& Runs, TSimData& Data, double Depth) {
  CombineFunctionOf(TAxis::Energy, Runs, Data, Depth);
}

void CombineFunctionOfAngleAndEnergy(const TSimDataArray& Runs, TSimMatrixData& Matrices,
                                     double Depth) {
  // A run without columns carries -1 for both (not calculated): it would
  // add a row and a column that no cell of any matrix fills.
  TVector angles, energies;
  for (const auto& run : Runs.SimData) {
    if (!run || run->NumberOfColums() == 0) continue;
    AddDistinct(angles, run->Angle);
    AddDistinct(energies, run->Energy);
  }
  // A failed run would leave its value to a later run and put it out of
  // order; the contours need monotonic axes.
  std::sort(angles.begin(), angles.end());
  std::sort(energies.begin(), energies.end());
  const int na = static_cast<int>(angles.size());
  const int ne = static_cast<int>(energies.size());
  for (const auto& run : Runs.SimData) {
    if (!run) continue;
    for (const auto& column : run->Column) {
      if (Matrices.Index(column->Title) >= 0) continue;
      // The cells start at -1, the mark by which the last loop recognises those that no run
      // filled.
      const int k = Matrices.CreateMatrix(na, ne, -1);
      TDataMatrix& m = Matrices.Matrix[static_cast<std::size_t>(k)];
      m.Title = column->Title;
      m.SetX(angles);
      m.SetY(energies);
      Matrices.Depth = Depth;
    }
  }
  for (TDataMatrix& m : Matrices.Matrix) {
    for (const auto& run : Runs.SimData) {
      if (!run || run->Index(m.Title) < 0) continue;
      bool ok = false;
      const double value = run->Resolution(m.Title, run->Energy, run->Angle, Depth, ok);
      if (ok) m.SetZ(run->Angle, run->Energy, value);
    }
  }
  for (TDataMatrix& m : Matrices.Matrix) {
    // Read before any cell of this matrix is replaced: cells 3, -1 and 7 become 3, 7 and 7.
    const double largest = m.MaxZ();
    for (TVector& row : m.z)
      for (double& cell : row)
        if (cell == -1) cell = largest;
  }
}
