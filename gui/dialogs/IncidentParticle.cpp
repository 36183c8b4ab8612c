/*
 * Translates between a particle, the radio item that stands for it and a list of its isotope
 * masses. The loaders fill the caller's TElement through GetAtomData and then set M, the value
 * from which IncIonItemIndex finds the item again. ChooseMass relies on the isotopes already
 * loaded in the particle, so FillMassList or a loader has to run before it.
 */
#include "gui/dialogs/IncidentParticle.h"

#include <cmath>

#include "core/StringUtils.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Nuclides.h"

namespace zorvik::gui {

namespace {

// The table element Z with its isotopes, carrying the mass of isotope Iso
// (1-based) when it has one.
void LoadIsotope(TElement& Projectile, int Z, int Iso) {
  Projectile.GetAtomData(Z, true);
  // Without such an isotope the mass left by GetAtomData stays.
  if (Iso >= 1 && Iso <= Projectile.NumIsotopes && Projectile.Isotope[Iso])
    Projectile.M = Projectile.Isotope[Iso]->M();
}

}  // namespace

int IncIonItemIndex(const TElement& Projectile, int Current) {
  // A mass of 1.008 gives 1 and 4.0026 gives 4. A NaN or infinite mass counts as 0 and so ends at
  // "Other".
  const double m = std::isfinite(Projectile.M) ? std::nearbyint(Projectile.M) : 0;
  if (m == 1) {
    if (Projectile.Z == 0) return IncIon_n;
    if (Projectile.Z == 1) return IncIon_H;
    return Current;
  }
  if (m == 2) return IncIon_D;
  if (m == 3) return IncIon_He3;
  if (m == 4) return IncIon_He4;
  return IncIon_Other;
}

void LoadIncIonItem(TElement& Projectile, int Index) {
  switch (Index) {
    case IncIon_n:
      LoadIsotope(Projectile, 0, 1);
      break;
    case IncIon_H:
      LoadIsotope(Projectile, 1, 1);
      break;
    case IncIon_D:
      LoadIsotope(Projectile, 1, 2);
      break;
    case IncIon_He3:
      LoadIsotope(Projectile, 2, 1);
      break;
    case IncIon_He4:
      LoadIsotope(Projectile, 2, 2);
      break;
    default:
      break;
  }
}

void LoadOtherElement(TElement& Projectile, std::string_view Name) {
  Projectile.GetAtomData(Name, true);
  // With no element table, or a negative Z, the lookup is skipped and the mass from GetAtomData
  // stands.
  if (ListOfElements != nullptr && Projectile.Z >= 0)
    Projectile.M = ListOfElements->IsotopeAbundantM(Projectile.Z);
}

TMassList FillMassList(TElement& Projectile) {
  const double m = Projectile.M;
  // A copy: the reload replaces the name it reads.
  const std::string name = Projectile.Name;
  Projectile.GetAtomData(name, true);
  // The caller's mass is put back after the reload, as it decides below which entry is selected.
  Projectile.M = m;
  TMassList list;
  for (int i = 1; i <= Projectile.NumIsotopes; ++i) {
    if (!Projectile.Isotope[i]) continue;
    const double mi = Projectile.Isotope[i]->M();
    // For isotopes of mass 10 and 11 and a particle of mass number 11, the first pass selects
    // entry 0 and the second moves it to 1.
    list.Items.push_back(FloatToStrX(0, mi));
    // The first entry, then the last isotope of the particle's mass number.
    if (list.Selected < 0 || SameIsotopeMass(mi, m))
      list.Selected = static_cast<int>(list.Items.size()) - 1;
  }
  return list;
}

void ChooseMass(TElement& Projectile, int Index) {
  // The list counts from 0 and the isotopes from 1. An Index of -1, no selection, gives 0 and
  // leaves the particle as it is.
  const int iso = Index + 1;
  if (iso >= 1 && iso <= Projectile.NumIsotopes && Projectile.Isotope[iso])
    Projectile.M = Projectile.Isotope[iso]->M();
}

}  // namespace zorvik::gui
