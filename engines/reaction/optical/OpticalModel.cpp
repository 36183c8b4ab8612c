/*
 * Solves the radial Schroedinger equation of an optical potential for one channel, partial wave by
 * partial wave, and derives transmission coefficients, amplitudes and cross-sections. SPHOPT is
 * the entry: CHNSET prepares the potential, kinematics and mesh, SPHOPT lays out eight blocks in
 * the shared workspace, and OPTSOL fills them using the potential columns of POTMESH. Angles, if
 * asked for, are then converted and handed with the amplitudes to ELSCAT. Slot 1 is the entrance
 * and slot 2 the exit channel, whose blocks follow those of slot 1, so the entrance must be solved
 * first. Scratch arrays are shared by both slots and hold the latest solution only.
 */
#include "engines/reaction/optical/OpticalModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "engines/reaction/core/AngleConversion.h"
#include "engines/reaction/core/ChannelKinematics.h"
#include "engines/reaction/core/CoulombFunctions.h"
#include "engines/reaction/core/NumericUtils.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/optical/PotentialShapes.h"
#include "engines/reaction/runtime/EngineStop.h"

namespace reaction {

namespace {

using cd = std::complex<double>;

constexpr double kCoefficientCut = 1e-35;  // Numerov coefficients below are 0
constexpr double kMatchCut = 1e-70;        // parts of the matching values below are 0
constexpr double kDropLimit = 1e-15;       // transmission below which higher L are dropped
constexpr int kMinMeshPoints = 7;          // the 7-point derivative needs N - 6 .. N

double F(float v) { return static_cast<double>(v); }
std::size_t Z(long long v) { return static_cast<std::size_t>(v); }

double Cut(double v) { return std::fabs(v) < kMatchCut ? 0.0 : v; }
cd Cut(cd v) { return {Cut(v.real()), Cut(v.imag())}; }

[[noreturn]] void Overflow(const char* name, long long end, long long lnsp1) {
  char text[96];
  std::snprintf(text, sizeof text, "     %s= %10lld > lnsp1=%10lld", name, end, lnsp1);
  throw engine::EngineStop(
      {"", "", "", "", "     CALCULATIONS INTERRUPTED IN SPHOPT BECAUSE:", text});
}

// Start value of the Numerov recursion away from L = 0 and L = 1.
double StartValue(int mode, int L, double k) {
  // In mode 4 the recursion starts at the first mesh point for high L too, where the wave grows
  // over many more decades, hence the smaller starts. The scale itself is free: it cancels in t
  // and in the stored normalisation factor.
  if (mode == 4 && L > 10) {
    if (L <= 20) return 1e-30;
    if (L <= 30) return 1e-40;
    if (L <= 40) return 1e-50;
    return 1e-60;
  }
  return k <= 0.1 ? 0.1 : 1e-20;
}

}  // namespace

SlotResults::SlotResults() : thcm(kAngles, 0.0), thlab(kAngles, 0.0), fac(kAngles, 0.0) {
  for (auto& d : dist) d.assign(kAngles, 0.0);
}

namespace {
// The largest partial-wave count and (partial wave, spin state) count of a channel whose
// eight blocks fit lnsp1 words: 5 NL + NL M (8 + 2 N) + 6 N + 1 <= lnsp1 with N >= 7, M >= 1.
std::size_t MaxWaves(long long lnsp1) { return Z(std::max(1LL, (lnsp1 - 43) / 27)); }
// With N = 7 the fixed part 6 N + 1 is 43 words and each pair (L, m) takes 8 + 2 N = 22; five more
// per wave make 27 at M = 1. For lnsp1 = 1000 this gives 957 / 27 = 35 waves and 957 / 22 = 43
// pairs.
std::size_t MaxWaveStates(long long lnsp1) { return Z(std::max(1LL, (lnsp1 - 43) / 22)); }
}  // namespace

// The mesh arrays have one entry more than the mesh because they are indexed 1 to N, with entry 0
// as the origin in w. coul holds four functions per wave, t a real and an imaginary part per pair,
// and dropped is indexed from m = 1.
SolverScratch::SolverScratch(long long lnsp1)
    : V(7 * Z(kMeshPoints)),
      a(Z(kMeshPoints) + 1),
      b(Z(kMeshPoints) + 1),
      c(Z(kMeshPoints) + 1),
      d(Z(kMeshPoints) + 1),
      w(Z(kMeshPoints) + 1),
      u(Z(kMeshPoints) + 1),
      Y1(MaxWaves(lnsp1)),
      Y2(MaxWaves(lnsp1)),
      sigma(MaxWaves(lnsp1)),
      coul(4 * MaxWaves(lnsp1)),
      t(2 * MaxWaveStates(lnsp1)),
      dropped(MaxWaveStates(lnsp1) + 1) {}

// dropped is indexed up to M itself, hence the strict comparison; a negative M converts to a huge
// size and is refused as well.
bool SolverScratch::Fits(int N, int NLM, int M) const {
  return N <= kMeshPoints && Z(std::max(NLM, 0)) <= Y1.size() &&
         2 * Z(std::max(NLM, 0)) * Z(std::max(M, 0)) <= t.size() && Z(M) < dropped.size();
}

// w and scratch are sized from the member lnsp1, so it has to stay declared before them in the
// class.
OpticalWorkspace::OpticalWorkspace(const ReactionEngine& eng)
    : lnsp1(eng.profile.limits.opticalWorkspace),
      w(Z(std::max(lnsp1, 0LL))),
      scratch(lnsp1),
      angular(eng.profile) {}

void SPHOPT(ReactionEngine& eng, OpticalWorkspace& ws, int /*iprint*/, int mode, int slotArg,
            int twoS, const std::string& /*parity*/, int /*At*/, const std::string& /*psym*/,
            const std::string& /*tsym*/, int nth, float mratio, float At13, float Ap13, int irad,
            int ispo, float E, const float* angles, float& sigang, int* NLMout) {
  const int M = twoS + 1;
  const int s = slotArg > 1 ? 2 : 1;
  // The exit channel needs the mesh and wave counts of slot 1 and the free position ibeg2 its
  // layout left behind.
  if (s == 2 && !ws.slot[1].solved) {
    throw engine::EngineStop(
        {"", "", "Stop in SPHOPT: exit channel solved before the entrance channel"});
  }
  double Elab = 0, Ecm = 0, h = 0, k = 0, eta = 0;
  int NLM = 0, NRA = 0, soflag = 0;
  CHNSET(eng, ws, 0, s, static_cast<double>(E), Elab, Ecm, NLM, NRA, mode, ws.slot[1].NRA,
         ws.slot[1].NLM, h, k, eta, soflag);

  SlotResults& r = ws.slot[s];
  // Cleared before the layout and the solution, so a stop in either does not leave the slot marked
  // as solved.
  r.solved = false;
  r.NLM = NLM;
  r.NRA = NRA;
  r.M = M;
  r.nth = nth;
  r.h = h;
  r.Elab = Elab;
  r.Ecm = Ecm;
  r.k = k;
  r.eta = eta;
  r.twoMuOverHbar2 = F(eng.channel.twoMuOverHbar2);
  r.soflag = soflag;
  const long long NL = NLM, N = NRA;
  // Words per block; complex entries count twice. For NL = 10, M = 2 and N = 50 the sum is 50 + 20
  // + 20 + 40 + 40 + 40 + 2000 + 300 = 2510, so a layout starting at word 1 ends at 2511.
  const long long length[9] = {0,          5 * NL,     NL * M,         NL * M, 2 * NL * M,
                               2 * NL * M, 2 * NL * M, 2 * N * NL * M, 6 * N};
  // Solving slot 1 again with other sizes moves ibeg2 and can overwrite the blocks of slot 2,
  // which must then be solved anew.
  long long at = s == 1 ? 1 : ws.ibeg2;
  for (int b = 1; b <= 8; ++b) {
    r.start[Z(b)] = at;
    at += length[b];
  }
  r.end = at;
  if (s == 1) {
    ws.ibeg2 = at;
    // The end is one past the last word used and must itself not exceed lnsp1, the same bound that
    // sizes the scratch.
    if (at > ws.lnsp1) Overflow("ibeg2", at, ws.lnsp1);
  } else {
    ws.ibg3 = at;
    if (at > ws.lnsp1) Overflow(" ibg3", at, ws.lnsp1);
  }

  OPTSOL(eng, ws, s, mode, M, NLM, NRA, h, k, eta, At13, Ap13, irad, ispo, r.sigse, r.sigR,
         r.sigtot);
  r.solved = true;
  if (NLMout) *NLMout = NLM;

  // Without angles the call ends here and sigang keeps the caller's value.
  if (nth < 1) return;
  const int n = std::min(nth, SlotResults::kAngles);
  double* cm = ws.scratch.angles.data();
  for (int i = 0; i < n; ++i) cm[Z(i)] = static_cast<double>(angles[i]);
  ANGCM(1, 2, n, static_cast<double>(mratio), cm, r.thcm.data(), r.thlab.data(), r.fac.data());
  const AngularOutputs out{r.dist[0].data(), r.dist[1].data(), r.dist[2].data(), r.dist[3].data(),
                           r.dist[4].data(), r.dist[5].data(), r.dist[6].data(), r.dist[7].data()};
  double signuc = 0;
  ELSCAT(eng, ws.angular, ws.compound, twoS, NLM, n, k, eta, ws.Block(s, 4), signuc, angles, out);
  sigang = static_cast<float>(signuc);
}

void CHNSET(ReactionEngine& eng, OpticalWorkspace& ws, int /*iprint*/, int slot, double E,
            double& Elab, double& Ecm, int& NLM, int& NRA, int mode, int NRAent, int NLMent,
            double& h, double& k, double& eta, int& soflag) {
  soflag = 0;
  const WorkingSet& first = eng.sets.first;
  const WorkingSet& set = slot == 2 ? eng.sets.second : first;
  SlotResults& r = ws.slot[slot == 2 ? 2 : 1];
  r.projectileMass = F(set.projectileMass);
  r.targetMass = F(set.targetMass);
  eng.channel.radiusScale = set.targetCubeRoot;
  int NRAin = set.NRA, NLMin = set.NLM;
  double step = F(set.step());
  // In mode 4 the exit channel asks for the entrance channel's point and wave counts, and for its
  // step if that is positive, so that the waves of both channels correspond point by point.
  const bool exit4 = mode == 4 && slot == 2;
  if (exit4) {
    NRAin = NRAent;
    NLMin = NLMent;
    if (first.step() > 0.0f) step = F(first.step());
  }
  BINDEN(eng, set.nopt, set.irad, set.irel, set.ires9, set.ispo, set.projectileZA, set.targetZA);
  if (eng.profile.strategies.opticalPotential) {
    eng.profile.strategies.opticalPotential(eng, static_cast<float>(E));
  }
  const PotentialBlock& p = eng.potential;
  // Either spin-orbit strength, real or imaginary, sets the flag.
  if (p.Vsor != 0.0f || p.Wsoi != 0.0f) soflag = 1;
  RADMESH(eng, NRAin, NLMin, step, E, Elab, Ecm, h, k, eta, NRA, NLM, r.projectileMass,
          r.targetMass);
  // The upper bound protects the scratch arrays, the lower one the derivative at the matching
  // point; both are tested before anything is laid out.
  if (NRA < kMinMeshPoints || NRA > SolverScratch::kMeshPoints) {
    char text[64];
    if (NRA < kMinMeshPoints)
      std::snprintf(text, sizeof text, "Stop in CHNSET because NRA=%d < %d", NRA, kMinMeshPoints);
    else
      std::snprintf(text, sizeof text, "Stop in CHNSET because NRA=%d > %d", NRA,
                    SolverScratch::kMeshPoints);
    throw engine::EngineStop({"", "", text});
  }
  // Scales the step after the mesh has been chosen. Target masses 40 and 41 turn a step of 0.1
  // into 0.09756, so point i of the exit mesh lies at 40/41 of the entrance radius.
  if (exit4) h *= F(first.targetMass) / F(eng.sets.second.targetMass);
}

void POTMESH(ReactionEngine& eng, int kind, double scale, double h, double k, double eta,
             double At13, double Ap13, int irad, int ispo, int N, double* V) {
  const PotentialBlock& p = eng.potential;
  // Factor that turns a reduced radius into a radius. For r = 1.25 and At13 = 3.826 it gives 4.78,
  // while irad = 2 takes 1.25 as the radius itself.
  const double R1 = irad == 3 ? At13 + Ap13 : irad == 2 ? 1.0 : At13;
  // Terms of zero strength are skipped below, so their columns have to read as 0.
  std::fill(V, V + 7 * static_cast<std::ptrdiff_t>(N), 0.0);
  // One term: base strength without the sign (-1)^type.
  const auto term = [&](int type, int column, double base, float r, float a) {
    double radius = F(r) * R1;
    // A nonzero kind forms the next shape type, weighted with minus the radius, and takes the
    // radius from scale instead of R1. A type 1 term of strength 50 enters as -50 for kind 0; with
    // radius 5 it becomes type 2 with -250.
    if (kind != 0) {
      radius = F(r) * scale;
      base *= -radius;
      ++type;
    }
    const double strength = type % 2 == 0 ? base : -base;
    FORMWS(type, N, h, strength, radius, F(a), column, V, BuildGaussianStart(eng));
  };
  term(1, 1, F(p.Vv), p.rvv, p.avv);
  if (p.Vd != 0.0f) term(2, 1, 4.0 * F(p.avd) * F(p.Vd), p.rvd, p.avd);
  if (p.Vsor != 0.0f) term(5, 2, 4.0 * F(p.Vsor), p.rsor, p.asor);
  if (p.Wsoi != 0.0f) term(5, 7, 4.0 * F(p.Wsoi), p.rsoi, p.asoi);
  if (p.Wv != 0.0f) term(1, 3, F(p.Wv), p.rwv, p.awv);
  if (p.Wd != 0.0f) term(2, 4, 4.0 * F(p.awd) * F(p.Wd), p.rwd, p.awd);
  // 2 eta k is already in units of k squared, which is why OPTSOL multiplies column 6 by h^2 / 12
  // and not by g.
  if (eng.channel.Z1 != 0.0f) term(0, 6, 2.0 * eta * k, p.rcou, p.acou);
  if (kind == 0) {
    if (ispo != 0) EDCORR(eng, N, h, V);
    return;
  }
  // For a nonzero kind column 2 is replaced by the whole imaginary central part, volume plus
  // surface, so it no longer holds the spin-orbit term.
  for (int i = 0; i < N; ++i) V[N + i] = V[2 * N + i] + V[3 * N + i];
}

void OPTSOL(ReactionEngine& eng, OpticalWorkspace& ws, int slot, int mode, int M, int NLM, int NRA,
            double h, double k, double eta, double At13, double Ap13, int irad, int ispo,
            double& sigse, double& sigR, double& sigtot) {
  const int N = NRA;
  const double kappa = h * k;
  // The square root of 10 puts the squared amplitude in millibarns, as 1 fm^2 is 10 mb. The factor
  // 10 in c does the same, and its M averages over the projectile's spin states.
  const double ampFactor = std::sqrt(10.0) / k;
  const double c = 10.0 * DPI() / (k * k * M);
  const double g = F(eng.channel.twoMuOverHbar2) * h * h / 12.0;
  const int Lcut = std::max(NLM / 2, 2);
  const int twoS = M - 1;
  const double s = twoS / 2.0;

  SolverScratch& sc = ws.scratch;
  // SPHOPT's workspace check keeps every channel within the scratch.
  if (!sc.Fits(N, NLM, M)) throw std::logic_error("OPTSOL: channel beyond the solver scratch");
  sigse = sigR = sigtot = 0.0;
  double* b2 = ws.Block(slot, 2);
  double* b3 = ws.Block(slot, 3);
  double* b4 = ws.Block(slot, 4);
  double* b5 = ws.Block(slot, 5);
  double* b6 = ws.Block(slot, 6);
  double* b7 = ws.Block(slot, 7);
  const std::size_t NLMM = Z(static_cast<long long>(NLM) * M);
  std::fill(b2, b2 + NLMM, 0.0);
  std::fill(b3, b3 + NLMM, 0.0);
  std::fill(b4, b4 + 2 * NLMM, 0.0);
  std::fill(b5, b5 + 2 * NLMM, 0.0);
  if (mode == 4) std::fill(b6, b6 + 2 * NLMM, 0.0);
  std::fill(sc.Y1.begin(), sc.Y1.begin() + NLM, 0.0);
  std::fill(sc.Y2.begin(), sc.Y2.begin() + NLM, 0.0);
  std::fill(sc.t.begin(), sc.t.begin() + 2 * static_cast<std::ptrdiff_t>(NLMM), 0.0);

  double* V = sc.V.data();
  POTMESH(eng, 0, 0.0, h, k, eta, At13, Ap13, irad, ispo, N, V);
  // Block 8 keeps columns 1 to 6; column 7, the imaginary spin-orbit term, stays in the scratch.
  std::copy(V, V + 6 * static_cast<std::ptrdiff_t>(N), ws.Block(slot, 8));
  double* sigma = sc.sigma.data();
  COULPH(eta, NLM - 1, sigma, eng.profile.numerics.singlePrecisionCoulombPhase);
  // The wave is matched three points before the end of the mesh, since the derivative there needs
  // three points on each side.
  const double rhoM = (N - 3) * kappa;
  COULFG(0, eta, rhoM, 0.0, NLM, sc.coul.data(),
         eng.profile.numerics.singlePrecisionCoulombConstants);

  const auto col = [&](int column, int i) { return V[(column - 1) * N + (i - 1)]; };
  const auto cutSmall = [](double v) { return std::fabs(v) < kCoefficientCut ? 0.0 : v; };
  for (int i = 1; i <= N; ++i) {
    // Parts of the Numerov factor 1 + h^2 / 12 (k^2 - U) that do not depend on L or j, worked out
    // once per point. The centrifugal and spin-orbit parts are added in Tn.
    sc.a[Z(i)] =
        1.0 + kappa * kappa / 12.0 - g * (col(1, i) + col(5, i)) - h * h / 12.0 * col(6, i);
    sc.b[Z(i)] = cutSmall(g * (col(3, i) + col(4, i)));
    sc.c[Z(i)] = cutSmall(g * col(2, i));
    sc.d[Z(i)] = cutSmall(g * col(7, i));
  }
  // P1 and Q1 are the real and imaginary potential terms at the first point; with kappa they fix
  // the start of the L = 1 wave.
  const double P1 = 1.0 + kappa * kappa / 12.0 - sc.a[1];
  const double Q1 = sc.b[1];
  const cd A1(-(kappa * kappa - 12.0 * P1) / 18.0, 12.0 * Q1 / 18.0);

  cd* w = sc.w.data();
  cd* u = sc.u.data();
  const int mp = N - 3;
  const double* Fm = sc.coul.data();
  const double* Fpm = Fm + NLM;
  const double* Gm = Fm + 2 * NLM;
  const double* Gpm = Fm + 3 * NLM;
  for (int m = 1; m <= M; ++m) {
    sc.dropped[Z(m)] = 0;
    for (int L = 0; L < NLM; ++L) {
      const std::size_t e = Z(static_cast<long long>(m - 1) * NLM + L);
      // j runs from L - s to L + s with m. For spin 1/2 and L = 0, m = 1 gives twoj = -1, which
      // does not exist and is skipped; spin 1 with L = 0 and m = 2 gives 0, below the allowed
      // minimum of 2.
      const int twoj = 2 * L + 2 * (m - 1) - twoS;
      cd S(1.0, 0.0), t(0.0, 0.0);
      double T = 0.0;
      const bool skip = twoj < 0 || twoj < std::abs(2 * L - twoS) || sc.dropped[Z(m)] != 0;
      cd A(0.0, 0.0), B(0.0, 0.0);
      if (!skip) {
        const double j = twoj / 2.0;
        // Expectation value of L.s. For L = 1 and s = 1/2 it is 0.5 at j = 3/2 and -1 at j = 1/2.
        const double x = twoS > 0 ? (j * (j + 1.0) - L * (L + 1.0) - s * (s + 1.0)) / 2.0 : 0.0;
        const double LL = L * (L + 1.0) / 12.0;
        const auto Tn = [&](int i) {
          return cd(sc.a[Z(i)] - LL / (static_cast<double>(i) * i) - x * sc.c[Z(i)],
                    -(sc.b[Z(i)] + x * sc.d[Z(i)]));
        };
        int i0 = 1;
        double start = StartValue(mode, L, k);
        // High waves are tiny near the origin, so the recursion starts further out. L = 10 with
        // kappa = 0.1 gives 9 * 0.73576 / 0.3 = 22.07, thus point 22. Mode 4 starts at point 1.
        if (L >= 6 && mode != 4) {
          const double shifted =
              eng.profile.numerics.singlePrecisionDeepStart
                  ? static_cast<double>(0.73576f) * (L - 1) / (kappa * (1.0 + 20.0 / L))
                  : (L - 1) * 0.73576 / (kappa * (1.0 + 20.0 / L));
          // Compared with N before the conversion, because a very small kappa makes a value too
          // large for an int.
          i0 = std::min(N / 2, shifted < N ? static_cast<int>(shifted) : N);
          // Keeps the start at or before N - 6, the first point the derivative reads. From N = 12
          // on, N / 2 ensures this by itself.
          if (N < 12) i0 = std::min(i0, N - 6);
          i0 = std::max(i0, 1);
        }
        // Points below i0 are not computed and must read as 0, not as values of the previous wave.
        std::fill(u, u + N + 1, cd(0.0, 0.0));
        w[i0 - 1] = 0.0;
        w[i0] = start;
        if (L == 0) w[1] = 1.0;
        // For L = 1 the centrifugal term times the wave stays finite at the origin, so w(0) is not
        // 0. With u = r^2 in steps of h, w(0) = -1/6 and w(1) = 5/6, the ratio -5.
        if (L == 1) {
          w[0] = A1;
          w[1] = -5.0 * A1;
        }
        for (int i = i0; i <= N; ++i) {
          const cd Ti = Tn(i);
          u[i] = w[i] / Ti;
          // Numerov step for w = T u, from w(i+1) = 12 u(i) - 10 w(i) - w(i-1).
          if (i < N) w[i + 1] = (12.0 / Ti - 10.0) * w[i] - w[i - 1];
        }
        const cd um = Cut(u[mp]);
        // Seven-point central difference; dividing by kappa makes it a derivative in rho, like
        // those of the Coulomb functions.
        const cd dum = Cut((0.75 * (u[mp + 1] - u[mp - 1]) - 0.15 * (u[mp + 2] - u[mp - 2]) +
                            (u[mp + 3] - u[mp - 3]) / 60.0) /
                           kappa);
        const double FL = Cut(Fm[L]), FpL = Cut(Fpm[L]), GL = Cut(Gm[L]), GpL = Cut(Gpm[L]);
        // A and B are the coefficients of F and G in the inner wave, A F + B G, and follow from
        // the Wronskian F' G - F G' = 1.
        A = dum * GL - um * GpL;
        B = um * FpL - dum * FL;
        const cd I(0.0, 1.0);
        // Far beyond the barrier the wave or the Coulomb functions leave the range of
        // doubles: such a wave does not scatter.
        if (std::isfinite(std::norm(A)) && std::isfinite(std::norm(B))) {
          t = B / (A - I * B);
          S = 1.0 + 2.0 * I * t;
          // 1 - |S|^2 without the cancellation: exactly 0 for a real potential.
          T = std::clamp(-4.0 * (A * std::conj(B)).imag() / std::norm(A - I * B), 0.0, 1.0);
          // The argument of S is twice the real phase shift; block 2 keeps its 0 where nothing is
          // absorbed.
          if (T != 0.0) b2[e] = std::atan2(S.imag(), S.real());
        } else {
          // Matches the defaults S = 1, t = 0 and T = 0, and leaves the mode 4 factor below a
          // finite denominator.
          A = 1.0, B = 0.0;
        }
      }
      b3[e] = T;
      const cd amp = ampFactor * t * std::polar(1.0, 2.0 * (sigma[L] - sigma[0]));
      b4[2 * e] = amp.real();
      b4[2 * e + 1] = amp.imag();
      sc.t[2 * e] = t.real();
      sc.t[2 * e + 1] = t.imag();
      if (mode == 4) {
        double* wave = b7 + 2 * e * Z(N);
        for (int i = 1; i <= N; ++i) {
          wave[2 * (i - 1)] = skip ? 0.0 : u[i].real();
          wave[2 * (i - 1) + 1] = skip ? 0.0 : u[i].imag();
        }
        // Multiplying the stored wave by this factor gives it the outer form F + t (G + i F) times
        // the Coulomb phase. A skipped wave has A = B = 0, so the division must be avoided.
        const cd factor = skip ? cd(0.0, 0.0) : std::polar(1.0, sigma[L]) / (A - cd(0.0, 1.0) * B);
        b6[2 * e] = factor.real();
        b6[2 * e + 1] = factor.imag();
      }
      // Y1 is divided by 2 L + 1 here and multiplied by it again in the final sum. For spin 1/2
      // and L = 1 the weights 2 j + 1 are 2 and 4, together 6 = M (2 L + 1).
      sc.Y1[Z(L)] += (twoj + 1.0) * c * T / (2.0 * L + 1.0);
      sc.Y2[Z(L)] += (twoj + 1.0) * c * std::norm(1.0 - S);
      // Ends this spin state for all higher L. Lcut is at least 2, so the missing L = 0, j = -1/2
      // entry of spin 1/2, whose T is 0, does not trigger it.
      if (mode != 4 && L + 1 >= Lcut && T < kDropLimit) sc.dropped[Z(m)] = 1;
    }
  }
  for (int L = 0; L < NLM; ++L) {
    sigR += (2.0 * L + 1.0) * sc.Y1[Z(L)];
    sigse += sc.Y2[Z(L)];
  }
  std::copy(sc.t.begin(), sc.t.begin() + 2 * static_cast<std::ptrdiff_t>(NLMM), b5);
  // With a Coulomb field the integrated elastic cross-section diverges, so for eta other than 0
  // elastic and total are returned as 0 and only sigR has a value.
  if (eta == 0.0) {
    sigtot = sigse + sigR;
  } else {
    sigse = 0.0;
    sigtot = 0.0;
  }
  double* b1 = ws.Block(slot, 1);
  std::copy(sigma, sigma + NLM, b1);
  // The phases take the first NL words of block 1; the remaining 4 NL are for the Coulomb
  // functions at the last two mesh points.
  COULFG(1, eta, (N - 1) * kappa, N * kappa, NLM, b1 + NLM,
         eng.profile.numerics.singlePrecisionCoulombConstants);
}

}  // namespace reaction
