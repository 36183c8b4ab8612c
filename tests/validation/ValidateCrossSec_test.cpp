// Checks of cross-section data sets and of the list of cross-sections:
// partners, Q-value, gamma energy and level by reaction type, the Coulomb
// barrier against the incident energy, the codes, the data points, and the
// selection, coverage and overlap of the list.

#include "validation/ValidateCrossSec.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "physics/nuclear/CrossSec.h"
#include "tests/validation/ValidationTestSupport.h"
#include "validation/Estimates.h"
#include "validation/Startup.h"

namespace {

// The tests build a cross-section data set, change one or two fields, run a static check of
// TValidateCrSecData or TValidateListOfCrSecs, and read the outcome from the shared item
// TValidate::WarningItem. Return value and warning level are separate results: a check may return
// true with a warning, or false with wlDisregard, so both are tested. The helpers Set and RBS
// supply consistent reaction partners, and the fixture supplies the element table and starts and
// ends the validation around each test. Angles go to the checks in radians, hence the factor from
// degrees.
constexpr double kDeg = std::numbers::pi / 180;

// Returns a reference, so each call shows the outcome of the latest check and nothing of the
// earlier ones.
const TWarningItem& Item() { return TValidate::WarningItem; }

// A data set of the given type and partners (target, incident, outgoing,
// residual), with its masses.
std::unique_ptr<TCrSecData> Set(TCrSecKind Typ, int ZAA, double MAA, int ZA, double MA, int ZB,
                                double MB, int ZBB, double MBB) {
  // The caller gets ownership. The tests keep the pointer in a variable ending in an underscore
  // and work with a reference to the object, so the pointer has to live as long as the reference.
  auto set = std::make_unique<TCrSecData>(2, false);
  TCrSecData& c = *set;
  // The same text for whatever partners are passed, since it appears in titles and messages while
  // the partners are held in the number fields. Tests that need another reaction text set it
  // afterwards.
  c.Reaction = "12C(p,p)12C";
  c.Typ = Typ;
  c.ZAA = ZAA;
  c.MAA = MAA;
  c.ZA = ZA;
  c.MA = MA;
  c.ZB = ZB;
  c.MB = MB;
  c.ZBB = ZBB;
  c.MBB = MBB;
  // A default energy range in keV. Tests of the range, the overlap and the coverage set their own.
  c.EMin = 0;
  c.EMax = 2000;
  return set;
}

// Protons scattered on carbon-12. Just the masses of the incident and the outgoing particle can be
// chosen, so that a test can make them differ slightly; by default they are equal and the set is
// consistent.
std::unique_ptr<TCrSecData> RBS(double MA = 1.0078, double MB = 1.0078) {
  return Set(TCrSecKind::RBS, 6, 12.0, 1, MA, 1, MB, 6, 12.0);
}

// The element table of the fixtures (Z 0..14); the barriers of the fit.
class ValidateCrossSec : public zorvik::test::ValidationPaths {
 protected:
  // The base class is set up first and the element table is read last. If reading fails,
  // ASSERT_TRUE in SetUp makes googletest skip the test body, so no test runs on an empty table;
  // TearDown is still called.
  void SetUp() override {
    ValidationPaths::SetUp();
    ValidationStartup();  // no barrier table: every barrier comes from the fit
    Boxes.Clear();
    // The global pointer does not own the table. It points into the fixture object and must not
    // outlive it.
    ListOfElements = &Table;
    ASSERT_TRUE(Table.ReadData(std::string(ZORVIK_FIXTURES_DIR) + "/r33/ATOMDATA.DAT"));
  }
  // Undoes SetUp in reverse order. The global pointer is cleared while Table still exists, as it
  // would otherwise point to a destroyed object once the fixture is gone.
  void TearDown() override {
    ListOfElements = nullptr;
    ValidationShutdown();
    ValidationPaths::TearDown();
  }

  TListOfElements Table;
};

// What counts as consistent depends on the reaction type: in RBS the particle that comes in also
// goes out, in ERD the target particle goes out, and in NRA and PIGE the partners may all differ.
TEST_F(ValidateCrossSec, MassesByReactionType) {
  // The masses 1.0078 and 1.0082 differ by 0.0004, which is about 0.0004 of the mass and so within
  // the tolerance.
  auto rbs_ = RBS(1.0078, 1.0082);  // equal within the relative 0.001
  TCrSecData& rbs = *rbs_;
  EXPECT_TRUE(TValidateCrSecData::IsValidMasses(rbs));
  EXPECT_EQ(Item().Title, "Cross-section data: 12C(p,p)12C: Masses");
  EXPECT_EQ(Item().Details, "All masses of the reaction are valid.");

  // The masses add up to 14.014 before and 14.011 after the reaction, close enough to pass. With
  // 2.2 for the outgoing particle the second sum becomes 15.203, and the check fails.
  auto nra_ = Set(TCrSecKind::NRA, 6, 12.000, 1, 2.014, 1, 1.008, 6, 13.003);
  TCrSecData& nra = *nra_;
  EXPECT_TRUE(TValidateCrSecData::IsValidMasses(nra));
  nra.MB = 2.2;
  EXPECT_FALSE(TValidateCrSecData::IsValidMasses(nra));
  EXPECT_EQ(Item().WarningLevel, wlError);
  EXPECT_EQ(Item().Details, "Masses of reaction are not valid for reaction type 'NRA'.");

  // Outgoing particle and target are both hydrogen, and residual and incident particle are both
  // helium, so the roles are exchanged compared with RBS.
  auto erd_ = Set(TCrSecKind::ERD, 1, 1.0078, 2, 4.0026, 1, 1.0078, 2, 4.0026);
  TCrSecData& erd = *erd_;
  EXPECT_TRUE(TValidateCrSecData::IsValidMasses(erd));
  EXPECT_TRUE(TValidateCrSecData::IsValidZeds(erd));

  // The outgoing partner is the gamma, with Z 0 and a mass that has to be zero. The tolerance must
  // be absolute here, because a relative one has no meaning around zero: 0.0005 passes and 0.002
  // fails.
  auto pige_ = Set(TCrSecKind::PIGE, 6, 12.0, 1, 1.0078, 0, 0.0005, 7, 13.0);
  TCrSecData& pige = *pige_;
  EXPECT_TRUE(TValidateCrSecData::IsValidMasses(pige));  // zero within the absolute 0.001
  pige.MB = 0.002;
  EXPECT_FALSE(TValidateCrSecData::IsValidMasses(pige));

  // A negative mass has its own message, which doesn't mention the reaction type, unlike the
  // message for masses that don't fit together.
  rbs.MAA = -1;
  EXPECT_FALSE(TValidateCrSecData::IsValidMasses(rbs));
  EXPECT_EQ(Item().Details,
            "At least one mass of reaction partners is not valid. All masses must be larger or "
            "equal than 0.0.");
  EXPECT_EQ(Item().Action, "Check the cross-section data file.");

  auto badZ_ = RBS();
  TCrSecData& badZ = *badZ_;
  // The target has Z 6, so a residual with Z 7 can't come from elastic scattering. The charges
  // would add up to 7 before and 8 after.
  badZ.ZBB = 7;
  EXPECT_FALSE(TValidateCrSecData::IsValidZeds(badZ));
  EXPECT_EQ(Item().Details, "Zeds of reaction are not valid for reaction type 'RBS'.");
}

// The same value can be an error for one type and without importance for another, so the checks
// are run on an RBS and a PIGE set side by side.
TEST_F(ValidateCrossSec, QGammaAndLevelByType) {
  auto rbs_ = RBS();
  TCrSecData& rbs = *rbs_;
  // Elastic scattering needs a Q-value of zero, with a small tolerance: 0.0005 keV passes and
  // 0.002 keV is an error.
  rbs.Q = 0.0005;
  EXPECT_TRUE(TValidateCrSecData::IsValidQ(rbs));
  EXPECT_EQ(Item().Details, "Q-value of 5.000E-04 keV is valid for reaction type 'RBS'.");
  rbs.Q = 0.002;
  EXPECT_FALSE(TValidateCrSecData::IsValidQ(rbs));
  EXPECT_EQ(Item().WarningLevel, wlError);

  auto pige_ = Set(TCrSecKind::PIGE, 6, 12.0, 1, 1.0078, 0, 0.0005, 7, 13.0);
  TCrSecData& pige = *pige_;
  // For PIGE the Q-value is not judged; the check returns true and marks the item with
  // wlDisregard.
  pige.Q = 1940;
  EXPECT_TRUE(TValidateCrSecData::IsValidQ(pige));
  EXPECT_EQ(Item().WarningLevel, wlDisregard);
  pige.n = -1;
  EXPECT_FALSE(TValidateCrSecData::IsValidn(pige));
  EXPECT_EQ(Item().WarningLevel, wlError);  // the level check applies to PIGE
  EXPECT_EQ(Item().Details, "Level of excited state of -1 is not valid for reaction type 'PIGE'.");

  // For PIGE -1 is accepted but 0 is an error, so a plain test for values above zero would not
  // reproduce this rule.
  pige.EGamma = -1;
  EXPECT_TRUE(TValidateCrSecData::IsValidEGamma(pige));
  pige.EGamma = 0;
  EXPECT_FALSE(TValidateCrSecData::IsValidEGamma(pige));
  EXPECT_EQ(Item().WarningLevel, wlError);
  // Returns false at level wlDisregard: a gamma energy does not belong to RBS, but it is not
  // reported as an error. A caller that acts on the return value alone would treat it more
  // severely than the level says.
  rbs.EGamma = 440;
  EXPECT_FALSE(TValidateCrSecData::IsValidEGamma(rbs));
  EXPECT_EQ(Item().WarningLevel, wlDisregard);
  EXPECT_EQ(Item().Details, "Gamma energy of 440.000 keV is not valid for reaction type 'RBS'.");
  // The level of -1 that was an error for PIGE above passes for RBS, because there it is
  // disregarded.
  rbs.n = -1;
  EXPECT_TRUE(TValidateCrSecData::IsValidn(rbs));
  EXPECT_EQ(Item().WarningLevel, wlDisregard);
}

// Without a known type there is no rule to test against. The five checks return false with
// wlDisregard and the same details, and differ in the title alone; the error itself is left to
// IsValidTyp.
TEST_F(ValidateCrossSec, UnknownTypeCannotBeValidated) {
  auto unknown_ = RBS();
  TCrSecData& unknown = *unknown_;
  unknown.Typ = TCrSecKind::Unknown;
  struct Case {
    // A plain function pointer is enough, because the checks are static and share this signature.
    bool (*Check)(const TCrSecData&);
    const char* Quantity;
  };
  for (const Case& c :
       std::vector<Case>{{TValidateCrSecData::IsValidMasses, "Masses"},
                         {TValidateCrSecData::IsValidZeds, "Zeds"},
                         {TValidateCrSecData::IsValidQ, "Q-value"},
                         {TValidateCrSecData::IsValidEGamma, "Gamma energy"},
                         {TValidateCrSecData::IsValidn, "Level of excited state"}}) {
    EXPECT_FALSE(c.Check(unknown)) << c.Quantity;
    EXPECT_EQ(Item().Title, std::string("Cross-section data: 12C(p,p)12C: ") + c.Quantity);
    EXPECT_EQ(Item().WarningLevel, wlDisregard);
    EXPECT_EQ(Item().Details,
              "Cross-section cannot be validated. The type of reaction is 'Unknown cross-section "
              "type'. This is not valid.");
    EXPECT_EQ(Item().Action, "");
  }
  EXPECT_FALSE(TValidateCrSecData::IsValidTyp(unknown));
  EXPECT_EQ(Item().WarningLevel, wlError);
  EXPECT_EQ(Item().Details, "Reaction type 'Unknown cross-section type' is not valid.");
  EXPECT_EQ(Item().Action, "Click Reactions and enter a valid 'Reaction type'.");
  EXPECT_EQ(Item().Link, "Reactions");
  EXPECT_TRUE(TValidateCrSecData::IsValidTyp(*RBS()));
  EXPECT_EQ(Item().Link, "");
}

// The check returns true throughout this test, even above the barrier, so the level alone carries
// the result: wlOk well below, wlHint close to it, wlWarning from the barrier on, and wlDisregard
// where the barrier isn't applied.
TEST_F(ValidateCrossSec, CoulombBarrierAgainstTheIncidentEnergy) {
  auto rbs_ = RBS();
  TCrSecData& rbs = *rbs_;
  // The bracket gives 0.696 - 0.152 = 0.544, so 544 keV; the mass factor 13.0078 / 12 raises this
  // to about 589.7 keV. The expected value is thus independent of the function under test.
  const double cb = (0.116 * 6 - 0.152) * 1000 * 13.0078 / 12;  // 589.7 keV by hand
  EXPECT_NEAR(cb, 589.7, 0.05);
  // 560 keV is about 95% of the barrier, inside the hint range.
  EXPECT_TRUE(TValidateCrSecData::IsValidCoulombBarrier(560, 165 * kDeg, rbs));
  EXPECT_EQ(Item().WarningLevel, wlHint);
  EXPECT_EQ(Item().Title, "Cross-section data: 12C(p,p)12C: Coulomb barrier");
  EXPECT_EQ(Item().Details,
            "Energy of incident particles is close to the Coulomb barrier of 590 keV. The "
            "Rutherford cross-section may be somewhat inaccurate at the incident energy, the "
            "deviation is assumed to be smaller than 4%. However, due to the limited accuracy of "
            "the theory the deviation can be larger in special cases.");
  EXPECT_EQ(Item().Action,
            "The use of a non-Rutherford cross-section should be considered. Click Reactions and "
            "select a suitable non-Rutherford scattering cross-section. A Morvantis cross-section "
            "is recommended, if available.");
  EXPECT_EQ(Item().Link, "Reactions");
  // The hint range includes its lower end: 0.9 times 589.7 is about 530.7 keV and still gives the
  // hint. At the barrier itself the level is already wlWarning, as the table below shows.
  EXPECT_TRUE(TValidateCrSecData::IsValidCoulombBarrier(0.9 * cb, 165 * kDeg, rbs));
  EXPECT_EQ(Item().WarningLevel, wlHint);
  // The partners swapped: carbon on hydrogen, barrier 24 136 keV.
  auto swapped_ = Set(TCrSecKind::RBS, 1, 1.0078, 6, 12.0, 6, 12.0, 1, 1.0078);
  // Guards the order of incident and target particle. 560 keV is far below 24 136 keV, hence wlOk;
  // a check that mixed up the partners would compare with 590 keV and give the hint.
  TCrSecData& swapped = *swapped_;
  EXPECT_NEAR(CoulombBarrier(6, 12.0, 1, 1.0078), 24136.5, 1);
  EXPECT_TRUE(TValidateCrSecData::IsValidCoulombBarrier(560, 165 * kDeg, swapped));
  EXPECT_EQ(Item().WarningLevel, wlOk);
  EXPECT_EQ(Item().Link, "");

  struct Case {
    double E0, ThetaDeg;
    TCrSecKind Typ;
    TWarningLevel Level;
  };
  // The partners stay proton and carbon, so the barrier is 590 keV in each row and 3000 keV lies
  // far above it. Type and angle then decide: EBS is fine, ERD and NRA are disregarded, and an
  // unknown type is warned about just like RBS.
  for (const Case& c : std::vector<Case>{{cb, 165, TCrSecKind::RBS, wlWarning},
                                         {3000, 149, TCrSecKind::RBS, wlDisregard},
                                         {3000, 165, TCrSecKind::ERD, wlDisregard},
                                         {3000, 165, TCrSecKind::EBS, wlOk},
                                         {3000, 165, TCrSecKind::NRA, wlDisregard},
                                         {3000, 165, TCrSecKind::Unknown, wlWarning}}) {
    auto set_ = RBS();
    TCrSecData& set = *set_;
    set.Typ = c.Typ;
    EXPECT_TRUE(TValidateCrSecData::IsValidCoulombBarrier(c.E0, c.ThetaDeg * kDeg, set));
    EXPECT_EQ(Item().WarningLevel, c.Level)
        << c.E0 << " " << c.ThetaDeg << " " << ModeNumber(c.Typ);
  }
  // Repeated because the loop has overwritten the item. This call is for the link that comes with
  // the warning.
  EXPECT_TRUE(TValidateCrSecData::IsValidCoulombBarrier(cb, 165 * kDeg, rbs));
  EXPECT_EQ(Item().Link, "Reactions");
  EXPECT_TRUE(TValidateCrSecData::IsValidCoulombBarrier(3000, 149 * kDeg, rbs));
  EXPECT_EQ(Item().Details,
            "Energy of Coulomb barrier is not known, because the scattering angle is smaller than "
            "150°. The used theory is only valid at larger angles.");
  // Type, angle and energy would lead to a warning for protons. The disregard therefore comes from
  // the incident particle with Z 3 and mass 8.0225.
  auto lithium8_ = Set(TCrSecKind::RBS, 6, 12.0, 3, 8.0225, 3, 8.0225, 6, 12.0);
  TCrSecData& lithium8 = *lithium8_;
  EXPECT_TRUE(TValidateCrSecData::IsValidCoulombBarrier(3000, 165 * kDeg, lithium8));
  EXPECT_EQ(Item().WarningLevel, wlDisregard);
}

// Each check looks at its own fields: the set keeps its bad DataTyp and CrSecDataTyp, yet
// IsValidAllIsotopes still passes.
TEST_F(ValidateCrossSec, CodesRangeAndPoints) {
  auto set_ = RBS();
  TCrSecData& set = *set_;
  EXPECT_TRUE(TValidateCrSecData::IsValidDataTyp(set));
  EXPECT_EQ(Item().Details, "Origin of data from 'R33 file' is valid.");
  set.DataTyp = 3;
  EXPECT_FALSE(TValidateCrSecData::IsValidDataTyp(set));
  set.CrSecDataTyp = 4;
  EXPECT_FALSE(TValidateCrSecData::IsValidCrSecDataTyp(set));
  EXPECT_EQ(Item().Details, "Type of data 'Unknown' is not valid.");
  EXPECT_TRUE(TValidateCrSecData::IsValidAllIsotopes(set));
  EXPECT_EQ(Item().Details,
            "Cross-section data are used only for the reaction 12C(p,p)12C. This is valid.");
  // Both energies are above zero, so it is the order of 100 and 50 alone that makes the range
  // fail, although the message states both rules.
  set.EMin = 100;
  set.EMax = 50;
  EXPECT_FALSE(TValidateCrSecData::IsValidEnergyRange(set));
  EXPECT_EQ(Item().Details,
            "Energy range of 100.000 to 50.000 keV is not valid. All energies must be larger or "
            "equal than zero, and the maximum energy must be larger or equal than the minimum "
            "energy.");

  TCrSecData points(2, false);
  points.Reaction = "28Si(p,p)28Si";
  // Storage is released first, so that the count of 3 set next has nothing behind it. The check
  // must notice this instead of reading points that don't exist.
  points.DestroyData();
  points.NumPoints = 3;  // without storage
  EXPECT_FALSE(TValidateCrSecData::IsValidDataPoints(points));
  EXPECT_EQ(Item().Details,
            "The number of cross-section data points is 3. Cross-section data points is not valid. "
            "The points do not exist.");
  // The count set by hand is taken back before real storage is made and points are added.
  points.NumPoints = 0;
  points.CreateData(true, false);
  points.AddDataPoint(1000, 1, 0, 0, false);
  EXPECT_TRUE(TValidateCrSecData::IsValidSortedDataPoints(points));
  EXPECT_EQ(Item().WarningLevel, wlDisregard);  // one point
  // Added after 1000 keV, the point at 900 keV breaks the rising order. The test depends on this
  // form of AddDataPoint not sorting; with one point there was no order to judge.
  points.AddDataPoint(900, 1, 0, 0, false);
  EXPECT_FALSE(TValidateCrSecData::IsValidSortedDataPoints(points));
  EXPECT_EQ(Item().WarningLevel, wlError);
  EXPECT_NE(Item().Details.find("Some or all data points are not sorted"), std::string::npos);
  // Built with 0 instead of 2 as first argument. For such a set the data points are disregarded,
  // so having none is no failure.
  TCrSecData internal(0, false);
  EXPECT_TRUE(TValidateCrSecData::IsValidDataPoints(internal));
  EXPECT_EQ(Item().WarningLevel, wlDisregard);
}

// These checks take plain counts and switches instead of a list, so no data sets are needed.
TEST_F(ValidateCrossSec, ListCounts) {
  EXPECT_FALSE(TValidateListOfCrSecs::IsValidReactionsChoosen(false));
  EXPECT_EQ(Item().Title, "List of cross-sections: Selected cross-sections");
  EXPECT_EQ(Item().Link, "Reactions");
  EXPECT_TRUE(TValidateListOfCrSecs::IsValidReactionsChoosen(true));
  EXPECT_EQ(Item().Action, "");
  EXPECT_FALSE(TValidateListOfCrSecs::IsValidNumberOfCrSecs(0));
  EXPECT_EQ(
      Item().Details,
      "Number of selectable cross-sections is 0. This is not valid. It must be larger than 0. "
      "Most probably the target contains no elements.");
  EXPECT_EQ(Item().Action,
            "Click Target > Target and add at least one 'Layer' with  at least one 'Element'.");
  EXPECT_EQ(Item().Link, "Target > Target");
  EXPECT_TRUE(TValidateListOfCrSecs::IsValidNumberOfChoosenCrSecs(2));
  EXPECT_EQ(Item().Details, "Number of selected cross-sections is 2. This is valid.");
  // The first argument tells whether dual scattering is selected, the second whether non-RBS
  // cross-sections are present. Only both together give the warning; with dual scattering off the
  // second has no effect and the check is disregarded.
  EXPECT_FALSE(TValidateListOfCrSecs::IsValidDualScatteringNonRBS(true, true));
  EXPECT_EQ(Item().WarningLevel, wlWarning);
  EXPECT_TRUE(TValidateListOfCrSecs::IsValidDualScatteringNonRBS(true, false));
  EXPECT_EQ(Item().WarningLevel, wlOk);
  EXPECT_TRUE(TValidateListOfCrSecs::IsValidDualScatteringNonRBS(false, true));
  EXPECT_EQ(Item().Details, "Dual scattering is not selected.");
  EXPECT_EQ(Item().WarningLevel, wlDisregard);
}

TEST_F(ValidateCrossSec, OverlapAndCoverage) {
  TListOfCrSecs list;
  auto low_ = Set(TCrSecKind::EBS, 14, 27.977, 1, 1.0078, 1, 1.0078, 14, 27.977);
  TCrSecData& low = *low_;
  low.Reaction = "28Si(p,p)28Si";
  low.Source = "low";
  low.EMin = 0;
  low.EMax = 1000;
  auto high_ = Set(TCrSecKind::EBS, 14, 27.977, 1, 1.0078, 1, 1.0078, 14, 27.977);
  TCrSecData& high = *high_;
  high.Reaction = "28Si(p,p)28Si";
  high.Source = "high";
  low.FileName = "low.r33";
  high.FileName = "high.r33";
  high.EMin = 1000;
  high.EMax = 2000;
  ASSERT_TRUE(list.AddCrSec(low, true));
  ASSERT_TRUE(list.AddCrSec(high, true));
  // The ranges 0 to 1000 and 1000 to 2000 keV share a single energy, and that already counts as an
  // overlap, reported as 1000.0 to 1000.0 keV.
  EXPECT_FALSE(TValidateListOfCrSecs::IsValidOverlap(list));
  EXPECT_EQ(Item().WarningLevel, wlError);
  const std::string& d = Item().Details;
  // Searching backwards from position 0 can match at the very start alone, so this tests that the
  // text begins with the count. The line breaks of the message are \r\n.
  ASSERT_EQ(d.rfind("There is 1 overlapping energy range of cross-sections.\r\n\r\n", 0), 0u) << d;
  EXPECT_NE(d.find("from 1000.0 to 1000.0 keV."), std::string::npos) << d;
  EXPECT_EQ(Item().Link, "Reactions");

  TListOfCrSecs cover;
  // The same two sets are reused with new ranges. This is done only after the last use of the
  // first list, so its expectations are not affected.
  low.EMin = 100;
  low.EMax = 1500;
  // Leaves 0.5 keV between the ranges. That avoids the overlap and is still treated as continuous,
  // since a gap has to exceed 1 keV to count.
  high.EMin = 1500.5;
  high.EMax = 3000;
  ASSERT_TRUE(cover.AddCrSec(low, true));
  ASSERT_TRUE(cover.AddCrSec(high, true));
  EXPECT_TRUE(TValidateListOfCrSecs::IsValidOverlap(cover));
  EXPECT_EQ(Item().Details, "No overlap in energy ranges of cross-sections.");
  EXPECT_TRUE(TValidateListOfCrSecs::IsValidScatteringChoosen(14, 27.977, 100, 3000, cover));
  EXPECT_EQ(
      Item().Details,
      "Selection of elastic scattering cross-sections for isotope ²⁸Si is valid. An elastic "
      "scattering cross-section (either Rutherford or non-Rutherford) should be defined at all "
      "energies from 100.0 to 3000.0 keV. The selected elastic scattering cross-section(s) are "
      "continuous in this energy range without gaps.");
  EXPECT_EQ(Item().Action, "");

  TListOfCrSecs gap;
  // Widens the distance to 1502 - 1500 = 2 keV, above the allowed 1 keV, so the coverage now fails
  // with a warning.
  high.EMin = 1502;
  ASSERT_TRUE(gap.AddCrSec(low, true));
  ASSERT_TRUE(gap.AddCrSec(high, true));
  EXPECT_FALSE(TValidateListOfCrSecs::IsValidScatteringChoosen(14, 27.977, 100, 3000, gap));
  EXPECT_EQ(Item().WarningLevel, wlWarning);
  EXPECT_NE(Item().Details.find("The selected elastic scattering cross-section(s) are "
                                "non-continuous in this energy range with at least one gap "
                                "exceeding 1 keV."),
            std::string::npos);
  EXPECT_EQ(Item().Link, "Reactions");
  // The list holds two EBS sets and no ERD set, so nothing in it covers recoils of silicon.
  EXPECT_FALSE(TValidateListOfCrSecs::IsValidRecoilChoosen(14, 27.977, 100, 3000, gap));
  EXPECT_EQ(Item().Title, "List of cross-sections: Selection of elastic recoil cross-sections");
}

}  // namespace
