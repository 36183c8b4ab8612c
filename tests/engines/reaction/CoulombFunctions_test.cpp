/*
 * Checks Coulomb wave functions, Coulomb phases and Legendre functions against tabulated values,
 * closed forms and each other. COULFG is tested first, against the table, the Wronskian and the
 * neutral limit, and then serves as the reference for COULF2, while COULPH supplies the phases
 * COULF2 must return. The tests share only the constant case table and the relative-error helper,
 * so they can run in any order. Invalid arguments are expected to raise EngineStop.
 */
#include "engines/reaction/core/CoulombFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engines/reaction/runtime/EngineStop.h"

// Reference values: make_special_values.py (mpmath at 40 digits).

namespace {

using namespace reaction;

// One reference point: F, G and their derivatives with respect to rho at a single L.
struct CoulombCase {
  double eta, rho;
  int L;
  double F, Fp, G, Gp;
  double tol;  // relative; the inward Runge-Kutta leg inside the turning point is looser
};

// The turning point is eta + sqrt(eta^2 + L(L+1)). For eta = 10, L = 0 it is 20, so rho = 5 lies
// well inside, where F is tiny and G huge; such rows carry the 1e-5 tolerance.
const CoulombCase kCases[] = {
    {1, 5, 0, 0.684937412005944, -0.723642386255606, -0.898414359092021, -0.510804758519035, 1e-10},
    {1, 5, 3, 0.904222651420796, 0.406603168927166, 1.09153533307188, -0.615089960092337, 1e-10},
    {5, 12, 1, 1.40803812300413, 0.146364627552656, 0.588016376130562, -0.649084131445854, 1e-10},
    {2, 20, 10, -1.17271200532066, 0.0247371552474029, 0.0062617996278158, 0.85259219344061, 1e-10},
    {0, 3, 1, 1.03703249928707, -0.204557491702489, -0.188877490806948, -0.927033332998129, 1e-10},
    {10, 5, 0, 1.72074540917879e-6, 3.09759947064055e-6, 167637.5660946, -279370.766553618, 1e-5},
    {10, 5, 2, 1.00863818430071e-6, 1.88690197090097e-6, 275176.380386277, -476651.739926996, 1e-5},
    {0.5, 0.1, 0, 0.0395188024090403, 0.413339867860209, 2.12437448411681, -3.08489437983756, 1e-5},
};

// The allowance scales with the reference: G = 0.00626 at 1e-10 leaves about 6e-13. A reference of
// zero would demand an exact match.
void ExpectRelative(double got, double want, double tol, const std::string& what) {
  EXPECT_NEAR(got, want, tol * std::fabs(want)) << what;
}

TEST(CoulombFunctions, ValuesAndWronskian) {
  for (const CoulombCase& c : kCases) {
    // 60 waves at the smaller radii take the unnormalised F beyond 1e40 (scaled Wronskian).
    for (int n : {c.L + 1, 12, c.rho >= 5.0 ? 60 : 12}) {
      // Four blocks of n values: F, F', G, G'. Entries left at 99 would give 99*99 - 99*99 = 0 in
      // the Wronskian below, not 1.
      std::vector<double> t(4 * n, 99.0);
      COULFG(0, c.eta, c.rho, 0.0, n, t.data());
      const std::string id = "eta=" + std::to_string(c.eta) + " rho=" + std::to_string(c.rho) +
                             " L=" + std::to_string(c.L) + " n=" + std::to_string(n);
      ExpectRelative(t[c.L], c.F, c.tol, "F " + id);
      ExpectRelative(t[n + c.L], c.Fp, c.tol, "F' " + id);
      ExpectRelative(t[2 * n + c.L], c.G, c.tol, "G " + id);
      ExpectRelative(t[3 * n + c.L], c.Gp, c.tol, "G' " + id);
      // F'G - FG' = 1 holds for every L, so this also covers the orders that have no tabulated
      // value.
      for (int L = 0; L < n; ++L)
        EXPECT_NEAR(t[n + L] * t[2 * n + L] - t[L] * t[3 * n + L], 1.0, 1e-10) << id << " " << L;
    }
  }
}

// With eta = 0, F_0 = sin(rho) and G_0 = cos(rho). Since n = 2, the blocks start at t[0], t[2],
// t[4] and t[6], and the odd indices hold L = 1.
TEST(CoulombFunctions, NeutralGivesRiccatiBessel) {
  const double rho = 2.7;
  double t[8];
  COULFG(0, 0.0, rho, 0.0, 2, t);
  EXPECT_NEAR(t[0], std::sin(rho), 1e-12);
  EXPECT_NEAR(t[2], std::cos(rho), 1e-12);
  EXPECT_NEAR(t[4], std::cos(rho), 1e-12);
  EXPECT_NEAR(t[6], -std::sin(rho), 1e-12);
  EXPECT_NEAR(t[1], std::sin(rho) / rho - std::cos(rho), 1e-12);
  EXPECT_NEAR(t[5], std::cos(rho) / rho + std::sin(rho), 1e-12);
}

TEST(CoulombFunctions, TwoRadii) {
  const int n = 40;
  std::vector<double> one(4 * n), two(4 * n), three(4 * n);
  COULFG(0, 1.3, 11.0, 0.0, n, one.data());
  // Mode 1 replaces the derivative blocks with F and G at the second radius. Equal radii must give
  // identical halves, bit for bit.
  COULFG(1, 1.3, 11.0, 11.0, n, two.data());
  COULFG(0, 1.3, 13.5, 0.0, n, three.data());
  for (int L = 0; L < n; ++L) {
    EXPECT_EQ(two[L], two[n + L]) << L;
    EXPECT_EQ(two[2 * n + L], two[3 * n + L]) << L;
    EXPECT_EQ(two[L], one[L]) << L;
    EXPECT_EQ(two[2 * n + L], one[2 * n + L]) << L;
  }
  // Distinct radii show that the second block really belongs to rho = 13.5; it must equal the
  // single-radius run exactly.
  COULFG(1, 1.3, 11.0, 13.5, n, two.data());
  for (int L = 0; L < n; ++L) {
    EXPECT_EQ(two[n + L], three[L]) << L;
    EXPECT_EQ(two[3 * n + L], three[2 * n + L]) << L;
  }
}

TEST(CoulombFunctions, BadRadiusStops) {
  double t[4];
  try {
    COULFG(0, 1.0, 0.0, 0.0, 1, t);
    FAIL() << "no stop";
  } catch (const engine::EngineStop& e) {
    EXPECT_EQ(e.Lines().back(), "Stop in COULFG: no convergence for eta=1 rho=0");
  }
  // The first radius is valid here, so the stop must come from the negative second one.
  EXPECT_THROW(COULFG(1, 1.0, 2.0, -1.0, 1, t), engine::EngineStop);
}

TEST(CoulombPhases, AgainstLogGamma) {
  double s[40];
  // The second argument is the highest L, so six entries are filled. They obey sigma_L =
  // sigma_(L-1) + atan(eta/L): -0.30164 plus the five arctangents, 2.01317, gives s[5] = 1.71153.
  COULPH(1.0, 5, s);
  EXPECT_NEAR(s[0], -0.3016403204675332, 1e-12);
  EXPECT_NEAR(s[5], 1.7115302293041083, 1e-12);
  COULPH(3.0, 2, s);
  EXPECT_NEAR(s[2], 3.2851902667141967, 1e-12);
  // The phase exceeds pi, so it must not be reduced to a principal value.
  COULPH(10.0, 0, s);
  EXPECT_NEAR(s[0], 13.802912974229901, 1e-12);
  COULPH(2.0, 39, s);
  EXPECT_NEAR(s[39], 7.3535085189983248, 1e-12);
  // 77 is a sentinel: lmax = 0 may write one entry only.
  double one[2] = {0.0, 77.0};
  COULPH(0.3, 0, one);  // lmax = 0: only sigma_0, reached after 49 downward steps
  EXPECT_NEAR(one[0], -0.16282067216785568, 1e-12);
  EXPECT_EQ(one[1], 77.0);
  COULPH(0.0, 39, s);
  for (double v : s) EXPECT_EQ(v, 0.0);
  // The last argument asks for single-precision results, still stored as doubles; a round trip
  // through float must therefore change nothing.
  COULPH(1.0, 5, s, true);
  EXPECT_EQ(s[5], static_cast<double>(static_cast<float>(s[5])));
  EXPECT_NEAR(s[0], -0.3016403204675332, 1e-6);
}

TEST(CoulombTwoRadii, AgreesWithSteed) {
  struct Case {
    double eta, rho1, rho2, tol;
  };
  const Case cases[] = {{0.0, 3.0, 4.5, 1e-6},
                        {1.0, 5.0, 7.0, 1e-6},
                        {2.0, 12.0, 13.0, 1e-6},
                        {0.8, 2.0, 3.0, 1e-6},
                        {6.0, 11.0, 12.5, 1e-5}};
  const int lm = 6;
  for (const Case& c : cases) {
    double f1[lm], f2[lm], g1[lm], g2[lm], sg[lm], ref1[4 * lm], ref2[4 * lm], ph[lm];
    // COULF2 takes both radii before eta, unlike COULFG, and lm counts the orders, L = 0 to lm -
    // 1.
    COULF2(c.rho1, c.rho2, c.eta, lm, 0.01, f1, f2, g1, g2, sg);
    COULFG(0, c.eta, c.rho1, 0.0, lm, ref1);
    COULFG(0, c.eta, c.rho2, 0.0, lm, ref2);
    // COULPH wants the highest order rather than a count, hence lm - 1.
    COULPH(c.eta, lm - 1, ph);
    for (int L = 0; L < lm; ++L) {
      const std::string id = "eta=" + std::to_string(c.eta) + " L=" + std::to_string(L);
      EXPECT_NEAR(f1[L], ref1[L], c.tol * std::fabs(ref1[L]) + 1e-12) << id;
      EXPECT_NEAR(f2[L], ref2[L], c.tol * std::fabs(ref2[L]) + 1e-12) << id;
      EXPECT_NEAR(g1[L], ref1[2 * lm + L], c.tol * std::fabs(ref1[2 * lm + L])) << id;
      EXPECT_NEAR(g2[L], ref2[2 * lm + L], c.tol * std::fabs(ref2[2 * lm + L])) << id;
      EXPECT_NEAR(sg[L], ph[L], 1e-14) << id;
    }
    // The neutral case is also compared with sine and cosine, so it doesn't rest on COULFG alone.
    if (c.eta == 0.0) {
      EXPECT_NEAR(f1[0], std::sin(c.rho1), 1e-6);
      EXPECT_NEAR(g2[0], std::cos(c.rho2), 1e-6);
    }
  }
  // One-element arrays are enough, because lm = 1 must stop the run.
  double a[1], b[1], g[1], h[1], s[1];
  try {
    COULF2(1.0, 2.0, 1.0, 1, 0.01, a, b, g, h, s);
    FAIL() << "no stop";
  } catch (const engine::EngineStop& e) {
    EXPECT_EQ(e.Lines().back(), "Stop in COULF2 because lm=1 < 2");
  }
}

TEST(Legendre, ClosedForms) {
  const int L = 6, M = 3, rows = L + 1;
  std::vector<double> p(rows * (M + 1), 99.0);
  // Column-major layout, with l running fastest. The capture is by reference, so P reads whatever
  // the latest LEGEND call left in p.
  auto P = [&](int l, int m) { return p[l + rows * m]; };
  LEGEND(L, M, 0.0, p.data());
  for (int l = 0; l <= L; ++l) {
    EXPECT_EQ(P(l, 0), 1.0);
    // The 99 fill shows that these zeros are written, including those with m > l.
    for (int m = 1; m <= M; ++m) EXPECT_EQ(P(l, m), 0.0) << l << " " << m;
  }
  LEGEND(L, M, 90.0, p.data());
  // At 90 degrees P_m^m is (2m-1)!!, so 1, 3, 15. The positive odd-m values fix the convention
  // without the (-1)^m factor.
  EXPECT_NEAR(P(1, 1), 1.0, 1e-14);
  EXPECT_NEAR(P(2, 2), 3.0, 1e-14);
  EXPECT_NEAR(P(3, 3), 15.0, 1e-13);
  EXPECT_NEAR(P(2, 0), -0.5, 1e-14);
  LEGEND(L, M, 60.0, p.data());
  const double c = 0.5, s = std::sqrt(3.0) / 2.0;
  EXPECT_NEAR(P(2, 0), -0.125, 1e-14);
  EXPECT_NEAR(P(3, 1), 1.5 * (5 * c * c - 1) * s, 1e-14);      // 0.3247595
  EXPECT_NEAR(P(4, 2), 7.5 * (7 * c * c - 1) * s * s, 1e-13);  // 4.21875
  // Negative, about -12.79, because 11/4 - 3 = -0.25, not because of a phase factor.
  EXPECT_NEAR(P(6, 3), 315.0 / 2.0 * c * (11 * c * c - 3) * s * s * s, 1e-12);
  EXPECT_EQ(P(1, 2), 0.0);
  EXPECT_EQ(P(2, 3), 0.0);
}

}  // namespace
