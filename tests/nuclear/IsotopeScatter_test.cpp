// The scattering event at an isotope: the cross-section seen by a particle's
// energy distribution and its weight on the distribution, the change into
// the detected particle for every kind of data set, and whether a kind can
// be observed at an angle.

#include <gtest/gtest.h>

#include <cmath>

#include "core/Calc.h"
#include "core/IonState.h"
#include "tests/nuclear/CrSecTestSupport.h"

namespace {

using namespace zorvik::test;

// 4He of about 2000 keV with electronic, porosity and multiple-scattering
// spreads and error estimates.
TIonState Helium() {
  TIonState ion(2, M4He);
  ion.EInitial = 2500.0;
  ion.ElStraggling.SetEqual(1990.0, 12.0, 18.0);
  ion.ElStraggling.StraggErr2 = 4.0;
  ion.PorosityStraggling.SetEqual(-3.0, 6.0, 2.0);
  ion.PorosityStraggling.StraggErr2 = 1.0;
  ion.MSStraggling.EPara.SetEqual(0.0, 3.0, 5.0);
  ion.MSStraggling.EPerp.SetEqual(0.0, 1.0, 1.0);
  ion.MSStraggling.AngleMS = 0.01;
  ion.MSStraggling.Tau_eff = 0.5;
  ion.ELossErr2 = 9.0;
  return ion;
}

void ExpectSameState(const TIonState& a, const TIonState& b) {
  EXPECT_EQ(a.Z, b.Z);
  EXPECT_EQ(a.M, b.M);
  EXPECT_EQ(a.EInitial, b.EInitial);
  EXPECT_EQ(a.ELossErr2, b.ELossErr2);
  for (TStragglingType t : {ElStraggling_Type, PorosityStraggling_Type}) {
    EXPECT_EQ(a.Straggling(t)->E0, b.Straggling(t)->E0);
    EXPECT_EQ(a.Straggling(t)->slow, b.Straggling(t)->slow);
    EXPECT_EQ(a.Straggling(t)->sup, b.Straggling(t)->sup);
    EXPECT_EQ(a.Straggling(t)->StraggErr2, b.Straggling(t)->StraggErr2);
  }
  EXPECT_EQ(a.MSStraggling.Mean(), b.MSStraggling.Mean());
  EXPECT_EQ(a.MSStraggling.Variance(), b.MSStraggling.Variance());
}

TCalc CalcWith(int AccuracyCrSecStragg, TScreeningModel ScreeningModel) {
  TCalc calc;
  calc.AccuracyCrSecStragg = AccuracyCrSecStragg;
  calc.ScreeningModel = ScreeningModel;
  return calc;
}

TEST(StragglingByCrossSec, AccuracyZeroAndOneLeaveTheParticle) {
  TIsotopeWithSets si(14, M28Si);
  const int rbs = si.AddRutherford(TCrSecKind::RBS, 2, M4He);
  const TIonState before = Helium();
  TIonState ion = Helium();
  double cs = -7.0;
  si.Iso.StragglingByCrossSec(ion, 165 * Deg, cs, rbs, CalcWith(0, TScreeningModel::Andersen));
  EXPECT_EQ(cs, -7.0);
  ExpectSameState(ion, before);
  si.Iso.StragglingByCrossSec(ion, 165 * Deg, cs, rbs, CalcWith(1, TScreeningModel::Andersen));
  EXPECT_EQ(cs, si.Iso.CrossSec(before.EMean(), 165 * Deg, rbs, TScreeningModel::Andersen));
  ExpectSameState(ion, before);
}

// A cross-section that is the same across the distribution neither weights
// nor moves it: the electronic part keeps its mean and variance, the others
// stay as they are.
TEST(StragglingByCrossSec, FlatCrossSectionKeepsTheDistribution) {
  TIsotopeWithSets si(14, M28Si);
  const int rbs = si.AddRutherford(TCrSecKind::RBS, 2, M4He);
  const int flat = si.Last() + 1;
  si.AddTable(TCrSecKind::EBS, 0, 2, M4He, {{1000.0, 250.0}, {3000.0, 250.0}});
  struct TCase {
    int Set;
    TScreeningModel Model;
    double Value;
  } cases[] = {{rbs, TScreeningModel::Test, 1.0}, {flat, TScreeningModel::Andersen, 250.0}};
  for (const TCase& c : cases) {
    const TIonState before = Helium();
    TIonState ion = Helium();
    double cs = 0.0;
    si.Iso.StragglingByCrossSec(ion, 165 * Deg, cs, c.Set, CalcWith(2, c.Model));
    EXPECT_NEAR(cs, c.Value, 1e-4 * c.Value) << c.Set;
    EXPECT_NEAR(ion.ElStraggling.Mean(), before.ElStraggling.Mean(), 5e-3) << c.Set;
    EXPECT_NEAR(ion.ElStraggling.Variance(), before.ElStraggling.Variance(),
                3e-3 * before.EVariance())
        << c.Set;
    EXPECT_EQ(ion.PorosityStraggling.E0, before.PorosityStraggling.E0);
    EXPECT_EQ(ion.PorosityStraggling.slow, before.PorosityStraggling.slow);
    EXPECT_EQ(ion.MSStraggling.Variance(), before.MSStraggling.Variance());
    EXPECT_EQ(ion.ElStraggling.StraggErr2, before.ElStraggling.StraggErr2);
    EXPECT_EQ(ion.EInitial, before.EInitial);
    EXPECT_EQ(ion.ELossErr2, before.ELossErr2);
  }
}

// The falling Rutherford cross-section favours the low-energy side: the
// weighted total distribution has the moments of the cross-section's weight.
TEST(StragglingByCrossSec, RutherfordWeightsTheLowEnergySide) {
  TIsotopeWithSets si(14, M28Si);
  const int rbs = si.AddRutherford(TCrSecKind::RBS, 2, M4He);
  TIonState ion = Helium();
  ion.ElStraggling.SetEqual(400.0, 40.0, 40.0);
  const double before = ion.EMean();
  double E0, slow, sup;
  ion.EParameters(E0, slow, sup);
  const TArray4 m = si.Iso.CrossSec_aGauss4(165 * Deg, rbs, TScreeningModel::None, E0, slow, sup);
  double cs = 0.0;
  si.Iso.StragglingByCrossSec(ion, 165 * Deg, cs, rbs, CalcWith(2, TScreeningModel::None));
  EXPECT_EQ(cs, m[0]);
  EXPECT_GT(cs, si.Iso.CrossSec(before, 165 * Deg, rbs, TScreeningModel::None));
  EXPECT_NEAR(ion.EMean(), m[1] / m[0], 1e-9 * before);
  EXPECT_LT(ion.EMean(), before - 5.0);
  EXPECT_NEAR(ion.EVariance(), m[2] / m[0] - std::pow(m[1] / m[0], 2), 1e-6 * ion.EVariance());
}

// Out of the window: no cross-section, and the electronic part refitted from
// the particle's own moments.
TEST(StragglingByCrossSec, OutsideTheWindowRefitsTheOwnMoments) {
  TIsotopeWithSets si(14, M28Si);
  si.AddTable(TCrSecKind::EBS, 0, 2, M4He, {{3000.0, 100.0}, {4000.0, 100.0}});
  TIonState ion = Helium();
  const TIonState before = Helium();
  double cs = 5.0;
  si.Iso.StragglingByCrossSec(ion, 165 * Deg, cs, 1, CalcWith(2, TScreeningModel::None));
  EXPECT_EQ(cs, 0.0);
  EXPECT_NEAR(ion.ElStraggling.Mean(), before.ElStraggling.Mean(), 1e-9);
  EXPECT_NEAR(ion.ElStraggling.Variance(), before.ElStraggling.Variance(), 1e-9);
  EXPECT_GT(ion.ElStraggling.sup, ion.ElStraggling.slow);  // still skewed upward
}

// --- Scatter ---------------------------------------------------------------------

// Elastic kinds scale every energy by their kinematic factor; recoil kinds
// hand the state to the struck nucleus.
TEST(Scatter, ElasticKindsScaleByTheKinematicFactor) {
  TIsotopeWithSets si(14, M28Si);
  const double theta = 150 * Deg;
  struct TCase {
    TCrSecKind Typ;
    int Z;
    double M, K;
  } cases[] = {
      {TCrSecKind::RBS, 2, M4He, si.Iso.K_Projectile1(M4He, theta)},
      {TCrSecKind::EBS, 2, M4He, si.Iso.K_Projectile1(M4He, theta)},
      {TCrSecKind::ERD, 14, M28Si, si.Iso.K_Recoil(M4He, 30 * Deg)},
      {TCrSecKind::ERDNonRutherford, 14, M28Si, si.Iso.K_Recoil(M4He, 30 * Deg)},
      {TCrSecKind::Unknown, 2, M4He, 0.0},
  };
  for (const TCase& c : cases) {
    const int set = si.Last() + 1;
    TCrSecData& s = si.AddTable(c.Typ == TCrSecKind::Unknown ? TCrSecKind::EBS : c.Typ, 0, 2, M4He,
                                {{1000, 1}, {3000, 1}});
    s.Typ = c.Typ;
    const bool recoil = c.Typ == TCrSecKind::ERD || c.Typ == TCrSecKind::ERDNonRutherford;
    const double angle = recoil ? 30 * Deg : theta;
    const TIonState old = Helium();
    TIonState ion = Helium();
    si.Iso.Scatter(ion, angle, set);
    EXPECT_EQ(ion.Z, c.Z) << ModeNumber(c.Typ);
    EXPECT_EQ(ion.M, c.M) << ModeNumber(c.Typ);
    EXPECT_DOUBLE_EQ(ion.ElStraggling.E0, c.K * old.ElStraggling.E0) << ModeNumber(c.Typ);
    EXPECT_DOUBLE_EQ(ion.ElStraggling.slow, c.K * old.ElStraggling.slow);
    EXPECT_DOUBLE_EQ(ion.ElStraggling.sup, c.K * old.ElStraggling.sup);
    EXPECT_DOUBLE_EQ(ion.PorosityStraggling.E0, c.K * old.PorosityStraggling.E0);
    EXPECT_DOUBLE_EQ(ion.PorosityStraggling.slow, c.K * old.PorosityStraggling.slow);
    EXPECT_DOUBLE_EQ(ion.ElStraggling.StraggErr2, c.K * c.K * old.ElStraggling.StraggErr2);
    EXPECT_DOUBLE_EQ(ion.PorosityStraggling.StraggErr2,
                     c.K * c.K * old.PorosityStraggling.StraggErr2);
    EXPECT_DOUBLE_EQ(ion.ELossErr2, c.K * c.K * old.ELossErr2);
    EXPECT_DOUBLE_EQ(ion.EInitial, ion.ElStraggling.Mean());
    EXPECT_EQ(ion.MSStraggling.Variance(), 0.0);
    EXPECT_EQ(ion.MSStraggling.AngleMS, 0.0);
    EXPECT_EQ(ion.MSStraggling.Tau_eff, 0.0);
  }
  // The recoil factor is 4 M1 M2 / (M1 + M2)^2 cos^2.
  EXPECT_NEAR(si.Iso.K_Recoil(M4He, 30 * Deg), 4 * M4He * M28Si / std::pow(M4He + M28Si, 2) * 0.75,
              1e-15);
}

// A projectile heavier than the nucleus: the second solution below the
// largest angle, nothing at or beyond 0.999999 of it.
TEST(Scatter, HeavyProjectileBeyondTheLargestAngle) {
  TIsotopeWithSets c(6, M12C);
  const int first = c.AddRutherford(TCrSecKind::RBS, 14, M28Si);
  const int second = c.AddRutherford(TCrSecKind::RBS2, 14, M28Si);
  const double limit = std::asin(M12C / M28Si);
  TIonState si(14, M28Si);
  si.ElStraggling.SetEqual(8000.0, 30.0, 30.0);

  TIonState ion(si);
  c.Iso.Scatter(ion, 0.9 * limit, second);
  EXPECT_DOUBLE_EQ(ion.ElStraggling.E0, 8000.0 * c.Iso.K_Projectile2(M28Si, 0.9 * limit));
  EXPECT_LT(ion.ElStraggling.E0, 8000.0 * c.Iso.K_Projectile1(M28Si, 0.9 * limit));

  for (int set : {first, second}) {
    for (double theta : {0.999999 * limit, limit, 1.0}) {
      TIonState lost(si);
      c.Iso.Scatter(lost, theta, set);
      EXPECT_EQ(lost.ElStraggling.E0, 0.0) << set << " " << theta;
      EXPECT_EQ(lost.ElStraggling.slow, 0.0);
      EXPECT_EQ(lost.ElStraggling.sup, 0.0);
      EXPECT_EQ(lost.EInitial, 0.0);
      EXPECT_EQ(lost.Z, 14);
      EXPECT_EQ(lost.M, M28Si);
    }
  }
}

TEST(Scatter, GammaEmissionGivesAPhotonLine) {
  TIsotopeWithSets al(13, 26.98154);
  TCrSecData& s = al.AddTable(TCrSecKind::PIGE, 1, 1, M1H, {{500, 10}, {4000, 10}});
  s.EGamma = 1778.9;
  TIonState ion = Helium();
  al.Iso.Scatter(ion, 135 * Deg, 1);
  EXPECT_EQ(ion.Z, 0);
  EXPECT_EQ(ion.M, 0.0);
  EXPECT_EQ(ion.ElStraggling.E0, 1778.9);
  EXPECT_EQ(ion.ElStraggling.slow, 0.0);
  EXPECT_EQ(ion.ElStraggling.sup, 0.0);
  EXPECT_EQ(ion.EInitial, 1778.9);
  EXPECT_EQ(ion.PorosityStraggling.E0, 0.0);
  EXPECT_EQ(ion.PorosityStraggling.Variance(), 0.0);
  EXPECT_EQ(ion.ElStraggling.StraggErr2, 0.0);
  EXPECT_EQ(ion.PorosityStraggling.StraggErr2, 0.0);
  EXPECT_EQ(ion.ELossErr2, 0.0);
  EXPECT_EQ(ion.MSStraggling.Variance(), 0.0);

  // PIXE leaves everything but the multiple scattering alone.
  al.AddTable(TCrSecKind::PIXE, 1, 1, M1H, {{500, 10}, {4000, 10}});
  TIonState pixe = Helium();
  al.Iso.Scatter(pixe, 135 * Deg, 2);
  EXPECT_EQ(pixe.Z, 2);
  EXPECT_EQ(pixe.ElStraggling.E0, Helium().ElStraggling.E0);
  EXPECT_EQ(pixe.MSStraggling.Variance(), 0.0);
}

// 2H(3He,p)4He: forward the proton energy rises with the projectile energy,
// backward it falls, and the mapped widths change sides.
class ReactionScatter : public ::testing::Test {
 protected:
  ReactionScatter() {
    TCrSecData& s = d.AddTable(TCrSecKind::NRA, 0, 2, M3He, {{500, 50}, {5000, 50}});
    s.ZB = 1;
    s.MB = 1.00728;
    s.ZBB = 2;
    s.MBB = M4He;
    s.Q = 18353.0;
  }

  TIonState Projectile(double sl, double su) const {
    TIonState ion(2, M3He);
    ion.ElStraggling.SetEqual(2000.0, sl, su);
    ion.ElStraggling.StraggErr2 = 2.0;
    ion.ELossErr2 = 16.0;
    ion.MSStraggling.EPara.SetEqual(0.0, 4.0, 4.0);
    return ion;
  }

  double f(double E, double Theta) const { return d.Iso.E_Light(E, Theta, 1); }

  TIsotopeWithSets d{1, M2H};
};

TEST_F(ReactionScatter, RisingAndFallingOutgoingEnergy) {
  struct TCase {
    double Theta;
    bool Falling;
  } cases[] = {{30 * Deg, false}, {150 * Deg, true}};
  for (const TCase& c : cases) {
    const double sl = 20.0, su = 50.0;
    TIonState ion = Projectile(sl, su);
    const TIonState old(ion);
    d.Iso.Scatter(ion, c.Theta, 1);
    EXPECT_EQ(ion.Z, 1);
    EXPECT_EQ(ion.M, 1.00728);
    const double e0 = f(2000.0, c.Theta);
    const double below = std::fabs(e0 - f(2000.0 - sl, c.Theta));
    const double above = std::fabs(f(2000.0 + su, c.Theta) - e0);
    EXPECT_EQ(ion.ElStraggling.E0, e0);
    EXPECT_GT(ion.ElStraggling.slow, 0.0);
    EXPECT_GT(ion.ElStraggling.sup, 0.0);
    // A falling mapping puts the projectile's upper side below.
    EXPECT_DOUBLE_EQ(ion.ElStraggling.slow, c.Falling ? above : below) << c.Theta;
    EXPECT_DOUBLE_EQ(ion.ElStraggling.sup, c.Falling ? below : above) << c.Theta;
    EXPECT_DOUBLE_EQ(ion.ElStraggling.StraggErr2,
                     ion.ElStraggling.Variance() / old.ElStraggling.Variance() * 2.0);
    EXPECT_DOUBLE_EQ(ion.ELossErr2, std::pow((f(1996.0, c.Theta) - f(2004.0, c.Theta)) / 2, 2));
    EXPECT_DOUBLE_EQ(ion.EInitial, ion.ElStraggling.Mean());
    // No porosity spread before, none after.
    EXPECT_EQ(ion.PorosityStraggling.E0, 0.0);
    EXPECT_EQ(ion.PorosityStraggling.slow, 0.0);
    EXPECT_EQ(ion.PorosityStraggling.sup, 0.0);
    EXPECT_EQ(ion.PorosityStraggling.StraggErr2, 0.0);
    EXPECT_EQ(ion.MSStraggling.Variance(), 0.0);
  }
}

// Widths of mixed sign, where one edge of the distribution falls below the
// threshold of the mapping: the spread goes to one side.
TEST_F(ReactionScatter, PorosityShiftAndOneSidedRepair) {
  TIonState ion = Projectile(10.0, 10.0);
  ion.PorosityStraggling.SetEqual(-30.0, 5.0, 8.0);
  const TIonState old(ion);
  const double theta = 150 * Deg;
  d.Iso.Scatter(ion, theta, 1);
  const double ep = 2000.0 - 30.0;
  EXPECT_DOUBLE_EQ(ion.PorosityStraggling.E0, f(ep, theta) - f(2000.0, theta));
  EXPECT_GT(ion.PorosityStraggling.E0, 0.0);  // less energy in, more out backward
  EXPECT_DOUBLE_EQ(ion.PorosityStraggling.slow, f(ep, theta) - f(ep + 8.0, theta));
  EXPECT_DOUBLE_EQ(ion.PorosityStraggling.sup, f(ep - 5.0, theta) - f(ep, theta));

  // A projectile of no energy emits nothing: the lower edge maps to 0.
  // Forward both widths stay positive; backward the upper edge maps below the
  // mode, and the mixed signs put the whole spread on one side.
  TIonState low(2, M3He);
  low.ElStraggling.SetEqual(5.0, 10.0, 10.0);
  d.Iso.Scatter(low, 30 * Deg, 1);
  const double e0 = f(5.0, 30 * Deg);
  const double sl = e0 - 0.0;  // f(-5) = 0
  const double su = f(15.0, 30 * Deg) - e0;
  ASSERT_GT(su, 0.0);
  EXPECT_DOUBLE_EQ(low.ElStraggling.slow, sl);
  EXPECT_DOUBLE_EQ(low.ElStraggling.sup, su);
  TIonState backward(2, M3He);
  backward.ElStraggling.SetEqual(5.0, 10.0, 10.0);
  d.Iso.Scatter(backward, 150 * Deg, 1);
  const double b0 = f(5.0, 150 * Deg);
  // Below: +b0 (to 0 keV), above: f(15) - b0 < 0; mixed signs go to one side.
  ASSERT_LT(f(15.0, 150 * Deg) - b0, 0.0);
  EXPECT_DOUBLE_EQ(backward.ElStraggling.slow, std::hypot(b0, f(15.0, 150 * Deg) - b0));
  EXPECT_EQ(backward.ElStraggling.sup, 0.0);
}

TEST(ReactionPossible, KindsAndAngles) {
  TIsotopeWithSets si(14, M28Si);
  TIsotopeWithSets h(1, M1H);
  const auto set = [](TIsotopeWithSets& iso, TCrSecKind Typ, int Z1, double M1) -> TCrSecData& {
    TCrSecData& s = iso.AddTable(Typ == TCrSecKind::Unknown ? TCrSecKind::EBS : Typ, 0, Z1, M1,
                                 {{1000, 1}, {2000, 1}});
    s.Typ = Typ;
    return s;
  };
  const TCrSecData& equal = set(h, TCrSecKind::EBS, 1, M1H);
  for (double deg = 45.0; deg < 90.0; deg += 7.3) EXPECT_TRUE(ReactionPossible(equal, deg * Deg));
  // Equal masses never scatter backward, rounding residues of the
  // kinematic factor notwithstanding.
  for (double deg = 90.001; deg < 180.0; deg += 0.0137)
    ASSERT_FALSE(ReactionPossible(equal, deg * Deg)) << deg;
  EXPECT_TRUE(ReactionPossible(set(si, TCrSecKind::RBS, 2, M4He), 170 * Deg));
  EXPECT_TRUE(ReactionPossible(set(si, TCrSecKind::ERDNonRutherford, 2, M4He), 89 * Deg));
  EXPECT_FALSE(ReactionPossible(set(si, TCrSecKind::ERD, 2, M4He), 91 * Deg));
  const TCrSecData& second = set(h, TCrSecKind::RBS2, 2, M4He);
  const double limit = std::asin(M1H / M4He);
  EXPECT_TRUE(ReactionPossible(second, 0.99 * limit));
  EXPECT_FALSE(ReactionPossible(second, limit));
  EXPECT_FALSE(ReactionPossible(set(h, TCrSecKind::RBS, 2, M4He), limit));
  for (TCrSecKind typ : {TCrSecKind::NRA, TCrSecKind::PIXE, TCrSecKind::PIGE})
    EXPECT_TRUE(ReactionPossible(set(si, typ, 1, M1H), 179 * Deg)) << ModeNumber(typ);
  EXPECT_FALSE(ReactionPossible(set(si, TCrSecKind::Unknown, 2, M4He), 30 * Deg));
}

}  // namespace
