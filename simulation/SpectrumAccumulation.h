#pragma once
// Spreading the counts of one reaction in one slab over the detector
// channels. Between the slab's two ends the emission energy E' (the mean
// detected energy of a reaction at that depth), the counts per keV of E' and
// the widths of the detected distribution all run linearly; channel i
// receives
//   S(Ec) * Int[E(i), E(i+1)] dE Int[E1, E2] dE' rho(E') aGauss(E; E', slow(E'), sup(E'))
// with rho(E1) = a/(E2 - E1), rho(E2) = b/(E2 - E1), so that the slab adds
// (a + b)/2 counts. Energies keV, channels of the calibration of the
// detected particle.

#include "core/IonState.h"

// Bound of the sub-intervals of the emission energy in IntegrateKernel; the
// rule "no wider than the narrower width" needs infinitely many of them for
// a one-sided distribution without detector resolution.
constexpr int MaxKernelIntervals = 1000;

// Adds the counts between the detected distributions G1 and G2 of the two
// slab ends, with weights a and b, to the simulated spectrum and, as
// Calc.ElementSpectrum and Calc.IsotopeSpectrum ask, to the element spectrum
// of row Row (atomic number of the target element) and its isotope slot Iso.
// Z selects the calibration. Overflow: counts were cut at the top of the
// spectrum. Element or isotope spectra that were not created get nothing;
// the total keeps the counts.
void AddToSpectrum(const TaGauss& G1, const TaGauss& G2, double a, double b, int Row, int Iso,
                   int Z, bool& Overflow);

// Double integral over the channel [El, Eh] and the emission interval
// [E1, E2] (E1 < E2) of rho(E') aGauss(E; E', slow(E'), sup(E')), with
// slow(E') = kl E' + dl, sup(E') = ku E' + du and rho(E') = A E' + t, by the
// 5 x 5 product Gauss-Legendre table over sub-intervals no wider than the
// narrower width at the middle (at most MaxKernelIntervals of them).
double IntegrateKernel(double El, double Eh, double E1, double E2, double kl, double dl, double ku,
                       double du, double A, double t);
