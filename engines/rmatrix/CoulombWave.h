#pragma once

// Coulomb wave functions of one real radius and Sommerfeld parameter, and the gamma
// function of a complex argument.

#include <complex>

#include "engines/rmatrix/EngineConfig.h"

namespace rmatrix {

// F_L, dF_L/drho, G_L, dG_L/drho for L = lmin..lmax into fc[L], fcp[L], gc[L], gcp[L]
// (Steed's continued fractions; below the turning point G is carried inward from the
// turning point by a Runge-Kutta-Nystrom integration of `step` steps). An accuracy
// below lowestAccuracy of `range` runs at lowestAccuracy, one above highestAccuracy at
// the forced value.
// Returns false, with every returned value 0, when a continued fraction or the
// integration fails.
bool COULWF(float rho, float eta, int lmin, int lmax, double* fc, double* fcp, double* gc,
            double* gcp, float accur, float step, const CoulombSettings& range = CoulombSettings());

// Gamma function by the Lanczos series (gamma = 5, 16 coefficients), single precision.
std::complex<float> CGAMMA(std::complex<float> z);

}  // namespace rmatrix
