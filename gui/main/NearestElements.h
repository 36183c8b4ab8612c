#pragma once
// Which elements or isotopes give a signal near an energy: the element whose
// kinematic factor puts its signal closest to E, and the candidates around
// it (the element and its two neighbours in the table, split into isotopes
// where the detector resolves them). Energies in keV, angles in radians,
// masses in u.

#include <array>
#include <string>
#include <vector>

namespace zorvik::gui {

// One candidate: its display text (possibly after a prefix line) and the
// energy of its signal.
struct TClosestIsotope {
  std::string Name;
  double E = 0;  // keV
};

inline constexpr int kMaxClosestIsotopes = 30;
using TClosestIsotopes = std::array<TClosestIsotope, kMaxClosestIsotopes>;

// Mode 0: backscattered projectiles, 1: recoils. Z -1 and EZ 0 for another
// mode or when no element has a usable kinematic factor; of two elements
// at the same distance the lower Z wins.
void NearestZ(double E, double Theta, double E0, double M1, int Mode, int& Z, double& EZ);

// The candidates around the nearest element of backscattering or recoils,
// whichever lies closer (backscattering on a tie); at most 30.
void ClosestIsotopes(double E, double Theta, double E0, double M1, double FWHM,
                     TClosestIsotopes& List, int& Count);

// The candidates for the global setup and projectile, as the chart's
// nearest-elements markers take them; empty without setup, projectile or
// element table.
std::vector<TClosestIsotope> ClosestIsotopesOfSetup(double E, double FWHM);

}  // namespace zorvik::gui
