#include "engines/reaction/dwba/RadialIntegrals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <vector>

#include "engines/reaction/core/Coupling.h"
#include "engines/reaction/runtime/Program.h"

namespace {

using namespace reaction;
using cd = std::complex<double>;

// A slot of spin 0 whose wave of partial wave l is amp(l) sin(k r), with unit
// normalisation factors and, for the contour, zero t and the Coulomb-free values.
struct Slot {
  int NLM, NRA;
  double h, k;
  std::vector<double> N, chi, C1, T5;
  Slot(int nlm, int nra, double hh, double kk, const std::function<double(int)>& amp)
      : NLM(nlm), NRA(nra), h(hh), k(kk) {
    N.assign(2 * static_cast<std::size_t>(NLM), 0.0);
    chi.assign(2 * static_cast<std::size_t>(NLM) * NRA, 0.0);
    C1.assign(5 * static_cast<std::size_t>(NLM), 0.0);
    T5.assign(2 * static_cast<std::size_t>(NLM), 0.0);
    for (int l = 0; l < NLM; ++l) {
      N[2 * static_cast<std::size_t>(l)] = 1.0;
      for (int i = 1; i <= NRA; ++i)
        chi[2 * (static_cast<std::size_t>(l) * NRA + i - 1)] = amp(l) * std::sin(k * i * h);
      C1[2 * static_cast<std::size_t>(NLM) + l] = std::sin(k * NRA * h);
      C1[4 * static_cast<std::size_t>(NLM) + l] = std::cos(k * NRA * h);
    }
  }
  SlotWaves Waves() const {
    SlotWaves w;
    w.h = h;
    w.k = k;
    w.N = N.data();
    w.chi = chi.data();
    w.C1 = C1.data();
    w.T5 = T5.data();
    return w;
  }
};

class RadialIntegralTest : public ::testing::Test {
 protected:
  RadialIntegralTest() { FACLOG(F, 550); }
  LogFactorials F;
};

TEST_F(RadialIntegralTest, MeshIntegralOfSineWavesAndExponentialFormFactor) {
  const int NRA = 600;
  const double h = 0.05, ka = 1.3, kb = 0.7;
  const Slot a(1, NRA, h, ka, [](int) { return 1.0; }), b(1, NRA, h, kb, [](int) { return 1.0; });
  std::vector<double> Fre(NRA), Fim(NRA, 0.0), R(2, 0.0);
  for (int i = 1; i <= NRA; ++i) Fre[static_cast<std::size_t>(i - 1)] = std::exp(-i * h);
  UNBIND(F, 0, 4, 1, 1, NRA, a.Waves(), b.Waves(), Fre.data(), Fim.data(), R.data(),
         TransferState());
  // Integral of sin(ka r) e^-r sin(kb r) from 0 to infinity.
  const double exact =
      0.5 * (1.0 / (1.0 + (ka - kb) * (ka - kb)) - 1.0 / (1.0 + (ka + kb) * (ka + kb)));
  EXPECT_NEAR(R[0], exact, 1e-6);
  EXPECT_EQ(R[1], 0.0);
}

TEST_F(RadialIntegralTest, PartialWavePairsAndCoefficients) {
  const int NRA = 200, NLM = 3;
  const double h = 0.1;
  const Slot a(NLM, NRA, h, 1.0, [](int l) { return 1.0 + l; });
  const Slot b(NLM, NRA, h, 0.8, [](int l) { return 10.0 + l; });
  std::vector<double> Fre(NRA), Fim(NRA, 0.0);
  for (int i = 1; i <= NRA; ++i) Fre[static_cast<std::size_t>(i - 1)] = std::exp(-i * h);
  // The integral of the unit waves, from the L = 0, l = 0 block.
  std::vector<double> R0(2 * NLM, 0.0);
  const Slot unit(NLM, NRA, h, 1.0, [](int) { return 1.0; }),
      unitb(NLM, NRA, h, 0.8, [](int) { return 1.0; });
  UNBIND(F, 0, 4, 1, NLM, NRA, unit.Waves(), unitb.Waves(), Fre.data(), Fim.data(), R0.data(),
         TransferState());
  const double I = R0[0];
  // L = 0: only l_a = l_b, coefficient (-1)^l sqrt(2l + 1).
  std::vector<double> R(2 * NLM, 0.0);
  UNBIND(F, 0, 4, 1, NLM, NRA, a.Waves(), b.Waves(), Fre.data(), Fim.data(), R.data(),
         TransferState());
  for (int l = 0; l < NLM; ++l) {
    const double c = (l % 2 == 0 ? 1.0 : -1.0) * std::sqrt(2.0 * l + 1.0);
    EXPECT_NEAR(R[2 * static_cast<std::size_t>(l)], c * (1.0 + l) * (10.0 + l) * I, 1e-12) << l;
  }
  // L = 1: rows n = 0, 1 for l_a = |l_b - 1| + 2n, times <l_b 0 1 0 | l_a 0>.
  std::vector<double> R1(2 * 2 * NLM, -7.0);
  UNBIND(F, 2, 4, 1, NLM, NRA, a.Waves(), b.Waves(), Fre.data(), Fim.data(), R1.data(),
         TransferState());
  struct Pair {
    int n, lb, la;
  };
  for (const Pair p : {Pair{0, 0, 1}, Pair{0, 1, 0}, Pair{1, 1, 2}, Pair{0, 2, 1}}) {
    const double c = (p.lb % 2 == 0 ? 1.0 : -1.0) * std::sqrt(2.0 * p.lb + 1.0) *
                     CLEBG(F, 2 * p.lb, 2, 2 * p.la, 0, 0, 0);
    EXPECT_NEAR(R1[2 * static_cast<std::size_t>(p.n * NLM + p.lb)],
                c * (1.0 + p.la) * (10.0 + p.lb) * I, 1e-12)
        << p.lb << " " << p.la;
  }
  // l_a = 3 is beyond NLM: rows 1 of l_b = 0 and 2 stay untouched.
  EXPECT_EQ(R1[2 * static_cast<std::size_t>(NLM + 0)], -7.0);
  EXPECT_EQ(R1[2 * static_cast<std::size_t>(NLM + 2)], -7.0);
}

TEST_F(RadialIntegralTest, CollectiveLevelOfAnEvenEvenTarget) {
  const int NRA = 100;
  const Slot a(1, NRA, 0.1, 1.0, [](int) { return 1.0; }),
      b(1, NRA, 0.1, 1.0, [](int) { return 1.0; });
  std::vector<double> Fre(NRA, 2.0), Fim(NRA, 1.0), R(2, 0.0);
  TransferState x;
  x.twoJA = 0;
  x.twoJB = 4;
  UNBIND(F, 4, 1, 1, 1, NRA, a.Waves(), b.Waves(), Fre.data(), Fim.data(), R.data(), x);
  EXPECT_DOUBLE_EQ(Fre[50], 2.0 / std::sqrt(5.0));
  EXPECT_DOUBLE_EQ(Fim[50], 1.0 / std::sqrt(5.0));
}

TEST_F(RadialIntegralTest, ContourOfAnUnboundState) {
  const int NRA = 100;
  const Slot a(1, NRA, 0.1, 1.0, [](int) { return 1.0; }),
      b(1, NRA, 0.1, 0.3, [](int) { return 1.0; });
  std::vector<double> Fre(NRA), Fim(NRA, 0.0);
  for (int i = 1; i <= NRA; ++i) Fre[static_cast<std::size_t>(i - 1)] = std::exp(-0.2 * i * 0.1);
  TransferState x;
  x.hx = 0.1;
  x.k2x = 0.04;
  x.kx = 0.2;
  x.C5 = cd(0.0, 1.0);
  x.C6 = cd(1.0, 0.0);
  x.MA = x.MB = 40.0;
  std::vector<double> bound(2, 0.0), unbound(2, 0.0);
  UNBIND(F, 0, 4, 1, 1, NRA, a.Waves(), b.Waves(), Fre.data(), Fim.data(), bound.data(), x);
  x.kind = 2;
  UNBIND(F, 0, 4, 1, 1, NRA, a.Waves(), b.Waves(), Fre.data(), Fim.data(), unbound.data(), x);
  EXPECT_NE(unbound[0], bound[0]);  // the continuation adds to the mesh part
  EXPECT_TRUE(std::isfinite(unbound[0]) && std::isfinite(unbound[1]));
  // L = 9 fits the entrance-wave buffer, L = 10 does not; momenta that do not decay stop.
  std::vector<double> R(2 * 10, 0.0);
  UNBIND(F, 18, 4, 1, 1, NRA, a.Waves(), b.Waves(), Fre.data(), Fim.data(), R.data(), x);
  std::ostringstream console;
  engine::RunTime rt(console);
  EXPECT_EQ(engine::RunProgram(rt,
                               [&] {
                                 UNBIND(F, 20, 4, 1, 1, NRA, a.Waves(), b.Waves(), Fre.data(),
                                        Fim.data(), R.data(), x);
                               }),
            1);
  EXPECT_EQ(console.str(), "BUFFER ERROR IN UNBIND\nStop - Program terminated.\n");
  // 0.7 makes the decay exactly 0, 0.9 negative.
  for (const double kx : {0.7, 0.9}) {
    console.str("");
    x.kx = kx;
    EXPECT_EQ(engine::RunProgram(rt,
                                 [&] {
                                   UNBIND(F, 0, 4, 1, 1, NRA, a.Waves(), b.Waves(), Fre.data(),
                                          Fim.data(), R.data(), x);
                                 }),
              1);
    EXPECT_EQ(console.str(), "KINEMATICS ERROR\nStop - Program terminated.\n");
  }
  // The later builds print the stop texts in place of the stop line; still fatal stops.
  UnbindOptions later;
  later.stopTextsAlone = true;
  struct Case {
    int L2;
    double kx;
    const char* text;
  };
  for (const Case& c :
       {Case{20, 0.2, "BUFFER ERROR IN UNBIND\n"}, Case{0, 0.9, "KINEMATICS ERROR\n"}}) {
    console.str("");
    x.kx = c.kx;
    EXPECT_EQ(engine::RunProgram(rt,
                                 [&] {
                                   UNBIND(F, c.L2, 4, 1, 1, NRA, a.Waves(), b.Waves(), Fre.data(),
                                          Fim.data(), R.data(), x, later);
                                 }),
              1);
    EXPECT_EQ(console.str(), c.text);
  }
}

// Free waves of spin 0 (eta = 0) in the engine's conventions: wave u = F + t H+ with
// H+ = G + i F, normalisation 1, Coulomb data F and G at the mesh end in elements
// 2 NLM + l and 4 NLM + l. The irregular part is switched off smoothly inside 4 fm, as a
// short-range potential would, so the waves are regular at the origin.
struct FreeSlot {
  int NLM, NRA;
  double h, k;
  std::vector<double> N, chi, C1, T5;
  FreeSlot(int nlm, int nra, double hh, double kk, double delta0, double sigma0)
      : NLM(nlm), NRA(nra), h(hh), k(kk) {
    N.assign(2 * static_cast<std::size_t>(NLM), 0.0);
    chi.assign(2 * static_cast<std::size_t>(NLM) * NRA, 0.0);
    C1.assign(5 * static_cast<std::size_t>(NLM), 0.0);
    T5.assign(2 * static_cast<std::size_t>(NLM), 0.0);
    for (int l = 0; l < NLM; ++l) {
      const double delta = delta0 / (1.0 + l);
      const cd t = std::polar(std::sin(delta), delta);
      // Phases as Coulomb phases would give them: N = e^(i sigma(l)).
      C1[static_cast<std::size_t>(l)] = sigma0 + 0.1 * l;
      N[2 * static_cast<std::size_t>(l)] = std::cos(C1[static_cast<std::size_t>(l)]);
      N[2 * static_cast<std::size_t>(l) + 1] = std::sin(C1[static_cast<std::size_t>(l)]);
      T5[2 * static_cast<std::size_t>(l)] = t.real();
      T5[2 * static_cast<std::size_t>(l) + 1] = t.imag();
      for (int i = 1; i <= NRA; ++i) {
        const cd u = FreeWave(l, k, i * h, t);
        chi[2 * (static_cast<std::size_t>(l) * NRA + i - 1)] = u.real();
        chi[2 * (static_cast<std::size_t>(l) * NRA + i - 1) + 1] = u.imag();
      }
      C1[2 * static_cast<std::size_t>(NLM) + l] = RiccatiF(l, k * NRA * h);
      C1[4 * static_cast<std::size_t>(NLM) + l] = RiccatiG(l, k * NRA * h);
    }
  }
  static double RiccatiF(int l, double x) { return x * std::sph_bessel(l, x); }
  static double RiccatiG(int l, double x) { return -x * std::sph_neumann(l, x); }
  static cd FreeWave(int l, double k, double r, cd t) {
    const double x = k * r, cut = 1.0 - std::exp(-std::pow(r / 2.0, 8));
    return RiccatiF(l, x) + t * cd(RiccatiG(l, x) * cut, RiccatiF(l, x));
  }
  SlotWaves Waves() const {
    SlotWaves w;
    w.h = h;
    w.k = k;
    w.N = N.data();
    w.chi = chi.data();
    w.C1 = C1.data();
    w.T5 = T5.data();
    return w;
  }
};

// Mesh part plus contour tail of an unbound transfer state must not depend on where the
// mesh ends: the tail continues the same integral.
// With 24 partial waves the entrance waves pass through the rolling buffer more than once;
// their waves are the regular ones (no phase shift), which stay small inside.
TEST_F(RadialIntegralTest, UnboundStateDoesNotDependOnTheMeshEnd) {
  // Exit radii are MA / MB of the entrance radii (no recoil).
  const double h = 0.1, ka = 1.4, kb = 0.6, kx = 0.3, MA = 40.0, MB = 41.0;
  struct Case {
    int NLM, L;
    double da, db;
  };
  for (const auto [NLM, L, da, db] : {Case{6, 0, 0.9, -0.5}, Case{6, 1, 0.9, -0.5},
                                      Case{6, 3, 0.9, -0.5}, Case{24, 3, 0.0, 0.0}}) {
    const cd tx = std::polar(std::sin(0.7), 0.7);
    std::vector<std::vector<double>> results;
    for (const int NRA : {200, 300}) {
      const FreeSlot a(NLM, NRA, h, ka, da, 0.3), b(NLM, NRA, h * MA / MB, kb, db, -0.2);
      std::vector<double> Fre(NRA), Fim(NRA);
      for (int i = 1; i <= NRA; ++i) {
        // The state's radial function is real: the standing wave e^(-i delta) u / r.
        const cd F = FreeSlot::FreeWave(L, kx, i * h, tx) * std::polar(1.0, -0.7) / (i * h);
        Fre[static_cast<std::size_t>(i - 1)] = F.real();
        Fim[static_cast<std::size_t>(i - 1)] = 0.0;
      }
      TransferState x;
      x.kind = 2;
      x.hx = h;
      x.k2x = kx * kx;
      x.kx = kx;
      x.C5 = tx;
      x.C6 = cd(FreeSlot::RiccatiG(L, kx * NRA * h), FreeSlot::RiccatiF(L, kx * NRA * h));
      x.MA = MA;
      x.MB = MB;
      std::vector<double> R(2 * static_cast<std::size_t>(L + 1) * NLM, 0.0);
      UNBIND(F, 2 * L, 4, 1, NLM, NRA, a.Waves(), b.Waves(), Fre.data(), Fim.data(), R.data(), x);
      results.push_back(R);
    }
    // Waves of unit amplitude: the tail beyond 20 fm is of order F(20 fm) ~ 0.05.
    for (std::size_t e = 0; e < results[0].size(); ++e)
      EXPECT_NEAR(results[0][e], results[1][e], 1e-4)
          << "NLM " << NLM << " L " << L << " entry " << e;
  }
}

TEST(ContourStepsTest, StepsPerInterval) {
  const double h = 0.125;  // 2.5 h = 0.3125
  EXPECT_EQ(ContourSteps(0.3, h), 1);
  EXPECT_EQ(ContourSteps(0.46, h), 1);     // below 1.5 of 2.5 h
  EXPECT_EQ(ContourSteps(0.46875, h), 2);  // 1.5
  EXPECT_EQ(ContourSteps(0.01, h), 1);
  EXPECT_EQ(ContourSteps(2.5, h), 8);
}

}  // namespace
