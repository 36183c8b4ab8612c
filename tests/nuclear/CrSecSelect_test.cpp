// Selection rules of the list of loaded cross-sections: Rutherford against
// tabulated data, the window cut, the Rutherford windows and the choice of
// the outside calculator's data by version and angle.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "physics/nuclear/CrossSec.h"

namespace {

constexpr double M4He = 4.0026;
constexpr double M28Si = 27.977;
constexpr double M29Si = 28.976;
constexpr double MSiNat = 28.0855;  // rounds to 28
constexpr double M16O = 15.995;
constexpr double kDeg = M_PI / 180.0;

// 4He on (ZAA, MAA): scattering kinds detect 4He, recoil kinds the target.
std::unique_ptr<TCrSecData> MakeSet(TCrSecKind Typ, int ZAA, double MAA, double EMin, double EMax,
                                    const std::string& FileName = "") {
  auto s = std::make_unique<TCrSecData>(FileName.empty() ? 0 : 2, false);
  s->Typ = Typ;
  s->ZA = 2;
  s->MA = M4He;
  s->ZAA = ZAA;
  s->MAA = MAA;
  const bool recoil = Typ == TCrSecKind::ERD || Typ == TCrSecKind::ERDNonRutherford;
  s->ZB = recoil ? ZAA : 2;
  s->MB = recoil ? MAA : M4He;
  s->ZBB = recoil ? 2 : ZAA;
  s->MBB = recoil ? M4He : MAA;
  s->EMin = EMin;
  s->EMax = EMax;
  s->FileName = FileName;
  s->Source = FileName.empty() ? "File: Internal" : "File: " + FileName;
  return s;
}

// A set of the outside calculator at the laboratory angle ThetaDeg; an empty
// Version leaves the source without version text.
std::unique_ptr<TCrSecData> MakeCalc(TCrSecKind Typ, int ZAA, double MAA, bool AllIsotopes,
                                     double ThetaDeg, const std::string& Version, double EMin,
                                     double EMax) {
  auto s = MakeSet(Typ, ZAA, MAA, EMin, EMax, "QM_" + Version + ".r33");
  s->AllIsotopes = AllIsotopes;
  s->DataAngle = ThetaDeg * kDeg;
  s->Source += Version.empty() ? " Source: Morvantis" : " Source: Morvantis " + Version;
  return s;
}

struct TFlags {
  bool Choose, UserSelected;
  bool operator==(const TFlags&) const = default;
};

void PrintTo(const TFlags& F, std::ostream* os) {
  *os << "{Choose " << F.Choose << ", UserSelected " << F.UserSelected << "}";
}

class Selection : public ::testing::Test {
 protected:
  int Add(std::unique_ptr<TCrSecData> S, bool Choose = true, bool UserSelected = false) {
    EXPECT_TRUE(L.ForcedAddCrSec(*S, Choose, UserSelected));
    return L.NumberOfCrSecs;
  }
  TFlags Flags(int k) const { return {L.Choose[k], L.UserSelected[k]}; }
  std::vector<TFlags> AllFlags() const {
    std::vector<TFlags> f;
    for (int k = 1; k <= L.NumberOfCrSecs; ++k) f.push_back(Flags(k));
    return f;
  }
  double EMin(int k) const { return L.CrSecData[k]->EMin; }
  double EMax(int k) const { return L.CrSecData[k]->EMax; }

  TListOfCrSecs L;
};

TEST_F(Selection, SelectRBSRutherfordOnTheFourKindsOfSets) {
  for (const bool isotopeForm : {false, true}) {
    L.Reset();
    const int ruth = Add(MakeSet(TCrSecKind::RBS, 14, M28Si, 500, 2000), false);
    const int ebs = Add(MakeSet(TCrSecKind::EBS, 14, M28Si, 1000, 3000, "ebs.r33"));
    const int nra = Add(MakeSet(TCrSecKind::NRA, 14, M28Si, 1000, 3000, "nra.r33"));
    const int erd = Add(MakeSet(TCrSecKind::ERDNonRutherford, 14, M28Si, 1000, 3000, "erd.r33"));
    const int other = Add(MakeSet(TCrSecKind::EBS, 8, M16O, 1000, 3000, "O.r33"));
    const int si29 = Add(MakeSet(TCrSecKind::EBS, 14, M29Si, 1000, 3000, "si29.r33"));
    if (isotopeForm)
      L.SelectRBSRutherford(14, 28.0);
    else
      L.SelectRBSRutherford(14);
    EXPECT_EQ(Flags(ruth), (TFlags{true, true}));
    EXPECT_EQ(EMin(ruth), 0.001);
    EXPECT_EQ(EMax(ruth), 1e6);
    EXPECT_EQ(Flags(ebs), (TFlags{false, true}));
    EXPECT_EQ(Flags(nra), (TFlags{false, true}));
    EXPECT_EQ(Flags(erd), (TFlags{true, true}));  // recoils keep their choice
    EXPECT_EQ(EMin(erd), 1000);
    EXPECT_EQ(Flags(other), (TFlags{true, false}));
    EXPECT_EQ(Flags(si29), isotopeForm ? (TFlags{true, false}) : (TFlags{false, true}));
  }
}

TEST_F(Selection, IsotopeFormsMatchByMassNumberOnly) {
  // A natural-element set belongs to the isotope its mean mass rounds to.
  const int nat = Add(MakeSet(TCrSecKind::EBS, 14, MSiNat, 1000, 3000, "nat.r33"));
  L.CrSecData[nat]->AllIsotopes = true;
  L.SelectRBSRutherford(14, M29Si);
  EXPECT_EQ(Flags(nat), (TFlags{true, false}));
  L.SelectRBSRutherford(14, M28Si);
  EXPECT_EQ(Flags(nat), (TFlags{false, true}));
}

// Each operation on element 14 holding one set of every kind 0..5 (all
// chosen, none user-selected, windows 500-2000 keV) and one RBS set of
// oxygen; expected Choose and UserSelected of the silicon sets by kind.
struct OpCase {
  const char* name;
  std::function<void(TListOfCrSecs&)> op;
  std::vector<TFlags> silicon;  // kinds 0..5
  std::vector<bool> fullWindow;
};

TEST_F(Selection, RutherfordOperationsActOnTheirKinds) {
  const TFlags k{true, false};  // kept
  const TFlags c{true, true};   // chosen and fixed
  const TFlags u{false, true};  // unchosen and fixed
  const std::vector<bool> none(6, false);
  const OpCase cases[] = {
      {"SelectRBS2Rutherford",
       [](auto& l) { l.SelectRBS2Rutherford(14); },
       {k, k, k, k, k, c},
       {false, false, false, false, false, true}},
      {"SelectERDRutherford",
       [](auto& l) { l.SelectERDRutherford(14); },
       {c, c, c, u, c, c},
       {false, true, false, false, false, false}},
      {"SelectRutherford",
       [](auto& l) { l.SelectRutherford(14); },
       {c, c, u, u, u, c},
       {true, true, false, false, false, true}},
      {"UnselectRBSRutherford",
       [](auto& l) { l.UnselectRBSRutherford(14); },
       {u, k, k, k, k, k},
       none},
      {"UnselectRBS2Rutherford",
       [](auto& l) { l.UnselectRBS2Rutherford(14, 28); },
       {k, k, k, k, k, u},
       none},
      {"UnselectERDRutherford",
       [](auto& l) { l.UnselectERDRutherford(14); },
       {k, u, k, k, k, k},
       none},
      {"UnselectRutherford",
       [](auto& l) { l.UnselectRutherford(14, 28); },
       {u, u, k, k, k, u},
       none},
      {"SelectRBSRutherfordNoUnselect",
       [](auto& l) { l.SelectRBSRutherfordNoUnselect(14); },
       {c, k, k, k, k, k},
       none},
      {"SelectERDRutherfordNoUnselect",
       [](auto& l) { l.SelectERDRutherfordNoUnselect(14, 28); },
       {k, c, k, k, k, k},
       none},
      {"UnselectAll(Z)",
       [](auto& l) { l.UnselectAll(14); },
       {{false, false},
        {false, false},
        {false, false},
        {false, false},
        {false, false},
        {false, false}},
       none},
  };
  for (const auto& t : cases) {
    L.Reset();
    for (int typ = 0; typ <= 5; ++typ)
      Add(MakeSet(*ModeFromNumber<TCrSecKind>(typ), 14, M28Si, 500, 2000,
                  typ >= 2 ? "t" + std::to_string(typ) : ""));
    const int oxygen = Add(MakeSet(TCrSecKind::RBS, 8, M16O, 500, 2000));
    t.op(L);
    for (int typ = 0; typ <= 5; ++typ) {
      EXPECT_EQ(Flags(typ + 1), t.silicon[typ]) << t.name << ", Typ " << typ;
      EXPECT_EQ(EMax(typ + 1), t.fullWindow[typ] ? 1e6 : 2000) << t.name << ", Typ " << typ;
    }
    EXPECT_EQ(Flags(oxygen), k) << t.name;
  }
}

TEST_F(Selection, AllElementsFormsCoverOneToHundred) {
  for (const int Z : {1, 14, 100, 101}) Add(MakeSet(TCrSecKind::RBS, Z, 2.0 * Z, 500, 2000), false);
  L.SelectRutherfordAll();
  EXPECT_EQ(AllFlags(),
            (std::vector<TFlags>{{true, true}, {true, true}, {true, true}, {false, false}}));
  L.UnselectRutherfordAll();
  EXPECT_EQ(AllFlags(),
            (std::vector<TFlags>{{false, true}, {false, true}, {false, true}, {false, false}}));
}

TEST_F(Selection, UnselectAllKeepsUserSelected) {
  Add(MakeSet(TCrSecKind::RBS, 14, M28Si, 1, 2), true, true);
  Add(MakeSet(TCrSecKind::EBS, 14, M28Si, 1, 2, "a"), true, false);
  Add(MakeSet(TCrSecKind::EBS, 8, M16O, 1, 2, "b"), true, true);
  Add(MakeSet(TCrSecKind::EBS, 14, M29Si, 1, 2, "c"), true, false);
  L.UnselectAll(14, 28);
  EXPECT_EQ(AllFlags(),
            (std::vector<TFlags>{{false, true}, {false, false}, {true, true}, {true, false}}));
  L.UnselectAll();
  EXPECT_EQ(AllFlags(),
            (std::vector<TFlags>{{false, true}, {false, false}, {false, true}, {false, false}}));
}

TEST_F(Selection, WindowCutAtAnEnergy) {
  for (const bool isotopeForm : {false, true}) {
    L.Reset();
    const int cut = Add(MakeSet(TCrSecKind::EBS, 14, M28Si, 1000, 3000, "a"));
    const int gone = Add(MakeSet(TCrSecKind::EBS, 14, M28Si, 1000, 2000, "b"));
    const int idle = Add(MakeSet(TCrSecKind::EBS, 14, M28Si, 1000, 3000, "c"), false);
    const int late = Add(MakeSet(TCrSecKind::EBS, 14, M28Si, 2500, 3000, "d"));
    const int recoil = Add(MakeSet(TCrSecKind::ERDNonRutherford, 14, M28Si, 1000, 2000, "e"));
    if (isotopeForm)
      L.UnselectRBSNoRutherford(14, M28Si, 2000.001, false);
    else
      L.UnselectRBSNoRutherford(14, 2000.001, false);
    EXPECT_EQ(Flags(cut), (TFlags{true, true}));
    EXPECT_EQ(EMin(cut), 2000.001);
    EXPECT_EQ(EMax(cut), 3000);
    EXPECT_EQ(Flags(gone), (TFlags{false, true}));
    EXPECT_EQ(Flags(idle), (TFlags{false, true}));
    EXPECT_EQ(EMin(idle), 1000);
    EXPECT_EQ(Flags(late), (TFlags{true, true}));
    EXPECT_EQ(EMin(late), 2500);
    EXPECT_EQ(Flags(recoil), (TFlags{true, false}));
  }
  // The recoil form cuts only tabulated recoils; an end equal to the energy drops out.
  L.UnselectERDNoRutherford(14, 2000, false);
  EXPECT_EQ(Flags(5), (TFlags{false, true}));
}

TEST_F(Selection, WindowCutSparesCalculatorSetsOnlyWhenAsked) {
  const int calc = Add(MakeCalc(TCrSecKind::EBS, 14, M28Si, false, 165, "1.5", 1000, 2000));
  L.UnselectRBSNoRutherford(14, 2000.001, true);
  EXPECT_EQ(Flags(calc), (TFlags{true, false}));
  L.UnselectRBSNoRutherford(14, 2000.001, false);
  EXPECT_EQ(Flags(calc), (TFlags{false, true}));
}

TEST_F(Selection, RutherfordWindows) {
  const int rbs1 = Add(MakeSet(TCrSecKind::RBS, 14, M28Si, 1, 10));
  const int rbs2 = Add(MakeSet(TCrSecKind::RBS, 14, M28Si, 1, 10));
  const int rbs29 = Add(MakeSet(TCrSecKind::RBS, 14, M29Si, 1, 10));
  const int ebs = Add(MakeSet(TCrSecKind::EBS, 14, M28Si, 1, 10, "a"));
  const int rbs2nd = Add(MakeSet(TCrSecKind::RBS2, 14, M28Si, 1, 10));
  const int erd = Add(MakeSet(TCrSecKind::ERD, 14, M28Si, 1, 10));

  for (const TCrSecKind typ : {TCrSecKind::Unknown, TCrSecKind::EBS, TCrSecKind::ERDNonRutherford,
                               TCrSecKind::NRA, TCrSecKind::PIXE, TCrSecKind::PIGE})
    EXPECT_EQ(L.FindRutherford(14, M28Si, typ), -1) << ModeNumber(typ);
  EXPECT_EQ(L.FindRutherford(14, M28Si, TCrSecKind::RBS), rbs1);
  EXPECT_EQ(L.FindRutherford(14, M29Si, TCrSecKind::RBS), rbs29);
  EXPECT_EQ(L.FindRutherford(14, M28Si, TCrSecKind::RBS2), rbs2nd);
  EXPECT_EQ(L.FindRutherford(14, M28Si, TCrSecKind::ERD), erd);
  EXPECT_EQ(L.FindRutherford(8, M16O, TCrSecKind::RBS), -1);

  // Isotope forms: the first set only.
  L.SetRBSRutherfordEMax(14, M28Si, 999.999);
  L.SetRBS2RutherfordEMin(14, M28Si, 5);
  L.SetERDRutherfordEMax(14, M28Si, 7);
  L.SetRutherfordEMin(14, M28Si, TCrSecKind::EBS, 3);  // no Rutherford kind: nothing
  EXPECT_EQ(EMax(rbs1), 999.999);
  EXPECT_EQ(EMax(rbs2), 10);
  EXPECT_EQ(EMin(rbs2nd), 5);
  EXPECT_EQ(EMax(erd), 7);
  EXPECT_EQ(EMin(ebs), 1);

  // Element forms: every set of that Typ, Rutherford or not.
  L.SetRBSRutherfordEMin(14, 0.5);
  L.SetRutherfordEMax(14, TCrSecKind::EBS, 4000);
  L.SetRBS2RutherfordEMax(14, 11);
  L.SetERDRutherfordEMin(14, 0.25);
  EXPECT_EQ(EMin(rbs1), 0.5);
  EXPECT_EQ(EMin(rbs2), 0.5);
  EXPECT_EQ(EMin(rbs29), 0.5);
  EXPECT_EQ(EMax(ebs), 4000);
  EXPECT_EQ(EMax(rbs2nd), 11);
  EXPECT_EQ(EMin(erd), 0.25);
}

// --- Data of the outside calculator -----------------------------------------

int Highest(const TListOfCrSecs& L, const TCrSecData& S, double ThetaDeg) {
  return L.FindHighestVersionMorvantis(S.ZAA, S.ZA, S.ZB, S.ZBB, S.MAA, S.MA, S.MB, S.MBB, S.Q,
                                       S.AllIsotopes, ThetaDeg * kDeg);
}

TEST_F(Selection, NewestVersionOfAReactionAtTheAngle) {
  struct Case {
    const char* first;
    const char* second;
    int expected;  // 1 or 2
  } const cases[] = {
      {"1.2", "1.5", 2}, {"1.5", "1.2", 1}, {"1.5", "1.5", 1}, {"", "", 1}, {"", "1.0", 2}};
  for (const auto& c : cases) {
    L.Reset();
    Add(MakeCalc(TCrSecKind::EBS, 14, M28Si, false, 165, c.first, 1000, 3000));
    Add(MakeCalc(TCrSecKind::EBS, 14, M28Si, false, 165, c.second, 1000, 3000));
    EXPECT_EQ(Highest(L, *L.CrSecData[1], 165), c.expected) << c.first << " / " << c.second;
  }

  // Only sets of the same reaction at the angle (within 0.1°) count.
  L.Reset();
  const int other = Add(MakeSet(TCrSecKind::EBS, 14, M28Si, 1000, 3000, "plain.r33"));
  const int at170 = Add(MakeCalc(TCrSecKind::EBS, 14, M28Si, false, 170, "2.0", 1000, 3000));
  const int si29 = Add(MakeCalc(TCrSecKind::EBS, 14, M29Si, false, 165, "2.0", 1000, 3000));
  const int nat = Add(MakeCalc(TCrSecKind::EBS, 14, MSiNat, true, 165, "2.0", 1000, 3000));
  auto withQ = MakeCalc(TCrSecKind::EBS, 14, M28Si, false, 165, "2.0", 1000, 3000);
  withQ->Q = 1.5;
  Add(std::move(withQ));
  const int near = Add(MakeCalc(TCrSecKind::EBS, 14, M28Si, false, 165.09, "1.0", 1000, 3000));
  auto cm = MakeCalc(TCrSecKind::EBS, 14, M28Si, false, 165, "3.0", 1000, 3000);
  cm->AngleSystem = 1;
  Add(std::move(cm));
  const TCrSecData& si28 = *L.CrSecData[near];
  EXPECT_EQ(Highest(L, si28, 165), near);
  EXPECT_EQ(Highest(L, si28, 170), at170);
  EXPECT_EQ(Highest(L, si28, 160), -1);
  EXPECT_EQ(Highest(L, *L.CrSecData[si29], 165), si29);
  EXPECT_EQ(Highest(L, *L.CrSecData[nat], 165), nat);
  EXPECT_EQ(L.FindFirstMorvantis(14, 2, 2, 14, M28Si, M4He, M4He, M28Si, 0, false, 165 * kDeg),
            near);
  EXPECT_EQ(L.FindNextMorvantis(14, 2, 2, 14, M28Si, M4He, M4He, M28Si, 0, false, 165 * kDeg, near),
            -1);
  EXPECT_EQ(L.FindNextMorvantis(14, 2, 2, 14, M28Si, M4He, M4He, M28Si, 0, false, 170 * kDeg, -5),
            at170);
  EXPECT_EQ(other, 1);
}

TEST_F(Selection, SelectMorvantisByIndexOfTheNewestBackscatteringSet) {
  const double theta = 165 * kDeg;
  const int old = Add(MakeCalc(TCrSecKind::EBS, 14, M28Si, false, 165, "1.2", 1000, 3000), false);
  const int newest =
      Add(MakeCalc(TCrSecKind::EBS, 14, M28Si, false, 165, "1.5", 1000, 3000), false, true);
  const int nat = Add(MakeCalc(TCrSecKind::EBS, 14, MSiNat, true, 165, "1.5", 1000, 3000));
  const int ruth1 = Add(MakeSet(TCrSecKind::RBS, 14, M28Si, 0.001, 1e6), false);
  const int ruth2 = Add(MakeSet(TCrSecKind::RBS, 14, M28Si, 0.001, 1e6), false);
  const int lower = Add(MakeSet(TCrSecKind::EBS, 14, M28Si, 500, 4000, "lower.r33"));
  const int ends = Add(MakeSet(TCrSecKind::EBS, 14, M28Si, 500, 3000.001, "ends.r33"));
  const int si29 = Add(MakeSet(TCrSecKind::RBS, 14, M29Si, 0.001, 1e6), false);
  const std::vector<TFlags> before = AllFlags();

  // Not the newest of its reaction: nothing.
  L.SelectMorvantisByIndex(old, theta, true);
  L.SelectMorvantisByIndex(0, theta, true);
  L.SelectMorvantisByIndex(L.NumberOfCrSecs + 1, theta, true);
  L.SelectMorvantisByIndex(newest, 170 * kDeg, true);  // not at that angle
  EXPECT_EQ(AllFlags(), before);

  // Unchosen by the user and not forced: stays so, nothing else changes.
  L.SelectMorvantisByIndex(newest, theta, false);
  EXPECT_EQ(AllFlags(), before);

  L.SelectMorvantisByIndex(newest, theta, true);
  EXPECT_EQ(Flags(newest), (TFlags{true, true}));
  EXPECT_EQ(EMin(newest), 1000);
  EXPECT_EQ(EMax(newest), 3000);
  EXPECT_EQ(Flags(old), (TFlags{false, false}));  // same kind of isotope data: untouched
  EXPECT_EQ(Flags(nat), (TFlags{false, true}));   // natural-element data give way
  EXPECT_EQ(Flags(ruth1), (TFlags{true, true}));  // Rutherford below the window
  EXPECT_EQ(Flags(ruth2), (TFlags{true, true}));
  EXPECT_DOUBLE_EQ(EMax(ruth1), 999.999);
  EXPECT_EQ(EMax(ruth2), 1e6);                    // only the first gets the window
  EXPECT_EQ(Flags(lower), (TFlags{true, true}));  // other tabulated data above it
  EXPECT_DOUBLE_EQ(EMin(lower), 3000.001);
  EXPECT_EQ(Flags(ends), (TFlags{false, true}));
  EXPECT_EQ(Flags(si29), (TFlags{false, false}));  // another isotope
}

TEST_F(Selection, NaturalElementCalculatorDataSwitchOffIsotopeDataAndCutTheElement) {
  const double theta = 165 * kDeg;
  const int iso =
      Add(MakeCalc(TCrSecKind::ERDNonRutherford, 14, M28Si, false, 165, "1.5", 2000, 4000));
  const int nat =
      Add(MakeCalc(TCrSecKind::ERDNonRutherford, 14, MSiNat, true, 165, "1.5", 1000, 3000), false);
  const int erd28 = Add(MakeSet(TCrSecKind::ERD, 14, M28Si, 0.001, 1e6), false);
  const int erd29 = Add(MakeSet(TCrSecKind::ERD, 14, M29Si, 0.001, 1e6), false);
  const int tab29 = Add(MakeSet(TCrSecKind::ERDNonRutherford, 14, M29Si, 2000, 5000, "tab29.r33"));
  const int ebs = Add(MakeSet(TCrSecKind::EBS, 14, M28Si, 100, 5000, "ebs.r33"));
  L.SelectMorvantisByIndex(nat, theta, false);
  EXPECT_EQ(Flags(nat), (TFlags{true, false}));
  EXPECT_EQ(Flags(iso), (TFlags{false, false}));  // choice rule without force
  EXPECT_EQ(Flags(erd28), (TFlags{true, true}));
  EXPECT_EQ(Flags(erd29), (TFlags{true, true}));
  EXPECT_DOUBLE_EQ(EMax(erd28), 999.999);
  EXPECT_DOUBLE_EQ(EMax(erd29), 999.999);  // every Rutherford recoil set of the element
  EXPECT_DOUBLE_EQ(EMin(tab29), 3000.001);
  EXPECT_EQ(Flags(ebs), (TFlags{true, false}));  // backscattering untouched
  EXPECT_EQ(EMin(ebs), 100);
}

TEST_F(Selection, SelectMorvantisPrefersNaturalElementData) {
  const double theta = 165 * kDeg;
  const int nat = Add(MakeCalc(TCrSecKind::EBS, 14, MSiNat, true, 165, "1.5", 1000, 3000), false);
  const int iso = Add(MakeCalc(TCrSecKind::EBS, 14, M28Si, false, 165, "1.5", 1000, 3000), false);
  const int oxygen = Add(MakeCalc(TCrSecKind::EBS, 8, M16O, false, 165, "1.5", 1000, 3000), false);
  const int fixedOff =
      Add(MakeCalc(TCrSecKind::EBS, 14, M29Si, false, 165, "1.5", 1000, 3000), false, true);
  L.SelectMorvantis(14, theta, false);
  EXPECT_EQ(Flags(nat), (TFlags{true, false}));
  EXPECT_EQ(Flags(iso), (TFlags{false, false}));
  EXPECT_EQ(Flags(oxygen), (TFlags{false, false}));
  EXPECT_EQ(Flags(fixedOff), (TFlags{false, true}));
  L.SelectMorvantis(theta, false);
  EXPECT_EQ(Flags(oxygen), (TFlags{true, false}));
  EXPECT_EQ(Flags(iso), (TFlags{false, false}));
  // Forced, the user's choice is overruled and fixed.
  L.SelectMorvantis(14, theta, true);
  EXPECT_EQ(Flags(nat), (TFlags{true, true}));
  EXPECT_EQ(Flags(iso), (TFlags{false, true}));
  EXPECT_EQ(Flags(fixedOff), (TFlags{false, true}));
}

TEST_F(Selection, UpdateMorvantisMovesTheChoiceToTheNewAngle) {
  const int at165 =
      Add(MakeCalc(TCrSecKind::EBS, 14, M28Si, false, 165, "1.5", 1000, 3000), true, false);
  const int old170 =
      Add(MakeCalc(TCrSecKind::EBS, 14, M28Si, false, 170, "1.2", 1000, 3000), false, true);
  const int new170 =
      Add(MakeCalc(TCrSecKind::EBS, 14, M28Si, false, 170, "1.5", 1000, 3000), false, true);
  const int lonely =
      Add(MakeCalc(TCrSecKind::EBS, 8, M16O, false, 165, "1.5", 1000, 3000), true, true);
  const int plain = Add(MakeSet(TCrSecKind::EBS, 14, M28Si, 1000, 3000, "plain.r33"), true, false);
  // An older version chosen at the new angle is no set to move.
  const int olderHere =
      Add(MakeCalc(TCrSecKind::ERDNonRutherford, 14, M28Si, false, 170, "1.0", 1000, 3000), true,
          false);
  const int newerHere =
      Add(MakeCalc(TCrSecKind::ERDNonRutherford, 14, M28Si, false, 170, "2.0", 1000, 3000), false,
          false);
  L.UpdateMorvantis(170 * kDeg);
  EXPECT_EQ(Flags(olderHere), (TFlags{true, false}));
  EXPECT_EQ(Flags(newerHere), (TFlags{false, false}));
  EXPECT_EQ(Flags(at165), (TFlags{false, true}));
  EXPECT_EQ(Flags(new170), (TFlags{true, false}));  // takes over the old set's flag
  EXPECT_EQ(Flags(old170), (TFlags{false, true}));
  EXPECT_EQ(Flags(lonely), (TFlags{true, true}));  // nothing at the new angle: stays
  EXPECT_EQ(Flags(plain), (TFlags{true, false}));
  // At its own angle a chosen set stays.
  L.UpdateMorvantis(170 * kDeg);
  EXPECT_EQ(Flags(new170), (TFlags{true, false}));
}

TEST_F(Selection, UnselectingCalculatorData) {
  const int isoEbs = Add(MakeCalc(TCrSecKind::EBS, 14, M28Si, false, 165, "1.5", 1, 2));
  const int natEbs = Add(MakeCalc(TCrSecKind::EBS, 14, MSiNat, true, 150, "1.5", 1, 2));
  const int isoErd =
      Add(MakeCalc(TCrSecKind::ERDNonRutherford, 14, M28Si, false, 30, "1.5", 1, 2), true, true);
  const int oxygen = Add(MakeCalc(TCrSecKind::EBS, 8, M16O, false, 165, "1.5", 1, 2));
  const int plain = Add(MakeSet(TCrSecKind::EBS, 14, M28Si, 1, 2, "plain.r33"));

  L.UnselectMorvantisIsotopes(14, TCrSecKind::EBS, false);
  EXPECT_EQ(AllFlags(),
            (std::vector<TFlags>{
                {false, false}, {true, false}, {true, true}, {true, false}, {true, false}}));
  L.UnselectMorvantisAllIsotopes(14, TCrSecKind::EBS, true);
  EXPECT_EQ(Flags(natEbs), (TFlags{false, true}));
  L.UnselectMorvantis(14, false);
  EXPECT_EQ(Flags(isoErd), (TFlags{true, true}));  // fixed by the user
  L.UnselectMorvantis(14, true);
  EXPECT_EQ(Flags(isoErd), (TFlags{false, true}));
  EXPECT_EQ(Flags(oxygen), (TFlags{true, false}));
  L.UnselectMorvantisAll(false);
  EXPECT_EQ(Flags(oxygen), (TFlags{false, false}));
  EXPECT_EQ(Flags(plain), (TFlags{true, false}));
  EXPECT_EQ(Flags(isoEbs), (TFlags{false, true}));  // fixed by the forced call
}

}  // namespace
