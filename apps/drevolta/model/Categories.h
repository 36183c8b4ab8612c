#pragma once
// Kinds of data column, told from the unit text in a column's title.

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

enum TCategory : std::uint8_t {
  cat_Unknown = 0,
  cat_Energy = 1,
  cat_Straggling = 2,
  cat_Straggling_Asymmetry = 3,
  cat_Straggling_Shape = 4,
  cat_CrossSection = 5,
  cat_PartSr = 6,
  cat_Angle = 7,
  cat_NoUnits = 8,
  cat_ReducedUnits = 9,
  cat_StragglingFactor = 10,
  cat_Stopping = 11,
  cat_DepthResolution = 12,
};
inline constexpr int NumberOfCategories = 13;

// A set of categories.
class TCategories {
 public:
  TCategories() = default;
  TCategories(std::initializer_list<TCategory> Members) {
    for (TCategory c : Members) FBits.set(c);
  }
  bool Contains(TCategory c) const { return FBits.test(c); }
  void Include(TCategory c) { FBits.set(c); }

 private:
  std::bitset<NumberOfCategories> FBits;
};

using TCategoryArray = std::vector<TCategory>;

// The category of the first unit text of the table that occurs in Title
// (case-sensitive; "center energy [keV]" is tested before "[keV]");
// cat_Unknown when none does.
TCategory UnitToCategory(const std::string& Title);
// Display name of a category: "Energies", "Depth resolutions", ...
std::string CategoryName(TCategory Category);
