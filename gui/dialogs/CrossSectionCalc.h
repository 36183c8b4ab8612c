#pragma once
// The cross-section calculator without widgets: the screened Rutherford
// cross-sections of the scattered projectile (both kinematic solutions
// where two exist) and of the recoiling nucleus for every isotope of the
// target element, and the four single values that the automation's
// cross-section object asks for without a window.
//
// Energies in keV, angles in rad, masses in u, cross-sections in mb/sr. The
// cross-sections use the present Calc.ScreeningModel as the isotope's
// cross-section takes it (none without Calc).

#include <string>
#include <vector>

#include "gui/dialogs/CalculatorLogic.h"

namespace zorvik::gui {

// Projectile (Z1, M1) scattered at Theta by the nucleus (Z2, M2), first and
// second kinematic solution; 0 outside 0.001 .. 1e6 keV and where the
// solution does not exist.
double RBSRutherford(int Z1, double M1, int Z2, double M2, double E, double Theta);
double RBSRutherford2(int Z1, double M1, int Z2, double M2, double E, double Theta);
// The nucleus (Z2, M2) recoiling at Phi when hit by the projectile (Z1, M1);
// 0 beyond 90 degrees.
double ERDRutherford(int Z1, double M1, int Z2, double M2, double E, double Phi);
// The highest laboratory energy of the universal screening table for the pair.
double UniversalEMax(int Z1, double M1, int Z2, double M2);

class TCrossSecLogic : public TCalculatorLogic {
 public:
  TCrossSecLogic() : TCalculatorLogic(false) {}

  // Cross-sections of target isotope iso with 2 decimals: "Not possible"
  // where the kinematic factor gives no energy, "Infinite" below 0.01 degree
  // for scattering and above 90 degrees less a millionth for recoils.
  std::string ScatterLine(int iso) const override;
  std::string RecoilLine(int iso) const override;
};

}  // namespace zorvik::gui
