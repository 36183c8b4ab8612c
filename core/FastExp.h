#pragma once
// Asymmetric-Gaussian density with an inline fast exponential: it is
// evaluated at every integration point of the simulation.

#include <bit>
#include <cmath>
#include <cstdint>

#include "core/Constants.h"

// e^z = er * p2n for -707 <= z <= 709: z = n ln2 + r with n = round(z / ln2),
// e^r from a rational approximation, 2^n built from its biased exponent.
inline void FastExpSplit(double z, double& er, double& p2n) {
  const double t = z * 1.4426950408889634 + 0.5;  // log2(e)
  auto n = static_cast<std::int64_t>(t);
  if (t < 0) --n;
  const double r = z - static_cast<double>(n) * kLn2;
  const double s2 = r * r;
  const double p = r * ((1.2617719307481058e-4 * s2 + 0.030299440770744195) * s2 + 1);
  const double q =
      ((3.0019850513866446e-6 * s2 + 0.002524483403496841) * s2 + 0.22726554820815503) * s2 + 2;
  er = 1 + 2 * p / (q - p);
  p2n = std::bit_cast<double>(static_cast<std::uint64_t>(n + 1023) << 52);
}

// e^z, relative error below 1e-12; 0 below -707 (and for NaN).
inline double FastExp(double z) {
  if (!(z >= -707)) return 0.0;
  if (z > 709) return std::exp(z);
  double er;
  double p2n;
  FastExpSplit(z, er, p2n);
  return er * p2n;
}

// Asymmetric-Gaussian density with maximum at E0, width slow below and sup
// above it, normalised to 1: 2/(slow+sup) / sqrt(2 pi) * exp(-(x-E0)^2/(2 s^2)).
// 0 where the exponent is below -707. A side of width 0 holds no density; at
// E0 itself the two halves join at 2/(slow+sup) / sqrt(2 pi).
inline double aGauss(double x, double E0, double slow, double sup) {
  const double s = x <= E0 ? slow : sup;
  if (!(s > 0)) return (x == E0 && slow + sup > 0) ? 2 / (slow + sup) * kInvSqrt2Pi : 0.0;
  const double g = 1 / s;
  const double u = (x - E0) * g;
  const double z = -0.5 * (u * u);
  if (!(z >= -707)) return 0.0;
  double er;
  double p2n;
  FastExpSplit(z, er, p2n);
  return er * (g * (p2n * kInvSqrt2Pi)) * (2 * s / (slow + sup));
}
