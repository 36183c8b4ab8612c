#pragma once

// Coulomb phases, regular and irregular Coulomb functions and associated Legendre
// functions. Tables are passed by their first element; entry L + 1 of a table (index L
// here) holds the value for partial wave L. The routines allocate nothing.

namespace reaction {

// sigma[L] = arg Gamma(L + 1 + i eta), L = 0..lmax, from the Stirling series at
// x = max(lmax + 1, 50) and downward recursion. singlePrecision rounds the running phase
// to a 32-bit real after every step (the build profile chooses it).
void COULPH(double eta, int lmax, double* sigma, bool singlePrecision = false);

// Steed's continued-fraction method for L = 0..n-1; table has 4n entries.
// mode 0: F, F', G, G' at rho. mode 1: F(rho), F(rho2), G(rho), G(rho2).
// A radius rho <= 0 or a continued fraction beyond 100000 terms ends the run with
// "Stop in COULFG: no convergence for eta=<eta> rho=<rho>".
// singlePrecisionConstants: the later build's form, with its constants held as the
// nearest 32-bit reals and F at the top wave summed term by term from the G values.
void COULFG(int mode, double eta, double rho, double rho2, int n, double* table,
            bool singlePrecisionConstants = false);

// F and G at rho1 and rho2 and the phases for L = 0..lm-1 by integrating the L = 0
// equation outward with largest step `step`; lm < 2 ends the run. later: the later
// build's form, its constants held as the nearest 32-bit reals. The asymptotic series of
// G_0 is cut at 25 terms; the result is |f/Sf| of its last term when it was cut above its
// tolerance (1e-10), else 0.
double COULF2(double rho1, double rho2, double eta, int lm, double step, double* f1, double* f2,
              double* g1, double* g2, double* sigma, bool later = false);

// p[l + (lmax + 1) m] = P_l^m(cos theta), theta in degrees, without the (-1)^m factor;
// 0 for l < m.
void LEGEND(int lmax, int mmax, double theta, double* p);

}  // namespace reaction
