#pragma once
// Gauss-Legendre rules on [-1, 1], stored once for the whole program.
// A rule over [a, b] uses the mid-point c = (a + b)/2 and the half-width
// h = (b - a)/2: integral ~ h * sum w[j] * (f(c + h*x[j]) + f(c - h*x[j])).
// The node and weight values are the program's own (ten decimals), not the
// rounded exact ones; results depend on them.

#include <array>

// 10-point rule: five node pairs +-x[j] with weights w[j].
inline constexpr std::array<double, 5> GaussLegendre10X = {0.1488743389, 0.4333953941, 0.6794095682,
                                                           0.8650633666, 0.9739065285};
inline constexpr std::array<double, 5> GaussLegendre10W = {0.2955242247, 0.2692667193, 0.2190863625,
                                                           0.1494513491, 0.0666713443};

// 5-point rule: the centre node 0 with weight GaussLegendre5W0 and two node
// pairs +-x[j] with weights w[j] (eight and ten decimals as stored).
inline constexpr double GaussLegendre5W0 = 0.5688888889;
inline constexpr std::array<double, 2> GaussLegendre5X = {0.53846931, 0.90617985};
inline constexpr std::array<double, 2> GaussLegendre5W = {0.47862867, 0.23692689};
