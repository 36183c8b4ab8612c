/*
 * Evaluates the regularised incomplete gamma functions: gammq checks its arguments, picks the
 * series or the continued fraction by comparing x with a + 1, and both scale their result with a
 * prefactor built from gammln. Failure to converge travels up as false and ends as an empty
 * optional.
 */
#include "core/Gamma.h"

#include <cmath>

namespace {

constexpr double Eps = 1e-13;

// Both the series and the continued fraction need of the order of sqrt(a)
// terms near x = a.
int MaxIterations(double a) { return 100 + static_cast<int>(20 * std::sqrt(std::fabs(a))); }

}  // namespace

double gammln(double x) {
  const double y = x - 1;
  double tmp = y + 5.5;
  tmp = (y + 0.5) * std::log(tmp) - tmp;
  const double ser = 1 + 76.18009173 / (y + 1) - 86.50532033 / (y + 2) + 24.01409822 / (y + 3) -
                     1.231739516 / (y + 4) + 0.00120858003 / (y + 5) - 5.36382e-6 / (y + 6);
  return tmp + std::log(2.50662827465 * ser);
}

bool gser(double a, double x, double& gamser, double& gln) {
  gln = gammln(a);
  if (x <= 0) {
    gamser = 0.0;
    return true;
  }
  double ap = a;
  double del = 1 / a;
  double sum = del;
  bool converged = false;
  for (int n = 1; n <= MaxIterations(a) && !converged; ++n) {
    ap += 1;
    // Each term is the last one times x/(a + n). For a = 1, x = 1 the terms 1, 1/2, 1/6, ... sum
    // to e - 1, and the factor exp(-1) turns that into 0.632.
    del *= x / ap;
    sum += del;
    converged = std::fabs(del) < std::fabs(sum) * Eps;
  }
  gamser = sum * std::exp(-x + a * std::log(x) - gln);
  return converged;
}

bool gcf(double a, double x, double& gammcf, double& gln) {
  gln = gammln(a);
  double gold = 0.0;
  double g = 0.0;
  double a0 = 1.0;
  double a1 = x;
  double b0 = 0.0;
  double b1 = 1.0;
  double fac = 1.0;
  bool converged = false;
  for (int n = 1; n <= MaxIterations(a) && !converged; ++n) {
    const double an = n;
    const double ana = an - a;
    a0 = (a1 + a0 * ana) * fac;
    b0 = (b1 + b0 * ana) * fac;
    const double anf = an * fac;
    a1 = x * a0 + anf * a1;
    b1 = x * b0 + anf * b1;
    if (a1 != 0) {
      // Rescaling by the denominator a1 keeps the recurrence from growing out of range. With a1
      // zero there is no ratio to form, so the old factor stays for the next step.
      fac = 1 / a1;
      g = b1 * fac;
      converged = std::fabs((g - gold) / g) < Eps;
      gold = g;
    }
  }
  gammcf = std::exp(-x + a * std::log(x) - gln) * g;
  return converged;
}

std::optional<double> gammq(double a, double x) {
  // Written as a negation so that NaN arguments are refused too.
  if (!(x >= 0 && a > 0)) return std::nullopt;
  double result;
  double gln;
  if (x < a + 1) {
    if (!gser(a, x, result, gln)) return std::nullopt;
    return 1 - result;
  }
  if (!gcf(a, x, result, gln)) return std::nullopt;
  return result;
}
