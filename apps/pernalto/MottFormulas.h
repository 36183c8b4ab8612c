#pragma once
// Mott scattering: elastic scattering of a nucleus on an identical nucleus,
// where scattered and recoiling particle cannot be told apart. The
// cross-section is the sum of the Rutherford terms of both particles and a
// spin-dependent interference term, times a screening factor for the
// electron clouds, in the centre-of-mass frame and converted to the
// laboratory frame. Energies in MeV, angles in degrees, masses in u,
// cross-sections in mb/sr. Pure functions.

// The terms that depend on the laboratory angle alone, computed once for a
// grid of energies at one angle.
struct TMottAngleTerms {
  double S = 0, C = 0;  // sine and cosine of half the CM angle (the laboratory angle)
  double LogTan2 = 0;   // ln(tan^2) of half the CM angle
  double InvS4 = 0;     // 1 / S^4: Rutherford term of the scattered particle
  double InvC4 = 0;     // 1 / C^4: Rutherford term of the recoil
  double SC2 = 0;       // (S C)^2
  double CMPerLab = 0;  // CM over laboratory cross-section (1 / (4 cos theta))
};

TMottAngleTerms mott_angle_terms(double Theta);

// Screening energy (MeV) of the pair: 4.873e-5 Z^2 sqrt(2 Z^(2/3)).
double mott_screening_energy(int Z);

// CM cross-section for laboratory energy E, with the screening energy V1
// (0: unscreened).
double mott_cross_section_cm(int Z, double s, double M, double E, const TMottAngleTerms& Terms,
                             double V1);

// Laboratory cross-section at laboratory energy E and angle Theta. A spin
// that is no multiple of 1/2 gives a result that is not a number.
double mott_cross_section_lab(int Z, double s, double M, double E, double Theta);
double mott_cross_section_lab(int Z, double s, double M, double E, const TMottAngleTerms& Terms);

// Coulomb barrier (MeV) of two nuclei Z, A: 2.3034443085277 Z^2 / A^(1/3).
double coulomb_barrier(int Z, int A);
