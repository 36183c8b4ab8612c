/*
 * Finds the elements whose signal energy, E0 times a kinematic factor, lies nearest to a given
 * energy. NearestZ scans the element table for one mode; ClosestIsotopes runs it for both, keeps
 * the nearer result and widens it to the neighbours or their isotopes. ClosestIsotopesOfSetup
 * takes the arguments from the globals and returns only the filled part of the fixed array.
 */
#include "gui/main/NearestElements.h"

#include <algorithm>
#include <cmath>

#include "physics/nuclear/Element.h"
#include "physics/nuclear/Isotope.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"

namespace zorvik::gui {

namespace {

double KFactor(double M2, double M1, double Theta, int Mode) {
  const TIsotope iso(0, M2);
  return Mode == 1 ? iso.K_Recoil(M1, Theta) : iso.K_Projectile1(M1, Theta);
}

}  // namespace

void NearestZ(double E, double Theta, double E0, double M1, int Mode, int& Z, double& EZ) {
  Z = -1;
  EZ = 0;
  if ((Mode != 0 && Mode != 1) || !ListOfElements) return;
  // An element must come closer than this limit. With E 1000, E0 2000 and factors 0.4 and 0.55 the
  // distances are 200 and 100, so the second element wins and EZ is 1100.
  double best = std::max(E, E0);
  double kBest = 0;
  bool usable = false;
  for (int k = 1; k <= ListOfElements->NumberOfElements - 1; ++k) {
    const double K = KFactor(ListOfElements->ElementM(k), M1, Theta, Mode);
    // A factor of 0 still gives the distance E, which can pass the starting limit, so the search
    // also needs at least one factor above 1e-6.
    if (K > 1e-6) usable = true;
    const double d = std::abs(E - K * E0);
    if (d < best) {
      best = d;
      Z = k;
      kBest = K;
    }
  }
  if (!usable || Z < 0) {
    Z = -1;
    return;
  }
  EZ = kBest * E0;
}

void ClosestIsotopes(double E, double Theta, double E0, double M1, double FWHM,
                     TClosestIsotopes& List, int& Count) {
  Count = 0;
  if (!ListOfElements) return;
  int Zr = -1, Zd = -1;
  double Er = 0, Ed = 0;
  NearestZ(E, Theta, E0, M1, 0, Zr, Er);
  NearestZ(E, Theta, E0, M1, 1, Zd, Ed);
  const bool backscattering = std::abs(Er - E) <= std::abs(Ed - E);
  const int mode = backscattering ? 0 : 1;
  const int Z0 = backscattering ? Zr : Zd;
  const int last = ListOfElements->NumberOfElements - 1;
  if (Z0 < 0 || Z0 > last) return;
  std::string prefix = backscattering ? "RBS\r" : "ERD\r";
  // The kind of signal is named only when both searches found an element.
  if (Zr < 0 || Zd < 0) prefix.clear();

  auto append = [&](std::string Name, double EnergyOfSignal) {
    if (Count >= kMaxClosestIsotopes) return;
    List[static_cast<std::size_t>(Count++)] = {std::move(Name), EnergyOfSignal};
  };
  for (int Z = Z0 - 1; Z <= Z0 + 1; ++Z) {
    const TElement* el = ListOfElements->Entry(Z);
    if (Z < 1 || Z > last || !el) continue;
    double spread = 0;
    if (el->NumIsotopes > 0) {
      const double mFirst = el->Isotope[1]->M();
      const double mLast = el->Isotope[el->NumIsotopes]->M();
      // Factors of 0.56 and 0.55 at E0 2000 give a spread of 20 keV: an FWHM of 15 lists the
      // isotopes, one of 25 the element as a whole.
      spread = std::abs(KFactor(mLast, M1, Theta, 0) - KFactor(mFirst, M1, Theta, 0)) * E0;
    }
    if (FWHM <= spread) {
      for (int j = 1; j <= el->NumIsotopes; ++j) {
        const TIsotope& iso = *el->Isotope[j];
        if (!(iso.c > 0)) continue;
        append(prefix + ListOfElements->IsotopeDisplayName(Z, j, true),
               KFactor(iso.M(), M1, Theta, mode) * E0);
      }
    } else {
      const double K = mode == 1 ? el->K_Recoil(M1, Theta) : el->K_Projectile(M1, Theta);
      append(prefix + el->Name, K * E0);
    }
  }
}

std::vector<TClosestIsotope> ClosestIsotopesOfSetup(double E, double FWHM) {
  std::vector<TClosestIsotope> result;
  if (!::Setup || !Projectile || !ListOfElements) return result;
  TClosestIsotopes list;
  int count = 0;
  ClosestIsotopes(E, ::Setup->Theta(), ::Setup->E0, Projectile->M, FWHM, list, count);
  result.assign(list.begin(), list.begin() + count);
  return result;
}

}  // namespace zorvik::gui
