// Single-particle states of the later build: the Coulomb functions at two radii, the
// state search and the wave builder under dwba-engine-2's profile.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engines/reaction/core/BuiltinPotentials.h"
#include "engines/reaction/core/CoulombFunctions.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/dwba/SingleParticle.h"
#include "engines/reaction/runtime/Program.h"
#include "tests/engines/reaction/WellTestSupport.h"

namespace {

using namespace reaction;
constexpr int kNeutron = 1, kProton = 1001;
constexpr bool kLater = true;

// ---- COULF2 -----------------------------------------------------------------------

struct TwoRadii {
  const char* what;
  double eta, rho1, rho2;
  int N;
  double step;
};

// COULF2 of the later form at (eta, rho1, rho2) against COULFG (mode 1) of the same
// build, L = 0..N-1 at both radii.
TEST(LaterTwoRadiusCoulomb, AgreesWithTheContinuedFractionFunctions) {
  const TwoRadii cases[] = {
      {"asymptotic start at 10, two legs", 1.0, 3.0, 3.3, 6, 0.05},
      {"start at rho1, one leg", 0.5, 12.0, 12.5, 8, 0.05},
      {"eta 0: single leg from rho1", 0.0, 2.0, 2.5, 5, 0.1},
      {"rho1 = rho2: a leg of length 0", 2.0, 4.0, 4.0, 5, 0.05},
      {"turning point, eta 12", 12.0, 24.3, 24.6, 4, 0.01},
      {"turning point, eta 7.5, below 2 eta", 7.5, 13.0, 13.4, 3, 0.01},
      {"N = 60: phases from J = N", 1.5, 11.0, 11.2, 60, 0.05},
  };
  for (const TwoRadii& c : cases) {
    SCOPED_TRACE(c.what);
    const auto n = static_cast<std::size_t>(c.N);
    std::vector<double> f1(n), f2(n), g1(n), g2(n), sigma(n), ref(4 * n);
    COULF2(c.rho1, c.rho2, c.eta, c.N, c.step, f1.data(), f2.data(), g1.data(), g2.data(),
           sigma.data(), kLater);
    COULFG(1, c.eta, c.rho1, c.rho2, c.N, ref.data(), kLater);
    for (std::size_t L = 0; L < n; ++L) {
      EXPECT_NEAR(f1[L], ref[L], 1e-6 * std::fabs(ref[L])) << L;
      EXPECT_NEAR(f2[L], ref[n + L], 1e-6 * std::fabs(ref[n + L])) << L;
      EXPECT_NEAR(g1[L], ref[2 * n + L], 1e-6 * std::fabs(ref[2 * n + L])) << L;
      EXPECT_NEAR(g2[L], ref[3 * n + L], 1e-6 * std::fabs(ref[3 * n + L])) << L;
    }
    // Wronskians of neighbouring waves at both radii:
    // F_(L-1) G_L - F_L G_(L-1) = L / sqrt(L^2 + eta^2).
    for (std::size_t L = 1; L < n; ++L) {
      const double want = L / std::sqrt(double(L * L) + c.eta * c.eta);
      EXPECT_NEAR(f1[L - 1] * g1[L] - f1[L] * g1[L - 1], want, 1e-10) << L;
      EXPECT_NEAR(f2[L - 1] * g2[L] - f2[L] * g2[L - 1], want, 1e-10) << L;
    }
    // Phases against arg Gamma(L + 1 + i eta) in complex arithmetic: the recurrence
    // Gamma(z) = Gamma(z + 30) / (z (z + 1) ... (z + 29)) and Stirling's series there.
    for (std::size_t L = 0; L < n; ++L) {
      const std::complex<double> z(L + 1.0, c.eta), w = z + 30.0;
      std::complex<double> lg = (w - 0.5) * std::log(w) - w + 0.5 * std::log(2 * M_PI) +
                                1.0 / (12.0 * w) - 1.0 / (360.0 * w * w * w) +
                                1.0 / (1260.0 * std::pow(w, 5));
      for (int j = 0; j < 30; ++j) lg -= std::log(z + double(j));
      const double want = std::remainder(lg.imag() - sigma[L], 2 * M_PI);
      EXPECT_NEAR(want, 0.0, 1e-11) << L;
    }
  }
}

TEST(LaterTwoRadiusCoulomb, TurningPointStartHasANegativeSlope) {
  // At rho1 = 2 eta the start is the turning-point expansion: G_0' < 0 there, as the
  // continued-fraction functions have it; G_0' from G_0 and G_1.
  for (double eta : {5.0, 8.0, 20.0}) {
    SCOPED_TRACE(eta);
    double f1[3], f2[3], g1[3], g2[3], s[3], ref[12];
    const double rho = 2.0 * eta;
    COULF2(rho, rho + 0.1, eta, 3, 0.01, f1, f2, g1, g2, s, kLater);
    const double gp0 = (1.0 / rho + eta) * g1[0] - std::sqrt(1.0 + eta * eta) * g1[1];
    COULFG(0, eta, rho, 0.0, 3, ref, kLater);
    EXPECT_LT(gp0, 0.0);
    EXPECT_NEAR(gp0, ref[9], 2e-5 * std::fabs(ref[9]));
  }
}

TEST(LaterTwoRadiusCoulomb, TheSeriesCutAtTwentyFiveTermsIsReported) {
  double f1[3], f2[3], g1[3], g2[3], s[3];
  // eta 2 below rho 10 starts the series at 10, where 25 terms leave about 1e-7.
  const double cut = COULF2(3.0, 3.1, 2.0, 3, 0.05, f1, f2, g1, g2, s, kLater);
  EXPECT_GT(cut, 1e-8);
  EXPECT_LT(cut, 1e-6);
  // Far out, or with eta 0, it converges; the turning-point start uses no series.
  EXPECT_EQ(COULF2(30.0, 30.1, 2.0, 3, 0.05, f1, f2, g1, g2, s, kLater), 0.0);
  EXPECT_EQ(COULF2(3.0, 3.1, 0.0, 3, 0.05, f1, f2, g1, g2, s, kLater), 0.0);
  EXPECT_EQ(COULF2(24.0, 24.1, 12.0, 3, 0.05, f1, f2, g1, g2, s, kLater), 0.0);
}

// ---- BSSRCH on tables written here --------------------------------------------------

SingleParticleOptions Later() { return DwbaEngine2Profile().singleParticle; }

// A neutron Woods-Saxon well with c = 2 mu m_u / (hbar c)^2 and the k^2 of E.
struct Well {
  double h = 0.1, c = 0.0467, R = 4.5, a = 0.6, E = -20.0;
  int n = 200;
  void Fill(SingleParticleWork& w) const {
    w = SingleParticleWork();
    for (int i = 1; i <= n; ++i) {
      const double r = i * h;
      w.pot[static_cast<std::size_t>(2 * i - 2)] = c / (1.0 + std::exp((r - R) / a));
      w.pot[static_cast<std::size_t>(2 * i - 1)] = c * E;
    }
  }
};

struct Search {
  std::ostringstream console;
  engine::RunTime rt{console};
  SingleParticleWork work;
  SearchTrace trace;
  double rmax = 4.5, k = 0, eta = 0, V = 0, E = 0, k2 = 0, tail[4] = {};
  int iflag = -1;
  // Runs BSSRCH with the later build's options on the table already in `work`.
  void Run(double h, int n, double nodes, double l, int fisw) {
    BSSRCH(rt, work, h, rmax, nodes, l, n, k, eta, V, E, k2, fisw, iflag, tail, Later(), &trace);
  }
  void Start(const Well& w, double depth) {
    w.Fill(work);
    V = depth;
    E = w.E;
    k2 = w.c * w.E;
    k = std::sqrt(std::fabs(k2));
    eta = 0;
  }
};

TEST(LaterStateSearch, IllegalOptionsStopBeforeAnyIntegration) {
  struct Case {
    int fisw;
    double E;
  };
  for (const Case c : {Case{kNoSearch, -5.0}, Case{kNoSearch, 0.0}, Case{7, -5.0}}) {
    SCOPED_TRACE(c.fisw);
    Search s;
    Well w;
    w.E = c.E;
    s.Start(w, 50.0);
    s.work.wave.fill(-7.0);
    s.Run(w.h, w.n, 0, 0, c.fisw);
    EXPECT_EQ(s.iflag, 1);
    EXPECT_EQ(s.console.str(), "\nFISW parameter is out of range or is illegal\n");
    EXPECT_TRUE(s.trace.passes.empty());
    for (double u : s.work.wave) ASSERT_EQ(u, -7.0);
    EXPECT_EQ(s.V, 50.0);
  }
}

TEST(LaterStateSearch, TooShallowAWellAtMostDoublesItsDepthPerPass) {
  Search s;
  Well w;
  w.E = -2.0;
  s.Start(w, 1.0);  // no bound state at all: the node count drives the depth
  s.Run(w.h, w.n, 2, 0, kSearchDepth);
  const auto& p = s.trace.passes;
  ASSERT_GE(p.size(), 4u);
  EXPECT_DOUBLE_EQ(p[1].V, 2.0 * p[0].V);  // the step of 1.625 Q per node is cut to 1
  for (std::size_t i = 1; i < p.size(); ++i) EXPECT_LE(p[i].V, 2.0 * p[i - 1].V * (1 + 1e-15));
  EXPECT_EQ(s.iflag, 0);
  EXPECT_EQ(p.back().nodes, 2);
}

TEST(LaterStateSearch, ConvergenceOnTheSecondPassMakesThreePasses) {
  Search s;
  Well w;
  s.Start(w, 60.0);
  s.Run(w.h, w.n, 0, 0, kSearchDepth);
  ASSERT_EQ(s.iflag, 0);
  const double V = s.V;
  // One per mille off: the first pass steps, the second meets the test, the third
  // gives the function.
  Search t;
  t.Start(w, V * 1.001);
  t.Run(w.h, w.n, 0, 0, kSearchDepth);
  ASSERT_EQ(t.trace.passes.size(), 3u);
  EXPECT_FALSE(t.trace.passes[0].converged);
  EXPECT_TRUE(t.trace.passes[1].converged);
  EXPECT_EQ(t.iflag, 0);
  EXPECT_NEAR(t.V / V, 1.0, 1e-7);
}

// A free particle in a box of n points (f = 0, constant k^2): Numerov gives exactly
// u_j = A sin(j theta) + B cos(j theta) with cos theta = (6 - 5 w) / w. The rerun of the
// inward sweep stops just inside the first maximum from the wall; the zero of the
// outward solution in the last interval then falls where theta puts it.
struct Box {
  double h = 0.1, k2;
  int n;
  void Fill(SingleParticleWork& w) const {
    w = SingleParticleWork();
    for (int i = 1; i <= n; ++i) w.pot[static_cast<std::size_t>(2 * i - 1)] = k2;
  }
};

TEST(LaterStateSearch, AZeroInTheOuterHalfOfTheLastIntervalIsNotCounted) {
  // The zero sits at the fraction `zero` of the interval (m, m + 1) of the outward
  // solution (from the Numerov recursion of a constant k^2 written out by hand).
  struct Case {
    const char* what;
    double k2;
    int n, m;
    double zero;
    int nodes;
  };
  const Case cases[] = {
      {"zero in the inner half", 1.0, 48, 31, 0.426, 1},
      {"zero in the outer half", 1.5, 39, 25, 0.666, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Search s;
    const Box b{0.1, c.k2, c.n};
    b.Fill(s.work);
    s.V = 1.0;
    s.E = 10.0;
    s.k2 = c.k2;
    s.k = std::sqrt(c.k2);
    s.Run(b.h, b.n, 9, 0, kBoxDepth);
    ASSERT_FALSE(s.trace.passes.empty());
    const SearchTrace::Pass& p = s.trace.passes[0];
    EXPECT_EQ(p.m, c.m);
    EXPECT_EQ(p.outerNodes, 0);  // nothing between the wall and the first maximum
    EXPECT_EQ(p.nodes, c.nodes);
    // The function of the final pass has its zero where the case says.
    const double um = s.work.wave[static_cast<std::size_t>(c.m - 1)] * c.m;
    const double um1 = s.work.wave[static_cast<std::size_t>(c.m)] * (c.m + 1);
    EXPECT_NEAR(um / (um - um1), c.zero, 1e-3);
  }
}

// Outside a barrier the inward solution oscillates: its zeros count for the box
// (option 3), not for the decaying start of option 0.
TEST(LaterStateSearch, OnlyBoxConditionsCountTheNodesOfTheInwardSolution) {
  const int n = 100;
  const double h = 0.1;
  const auto fill = [&](SingleParticleWork& w) {
    w = SingleParticleWork();
    for (int j = 1; j <= n; ++j)  // well, barrier 3.1..4.5 fm, oscillating outer region
      w.pot[static_cast<std::size_t>(2 * j - 1)] = j <= 30 || j > 45 ? 4.0 : -4.0;
  };
  for (const int fisw : {kSearchDepth, kBoxDepth}) {
    SCOPED_TRACE(fisw);
    Search s;
    fill(s.work);
    s.V = 1.0;
    s.E = -10.0;
    s.k2 = -0.5;
    s.k = std::sqrt(0.5);
    s.Run(h, n, 9, 0, fisw);
    ASSERT_FALSE(s.trace.passes.empty());
    const SearchTrace::Pass& p = s.trace.passes[0];
    EXPECT_EQ(p.m, 30);  // the second turning point
    EXPECT_EQ(p.outerNodes, fisw == kBoxDepth ? 3 : 0);
    int outside = 0;
    for (int j = 46; j < n; ++j) {
      outside +=
          s.work.wave[static_cast<std::size_t>(j - 1)] * s.work.wave[static_cast<std::size_t>(j)] <
          0.0;
    }
    EXPECT_GE(outside, 3);
  }
}

// ---- SPWAVE under dwba-engine-2's profile ----------------------------------------------

double F(float v) { return static_cast<double>(v); }

using reaction::test::Well2503;

// A state normalised by the trapezoidal integral of u^2 = (r R)^2, u(0) = 0.
struct State : reaction::test::WaveState {
  double norm() const {
    double s = 0;
    for (int i = 1; i <= n; ++i) s += std::pow(i * h * R(i), 2);
    return h * (s - 0.5 * std::pow(n * h * R(n), 2));
  }
};

// A 40Ca-like well (the 2503 shape) under dwba-engine-2's profile.
class LaterWaveTest : public reaction::test::WellTest<State> {
 protected:
  LaterWaveTest() : WellTest(DwbaEngine2Profile()) {}
};

struct Bound {
  const char* name;
  int iza1, n, l, twoJ;
  double e;
};
const Bound kStates[] = {
    {"n 1s1/2", kNeutron, 1, 0, 1, -35.0}, {"n 1p3/2", kNeutron, 1, 1, 3, -25.0},
    {"n 1d5/2", kNeutron, 1, 2, 5, -15.0}, {"n 2s1/2", kNeutron, 2, 0, 1, -12.0},
    {"n 1f7/2", kNeutron, 1, 3, 7, -8.4},  {"p 1d3/2", kProton, 1, 2, 3, -8.3},
    {"p 2s1/2", kProton, 2, 0, 1, -6.0}};

// Node count n - 1 and unit norm; the depth for the binding energy found with the mesh
// halved twice. For s states the r^(l+1) start near the origin makes an error that falls
// at least as h^2 (about h^3); for the others the mesh error lies below the precision of
// the search.
TEST_F(LaterWaveTest, BoundStatesOfACalcium40Well) {
  for (const Bound& b : kStates) {
    SCOPED_TRACE(b.name);
    double V[3];
    for (int i = 0; i < 3; ++i) {
      const double h = 0.16 / (1 << i);
      const State s =
          Run(kSearchDepth, b.e, b.iza1, b.n - 1, b.l, b.twoJ, static_cast<int>(16.0 / h + 0.5), h);
      EXPECT_EQ(s.iflag, 0);
      EXPECT_EQ(s.kind, 0);
      EXPECT_EQ(s.nodes(), b.n - 1);
      EXPECT_NEAR(s.norm(), 1.0, 1e-9);
      EXPECT_EQ(s.record[2], b.e);
      V[i] = s.record[1];
    }
    const double d1 = V[0] - V[1], d2 = V[1] - V[2];
    if (b.l == 0) {
      EXPECT_GT(std::fabs(d1 / d2), 3.5) << d1 << " " << d2;
      EXPECT_GT(std::fabs(d1), 1e-4 * V[0]);
    } else {
      EXPECT_LT(std::fabs(d1), 1e-5 * V[0]);
      EXPECT_LT(std::fabs(d2), 1e-5 * V[0]);
    }
  }
  EXPECT_EQ(console.str(), "");
}

// The depth found for a binding energy, then the energy at that depth from another
// start: the binding energy comes back within the precision of the energy search. Its
// test ends the search when a step is below 1e-4 s of the energy (s the step scale of the
// search, 0.1 to 0.3 here); the steps shrink by about 15 per pass, so the energy is
// within 1e-4 of the binding energy, 1.5e-6 MeV for the deep 1s state, up to 2e-4 MeV
// for the 2s states.
TEST_F(LaterWaveTest, EnergySearchAtTheFoundDepthReturnsTheBindingEnergy) {
  for (const Bound& b : kStates) {
    SCOPED_TRACE(b.name);
    pot = Well2503();
    const State depth = Run(kSearchDepth, b.e, b.iza1, b.n - 1, b.l, b.twoJ, 200, 0.08);
    ASSERT_EQ(depth.iflag, 0);
    pot = Well2503(depth.record[1]);
    const State energy = Run(kSearchEnergy, 0.9 * b.e, b.iza1, b.n - 1, b.l, b.twoJ, 200, 0.08);
    EXPECT_EQ(energy.iflag, 0);
    EXPECT_EQ(energy.record[1], F(static_cast<float>(depth.record[1])));
    EXPECT_NEAR(energy.record[2], b.e, 1e-4 * std::fabs(b.e));
    EXPECT_EQ(energy.nodes(), b.n - 1);
  }
}

// Option 2 in a zero potential: no phase shift, and the state is the regular Coulomb
// (here Riccati-Bessel) function with unit amplitude; the record holds G and F at the
// last point.
TEST_F(LaterWaveTest, ScatteringStateOfAZeroPotential) {
  pot = PotentialBlock();
  pot.rvv = 1.325f;
  pot.avv = 0.5f;
  for (int l : {0, 1, 2}) {
    SCOPED_TRACE(l);
    const State s = Run(kNoSearch, 5.0, kNeutron, 0, l, 2 * l + 1, 200, 0.05);
    EXPECT_EQ(s.iflag, 0);
    EXPECT_EQ(s.kind, 2);
    EXPECT_NEAR(s.record[11], 0.0, 2e-5);  // sin(delta) cos(delta): the Numerov start
    EXPECT_NEAR(s.record[12], 0.0, 1e-9);  // sin^2(delta)
    const double k = s.record[9], rho = k * 200 * 0.05;
    std::vector<double> fg(4 * static_cast<std::size_t>(l + 1));
    COULFG(0, 0.0, rho, 0.0, l + 1, fg.data(), kLater);
    const auto L = static_cast<std::size_t>(l), n = L + 1;
    EXPECT_NEAR(s.record[13], fg[2 * n + L], 1e-7);
    EXPECT_NEAR(s.record[14], fg[L], 1e-7);
    for (int i : {50, 120, 200}) {
      std::vector<double> fi(4 * n);
      COULFG(0, 0.0, k * i * 0.05, 0.0, l + 1, fi.data(), kLater);
      EXPECT_NEAR(k * i * 0.05 * s.R(i), fi[L], 2e-5) << i;
    }
  }
}

// The n d5/2 resonance near 0.5 MeV: the depth for 0.5 MeV, then the energy from 0.6 MeV
// at that depth. A resonance has T = i, and G, F at the last point over |G| there.
TEST_F(LaterWaveTest, NarrowResonanceByTheEnergySearch) {
  const State depth = Run(kSearchDepth, 0.5, kNeutron, 0, 2, 5, 200, 0.1);
  ASSERT_EQ(depth.iflag, 0);
  pot = Well2503(depth.record[1]);
  const State s = Run(kSearchEnergy, 0.6, kNeutron, 0, 2, 5, 200, 0.1);
  EXPECT_EQ(s.iflag, 0);
  EXPECT_EQ(s.kind, 2);
  EXPECT_NEAR(s.record[2], 0.5, 1e-3);
  EXPECT_EQ(s.record[11], 0.0);
  EXPECT_EQ(s.record[12], 1.0);
  EXPECT_EQ(std::fabs(s.record[13]), 1.0);
  const double rho = std::sqrt(s.record[7] * s.record[2]) * 200 * 0.1;
  double fg[12];
  COULFG(0, 0.0, rho, 0.0, 3, fg, kLater);
  EXPECT_NEAR(s.record[14], fg[2] / std::fabs(fg[8]), 1e-6);
  EXPECT_EQ(console.str(), "");
}

TEST_F(LaterWaveTest, NoSpinOrbitWordsNoSpinOrbitTerm) {
  // The 4189 words: a central well only.
  pot = PotentialBlock();
  pot.Vv = 57.32f;
  pot.rvv = 1.25f;
  pot.avv = 0.425f;
  pot.rcou = 1.25f;
  for (int l : {1, 2}) {
    SCOPED_TRACE(l);
    const State up = Run(kSearchDepth, -10.0, kNeutron, 0, l, 2 * l + 1);
    const State down = Run(kSearchDepth, -10.0, kNeutron, 0, l, 2 * l - 1);
    EXPECT_EQ(up.iflag, 0);
    EXPECT_EQ(up.record[1], down.record[1]);
    for (int i = 1; i <= up.n; ++i) {
      ASSERT_EQ(up.R(i), down.R(i)) << i;
      ASSERT_EQ(up.kLocal[static_cast<std::size_t>(i - 1)],
                down.kLocal[static_cast<std::size_t>(i - 1)]);
    }
  }
  // With the 2503 words the two j split.
  pot = Well2503();
  EXPECT_GT(std::fabs(Run(kSearchDepth, -10.0, kNeutron, 0, 1, 3).record[1] -
                      Run(kSearchDepth, -10.0, kNeutron, 0, 1, 1).record[1]),
            1.0);
}

TEST_F(LaterWaveTest, PereyFactor) {
  const double beta = 0.85;
  const auto factor = [&](const State& s, int i) {
    return std::exp((s.record[5] - s.kLocal[static_cast<std::size_t>(i - 1)]) * beta * beta / 8);
  };
  // Bound: the search's function times the factor, renormalised to h sum (r R)^2 = 1.
  const State plain = Run(kSearchDepth, -15.0, kNeutron, 0, 2, 5);
  const State nl = Run(kSearchDepth, -15.0, kNeutron, 0, 2, 5, 200, 0.1, beta);
  double sum = 0;
  for (int i = 1; i <= nl.n; ++i) sum += std::pow(i * 0.1 * nl.R(i), 2);
  EXPECT_NEAR(0.1 * sum, 1.0, 1e-12);
  const double scale = nl.R(60) / (plain.R(60) * factor(nl, 60));
  for (int i : {5, 30, 45, 100, 180})
    EXPECT_NEAR(nl.R(i), scale * plain.R(i) * factor(nl, i), 1e-12 * std::fabs(nl.R(5))) << i;
  EXPECT_LT(factor(nl, 10), 0.99);
  // Scattering: the factor alone, no renormalisation; beta 0 is the search's function.
  const State sc = Run(kNoSearch, 5.0, kNeutron, 0, 1, 3);
  const State scnl = Run(kNoSearch, 5.0, kNeutron, 0, 1, 3, 200, 0.1, beta);
  for (int i = 1; i <= sc.n; ++i)
    ASSERT_NEAR(scnl.R(i), sc.R(i) * factor(scnl, i), 1e-14 + 1e-13 * std::fabs(sc.R(i))) << i;
}

// The uniformly charged sphere, on radii n h: a mesh point exactly at Rc takes the
// inside form (which meets the outside one there).
TEST_F(LaterWaveTest, CoulombTermOfTheChargedSphere) {
  pot = PotentialBlock();
  pot.rvv = 1.325f;
  pot.avv = 0.5f;
  pot.rcou = 1.3f;
  Run(kNoSearch, 5.0, kProton, 0, 0, 1);  // sets up the channel
  const double Rc = F(1.3f) * eng.sets.first.targetCubeRoot;
  const double h = Rc / 20;
  ASSERT_EQ(20 * h, Rc);
  const State s = Run(kNoSearch, 5.0, kProton, 0, 0, 1, 100, h);
  const double c = s.record[7], k2 = s.record[5];
  const double e2 = F(197.327f) / F(137.036f), C = e2 * 20.0 * c;
  for (int i = 1; i <= 100; ++i) {
    const double r = i * h;
    const double Vc = r <= Rc ? C / (2.0 * Rc) * (3.0 - (r / Rc) * (r / Rc)) : C / r;
    ASSERT_NEAR(s.kLocal[static_cast<std::size_t>(i - 1)], k2 - Vc, 1e-14) << i;
  }
  EXPECT_DOUBLE_EQ(s.record[10], F(1.3f));
}

TEST_F(LaterWaveTest, WarningsOfAnUnconvergedStateAndACutCoulombSeries) {
  // Four nodes below zero energy do not fit this well: the energy search runs out, the
  // search itself says nothing.
  const State s = Run(kSearchEnergy, -10.0, kNeutron, 4, 0, 1, 200, 0.1, 0.0, 3);
  EXPECT_EQ(s.iflag, 1);
  EXPECT_EQ(console.str(), "Warning: single-particle state 3 not converged\n");
  // A proton d5/2 resonance at 1 MeV: eta about 3 below rho 10, where COULF2's series is
  // cut at 25 terms; one line for the whole search.
  console.str("");
  const State p = Run(kSearchDepth, 1.0, kProton, 0, 2, 5, 200, 0.1);
  EXPECT_EQ(p.iflag, 0);
  EXPECT_EQ(p.record[12], 1.0);
  const std::string text = console.str();
  EXPECT_EQ(text.rfind("Warning: asymptotic Coulomb series cut at 25 terms, |f/Sf| = ", 0), 0u)
      << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  // A neutron resonance needs no series.
  console.str("");
  Run(kSearchDepth, 0.5, kNeutron, 0, 2, 5, 200, 0.1);
  EXPECT_EQ(console.str(), "");
}

}  // namespace
