#pragma once
// The energy-spread dialog ("Energy Spread") without a widget: the shape of
// the incident beam's energy distribution, Gaussian or asymmetric Gaussian,
// its widths as shown (keV FWHM, or keV HWHM to either side) and the
// edits of them.

#include <string>

#include "core/StoppingModels.h"

class TaGauss;

namespace zorvik::gui {

enum TSpreadShape : int { SpreadShape_Gaussian = 0, SpreadShape_Asymmetric = 1 };

// Gaussian when the two widths differ by at most 0.1 % of their sum.
int SpreadShapeOf(const TaGauss& Spread);
// The shape can be chosen only with asymmetric Gaussian straggling.
inline bool SpreadShapeEnabled(TStragglingShape StragglingShape) {
  return StragglingShape == TStragglingShape::AsymmetricGaussian;
}

// What the two width rows show for a shape.
struct TSpreadView {
  std::string LowCaption, LowHint;
  bool UpVisible = false;
  std::string UpCaption, UpHint;
  double Low = 0;  // keV FWHM (Gaussian) or keV HWHM to the low side
  double Up = 0;   // keV HWHM to the high side
};
TSpreadView SpreadViewOf(const TaGauss& Spread, int Shape);

// Choosing "Gaussian" makes the spread symmetric with the same FWHM;
// "Asymmetric Gaussian" changes no number.
void ChooseSpreadShape(TaGauss& Spread, int Shape);
// Leaving the first width: a FWHM (Gaussian) or the low half width. The
// check's details when it failed (its replacement is stored), else empty.
std::string CommitSpreadLow(TaGauss& Spread, int Shape, double Value);
// Leaving the high half width.
std::string CommitSpreadUp(TaGauss& Spread, double Value);

}  // namespace zorvik::gui
