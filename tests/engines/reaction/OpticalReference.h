#pragma once
// Independent reference of the optical-model tests: the radial equation of one partial
// wave integrated by fourth-order Runge-Kutta from the origin, with the potential formed
// here from the parameter block.

#include <cmath>
#include <complex>
#include <vector>

#include "engines/reaction/core/CoulombFunctions.h"
#include "engines/reaction/core/Potential.h"

namespace reaction::test {

struct Reference {
  using cd = std::complex<double>;
  static double F(float v) { return static_cast<double>(v); }
  PotentialBlock p;
  double R13 = 0;
  double twoMu = 0, k = 0, eta = 0;
  double Z1 = 0;
  static double Ws(double r, double R, double a) { return 1.0 / (1.0 + std::exp((r - R) / a)); }
  static double WsPrime(double r, double R, double a) {
    const double e = std::exp((r - R) / a);
    return -e / (a * (1.0 + e) * (1.0 + e));
  }
  // K^2(r) of partial wave L with the spin-orbit factor x.
  cd K2(double r, int L, double x) const {
    double V = -F(p.Vv) * Ws(r, F(p.rvv) * R13, F(p.avv));
    double W = 0.0;
    if (p.Wv != 0.0f) W -= F(p.Wv) * Ws(r, F(p.rwv) * R13, F(p.awv));
    if (p.Wd != 0.0f) W += 4.0 * F(p.awd) * F(p.Wd) * WsPrime(r, F(p.rwd) * R13, F(p.awd));
    if (p.Vsor != 0.0f) V += x * 4.0 * F(p.Vsor) * WsPrime(r, F(p.rsor) * R13, F(p.asor)) / r;
    double C = 0.0;
    if (Z1 != 0.0) {
      const double Rc = F(p.rcou) * R13;
      C = r < Rc ? 2.0 * eta * k * (3.0 - r * r / (Rc * Rc)) / (2.0 * Rc) : 2.0 * eta * k / r;
    }
    return k * k - twoMu * cd(V, W) - C - L * (L + 1.0) / (r * r);
  }
  // S of (L, x) matched at rm, integrating with step dr from r = 0.
  cd Solve(int L, double x, double rm, double dr) const {
    const int n = static_cast<int>(std::lround(rm / dr));
    const double h = rm / n;
    double r = h;
    cd u = std::pow(h, L + 1), du = (L + 1.0) * std::pow(h, L);
    const auto f = [&](double rr, cd uu) { return -K2(rr, L, x) * uu; };
    for (int i = 1; i < n; ++i) {
      const cd k1u = du, k1v = f(r, u);
      const cd k2u = du + 0.5 * h * k1v, k2v = f(r + 0.5 * h, u + 0.5 * h * k1u);
      const cd k3u = du + 0.5 * h * k2v, k3v = f(r + 0.5 * h, u + 0.5 * h * k2u);
      const cd k4u = du + h * k3v, k4v = f(r + h, u + h * k3u);
      u += h / 6.0 * (k1u + 2.0 * k2u + 2.0 * k3u + k4u);
      du += h / 6.0 * (k1v + 2.0 * k2v + 2.0 * k3v + k4v);
      r += h;
      const double big = std::abs(u);
      if (big > 1e100) u /= big, du /= big;
    }
    std::vector<double> c(4 * static_cast<std::size_t>(L + 1));
    COULFG(0, eta, k * rm, 0.0, L + 1, c.data());
    const double Fl = c[static_cast<std::size_t>(L)], Fp = c[static_cast<std::size_t>(2 * L + 1)];
    const double G = c[static_cast<std::size_t>(3 * L + 2)],
                 Gp = c[static_cast<std::size_t>(4 * L + 3)];
    const cd dud = du / k;
    const cd A = dud * G - u * Gp, B = u * Fp - dud * Fl;
    return (A + cd(0, 1) * B) / (A - cd(0, 1) * B);
  }
};

// Cross-sections (mb) of a spin-1/2 projectile from the reference S over NLM partial
// waves matched at rm; T0 is the transmission of the s wave.
struct ReferenceCrossSections {
  double sigse = 0, sigR = 0, T0 = 0;
};
inline ReferenceCrossSections SpinHalfCrossSections(const Reference& ref, int NLM, double rm,
                                                    double dr) {
  ReferenceCrossSections x;
  const double c = 10.0 * 3.14159265358979323846 / (ref.k * ref.k * 2.0);
  for (int L = 0; L < NLM; ++L)
    for (int twoj : {2 * L - 1, 2 * L + 1}) {
      if (twoj < 0) continue;
      const double j = twoj / 2.0, x2 = (j * (j + 1) - L * (L + 1.0) - 0.75) / 2.0;
      const std::complex<double> S = ref.Solve(L, x2, rm, dr);
      const double T = 1.0 - std::norm(S);
      if (L == 0) x.T0 = T;
      x.sigR += (twoj + 1.0) * c * T;
      x.sigse += (twoj + 1.0) * c * std::norm(1.0 - S);
    }
  return x;
}

}  // namespace reaction::test
