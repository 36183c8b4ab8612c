#pragma once
// The incident-particle group of the experiment dialog and the calculators
// without a widget: the six items "n", "H", "D", "³He", "⁴He", "Other", the
// particle each item loads from the element table, the item that matches a
// particle, the element typed under "Other" and its list of mass numbers.

#include <array>
#include <string>
#include <string_view>
#include <vector>

class TElement;

namespace zorvik::gui {

enum TIncIonItem : int {
  IncIon_n = 0,
  IncIon_H = 1,
  IncIon_D = 2,
  IncIon_He3 = 3,
  IncIon_He4 = 4,
  IncIon_Other = 5
};

inline constexpr std::array<const char*, 6> IncIonItems{"n",        "H",        "D",
                                                        "\u00B3He", "\u2074He", "Other"};

// The item of the particle by its mass number (mass rounded, halves to
// even): 1 with Z 0 "n", 1 with Z 1 "H", 2 "D", 3 "³He", 4 "⁴He", any other
// mass "Other"; mass number 1 with another Z keeps Current.
int IncIonItemIndex(const TElement& Projectile, int Current);

// Items 0..4 load the particle from the table with its isotopes and the
// mass of the item's isotope ("n", "H", "³He" the first, "D", "⁴He" the
// second); "Other" leaves it unchanged.
void LoadIncIonItem(TElement& Projectile, int Index);

// The element edit and the mass list belong to "Other" only.
inline bool OtherControlsEnabled(int Index) { return Index == IncIon_Other; }

// The element typed under "Other": the table data with isotopes and the
// mass of the most abundant natural isotope; a name not in the table gives
// the unknown element "XX".
void LoadOtherElement(TElement& Projectile, std::string_view Name);

// The mass list of the particle's element: each isotope's mass number, the
// entry of the last isotope with the particle's mass number selected (the
// first when none has it). Reloads the particle's table isotopes and keeps
// its mass.
struct TMassList {
  std::vector<std::string> Items;
  int Selected = -1;  // 0-based; -1 for an empty list
};
TMassList FillMassList(TElement& Projectile);

// Entry Index (0-based) of the mass list: the mass of that isotope;
// nothing outside the list.
void ChooseMass(TElement& Projectile, int Index);

}  // namespace zorvik::gui
