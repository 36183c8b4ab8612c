/*
 * Builds Gauss rules for the half-normal weight numerically at first use. A composite
 * Gauss-Legendre rule turns the weight into a long list of points and weights, the recurrence
 * coefficients of the orthogonal polynomials are summed over that list, and the roots of the N-th
 * polynomial become the nodes. The work runs in long double and is rounded to double only when
 * stored.
 */
#include "core/HalfGaussRule.h"

#include <cmath>
#include <vector>

namespace {

using Real = long double;

// Nodes and weights of the n-point Gauss-Legendre rule on [-1, 1] by Newton's
// method on the Legendre polynomial.
void GaussLegendre(int n, std::vector<Real>& x, std::vector<Real>& w) {
  x.assign(static_cast<std::size_t>(n), 0);
  w.assign(static_cast<std::size_t>(n), 0);
  const Real pi = 3.141592653589793238462643383279502884L;
  for (int i = 0; i < n; ++i) {
    // The cosine guess lies close to the i-th root, so Newton converges to a different root for
    // each i. Nodes come out in descending order, which does not matter to the sums in Compute.
    Real z = std::cos(pi * (i + 0.75L) / (n + 0.5L));
    Real dp = 1;
    for (int iter = 0; iter < 100; ++iter) {
      Real p0 = 1, p1 = z;
      for (int k = 2; k <= n; ++k) {
        const Real p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      // Here p1 is the polynomial of degree n and p0 that of degree n - 1, which together give the
      // derivative without a second recurrence.
      dp = n * (z * p1 - p0) / (z * z - 1);
      const Real dz = p1 / dp;
      z -= dz;
      if (std::fabs(dz) < 1e-19L) break;
    }
    x[static_cast<std::size_t>(i)] = z;
    w[static_cast<std::size_t>(i)] = 2 / ((1 - z * z) * dp * dp);
  }
}

template <class TRule>
TRule Compute() {
  constexpr int N = TRule::N;
  // The weight discretised by a composite 16-point rule on [0, 14]; beyond
  // 14 the weight is below 1e-42.
  std::vector<Real> gx, gw;
  GaussLegendre(16, gx, gw);
  std::vector<Real> t, w;
  // 56 panels of width 0.25 reach 14; with 16 nodes each the weight becomes 896 points.
  constexpr int Panels = 56;
  constexpr Real Width = 0.25L;
  for (int p = 0; p < Panels; ++p) {
    const Real c = (p + 0.5L) * Width, h = Width / 2;
    for (std::size_t j = 0; j < gx.size(); ++j) {
      const Real x = c + h * gx[j];
      t.push_back(x);
      w.push_back(h * gw[j] * std::exp(-x * x / 2));
    }
  }
  // Stieltjes: monic orthogonal polynomials p_{k+1} = (t - a_k) p_k - b_k p_{k-1}.
  std::vector<Real> a(N), b(N), norm(N);
  std::vector<Real> pPrev(t.size(), 0), p(t.size(), 1), pNext(t.size());
  for (int k = 0; k < N; ++k) {
    Real nn = 0, tn = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      nn += w[i] * p[i] * p[i];
      tn += w[i] * t[i] * p[i] * p[i];
    }
    norm[static_cast<std::size_t>(k)] = nn;
    a[static_cast<std::size_t>(k)] = tn / nn;
    // The ratio needs the norm of the previous degree, so norm is filled in ascending k. For k = 0
    // there is no previous polynomial and pPrev is zero.
    b[static_cast<std::size_t>(k)] = k == 0 ? 0 : nn / norm[static_cast<std::size_t>(k - 1)];
    for (std::size_t i = 0; i < t.size(); ++i)
      pNext[i] = (t[i] - a[static_cast<std::size_t>(k)]) * p[i] -
                 b[static_cast<std::size_t>(k)] * pPrev[i];
    // The two swaps rotate the buffers without copying: pPrev gets degree k, p gets degree k + 1,
    // and pNext keeps the oldest values, which the next pass overwrites.
    pPrev.swap(p);
    p.swap(pNext);
  }
  // p_N(x) and p_N'(x) and the sum of p_k(x)^2/|p_k|^2 (k < N) by the recurrence.
  const auto evaluate = [&](Real x, Real& value, Real& derivative, Real& christoffel) {
    Real q0 = 0, q1 = 1, d0 = 0, d1 = 0;
    christoffel = 0;
    for (int k = 0; k < N; ++k) {
      christoffel += q1 * q1 / norm[static_cast<std::size_t>(k)];
      const Real q2 =
          (x - a[static_cast<std::size_t>(k)]) * q1 - b[static_cast<std::size_t>(k)] * q0;
      const Real d2 =
          q1 + (x - a[static_cast<std::size_t>(k)]) * d1 - b[static_cast<std::size_t>(k)] * d0;
      q0 = q1;
      q1 = q2;
      d0 = d1;
      d1 = d2;
    }
    value = q1;
    derivative = d1;
  };
  // The N roots lie in [0, 8]: bracketed on a fine grid, then by Newton.
  TRule r;
  int found = 0;
  Real v0, d, c;
  evaluate(0, v0, d, c);
  constexpr int Grid = 8000;
  for (int i = 1; i <= Grid && found < N; ++i) {
    const Real x1 = 8.0L * i / Grid;
    Real v1;
    evaluate(x1, v1, d, c);
    if ((v0 < 0) != (v1 < 0)) {
      // A sign change puts a root inside the last grid cell of width 0.001, so Newton starts at
      // its middle, 0.0005 below x1. Scanning upwards is what makes the nodes ascending.
      Real x = x1 - 4.0L / Grid;
      for (int iter = 0; iter < 50; ++iter) {
        Real v;
        evaluate(x, v, d, c);
        const Real dx = v / d;
        x -= dx;
        if (std::fabs(dx) < 1e-19L) break;
      }
      Real v;
      // Evaluated once more because the last Newton step moved x; the weight is the reciprocal of
      // the Christoffel sum at the final node.
      evaluate(x, v, d, c);
      r.t[static_cast<std::size_t>(found)] = static_cast<double>(x);
      r.w[static_cast<std::size_t>(found)] = static_cast<double>(1 / c);
      ++found;
    }
    v0 = v1;
  }
  return r;
}

}  // namespace

const THalfGaussRule& HalfGaussRule() {
  // The local static is initialised once, even with concurrent first calls, and the returned
  // reference stays valid until program exit.
  static const THalfGaussRule rule = Compute<THalfGaussRule>();
  return rule;
}

const TSmallHalfGaussRule& SmallHalfGaussRule() {
  static const TSmallHalfGaussRule rule = Compute<TSmallHalfGaussRule>();
  return rule;
}
