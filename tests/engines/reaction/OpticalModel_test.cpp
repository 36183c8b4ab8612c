/*
 * Checks an optical-model scattering solver against closed forms, a separate reference
 * integration, conservation laws, exact workspace offsets and exact stop messages. A test fills
 * the fixture's potential and a channel, then runs SPHOPT through Solve, and a strategy callback
 * copies the potential into the engine during that call. The results come back through the slot
 * records and numbered workspace blocks, from which the accessors rebuild t, S and T. The
 * potential and channel must therefore be set before each solve, and the accessors describe only
 * the latest solve of a slot. Slot 2 depends on slot 1 having been solved first.
 */
#include "engines/reaction/optical/OpticalModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <sstream>
#include <vector>

#include "engines/reaction/core/CoulombFunctions.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/runtime/Program.h"
#include "tests/engines/reaction/OpticalReference.h"

namespace {

using namespace reaction;
using cd = std::complex<double>;
constexpr double kPi = std::numbers::pi;
const cd kI(0.0, 1.0);

constexpr double kNeutron = 1.008665, kProton = 1.007825, kAlpha = 4.002603;
constexpr double kFe56 = 55.934942, kFe54 = 53.939611, kC12 = 12.0;

// Widens a value the engine keeps in single precision, so an expected result carries the same
// rounding: F(0.1f) is not the double 0.1.
double F(float v) { return static_cast<double>(v); }

// Potential sets of the two fixture channels and a real one with spin-orbit terms.
PotentialBlock Fe56Set() {
  PotentialBlock p;
  p.Vv = 57.32f, p.rvv = 1.25f, p.avv = 0.425f;
  p.Wd = 7.7f, p.rwd = 1.207f, p.awd = 0.254f;
  p.rcou = 1.25f;
  return p;
}
PotentialBlock C12Set() {
  PotentialBlock p;
  p.Vv = 120.02f, p.rvv = 0.9f, p.avv = 0.9f;
  p.Vsor = 2.03f, p.rsor = 0.9f, p.asor = 0.9f;
  p.Wd = 4.024f, p.rwd = 2.861f, p.awd = 0.5f;
  p.rcou = 1.3f;
  return p;
}
// No imaginary depth is set, so nothing absorbs: tests using this set expect |S| = 1 and zero
// transmission.
PotentialBlock RealSet() {
  PotentialBlock p;
  p.Vv = 51.3f, p.rvv = 1.325f, p.avv = 0.5f;
  p.Vsor = 9.65f, p.rsor = 1.325f, p.asor = 0.5f;
  p.rcou = 1.25f;
  return p;
}

// Fixture that owns one engine and its workspace. The potential strategy holds a pointer to the
// fixture and reads pot only when a solve runs, so pot can change between solves.
class OpticalTest : public ::testing::Test {
 protected:
  explicit OpticalTest(int lnsp1 = 9600000) : rt(console), eng(rt, Profile(lnsp1, this)), ws(eng) {
    FACLOG(eng.faclog, 550);
  }
  // Static because it runs in the initializer list, before eng exists. The lambda stores self
  // without using it until a solve.
  static ReactionProfile Profile(int lnsp1, OpticalTest* self) {
    ReactionProfile p = DwbaEngineProfile();
    p.limits.opticalWorkspace = lnsp1;
    p.strategies.opticalPotential = [self](ReactionEngine& e, float E) {
      self->lastEnergy = E;
      e.potential = self->pot;
    };
    return p;
  }
  // Working set of a channel: masses in u, charge and mass numbers from the ZA codes.
  static void Set(WorkingSet& w, int iza1, int iza2, double mp, double mt, int twoS, int NRA,
                  int NLM, float step) {
    // A ZA code is 1000 Z + A, so 26056 splits into Z = 26 and A = 56, and the neutron's code 1
    // into Z = 0 and A = 1.
    w.projectileZA = iza1;
    w.targetZA = iza2;
    w.projectileZ = iza1 / 1000;
    w.targetZ = iza2 / 1000;
    w.targetA = iza2 % 1000;
    w.twoS = twoS;
    w.NRA = NRA;
    w.NLM = NLM;
    w.step() = step;
    w.projectileMass = static_cast<float>(mp);
    w.targetMass = static_cast<float>(mt);
    w.targetCubeRoot = std::cbrt(static_cast<float>(w.targetA));
    w.projectileCubeRoot = std::cbrt(static_cast<float>(iza1 % 1000));
  }
  // Zero for NRA, NLM or step leaves the choice to the solver, so tests that rely on it read the
  // values actually used back from R().
  void Channel(int iza1, int iza2, double mp, double mt, int twoS, int NRA = 0, int NLM = 0,
               float step = 0.0f) {
    Set(eng.sets.first, iza1, iza2, mp, mt, twoS, NRA, NLM, step);
  }
  // Solves slot 1 (or 2) at E with the angles.
  void Solve(float E, int mode = 1, int slot = 1, const std::vector<float>& angles = {}) {
    const WorkingSet& w = slot == 1 ? eng.sets.first : eng.sets.second;
    float sigang = 0;
    SPHOPT(eng, ws, 0, mode, slot, w.twoS, "+   ", w.targetA, "n   ", "Fe  ",
           static_cast<int>(angles.size()), w.projectileMass / w.targetMass, w.targetCubeRoot,
           w.projectileCubeRoot, 0, 0, E, angles.data(), sigang);
  }
  const SlotResults& R(int s = 1) const { return ws.slot[s]; }
  // Zero-based position of a wave in a block: m counts from 1, L from 0, and L runs fastest. With
  // NLM = 8, m = 2 and L = 3 this gives 11. NLM comes from the solved slot, so call it only after
  // Solve.
  std::size_t Entry(int m, int L, int s = 1) const {
    return static_cast<std::size_t>((m - 1) * R(s).NLM + L);
  }
  // Block 5 stores complex numbers as adjacent real and imaginary doubles, hence the factor 2 in
  // the index.
  cd t(int m, int L, int s = 1) const {
    const double* b = ws.Block(s, 5);
    return {b[2 * Entry(m, L, s)], b[2 * Entry(m, L, s) + 1]};
  }
  // A wave with t = 0 gives S = 1 exactly, which is how dropped or nonexistent waves appear in the
  // comparisons.
  cd S(int m, int L, int s = 1) const { return 1.0 + 2.0 * kI * t(m, L, s); }
  double T(int m, int L, int s = 1) const { return ws.Block(s, 3)[Entry(m, L, s)]; }
  // Runs f as a program that is expected to stop with status 1 and returns what it printed. The
  // console is cleared first so that the text can be compared exactly. Control comes back to the
  // test, which can go on using the same engine.
  std::string Stopped(const std::function<void()>& f) {
    console.str("");
    EXPECT_EQ(engine::RunProgram(rt, f), 1);
    return console.str();
  }

  // Construction follows declaration order: console before rt, rt before eng, eng before ws.
  // Reordering these would hand a constructor an object that is not built yet.
  std::ostringstream console;
  engine::RunTime rt;
  PotentialBlock pot;
  float lastEnergy = 0;
  ReactionEngine eng;
  OpticalWorkspace ws;
};

TEST_F(OpticalTest, SquareWellSWaveMatchesClosedForm) {
  // Neutron in a complex square well of radius R: S_0 = exp(-2ikR)(K cot KR + ik)/(K cot KR - ik).
  struct Case {
    float V, W, r, E;
  };
  for (const Case c : {Case{40.0f, 0.0f, 1.2f, 5.0f}, Case{40.0f, 8.0f, 1.2f, 5.0f},
                       Case{25.0f, 3.0f, 1.0f, 12.0f}, Case{60.0f, 15.0f, 1.1f, 0.5f}}) {
    pot = PotentialBlock();
    // A diffuseness of 0.01 fm makes the well edge nearly sharp, as the closed form assumes. The
    // mesh step of 0.0075 fm below is finer than that edge.
    pot.Vv = c.V, pot.rvv = c.r, pot.avv = 0.01f;
    pot.Wv = c.W, pot.rwv = c.r, pot.awv = 0.01f;
    Channel(1, 26056, kNeutron, kFe56, 1, 2000, 8, 0.0075f);
    Solve(c.E);
    const double k = R().k, mu2 = R().twoMuOverHbar2;
    const double Rw = F(c.r) * F(eng.sets.first.targetCubeRoot);
    // K squared is k^2 + mu2 (V + iW), so a positive W absorbs. The choice of square root does not
    // matter, since K cot KR is even in K.
    const cd K = std::sqrt(cd(k * k + mu2 * F(c.V), mu2 * F(c.W)));
    const cd cot = std::cos(K * Rw) / std::sin(K * Rw);
    const cd expect = std::exp(-2.0 * kI * k * Rw) * (K * cot + kI * k) / (K * cot - kI * k);
    EXPECT_LT(std::abs(S(2, 0) - expect), 1e-3) << c.V << " " << c.W << " " << c.E;
    EXPECT_EQ(S(1, 0), cd(1.0, 0.0));  // L = 0, j = -1/2 is not a wave
    EXPECT_EQ(R().M, 2);
  }
}

TEST_F(OpticalTest, MatchesRungeKuttaReference) {
  struct Case {
    const char* name;
    int iza1, iza2;
    double mp, mt;
    PotentialBlock p;
    float E, step;
  };
  // The 12C potential is deep (K h = 0.5 at the automatic step): its record gives 0.1 fm.
  for (const Case& c :
       {Case{"n + 56Fe", 1, 26056, kNeutron, kFe56, Fe56Set(), 10.0f, 0.0f},
        Case{"p + 12C", 1001, 6012, kProton, kC12, C12Set(), 5.0f, 0.1f},
        Case{"p + 56Fe real", 1001, 26056, kProton, kFe56, RealSet(), 12.0f, 0.0f}}) {
    pot = c.p;
    Channel(c.iza1, c.iza2, c.mp, c.mt, 1, 0, 0, c.step);
    Solve(c.E);
    reaction::test::Reference ref{
        pot,     F(eng.sets.first.targetCubeRoot),  R().twoMuOverHbar2, R().k,
        R().eta, static_cast<double>(c.iza1 / 1000)};
    // Three points in from the mesh end, the middle of a seven-point stencil that ends on the last
    // point. The reference gets this radius and a step ten times finer than the solver's.
    const double rm = (R().NRA - 3) * R().h;
    double worst = 0;
    for (int L = 0; L < R().NLM; ++L)
      for (int m = 1; m <= 2; ++m) {
        // m = 1 means j = L - 1/2 and m = 2 means j = L + 1/2, so L = 0 with m = 1 gives -1 and is
        // skipped. x is the value of l.s: for L = 1 it is 0.5 at j = 3/2 and -1 at j = 1/2.
        const int twoj = 2 * L + 2 * (m - 1) - 1;
        if (twoj < 0) continue;
        const double j = twoj / 2.0, x = (j * (j + 1) - L * (L + 1.0) - 0.75) / 2.0;
        // From L = max(NLM / 2, 2) on, a wave is dropped when the one before it transmits less
        // than 1e-15. A dropped wave has T = 0, so the condition then holds for every higher L of
        // that spin index.
        if (L >= std::max(R().NLM / 2, 2) && ws.Block(1, 3)[Entry(m, L - 1)] < 1e-15) {
          EXPECT_EQ(t(m, L), cd(0.0, 0.0));  // dropped
          continue;
        }
        const cd expect = ref.Solve(L, x, rm, R().h / 10.0);
        worst = std::max(worst, std::abs(S(m, L) - expect));
      }
    EXPECT_LT(worst, 1e-4) << c.name;
  }
}

TEST_F(OpticalTest, HalvingTheStepKeepsTheReactionCrossSection) {
  for (const auto& [iza1, iza2, mp, mt, E, p] :
       {std::tuple{1, 26056, kNeutron, kFe56, 10.0f, Fe56Set()},
        std::tuple{1001, 6012, kProton, kC12, 5.0f, C12Set()}}) {
    pot = p;
    Channel(iza1, iza2, mp, mt, 1);
    Solve(E);
    // Copied out because the second solve overwrites slot 1. Doubling the points while halving the
    // step keeps the outer radius the same, so only the discretization changes.
    const double h = R().h, sigR = R().sigR;
    const int N = R().NRA;
    Channel(iza1, iza2, mp, mt, 1, 2 * N, 0, static_cast<float>(h / 2));
    Solve(E);
    EXPECT_LT(std::fabs(R().sigR / sigR - 1.0), 0.002) << iza1;
    EXPECT_GT(sigR, 100.0);
  }
}

TEST_F(OpticalTest, UnitarityAndCrossSectionsByProjectile) {
  struct Case {
    const char* name;
    int iza1, iza2;
    double mp, mt;
    int twoS;
    PotentialBlock p;
    float E;
    bool absorbing;
  };
  for (const Case& c : {Case{"n + 56Fe", 1, 26056, kNeutron, kFe56, 1, Fe56Set(), 10.0f, true},
                        Case{"p + 12C", 1001, 6012, kProton, kC12, 1, C12Set(), 5.0f, true},
                        Case{"a + 56Fe", 2004, 26056, kAlpha, kFe56, 0, Fe56Set(), 30.0f, true},
                        Case{"n real", 1, 26056, kNeutron, kFe56, 1, RealSet(), 3.0f, false},
                        Case{"p real", 1001, 26056, kProton, kFe56, 1, RealSet(), 12.0f, false}}) {
    pot = c.p;
    Channel(c.iza1, c.iza2, c.mp, c.mt, c.twoS);
    Solve(c.E);
    EXPECT_EQ(lastEnergy, c.E);
    double sigR = 0;
    for (int m = 1; m <= c.twoS + 1; ++m)
      for (int L = 0; L < R().NLM; ++L) {
        const double a = std::abs(S(m, L));
        if (c.absorbing) {
          EXPECT_LE(a, 1.0) << c.name << " " << L;
          EXPECT_GE(a, 0.0);
        } else {
          // Without absorption the flux is conserved wave by wave, so |S| stays at 1 up to
          // rounding and the transmission must be exactly zero.
          EXPECT_NEAR(a, 1.0, 1e-10) << c.name << " " << L;
          EXPECT_EQ(T(m, L), 0.0);
        }
        EXPECT_NEAR(T(m, L), std::max(0.0, 1.0 - a * a), 1e-13);
        const int twoj = 2 * L + 2 * (m - 1) - c.twoS;
        // Each wave counts 2j + 1 times, and negative twoj marks a combination that does not
        // exist.
        if (twoj >= 0) sigR += (twoj + 1.0) * T(m, L);
      }
    // Completes the sum to 10 pi / (k^2 (2s + 1)), where 10 turns fm^2 into mb. The spin average
    // divides by 2 for nucleons and by 1 for the alpha particle.
    sigR *= 10 * kPi / (R().k * R().k * (c.twoS + 1));
    EXPECT_NEAR(R().sigR, sigR, 1e-9 * sigR + 1e-300) << c.name;
    if (c.absorbing) {
      EXPECT_GT(R().sigR, 10.0) << c.name;
    } else {
      EXPECT_EQ(R().sigR, 0.0);
    }
    // The Coulomb forward peak makes the integrated elastic cross section diverge for charged
    // projectiles, so the elastic and total values are expected to be reported as zero.
    if (c.iza1 > 1000) {
      EXPECT_EQ(R().sigse, 0.0) << c.name;
      EXPECT_EQ(R().sigtot, 0.0) << c.name;
    } else {
      EXPECT_GT(R().sigse, 0.0);
      EXPECT_DOUBLE_EQ(R().sigtot, R().sigse + R().sigR);
    }
    EXPECT_EQ(R().M, c.twoS + 1);
    EXPECT_EQ(R().soflag, c.p.Vsor != 0.0f ? 1 : 0);
  }
}

TEST_F(OpticalTest, SpinZeroProjectileIgnoresSpinOrbit) {
  Channel(2004, 26056, kAlpha, kFe56, 0);
  pot = RealSet();
  pot.Wd = 5.0f, pot.rwd = 1.3f, pot.awd = 0.5f;
  Solve(25.0f);
  std::vector<cd> with;
  for (int L = 0; L < R().NLM; ++L) with.push_back(t(1, L));
  // The flag reports that a spin-orbit depth was given, even though it has no effect at spin zero.
  // The waves are then compared for exact equality, not within a tolerance.
  EXPECT_EQ(R().soflag, 1);
  pot.Vsor = 0.0f;
  Solve(25.0f);
  for (int L = 0; L < R().NLM; ++L) EXPECT_EQ(t(1, L), with[static_cast<std::size_t>(L)]) << L;
}

TEST_F(OpticalTest, NeutronOpticalTheoremAndAngleIntegral) {
  pot = Fe56Set();
  Channel(1, 26056, kNeutron, kFe56, 1);
  // Gauss-Legendre nodes in cos(theta) on 96 points, angle 0 first.
  const int n = 96;
  std::vector<double> x(n), wgt(n);
  for (int i = 0; i < n; ++i) {
    // Newton iteration from the usual cosine estimate of the i-th root of P_96. After the
    // recurrence p1 holds P_n(z) and p0 holds P_(n-1)(z), which together give the derivative dp.
    double z = std::cos(kPi * (i + 0.75) / (n + 0.5)), dp = 0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1, p1 = z;
      for (int l = 2; l <= n; ++l) {
        const double p2 = ((2.0 * l - 1) * z * p1 - (l - 1.0) * p0) / l;
        p0 = p1, p1 = p2;
      }
      dp = n * (z * p1 - p0) / (z * z - 1);
      const double dz = p1 / dp;
      z -= dz;
      if (std::fabs(dz) < 1e-15) break;
    }
    x[static_cast<std::size_t>(i)] = z;
    wgt[static_cast<std::size_t>(i)] = 2 / ((1 - z * z) * dp * dp);
  }
  std::vector<float> angles{0.0f};
  for (double z : x) angles.push_back(static_cast<float>(std::acos(z) * 180 / kPi));
  Solve(10.0f, 1, 1, angles);
  double integral = 0;
  // Angle 0 occupies index 0, so node i sits at i + 1. The factor 2 pi is the azimuthal integral.
  for (int i = 0; i < n; ++i)
    integral += 2 * kPi * wgt[static_cast<std::size_t>(i)] * R().sigma()[i + 1];
  EXPECT_NEAR(integral, R().sigse, 1e-6 * R().sigse);
  // Non-flip amplitudes of the two projections at 0 degrees, in sqrt(mb).
  const auto& Famp = ws.angular.F;
  const std::size_t nth = angles.size();
  // The second projection starts 3 * nth complex entries after the first. With 97 angles that is
  // offset 582 in doubles. Index 0 within each run is the 0 degree angle.
  const cd f0 = (cd(Famp[0], Famp[1]) + cd(Famp[2 * 3 * nth], Famp[2 * 3 * nth + 1])) / 2.0;
  // The optical theorem, 4 pi / k times Im f. As f is in sqrt(mb) and 1/k in fm, one factor
  // sqrt(10) remains to give mb.
  const double optical = 4 * kPi * std::sqrt(10.0) / R().k * f0.imag();
  EXPECT_NEAR(optical, R().sigtot, 1e-6 * R().sigtot);
  EXPECT_GT(R().sigtot, 2000.0);
}

TEST_F(OpticalTest, PureCoulombLimit) {
  pot = PotentialBlock();
  // INT(R/h) = 0: a point charge from the first point on. The 1/r term makes the
  // s-wave start second order in h, hence the fine mesh.
  pot.rcou = 0.001f;
  Channel(1001, 6012, kProton, kC12, 1, 2400, 0, 0.0125f);
  std::vector<float> angles;
  for (int a = 10; a <= 170; a += 20) angles.push_back(static_cast<float>(a));
  Solve(5.0f, 1, 1, angles);
  for (int m = 1; m <= 2; ++m)
    for (int L = 0; L < R().NLM; ++L) {
      if (m == 1 && L == 0) continue;
      EXPECT_LT(std::abs(S(m, L) - 1.0), 1e-6) << m << " " << L;
    }
  for (std::size_t i = 0; i < angles.size(); ++i) {
    // Multiplying degrees by pi / 360 gives the half angle in radians, as the Rutherford formula
    // needs. The 6 below is the product of the charges, and 10 converts fm^2 to mb.
    const double s = std::sin(F(angles[i]) * kPi / 360);
    const double e2 = 197.328604 / 137.0360411;
    const double ruth = 10 * std::pow(6 * e2 / (4 * R().Ecm), 2) / std::pow(s, 4);
    EXPECT_NEAR(R().rutherford()[i], ruth, 1e-6 * ruth);
    EXPECT_NEAR(R().ratio()[i], 1.0, 1e-5) << angles[i];
  }
  EXPECT_EQ(R().sigse, 0.0);
}

TEST_F(OpticalTest, HighPartialWavesAreDroppedPerSpinIndex) {
  // NLM 40: L_cut = 20, so from L = 19 a transmission below 1e-15 ends the spin index.
  pot = Fe56Set();
  Channel(1, 26056, kNeutron, kFe56, 1, 0, 40);
  Solve(1.0f);
  for (int m = 1; m <= 2; ++m) {
    // The wave at L = 19 is itself kept: its small transmission only causes the drop from L = 20.
    // T is already this small at L = 17, yet L = 18 survives because it lies below the cut.
    EXPECT_LT(T(m, 19), 1e-15);
    EXPECT_NE(t(m, 19), cd(0.0, 0.0));
    EXPECT_LT(T(m, 17), 1e-15);
    EXPECT_NE(t(m, 18), cd(0.0, 0.0));  // below L_cut nothing is dropped
    for (int L = 20; L < 40; ++L) {
      EXPECT_EQ(t(m, L), cd(0.0, 0.0)) << m << " " << L;
      EXPECT_EQ(T(m, L), 0.0);
    }
  }
  Solve(1.0f, 4);  // direct-reaction mode keeps every wave
  for (int m = 1; m <= 2; ++m) EXPECT_NE(t(m, 39), cd(0.0, 0.0));
}

TEST_F(OpticalTest, WorkspaceLayoutAndOverflow) {
  pot = Fe56Set();
  // N 1000, M 2: 6 N + NL (5 + 16 + 4000) elements.
  Channel(1, 26056, kNeutron, kFe56, 1, 1000, 3, 0.05f);
  Solve(2.0f);
  const auto& st = R().start;
  // Entry 0 is a filler so that the index equals the block number. With NL = 3, block 1 takes 5 *
  // 3 = 15 elements, block 7 takes 2 * 1000 * 6 = 12000 and block 8 takes 6 * 1000.
  const long long expect[9] = {0, 1, 16, 22, 28, 40, 52, 64, 12064};
  for (int b = 1; b <= 8; ++b) EXPECT_EQ(st[static_cast<std::size_t>(b)], expect[b]) << b;
  // One past the last element of slot 1: 6000 + 3 * 4021 = 18063 elements are used, counted from
  // 1.
  EXPECT_EQ(ws.ibeg2, 18064);
  // Sub-block 8 holds the potential: real volume depth at the first point.
  EXPECT_NEAR(ws.Block(1, 8)[0], -57.32 / (1 + std::exp((0.05 - 1.25 * std::cbrt(56.0)) / 0.425)),
              1e-5);

  // One wave too many: 6000 + 2386 * 4021 + 1 = 9600107 exceeds the limit, while 2385 waves give
  // 9596086 and fit.
  Channel(1, 26056, kNeutron, kFe56, 1, 1000, 2386, 0.05f);
  EXPECT_EQ(Stopped([&] { Solve(2.0f); }),
            "\n\n\n\n     CALCULATIONS INTERRUPTED IN SPHOPT BECAUSE:\n"
            "     ibeg2=    9600107 > lnsp1=   9600000\nStop - Program terminated.\n");
}

TEST_F(OpticalTest, LargestEntranceBlockFits) {
  pot = PotentialBlock();  // no potential: every wave but the lowest is dropped at once
  Channel(1, 26056, kNeutron, kFe56, 1, 1000, 2385, 0.05f);
  Solve(0.01f);
  EXPECT_EQ(ws.ibeg2, 9596086);
  EXPECT_EQ(R().sigR, 0.0);
  EXPECT_EQ(R().sigse, 0.0);  // waves beyond the range of doubles do not scatter
}

class SmallWorkspaceTest : public OpticalTest {
 protected:
  // Room for one slot of 18063 elements but not for two, so the entrance channel fits and the exit
  // channel overflows.
  SmallWorkspaceTest() : OpticalTest(20000) {}
};

TEST_F(SmallWorkspaceTest, ExitSlotOverflowAndOrder) {
  pot = Fe56Set();
  Set(eng.sets.second, 1, 26056, kNeutron, kFe56, 1, 1000, 3, 0.05f);
  EXPECT_EQ(Stopped([&] { Solve(2.0f, 1, 2); }),
            "\n\nStop in SPHOPT: exit channel solved before the entrance channel\n"
            "Stop - Program terminated.\n");
  Channel(1, 26056, kNeutron, kFe56, 1, 1000, 3, 0.05f);
  Solve(2.0f);
  EXPECT_EQ(ws.ibeg2, 18064);
  // Slot 2 starts at 18064 and needs another 18063 elements, which gives the 36127 in the message.
  EXPECT_EQ(Stopped([&] { Solve(2.0f, 1, 2); }),
            "\n\n\n\n     CALCULATIONS INTERRUPTED IN SPHOPT BECAUSE:\n"
            "      ibg3=      36127 > lnsp1=     20000\nStop - Program terminated.\n");
}

// The matching stencil needs seven points; the solver's tables hold 3000.
TEST_F(OpticalTest, MeshesOutsideSevenTo3000PointsStop) {
  pot = Fe56Set();
  // Zero is not among these values because it requests the automatic mesh instead of stopping.
  for (int NRA : {6, 1, -3, 3001}) {
    Channel(1, 26056, kNeutron, kFe56, 1, NRA, 3, 0.1f);
    EXPECT_EQ(Stopped([&] { Solve(2.0f); }),
              "\n\nStop in CHNSET because NRA=" + std::to_string(NRA) +
                  (NRA < 7 ? " < 7" : " > 3000") + "\nStop - Program terminated.\n");
  }
  Channel(1, 26056, kNeutron, kFe56, 1, 3000, 3, 0.1f);
  Solve(2.0f);
  EXPECT_EQ(R().NRA, 3000);
  EXPECT_GT(R().sigR, 0.0);
  // Seven to eleven points solve; the shifted start stays inside the mesh.
  for (int NRA : {7, 11}) {
    Channel(1, 26056, kNeutron, kFe56, 1, NRA, 12, 1.5f);
    Solve(2.0f);
    for (int L = 0; L < 12; ++L) EXPECT_TRUE(std::isfinite(T(2, L))) << NRA << " " << L;
  }
}

TEST_F(OpticalTest, DirectReactionModeWavesAndExitSlot) {
  pot = Fe56Set();
  Channel(1001, 26056, kProton, kFe56, 1, 0, 0, 0.1f);
  // The mesh values 77, 5 and 0.3 are expected to be overridden: the exit slot takes the point and
  // wave counts of slot 1, and its step is the entrance step scaled by the ratio of target masses,
  // about 0.1037 fm here.
  Set(eng.sets.second, 1, 26054, kNeutron, kFe54, 1, 77, 5, 0.3f);
  Solve(5.0f, 4);
  Solve(6.0f, 4, 2);
  const SlotResults& a = R(1);
  const SlotResults& b = R(2);
  EXPECT_EQ(b.NRA, a.NRA);
  EXPECT_EQ(b.NLM, a.NLM);
  EXPECT_DOUBLE_EQ(b.h, F(0.1f) * F(static_cast<float>(kFe56)) / F(static_cast<float>(kFe54)));
  EXPECT_EQ(b.start[1], ws.ibeg2);
  EXPECT_EQ(ws.ibg3, b.end);
  // u(i) times the factor is exp(i sigma)(F + t(G + iF)) at the last two points.
  for (int s : {1, 2}) {
    const SlotResults& r = R(s);
    const int N = r.NRA, NL = r.NLM;
    const double* b1 = ws.Block(s, 1);
    for (int m = 1; m <= 2; ++m)
      for (int L = 0; L < NL; ++L) {
        if (m == 1 && L == 0) continue;
        const std::size_t e = Entry(m, L, s);
        const cd factor(ws.Block(s, 6)[2 * e], ws.Block(s, 6)[2 * e + 1]);
        const cd tt = t(m, L, s);
        for (int p = 0; p < 2; ++p) {
          // Each wave holds N complex values, so wave e starts at double 2 * e * N. The last two
          // points have the zero-based indices N - 2 and N - 1.
          const double* wave = ws.Block(s, 7) + 2 * e * static_cast<std::size_t>(N);
          const std::size_t i = static_cast<std::size_t>(N - 2 + p);
          const cd u(wave[2 * i], wave[2 * i + 1]);
          // Block 1 is five runs of NL values: the Coulomb phases, F at the two points, then G at
          // the two points.
          const double Fl = b1[NL + p * NL + L], G = b1[3 * NL + p * NL + L];
          const cd expect = std::polar(1.0, b1[L]) * (Fl + tt * (G + kI * Fl));
          // The tolerance turns relative once the expected value exceeds 1, since G can become
          // very large for high L at a fixed radius.
          EXPECT_LT(std::abs(u * factor - expect), 1e-6 * std::max(1.0, std::abs(expect)))
              << s << " " << m << " " << L << " " << p;
        }
      }
  }
}

}  // namespace
