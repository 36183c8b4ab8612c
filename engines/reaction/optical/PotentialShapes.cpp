/*
 * Adds radial potential shapes onto columns of a table and supplies the depths and summary numbers
 * that go with them. FORMWS selects the shape and carries its exponential from point to point by
 * multiplication, leaving the sphere and the Gaussian to routines of their own. At a new energy
 * POTENE must run before EDCORR, because it stores the two correction depths that EDCORR adds to
 * column 1. The volume-integral and radius formulas are closed expressions and touch no shared
 * state.
 */
#include "engines/reaction/optical/PotentialShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engines/reaction/core/NumericUtils.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/runtime/EngineStop.h"

namespace reaction {

namespace {

// Values below exp(-50) of the depth are not formed.
constexpr double kInnerLimit = 50.0;
// The Gaussian is formed over five widths either side of R.
constexpr double kGaussianWidths = 5.0;
constexpr int kGaussianFirstPoint = 5;

// Integer part of v, clamped to the range of point numbers.
int PointIndex(double v) {
  // The negated test sends NaN to the upper bound together with large values, so the cast below
  // stays within the int range.
  if (!(v < 1e9)) return 1000000000;
  if (v < -1e9) return -1000000000;
  return static_cast<int>(v);
}

// The inner parabola and the outer V/r meet at r = R: with R = 5 and h = 0.5, m is 10 and point 10
// gets V/10 * (3 - 1) = V/5.
void Sphere(int n, double h, double V, double R, double* col) {
  const int m = PointIndex(R / h);
  double r = 0.0;
  for (int i = 1; i <= n; ++i) {
    r += h;
    const double x = r / R;
    col[i - 1] += i <= m ? V / (2.0 * R) * (3.0 - x * x) : V / r;
  }
}

void Gaussian(int n, double h, double V, double R, double a, double* col, GaussianStart start) {
  const double w = std::fabs(a);
  // With R = 5, a = -0.5 and h = 0.25, i1 is 10 and i2 is 30; the recurrence is seeded one point
  // earlier, at r0 = 2.25.
  const int i1 = std::max(kGaussianFirstPoint, PointIndex((R - kGaussianWidths * w) / h));
  const int i2 = std::min(n, PointIndex((R + kGaussianWidths * w) / h));
  const int first = i1 - 1;
  if (first > n || first > i2) return;
  const double r0 = first * h;
  double g = std::exp(-((r0 - R) / a) * ((r0 - R) / a));
  const double B = std::exp(-(h / a) * (h / a));
  // D starts one step behind: the first B * B in the loop brings it to exp(2h(R - r0)/a^2), and g
  // * B * D is then the Gaussian at r0 + h.
  double D = std::exp(2.0 * h * (R - r0 + h) / (a * a));
  if (start == GaussianStart::PointBefore) col[first - 1] -= V * g;
  for (int i = first + 1; i <= i2; ++i) {
    D *= B * B;
    g *= B * D;
    col[i - 1] -= V * g;
  }
}

}  // namespace

void FORMWS(int shape, int n, double h, double depth, double radius, double diffuseness, int column,
            double* table, GaussianStart gaussianStart) {
  if (shape < 0 || shape > 6 || n < 1) return;
  double* col = table + static_cast<std::ptrdiff_t>(column - 1) * n;
  const double V = depth, R = radius, a = diffuseness;
  if (shape == 0) {
    Sphere(n, h, V, R, col);
    return;
  }
  if (a == 0.0) return;
  if (shape == 2 && a < 0.0) {
    Gaussian(n, h, V, R, a, col, gaussianStart);
    return;
  }
  // A volume term that grows towards V outside the nucleus would put the matching
  // point inside the potential.
  if (shape == 1 && a < 0.0) {
    char text[96];
    std::snprintf(text, sizeof text, "Stop in FORMWS because shape 1 has diffuseness=%g", a);
    throw engine::EngineStop({"", "", text});
  }

  // Inner limit: the first point k with (R - (k - 1) h)/a < 50.
  double r = 0.0, x = 0.0;
  // With R = 7, a = 0.125 and h = 0.5, x runs 56, 52, 48, so k = 3 and r = 1. Without a break k
  // ends at n + 1: shape 1 then fills the whole column with V and the others add nothing.
  int k = 1;
  for (int round = 1; round <= n; ++round) {
    x = (R - r) / a;
    if (x < kInnerLimit) break;
    r += h;
    ++k;
  }
  // E belongs to r = (k - 1)h, one point before k, so each loop below multiplies by q before using
  // it.
  double E = std::exp(x);
  const double t = std::exp(-h / (4.0 * a));
  const double q = (t * t) * (t * t);  // exp(-h/a)

  switch (shape) {
    case 1:
      for (int i = 1; i < k; ++i) col[i - 1] += V;
      for (int i = k; i <= n; ++i) {
        E *= q;
        col[i - 1] += V * E / (1.0 + E);
      }
      break;
    case 2:
      for (int i = k; i <= n; ++i) {
        E *= q;
        const double p = 1.0 + E;
        col[i - 1] += -(V / a) * E / (p * p);
      }
      break;
    case 3:
      for (int i = k; i <= n; ++i) {
        E *= q;
        const double p = 1.0 + E;
        col[i - 1] += V / (a * a) * E * (1.0 - E) / (p * p * p);
      }
      break;
    // At r = R, E is 1 and the term is -V/a^3 * (1 - 4 + 1)/16 = V/(8a^3).
    case 4:
      for (int i = k; i <= n; ++i) {
        E *= q;
        const double p = 1.0 + E;
        col[i - 1] += -V / (a * a * a) * E * (E * E - 4.0 * E + 1.0) / ((p * p) * (p * p));
      }
      break;
    case 5:
      for (int i = k; i <= n; ++i) {
        E *= q;
        r += h;
        const double p = 1.0 + E;
        col[i - 1] += V / a * E / (p * p) / r;
      }
      break;
    case 6:
      for (int i = k; i <= n; ++i) {
        E *= q;
        r += h;
        const double p = 1.0 + E;
        col[i - 1] += -V / (a * a) * E * (1.0 - E) / (p * p * p) / r;
      }
      break;
  }
}

GaussianStart BuildGaussianStart(const ReactionEngine& eng) {
  return eng.profile.numerics.gaussianFromFirstPoint ? GaussianStart::FirstPoint
                                                     : GaussianStart::PointBefore;
}

// The stored depths change sign here, so a positive correction lowers column 1. A zero depth skips
// FORMWS altogether, and its geometry is then not checked for a negative diffuseness.
void EDCORR(ReactionEngine& eng, int n, double h, double* table) {
  const EnergyDependentSet& s = eng.energySet;
  const double A13 = eng.channel.radiusScale;
  const double dVv = -static_cast<double>(s.dVv);
  if (dVv != 0.0) FORMWS(1, n, h, dVv, static_cast<double>(s.rw) * A13, s.aw, 1, table);
  const double dVs = -static_cast<double>(s.dVs);
  if (dVs != 0.0) FORMWS(1, n, h, dVs, static_cast<double>(s.rd) * A13, s.ad, 1, table);
}

// Dividing by the mass number turns R^3 into r^3, so A13 survives only in the diffuseness term.
float VOLWS(float A13, float V, float r, float a) {
  const float pi = static_cast<float>(DPI());
  const float R = r * A13;
  const float y = pi * a / R;
  return 4.0f * pi / 3.0f * V * (r * r * r) * (1.0f + y * y);
}

float VOLSD(float A13, float V, float r, float a) {
  const float pi = static_cast<float>(DPI());
  const float R = r * A13;
  const float y = pi * a / R;
  const float third = 1.0f / (2.0f + 1.0f);
  return 16.0f * pi * (r * r) * a * V * (1.0f + y * y * third) / A13;
}

float RMSWS(float A13, float r, float a) {
  const float pi = static_cast<float>(DPI());
  const float R = r * A13;
  return std::sqrt(0.6f * (R * R + 7.0f / 3.0f * (pi * pi) * (a * a)));
}

// For nonzero a the factors cancel to sqrt(R^2 + 5/3 pi^2 a^2).
float RMSSD(float A13, float r, float a) {
  const float pi = static_cast<float>(DPI());
  const float R = r * A13;
  // Formed through the surface form 4a f', so that a = 0 gives no finite value.
  return std::sqrt(4.0f * a * (0.25f * (R * R + 5.0f / 3.0f * (pi * pi) * (a * a)) / a));
}

void POTENE(ReactionEngine& eng, float E) {
  EnergyDependentSet& s = eng.energySet;
  PotentialBlock& p = eng.potential;
  auto table = [&](int i) {
    const EnergyDependentSet::Table& t = s.tables[static_cast<std::size_t>(i)];
    const int n = std::min(t.n, EnergyDependentSet::kTablePoints);
    return TERP4(E, t.E.data(), t.value.data(), n);
  };
  // Near E0 the depth changes with slope b: V0 = 50, b = -0.3 and E - E0 = 10 give 50 exp(-0.06),
  // about 47.1. V0 must not be zero.
  p.Vv = s.V0 * std::exp(s.b * (E - s.E0) / s.V0) + eng.channel.coulombCorrection;
  s.lastVv = p.Vv;
  p.rvv = s.rv;
  p.avv = s.av;
  // The factor sv scales this depth and its correction dVv alike, as sd does for Wd and dVs.
  p.Wv = s.sv * table(0);
  p.rwv = s.rw;
  p.awv = s.aw;
  s.dVv = s.sv * table(1);
  p.Wd = s.sd * table(2);
  p.rwd = s.rd;
  p.awd = s.ad;
  s.dVs = s.sd * table(3);
}

}  // namespace reaction
