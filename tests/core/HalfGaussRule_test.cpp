// The Gauss rule of the half-normal weight: exact moments of the weight up
// to the rule's degree, and a smooth function of one side of an asymmetric
// Gaussian against a fine quadrature.

#include "core/HalfGaussRule.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Int[0, inf) t^m exp(-t^2/2) dt = 2^((m-1)/2) Gamma((m+1)/2).
double HalfNormalMoment(int m) { return std::pow(2.0, (m - 1) / 2.0) * std::tgamma((m + 1) / 2.0); }

template <class TRule>
void ExpectExactBelowTwiceItsNodes(const TRule& r) {
  for (int k = 0; k + 1 < TRule::N; ++k) {
    EXPECT_GT(r.t[k], 0);
    EXPECT_LT(r.t[k], r.t[k + 1]);
    EXPECT_GT(r.w[k], 0);
  }
  for (int m = 0; m < 2 * TRule::N; ++m) {
    double sum = 0;
    for (int k = 0; k < TRule::N; ++k) sum += r.w[k] * std::pow(r.t[k], m);
    EXPECT_NEAR(sum / HalfNormalMoment(m), 1, 1e-13) << "t^" << m;
  }
  // Degree 2N is the first the rule misses.
  double sum = 0;
  for (int k = 0; k < TRule::N; ++k) sum += r.w[k] * std::pow(r.t[k], 2 * TRule::N);
  EXPECT_GT(std::fabs(sum / HalfNormalMoment(2 * TRule::N) - 1), 1e-6);
}

TEST(HalfGaussRule, IntegratesThePowersBelowTwiceItsNodesExactly) {
  {
    SCOPED_TRACE("six nodes");
    ExpectExactBelowTwiceItsNodes(HalfGaussRule());
  }
  {
    SCOPED_TRACE("three nodes");
    ExpectExactBelowTwiceItsNodes(SmallHalfGaussRule());
  }
}

// 1/(1 - e t)^2, the shape of a 1/E^2 cross-section on the low side of a
// distribution whose width is e times its energy, against Simpson's rule on
// [0, 11] (beyond, the weight is below 1e-26).
TEST(HalfGaussRule, AveragesAnInverseSquareOverANarrowSide) {
  const THalfGaussRule& r = HalfGaussRule();
  for (const double e : {0.01, 0.03, 0.08}) {
    const auto f = [&](double t) { return 1 / ((1 - e * t) * (1 - e * t)); };
    double rule = 0;
    for (int k = 0; k < THalfGaussRule::N; ++k) rule += r.w[k] * f(r.t[k]);
    constexpr int n = 20000;
    const double h = 11.0 / n;
    double fine = 0;
    for (int i = 0; i <= n; ++i) {
      const double t = i * h, w = i == 0 || i == n ? 1 : (i % 2 == 1 ? 4 : 2);
      fine += w * f(t) * std::exp(-t * t / 2);
    }
    fine *= h / 3;
    EXPECT_NEAR(rule / fine, 1, e <= 0.03 ? 1e-12 : 1e-7) << e;
  }
}

}  // namespace
