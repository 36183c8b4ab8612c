#pragma once
// The columns of one calculation with a category per column and the beam
// energy, incident angle and depth it was calculated at (-1 for the
// quantity the set runs over), and a list of such sets over a grid of
// calculations.

#include <memory>
#include <string>
#include <vector>

#include "apps/drevolta/model/Categories.h"
#include "apps/drevolta/model/DataColumn.h"

inline constexpr const char* FinalResolutionTitle = "Final depth resolution [1E15 at./cm2]";

class TSimData : public TDataColumnArray {
 public:
  TSimData() { Reset(); }

  // Category of column i at index i; may be shorter than Column.
  TCategoryArray FCategory;
  double Energy = -1;  // keV
  double Angle = -1;   // degrees of incidence
  double Depth = -1;   // 1E15 atoms/cm^2

  // No columns, no categories, Energy, Angle and Depth -1.
  void Reset();
  void SetEqual(const TSimData& SimData);
  // Column i and its category.
  void DeleteColumn(int i) override;
  // Deletes every column of the category, last to first.
  void DeleteCategory(TCategory ACategory);
  void DeleteAllCategoriesExcept(const TCategories& ACategories);
  // Deletes every column without points.
  void DeleteAllNoDataColumns();
  // Deletes every column without points or whose values are all exactly 0.
  void DeleteAllZeroColumns();

  std::string Get_Reaction(int i) const;
  std::string Get_DataType(int i) const;
  // cat_Unknown for an invalid i or a column never categorised.
  TCategory Get_Category(int i) const;
  // Ignored for i < 0; FCategory grows as needed with cat_Unknown.
  void Set_Category(int i, TCategory Value);
  // The category of column i from the unit text of its title.
  void Categorize(int i);
  void CategorizeAll();

  // Column i is a depth resolution titled as a final one.
  bool ColumnIsFinalResolution(int i) const;
  int NumberOfFinalResolutionColums() const;

  // The depth resolution of the column titled T at depth D of a set that runs
  // over depth and was calculated at energy E and angle Ang (both within
  // 1e-6): the column interpolated at D, 0 inside a break. -1 with Success
  // false when the set does not match, the column is missing or empty, or
  // D lies outside its depths.
  double Resolution(const std::string& T, double E, double Ang, double D, bool& Success) const;
};

// Sets by index from 0; an entry is empty after DeleteSimData.
class TSimDataArray {
 public:
  std::vector<std::unique_ptr<TSimData>> SimData;

  // Appends a new set; its index.
  int AddSimData();
  // Frees set i and leaves its entry empty; the length stays.
  void DeleteSimData(int i);
  void Reset() { SimData.clear(); }
};
