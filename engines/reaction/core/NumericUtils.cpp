/*
 * Collects independent helpers: floating-point limits, constants, array fills and copies, and
 * interpolation. The limits are derived from the digit and exponent counts below. The float and
 * double four-point routines share one template. Only the log-factorial table holds state, and
 * FACLOG must fill it before it is read.
 */
#include "engines/reaction/core/NumericUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace reaction {

namespace {
// Machine parameters of double precision.
constexpr int kRadix = 2;
constexpr int kDigits = 53;
constexpr int kMinExponent = -1021;
// Scaling 1.0 by 2^1024 would give infinity; with 1023 HUGEMACH stays finite, at half the largest
// double.
constexpr int kMaxExponent = 1023;

const char* const kSymbols[107] = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",  "S",
    "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge",
    "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd",
    "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd",
    "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "We", "Re", "Os", "Ir", "Pt", "Au", "Hg",
    "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U",  "Np", "Pu", "Am", "Cm",
    "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "Rf", "Ha", "",   ""};

// Picks four neighbouring points with x in the middle interval where possible: for X(i) = i, n =
// 10 and x = 5.5, k stops at 4 and points 4 to 7 are used. Near the ends the outermost four serve,
// and beyond them the cubic extrapolates. X must ascend without duplicates, or a divisor becomes
// zero.
template <class T>
T Terp4(T x, const T* X, const T* Y, int n) {
  if (n < 4) return T(0);
  // 1-based k as documented; X(i) is X[i - 1].
  int k = 1;
  while (X[k + 1] <= x && k < n - 3) ++k;
  T sum = 0;
  for (int j = k; j < k + 4; ++j) {
    T term = Y[j - 1];
    for (int m = k; m < k + 4; ++m)
      if (m != j) term *= (x - X[m - 1]) / (X[j - 1] - X[m - 1]);
    sum += term;
  }
  return sum;
}
}  // namespace

double EPSMACH() { return std::ldexp(1.0, 1 - kDigits); }
double TINYMACH() { return std::ldexp(1.0, kMinExponent - 1); }
double HUGEMACH() { return (1.0 - std::ldexp(1.0, -kDigits)) * std::ldexp(1.0, kMaxExponent); }
double SAFEMIN() {
  double tiny = TINYMACH(), huge = HUGEMACH(), eps = EPSMACH();
  return huge * tiny >= 1.0 ? tiny : (1.0 + eps) / huge;
}
double TINYEPS() { return TINYMACH() / EPSMACH(); }
double DPI() { return 3.141592653589793; }
double EULER() { return 0.5772156649015329; }
double RADDEG() { return 180.0 / DPI(); }

// The remainder of a negative odd n is -1, so abs is needed: n = -3 gives 1 - 2 = -1.
int IPHASE(int n) { return 1 - 2 * std::abs(n - 2 * (n / 2)); }

std::string ELSYMB(int Z) {
  std::string s = Z >= 1 && Z <= 107 ? kSymbols[Z - 1] : "";
  s.resize(4, ' ');
  return s;
}

void IFILL(int v, int* a, int n) {
  for (int i = 0; i < n; ++i) a[i] = v;
}
void RFILL(float v, float* a, int n) {
  for (int i = 0; i < n; ++i) a[i] = v;
}
void DFILL(double v, double* a, int n) {
  for (int i = 0; i < n; ++i) a[i] = v;
}
void ICOPY(const int* s, int* d, int n) {
  for (int i = 0; i < n; ++i) d[i] = s[i];
}
void RCOPY(const float* s, float* d, int n) {
  for (int i = 0; i < n; ++i) d[i] = s[i];
}
void DCOPY(const double* s, double* d, int n) {
  for (int i = 0; i < n; ++i) d[i] = s[i];
}

// F[1] and F[2] are both ln 1 = 0, so the sum starts at 3 with x = i - 1; F[4] becomes ln 2 + ln 3
// = ln 6.
void FACLOG(LogFactorials& table, int n) {
  table.F.assign(static_cast<std::size_t>(std::max(n, 2)) + 1, 0.0);
  double x = 1.0;
  for (int i = 3; i <= n; ++i) {
    x += 1.0;
    table.F[static_cast<std::size_t>(i)] = table.F[static_cast<std::size_t>(i) - 1] + std::log(x);
  }
}

float TERP4(float x, const float* X, const float* Y, int n) { return Terp4(x, X, Y, n); }
double DTERP4(double x, const double* X, const double* Y, int n) { return Terp4(x, X, Y, n); }

void TERPC(const float* X, const float* Y, const float* D, int n, float x, float& y) {
  y = 0;
  if (n <= 1 || x < X[0] || x > X[n - 1]) return;
  // i is the 1-based upper end of the interval holding x. Then t is the distance from the lower
  // end and u, zero or negative, from the upper, so y equals the tabulated value at either end.
  int i = 2;
  while (i < n && X[i - 1] < x) ++i;
  float h = X[i - 1] - X[i - 2];
  float t = x - X[i - 2];
  float u = t - h;
  float h2 = std::pow(h, 2.0f), h3 = std::pow(h, 3.0f);
  y = (Y[i - 2] * (2 * t + h) * u * u + Y[i - 1] * (h - 2 * u) * t * t) / h3 +
      (D[i - 2] * u * u * t + D[i - 1] * u * t * t) / h2;
}

}  // namespace reaction
