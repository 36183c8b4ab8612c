// The DWBA module of dwba-engine-2: form-factor tables, amplitude matrices and their
// workspaces, the corrections of the form factor and the energy step, with the later
// build's limits and rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "engines/reaction/core/BuiltinPotentials.h"
#include "engines/reaction/core/Channels.h"
#include "engines/reaction/dwba/DwbaAmplitudes.h"
#include "engines/reaction/runtime/Program.h"
#include "tests/engines/reaction/DwbaDeckSupport.h"

namespace {

using namespace reaction;
using namespace reaction::test;
using cd = std::complex<double>;

// dwba-engine-2's profile as its main program builds it.
ReactionProfile LaterProfile() {
  ReactionProfile p = DwbaEngine2Profile();
  AddLaterPotentials(p);
  AddLaterDwbaSteps(p);
  return p;
}

// Alpha particles on carbon 12 in the 4189 well to 2+ levels.
DwbaDeck Alpha(const std::vector<AlphaLevel>& levels, int icoul = 0, int iffang = 0, int itype = 1,
               int nopt = 4189) {
  return AlphaCarbon(levels, icoul, iffang, 200, 0.1, 20, itype, 6012, nopt);
}

double Norm(const double* v, long long n) {
  double s = 0;
  for (long long i = 0; i < n; ++i) s += v[i] * v[i];
  return s;
}

class LaterDwbaTest : public reaction::test::DwbaEngineTest {
 protected:
  LaterDwbaTest() : DwbaEngineTest(LaterProfile()) {}
  // The console text and exit status of a call that stops the run.
  int Stops(const std::function<void()>& f) {
    console.str("");
    return engine::RunProgram(rt, f);
  }
};

// The form-factor table holds 36000 doubles here: 9000 points pass its check (and stop
// at the 2000-point form factor), 9001 stop at it.
TEST_F(LaterDwbaTest, FormFactorTableOfThirtySixThousand) {
  Read(Alpha({AlphaLevel()}));
  loadcn(eng, 1, 1);
  FormFactorTables& t = run->work.tables;
  eng.dwba.NRA = 9000;
  EXPECT_EQ(Stops([&] { loadfm(eng, t, 0, 2, 2, 25.0); }), 1);
  EXPECT_EQ(console.str(),
            "\n\n\n     STOP IN [loadfm] BECAUSE NMESH= 9000\nStop - Program terminated.\n");
  eng.dwba.NRA = 9001;
  EXPECT_EQ(Stops([&] { loadfm(eng, t, 0, 2, 2, 25.0); }), 1);
  EXPECT_EQ(console.str(),
            "\n\n\n     STOP IN [loadfm] BECAUSE NDLI=36004 > lpdubl=36000\n"
            "Stop - Program terminated.\n");
  // A Coulomb switch above 4 names the later build's switch.
  eng.dwba.NRA = 200;
  eng.dwba.icoul = 5;
  EXPECT_EQ(Stops([&] { loadfm(eng, t, 0, 2, 2, 25.0); }), 1);
  EXPECT_EQ(console.str(),
            "\n\n\n     STOP IN [loadfm] BECAUSE ICOUFF=    5\nStop - Program terminated.\n");
}

// V-matrix of 156000 doubles: 2 NLM for spinless channels.
TEST_F(LaterDwbaTest, VMatrixOfOneHundredFiftySixThousand) {
  OpticalWorkspace ws(eng);
  DwbaWork w(eng.profile.angular.elasticAmplitudes);
  eng.dwba.itype = 1;
  eng.dwba.nmult = 0;
  EXPECT_NO_THROW(zmatrdw(eng, ws, w, 0, 10.0, 2, 1, 78000, 200, 0.1, 1.0, 0.0));
  EXPECT_EQ(w.Nres, 156000);
  EXPECT_EQ(Stops([&] { zmatrdw(eng, ws, w, 0, 10.0, 2, 1, 78001, 200, 0.1, 1.0, 0.0); }), 1);
  EXPECT_EQ(console.str(),
            "\n\n\n\n     CALCULATIONS INTERRUPTED IN zmatrdw BECAUSE:\n"
            "     WORKSPACE FOR V-MATRIX IS ABSENT: Nres=156002 > lezmatr=156000\n"
            "Stop - Program terminated.\n");
}

// The U-matrix follows the exit slot's block in the 7200000 doubles; seven-digit numbers
// fill the I6 fields with asterisks.
TEST_F(LaterDwbaTest, UMatrixBeyondTheWorkspace) {
  Read(Alpha({AlphaLevel()}));
  Amplitudes();
  OpticalWorkspace& ws = run->ws;
  EXPECT_EQ(ws.lnsp1, 7200000);
  const long long need = 3LL * 1 * 1 * 2 * 20;  // (Lm + 1) NSI NSF 2 NLM
  ws.ibg3 = ws.lnsp1 - need;                    // ibf = lnsp1 still fits
  EXPECT_NO_THROW(zmatrdw(eng, ws, run->work, 0, 25.0, 2, 1, 20, 200, 0.1, 1.0, 0.0));
  ws.ibg3 += 1;
  EXPECT_EQ(Stops([&] { zmatrdw(eng, ws, run->work, 0, 25.0, 2, 1, 20, 200, 0.1, 1.0, 0.0); }), 1);
  EXPECT_EQ(console.str(),
            "\n\n\n\n     CALCULATIONS INTERRUPTED IN zmatrdw BECAUSE:\n"
            "     WORKSPACE FOR U-MATRIX IS ABSENT: ibf=****** > lnsp1=******\n"
            "Stop - Program terminated.\n");
}

// A spin-flip component of type 1 with J = 1, L = 2: counted with J + 1 rows, filled with
// L + 1; every written row stays in the workspace, and the block near its end still runs
// where the L + 1 rows fit.
TEST_F(LaterDwbaTest, SpinFlipComponentWithJBelowL) {
  DwbaDeck d = ProtonCarbon14({4}, {2}, 20, 1.0, 1);
  d.dwba = Ints({1, 1, 0, 1, 0, 0, 0, 0}) + Ints({4}) + Ints({2}) + Reals({0, 0, 0, 0, 0, 0}) +
           Reals({4.439, 1.0, 0.6, 0.6, 0.0});
  Read(d);
  const std::vector<double> scaled = Amplitudes();
  EXPECT_GT(Norm(scaled.data(), static_cast<long long>(scaled.size())), 0.0);
  OpticalWorkspace& ws = run->ws;
  zmatrdw(eng, ws, run->work, 0, 20.0, 2, 1, 20, 200, 0.1, 1.0, 0.0);
  const std::vector<double> V(run->work.V.begin(), run->work.V.begin() + run->work.Nres);
  ws.ibg3 = ws.lnsp1 - 2LL * 2 * 2 * 2 * 20;  // the counted end is lnsp1
  EXPECT_EQ(Stops([&] { zmatrdw(eng, ws, run->work, 0, 20.0, 2, 1, 20, 200, 0.1, 1.0, 0.0); }), 1);
  EXPECT_NE(console.str().find("WORKSPACE FOR U-MATRIX IS ABSENT"), std::string::npos);
  ws.ibg3 = ws.lnsp1 - 3LL * 2 * 2 * 2 * 20 + 1;
  EXPECT_NO_THROW(zmatrdw(eng, ws, run->work, 0, 20.0, 2, 1, 20, 200, 0.1, 1.0, 0.0));
  const std::vector<double> W(run->work.V.begin(), run->work.V.begin() + run->work.Nres);
  EXPECT_EQ(W, V);  // the same amplitudes wherever the block lies
}

// Component selection, the transfer components and the single term of NLM 1, L 0.
TEST_F(LaterDwbaTest, ComponentsOfATransition) {
  // Inelastic protons: 2S = 0 with 2SA = 2SB = 1 is not included; nothing is built.
  Read(ProtonCarbon14({4}, {4}));
  console.str("");
  const std::vector<double> V = Amplitudes();
  EXPECT_EQ(console.str(),
            "                    NOT INCLUDED  (2*SA,2*SB,2*S,2*L,2*J)=  1  1  0  4  4\n");
  EXPECT_EQ(Norm(V.data(), static_cast<long long>(V.size())), 0.0);

  // Transfer on a spin-0 target to a 1/2 level: the single component 2J = 1, 2L = 2.
  Read(DeuteronCalcium(1.55, 0.621, 0.54, 0.85, false));
  Amplitudes(1);
  EXPECT_EQ(eng.dwba.nmult, 1);
  EXPECT_EQ(eng.dwba.twoL[1], 2);
  EXPECT_EQ(eng.dwba.twoJ[1], 1);
  EXPECT_EQ(eng.dwba.twoS[1], 1);

  // One partial wave and a monopole: one l_a = l_b = 0 term, -A U(0, 0).
  DwbaDeck m = Alpha({AlphaLevel{4.439, 0.0, 0.6, 0.0}});
  m.dwba = Ints({1, 1, 1, 1, 0, 0, 0, 0}) + Ints({0}) + Ints({0}) + Reals({0, 0, 0, 0, 0, 0}) +
           Reals({4.439, 0.0, 0.0, 0.6, 0.0});
  Read(m);
  const std::vector<double> M = Amplitudes();
  ASSERT_EQ(M.size(), 2u);
  const double* U = run->ws.w.data() + (run->ws.ibg3 - 1);
  const SlotResults &r1 = run->ws.slot[1], &r2 = run->ws.slot[2];
  const double c0 = (2.5 / DPI()) * (r2.k / r1.k) / (r2.Ecm * r1.Ecm);
  EXPECT_NE(U[0], 0.0);
  EXPECT_NEAR(M[0], -std::sqrt(c0) * U[0], 1e-12 * std::fabs(M[0]));
  EXPECT_NEAR(M[1], -std::sqrt(c0) * U[1], 1e-12 * std::fabs(M[0]));
}

// The Coulomb table: a neutral projectile leaves it as it was; a uniform sphere gives
// c RC^L / r^(L+1) outside; the diffuse densities fall as r^-L outside the charge.
TEST_F(LaterDwbaTest, CoulombFormFactorTables) {
  Read(Alpha({AlphaLevel{4.439, 0.6, 0.6, 0.0}}, 1));
  loadcn(eng, 1, 1);
  FormFactorTables& t = run->work.tables;
  std::fill(t.coulomb.begin(), t.coulomb.end(), -3.0);
  eng.sets.first.projectileZ = 0;
  loadfm(eng, t, 0, 2, 2, 25.0);
  EXPECT_EQ(t.coulomb[0], -3.0);
  EXPECT_EQ(t.coulomb[199], -3.0);

  GaussRule rule;
  std::vector<double> C(100, 0.0);
  const double ZZe2 = 12 * 1.439976453781128, beta = 0.6, c = 3.0 * ZZe2 * beta / 5.0;
  FFMULT(rule, 2, 100, ZZe2, 0.1, beta, 0.0, 5.0, 0.5, 0, C.data(), true);
  EXPECT_NEAR(C[99], c * 25.0 / 1000.0, 1e-14 * c);  // r = 10 fm
  for (const bool powerL : {false, true}) {
    std::vector<double> D(300, 0.0);
    FFMULT(rule, 2, 300, ZZe2, 0.1, beta, 0.0, 2.0, 0.3, 2, D.data(), powerL);
    const double fall = D[299] / D[149];  // 30 fm against 15 fm
    EXPECT_NEAR(fall, powerL ? 0.25 : 0.125, 0.01) << powerL;
  }
}

// IFFMUL 1 with a well without surface terms: the multipole table is the volume term's.
TEST_F(LaterDwbaTest, MultipoleFormFactorOfAVolumeWell) {
  Read(Alpha({AlphaLevel{4.439, 0.6, 0.6, 0.4}}, 0, 1, 1, 2503));
  loadcn(eng, 1, 1);
  FormFactorTables& t = run->work.tables;
  loadfm(eng, t, 0, 2, 2, 25.0);
  const PotentialBlock& p = eng.potential;
  ASSERT_EQ(p.Vd, 0.0f);
  ASSERT_EQ(p.Wd, 0.0f);
  GaussRule rule;
  std::vector<double> volume(t.angular.size(), 0.0);
  const int lam[3] = {2, 0, 0};
  const double beta[3] = {static_cast<double>(0.6f), 0.0, 0.0};  // the level's P2
  const double A13 = eng.sets.first.targetCubeRoot;
  const auto F = [](float v) { return static_cast<double>(v); };
  FFTYPE(rule, 11, 200, 2, lam, eng.dwba.step(), -F(p.Vv), F(p.rvv) * A13, F(p.avv), -F(p.Wv),
         F(p.rwv) * A13, F(p.awv), beta, volume.data());
  for (std::size_t n = 0; n < volume.size(); ++n) ASSERT_EQ(t.angular[n], volume[n]) << n;
  EXPECT_NE(volume[20], 0.0);
}

// Type 5 with IFFMUL 1 gets no nuclear form factor: one warning for the run.
TEST_F(LaterDwbaTest, TypeFiveWithMultipolesWarnsOnce) {
  Read(Alpha({AlphaLevel{4.439, 0.0, 0.6, 0.0}, AlphaLevel{6.0, 0.0, 0.6, 0.0}}, 0, 1, 5));
  console.str("");
  DWENER(eng, *run, 0, eng.run.E[1], 0, 0);
  EXPECT_EQ(console.str(),
            "     WARNING IN zmatrdw: IDWTYP=  5 WITH IFFMUL=1 GETS NO NUCLEAR FORM FACTOR\n");
  const DwbaWork& w = run->work;
  EXPECT_EQ(Norm(w.V.data(), w.Nres), 0.0);
  Read(Alpha({AlphaLevel{4.439, 0.0, 0.6, 0.0}}, 0, 1, 1));
  const std::vector<double> V = Amplitudes();
  EXPECT_GT(Norm(V.data(), static_cast<long long>(V.size())), 0.0);
}

// Corrections of the transfer form factor: none without ranges; the entrance channel's
// Perey factor alone for BETA1 = 0.85; the division and exponential forms of (d,p).
TEST_F(LaterDwbaTest, CorrectionsOfTheTransferFormFactor) {
  Read(DeuteronCalcium(1.55, 0.0, 0.0, 0.0, false));
  Amplitudes();
  const DwbaWork& w = run->work;
  const ParticleHoleState& s = eng.dwba.states[1];
  for (int j = 0; j < 200; ++j) {
    EXPECT_EQ(w.Fre[static_cast<std::size_t>(j)], s.wave[static_cast<std::size_t>(j)]);
    EXPECT_EQ(w.Fim[static_cast<std::size_t>(j)], 0.0);
  }

  Read(DeuteronCalcium(1.55, 0.0, 0.85, 0.0, false));
  Amplitudes();
  const double* Va = run->ws.Block(1, 8);
  const double fa = run->ws.slot[1].twoMuOverHbar2;
  const int N = 200;
  for (int j : {10, 40, 80, 150}) {
    // U_a = V1 + V5 + i (V3 + V4) of the entrance channel.
    const cd Ua(Va[j] + Va[4 * N + j], Va[2 * N + j] + Va[3 * N + j]);
    const cd expected =
        eng.dwba.states[1].wave[static_cast<std::size_t>(j)] * std::exp(0.0903125 * fa * Ua);
    EXPECT_NEAR(w.Fre[static_cast<std::size_t>(j)], expected.real(), 1e-7 * std::abs(expected));
    EXPECT_NEAR(w.Fim[static_cast<std::size_t>(j)], expected.imag(), 1e-7 * std::abs(expected));
  }

  for (const double beta3 : {0.621, -0.621}) {
    SCOPED_TRACE(beta3);
    Read(DeuteronCalcium(1.55, beta3, 0.0, 0.0, false));
    Amplitudes();
    const WorkingSet &a = eng.sets.first, &b = eng.sets.second;
    const double ma = a.projectileMass, mb = b.projectileMass;
    const double b3 = static_cast<double>(static_cast<float>(beta3));
    const double f0 = b3 * b3 * (mb / ma) * (ma - mb);
    const double mua = ma * static_cast<double>(a.massFraction),
                 mub = mb * static_cast<double>(b.massFraction);
    for (int j : {10, 60, 120}) {
      const auto J = static_cast<std::size_t>(j);
      const double wre = w.kLocal[J] / w.mux;
      const double D = w.K2b[J] / mub + wre - w.K2a[J] / mua;
      const double Dim = w.Qb[J] / mub - w.Qa[J] / mua;
      const cd F0 = s.wave[J];
      const cd expected = beta3 > 0
                              ? F0 / cd(1.0 + f0 * D, f0 * Dim)
                              : F0 * std::exp(-f0 * wre) * std::exp(cd(-f0 * (D - wre), -f0 * Dim));
      EXPECT_NEAR(w.Fre[J], expected.real(), 1e-12 * std::abs(expected)) << j;
      EXPECT_NEAR(w.Fim[J], expected.imag(), 1e-12 * std::abs(expected)) << j;
    }
  }
}

// Heavy transfers (1.9 u apart or more): the later inward pass scales the decaying tail of
// an s-wave form factor by about exp(f8 k^2) and leaves its last point. The pass forms u
// at r_lo from F one point further in, which shows inside 10 fm: the points from 10 fm
// out, to 2e-3.
TEST_F(LaterDwbaTest, HeavyTransferTailScaledByTheLocalWaveNumber) {
  ExpectHeavyTransferTail(0.5, {100, 150, 190}, 2e-3);
}

// The energy step: a transition just closed at an energy gets zero amplitudes and a zero
// column there while the open one is computed.
TEST_F(LaterDwbaTest, TransitionClosedAtItsThreshold) {
  DwbaDeck d = Alpha({AlphaLevel(), AlphaLevel{18.0, 0.6, 0.6, 0.0}});
  d.E = {25.0, 24.0};  // c.m. energies 18.747 and 17.997 MeV
  Read(d);
  IntegralTables& tab = run->tables;
  run->ie = 1;
  DWENER(eng, *run, 0, eng.run.E[1], 0, 0);
  EXPECT_GT(tab.xs[3][1], 0.0f);  // level 2, just open
  EXPECT_GT(Norm(run->work.V.data(), run->work.Nres), 0.0);
  run->ie = 2;
  DWENER(eng, *run, 0, eng.run.E[2], 0, 0);
  EXPECT_GT(tab.xs[2][1], 0.0f);
  for (int t = 1; t <= 3; ++t) EXPECT_EQ(tab.xs[3][static_cast<std::size_t>(t)], 0.0f) << t;
  EXPECT_EQ(run->work.Nres, 0);
  EXPECT_EQ(Norm(run->work.V.data(), static_cast<long long>(run->work.V.size())), 0.0);
  // Amplitudes only, as the sums ask for them: zero there too.
  const std::vector<double> closed = Amplitudes(2, 2);
  EXPECT_EQ(Norm(closed.data(), static_cast<long long>(closed.size())), 0.0);
}

// Type 2 on carbon 12 (N = Z): the isovector factor 16 pi (A - 2Z) / A^2 is 0.
TEST_F(LaterDwbaTest, IsovectorTransitionOnAnNEqualsZTarget) {
  Read(Alpha({AlphaLevel{4.439, 1.0, 0.6, 0.0}}, 0, 0, 2));
  DWENER(eng, *run, 0, eng.run.E[1], 0, 0);
  for (int t = 1; t <= 3; ++t) EXPECT_EQ(run->tables.xs[2][static_cast<std::size_t>(t)], 0.0f);
  EXPECT_EQ(DwbaNormalisation(2, 1.5, 1.0f, 1.0, 0.1, 0.1, 16.0 * DPI() * (12 - 12) / 144.0, true),
            0.0);
  EXPECT_NEAR(DwbaNormalisation(6, 1.5, 0.5f, 1.0, 0.1, 0.1, 0.3, true), 0.225, 1e-15);
  EXPECT_EQ(DwbaNormalisation(4, 1.5, 0.5f, 3.0, 0.1, 0.2, 0.0, true), 0.25 * 0.5 * 3.0 * 1.5);
}

// One transition alone (isingle 1, itr 3): its amplitudes, the transition columns and the
// elastic ones left as they were; without angles nothing per angle is copied.
TEST_F(LaterDwbaTest, SingleTransitionAndNoAngles) {
  DwbaDeck d =
      Alpha({AlphaLevel(), AlphaLevel{6.0, 0.5, 0.5, 0.0}, AlphaLevel{7.5, 0.4, 0.4, 0.0}});
  Read(d);
  IntegralTables& tab = run->tables;
  DWENER(eng, *run, 0, eng.run.E[1], 0, 0);
  const std::vector<double> last(run->work.V.begin(), run->work.V.begin() + run->work.Nres);
  for (int i = 2; i <= 4; ++i)
    std::fill(tab.xs[static_cast<std::size_t>(i)].begin(),
              tab.xs[static_cast<std::size_t>(i)].end(), -1.0f);
  EXPECT_EQ(Amplitudes(3), last);
  for (int i = 2; i <= 4; ++i) EXPECT_EQ(tab.xs[static_cast<std::size_t>(i)][1], -1.0f) << i;

  d.angles.clear();
  Read(d);
  std::fill(tab.xs[1].begin(), tab.xs[1].end(), -2.0f);
  std::fill(tab.xs[2].begin(), tab.xs[2].end(), -2.0f);
  DWENER(eng, *run, 0, eng.run.E[1], 0, 0);
  EXPECT_EQ(tab.xs[1][1], -2.0f);
  EXPECT_EQ(tab.xs[2][1], -2.0f);
  EXPECT_EQ(std::vector<double>(run->work.V.begin(), run->work.V.begin() + run->work.Nres), last);
}

// A collective cross-section scales as the square of the deformation (nuclear and
// Coulomb together), and the entrance channel of the DWBA step has the S matrix of the
// optical model alone.
TEST_F(LaterDwbaTest, DeformationSquaredAndTheElasticSMatrix) {
  Read(Alpha({AlphaLevel{4.439, 0.3, 0.3, 0.2}}, 1));
  DWENER(eng, *run, 0, eng.run.E[1], 0, 0);
  const std::vector<double> one = Sigma();
  Read(Alpha({AlphaLevel{4.439, 0.6, 0.6, 0.4}}, 1));
  DWENER(eng, *run, 0, eng.run.E[1], 0, 0);
  const std::vector<double> two = Sigma();
  ASSERT_EQ(one.size(), 3u);
  for (std::size_t t = 0; t < one.size(); ++t) {
    ASSERT_GT(one[t], 0.0);
    EXPECT_NEAR(two[t] / one[t], 4.0, 4e-6) << t;
  }

  const SlotResults& r1 = run->ws.slot[1];
  const int n = 2 * r1.NLM * r1.M;
  const std::vector<double> T(run->ws.Block(1, 5), run->ws.Block(1, 5) + n);
  OpticalWorkspace alone(eng);
  loadcn(eng, 1, 1);
  const WorkingSet& a = eng.sets.first;
  float sigang = 0;
  SPHOPT(eng, alone, 0, 1, 1, a.twoS, a.targetParity, a.targetA, a.projectileSymbol, a.targetSymbol,
         0, a.projectileMass / a.targetMass, a.targetCubeRoot, a.projectileCubeRoot, a.irad, a.ispo,
         eng.run.E[1], &a.stepAndAngles[1], sigang);
  ASSERT_EQ(alone.slot[1].NLM, r1.NLM);
  // The same to 1e-8 of the largest element.
  double largest = 0;
  for (double t : T) largest = std::max(largest, std::fabs(t));
  for (int e = 0; e < n; ++e)
    EXPECT_NEAR(alone.Block(1, 5)[e], T[static_cast<std::size_t>(e)], 1e-8 * largest) << e;
  EXPECT_NEAR(alone.slot[1].sigR, r1.sigR, 1e-8 * r1.sigR);
}

}  // namespace
