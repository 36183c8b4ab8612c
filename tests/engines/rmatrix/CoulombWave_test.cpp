#include "engines/rmatrix/CoulombWave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engines/reaction/core/CoulombFunctions.h"

namespace {

using rmatrix::CGAMMA;
using rmatrix::COULWF;

constexpr int kL = 12;

struct Functions {
  double F[kL + 1], Fp[kL + 1], G[kL + 1], Gp[kL + 1];
  bool ok = false;
};

Functions Evaluate(float rho, float eta, float accur = 1e-14f, int lmax = kL) {
  Functions f;
  f.ok = COULWF(rho, eta, 0, lmax, f.F, f.Fp, f.G, f.Gp, accur, 999.0f);
  return f;
}

TEST(Coulwf, NoChargeGivesRiccatiBesselFunctions) {
  for (float rho : {0.5f, 1.0f, 3.7f, 12.0f}) {
    const Functions f = Evaluate(rho, 0.0f);
    ASSERT_TRUE(f.ok);
    const double r = rho;
    EXPECT_NEAR(f.F[0], std::sin(r), 1e-6) << rho;
    EXPECT_NEAR(f.G[0], std::cos(r), 1e-6) << rho;
    EXPECT_NEAR(f.Fp[0], std::cos(r), 1e-6) << rho;
    EXPECT_NEAR(f.Gp[0], -std::sin(r), 1e-6) << rho;
    // F_1 = sin(rho)/rho - cos(rho), G_1 = cos(rho)/rho + sin(rho).
    EXPECT_NEAR(f.F[1], std::sin(r) / r - std::cos(r), 1e-6) << rho;
    EXPECT_NEAR(f.G[1], std::cos(r) / r + std::sin(r), 1e-6) << rho;
  }
}

TEST(Coulwf, WronskianOverOutwardAndInwardPaths) {
  // rho = 1, eta = 5 lies far below the turning point and takes the inward integration.
  for (float eta : {0.0f, 0.3f, 1.0f, 5.0f, 12.0f})
    for (float rho : {0.3f, 1.0f, 4.0f, 10.0f, 30.0f}) {
      const Functions f = Evaluate(rho, eta);
      ASSERT_TRUE(f.ok) << eta << " " << rho;
      for (int L = 0; L <= kL; ++L) {
        const double w = f.Fp[L] * f.G[L] - f.F[L] * f.Gp[L];
        EXPECT_NEAR(w, 1.0, 1e-6) << "eta=" << eta << " rho=" << rho << " L=" << L;
      }
    }
}

// The callers' 1e-14 runs at the tightest accuracy of the range (1e-12), an accuracy above
// the range at the forced 1e-6.
TEST(Coulwf, AccuracyOutsideItsRangeRunsAtItsNearestHeldValue) {
  for (float eta : {0.0f, 2.0f, 5.0f})
    for (float rho : {1.0f, 8.0f}) {
      const Functions a = Evaluate(rho, eta, 1e-14f);
      const Functions tight = Evaluate(rho, eta, 1e-12f);
      const Functions b = Evaluate(rho, eta, 1e-6f);
      const Functions c = Evaluate(rho, eta, 1e-3f);
      for (int L = 0; L <= kL; ++L) {
        EXPECT_EQ(a.F[L], tight.F[L]);
        EXPECT_EQ(a.G[L], tight.G[L]);
        EXPECT_EQ(b.Gp[L], c.Gp[L]);
      }
    }
}

// Largest difference from the reaction engine's double-precision functions over a grid
// of (eta, rho), every L and all four functions, relative to the amplitude of the wave
// (sqrt(F^2 + G^2), and sqrt(F'^2 + G'^2) for the derivatives) so that zeros of F or G
// do not count as large errors.
double WorstDifference(float accur) {
  double table[4 * (kL + 1)];
  double worst = 0.0;
  for (float eta : {0.0f, 0.5f, 2.0f, 5.0f, 10.0f})
    for (float rho : {1.0f, 3.0f, 7.5f, 15.0f, 40.0f}) {
      const Functions f = Evaluate(rho, eta, accur);
      EXPECT_TRUE(f.ok);
      reaction::COULFG(0, eta, rho, 0.0, kL + 1, table);
      const double* ref[4] = {table, table + (kL + 1), table + 2 * (kL + 1), table + 3 * (kL + 1)};
      const double* got[4] = {f.F, f.Fp, f.G, f.Gp};
      for (int L = 0; L <= kL; ++L) {
        const double amplitude = std::hypot(ref[0][L], ref[2][L]);
        const double slope = std::hypot(ref[1][L], ref[3][L]);
        for (int k = 0; k < 4; ++k)
          worst = std::max(worst, std::fabs(got[k][L] - ref[k][L]) / (k % 2 ? slope : amplitude));
      }
    }
  return worst;
}

TEST(Coulwf, AgreesWithTheReactionEngineFunctions) {
  // At a tight accuracy the methods agree to the inward integration's 2e-8; the callers'
  // 1e-14 runs at the range's tightest 1e-12 and agrees as closely. The forced 1e-6
  // leaves the continued fractions' tails, at most 1.03e-6.
  EXPECT_LT(WorstDifference(1e-11f), 1e-7);
  EXPECT_LT(WorstDifference(1e-14f), 1e-7);
  EXPECT_LT(WorstDifference(1e-4f), 1.5e-6);
}

TEST(Coulwf, FailureReturnsZerosAndReportsIt) {
  // Far below the turning point of a large Sommerfeld parameter G overflows inward.
  Functions f;
  for (int L = 0; L <= kL; ++L) f.F[L] = f.Fp[L] = f.G[L] = f.Gp[L] = 7.0;
  EXPECT_FALSE(COULWF(0.6f, 500.0f, 0, kL, f.F, f.Fp, f.G, f.Gp, 1e-14f, 999.0f));
  for (int L = 0; L <= kL; ++L) {
    EXPECT_EQ(f.F[L], 0.0);
    EXPECT_EQ(f.Gp[L], 0.0);
  }
  EXPECT_FALSE(COULWF(0.0f, 1.0f, 0, kL, f.F, f.Fp, f.G, f.Gp, 1e-14f, 999.0f));
}

TEST(Cgamma, KnownValues) {
  const float pi = 3.14159265f;
  EXPECT_NEAR(std::abs(CGAMMA({1.0f, 0.0f}) - std::complex<float>(1.0f)), 0.0f, 2e-6f);
  EXPECT_NEAR(CGAMMA({0.5f, 0.0f}).real(), std::sqrt(pi), 2e-6f);
  EXPECT_NEAR(CGAMMA({0.5f, 0.0f}).imag(), 0.0f, 1e-6f);
  EXPECT_NEAR(CGAMMA({5.0f, 0.0f}).real(), 24.0f, 24.0f * 2e-6f);
  EXPECT_NEAR(CGAMMA({-0.5f, 0.0f}).real(), -2.0f * std::sqrt(pi), 1e-5f);
  for (float y : {0.1f, 0.7f, 2.0f, 5.0f}) {
    const float modulus2 = std::norm(CGAMMA({1.0f, y}));
    const float expected = pi * y / std::sinh(pi * y);
    EXPECT_NEAR(modulus2 / expected, 1.0f, 1e-5f) << y;
  }
  // Reflection for a negative real part: Gamma(z) Gamma(1 - z) = pi / sin(pi z).
  const std::complex<float> z(-1.3f, 0.4f);
  const std::complex<float> lhs = CGAMMA(z) * CGAMMA(1.0f - z);
  const std::complex<float> rhs = pi / std::sin(pi * z);
  EXPECT_NEAR(std::abs(lhs - rhs) / std::abs(rhs), 0.0f, 1e-5f);
}

}  // namespace
