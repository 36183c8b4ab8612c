#pragma once
// The kind of data of a cross-section data set. Each value is the number that
// the cross-section list file stores; its reader converts with
// ModeFromNumber.

#include <cstdint>

#include "core/Modes.h"

// Rutherford kinds are computed, the others tabulated. Unknown stands for a
// list file that names a kind the program does not know; the validation
// refuses it.
enum class TCrSecKind : std::int8_t {
  Unknown = -1,
  RBS = 0,               // Rutherford backscattering
  ERD = 1,               // Rutherford elastic recoils
  EBS = 2,               // tabulated (non-Rutherford) elastic backscattering
  ERDNonRutherford = 3,  // tabulated (non-Rutherford) elastic recoils
  NRA = 4,               // nuclear reaction
  RBS2 = 5,              // Rutherford backscattering, second kinematic solution
  PIXE = 6,
  PIGE = 7  // particle-induced gamma emission
};

namespace modes_detail {
template <>
struct TRange<TCrSecKind> {
  static constexpr int First = -1, Last = 7;
};
}  // namespace modes_detail
