/*
 * Checks optical-potential shapes and depths against values computed here independently. FORMWS
 * adds one term to a column of a zeroed table, which is compared with the Woods-Saxon function,
 * finite differences of it, or formulas written out in the test. Closed-form volume integrals and
 * rms radii are held against Simpson quadratures. The fixture tests share an engine setup: POTENE
 * derives the potential block and correction depths from the energy set, and EDCORR turns such
 * depths into a table. Index i - 1 of a column holds the point r = i h, so the origin is not on
 * the mesh.
 */
#include "engines/reaction/optical/PotentialShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

#include "engines/reaction/core/RunData.h"
#include "engines/reaction/runtime/Program.h"

namespace {

using namespace reaction;

constexpr double kPi = std::numbers::pi;

double WoodsSaxon(double r, double R, double a) { return 1.0 / (1.0 + std::exp((r - R) / a)); }

// Derivative of order m (0..3) of WoodsSaxon by central differences of step d.
double Derivative(int m, double r, double R, double a, double d = 1e-3) {
  // The step balances two errors: truncation grows as d^2, while for m = 3 rounding of about 1e-16
  // is divided by 2 d^3 = 2e-9 and leaves roughly 1e-7, still under the 1e-6 tolerance of the
  // shape test.
  auto f = [&](double x) { return WoodsSaxon(x, R, a); };
  switch (m) {
    case 1:
      return (f(r + d) - f(r - d)) / (2 * d);
    case 2:
      return (f(r + d) - 2 * f(r) + f(r - d)) / (d * d);
    case 3:
      return (f(r + 2 * d) - 2 * f(r + d) + 2 * f(r - d) - f(r - 2 * d)) / (2 * d * d * d);
  }
  return f(r);
}

// A table of `columns` columns of n points.
std::vector<double> Table(int n, int columns = 1) {
  return std::vector<double>(static_cast<std::size_t>(n * columns), 0.0);
}

TEST(FormFactor, ShapesOutsideTheRangeOrWithoutDiffusenessAddNothing) {
  struct Case {
    int shape;
    double a;
  };
  // Shape 0 is absent from the zero-diffuseness cases because the charged sphere is called with a
  // = 0 and does add a term.
  for (const Case& c : {Case{7, 0.6}, Case{-1, 0.6}, Case{1, 0.0}, Case{2, 0.0}, Case{3, 0.0},
                        Case{4, 0.0}, Case{5, 0.0}, Case{6, 0.0}}) {
    auto t = Table(100);
    FORMWS(c.shape, 100, 0.1, -50.0, 4.0, c.a, 1, t.data());
    for (double v : t) ASSERT_EQ(v, 0.0) << c.shape;
  }
}

TEST(FormFactor, VolumeTermIsExactlyTheDepthDeepInside) {
  const int n = 800;
  const double V = -47.5, R = 60.0, a = 0.5, h = 0.1;
  auto t = Table(n);
  FORMWS(1, n, h, V, R, a, 1, t.data());
  // At point 340, r = 34 and (r - R)/a = -52, so the exponential is about 3e-23 and 1 + exp rounds
  // to exactly 1: the depth must come back bit for bit. From point 360 on, a tolerance relative to
  // |V| applies.
  for (int i = 1; i <= 340; ++i) ASSERT_EQ(t[i - 1], V) << i;
  for (int i = 360; i <= n; ++i)
    ASSERT_NEAR(t[i - 1], V * WoodsSaxon(i * h, R, a), 1e-12 * std::fabs(V)) << i;
}

TEST(FormFactor, ShapesAgreeWithTheWoodsSaxonFunctionAndItsDerivatives) {
  const int n = 3000;
  const double h = 0.01, R = 4.6, a = 0.65;
  for (int shape = 1; shape <= 6; ++shape) {
    SCOPED_TRACE(shape);
    auto t = Table(n);
    FORMWS(shape, n, h, 1.0, R, a, 1, t.data());
    for (int i = 1; i <= n; ++i) {
      const double r = i * h;
      double expect = 0, tol = 1e-6;
      switch (shape) {
        case 1:
          expect = WoodsSaxon(r, R, a);
          tol = 1e-12;
          break;
        case 2:
        case 3:
        case 4:
          expect = Derivative(shape - 1, r, R, a);
          break;
        case 5:
          // The derivative is negative for a > 0, so the minus sign makes shape 5 positive for a
          // positive depth.
          expect = -Derivative(1, r, R, a) / r;
          break;
        case 6:
          expect = -Derivative(2, r, R, a) / r;
          break;
      }
      ASSERT_NEAR(t[i - 1], expect, tol) << i;
    }
  }
}

TEST(FormFactor, GaussianCoversFiveWidthsFromTheFourthPointOn) {
  const int n = 200;
  // With shape 2, a negative diffuseness selects a Gaussian of width |a| and depth -V instead of
  // the derivative.
  const double V = 3.0, R = 6.05, a = -1.0, h = 0.1;
  auto t = Table(n);
  FORMWS(2, n, h, V, R, a, 1, t.data());
  for (int i = 1; i <= n; ++i) {
    const double r = i * h;
    // Points 9 to 110 run from 5.15 widths below the centre to 4.95 above it. At point 9 the term
    // is only about 9e-12, yet that exceeds the tolerance, so a window starting one point later
    // would fail.
    if (i >= 9 && i <= 110)
      ASSERT_NEAR(t[i - 1], -V * std::exp(-((r - R) / a) * ((r - R) / a)), 1e-12) << i;
    else
      ASSERT_EQ(t[i - 1], 0.0) << i;
  }
  // Near the origin the first point is the fourth; beyond the mesh nothing is added.
  auto inner = Table(n);
  // The third point, r = 0.3, sits on the peak and still gets nothing; the fourth is 0.1 widths
  // away, hence exp(-0.01). Index 60 is r = 6.1, 5.8 widths out. A centre at 40 puts the window's
  // start at 35, past the mesh end at 20.
  FORMWS(2, n, h, V, 0.3, -1.0, 1, inner.data());
  EXPECT_EQ(inner[2], 0.0);
  EXPECT_NEAR(inner[3], -V * std::exp(-0.01), 1e-13);
  EXPECT_EQ(inner[60], 0.0);
  auto outside = Table(n);
  FORMWS(2, n, h, V, 40.0, -1.0, 1, outside.data());
  for (double v : outside) ASSERT_EQ(v, 0.0);
}

TEST(FormFactor, UniformSphereInsideAndPointChargeOutside) {
  const int n = 100;
  // R falls between points 50 (r = 5.0) and 51 (r = 5.1), so indices 49 and 50 test one branch
  // each. Both formulas equal V/R at r = R, which keeps the potential continuous.
  const double V = 1.44 * 26, R = 5.05, h = 0.1;
  auto t = Table(n);
  FORMWS(0, n, h, V, R, 0.0, 1, t.data());
  EXPECT_NEAR(t[49], V / (2 * R) * (3 - (5.0 / 5.05) * (5.0 / 5.05)), 1e-12);
  EXPECT_NEAR(t[50], V / 5.1, 1e-12);
  EXPECT_NEAR(t[0], V / (2 * R) * (3 - (0.1 / R) * (0.1 / R)), 1e-12);
  EXPECT_NEAR(t[99], V / 10.0, 1e-12);
}

TEST(FormFactor, TermsAddAndColumnsStayApart) {
  const int n = 300;
  auto t = Table(n, 3);
  // The column argument counts from 1, so column 2 starts at offset n. Adding the same value twice
  // to zero is exact in floating point, which allows the comparison without a tolerance.
  FORMWS(1, n, 0.1, -50.0, 4.5, 0.6, 2, t.data());
  FORMWS(1, n, 0.1, -50.0, 4.5, 0.6, 2, t.data());
  auto once = Table(n);
  FORMWS(1, n, 0.1, -50.0, 4.5, 0.6, 1, once.data());
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(t[static_cast<std::size_t>(i)], 0.0);
    ASSERT_EQ(t[static_cast<std::size_t>(n + i)], 2 * once[static_cast<std::size_t>(i)]);
    ASSERT_EQ(t[static_cast<std::size_t>(2 * n + i)], 0.0);
  }
}

TEST(FormFactor, NegativeDiffuseness) {
  // Shape 1 would grow towards the depth outside the nucleus: the run stops.
  std::ostringstream console;
  engine::RunTime rt(console);
  auto t = Table(100);
  EXPECT_EQ(engine::RunProgram(rt, [&] { FORMWS(1, 100, 0.1, -50.0, 4.0, -0.5, 1, t.data()); }), 1);
  EXPECT_EQ(
      console.str(),
      "\n\nStop in FORMWS because shape 1 has diffuseness=-0.5\nStop - Program terminated.\n");
  for (double v : t) ASSERT_EQ(v, 0.0);
  // Shapes 3-6 keep their formulas with E = exp((R - r)/a), which still vanish outside.
  const int n = 400;
  // With a < 0, E is small inside and huge outside: at the last point, r = 20, it is exp(32),
  // about 8e13. The formulas then fall off roughly as 1/E, which the final bound against the peak
  // checks.
  const double R = 4.0, a = -0.5, h = 0.05;
  for (int shape = 3; shape <= 6; ++shape) {
    auto s = Table(n);
    FORMWS(shape, n, h, 1.0, R, a, 1, s.data());
    for (int i = 1; i <= n; ++i) {
      const double r = i * h, E = std::exp((R - r) / a), p = 1 + E;
      double v = 0;
      if (shape == 3) v = E * (1 - E) / (p * p * p) / (a * a);
      if (shape == 4) v = -E * (E * E - 4 * E + 1) / (p * p * p * p) / (a * a * a);
      if (shape == 5) v = E / (p * p) / a / r;
      if (shape == 6) v = -E * (1 - E) / (p * p * p) / (a * a) / r;
      ASSERT_NEAR(s[static_cast<std::size_t>(i - 1)], v, 1e-9 * (1 + std::fabs(v)))
          << shape << " " << i;
    }
    double peak = 0;
    for (double v : s) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(std::fabs(s[n - 1]), 1e-12 * peak) << shape;
  }
}

TEST(PotentialIntegrals, SharpEdgeLimits) {
  const float A13 = 3.8243802f, V = 50.0f, r = 1.2f;
  const float pi = static_cast<float>(kPi);
  // For a sharp edge the integral per nucleon is 4 pi/3 V R^3/A, and R^3/A = r^3, so A13 drops
  // out. The rms radius of a uniform sphere is sqrt(3/5) R.
  EXPECT_FLOAT_EQ(VOLWS(A13, V, r, 0.0f), 4.0f * pi / 3.0f * V * r * r * r);
  EXPECT_FLOAT_EQ(RMSWS(A13, r, 0.0f), std::sqrt(0.6f) * r * A13);
  EXPECT_TRUE(std::isnan(RMSSD(A13, r, 0.0f)));
}

// Simpson's rule over [0, rmax] with n (even) intervals.
template <class F>
double Simpson(F f, double rmax, int n = 20000) {
  const double h = rmax / n;
  double s = f(0.0) + f(rmax);
  for (int i = 1; i < n; ++i) s += (i % 2 ? 4 : 2) * f(i * h);
  return s * h / 3;
}

TEST(PotentialIntegrals, ClosedFormsAgreeWithQuadratures) {
  struct Case {
    float A13, r, a;
  };
  for (const Case& c :
       {Case{3.8243802f, 1.25f, 0.47f}, Case{5.9247704f, 1.2f, 0.7f}, Case{2.2894f, 1.3f, 0.29f}}) {
    const double R = c.r * c.A13, a = c.a, A = std::pow(static_cast<double>(c.A13), 3);
    // The cases have R/a near 10.17, 10.16 and 10.26. There exp(-R/a) is about 4e-5, so terms of
    // that order cannot disturb the 1e-3 agreement asked for below.
    ASSERT_GE(R / a, 10.0);
    SCOPED_TRACE(R / a);
    const double rmax = R + 40 * a;
    auto vol = [&](double x) { return WoodsSaxon(x, R, a); };
    auto surf = [&](double x) { return -4 * a * Derivative(1, x, R, a, 1e-5); };
    const double v2 = Simpson([&](double x) { return vol(x) * x * x; }, rmax);
    const double v4 = Simpson([&](double x) { return vol(x) * x * x * x * x; }, rmax);
    const double s2 = Simpson([&](double x) { return surf(x) * x * x; }, rmax);
    const double s4 = Simpson([&](double x) { return surf(x) * x * x * x * x; }, rmax);
    const float V = 47.0f;
    EXPECT_NEAR(VOLWS(c.A13, V, c.r, c.a) / (4 * kPi * V * v2 / A), 1.0, 1e-3);
    EXPECT_NEAR(VOLSD(c.A13, V, c.r, c.a) / (4 * kPi * V * s2 / A), 1.0, 1e-3);
    EXPECT_NEAR(RMSWS(c.A13, c.r, c.a) / std::sqrt(v4 / v2), 1.0, 1e-3);
    EXPECT_NEAR(RMSSD(c.A13, c.r, c.a) / std::sqrt(s4 / s2), 1.0, 1e-3);
  }
}

class EnergyDependentTest : public ::testing::Test {
 protected:
  EnergyDependentTest() : rt(console), eng(rt, DwbaEngineProfile()) {
    eng.channel.radiusScale = 3.8243802f;
  }
  // Declaration order matters: rt is built on console and eng on rt, and members are constructed
  // in this order whatever the initialiser list says.
  std::ostringstream console;
  engine::RunTime rt;
  ReactionEngine eng;
};

TEST_F(EnergyDependentTest, CorrectionsFollowTheImaginaryGeometry) {
  const int n = 200;
  const double h = 0.1;
  auto t = Table(n, 2);
  EDCORR(eng, n, h, t.data());  // the set at its zeros
  for (double v : t) ASSERT_EQ(v, 0.0);

  EnergyDependentSet& s = eng.energySet;
  s.dVv = 2.0f;
  s.rw = 1.3f;
  s.aw = 0.6f;
  s.dVs = -1.5f;
  s.rd = 1.25f;
  s.ad = 0.5f;
  EDCORR(eng, n, h, t.data());
  const double A13 = 3.8243802f;
  for (int i = 1; i <= n; ++i) {
    const double r = i * h;
    // Each depth is subtracted: dVv = 2 gives -2 and dVs = -1.5 gives +1.5. The second term uses
    // the plain Woods-Saxon shape with the radius rd and diffuseness ad, not its derivative.
    const double expect =
        -2.0 * WoodsSaxon(r, 1.3f * A13, 0.6f) + 1.5 * WoodsSaxon(r, 1.25f * A13, 0.5f);
    ASSERT_NEAR(t[static_cast<std::size_t>(i - 1)], expect, 1e-6) << i;
    ASSERT_EQ(t[static_cast<std::size_t>(n + i - 1)], 0.0);
  }
}

TEST_F(EnergyDependentTest, DepthsFromTheParameterSet) {
  EnergyDependentSet& s = eng.energySet;
  s.E0 = 10.0f;
  s.V0 = 50.0f;
  s.b = -0.3f;
  s.rv = 1.17f;
  s.av = 0.75f;
  s.sv = 2.0f;
  s.rw = 1.3f;
  s.aw = 0.6f;
  s.sd = 0.5f;
  s.rd = 1.25f;
  s.ad = 0.5f;
  // Tables linear in E, which four-point interpolation reproduces.
  for (int j = 0; j < 4; ++j) {
    EnergyDependentSet::Table& t = s.tables[static_cast<std::size_t>(j)];
    t.n = 6;
    for (int i = 0; i < 6; ++i) {
      t.E[static_cast<std::size_t>(i)] = 5.0f * static_cast<float>(i);
      t.value[static_cast<std::size_t>(i)] =
          static_cast<float>(j + 1) + 0.1f * t.E[static_cast<std::size_t>(i)];
    }
  }
  eng.channel.coulombCorrection = 0.7f;
  // Energy 12 lies between the table points 10 and 15, so table j must interpolate to j + 1 + 1.2.
  // With E - E0 = 2 the real depth is 50 exp(-0.012) + 0.7 = 50.1036. Tables 0 and 1 are scaled by
  // sv (4.4 and 6.4), tables 2 and 3 by sd (2.1 and 2.6).
  POTENE(eng, 12.0f);
  const PotentialBlock& p = eng.potential;
  EXPECT_NEAR(p.Vv, 50.0 * std::exp(-0.3 * 2.0 / 50.0) + 0.7, 1e-5);
  EXPECT_EQ(s.lastVv, p.Vv);
  EXPECT_EQ(p.rvv, 1.17f);
  EXPECT_EQ(p.avv, 0.75f);
  EXPECT_NEAR(p.Wv, 2.0 * (1 + 1.2), 1e-5);
  EXPECT_NEAR(s.dVv, 2.0 * (2 + 1.2), 1e-5);
  EXPECT_NEAR(p.Wd, 0.5 * (3 + 1.2), 1e-5);
  EXPECT_NEAR(s.dVs, 0.5 * (4 + 1.2), 1e-5);
  EXPECT_EQ(p.rwv, 1.3f);
  EXPECT_EQ(p.awd, 0.5f);
  EXPECT_EQ(p.Vsor, 0.0f);
}

}  // namespace
