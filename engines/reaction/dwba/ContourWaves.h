#pragma once

// Outgoing Coulomb waves along the line z = R0 + i t of complex radii, where the
// outgoing wave decays: the continuum particle of an unbound-state form factor.

#include <complex>

namespace reaction {

// Integrates u'' + (k2 - 2 k eta / z - L (L + 1) / z^2) u = 0 down the line from above
// the real axis in steps H, recording every M steps, NSEG intervals above the axis.
// mode 0: NSEG + 1 values at t_j = (NSEG + 1 - j) M H, table(j) = C6 u(z_j) e^(k t_j) /
// u(R0). mode 1: 2 NSEG + 2 values, the second half at t = -(j - NSEG - 2) M H, each
// e^(-k |t|) (i/2) (conj(H(conj z)) - S H(z)) with H = C6 u / u(R0) and S = 1 + 2i C5.
// table holds complex values (real part first). k2 < 0 stops the run.
void UNBWAV(int L, int NSEG, int M, std::complex<double>* table, std::complex<double> C5,
            std::complex<double> C6, double eta, double k2, double H, double R0, int mode);

}  // namespace reaction
