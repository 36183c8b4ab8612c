#pragma once
// Gamma, normal and Lorentz distributions, their integrals over intervals and
// their first moments. The densities have the integrand form f(x, p1, p2);
// the integrals are adaptive with relative accuracy 1e-5. Where the width
// parameter is unusable the distribution is a point mass at its first argument.

// Gamma density of the given mean and variance; 0 unless x, mean and variance are positive.
double GammaDistribution(double x, double Mean, double Variance);
double xGammaDistribution(double x, double Mean, double Variance);
// Probability of [x1, x2]; x2 >= 1e10 counts as infinity.
double GammaDistributionInt(double Mean, double Variance, double x1, double x2);
// Integral of x * density over [x1, x2]; x2 >= 1e10 counts as infinity.
double xGammaDistributionInt(double Mean, double Variance, double x1, double x2);

// Probability of [x1, x2] under the normal distribution.
double GaussDistributionInt(double Mean, double Sigma, double x1, double x2);

// Lorentz density of the given full width at half maximum; 0 for FWHM <= 0.
double LorentzDistribution(double x, double x0, double FWHM);
// Probability of [x1, x2]; 0 for a negative FWHM.
double LorentzDistributionInt(double x0, double FWHM, double x1, double x2);
// Lorentz-distributed deviation x around 0 weighted by the cosine of the total angle x + Angle.
double LorentzCosDistribution(double x, double Angle, double FWHM);
double xLorentzCosDistribution(double x, double Angle, double FWHM);
double LorentzCosDistributionInt(double Angle, double FWHM, double x1, double x2);
double xLorentzCosDistributionInt(double Angle, double FWHM, double x1, double x2);
