#pragma once
// Gauss rule of the half-normal weight exp(-t^2/2) on [0, inf):
//   Int[0, inf) g(t) exp(-t^2/2) dt ~ sum_k w[k] g(t[k]),
// exact for polynomials g of degree below 2 N. One side of an asymmetric
// Gaussian is such a half-normal distribution, so a smooth function averaged
// over it needs N evaluations per side and no exponential.

#include <array>

template <int Nodes>
struct THalfGaussRuleOf {
  static constexpr int N = Nodes;
  std::array<double, N> t{};  // nodes, ascending
  std::array<double, N> w{};  // weights; they sum to sqrt(pi/2)
};
using THalfGaussRule = THalfGaussRuleOf<6>;
// Three nodes: exact below degree 6, for averages over sides narrow against
// the scale on which the averaged function changes.
using TSmallHalfGaussRule = THalfGaussRuleOf<3>;

// The rules, computed once (orthogonal polynomials of the weight by the
// discretised Stieltjes procedure, nodes as their roots).
const THalfGaussRule& HalfGaussRule();
const TSmallHalfGaussRule& SmallHalfGaussRule();
