#pragma once
// Logarithm of the gamma function and the regularised incomplete gamma
// functions (goodness of fit from chi-square).

#include <optional>

// ln Gamma(x) for x > 0 by the six-term Lanczos series; full accuracy for x >= 1.
double gammln(double x);
// Lower incomplete gamma P(a, x) by its series (0 for x <= 0); gln = ln Gamma(a).
// False when the series did not converge (gamser then holds the partial sum).
bool gser(double a, double x, double& gamser, double& gln);
// Upper incomplete gamma Q(a, x) by its continued fraction; gln = ln Gamma(a).
// False when the fraction did not converge.
bool gcf(double a, double x, double& gammcf, double& gln);
// Q(a, x) = 1 - P(a, x): the series below x = a + 1, the continued fraction
// above, each to full double accuracy. Empty for invalid arguments (a <= 0 or
// x < 0) and when neither converges.
std::optional<double> gammq(double a, double x);
