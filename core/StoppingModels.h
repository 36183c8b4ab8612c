#pragma once
// The models of the stopping power and of the energy-loss straggling. Each
// value is the number that data files and the automation store; convert with
// ModeNumber and ModeFromNumber (core/Modes.h).

#include "core/Modes.h"

// Electronic stopping power: the program's own parametrisations, a table of
// user-defined x-y values, or tables of external codes. ICRU and MSTAR have
// their numbers but no calculation; the validation refuses them.
enum class TElectronicStoppingModel : int {
  AndersenZiegler = 0,
  ZieglerBiersack = 1,
  KKKNS = 2,
  XY = 3,
  SRIM = 4,
  ICRU = 5,
  MSTAR = 6,
  DPASS = 7
};

// The models whose stopping is interpolated in a table of energies.
constexpr bool IsTabulated(TElectronicStoppingModel Model) {
  using M = TElectronicStoppingModel;
  return Model == M::ZieglerBiersack || Model == M::KKKNS || Model == M::XY || Model == M::SRIM ||
         Model == M::DPASS;
}

// Nuclear stopping power: none, or the universal one added to the electronic.
enum class TNuclearStoppingModel : int { None = 0, Universal = 1 };

// Shape of the energy distributions: a Gaussian, or an asymmetric Gaussian
// with its own widths below and above the mean.
enum class TStragglingShape : int { Gaussian = 0, AsymmetricGaussian = 1 };

// Electronic energy-loss straggling: none, Bohr's, Chu's, or Chu's with
// Yang's effective-charge and correlation terms.
enum class TElectronicStragglingModel : int { None = 0, Bohr = 1, Chu = 2, Yang = 3 };

namespace modes_detail {
template <>
struct TRange<TElectronicStoppingModel> {
  static constexpr int First = 0, Last = 7;
};
template <>
struct TRange<TNuclearStoppingModel> {
  static constexpr int First = 0, Last = 1;
};
template <>
struct TRange<TStragglingShape> {
  static constexpr int First = 0, Last = 1;
};
template <>
struct TRange<TElectronicStragglingModel> {
  static constexpr int First = 0, Last = 3;
};
}  // namespace modes_detail
