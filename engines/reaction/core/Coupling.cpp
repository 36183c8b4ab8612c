#include "engines/reaction/core/Coupling.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engines/reaction/runtime/EngineStop.h"

namespace reaction {

namespace {

[[noreturn]] void BeyondTable(const char* routine) {
  throw engine::EngineStop(
      {"", "",
       std::string("Stop in ") + routine + ": angular momentum beyond the factorial table"});
}

// Refuses factorial arguments above the last table entry before any sum is formed.
void CheckArgument(const LogFactorials& F, int largest, const char* routine) {
  if (largest < 0 || static_cast<std::size_t>(largest) + 2 > F.F.size()) BeyondTable(routine);
}

// ln(k!) for a checked k >= 0.
double Lf(const LogFactorials& F, int k) { return F(k + 1); }

bool Even(int n) { return (n & 1) == 0; }

bool TriangleHolds(int a, int b, int c) {
  int p = a + b - c, q = a - b + c, r = -a + b + c;
  return p >= 0 && q >= 0 && r >= 0 && Even(p) && Even(q) && Even(r) && Even(a + b + c);
}

double Triang(const LogFactorials& F, int a, int b, int c, const char* routine) {
  if (!TriangleHolds(a, b, c)) return 0.0;
  int s = (a + b + c) / 2;
  CheckArgument(F, s + 1, routine);
  return std::exp(
      (Lf(F, (a + b - c) / 2) + Lf(F, (a - b + c) / 2) + Lf(F, (-a + b + c) / 2) - Lf(F, s + 1)) /
      2.0);
}

// The values f(j), j = jmin .. jmin + n - 1, of a three-term recursion
//   X(j) f(j+1) + Y(j) f(j) + Z(j) f(j-1) = 0,  X(jmax) = 0, Z(jmin) = 0,
// with sum weight(j) f(j)^2 = 1 and f(jmax) > 0. Coupling coefficients as functions of
// one angular momentum obey such recursions; unlike the alternating single sums over
// factorials, which cancel to many orders of magnitude at large angular momenta, the
// recursion is stable when it runs in the direction in which the values grow: upward
// from jmin through the lower classically forbidden region, downward from jmax through
// the upper one. The two branches are matched by least squares on the three values
// where they overlap, in the oscillating region (complex characteristic roots,
// Y^2 < 4 X Z). `ratio0` is f(jmin + 1)/f(jmin) where the recursion cannot give it
// (jmin = 0, where X and Y vanish). f holds at most kMaxValues values.
constexpr int kMaxValues = 1024;

template <class Xf, class Yf, class Zf, class Wf>
void SolveRecursion(int n, double jmin, Xf X, Yf Y, Zf Z, Wf weight, double ratio0, double* f) {
  if (n == 1) {
    f[0] = 1.0 / std::sqrt(weight(jmin));
    return;
  }
  int mid = -1;
  for (int i = 1; i < n - 1 && mid < 0; ++i) {
    const double x = jmin + i;
    if (Y(x) * Y(x) < 4.0 * X(x) * Z(x)) mid = i;
  }
  constexpr double kBig = 1e150;
  f[0] = 1.0;
  f[1] = jmin == 0.0 ? ratio0 : -Y(jmin) / X(jmin);
  // Upward to one past the meeting point, or, without an oscillating region, until the
  // values stop growing.
  const int last = mid < 0 ? n - 1 : std::min(mid + 1, n - 1);
  int up = 1;
  for (int i = 1; i < last; ++i) {
    const double x = jmin + i;
    f[i + 1] = -(Y(x) * f[i] + Z(x) * f[i - 1]) / X(x);
    up = i + 1;
    if (std::abs(f[i + 1]) > kBig)
      for (int k = 0; k <= i + 1; ++k) f[k] /= kBig;
    if (mid < 0 && std::abs(f[i + 1]) < std::abs(f[i])) {
      mid = i;
      break;
    }
  }
  if (mid < 0) mid = n - 1;
  if (mid < n - 1) {
    // Downward to one below the meeting point.
    const int low = std::max(mid - 1, 0);
    double g[kMaxValues];
    const double top = jmin + (n - 1);
    g[n - 1] = 1.0;
    g[n - 2] = -Y(top) / Z(top);
    for (int i = n - 2; i > low; --i) {
      const double x = jmin + i;
      g[i - 1] = -(Y(x) * g[i] + X(x) * g[i + 1]) / Z(x);
      if (std::abs(g[i - 1]) > kBig)
        for (int k = i - 1; k < n; ++k) g[k] /= kBig;
    }
    double fg = 0.0, gg = 0.0;
    for (int i = low; i <= up; ++i) {
      fg += f[i] * g[i];
      gg += g[i] * g[i];
    }
    const double scale = fg / gg;
    for (int i = mid; i < n; ++i) f[i] = scale * g[i];
  }
  // Normalisation, scaled by the largest value against overflow.
  double big = 0.0;
  for (int i = 0; i < n; ++i) big = std::max(big, std::abs(f[i]));
  double norm = 0.0;
  for (int i = 0; i < n; ++i) {
    const double v = f[i] / big;
    norm += weight(jmin + i) * v * v;
  }
  const double c = (f[n - 1] < 0.0 ? -1.0 : 1.0) / (big * std::sqrt(norm));
  for (int i = 0; i < n; ++i) f[i] *= c;
}

// The 3j symbol (j1 j2 j; m1 m2 -m1-m2) from its recursion in j; the sign at the largest
// j is (-1)^(j1 - j2 - m3). Doubled arguments; j within the allowed range.
double ThreeJ(int tj1, int tj2, int tj, int tm1, int tm2) {
  const double j1 = tj1 / 2.0, j2 = tj2 / 2.0, m1 = tm1 / 2.0, m2 = tm2 / 2.0;
  const double m3 = -(m1 + m2);
  const int tjmin = std::max(std::abs(tj1 - tj2), std::abs(tm1 + tm2));
  const int n = (tj1 + tj2 - tjmin) / 2 + 1;
  if (tj < tjmin || tj > tj1 + tj2) return 0.0;
  if (n > kMaxValues) BeyondTable("CLEBG");
  const double d2 = (j1 - j2) * (j1 - j2), s2 = (j1 + j2 + 1.0) * (j1 + j2 + 1.0), q2 = m3 * m3;
  auto A = [&](double x) {
    const double v = (x * x - d2) * (s2 - x * x) * (x * x - q2);
    return v > 0.0 ? std::sqrt(v) : 0.0;
  };
  const double c1 = (j1 * (j1 + 1.0) - j2 * (j2 + 1.0)) * m3, dm = m2 - m1;
  double f[kMaxValues];
  // (j j 1; m -m 0) / (j j 0; m -m 0) = m / sqrt(j(j+1)).
  const double ratio0 = tjmin == 0 && j1 > 0.0 ? m1 / std::sqrt(j1 * (j1 + 1.0)) : 0.0;
  SolveRecursion(
      n, tjmin / 2.0, [&](double x) { return x * A(x + 1.0); },
      [&](double x) { return -(2.0 * x + 1.0) * (c1 - x * (x + 1.0) * dm); },
      [&](double x) { return (x + 1.0) * A(x); }, [](double x) { return 2.0 * x + 1.0; }, ratio0,
      f);
  return IPHASE((tj1 - tj2 + tm1 + tm2) / 2) * f[(tj - tjmin) / 2];
}

// The 6j symbol {j1 j2 j3; l1 l2 l3} from its recursion in j1; the sign at the largest
// j1 is (-1)^(j2 + j3 + l2 + l3). Doubled arguments; the triangles hold.
double SixJ(int tj1, int tj2, int tj3, int tl1, int tl2, int tl3, const char* routine) {
  const int tmin = std::max(std::abs(tj2 - tj3), std::abs(tl2 - tl3));
  const int tmax = std::min(tj2 + tj3, tl2 + tl3);
  if (tj1 < tmin || tj1 > tmax) return 0.0;
  const int n = (tmax - tmin) / 2 + 1;
  if (n > kMaxValues) BeyondTable(routine);
  const double j2 = tj2 / 2.0, j3 = tj3 / 2.0, l1 = tl1 / 2.0, l2 = tl2 / 2.0, l3 = tl3 / 2.0;
  const double J2 = j2 * (j2 + 1.0), J3 = j3 * (j3 + 1.0), L1 = l1 * (l1 + 1.0),
               L2 = l2 * (l2 + 1.0), L3 = l3 * (l3 + 1.0);
  auto E = [&](double x) {
    const double v = (x * x - (j2 - j3) * (j2 - j3)) * ((j2 + j3 + 1.0) * (j2 + j3 + 1.0) - x * x) *
                     (x * x - (l2 - l3) * (l2 - l3)) * ((l2 + l3 + 1.0) * (l2 + l3 + 1.0) - x * x);
    return v > 0.0 ? std::sqrt(v) : 0.0;
  };
  auto Fc = [&](double x) {
    const double X = x * (x + 1.0);
    return (2.0 * x + 1.0) *
           (X * (-X + J2 + J3 - 2.0 * L1) + L2 * (X + J2 - J3) + L3 * (X - J2 + J3));
  };
  // {1 j j; l1 l l} / {0 j j; l1 l l} = -(l(l+1) + j(j+1) - l1(l1+1)) / (2 sqrt(j(j+1) l(l+1))).
  const double ratio0 =
      tmin == 0 && J2 > 0.0 && L2 > 0.0 ? -(L2 + J2 - L1) / (2.0 * std::sqrt(J2 * L2)) : 0.0;
  double f[kMaxValues];
  SolveRecursion(
      n, tmin / 2.0, [&](double x) { return x * E(x + 1.0); }, Fc,
      [&](double x) { return (x + 1.0) * E(x); },
      [&](double x) { return (2.0 * x + 1.0) * (2.0 * l1 + 1.0); }, ratio0, f);
  return IPHASE((tj2 + tj3 + tl2 + tl3) / 2) * f[(tj1 - tmin) / 2];
}

double Racah(const LogFactorials& F, int a, int b, int c, int d, int e, int f,
             const char* routine) {
  if (!TriangleHolds(a, c, f) || !TriangleHolds(a, b, e) || !TriangleHolds(d, b, f) ||
      !TriangleHolds(d, c, e))
    return 0.0;
  // Refused where the single sum's factorials would leave the table.
  CheckArgument(F, std::max({a + b + e, c + d + e, a + c + f, b + d + f}) / 2 + 1, routine);
  CheckArgument(F, std::min({a + b + c + d, a + d + e + f, b + c + e + f}) / 2 + 1, routine);
  // W(abcd; ef) = (-1)^(a'+b'+c'+d') {a b e; d c f}.
  return IPHASE((a + b + c + d) / 2) * SixJ(a, b, e, d, c, f, routine);
}

}  // namespace

double TRIANG(const LogFactorials& F, int a, int b, int c) { return Triang(F, a, b, c, "TRIANG"); }

double CLEBG(const LogFactorials& F, int j1, int j2, int j, int m1, int m2, int m) {
  if (j1 < 0 || j2 < 0 || j < 0 || m1 + m2 != m) return 0.0;
  if (std::abs(m1) > j1 || std::abs(m2) > j2 || std::abs(m) > j) return 0.0;
  if (!Even(j1 + m1) || !Even(j2 + m2) || !Even(j + m) || !Even(j1 + j2 + j)) return 0.0;
  if (!TriangleHolds(j1, j2, j)) return 0.0;
  CheckArgument(F, (j1 + j2 + j) / 2 + 1, "CLEBG");
  if (m1 == 0 && m2 == 0 && !Even((j1 + j2 + j) / 2)) return 0.0;
  // <j1 m1 j2 m2 | j m> = (-1)^(j1 - j2 + m) sqrt(2j + 1) (j1 j2 j; m1 m2 -m).
  const double threeJ = ThreeJ(j1, j2, j, m1, m2);
  return IPHASE((j1 - j2 + m) / 2) * std::sqrt(j + 1.0) * threeJ;
}

double RACAH(const LogFactorials& F, int a, int b, int c, int d, int e, int f) {
  return Racah(F, a, b, c, d, e, f, "RACAH");
}

double NINEJ(const LogFactorials& F, int a, int b, int c, int d, int e, int f, int g, int h,
             int i) {
  if (!TriangleHolds(d, e, f) || !TriangleHolds(a, b, c) || !TriangleHolds(g, h, i) ||
      !TriangleHolds(a, d, g) || !TriangleHolds(c, f, i) || !TriangleHolds(b, e, h))
    return 0.0;
  const int xmin = std::max({std::abs(b - f), std::abs(a - i), std::abs(d - h)});
  const int xmax = std::min({b + f, a + i, d + h});
  double sum = 0.0;
  for (int x = xmin; x <= xmax; ++x) {
    double w1 = Racah(F, g, h, a, x, i, d, "NINEJ");
    if (w1 == 0.0) continue;
    sum += (x + 1) * w1 * Racah(F, d, e, x, b, f, h, "NINEJ") * Racah(F, a, b, i, f, c, x, "NINEJ");
  }
  return IPHASE(a + b + (d + e + f + g + h + i) / 2) * sum;
}

double THRJ0(const LogFactorials& F, int j1, int j2, int j3, bool signFromSecond) {
  if (j1 < 0 || j2 < 0 || j3 < 0) return 0.0;
  if (!Even(j1) || !Even(j2) || !Even(j3)) return 0.0;
  const int a1 = j1 / 2, a2 = j2 / 2, a3 = j3 / 2, J = a1 + a2 + a3;
  if (!Even(J) || a1 > a2 + a3 || a2 > a1 + a3 || a3 > a1 + a2) return 0.0;
  CheckArgument(F, J + 1, "THRJ0");
  const int g = J / 2;
  double l = (Lf(F, J - 2 * a1) + Lf(F, J - 2 * a2) + Lf(F, J - 2 * a3) - Lf(F, J + 1)) / 2.0 +
             Lf(F, g) - Lf(F, g - a1) - Lf(F, g - a2) - Lf(F, g - a3);
  return IPHASE(signFromSecond ? g + 1 - a2 : g) * std::exp(l);
}

double WIGNRD(const LogFactorials& F, int j, int m1, int m2, double beta) {
  if (j < 0 || std::abs(m1) > j || std::abs(m2) > j || !Even(j + m1) || !Even(j + m2)) return 0.0;
  const int jp1 = (j + m1) / 2, jm1 = (j - m1) / 2, jp2 = (j + m2) / 2, jm2 = (j - m2) / 2;
  const int dm = (m2 - m1) / 2;  // m2 - m1 in real units
  const int kmin = std::max(0, -dm);
  const int kmax = std::min(jm2, jp1);
  if (kmin > kmax) return 0.0;
  CheckArgument(F, j, "WIGNRD");
  const double c = std::cos(beta / 2.0);
  const double t = c == 0.0 ? 1.0 : std::tan(beta / 2.0);
  auto power = [](double base, int e) { return (base == 0.0 && e <= 0) ? 1.0 : std::pow(base, e); };
  double sum = 0.0;
  for (int k = kmin; k <= kmax; ++k) {
    double l = Lf(F, jm2 - k) + Lf(F, k) + Lf(F, jp1 - k) + Lf(F, k + dm);
    sum += IPHASE(k) * power(t, 2 * k + dm) / std::exp(l);
  }
  return std::exp((Lf(F, jp1) + Lf(F, jm1) + Lf(F, jp2) + Lf(F, jm2)) / 2.0) * power(c, j) * sum;
}

}  // namespace reaction
