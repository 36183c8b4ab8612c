#pragma once

namespace reaction {

// Converts n angles between the laboratory and the centre-of-mass system for the mass
// ratio gamma = projectile mass / target mass. itype 2: the inputs are laboratory
// values, otherwise c.m. values; iunit 2: the inputs are angles in degrees, otherwise
// cosines. Outputs (n values each): c.m. angle and laboratory angle in degrees, and the
// factor that turns a c.m. cross-section into a laboratory one.
void ANGCM(int itype, int iunit, int n, double gamma, const double* x, double* thcm, double* thlab,
           double* fac);

}  // namespace reaction
