// The list of loaded cross-sections: capacity, adding and deleting with the
// choice flags, reaction comparisons, coverage and overlap of energy windows,
// queries over the chosen sets and the report section.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "core/StringUtils.h"
#include "physics/nuclear/CrossSec.h"

namespace {

// Exercises the list of cross-sections on small synthetic sets of 4He on a few targets. MakeSet
// describes one set, Add puts a copy of it into the list together with its two flags, and the test
// then queries or changes the list by position. Positions start at 1, and Choose and UserSelected
// run parallel to CrSecData, so an index in an expectation follows the order of adding until
// something is deleted. Each test builds its own lists; the only global state touched is the
// decimal separator, which OverlapMessage sets before and after its checks.
constexpr double M4He = 4.0026;
constexpr double M28Si = 27.977;
constexpr double M29Si = 28.976;

// 4He on (ZAA, MAA): scattering kinds detect 4He, recoil kinds the target.
std::unique_ptr<TCrSecData> MakeSet(TCrSecKind Typ, int ZAA, double MAA, double EMin, double EMax,
                                    const std::string& FileName = "") {
  auto s = std::make_unique<TCrSecData>(FileName.empty() ? 0 : 2, false);
  s->Typ = Typ;
  s->ZA = 2;
  s->MA = M4He;
  s->ZAA = ZAA;
  s->MAA = MAA;
  // For recoil kinds the target leaves as product B and 4He becomes BB: ERDNonRutherford on 28Si
  // gives ZB 14 and ZBB 2. Every other kind, NRA and PIGE included, gets 4He as B, so tests that
  // need another product overwrite ZB and MB afterwards.
  const bool recoil = Typ == TCrSecKind::ERD || Typ == TCrSecKind::ERDNonRutherford;
  s->ZB = recoil ? ZAA : 2;
  s->MB = recoil ? MAA : M4He;
  s->ZBB = recoil ? 2 : ZAA;
  s->MBB = recoil ? M4He : MAA;
  s->EMin = EMin;
  s->EMax = EMax;
  s->FileName = FileName;
  s->Reaction = FileName.empty() ? "" : "Reaction of " + FileName;
  s->Source = FileName.empty() ? "File: Internal" : "File: " + FileName;
  return s;
}

// The set passed in is destroyed once the call is over, so the list must hold its own copy. A
// failed ASSERT leaves only this helper, not the calling test, which then goes on with a shorter
// list.
void Add(TListOfCrSecs& L, std::unique_ptr<TCrSecData> S, bool Choose = true,
         bool UserSelected = false) {
  ASSERT_TRUE(L.ForcedAddCrSec(*S, Choose, UserSelected));
}

TEST(ListOfCrSecs, CapacityOf1000) {
  TListOfCrSecs list;
  // Even positions are chosen, so the last entry is chosen and the count of chosen sets is 500.
  for (int k = 1; k <= MaxCrSecs; ++k)
    Add(list, MakeSet(TCrSecKind::EBS, 14, M28Si, 1000, 2000, "set" + std::to_string(k) + ".r33"),
        k % 2 == 0);
  // No entry is called more.r33, so the refusals come from the full list and not from a duplicate.
  // This call passes true for UserSelected; the flag of entry 1000 staying false shows that a
  // refused set writes nothing into the last slot.
  EXPECT_FALSE(
      list.ForcedAddCrSec(*MakeSet(TCrSecKind::EBS, 14, M28Si, 1, 2, "more.r33"), true, true));
  EXPECT_FALSE(list.AddCrSec(*MakeSet(TCrSecKind::EBS, 14, M28Si, 1, 2, "more.r33"), true));
  list.AddRBSRutherford(2, M4He, 8, 15.995, TCrSecKind::RBS);
  EXPECT_EQ(list.NumberOfCrSecs, MaxCrSecs);
  EXPECT_EQ(list.CrSecData[MaxCrSecs]->FileName, "set1000.r33");
  EXPECT_TRUE(list.Choose[MaxCrSecs]);
  EXPECT_FALSE(list.UserSelected[MaxCrSecs]);
  EXPECT_EQ(list.NumberOfChoosenCrSecs(), MaxCrSecs / 2);
}

TEST(ListOfCrSecs, AddsOwnedCopies) {
  TListOfCrSecs list;
  auto s = MakeSet(TCrSecKind::EBS, 14, M28Si, 1000, 2000, "Si.r33");
  s->AddDataPoint(1000, 1.1, 0, 0, false);
  Add(list, std::move(s));
  // Same reaction and file name but another EMax: the energy window plays no part in the
  // comparison. The stored set keeps its EMax of 2000 and its data point.
  auto other = MakeSet(TCrSecKind::EBS, 14, M28Si, 1000, 2000, "Si.r33");
  other->EMax = 5000;
  EXPECT_FALSE(list.AddCrSec(*other, true));  // identical: not added again
  EXPECT_EQ(list.NumberOfCrSecs, 1);
  EXPECT_EQ(list.CrSecData[1]->EMax, 2000.0);
  EXPECT_EQ(list.CrSecData[1]->NumPoints, 1);
  EXPECT_EQ(list.CrSecData[1]->PDataPoint->Sigma[1], 1.1);

  TListOfCrSecs copy;
  copy.SetEqual(list);
  // Changing the original after SetEqual shows that the data points are copied too, not shared
  // between the lists.
  list.CrSecData[1]->PDataPoint->Sigma[1] = 7.0;
  EXPECT_EQ(copy.CrSecData[1]->PDataPoint->Sigma[1], 1.1);
  // Assigning a list to itself must not empty it before copying.
  copy.SetEqual(copy);
  EXPECT_EQ(copy.NumberOfCrSecs, 1);
}

TEST(ListOfCrSecs, IdenticalAddSetsChoiceUnlessUserSelected) {
  for (const bool userSelected : {false, true}) {
    TListOfCrSecs list;
    Add(list, MakeSet(TCrSecKind::EBS, 14, M28Si, 1000, 2000, "a.r33"));
    Add(list, MakeSet(TCrSecKind::EBS, 14, M29Si, 1000, 2000, "b.r33"));
    Add(list, MakeSet(TCrSecKind::EBS, 8, 15.995, 1000, 2000, "c.r33"), true, userSelected);
    // Matches entry 3 although the case of the name and the window differ. The call asks for
    // false: Choose[3] drops to false for an ordinary entry, but stays true when the user selected
    // it.
    EXPECT_FALSE(list.AddCrSec(*MakeSet(TCrSecKind::EBS, 8, 15.995, 1, 9, "C.R33"), false));
    EXPECT_EQ(list.NumberOfCrSecs, 3);
    EXPECT_EQ(list.Choose[3], userSelected) << userSelected;
    EXPECT_EQ(list.UserSelected[3], userSelected);
    EXPECT_TRUE(list.AddCrSec(*MakeSet(TCrSecKind::EBS, 8, 15.995, 1, 9, "d.r33"), false));
    EXPECT_FALSE(list.UserSelected[4]);  // a new entry is never user-selected
  }
}

TEST(ListOfCrSecs, DeletionShiftsSetsAndFlags) {
  TListOfCrSecs list;
  Add(list, MakeSet(TCrSecKind::EBS, 14, M28Si, 1000, 2000, "a.r33"), true, false);
  Add(list, MakeSet(TCrSecKind::EBS, 14, M29Si, 1000, 2000, "b.r33"), true, true);
  Add(list, MakeSet(TCrSecKind::EBS, 8, 15.995, 1000, 2000, "c.r33"), false, true);
  // Positions 0 and 4 lie outside 1 to 3 and are ignored.
  list.DeleteCrSec(0);
  list.DeleteCrSec(4);
  EXPECT_EQ(list.NumberOfCrSecs, 3);
  // The third set moves to position 2 and must bring its flags along: b.r33 had Choose true and
  // c.r33 has false, so a flag left behind would show. The vacated slot 3 becomes null.
  list.DeleteCrSec(2);
  ASSERT_EQ(list.NumberOfCrSecs, 2);
  EXPECT_EQ(list.CrSecData[2]->FileName, "c.r33");
  EXPECT_FALSE(list.Choose[2]);
  EXPECT_TRUE(list.UserSelected[2]);
  EXPECT_EQ(list.CrSecData[3], nullptr);
  list.Reset();
  EXPECT_EQ(list.NumberOfCrSecs, 0);
  EXPECT_EQ(list.CrSecData[1], nullptr);
}

TEST(ListOfCrSecs, UpdatesDeleteWhatNoLongerApplies) {
  // Appends four entries in fixed order: the dummy, 28Si, 29Si and a proton set on oxygen. The
  // counts below hold only if the list is empty beforehand.
  const auto fill = [](TListOfCrSecs& list) {
    list.AddDummy(2, M4He);
    Add(list, MakeSet(TCrSecKind::EBS, 14, M28Si, 1000, 2000, "a.r33"));
    Add(list, MakeSet(TCrSecKind::EBS, 14, M29Si, 1000, 2000, "b.r33"));
    auto proton = MakeSet(TCrSecKind::EBS, 8, 15.995, 1000, 2000, "c.r33");
    proton->ZA = proton->ZB = 1;
    proton->MA = proton->MB = 1.0078;
    Add(list, std::move(proton));
  };
  TListOfCrSecs list;
  fill(list);
  // A mass of 4.0 still matches 4.0026, so only the proton set goes.
  list.UpdateProjectile(2, 4.0);
  ASSERT_EQ(list.NumberOfCrSecs, 3);
  EXPECT_EQ(list.CrSecData[1]->ZAA, -1);  // the dummy stays
  EXPECT_EQ(list.CrSecData[3]->FileName, "b.r33");

  TZandMList isotopes;
  isotopes[1] = TZandM(14, 29.0);
  // The second argument is the number of valid entries. 28.976 matches 29.0, while 28Si goes and
  // so does the dummy, which UpdateProjectile had spared.
  list.UpdateIsotopes(isotopes, 1);
  ASSERT_EQ(list.NumberOfCrSecs, 1);
  EXPECT_EQ(list.CrSecData[1]->FileName, "b.r33");
  list.UpdateIsotopes(isotopes, 0);
  EXPECT_EQ(list.NumberOfCrSecs, 0);

  fill(list);
  TElementZList elements;
  elements[1] = 8;
  // Lies beyond the count of 1 passed below, so it must not be read: the silicon sets are deleted
  // although 14 stands in the array.
  elements[2] = 14;
  list.UpdateElements(elements, 1);
  ASSERT_EQ(list.NumberOfCrSecs, 1);
  EXPECT_EQ(list.CrSecData[1]->FileName, "c.r33");

  list.Reset();
  fill(list);
  // 28.2 matches 27.977 but not 28.976, so one silicon set remains for DeleteElement.
  list.DeleteIsotope(14, 28.2);
  EXPECT_EQ(list.NumberOfCrSecs, 3);
  list.DeleteElement(8);
  list.DeleteElement(14);
  ASSERT_EQ(list.NumberOfCrSecs, 1);
  EXPECT_EQ(list.CrSecData[1]->ZAA, -1);
}

TEST(ListOfCrSecs, IdenticalReactions) {
  struct Case {
    const char* what;
    TCrSecKind typ1, typ2;
    double maa2;
    bool all2;
    double q2;
    bool identical;
  } const cases[] = {
      {"Rutherford and tabulated backscattering", TCrSecKind::RBS, TCrSecKind::EBS, M28Si, false, 0,
       true},
      {"Rutherford and tabulated recoils", TCrSecKind::ERD, TCrSecKind::ERDNonRutherford, M28Si,
       false, 0, true},
      {"second solution only with itself", TCrSecKind::RBS, TCrSecKind::RBS2, M28Si, false, 0,
       false},
      {"second solution", TCrSecKind::RBS2, TCrSecKind::RBS2, M28Si, false, 0, true},
      {"backscattering and recoils", TCrSecKind::EBS, TCrSecKind::ERDNonRutherford, M28Si, false, 0,
       false},
      {"other isotope", TCrSecKind::EBS, TCrSecKind::EBS, M29Si, false, 0, false},
      {"other isotope, natural data", TCrSecKind::EBS, TCrSecKind::EBS, M29Si, true, 0, true},
      {"Q within 1 keV", TCrSecKind::NRA, TCrSecKind::NRA, M28Si, false, 1.0, true},
      {"Q beyond 1 keV", TCrSecKind::NRA, TCrSecKind::NRA, M28Si, false, 1.5, false},
  };
  for (const Case& c : cases) {
    TListOfCrSecs list;
    Add(list, MakeSet(c.typ1, 14, M28Si, 1000, 2000, "a.r33"));
    auto second = MakeSet(c.typ2, 14, c.maa2, 1000, 2000, "b.r33");
    second->AllIsotopes = c.all2;
    second->Q = c.q2;
    Add(list, std::move(second));
    EXPECT_EQ(list.IdenticalReaction(1, 2), c.identical) << c.what;
    // The answer must not depend on the order, which matters for natural data, where only the
    // second set carries AllIsotopes.
    EXPECT_EQ(list.IdenticalReaction(2, 1), c.identical) << c.what;
  }
  TListOfCrSecs list;
  EXPECT_FALSE(list.IdenticalReaction(0, 1));

  // The first of each group survives.
  Add(list, MakeSet(TCrSecKind::RBS, 14, M28Si, 0.001, 1e6));
  Add(list, MakeSet(TCrSecKind::EBS, 14, M28Si, 1500, 3000, "Si.r33"));
  Add(list, MakeSet(TCrSecKind::EBS, 14, M29Si, 1500, 3000, "Si29.r33"));
  // Has a file name, unlike the first set, yet is deleted with Si.r33: the reaction decides, not
  // the name. Si29.r33 stays because its isotope differs.
  Add(list, MakeSet(TCrSecKind::RBS, 14, M28Si, 0.001, 1e6, "again"));
  list.DeleteIdenticalReactions();
  ASSERT_EQ(list.NumberOfCrSecs, 2);
  EXPECT_EQ(list.CrSecData[1]->Typ, TCrSecKind::RBS);
  EXPECT_EQ(list.CrSecData[2]->FileName, "Si29.r33");
}

TEST(ListOfCrSecs, OverlapMessage) {
  // The expected message contains 1500.0 with a point, so the separator is fixed for this test.
  SetUserDecimalSeparator(".");
  TListOfCrSecs list;
  list.AddRBSRutherford(2, M4He, 14, M28Si, TCrSecKind::RBS);
  Add(list, MakeSet(TCrSecKind::EBS, 14, M28Si, 1500, 3000, "Si.r33"));
  // Shares the window of Si.r33 but has another target, hence the single message.
  Add(list, MakeSet(TCrSecKind::EBS, 8, 15.995, 1500, 3000, "O.r33"));
  std::vector<std::string> messages;
  EXPECT_TRUE(list.Overlap(&messages));
  EXPECT_TRUE(list.Overlap());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "File: Internal\r\nand\r\nReaction of Si.r33 File: Si.r33\r\n"
            "from 1500.0 to 3000.0 keV.");

  // With the tabulated silicon set no longer chosen, the Rutherford set has nothing left to
  // overlap with.
  list.Choose[2] = false;
  EXPECT_FALSE(list.Overlap());
  SetUserDecimalSeparator("");
}

TEST(ListOfCrSecs, OverlapRange) {
  struct Case {
    double min1, max1, min2, max2;
    bool overlap;
    double eMin, eMax;
  } const cases[] = {
      {1000, 2000, 2000, 3000, true, 2000, 2000}, {1000, 2000, 2000.5, 3000, false, 0, 0},
      {1000, 3000, 1500, 2000, true, 1500, 2000}, {1500, 2500, 1000, 2000, true, 1500, 2000},
      {2000.5, 3000, 1000, 2000, false, 0, 0},
  };
  // Windows that merely touch do overlap: 1000 to 2000 and 2000 to 3000 share the range 2000 to
  // 2000. A gap of 0.5 keV does not count, and both ends then come back as 0.
  for (const Case& c : cases) {
    TListOfCrSecs list;
    Add(list, MakeSet(TCrSecKind::EBS, 14, M28Si, c.min1, c.max1, "a.r33"));
    Add(list, MakeSet(TCrSecKind::EBS, 14, M28Si, c.min2, c.max2, "b.r33"));
    // Starting from -1 tells ends written as 0 from ends left untouched.
    double eMin = -1, eMax = -1;
    EXPECT_EQ(list.OverlapRange(1, 2, eMin, eMax), c.overlap) << c.min1 << " " << c.min2;
    EXPECT_EQ(eMin, c.eMin);
    EXPECT_EQ(eMax, c.eMax);
    list.Choose[1] = false;
    eMin = eMax = -1;
    EXPECT_FALSE(list.OverlapRange(1, 2, eMin, eMax));
    EXPECT_EQ(eMin, -1.0);  // untouched when not both chosen
    EXPECT_FALSE(list.OverlapRange(1, 3, eMin, eMax));
  }
}

TEST(ListOfCrSecs, CoverageBridgesGapsOfOneKeV) {
  using Test = bool (TListOfCrSecs::*)(int, double, double, double) const;
  // Member pointers let the same cases run through three queries, each with a kind of set it
  // accepts.
  struct Kind {
    TCrSecKind typ;
    Test covered;
  } const kinds[] = {{TCrSecKind::EBS, &TListOfCrSecs::IsScatteringChoosen},
                     {TCrSecKind::RBS2, &TListOfCrSecs::IsScattering2Choosen},
                     {TCrSecKind::ERDNonRutherford, &TListOfCrSecs::IsRecoilChoosen}};
  // The lower window ends at 2000, so the gaps are 0, 0.5, 1 and 2 keV; only the last is too wide
  // to bridge.
  struct Case {
    double upperStart;
    bool covered;
  } const cases[] = {{2000, true}, {2000.5, true}, {2001, true}, {2002, false}};
  for (const Kind& k : kinds)
    for (const Case& c : cases) {
      TListOfCrSecs list;
      // The upper window goes in first, so coverage must not rely on the list being sorted by
      // energy.
      Add(list, MakeSet(k.typ, 14, M28Si, c.upperStart, 3000, "b.r33"));
      Add(list, MakeSet(k.typ, 14, M28Si, 1000, 2000, "a.r33"));
      EXPECT_EQ((list.*k.covered)(14, 28.0, 1000, 3000), c.covered)
          << ModeNumber(k.typ) << " " << c.upperStart;
      EXPECT_FALSE((list.*k.covered)(14, 29.0, 1000, 3000));
      EXPECT_FALSE((list.*k.covered)(14, 28.0, 998, 3000)) << "below the lowest window";
      // Removes the lower window, 1000 to 2000; the upper one alone still covers 2100 to 3000.
      list.Choose[2] = false;
      EXPECT_FALSE((list.*k.covered)(14, 28.0, 1000, 3000));
      EXPECT_TRUE((list.*k.covered)(14, 28.0, 2100, 3000));
    }
  TListOfCrSecs empty;
  EXPECT_FALSE(empty.IsScatteringChoosen(14, 28, 1000, 3000));
  // An empty or reversed range needs no data, so even an empty list covers it.
  EXPECT_TRUE(empty.IsScatteringChoosen(14, 28, 3000, 3000));
  EXPECT_TRUE(empty.IsScatteringChoosen(14, 28, 3000, 1000));

  // Natural data cover every isotope of the element.
  TListOfCrSecs natural;
  auto s = MakeSet(TCrSecKind::EBS, 14, 28.0855, 1000, 3000, "natSi.r33");
  s->AllIsotopes = true;
  Add(natural, std::move(s));
  EXPECT_TRUE(natural.IsScatteringChoosen(14, M29Si, 1000, 3000));
  EXPECT_EQ(natural.ScatteringIndex(14, M29Si, 3000), 1);
  // The index lookup includes EMax itself but allows no 1 keV margin beyond it, unlike the
  // coverage queries.
  EXPECT_EQ(natural.ScatteringIndex(14, M29Si, 3000.1), -1);
  EXPECT_EQ(natural.RecoilIndex(14, M29Si, 2000), -1);
}

TEST(ListOfCrSecs, QueriesOverChosenSets) {
  TListOfCrSecs list;
  EXPECT_EQ(list.MaxOutgoingZ(), -1);
  EXPECT_EQ(list.NearestBreakEnergy(1000), 0.0);
  EXPECT_FALSE(list.NRAChoosen());

  auto nra = MakeSet(TCrSecKind::NRA, 6, 12.0, 1200, 2000, "C.r33");
  nra->ZB = 1;
  nra->MB = 1.0078;
  // Not chosen at first, so the queries must pass over it. Its lower end of 1200 would otherwise
  // be the break nearest to 1250.
  Add(list, std::move(nra), false);
  Add(list, MakeSet(TCrSecKind::ERDNonRutherford, 14, M28Si, 500, 1500, "Si.r33"));
  Add(list, MakeSet(TCrSecKind::EBS, 8, 15.995, 1000, 3000, "O.r33"));
  EXPECT_EQ(list.NumberOfChoosenCrSecs(), 2);
  EXPECT_FALSE(list.NRAChoosen());
  EXPECT_FALSE(list.RBSChoosen());
  EXPECT_TRUE(list.NonRBSChoosen());
  EXPECT_EQ(list.MaxOutgoingZ(), 14);  // the recoiling silicon
  EXPECT_TRUE(list.CrSecSeleced(14));
  EXPECT_FALSE(list.CrSecSeleced(6));
  EXPECT_TRUE(list.CrSecSeleced(14, 28.2));
  EXPECT_FALSE(list.CrSecSeleced(14, M29Si));
  // Ends in list order 500, 1500, 1000, 3000: of 1500 and 1000 (both 250
  // away from 1250) the first wins.
  EXPECT_EQ(list.NearestBreakEnergy(1250), 1500.0);
  EXPECT_EQ(list.NearestBreakEnergy(2600), 3000.0);

  list.Choose[1] = true;
  EXPECT_TRUE(list.NRAChoosen());
  EXPECT_TRUE(list.NRAChoosenLowerEnergy(1200.1));
  // The window must start strictly below the given energy: 1200 is not below 1200.
  EXPECT_FALSE(list.NRAChoosenLowerEnergy(1200));
  list.AddRBSRutherford(2, M4He, 8, 15.995, TCrSecKind::RBS);
  EXPECT_TRUE(list.RBSChoosen());
}

TEST(ListOfCrSecs, ListsOfParticles) {
  TListOfCrSecs list;
  list.AddRBSRutherford(2, M4He, 14, M28Si, TCrSecKind::RBS);
  list.AddERDRutherford(2, M4He, 1, 1.0078);
  auto pige = MakeSet(TCrSecKind::PIGE, 9, 18.998, 1000, 3000, "F.r33");
  pige->ZA = 1;
  pige->MA = 1.0078;
  pige->ZB = 0;
  pige->MB = 0;
  Add(list, std::move(pige));
  // Not chosen, so 29Si is missing from the target list below.
  Add(list, MakeSet(TCrSecKind::EBS, 14, M29Si, 1000, 3000, "Si29.r33"), false);

  int num = -1;
  TZandMList particles;
  // Projectiles and detected products are gathered in order of first appearance, without repeats:
  // 4He from the first set, 1H as the recoil of the second, then the photon, since the PIGE proton
  // is already there.
  list.MakeListOfProjectiles(num, particles);
  ASSERT_EQ(num, 3);  // 4He, 1H (recoil and PIGE projectile), the photon
  EXPECT_EQ(particles[1].Z, 2);
  EXPECT_EQ(particles[2].Z, 1);
  EXPECT_EQ(particles[3].Z, 0);
  EXPECT_EQ(particles[3].M, 0.0);

  TZandMList targets;
  list.MakeListOfTargetIsotopes(num, targets);
  ASSERT_EQ(num, 3);
  EXPECT_EQ(targets[1].Z, 14);
  EXPECT_EQ(targets[2].Z, 1);
  EXPECT_EQ(targets[3].Z, 9);
}

TEST(ListOfCrSecs, FindAndDuplicateFileNames) {
  TListOfCrSecs list;
  auto internal = MakeSet(TCrSecKind::RBS, 14, M28Si, 0.001, 1e6);
  internal->Reaction = "Rutherford 28Si";
  Add(list, std::move(internal));
  Add(list, MakeSet(TCrSecKind::EBS, 14, M28Si, 1000, 2000, "/data/Crsec/Si.R33"));
  Add(list, MakeSet(TCrSecKind::EBS, 8, 15.995, 1000, 2000, "O.r33"));
  Add(list, MakeSet(TCrSecKind::EBS, 14, M29Si, 1000, 2000, "/home/user/si.r33"));
  // Without a file name the reaction text is compared, and it must match in full.
  EXPECT_EQ(list.FindCrSec("", "Rutherford 28Si"), 1);
  EXPECT_EQ(list.FindCrSec("", "Rutherford"), -1);
  // Given a file name, the reaction text is ignored, and so are folder and case. Entries 2 and 4
  // both match, and the first wins.
  EXPECT_EQ(list.FindCrSec("si.r33", "anything"), 2);
  EXPECT_EQ(list.FindCrSec("/data/Crsec/Si.R33", ""), -1);  // only names without folder
  EXPECT_EQ(list.FindCrSec("N.r33", ""), -1);

  // The old content must be cleared. The two lists run in parallel, each position holding the full
  // paths of one pair with equal names.
  TFileNames first{"stale"}, second;
  list.DuplicateFileNames(first, second);
  EXPECT_EQ(first, TFileNames{"/data/Crsec/Si.R33"});
  EXPECT_EQ(second, TFileNames{"/home/user/si.r33"});
}

TEST(ListOfCrSecs, WriteFileReportsChosenSets) {
  TListOfCrSecs list;
  list.AddRBSRutherford(2, M4He, 14, M28Si, TCrSecKind::RBS);
  Add(list, MakeSet(TCrSecKind::EBS, 8, 15.995, 1500, 3000, "O.r33"), false);
  // The energies are printed with two decimals in a field of at least eight characters: 1500.25 is
  // padded, 12345.50 just fits and 1000000.00 runs over. The internal set prints no reaction line,
  // and the oxygen set, not chosen, is left out.
  Add(list, MakeSet(TCrSecKind::EBS, 14, M28Si, 1500.25, 12345.5, "Si.r33"));
  std::ostringstream out;
  list.WriteFile(out);
  EXPECT_EQ(out.str(),
            "Reactions in the spectrum\n"
            "\n"
            "File: Internal\n"
            "From Emin (keV):     0.00   To Emax (keV): 1000000.00\n"
            "Reaction of Si.r33\n"
            "File: Si.r33\n"
            "From Emin (keV):  1500.25   To Emax (keV): 12345.50\n");
}

}  // namespace
