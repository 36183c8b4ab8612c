#pragma once
// Floating point runs without traps: the routines guard what can fail, and a
// command tests after its computation whether an invalid operation, a
// division by zero or an overflow happened, and whether its results are
// finite, before it reports a computation problem. Underflow and inexact
// results pass silently.

#include <cfenv>
#include <span>

// The exception flags that make a computation fail.
inline constexpr int FloatingPointErrors = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

void ClearFloatingPointErrors();
// True when one of FloatingPointErrors has been raised since the last clear.
bool FloatingPointErrorRaised();
bool AllFinite(std::span<const double> values);

// One computation of a command: clears the error flags on entry; on exit it
// sets again the flags that were raised before it, so that an enclosing check
// still sees them.
class TFloatingPointCheck {
 public:
  TFloatingPointCheck();
  ~TFloatingPointCheck();
  TFloatingPointCheck(const TFloatingPointCheck&) = delete;
  TFloatingPointCheck& operator=(const TFloatingPointCheck&) = delete;

  // An error flag raised since construction.
  bool Failed() const;
  // The same, or a result that is not finite.
  bool Failed(double result) const;
  bool Failed(std::span<const double> results) const;

 private:
  int raisedBefore_;
  std::fexcept_t savedFlags_;
};
