#pragma once
// Independent double-precision reference of the elastic alpha cross-section on a spin-0
// target: the textbook partial-wave sum f = f_C + (i/2k) sum (2l+1)(e^{2i sigma_l} - U_l)
// P_l with U_l = e^{2i(sigma_l - phi_l)} times the single-level factor of at most one
// level per partial wave (its width split into two channels of the same l).

#include <cmath>
#include <complex>
#include <vector>

#include "engines/reaction/core/CoulombFunctions.h"

namespace rmatrix::test {

struct RefLevel {
  int l = 0;
  double width = 0.0, fraction = 0.0, energy = 0.0;
};

struct RefCase {
  double mt = 12.0, zt = 6.0, r0 = 1.4, angle = 150.0;
  int npw = 4;
  double boundary = 3.0;  // boundary energy of every channel, laboratory MeV
  std::vector<RefLevel> levels;
};

struct RefChannel {
  double k = 0.0, eta = 0.0, rho = 0.0;
  double F[12] = {}, Fp[12] = {}, G[12] = {}, Gp[12] = {};
  double P(int l) const { return rho / (F[l] * F[l] + G[l] * G[l]); }
  double S(int l) const {
    return rho * (F[l] * Fp[l] + G[l] * Gp[l]) / (F[l] * F[l] + G[l] * G[l]);
  }
};

inline RefChannel RefKinematics(const RefCase& c, double elab) {
  const double mp = 4.0026;
  const double mu = c.mt * mp / (c.mt + mp);
  const double a = c.r0 * (std::pow(c.mt, 0.333333) + mp);
  const double ecm = elab * c.mt / (c.mt + mp);
  RefChannel ch;
  ch.k = std::sqrt(mu * 4.784468 / 100.0 * ecm);
  ch.eta = std::sqrt(mu / ecm) * c.zt * 2.0 * 0.15748604;
  ch.rho = a * ch.k;
  double table[48];
  reaction::COULFG(0, ch.eta, ch.rho, 0.0, 12, table);
  for (int l = 0; l < 12; ++l) {
    ch.F[l] = table[l];
    ch.Fp[l] = table[12 + l];
    ch.G[l] = table[24 + l];
    ch.Gp[l] = table[36 + l];
  }
  return ch;
}

inline double Legendre(int l, double x) {
  double p0 = 1.0, p1 = x;
  if (l == 0) return p0;
  for (int n = 2; n <= l; ++n) {
    const double p2 = ((2.0 * n - 1.0) * x * p1 - (n - 1.0) * p0) / n;
    p0 = p1;
    p1 = p2;
  }
  return p1;
}

// U_l at laboratory energy elab, Coulomb phase included.
inline std::complex<double> RefU(const RefCase& c, const RefChannel& ch, int l, double elab,
                                 double sigmaL) {
  const std::complex<double> i(0.0, 1.0);
  const double phi = std::atan(ch.F[l] / ch.G[l]);
  std::complex<double> u = std::exp(2.0 * i * (sigmaL - phi));
  for (const RefLevel& lv : c.levels) {
    if (lv.l != l) continue;
    const RefChannel at = RefKinematics(c, lv.energy);
    const RefChannel b = RefKinematics(c, c.boundary);
    const double g2 = lv.width / (2.0 * at.P(l));  // gamma1^2 + gamma2^2
    const double d = lv.energy - elab;
    const std::complex<double> L0(ch.S(l) - b.S(l), ch.P(l));
    const std::complex<double> x11 = (1.0 - lv.fraction) * g2 / d / (1.0 - g2 * L0 / d);
    u *= 1.0 + 2.0 * i * ch.P(l) * x11;
  }
  return u;
}

// dsigma/dOmega in b/sr.
inline double RefSigma(const RefCase& c, double elab) {
  const std::complex<double> i(0.0, 1.0);
  const RefChannel ch = RefKinematics(c, elab);
  double sigma[12];
  reaction::COULPH(ch.eta, 11, sigma);
  const double theta = c.angle * M_PI / 180.0;
  const double s = std::sin(theta / 2.0);
  const double alpha = -2.0 * ch.eta * std::log(s);
  std::complex<double> f = -ch.eta / (2.0 * ch.k * s * s) * std::exp(i * alpha);
  for (int l = 0; l < c.npw; ++l) {
    const double sl = sigma[l] - sigma[0];
    f += i / (2.0 * ch.k) * (2.0 * l + 1.0) * (std::exp(2.0 * i * sl) - RefU(c, ch, l, elab, sl)) *
         Legendre(l, std::cos(theta));
  }
  return std::norm(f) / 100.0;
}

inline double RefRutherford(const RefCase& c, double elab) {
  const RefChannel ch = RefKinematics(c, elab);
  const double s = std::sin(c.angle * M_PI / 360.0);
  return ch.eta * ch.eta / (4.0 * ch.k * ch.k * s * s * s * s) / 100.0;
}

}  // namespace rmatrix::test
