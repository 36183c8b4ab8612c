/*
 * Translates between the two stored widths of the beam spread, slow and sup, and the numbers the
 * dialog shows. Reading goes through FWHM and HWHM values; the commits check an entry, turn its
 * half width into a stored width with Sigma and return the text of a failed check.
 */
#include "gui/dialogs/EnergySpread.h"

#include "core/IonState.h"
#include "core/SimMath.h"
#include "simulation/ValidateSetup.h"

namespace zorvik::gui {

namespace {

using V = TValidateSetup;

// WarningItem is shared by the checks, so its text is copied at once, before another validator
// call can replace it.
std::string Failed(bool Valid) { return Valid ? std::string() : TValidate::WarningItem.Details; }

}  // namespace

int SpreadShapeOf(const TaGauss& Spread) {
  return IsGaussian(Spread.slow, Spread.sup) ? SpreadShape_Gaussian : SpreadShape_Asymmetric;
}

TSpreadView SpreadViewOf(const TaGauss& Spread, int Shape) {
  TSpreadView v;
  if (Shape == SpreadShape_Gaussian) {
    v.LowCaption = "Energy spread of incident beam [keV FWHM]";
    v.LowHint = "Energy spread of the incident beam, full width at half maximum (keV FWHM)";
    v.Low = Spread.FWHM();
    return v;
  }
  v.LowCaption = "Energy spread to low energy [keV HWHM]";
  v.LowHint =
      "Energy spread of the incident beam towards the low energy side, half width at half "
      "maximum (keV HWHM)";
  v.Low = Spread.HWHMlow();
  v.UpVisible = true;
  v.UpCaption = "Energy spread to high energy [keV HWHM]";
  v.UpHint =
      "Energy spread of the incident beam towards the high energy side, half width at half "
      "maximum (keV HWHM)";
  v.Up = Spread.HWHMup();
  return v;
}

void ChooseSpreadShape(TaGauss& Spread, int Shape) {
  if (Shape != SpreadShape_Gaussian) return;
  // Widths 4 and 6 both become 5: the sum, and with it the full width, is kept.
  const double mean = (Spread.slow + Spread.sup) / 2;
  Spread.slow = mean;
  Spread.sup = mean;
}

std::string CommitSpreadLow(TaGauss& Spread, int Shape, double Value) {
  if (Shape == SpreadShape_Gaussian) {
    const std::string message = Failed(V::IsValidBeamSpread(Value));
    // An entry of 20 keV FWHM is halved to 10 keV, the half width for both sides.
    const double sigma = Sigma(V::GetValidBeamSpread(Value) / 2);
    Spread.slow = sigma;
    Spread.sup = sigma;
    return message;
  }
  const std::string message = Failed(V::IsValidBeamSpreadLow(Value));
  Spread.slow = Sigma(V::GetValidBeamSpreadLow(Value));
  return message;
}

std::string CommitSpreadUp(TaGauss& Spread, double Value) {
  const std::string message = Failed(V::IsValidBeamSpreadUp(Value));
  Spread.sup = Sigma(V::GetValidBeamSpreadUp(Value));
  return message;
}

}  // namespace zorvik::gui
