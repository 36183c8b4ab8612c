#pragma once
// What the spectrum tool windows decide without a widget: channels and
// widths from typed entries, the steps of their up-down buttons, the
// stopping warning of the nearest-elements window and the results of the
// density conversion.

#include <string>

class TElement;

namespace zorvik::gui {

// A number typed into an edit as a whole number, halves to even; far beyond
// the integers it saturates, no number gives 0.
int RoundEntry(double Entry);
// The rounded entry clamped into Lo..Hi.
int ChannelFromEntry(double Entry, int Lo, int Hi);
// One step of an up-down: +1 while below Hi, -1 while above Lo.
int StepChannel(int Channel, bool Up, int Lo, int Hi);

// "Warning: Stopping in ... is neglected!" for layers in the beam window,
// the absorber foil or both; empty without layers.
std::string StoppingWarning(bool WindowHasLayers, bool FoilHasLayers);

inline constexpr int kMinSmoothWidth = 3;
inline constexpr int kMaxSmoothWidth = 8192;
// The smoothing width of an entry: rounded, clamped into 3..8192 and made
// odd by adding 1 to an even value.
int SmoothWidthFromEntry(double Entry);
// One step of the width's up-down: +2 while the width stays <= 8192,
// -2 while it stays >= 3.
int StepSmoothWidth(int Width, bool Up);

// The new channel count of an entry; the current count for entries below 1.
int NewChannelCount(double Entry, int Current);

// Areal density of 1e15 atoms/cm2 of an element as atoms per cm3 (n), a
// thickness in nm and a mass in ng/cm2, with the texts of the density
// window.
struct TDensityConversion {
  double AtomicDensity = 0;  // at/cm3
  double Thickness = 0;      // nm
  double Mass = 0;           // ng/cm2
  std::string AtomicDensityText, ThicknessText, MassText;
};
TDensityConversion DensityConversion(const TElement& Element);

}  // namespace zorvik::gui
