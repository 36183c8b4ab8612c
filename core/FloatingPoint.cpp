/*
 * Clears and tests the sticky floating-point exception flags and brackets one computation with
 * them: the check object saves the raised flags, clears them, and puts the saved ones back when it
 * is destroyed.
 */
#include "core/FloatingPoint.h"

#include <algorithm>
#include <cmath>

void ClearFloatingPointErrors() { std::feclearexcept(FloatingPointErrors); }

bool FloatingPointErrorRaised() { return std::fetestexcept(FloatingPointErrors) != 0; }

bool AllFinite(std::span<const double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

TFloatingPointCheck::TFloatingPointCheck()
    : raisedBefore_(std::fetestexcept(FloatingPointErrors)), savedFlags_() {
  std::fegetexceptflag(&savedFlags_, FloatingPointErrors);
  ClearFloatingPointErrors();
}

TFloatingPointCheck::~TFloatingPointCheck() {
  // Sets flags and clears none: those raised during the check stay up, so an enclosing check sees
  // them too.
  if (raisedBefore_ != 0) std::fesetexceptflag(&savedFlags_, raisedBefore_);
}

bool TFloatingPointCheck::Failed() const { return FloatingPointErrorRaised(); }

bool TFloatingPointCheck::Failed(double result) const { return Failed() || !std::isfinite(result); }

bool TFloatingPointCheck::Failed(std::span<const double> results) const {
  return Failed() || !AllFinite(results);
}
