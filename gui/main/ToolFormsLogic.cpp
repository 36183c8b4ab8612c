/*
 * Turns typed numbers into channels, widths and counts, and an element into its density texts,
 * without state or widgets. Entries pass through RoundEntry, which settles NaN and overflow before
 * a limit is applied.
 */
#include "gui/main/ToolFormsLogic.h"

#include <algorithm>
#include <cmath>

#include "core/Constants.h"
#include "core/StringUtils.h"
#include "formats/idf/IDFQuantities.h"
#include "physics/nuclear/Element.h"

namespace zorvik::gui {

int RoundEntry(double Entry) {
  // Tested first, since std::clamp lets NaN through and its cast to int is undefined.
  if (std::isnan(Entry)) return 0;
  // The bounds lie inside a 32-bit int, so the cast cannot overflow.
  return static_cast<int>(std::nearbyint(std::clamp(Entry, -2.0e9, 2.0e9)));
}

int ChannelFromEntry(double Entry, int Lo, int Hi) { return std::clamp(RoundEntry(Entry), Lo, Hi); }

int StepChannel(int Channel, bool Up, int Lo, int Hi) {
  if (Up) return Channel < Hi ? Channel + 1 : Channel;
  return Channel > Lo ? Channel - 1 : Channel;
}

std::string StoppingWarning(bool WindowHasLayers, bool FoilHasLayers) {
  if (WindowHasLayers && FoilHasLayers) return "Warning: Stopping in window and foil is neglected!";
  if (WindowHasLayers) return "Warning: Stopping in window is neglected!";
  if (FoilHasLayers) return "Warning: Stopping in foil is neglected!";
  return "";
}

int SmoothWidthFromEntry(double Entry) {
  const int w = ChannelFromEntry(Entry, kMinSmoothWidth, kMaxSmoothWidth);
  // An entry of 8 gives 9.
  return w % 2 == 0 ? w + 1 : w;
}

// Steps of 2 keep an odd width odd: 8191 stays, as 8193 would pass the limit.
int StepSmoothWidth(int Width, bool Up) {
  if (Up) return Width <= kMaxSmoothWidth - 2 ? Width + 2 : Width;
  return Width >= kMinSmoothWidth + 2 ? Width - 2 : Width;
}

int NewChannelCount(double Entry, int Current) {
  const int n = RoundEntry(Entry);
  return n < 1 ? Current : n;
}

TDensityConversion DensityConversion(const TElement& Element) {
  TDensityConversion r;
  r.AtomicDensity = Element.ARho();
  // 1e15 atoms/cm2 over atoms/cm3 is cm, and 1e7 nm per cm makes 1e22: a density of 5e22 gives 0.2
  // nm.
  if (std::abs(r.AtomicDensity) > 1e-20) r.Thickness = 1e22 / r.AtomicDensity;
  if (r.AtomicDensity > 0) r.Mass = Element.M * 1e24 / kAvogadro;
  r.AtomicDensityText = FloatToStrX(3, r.AtomicDensity);
  r.ThicknessText = ConcatWords("=", FloatToStrX(4, r.Thickness), "nm");
  r.MassText = ConcatWords("=", FloatToStrX(3, r.Mass), "ng/cm\u00B2");
  return r;
}

}  // namespace zorvik::gui
