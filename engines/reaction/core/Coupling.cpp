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

double Racah(const LogFactorials& F, int a, int b, int c, int d, int e, int f,
             const char* routine) {
  if (!TriangleHolds(a, c, f) || !TriangleHolds(a, b, e) || !TriangleHolds(d, b, f) ||
      !TriangleHolds(d, c, e))
    return 0.0;
  const int t1 = (a + b + e) / 2, t2 = (c + d + e) / 2, t3 = (a + c + f) / 2, t4 = (b + d + f) / 2;
  const int q1 = (a + b + c + d) / 2, q2 = (a + d + e + f) / 2, q3 = (b + c + e + f) / 2;
  const int kmin = std::max({t1, t2, t3, t4});
  const int kmax = std::min({q1, q2, q3});
  if (kmin > kmax) return 0.0;
  CheckArgument(F, kmax + 1, routine);
  const double delta = Triang(F, a, b, e, routine) * Triang(F, c, d, e, routine) *
                       Triang(F, a, c, f, routine) * Triang(F, b, d, f, routine);
  double sum = 0.0;
  for (int k = kmin; k <= kmax; ++k) {
    double l = Lf(F, k + 1) - Lf(F, k - t1) - Lf(F, k - t2) - Lf(F, k - t3) - Lf(F, k - t4) -
               Lf(F, q1 - k) - Lf(F, q2 - k) - Lf(F, q3 - k);
    sum += IPHASE(k) * std::exp(l);
  }
  return delta * IPHASE(q1) * sum;
}

}  // namespace

double TRIANG(const LogFactorials& F, int a, int b, int c) { return Triang(F, a, b, c, "TRIANG"); }

double CLEBG(const LogFactorials& F, int j1, int j2, int j, int m1, int m2, int m) {
  if (j1 < 0 || j2 < 0 || j < 0 || m1 + m2 != m) return 0.0;
  if (std::abs(m1) > j1 || std::abs(m2) > j2 || std::abs(m) > j) return 0.0;
  if (!Even(j1 + m1) || !Even(j2 + m2) || !Even(j + m) || !Even(j1 + j2 + j)) return 0.0;
  const double tri = Triang(F, j1, j2, j, "CLEBG");
  if (tri == 0.0) return 0.0;
  if (m1 == 0 && m2 == 0) {
    // Integer j's here: J = j1 + j2 + j in real units.
    const int J = (j1 + j2 + j) / 2;
    if (!Even(J)) return 0.0;
    const int g = J / 2, a1 = j1 / 2, a2 = j2 / 2, a = j / 2;
    CheckArgument(F, J + 1, "CLEBG");
    double A = Lf(F, g) - Lf(F, g - a1) - Lf(F, g - a2) - Lf(F, g - a);
    double B = Lf(F, J - 2 * a) + Lf(F, J - 2 * a1) + Lf(F, J - 2 * a2) - Lf(F, J + 1);
    return IPHASE(g - a) * std::sqrt(2.0 * a + 1.0) * std::exp(A + B / 2.0);
  }
  // Racah's single sum in real units (all combinations below are integers).
  const int jpm = (j + m) / 2, jmm = (j - m) / 2;
  const int j1p = (j1 + m1) / 2, j1m = (j1 - m1) / 2, j2p = (j2 + m2) / 2, j2m = (j2 - m2) / 2;
  const int c1 = (j + j2 + m1) / 2;  // j + j2 + m1
  const int c2 = (j + j2 - j1) / 2;  // j + j2 - j1
  const int c3 = (j1 - j2 - m) / 2;  // j1 - j2 - m
  const int kmin = std::max(0, -c3);
  const int kmax = std::min({c1, jpm, c2});
  if (kmin > kmax) return 0.0;
  CheckArgument(F, std::max({c1, j1m + kmax, jpm, jmm, j1p, j2p, j2m}), "CLEBG");
  const double pre =
      std::sqrt(j + 1.0) * tri *
      std::exp((Lf(F, jpm) + Lf(F, jmm) - Lf(F, j1p) - Lf(F, j1m) - Lf(F, j2p) - Lf(F, j2m)) / 2.0);
  const int phase0 = (j2 + m2) / 2;
  double sum = 0.0;
  for (int k = kmin; k <= kmax; ++k) {
    double l =
        Lf(F, c1 - k) + Lf(F, j1m + k) - Lf(F, c2 - k) - Lf(F, jpm - k) - Lf(F, k) - Lf(F, k + c3);
    sum += IPHASE(k + phase0) * std::exp(l);
  }
  return pre * sum;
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
