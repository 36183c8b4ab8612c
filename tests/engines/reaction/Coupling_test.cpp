#include "engines/reaction/core/Coupling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engines/reaction/core/NumericUtils.h"
#include "engines/reaction/runtime/EngineStop.h"

// Reference values: make_special_values.py (exact rational arithmetic).

namespace {

using namespace reaction;

const LogFactorials& Table() {
  static const LogFactorials f = [] {
    LogFactorials t;
    FACLOG(t, 550);
    return t;
  }();
  return f;
}

constexpr double kTol = 1e-12;

TEST(Coupling, WorkedValues) {
  const LogFactorials& F = Table();
  struct Cg {
    int j1, j2, j, m1, m2, m;
    double value;
  };
  const Cg cg[] = {{0, 0, 0, 0, 0, 0, 1.0},
                   {1, 1, 0, 1, -1, 0, 0.70710678118654752},
                   {2, 2, 0, 0, 0, 0, -0.57735026918962576},
                   {1, 1, 2, 1, -1, 0, 0.70710678118654752},
                   {3, 2, 3, 1, 0, 1, 0.25819888974716113},
                   {4, 3, 5, 2, -1, 1, 0.59761430466719682},
                   {6, 4, 8, 4, -2, 2, 0.59160797830996160}};
  for (const Cg& c : cg)
    EXPECT_NEAR(CLEBG(F, c.j1, c.j2, c.j, c.m1, c.m2, c.m), c.value, kTol)
        << c.j1 << " " << c.j2 << " " << c.j << " " << c.m1 << " " << c.m2 << " " << c.m;
  EXPECT_NEAR(TRIANG(F, 2, 2, 2), std::sqrt(1.0 / 24.0), kTol);
  EXPECT_NEAR(RACAH(F, 0, 0, 0, 0, 0, 0), 1.0, kTol);
  EXPECT_NEAR(RACAH(F, 2, 2, 2, 2, 0, 0), 1.0 / 3.0, kTol);
  EXPECT_NEAR(RACAH(F, 4, 2, 4, 2, 2, 4), 0.15275252316519467, kTol);
  EXPECT_NEAR(NINEJ(F, 2, 2, 2, 2, 2, 2, 2, 2, 0), 1.0 / 18.0, kTol);
  EXPECT_NEAR(NINEJ(F, 1, 1, 2, 1, 1, 2, 2, 2, 4), 1.0 / 9.0, kTol);
  EXPECT_NEAR(NINEJ(F, 4, 1, 3, 2, 1, 1, 2, 2, 4), -1.0 / 60.0, kTol);
  EXPECT_NEAR(THRJ0(F, 0, 0, 0), 1.0, kTol);
  EXPECT_NEAR(THRJ0(F, 2, 2, 0), -0.57735026918962576, kTol);
  EXPECT_NEAR(THRJ0(F, 2, 2, 4), 0.36514837167011074, kTol);
  EXPECT_NEAR(THRJ0(F, 4, 4, 4), -0.23904572186687873, kTol);
  EXPECT_NEAR(WIGNRD(F, 2, 2, 0, 1.0), -0.59500983952938593, kTol);
  EXPECT_NEAR(WIGNRD(F, 3, 1, -1, 0.7), -0.56484296733164981, kTol);
  EXPECT_NEAR(WIGNRD(F, 4, 4, 2, 0.7), -0.56847127611596055, kTol);
}

TEST(Coupling, ForbiddenArgumentsGiveZero) {
  const LogFactorials& F = Table();
  EXPECT_EQ(CLEBG(F, 2, 2, 2, 1, 1, 2), 0.0);   // odd j1 + m1
  EXPECT_EQ(CLEBG(F, 2, 2, 2, 2, 0, 0), 0.0);   // m1 + m2 != m
  EXPECT_EQ(CLEBG(F, 2, 2, 6, 2, 0, 2), 0.0);   // broken triangle
  EXPECT_EQ(CLEBG(F, 2, 2, 2, 0, 0, 0), 0.0);   // odd J with zero projections
  EXPECT_EQ(CLEBG(F, 2, 2, 2, 4, -2, 2), 0.0);  // |m1| > j1
  EXPECT_EQ(CLEBG(F, 2, 2, 6, 0, 0, 0), 0.0);   // broken triangle, zero projections
  EXPECT_EQ(CLEBG(F, 1, 1, 0, 0, 0, 0), 0.0);   // projection of the wrong parity
  EXPECT_EQ(TRIANG(F, 2, 2, 6), 0.0);
  EXPECT_EQ(TRIANG(F, 1, 2, 2), 0.0);  // odd sum
  EXPECT_EQ(RACAH(F, 2, 2, 2, 2, 6, 0), 0.0);
  EXPECT_EQ(NINEJ(F, 2, 2, 6, 2, 2, 2, 2, 2, 0), 0.0);
  EXPECT_EQ(THRJ0(F, 2, 2, 2), 0.0);  // odd J
  EXPECT_EQ(THRJ0(F, 2, 4, 8), 0.0);
  EXPECT_EQ(WIGNRD(F, 2, 1, 0, 0.3), 0.0);
}

// Racah's single sum cancels terms near 1e5 at doubled j of 12, and the summed log-factorial
// table carries about 1e-14 in each entry: about 1e-9 of a coefficient is lost there.
TEST(Coupling, ClebschGordanOrthogonalityAndSymmetry) {
  const LogFactorials& F = Table();
  for (int j1 = 0; j1 <= 12; ++j1)
    for (int j2 = 0; j2 <= 12; ++j2) {
      // In (m1, m2) for fixed j, j' and m.
      for (int j = std::abs(j1 - j2); j <= j1 + j2; j += 2)
        for (int jp = std::abs(j1 - j2); jp <= j1 + j2; jp += 2)
          for (int m = -std::min(j, jp); m <= std::min(j, jp); m += 2) {
            double s = 0.0;
            for (int m1 = -j1; m1 <= j1; m1 += 2)
              s += CLEBG(F, j1, j2, j, m1, m - m1, m) * CLEBG(F, j1, j2, jp, m1, m - m1, m);
            ASSERT_NEAR(s, j == jp ? 1.0 : 0.0, 1e-8) << j1 << " " << j2 << " " << j << " " << jp;
          }
      // In (j, m) for fixed m1, m2, m1', m2'.
      for (int m1 = -j1; m1 <= j1; m1 += 2)
        for (int m2 = -j2; m2 <= j2; m2 += 2)
          for (int n1 = -j1; n1 <= j1; n1 += 2) {
            const int n2 = m1 + m2 - n1;
            if (std::abs(n2) > j2) continue;
            double s = 0.0;
            for (int j = std::abs(j1 - j2); j <= j1 + j2; j += 2) {
              s += CLEBG(F, j1, j2, j, m1, m2, m1 + m2) * CLEBG(F, j1, j2, j, n1, n2, m1 + m2);
              ASSERT_NEAR(CLEBG(F, j1, j2, j, m1, m2, m1 + m2),
                          IPHASE((j1 + j2 - j) / 2) * CLEBG(F, j2, j1, j, m2, m1, m1 + m2), 1e-8);
            }
            ASSERT_NEAR(s, n1 == m1 ? 1.0 : 0.0, 1e-8);
          }
    }
}

TEST(Coupling, ThreeJWithZeroProjections) {
  const LogFactorials& F = Table();
  for (int j1 = 0; j1 <= 12; j1 += 2)
    for (int j2 = 0; j2 <= 12; j2 += 2)
      for (int j3 = 0; j3 <= 12; j3 += 2)
        ASSERT_NEAR(THRJ0(F, j1, j2, j3),
                    IPHASE((j1 - j2) / 2) * CLEBG(F, j1, j2, j3, 0, 0, 0) / std::sqrt(j3 + 1.0),
                    1e-12)
            << j1 << " " << j2 << " " << j3;
}

TEST(Coupling, RacahOrthogonalityAndNineJReduction) {
  const LogFactorials& F = Table();
  for (int a = 0; a <= 6; ++a)
    for (int b = 0; b <= 6; ++b)
      for (int c = 0; c <= 6; ++c)
        for (int d = 0; d <= 6; ++d)
          for (int f = 0; f <= 12; ++f)
            for (int g = 0; g <= 12; ++g) {
              if (TRIANG(F, a, c, f) == 0.0 || TRIANG(F, b, d, f) == 0.0 ||
                  TRIANG(F, a, c, g) == 0.0 || TRIANG(F, b, d, g) == 0.0)
                continue;
              double s = 0.0;
              for (int e = 0; e <= 12; ++e)
                s +=
                    (e + 1.0) * (f + 1.0) * RACAH(F, a, b, c, d, e, f) * RACAH(F, a, b, c, d, e, g);
              ASSERT_NEAR(s, f == g ? 1.0 : 0.0, 1e-12) << a << b << c << d << " " << f << " " << g;
            }
  // A 9j with a zero corner, {a b c; d e c; g g 0}, is
  // (-1)^(b + c + d + g) {a b c; e d g} / sqrt((2c + 1)(2g + 1)).
  for (int a = 0; a <= 6; ++a)
    for (int b = 0; b <= 6; ++b)
      for (int c = 0; c <= 8; ++c)
        for (int d = 0; d <= 6; ++d)
          for (int e = 0; e <= 6; ++e)
            for (int g = 0; g <= 8; ++g) {
              // 6j {a b c; e d g} = (-1)^(a+b+d+e) W(a b e d; c g)
              const double sixj = IPHASE((a + b + d + e) / 2) * RACAH(F, a, b, d, e, c, g);
              const double expected =
                  IPHASE((b + c + d + g) / 2) * sixj / std::sqrt((c + 1.0) * (g + 1.0));
              const double nine = NINEJ(F, a, b, c, d, e, c, g, g, 0);
              ASSERT_NEAR(nine, expected, 1e-12) << a << b << c << d << e << g;
            }
}

TEST(Coupling, RotationFunctions) {
  const LogFactorials& F = Table();
  const double beta = 0.83;
  for (int j = 0; j <= 12; ++j)
    for (int m1 = -j; m1 <= j; m1 += 2)
      for (int m2 = -j; m2 <= j; m2 += 2) {
        double s = 0.0;
        for (int m = -j; m <= j; m += 2) s += WIGNRD(F, j, m, m1, beta) * WIGNRD(F, j, m, m2, beta);
        ASSERT_NEAR(s, m1 == m2 ? 1.0 : 0.0, 1e-12) << j << " " << m1 << " " << m2;
      }
  // d^l_(m0)(beta) = (-1)^m sqrt((l-m)!/(l+m)!) P_l^m(cos beta), P_l^m without the phase.
  const double c = std::cos(beta), s = std::sin(beta);
  const double p22 = 3.0 * s * s, p21 = 3.0 * c * s, p20 = (3.0 * c * c - 1.0) / 2.0;
  EXPECT_NEAR(WIGNRD(F, 4, 0, 0, beta), p20, 1e-13);
  EXPECT_NEAR(WIGNRD(F, 4, 2, 0, beta), -std::sqrt(1.0 / 6.0) * p21, 1e-13);
  EXPECT_NEAR(WIGNRD(F, 4, 4, 0, beta), std::sqrt(1.0 / 24.0) * p22, 1e-13);
  EXPECT_NEAR(WIGNRD(F, 4, 0, 0, 0.0), 1.0, 1e-15);
  EXPECT_NEAR(WIGNRD(F, 2, 2, -2, M_PI), 1.0, 1e-15);  // cos(beta/2) = 0
}

TEST(Coupling, FactorialBeyondTableStops) {
  const LogFactorials& F = Table();
  EXPECT_NEAR(CLEBG(F, 200, 200, 400, 200, 200, 400), 1.0, 1e-12);  // 400! is the largest
  try {
    CLEBG(F, 600, 600, 1200, 0, 0, 0);
    FAIL() << "no stop";
  } catch (const engine::EngineStop& e) {
    EXPECT_EQ(e.Lines().back(), "Stop in CLEBG: angular momentum beyond the factorial table");
    EXPECT_EQ(e.Code(), 0);
  }
  EXPECT_THROW(TRIANG(F, 600, 600, 600), engine::EngineStop);
  EXPECT_THROW(RACAH(F, 400, 400, 400, 400, 400, 400), engine::EngineStop);
  EXPECT_THROW(THRJ0(F, 400, 400, 400), engine::EngineStop);
  EXPECT_THROW(WIGNRD(F, 1200, 0, 0, 0.5), engine::EngineStop);
  EXPECT_THROW(NINEJ(F, 400, 400, 400, 400, 400, 400, 400, 400, 400), engine::EngineStop);
}

}  // namespace
