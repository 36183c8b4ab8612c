// Asymmetric-Gaussian density, gamma functions, distributions and rotation.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/Distribution.h"
#include "core/FastExp.h"
#include "core/Gamma.h"
#include "core/SimMath.h"
#include "core/Vector.h"

namespace {

constexpr double InvSqrt2Pi = 0.3989422804014327;

double aGaussExact(double x, double e0, double slow, double sup) {
  const double s = x <= e0 ? slow : sup;
  const double u = (x - e0) / s;
  return 2 / (slow + sup) * InvSqrt2Pi * std::exp(-0.5 * u * u);
}

double aGaussIntegrand(double x, double slow, double sup) { return aGauss(x, 5, slow, sup); }

}  // namespace

TEST(AsymmetricGauss, PeakValues) {
  struct Case {
    double e0;
    double slow;
    double sup;
    double peak;
  };
  const Case cases[] = {{0, 1, 1, InvSqrt2Pi},
                        {250, 1, 1, InvSqrt2Pi},
                        {3, 1, 3, 0.5 * InvSqrt2Pi},
                        {3, 3, 1, 0.5 * InvSqrt2Pi},
                        {-7, 0.5, 0.5, 2 * InvSqrt2Pi}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(aGauss(c.e0, c.e0, c.slow, c.sup), c.peak);
  // At E0 the width below is used, just above it the width above.
  EXPECT_DOUBLE_EQ(aGauss(1, 0, 2, 1), 2.0 / 3 * InvSqrt2Pi * std::exp(-0.5));
  EXPECT_DOUBLE_EQ(aGauss(-1, 0, 2, 1), 2.0 / 3 * InvSqrt2Pi * std::exp(-0.125));
}

TEST(AsymmetricGauss, CutOffBelowExponentMinus707) {
  EXPECT_EQ(aGauss(37.7, 0, 1, 1), 0.0);  // exponent -710.6
  EXPECT_GT(aGauss(37.6, 0, 1, 1), 0.0);  // exponent -706.9
  EXPECT_EQ(aGauss(-37.7 * 2, 0, 2, 0.1), 0.0);
  EXPECT_GT(aGauss(-37.6 * 2, 0, 2, 0.1), 0.0);
  EXPECT_NEAR(aGauss(37.6, 0, 1, 1) / aGaussExact(37.6, 0, 1, 1), 1, 1e-12);
}

TEST(AsymmetricGauss, FastExponentialWithin1e12) {
  double worst = 0;
  for (double z = -707; z <= 709; z += 0.0731) {
    worst = std::max(worst, std::fabs(FastExp(z) / std::exp(z) - 1));
  }
  EXPECT_LT(worst, 1e-12);
  EXPECT_EQ(FastExp(0), 1.0);
  EXPECT_EQ(FastExp(-707.5), 0.0);

  worst = 0;
  for (double x = -30; x <= 18; x += 0.0137) {  // exponents above -560 on both sides
    worst = std::max(worst, std::fabs(aGauss(x, 3, 1.3, 0.45) / aGaussExact(x, 3, 1.3, 0.45) - 1));
  }
  EXPECT_LT(worst, 1e-12);
}

TEST(AsymmetricGauss, IntegratesToOne) {
  EXPECT_NEAR(Integrate1DPar2(-20, 30, 1, 3, 1e-10, aGaussIntegrand), 1, 1e-8);
  EXPECT_NEAR(Integrate1DPar2(-20, 30, 2.5, 0.2, 1e-10, aGaussIntegrand), 1, 1e-8);
}

TEST(AsymmetricGauss, ZeroWidthSideHoldsNothing) {
  // One-sided distribution above E0 (as aGaussSetTruncated sets it).
  EXPECT_EQ(aGauss(4.9, 5, 0, 2), 0.0);
  EXPECT_DOUBLE_EQ(aGauss(5, 5, 0, 2), InvSqrt2Pi);  // the halves join at E0
  EXPECT_DOUBLE_EQ(aGauss(7, 5, 0, 2), InvSqrt2Pi * std::exp(-0.5));
  // And below it.
  EXPECT_EQ(aGauss(5.1, 5, 2, 0), 0.0);
  EXPECT_DOUBLE_EQ(aGauss(3, 5, 2, 0), InvSqrt2Pi * std::exp(-0.5));
  // No width at all: no density.
  EXPECT_EQ(aGauss(5, 5, 0, 0), 0.0);
  EXPECT_EQ(aGauss(6, 5, 0, 0), 0.0);
  // The one-sided density still integrates to 1.
  EXPECT_NEAR(Integrate1DPar2(-20, 30, 0, 2, 1e-10, aGaussIntegrand), 1, 1e-8);
}

TEST(GammaFunctions, LogGamma) {
  EXPECT_NEAR(gammln(1), 0, 1e-9);
  EXPECT_NEAR(gammln(2), 0, 1e-9);
  EXPECT_NEAR(gammln(5), std::log(24.0), 1e-9);
  for (double x : {1.5, 3.0, 7.25, 20.0, 171.0}) EXPECT_NEAR(gammln(x), std::lgamma(x), 1e-9) << x;
}

TEST(GammaFunctions, IncompleteGammaAcrossTheSwitch) {
  // a = 1: Q = e^-x, by the series below x = 2 and the continued fraction above.
  for (double x : {0.01, 0.5, 1.0, 1.9, 1.99, 2.0, 2.01, 2.5, 4.0, 7.0, 9.99}) {
    const auto q = gammq(1, x);
    ASSERT_TRUE(q.has_value());
    EXPECT_NEAR(*q / std::exp(-x), 1, 3e-7) << x;
  }
  // a = 1/2: Q = erfc(sqrt x); chi-square with one degree of freedom.
  for (double x : {0.1, 0.9, 1.6, 3.0, 12.0})
    EXPECT_NEAR(*gammq(0.5, x), std::erfc(std::sqrt(x)), 1e-6);
  EXPECT_EQ(*gammq(3, 0), 1.0);

  double p = -1;
  double gln = -1;
  gser(2, -1, p, gln);
  EXPECT_EQ(p, 0);
  EXPECT_NEAR(gln, 0, 1e-9);
  double q = -1;
  gcf(2, 5, q, gln);
  EXPECT_NEAR(q, 6 * std::exp(-5.0), 1e-7);  // Q(2, x) = (1 + x) e^-x
}

// Many degrees of freedom: both expansions run to convergence. Q(a, a)
// tends to 1/2 - 1/(3 sqrt(2 pi a)) (the median of the gamma distribution
// lies near a - 1/3); chi-square far above its degrees of freedom has no
// probability left.
TEST(GammaFunctions, ManyDegreesOfFreedomConverge) {
  EXPECT_NEAR(*gammq(1000, 1000), 0.495795, 1e-6);
  for (double nu : {100.0, 1000.0, 1022.0, 8000.0}) {
    const auto q = gammq(nu / 2, nu / 2);
    ASSERT_TRUE(q.has_value()) << nu;
    EXPECT_NEAR(*q, 0.5 - 1 / (3 * std::sqrt(std::numbers::pi * nu)), 2 / nu) << nu;
  }
  // 1022 degrees of freedom, chi-square 2000: about 20 standard deviations up.
  EXPECT_LT(*gammq(1022 / 2.0, 2000 / 2.0), 1e-6);
  EXPECT_GT(*gammq(1022 / 2.0, 900 / 2.0), 0.99);
  // The series far outside its range does not converge within its terms
  // and says so instead of returning a partial sum.
  double p = 0, gln = 0;
  EXPECT_FALSE(gser(1, 1e6, p, gln));
  EXPECT_TRUE(gser(1, 1, p, gln));
  EXPECT_NEAR(p, 1 - std::exp(-1.0), 1e-9);
}

TEST(GammaFunctions, InvalidArgumentsGiveNoValueAndPrintNothing) {
  testing::internal::CaptureStdout();
  EXPECT_FALSE(gammq(0, 1).has_value());
  EXPECT_FALSE(gammq(-1, 1).has_value());
  EXPECT_FALSE(gammq(1, -0.5).has_value());
  EXPECT_FALSE(gammq(std::nan(""), 1).has_value());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Distributions, Gamma) {
  EXPECT_EQ(GammaDistribution(0, 1, 1), 0);
  EXPECT_EQ(GammaDistribution(1, 0, 1), 0);
  EXPECT_EQ(GammaDistribution(1, 1, 0), 0);
  EXPECT_NEAR(GammaDistribution(1, 1, 1), std::exp(-1.0), 1e-9);
  // Mean 2, variance 0.5: shape 8, rate 4.
  EXPECT_NEAR(GammaDistribution(1.5, 2, 0.5),
              std::pow(4, 8) * std::pow(1.5, 7) * std::exp(-6) / 5040, 1e-8);
  EXPECT_DOUBLE_EQ(xGammaDistribution(1.5, 2, 0.5), 1.5 * GammaDistribution(1.5, 2, 0.5));

  EXPECT_EQ(GammaDistributionInt(1, 0, 0.5, 1), 1);  // point mass, closed interval
  EXPECT_EQ(GammaDistributionInt(1, 0, 1, 2), 1);
  EXPECT_EQ(GammaDistributionInt(1, 0, 1.1, 2), 0);
  EXPECT_EQ(GammaDistributionInt(1, 1, 0, 1e10), 1);
  EXPECT_EQ(xGammaDistributionInt(2, 0, 0, 3), 2);
  EXPECT_EQ(xGammaDistributionInt(2, 0.5, 0, 1e10), 2);
  EXPECT_NEAR(GammaDistributionInt(2, 0.5, 0, 30), 1, 1e-5);
  EXPECT_NEAR(GammaDistributionInt(2, 0.5, 1.5, 1e10) + GammaDistributionInt(2, 0.5, 0, 1.5), 1,
              1e-5);
  EXPECT_NEAR(xGammaDistributionInt(2, 0.5, 0, 30), 2, 2e-5);
  // Shape below 1 (singular at 0): 1 - P(0.25, 2) with shape 0.25, rate 0.5.
  EXPECT_NEAR(GammaDistributionInt(0.5, 1, 1, 1e10), *gammq(0.25, 0.5), 1e-4);
}

TEST(Distributions, GaussAndLorentz) {
  EXPECT_NEAR(GaussDistributionInt(0, 1, -1, 1), 0.6826894921, 1e-7);
  EXPECT_NEAR(GaussDistributionInt(3, 2, 3, 100), 0.5, 1e-6);
  EXPECT_EQ(GaussDistributionInt(3, 0, 3, 3), 1);
  EXPECT_EQ(GaussDistributionInt(3, 0, 3.5, 4), 0);

  EXPECT_DOUBLE_EQ(LorentzDistribution(1, 1, 2), 2 / (1 * 6.283185307179586));
  EXPECT_EQ(LorentzDistribution(1, 1, 0), 0);
  EXPECT_EQ(LorentzDistribution(1, 1, -2), 0);
  EXPECT_NEAR(LorentzDistributionInt(0, 2, -1, 1) / 0.5, 1, 1e-5);
  EXPECT_NEAR(LorentzDistributionInt(1, 0.5, 1, 1.25), 0.25, 1e-6);  // x0 to x0 + FWHM/2
  EXPECT_EQ(LorentzDistributionInt(0, -1, -1, 1), 0);
  EXPECT_EQ(LorentzDistributionInt(0.5, 0, -1, 1), 1);
  EXPECT_EQ(LorentzDistributionInt(1.5, 0, -1, 1), 0);
}

TEST(Distributions, CosineWeightedLorentz) {
  EXPECT_DOUBLE_EQ(LorentzCosDistribution(0.1, 0.3, 0.2),
                   std::cos(0.4) * LorentzDistribution(0.1, 0, 0.2));
  EXPECT_DOUBLE_EQ(xLorentzCosDistribution(0.1, 0.3, 0.2),
                   0.1 * LorentzCosDistribution(0.1, 0.3, 0.2));
  // FWHM 0: the point-mass values of the program.
  EXPECT_EQ(LorentzCosDistributionInt(0.3, 0, -1, 1), 1);
  EXPECT_EQ(xLorentzCosDistributionInt(0.3, 0, -1, 1), 0.3);
  EXPECT_EQ(LorentzCosDistributionInt(1.3, 0, -1, 1), 0);
  EXPECT_EQ(xLorentzCosDistributionInt(1.3, 0, -1, 1), 0);
  // A narrow distribution weighs cos(Angle); its mean deviation leans to smaller total angles.
  EXPECT_NEAR(LorentzCosDistributionInt(0.3, 1e-4, -1, 1), std::cos(0.3), 1e-4);
  EXPECT_LT(xLorentzCosDistributionInt(0.3, 0.1, -1, 1), 0);
  EXPECT_GT(xLorentzCosDistributionInt(-0.3, 0.1, -1, 1), 0);
}

TEST(Rotation, RightHandedAboutAnAxis) {
  struct Case {
    TVector3 v;
    TVector3 u;
    double theta;
    TVector3 expected;
  };
  const double pi = std::numbers::pi;
  const double r = 1 / std::sqrt(3.0);
  const Case cases[] = {
      {{1, 0, 0}, {0, 0, 1}, pi / 2, {0, 1, 0}},          {{0, 1, 0}, {1, 0, 0}, pi / 2, {0, 0, 1}},
      {{0, 0, 1}, {0, 1, 0}, pi / 2, {1, 0, 0}},          {{1, 2, 3}, {0, 0, 1}, pi, {-1, -2, 3}},
      {{1, 0, 0}, {r, r, r}, 2 * pi / 3, {0, 1, 0}},  // cyclic permutation of the axes
      {{0.3, -0.2, 0.9}, {0, 1, 0}, 0, {0.3, -0.2, 0.9}},
  };
  for (const Case& c : cases) {
    const TVector3 w = Rotate(c.v, c.u, c.theta);
    EXPECT_NEAR(w.x, c.expected.x, 1e-15);
    EXPECT_NEAR(w.y, c.expected.y, 1e-15);
    EXPECT_NEAR(w.z, c.expected.z, 1e-15);
  }
}
