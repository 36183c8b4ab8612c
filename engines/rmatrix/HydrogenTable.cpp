/*
 * Tabulates elastic p + 4He cross-sections over a list of energies. The driver checks its
 * arguments, turns the laboratory angle into one c.m. angle and reads the whole point file before
 * computing anything. Each energy is then reduced to the c.m. energy and passes through phase
 * shifts, amplitudes at the fixed angle and a conversion chosen by the quantity argument. Because
 * of that reduction both choices of projectile share the same levels and phase shifts.
 */
#include "engines/rmatrix/HydrogenTable.h"

#include <cmath>
#include <complex>
#include <cstdio>

#include "engines/rmatrix/CoulombWave.h"
#include "engines/rmatrix/EngineText.h"

namespace rmatrix {

namespace {

// Index 1 is hydrogen and 2 is helium-4, whichever of them is the projectile; masses are in u and
// the radius in fm.
constexpr float kM1 = 1.007825f, kM2 = 4.0026f, kZ1 = 1.0f, kZ2 = 2.0f, kRadius = 2.5f;
constexpr float kPi = 3.1415925f;
constexpr float kDegree = 0.017453292f;
constexpr int kPointUnit = 3, kResultUnit = 4;
constexpr int kMaxEnergies = 1000;

// Built-in levels: L, twice j, energy (MeV, c.m.), gamma^2 (MeV) held in single precision.
struct BuiltInLevel {
  int L, j2;
  float energy, gamma2;
};
constexpr BuiltInLevel kLevels[] = {{0, 1, 27.309f, 1.4208641f},  {1, 1, -0.238f, 45.5625f},
                                    {1, 3, -19.064f, 27.646562f}, {1, 3, 1000.0f, 3.247204f},
                                    {2, 3, 30.2f, 9.0601f},       {2, 5, 29.6f, 9.9225f},
                                    {3, 5, 100.0f, 55.800896f},   {3, 7, 100.0f, 74.995598f}};

[[noreturn]] void Stop(const std::string& text) { throw engine::EngineStop({text}); }

template <class T>
T ListValue(const std::string& text, const char* what) {
  T v{};
  try {
    engine::ReadListFrom(text, engine::InList()(v));
  } catch (const engine::FormatError& e) {
    Stop(std::string("Input error in the command-line ") + what + " \"" + text + "\": " + e.what());
  }
  return v;
}

}  // namespace

// The Coulomb functions at the channel radius give the penetrability P, the shift S and the
// hard-sphere phase phi; the levels of the same L and j sum to R, and delta = atan(P R / (1 - S
// R)) + phi. The energy must be positive, since it divides mu in eta and gives k by a square root.
HydrogenPhases HydrogenPhaseShifts(float ecm) {
  HydrogenPhases p;
  const float mu = kM1 * kM2 / (kM1 + kM2);
  p.k2 = ecm * mu * 0.04784468f;
  const float k = std::sqrt(p.k2);
  p.eta = 0.15748604f * kZ1 * kZ2 * std::sqrt(mu / ecm);
  const float rho = kRadius * k;
  std::array<double, 31> F{}, Fp{}, G{}, Gp{};
  if (!COULWF(rho, p.eta, 0, 30, F.data(), Fp.data(), G.data(), Gp.data(), 1e-14f, 999.0f)) {
    char text[120];
    std::snprintf(text, sizeof text, "Stop in COULWF: no convergence for eta=%g rho=%g",
                  static_cast<double>(p.eta), static_cast<double>(rho));
    Stop(text);
  }
  for (int L = 0; L < 4; ++L) {
    const auto i = static_cast<std::size_t>(L);
    const float fg = static_cast<float>(F[i] * F[i] + G[i] * G[i]);
    const float P = rho / fg;
    const float S = static_cast<float>(rho * (F[i] * Fp[i] + G[i] * Gp[i])) / fg;
    const float phi = -std::atan(static_cast<float>(F[i] / G[i]));
    for (int j = 0; j < 2; ++j) {
      // For L = 0 the lower state would be j = -1/2. Its phase stays zero, and
      // HydrogenCrossSection gives it no weight because L and P1[0] are both zero.
      if (L == 0 && j == 0) continue;
      float R = 0.0f;
      for (const BuiltInLevel& lv : kLevels)
        if (lv.L == L && lv.j2 == 2 * L + (j == 0 ? -1 : 1)) R += lv.gamma2 / (lv.energy - ecm);
      // The arctangent fixes delta only up to a multiple of pi, which is enough: exp(i delta)
      // sin(delta) is unchanged when pi is added.
      p.delta[i][static_cast<std::size_t>(j)] = std::atan(P * R / (1.0f - S * R)) + phi;
    }
    if (L > 0) p.sigma[i] = p.sigma[i - 1] + std::atan(p.eta / static_cast<float>(L));
  }
  return p;
}

HydrogenSigma HydrogenCrossSection(const HydrogenPhases& p, float thetaCm) {
  using C = std::complex<double>;
  const C i1(0.0, 1.0);
  const float x = std::cos(thetaCm), s = std::sin(thetaCm);
  const float P[4] = {1.0f, x, (3.0f * x * x - 1.0f) / 2.0f, (5.0f * x * x * x - 3.0f * x) / 2.0f};
  const float P1[4] = {0.0f, s, 3.0f * s * x, 1.5f * s * (5.0f * x * x - 1.0f)};
  const float half = std::sin(thetaCm / 2.0f);
  const float half2 = half * half;
  HydrogenSigma r;
  r.rutherford = p.eta * p.eta / (4.0f * half2 * half2) / p.k2 / 100.0f;
  // Amplitudes here are multiplied by k, hence the division by k^2 at the end; the further 100
  // turns fm^2 into barns. The common factor exp(2i sigma_0) is left out of both this term and the
  // partial waves, so their interference is unaffected.
  const C fC = -(static_cast<double>(p.eta) / (2.0 * half2)) *
               std::exp(i1 * static_cast<double>(p.eta) * std::log(1.0 / half2));
  C A = 0.0, B = 0.0;
  for (int L = 0; L < 4; ++L) {
    const auto l = static_cast<std::size_t>(L);
    const double up = p.delta[l][1], down = p.delta[l][0];
    const C Phi = std::exp(2.0 * i1 * static_cast<double>(p.sigma[l]));
    const C plus = std::exp(i1 * up) * std::sin(up);
    const C minus = std::exp(i1 * down) * std::sin(down);
    A += static_cast<double>(P[l]) * Phi * ((L + 1.0) * plus + static_cast<double>(L) * minus);
    B += static_cast<double>(P1[l]) * Phi * (minus - plus);
  }
  r.cm = static_cast<float>((std::norm(fC + A) + std::norm(B)) / p.k2 / 100.0);
  return r;
}

// A recoil angle of -30 degrees gives 180 - 60 = 120 degrees. For protons on helium-4 at 90
// degrees the result is 90 + asin(0.2518), about 104.6 degrees. With helium-4 as projectile two
// c.m. angles share a laboratory angle, and this returns the smaller one.
bool HydrogenCmAngle(float angleDegrees, bool heliumOnHydrogen, float& thetaCm) {
  const float theta = angleDegrees * kDegree;
  if (theta < 0.0f) {
    thetaCm = kPi + 2.0f * theta;
    return true;
  }
  const float ratio = heliumOnHydrogen ? kM2 / kM1 : kM1 / kM2;
  const float arg = ratio * std::sin(theta);
  // Rounding may push the sine just above 1 at the largest angle; such values are accepted and
  // clamped so that asin stays defined.
  if (arg > 1.0f + 1e-6f) return false;
  thetaCm = theta + std::asin(std::min(1.0f, arg));
  return true;
}

void HTABMAIN(engine::RunTime& rt, const std::vector<std::string>& args) {
  std::string base = ArgumentAt(args, 1).substr(0, 8);
  base.resize(8, ' ');
  const float angle = ListValue<float>(ArgumentAt(args, 2).substr(0, 8), "angle");
  std::string result = TrimRight(ArgumentAt(args, 3).substr(0, 256));
  if (result.empty()) result = "fort." + std::to_string(kResultUnit);
  const int quantity = ListValue<int>(ArgumentAt(args, 4).substr(0, 8), "quantity");
  if (angle == 0.0f) Stop("angle 0 is not allowed (the Rutherford cross-section is infinite)");
  // Written as a negated comparison so that a NaN angle is rejected too.
  if (!(std::fabs(angle) <= 180.0f)) {
    char text[120];
    std::snprintf(text, sizeof text,
                  "Input error in the command line, argument 2 (angle): %g degrees is not -180 to "
                  "180 degrees",
                  static_cast<double>(angle));
    Stop(text);
  }
  if (quantity < 0 || quantity > 3) {
    char text[80];
    std::snprintf(text, sizeof text, "output quantity %d is not 0 to 3", quantity);
    Stop(text);
  }
  const std::string points = base + ".pnt";
  // Only this exact name makes helium-4 the projectile. The base is padded with blanks, so a plain
  // "H-1" does not match and means protons on helium-4.
  const bool heliumOnHydrogen = points == "H-1xxxxx.pnt";
  float thetaCm = 0.0f;
  if (!HydrogenCmAngle(angle, heliumOnHydrogen, thetaCm)) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "angle %g degrees lies beyond the largest laboratory angle %.3f degrees of "
                  "helium-4 on hydrogen",
                  static_cast<double>(angle), static_cast<double>(std::asin(kM1 / kM2) / kDegree));
    Stop(text);
  }
  const float thetaLab = std::fabs(angle) * kDegree;

  rt.Open(kResultUnit, result);
  rt.StartWrite(kResultUnit);
  rt.Open(kPointUnit, points, engine::FileStatus::Old);
  std::vector<float> energies;
  for (float e = 0.0f; TryRecord(rt, kPointUnit, "(F12.3)", engine::InList()(e));) {
    if (energies.size() == static_cast<std::size_t>(kMaxEnergies))
      Stop(points + ": more than 1000 energies");
    energies.push_back(e);
  }

  for (float e : energies) {
    const float eabs = std::fabs(e);
    // A helium-4 energy becomes the energy of a proton with the same speed, so one c.m. formula
    // serves both cases: 4 MeV helium-4 gives 1.007 MeV and then 0.805 MeV in the c.m. system.
    const float eproj = heliumOnHydrogen ? kM1 * eabs / kM2 : eabs;
    const float ecm = kM2 * eproj / (kM1 + kM2);
    const HydrogenSigma s = HydrogenCrossSection(HydrogenPhaseShifts(ecm), thetaCm);
    float value = 0.0f;
    switch (quantity) {
      case 0:
        value = s.cm / s.rutherford;
        break;
      case 1:
        value = 1000.0f * s.cm;
        break;
      case 2:
        // Solid-angle ratio from c.m. to laboratory for the scattered particle, with 1000 for
        // mb/sr.
        value = 1000.0f * s.cm * std::sin(thetaCm) * std::sin(thetaCm) /
                (std::sin(thetaLab) * std::sin(thetaLab) * std::cos(thetaCm - thetaLab));
        break;
      default:
        // Reached by quantity 3 alone after the range check. For the recoil theta_cm = pi - 2
        // theta_lab, which makes the solid-angle ratio 4 cos(theta_lab).
        value = 4000.0f * std::cos(thetaLab) * s.cm;
        break;
    }
    rt.Write(kResultUnit, "(F10.3,A,F15.3)", {eabs, ",", value});
  }
}

}  // namespace rmatrix
