#pragma once

// Log-factorial table, Clebsch-Gordan and Racah coefficients of real (whole or
// half-integer) arguments in single precision, the angle grid with its Legendre tables
// and the partial-wave print limits.

#include <array>

namespace rmatrix {

// FL[i] = ln((i-1)!), i = 1..101 (FL[0] unused).
struct FactorialTable {
  static constexpr int kSize = 101;
  std::array<float, kSize + 1> FL{};
};
void FACTAB(FactorialTable& table);

// <j1 m1 j2 m2 | j3 m3>; 0 when a selection rule fails or a factorial lies beyond the
// table.
float CLEBSH(const FactorialTable& t, float j1, float j2, float j3, float m1, float m2, float m3);
// Racah coefficient W(a b c d; e f); 0 when a triad breaks the triangle rule or a
// factorial lies beyond the table.
float RACAHC(const FactorialTable& t, float a, float b, float c, float d, float e, float f);

// Angle grid: mode 2 gives 101 cosines 1 - (i-1)*0.02, any other mode the 73 angles of
// the angle table (degrees, entries 1..73). P[i][n] = P_n(x_i), P1[i][n] = P_n^1(x_i)
// for n = 0..60, i = 1..n.
struct AngleGrid {
  static constexpr int kPoints = 101;
  static constexpr int kAngles = 73;
  static constexpr int kOrders = 61;
  std::array<float, kAngles + 1> angleTable{};  // degrees, 1-based
  int n = 0;
  std::array<float, kPoints + 1> x{};  // cos(theta_i), 1-based
  std::array<std::array<float, kOrders>, kPoints + 1> P{};
  std::array<std::array<float, kOrders>, kPoints + 1> P1{};
};
void ANGLEG(AngleGrid& grid, int mode, int& n);

// Partial-wave print limits: the energy index used for printing, the highest partial
// wave and the first block of partial waves.
struct PrintLimits {
  int energy = 1;
  int lmax = 22;
  int blockFirst = 1;
  int blockLast = 11;
};
// ecm[1..ne]: centre-of-mass energies of the run.
PrintLimits LMAXPW(int ne, const float* ecm);

}  // namespace rmatrix
