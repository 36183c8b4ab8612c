// Cross-section of a data set: the energy window, the recoil angle limit, the
// Rutherford formula of each screening model, tabulated points with their
// conversions from total and ratio units, and the integrals over the points.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/nuclear/CrSecTestSupport.h"

namespace {

using namespace zorvik::test;

TEST(CrossSec, WindowInclusiveAtBothEnds) {
  TIsotopeWithSets si(14, M28Si);
  const int rbs = si.AddRutherford(TCrSecKind::RBS, 2, M4He, 1000.0, 2000.0);
  // The index is taken before the call because AddTable returns the set, not its number. The next
  // set goes in at Last() + 1.
  const int table = si.Last() + 1;
  // The points reach from 500 to 3000, well past the window of 1000 to 2000. The zeros at 999 and
  // 2001 therefore come from the window and not from running out of points.
  si.AddTable(TCrSecKind::EBS, 0, 2, M4He, {{500.0, 10.0}, {3000.0, 10.0}}, 1000.0, 2000.0);
  for (int set : {rbs, table}) {
    EXPECT_GT(si.Iso.CrossSec(1000.0, 165 * Deg, set, TScreeningModel::None), 0.0) << set;
    EXPECT_GT(si.Iso.CrossSec(2000.0, 165 * Deg, set, TScreeningModel::None), 0.0) << set;
    EXPECT_EQ(si.Iso.CrossSec(999.0, 165 * Deg, set, TScreeningModel::None), 0.0) << set;
    EXPECT_EQ(si.Iso.CrossSec(2001.0, 165 * Deg, set, TScreeningModel::None), 0.0) << set;
  }
}

TEST(CrossSec, RecoilKindsVanishBeyondHalfPi) {
  TIsotopeWithSets h(1, M1H);
  const int erd = h.AddRutherford(TCrSecKind::ERD, 2, M4He);
  const int table = h.Last() + 1;
  h.AddTable(TCrSecKind::ERDNonRutherford, 0, 2, M4He, {{1000.0, 50.0}, {3000.0, 50.0}});
  using S = TScreeningModel;
  // The Test model is included here but left out of the loop at exactly 90 degrees, because it
  // returns a constant 1 there instead of a vanishing cross-section.
  for (S model : {S::None, S::Andersen, S::LEcuyer, S::Test}) {
    EXPECT_GT(h.Iso.CrossSec(2000.0, 80 * Deg, erd, model), 0.0) << ModeNumber(model);
    EXPECT_EQ(h.Iso.CrossSec(2000.0, Pi / 2 + 1e-9, erd, model), 0.0) << ModeNumber(model);
  }
  // At exactly 90 degrees the recoils have no energy and no cross-section.
  for (S model : {S::None, S::Andersen, S::LEcuyer}) {
    EXPECT_EQ(h.Iso.CrossSec(2000.0, Pi / 2, erd, model), 0.0) << ModeNumber(model);
    // The first element of the CrossSec_aGauss4 result must agree with CrossSec at this limit.
    EXPECT_EQ(h.Iso.CrossSec_aGauss4(Pi / 2, erd, model, 2000.0, 10.0, 10.0)[0], 0.0)
        << ModeNumber(model);
  }
  // The Rutherford formula divides by the energy squared, so zero energy needs its own exit with
  // value 0.
  EXPECT_EQ(h.Iso.ERDRutherford1(2, M4He, 0.0, 0.5), 0.0);
  // Both points carry 50, so interpolation returns exactly 50 and the next check isolates the
  // angle limit for tabulated recoils.
  EXPECT_EQ(h.Iso.CrossSec(2000.0, 80 * Deg, table, TScreeningModel::None), 50.0);
  EXPECT_EQ(h.Iso.CrossSec(2000.0, Pi / 2 + 1e-9, table, TScreeningModel::None), 0.0);
}

// Each screening model picks its formula per Rutherford kind; a model
// outside 0..4 has none, while tabulated points stay.
TEST(CrossSec, RutherfordFormulaOfEachScreeningModel) {
  TIsotopeWithSets si(14, M28Si);
  const int rbs = si.AddRutherford(TCrSecKind::RBS, 2, M4He);
  const int erd = si.AddRutherford(TCrSecKind::ERD, 2, M4He);
  TIsotopeWithSets h(1, M1H);
  // 12C on the lighter 1H scatters no further than arcsin(M1H / M12C), about 0.084 rad. That is
  // why this set is evaluated at 0.05 and not at a backward angle.
  const int rbs2 = h.AddRutherford(TCrSecKind::RBS2, 6, M12C);
  const int table = si.Last() + 1;
  si.AddTable(TCrSecKind::EBS, 0, 2, M4He, {{1000.0, 300.0}, {3000.0, 100.0}});

  struct TCase {
    TScreeningModel Model;
    TFunc4 Rbs, Erd, Rbs2;
  };
  // Andersen and LEcuyer share their ERD and RBS2 formulas and differ in RBS alone, so a mix-up of
  // the two shows in the first column.
  const TCase cases[] = {
      {TScreeningModel::None, &TIsotope::RBSRutherford0, &TIsotope::ERDRutherford0,
       &TIsotope::RBSRutherford3},
      {TScreeningModel::Andersen, &TIsotope::RBSRutherford1, &TIsotope::ERDRutherford1,
       &TIsotope::RBSRutherford2},
      {TScreeningModel::LEcuyer, &TIsotope::RBSRutherford4, &TIsotope::ERDRutherford1,
       &TIsotope::RBSRutherford2},
      {TScreeningModel::Universal, &TIsotope::RBSRutherfordUniversal,
       &TIsotope::ERDRutherfordUniversal, &TIsotope::RBSRutherford2Universal},
  };
  const double E = 2000.0;
  for (const TCase& c : cases) {
    const TIsotope& s = si.Iso;
    // Exact equality is intended: CrossSec should hand back the chosen formula's result without
    // further conversion. The later checks for a positive value keep two zeros from passing as
    // agreement.
    EXPECT_EQ(s.CrossSec(E, 165 * Deg, rbs, c.Model), (s.*c.Rbs)(2, M4He, E, 165 * Deg));
    EXPECT_EQ(s.CrossSec(E, 30 * Deg, erd, c.Model), (s.*c.Erd)(2, M4He, E, 30 * Deg));
    EXPECT_EQ(h.Iso.CrossSec(E, 0.05, rbs2, c.Model), (h.Iso.*c.Rbs2)(6, M12C, E, 0.05));
    EXPECT_GT(s.CrossSec(E, 165 * Deg, rbs, c.Model), 0.0) << ModeNumber(c.Model);
    EXPECT_GT(h.Iso.CrossSec(E, 0.05, rbs2, c.Model), 0.0) << ModeNumber(c.Model);
  }
  // Test returns 1 whatever the angle, including exactly 90 degrees, where the other recoil
  // formulas give 0.
  for (double theta : {10 * Deg, 89 * Deg, Pi / 2}) {
    EXPECT_EQ(si.Iso.CrossSec(1234.0, theta, rbs, TScreeningModel::Test), 1.0);
    EXPECT_EQ(si.Iso.CrossSec(1234.0, theta, erd, TScreeningModel::Test), 1.0);
  }
  EXPECT_EQ(h.Iso.CrossSec(E, 0.05, rbs2, TScreeningModel::Test), 1.0);
  // 5 and -1 lie just outside the valid range on either side. The table still gives 200 at 2000
  // keV, halfway between 300 at 1000 and 100 at 3000, because its points do not pass through a
  // screening formula.
  for (TScreeningModel model :
       {static_cast<TScreeningModel>(5), static_cast<TScreeningModel>(-1)}) {
    EXPECT_EQ(si.Iso.CrossSec(E, 165 * Deg, rbs, model), 0.0);
    EXPECT_EQ(si.Iso.CrossSec(E, 30 * Deg, erd, model), 0.0);
    EXPECT_EQ(h.Iso.CrossSec(E, 0.05, rbs2, model), 0.0);
    EXPECT_EQ(si.Iso.CrossSec(E, 165 * Deg, table, model), 200.0);
  }
}

TEST(CrossSec, PointsInterpolatedLinearly) {
  TIsotopeWithSets si(14, M28Si);
  const int set = si.Last() + 1;
  // The window of 0 to 3000 is wider than the points, so the zeros just below 1000 and just above
  // 2000 come from the table: values are not extrapolated.
  si.AddTable(TCrSecKind::EBS, 0, 2, M4He, {{1000.0, 100.0}, {2000.0, 200.0}}, 0.0, 3000.0);
  const TIsotope& s = si.Iso;
  EXPECT_DOUBLE_EQ(s.CrossSec(1500.0, 165 * Deg, set, TScreeningModel::Andersen), 150.0);
  EXPECT_EQ(s.CrossSec(1000.0, 165 * Deg, set, TScreeningModel::Andersen), 100.0);
  EXPECT_EQ(s.CrossSec(2000.0, 165 * Deg, set, TScreeningModel::Andersen), 200.0);
  EXPECT_EQ(s.CrossSec(2000.001, 165 * Deg, set, TScreeningModel::Andersen), 0.0);
  EXPECT_EQ(s.CrossSec(999.999, 165 * Deg, set, TScreeningModel::Andersen), 0.0);

  // Every tabulated kind uses its points, PIXE included; a tabulated kind
  // without points has no value.
  for (TCrSecKind typ :
       {TCrSecKind::ERDNonRutherford, TCrSecKind::NRA, TCrSecKind::PIXE, TCrSecKind::PIGE}) {
    // 1250 lies a quarter of the way along, which gives 100 + 0.25 * 100 = 125. The angle stays
    // below 90 degrees because the recoil kind in this list would otherwise return 0.
    const int k = si.Last() + 1;
    si.AddTable(typ, 0, 2, M4He, {{1000.0, 100.0}, {2000.0, 200.0}});
    EXPECT_DOUBLE_EQ(s.CrossSec(1250.0, 60 * Deg, k, TScreeningModel::None), 125.0)
        << ModeNumber(typ);
  }
  TCrSecData& bare = si.AddTable(TCrSecKind::EBS, 0, 2, M4He, {{1000.0, 100.0}});
  // Clearing DataTyp after filling makes the set count as one without points, although its block
  // was created. The raised EMax keeps the window's upper end from causing the zero.
  bare.DataTyp = 0;
  bare.EMax = 3000.0;
  EXPECT_EQ(s.CrossSec(1000.0, 165 * Deg, si.Last(), TScreeningModel::None), 0.0);
}

TEST(CrossSec, IndexOfAnEnergyAmongThePoints) {
  TIsotopeWithSets si(14, M28Si);
  si.AddTable(TCrSecKind::EBS, 0, 2, M4He, {{1000, 1}, {1500, 2}, {2000, 3}, {2500, 4}, {3000, 5}});
  // The result is the last point at or below the energy: 1499 gives 1 and 1500 gives 2. It is 0
  // below the table and 5 from the last point upwards, so in both cases there is no segment to
  // interpolate in.
  struct TCase {
    double E;
    int Index;
  } cases[] = {{999.0, 0},  {1000.0, 1}, {1499.0, 1}, {1500.0, 2},
               {2000.0, 3}, {2999.0, 4}, {3000.0, 5}, {4000.0, 5}};
  for (const TCase& c : cases) EXPECT_EQ(si.Iso.CrSecPoints_Index(c.E, 1), c.Index) << c.E;
}

// A table of ratios 1 is the unscreened Rutherford cross-section with its
// limits, whatever screening the calculation uses.
TEST(CrossSec, RatioToRutherfordUsesTheUnscreenedFormula) {
  TIsotopeWithSets si(14, M28Si);
  const int rbs = si.Last() + 1;
  // The second argument tells how the values are meant: 0 for plain values, 1 for total
  // cross-sections, 2 for ratios to Rutherford.
  si.AddTable(TCrSecKind::EBS, 2, 2, M4He, {{1000.0, 1.0}, {2000.0, 1.0}, {3000.0, 1.0}});
  for (double E : {1000.0, 1700.0, 3000.0}) {
    EXPECT_DOUBLE_EQ(si.Iso.CrossSec(E, 165 * Deg, rbs, TScreeningModel::Andersen),
                     si.Iso.RBSRutherford0(2, M4He, E, 165 * Deg))
        << E;
  }
  // 28Si on 12C: no scattering beyond arcsin(12/28).
  TIsotopeWithSets c(6, M12C);
  c.AddTable(TCrSecKind::EBS, 2, 14, M28Si, {{5000.0, 1.0}, {9000.0, 1.0}});
  // The limit is about 0.443 rad, or 25.4 degrees. The angle 0.3 lies inside it, 0.999 of the
  // limit still gives a value, and the limit itself already gives 0.
  const double limit = std::asin(M12C / M28Si);
  EXPECT_DOUBLE_EQ(c.Iso.CrossSec(9000.0, 0.3, 1, TScreeningModel::Universal),
                   c.Iso.RBSRutherford0(14, M28Si, 9000.0, 0.3));
  EXPECT_GT(c.Iso.CrossSec(9000.0, 0.999 * limit, 1, TScreeningModel::None), 0.0);
  EXPECT_EQ(c.Iso.CrossSec(9000.0, limit, 1, TScreeningModel::None), 0.0);

  TIsotopeWithSets h(1, M1H);
  h.AddTable(TCrSecKind::ERDNonRutherford, 2, 2, M4He, {{1000.0, 2.0}, {3000.0, 2.0}});
  EXPECT_DOUBLE_EQ(h.Iso.CrossSec(2000.0, 30 * Deg, 1, TScreeningModel::Andersen),
                   2.0 * h.Iso.ERDRutherford0(2, M4He, 2000.0, 30 * Deg));
  // A ratio has no meaning for a reaction.
  h.AddTable(TCrSecKind::NRA, 2, 2, M4He, {{1000.0, 2.0}, {3000.0, 2.0}});
  // The set number is 2 because the recoil table above took number 1 in the same isotope.
  EXPECT_EQ(h.Iso.CrossSec(2000.0, 30 * Deg, 2, TScreeningModel::Andersen), 0.0);
}

TEST(CrossSec, TotalCrossSectionOfGammaEmissionIsIsotropic) {
  TIsotopeWithSets al(13, 26.98154);
  al.AddTable(TCrSecKind::PIGE, 1, 1, M1H, {{500.0, 1000.0}, {4000.0, 1000.0}});
  // The expected value is 1000 / (4 pi) = 79.577 at each angle; no centre-of-mass conversion is
  // applied to photons.
  for (double E : {500.0, 1234.5, 4000.0})
    for (double theta : {0.0, 1.0, 3.0})
      EXPECT_NEAR(al.Iso.CrossSec(E, theta, 1, TScreeningModel::None), 79.57747154594, 1e-10)
          << E << " " << theta;
}

// Isotropic emission in the centre-of-mass frame: for elastic kinematics the
// lab value is CS/(4 pi) times dOmega_cm/dOmega_lab = (r cos + w)^2 / w,
// r = M1/M2, w = sqrt(1 - (r sin)^2), on the forward branch.
TEST(CrossSec, TotalToDifferentialOfParticles) {
  struct TCase {
    double M1, M2;
  } cases[] = {{M4He, M28Si}, {M1H, M12C}, {M12C, M4He}};
  // 12C on 4He has r close to 3, so emission ends near 0.34 rad: at 0.2 there is a value, while
  // 0.5, 1.2 and 2.5 must give 0. The other two pairs have r below 1 and reach all angles.
  for (const TCase& c : cases) {
    TIsotopeWithSets target(6, c.M2);
    target.AddTable(TCrSecKind::NRA, 1, 2, c.M1, {{1000.0, 1000.0}, {3000.0, 1000.0}});
    TCrSecData& set = *target.Iso.CrSecData[1];
    // The closed form below holds for equal incoming and outgoing masses; other masses or a
    // nonzero Q would change the kinematics.
    set.MB = c.M1;  // elastic: B = A, BB = AA
    set.MBB = c.M2;
    const double r = c.M1 / c.M2;
    for (double theta : {0.0, 0.2, 0.5, 1.2, 2.5}) {
      const double x = r * std::sin(theta);
      const double value = target.Iso.CrossSec(2000.0, theta, 1, TScreeningModel::None);
      // Past the limit 1 - x * x is negative and w would not be a number, so the row ends before
      // the square root.
      if (x >= 1.0) {
        EXPECT_EQ(value, 0.0) << c.M1 << " " << theta;
        continue;
      }
      const double w = std::sqrt(1.0 - x * x);
      // At theta = 0 the sine vanishes and w = 1, leaving (1 + r)^2. For 4He on 28Si that is about
      // 1.307, so 1000 becomes roughly 104 per unit solid angle.
      const double expected = 1000.0 / (4 * Pi) * std::pow(r * std::cos(theta) + w, 2) / w;
      EXPECT_NEAR(value, expected, 1e-11 * expected) << c.M1 << " " << theta;
    }
  }
  TIsotopeWithSets si(14, M28Si);
  si.AddTable(TCrSecKind::NRA, 1, 2, M4He, {{1000.0, 1000.0}, {3000.0, 1000.0}});
  EXPECT_NEAR(si.Iso.CrossSec(1500.0, 0.0, 1, TScreeningModel::None),
              1000.0 / (4 * Pi) * std::pow((M4He + M28Si) / M28Si, 2), 1e-9);
}

// E + Q at zero or no energy at all: no kinematics, no value (and no
// division by zero).
TEST(CrossSec, TotalToDifferentialAtTheReactionThreshold) {
  TIsotopeWithSets c(6, M12C);
  TCrSecData& set = c.AddTable(TCrSecKind::NRA, 1, 1, M2H, {{0.0, 500.0}, {3000.0, 500.0}});
  set.ZB = 1;
  set.MB = M1H;
  set.MBB = 13.00335;
  // With Q = -1000 the sum E + Q reaches zero at 1000 keV, inside the table of 0 to 3000.
  set.Q = -1000.0;
  const TIsotope& iso = c.Iso;
  // Below the threshold (E + Q < 0) the product cannot be emitted.
  for (double E : {0.0, 500.0, 1000.0, 1000.0 + 5e-7})
    EXPECT_EQ(iso.CrSecTotalToDiff_NRA(500.0, E, 150 * Deg, 1), 0.0) << E;
  // Calling the conversion directly bypasses window and interpolation. 1000 + 5e-7 above still
  // gave 0, so the cut-off sits slightly above zero; at 2000 keV enough energy remains.
  EXPECT_GT(iso.CrSecTotalToDiff_NRA(500.0, 2000.0, 150 * Deg, 1), 0.0);
  EXPECT_EQ(iso.CrossSec(0.0, 150 * Deg, 1, TScreeningModel::None), 0.0);
  // The segment from the point at 0 keV.
  const double integral = iso.CrSecPoints_Integral(0.0, 3000.0, 150 * Deg, 1);
  // The table is one segment. Its lower end converts to 0, so the trapezoid is (0 + value at 3000)
  // / 2 * 3000, with no further conversion between the ends.
  EXPECT_DOUBLE_EQ(integral,
                   iso.CrossSec(3000.0, 150 * Deg, 1, TScreeningModel::None) / 2 * 3000.0);
}

TEST(CrSecPoints_Integral, SegmentsOfTheInterval) {
  TIsotopeWithSets si(14, M28Si);
  const int diff = si.Last() + 1;
  si.AddTable(TCrSecKind::EBS, 0, 2, M4He, {{1000, 100}, {1500, 300}, {2500, 200}, {3000, 200}});
  const TIsotope& s = si.Iso;
  // CrSec2Points_Integral(k, ...) covers the segment from point k to k + 1, so four points give
  // three segments. The first is (100 + 300) / 2 * 500 = 100000.
  const double all = s.CrSec2Points_Integral(1, 0.0, diff) + s.CrSec2Points_Integral(2, 0.0, diff) +
                     s.CrSec2Points_Integral(3, 0.0, diff);
  EXPECT_DOUBLE_EQ(all, 100000 + 250000 + 100000);
  // Limits beyond the table are cut back to its ends, and an interval that misses or merely
  // touches it gives 0. Limits inside a segment use interpolated values: 1100 gives 140 and 1400
  // gives 260, so the integral is 200 * 300 = 60000.
  struct TCase {
    double Elow, Eup, Integral;
  } cases[] = {
      {0, 5000, all},
      {1000, 3000, all},
      {1100, 1400, (140 + 260) / 2.0 * 300},                            // inside one segment
      {1250, 2000, (200 + 300) / 2.0 * 250 + (300 + 250) / 2.0 * 500},  // across a point
      {3000, 4000, 0},
      {500, 900, 0},
      {3100, 4000, 0},
  };
  for (const TCase& c : cases)
    EXPECT_NEAR(s.CrSecPoints_Integral(c.Elow, c.Eup, 0.0, diff), c.Integral, 1e-9) << c.Elow;

  // Ratio values are converted at their own energies before the trapezoid.
  const int ratio = si.Last() + 1;
  si.AddTable(TCrSecKind::EBS, 2, 2, M4He, {{1000, 1.0}, {2000, 3.0}});
  // The ratio runs from 1 to 3 over 1000 keV, which makes it 2.0 at 1500 and 2.5 at 1750. Each is
  // multiplied by the Rutherford value at that same energy.
  const double a = 2.0 * s.RBSRutherford0(2, M4He, 1500, 165 * Deg);
  const double b = 2.5 * s.RBSRutherford0(2, M4He, 1750, 165 * Deg);
  EXPECT_NEAR(s.CrSecPoints_Integral(1500, 1750, 165 * Deg, ratio), (a + b) / 2 * 250, 1e-9 * a);
  // Integration must not write interpolated or converted values back into the table, or the next
  // call would start from altered points.
  EXPECT_EQ(si.Iso.CrSecData[ratio]->PDataPoint->E[1], 1000.0);
  EXPECT_EQ(si.Iso.CrSecData[ratio]->PDataPoint->Sigma[2], 3.0);

  // A single point spans no segment, so the integral is 0 even though the interval contains it.
  si.AddTable(TCrSecKind::EBS, 0, 2, M4He, {{1000, 100}});
  EXPECT_EQ(s.CrSecPoints_Integral(0, 5000, 0.0, si.Last()), 0.0);
}

}  // namespace
