/*
 * Computes the radial shapes behind a collective form factor by numerical integration over angle
 * and radius. GAULEG supplies nodes and weights for half the interval, and the users add the
 * mirrored half through the parity of the Legendre polynomials. FFTYPE projects a deformed
 * Woods-Saxon volume or surface shape onto multipole L, and FFMULT gives the Coulomb multipole for
 * four charge shapes. FFTYPE and kind 1 of FFMULT add to the output array, so the caller must
 * clear it first.
 */
#include "engines/reaction/dwba/FormFactors.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engines/reaction/core/NumericUtils.h"

namespace reaction {

namespace {

constexpr float kSqrtPi = 1.7724539f;
constexpr int kPoints = 2 * GaussRule::kHalf;

// P_0(x) .. P_n(x) by the upward recurrence.
void Legendre(int n, double x, double* p) {
  p[0] = 1.0;
  if (n >= 1) p[1] = x;
  for (int j = 2; j <= n; ++j) p[j] = ((2.0 * j - 1.0) * x * p[j - 1] - (j - 1.0) * p[j - 2]) / j;
}

double Sign(int n) { return n % 2 == 0 ? 1.0 : -1.0; }

}  // namespace

// Finds the roots of P_n by Newton steps, going outwards from the centre, and stores only (n + 1)
// / 2 of them. For even n the other half are the negatives with equal weights.
void GAULEG(int n, double* x, double* w) {
  const float c = -1.6f / static_cast<float>(n + 1);
  double z1 = c, z2 = 3.0 * c, z3 = 5.0 * c;
  const double tolerance = static_cast<double>(1e-10f);
  std::vector<double> p(static_cast<std::size_t>(n) + 1);
  for (int k = 1; k <= (n + 1) / 2; ++k) {
    // Extrapolates from the last three roots. The invented ones c, 3c and 5c make the first guess
    // -c, so n = 2 starts at 0.533 and converges to 0.577.
    double xk = 3.0 * (z1 - z2) + z3;
    double dp = 0.0;
    for (int it = 0; it < 10; ++it) {
      Legendre(n, xk, p.data());
      const double pn = p[static_cast<std::size_t>(n)];
      dp = n * (p[static_cast<std::size_t>(n - 1)] - xk * pn) / (1.0 - xk * xk);
      const double previous = xk;
      xk -= pn / dp;
      if (std::fabs(xk - previous) / xk < tolerance) break;
    }
    x[k - 1] = xk;
    // The standard Gauss-Legendre weight, using the derivative from the last Newton step.
    w[k - 1] = 2.0 / ((1.0 - xk * xk) * dp * dp);
    z3 = z2;
    z2 = z1;
    z1 = xk;
  }
}

void FFTYPE(GaussRule& rule, int ktype, int N, int L, const int lamlist[3], double h, double V,
            double R, double a, double W, double Rw, double aw, const double betalist[3],
            double* F) {
  if (betalist[0] == 0.0) return;  // the form factor vanishes with the deformation
  const double sqrtPi = kSqrtPi;
  // The prefactor of Y_l0 times the deformation, so the surface lies at R (1 + sum of bhat P_l).
  double bhat[3];
  for (int k = 0; k < 3; ++k)
    bhat[k] = std::sqrt(2.0 * lamlist[k] + 1.0) * betalist[k] / (2.0 * sqrtPi);
  rule.Ensure();
  const int nmax = std::max({lamlist[0], lamlist[1], lamlist[2], L});
  std::vector<double> P(static_cast<std::size_t>(nmax) + 1);
  double d[kPoints], u[kPoints];
  for (int k = 0; k < GaussRule::kHalf; ++k) {
    Legendre(nmax, rule.x[static_cast<std::size_t>(k)], P.data());
    double s = 0.0;
    for (int j = 0; j < 3; ++j) s += bhat[j] * P[static_cast<std::size_t>(lamlist[j])];
    d[k] = s;
    // The value at -x takes the parity of the first multipole for the whole sum. This holds when
    // the other deformations are zero, as in loadfm's calls, or their multipoles have the same
    // parity.
    d[k + GaussRule::kHalf] = s * Sign(lamlist[0]);
    // sqrt(pi (2L + 1)) is 2 pi times the prefactor of Y_L0, so u holds the complete weight of the
    // projection onto L.
    u[k] = std::sqrt(2.0 * L + 1.0) * rule.w[static_cast<std::size_t>(k)] *
           P[static_cast<std::size_t>(L)] * sqrtPi;
    u[k + GaussRule::kHalf] = Sign(L) * u[k];
  }
  const double scale = 1.0 / (4.0 * DPI());
  const auto term = [&](double depth, double radius, double diffuseness, int part) {
    if (depth == 0.0 || diffuseness == 0.0) return;
    const double q = std::exp(-h / diffuseness);
    double E[kPoints];
    for (int m = 0; m < kPoints; ++m) E[m] = std::exp((1.0 + d[m]) * radius / diffuseness);
    // Dividing by the deformation gives a form factor per unit deformation; for L = 0 the next
    // line takes the division back.
    double D = depth / betalist[0];
    if (L == 0) D = -(betalist[0] * D) / (2.0 * sqrtPi);
    double x = 1.0;
    for (int j = 1; j <= N; ++j) {
      // x runs through exp(-r/a) by repeated multiplication, so e equals exp((R' - r)/a) for the
      // deformed radius R' without a new exponential at each point.
      x *= q;
      double S = 0.0;
      for (int m = 0; m < kPoints; ++m) {
        const double e = E[m] * x;
        // Volume is the Woods-Saxon shape e / (1 + e), surface its derivative times a. At r = R',
        // where e = 1, they give D/2 and -D/4.
        S += ktype == 12 ? -D * u[m] * e / ((1.0 + e) * (1.0 + e)) : D * u[m] * e / (1.0 + e);
      }
      // Real and imaginary parts alternate: point j = 3 goes to elements 4 and 5.
      F[2 * (j - 1) + part] += S * scale;
    }
  };
  term(V, R, a, 0);
  term(W, Rw, aw, 1);
}

void FFMULT(GaussRule& rule, int L, int N, double ZZe2, double h, double beta, double w, double Rc,
            double ac, int kind, double* F, bool powerL) {
  const double C = 3.0 * ZZe2 * beta / (2.0 * L + 1.0);
  const double fourPi = 4.0 * DPI();
  if (kind == 0) {
    if (C == 0.0) return;
    for (int i = 1; i <= N; ++i) {
      const double r = i * h;
      // A sharp-edged charge: growing as r^L inside and falling as 1/r^(L+1) outside, with both
      // sides equal to C/Rc at the edge. ZZe2 = 100, beta = 0.2 and L = 2 give C = 12.
      F[i - 1] = r < Rc ? C * std::pow(r / Rc, L) / Rc : C * std::pow(Rc / r, L) / r;
    }
    return;
  }
  if (kind < 2) {
    if (beta != 0.0) {
      rule.Ensure();
      const double bhat = beta * std::sqrt((2.0 * L + 1.0) / fourPi);
      double PL[GaussRule::kHalf], R1[GaussRule::kHalf], R2[GaussRule::kHalf];
      std::vector<double> P(static_cast<std::size_t>(L) + 1);
      double Q = 0.0;
      for (int k = 0; k < GaussRule::kHalf; ++k) {
        Legendre(L, rule.x[static_cast<std::size_t>(k)], P.data());
        PL[k] = P[static_cast<std::size_t>(L)];
        R1[k] = Rc * (1.0 + bhat * PL[k]);
        R2[k] = Rc * (1.0 + Sign(L) * bhat * PL[k]);
        Q += rule.w[static_cast<std::size_t>(k)] * (std::pow(R1[k], 3) + std::pow(R2[k], 3));
      }
      // Q becomes the angular integral of R^3/3, which normalises the deformed sphere to unit
      // charge.
      Q /= 3.0;
      for (int i = 1; i <= N; ++i) {
        const double r = i * h;
        const auto g = [&](double Rk) {
          if (r > Rk) return std::pow(Rk, L + 3) / ((L + 3.0) * std::pow(r, L + 1));
          // The general formula divides by 2 - L, so L = 2 needs its logarithmic limit. At r = Rk
          // both this and the outside formula give Rk^2 / 5.
          if (L == 2) return r * r * (std::log(Rk / r) + 1.0 / (L + 3.0));
          return (std::pow(r, L) / std::pow(Rk, L - 2) - (2.0 * L + 1.0) * r * r / (L + 3.0)) /
                 (2.0 - L);
        };
        double S = 0.0;
        for (int k = 0; k < GaussRule::kHalf; ++k)
          S += rule.w[static_cast<std::size_t>(k)] * PL[k] * (g(R1[k]) + Sign(L) * g(R2[k]));
        S /= Q;
        if (L != 0) S /= bhat;
        F[i - 1] += ZZe2 * 1.0 * S;  // the shape parameter is 1 for this kind
      }
    }
    // This scales the whole table, including anything it held before the call.
    for (int i = 0; i < N; ++i) F[i] /= fourPi;
    return;
  }
  // Fermi (2) and Gaussian (3) densities on the half-step mesh.
  const double hf = h / 2.0;
  // The integration mesh reaches 50 full steps beyond the table, so that charge outside the last
  // tabulated radius still contributes.
  int M = 2 * N + 100;
  if (kind == 3) M = std::min(M, static_cast<int>(2.0 * ac * Rc / hf));
  std::vector<double> t(static_cast<std::size_t>(std::max(M, 0)) + 1);
  double S0 = 0.0;
  double uf = std::pow(std::exp(Rc / (4.0 * ac)), 4);
  const double ustep = std::exp(-hf / ac);
  double v = std::pow(std::exp(-(Rc / ac) * (Rc / ac) / 4.0), 4);
  const double q = std::exp((hf / ac) * (hf / ac));
  // Multiplying by q, q^3, q^5 and so on adds up to q^(j^2), so v follows exp((r^2 - Rc^2)/ac^2)
  // without calling exp in the loop.
  double qpow = q;  // q^(2j - 1)
  for (int j = 1; j <= M; ++j) {
    const double r = j * hf;
    const double z = w * (r / Rc) * (r / Rc);
    double rho, tj;
    if (kind == 2) {
      uf *= ustep;
      rho = (1.0 + z) * uf / (1.0 + uf);
      // tj is -r times the derivative of the density, the source term of a surface deformation;
      // the other branch forms the same quantity for its own shape.
      tj = -(2.0 * uf * z - (r / ac) * rho) / (1.0 + uf);
    } else {
      v *= qpow;
      qpow *= q * q;
      rho = (1.0 + z) / (1.0 + v);
      tj = -2.0 * (z - (r / ac) * (r / ac) * v * rho) / (1.0 + v);
      // Once v overflows, infinity times zero would put a NaN into both sums.
      if (!std::isfinite(v)) rho = tj = 0.0;  // far outside the density
    }
    t[static_cast<std::size_t>(j)] = tj;
    S0 += (j % 2 == 1 ? 4.0 : 2.0) * hf / 3.0 * r * r * rho;
  }
  // S0 is the radial charge integral, so this step normalises the density. It has to wait until
  // the loop has completed S0.
  for (int j = 1; j <= M; ++j) t[static_cast<std::size_t>(j)] *= Rc / (3.0 * S0);
  for (int i = 1; i <= N; ++i) {
    const int i2 = 2 * i;
    double sum = i2 <= M ? t[static_cast<std::size_t>(i2)] * h / 6.0 : 0.0;
    for (int j = 1; j <= M; ++j) {
      // Mesh index 2i is the table radius r. For L = 2 and i2 = 4, j = 8 gives (4/8)^2 = 0.25, and
      // j = 2 gives (2/4)^3 = 0.125, or 0.25 with powerL.
      const double K =
          j > i2 ? std::pow(double(i2) / j, L) : std::pow(double(j) / i2, powerL ? L : L + 1);
      sum += (j % 2 == 1 ? 4.0 : 2.0) * hf / 3.0 * t[static_cast<std::size_t>(j)] * K;
    }
    F[i - 1] = C * sum;
  }
}

}  // namespace reaction
