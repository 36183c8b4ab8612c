// Gaussian widths, integration, tabulated integrals, interpolation, splines
// and random re-binning.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <numeric>
#include <vector>

#include "core/Distribution.h"
#include "core/GaussLegendre.h"
#include "core/SimMath.h"

using Doubles = std::vector<double>;
using Ints = std::vector<std::int32_t>;

namespace {

int evaluations = 0;

double CountedSquare(double x, double, double) {
  ++evaluations;
  return x * x;
}

double InverseSqrt(double x, double, double) {
  ++evaluations;
  return 1 / std::sqrt(x);
}

double NotANumber(double, double, double) {
  ++evaluations;
  return std::numeric_limits<double>::quiet_NaN();
}

double Power(double x, double n, double) { return std::pow(x, n); }

double Cos(double x, double, double) { return std::cos(x); }

}  // namespace

TEST(GaussianWidths, ConstantsAsStored) {
  // The program's constants, deliberately not the exact ones.
  EXPECT_EQ(FWHM(1), 2.354820045031);
  EXPECT_EQ(FWHM(4), 2 * 2.354820045031);
  EXPECT_EQ(FWHM(-1), 0);
  EXPECT_EQ(Variance(1), 0.1803368801111);
  EXPECT_EQ(Sigma(1), 0.849321800292);
  EXPECT_EQ(Gauss(2, 2, 1), 0.3989422804014);
  EXPECT_NEAR(Variance(FWHM(2.5)), 2.5, 1e-11);
  EXPECT_NEAR(Sigma(FWHM(1) / 2), 1, 1e-11);
}

TEST(GaussianWidths, DensitiesAndZeroWidth) {
  EXPECT_DOUBLE_EQ(Gauss(1, 0, 2), 0.5 * 0.3989422804014 * std::exp(-0.125));
  // A zero or negative width has no density.
  EXPECT_EQ(Gauss(0, 0, 0), 0);
  EXPECT_EQ(Gauss(1, 0, -1), 0);
  EXPECT_DOUBLE_EQ(GaussCos1(0.5, 0.4, 0.1), Gauss(0.5, 0.4, 0.1) / std::cos(0.5));
  EXPECT_EQ(GaussCos1(0.5, 0.4, 0), 0);

  EXPECT_TRUE(IsGaussian(1, 1.0005));
  EXPECT_FALSE(IsGaussian(1, 1.01));
  EXPECT_TRUE(IsGaussian(0, 0));
  EXPECT_FALSE(IsGaussian(0, 1));
}

TEST(GaussianWidths, TruncatedGaussian) {
  struct Case {
    double side;
    double slow;
    double sup;
    double e0;
  };
  const double s = std::sqrt(2.7519383938833184);
  const double d = s * 0.7978845608028;
  const Case cases[] = {{+1, 0, s, 10 - d}, {0, 0, s, 10 - d}, {-1, s, 0, 10 + d}};
  for (const Case& c : cases) {
    double e0 = 0;
    double slow = -1;
    double sup = -1;
    const double distance = aGaussSetTruncated(10, 1, c.side, e0, slow, sup);
    EXPECT_EQ(slow, c.slow);
    EXPECT_EQ(sup, c.sup);
    EXPECT_EQ(e0, c.e0);
    EXPECT_DOUBLE_EQ(distance, 10 - e0);
  }
  double e0 = 0;
  double slow = 0;
  double sup = 0;
  aGaussSetTruncated(10, 1, 1, e0, slow, sup);
  EXPECT_NEAR(sup, 1.6589, 5e-5);
  EXPECT_NEAR(10 - e0, 1.3236, 5e-5);
  // A negative variance gives a point at the mean.
  EXPECT_EQ(aGaussSetTruncated(7, -2, 1, e0, slow, sup), 0);
  EXPECT_EQ(e0, 7);
  EXPECT_EQ(slow + sup, 0);
}

TEST(Integration, StoredTenPointRule) {
  double weights = 0;
  for (double w : GaussLegendre10W) weights += 2 * w;
  EXPECT_NEAR(weights, 2, 1e-9);
  // Exact up to degree 19 apart from the ten-decimal constants.
  EXPECT_NEAR(Integrate1D10Par2(0, 2, 5, 0, Power), 64.0 / 6, 1e-8);
  EXPECT_NEAR(Integrate1D10Par2(-1, 3, 19, 0, Power), (std::pow(3, 20) - 1) / 20, 1e-9 * 1.7e8);
  EXPECT_NEAR(Integrate1D10Par2(0, std::numbers::pi / 2, 0, 0, Cos), 1, 1e-9);
  EXPECT_NEAR(Integrate1D10Par2(1, 0, 2, 0, Power), -1.0 / 3, 1e-10);
}

TEST(Integration, AdaptiveRule) {
  evaluations = 0;
  EXPECT_EQ(Integrate1DPar2(1.5, 1.5, 0, 0, 1e-5, CountedSquare), 0);
  EXPECT_EQ(evaluations, 0);
  // The stored ten-decimal weights limit every rule to about 1e-10.
  EXPECT_NEAR(Integrate1DPar2(0, 3, 0, 0, 1e-5, CountedSquare), 9, 1e-8);
  EXPECT_NEAR(Integrate1DPar2(3, 0, 0, 0, 1e-5, CountedSquare), -9, 1e-8);
  // A narrow peak in a wide range needs bisection.
  EXPECT_NEAR(Integrate1DPar2(-10, 10, 0.3, 0.01, 1e-5, Gauss), 1, 1e-5);
}

TEST(Integration, AdaptiveRuleEndsOnSingularAndInvalidIntegrands) {
  // The interval at the singularity never meets the accuracy; the bisection
  // stops at its depth bound, before the halves degenerate, with an error far
  // below the accuracy and work proportional to the depth.
  evaluations = 0;
  EXPECT_NEAR(Integrate1DPar2(0, 1, 0, 0, 1e-5, InverseSqrt), 2, 1e-9);
  EXPECT_LE(evaluations, 100 * Integrate1DMaxDepth);
  // A gamma density of shape 0.09 is singular at 0 as well: Q(0.09, 0.3).
  EXPECT_NEAR(1 - Integrate1DPar2(0, 1, 0.3, 1, 1e-5, GammaDistribution), 0.082423275, 1e-8);
  // NaN never converges; it is returned at once for the caller's check.
  evaluations = 0;
  EXPECT_TRUE(std::isnan(Integrate1DPar2(0, 1, 0, 0, 1e-5, NotANumber)));
  EXPECT_LE(evaluations, 60);
}

TEST(Integration, GaussTenPointForms) {
  EXPECT_EQ(GaussInt10(0, 0, -1, 0), 0);  // the point mass counts in [a, b)
  EXPECT_EQ(GaussInt10(0, 0, 0, 1), 1);
  EXPECT_EQ(GaussInt10(0, -1, -1, 1), 1);
  EXPECT_NEAR(GaussInt10(1, 0.5, 0, 2), 0.9544997361, 1e-8);
  EXPECT_DOUBLE_EQ(GaussCos1Int10(0.3, 0, 0, 1), 1 / std::cos(0.3));
  EXPECT_EQ(GaussCos1Int10(0.3, 0, 0.3 + 1e-9, 1), 0);
  // 1/cos = 1 + theta^2/2 + ...: P(2) + sigma^2/2 * (P(2) - 4 phi(2)).
  EXPECT_NEAR(GaussCos1Int10(0, 0.01, -0.02, 0.02),
              0.9544997361 + 0.5e-4 * (0.9544997361 - 4 * 0.0539909665), 1e-8);
}

TEST(Integration, MeanOfInverseCosine) {
  EXPECT_DOUBLE_EQ(GaussCos1Mean(0.3, 0), 1 / std::cos(0.3));
  EXPECT_DOUBLE_EQ(GaussCos1Mean(1.56, 0.01), 1 / std::cos(1.56));  // beyond 89 degrees
  EXPECT_DOUBLE_EQ(GaussCos1Mean(-1.56, 0.01), 1 / std::cos(-1.56));

  struct Case {
    double mean;
    double sigma;
    double tolerance;
  };
  // Within +-2 sigma (factor 1.047669), and cut at 89 degrees (ratio of the two rules).
  const Case cases[] = {{0, 0.1, 1e-6}, {0.5, 0.2, 1e-6}, {1.5, 0.05, 1e-3}, {-1.5, 0.05, 1e-3}};
  for (const Case& c : cases) {
    const double lo = std::max(c.mean - 2 * c.sigma, -1.553343034275);
    const double hi = std::min(c.mean + 2 * c.sigma, 1.553343034275);
    const double reference = Integrate1DPar2(lo, hi, c.mean, c.sigma, 1e-12, GaussCos1) /
                             Integrate1DPar2(lo, hi, c.mean, c.sigma, 1e-12, Gauss);
    EXPECT_NEAR(GaussCos1Mean(c.mean, c.sigma) / reference, 1, c.tolerance) << c.mean;
  }
}

TEST(TabulatedIntegrals, ClippingAndReversedLimits) {
  struct Case {
    double x1;
    double x2;
    Doubles x;
    Doubles y;
    double xy;
    double xxy;
  };
  const Case cases[] = {
      {0.5, 1.5, {0, 2}, {0, 2}, 1, 13.0 / 12},
      {1.5, 0.5, {0, 2}, {0, 2}, 1, 13.0 / 12},  // reversed inside the table
      {-5, 5, {0, 2}, {0, 2}, 2, 8.0 / 3},       // clipped to the table
      {-5, 1, {0, 2}, {0, 2}, 0.5, 1.0 / 3},
      {3, 4, {0, 2}, {0, 2}, 0, 0},  // misses the table
      {2, 5, {0, 2}, {0, 2}, 0, 0},  // meets only the last point
      {-3, -1, {0, 2}, {0, 2}, 0, 0},
      {0, 2, {0, 2}, {1, 1}, 2, 2},
      {0.5, 2.5, {0, 1, 2, 3}, {0, 1, 0, 1}, 1, 1.25},
      {0, 1, {0, 1, 2}, {0, 1}, 0, 0},  // lengths differ
      {0, 1, {0}, {1}, 0, 0},           // one point
  };
  for (const Case& c : cases) {
    const Doubles x = c.x;
    const Doubles y = c.y;
    EXPECT_NEAR(IntegrateXY(c.x1, c.x2, x, y), c.xy, 1e-13) << c.x1 << " " << c.x2;
    EXPECT_NEAR(IntegratexXY(c.x1, c.x2, x, y), c.xxy, 1e-13) << c.x1 << " " << c.x2;
    EXPECT_EQ(x, c.x);  // the caller's tables are not changed
    EXPECT_EQ(y, c.y);
  }
}

TEST(TabulatedIntegrals, Normalize) {
  const Doubles x = {0, 1, 2};
  Doubles y = {0, 2, 2};
  EXPECT_TRUE(NormalizeXY(x, y));
  EXPECT_EQ(y, (Doubles{0, 2.0 / 3, 2.0 / 3}));
  Doubles zero = {0, 0, 0};
  EXPECT_FALSE(NormalizeXY(x, zero));
  EXPECT_EQ(zero, (Doubles{0, 0, 0}));
  Doubles shorter = {1, 1};
  EXPECT_FALSE(NormalizeXY(x, shorter));
  EXPECT_EQ(shorter, (Doubles{1, 1}));
  Doubles empty;
  EXPECT_FALSE(NormalizeXY(Doubles{}, empty));
}

TEST(Interpolation, LinearInTables) {
  EXPECT_EQ(Interpolate(1, 2, 1, 4, 7), 3);  // equal abscissae: the mean
  EXPECT_EQ(Interpolate(0, 0, 2, 4, 3), 6);

  const Doubles x = {0, 1, 2};
  const Doubles y = {0, 10, 20};
  const Doubles slopes = {1, -2, 5};
  struct Case {
    double x0;
    double linear;
    double sloped;
  };
  const Case cases[] = {
      {0, 0, 0},       {0.5, 5, 0.5},    {1, 10, 10},    {1.25, 12.5, 9.5},
      {2, 20, 10 - 2}, {2.0001, -1, -1}, {-0.1, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ArrayInterpolate(x, y, c.x0, -1), c.linear) << c.x0;
    EXPECT_DOUBLE_EQ(ArrayInterpolate1(x, y, c.x0, -1), c.linear) << c.x0;
    EXPECT_DOUBLE_EQ(ArrayInterpolate1(x, y, slopes, c.x0, -1), c.sloped) << c.x0;
  }
  // A step at the table end: equal abscissae give the mean of their ordinates.
  EXPECT_EQ(ArrayInterpolate(Doubles{0, 1, 1}, Doubles{0, 1, 3}, 1, -1), 2);
  EXPECT_EQ(ArrayInterpolate(Doubles{0, 1, 1, 2}, Doubles{0, 1, 3, 4}, 1, -1), 3);
  // One-point and empty tables.
  EXPECT_EQ(ArrayInterpolate(Doubles{3}, Doubles{8}, 3, -1), 8);
  EXPECT_EQ(ArrayInterpolate(Doubles{3}, Doubles{8}, 3.5, -1), -1);
  EXPECT_EQ(ArrayInterpolate1(Doubles{}, Doubles{}, 3, -1), -1);
}

TEST(Interpolation, RememberedIntervalGivesTheSameValues) {
  const Doubles xa = {0, 1, 3, 6, 10};
  const Doubles ya = {1, 2, 0, 5, 5};
  const Doubles xb = {-2, 2};
  const Doubles yb = {4, 0};
  for (double x0 = -2.5; x0 <= 10.5; x0 += 0.37) {
    EXPECT_EQ(ArrayInterpolate1(xa, ya, x0, 99), ArrayInterpolate(xa, ya, x0, 99)) << x0;
    EXPECT_EQ(ArrayInterpolate1(xb, yb, x0, 99), ArrayInterpolate(xb, yb, x0, 99)) << x0;
  }
}

TEST(Spline, ClampedSplineReproducesACubic) {
  const Doubles x = {0, 0.5, 1.7, 2.0, 3.1, 4.0, 5.0};
  Doubles y(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) y[i] = x[i] * x[i] * x[i];
  Doubles y2(x.size());
  SplinePreset(x, y, 0, 75, y2);
  for (double x0 : {0.0, 0.25, 1.0, 1.7, 2.5, 3.9, 4.5, 5.0}) {
    double y0 = 0;
    SplineInterpolate(x, y, y2, x0, y0);
    EXPECT_NEAR(y0, x0 * x0 * x0, 1e-11) << x0;
  }
  // The second derivatives are those of the cubic.
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(y2[i], 6 * x[i], 1e-11);
}

TEST(Spline, NaturalEndsAndTablePoints) {
  const Doubles x = {1, 2, 4, 5, 8};
  const Doubles y = {3, -1, 2, 2, 7};
  Doubles y2(x.size(), -99);
  SplinePreset(x, y, 1e50, 1e50, y2);
  EXPECT_EQ(y2.front(), 0);
  EXPECT_EQ(y2.back(), 0);
  for (std::size_t i = 0; i < x.size(); ++i) {
    double y0 = 0;
    SplineInterpolate(x, y, y2, x[i], y0);
    EXPECT_NEAR(y0, y[i], 1e-14);
  }
  // A straight line stays straight, also outside the table.
  const Doubles line = {1, 3, 7, 9, 15};
  SplinePreset(x, line, 1e50, 1e50, y2);
  for (double x0 : {0.0, 3.0, 9.0}) {
    double y0 = 0;
    SplineInterpolate(x, line, y2, x0, y0);
    EXPECT_NEAR(y0, 2 * x0 - 1, 1e-13);
  }
}

TEST(Spline, TablesOfMoreThanAHundredPoints) {
  const int n = 150;
  Doubles x(n);
  Doubles y(n);
  for (int i = 0; i < n; ++i) {
    x[i] = 2 * std::numbers::pi * i / (n - 1);
    y[i] = std::sin(x[i]);
  }
  Doubles y2(n);
  SplinePreset(x, y, 1e50, 1e50, y2);
  for (double x0 : {0.3, 1.0, 3.0, 6.0}) {
    double y0 = 0;
    SplineInterpolate(x, y, y2, x0, y0);
    EXPECT_NEAR(y0, std::sin(x0), 1e-6);
  }
}

TEST(Rebinning, LengthOfTheNewGrid) {
  EXPECT_EQ(RedistributeArrayLength(Doubles{0, 3.3, 10.5}, 2), 6);
  EXPECT_EQ(RedistributeArrayLength(Doubles{0, 4}, 2), 3);
  EXPECT_EQ(RedistributeArrayLength(Doubles{0, 4}, 0), 0);
  EXPECT_EQ(RedistributeArrayLength(Doubles{}, 1), 0);
}

TEST(Rebinning, EventsNeverLandInBinsOfZeroWeight) {
  SeedRandomGenerator(17);
  Ints c(5, -1);
  RedistributeBin(20000, Doubles{0, 0.25, 0, 0.75, 0}, c);
  EXPECT_EQ(c[0] + c[2] + c[4], 0);
  EXPECT_EQ(c[1] + c[3], 20000);
  EXPECT_NEAR(c[1] / 20000.0, 0.25, 0.02);
  // Weights that sum below 1 lose the events beyond the last cumulative sum.
  Ints half(2);
  RedistributeBin(20000, Doubles{0.25, 0.25}, half);
  EXPECT_NEAR((half[0] + half[1]) / 20000.0, 0.5, 0.02);
}

TEST(Rebinning, ExampleAndUntouchedTarget) {
  Ints untouched = {5, 5};
  RedistributeArray(Doubles{0, 1, 2}, Ints{1, 1, 1}, untouched, 1e-7);
  EXPECT_EQ(untouched, (Ints{5, 5}));
  RedistributeArray(Doubles{0}, Ints{1}, untouched, 1);
  EXPECT_EQ(untouched, (Ints{5, 5}));

  for (std::uint64_t seed : {1u, 2u, 3u}) {
    SeedRandomGenerator(seed);
    Ints bins(3, -1);
    RedistributeArray(Doubles{0, 2}, Ints{7, 3}, bins, 1);
    EXPECT_EQ(bins[0] + bins[1], 7);
    EXPECT_EQ(bins[2], 3);  // weight 0 for the seven; the last element's three
  }
}

TEST(Rebinning, ZeroWidthSourceBinOnAnEdge) {
  // Source bin [1, 1) lies on the edge of new bin 1: its counts go there.
  Ints bins(3, -1);
  RedistributeArray(Doubles{0, 1, 1, 2}, Ints{5, 7, 4, 3}, bins, 1);
  EXPECT_EQ(bins, (Ints{5, 11, 3}));
  // Off an edge it lies inside one bin as well.
  RedistributeArray(Doubles{0, 1.5, 1.5, 2.5}, Ints{0, 6, 0, 2}, bins, 1);
  EXPECT_EQ(bins, (Ints{0, 6, 2}));
}

TEST(Rebinning, CountsAreConservedAndSpreadByWidth) {
  const Doubles x = {0, 0.7, 1.9, 2.2, 5.0, 5.3, 8.1};
  const Ints counts = {100, 250, 40, 1000, 3, 77, 12};
  SeedRandomGenerator(12345);
  Ints bins(9);
  RedistributeArray(x, counts, bins, 1);
  EXPECT_EQ(std::accumulate(bins.begin(), bins.end(), 0),
            std::accumulate(counts.begin(), counts.end(), 0));
  // [2.2, 5.0) ends on the edge of bin 5: bins 2..4 share its 1000 counts by width.
  Ints only(9);
  RedistributeArray(Doubles{2.2, 5.0}, Ints{1000, 0}, only, 1);
  EXPECT_EQ(only[5], 0);
  EXPECT_EQ(only[2] + only[3] + only[4], 1000);
  EXPECT_NEAR(only[2], 1000 * 0.8 / 2.8, 60);
  EXPECT_NEAR(only[3], 1000 * 1.0 / 2.8, 60);

  // Bins beyond the new grid are dropped.
  Ints three(3);
  RedistributeArray(Doubles{1.5, 3.5}, Ints{400, 9}, three, 1);
  EXPECT_EQ(three[0], 0);
  EXPECT_NEAR(three[1] + three[2], 300, 40);

  // The same seed gives the same spread.
  Ints again(9);
  SeedRandomGenerator(12345);
  RedistributeArray(x, counts, again, 1);
  EXPECT_EQ(again, bins);
}
