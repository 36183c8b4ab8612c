// Selection rules of the list of loaded cross-sections: Rutherford or
// tabulated data per element or isotope, the energy windows of the Rutherford
// sets, and the choice of the outside calculator's data (newest version at
// the detector angle).

#include <algorithm>
#include <initializer_list>

#include "physics/nuclear/CrossSec.h"

namespace {

// The full window of a Rutherford set, keV.
constexpr double kFullEMin = 0.001;
// Together the limits span 1 eV to 1 GeV. TCrSecData::SetRBSRutherford gives a new set the same
// two values, so a change in one place only would make a reselected set differ from a fresh one.
constexpr double kFullEMax = 1e6;
// Keeps the Rutherford, calculator and other tabulated windows apart, keV.
constexpr double kWindowGap = 0.001;

// Which sets an operation acts on: those of element Z (target ZAA = Z), or of
// isotope (Z, M) (same element and mass number; AllIsotopes not consulted).
struct TTargetOf {
  // Compared exactly with ZAA in element mode, but through SameElement in isotope mode.
  int Z;
  // Ignored in element mode, where OfElement fills in 0.0.
  double M;
  bool Isotope;
  bool operator()(const TCrSecData& S) const {
    // Isotope mode compares the stored MAA even for a set that applies to all isotopes, so such a
    // set is found only when its own MAA fits M.
    return Isotope ? SameElement(S.ZAA, Z) && SameIsotopeMass(S.MAA, M) : S.ZAA == Z;
  }
};

TTargetOf OfElement(int Z) { return {Z, 0.0, false}; }
TTargetOf OfIsotope(int Z, double M) { return {Z, M, true}; }

bool IsTyp(const TCrSecData& S, std::initializer_list<TCrSecKind> Typs) {
  return std::find(Typs.begin(), Typs.end(), S.Typ) != Typs.end();
}

// Overwrites any window that an earlier calculator selection narrowed; nothing keeps the old
// limits.
void SetFullWindow(TCrSecData& S) {
  S.EMin = kFullEMin;
  S.EMax = kFullEMax;
}

// Rutherford sets of kind Typ chosen with the full window, the tabulated sets
// of kinds Replaced unchosen, every set of the target user-selected.
void SelectRutherfordKind(TListOfCrSecs& L, TTargetOf Of, TCrSecKind Typ,
                          std::initializer_list<TCrSecKind> Replaced) {
  // Sets are numbered from 1, and CrSecData, Choose and UserSelected share that number.
  for (int k = 1; k <= L.NumberOfCrSecs; ++k) {
    TCrSecData& S = *L.CrSecData[k];
    if (!Of(S)) continue;
    if (S.Typ == Typ) {
      L.Choose[k] = true;
      SetFullWindow(S);
    } else if (IsTyp(S, Replaced)) {
      L.Choose[k] = false;
    }
    // Runs for every kind of the target, not just Typ and Replaced. Selecting RBS for an element
    // therefore also fixes its ERD and PIGE sets at whatever choice they have now.
    L.UserSelected[k] = true;
  }
}

// Sets of kind Typ get Choose := AChoose and become user-selected.
void FixChoice(TListOfCrSecs& L, TTargetOf Of, TCrSecKind Typ, bool AChoose, bool FullWindow) {
  // Touches sets of one kind only, so unlike SelectRutherfordKind it leaves the competing
  // tabulated sets chosen and their user flags alone.
  for (int k = 1; k <= L.NumberOfCrSecs; ++k) {
    TCrSecData& S = *L.CrSecData[k];
    if (!Of(S) || S.Typ != Typ) continue;
    L.Choose[k] = AChoose;
    L.UserSelected[k] = true;
    // Without FullWindow the present limits survive, so a set that is unchosen and chosen again
    // comes back with the window it had.
    if (FullWindow) SetFullWindow(S);
  }
}

// Tabulated sets of kind Typ start at EMin at the earliest; those that end
// at or below it drop out.
void WindowCut(TListOfCrSecs& L, TTargetOf Of, TCrSecKind Typ, double EMin, bool KeepMorvantis) {
  // With EMin = 2000, a set from 1000 to 2000 is unchosen, while a chosen set from 1500 to 3000
  // becomes 2000 to 3000. An unchosen set that reaches above EMin keeps its window.
  for (int k = 1; k <= L.NumberOfCrSecs; ++k) {
    TCrSecData& S = *L.CrSecData[k];
    if (!Of(S) || S.Typ != Typ) continue;
    if (KeepMorvantis && S.IsMorvantis()) continue;
    // Equality counts as dropping out, because the set would otherwise keep a window of zero
    // width.
    if (EMin >= S.EMax)
      L.Choose[k] = false;
    else if (L.Choose[k])
      S.EMin = std::max(S.EMin, EMin);
    // Also reached when neither branch changed anything, so every set of this kind that was not
    // skipped ends up fixed.
    L.UserSelected[k] = true;
  }
}

// Leaves UserSelected as it is. A set that was not fixed can therefore be chosen again by a later
// unforced selection, which FixChoice would prevent.
void Unchoose(TListOfCrSecs& L, TTargetOf Of) {
  for (int k = 1; k <= L.NumberOfCrSecs; ++k)
    if (Of(*L.CrSecData[k])) L.Choose[k] = false;
}

// Window end of every set of element Z whose Typ equals Typ.
void SetElementWindow(TListOfCrSecs& L, int Z, TCrSecKind Typ, double E, double TCrSecData::*End) {
  // End is a pointer to member that picks EMin or EMax, so one loop serves both setters. The
  // choice flags are not consulted: unchosen sets get the new limit too.
  for (int k = 1; k <= L.NumberOfCrSecs; ++k) {
    TCrSecData& S = *L.CrSecData[k];
    if (S.ZAA == Z && S.Typ == Typ) S.*End = E;
  }
}

// The choice rule: a forced choice is made and fixed; otherwise only a set
// that the user has not fixed changes.
void ApplyChoice(TListOfCrSecs& L, int k, bool Value, bool ForcedSelect) {
  // The forced branch sets the user flag itself, so the test after it fails and the value is not
  // assigned twice.
  if (ForcedSelect) {
    L.Choose[k] = Value;
    L.UserSelected[k] = true;
  }
  if (!L.UserSelected[k]) L.Choose[k] = Value;
}

// P narrows the sets by element, kind or isotope flag. The calculator test takes no angle here, so
// sets for every detector angle are unselected.
template <class Pred>
void UnselectCalculatorSets(TListOfCrSecs& L, Pred P, bool ForcedSelect) {
  for (int k = 1; k <= L.NumberOfCrSecs; ++k) {
    const TCrSecData& S = *L.CrSecData[k];
    if (S.IsMorvantis() && P(S)) ApplyChoice(L, k, false, ForcedSelect);
  }
}

// Looks up the reaction of S itself at Theta. The result is the index of S only if S lies at that
// angle and no other match outranks it; it is -1 if nothing matches.
int HighestVersionOf(const TListOfCrSecs& L, const TCrSecData& S, double Theta) {
  return L.FindHighestVersionMorvantis(S.ZAA, S.ZA, S.ZB, S.ZBB, S.MAA, S.MA, S.MB, S.MBB, S.Q,
                                       S.AllIsotopes, Theta);
}

}  // namespace

// --- Rutherford and tabulated data ------------------------------------------

void TListOfCrSecs::SelectRBSRutherford(int Z) {
  // NRA sets of the target give way along with the EBS sets, although RBS and NRA do not count as
  // the same kind in IdenticalReaction.
  SelectRutherfordKind(*this, OfElement(Z), TCrSecKind::RBS, {TCrSecKind::EBS, TCrSecKind::NRA});
}
void TListOfCrSecs::SelectRBSRutherford(int Z, double M) {
  SelectRutherfordKind(*this, OfIsotope(Z, M), TCrSecKind::RBS, {TCrSecKind::EBS, TCrSecKind::NRA});
}
void TListOfCrSecs::SelectRBS2Rutherford(int Z) {
  // Replaces no tabulated kind: the second kinematic solution has no tabulated counterpart among
  // the kinds, so only RBS2 sets change.
  FixChoice(*this, OfElement(Z), TCrSecKind::RBS2, true, true);
}
void TListOfCrSecs::SelectRBS2Rutherford(int Z, double M) {
  FixChoice(*this, OfIsotope(Z, M), TCrSecKind::RBS2, true, true);
}
void TListOfCrSecs::SelectERDRutherford(int Z) {
  SelectRutherfordKind(*this, OfElement(Z), TCrSecKind::ERD, {TCrSecKind::ERDNonRutherford});
}
void TListOfCrSecs::SelectERDRutherford(int Z, double M) {
  SelectRutherfordKind(*this, OfIsotope(Z, M), TCrSecKind::ERD, {TCrSecKind::ERDNonRutherford});
}

// The three steps change the choice of separate kinds, so their order does not matter. PIXE and
// PIGE sets keep their choice but become user-selected through the first step.
void TListOfCrSecs::SelectRutherford(int Z) {
  SelectRBSRutherford(Z);
  SelectRBS2Rutherford(Z);
  SelectERDRutherford(Z);
}
void TListOfCrSecs::SelectRutherford(int Z, double M) {
  SelectRBSRutherford(Z, M);
  SelectRBS2Rutherford(Z, M);
  SelectERDRutherford(Z, M);
}
void TListOfCrSecs::SelectRutherfordAll() {
  // Entries whose ZAA lies outside 1 to MaxElementZ are not reached, such as the one made by
  // AddDummy, whose ZAA stays at -1.
  for (int Z = 1; Z <= MaxElementZ; ++Z) SelectRutherford(Z);
}

// Does not choose tabulated data in exchange, so the element can be left without scattering data
// until another selection is made.
void TListOfCrSecs::UnselectRBSRutherford(int Z) {
  FixChoice(*this, OfElement(Z), TCrSecKind::RBS, false, false);
}
void TListOfCrSecs::UnselectRBSRutherford(int Z, double M) {
  FixChoice(*this, OfIsotope(Z, M), TCrSecKind::RBS, false, false);
}
void TListOfCrSecs::UnselectRBS2Rutherford(int Z) {
  FixChoice(*this, OfElement(Z), TCrSecKind::RBS2, false, false);
}
void TListOfCrSecs::UnselectRBS2Rutherford(int Z, double M) {
  FixChoice(*this, OfIsotope(Z, M), TCrSecKind::RBS2, false, false);
}
void TListOfCrSecs::UnselectERDRutherford(int Z) {
  FixChoice(*this, OfElement(Z), TCrSecKind::ERD, false, false);
}
void TListOfCrSecs::UnselectERDRutherford(int Z, double M) {
  FixChoice(*this, OfIsotope(Z, M), TCrSecKind::ERD, false, false);
}

void TListOfCrSecs::UnselectRutherford(int Z) {
  UnselectRBSRutherford(Z);
  UnselectRBS2Rutherford(Z);
  UnselectERDRutherford(Z);
}
void TListOfCrSecs::UnselectRutherford(int Z, double M) {
  UnselectRBSRutherford(Z, M);
  UnselectRBS2Rutherford(Z, M);
  UnselectERDRutherford(Z, M);
}
void TListOfCrSecs::UnselectRutherfordAll() {
  for (int Z = 1; Z <= MaxElementZ; ++Z) UnselectRutherford(Z);
}

// Chooses Rutherford data next to the tabulated sets and keeps the present windows. The caller has
// to separate the windows, as SelectMorvantisByIndex does.
void TListOfCrSecs::SelectRBSRutherfordNoUnselect(int Z) {
  FixChoice(*this, OfElement(Z), TCrSecKind::RBS, true, false);
}
void TListOfCrSecs::SelectRBSRutherfordNoUnselect(int Z, double M) {
  FixChoice(*this, OfIsotope(Z, M), TCrSecKind::RBS, true, false);
}
void TListOfCrSecs::SelectERDRutherfordNoUnselect(int Z) {
  FixChoice(*this, OfElement(Z), TCrSecKind::ERD, true, false);
}
void TListOfCrSecs::SelectERDRutherfordNoUnselect(int Z, double M) {
  FixChoice(*this, OfIsotope(Z, M), TCrSecKind::ERD, true, false);
}

// Only EBS sets are cut. NRA sets stay as they are, although SelectRBSRutherford unchooses them.
void TListOfCrSecs::UnselectRBSNoRutherford(int Z, double EMin, bool KeepMorvantis) {
  WindowCut(*this, OfElement(Z), TCrSecKind::EBS, EMin, KeepMorvantis);
}
void TListOfCrSecs::UnselectRBSNoRutherford(int Z, double M, double EMin, bool KeepMorvantis) {
  WindowCut(*this, OfIsotope(Z, M), TCrSecKind::EBS, EMin, KeepMorvantis);
}
void TListOfCrSecs::UnselectERDNoRutherford(int Z, double EMin, bool KeepMorvantis) {
  WindowCut(*this, OfElement(Z), TCrSecKind::ERDNonRutherford, EMin, KeepMorvantis);
}
void TListOfCrSecs::UnselectERDNoRutherford(int Z, double M, double EMin, bool KeepMorvantis) {
  WindowCut(*this, OfIsotope(Z, M), TCrSecKind::ERDNonRutherford, EMin, KeepMorvantis);
}

// The user flags stay, so sets that were fixed before remain fixed, now as unchosen.
void TListOfCrSecs::UnselectAll() {
  for (int k = 1; k <= NumberOfCrSecs; ++k) Choose[k] = false;
}
void TListOfCrSecs::UnselectAll(int Z) { Unchoose(*this, OfElement(Z)); }
void TListOfCrSecs::UnselectAll(int Z, double M) { Unchoose(*this, OfIsotope(Z, M)); }

// --- Windows of Rutherford sets ---------------------------------------------

int TListOfCrSecs::FindRutherford(int Z, double M, TCrSecKind Typ) const {
  // Any other kind gives -1, which turns the isotope versions of the window setters into no-ops.
  // The element versions do not come through here and accept any kind.
  if (Typ != TCrSecKind::RBS && Typ != TCrSecKind::ERD && Typ != TCrSecKind::RBS2) return -1;
  const TTargetOf of = OfIsotope(Z, M);
  for (int k = 1; k <= NumberOfCrSecs; ++k)
    if (of(*CrSecData[k]) && CrSecData[k]->Typ == Typ) return k;
  return -1;
}

void TListOfCrSecs::SetRutherfordEMin(int Z, double M, TCrSecKind Typ, double EMin) {
  const int k = FindRutherford(Z, M, Typ);
  // Only the first matching set is changed, whereas the element version changes all that match.
  // Without a match nothing happens.
  if (k >= 1) CrSecData[k]->EMin = EMin;
}
void TListOfCrSecs::SetRutherfordEMin(int Z, TCrSecKind Typ, double EMin) {
  SetElementWindow(*this, Z, Typ, EMin, &TCrSecData::EMin);
}
void TListOfCrSecs::SetRutherfordEMax(int Z, double M, TCrSecKind Typ, double EMax) {
  const int k = FindRutherford(Z, M, Typ);
  if (k >= 1) CrSecData[k]->EMax = EMax;
}
void TListOfCrSecs::SetRutherfordEMax(int Z, TCrSecKind Typ, double EMax) {
  SetElementWindow(*this, Z, Typ, EMax, &TCrSecData::EMax);
}

void TListOfCrSecs::SetRBSRutherfordEMin(int Z, double M, double EMin) {
  SetRutherfordEMin(Z, M, TCrSecKind::RBS, EMin);
}
void TListOfCrSecs::SetRBSRutherfordEMin(int Z, double EMin) {
  SetRutherfordEMin(Z, TCrSecKind::RBS, EMin);
}
void TListOfCrSecs::SetRBS2RutherfordEMin(int Z, double M, double EMin) {
  SetRutherfordEMin(Z, M, TCrSecKind::RBS2, EMin);
}
void TListOfCrSecs::SetRBS2RutherfordEMin(int Z, double EMin) {
  SetRutherfordEMin(Z, TCrSecKind::RBS2, EMin);
}
void TListOfCrSecs::SetERDRutherfordEMin(int Z, double M, double EMin) {
  SetRutherfordEMin(Z, M, TCrSecKind::ERD, EMin);
}
void TListOfCrSecs::SetERDRutherfordEMin(int Z, double EMin) {
  SetRutherfordEMin(Z, TCrSecKind::ERD, EMin);
}
void TListOfCrSecs::SetRBSRutherfordEMax(int Z, double M, double EMax) {
  SetRutherfordEMax(Z, M, TCrSecKind::RBS, EMax);
}
void TListOfCrSecs::SetRBSRutherfordEMax(int Z, double EMax) {
  SetRutherfordEMax(Z, TCrSecKind::RBS, EMax);
}
void TListOfCrSecs::SetRBS2RutherfordEMax(int Z, double M, double EMax) {
  SetRutherfordEMax(Z, M, TCrSecKind::RBS2, EMax);
}
void TListOfCrSecs::SetRBS2RutherfordEMax(int Z, double EMax) {
  SetRutherfordEMax(Z, TCrSecKind::RBS2, EMax);
}
void TListOfCrSecs::SetERDRutherfordEMax(int Z, double M, double EMax) {
  SetRutherfordEMax(Z, M, TCrSecKind::ERD, EMax);
}
void TListOfCrSecs::SetERDRutherfordEMax(int Z, double EMax) {
  SetRutherfordEMax(Z, TCrSecKind::ERD, EMax);
}

// --- Data of the outside calculator -----------------------------------------

int TListOfCrSecs::FindNextMorvantis(int ZAA, int ZA, int ZB, int ZBB, double MAA, double MA,
                                     double MB, double MBB, double Q, bool AllIsotopes,
                                     double Theta, int iStart) const {
  // The search starts after iStart, so a caller passes the last hit to go on. The lower bound of 1
  // keeps a negative iStart from reading before the first set.
  for (int k = std::max(iStart + 1, 1); k <= NumberOfCrSecs; ++k)
    if (CrSecData[k]->IsMorvantis(ZAA, ZA, ZB, ZBB, MAA, MA, MB, MBB, Q, AllIsotopes, Theta))
      return k;
  return -1;
}

int TListOfCrSecs::FindFirstMorvantis(int ZAA, int ZA, int ZB, int ZBB, double MAA, double MA,
                                      double MB, double MBB, double Q, bool AllIsotopes,
                                      double Theta) const {
  return FindNextMorvantis(ZAA, ZA, ZB, ZBB, MAA, MA, MB, MBB, Q, AllIsotopes, Theta, 0);
}

int TListOfCrSecs::FindHighestVersionMorvantis(int ZAA, int ZA, int ZB, int ZBB, double MAA,
                                               double MA, double MB, double MBB, double Q,
                                               bool AllIsotopes, double Theta) const {
  int best = -1;
  double bestVersion = 0.0;
  for (int k = FindFirstMorvantis(ZAA, ZA, ZB, ZBB, MAA, MA, MB, MBB, Q, AllIsotopes, Theta);
       k >= 1;
       k = FindNextMorvantis(ZAA, ZA, ZB, ZBB, MAA, MA, MB, MBB, Q, AllIsotopes, Theta, k)) {
    const double version = CrSecData[k]->MorvantisVersionNr();
    // The test of best is needed because a set without a readable version counts as 0.0, which
    // would not exceed the starting value. The strict comparison keeps the first of equals:
    // versions 0.0, 1.5 and 1.5 at indices 2, 5 and 9 give 5.
    if (best < 0 || version > bestVersion) {
      best = k;
      bestVersion = version;
    }
  }
  return best;
}

void TListOfCrSecs::SelectMorvantisByIndex(int i, double Theta, bool ForcedSelect) {
  if (i < 1 || i > NumberOfCrSecs) return;
  const TCrSecData& S = *CrSecData[i];
  // An older version, or a set for another detector angle, ends here without any change to the
  // list.
  if (HighestVersionOf(*this, S, Theta) != i) return;
  ApplyChoice(*this, i, true, ForcedSelect);
  // Without ForcedSelect a set that the user fixed as unchosen stays so. The rival sets and the
  // windows must then stay untouched too, or the energy range would lose its data.
  if (!Choose[i]) return;

  const int Z = S.ZAA;
  const double M = S.MAA;
  const TCrSecKind typ = S.Typ;
  // For a window from 1500 to 3000 keV this gives 1499.999 as the Rutherford end and 3000.001 as
  // the earliest start of other tabulated data. Shared end points would count as an overlap in
  // OverlapRange.
  const double below = S.EMin - kWindowGap;
  const double above = S.EMax + kWindowGap;
  // The calculator data of the other isotope kind give way.
  if (S.AllIsotopes)
    UnselectMorvantisIsotopes(Z, typ, ForcedSelect);
  else
    UnselectMorvantisAllIsotopes(Z, typ, ForcedSelect);

  // Rutherford data below the window, other tabulated data above it.
  if (typ == TCrSecKind::EBS) {
    if (S.AllIsotopes) {
      // SelectRBSRutherford would be wrong here: it unchooses the EBS sets, including the one just
      // chosen, and resets the window.
      SelectRBSRutherfordNoUnselect(Z);
      SetRBSRutherfordEMax(Z, below);
      // The last argument spares calculator sets. Without it the set just chosen would be dropped,
      // since its EMax lies below the cut.
      UnselectRBSNoRutherford(Z, above, true);
    } else {
      SelectRBSRutherfordNoUnselect(Z, M);
      SetRBSRutherfordEMax(Z, M, below);
      UnselectRBSNoRutherford(Z, M, above, true);
    }
  } else if (typ == TCrSecKind::ERDNonRutherford) {
    if (S.AllIsotopes) {
      // Same three steps as for EBS, with the recoil kinds.
      SelectERDRutherfordNoUnselect(Z);
      SetERDRutherfordEMax(Z, below);
      UnselectERDNoRutherford(Z, above, true);
    } else {
      SelectERDRutherfordNoUnselect(Z, M);
      SetERDRutherfordEMax(Z, M, below);
      UnselectERDNoRutherford(Z, M, above, true);
    }
  }
}

void TListOfCrSecs::SelectMorvantis(int Z, double Theta, bool ForcedSelect) {
  // Single-isotope sets come first and sets for all isotopes second. Each selection unselects the
  // other sort of the same kind, so where both exist the one for all isotopes prevails, unless the
  // user has fixed it as unchosen.
  for (const bool natural : {false, true})
    for (int k = 1; k <= NumberOfCrSecs; ++k) {
      const TCrSecData& S = *CrSecData[k];
      if (S.ZAA == Z && S.AllIsotopes == natural && S.IsMorvantis(Theta))
        SelectMorvantisByIndex(k, Theta, ForcedSelect);
    }
}

void TListOfCrSecs::SelectMorvantis(double Theta, bool ForcedSelect) {
  for (const bool natural : {false, true})
    for (int k = 1; k <= NumberOfCrSecs; ++k) {
      const TCrSecData& S = *CrSecData[k];
      if (S.AllIsotopes == natural && S.IsMorvantis(Theta))
        SelectMorvantisByIndex(k, Theta, ForcedSelect);
    }
}

void TListOfCrSecs::UpdateMorvantis(double Theta) {
  for (int k = 1; k <= NumberOfCrSecs; ++k) {
    const TCrSecData& S = *CrSecData[k];
    // Only chosen calculator sets made for a different angle need a successor; those that already
    // fit Theta stay.
    if (!Choose[k] || !S.IsMorvantis() || S.IsMorvantis(Theta)) continue;
    const int h = HighestVersionOf(*this, S, Theta);
    // If nothing was calculated for the new angle, the old set remains chosen.
    if (h < 1 || h == k) continue;
    Choose[h] = Choose[k];
    Choose[k] = false;
    // The successor must inherit the flag before the old set is fixed on the next line; in the
    // reverse order it would always end up user-selected. Windows are not adjusted here.
    UserSelected[h] = UserSelected[k];
    UserSelected[k] = true;
  }
}

void TListOfCrSecs::UnselectMorvantisIsotopes(int Z, TCrSecKind Typ, bool ForcedSelect) {
  UnselectCalculatorSets(
      *this, [&](const TCrSecData& S) { return S.ZAA == Z && S.Typ == Typ && !S.AllIsotopes; },
      ForcedSelect);
}

void TListOfCrSecs::UnselectMorvantisAllIsotopes(int Z, TCrSecKind Typ, bool ForcedSelect) {
  UnselectCalculatorSets(
      *this, [&](const TCrSecData& S) { return S.ZAA == Z && S.Typ == Typ && S.AllIsotopes; },
      ForcedSelect);
}

// Covers every kind and every detector angle of the element, for single isotopes and for all
// isotopes alike.
void TListOfCrSecs::UnselectMorvantis(int Z, bool ForcedSelect) {
  UnselectCalculatorSets(
      *this, [&](const TCrSecData& S) { return S.ZAA == Z; }, ForcedSelect);
}

void TListOfCrSecs::UnselectMorvantisAll(bool ForcedSelect) {
  UnselectCalculatorSets(
      *this, [](const TCrSecData&) { return true; }, ForcedSelect);
}
