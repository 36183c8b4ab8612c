/*
 * Tests the asymmetric Gaussians that describe an ion's energy, and the straggling and ion-state
 * types built from them. A distribution has a position E0, a width slow below it and a width sup
 * above it. Folding sums means, variances and approximate third moments, then fits the three
 * parameters to the sums again. That fit has several regimes: exact, one-sided for strong skew,
 * and a seven-point average between them, so several tests first assert with InBand which side of
 * the band they are on. TIonState sums its four parts in the same way, without storing the total.
 */
#include "core/IonState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The mean of a two-piece normal lies kC * (sup - slow) above E0, so the mean and E0 agree only
// for equal widths.
constexpr double kC = 0.7978845608028;  // sqrt(2/pi)

// Variance and approximate third moment of an asymmetric Gaussian, written out so that
// the fit can be checked against moments computed independently of the class.
double Var(double slow, double sup) {
  const double d = sup - slow;
  // The factor is 1 - 2/pi. Widths 1 and 3 give 3 + 0.36338 * 4 = 4.4535; equal widths s give s^2.
  return slow * sup + 0.3633802276325 * d * d;
}
// The sign follows the wider side. Against the exact third moment only the term in (sup - slow)^3
// differs: its factor is 0.2899 here and 0.2180 there.
double T3(double slow, double sup) { return kC * (sup - slow) * Var(slow, sup); }

// Band of the seven-point average: 0.6 Q <= V^3 <= 1.4 Q.
bool InBand(double V, double T) {
  // The factor is pi/2 - 1, which makes V^3 equal Q exactly for a half-normal. In general V^3 / Q
  // = 1 + slow * sup / (0.36338 * (sup - slow)^2), so a larger ratio means a more symmetric shape,
  // and a ratio below 1 has no two-sided solution.
  const double Q = T * T * 0.5707963267948966;
  return 0.6 * Q <= V * V * V && V * V * V <= 1.4 * Q;
}

// The argument of Moment3 selects the formula: 0 is exact, 1 is the approximation used by the fit,
// and the other values tried give 0.
TEST(TaGaussTest, MomentsOfTheTwoPieceNormal) {
  TaGauss g;
  g.SetEqual(5.0, 1.0, 3.0);
  EXPECT_DOUBLE_EQ(g.Mean(), 5.0 + kC * 2.0);
  EXPECT_DOUBLE_EQ(g.Variance(), 3.0 + 0.3633802276325 * 4.0);
  EXPECT_DOUBLE_EQ(g.Moment3(0), 0.2180136141449 * 8.0 + kC * 3.0 * 2.0);
  EXPECT_DOUBLE_EQ(g.Moment3(1), kC * 2.0 * g.Variance());
  EXPECT_EQ(g.Moment3(2), 0.0);
  EXPECT_EQ(g.Moment3(-1), 0.0);
  // 1.177410022515 is sqrt(2 ln 2), the half width at half maximum of a Gaussian with sigma 1. The
  // full width takes one half from each side: (1 + 3) * 1.1774 = 4.7096.
  EXPECT_DOUBLE_EQ(g.FWHM(), 4.0 * 1.177410022515);
  EXPECT_DOUBLE_EQ(g.HWHMlow(), 1.177410022515);
  EXPECT_DOUBLE_EQ(g.HWHMup(), 3.0 * 1.177410022515);
  // The asymmetry is (sup - slow) / (sup + slow), here 2 / 4.
  EXPECT_DOUBLE_EQ(g.Asymmetry(), 0.5);

  // The exact third moment of a half-normal: sqrt(2/pi) (4/pi - 1) s^3.
  g.SetEqual(0.0, 0.0, 2.0);
  EXPECT_NEAR(g.Moment3(0), std::sqrt(2 / M_PI) * (4 / M_PI - 1) * 8.0, 1e-11);

  // With both widths zero that quotient would be 0/0; the result has to be 0 instead.
  TaGauss delta;
  EXPECT_EQ(delta.Asymmetry(), 0.0);
  EXPECT_EQ(delta.Variance(), 0.0);
}

TEST(TaGaussTest, CopyResetAndMeanProperty) {
  TaGauss a;
  a.SetEqual(100.0, 2.0, 4.0);
  TaGauss b(&a);
  EXPECT_EQ(b.E0, 100.0);
  EXPECT_EQ(b.slow, 2.0);
  EXPECT_EQ(b.sup, 4.0);

  // The cast selects the pointer overload. Constructing from null gives an empty distribution,
  // whereas SetEqual with null leaves the target as it was.
  TaGauss fromNull(static_cast<const TaGauss*>(nullptr));
  EXPECT_EQ(fromNull.E0, 0.0);
  EXPECT_EQ(fromNull.slow, 0.0);
  EXPECT_EQ(fromNull.sup, 0.0);

  b.SetEqual(static_cast<const TaGauss*>(nullptr));
  EXPECT_EQ(b.E0, 100.0);

  b.SetEqual(7.0, 8.0);  // widths only
  EXPECT_EQ(b.E0, 100.0);
  EXPECT_EQ(b.slow, 7.0);
  EXPECT_EQ(b.sup, 8.0);

  // Writing the mean moves E0 and keeps the widths.
  a.SetMean(50.0);
  // E0 ends at 50 - 0.79788 * 2 = 48.404, because the upper side is wider by 2.
  EXPECT_NEAR(a.Mean(), 50.0, 1e-12);
  EXPECT_EQ(a.slow, 2.0);
  EXPECT_EQ(a.sup, 4.0);

  a.Reset();
  EXPECT_EQ(a.E0, 0.0);
  EXPECT_EQ(a.slow, 0.0);
  EXPECT_EQ(a.sup, 0.0);
}

TEST(TaGaussTest, SwapExchangesReferences) {
  TaGauss a, b;
  a.SetDelta(1.0);
  b.SetDelta(2.0);
  TaGauss* pa = &a;
  TaGauss* pb = &b;
  Swap(pa, pb);
  EXPECT_EQ(pa, &b);
  EXPECT_EQ(pb, &a);
  EXPECT_EQ(a.E0, 1.0);  // data untouched
}

// A pair of equal sign keeps its magnitudes. Otherwise one side gets the mean magnitude and the
// other 0: -3 and 5 give (3 + 5) / 2 = 4 above.
TEST(TaGaussTest, SetAverage) {
  struct Case {
    double aslow, asup, slow, sup;
  } cases[] = {
      {2, 3, 2, 3},    // both positive: taken as they are
      {-2, -3, 3, 2},  // both negative: sides exchange
      {0, 5, 2.5, 0},  // a zero: one-sided below
      {-3, 5, 0, 4},   // mixed signs, negative low: one-sided above
      {3, -5, 4, 0},   // mixed signs, positive low: one-sided below
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TaGauss g;
    // The widths start at 99 so that a side left unwritten shows up, and E0 must survive.
    g.SetEqual(10.0, 99.0, 99.0);
    g.SetAverage(c.aslow, c.asup);
    EXPECT_EQ(g.slow, c.slow) << c.aslow << " " << c.asup;
    EXPECT_EQ(g.sup, c.sup) << c.aslow << " " << c.asup;
    EXPECT_EQ(g.E0, 10.0);
  }
}

// Variance and third moment of the sum are both zero, the degenerate input of the fit. The widths
// must come out as exactly 0, hence the comparisons without tolerance.
TEST(TaGaussTest, FoldingTwoDeltasGivesDeltaAtSum) {
  TaGauss a, b;
  a.SetDelta(1500.0);
  b.SetDelta(-250.0);
  a.Add(b);
  EXPECT_EQ(a.E0, 1250.0);
  EXPECT_EQ(a.slow, 0.0);
  EXPECT_EQ(a.sup, 0.0);
}

// A fit of a distribution to its own variance and approximate third moment gives it
// back, outside the band of the seven-point average.
TEST(TaGaussTest, MomentFitIsExactOutsideTheBand) {
  struct Case {
    double slow, sup;
  } cases[] = {{2, 2}, {1, 1.5}, {3, 2}, {0.01, 0.012}, {40, 25}};
  for (const Case& c : cases) {
    const double V = Var(c.slow, c.sup), T = T3(c.slow, c.sup);
    // Widths 3 and 2 give a ratio V^3 / Q of 1 + 6 / 0.36338 = 17.5, far above the upper limit of
    // 1.4.
    ASSERT_FALSE(InBand(V, T));
    // The outputs start at -1, a value no correct fit returns here, so an output that is never
    // written fails the test.
    double E0 = -1, slow = -1, sup = -1;
    const double mean = 1000.0;
    aGaussSetFromMoments(mean, V, T, E0, slow, sup);
    EXPECT_NEAR(slow, c.slow, 1e-9 * c.sup) << c.slow << " " << c.sup;
    EXPECT_NEAR(sup, c.sup, 1e-9 * c.sup) << c.slow << " " << c.sup;
    EXPECT_NEAR(E0 + kC * (sup - slow), mean, 1e-9);

    // Folding a delta moves E0 by the delta's position and keeps the widths.
    TaGauss g, d;
    g.SetEqual(500.0, c.slow, c.sup);
    d.SetDelta(-20.0);
    g.Add(d);
    EXPECT_NEAR(g.slow, c.slow, 1e-9 * c.sup);
    EXPECT_NEAR(g.sup, c.sup, 1e-9 * c.sup);
    EXPECT_NEAR(g.E0, 480.0, 1e-9);
  }
}

TEST(TaGaussTest, SevenPointAverageInsideTheBand) {
  // slow * sup is below 0.4 * 0.3633802276325 * (sup - slow)^2: moments inside the band.
  TaGauss g;
  // Here slow * sup is 0.6 against a limit of 0.4 * 0.36338 * 7.84 = 1.14, which puts the ratio
  // V^3 / Q at about 1.21.
  g.SetEqual(100.0, 0.2, 3.0);
  ASSERT_TRUE(InBand(g.Variance(), g.Moment3(1)));
  const double mean = g.Mean();
  TaGauss d;
  // A default TaGauss is a delta at 0 and adds nothing to the moments. The call serves only to run
  // the fit again, so any change in the widths comes from the averaging.
  g.Add(d);
  EXPECT_NEAR(g.Mean(), mean, 1e-12);
  // The widths change slightly, but stay non-negative and close.
  EXPECT_NE(g.slow, 0.2);
  EXPECT_GE(g.slow, 0.0);
  EXPECT_NEAR(g.slow, 0.2, 0.2);
  EXPECT_NEAR(g.sup, 3.0, 0.2);

  // A half-normal lies on the limit: the factors 0.7 to 0.9 fit one-sided, 1.0 to 1.3
  // two-sided; the weighted widths, worked out by hand from the seven fits.
  TaGauss h;
  h.SetEqual(0.0, 0.0, 2.0);
  // A variance of 0 again only triggers the fit. The ratio is 1 here, the middle of the band.
  h.AddGauss(0.0);
  EXPECT_NEAR(h.slow, 0.0264828, 1e-6);
  EXPECT_NEAR(h.sup, 1.9868056, 1e-6);
  EXPECT_NEAR(h.Mean(), kC * 2.0, 1e-12);
}

// AddGauss takes a variance, not a width: the delta with s2 = 9 becomes a symmetric Gaussian of
// width 3. A symmetric contribution has no third moment, so the skew moment stays as it was.
TEST(TaGaussTest, AddGaussKeepsMeanAndAddsVariance) {
  struct Case {
    double slow, sup, s2;
  } cases[] = {{2, 2, 5}, {1, 3, 4}, {5, 2, 0.5}, {0, 0, 9}, {0.5, 0.6, 100}};
  for (const Case& c : cases) {
    TaGauss g;
    g.SetEqual(2000.0, c.slow, c.sup);
    const double mean = g.Mean(), var = g.Variance();
    ASSERT_FALSE(InBand(var + c.s2, g.Moment3(1)));
    g.AddGauss(c.s2);
    EXPECT_NEAR(g.Mean(), mean, 1e-12 * mean) << c.slow << " " << c.sup;
    EXPECT_NEAR(g.Variance(), var + c.s2, 1e-9 * (var + c.s2)) << c.slow << " " << c.sup;
    EXPECT_GT(g.slow, 0.0);
    EXPECT_GT(g.sup, 0.0);
  }
}

TEST(TaGaussTest, TinyVarianceIsOneSidedUpper) {
  TaGauss g;
  g.SetEqual(100.0, 0.0005, 0.0005);
  g.AddGauss(0.0);
  EXPECT_EQ(g.slow, 0.0);
  // The factor is 1 / (1 - 2/pi), the inverse of the half-normal variance, so the one-sided width
  // 0.00083 still has variance 2.5e-7. Mean and variance are kept, but the symmetric shape is not.
  EXPECT_NEAR(g.sup, std::sqrt(2.5e-7 * 2.7519383938833184), 1e-15);
  EXPECT_NEAR(g.sup, 0.00083, 0.000005);
  EXPECT_NEAR(g.Mean(), 100.0, 1e-12);
}

TEST(TaGaussTest, StrongSkewIsOneSidedOnItsSide) {
  struct Case {
    double M;
    bool upper;
  } cases[] = {{3.0, true}, {-3.0, false}, {50.0, true}};
  for (const Case& c : cases) {
    TaGauss g;
    g.SetDelta(100.0);
    // The arguments add to mean, variance and third moment. For M = 3 the limit is 0.6 * 0.5708 *
    // 9 = 3.08, well above V^3 = 1, so no two-sided fit exists.
    g.AddParam(10.0, 1.0, c.M);  // V^3 = 1 < 0.6 * 0.5708 * M^2
    // This is the half-normal width of variance 1, about 1.659. It does not depend on M, whose
    // sign only picks the side; the third moment is therefore not reproduced, while mean and
    // variance are.
    const double s = std::sqrt(2.7519383938833184);
    EXPECT_EQ(c.upper ? g.slow : g.sup, 0.0) << c.M;
    EXPECT_NEAR(c.upper ? g.sup : g.slow, s, 1e-12) << c.M;
    EXPECT_NEAR(g.Mean(), 110.0, 1e-12);
    EXPECT_NEAR(g.Variance(), 1.0, 1e-9);
  }
}

TEST(TaGaussTest, AddSumsIndependentContributions) {
  TaGauss a, b;
  a.SetEqual(1000.0, 3.0, 4.0);
  b.SetEqual(-100.0, 2.0, 1.0);
  const double mean = a.Mean() + b.Mean();
  const double var = a.Variance() + b.Variance();
  // The approximate moment must be used here, since it is the one the fit inverts. The exact
  // moment would not come back from the fitted widths.
  const double t3 = a.Moment3(1) + b.Moment3(1);
  ASSERT_FALSE(InBand(var, t3));
  a.Add(b);
  EXPECT_NEAR(a.Mean(), mean, 1e-10);
  EXPECT_NEAR(a.Variance(), var, 1e-10);
  EXPECT_NEAR(a.Moment3(1), t3, 1e-10);
}

// The error is the change in width caused by StraggErr2, which is itself a signed variance. With
// variance 4, an error of 5 gives 3 - 2 = 1 and -3 gives 2 - 1 = 1. For -5 the remaining variance
// would be negative, and the result is 0.
TEST(TStragglingTest, StraggErr) {
  struct Case {
    double e2, err;
  } cases[] = {{0, 0}, {5, 1}, {-3, 1}, {-5, 0}, {-4, 2}};
  for (const Case& c : cases) {
    TStraggling s;
    s.SetEqual(10.0, 2.0, 2.0);  // variance 4
    s.StraggErr2 = c.e2;
    EXPECT_NEAR(s.StraggErr(), c.err, 1e-11) << c.e2;
  }
}

TEST(TStragglingTest, CopyAndReset) {
  TStraggling a;
  a.SetEqual(5.0, 1.0, 2.0);
  a.StraggErr2 = -0.5;
  TStraggling b(&a);
  EXPECT_EQ(b.E0, 5.0);
  EXPECT_EQ(b.sup, 2.0);
  EXPECT_EQ(b.StraggErr2, -0.5);
  // A null source must leave StraggErr2 alone as well as the inherited parameters.
  b.SetEqual(static_cast<const TStraggling*>(nullptr));
  EXPECT_EQ(b.StraggErr2, -0.5);
  b.Reset();
  EXPECT_EQ(b.E0, 0.0);
  EXPECT_EQ(b.slow, 0.0);
  EXPECT_EQ(b.sup, 0.0);
  EXPECT_EQ(b.StraggErr2, 0.0);
}

// The two parts add as variances: 9 + 16 = 25, hence a width of 5 on both sides. The accessors
// work this out from EPara and EPerp on each call, so a change to either part takes effect at
// once.
TEST(TMSStragglingTest, FoldOfTheTwoParts) {
  TMSStraggling ms;
  ms.EPara.SetEqual(0.0, 3.0, 3.0);
  ms.EPerp.SetEqual(0.0, 4.0, 4.0);
  EXPECT_DOUBLE_EQ(ms.Mean(), 0.0);
  EXPECT_DOUBLE_EQ(ms.Variance(), 25.0);
  EXPECT_DOUBLE_EQ(ms.Moment3(1), 0.0);
  EXPECT_NEAR(ms.slow(), 5.0, 1e-12);
  EXPECT_NEAR(ms.sup(), 5.0, 1e-12);
  EXPECT_NEAR(ms.E0(), 0.0, 1e-12);
  EXPECT_NEAR(ms.FWHM(), 10.0 * 1.177410022515, 1e-11);
  EXPECT_NEAR(ms.Asymmetry(), 0.0, 1e-12);
  // Nothing is stored.
  EXPECT_EQ(ms.EPara.slow, 3.0);

  ms.EPara.SetEqual(0.0, 2.0, 1.0);
  ms.EPerp.SetEqual(0.0, 1.0, 0.5);
  // Third moments about the mean add for independent parts, so the sum holds for the exact formula
  // as well. Both parts are wider below, which makes the total wider below too.
  EXPECT_DOUBLE_EQ(ms.Moment3(0), ms.EPara.Moment3(0) + ms.EPerp.Moment3(0));
  EXPECT_GT(ms.HWHMlow(), ms.HWHMup());
  EXPECT_NEAR(ms.E0() + kC * (ms.sup() - ms.slow()), ms.Mean(), 1e-12);
}

TEST(TMSStragglingTest, ResetCopyAndMeanCos) {
  TMSStraggling a;
  a.EPara.SetEqual(1.0, 2.0, 3.0);
  a.EPerp.SetEqual(4.0, 5.0, 6.0);
  a.AngleMS = 0.01;
  a.Tau_eff = 2;
  a.Mu_eff = 3;
  a.Mu_Sum1 = 4;
  a.Mu_Sum2 = 5;
  TMSStraggling b(&a);
  EXPECT_EQ(b.EPerp.sup, 6.0);
  EXPECT_EQ(b.AngleMS, 0.01);
  EXPECT_EQ(b.Mu_Sum2, 5.0);
  b.SetEqual(static_cast<const TMSStraggling*>(nullptr));
  EXPECT_EQ(b.Tau_eff, 2.0);

  b.Reset();
  EXPECT_EQ(b.EPara.E0, 0.0);
  EXPECT_EQ(b.EPerp.sup, 0.0);
  EXPECT_EQ(b.AngleMS, 0.0);
  EXPECT_EQ(b.Mu_eff, 0.0);
  EXPECT_EQ(b.Mu_Sum1, 0.0);

  // Without angular spread the mean of 1/cos is 1/cos of the angle; a spread raises it.
  EXPECT_NEAR(b.MeanCosAngle1(0.3), 1 / std::cos(0.3), 1e-12);
  b.AngleMS = 0.2;
  // 1/cos curves upwards, so angles above 0.3 raise the mean by more than the angles below lower
  // it.
  EXPECT_GT(b.MeanCosAngle1(0.3), 1 / std::cos(0.3));
}

// An empty state must pass through the fit without a division by zero and yield zeros, not the -1
// put in beforehand.
TEST(TIonStateTest, FreshAndDeltaStates) {
  TIonState fresh;
  EXPECT_EQ(fresh.EMean(), 0.0);
  EXPECT_EQ(fresh.EVariance(), 0.0);
  double E0 = -1, slow = -1, sup = -1;
  fresh.EParameters(E0, slow, sup);
  EXPECT_EQ(E0, 0.0);
  EXPECT_EQ(slow, 0.0);
  EXPECT_EQ(sup, 0.0);

  TIonState ion(2, 4.0026);
  EXPECT_EQ(ion.Z, 2);
  EXPECT_EQ(ion.M, 4.0026);
  ion.ElStraggling.SetDelta(1000.0);
  EXPECT_EQ(ion.E0(), 1000.0);
  EXPECT_EQ(ion.slow(), 0.0);
  EXPECT_EQ(ion.sup(), 0.0);
  EXPECT_EQ(ion.FWHM(), 0.0);
  EXPECT_EQ(ion.Asymmetry(), 0.0);
}

TEST(TIonStateTest, SymmetricAndPorousDistributions) {
  TIonState ion(1, 1.008);
  ion.ElStraggling.SetEqual(1500.0, 2.0, 2.0);
  EXPECT_NEAR(ion.slow(), 2.0, 1e-12);
  EXPECT_NEAR(ion.sup(), 2.0, 1e-12);
  EXPECT_NEAR(ion.FWHM(), 4.70964009006, 1e-11);
  EXPECT_NEAR(ion.HWHMlow(), 2.35482004503, 1e-11);
  EXPECT_NEAR(ion.E0(), 1500.0, 1e-12);

  // A porosity spread one-sided towards low energies skews the total distribution.
  ion.PorosityStraggling.SetEqual(0.0, 3.0, 0.0);
  const double mean = ion.ElStraggling.Mean() + ion.PorosityStraggling.Mean();
  EXPECT_DOUBLE_EQ(ion.EMean(), mean);
  double E0 = 0, slow = 0, sup = 0;
  ion.EParameters(E0, slow, sup);
  EXPECT_GT(slow, sup);
  EXPECT_LT(ion.Asymmetry(), 0.0);
  EXPECT_NEAR(E0 + kC * (sup - slow), mean, 1e-10);
}

TEST(TIonStateTest, TotalMomentsSumAllFourParts) {
  TIonState ion(2, 4.0);
  ion.EInitial = 2000.0;
  ion.ElStraggling.SetEqual(1800.0, 4.0, 5.0);
  ion.PorosityStraggling.SetEqual(0.0, 1.0, 0.5);
  ion.MSStraggling.EPara.SetEqual(0.0, 2.0, 1.0);
  ion.MSStraggling.EPerp.SetEqual(0.0, 0.5, 0.25);
  const TaGauss* parts[] = {&ion.ElStraggling, &ion.PorosityStraggling, &ion.MSStraggling.EPara,
                            &ion.MSStraggling.EPerp};
  double mean = 0, var = 0, m3exact = 0, m3 = 0;
  for (const TaGauss* p : parts) {
    mean += p->Mean();
    var += p->Variance();
    m3exact += p->Moment3(0);
    m3 += p->Moment3(1);
  }
  EXPECT_DOUBLE_EQ(ion.EMean(), mean);
  EXPECT_DOUBLE_EQ(ion.EVariance(), var);
  EXPECT_DOUBLE_EQ(ion.EMoment3(0), m3exact);
  EXPECT_DOUBLE_EQ(ion.EMoment3(1), m3);
  EXPECT_EQ(ion.EMoment3(3), 0.0);
  // The loss counts only the mean of ElStraggling: 2000 - 1800.798 = 199.202. The other three
  // parts have negative means here, so using EMean instead would give a different number.
  EXPECT_DOUBLE_EQ(ion.ELoss(), 2000.0 - ion.ElStraggling.Mean());

  double E0 = 0, slow = 0, sup = 0;
  // The total has to equal a single fit to the summed moments. Fitting part after part could
  // differ, because a fit inside the band or in the one-sided regimes does not keep the third
  // moment.
  aGaussSetFromMoments(mean, var, m3, E0, slow, sup);
  EXPECT_DOUBLE_EQ(ion.E0(), E0);
  EXPECT_DOUBLE_EQ(ion.slow(), slow);
  EXPECT_DOUBLE_EQ(ion.sup(), sup);
}

// The selector returns a pointer to the member itself, not to a copy, so callers can change the
// state through it. Values outside the two known types give null, which callers must check for.
TEST(TIonStateTest, StragglingSelector) {
  TIonState ion;
  EXPECT_EQ(ion.Straggling(ElStraggling_Type), &ion.ElStraggling);
  EXPECT_EQ(ion.Straggling(PorosityStraggling_Type), &ion.PorosityStraggling);
  EXPECT_EQ(ion.Straggling(static_cast<TStragglingType>(2)), nullptr);
  EXPECT_EQ(ion.Straggling(static_cast<TStragglingType>(-1)), nullptr);
  const TIonState& cion = ion;
  EXPECT_EQ(cion.Straggling(PorosityStraggling_Type), &ion.PorosityStraggling);
}

namespace {
// The fields that the copy test looks at are nonzero here, so a field forgotten in a copy would
// show up as 0.
TIonState FilledState() {
  TIonState ion(3, 7.016);
  ion.x = 1234.5;
  ion.EInitial = 3000.0;
  ion.ELossErr2 = 0.25;
  ion.ElStraggling.SetEqual(2900.0, 5.0, 6.0);
  ion.ElStraggling.StraggErr2 = 0.1;
  ion.PorosityStraggling.SetEqual(-1.0, 2.0, 0.0);
  ion.PorosityStraggling.StraggErr2 = -0.2;
  ion.MSStraggling.EPara.SetEqual(0.0, 1.0, 1.5);
  ion.MSStraggling.EPerp.SetEqual(0.0, 0.3, 0.4);
  ion.MSStraggling.AngleMS = 0.02;
  ion.MSStraggling.Mu_Sum1 = 7.0;
  return ion;
}
}  // namespace

TEST(TIonStateTest, CopyAndSetEqual) {
  const TIonState src = FilledState();
  TIonState copy(&src);
  EXPECT_EQ(copy.Z, 3);
  EXPECT_EQ(copy.M, 7.016);
  EXPECT_EQ(copy.x, 1234.5);
  EXPECT_EQ(copy.EInitial, 3000.0);
  EXPECT_EQ(copy.ELossErr2, 0.25);
  EXPECT_EQ(copy.ElStraggling.sup, 6.0);
  EXPECT_EQ(copy.ElStraggling.StraggErr2, 0.1);
  EXPECT_EQ(copy.PorosityStraggling.E0, -1.0);
  EXPECT_EQ(copy.PorosityStraggling.StraggErr2, -0.2);
  EXPECT_EQ(copy.MSStraggling.EPerp.sup, 0.4);
  EXPECT_EQ(copy.MSStraggling.AngleMS, 0.02);
  EXPECT_EQ(copy.MSStraggling.Mu_Sum1, 7.0);
  EXPECT_EQ(copy.EMean(), src.EMean());

  copy.SetEqual(static_cast<const TIonState*>(nullptr));
  EXPECT_EQ(copy.x, 1234.5);

  // A state built from null is empty but usable: its parts exist and can be selected.
  TIonState fromNull(static_cast<const TIonState*>(nullptr));
  EXPECT_EQ(fromNull.Z, 0);
  EXPECT_EQ(fromNull.EMean(), 0.0);
  EXPECT_NE(fromNull.Straggling(ElStraggling_Type), nullptr);
}

// Only the distributions, their errors and the multiple-scattering sums are cleared. Z, M, x,
// EInitial and ELossErr2 describe the ion and its path, and must survive.
TEST(TIonStateTest, ResetStragglingKeepsIdentityAndPath) {
  TIonState ion = FilledState();
  ion.ResetStraggling();
  EXPECT_EQ(ion.Z, 3);
  EXPECT_EQ(ion.M, 7.016);
  EXPECT_EQ(ion.x, 1234.5);
  EXPECT_EQ(ion.EInitial, 3000.0);
  EXPECT_EQ(ion.ELossErr2, 0.25);
  for (const TStraggling* s : {&ion.ElStraggling, &ion.PorosityStraggling}) {
    EXPECT_EQ(s->E0, 0.0);
    EXPECT_EQ(s->slow, 0.0);
    EXPECT_EQ(s->sup, 0.0);
    EXPECT_EQ(s->StraggErr2, 0.0);
  }
  EXPECT_EQ(ion.MSStraggling.EPara.sup, 0.0);
  EXPECT_EQ(ion.MSStraggling.AngleMS, 0.0);
  EXPECT_EQ(ion.MSStraggling.Mu_Sum1, 0.0);

  // The state is filled again because its distributions are already zero; otherwise the checks on
  // EMean and EVariance after Reset would prove nothing.
  ion = FilledState();
  ion.Reset();
  EXPECT_EQ(ion.Z, 0);
  EXPECT_EQ(ion.M, 0.0);
  EXPECT_EQ(ion.x, 0.0);
  EXPECT_EQ(ion.EInitial, 0.0);
  EXPECT_EQ(ion.ELossErr2, 0.0);
  EXPECT_EQ(ion.EMean(), 0.0);
  EXPECT_EQ(ion.EVariance(), 0.0);
}

}  // namespace
