#include "engines/reaction/core/AngleConversion.h"

#include <cmath>

#include "engines/reaction/core/NumericUtils.h"

namespace reaction {

namespace {
// Angle in degrees, 0..180, of the cosine c and sine s >= 0: the arc tangent of s / c,
// in the second quadrant for a negative cosine (also at s = 0, where the arc tangent
// is -0 and 180 degrees is meant).
double Degrees(double c, double s) {
  if (c == 0.0) return 90.0;
  double a = std::atan(s / c) * RADDEG();
  return c < 0.0 ? a + 180.0 : a;
}
}  // namespace

void ANGCM(int itype, int iunit, int n, double gamma, const double* x, double* thcm, double* thlab,
           double* fac) {
  const bool lab = itype == 2;
  const bool degrees = iunit == 2;
  for (int i = 0; i < n; ++i) {
    double c = degrees ? std::cos(x[i] / RADDEG()) : x[i];
    double ccm = c;
    if (lab) {
      // Beyond the largest laboratory angle of gamma > 1 there is no c.m. angle; the
      // c.m. angle of that largest angle, cos = -1 / gamma, stands for it.
      double s2 = 1.0 - c * c;
      double root = 1.0 - gamma * gamma * s2;
      ccm = root >= 0.0 ? -gamma * s2 + c * std::sqrt(root) : -1.0 / gamma;
    }
    double scm = std::sqrt(std::fmax(0.0, 1.0 - ccm * ccm));
    thcm[i] = Degrees(ccm, scm);
    if (lab && degrees) {
      thlab[i] = x[i];
    } else if (lab) {
      thlab[i] = Degrees(c, std::sqrt(std::fmax(0.0, 1.0 - c * c)));
    } else {
      double den = ccm + gamma;
      thlab[i] = den == 0.0 ? 90.0 : Degrees(den, scm);
    }
    fac[i] = std::pow(1.0 + 2.0 * gamma * ccm + gamma * gamma, 1.5) / std::fabs(1.0 + gamma * ccm);
  }
}

}  // namespace reaction
