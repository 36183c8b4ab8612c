// The optical model of one channel under the later build's profile: unitarity and flux,
// cross-sections, the Rutherford limit, closed waves, the workspace and amplitude limits.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "engines/reaction/core/RunData.h"
#include "engines/reaction/main/Rxnmain.h"
#include "engines/reaction/optical/OpticalModel.h"
#include "engines/reaction/runtime/Program.h"
#include "tests/common/AllocationCount.h"
#include "tests/engines/reaction/EngineTestSupport.h"

namespace {

using namespace reaction;
using cd = std::complex<double>;
constexpr double kPi = std::numbers::pi;
const cd kI(0.0, 1.0);

// Ground states of the fixtures' nuclei by rising ZA: count, then (ZA, mass excess,
// spin-parity code).
constexpr const char* kGroundStates =
    "      6\n"
    "   3007  14.907105  -98.5   6012   0.000000  100.0   8016  -4.737001  100.0"
    "  26054 -56.252456  100.0  26056 -60.607000  100.0\n"
    "  82208 -21.748000  100.0\n";

PotentialBlock Absorbing() {
  PotentialBlock p;
  p.Vv = 52.0f, p.rvv = 1.2f, p.avv = 0.65f;
  p.Wv = 2.5f, p.rwv = 1.25f, p.awv = 0.6f;
  p.Wd = 6.0f, p.rwd = 1.3f, p.awd = 0.5f;
  p.Vsor = 6.0f, p.rsor = 1.1f, p.asor = 0.6f;
  p.Wsoi = -0.4f, p.rsoi = 1.1f, p.asoi = 0.6f;
  p.rcou = 1.25f;
  return p;
}
PotentialBlock Real() {
  PotentialBlock p = Absorbing();
  p.Wv = p.Wd = p.Wsoi = 0.0f;
  return p;
}

// A working folder holding the ground-state table.
struct GroundStateFolder {
  GroundStateFolder() { wf.Write("tape1300.txt", kGroundStates); }
  reaction::test::WorkingFolder wf;
};

// An engine of the profile whose potential is the test's, with the ground states of the
// fixtures on unit 13.
struct FixtureEngine {
  FixtureEngine(ReactionProfile profile, const PotentialBlock& pot)
      : rt(console), eng(rt, WithPotential(std::move(profile), pot)), ws(eng) {
    FACLOG(eng.faclog, 550);
    rt.Open(13, "tape1300.txt", engine::FileStatus::Unknown);
  }
  static ReactionProfile WithPotential(ReactionProfile p, const PotentialBlock& pot) {
    p.strategies.opticalPotential = [&pot](ReactionEngine& e, float) { e.potential = pot; };
    return p;
  }
  // The channel of projectile iza1 on target iza2 made by ADDCHN (step 0.1 fm) with the
  // step replaced by `step`, loaded as the entrance (kind 1) or the exit (kind 2) set.
  void Channel(int iza1, int iza2, int NRA = 0, int NLM = 0, float step = 0.1f, int kind = 1) {
    ADDCHN(eng, iza2, iza1, 0, NRA, NLM);
    eng.channels.entry[1].step = step;
    loadcn(eng, kind, 1);
  }
  // SPHOPT of the slot's set; returns the NLM it hands back.
  int Solve(float E, int mode = 1, int slot = 1, const std::vector<float>& angles = {}) {
    const WorkingSet& w = slot == 1 ? eng.sets.first : eng.sets.second;
    float sigang = 0;
    int nlm = -1;
    SPHOPT(eng, ws, 0, mode, slot, w.twoS, w.targetParity, w.targetA, w.projectileSymbol,
           w.targetSymbol, static_cast<int>(angles.size()), w.projectileMass / w.targetMass,
           w.targetCubeRoot, w.projectileCubeRoot, w.irad, w.ispo, E, angles.data(), sigang, &nlm);
    return nlm;
  }
  std::ostringstream console;
  engine::RunTime rt;
  ReactionEngine eng;
  OpticalWorkspace ws;
};

class LaterOpticalTest : public ::testing::Test {
 protected:
  explicit LaterOpticalTest(ReactionProfile base = DwbaEngine2Profile())
      : fx(std::move(base), pot), eng(fx.eng), ws(fx.ws) {}
  void Channel(int iza1, int iza2, int NRA = 0, int NLM = 0, float step = 0.1f, int kind = 1) {
    fx.Channel(iza1, iza2, NRA, NLM, step, kind);
  }
  int Solve(float E, int mode = 1, int slot = 1, const std::vector<float>& angles = {}) {
    return fx.Solve(E, mode, slot, angles);
  }
  const SlotResults& R(int s = 1) const { return ws.slot[s]; }
  std::size_t Entry(int m, int L, int s = 1) const {
    return static_cast<std::size_t>((m - 1) * R(s).NLM + L);
  }
  cd t(int m, int L, int s = 1) const {
    const double* b = ws.Block(s, 5);
    return {b[2 * Entry(m, L, s)], b[2 * Entry(m, L, s) + 1]};
  }
  cd S(int m, int L, int s = 1) const { return 1.0 + 2.0 * kI * t(m, L, s); }
  double T(int m, int L, int s = 1) const { return ws.Block(s, 3)[Entry(m, L, s)]; }
  std::string Stopped(const std::function<void()>& f) {
    fx.console.str("");
    EXPECT_EQ(engine::RunProgram(fx.rt, f), 1);
    return fx.console.str();
  }

  PotentialBlock pot;
  GroundStateFolder files;
  FixtureEngine fx;
  ReactionEngine& eng;
  OpticalWorkspace& ws;
};

TEST_F(LaterOpticalTest, UnitarityAndFluxForEverySpin) {
  struct Case {
    const char* name;
    int iza1, iza2, twoS;
    float E;
  };
  const Case cases[] = {{"a + 56Fe", 2004, 26056, 0, 30.0f},
                        {"n + 56Fe", 1, 26056, 1, 10.0f},
                        {"p + 12C", 1001, 6012, 1, 15.0f},
                        {"d + 16O", 1002, 8016, 2, 20.0f},
                        {"7Li + 56Fe", 3007, 26056, 3, 40.0f}};
  for (const Case& c : cases) {
    for (bool absorbing : {false, true}) {
      pot = absorbing ? Absorbing() : Real();
      Channel(c.iza1, c.iza2);
      ASSERT_EQ(eng.sets.first.twoS, c.twoS) << c.name;
      const int nlm = Solve(c.E);
      ASSERT_EQ(nlm, R().NLM) << c.name;  // returned as the last argument
      const std::string id = std::string(c.name) + (absorbing ? " absorbing" : " real");
      int clipped = 0, open = 0;
      for (int m = 1; m <= c.twoS + 1; ++m)
        for (int L = 0; L < R().NLM; ++L) {
          const double flux = 1.0 - std::norm(S(m, L));
          if (!absorbing) {
            EXPECT_NEAR(std::abs(S(m, L)), 1.0, 1e-10) << id << " " << m << " " << L;
            EXPECT_EQ(T(m, L), 0.0);
          } else {
            if (flux < -1e-12 || flux > 1.0) ++clipped;
            EXPECT_NEAR(T(m, L), std::clamp(flux, 0.0, 1.0), 1e-12) << id << " " << L;
            open += T(m, L) > 0.0;
          }
        }
      EXPECT_EQ(clipped, 0) << id;
      if (absorbing) {
        EXPECT_GT(open, 0) << id;
        EXPECT_GT(R().sigR, 0.0) << id;
      } else {
        EXPECT_EQ(R().sigR, 0.0) << id;
      }
    }
  }
}

TEST_F(LaterOpticalTest, NeutronCrossSectionsAndOpticalTheorem) {
  pot = Absorbing();
  Channel(1, 26056);
  // Gauss-Legendre nodes in cos(theta), angle 0 first.
  const int n = 96;
  std::vector<double> x(n), wgt(n);
  for (int i = 0; i < n; ++i) {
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
  EXPECT_GT(R().sigse, 0.0);
  EXPECT_DOUBLE_EQ(R().sigtot, R().sigse + R().sigR);
  double integral = 0;
  for (int i = 0; i < n; ++i)
    integral += 2 * kPi * wgt[static_cast<std::size_t>(i)] * R().sigma()[i + 1];
  EXPECT_NEAR(integral, R().sigse, 1e-6 * R().sigse);
  const auto& Famp = ws.angular.F;
  const std::size_t nth = angles.size();
  const cd f0 = (cd(Famp[0], Famp[1]) + cd(Famp[2 * 3 * nth], Famp[2 * 3 * nth + 1])) / 2.0;
  const double optical = 4 * kPi * std::sqrt(10.0) / R().k * f0.imag();
  EXPECT_NEAR(optical, R().sigtot, 1e-6 * R().sigtot);
}

TEST_F(LaterOpticalTest, ProtonRutherfordLimit) {
  pot = Absorbing();
  Channel(1001, 6012);
  Solve(15.0f);
  EXPECT_EQ(R().sigse, 0.0);
  EXPECT_EQ(R().sigtot, 0.0);
  EXPECT_GT(R().sigR, 100.0);
  // No nuclear potential, 3 MeV protons on lead, far below the barrier.
  pot = PotentialBlock();
  pot.rcou = 1.25f;
  Channel(1001, 82208, 800, 25);
  const std::vector<float> angles{0.0f, 5.0f, 30.0f, 60.0f, 90.0f, 135.0f, 179.0f};
  Solve(3.0f, 1, 1, angles);
  EXPECT_EQ(R().rutherford()[0], 0.0);
  EXPECT_EQ(R().ratio()[0], 0.0);
  const double e2 = 197.328604 / 137.0360411;
  for (std::size_t i = 1; i < angles.size(); ++i) {
    const double s = std::sin(static_cast<double>(angles[i]) * kPi / 360);
    const double ruth = 10 * std::pow(82 * e2 / (4 * R().Ecm), 2) / std::pow(s, 4);
    EXPECT_NEAR(R().rutherford()[i], ruth, 1e-5 * ruth) << angles[i];
    EXPECT_NEAR(R().ratio()[i], 1.0, 1e-4) << angles[i];
  }
}

TEST_F(LaterOpticalTest, ClosedWavesAndAmplitudeTable) {
  pot = Absorbing();
  // Spin 1/2, L = 0: J = -1/2 closed, J = +1/2 open; no spin flip at L = 0, and the
  // non-flip element is the open wave's amplitude alone.
  Channel(1, 26056);
  Solve(5.0f, 1, 1, {30.0f});
  EXPECT_EQ(S(1, 0), cd(1.0, 0.0));
  EXPECT_EQ(T(1, 0), 0.0);
  EXPECT_GT(T(2, 0), 0.0);
  const int NLM = R().NLM;
  const double* Z = ws.angular.Z.data();
  const std::size_t flip = 2 * static_cast<std::size_t>(0 + NLM * (0 + 2 * 1));
  EXPECT_EQ(Z[flip], 0.0);
  EXPECT_EQ(Z[flip + 1], 0.0);
  const double* amp = ws.Block(1, 4);
  EXPECT_EQ(amp[2 * Entry(1, 0)], 0.0);
  EXPECT_NE(Z[0], 0.0);
  EXPECT_DOUBLE_EQ(Z[0], amp[2 * Entry(2, 0)]);
  EXPECT_DOUBLE_EQ(Z[1], amp[2 * Entry(2, 0) + 1]);
  // Spin 0: the table element is sqrt(2L + 1) times the partial amplitude.
  Channel(2004, 26056);
  Solve(30.0f, 1, 1, {30.0f});
  amp = ws.Block(1, 4);  // the blocks move with NLM
  for (int L = 0; L < R().NLM; ++L) {
    const double want = std::sqrt(2.0 * L + 1) * amp[2 * L],
                 wanti = std::sqrt(2.0 * L + 1) * amp[2 * L + 1];
    EXPECT_NEAR(Z[2 * L], want, 1e-12 * std::fabs(want)) << L;
    EXPECT_NEAR(Z[2 * L + 1], wanti, 1e-12 * std::fabs(wanti)) << L;
  }
  // Spin 3/2 with NLM = 5 (L_cut 2): L = 1 is closed in the first spin state and its
  // T = 0 closes every higher L there; NLM = 6 (L_cut 3) does not.
  Channel(3007, 26056, 0, 5);
  ASSERT_EQ(eng.sets.first.twoS, 3);
  Solve(40.0f);
  for (int L = 2; L < 5; ++L) EXPECT_EQ(t(1, L), cd(0.0, 0.0)) << L;
  EXPECT_NE(t(2, 2), cd(0.0, 0.0));
  Channel(3007, 26056, 0, 6);
  Solve(40.0f);
  EXPECT_NE(t(1, 2), cd(0.0, 0.0));
  EXPECT_GT(T(1, 2), 0.0);
}

TEST_F(LaterOpticalTest, WorkspaceOfSevenPointTwoMillionWords) {
  EXPECT_EQ(ws.lnsp1, 7200000);
  EXPECT_EQ(ws.w.size(), 7200000u);
  pot = PotentialBlock();
  // A neutron with 128 points and 13507 waves: ibeg2 = 1 + 5 NL + NL M (8 + 2 N) + 6 N
  // = 7,200,000 is accepted.
  Channel(1, 26056, 128, 13507);
  Solve(0.5f);
  EXPECT_EQ(ws.ibeg2, 7200000);
  EXPECT_EQ(R().end, 7200000);
  // 2089 points and 858 waves: 7,200,001.
  Channel(1, 26056, 2089, 858);
  EXPECT_EQ(Stopped([&] { Solve(0.5f); }),
            "\n\n\n\n     CALCULATIONS INTERRUPTED IN SPHOPT BECAUSE:\n"
            "     ibeg2=    7200001 > lnsp1=   7200000\nStop - Program terminated.\n");
  // The exit channel's blocks follow the entrance channel's.
  pot = Absorbing();
  Channel(1, 26056, 1000, 3);
  Solve(2.0f);
  Channel(1, 26056, 1000, 1790, 0.1f, 2);
  EXPECT_EQ(Stopped([&] { Solve(2.0f, 1, 2); }),
            "\n\n\n\n     CALCULATIONS INTERRUPTED IN SPHOPT BECAUSE:\n"
            "      ibg3=    7221654 > lnsp1=   7200000\nStop - Program terminated.\n");
}

// A mode-4 exit channel takes the entrance channel's mesh and waves; its step is the
// entrance step when that is above 0, else its own, scaled by the target-mass ratio.
TEST_F(LaterOpticalTest, ModeFourExitChannelMesh) {
  pot = Absorbing();
  for (float entranceStep : {0.1f, 0.0f}) {
    Channel(1001, 26056, 0, 0, entranceStep);
    Channel(1, 26054, 77, 5, 0.3f, 2);
    Solve(5.0f, 4);
    Solve(6.0f, 4, 2);
    const double ratio = static_cast<double>(eng.sets.first.targetMass) /
                         static_cast<double>(eng.sets.second.targetMass);
    EXPECT_EQ(R(2).NRA, R(1).NRA) << entranceStep;
    EXPECT_EQ(R(2).NLM, R(1).NLM) << entranceStep;
    EXPECT_NE(R(1).NRA, 77);
    EXPECT_DOUBLE_EQ(R(2).h, static_cast<double>(entranceStep > 0 ? entranceStep : 0.3f) * ratio)
        << entranceStep;
  }
}

// The workspace and every table are allocated with the engine's workspace: solving
// further channels and energies, entrance and exit, with angles, allocates nothing.
TEST_F(LaterOpticalTest, NothingIsAllocatedPerChannelOrEnergy) {
  pot = Absorbing();
  const std::vector<float> angles{10.0f, 45.0f, 90.0f, 150.0f};
  long allocations = 0;
  Channel(1001, 26056);
  Channel(1, 26054, 0, 0, 0.1f, 2);
  {
    zorvik::test::AllocationCount count;
    for (float E : {8.0f, 12.0f}) {
      Solve(E, 4, 1, angles);
      Solve(E + 1.0f, 4, 2, angles);
    }
    allocations += count.Count();
  }
  Channel(1002, 8016);
  {
    zorvik::test::AllocationCount count;
    Solve(20.0f, 1, 1, angles);
    Solve(25.0f, 1, 1, angles);
    allocations += count.Count();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_GT(R().sigR, 0.0);
}

TEST_F(LaterOpticalTest, AngularLimits) {
  const std::string header = "\n\n\n\n     CALCULATIONS INTERRUPTED IN [RESUME] BECAUSE:\n";
  std::vector<double> Z(2 * 11001 * 81, 0.0);
  const auto call = [&](int twoS, int twoJ, int nlm, int nth) {
    std::vector<std::vector<double>> v(8, std::vector<double>(std::max(nth, 1)));
    const AngularOutputs out{v[0].data(), v[1].data(), v[2].data(), v[3].data(),
                             v[4].data(), v[5].data(), v[6].data(), v[7].data()};
    std::vector<float> a(std::max(nth, 1), 30.0f);
    double s = 0;
    RESUME(eng, ws.angular, nullptr, 1, twoS, twoJ, twoS, twoJ, nlm, 1.0, 0.5, Z.data(),
           eng.profile.angular.elasticAmplitudes, s, nth, a.data(), out);
  };
  // A deuteron on a spin-1 target, 81 projection combinations: 160 angles give LEAMAT
  // 25920, 161 give 26082.
  call(2, 2, 4, 160);
  std::string text = Stopped([&] { call(2, 2, 4, 161); });
  EXPECT_EQ(text, header +
                      "     MTI=     3    MTF=     3    NSI=     3    NSF=    3     NTH=  161    \n"
                      "     LIMA=  322      LISA=  966      LEAMAT= 26082  > 26000\n"
                      "Stop - Program terminated.\n");
  // The amplitude table: 2 x 963 x 81 = 156006 words exceed lezmatr 156000.
  call(2, 2, 962, 0);
  EXPECT_EQ(Stopped([&] { call(2, 2, 963, 0); }),
            header + "     lzmat= 156006  > lezmatr= 156000\nStop - Program terminated.\n");
  // The Legendre table: a neutron passes with 11000 waves, 11001 stop.
  call(1, 0, 11000, 1);
  text = Stopped([&] { call(1, 0, 11001, 1); });
  EXPECT_EQ(text, header +
                      "     ITI=     0    ITF=     0    ISI=     1    ISF=    1     NLM="
                      "11001     MMA=    1    NLM*MMA=22002 > NSVL=22000\n"
                      "Stop - Program terminated.\n");
}

TEST_F(LaterOpticalTest, AmplitudeLimitAndStoreMode) {
  // lezmatr 156000: spin 1, 2 x NLM x 9 words.
  std::vector<double> amp(2 * 8667 * 3, 0.0);
  std::vector<std::vector<double>> v(8, std::vector<double>(4, 7.0));
  const AngularOutputs out{v[0].data(), v[1].data(), v[2].data(), v[3].data(),
                           v[4].data(), v[5].data(), v[6].data(), v[7].data()};
  const float angles[4] = {10, 20, 30, 40};
  double signuc = 0;
  ELSCAT(eng, ws.angular, nullptr, 2, 8666, 0, 1.0, 0.0, amp.data(), signuc, angles, out);
  EXPECT_EQ(Stopped([&] {
              ELSCAT(eng, ws.angular, nullptr, 2, 8667, 0, 1.0, 0.0, amp.data(), signuc, angles,
                     out);
            }),
            "\n\n\n\n     CALCULATIONS INTERRUPTED IN [RESUME] BECAUSE:\n"
            "     lzmat= 156006  > lezmatr= 156000\nStop - Program terminated.\n");
  // Store mode: a positive switch files the amplitudes and computes nothing else; a
  // negative one files them and goes on.
  const int NLM = 3;
  std::vector<double> a(2 * NLM * 2, 0.0);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = 0.01 * (static_cast<double>(i) + 1);
  for (int flag : {1, -1}) {
    std::vector<double> direct(2 * 48, -9.0);
    int ie = 2;
    CompoundStore store = CompoundStore::ResonanceSum(3, 2, 1, 2, 2, direct.data(), &ie);
    store.flag = flag;
    signuc = 123.0;
    for (auto& col : v) col.assign(4, 7.0);
    ELSCAT(eng, ws.angular, &store, 1, NLM, 4, 0.7, 0.0, a.data(), signuc, angles, out);
    const double* Z = ws.angular.Z.data();
    // Element L = 1, projectile down, ejectile up at energy 2: 2 x 2 - 1 + S1 + S3.
    const std::size_t p1 = store.Position(2, 1, 1, 2, 1, 1);
    EXPECT_EQ(p1, 3u + 6u + 12u);
    EXPECT_EQ(direct[p1 - 1], Z[2 * (1 + NLM * (1 + 2 * 0))]);
    // Element L = 0, both up: 2 x 2 - 1.
    EXPECT_EQ(direct[2], Z[0]);
    EXPECT_NE(direct[2], 0.0);
    if (flag > 0) {
      EXPECT_EQ(signuc, 123.0);
      EXPECT_EQ(v[1][0], 7.0);
    } else {
      EXPECT_NE(signuc, 123.0);
      EXPECT_NE(v[1][0], 7.0);
    }
  }
}

// The shared build's profile solves the same channel to the same S: to rounding for a
// neutron; for a proton the later build's eta comes from the 32-bit product eta sqrt(Ecm),
// about 1e-8 apart.
class SharedProfileOpticalTest : public LaterOpticalTest {
 protected:
  SharedProfileOpticalTest() : LaterOpticalTest(DwbaEngineProfile()) {}
};

TEST_F(SharedProfileOpticalTest, SameSMatrixAsTheLaterBuild) {
  FixtureEngine later(DwbaEngine2Profile(), pot);
  pot = Absorbing();
  for (int iza1 : {1, 1001}) {
    Channel(iza1, 26056, 300, 15, 0.05f);
    later.Channel(iza1, 26056, 300, 15, 0.05f);
    Solve(12.0f);
    later.Solve(12.0f);
    const double tol = iza1 == 1 ? 1e-12 : 1e-7;
    for (int e = 0; e < 2 * 2 * 15; ++e)
      EXPECT_NEAR(ws.Block(1, 5)[e], later.ws.Block(1, 5)[e], tol) << iza1 << " " << e;
    EXPECT_NEAR(R().sigR, later.ws.slot[1].sigR, (iza1 == 1 ? 1e-9 : 1e-7) * R().sigR);
  }
}

}  // namespace
