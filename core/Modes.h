#pragma once
// The modes of the calculation and of its physical models. Each value is the
// number that data files and the automation store; readers, writers and the
// automation convert with ModeNumber and ModeFromNumber, which refuses a
// number that names no mode.

#include <optional>
#include <type_traits>

// Pile-up of two pulses: the accurate model after the pulse shape, the fast
// one after the pile-up rejector's resolving time.
enum class TPileupModel : int { Accurate = 0, Fast = 1 };

// Angular width of multiple small-angle scattering. Unknown stands for a file
// that names a model the program does not know; a run refuses it.
enum class TMSModel : int { Unknown = -1, Szilagyi = 0, Amsel = 1 };

// Local tilt of a rough substrate: none, or a Lorentz or Gaussian
// distribution of the tilt angle.
enum class TSubstrateRoughness : int { None = 0, Lorentz = 1, Gaussian = 2 };

// The stored number of a mode.
template <typename TMode>
requires std::is_enum_v<TMode>
constexpr int ModeNumber(TMode Mode) { return static_cast<int>(Mode); }

namespace modes_detail {
template <typename TMode>
struct TRange;
template <>
struct TRange<TPileupModel> {
  static constexpr int First = 0, Last = 1;
};
template <>
struct TRange<TMSModel> {
  static constexpr int First = -1, Last = 1;
};
template <>
struct TRange<TSubstrateRoughness> {
  static constexpr int First = 0, Last = 2;
};
}  // namespace modes_detail

// The mode of a stored number; nothing for a number that names no mode.
template <typename TMode>
constexpr std::optional<TMode> ModeFromNumber(int Number) {
  using R = modes_detail::TRange<TMode>;
  if (Number < R::First || Number > R::Last) return std::nullopt;
  return static_cast<TMode>(Number);
}

// As above into Mode; false, leaving Mode, for a number that names no mode.
template <typename TMode>
constexpr bool ModeFromNumber(int Number, TMode& Mode) {
  const std::optional<TMode> m = ModeFromNumber<TMode>(Number);
  if (m) Mode = *m;
  return m.has_value();
}
