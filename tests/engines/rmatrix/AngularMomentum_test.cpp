/*
 * Checks the log-factorial table, the Clebsch-Gordan and Racah coefficients, the angle grid with
 * its Legendre values and the print limits against closed forms and fixed numbers. The coefficient
 * functions read a table that has to be filled first, so their tests build one and pass it to each
 * call. The factorial table and the angle grid are read from index 1.
 */
#include "engines/rmatrix/AngularMomentum.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace rmatrix;

FactorialTable Table() {
  FactorialTable t;
  FACTAB(t);
  return t;
}

TEST(Factab, LogFactorials) {
  // Entry n holds ln((n-1)!), so FL[5] is ln 4! = ln 24 and FL[101] is ln 100! = 363.739.
  const FactorialTable t = Table();
  EXPECT_EQ(t.FL[1], 0.0f);
  EXPECT_EQ(t.FL[2], 0.0f);
  EXPECT_NEAR(t.FL[5], std::log(24.0f), 1e-6f);
  EXPECT_NEAR(t.FL[101], 363.739f, 2e-3f);
}

TEST(Clebsh, TableOfCoefficients) {
  const FactorialTable t = Table();
  struct Case {
    float j1, j2, j3, m1, m2, m3, value;
  };
  const float r = std::sqrt(0.5f);
  const Case cases[] = {
      {1, 1, 1, 0, 0, 0, 0.0f},                    // odd sum
      {1, 1, 2, 0, 0, 0, std::sqrt(2.0f / 3.0f)},  // closed form, m1 = 0
      {1, 1, 0, 0, 0, 0, -std::sqrt(1.0f / 3.0f)},
      {2, 2, 2, 0, 0, 0, -std::sqrt(2.0f / 7.0f)},
      {0.5f, 0.5f, 0, 0.5f, -0.5f, 0, r},   // m1 = +1/2
      {0.5f, 0.5f, 0, -0.5f, 0.5f, 0, -r},  // -0.5 doubles to -1
      {0.5f, 0.5f, 1, 0.5f, 0.5f, 1, 1.0f},
      {1, 0.5f, 1.5f, 1, 0.5f, 1.5f, 1.0f},
      {1, 0.5f, 0.5f, 1, -0.5f, 0.5f, std::sqrt(2.0f / 3.0f)},
      {1, 1, 1, 1, -1, 0, r},
      {2, 1, 1, 1, 0, 1, -std::sqrt(0.3f)},
      {1, 1, 3, 0, 0, 0, 0.0f},   // broken triangle
      {1, 1, 2, 1, 0, 0, 0.0f},   // m1 + m2 != m3
      {1, 1, 2, 2, -2, 0, 0.0f},  // |m1| > j1
  };
  for (const Case& c : cases)
    EXPECT_NEAR(CLEBSH(t, c.j1, c.j2, c.j3, c.m1, c.m2, c.m3), c.value, 2e-6f)
        << c.j1 << " " << c.m1 << " " << c.j2 << " " << c.m2 << " | " << c.j3 << " " << c.m3;
}

TEST(Clebsh, OrthogonalityOverProjections) {
  const FactorialTable t = Table();
  // sum over m1 of <j1 m1 j2 m-m1 | J m>^2 = 1 for every allowed J.
  for (float j1 : {1.5f, 3.0f, 4.5f})
    for (float j2 : {1.0f, 2.5f}) {
      // m has to be whole or half-integral along with j1 + j2: 1.5 + 2.5 = 4 takes 0, 1.5 + 1 =
      // 2.5 takes 0.5. Either value fits even the smallest J.
      const float m = std::fmod(j1 + j2, 1.0f) == 0.0f ? 0.0f : 0.5f;
      for (float J = std::fabs(j1 - j2); J <= j1 + j2; J += 1.0f) {
        float sum = 0.0f;
        // m - m1 can leave the range of j2: j1 = 4.5, j2 = 1, m1 = -4.5 gives 5. Such terms must
        // come back as zero or the sum would exceed 1.
        for (float m1 = -j1; m1 <= j1; m1 += 1.0f)
          sum += std::pow(CLEBSH(t, j1, j2, J, m1, m - m1, m), 2.0f);
        EXPECT_NEAR(sum, 1.0f, 1e-5f) << j1 << " " << j2 << " " << J;
      }
    }
}

TEST(Racahc, TableOfCoefficients) {
  const FactorialTable t = Table();
  struct Case {
    float a, b, c, d, e, f, value;
  };
  // For b = 1.5, c = 2, f = 2.5 the exponent is 1 and the root is sqrt(4 * 5), hence -1/sqrt(20).
  const Case cases[] = {
      {1, 1, 1, 1, 0, 0, 1.0f / 3.0f},
      // W(abcd;0f) = (-1)^(b+c-f)/sqrt((2b+1)(2c+1)) with a = b, c = d.
      {2, 2, 1, 1, 0, 1, 1.0f / std::sqrt(15.0f)},
      {2, 2, 1, 1, 0, 2, -1.0f / std::sqrt(15.0f)},
      {1.5f, 1.5f, 2, 2, 0, 2.5f, -1.0f / std::sqrt(20.0f)},
      {1, 1, 1, 1, 1, 1, 1.0f / 6.0f},
      {1, 1, 1, 1, 3, 0, 0.0f},  // broken triad
  };
  for (const Case& c : cases)
    EXPECT_NEAR(RACAHC(t, c.a, c.b, c.c, c.d, c.e, c.f), c.value, 2e-6f)
        << c.a << c.b << c.c << c.d << c.e << c.f;
}

TEST(Angleg, CosineGridAndLegendreTables) {
  AngleGrid g;
  int n = 0;
  ANGLEG(g, 2, n);
  EXPECT_EQ(n, 101);
  EXPECT_EQ(g.x[1], 1.0f);
  EXPECT_EQ(g.x[101], -1.0f);
  for (int i : {1, 17, 51, 88, 101}) {
    const float x = g.x[static_cast<std::size_t>(i)];
    EXPECT_NEAR(g.P[static_cast<std::size_t>(i)][2], (3 * x * x - 1) / 2, 1e-6f);
    EXPECT_NEAR(g.P[static_cast<std::size_t>(i)][3], (5 * x * x * x - 3 * x) / 2, 1e-6f);
    // The clamp keeps the root real should x * x round above 1.
    const float s = std::sqrt(std::max(0.0f, 1 - x * x));
    EXPECT_NEAR(g.P1[static_cast<std::size_t>(i)][2], -3 * x * s, 1e-5f);
  }
  // The 73-angle grid takes its angles from the table.
  g.angleTable[2] = 60.0f;
  ANGLEG(g, 1, n);
  EXPECT_EQ(n, 73);
  EXPECT_NEAR(g.x[2], 0.5f, 1e-6f);
  EXPECT_EQ(g.x[3], 1.0f);  // an unset angle is 0 degrees
}

TEST(Lmaxpw, PrintLimits) {
  const float rising[] = {0, 1.0f, 2.0f, 3.0f};
  const float falling[] = {0, 3.0f, 2.0f, 1.0f};
  // Both arrays peak at 3.0, at index 3 or index 1, and the reported energy is that index.
  EXPECT_EQ(LMAXPW(3, rising).energy, 3);
  EXPECT_EQ(LMAXPW(3, falling).energy, 1);
  const PrintLimits p = LMAXPW(3, rising);
  EXPECT_EQ(p.lmax, 22);
  EXPECT_EQ(p.blockFirst, 1);
  EXPECT_EQ(p.blockLast, 11);
}

}  // namespace
