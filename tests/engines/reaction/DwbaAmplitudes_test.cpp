#include "engines/reaction/dwba/DwbaAmplitudes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "engines/reaction/core/Coupling.h"
#include "tests/engines/reaction/DwbaDeckSupport.h"

namespace {

using namespace reaction;
using namespace reaction::test;

class DwbaAmplitudeTest : public reaction::test::DwbaEngineTest {
 protected:
  static double Norm(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x * x;
    return s;
  }
  std::string ConsoleText() const { return console.str(); }
};

// The first entry that fails the spin selection ends the level; the entries before it
// keep their amplitudes (a 3- level reached by L = 2, S = 1, J = 3).
TEST_F(DwbaAmplitudeTest, SpinSelectionEndsTheLevelAtTheFirstFailingEntry) {
  const std::string line =
      "                    NOT INCLUDED  (2*SA,2*SB,2*S,2*L,2*J)=  1  1  0  4  4\n";
  Read(ProtonCarbon14({4}, {6}));
  const std::vector<double> spinFlip = Amplitudes();
  EXPECT_GT(Norm(spinFlip), 0.0);
  EXPECT_EQ(ConsoleText().find("NOT INCLUDED"), std::string::npos);

  struct Case {
    std::vector<int> twoL, twoJ;
    bool keepsSpinFlip;
  };
  for (const Case& c :
       {Case{{4}, {4}, false}, Case{{4, 4}, {6, 4}, true}, Case{{4, 4}, {4, 6}, false}}) {
    SCOPED_TRACE(c.twoJ[0]);
    Read(ProtonCarbon14(c.twoL, c.twoJ));
    console.str("");
    const std::vector<double> V = Amplitudes();
    EXPECT_EQ(ConsoleText(), line);
    if (c.keepsSpinFlip) {
      ASSERT_EQ(V.size(), spinFlip.size());
      for (std::size_t n = 0; n < V.size(); ++n) EXPECT_EQ(V[n], spinFlip[n]);
    } else {
      EXPECT_EQ(Norm(V), 0.0);
    }
  }
}

// Spinless particles pass every entry; Nres counts all substates of both channels.
TEST_F(DwbaAmplitudeTest, AmplitudeAreaSize) {
  Read(ProtonCarbon14({4}, {6}, 30, 2.0));
  Amplitudes();
  EXPECT_EQ(run->work.Nres, 1200);  // 2 x 30 x 1 x 2 x 2 x 5
  Read(AlphaCarbon({AlphaLevel()}));
  EXPECT_GT(Norm(Amplitudes()), 0.0);
  EXPECT_EQ(run->work.Nres, 2 * 20 * 5);
}

TEST_F(DwbaAmplitudeTest, AmplitudeAreaLimit) {
  OpticalWorkspace ws(eng);
  DwbaWork w(eng.profile.angular.elasticAmplitudes);
  eng.dwba.itype = 1;
  eng.dwba.nmult = 0;
  // Spinless channels: Nres = 2 NLM.
  EXPECT_NO_THROW(zmatrdw(eng, ws, w, 0, 10.0, 2, 1, 93600, 200, 0.1, 1.0, 0.0));
  EXPECT_EQ(w.Nres, 187200);
  try {
    zmatrdw(eng, ws, w, 0, 10.0, 2, 1, 93601, 200, 0.1, 1.0, 0.0);
    ADD_FAILURE() << "no stop";
  } catch (const engine::EngineStop& stop) {
    const std::vector<std::string> lines = {
        "",
        "",
        "",
        "",
        "     CALCULATIONS INTERRUPTED IN zmatrdw BECAUSE:",
        "     WORKSPACE FOR V-MATRIX IS ABSENT: Nres=187202 > lezmatr=187200"};
    EXPECT_EQ(stop.Lines(), lines);
    EXPECT_EQ(stop.Code(), 0);
  }
}

// The radial integrals follow the exit slot's block; beyond lnsp1 the run stops, the
// numbers written with I6 (9600000 does not fit).
TEST_F(DwbaAmplitudeTest, RadialIntegralWorkspaceLimit) {
  Read(AlphaCarbon({AlphaLevel()}));
  Amplitudes();
  OpticalWorkspace& ws = run->ws;
  const long long need = 3LL * 1 * 1 * 2 * 20;  // (L + 1) NSI NSF 2 NLM
  ws.ibg3 = ws.lnsp1 - need + 1;
  try {
    zmatrdw(eng, ws, run->work, 0, 25.0, 2, 1, 20, 200, 0.1, 1.0, 0.0);
    ADD_FAILURE() << "no stop";
  } catch (const engine::EngineStop& stop) {
    ASSERT_EQ(stop.Lines().size(), 6u);
    EXPECT_EQ(stop.Lines()[4], "     CALCULATIONS INTERRUPTED IN zmatrdw BECAUSE:");
    EXPECT_EQ(stop.Lines()[5], "     WORKSPACE FOR U-MATRIX IS ABSENT: ibf=****** > lnsp1=******");
  }
}

// A spin-flip entry of itype 1 is checked with J + 1 rows but has L + 1; with L above J
// the rows beyond the run's workspace stop the same way, the workspace keeping its size.
TEST_F(DwbaAmplitudeTest, RadialIntegralRowsBeyondTheCheckedOnesStop) {
  DwbaDeck d = ProtonCarbon14({4}, {2});
  d.dwba = Ints({1, 1, 0, 1, 0, 0, 0, 0}) + Ints({4}) + Ints({2}) + Reals({0, 0, 0, 0, 0, 0}) +
           Reals({4.439, 2.0, 0.6, 0.6, 0.0});
  Read(d);
  Amplitudes();
  EXPECT_EQ(ConsoleText().find("NOT INCLUDED"), std::string::npos);
  OpticalWorkspace& ws = run->ws;
  const std::size_t size = ws.w.size();
  const long long checked = 2LL * 2 * 2 * 2 * 20;  // (J + 1) NSI NSF 2 NLM, J = 1
  ws.ibg3 = ws.lnsp1 - checked;                    // ibf = lnsp1 passes the check
  try {
    zmatrdw(eng, ws, run->work, 0, 20.0, 2, 1, 20, 200, 0.1, 1.0, 0.0);
    ADD_FAILURE() << "no stop";
  } catch (const engine::EngineStop& stop) {
    ASSERT_EQ(stop.Lines().size(), 6u);
    EXPECT_EQ(stop.Lines()[4], "     CALCULATIONS INTERRUPTED IN zmatrdw BECAUSE:");
    EXPECT_EQ(stop.Lines()[5], "     WORKSPACE FOR U-MATRIX IS ABSENT: ibf=****** > lnsp1=******");
  }
  EXPECT_EQ(ws.w.size(), size);
  // Where the L + 1 rows just fit, the level goes on.
  ws.ibg3 = ws.lnsp1 - 3LL * 2 * 2 * 2 * 20 + 1;
  EXPECT_NO_THROW(zmatrdw(eng, ws, run->work, 0, 20.0, 2, 1, 20, 200, 0.1, 1.0, 0.0));
}

// itype 4 rebuilds the transfer list by the parity rule from the spins alone.
TEST_F(DwbaAmplitudeTest, TransferListOfASpinlessTarget) {
  Read(DeuteronCalcium());
  struct Case {
    int k, twoL, twoJ;
  };
  for (const Case c : {Case{1, 2, 1}, Case{2, 6, 5}}) {  // J_B 1/2 and 5/2
    Amplitudes(c.k);
    EXPECT_EQ(eng.dwba.nmult, 1);
    EXPECT_EQ(eng.dwba.twoL[1], c.twoL);
    EXPECT_EQ(eng.dwba.twoJ[1], c.twoJ);
    EXPECT_EQ(eng.dwba.twoS[1], 1);
    EXPECT_EQ(run->work.Nres, 2LL * 20 * 1 * 3 * 2 * (c.twoJ + 1));
  }
}

// Without non-locality and finite range the form factor is the state's radial function;
// the Perey factors multiply it by exp(-(P + iQ) beta^2 / 8) of both channels.
TEST_F(DwbaAmplitudeTest, NonLocalityFactorsOfTheFormFactor) {
  Read(DeuteronCalcium(1.55, 0.0, 0.0, 0.0, false));
  Amplitudes();
  const DwbaWork& w = run->work;
  const ParticleHoleState& s = eng.dwba.states[1];
  for (int j = 0; j < 200; ++j) {
    EXPECT_EQ(w.Fre[static_cast<std::size_t>(j)], s.wave[static_cast<std::size_t>(j)]);
    EXPECT_EQ(w.Fim[static_cast<std::size_t>(j)], 0.0);
    EXPECT_EQ(w.Pa[static_cast<std::size_t>(j)], 0.0);
  }

  Read(DeuteronCalcium(1.55, 0.0, 0.54, 0.85, false));
  Amplitudes();
  const double* Va = run->ws.Block(1, 8);
  const double* Vb = run->ws.Block(2, 8);
  const double ca = run->ws.slot[1].twoMuOverHbar2, cb = run->ws.slot[2].twoMuOverHbar2;
  const int N = 200;
  for (int j : {10, 40, 80, 150}) {
    const auto local = [N, j](const double* V, double c) {
      return std::complex<double>(-c * V[j], -c * (V[2 * N + j] + V[3 * N + j]));
    };
    const std::complex<double> expected =
        eng.dwba.states[1].wave[static_cast<std::size_t>(j)] *
        std::exp(-local(Va, ca) * (0.54 * 0.54 / 8.0) - local(Vb, cb) * (0.85 * 0.85 / 8.0));
    EXPECT_NEAR(w.Fre[static_cast<std::size_t>(j)], expected.real(), 1e-6 * std::abs(expected));
    EXPECT_NEAR(w.Fim[static_cast<std::size_t>(j)], expected.imag(), 1e-6 * std::abs(expected));
  }
}

// An unbound state needs the heavier projectile in the entrance channel.
TEST_F(DwbaAmplitudeTest, UnboundStateOfALighterEntranceProjectileStops) {
  Read(DeuteronCalcium());
  Amplitudes(2);
  std::swap(eng.channels.entry[1].projectileMass, eng.channels.entry[2].projectileMass);
  try {
    Amplitudes(2);
    ADD_FAILURE() << "no stop";
  } catch (const engine::EngineStop& stop) {
    EXPECT_EQ(stop.Lines().back(), "     STOP IN [DWRINT] BECAUSE UNBOUND STATE NEEDS MA >= MB");
  }
}

// The finite-range corrections of the transfer form factor.
class FiniteRangeTest : public reaction::test::DwbaEngineTest {};

TEST_F(FiniteRangeTest, EqualMassesLeaveTheFormFactor) {
  DwbaWork& w = TransferWork(2.0f, 2.0f);
  for (int j = 0; j < 200; ++j) {
    w.Fre[static_cast<std::size_t>(j)] = std::sin(0.1 * j);
    w.Fim[static_cast<std::size_t>(j)] = 0.01 * j;
  }
  const std::vector<double> re = w.Fre, im = w.Fim;
  DWRSUB(eng, w, 2, 1.5, 200);
  EXPECT_EQ(w.Fre, re);
  EXPECT_EQ(w.Fim, im);
}

// Projectiles close in mass: the local-energy denominator for a positive range, the
// exponential factors for a negative one.
TEST_F(FiniteRangeTest, CloseMassesUseTheLocalEnergies) {
  for (const double fnrng : {0.621, -0.621}) {
    SCOPED_TRACE(fnrng);
    DwbaWork& w = TransferWork(2.014f, 1.008f);
    const WorkingSet &a = eng.sets.first, &b = eng.sets.second;
    w.mux = 0.98;
    for (int j = 0; j < 200; ++j) {
      const auto J = static_cast<std::size_t>(j);
      w.Fre[J] = std::exp(-0.02 * j);
      w.Fim[J] = 0.0;
      w.kLocal[J] = 0.8 - 0.002 * j;
      w.K2a[J] = 1.2 + 0.001 * j;
      w.K2b[J] = 0.7;
      w.Qa[J] = 0.05;
      w.Qb[J] = 0.02;
    }
    DWRSUB(eng, w, 1, fnrng, 200);
    const double mBig = a.projectileMass, mSmall = b.projectileMass;
    const double c1 = fnrng * fnrng * (mSmall / mBig) * (mBig - mSmall);
    const double mu1 = static_cast<double>(a.projectileMass) * a.massFraction,
                 mu2 = static_cast<double>(b.projectileMass) * b.massFraction;
    for (int j : {0, 50, 199}) {
      const auto J = static_cast<std::size_t>(j);
      const std::complex<double> D(c1 * (0.7 / mu2 - (1.2 + 0.001 * j) / mu1),
                                   c1 * (0.02 / mu2 - 0.05 / mu1));
      const double x = c1 * (0.8 - 0.002 * j) / 0.98;
      const std::complex<double> expected = fnrng > 0
                                                ? std::exp(-0.02 * j) / (1.0 + x + D)
                                                : std::exp(-0.02 * j) * std::exp(-x) * std::exp(-D);
      EXPECT_NEAR(w.Fre[J], expected.real(), 1e-14);
      EXPECT_NEAR(w.Fim[J], expected.imag(), 1e-14);
    }
  }
}

// Projectiles 1.9 u apart or more: the tail of a decaying s-wave form factor is
// multiplied by exp(c2 k^2); the last point stays.
TEST_F(FiniteRangeTest, DistantMassesScaleTheTailByTheLocalWaveNumber) {
  ExpectHeavyTransferTail(0.5, {20, 100, 190}, 1e-4);
}

// The table of the zeros of j_l' against zeros found here by bisection of j_l' from a
// downward recurrence.
TEST(BesselDerivativeZeros, AreTheZerosOfTheDerivative) {
  const auto derivative = [](int l, double x) {
    const int N = l + 60 + static_cast<int>(x);
    std::vector<double> j(static_cast<std::size_t>(N) + 2, 0.0);
    j[static_cast<std::size_t>(N)] = 1e-300;
    for (int n = N; n > 0; --n) {
      j[static_cast<std::size_t>(n) - 1] =
          (2 * n + 1) / x * j[static_cast<std::size_t>(n)] - j[static_cast<std::size_t>(n) + 1];
      if (std::fabs(j[static_cast<std::size_t>(n) - 1]) > 1e250)
        for (auto& v : j) v *= 1e-250;
    }
    const double scale = std::sin(x) / x / j[0];
    return scale * (l / x * j[static_cast<std::size_t>(l)] - j[static_cast<std::size_t>(l) + 1]);
  };
  const auto& table = BesselDerivativeZeros();
  EXPECT_EQ(table[0][0], 0.0f);
  for (int l = 0; l <= 6; ++l) {
    std::vector<double> zeros;
    if (l == 0) zeros.push_back(0.0);
    double x = 0.05, prev = derivative(l, x);
    while (zeros.size() < 8) {
      const double x2 = x + 0.01, v = derivative(l, x2);
      if (prev * v < 0) {
        double lo = x, hi = x2;
        for (int it = 0; it < 60; ++it) {
          const double mid = (lo + hi) / 2;
          (derivative(l, lo) * derivative(l, mid) <= 0 ? hi : lo) = mid;
        }
        zeros.push_back((lo + hi) / 2);
      }
      x = x2;
      prev = v;
    }
    for (int n = 0; n < 8; ++n)
      EXPECT_NEAR(table[static_cast<std::size_t>(l)][static_cast<std::size_t>(n)],
                  zeros[static_cast<std::size_t>(n)], 5.01e-5)
          << "l " << l << " n " << n;
  }
  EXPECT_EQ(table[6][7], 32.3025f);
  EXPECT_EQ(table[1][0], 2.0816f);
}

}  // namespace
