#include "engines/reaction/dwba/FormFactors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace reaction;
constexpr double kPi = std::numbers::pi;

TEST(GaussLegendreTest, SixteenPointRule) {
  double x[8], w[8];
  GAULEG(16, x, w);
  // Positive roots of P16 and their weights (tables of the Gauss-Legendre rule).
  const double roots[8] = {0.0950125098376374, 0.2816035507792589, 0.4580167776572274,
                           0.6178762444026438, 0.7554044083550030, 0.8656312023878318,
                           0.9445750230732326, 0.9894009349916499};
  const double weights[8] = {0.1894506104550685, 0.1826034150449236, 0.1691565193950025,
                             0.1495959888165767, 0.1246289712555339, 0.0951585116824928,
                             0.0622535239386479, 0.0271524594117541};
  double sum = 0, moment = 0;
  for (int k = 0; k < 8; ++k) {
    EXPECT_NEAR(x[k], roots[k], 1e-10) << k;
    EXPECT_NEAR(w[k], weights[k], 1e-10) << k;  // from the derivative one step back
    sum += w[k];
    moment += w[k] * std::pow(x[k], 30);
  }
  EXPECT_NEAR(sum, 1.0, 1e-10);
  EXPECT_NEAR(2.0 * moment, 2.0 / 31.0, 1e-11);  // exact up to degree 31
  double x6[3], w6[3];
  GAULEG(6, x6, w6);
  EXPECT_NEAR(x6[0], 0.2386191860831969, 1e-10);
  EXPECT_NEAR(x6[2], 0.9324695142031521, 1e-10);
  EXPECT_NEAR(w6[0] + w6[1] + w6[2], 1.0, 1e-9);
}

// Coulomb multipole form factor of a uniform sphere, as kind 0 gives it.
double Sphere(double C, double Rc, int L, double r) {
  return r < Rc ? C * std::pow(r / Rc, L) / Rc : C * std::pow(Rc / r, L) / r;
}

TEST(CoulombFormFactorTest, UniformSphere) {
  GaussRule rule;
  const double ZZe2 = 20.0 * 1.439976453781128, beta = 0.3, h = 0.125, Rc = 4.0;
  std::vector<double> F(100, 7.0);
  FFMULT(rule, 2, 80, ZZe2, h, beta, 0.0, Rc, 0.0, 0, F.data());
  const double C = 3.0 * ZZe2 * beta / 5.0;
  EXPECT_DOUBLE_EQ(F[31], C / Rc);  // r = Rc: the outside form
  for (int i : {1, 20, 31, 50, 80})
    EXPECT_DOUBLE_EQ(F[static_cast<std::size_t>(i - 1)], Sphere(C, Rc, 2, i * h));
  EXPECT_EQ(F[80], 7.0);
  // beta 0: kinds 0 and 1 leave a cleared table zero.
  for (int kind : {0, 1}) {
    std::vector<double> Z(80, 0.0);
    FFMULT(rule, 2, 80, ZZe2, h, 0.0, 0.0, Rc, 0.0, kind, Z.data());
    for (double v : Z) EXPECT_EQ(v, 0.0);
  }
}

// The deformed sphere to first order in beta is the uniform sphere's form factor divided
// by 4 pi beta; L = 2 takes the logarithmic inside form, L = 3 the power form.
TEST(CoulombFormFactorTest, DeformedSphereAtSmallDeformation) {
  GaussRule rule;
  const double ZZe2 = 26.0 * 1.439976453781128, h = 0.1, Rc = 4.6, beta = 1e-4;
  for (int L : {1, 2, 3, 4}) {
    SCOPED_TRACE(L);
    std::vector<double> F(150, 0.0);
    FFMULT(rule, L, 150, ZZe2, h, beta, 0.0, Rc, 0.0, 1, F.data());
    const double C = 3.0 * ZZe2 / (2.0 * L + 1.0);
    for (int i : {10, 30, 40, 50, 70, 150}) {
      const double expected = Sphere(C, Rc, L, i * h) / (4.0 * kPi);
      EXPECT_NEAR(F[static_cast<std::size_t>(i - 1)] / expected, 1.0, 1e-3) << i;
    }
  }
}

// Diffuse densities: outside the charge the form factor falls as r^-(L+1).
TEST(CoulombFormFactorTest, DiffuseDensitiesFallAsTheMultipole) {
  GaussRule rule;
  const double ZZe2 = 20.0 * 1.439976453781128, h = 0.1;
  struct Case {
    int kind, L;
    double w, Rc, ac, from;  // from: radius where the density is below 1e-9 of the centre
  };
  for (const Case c : {Case{2, 2, 0.0, 3.6, 0.5, 14.5}, Case{2, 3, 0.2, 3.6, 0.5, 14.5},
                       Case{3, 2, 0.1, 3.5, 2.0, 10.0}}) {
    SCOPED_TRACE(c.kind * 10 + c.L);
    std::vector<double> F(200, 0.0);
    FFMULT(rule, c.L, 200, ZZe2, h, 0.3, c.w, c.Rc, c.ac, c.kind, F.data());
    const int i0 = static_cast<int>(c.from / h);
    const double ref = F[static_cast<std::size_t>(i0 - 1)] * std::pow(i0 * h, c.L + 1);
    EXPECT_GT(ref, 0.0);
    for (int i = i0; i <= 200; ++i)
      EXPECT_NEAR(F[static_cast<std::size_t>(i - 1)] * std::pow(i * h, c.L + 1) / ref, 1.0, 1e-6)
          << i;
  }
}

// A Fermi density of shrinking diffuseness tends to the uniform sphere outside
// Rc + 5 ac, the difference falling about as ac^2.
TEST(CoulombFormFactorTest, SharpFermiDensityApproachesTheUniformSphere) {
  GaussRule rule;
  const double ZZe2 = 20.0 * 1.439976453781128, h = 0.01, Rc = 4.0, beta = 0.2;
  const int N = 1000, L = 2;
  double diff[3];
  const double acs[3] = {0.4, 0.2, 0.1};
  for (int k = 0; k < 3; ++k) {
    std::vector<double> F(N, 0.0), S(N, 0.0);
    FFMULT(rule, L, N, ZZe2, h, beta, 0.0, Rc, acs[k], 2, F.data());
    FFMULT(rule, L, N, ZZe2, h, beta, 0.0, Rc, 0.0, 0, S.data());
    const int i = static_cast<int>((Rc + 5 * 0.4 + 1.0) / h);
    diff[k] =
        std::fabs(F[static_cast<std::size_t>(i - 1)] / S[static_cast<std::size_t>(i - 1)] - 1.0);
  }
  EXPECT_LT(diff[0], 0.2);
  EXPECT_NEAR(diff[0] / diff[1], 4.0, 0.6);
  EXPECT_NEAR(diff[1] / diff[2], 4.0, 0.6);
}

// Woods-Saxon f(r) and its radial derivative.
double WS(double r, double R, double a) { return 1.0 / (1.0 + std::exp((r - R) / a)); }
double dWS(double r, double R, double a) {
  const double e = std::exp((r - R) / a);
  return -e / (a * (1.0 + e) * (1.0 + e));
}

// At a small deformation the projected volume term is the derivative form factor, with
// a correction of second order in the deformation.
TEST(DeformedPotentialTest, SmallDeformationGivesTheDerivativeForm) {
  GaussRule rule;
  const int lam[3] = {2, 0, 0};
  const double h = 0.1, R = 5.0, a = 0.65, Rw = 5.3, aw = 0.5;
  const int N = 120;
  double ratioRe = 0, ratioIm = 0;
  for (const double b : {1e-3, 1e-4}) {
    SCOPED_TRACE(b);
    const double beta[3] = {b, 0.0, 0.0};
    std::vector<double> F(2 * N, 0.0);
    FFTYPE(rule, 11, N, 2, lam, h, -50.0, R, a, -8.0, Rw, aw, beta, F.data());
    ratioRe = ratioIm = 0;
    for (int i = 20; i <= N; i += 10) {
      const double r = i * h;
      const double re = F[static_cast<std::size_t>(2 * i - 2)] / dWS(r, R, a);
      const double im = F[static_cast<std::size_t>(2 * i - 1)] / dWS(r, Rw, aw);
      if (ratioRe == 0) ratioRe = re, ratioIm = im;
      EXPECT_NEAR(re / ratioRe, 1.0, 2.0 * b) << i;
      EXPECT_NEAR(im / ratioIm, 1.0, 2.0 * b) << i;
    }
  }
  // First order: -V R f'(r) sqrt(5/4pi)... projected with the same factors for both parts.
  EXPECT_NEAR(ratioRe / ratioIm, (-50.0 * R) / (-8.0 * Rw), 1e-3 * std::fabs(ratioRe / ratioIm));
  // The surface term is its radial derivative in turn: the shape of f''.
  std::vector<double> G(2 * N, 0.0);
  const double beta[3] = {1e-3, 0.0, 0.0};
  FFTYPE(rule, 12, N, 2, lam, h, 20.0, R, a, 0.0, Rw, aw, beta, G.data());
  for (int i = 1; i <= N; ++i) EXPECT_EQ(G[static_cast<std::size_t>(2 * i - 1)], 0.0);
  const auto d2 = [&](double r) { return (dWS(r + 1e-4, R, a) - dWS(r - 1e-4, R, a)) / 2e-4; };
  const double ref = G[2 * 60 - 2] / d2(6.0);
  for (int i : {40, 45, 55, 70, 80}) {
    EXPECT_NEAR(G[static_cast<std::size_t>(2 * i - 2)] / d2(i * h) / ref, 1.0, 3e-3) << i;
  }
  (void)WS;
  // No deformation, no form factor.
  std::vector<double> Z(2 * N, 0.0);
  const double none[3] = {0.0, 0.0, 0.0};
  FFTYPE(rule, 11, N, 2, lam, h, -50.0, R, a, -8.0, Rw, aw, none, Z.data());
  for (double v : Z) EXPECT_EQ(v, 0.0);
}

}  // namespace
