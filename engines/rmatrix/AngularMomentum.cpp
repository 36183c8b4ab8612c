/*
 * Computes Clebsch-Gordan and Racah coefficients from a table of log factorials, tabulates
 * Legendre functions over a set of angles and picks print limits. FACTAB must fill the table
 * before either coefficient is asked for, because a zeroed table raises no error and just gives
 * wrong numbers. Both coefficient routines turn spins into doubled integers, test the selection
 * rules, add logarithms for the first term of an alternating sum and fold the remaining terms in
 * as ratios. The angle grid and the print limits use neither the table nor the coefficients.
 */
#include "engines/rmatrix/AngularMomentum.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace rmatrix {

namespace {

// Twice a spin (rounded up by 0.001) and twice a projection (rounded away from 0).
int DoubledSpin(float j) { return static_cast<int>(2.0f * j + 0.001f); }
// The cast truncates toward zero, so the offset takes the sign of m: -0.5 becomes -1.001 and then
// -1, while a slightly short -0.9999 without the offset would become 0.
int DoubledProjection(float m) { return static_cast<int>(2.0f * m + std::copysign(0.001f, m)); }

bool EvenNonNegative(int v) { return v >= 0 && v % 2 == 0; }

// Triangle rule of doubled momenta with an even sum.
bool Triad(int a, int b, int c) {
  return EvenNonNegative(a + b - c) && EvenNonNegative(a - b + c) && EvenNonNegative(b + c - a);
}

// ln(n!) from the table; n must lie in 0..kSize-1.
float LnFact(const FactorialTable& t, int n) { return t.FL[static_cast<std::size_t>(n + 1)]; }

// ln of the triangle coefficient (a+b-c)!(a-b+c)!(-a+b+c)!/(a+b+c+1)! of doubled
// momenta with even sums.
float LnDelta(const FactorialTable& t, int a, int b, int c) {
  return LnFact(t, (a + b - c) / 2) + LnFact(t, (a - b + c) / 2) + LnFact(t, (b + c - a) / 2) -
         LnFact(t, (a + b + c) / 2 + 1);
}

}  // namespace

void FACTAB(FactorialTable& table) {
  table.FL[1] = 0.0f;
  table.FL[2] = 0.0f;
  // Each entry adds one logarithm to the one before: FL[3] = ln 2 and FL[4] = ln 2 + ln 3 = ln 6.
  for (int i = 3; i <= FactorialTable::kSize; ++i)
    table.FL[static_cast<std::size_t>(i)] =
        table.FL[static_cast<std::size_t>(i - 1)] + std::log(static_cast<float>(i - 1));
}

float CLEBSH(const FactorialTable& t, float j1, float j2, float j3, float m1, float m2, float m3) {
  const int J1 = DoubledSpin(j1), J2 = DoubledSpin(j2), J3 = DoubledSpin(j3);
  const int M1 = DoubledProjection(m1), M2 = DoubledProjection(m2), M3 = DoubledProjection(m3);
  if (M1 + M2 != M3) return 0.0f;
  // The largest factorial needed is (j1 + j2 + j3 + 1)!, which LnFact reads at index j1 + j2 + j3
  // + 2. The triangle and projection tests below keep the other arguments under it.
  if ((J1 + J2 + J3) / 2 + 2 > FactorialTable::kSize) return 0.0f;
  for (int v : {J1 + J2 - J3, J2 + J3 - J1, J3 + J1 - J2, J1 + M1, J1 - M1, J2 + M2, J2 - M2,
                J3 + M3, J3 - M3})
    if (!EvenNonNegative(v)) return 0.0f;

  // Whole-number factorial arguments.
  const int a = (J1 + J2 - J3) / 2, b = (J1 - M1) / 2, c = (J2 + M2) / 2;
  const int d = (J3 - J2 + M1) / 2, e = (J3 - J1 - M2) / 2;
  const float ln2j3 = std::log(static_cast<float>(J3 + 1));
  const float lnDelta = LnDelta(t, J1, J2, J3);

  if (M3 == 0 && M1 == 0) {
    // <j1 0 j2 0 | j3 0>: zero for an odd j1 + j2 + j3, else the closed form.
    const int g2 = (J1 + J2 + J3) / 2;
    if (g2 % 2 != 0) return 0.0f;
    const int g = g2 / 2, h1 = J1 / 2, h2 = J2 / 2, h3 = J3 / 2;
    // Worked case <1 0 1 0 | 2 0>: g = 2 and the triangle coefficient is 2! 2! / 5! = 1/30, so the
    // value is sqrt(5/30) * 2 = 0.816, positive because g - h3 = 0.
    const float ln = 0.5f * (ln2j3 + lnDelta) + LnFact(t, g) - LnFact(t, g - h1) -
                     LnFact(t, g - h2) - LnFact(t, g - h3);
    const float v = std::exp(ln);
    return (g - h3) % 2 == 0 ? v : -v;
  }

  // Racah's formula: sum over k of (-1)^k / [k!(a-k)!(b-k)!(c-k)!(d+k)!(e+k)!].
  const int kmin = std::max({0, -d, -e});
  const int kmax = std::min({a, b, c});
  if (kmax < kmin) return 0.0f;
  const float lnPre =
      0.5f * (ln2j3 + lnDelta + LnFact(t, (J1 + M1) / 2) + LnFact(t, (J1 - M1) / 2) +
              LnFact(t, (J2 + M2) / 2) + LnFact(t, (J2 - M2) / 2) + LnFact(t, (J3 + M3) / 2) +
              LnFact(t, (J3 - M3) / 2));
  const float lnFirst = LnFact(t, kmin) + LnFact(t, a - kmin) + LnFact(t, b - kmin) +
                        LnFact(t, c - kmin) + LnFact(t, d + kmin) + LnFact(t, e + kmin);
  // Nested from the highest term: S = 1 - t_k S with t_k = |term(k+1)/term(k)|.
  float s = 1.0f;
  for (int k = kmax - 1; k >= kmin; --k) {
    const float ratio =
        static_cast<float>(a - k) * static_cast<float>(b - k) * static_cast<float>(c - k) /
        (static_cast<float>(k + 1) * static_cast<float>(d + k + 1) * static_cast<float>(e + k + 1));
    s = 1.0f - ratio * s;
  }
  const float v = std::exp(lnPre - lnFirst) * s;
  // The sum was scaled to a first term of 1, so that term's sign is restored here. For <1/2 -1/2
  // 1/2 1/2 | 0 0> d and e are both -1, hence kmin = 1 and the result is -0.707.
  return kmin % 2 == 0 ? v : -v;
}

float RACAHC(const FactorialTable& t, float a, float b, float c, float d, float e, float f) {
  const int A = DoubledSpin(a), B = DoubledSpin(b), C = DoubledSpin(c), D = DoubledSpin(d),
            E = DoubledSpin(e), F = DoubledSpin(f);
  if (!Triad(A, B, E) || !Triad(C, D, E) || !Triad(A, C, F) || !Triad(B, D, F)) return 0.0f;
  // Whole-number sums of the four triads and the three upper bounds.
  const int abe = (A + B + E) / 2, cde = (C + D + E) / 2, acf = (A + C + F) / 2,
            bdf = (B + D + F) / 2;
  const int abcd = (A + B + C + D) / 2, adef = (A + D + E + F) / 2, bcef = (B + C + E + F) / 2;
  const int zmin = std::max({abe, cde, acf, bdf});
  const int zmax = std::min({abcd, adef, bcef});
  if (zmax < zmin) return 0.0f;
  // The term of zmax reads (zmax + 1)! at index zmax + 2, and the triangle coefficients need no
  // more than (zmin + 1)!, so this one test covers both.
  if (zmax + 2 > FactorialTable::kSize) return 0.0f;
  const float lnPre = 0.5f * (LnDelta(t, A, B, E) + LnDelta(t, C, D, E) + LnDelta(t, A, C, F) +
                              LnDelta(t, B, D, F));
  auto lnTerm = [&](int z) {
    return LnFact(t, z + 1) - LnFact(t, z - abe) - LnFact(t, z - cde) - LnFact(t, z - acf) -
           LnFact(t, z - bdf) - LnFact(t, abcd - z) - LnFact(t, adef - z) - LnFact(t, bcef - z);
  };
  float s = 1.0f;
  for (int z = zmax - 1; z >= zmin; --z) {
    const float ratio = static_cast<float>(z + 2) * static_cast<float>(abcd - z) *
                        static_cast<float>(adef - z) * static_cast<float>(bcef - z) /
                        (static_cast<float>(z + 1 - abe) * static_cast<float>(z + 1 - cde) *
                         static_cast<float>(z + 1 - acf) * static_cast<float>(z + 1 - bdf));
    s = 1.0f - ratio * s;
  }
  const float v = std::exp(lnPre + lnTerm(zmin)) * s;
  // W(1/2 1/2 1/2 1/2; 0 0) has zmin = zmax = 1 and abcd = 2: four triangle coefficients of 1/2
  // give 1/4 under the root, the term gives 2, and the odd sum 3 makes it -0.5.
  return (zmin + abcd) % 2 == 0 ? v : -v;
}

void ANGLEG(AngleGrid& grid, int mode, int& n) {
  constexpr float kDegreesPerRadian = static_cast<float>(180.0 / 3.14159265358979323846);
  if (mode == 2) {
    n = AngleGrid::kPoints;
    for (int i = 1; i <= n; ++i)
      grid.x[static_cast<std::size_t>(i)] = 1.0f - static_cast<float>(i - 1) * 0.02f;
  } else {
    n = AngleGrid::kAngles;
    for (int i = 1; i <= n; ++i)
      grid.x[static_cast<std::size_t>(i)] =
          std::cos(grid.angleTable[static_cast<std::size_t>(i)] / kDegreesPerRadian);
  }
  grid.n = n;
  for (int i = 1; i <= n; ++i) {
    const float x = grid.x[static_cast<std::size_t>(i)];
    auto& p = grid.P[static_cast<std::size_t>(i)];
    auto& p1 = grid.P1[static_cast<std::size_t>(i)];
    p[0] = 1.0f;
    p[1] = x;
    p1[0] = 0.0f;
    // The max protects the square root where rounding takes x slightly outside -1..1. The minus
    // sign chosen here is carried to the higher orders by the recurrence.
    p1[1] = -std::sqrt(std::max(0.0f, 1.0f - x * x));
    for (int k = 2; k < AngleGrid::kOrders; ++k) {
      const auto K = static_cast<std::size_t>(k);
      const float fk = static_cast<float>(k);
      p[K] = ((2.0f * fk - 1.0f) * x * p[K - 1] - (fk - 1.0f) * p[K - 2]) / fk;
      // The divisor k - 1 would be zero at k = 1, so P1[1] has to be set by hand; the first step
      // then gives P1[2] = 3 x P1[1].
      p1[K] = ((2.0f * fk - 1.0f) * x * p1[K - 1] - fk * p1[K - 2]) / (fk - 1.0f);
    }
  }
}

PrintLimits LMAXPW(int ne, const float* ecm) {
  PrintLimits limits;
  // The test of ne comes first so that an empty run reads no energy. The last energy is chosen
  // only if it lies above the first.
  limits.energy = ne >= 1 && ecm[ne] > ecm[1] ? ne : 1;
  limits.lmax = std::min(31, 22);
  return limits;
}

}  // namespace rmatrix
