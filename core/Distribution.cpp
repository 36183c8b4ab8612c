/*
 * Evaluates gamma, normal and Lorentz densities and integrates them numerically over an interval.
 * The integrals pass a density as a callback to Integrate1DPar2, with its two parameters in the
 * order the density takes them. A zero width is handled before integration, because a point mass
 * has no density to sample.
 */
#include "core/Distribution.h"

#include <cmath>

#include "core/Gamma.h"
#include "core/SimMath.h"

namespace {

constexpr double Accuracy = 1e-5;
constexpr double Infinite = 1e10;  // upper limits from here on mean infinity

bool Within(double x1, double v, double x2) { return x1 <= v && v <= x2; }

}  // namespace

double GammaDistribution(double x, double Mean, double Variance) {
  if (!(x > 0 && Mean > 0 && Variance > 0)) return 0.0;
  const double beta = Mean / Variance;  // rate
  const double alpha = beta * Mean;     // shape
  // Summing logarithms keeps large shapes from overflowing in the power and gamma factors. Mean 10
  // and variance 4 give rate 2.5 and shape 25.
  const double l = alpha * std::log(beta) - gammln(alpha) + (alpha - 1) * std::log(x) - beta * x;
  return l < 700 ? std::exp(l) : 1.014232054735e304;  // e^700
}

double xGammaDistribution(double x, double Mean, double Variance) {
  return x * GammaDistribution(x, Mean, Variance);
}

double GammaDistributionInt(double Mean, double Variance, double x1, double x2) {
  if (!(Variance > 0)) return Within(x1, Mean, x2) ? 1.0 : 0.0;
  if (x2 < Infinite) return Integrate1DPar2(x1, x2, Mean, Variance, Accuracy, GammaDistribution);
  // The density integrates to 1 over the positive axis, so the upper tail is found from the finite
  // part below x1.
  return 1 - Integrate1DPar2(0, x1, Mean, Variance, Accuracy, GammaDistribution);
}

double xGammaDistributionInt(double Mean, double Variance, double x1, double x2) {
  if (!(Variance > 0)) return Within(x1, Mean, x2) ? Mean : 0.0;
  if (x2 < Infinite) return Integrate1DPar2(x1, x2, Mean, Variance, Accuracy, xGammaDistribution);
  // Same complement, taken from the full first moment, which is Mean.
  return Mean - Integrate1DPar2(0, x1, Mean, Variance, Accuracy, xGammaDistribution);
}

double GaussDistributionInt(double Mean, double Sigma, double x1, double x2) {
  // The negated test also sends a NaN width into the point-mass branch.
  if (!(Sigma > 0)) return Within(x1, Mean, x2) ? 1.0 : 0.0;
  return Integrate1DPar2(x1, x2, Mean, Sigma, Accuracy, Gauss);
}

double LorentzDistribution(double x, double x0, double FWHM) {
  if (!(FWHM > 0)) return 0.0;
  const double d = x - x0;
  // At x0 this is 2 / (pi FWHM); at a distance of FWHM / 2 the bracket doubles and the density
  // halves.
  return FWHM / ((d * d + FWHM * FWHM * 0.25) * 6.283185307179586);
}

double LorentzDistributionInt(double x0, double FWHM, double x1, double x2) {
  if (FWHM == 0) return Within(x1, x0, x2) ? 1.0 : 0.0;
  return Integrate1DPar2(x1, x2, x0, FWHM, Accuracy, LorentzDistribution);
}

double LorentzCosDistribution(double x, double Angle, double FWHM) {
  return std::cos(x + Angle) * LorentzDistribution(x, 0, FWHM);
}

double xLorentzCosDistribution(double x, double Angle, double FWHM) {
  return x * LorentzCosDistribution(x, Angle, FWHM);
}

double LorentzCosDistributionInt(double Angle, double FWHM, double x1, double x2) {
  if (FWHM == 0) return Within(x1, Angle, x2) ? 1.0 : 0.0;
  return Integrate1DPar2(x1, x2, Angle, FWHM, Accuracy, LorentzCosDistribution);
}

double xLorentzCosDistributionInt(double Angle, double FWHM, double x1, double x2) {
  if (FWHM == 0) return Within(x1, Angle, x2) ? Angle : 0.0;
  return Integrate1DPar2(x1, x2, Angle, FWHM, Accuracy, xLorentzCosDistribution);
}
