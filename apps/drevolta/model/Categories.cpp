/*
 * Sorts data columns into categories by searching each title for known unit texts, and gives a
 * category its display name. Two constant tables carry the knowledge: one is scanned from the top
 * and its first hit wins, the other is indexed by the category's number. No state is kept between
 * calls.
 */
#include "apps/drevolta/model/Categories.h"

namespace {

struct TUnitRow {
  const char* Unit;
  TCategory Category;
};

// In search order: a text that contains another comes before it.
constexpr TUnitRow kUnits[] = {
    {"[]", cat_Unknown},
    {"center energy [keV]", cat_Straggling_Shape},
    {"[keV]", cat_Energy},
    {"[keV FWHM]", cat_Straggling},
    {"[% Asymmetry]", cat_Straggling_Asymmetry},
    {"[keV HWHM]", cat_Straggling_Shape},
    {"[mb/sr]", cat_CrossSection},
    {"[particles*sr]", cat_PartSr},
    {"[deg FWHM]", cat_Angle},
    {"[No units]", cat_NoUnits},
    {"[reduced units]", cat_ReducedUnits},
    {"[1E15 keV^2*cm^2]", cat_StragglingFactor},
    {"[keV/1E15 at/cm^2]", cat_Stopping},
    {"[keV/1E15 at./cm^2]", cat_Stopping},
    {"depth resolution", cat_DepthResolution},
};

// Indexed by the enum value, so the order must follow TCategory: cat_Stopping is 11 and finds
// "Stopping". Four categories share the name "Other", so a name cannot always be turned back into
// its category.
constexpr const char* kNames[NumberOfCategories] = {"Unknown",
                                                    "Energies",
                                                    "Straggling widths",
                                                    "Straggling asymmetries",
                                                    "Straggling shapes",
                                                    "Cross-sections",
                                                    "Other",
                                                    "Angular distributions",
                                                    "Other",
                                                    "Other",
                                                    "Other",
                                                    "Stopping",
                                                    "Depth resolutions"};

}  // namespace

TCategory UnitToCategory(const std::string& Title) {
  for (const TUnitRow& row : kUnits)
    if (Title.find(row.Unit) != std::string::npos) return row.Category;
  return cat_Unknown;
}

std::string CategoryName(TCategory Category) {
  const int i = static_cast<int>(Category);
  // A number outside the table falls back to entry 0, "Unknown".
  return i >= 0 && i < NumberOfCategories ? kNames[i] : kNames[0];
}
