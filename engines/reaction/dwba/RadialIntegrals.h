#pragma once

// DWBA radial integrals of one multipole: exit wave x form factor x entrance wave over
// the radial mesh, times the waves' normalisation factors, continued along a line of
// complex radii beyond the mesh end for an unbound single-particle state.

#include <complex>

#include "engines/reaction/core/NumericUtils.h"

namespace reaction {

// One slot of the optical-model solution. Complex values are (real, imaginary) pairs;
// entry e = (m - 1) NLM + l for spin index m and partial wave l.
struct SlotWaves {
  int twoS = 0;  // doubled spin of the light particle
  double h = 0, k = 0, eta = 0;
  const double* N = nullptr;    // normalisation factors N(l, m)
  const double* chi = nullptr;  // waves: wave e at 2 e NRA, point i at 2 (i - 1) after it
  const double* C1 = nullptr;   // sigma(l) at l; value at the mesh end at 2 NLM + l, 4 NLM + l
  const double* T5 = nullptr;   // t(l, m)
};

// The single-particle state of a transfer and the channel masses.
struct TransferState {
  int kind = 0;  // 0 bound, 2 unbound
  double hx = 0, k2x = 0, kx = 0, etax = 0;
  std::complex<double> C5, C6;  // e^(i delta) sin(delta); (G, F) at the mesh end
  double MA = 0, MB = 0;        // target masses of the entrance and exit channel, u
  int twoJA = 0, twoJB = 0;     // entrance target and level spins, doubled
};

// Steps per recorded interval of the contour for the step H_tot and the entrance mesh
// step ha: max(1, INT(H_tot / (2.5 ha) + 0.5)).
int ContourSteps(double Htot, double ha);

// Layout and stops of the radial-integral block.
struct UnbindOptions {
  int rows = 0;                 // rows per spin pair; 0: L + 1
  bool stopTextsAlone = false;  // the stop texts stand in place of the stop line
};

// Fills the radial-integral block R (for each spin pair, m_a outer, rows x NLM complex
// values, row n for l_a = |l_b - L| + 2n) of the multipole L2 / 2 for DWBA level k. The
// form factor Fre, Fim is scaled in place for itype 1. An unbound state needs H_tot > 0
// ("KINEMATICS ERROR") and L < 10 ("BUFFER ERROR IN UNBIND"); either stops the run.
void UNBIND(const LogFactorials& F, int L2, int itype, int k, int NLM, int NRA, const SlotWaves& a,
            const SlotWaves& b, double* Fre, double* Fim, double* R, const TransferState& x,
            const UnbindOptions& options = {});

}  // namespace reaction
