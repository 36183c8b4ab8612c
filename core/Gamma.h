#pragma once
// Logarithm of the gamma function and the regularised incomplete gamma
// functions (goodness of fit from chi-square).

#include <optional>

// ln Gamma(x) for x > 0 by the six-term Lanczos series; full accuracy for x >= 1.
double gammln(double x);
// Lower incomplete gamma P(a, x) by its series (0 for x <= 0); gln = ln Gamma(a).
void gser(double a, double x, double& gamser, double& gln);
// Upper incomplete gamma Q(a, x) by its continued fraction; gln = ln Gamma(a).
void gcf(double a, double x, double& gammcf, double& gln);
// Q(a, x) = 1 - P(a, x): the series below x = a + 1, the continued fraction
// above. Empty for invalid arguments (a <= 0 or x < 0).
std::optional<double> gammq(double a, double x);
