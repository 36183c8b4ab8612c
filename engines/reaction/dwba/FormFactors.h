#pragma once

// Form factors of collective DWBA transitions: the projection of a deformed Woods-Saxon
// potential onto a multipole by Gauss-Legendre integration over the angle, the Coulomb
// multipole form factor of a charge distribution, and the Gauss-Legendre rule. Radial
// tables hold point i (1..N) at r_i = i h in entry i - 1; complex tables hold the real
// part of point i in entry 2i - 2 and the imaginary part in entry 2i - 1.

#include <array>

namespace reaction {

// Gauss-Legendre rule of order n: the (n + 1) / 2 non-negative nodes in increasing order
// and their weights.
void GAULEG(int n, double* x, double* w);

// The 16-point rule of an integrating routine, computed at its first use.
struct GaussRule {
  static constexpr int kHalf = 8;
  int order = 0;
  std::array<double, kHalf> x = {}, w = {};
  void Ensure() {
    if (order != 2 * kHalf) {
      GAULEG(2 * kHalf, x.data(), w.data());
      order = 2 * kHalf;
    }
  }
};

// Deformed Woods-Saxon volume (ktype 11) or surface (12) term projected on the multipole
// L, with the deformations betalist of the multipolarities lamlist: adds the real term
// (V, R, a) and the imaginary term (W, Rw, aw) into the complex table F on N points.
// A term with a zero depth, or a call whose first deformation is 0, adds nothing.
void FFTYPE(GaussRule& rule, int ktype, int N, int L, const int lamlist[3], double h, double V,
            double R, double a, double W, double Rw, double aw, const double betalist[3],
            double* F);

// Coulomb multipole form factor of multipole L on N points: kind 0 uniform sphere of
// radius Rc, 1 (and below 0) deformed uniform sphere, 2 three-parameter Fermi and 3
// three-parameter Gaussian charge density (w, Rc, ac). ZZe2 = Zp Zt e^2 in MeV fm. For
// the diffuse densities the kernel is (r'/r)^(L+1) inside r and (r/r')^L outside, or
// (r< / r>)^L on both sides when powerL is set.
void FFMULT(GaussRule& rule, int L, int N, double ZZe2, double h, double beta, double w, double Rc,
            double ac, int kind, double* F, bool powerL = false);

}  // namespace reaction
