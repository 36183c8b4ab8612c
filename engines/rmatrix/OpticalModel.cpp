/*
 * Solves elastic scattering from a complex nuclear potential at one energy. OMSCAT unpacks the
 * potential and kinematics into the OmStore, and OMSMAT integrates the radial equation for each
 * partial wave and spin state, matches it to Coulomb functions and leaves 1 - Re S, Im S and 1 -
 * |S|^2 in X, Y and A. The integrated and angular cross-sections are built from those arrays, so
 * they must run after OMSMAT and with the lmax it returns. Store arrays count from 1: wave l sits
 * at index l + 1, and state jj means j = l - s - 1 + jj.
 */
#include "engines/rmatrix/OpticalModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engines/reaction/runtime/EngineStop.h"
#include "engines/rmatrix/CoulombWave.h"
#include "engines/rmatrix/EngineConfig.h"

namespace rmatrix {

namespace {

// These factors fix the units of the whole calculation: masses in u, energies in MeV and lengths
// in fm, with k^2 in fm^-2.
constexpr float kEtaFactor = 0.15748604f;
constexpr float kWaveNumberFactor = 4.784468f;
constexpr float kSpinOrbitFactor = 2.0436549f;
constexpr int kCoulombWaves = kOmWaves - 1;  // L = 0..30

std::size_t Index(int i) { return static_cast<std::size_t>(i); }

// The rows follow projectile codes 1 to 6 (n, p, d, t, 3He, alpha) and hold mass, charge and spin;
// ParticleOf relies on this order.
const Particle kParticles[6] = {{1.008665f, 0.0f, 0.5f}, {1.007825f, 1.0f, 0.5f},
                                {2.014102f, 1.0f, 1.0f}, {3.01605f, 1.0f, 0.5f},
                                {3.01603f, 2.0f, 0.5f},  {4.002603f, 2.0f, 0.0f}};

// The energy must be above zero even when c3 is zero, because 0 times log(0) is NaN. Negative
// depths are cut to zero, so a falling slope cannot turn absorption into a source.
float Polynomial(const PotentialStore& p, int i, float e, bool linear) {
  const auto n = Index(i);
  const float v = p.c0[n] + (linear ? p.c1[n] * e : 0.0f) + p.c2[n] * e * e + p.c3[n] * std::log(e);
  return v < 0.0f ? 0.0f : v;
}

// The product with ecap makes a cap of zero mean no cap: with ecap = 100, E = 120 gives 20 * 100 >
// 0, while ecap = 0 gives 0.
bool AboveCap(const PotentialStore& p, float e) { return (e - p.ecap) * p.ecap > 0.0f; }

// Cross-section sums over the spin states with the given weights of state jj (1..3).
template <class Weight>
void Sums(OmStore& s, int e, int lmax, int states, Weight weight) {
  const auto E = Index(e);
  s.sigmaSE[E] = s.sigmaR[E] = s.sigmaT[E] = 0.0f;
  s.T[E].fill(0.0f);
  float se = 0.0f, re = 0.0f, to = 0.0f;
  for (int l = 0; l < lmax; ++l) {
    const auto L = Index(l + 1);
    float t = 0.0f;
    for (int jj = 1; jj <= states; ++jj) {
      const float w = weight(l, jj);
      const float x = s.X[Index(jj)][L], y = s.Y[Index(jj)][L];
      // With x = 1 - Re S and y = Im S, 2x - x^2 - y^2 is 1 - |S|^2, the absorbed part, and x^2 +
      // y^2 is |1 - S|^2, the elastic part. Their sum is 2x, so the total equals elastic plus
      // reaction.
      re += w * (2.0f * x - x * x - y * y);
      se += w * (x * x + y * y);
      to += w * 2.0f * x;
      t += w * s.A[Index(jj)][L];
    }
    // The weights of one wave add up to 2l + 1 in all three spin cases, so this is the mean
    // transmission of the wave.
    s.T[E][L] = t / (2.0f * static_cast<float>(l) + 1.0f);
  }
  // The factor 10 turns fm^2 into mb.
  const float f = 10.0f * s.pi / s.k2;
  s.sigmaSE[E] = f * se;
  s.sigmaR[E] = f * re;
  s.sigmaT[E] = f * to;
}

}  // namespace

const Particle* ParticleOf(int code) {
  return code >= 1 && code <= 6 ? &kParticles[code - 1] : nullptr;
}

// The file order differs from the argument order: value 19 (energy slope of the real depth) moves
// to p[8], value 20 (slope of the surface depth) to p[12], and value 16 (real surface depth) to
// the end.
OmArguments ArgumentsFromFile(const std::array<float, 21>& p) {
  return {p[1],  p[2],  p[3],  p[4],  p[5],  p[6],  p[7],  p[8],  p[19], p[9],
          p[10], p[11], p[20], p[12], p[13], p[14], p[15], p[17], p[18], p[16]};
}

// The five places p[3] to p[7] stay zero, so waves l = 1..5 get no depth of their own. Such a
// potential therefore needs the SingleDepth model, which reads c0[1] for every wave.
OmArguments FromNineteenArguments(const OmArguments15& q) {
  OmArguments p{};
  for (std::size_t i = 0; i < 3; ++i) p[i] = q[i];
  for (std::size_t i = 3; i < 15; ++i) p[i + 5] = q[i];
  return p;
}

OmArguments15 NineteenArgumentsFromFile(const std::array<float, 21>& v) {
  return {v[1], v[2], v[3], v[14], v[4],  v[5],  v[6], v[15],
          v[7], v[8], v[9], v[10], v[12], v[13], v[11]};
}

// Term i is 1 for the real volume, 2 for the imaginary surface, 3 for the imaginary volume and 4
// for the spin-orbit depth. The cap is tested before the model, so above it even the Revised model
// takes the surface depth from the polynomial at ecap.
float DepthTerm(const PotentialStore& p, DepthModel model, int i, float e) {
  if (i == 2 && AboveCap(p, e)) return Polynomial(p, 2, p.ecap, true);
  if (model != DepthModel::Revised) return Polynomial(p, i, e, true);
  if (i != 2) return Polynomial(p, i, e, false);
  // The Revised model reuses the two slopes as width and midpoint of a Fermi step. With c0[2] =
  // 10, midpoint 20 and width 5, E = 25 gives 10 * 0.731 = 7.31. Zero width means a sharp step
  // with half the depth exactly at the midpoint.
  const float width = p.c1[1], middle = p.c1[2];
  float step = 0.5f;
  if (width != 0.0f)
    step = 1.0f - 1.0f / (1.0f + std::exp((e - middle) / width));
  else if (e != middle)
    step = e > middle ? 1.0f : 0.0f;
  const float v = p.c0[2] * step;
  return v < 0.0f ? 0.0f : v;
}

// Waves l = 0..5 have their own depths and higher ones fall back to D[0] without a slope. In the
// Standard model D[2] = 50 with slope -0.3 gives 47 at 10 MeV. Only the SingleDepth value is cut
// at zero.
float RealVolumeDepth(const PotentialStore& p, DepthModel model, int l, float e) {
  switch (model) {
    case DepthModel::SingleDepth:
      return Polynomial(p, 1, e, true);
    case DepthModel::Revised:
      return l <= 5 ? p.D[Index(l)] : p.D[0];
    case DepthModel::Standard:
      break;
  }
  return l <= 5 ? p.D[Index(l)] + p.c1[1] * e : p.D[0];
}

// The sign of r[2] selects the surface shape in OMSMAT, so the magnitude is kept separately.
void SETABS(OmStore& s) { s.absR2 = std::fabs(s.pot.r[2]); }

void OMSCAT(OmStore& s, float energy, int zt, float mt, int code, const OmArguments15& q) {
  OMSCAT(s, energy, zt, mt, code, FromNineteenArguments(q));
}

void OMSCAT(OmStore& s, float energy, int zt, float mt, int code, const OmArguments& p) {
  const Particle* particle = ParticleOf(code);
  if (!particle) {
    char text[80];
    std::snprintf(text, sizeof text, "projectile code %d is not 1 to 6", code);
    throw engine::EngineStop({text});
  }
  s.pi = 3.1415927f;
  s.printMode = 3;
  s.angularOutput = true;
  s.systematics = 0;
  // The factorials serve the coupling coefficients in ANGCPL, and the angle tables serve both
  // angular routines, so both are filled before any scattering is computed.
  FACTAB(s.factorials);
  ANGLEG(s.angles, s.angleMode, s.nang);

  s.ne = 1;
  s.elab[1] = s.ecm[1] = std::fabs(energy);
  s.izt = zt;
  s.zt = static_cast<float>(zt);
  s.mt = mt;
  s.mp = particle->mass;
  s.zp = particle->charge;
  s.sp = particle->spin;
  s.ns = static_cast<int>(2.0f * s.sp + 1.001f);
  s.labToCm = mt / (mt + s.mp);
  // A positive energy is taken as c.m. and a negative one as laboratory energy: -10 for protons on
  // mass 100 gives 10 * 100 / 101.008 = 9.90 MeV. OMSMAT works from ecm alone and derives its own
  // laboratory energy.
  if (energy <= 0.0f) s.ecm[1] = std::fabs(energy) * s.labToCm;

  // Argument order: p1..p8, p19, p9, p10, p11, p20, p12, p13, p14, p15, p17, p18, p16.
  PotentialStore& v = s.pot;
  // Starts from a fresh store so that no term of an earlier call survives.
  v = PotentialStore();
  v.r[1] = p[0];
  v.a[1] = p[1];
  for (int l = 0; l < 6; ++l) v.D[Index(l)] = p[Index(2 + l)];
  // The l = 0 depth is stored a second time here because SingleDepth reads c0[1] and not D.
  v.c0[1] = p[2];
  v.c1[1] = p[8];
  v.r[2] = p[9];
  v.a[2] = p[10];
  v.c0[2] = p[11];
  v.c1[2] = p[12];
  // The imaginary volume term receives only a geometry here. It still matters, because OMSMAT
  // includes this radius when it sets the matching distance.
  v.r[3] = 1.25f;
  v.a[3] = 0.65f;
  v.r[4] = p[13];
  v.a[4] = p[14];
  v.c0[4] = p[15];
  v.r[5] = p[16];
  v.r[6] = p[17];
  v.a[6] = p[18];
  v.vd = p[19];
  v.ecap = 100.0f;
  if (s.systematics != 0) OMPSYS(s, code, s.systematics);

  for (auto& row : s.T) row.fill(0.0f);
  SETABS(s);
  int lmax = 0;
  OMSMAT(s, lmax, s.printMode);
  if (s.ns == 2)
    XSSPNH(s, 1, lmax, s.printMode);
  else if (s.ns == 3)
    XSSPN1(s, 1, lmax, s.printMode);
  else
    XSSPN0(s, 1, lmax, s.printMode);
  if (s.angularOutput) {
    // Neutrons have no Coulomb amplitude, so a finite Legendre series describes their angular
    // distribution. The other projectiles need the Coulomb amplitude added coherently to the
    // partial waves.
    if (code == 1)
      ANGCPL(s, lmax, s.angleMode, s.nang, s.ns);
    else
      OMXSEC(s, lmax, 1, s.nang, s.ns, 0);
  }
}

// Loads a global parameter set for the projectile. Codes outside 2 to 6 count as neutrons, and a
// selector without a branch of its own gets the last set of its projectile. Fields that a branch
// does not name keep their stored values, so the potential must be initialised first.
void OMPSYS(OmStore& s, int code, int selector) {
  PotentialStore& v = s.pot;
  const float A = s.mt, Z = s.zt;
  // Relative neutron excess (N - Z) / A: A = 208 and Z = 82 give 44 / 208 = 0.21.
  const float eps = (A - 2.0f * Z) / A;
  const float a13 = std::pow(A, 0.333333f), a23 = std::pow(A, 0.666667f);
  const int c = code >= 2 && code <= 6 ? code : 1;
  auto spinOrbit = [&](float vso, float r4, float a4) {
    v.c0[4] = vso;
    v.r[4] = r4;
    v.a[4] = a4;
  };
  if (c == 1 && selector == 2) {
    v.c0[1] = 56.3f - 24.0f * eps, v.c1[1] = -0.32f, v.r[1] = 1.17f, v.a[1] = 0.75f;
    v.c0[2] = 13.0f - 12.0f * eps, v.c1[2] = -0.25f, v.c0[3] = -1.56f, v.c1[3] = 0.22f;
    v.r[2] = v.r[3] = 1.26f, v.a[2] = v.a[3] = 0.58f;
    spinOrbit(6.2f, 1.01f, 0.75f);
  } else if (c == 1 && selector == 3) {
    v.c0[1] = 47.14f - 22.5f * eps, v.r[1] = 1.27f, v.a[1] = 0.71f;
    v.c0[2] = 12.16f - 2.03f * eps, v.r[2] = 1.27f, v.a[2] = 0.434f;
    spinOrbit(4.55f, 1.08f, 0.71f);
  } else if (c == 1 && selector == 4) {
    v.c0[1] = 71.0f, v.r[1] = 0.000193f * A + 1.182f, v.a[1] = 0.65f;
    v.c0[2] = 7.0f, v.c1[2] = 0.4f, v.r[2] = 1.21f, v.a[2] = 0.47f;
    spinOrbit(7.0f, v.r[1], 0.65f);
    // A positive range makes OMSMAT drop the imaginary volume depth.
    v.range = 0.85f;
  } else if (c == 1 && selector == 5) {
    v.c0[1] = 50.378f - 27.073f * eps, v.c1[1] = -0.354f, v.r[1] = 1.264f, v.a[1] = 0.612f;
    v.c0[2] = 9.265f - 12.666f * eps, v.c1[2] = -0.232f, v.c2[2] = 0.03318f;
    v.r[2] = 1.256f, v.a[2] = 0.553f, v.a2slope = 0.0144f;
    spinOrbit(6.2f, 1.01f, 0.75f);
    // Above this cap the surface depth and diffuseness stay at their 10 MeV values; the
    // diffuseness stops at 0.553 + 0.0144 * 10 = 0.697 fm.
    v.ecap = 10.0f;
  } else if (c == 1) {
    // The spin-orbit values must be set first, because the real radius below copies r[4].
    spinOrbit(7.0f, 1.322f - 0.00076f * A + 4e-6f * A * A - 8e-9f * A * A * A, 0.66f);
    v.c0[1] = 47.01f, v.c1[1] = -0.267f, v.c2[1] = -0.00118f, v.r[1] = v.r[4], v.a[1] = 0.66f;
    v.c0[2] = 9.52f, v.c1[2] = -0.053f;
    v.r[2] = 1.266f - 0.00037f * A + 2e-6f * A * A - 4e-9f * A * A * A, v.a[2] = 0.48f;
  } else if (c == 2 && selector == 2) {
    v.c0[1] = 54.0f + 24.0f * eps + 0.4f * Z / a13, v.r[1] = 1.17f, v.a[1] = 0.75f;
    v.c0[2] = 11.8f + 12.0f * eps, v.c1[2] = -0.25f, v.c0[3] = -2.7f, v.c1[3] = 0.22f;
    v.r[2] = v.r[3] = 1.32f, v.a[2] = v.a[3] = 0.52f;
    spinOrbit(6.2f, 1.01f, 0.75f);
    v.r[5] = 1.25f;
  } else if (c == 2) {
    v.c0[1] = 53.3f + 27.0f * eps + 0.4f * Z / a13, v.c1[1] = -0.55f, v.r[1] = 1.25f,
    v.a[1] = 0.65f;
    v.c0[2] = 13.5f, v.r[2] = 1.25f, v.a[2] = 0.47f;
    spinOrbit(7.5f, 1.25f, 0.47f);
    v.r[5] = 1.25f;
  } else if (c == 3 && selector == 2) {
    v.c0[1] = 81.0f + 2.0f * Z / a13, v.c1[1] = -0.22f, v.r[1] = 1.15f, v.a[1] = 0.81f;
    v.c0[2] = 14.4f, v.c1[2] = 0.24f, v.r[2] = 1.34f, v.a[2] = 0.68f;
    v.r[5] = 1.15f;
  } else if (c == 3) {
    v.c0[1] = 91.13f + 2.2f * Z / a13, v.r[1] = 1.05f, v.a[1] = 0.86f;
    v.c0[2] = 218.0f / a23, v.r[2] = 1.43f, v.a[2] = 0.5f + 0.013f * a23;
    spinOrbit(7.0f, 0.75f, 0.5f);
    v.r[5] = 1.3f;
  } else if (c == 4) {
    v.c0[1] = 165.0f - 6.4f * eps, v.c1[1] = -0.17f, v.r[1] = 1.2f, v.a[1] = 0.72f;
    v.c0[3] = 46.0f - 110.0f * eps, v.c1[3] = -0.33f, v.r[3] = 1.4f, v.a[3] = 0.84f;
    spinOrbit(2.5f, 1.2f, 0.72f);
    v.r[5] = 1.3f;
  } else if (c == 5) {
    v.c0[1] = 151.9f + 50.0f * eps, v.c1[1] = -0.17f, v.r[1] = 1.2f, v.a[1] = 0.72f;
    v.c0[3] = 41.7f - 44.0f * eps, v.c1[3] = -0.33f, v.r[3] = 1.4f, v.a[3] = 0.88f;
    spinOrbit(2.5f, 1.2f, 0.72f);
    v.r[5] = 1.3f;
  } else {
    v.c0[1] = 185.0f, v.r[1] = 1.4f, v.a[1] = 0.52f;
    v.c0[3] = 25.0f, v.r[3] = 1.4f, v.a[3] = 0.52f;
    v.r[5] = 1.4f;
  }
  // The radial solution reads per-partial-wave depths: the systematic real depth and
  // its slope serve every partial wave.
  for (float& d : v.D) d = v.c0[1];
}

// Integrates u'' = (ll / r^2 + U + iW - k2) u outwards by the Numerov scheme and returns u and its
// derivative at r = nstep * h. It reads mesh points 1 to nstep + 3, and nstep may not exceed
// kOmSteps, which sizes the work arrays.
void NUMROV(const RadialPotential& v, double k2, int nstep, double h, double ll, double so,
            std::complex<double>& u, std::complex<double>& up) {
  using C = std::complex<double>;
  const double h12 = h * h / 12.0;
  const int last = nstep + 5;
  std::array<C, kOmSteps + 6> y{};
  std::array<C, kOmSteps + 6> t{};  // Numerov coefficients T_n, 1-based
  y[1] = 0.0;
  t[1] = 0.0;
  // Entry 2 is the origin, where u should vanish. The tiny value only sets the scale, which
  // cancels in the matching ratio, and t[2] = -1 makes the factor 1 + t[2] zero, so it does not
  // enter the step to entry 4.
  y[2] = C(1e-20, 1e-20);
  t[2] = -1.0;
  for (int n = 3; n <= last; ++n) {
    const double r = (n - 2) * h;
    const auto m = Index(n - 2);
    const double U = static_cast<double>(v.real[m]) + so * static_cast<double>(v.so[m]);
    const double W = v.imag[m];
    t[Index(n)] = C((k2 - ll / (r * r) - U) * h12, -W * h12);
    const auto N = Index(n);
    y[N] = ((2.0 - 10.0 * t[N - 1]) * y[N - 1] - (1.0 + t[N - 2]) * y[N - 2]) / (1.0 + t[N]);
  }
  const auto n = Index(nstep + 2);
  u = y[n];
  // Seven-point central derivative; it needs three points beyond the matching radius, which is why
  // the integration runs to nstep + 5.
  up = ((y[n + 3] - y[n - 3]) - 9.0 * (y[n + 2] - y[n - 2]) + 45.0 * (y[n + 1] - y[n - 1])) /
       (60.0 * h);
}

void OMSMAT(OmStore& s, int& lmax, int /*mode*/) {
  for (auto* t : {&s.X, &s.Y, &s.A})
    for (auto& row : *t) row.fill(0.0f);
  const PotentialStore& p = s.pot;
  const float ecm = s.ecm[1];
  const float mu = s.mt * s.mp / (s.mt + s.mp);
  // Depths are functions of the laboratory energy, while the wave number uses the c.m. energy.
  const float elab = (s.mt + s.mp) * ecm / s.mt;
  const float kappa = mu * kWaveNumberFactor / 100.0f;
  s.k2 = kappa * ecm;
  s.k = std::sqrt(s.k2);
  s.eta = std::sqrt(mu / ecm) * s.zp * s.zt * kEtaFactor;
  const float a13 = std::pow(s.mt, 0.333333f);

  std::array<float, 7> R{}, a{};
  for (int i = 1; i <= 6; ++i) {
    R[Index(i)] = std::fabs(p.r[Index(i)]) * a13;
    a[Index(i)] = p.a[Index(i)];
  }
  // The cap takes the imaginary surface depth and diffuseness at Ecap.
  const float e2 = AboveCap(p, elab) ? p.ecap : elab;
  std::array<float, 5> V{};
  for (int i = 1; i <= 4; ++i) V[Index(i)] = DepthTerm(p, s.depth, i, elab);
  if (a[2] > 0.0f) a[2] += p.a2slope * e2;
  if (p.range > 0.0f) V[3] = 0.0f;
  // A diffuseness that is not positive becomes 1 so that the exponentials can divide by it. This
  // follows the energy slope above, which applies only to a diffuseness that was given.
  for (int i = 1; i <= 6; ++i)
    if (a[Index(i)] <= 0.0f) a[Index(i)] = 1.0f;

  // Matching needs a radius where the nuclear terms have died out. At R + 7a a Woods-Saxon form is
  // down to about 0.0009, and the factor 1.5 goes further: A = 100 with r = 1.25 and a = 0.65
  // gives 1.5 * (5.80 + 4.55) = 15.5 fm.
  const float rmax = 1.5f * std::max({R[1] + 7.0f * a[1], R[2] + 7.0f * a[2], R[3] + 7.0f * a[3]});
  const float kr = s.k * rmax;
  std::array<double, kCoulombWaves + 1> F{}, Fp{}, G{}, Gp{};
  if (!COULWF(kr, s.eta, 0, kCoulombWaves, F.data(), Fp.data(), G.data(), Gp.data(), 1e-14f,
              999.0f)) {
    char text[120];
    std::snprintf(text, sizeof text, "Stop in COULWF: no convergence for eta=%g rho=%g",
                  static_cast<double>(s.eta), static_cast<double>(kr));
    throw engine::EngineStop({text});
  }
  const float h = rmax / static_cast<float>(kOmSteps);
  // Half of the charge product in MeV fm, so the Coulomb energy outside the nucleus is 2c / r.
  const float c = s.eta * s.k / kappa;
  const bool charged = s.zp * s.zt != 0.0f;
  s.ns = static_cast<int>(2.0f * s.sp + 1.001f);

  lmax = kOmWaves;
  RadialPotential pot;
  float builtDepth = 0.0f;
  for (int l = 0; l < kOmWaves; ++l) {
    // The potential is rebuilt only when the wave's real depth differs from the last one
    // (once per energy when one depth serves every wave).
    const float depth = RealVolumeDepth(p, s.depth, l, elab);
    const bool rebuild = l == 0 || depth != builtDepth;
    builtDepth = depth;
    std::array<float, 7> e{}, step{};
    for (int i = 1; i <= 6; ++i) {
      // The exponentials start at r = h and are multiplied by a constant step at each mesh point,
      // giving exp((r - R) / a) without a fresh exp call; the update must therefore come last in
      // the mesh loop.
      e[Index(i)] = std::exp((h - R[Index(i)]) / a[Index(i)]);
      step[Index(i)] = std::exp(h / a[Index(i)]);
    }
    for (int n = 1; rebuild && n <= kOmMesh; ++n) {
      const float r = static_cast<float>(n) * h;
      // The factor 4 makes the surface form equal to 1 at r = R, so vd is the depth at the peak.
      float re = depth / (1.0f + e[1]) + 4.0f * p.vd * e[6] / ((1.0f + e[6]) * (1.0f + e[6]));
      float im = V[3] / (1.0f + e[3]);
      // A positive r[2] selects the Woods-Saxon derivative, zero or negative a Gaussian around
      // |r[2]| A^(1/3).
      if (p.r[2] > 0.0f) {
        im += 4.0f * V[2] * e[2] / ((1.0f + e[2]) * (1.0f + e[2]));
      } else {
        const float q = (r - R[2]) / a[2];
        im += V[2] * std::exp(std::max(-600.0f, -q * q));
      }
      // Inside R[5] this is the potential of a uniformly charged sphere, outside that of a point
      // charge; both give 2c / R[5] at the boundary. A zero radius leaves the point charge
      // everywhere.
      if (charged) re -= r < R[5] ? c * (3.0f - (r / R[5]) * (r / R[5])) / R[5] : 2.0f * c / r;
      const float so = V[4] * kSpinOrbitFactor * e[4] / ((1.0f + e[4]) * (1.0f + e[4]) * a[4] * r);
      pot.real[Index(n)] = -kappa * re;
      pot.imag[Index(n)] = -kappa * im;
      pot.so[Index(n)] = -kappa * so;
      for (int i = 1; i <= 6; ++i) e[Index(i)] *= step[Index(i)];
    }
    using Cd = std::complex<double>;
    const Cd hp(G[Index(l)], F[Index(l)]), hm(G[Index(l)], -F[Index(l)]);
    const Cd hpp(Gp[Index(l)], Fp[Index(l)]), hmp(Gp[Index(l)], -Fp[Index(l)]);
    const double kd = s.k;
    const auto L = Index(l + 1);
    for (int jj = 1; jj <= s.ns; ++jj) {
      const float j = static_cast<float>(l) - s.sp - 1.0f + static_cast<float>(jj);
      // States with j below |l - s| do not exist, such as j = -1/2 for l = 0. Their X, Y and A
      // stay zero, which means S = 1 and no scattering.
      if (!(std::fabs(static_cast<float>(l) - s.sp) <= j + 1e-4f)) continue;
      // This is twice l.s: for l = 2 and spin 1/2 it is 2 for j = 5/2 and -3 for j = 3/2.
      const double so = static_cast<double>(j) * (j + 1.0) - static_cast<double>(l) * (l + 1.0) -
                        static_cast<double>(s.sp) * (s.sp + 1.0);
      Cd u, up;
      NUMROV(pot, s.k2, kOmSteps, h, static_cast<double>(l) * (l + 1.0), so, u, up);
      // Solves u proportional to H- - S H+ with H+- = G +- iF for S. The Coulomb derivatives are
      // taken with respect to kr, hence the factor k.
      const Cd S = (up * hm - u * kd * hmp) / (up * hp - u * kd * hpp);
      s.X[Index(jj)][L] = static_cast<float>(1.0 - S.real());
      s.Y[Index(jj)][L] = static_cast<float>(S.imag());
      s.A[Index(jj)][L] = static_cast<float>(1.0 - std::norm(S));
    }
    // The first wave whose highest-j state shows no positive 1 - Re S ends the expansion and is
    // cleared in all its states. lmax is thus the number of waves kept, l = 0..lmax - 1, and may
    // be zero.
    if (s.X[Index(s.ns)][L] <= 0.0f) {
      for (int jj = 1; jj <= 3; ++jj)
        s.X[Index(jj)][L] = s.Y[Index(jj)][L] = s.A[Index(jj)][L] = 0.0f;
      lmax = l;
      break;
    }
  }
  s.lmax = lmax;
  s.lmaxMinus1 = lmax - 1;
}

void XSSPN0(OmStore& s, int e, int lmax, int /*mode*/) {
  Sums(s, e, lmax, 1, [](int l, int) { return 2.0f * static_cast<float>(l) + 1.0f; });
}

void XSSPNH(OmStore& s, int e, int lmax, int /*mode*/) {
  Sums(s, e, lmax, 2, [](int l, int jj) {
    return jj == 1 ? static_cast<float>(l) : static_cast<float>(l) + 1.0f;
  });
}

// The weights are (2j + 1) / 3. For l = 0 the first one is -1/3, but that state has j = -1 and its
// entries are zero.
void XSSPN1(OmStore& s, int e, int lmax, int /*mode*/) {
  Sums(s, e, lmax, 3, [](int l, int jj) {
    return (2.0f * static_cast<float>(l) + 2.0f * static_cast<float>(jj) - 3.0f) / 3.0f;
  });
}

void OMXSEC(OmStore& s, int lmax, int /*flag*/, int nang, int ns, int /*opt*/) {
  using C = std::complex<float>;
  const C i1(0.0f, 1.0f);
  for (int i = 1; i <= nang; ++i) {
    const auto I = Index(i);
    s.sigma[I] = s.ratio[I] = s.analysing[I] = 0.0f;
    // A Coulomb value of 1 keeps the ratio defined when there is no charge or at zero angle; the
    // ratio is then the cross-section itself.
    s.sigmaC[I] = 1.0f;
    s.fC[I] = 0.0f;
  }
  std::array<std::array<C, kOmWaves + 1>, 4> S{};
  for (int jj = 1; jj <= 3; ++jj)
    for (int L = 1; L <= kOmWaves; ++L)
      S[Index(jj)][Index(L)] = C(1.0f - s.X[Index(jj)][Index(L)], s.Y[Index(jj)][Index(L)]);
  std::array<C, kOmWaves + 1> phase{};  // e^{2 i sigma_l}, index l + 1
  phase.fill(1.0f);
  float sigma0 = 0.0f;
  if (s.eta != 0.0f) {
    sigma0 = std::arg(CGAMMA(C(1.0f, s.eta)));
    float sl = sigma0;
    for (int l = 0; l < kOmWaves; ++l) {
      // Each Coulomb phase follows from the one before: sigma_l = sigma_(l-1) + atan(eta / l).
      if (l > 0) sl += std::atan(s.eta / static_cast<float>(l));
      phase[Index(l + 1)] = std::exp(2.0f * i1 * sl);
    }
    for (int i = 1; i <= nang; ++i) {
      const auto I = Index(i);
      const float x = (1.0f - s.angles.x[I]) / 2.0f;
      // The Coulomb amplitude diverges at zero angle, where sin^2(theta / 2) = 0, so that angle
      // keeps the preset values.
      if (x == 0.0f) continue;
      s.fC[I] = -s.eta / (2.0f * x) * std::exp(i1 * (2.0f * sigma0 - s.eta * std::log(x)));
      s.sigmaC[I] = std::norm(s.fC[I]) / s.k2 * 10.0f;
    }
  }
  if (ns != 3) {
    for (int i = 1; i <= nang; ++i) {
      const auto I = Index(i);
      const auto& P = s.angles.P[I];
      const auto& P1 = s.angles.P1[I];
      C sumA(0.0f), sumB(0.0f);
      for (int l = 0; l < lmax; ++l) {
        const auto L = Index(l + 1);
        const float fl = static_cast<float>(l);
        if (ns == 2) {
          sumA += ((fl + 1.0f) * (1.0f - S[2][L]) + fl * (1.0f - S[1][L])) * phase[L] * P[Index(l)];
          // The spin-flip part depends on the difference of the two j states, so it vanishes
          // without spin-orbit splitting.
          sumB += (S[1][L] - S[2][L]) * phase[L] * P1[Index(l)];
        } else {
          sumA += (2.0f * fl + 1.0f) * phase[L] * (1.0f - S[1][L]) * P[Index(l)];
        }
      }
      const C fa = (s.fC[I] + 0.5f * i1 * sumA) / s.k;
      if (ns == 2) {
        const C fb = sumB / (2.0f * s.k);
        s.sigma[I] = 10.0f * (std::norm(fa) + std::norm(fb));
        // In percent: sigma already holds a factor 10, so 2000 / 10 leaves 100 times 2 Re(fb fa*)
        // / (|fa|^2 + |fb|^2).
        s.analysing[I] =
            s.sigma[I] != 0.0f ? 2000.0f * (fb * std::conj(fa)).real() / s.sigma[I] : 0.0f;
      } else {
        s.sigma[I] = 10.0f * std::norm(fa);
      }
      s.ratio[I] = s.sigma[I] / s.sigmaC[I];
    }
  }
  for (int i = 1; i <= std::min(nang, AngleGrid::kAngles); ++i) {
    s.outAngle[Index(i)] = s.angles.angleTable[Index(i)];
    s.outSigma[Index(i)] = s.sigma[Index(i)];
  }
}

// Expands the elastic cross-section as a sum of B_L P_L, each B_L coupling all pairs of waves and
// spin states. Two waves of at most lmax - 1 couple up to L = 2 lmax - 2; with lmax = 0 both L
// loops are empty and the result is zero.
void ANGCPL(OmStore& s, int lmax, int mode, int nang, int ns) {
  const float sp = s.sp;
  const int Lmax = 2 * lmax - 2;
  std::array<float, 2 * kOmWaves> B{};
  for (int L = 0; L <= Lmax; ++L) {
    float sum = 0.0f;
    for (int l1 = 0; l1 < lmax; ++l1)
      for (int l2 = 0; l2 < lmax; ++l2) {
        // The coupling coefficient with zero projections vanishes for an odd sum, so these pairs
        // are skipped before the costly calls.
        if ((l1 + l2 + L) % 2 != 0) continue;
        const float f1 = static_cast<float>(l1), f2 = static_cast<float>(l2);
        const float cg = CLEBSH(s.factorials, f1, f2, static_cast<float>(L), 0.0f, 0.0f, 0.0f);
        if (cg == 0.0f) continue;
        for (int j1i = 1; j1i <= ns; ++j1i) {
          const float j1 = f1 - sp - 1.0f + static_cast<float>(j1i);
          if (!(std::fabs(f1 - sp) <= j1 + 1e-4f)) continue;
          for (int j2i = 1; j2i <= ns; ++j2i) {
            const float j2 = f2 - sp - 1.0f + static_cast<float>(j2i);
            if (!(std::fabs(f2 - sp) <= j2 + 1e-4f)) continue;
            const float z = cg *
                            std::sqrt((2.0f * f1 + 1.0f) * (2.0f * f2 + 1.0f) * (2.0f * j1 + 1.0f) *
                                      (2.0f * j2 + 1.0f)) *
                            RACAHC(s.factorials, f1, j1, f2, j2, sp, static_cast<float>(L));
            const auto a1 = Index(l1 + 1), a2 = Index(l2 + 1);
            // The bracket is the real part of (1 - S1) times the conjugate of (1 - S2).
            sum += z * z *
                   (s.X[Index(j1i)][a1] * s.X[Index(j2i)][a2] +
                    s.Y[Index(j1i)][a1] * s.Y[Index(j2i)][a2]);
          }
        }
      }
    // The 8 is 4 (2s + 1) for spin 1/2, so the normalisation holds for that spin only.
    B[Index(L)] = 10.0f / (8.0f * s.k2) * sum;
  }
  for (int i = 1; i <= nang; ++i) {
    float v = 0.0f;
    for (int L = 0; L <= Lmax && L < AngleGrid::kOrders; ++L)
      v += B[Index(L)] * s.angles.P[Index(i)][Index(L)];
    s.sigma[Index(i)] = v;
  }
  // Trapezoidal integral over the solid angle.
  float integral = 0.0f;
  // Mode 2 integrates over cos(theta) in steps of 0.02, other modes over theta in steps of 2.5
  // degrees; the steps must agree with the grid that ANGLEG builds.
  if (mode == 2) {
    for (int i = 1; i < nang; ++i)
      integral += 0.5f * (s.sigma[Index(i)] + s.sigma[Index(i + 1)]) * 0.02f;
  } else {
    const float step = 2.5f * s.pi / 180.0f;
    for (int i = 1; i < nang; ++i) {
      const float t1 = s.angles.angleTable[Index(i)] * s.pi / 180.0f;
      const float t2 = s.angles.angleTable[Index(i + 1)] * s.pi / 180.0f;
      integral +=
          0.5f * (s.sigma[Index(i)] * std::sin(t1) + s.sigma[Index(i + 1)] * std::sin(t2)) * step;
    }
  }
  s.integral = 2.0f * s.pi * integral;
}

}  // namespace rmatrix
