/*
 * Keeps a category beside each data column, plus the energy, angle and depth the whole set belongs
 * to. FCategory runs parallel to the columns but may be shorter; a column beyond its end counts as
 * cat_Unknown. Code that removes columns therefore has to go through DeleteColumn, which keeps
 * both lists aligned.
 */
#include "apps/drevolta/model/SimData.h"

#include <cmath>

// --- TSimData ---------------------------------------------------------------

void TSimData::Reset() {
  TDataColumnArray::Reset();
  Energy = Angle = Depth = -1;
  FCategory.clear();
}

void TSimData::SetEqual(const TSimData& SimData) {
  // Reset would otherwise empty the source before it is copied.
  if (&SimData == this) return;
  Reset();
  TDataColumnArray::SetEqual(SimData);
  FCategory.assign(SimData.FCategory.size(), cat_Unknown);
  for (int i = 0; i < static_cast<int>(SimData.FCategory.size()); ++i)
    Set_Category(i, SimData.Get_Category(i));
  Energy = SimData.Energy;
  Angle = SimData.Angle;
  Depth = SimData.Depth;
}

void TSimData::DeleteColumn(int i) {
  if (!ValidColumn(i)) return;
  TDataColumnArray::DeleteColumn(i);
  // Without this the later columns would take over the category of their predecessor.
  if (i < static_cast<int>(FCategory.size())) FCategory.erase(FCategory.begin() + i);
}

void TSimData::DeleteCategory(TCategory ACategory) {
  // Runs downwards because a deletion moves only the columns above i, which have been dealt with
  // already.
  for (int i = NumberOfColums() - 1; i >= 0; --i)
    if (Get_Category(i) == ACategory) DeleteColumn(i);
}

void TSimData::DeleteAllCategoriesExcept(const TCategories& ACategories) {
  // Relies on cat_Unknown and cat_DepthResolution being the first and last values of the
  // enumeration.
  for (int c = cat_Unknown; c <= cat_DepthResolution; ++c)
    if (!ACategories.Contains(static_cast<TCategory>(c))) DeleteCategory(static_cast<TCategory>(c));
}

void TSimData::DeleteAllNoDataColumns() {
  for (int i = NumberOfColums() - 1; i >= 0; --i)
    if (Column[i]->NumPoints == 0) DeleteColumn(i);
}

void TSimData::DeleteAllZeroColumns() {
  for (int i = NumberOfColums() - 1; i >= 0; --i) {
    const TDataColumn& c = *Column[i];
    // Smallest and largest value both 0 means that every value is 0.
    if (c.NumPoints == 0 || (c.MinY() == 0 && c.MaxY() == 0)) DeleteColumn(i);
  }
}

std::string TSimData::Get_Reaction(int i) const {
  return ValidColumn(i) ? TitleReaction(Column[i]->Title) : std::string();
}

std::string TSimData::Get_DataType(int i) const {
  return ValidColumn(i) ? TitleDataType(Column[i]->Title) : std::string();
}

TCategory TSimData::Get_Category(int i) const {
  if (!ValidColumn(i) || i >= static_cast<int>(FCategory.size())) return cat_Unknown;
  return FCategory[i];
}

void TSimData::Set_Category(int i, TCategory Value) {
  if (i < 0) return;
  // The gap is filled with cat_Unknown: setting column 5 in an empty list makes 6 entries.
  if (i >= static_cast<int>(FCategory.size()))
    FCategory.resize(static_cast<std::size_t>(i) + 1, cat_Unknown);
  FCategory[i] = Value;
}

void TSimData::Categorize(int i) {
  if (ValidColumn(i)) Set_Category(i, UnitToCategory(Column[i]->Title));
}

void TSimData::CategorizeAll() {
  for (int i = 0; i < NumberOfColums(); ++i) Categorize(i);
}

bool TSimData::ColumnIsFinalResolution(int i) const {
  return ValidColumn(i) && Get_Category(i) == cat_DepthResolution &&
         Column[i]->Title.find(FinalResolutionTitle) != std::string::npos;
}

int TSimData::NumberOfFinalResolutionColums() const {
  int n = 0;
  for (int i = 0; i < NumberOfColums(); ++i)
    if (ColumnIsFinalResolution(i)) ++n;
  return n;
}

double TSimData::Resolution(const std::string& T, double E, double Ang, double D,
                            bool& Success) const {
  Success = false;
  // Answers only for data over depth, marked by a negative Depth as Reset leaves it, and for the
  // same energy and angle within 1e-6. The condition is written as a negation so that NaN is
  // refused too.
  if (!(Depth < 0 && std::fabs(Energy - E) <= 1e-6 && std::fabs(Angle - Ang) <= 1e-6)) return -1;
  const int i = Index(T);
  if (i < 0 || Column[i]->NumPoints == 0) return -1;
  const TDataColumn& c = *Column[i];
  // Nothing is extrapolated; both ends of the depth range still count as inside.
  if (!(c.MinX() <= D && D <= c.MaxX())) return -1;
  Success = true;
  return c.Interpolate(D);
}

// --- TSimDataArray ----------------------------------------------------------

int TSimDataArray::AddSimData() {
  SimData.push_back(std::make_unique<TSimData>());
  return static_cast<int>(SimData.size()) - 1;
}

void TSimDataArray::DeleteSimData(int i) {
  // Leaves an empty pointer in place, so the other indices stay valid and the size does not
  // shrink; users have to test for null.
  if (i >= 0 && i < static_cast<int>(SimData.size())) SimData[i].reset();
}
