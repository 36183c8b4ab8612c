/*
 * Turns cross-sections tabulated over angle for a series of energies into one cross-section per
 * energy at a fixed laboratory angle. AZRCONV checks the arguments, reads five kinematic values,
 * the wanted energies and the angle groups, and then handles each energy in turn. KinematicRatio
 * and CentreOfMassAngle give the angle to look up, ANGINT builds a spline with SPLCOF and
 * evaluates it with SPLVAL, and one line goes to the result file. Bad input ends the run through
 * Stop, which throws.
 */
#include "engines/rmatrix/AzureConverter.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "engines/rmatrix/EngineText.h"

namespace rmatrix {

namespace {

constexpr int kResultUnit = 1, kDatUnit = 2, kPointUnit = 3, kAzrUnit = 4;
// The stop messages in AZRCONV spell these three limits out as digits, so a change here has to be
// made there too.
constexpr int kMaxEnergies = 1000, kMaxGroups = 3000, kMaxAngles = 200;
constexpr float kDegree = 0.017453292f;

[[noreturn]] void Stop(const std::string& text) { throw engine::EngineStop({text}); }

}  // namespace

void SPLCOF(const double* x, const double* y, double* b, double* c, double* d, int n) {
  // With fewer than two points the coefficient arrays stay untouched; for a single point SPLVAL
  // returns y[0] without reading them.
  if (n < 2) return;
  if (n == 2) {
    b[0] = b[1] = (y[1] - y[0]) / (x[1] - x[0]);
    c[0] = c[1] = d[0] = d[1] = 0.0;
    return;
  }
  // 1-based views of the recurrences.
  auto X = [&](int i) { return x[i - 1]; };
  auto Y = [&](int i) { return y[i - 1]; };
  auto B = [&](int i) -> double& { return b[i - 1]; };
  auto C = [&](int i) -> double& { return c[i - 1]; };
  auto D = [&](int i) -> double& { return d[i - 1]; };
  // The output arrays double as work space: d holds the interval widths, b the diagonal, and c
  // first the slopes, then the right-hand sides and finally one sixth of the second derivative.
  // The x values must strictly ascend, or a zero width ends up as a divisor.
  D(1) = X(2) - X(1);
  C(2) = (Y(2) - Y(1)) / D(1);
  for (int i = 2; i <= n - 1; ++i) {
    D(i) = X(i + 1) - X(i);
    B(i) = 2.0 * (D(i - 1) + D(i));
    C(i + 1) = (Y(i + 1) - Y(i)) / D(i);
    C(i) = C(i + 1) - C(i);
  }
  B(1) = -D(1);
  B(n) = -D(n - 1);
  C(1) = 0.0;
  C(n) = 0.0;
  if (n > 3) {
    C(1) = C(3) / (X(4) - X(2)) - C(2) / (X(3) - X(1));
    C(n) = C(n - 1) / (X(n) - X(n - 2)) - C(n - 2) / (X(n - 1) - X(n - 3));
    C(1) = C(1) * D(1) * D(1) / (X(4) - X(1));
    C(n) = -C(n) * D(n - 1) * D(n - 1) / (X(n) - X(n - 3));
  }
  // For the three points (0,0), (1,1), (2,4) the solution is c = 1/3 at each point, and the
  // closing loop turns that into b = 0, c = 1, d = 0 at the first point, the parabola itself.
  for (int i = 2; i <= n; ++i) {
    const double t = D(i - 1) / B(i - 1);
    B(i) = B(i) - t * D(i - 1);
    C(i) = C(i) - t * C(i - 1);
  }
  C(n) = C(n) / B(n);
  for (int i = n - 1; i >= 1; --i) C(i) = (C(i) - D(i) * C(i + 1)) / B(i);
  B(n) = (Y(n) - Y(n - 1)) / D(n - 1) + D(n - 1) * (C(n - 1) + 2.0 * C(n));
  for (int i = 1; i <= n - 1; ++i) {
    // C must still be unscaled at i and i + 1 here, and D(i) is a width until the next statement
    // replaces it, so neither the three assignments nor the loop direction can be changed.
    B(i) = (Y(i + 1) - Y(i)) / D(i) - D(i) * (C(i + 1) + 2.0 * C(i));
    D(i) = (C(i + 1) - C(i)) / D(i);
    C(i) = 3.0 * C(i);
  }
  C(n) = 3.0 * C(n);
  D(n) = D(n - 1);
}

double SPLVAL(double u, const double* x, const double* y, const double* b, const double* c,
              const double* d, int n) {
  if (n < 1) return 0.0;
  if (u <= x[0]) return y[0];
  if (u >= x[n - 1]) return y[n - 1];
  // j starts one past the end as a bound only. The bracket x_i <= u < x_j closes until both are
  // neighbours, and the end tests above keep i at most n - 1.
  int i = 1, j = n + 1;
  while (j > i + 1) {
    const int m = (i + j) / 2;
    if (u < x[m - 1])
      j = m;
    else
      i = m;
  }
  const double dx = u - x[i - 1];
  return y[i - 1] + dx * (b[i - 1] + dx * (c[i - 1] + dx * d[i - 1]));
}

double KinematicRatio(const std::array<float, 5>& m, float e) {
  const double ma = m[0], mb = m[1], mA = m[2], mB = m[3], q = m[4];
  // A Q negative enough to take the root's argument below zero gives a NaN, which
  // CentreOfMassAngle answers with false.
  return std::sqrt(ma * mb / (mA * mB)) / std::sqrt(1.0 + ((mA + ma) / mA) * q / e);
}

bool CentreOfMassAngle(double gamma, float labDegrees, float& cmDegrees) {
  const float theta = labDegrees * kDegree;
  const float g = static_cast<float>(gamma);
  const float s = std::sin(theta);
  const float root = 1.0f - g * g * s * s;
  if (!std::isfinite(g) || root < 0.0f) return false;
  // With gamma = 1 at 45 degrees this is -0.5 + 0.7071 * 0.7071 = 0, hence 90 degrees. The clamp
  // below keeps rounding from leaving the range of acos.
  const float arg = -g * s * s + std::cos(theta) * std::sqrt(root);
  cmDegrees = std::acos(std::max(-1.0f, std::min(1.0f, arg))) / kDegree;
  return true;
}

float ANGINT(const AzureGroup& g, float angle) {
  const int n = static_cast<int>(g.angle.size());
  std::vector<double> b(g.angle.size()), c(g.angle.size()), d(g.angle.size());
  SPLCOF(g.angle.data(), g.sigma.data(), b.data(), c.data(), d.data(), n);
  return static_cast<float>(
      SPLVAL(angle, g.angle.data(), g.sigma.data(), b.data(), c.data(), d.data(), n));
}

void AZRCONV(engine::RunTime& rt, const std::vector<std::string>& args) {
  std::string base = ArgumentAt(args, 1).substr(0, 8);
  base.resize(8, ' ');
  const std::string angleText = ArgumentAt(args, 2).substr(0, 8);
  float labAngle = 0.0f;
  try {
    engine::ReadListFrom(angleText, engine::InList()(labAngle));
  } catch (const engine::FormatError& e) {
    Stop("Input error in the command-line angle \"" + angleText + "\": " + e.what());
  }
  // The range test is negated so that a NaN angle fails it as well.
  if (!(labAngle >= 0.0f && labAngle <= 180.0f)) {
    char text[120];
    std::snprintf(text, sizeof text,
                  "Input error in the command line, argument 2 (angle): %g degrees is not 0 to "
                  "180 degrees",
                  static_cast<double>(labAngle));
    Stop(text);
  }
  std::string result = TrimRight(ArgumentAt(args, 3).substr(0, 256));
  if (result.empty()) result = "fort." + std::to_string(kResultUnit);

  const std::string dat = base + ".dat", pnt = base + ".pnt", azr = base + ".azr";
  rt.Open(kDatUnit, dat, engine::FileStatus::Old);
  rt.Open(kResultUnit, result);
  rt.StartWrite(kResultUnit);
  rt.Open(kPointUnit, pnt, engine::FileStatus::Old);
  rt.Open(kAzrUnit, azr, engine::FileStatus::Old);

  std::array<float, 5> masses{};
  for (float& m : masses) rt.Read(kDatUnit, "(F8.3)", engine::InList()(m));

  std::vector<float> energies;
  for (float e = 0.0f; TryRecord(rt, kPointUnit, "(F8.3)", engine::InList()(e));) {
    if (energies.size() == static_cast<std::size_t>(kMaxEnergies))
      Stop(pnt + ": more than 1000 energies");
    energies.push_back(e);
  }
  rt.Close(kPointUnit);

  std::vector<AzureGroup> groups;
  float e = 0.0f, angle = 0.0f, sigma = 0.0f, previous = 0.0f;
  while (TryRecord(rt, kAzrUnit, "(3F8.3)", engine::InList()(e)(angle)(sigma))) {
    // The comparison is with the previous record, not with the group's first one, and an energy
    // that returns later opens a new group.
    if (groups.empty() || std::fabs(e - previous) > 0.0001f) {
      if (groups.size() == static_cast<std::size_t>(kMaxGroups))
        Stop(azr + ": more than 3000 energy groups");
      groups.push_back({e, {}, {}});
    }
    AzureGroup& g = groups.back();
    if (g.angle.size() == static_cast<std::size_t>(kMaxAngles)) {
      char text[120];
      std::snprintf(text, sizeof text, ": energy group %zu holds more than 200 angles",
                    groups.size());
      Stop(azr + text);
    }
    // Equal angles are refused too, because SPLCOF divides by the angle steps.
    if (!g.angle.empty() && !(angle > g.angle.back())) {
      char text[120];
      std::snprintf(text, sizeof text, ": angles of energy group %zu (E=%g) do not ascend",
                    groups.size(), static_cast<double>(g.energy));
      Stop(azr + text);
    }
    g.angle.push_back(angle);
    g.sigma.push_back(sigma);
    previous = e;
  }
  if (groups.empty()) Stop(azr + ": no readable first record");
  if (groups.size() < energies.size()) {
    char text[120];
    std::snprintf(text, sizeof text, ": %zu energy groups for %zu point energies", groups.size(),
                  energies.size());
    Stop(azr + text);
  }

  for (std::size_t k = 0; k < energies.size(); ++k) {
    // Groups and point energies are paired by position, not looked up by energy: a mismatch only
    // prints a warning and group k is still used. Surplus groups are ignored.
    const AzureGroup& g = groups[k];
    if (std::fabs(g.energy - energies[k]) > 0.0001f) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "Warning: energy group %zu has E=%g for the point energy E=%g", k + 1,
                    static_cast<double>(g.energy), static_cast<double>(energies[k]));
      rt.Console() << text << '\n';
    }
    float cm = 0.0f;
    // The angle follows from the point energy, even where the group's own energy differs.
    if (!CentreOfMassAngle(KinematicRatio(masses, energies[k]), labAngle, cm)) {
      char text[120];
      std::snprintf(text, sizeof text, "no centre-of-mass angle at %g degrees for E=%g",
                    static_cast<double>(labAngle), static_cast<double>(energies[k]));
      Stop(text);
    }
    rt.Write(kResultUnit, "(2F10.3)", {energies[k], ANGINT(g, cm)});
  }
}

}  // namespace rmatrix
