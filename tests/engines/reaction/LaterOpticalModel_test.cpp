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
#include "engines/reaction/optical/OpticalModel.h"
#include "engines/reaction/runtime/Program.h"

namespace {

using namespace reaction;
using cd = std::complex<double>;
constexpr double kPi = std::numbers::pi;
const cd kI(0.0, 1.0);

constexpr double kNeutron = 1.008665, kProton = 1.007825, kDeuteron = 2.014102;
constexpr double kAlpha = 4.002603, kLi7 = 7.016004;
constexpr double kFe56 = 55.934942, kC12 = 12.0, kO16 = 15.994915, kPb208 = 207.976652;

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

class LaterOpticalTest : public ::testing::Test {
 protected:
  explicit LaterOpticalTest(ReactionProfile base = DwbaEngine2Profile())
      : rt(console), eng(rt, Profile(std::move(base), this)), ws(eng) {
    FACLOG(eng.faclog, 550);
  }
  static ReactionProfile Profile(ReactionProfile p, LaterOpticalTest* self) {
    p.strategies.opticalPotential = [self](ReactionEngine& e, float) { e.potential = self->pot; };
    return p;
  }
  static void Set(WorkingSet& w, int iza1, int iza2, double mp, double mt, int twoS, int NRA,
                  int NLM, float step) {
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
  void Channel(int iza1, int iza2, double mp, double mt, int twoS, int NRA = 0, int NLM = 0,
               float step = 0.0f) {
    Set(eng.sets.first, iza1, iza2, mp, mt, twoS, NRA, NLM, step);
  }
  int Solve(float E, int mode = 1, int slot = 1, const std::vector<float>& angles = {}) {
    const WorkingSet& w = slot == 1 ? eng.sets.first : eng.sets.second;
    float sigang = 0;
    int nlm = -1;
    SPHOPT(eng, ws, 0, mode, slot, w.twoS, "+   ", w.targetA, "    ", "    ",
           static_cast<int>(angles.size()), w.projectileMass / w.targetMass, w.targetCubeRoot,
           w.projectileCubeRoot, 0, 0, E, angles.data(), sigang, &nlm);
    return nlm;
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
    console.str("");
    EXPECT_EQ(engine::RunProgram(rt, f), 1);
    return console.str();
  }

  std::ostringstream console;
  engine::RunTime rt;
  PotentialBlock pot;
  ReactionEngine eng;
  OpticalWorkspace ws;
};

TEST_F(LaterOpticalTest, UnitarityAndFluxForEverySpin) {
  struct Case {
    const char* name;
    int iza1, iza2;
    double mp, mt;
    int twoS;
    float E;
  };
  const Case cases[] = {{"a + 56Fe", 2004, 26056, kAlpha, kFe56, 0, 30.0f},
                        {"n + 56Fe", 1, 26056, kNeutron, kFe56, 1, 10.0f},
                        {"p + 12C", 1001, 6012, kProton, kC12, 1, 15.0f},
                        {"d + 16O", 1002, 8016, kDeuteron, kO16, 2, 20.0f},
                        {"7Li + 56Fe", 3007, 26056, kLi7, kFe56, 3, 40.0f}};
  for (const Case& c : cases) {
    for (bool absorbing : {false, true}) {
      pot = absorbing ? Absorbing() : Real();
      Channel(c.iza1, c.iza2, c.mp, c.mt, c.twoS);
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
  Channel(1, 26056, kNeutron, kFe56, 1);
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
  EXPECT_DOUBLE_EQ(R().sigtot, R().sigse + R().sigR);
  double integral = 0;
  for (int i = 0; i < n; ++i)
    integral += 2 * kPi * wgt[static_cast<std::size_t>(i)] * R().sigma()[i + 1];
  EXPECT_NEAR(integral, R().sigse, 1e-6 * R().sigse);
  const std::vector<double>& Famp = ws.angular.F;
  const std::size_t nth = angles.size();
  const cd f0 = (cd(Famp[0], Famp[1]) + cd(Famp[2 * 3 * nth], Famp[2 * 3 * nth + 1])) / 2.0;
  const double optical = 4 * kPi * std::sqrt(10.0) / R().k * f0.imag();
  EXPECT_NEAR(optical, R().sigtot, 1e-6 * R().sigtot);
}

TEST_F(LaterOpticalTest, ProtonRutherfordLimit) {
  pot = Absorbing();
  Channel(1001, 6012, kProton, kC12, 1);
  Solve(15.0f);
  EXPECT_EQ(R().sigse, 0.0);
  EXPECT_EQ(R().sigtot, 0.0);
  EXPECT_GT(R().sigR, 100.0);
  // No nuclear potential, 3 MeV protons on lead, far below the barrier.
  pot = PotentialBlock();
  pot.rcou = 1.25f;
  Channel(1001, 82208, kProton, kPb208, 1, 800, 25, 0.1f);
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
  // Spin 1/2, L = 0: J = -1/2 closed, J = +1/2 open; no spin flip at L = 0.
  Channel(1, 26056, kNeutron, kFe56, 1);
  Solve(5.0f, 1, 1, {30.0f});
  EXPECT_EQ(S(1, 0), cd(1.0, 0.0));
  EXPECT_EQ(T(1, 0), 0.0);
  EXPECT_GT(T(2, 0), 0.0);
  const int NLM = R().NLM;
  const double* Z = ws.angular.Z.data();
  const std::size_t flip = 2 * static_cast<std::size_t>(0 + NLM * (0 + 2 * 1));
  EXPECT_EQ(Z[flip], 0.0);
  EXPECT_EQ(Z[flip + 1], 0.0);
  EXPECT_NE(Z[0], 0.0);
  // Spin 0: the table element is sqrt(2L + 1) times the partial amplitude.
  Channel(2004, 26056, kAlpha, kFe56, 0);
  Solve(30.0f, 1, 1, {30.0f});
  const double* amp = ws.Block(1, 4);
  for (int L = 0; L < R().NLM; ++L) {
    const double want = std::sqrt(2.0 * L + 1) * amp[2 * L],
                 wanti = std::sqrt(2.0 * L + 1) * amp[2 * L + 1];
    EXPECT_NEAR(Z[2 * L], want, 1e-12 * std::fabs(want)) << L;
    EXPECT_NEAR(Z[2 * L + 1], wanti, 1e-12 * std::fabs(wanti)) << L;
  }
  // Spin 3/2 with NLM = 5 (L_cut 2): L = 1 is closed in the first spin state and its
  // T = 0 closes every higher L there; NLM = 6 (L_cut 3) does not.
  Channel(3007, 26056, kLi7, kFe56, 3, 0, 5);
  Solve(40.0f);
  for (int L = 2; L < 5; ++L) EXPECT_EQ(t(1, L), cd(0.0, 0.0)) << L;
  EXPECT_NE(t(2, 2), cd(0.0, 0.0));
  Channel(3007, 26056, kLi7, kFe56, 3, 0, 6);
  Solve(40.0f);
  EXPECT_NE(t(1, 2), cd(0.0, 0.0));
  EXPECT_GT(T(1, 2), 0.0);
}

TEST_F(LaterOpticalTest, WorkspaceOfSevenPointTwoMillionWords) {
  EXPECT_EQ(ws.lnsp1, 7200000);
  pot = PotentialBlock();
  // Spin 3/2, 2042 points, 439 waves: ibeg2 = 1 + 37 NL + 8 N NL + 6 N = 7,200,000.
  Channel(7, 26056, kLi7, kFe56, 3, 2042, 439, 0.05f);  // a neutral spin-3/2 fixture
  Solve(0.5f);
  EXPECT_EQ(ws.ibeg2, 7200000);
  // Spin 0, 1165 points, 3070 waves: 7,200,001.
  Channel(1, 26056, kNeutron, kFe56, 0, 1165, 3070, 0.05f);
  EXPECT_EQ(Stopped([&] { Solve(0.5f); }),
            "\n\n\n\n     CALCULATIONS INTERRUPTED IN SPHOPT BECAUSE:\n"
            "     ibeg2=    7200001 > lnsp1=   7200000\nStop - Program terminated.\n");
  // The exit channel's blocks follow the entrance channel's.
  pot = Absorbing();
  Channel(1, 26056, kNeutron, kFe56, 1, 1000, 3, 0.05f);
  Solve(2.0f);
  Set(eng.sets.second, 1, 26056, kNeutron, kFe56, 1, 1000, 1790, 0.05f);
  EXPECT_EQ(Stopped([&] { Solve(2.0f, 1, 2); }),
            "\n\n\n\n     CALCULATIONS INTERRUPTED IN SPHOPT BECAUSE:\n"
            "      ibg3=    7221654 > lnsp1=   7200000\nStop - Program terminated.\n");
  // A mode-4 exit channel takes the entrance mesh, waves and scaled step.
  Channel(1001, 26056, kProton, kFe56, 1, 0, 0, 0.1f);
  Set(eng.sets.second, 1, 26054, kNeutron, 53.939611, 1, 77, 5, 0.3f);
  Solve(5.0f, 4);
  Solve(6.0f, 4, 2);
  EXPECT_EQ(R(2).NRA, R(1).NRA);
  EXPECT_EQ(R(2).NLM, R(1).NLM);
  EXPECT_DOUBLE_EQ(R(2).h, static_cast<double>(0.1f) * static_cast<double>(float(kFe56)) /
                               static_cast<double>(float(53.939611)));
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
  std::ostringstream console2;
  engine::RunTime rt2(console2);
  ReactionProfile later = DwbaEngine2Profile();
  later.strategies.opticalPotential = [this](ReactionEngine& e, float) { e.potential = pot; };
  ReactionEngine eng2(rt2, later);
  FACLOG(eng2.faclog, 550);
  OpticalWorkspace ws2(eng2);
  pot = Absorbing();
  for (int iza1 : {1, 1001}) {
    const double mp = iza1 == 1 ? kNeutron : kProton;
    Channel(iza1, 26056, mp, kFe56, 1, 300, 15, 0.05f);
    Set(eng2.sets.first, iza1, 26056, mp, kFe56, 1, 300, 15, 0.05f);
    Solve(12.0f);
    float sigang = 0;
    const WorkingSet& w = eng2.sets.first;
    SPHOPT(eng2, ws2, 0, 1, 1, 1, "+   ", 56, "    ", "    ", 0, w.projectileMass / w.targetMass,
           w.targetCubeRoot, w.projectileCubeRoot, 0, 0, 12.0f, nullptr, sigang);
    const double tol = iza1 == 1 ? 1e-12 : 1e-7;
    for (int e = 0; e < 2 * 2 * 15; ++e)
      EXPECT_NEAR(ws.Block(1, 5)[e], ws2.Block(1, 5)[e], tol) << iza1 << " " << e;
    EXPECT_NEAR(R().sigR, ws2.slot[1].sigR, (iza1 == 1 ? 1e-9 : 1e-7) * R().sigR);
  }
}

}  // namespace
