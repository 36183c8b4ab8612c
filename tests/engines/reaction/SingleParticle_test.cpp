#include "engines/reaction/dwba/SingleParticle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "engines/reaction/core/BuiltinPotentials.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/optical/OpticalModel.h"
#include "engines/reaction/runtime/Program.h"
#include "tests/engines/reaction/WellTestSupport.h"

namespace {

using namespace reaction;
constexpr double kPi = std::numbers::pi;
constexpr int kNeutron = 1, kProton = 1001, kCa40 = 20040;
double F(float v) { return static_cast<double>(v); }

using reaction::test::WaveState;
PotentialBlock Set2503(double V = 51.3) { return reaction::test::Well2503(V); }

// A state normalised as h sum (r R)^2.
struct State : WaveState {
  double norm() const {
    double s = 0;
    for (int i = 1; i <= n; ++i) s += std::pow(i * h * R(i), 2);
    return h * s;
  }
};

class SingleParticleTest : public reaction::test::WellTest<State> {
 protected:
  SingleParticleTest() : WellTest(DwbaEngineProfile()), ws(eng) {}
  std::string Stopped(const std::function<void()>& f) {
    console.str("");
    EXPECT_EQ(engine::RunProgram(rt, f), 1);
    return console.str();
  }
  // t of partial wave l, j from the optical model at the c.m. energy e on the same mesh.
  std::complex<double> OpticalT(double e, int l, int twoJ, int n, double h) {
    WorkingSet& w = eng.sets.first;
    w.NRA = n;
    w.NLM = 2 * l + 4;  // a real potential drops the waves above NLM / 2
    w.step() = static_cast<float>(h);
    float sigang = 0;
    SPHOPT(eng, ws, 0, 1, 1, w.twoS, "+   ", w.targetA, "n   ", "Ca  ", 0,
           w.projectileMass / w.targetMass, w.targetCubeRoot, w.projectileCubeRoot, 0, 0,
           static_cast<float>(-e), nullptr, sigang);
    const SlotResults& r = ws.slot[1];
    const int m = twoJ > 2 * l ? 2 : 1;
    const double* b = ws.Block(1, 5);
    const auto i = static_cast<std::size_t>((m - 1) * r.NLM + l);
    return {b[2 * i], b[2 * i + 1]};
  }

  OpticalWorkspace ws;
};

// Independent eigenvalue solver: Runge-Kutta on a ten times finer mesh with the same
// potential written from its formulas, outward from the origin and inward from the mesh
// end with the Whittaker asymptotics, matched at the nuclear radius; the depth by
// bisection on the Wronskian of the two solutions.
struct Shooting {
  double c, e, A13, Z, l, ls, rEnd, h;
  bool coulombTail = true;  // the r^-eta factor of the inward start
  double k2(double r, double V) const {
    const double R = F(1.325f) * A13, a = 0.5, Rc = F(1.25f) * A13;
    const double ex = std::exp((r - R) / a);
    const double f = 1.0 / (1.0 + ex);
    const double so = 4.0 * c * (F(9.65f) / F(51.3f)) * ex / (a * (1.0 + ex) * (1.0 + ex) * r);
    const double C = 197.327 / 137.036 * Z * c;
    const double coul = r > Rc ? C / r : C / (2.0 * Rc) * (3.0 - r * r / (Rc * Rc));
    return c * e - coul + V * (c * f + ls * so) - l * (l + 1.0) / (r * r);
  }
  // u and u' integrated from r0 to r1 (either direction) with N steps.
  void Integrate(double V, double r0, double r1, int N, double& u, double& up) const {
    const double d = (r1 - r0) / N;
    double r = r0;
    for (int i = 0; i < N; ++i) {
      const auto f = [&](double x, double uu) { return -k2(x, V) * uu; };
      const double k1u = up, k1p = f(r, u);
      const double k2u = up + d / 2 * k1p, k2p = f(r + d / 2, u + d / 2 * k1u);
      const double k3u = up + d / 2 * k2p, k3p = f(r + d / 2, u + d / 2 * k2u);
      const double k4u = up + d * k3p, k4p = f(r + d, u + d * k3u);
      u += d / 6 * (k1u + 2 * k2u + 2 * k3u + k4u);
      up += d / 6 * (k1p + 2 * k2p + 2 * k3p + k4p);
      r += d;
    }
  }
  double Mismatch(double V) const {
    const double hf = h / 10.0, rm = F(1.325f) * A13;
    const double r0 = hf;
    double uo = std::pow(r0, l + 1.0), upo = (l + 1.0) * std::pow(r0, l);
    Integrate(V, r0, rm, static_cast<int>((rm - r0) / hf + 0.5), uo, upo);
    const double kappa = std::sqrt(-c * e);
    const double eta = 197.327 / 137.036 * Z * c / (2.0 * kappa);
    // Whittaker tail exp(-kappa r) r^-eta as the ratio of two points one step apart.
    const double tailSlope = coulombTail ? eta * std::log(1.0 + h / rEnd) / h : 0.0;
    double ui = 1e-10, upi = -(kappa + tailSlope) * ui;
    Integrate(V, rEnd, rm, static_cast<int>((rEnd - rm) / hf + 0.5), ui, upi);
    return (upo * ui - uo * upi) / (std::fabs(uo * ui) + 1e-300);
  }
  double Depth(double lo, double hi) const {
    double flo = Mismatch(lo);
    for (int i = 0; i < 60; ++i) {
      const double mid = (lo + hi) / 2, fm = Mismatch(mid);
      if ((fm < 0) == (flo < 0)) {
        lo = mid;
        flo = fm;
      } else {
        hi = mid;
      }
    }
    return (lo + hi) / 2;
  }
};

struct BoundCase {
  int iza1;
  const char* name;
  int nodes, l, twoJ;
  double e;
};
const BoundCase kBound[] = {
    {kNeutron, "n 1s1/2", 0, 0, 1, -35.0}, {kNeutron, "n 1p3/2", 0, 1, 3, -25.0},
    {kNeutron, "n 1d5/2", 0, 2, 5, -15.0}, {kNeutron, "n 2s1/2", 1, 0, 1, -12.0},
    {kProton, "p 1s1/2", 0, 0, 1, -28.0},  {kProton, "p 1p3/2", 0, 1, 3, -18.0},
    {kProton, "p 1d5/2", 0, 2, 5, -8.0},   {kProton, "p 2s1/2", 1, 0, 1, -5.0}};

Shooting ShootingFor(const StateRecord& rec, int iza1, int l, int twoJ, double e, double rEnd,
                     double h, double A13) {
  const double j = twoJ / 2.0;
  return {rec[7],    e,
          A13,       iza1 == kProton ? 20.0 : 0.0,
          double(l), (j * (j + 1) - l * (l + 1) - 0.75) / 2,
          rEnd,      h};
}

TEST_F(SingleParticleTest, BoundStatesOfCalcium40AgreeWithAnIndependentSolver) {
  for (const BoundCase& b : kBound) {
    SCOPED_TRACE(b.name);
    State s = Run(kSearchDepth, b.e, b.iza1, b.nodes, b.l, b.twoJ, 400, 0.05);
    EXPECT_EQ(s.iflag, 0);
    EXPECT_EQ(s.kind, 0);
    EXPECT_EQ(s.nodes(), b.nodes);
    EXPECT_NEAR(s.norm(), 1.0, 1e-9);
    EXPECT_EQ(s.record[2], b.e);
    EXPECT_DOUBLE_EQ(s.record[4], 51.3f);
    EXPECT_DOUBLE_EQ(s.record[6], b.e);
    const double A13 = eng.sets.first.targetCubeRoot;
    const Shooting ref = ShootingFor(s.record, b.iza1, b.l, b.twoJ, b.e, 20.0, 0.05, A13);
    const double V = s.record[1];
    const double Vref = ref.Depth(V - 1.0, V + 1.0);
    EXPECT_NEAR(V / Vref - 1.0, 0.0, 1e-4) << V << " " << Vref;
    // kLocal is k^2(r) at the searched depth.
    for (int i : {1, 50, 200, 400}) {
      const double r = i * 0.05;
      const double expected = ref.k2(r, V) + b.l * (b.l + 1.0) / (r * r);
      EXPECT_NEAR(s.kLocal[static_cast<std::size_t>(i - 1)], expected,
                  1e-9 * std::fabs(expected) + 1e-12);
    }
  }
}

// s states: the error of the depth falls at least as h^2 when the step is halved (the
// r^(l+1) start near the origin dominates it). Higher l stay below the search tolerance.
TEST_F(SingleParticleTest, DepthErrorFallsAtLeastAsTheSquareOfTheStep) {
  for (const BoundCase& b : kBound) {
    if (b.l != 0) continue;
    SCOPED_TRACE(b.name);
    double err[2];
    for (int k = 0; k < 2; ++k) {
      const double h = k == 0 ? 0.1 : 0.05;
      State s =
          Run(kSearchDepth, b.e, b.iza1, b.nodes, b.l, b.twoJ, static_cast<int>(20.0 / h + 0.5), h);
      const Shooting ref =
          ShootingFor(s.record, b.iza1, b.l, b.twoJ, b.e, 20.0, h, eng.sets.first.targetCubeRoot);
      const double V = s.record[1];
      err[k] = std::fabs(V - ref.Depth(V - 1.0, V + 1.0));
    }
    EXPECT_GT(err[0] / err[1], 3.6) << err[0] << " " << err[1];
  }
}

// A neutron Woods-Saxon table written here, searched by depth, then by energy at that
// depth from another start: the energy comes back. Asking one node more in the same well
// gives the 2s state, reached by node steps first.
TEST_F(SingleParticleTest, EnergySearchAtTheSearchedDepthReturnsTheEnergy) {
  const double h = 0.1, c = 0.0467, e = -20.0;
  const int n = 200;
  const auto fill = [&](SingleParticleWork& w, double E) {
    for (int i = 1; i <= n; ++i) {
      const double r = i * h;
      w.pot[static_cast<std::size_t>(2 * i - 2)] = c / (1.0 + std::exp((r - 4.5) / 0.6));
      w.pot[static_cast<std::size_t>(2 * i - 1)] = c * E;
    }
  };
  struct Case {
    double nodes;
    const char* name;
  };
  for (const Case cs : {Case{0, "1s"}, Case{1, "2s"}}) {
    SCOPED_TRACE(cs.name);
    SingleParticleWork w;
    fill(w, e);
    double rmax = 4.5, k = std::sqrt(-c * e), eta = 0, V = 60.0, E = e, k2 = c * e, tail[4] = {};
    int iflag = -1;
    BSSRCH(rt, w, h, rmax, cs.nodes, 0.0, n, k, eta, V, E, k2, kSearchDepth, iflag, tail);
    EXPECT_EQ(iflag, 0);
    EXPECT_EQ(E, e);
    int nodes = 0;
    for (int i = 1; i < n; ++i)
      nodes += w.wave[static_cast<std::size_t>(i - 1)] * w.wave[static_cast<std::size_t>(i)] < 0;
    EXPECT_EQ(nodes, cs.nodes);
    const double Vfound = V;
    SingleParticleWork w2;
    const double E0 = 0.9 * e;
    fill(w2, E0);
    double rmax2 = 4.5, k2b = c * E0, kb = std::sqrt(-k2b), etab = 0, Vb = Vfound, Eb = E0;
    BSSRCH(rt, w2, h, rmax2, cs.nodes, 0.0, n, kb, etab, Vb, Eb, k2b, kSearchEnergy, iflag, tail);
    EXPECT_EQ(iflag, 0);
    EXPECT_EQ(Vb, Vfound);
    // Within the energy tolerance of the search, Q 1e-4 of the energy (Q about 0.06).
    EXPECT_NEAR(Eb, e, 1e-4);
    EXPECT_NEAR(k2b, c * Eb, 1e-12);
    EXPECT_NEAR(kb, std::sqrt(-c * Eb), 1e-9);
    // The energy search shifted the constant column by the change of k^2.
    EXPECT_NEAR(w2.pot[1], c * Eb, 1e-12);
    for (int i = 1; i <= n; ++i)
      EXPECT_NEAR(w.wave[static_cast<std::size_t>(i - 1)], w2.wave[static_cast<std::size_t>(i - 1)],
                  1e-5 * std::fabs(w.wave[0]) + 1e-9);
  }
}

TEST_F(SingleParticleTest, StatesInABox) {
  // Deeply bound: the wall at 20 fm does not move the depth.
  State free = Run(kSearchDepth, -15.0, kNeutron, 0, 2, 5);
  State box = Run(kBoxDepth, -15.0, kNeutron, 0, 2, 5);
  EXPECT_EQ(box.iflag, 0);
  EXPECT_NEAR(box.record[1] / free.record[1], 1.0, 2e-5);
  EXPECT_EQ(box.wave[199], 0.0);
  EXPECT_NEAR(box.norm(), 1.0, 1e-9);
  // Positive energy: three nodes, some of them in the inward part outside the well.
  State s = Run(kBoxDepth, 2.0, kNeutron, 3, 0, 1);
  EXPECT_EQ(s.iflag, 0);
  EXPECT_EQ(s.kind, 2);
  EXPECT_EQ(s.wave[199], 0.0);
  EXPECT_EQ(s.nodes(), 3);
  int outside = 0;
  for (int i = 60; i < 199; ++i)
    outside += s.wave[static_cast<std::size_t>(i - 1)] * s.wave[static_cast<std::size_t>(i)] < 0;
  EXPECT_GE(outside, 1);
  EXPECT_NEAR(s.norm(), 1.0, 1e-9);
  EXPECT_EQ(s.record[11], 0.0);  // the box sets no scattering entries
  EXPECT_EQ(s.record[14], 0.0);
  // The energy search in the same box at that depth finds 2 MeV again.
  pot = Set2503(s.record[1]);
  State e = Run(kBoxEnergy, 2.2, kNeutron, 3, 0, 1);
  EXPECT_EQ(e.iflag, 0);
  EXPECT_EQ(e.wave[199], 0.0);
  EXPECT_EQ(e.nodes(), 3);
  EXPECT_NEAR(e.record[2], 2.0, 1e-3);
  EXPECT_NEAR(e.norm(), 1.0, 1e-9);
}

// A scattering state in the real 2503 well gives e^(i delta) sin(delta) of the optical
// model at the same c.m. energy, partial wave by partial wave.
TEST_F(SingleParticleTest, ScatteringStateMatchesTheOpticalModel) {
  struct Wave {
    int l, twoJ;
  };
  for (const Wave w : {Wave{0, 1}, Wave{1, 1}, Wave{1, 3}, Wave{2, 3}, Wave{2, 5}, Wave{3, 7}}) {
    SCOPED_TRACE(w.l * 10 + w.twoJ);
    console.str("");
    State s = Run(kNoSearch, 5.0, kNeutron, 0, w.l, w.twoJ, 400, 0.05);
    EXPECT_EQ(s.iflag, 0);
    EXPECT_EQ(s.kind, 2);
    EXPECT_EQ(s.record[1], 51.3f);
    const double cs = s.record[11], sn2 = s.record[12];
    EXPECT_NEAR(cs * cs + sn2 * sn2, sn2, 1e-12);
    // "(21X,'COSD =',F9.4,'   SIND =',F9.4)"
    const std::string text = console.str();
    ASSERT_EQ(text.size(), 55u) << text;
    EXPECT_EQ(text.substr(0, 27), std::string(21, ' ') + "COSD =");
    EXPECT_EQ(text.substr(36, 9), "   SIND =");
    const double cosd = std::stod(text.substr(27, 9)), sind = std::stod(text.substr(45, 9));
    EXPECT_NEAR(cosd * sind, cs, 1e-4);
    EXPECT_NEAR(sind * sind, sn2, 1e-4);
    const std::complex<double> t = OpticalT(5.0, w.l, w.twoJ, 400, 0.05);
    EXPECT_NEAR(cs, t.real(), 1e-3);
    EXPECT_NEAR(sn2, t.imag(), 1e-3);
    // Unit amplitude of u = k r R outside the well: u = cos(d) F + sin(d) G at the end.
    const double k = s.record[9];
    const double u = k * 400 * 0.05 * s.wave[399];
    EXPECT_NEAR(u, cosd * s.record[14] + sind * s.record[13], 2e-4);
  }
}

// A narrow neutron d5/2 resonance at 0.5 MeV: the single-particle width against twice
// the inverse energy derivative of the optical-model phase at the resonance.
TEST_F(SingleParticleTest, ResonanceWidthAgreesWithThePhaseDerivative) {
  State s = Run(kSearchDepth, 0.5, kNeutron, 0, 2, 5, 400, 0.05);
  EXPECT_EQ(s.iflag, 0);
  EXPECT_EQ(s.kind, 2);
  EXPECT_EQ(s.record[11], 0.0);
  EXPECT_EQ(s.record[12], 1.0);
  EXPECT_EQ(std::fabs(s.record[13]), 1.0);
  const std::string text = console.str();
  ASSERT_EQ(text.substr(0, 25), "0SINGLE PARTICLE WIDTH = ") << text;
  EXPECT_EQ(text.find("WARNING"), std::string::npos);
  const double width =
      std::stod(text.substr(25, 7)) * std::pow(10.0, std::stoi(text.substr(33, 3)));
  EXPECT_NE(text.find("MEV     VOLUME TERM ="), std::string::npos);
  pot = Set2503(s.record[1]);
  const auto phase = [&](double e) {  // delta in [0, pi)
    const std::complex<double> t = OpticalT(e, 2, 5, 400, 0.05);
    const double d = std::arg(1.0 + 2.0 * std::complex<double>(0, 1) * t) / 2.0;
    return d < 0 ? d + kPi : d;
  };
  double lo = 0.45, hi = 0.55;  // delta passes pi/2 in between
  for (int i = 0; i < 40; ++i) {
    const double mid = (lo + hi) / 2;
    (phase(mid) < kPi / 2 ? lo : hi) = mid;
  }
  const double Er = (lo + hi) / 2, dE = 1e-4;
  EXPECT_NEAR(Er, 0.5, 2e-3);
  const double Gamma = 2.0 / ((phase(Er + dE) - phase(Er - dE)) / (2 * dE));
  EXPECT_NEAR(width / Gamma, 1.0, 0.05) << width << " " << Gamma;
}

TEST_F(SingleParticleTest, NegativeWidthIsWarnedAndItsMagnitudeUsed) {
  // An s-wave resonance whose surface term outweighs its volume term.
  State s = Run(kSearchDepth, 0.3, kNeutron, 1, 0, 1, 100, 0.1);
  const std::string text = console.str();
  EXPECT_EQ(text.substr(0, text.find('\n') + 1),
            "0WARNING, WIDTH IS NEGATIVE  " + std::string(50, '*') + "\n");
  const std::size_t w = text.find("0SINGLE PARTICLE WIDTH = ");
  ASSERT_NE(w, std::string::npos);
  EXPECT_GT(std::stod(text.substr(w + 25, 7)), 0.0);
  const double volume = std::stod(text.substr(text.find("VOLUME TERM =") + 13, 12));
  const double surface = std::stod(text.substr(text.find("SURFACE TERM =") + 14, 12));
  EXPECT_GT(std::fabs(surface), volume);
  EXPECT_LT(surface, 0.0);
}

TEST_F(SingleParticleTest, BoundProtonStartCarriesTheCoulombFactor) {
  // Mesh end at 9.1 fm, where the tail of a weakly bound proton still matters: the depth
  // agrees with the solver whose inward start is the Whittaker tail exp(-kappa r) r^-eta.
  State s = Run(kSearchDepth, -2.0, kProton, 1, 0, 1, 182, 0.05);
  EXPECT_EQ(s.iflag, 0);
  EXPECT_GT(s.record[8], 1.0);  // eta
  const Shooting ref =
      ShootingFor(s.record, kProton, 0, 1, -2.0, 183 * 0.05, 0.05, eng.sets.first.targetCubeRoot);
  const double V = s.record[1];
  EXPECT_NEAR(V / ref.Depth(V - 1.0, V + 1.0), 1.0, 1e-4);
  // The Coulomb part of the tail matters here: a start without it moves the depth by
  // more than that agreement.
  Shooting plain = ref;
  plain.coulombTail = false;
  EXPECT_GT(std::fabs(V / plain.Depth(V - 1.0, V + 1.0) - 1.0), 3e-4);
}

TEST_F(SingleParticleTest, PereyFactor) {
  State plain = Run(kSearchDepth, -15.0, kNeutron, 0, 2, 5);
  State nl = Run(kSearchDepth, -15.0, kNeutron, 0, 2, 5, 200, 0.1, 0.85);
  EXPECT_NEAR(plain.norm(), 1.0, 1e-9);
  EXPECT_NEAR(nl.norm(), 1.0, 1e-12);
  // Inside the well the factor exp((k^2 - kLocal) beta^2 / 8) is below 1, far outside 1.
  const double k2 = nl.record[5];
  const auto factor = [&](int i) {
    return std::exp((k2 - nl.kLocal[static_cast<std::size_t>(i - 1)]) * 0.85 * 0.85 / 8.0);
  };
  const double scale = nl.wave[150] / plain.wave[150] / factor(151);
  for (int i : {5, 30, 45, 100}) {
    EXPECT_NEAR(
        nl.wave[static_cast<std::size_t>(i - 1)] / plain.wave[static_cast<std::size_t>(i - 1)],
        scale * factor(i), 1e-9);
  }
  EXPECT_LT(factor(10), 0.99);
  // A scattering state keeps its amplitude: the factor only, no renormalisation.
  State sc = Run(kNoSearch, 5.0, kNeutron, 0, 1, 3);
  State scnl = Run(kNoSearch, 5.0, kNeutron, 0, 1, 3, 200, 0.1, 0.85);
  EXPECT_NEAR(scnl.wave[199], sc.wave[199], 1e-12);
}

TEST_F(SingleParticleTest, IllegalSearchKindsAndEnergies) {
  struct Case {
    int fisw;
    double e;
  };
  for (const Case c : {Case{7, -10.0}, Case{-1, -10.0}, Case{kNoSearch, -10.0},
                       Case{kSearchDepth, 0.0}, Case{kSearchEnergy, 0.0}}) {
    SCOPED_TRACE(c.fisw);
    console.str("");
    State s = Run(c.fisw, c.e, kNeutron, 0, 1, 3);
    EXPECT_EQ(s.iflag, 1);
    EXPECT_EQ(console.str(), "FISW parameter is out of range or is illegal\n");
    for (int i = 0; i < 2 * s.n; ++i) EXPECT_EQ(s.wave[static_cast<std::size_t>(i)], 0.0);
    EXPECT_EQ(s.wave[static_cast<std::size_t>(2 * s.n)], -7.0);  // beyond the 2n it clears
    EXPECT_EQ(s.record[1], 51.3f);
  }
}

TEST_F(SingleParticleTest, SearchThatDoesNotConvergeSaysSo) {
  // Four nodes below zero energy do not fit this well: the energy search runs out.
  State s = Run(kSearchEnergy, -10.0, kNeutron, 4, 0, 1);
  EXPECT_EQ(s.iflag, 1);
  EXPECT_EQ(console.str().substr(0, 44), "0BOUND STATE SEARCH FAILS IN 32 ITERATIONS \n");
}

TEST_F(SingleParticleTest, MeshPointsAndRecord) {
  State s = Run(kNoSearch, 5.0, kNeutron, 0, 1, 3, 301, 0.05);
  EXPECT_EQ(s.n, 302);
  EXPECT_NE(s.wave[301], 0.0);
  State b = Run(kSearchDepth, -15.0, kNeutron, 0, 2, 5, 301, 0.05);
  EXPECT_EQ(b.n, 301);
  // Record entries 3 to 10 of a proton state.
  State p = Run(kSearchDepth, -8.0, kProton, 0, 2, 5);
  const WorkingSet& w = eng.sets.first;
  const double mu = F(w.projectileMass) * F(w.targetMass) / (F(w.projectileMass) + F(w.targetMass));
  const double c = 2.0 * mu * 931.495 / (197.327 * 197.327);
  EXPECT_DOUBLE_EQ(p.record[3], mu);
  EXPECT_DOUBLE_EQ(p.record[5], -8.0 * c);
  EXPECT_DOUBLE_EQ(p.record[7], c);
  EXPECT_DOUBLE_EQ(p.record[9], std::sqrt(8.0 * c));
  EXPECT_DOUBLE_EQ(p.record[8], 197.327 / 137.036 * 20.0 * c / (2.0 * std::sqrt(8.0 * c)));
  EXPECT_DOUBLE_EQ(p.record[10], F(1.25f));
  EXPECT_EQ(w.nopt, 2503);
  EXPECT_EQ(w.NRA, 200);
  // rcou 0 means 1.25.
  pot.rcou = 0;
  EXPECT_DOUBLE_EQ(Run(kSearchDepth, -8.0, kProton, 0, 2, 5).record[10], 1.25);
}

TEST_F(SingleParticleTest, LimitsStopTheRun) {
  std::vector<double> kl(600), wave(1200);
  StateRecord rec;
  int kind = 0;
  const auto run = [&](double e, int l, int n) {
    rt.Open(13, "tape1300.txt", engine::FileStatus::Unknown);
    return Stopped([&] {
      SPWAVE(eng, 0, e, 0.05, kCa40, kNeutron, 2503, 0, l, 2 * l + 1, n, kl.data(), wave.data(),
             rec, kind, 0.0);
    });
  };
  EXPECT_NE(run(-5.0, 1, 513).find("Stop in SPWAVE because n=513 > 512"), std::string::npos);
  // A positive-energy state is rounded up to an even count first.
  EXPECT_NE(run(5.0, 1, 513).find("Stop in SPWAVE because n=514 > 512"), std::string::npos);
  EXPECT_NE(run(5.0, 20, 200).find("Stop in SPWAVE because l=20 > 19"), std::string::npos);
  pot.avv = 0.0f;
  const std::string out = run(-5.0, 1, 200);
  EXPECT_NE(out.find("Stop in SPWAVE because avv=0 <= 0"), std::string::npos) << out;
}

// The later build: the same search with its constants as 32-bit reals, no console lines
// but the option error after a blank line (and the warning of a failed state), and one
// mesh point less.
TEST_F(SingleParticleTest, LaterBuildProfile) {
  ReactionEngine later(rt, DwbaEngine2Profile());
  const auto run = [&](ReactionEngine& e, int fisw, double energy, int nodes, int l, int twoJ,
                       int n) {
    State s;
    s.n = n;
    s.h = 0.05;
    s.kLocal.assign(static_cast<std::size_t>(n) + 2, 0.0);
    s.wave.assign(2 * static_cast<std::size_t>(n) + 2, 0.0);
    s.iflag = SPWAVE(e, fisw, energy, 0.05, kCa40, kNeutron, 2503, nodes, l, twoJ, s.n,
                     s.kLocal.data(), s.wave.data(), s.record, s.kind, 0.0);
    return s;
  };
  struct Case {
    int fisw;
    double e;
    int nodes, l, twoJ;
  };
  for (const Case c : {Case{kSearchDepth, -15.0, 0, 2, 5}, Case{kSearchDepth, 0.5, 0, 2, 5},
                       Case{kNoSearch, 5.0, 0, 1, 3}}) {
    SCOPED_TRACE(c.e);
    console.str("");
    const State a = run(eng, c.fisw, c.e, c.nodes, c.l, c.twoJ, 400);
    EXPECT_EQ(console.str().empty(), c.e < 0.0);  // width or phase line
    console.str("");
    const State b = run(later, c.fisw, c.e, c.nodes, c.l, c.twoJ, 400);
    EXPECT_EQ(console.str(), "");
    EXPECT_EQ(b.iflag, 0);
    EXPECT_NE(b.record[7], a.record[7]);  // c from 32-bit constants
    EXPECT_NEAR(b.record[7] / a.record[7], 1.0, 1e-6);
    EXPECT_NEAR(b.record[1] / a.record[1], 1.0, 1e-4);
    for (int i = 11; i <= 14; ++i) EXPECT_NEAR(b.record[i], a.record[i], 1e-4) << i;
  }
  console.str("");
  const State bad = run(later, 7, -5.0, 0, 1, 3, 200);
  EXPECT_EQ(bad.iflag, 1);
  EXPECT_EQ(console.str(),
            "\nFISW parameter is out of range or is illegal\n"
            "Warning: single-particle state 0 not converged\n");
  rt.Open(13, "tape1300.txt", engine::FileStatus::Unknown);
  const std::string out = Stopped([&] { run(later, 0, -5.0, 0, 1, 3, 512); });
  EXPECT_NE(out.find("Stop in SPWAVE because n=512 > 511"), std::string::npos) << out;
}

}  // namespace
