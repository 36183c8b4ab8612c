#pragma once
// The screening of the Rutherford cross-section and the two roughness
// settings of the calculation, as modes whose values are the numbers that
// data files and the automation store (see core/Modes.h).

#include "core/Modes.h"

// Electron screening of the Rutherford cross-section; Test gives 1 mb/sr for
// every Rutherford data set.
enum class TScreeningModel : int { None = 0, Andersen = 1, LEcuyer = 2, Universal = 3, Test = 4 };

// Azimuths of the tilts of a rough substrate: in the plane of incidence only
// (2D), or also azimuths 1 to 90 degrees (2.5D). Files may hold 3D, which the
// program does not compute: a run takes it as 2D and the checks warn.
enum class TSubstrateRoughnessDim : int { TwoD = 0, TwoAndHalfD = 1, ThreeD = 2 };

// Dual scattering on a rough target: in every sub-run of the roughness
// (accurate), or once as a background of the smooth target added to the
// spectrum of the rough runs without dual scattering (fast).
enum class TDualScatteringRoughness : int { Accurate = 0, Fast = 1 };

namespace modes_detail {
template <>
struct TRange<TScreeningModel> {
  static constexpr int First = 0, Last = 4;
};
template <>
struct TRange<TSubstrateRoughnessDim> {
  static constexpr int First = 0, Last = 2;
};
template <>
struct TRange<TDualScatteringRoughness> {
  static constexpr int First = 0, Last = 1;
};
}  // namespace modes_detail
