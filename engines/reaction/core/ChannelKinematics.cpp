/*
 * Computes energies, wave number, Sommerfeld parameter, radial mesh and phases of a channel.
 * BINDEN stores the options and charges in the engine's channel, and KINEM reads them from there,
 * so it has to run first. RADMESH calls KINEM and, unless both step and point count are given,
 * also reads the potential block, which must be filled by then. CHPHAS and PENFAC share
 * ChannelPhases, take masses and charges as arguments and leave the stored channel alone.
 */
#include "engines/reaction/core/ChannelKinematics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engines/reaction/core/CoulombFunctions.h"
#include "engines/reaction/core/Masses.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/runtime/EngineStop.h"

namespace reaction {

namespace {

// The constants of the channel kinematics; the main program's differ.
constexpr double kAmu = 931.5017646;   // MeV
constexpr double kHbarC = 197.328604;  // MeV fm
constexpr double kAlphaInv = 137.0360411;
// About 0.04784 per MeV, fm^2 and u, so k^2 in fm^-2 is this times the reduced mass in u times the
// energy in MeV.
constexpr double kC1 = 2.0 * kAmu / (kHbarC * kHbarC);     // 2 mu / hbar^2 per u
// Rounded to single precision, about 1.43998; PENFAC passes the unrounded quotient instead, so the
// two decay-channel forms can differ in the last digits of eta.
const float kE2 = static_cast<float>(kHbarC / kAlphaInv);  // e^2, MeV fm

constexpr int kMaxMeshPoints = 3000;
constexpr int kMinPartialWaves = 4;

// Energies, reduced mass and k^2 of a channel, held in single precision.
struct Kinematics {
  // Later steps work from these rounded values, so widening a member to double would change the
  // results slightly.
  float elab = 0, ecm = 0, mu = 0, k2 = 0;
};

Kinematics Compute(double E, bool relativistic, double m1, double m2, double Ex) {
  Kinematics r;
  if (!relativistic) {
    // With m1 = 1 and m2 = 4, f = 0.8: E = 10 gives ecm = 8, and E = -8 gives ecm = 8 and elab =
    // 10 back.
    const float f = static_cast<float>(m2 / (m1 + m2));
    if (E >= 0.0) {
      r.elab = static_cast<float>(E);
      r.ecm = static_cast<float>(f * E);
    } else {
      r.ecm = static_cast<float>(-E);
      r.elab = static_cast<float>(-E / f);
    }
    r.mu = static_cast<float>(m1 * f);
    r.k2 = static_cast<float>(kC1 * r.mu * (r.ecm - Ex));
    return r;
  }
  const double M = m1 + m2;
  if (E >= 0.0) {
    r.elab = static_cast<float>(E);
    // Total c.m. energy less the rest masses, with energies divided by kAmu to match masses in u;
    // the branch for E < 0 inverts this relation.
    r.ecm = static_cast<float>((std::sqrt(M * M + 2.0 * m2 * r.elab / kAmu) - M) * kAmu);
  } else {
    r.ecm = static_cast<float>(-E);
    const double w = r.ecm / kAmu + M;
    r.elab = static_cast<float>((w * w - M * M) * kAmu / (2.0 * m2));
  }
  // mu: product of the two total c.m. energies over their sum.
  const double W = r.ecm / kAmu + M;
  const double m2x = m2 + Ex / kAmu;
  const double d = m1 * m1 - m2x * m2x;
  r.mu = static_cast<float>((W * W * W * W - d * d) / (4.0 * W * W * W));
  const double t = (r.ecm - Ex) / kAmu;
  // The factored form keeps the small energy as a factor of its own instead of the difference of
  // two large squares. For t far below the masses and Ex = 0 it tends to kC1 m1 m2 / M ecm, the
  // non-relativistic value.
  r.k2 = static_cast<float>(kC1 / (8.0 * W * W) * (2.0 * m1 + t) * (2.0 * m2 + t) * (2.0 * M + t) *
                            (r.ecm - Ex));
  return r;
}

// Integer part of v, clamped to [INT_MIN, hi]; an undefined v gives hi.
int Truncate(double v, int hi) {
  // The negated comparison also catches NaN, whose conversion to int, like that of an out-of-range
  // value, is undefined in C++.
  if (!(v < static_cast<double>(hi))) return hi;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

double F(float v) { return static_cast<double>(v); }

}  // namespace

void BINDEN(ReactionEngine& eng, int nopt, int irad, int irel, int ires9, int ispo, int iza1,
            int iza2) {
  ChannelQuantities& q = eng.channel;
  q.nopt = nopt;
  q.irad = irad;
  q.irel = irel;
  q.ires9 = ires9;
  q.ispo = ispo;
  q.projectileZA = iza1;
  q.targetZA = iza2;
  const int Z1 = iza1 / 1000;
  const int Z2 = iza2 / 1000;
  // For 26056 this gives Z2 = 26, A = 56 and N = 30, hence an asymmetry of 4 / 56 = 0.071.
  const int A = iza2 - 1000 * Z2;
  const int N = A - Z2;
  q.Z1 = static_cast<float>(Z1);
  q.Z2 = static_cast<float>(Z2);
  q.A = static_cast<float>(A);
  q.asymmetry = static_cast<float>(N - Z2) / static_cast<float>(A);
  q.coulombTerm = 0;
  q.fermiEnergy = 0;
  // The Fermi energy is minus the mean of two separation energies, of a neutron for an uncharged
  // projectile and of a proton otherwise. The charged branch divides by radiusScale, which must
  // already be set and not 0.
  if (Z1 <= 0) {
    q.fermiEnergy = -(SEPEN(0, 1, Z2, N) + SEPEN(0, 1, Z2, N + 1)) / 2.0f;
  } else {
    q.coulombTerm = q.Z2 / q.radiusScale;
    q.fermiEnergy = -(SEPEN(1, 0, Z2, N) + SEPEN(1, 0, Z2 + 1, N)) / 2.0f;
  }
  q.coulombCorrection = 0.4f * q.coulombTerm;
}

void KINEM(ReactionEngine& eng, double E, double& Elab, double& Ecm, double& k, double& eta,
           double m1, double m2, double Ex) {
  ChannelQuantities& q = eng.channel;
  const Kinematics r = Compute(E, q.irel >= 1, m1, m2, Ex);
  Elab = r.elab;
  Ecm = r.ecm;
  // The absolute value keeps k real when Ex exceeds the c.m. energy and k2 is negative.
  k = std::sqrt(std::fabs(F(r.k2)));
  const double root = std::sqrt(kC1 * r.mu);
  q.twoMuOverHbar2 = static_cast<float>(kC1 * r.mu);
  const double charge = F(q.Z1 * q.Z2 * kE2) / 2.0;
  q.etaSqrtEcm = static_cast<float>(root * charge);
  const double product =
      eng.profile.numerics.etaFromStoredProduct ? F(q.etaSqrtEcm) : root * charge;
  eta = charge == 0.0 ? 0.0 : product / std::sqrt(Ecm);  // also at Ecm = 0
}

void RADMESH(ReactionEngine& eng, int NRAin, int NLMin, double hin, double E, double& Elab,
             double& Ecm, double& h, double& k, double& eta, int& NRA, int& NLM, double m1,
             double m2) {
  KINEM(eng, E, Elab, Ecm, k, eta, m1, m2);
  // Written as a negation so that a NaN energy stops the run too.
  if (!(Ecm > 0.0)) {
    char text[96];
    std::snprintf(text, sizeof text, "Stop in RADMESH because Ecm=%g <= 0", Ecm);
    throw engine::EngineStop({"", "", text});
  }
  NRA = NRAin;
  h = hin;
  if (!(hin != 0.0 && NRAin > 0)) {
    const PotentialBlock& p = eng.potential;
    const double R13 = eng.channel.radiusScale;
    // amin collects the smallest diffuseness and rmax the largest radius plus ten diffusenesses
    // over the terms in use. Terms of zero depth are skipped, since an unset diffuseness of 0
    // would drive the step to 0.
    double amin = p.avv;
    double rmax = 10.0 * F(p.avv) + F(p.rvv) * R13;
    if (p.Vsor != 0.0f) {
      amin = std::min(amin, F(std::fabs(p.asor)));
      rmax = std::max(rmax, 10.0 * F(p.asor) + F(p.rsor) * R13);
    }
    if (p.Wv != 0.0f) {
      amin = std::min(amin, F(std::fabs(p.awv)));
      rmax = std::max(rmax, 10.0 * F(std::fabs(p.awv)) + F(p.rwv) * R13);
    }
    if (p.Wd != 0.0f) {
      amin = std::min(amin, F(std::fabs(p.awd)));
      rmax = std::max(rmax, 10.0 * F(p.awd) + F(p.rwd) * R13);
    }
    // Without a real volume depth the logarithm is undefined: match at the range.
    double rm = rmax;
    // For set 4189 with R13 = 4, rmax = 4.25 + 5 = 9.25; at Ecm = 10 the logarithm adds 0.74. With
    // k = 1 the step is min(0.1, 0.127) = 0.1, so NRA = 99. Above Ecm = Vv the logarithm is
    // negative and shortens the range.
    if (NRAin == 0 && p.Vv > 0.0f) rm = rmax + F(p.avv) * std::log(F(p.Vv) / Ecm);
    if (hin == 0.0) h = std::min(0.1 / k, amin / 2.0);
    if (NRAin == 0) NRA = Truncate(rm / h, kMaxMeshPoints);
  }
  // Recomputed from the mesh actually used, so truncation, the point limit or given values carry
  // through to the partial-wave count.
  const double rm = NRA * h;

  NLM = NLMin;
  if (NLMin == 0) {
    // The later build holds every constant of these rules as a 32-bit real.
    const bool single = eng.profile.numerics.singlePrecisionMeshConstants;
    const auto c = [single](double v) { return single ? F(static_cast<float>(v)) : v; };
    const double x = k * rm;
    double L;
    if (eta == 0.0) {
      const double A = eng.channel.A;
      L = ((c(6.74) - F(0.0206f) * A) + (c(18.82) - F(0.0553f) * A) * k) * A * c(0.01) + 2.25;
      if (A < 80.0) L += 6.0 * k;
    } else if (eta / k > 10.0) {
      L = c(4.01);
    } else {
      const double etaTerm =
          eng.profile.numerics.singlePrecisionEtaInPartialWaves ? F(static_cast<float>(eta)) : eta;
      // For k = 1, x = 10 and eta = 1 the three candidates are 16, about 375 and 15, so L = 15.
      L = std::min({1.5 * x + 1.0, (x + 20.0 - 2.0 * eta) * x * F(1.34f), x - etaTerm + 6.0});
      if (k < F(0.6f) && eta >= 2.0) L = 14.0 - F(2.7f) * eta;
    }
    NLM = std::max(Truncate(L, INT_MAX), kMinPartialWaves);
  }
}

namespace {

// Kinematics, Coulomb phases (`phases` of them) and hard-sphere phases (NLM) of a decay
// channel at the laboratory energy E; e2 is the squared charge unit used for eta.
void ChannelPhases(ReactionEngine& eng, double E, int NLM, int phases, int irel, double m1,
                   double m2, double R, double Z1Z2, double e2, double& Ecm, double& k, double& eta,
                   double* sigma, double* phi) {
  const Kinematics r = Compute(E, irel >= 1, m1, m2, 0.0);
  Ecm = r.ecm;
  k = std::sqrt(std::fabs(F(r.k2)));
  eta = Z1Z2 == 0.0 ? 0.0 : std::sqrt(kC1 * r.mu) * Z1Z2 * e2 / (2.0 * std::sqrt(Ecm));
  for (int L = 0; L < phases; ++L) sigma[L] = 0.0;
  for (int L = 0; L < NLM; ++L) phi[L] = 0.0;
  // An uncharged channel returns with the zeros just written, so the outputs are defined without
  // any Coulomb function call.
  if (eta == 0.0 || NLM < 1) return;
  const NumericOptions& num = eng.profile.numerics;
  COULPH(eta, phases - 1, sigma, num.singlePrecisionCoulombPhase);
  std::vector<double> table(4 * static_cast<std::size_t>(NLM));
  COULFG(0, eta, k * R, 0.0, NLM, table.data(), num.singlePrecisionCoulombConstants);
  const double* Fl = table.data();
  // F starts at the head of the table and G at 2 NLM, which is why four blocks of NLM values are
  // allocated.
  const double* Gl = table.data() + 2 * NLM;
  for (int L = 0; L < NLM; ++L) phi[L] = -std::atan2(Fl[L], Gl[L]);
}

}  // namespace

void CHPHAS(ReactionEngine& eng, double E, int NLM, int irel, double m1, double m2, double R,
            double Z1Z2, double& Ecm, double& k, double& eta, double* sigma, double* phi) {
  ChannelPhases(eng, E, NLM, NLM, irel, m1, m2, R, Z1Z2, F(kE2), Ecm, k, eta, sigma, phi);
}

void PENFAC(ReactionEngine& eng, double E, int n, int irel, double m1, double m2, double R,
            double Z1Z2, double& Ecm, double& k, double& eta, double* sigma, double* phi) {
  ChannelPhases(eng, E, n, n + 1, irel, m1, m2, R, Z1Z2, kHbarC / kAlphaInv, Ecm, k, eta, sigma,
                phi);
}

}  // namespace reaction
