/*
 * Applies the matrix cos*I + (1 - cos)*u*u^T + sin*[u]x to v, written out entry by entry; u must
 * have unit length for the result to be a pure rotation.
 */
#include "core/Vector.h"

#include <cmath>

TVector3 Rotate(TVector3 v, TVector3 u, double theta) {
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  const double k = 1 - c;
  return {
      (c + u.x * u.x * k) * v.x + (u.x * u.y * k - u.z * s) * v.y + (u.x * u.z * k + u.y * s) * v.z,
      (u.y * u.x * k + u.z * s) * v.x + (c + u.y * u.y * k) * v.y + (u.y * u.z * k - u.x * s) * v.z,
      (u.z * u.x * k - u.y * s) * v.x + (u.z * u.y * k + u.x * s) * v.y +
          (c + u.z * u.z * k) * v.z};
}
