// The calculators without widgets: the line layout, the elastic kinematics
// of every isotope against hand calculations, the reactions read from the
// cross-section index with their product energies, and the screened
// Rutherford cross-sections against the laboratory formulas.

#include "gui/dialogs/CalculatorLogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Utf8.h"
#include "gui/dialogs/CrossSectionCalc.h"
#include "gui/dialogs/KinematicsLogic.h"
#include "physics/nuclear/Isotope.h"
#include "physics/nuclear/Universal.h"
#include "tests/gui/dialogs/CalculatorTestSupport.h"

namespace {

using namespace zorvik::gui;
using namespace zorvik::test;

// N must not be negative: the cast would turn it into an enormous length.
std::string Blanks(int N) { return std::string(static_cast<std::size_t>(N), ' '); }

// --- Line text --------------------------------------------------------------

TEST(CalculatorLineText, NamePaddedAndValueCentredByHalfItsLength) {
  // The expected texts follow one rule. The name is padded to five code points, two values are
  // joined by three blanks, and R is half the length of that value text, rounded half to even.
  // Then 17 - R blanks stand before the values, and none once R reaches 17. For "1135.048" R is 4,
  // which leaves 13 blanks; for "3407.160   1133.470" the 19 characters give 9.5, rounded to 10,
  // which leaves 7.
  const struct {
    const char* label;
    const char* name;
    std::string t1, t2, expected;
  } cases[] = {
      // "²⁸Si" is four code points (eight bytes): one blank pads it.
      {"superscript name", "\u00B2\u2078Si", "1135.048", "",
       "\u00B2\u2078Si " + Blanks(13) + "1135.048"},
      {"name of five", "Si   ", "12.5", "", "Si   " + Blanks(15) + "12.5"},
      {"name beyond five is kept whole", "ABCDEFG", "1", "", "ABCDEFG" + Blanks(17) + "1"},
      // Half of 7 and of 9 rounds to the even 4, half of 11 to 6.
      {"R 3.5 gives 4", "H", "1234567", "", "H    " + Blanks(13) + "1234567"},
      {"R 4.5 gives 4", "H", "123456789", "", "H    " + Blanks(13) + "123456789"},
      {"R 5.5 gives 6", "H", "12345678901", "", "H    " + Blanks(11) + "12345678901"},
      {"two values three blanks apart", "\u00B9\u00B2C", "3407.160", "1133.470",
       "\u00B9\u00B2C  " + Blanks(7) + "3407.160   1133.470"},
      {"R 16 keeps one blank", "C", std::string(32, '7'), "",
       "C    " + Blanks(1) + std::string(32, '7')},
      {"R 16.5 rounds to 16", "C", std::string(33, '7'), "",
       "C    " + Blanks(1) + std::string(33, '7')},
      {"R 17 gives none", "C", std::string(34, '7'), "", "C    " + std::string(34, '7')},
      {"R 18 of two values gives none", "C", std::string(16, '7'), std::string(16, '8'),
       "C    " + std::string(16, '7') + "   " + std::string(16, '8')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CalculatorLineText(c.name, c.t1, c.t2), c.expected) << c.label;
  }
}

TEST(CalculatorLineText, SuperscriptNameCountsAsCodePoints) {
  const std::string line = CalculatorLineText("\u00B2\u2078Si", "1135.048");
  // Counted in bytes the line would be 29 long, because the two superscripts take two and three
  // bytes; counted in code points it is 26.
  EXPECT_EQ(Utf8Length(line), 5u + 13u + 8u);
}

// --- Elastic kinematics -----------------------------------------------------

class KinematicsLogicTest : public CalculatorEnvironment {
 protected:
  // He-4 of the element table, as the "⁴He" item loads it.
  void SetUp() override {
    CalculatorEnvironment::SetUp();
    // Preset overwrites the projectile with the one of the program's model, so the He-4 item has
    // to be loaded after it.
    Logic.Preset();
    Logic.LoadIncidentItem(iiHelium4);
  }
  TKinematikLogic Logic;
};

TEST_F(KinematicsLogicTest, PresetCopiesTheModelAndWritesNothing) {
  TheProjectile.GetAtomData(6, true);
  // Setting the mass by hand makes the exact comparison below independent of the mass the element
  // table loads for carbon.
  TheProjectile.M = MC12;
  TheSetup.E0 = 1234.5;
  TheSetup.SetTheta(150.0 * Deg);
  TheCalc.Isotopes = false;
  // SetUp has already called Preset once; this second call has to pick up the values changed since
  // then.
  Logic.Preset();
  EXPECT_EQ(Logic.Projectile.Z, 6);
  EXPECT_EQ(Logic.Projectile.M, MC12);
  EXPECT_EQ(Logic.E0, 1234.5);
  // The angle went through SetTheta, so a last-digit difference is allowed here, while the other
  // values must match exactly.
  EXPECT_DOUBLE_EQ(Logic.Theta, 150.0 * Deg);
  EXPECT_FALSE(Logic.Isotopes);
  // From here only the calculator's own copies change, and the model must still hold the carbon
  // projectile and 1234.5 keV.
  Logic.LoadOtherParticle("Si");
  Logic.E0 = 10.0;
  EXPECT_EQ(TheProjectile.Z, 6);
  EXPECT_EQ(TheProjectile.M, MC12);
  EXPECT_EQ(TheSetup.E0, 1234.5);
}

TEST_F(KinematicsLogicTest, ScatterAndRecoilLinesAgainstConservationLaws) {
  // A projectile heavier than the target nucleus scatters only up to asin(M2/M1), with two
  // solutions below that angle and none above. For He on H the limit is about 14.6 degrees, hence
  // the pair at 14 and 15; for He on D it is about 30 degrees, for Si on C-12 about 25.4. A
  // lighter projectile has one solution at any angle. The recoil depends only on the angle being
  // below 90 degrees, so Si on C at 30 has a recoil without a scattered particle.
  const struct {
    const char* name;
    const char* projectile;  // "" for the He-4 item
    const char* target;
    double theta;  // degrees
    bool isotopes;
    int line;
    double m2;      // mass of the line's nucleus
    int solutions;  // expected number of scattering solutions
    bool recoil;    // a recoil energy exists
  } cases[] = {
      {"He on Si at 165", "", "Si", 165.0, true, 1, MSi28, 1, false},
      {"He on H at 15", "", "H", 15.0, true, 1, MH1, 0, true},
      {"He on H at 14", "", "H", 14.0, true, 1, MH1, 2, true},
      {"He on D at 15", "", "H", 15.0, true, 2, MH2, 2, true},
      {"Si on C at 20", "Si", "C", 20.0, true, 1, MC12, 2, true},
      {"Si on C-13 at 20", "Si", "C", 20.0, true, 2, MC13, 2, true},
      {"Si on C at 30", "Si", "C", 30.0, true, 1, MC12, 0, true},
      {"He on O at 100", "", "O", 100.0, true, 1, MO16, 1, false},
      {"He on O at 45", "", "O", 45.0, true, 1, MO16, 1, true},
  };
  for (const auto& c : cases) {
    // Helium is loaded anew for each case, because an earlier one may have left silicon as the
    // projectile.
    Logic.LoadIncidentItem(iiHelium4);
    if (*c.projectile) Logic.LoadOtherParticle(c.projectile);
    Logic.SetIsotopes(c.isotopes);
    Logic.SetTargetName(c.target);
    Logic.E0 = 2000.0;
    Logic.Theta = c.theta * Deg;
    const double M1 = Logic.Projectile.M;
    // Both solutions are computed for every case, but a value enters the expected text only where
    // the table says that solution exists.
    const double E1 = ElasticEnergy(M1, c.m2, 2000.0, c.theta * Deg, true);
    const double E2 = ElasticEnergy(M1, c.m2, 2000.0, c.theta * Deg, false);
    // These defaults are the text for no solution: the message stands in place of the first value
    // and the second stays empty.
    std::string T1 = "Not possible", T2;
    if (c.solutions >= 1) {
      ASSERT_GT(E1, 0.0) << c.name;
      T1 = FloatToStrX(3, E1);
    }
    if (c.solutions == 2) {
      ASSERT_GT(E2, 0.0) << c.name;
      T2 = FloatToStrX(3, E2);
    }
    const std::string name = Logic.TargetElement.IsotopeDisplayName(c.line, true);
    EXPECT_EQ(Logic.ScatterLine(c.line), CalculatorLineText(name, T1, T2)) << c.name;
    // Head-on momentum transfer along the recoil direction:
    // E_r = 4 M1 M2 cos^2(phi) / (M1 + M2)^2 E0.
    const double Er =
        4.0 * M1 * c.m2 * std::pow(std::cos(c.theta * Deg), 2) / std::pow(M1 + c.m2, 2) * 2000.0;
    // The calculator uses the one angle Theta for the recoil as well. He on O at 45 degrees gives
    // a factor of about 0.320, so the line shows about 640 keV.
    EXPECT_EQ(Logic.RecoilLine(c.line),
              CalculatorLineText(name, c.recoil ? FloatToStrX(3, Er) : "Not possible"))
        << c.name;
  }
}

TEST_F(KinematicsLogicTest, HeliumOnSiliconGivesTheTextbookFactor) {
  Logic.SetTargetName("Si");
  Logic.E0 = 2000.0;
  Logic.Theta = 165.0 * Deg;
  ASSERT_EQ(Logic.TargetElement.NumIsotopes, 3);
  // By hand: the mass ratio 4.0026 / 27.9769 is 0.1431, and ((-0.1382 + 0.9993) / 1.1431)^2 =
  // 0.5675, which times 2000 keV gives the 1135.048 keV of the line below.
  EXPECT_NEAR(Logic.Factors(1).K1, 0.5675, 5e-5);
  // Helium is lighter than silicon, so there is no second solution, and its factor is exactly 0
  // rather than a small number.
  EXPECT_EQ(Logic.Factors(1).K2, 0.0);
  EXPECT_EQ(Logic.ScatterLine(1), "\u00B2\u2078Si " + Blanks(13) + "1135.048");
  EXPECT_EQ(Logic.ScatterLines().size(), 3u);
  EXPECT_EQ(Logic.RecoilLines().size(), 3u);
}

TEST_F(KinematicsLogicTest, WithoutIsotopesTheElementHasOneMeanMassLine) {
  Logic.SetIsotopes(false);
  Logic.SetTargetName("Si");
  Logic.E0 = 2000.0;
  Logic.Theta = 165.0 * Deg;
  ASSERT_EQ(Logic.ScatterLines().size(), 1u);
  // The reference uses the element's mean mass from the table instead of the Si-28 mass. The
  // energy still has eight characters, so 13 blanks precede it as in the isotope case.
  const double E = ElasticEnergy(MHe4, Table.ElementM(14), 2000.0, 165.0 * Deg, true);
  EXPECT_EQ(Logic.ScatterLine(1), "Si   " + Blanks(13) + FloatToStrX(3, E));
  // Back on: the element is reloaded with its isotopes.
  Logic.SetIsotopes(true);
  EXPECT_EQ(Logic.ScatterLines().size(), 3u);
}

TEST_F(KinematicsLogicTest, UnknownTargetGivesNoLines) {
  Logic.SetTargetName("Qq");
  // An unknown symbol does not fail: it leaves the placeholder element "XX", for which both line
  // lists are empty.
  EXPECT_EQ(Logic.TargetElement.Name, "XX");
  EXPECT_TRUE(Logic.ScatterLines().empty());
  EXPECT_TRUE(Logic.RecoilLines().empty());
}

// --- Incident particle ------------------------------------------------------

TEST_F(KinematicsLogicTest, IncidentItemsLoadTheirIsotopeAndAreFoundByMass) {
  const struct {
    int item;
    int z;
    double m;
  } items[] = {{iiNeutron, 0, 1.0086649},
               {iiHydrogen, 1, MH1},
               {iiDeuteron, 1, MH2},
               {iiHelium3, 2, 3.0160293},
               {iiHelium4, 2, MHe4}};
  for (const auto& i : items) {
    Logic.LoadIncidentItem(i.item);
    EXPECT_EQ(Logic.Projectile.Z, i.z) << i.item;
    EXPECT_EQ(Logic.Projectile.M, i.m) << i.item;
    // Passing -1 as the current item shows that the answer comes from the particle itself and not
    // from the item handed in.
    EXPECT_EQ(IncidentItemOf(Logic.Projectile, -1, false), i.item) << i.item;
  }
  // The loop ended with the He-4 item, so this is the symbol of the last particle loaded.
  EXPECT_EQ(Logic.OtherParticleText(), "He");
  Logic.LoadIncidentItem(iiNeutron);
  EXPECT_EQ(Logic.OtherParticleText(), "n");
  // "Other" keeps the particle.
  Logic.LoadOtherParticle("c");
  Logic.LoadIncidentItem(iiOther);
  // The lower-case "c" was accepted as carbon, and the "other" item has left it in place.
  EXPECT_EQ(Logic.Projectile.Z, 6);
  EXPECT_EQ(Logic.Projectile.M, MC12);
  // Carbon matches none of the five listed particles, so the answer is "other" even though helium
  // is passed as the current item.
  EXPECT_EQ(IncidentItemOf(Logic.Projectile, iiHelium4, false), iiOther);
  // A mass-1 particle of another Z: the kinematics calculator keeps the
  // item, the cross-section calculator takes "H".
  Logic.Projectile.Z = 3;
  Logic.Projectile.M = 1.0;
  // The last argument decides this case: with false the item passed in comes back, with true the
  // mass alone is enough for hydrogen, although Z is 3.
  EXPECT_EQ(IncidentItemOf(Logic.Projectile, iiDeuteron, false), iiDeuteron);
  EXPECT_EQ(IncidentItemOf(Logic.Projectile, iiDeuteron, true), iiHydrogen);
}

TEST_F(KinematicsLogicTest, MassListSelectsTheParticlesMassNumber) {
  Logic.LoadOtherParticle("Si");
  EXPECT_EQ(Logic.Projectile.M, MSi28);
  // The start value is one that no check below expects, so a call that left it unset would be
  // noticed.
  int selected = -2;
  EXPECT_EQ(Logic.MassList(false, selected), (std::vector<std::string>{"28", "29", "30"}));
  EXPECT_EQ(selected, 0);
  // The index counts from 0, so 2 picks the last entry, Si-30.
  Logic.ChooseMass(2);
  EXPECT_EQ(Logic.Projectile.M, 29.9737702);
  EXPECT_EQ(Logic.MassList(true, selected), (std::vector<std::string>{"28", "29", "30"}));
  // The mass 29.9737702 is matched to the entry "30" by its mass number, and reading the list
  // leaves the particle's exact mass as it was.
  EXPECT_EQ(selected, 2);
  EXPECT_EQ(Logic.Projectile.M, 29.9737702);
  Logic.ChooseMass(7);  // outside the list: kept
  EXPECT_EQ(Logic.Projectile.M, 29.9737702);
  Logic.LoadOtherParticle("Zz");
  EXPECT_TRUE(Logic.MassList(false, selected).empty());
  // An empty list has nothing to select, which is reported as -1 and not as 0.
  EXPECT_EQ(selected, -1);
  EXPECT_EQ(Logic.OtherParticleText(), "XX");
}

// --- Reactions of the index -------------------------------------------------

class ReactionListTest : public KinematicsLogicTest {
 protected:
  void SetUp() override {
    // The parent fixture loads He-4, so the deuteron has to be loaded after it.
    KinematicsLogicTest::SetUp();
    Logic.LoadIncidentItem(iiDeuteron);
    Logic.E0 = 1000.0;
    Logic.Theta = 150.0 * Deg;
    // The residual's mass keeps the mass sum, for which the two-body
    // kinematics with Q is exact.
    NewReaction(Dp, "O16dp.r33", "16O(d,p)17O", 8, MO16, 1, MH2, 1, MH1, 8, MO16 + MH2 - MH1,
                1917.0);
    // The same reaction as Dp from another file, with a Q-value 0.3 keV higher: such a repeat must
    // not produce a second entry.
    NewReaction(DpAgain, "Other\\O16dp_b.r33", "16O(d,p0)17O", 8, MO16, 1, MH2, 1, MH1, 8,
                MO16 + MH2 - MH1, 1917.3);
    // The target matches but the projectile is a proton, so this set must stay out of a deuteron
    // list.
    NewReaction(PAlpha, "O16pa.r33", "16O(p,a)13N", 8, MO16, 1, MH1, 2, MHe4, 7, 13.0057, -5218.0);
    // Projectile and target both match here; the set is elastic, and its absence from the list
    // shows that elastic sets are left out.
    NewReaction(DElastic, "O16dd.r33", "16O(d,d)16O", 8, MO16, 1, MH2, 1, MH2, 8, MO16, 0.0,
                TCrSecKind::EBS);
    NewReaction(OnCarbon, "C12dp.r33", "12C(d,p)13C", 6, MC12, 1, MH2, 1, MH1, 6, MC13, 2722.0);
    // With Q = -1000 keV and the fixture's beam of 1000 keV, E0 + Q is exactly 0.
    NewReaction(Threshold, "O16dn.r33", "16O(d,x)", 8, MO16, 1, MH2, 4, 9.0121821, 5, 9.0133288,
                -1000.0);
    NewReaction(EqualMasses, "O16dBe.r33", "16O(d,9Be)9B", 8, MO16, 1, MH2, 4, 9.0, 5, 9.0, -500.0);
    // The outgoing nucleus has mass of about 14.006 against 4.0026 for the residual, so here the
    // order of light and heavy is reversed.
    NewReaction(HeavyOut, "O16dN.r33", "16O(d,14N)4He", 8, MO16, 1, MH2, 7, MO16 + MH2 - MHe4, 2,
                MHe4, 3110.0);
  }
  TCrSecData Dp, DpAgain, PAlpha, DElastic, OnCarbon, Threshold, EqualMasses, HeavyOut;
};

TEST_F(ReactionListTest, ReactionsOfProjectileAndTargetOnceEach) {
  // Eight sets are written and four remain: PAlpha has another projectile, OnCarbon another
  // target, DElastic is elastic and DpAgain repeats Dp. Those kept stay in the order of the index.
  WriteIndex({&PAlpha, &Dp, &DElastic, &OnCarbon, &DpAgain, &Threshold, &EqualMasses, &HeavyOut});
  Logic.SetTargetName("O");
  EXPECT_TRUE(Logic.ReadReactionList());
  EXPECT_TRUE(Boxes.Boxes().empty());
  const TListOfCrSecs& list = Logic.ReactData;
  ASSERT_EQ(list.NumberOfCrSecs, 4);
  // CrSecData and Choose are counted from 1, so entry 1 is the first set kept.
  EXPECT_EQ(list.CrSecData[1]->FileName, "O16dp.r33");
  EXPECT_EQ(list.CrSecData[2]->FileName, "O16dn.r33");
  EXPECT_EQ(list.CrSecData[3]->FileName, "O16dBe.r33");
  EXPECT_EQ(list.CrSecData[4]->FileName, "O16dN.r33");
  for (int i = 1; i <= list.NumberOfCrSecs; ++i) {
    EXPECT_EQ(list.CrSecData[i]->EMin, 0.001);
    EXPECT_EQ(list.CrSecData[i]->EMax, 100000.0);
    EXPECT_TRUE(list.Choose[i]);
  }

  // 16O(d,p)17O at 1000 keV and 150 degrees.
  const double ELight = TwoBodyEnergy(MH2, 1000.0, MH1, MO16 + MH2 - MH1, 1917.0, 150.0 * Deg);
  // Swapping the two product masses gives the energy of the other product. Both are asked for at
  // 150 degrees, so they are not partners of one event and need not add up to E0 + Q = 2917 keV.
  const double EHeavy = TwoBodyEnergy(MH2, 1000.0, MO16 + MH2 - MH1, MH1, 1917.0, 150.0 * Deg);
  const TProductEnergies E = ReactionProductEnergies(*list.CrSecData[1], 1000.0, 150.0 * Deg);
  EXPECT_NEAR(E.Light, ELight, 1e-9 * ELight);
  EXPECT_NEAR(E.Heavy, EHeavy, 1e-9 * EHeavy);
  const TReactionTexts dp = Logic.Reaction(1);
  EXPECT_EQ(dp.Light, "Energy of \u00B9H (keV): " + FloatToStrX(3, ELight));
  EXPECT_EQ(dp.Heavy, "Energy of \u00B9\u2077O (keV): " + FloatToStrX(3, EHeavy));
  EXPECT_EQ(dp.Q, "Q-value (keV): 1917.000");

  // E0 + Q at 0: both products without energy.
  Logic.E0 = 1000.0 + 5e-7;
  // The sum E0 + Q is now 5e-7 keV instead of exactly 0, so a sum this close to 0 has to give the
  // same result, shown as 0.000.
  const TReactionTexts threshold = Logic.Reaction(2);
  EXPECT_EQ(threshold.Heavy, "Energy of \u2079B (keV): 0.000");
  EXPECT_EQ(threshold.Light, "Energy of \u2079Be (keV): 0.000");
  EXPECT_EQ(threshold.Q, "Q-value (keV): -1000.000");
  // The energy is put back because the expected He-4 energy further down is computed for 1000 keV.
  Logic.E0 = 1000.0;

  // Equal masses: the outgoing particle is the light product.
  const TReactionTexts equal = Logic.Reaction(3);
  // A search that may only match at position 0 is a test of the beginning: it fixes which nucleus
  // the line names and leaves its energy open.
  EXPECT_EQ(equal.Light.rfind("Energy of \u2079Be (keV): ", 0), 0u) << equal.Light;
  EXPECT_EQ(equal.Heavy.rfind("Energy of \u2079B (keV): ", 0), 0u) << equal.Heavy;
  // The outgoing particle heavier than the residual is the heavy product.
  const TReactionTexts heavy = Logic.Reaction(4);
  EXPECT_EQ(heavy.Light.rfind("Energy of \u2074He (keV): ", 0), 0u) << heavy.Light;
  EXPECT_EQ(heavy.Heavy.rfind("Energy of \u00B9\u2074N (keV): ", 0), 0u) << heavy.Heavy;
  EXPECT_EQ(heavy.Light, "Energy of \u2074He (keV): " +
                             FloatToStrX(3, TwoBodyEnergy(MH2, 1000.0, MHe4, MO16 + MH2 - MHe4,
                                                          3110.0, 150.0 * Deg)));

  // No reaction.
  const TReactionTexts none = Logic.Reaction(0);
  // Entries count from 1, so 0 means that none is chosen; 5 lies beyond the four listed. Both give
  // dashes instead of numbers.
  EXPECT_EQ(none.Heavy, "Energy of heavy product (keV): -");
  EXPECT_EQ(none.Light, "Energy of light product (keV): -");
  EXPECT_EQ(none.Q, "Q-value (keV): -");
  EXPECT_EQ(Logic.Reaction(5).Q, "Q-value (keV): -");
}

TEST_F(ReactionListTest, OnlyTheCalculatorsProjectileAndTarget) {
  WriteIndex({&PAlpha, &Dp, &OnCarbon});
  Logic.SetTargetName("C");
  Logic.ReadReactionList();
  ASSERT_EQ(Logic.ReactData.NumberOfCrSecs, 1);
  EXPECT_EQ(Logic.ReactData.CrSecData[1]->FileName, "C12dp.r33");
  // Protons: the (p,a) reaction only.
  Logic.LoadIncidentItem(iiHydrogen);
  Logic.SetTargetName("O");
  Logic.ReadReactionList();
  // A new read replaces the list: the count is 1 again and not 2, although the carbon reaction was
  // there before.
  ASSERT_EQ(Logic.ReactData.NumberOfCrSecs, 1);
  EXPECT_EQ(Logic.ReactData.CrSecData[1]->FileName, "O16pa.r33");
  // Helium: none.
  Logic.LoadIncidentItem(iiHelium4);
  Logic.ReadReactionList();
  EXPECT_EQ(Logic.ReactData.NumberOfCrSecs, 0);
}

TEST_F(ReactionListTest, NothingIsReadWhileTheListIsBuilt) {
  WriteIndex({&Dp});
  Logic.SetTargetName("O");
  Logic.ReadReactionList();
  ASSERT_EQ(Logic.ReactData.NumberOfCrSecs, 1);
  CreatingListOfCrossSections = true;
  // While the global flag is set the read counts as successful and shows no message, but it
  // empties the list instead of keeping the entry read before.
  EXPECT_TRUE(Logic.ReadReactionList());
  EXPECT_EQ(Logic.ReactData.NumberOfCrSecs, 0);
  EXPECT_TRUE(Boxes.Boxes().empty());
}

TEST_F(ReactionListTest, UnreadableIndexIsReportedAndKeepsWhatWasRead) {
  Logic.SetTargetName("O");
  // Missing.
  EXPECT_FALSE(Logic.ReadReactionList());
  EXPECT_EQ(Logic.ReactData.NumberOfCrSecs, 0);
  ASSERT_EQ(Boxes.Boxes().size(), 1u);
  EXPECT_EQ(Boxes.Boxes()[0].Title, "Unable to read file");
  EXPECT_EQ(Boxes.Boxes()[0].Text, "Unable to read file \"" + IndexFileName() + "\".");
  // The recorded boxes add up, so they are cleared to let the next check see only its own message.
  Boxes.Clear();
  // A damaged item after a good one.
  WriteIndex({&Dp});
  {
    // Appending keeps the good item in front of the damaged one, and binary mode writes the line
    // ends exactly as given. The word "zero" stands where a number is expected.
    std::ofstream out(IndexFileName(), std::ios::binary | std::ios::app);
    out << "O16dx.r33\r\n16O(d,x)\r\nsource\r\n4 2 zero\r\n8 1 1 8\r\n";
  }
  EXPECT_FALSE(Logic.ReadReactionList());
  // The read returns false, yet the item read before the damage stays in the list.
  ASSERT_EQ(Logic.ReactData.NumberOfCrSecs, 1);
  EXPECT_EQ(Logic.ReactData.CrSecData[1]->FileName, "O16dp.r33");
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"Unable to read file \"" + IndexFileName() + "\"."}));
  // The unknown element matches nothing: the index is not read at all.
  Boxes.Clear();
  Logic.SetTargetName("");
  // The damaged index is still on disk, so success without a message shows that it was not opened.
  EXPECT_TRUE(Logic.ReadReactionList());
  EXPECT_TRUE(Boxes.Boxes().empty());
}

// --- Rutherford cross-sections ----------------------------------------------

// (e^2/4)^2 of the program in mb keV^2, and (e^2)^2 of its recoil formula.
constexpr double E2Over4Squared = 1295936.1854910904;
// Sixteen times the constant above is about 2.0735e7, some 2 parts in 10000 more. The comparison
// below allows only 1 part in a million, so each formula needs its own constant.
constexpr double E2SquaredRecoil = 2.0731e7;

// Laboratory Rutherford cross-section of backscattering, mb/sr: the plus
// sign the first, the minus sign the second kinematic solution.
double LabRutherford(int Z1, double M1, int Z2, double M2, double E, double Theta, bool Plus) {
  // M1 sin(Theta) must stay below M2, otherwise the root is not a number or the division by w
  // fails; Theta itself must not be 0.
  const double x = M1 / M2 * std::sin(Theta);
  const double w = std::sqrt(1.0 - x * x);
  // For a very heavy target w goes to 1, and with the plus sign the angular factor becomes the
  // familiar 1/sin^4(Theta/2).
  const double k = std::cos(Theta) + (Plus ? w : -w);
  return Z1 * Z1 * Z2 * Z2 * E2Over4Squared / (E * E) * 4.0 * k * k /
         (std::pow(std::sin(Theta), 4) * w);
}

// Laboratory Rutherford cross-section of the recoil emitted at Phi, mb/sr.
double LabRecoil(int Z1, double M1, int Z2, double M2, double E, double Phi) {
  // Phi must be below 90 degrees, where the cosine reaches 0. For H struck by 2000 keV He at 30
  // degrees the formula gives about 197 mb/sr.
  return std::pow(Z1 * Z2 * (M1 + M2) / (2.0 * M2 * E), 2) * E2SquaredRecoil /
         std::pow(std::cos(Phi), 3);
}

class CrossSecLogicTest : public CalculatorEnvironment {
 protected:
  void SetUp() override {
    CalculatorEnvironment::SetUp();
    Logic.Preset();
    Logic.LoadIncidentItem(iiHelium4);
  }
  TCrossSecLogic Logic;
};

TEST_F(CrossSecLogicTest, UnscreenedValuesAreTheLaboratoryFormulas) {
  const struct {
    const char* name;
    // The kind selects both the function under test and the reference formula; for kind 2 the
    // angle is that of the recoil.
    int kind;  // 0 first, 1 second solution, 2 recoil
    int Z1;
    double M1;
    int Z2;
    double M2;
    double E, theta;
  } cases[] = {
      {"He on Au at 165", 0, 2, 4.0026, 79, 196.966569, 2000.0, 165.0},
      {"He on Si at 165", 0, 2, 4.0026, 14, 27.9769, 2000.0, 165.0},
      {"He on Si at 20", 0, 2, 4.0026, 14, 27.9769, 3000.0, 20.0},
      {"Si on C at 20, first", 0, 14, 27.9769, 6, 12.0, 10000.0, 20.0},
      {"Si on C at 20, second", 1, 14, 27.9769, 6, 12.0, 10000.0, 20.0},
      {"recoil of H from He at 30", 2, 2, 4.0026, 1, 1.00783, 2000.0, 30.0},
  };
  for (const auto& c : cases) {
    const double theta = c.theta * Deg;
    double value = 0.0, expected = 0.0;
    switch (c.kind) {
      case 0:
        value = RBSRutherford(c.Z1, c.M1, c.Z2, c.M2, c.E, theta);
        expected = LabRutherford(c.Z1, c.M1, c.Z2, c.M2, c.E, theta, true);
        break;
      case 1:
        value = RBSRutherford2(c.Z1, c.M1, c.Z2, c.M2, c.E, theta);
        expected = LabRutherford(c.Z1, c.M1, c.Z2, c.M2, c.E, theta, false);
        break;
      default:
        value = ERDRutherford(c.Z1, c.M1, c.Z2, c.M2, c.E, theta);
        expected = LabRecoil(c.Z1, c.M1, c.Z2, c.M2, c.E, theta);
    }
    // The tolerance is relative, because the values span several orders of magnitude.
    EXPECT_NEAR(value, expected, 1e-6 * expected) << c.name;
  }
  // By hand, He on Au at 165 degrees, 2 MeV: (2 * 79 * 1.44 MeV fm / 8 MeV)^2 = 8.088 b
  // over sin^4(82.5 degrees) = 0.9662 of the centre-of-mass angle, almost the lab one.
  EXPECT_NEAR(RBSRutherford(2, 4.0026, 79, 196.966569, 2000.0, 165.0 * Deg), 8.37e3, 0.02e3);
}

TEST_F(CrossSecLogicTest, OutsideTheWindowAndTheKinematicsNothing) {
  EXPECT_EQ(RBSRutherford(2, 4.0026, 14, 27.9769, 1.1e6, 165.0 * Deg), 0.0);
  EXPECT_EQ(RBSRutherford2(14, 27.9769, 6, 12.0, 1.1e6, 20.0 * Deg), 0.0);
  EXPECT_EQ(ERDRutherford(2, 4.0026, 1, 1.00783, 1.1e6, 30.0 * Deg), 0.0);
  // 1.0e6 keV still gives a value and 1.1e6 keV none, so the upper end of the window lies between
  // them or at the lower one.
  EXPECT_GT(RBSRutherford(2, 4.0026, 14, 27.9769, 1.0e6, 165.0 * Deg), 0.0);
  // No second solution of a lighter projectile; none beyond the limit angle.
  EXPECT_EQ(RBSRutherford2(2, 4.0026, 14, 27.9769, 2000.0, 165.0 * Deg), 0.0);
  // Si on C has its limit at about 25.4 degrees, so at 30 there is no solution and the function
  // returns 0 instead of an invalid number.
  EXPECT_EQ(RBSRutherford(14, 27.9769, 6, 12.0, 10000.0, 30.0 * Deg), 0.0);
  EXPECT_EQ(ERDRutherford(2, 4.0026, 1, 1.00783, 2000.0, 100.0 * Deg), 0.0);
}

TEST_F(CrossSecLogicTest, ScreeningModelOfTheCalculationIsPassedUnchanged) {
  // The reference must be taken before the loop, which changes the screening model that
  // RBSRutherford reads from the shared settings.
  const double none = RBSRutherford(2, 4.0026, 79, 196.966569, 500.0, 165.0 * Deg);
  for (TScreeningModel model : {TScreeningModel::Andersen, TScreeningModel::LEcuyer}) {
    TheCalc.ScreeningModel = model;
    TIsotope gold(79, 196.966569);
    TCrSecData set(0, false);
    set.SetRBSRutherford(2, 4.0026, 79, 196.966569, TCrSecKind::RBS);
    gold.NumCrSecs = 1;
    gold.CrSecData[1] = &set;
    // The function takes no model as argument, so an exact match with the isotope's own CrossSec
    // shows that it used the model set in the shared settings.
    const double screened = RBSRutherford(2, 4.0026, 79, 196.966569, 500.0, 165.0 * Deg);
    EXPECT_EQ(screened, gold.CrossSec(500.0, 165.0 * Deg, 1, model)) << ModeNumber(model);
    // The electrons weaken the repulsion between the nuclei, so the screened value has to be the
    // smaller one.
    EXPECT_LT(screened, none) << ModeNumber(model);
  }
}

TEST_F(CrossSecLogicTest, UniversalEMaxIsTheTablesValue) {
  EXPECT_EQ(zorvik::gui::UniversalEMax(2, 4.0026, 14, 27.9769), 0.0);  // no table
  // A table of 17 reduced energies, each of constant ratio over 81 angles.
  std::filesystem::create_directories(Data.Path() / "Universal");
  const std::string name = Data.Dir() + "Universal/Universal_CS.dat";
  {
    // The inner block closes the file, so that all of it is on disk before the table is read.
    std::ofstream out(name, std::ios::binary);
    for (int k = 1; k <= 17; ++k) {
      // The energies rise by a constant factor of 10^0.375, from 0.01 at k = 1 to 10000 at k = 17.
      out << 0.01 * std::pow(10.0, 0.375 * (k - 1)) << "\n";
      // The angles run from 0.05 to 176.05 degrees in steps of 2.2, each followed by the same
      // ratio 0.5.
      for (int j = 1; j <= 81; ++j) out << 0.05 + (j - 1) * 2.2 << " " << 0.5 << "\n";
    }
  }
  UniversalInitialization();
  // A second table read directly from the same file serves as the reference for the one loaded by
  // the initialization.
  const TUniversal table(name);
  const double EMax = zorvik::gui::UniversalEMax(2, 4.0026, 14, 27.9769);
  EXPECT_GT(EMax, 0.0);
  EXPECT_EQ(EMax, table.EMax(2, 4.0026, 14, 27.9769));
  EXPECT_EQ(zorvik::gui::UniversalEMax(14, 27.9769, 6, 12.0), table.EMax(14, 27.9769, 6, 12.0));
  // Unloads the table again, so that later tests in the same process do not find it.
  UniversalFinalization();
}

TEST_F(CrossSecLogicTest, LinesShowValuesInfiniteAndNotPossible) {
  Logic.SetIsotopes(true);
  Logic.SetTargetName("Si");
  Logic.E0 = 2000.0;
  // Without a second value the text is that of a single result or a message.
  const auto line = [&](const std::string& T1, const std::string& T2 = {}) {
    return CalculatorLineText("\u00B2\u2078Si", T1, T2);
  };
  Logic.Theta = 165.0 * Deg;
  EXPECT_EQ(Logic.ScatterLine(1),
            line(FloatToStrX(2, LabRutherford(2, MHe4, 14, MSi28, 2000.0, 165.0 * Deg, true))));
  EXPECT_EQ(Logic.RecoilLine(1), line("Not possible"));
  // 0.005 degrees: infinite scattering, a finite recoil.
  Logic.Theta = 0.005 * Deg;
  EXPECT_EQ(Logic.ScatterLine(1), line("Infinite"));
  // The cosine is almost 1 at this angle, so the recoil formula stays finite where the scattering
  // formula grows without limit.
  EXPECT_EQ(Logic.RecoilLine(1),
            line(FloatToStrX(2, LabRecoil(2, MHe4, 14, MSi28, 2000.0, 0.005 * Deg))));
  // Exactly 90 degrees: no recoil; just below the recoil factor's limit but
  // above pi/2 less a millionth: infinite.
  Logic.Theta = 90.0 * Deg;
  EXPECT_EQ(Logic.RecoilLine(1), line("Not possible"));
  Logic.Theta = 1.5707949;
  EXPECT_EQ(Logic.RecoilLine(1), line("Infinite"));

  // Si on C: both solutions below the limit angle, none above it.
  Logic.LoadOtherParticle("Si");
  // With silicon on carbon the projectile is the heavier partner, which is what brings in a second
  // solution and a limit angle of about 25.4 degrees.
  Logic.SetTargetName("C");
  Logic.E0 = 10000.0;
  Logic.Theta = 20.0 * Deg;
  const auto carbon = [&](const std::string& T1, const std::string& T2 = {}) {
    return CalculatorLineText("\u00B9\u00B2C", T1, T2);
  };
  // The solution with the plus sign comes first in the line and the one with the minus sign
  // second.
  EXPECT_EQ(Logic.ScatterLine(1),
            carbon(FloatToStrX(2, LabRutherford(14, MSi28, 6, MC12, 10000.0, 20.0 * Deg, true)),
                   FloatToStrX(2, LabRutherford(14, MSi28, 6, MC12, 10000.0, 20.0 * Deg, false))));
  Logic.Theta = 30.0 * Deg;
  EXPECT_EQ(Logic.ScatterLine(1), carbon("Not possible"));
  // Without isotopes: one line of the mean mass.
  Logic.SetIsotopes(false);
  ASSERT_EQ(Logic.ScatterLines().size(), 1u);
  // The line starts with the bare symbol; an isotope line would begin with the superscript mass
  // number.
  EXPECT_EQ(Logic.ScatterLine(1).rfind("C   ", 0), 0u);
}

}  // namespace
