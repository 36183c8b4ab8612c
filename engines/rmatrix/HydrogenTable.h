#pragma once

// hydrogen-table-tool: elastic cross-sections of protons and helium-4 on each other at
// one angle for the energies of a point file, from a built-in R-matrix description of
// p + 4He with four partial waves (spin 1/2 on spin 0).

#include <array>
#include <string>
#include <vector>

#include "engines/reaction/runtime/RunTime.h"

namespace rmatrix {

// Phase shifts at one c.m. energy: delta[L][0] of j = L - 1/2, delta[L][1] of j = L + 1/2
// (the s wave has only j = 1/2), and the Coulomb phases sigma_L (sigma_0 = 0).
struct HydrogenPhases {
  float k2 = 0.0f, eta = 0.0f;
  std::array<std::array<float, 2>, 4> delta{};
  std::array<float, 4> sigma{};
};
// Phase shifts of the built-in levels at c.m. energy ecm (MeV).
HydrogenPhases HydrogenPhaseShifts(float ecm);
// Centre-of-mass cross-section (b/sr) and Rutherford cross-section at the c.m. angle
// (radians) with the standard spin-1/2 expansion: Phi_L = exp(2i sigma_L) and
// Lambda_L = P_L^1(cos theta).
struct HydrogenSigma {
  float cm = 0.0f, rutherford = 0.0f;
};
HydrogenSigma HydrogenCrossSection(const HydrogenPhases& p, float thetaCm);

// Centre-of-mass angle (radians) of the laboratory angle in degrees: the scattered
// particle for a positive angle (mass ratio of projectile over target), the recoil
// pi - 2 theta_lab for a negative one. False when the angle lies beyond the largest
// laboratory angle of the scattered particle.
bool HydrogenCmAngle(float angleDegrees, bool heliumOnHydrogen, float& thetaCm);

// The whole run: hydrogen-table-tool <base> <angle> <result> <quantity>.
void HTABMAIN(engine::RunTime& rt, const std::vector<std::string>& args);

}  // namespace rmatrix
