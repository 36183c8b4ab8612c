#pragma once
// Independent double-precision reference of elastic scattering of a spin-1/2 projectile
// on a spin-0 target from the textbook amplitudes: the non-flip amplitude
// A = f_C + (1/2ik) sum [(l+1)(U_l+ - e^{2i sigma_l}) + l (U_l- - e^{2i sigma_l})] P_l and
// the spin-flip amplitude B = (1/2ik) sum (U_l+ - U_l-) P_l^1, dsigma/dOmega = |A|^2 + |B|^2.
// With hard-sphere phases U_l+ = U_l- = e^{2i(sigma_l - phi_l)} and the result holds for
// any target spin (the scattering does not depend on the spins).

#include <cmath>
#include <complex>
#include <functional>

#include "engines/reaction/core/CoulombFunctions.h"
#include "tests/engines/rmatrix/ReferenceCrossSection.h"

namespace rmatrix::test {

struct SpinHalfCase {
  double mp = 1.007825, zp = 1.0, mt = 12.0, zt = 6.0, radius = 4.0, angle = 150.0;
  int npw = 3;
};

struct SpinHalfChannel {
  double k = 0.0, eta = 0.0, rho = 0.0;
  double F[16] = {}, Fp[16] = {}, G[16] = {}, Gp[16] = {}, sigma[16] = {};
  double P(int l) const { return rho / (F[l] * F[l] + G[l] * G[l]); }
  double S(int l) const {
    return rho * (F[l] * Fp[l] + G[l] * Gp[l]) / (F[l] * F[l] + G[l] * G[l]);
  }
};

inline SpinHalfChannel SpinHalfKinematics(const SpinHalfCase& c, double elab) {
  const double mu = c.mt * c.mp / (c.mt + c.mp);
  const double ecm = elab * c.mt / (c.mt + c.mp);
  SpinHalfChannel ch;
  ch.k = std::sqrt(mu * 4.784468 / 100.0 * ecm);
  ch.eta = std::sqrt(mu / ecm) * c.zt * c.zp * 0.15748604;
  ch.rho = c.radius * ch.k;
  double table[64];
  reaction::COULFG(0, ch.eta, ch.rho, 0.0, 16, table);
  double phases[16];
  reaction::COULPH(ch.eta, 15, phases);
  for (int l = 0; l < 16; ++l) {
    ch.F[l] = table[l];
    ch.Fp[l] = table[16 + l];
    ch.G[l] = table[32 + l];
    ch.Gp[l] = table[48 + l];
    ch.sigma[l] = phases[l] - phases[0];
  }
  return ch;
}

// Associated Legendre function P_l^1(x) = sqrt(1 - x^2) dP_l/dx.
inline double AssociatedLegendre1(int l, double x) {
  if (l == 0) return 0.0;
  const double s = std::sqrt(std::max(0.0, 1.0 - x * x));
  if (std::fabs(x) == 1.0) return 0.0;
  return s * l * (x * Legendre(l, x) - Legendre(l - 1, x)) / (x * x - 1.0);
}

// dsigma/dOmega in b/sr; U(l, j2) gives U_l for j = l + j2/2 (j2 = +-1), Coulomb phase
// included. Without U the hard-sphere elements serve.
inline double SpinHalfSigma(
    const SpinHalfCase& c, double elab,
    const std::function<std::complex<double>(const SpinHalfChannel&, int, int)>& U = nullptr) {
  const std::complex<double> i(0.0, 1.0);
  const SpinHalfChannel ch = SpinHalfKinematics(c, elab);
  const double theta = c.angle * M_PI / 180.0;
  const double x = std::cos(theta);
  const double s = std::sin(theta / 2.0);
  std::complex<double> A = -ch.eta / (2.0 * ch.k * s * s) * std::exp(-i * ch.eta * std::log(s * s));
  std::complex<double> B = 0.0;
  for (int l = 0; l < c.npw; ++l) {
    const std::complex<double> hard =
        std::exp(2.0 * i * (ch.sigma[l] - std::atan(ch.F[l] / ch.G[l])));
    const std::complex<double> up = U ? U(ch, l, +1) : hard;
    const std::complex<double> down =
        l == 0 ? std::complex<double>(0.0) : (U ? U(ch, l, -1) : hard);
    const std::complex<double> c2 = std::exp(2.0 * i * ch.sigma[l]);
    A += (1.0 / (2.0 * i * ch.k)) * ((l + 1.0) * (up - c2) + static_cast<double>(l) * (down - c2)) *
         Legendre(l, x);
    if (l > 0) B += (1.0 / (2.0 * i * ch.k)) * (up - down) * AssociatedLegendre1(l, x);
  }
  return (std::norm(A) + std::norm(B)) / 100.0;
}

}  // namespace rmatrix::test
