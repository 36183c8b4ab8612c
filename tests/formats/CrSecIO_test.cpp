// Reactions available for a target: Rutherford entries by the kinematics,
// tabulated entries from the cross-section lists, kept choices, and the
// renaming of old Rutherford reaction names.

#include "formats/CrSecIO.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "formats/CrSecListIO.h"
#include "physics/transport/Target.h"
#include "simulation/Setup.h"
#include "tests/formats/CrSecTestSupport.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using zorvik::test::TCrSecFolderTest;

// Factor pi/180. Angles go to MakeListOfCrSecs and TSetup in radians, so 165 * Deg passes about
// 2.88.
constexpr double Deg = 0.017453292519943295;

// Holds both the inputs of MakeListOfCrSecs and its result. List lives through a whole test, so a
// second Make works on the entries of the first one; a test that wants a fresh result calls
// List.Reset() in between.
class AvailableReactions : public TCrSecFolderTest {
 protected:
  void SetUp() override {
    TCrSecFolderTest::SetUp();
    // The base SetUp has to run before this, since it sets Path and the element table for the list
    // build. The lists are then built from these four copies, so a file added here can add
    // "offered" entries to the expectations below.
    for (const char* name :
         {"C12aa_165.r33", "Al27pp_170.r33", "natSi_pp_165.r33", "C12pg_PIGE.r33"})
      Copy(name, name);
    ASSERT_TRUE(WriteCrSecList(TSimulationMode::Particles));
    ASSERT_TRUE(WriteCrSecList(TSimulationMode::GammaLines));
  }

  static void SetProjectile(TElement& P, const char* Name, int Z, double M) {
    P.Name = Name;
    P.Z = Z;
    P.M = M;
  }
  void SetTarget(std::initializer_list<TZandM> Isotopes) {
    NumIsotopes = 0;
    // Slots are filled from 1, and NumIsotopes says how many count. A shorter target leaves old
    // isotopes behind in the higher slots, which must then be ignored.
    for (const TZandM& iso : Isotopes) Target[++NumIsotopes] = iso;
  }
  // Does not reset List first: the tests on kept choices depend on entries surviving from one call
  // to the next.
  void Make(double Theta, bool Isotopes = true, TSimulationMode Mode = TSimulationMode::Particles) {
    MakeListOfCrSecs(Projectile, Target, NumIsotopes, Theta, Isotopes, Mode, List);
  }
  // "Typ ZAA A chosen" per entry, in list order.
  std::vector<std::string> Entries() const {
    std::vector<std::string> entries;
    // CrSecData and Choose share one index that runs from 1 to NumberOfCrSecs.
    for (int k = 1; k <= List.NumberOfCrSecs; ++k) {
      const TCrSecData& d = *List.CrSecData[k];
      // The first number is the kind: 0 and 5 are the two Rutherford scattering solutions, 1 is
      // the recoil, 2 tabulated EBS data and 7 gamma data. The mass is rounded, so 27.9769265
      // prints as 28.
      entries.push_back(std::to_string(ModeNumber(d.Typ)) + " " + std::to_string(d.ZAA) + " " +
                        std::to_string(static_cast<int>(std::nearbyint(d.MAA))) +
                        (List.Choose[k] ? " chosen" : " offered"));
    }
    return entries;
  }

  TElement Projectile;
  TZandMList Target;
  int NumIsotopes = 0;
  TListOfCrSecs List;
};

TEST_F(AvailableReactions, KinematicsDecideTheRutherfordEntries) {
  const double mSi = 27.9769265;
  // A projectile heavier than the target nucleus cannot be scattered beyond arcsin(M2/M1). Below
  // that angle two energies belong to the same angle, hence kinds 0 and 5 together; at the limit
  // itself neither is expected.
  const double limitSiOnC = std::asin(12.0 / mSi);  // 25.4 degrees
  struct TCase {
    const char* Name;
    int Z1;
    double M1, Theta;
    std::vector<std::string> Expected;
  } cases[] = {
      // Backscattering from hydrogen is impossible (arcsin 0.25 = 14.5 deg),
      // recoils are not emitted backwards.
      {"4He at 165 deg", 2, 4.0026032, 165 * Deg, {"0 6 12 chosen", "2 6 12 offered"}},
      {"4He at 30 deg",
       2,
       4.0026032,
       30 * Deg,
       {"0 6 12 chosen", "1 6 12 chosen", "1 1 1 chosen", "2 6 12 offered"}},
      {"28Si below the limit angle",
       14,
       mSi,
       limitSiOnC - 0.01,
       {"0 6 12 chosen", "5 6 12 chosen", "1 6 12 chosen", "1 1 1 chosen"}},
      {"28Si at the limit angle", 14, mSi, limitSiOnC, {"1 6 12 chosen", "1 1 1 chosen"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Entries that stay keep their choices, so without the reset one case could influence the
    // next.
    List.Reset();
    SetProjectile(Projectile, c.Z1 == 2 ? "He" : "Si", c.Z1, c.M1);
    SetTarget({{6, 12.0}, {1, 1.0078250}});
    Make(c.Theta);
    // The tabulated 12C entry is expected for 4He at 165 and at 30 degrees alike: the angle does
    // not filter it, the projectile does, as 28Si gets none.
    EXPECT_THAT(Entries(), ElementsAreArray(c.Expected));
  }
}

// The isotopes come from the target's layers, the angle from the setup, the
// isotope switch from the calculation settings.
TEST_F(AvailableReactions, FromTheModelObjects) {
  TTarget target(ttTarget);
  TLayer layer;
  for (const auto& [Z, M] : {std::pair{6, 12}, std::pair{1, 1}}) {
    TElement e(Z, true);
    e.SetToIsotope(M);
    e.c = 0.5;
    layer.AddElement(&e);
  }
  layer.D = 100;
  ASSERT_TRUE(target.AddLayer(&layer));
  TSetup setup;
  TCalc calc;
  SetProjectile(Projectile, "He", 2, 4.0026032);
  setup.SetTheta(165 * Deg);
  calc.Isotopes = true;
  MakeListOfCrSecs(Projectile, target, setup, calc, TSimulationMode::Particles, List);
  EXPECT_THAT(Entries(), ElementsAre("0 6 12 chosen", "2 6 12 offered"));
  setup.SetTheta(30 * Deg);
  // With isotopes off the tabulated 12C entry disappears, while the Rutherford entries are the
  // same as for 30 degrees above.
  calc.Isotopes = false;
  List.Reset();
  MakeListOfCrSecs(Projectile, target, setup, calc, TSimulationMode::Particles, List);
  EXPECT_THAT(Entries(), ElementsAre("0 6 12 chosen", "1 6 12 chosen", "1 1 1 chosen"));
}

TEST_F(AvailableReactions, NamesOfTheRutherfordEntries) {
  SetProjectile(Projectile, "He", 2, 4.0026032);
  SetTarget({{6, 12.0}, {1, 1.0078250}});
  Make(30 * Deg);
  ASSERT_EQ(List.NumberOfCrSecs, 4);
  EXPECT_EQ(List.CrSecData[1]->Reaction, "RBS 12C(4He,4He)12C Rutherford cross section");
  EXPECT_EQ(List.CrSecData[3]->Reaction, "ERD 1H(4He,1H)4He Rutherford cross section");
  EXPECT_EQ(List.CrSecData[4]->FileName, "C12aa_165.r33");
  // A list item carries names, charges, masses and the energy range but no points, so a count of 3
  // shows that the R33 file itself was opened.
  EXPECT_EQ(List.CrSecData[4]->NumPoints, 3);  // data points were read

  List.Reset();
  SetProjectile(Projectile, "Si", 14, 27.9769265);
  // 20 degrees lies below the 25.4 degree limit, so entry 2 is the low energy solution. Isotopes
  // off also removes the mass numbers from the name.
  Make(20 * Deg, false);
  EXPECT_EQ(List.CrSecData[2]->Reaction,
            "RBS C(Si,Si)C Rutherford cross section (low energy solution)");
}

TEST_F(AvailableReactions, ModesAndTheIsotopeSetting) {
  SetProjectile(Projectile, "He", 2, 4.0026032);
  SetTarget({{6, 12.0}, {1, 1.0078250}});
  Make(165 * Deg, false);
  EXPECT_THAT(Entries(), ElementsAre("0 6 12 chosen"));

  // Gamma emission: no Rutherford entries, data from the PIGE list.
  List.Reset();
  SetProjectile(Projectile, "H", 1, 1.0078250);
  Make(165 * Deg, true, TSimulationMode::GammaLines);
  EXPECT_THAT(Entries(), ElementsAre("7 6 12 offered"));
}

TEST_F(AvailableReactions, EntriesThatStayKeepTheirChoices) {
  SetProjectile(Projectile, "He", 2, 4.0026032);
  SetTarget({{6, 12.0}, {1, 1.0078250}});
  Make(30 * Deg);
  List.UnselectRBSRutherford(6, 12.0);
  // Index 4 follows from the order at 30 degrees: scattering, two recoils, then the table. At 165
  // degrees the entry moves to place 2 and has to take its flag along.
  List.Choose[4] = true;  // the tabulated 12C data
  List.UserSelected[4] = true;
  Make(165 * Deg);  // the recoil entries go
  EXPECT_THAT(Entries(), ElementsAre("0 6 12 offered", "2 6 12 chosen"));

  // Another projectile removes every 4He entry, the chosen tabulated one too.
  SetProjectile(Projectile, "H", 1, 1.0078250);
  Make(165 * Deg);
  EXPECT_THAT(Entries(), ElementsAre("0 6 12 chosen"));
  // Entries() does not print the projectile, so a left-over 4He entry would look the same; ZA
  // shows that this one belongs to hydrogen.
  EXPECT_EQ(List.CrSecData[1]->ZA, 1);

  // Another target: the aluminium data appear, the carbon entries go.
  SetTarget({{13, 26.9815384}});
  Make(170 * Deg);
  EXPECT_THAT(Entries(), ElementsAre("0 13 27 chosen", "2 13 27 offered"));
}

TEST_F(AvailableReactions, NaturalDataServeEveryIsotopeOnce) {
  SetProjectile(Projectile, "H", 1, 1.0078250);
  SetTarget({{14, 27.9769265}, {14, 28.9764947}, {14, 29.9737702}});
  Make(165 * Deg);
  EXPECT_THAT(Entries(),
              ElementsAre("0 14 28 chosen", "0 14 29 chosen", "0 14 30 chosen", "2 14 28 offered"));
  // One file for natural silicon matches all three isotopes but is listed once, under mass 28.
  EXPECT_TRUE(List.CrSecData[4]->AllIsotopes);
}

TEST_F(AvailableReactions, UnknownProjectileOrMissingListChangeNothing) {
  SetProjectile(Projectile, "He", 2, 4.0026032);
  SetTarget({{6, 12.0}});
  Make(165 * Deg);
  const std::vector<std::string> before = Entries();
  const struct {
    const char* Name;
    int Z;
    double M;
  } unusable[] = {{"XX", 2, 4.0}, {"", 2, 4.0}, {"He", -1, 4.0}, {"He", 2, 0.0}};
  for (const auto& p : unusable) {
    SetProjectile(Projectile, p.Name, p.Z, p.M);
    // The target changes as well, so that a call which did go ahead would give aluminium entries
    // and be noticed.
    SetTarget({{13, 26.9815384}});
    Make(165 * Deg);
    EXPECT_THAT(Entries(), ElementsAreArray(before)) << p.Name << " " << p.Z << " " << p.M;
  }

  std::filesystem::remove(Folder.Path() / "CRSEC.LST");
  SetProjectile(Projectile, "He", 2, 4.0026032);
  SetTarget({{6, 12.0}});
  List.Reset();
  Make(165 * Deg);
  // Rutherford entries need no list file, and its absence is not reported as a message.
  EXPECT_THAT(Entries(), ElementsAre("0 6 12 chosen"));
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

TEST(OldRutherfordNames, BlanksLeaveTheReaction) {
  struct TCase {
    const char* Old;
    const char* New;
  } cases[] = {
      {"RBS  12C (4He,4He) 12C  Rutherford cross section",
       "RBS 12C(4He,4He)12C Rutherford cross section"},
      {"ERD  1H (4He,1H) 4He  Rutherford cross section",
       "ERD 1H(4He,1H)4He Rutherford cross section"},
      {"RBS 12C(4He,4He)12C Rutherford cross section",
       "RBS 12C(4He,4He)12C Rutherford cross section"},
      {"27Al(p,p0)27Al   Theta: 170", "27Al(p,p0)27Al   Theta: 170"},
      {"RBS Rutherford", "RBS Rutherford"},
  };
  // Only the blanks around the formula go. A name in the new form, a tabulated reaction with its
  // triple blank and a name without a formula come back unchanged.
  for (const TCase& c : cases) EXPECT_EQ(OldName2NewName(c.Old), c.New) << c.Old;
}

}  // namespace
