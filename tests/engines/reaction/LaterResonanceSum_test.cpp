// dwba-engine-2's resonance sums: levels with two poles, the level file with its
// second pole, energy blocks, the smooth background of the direct levels, the result
// file and the objective that runs them, set up through the library (a deck that
// reaches the sums needs the DWBA records).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engines/reaction/core/AngleConversion.h"
#include "engines/reaction/core/BuiltinPotentials.h"
#include "engines/reaction/core/ChannelKinematics.h"
#include "engines/reaction/core/Fit.h"
#include "engines/reaction/core/LevelRecords.h"
#include "engines/reaction/core/ResonanceSum.h"
#include "tests/engines/reaction/ResonanceFixture.h"

namespace {

using namespace reaction;

// Independent constants: u in MeV, hbar c in MeV fm; masses in u.
constexpr double kU = 931.494, kHbarC = 197.327;
constexpr double kProton = 1.007825, kC12 = 12.0, kC14 = 14.003242, kN14 = 14.003074;

// k^2 in fm^-2 at the laboratory energy E of m1 on m2.
double K2(double E, double m1, double m2) {
  const double ecm = E * m2 / (m1 + m2);
  return 2.0 * kU * m1 * m2 / (m1 + m2) * ecm / (kHbarC * kHbarC);
}

// One pole of a pair: amplitude factor a = sqrt(width in x width out), relative phase,
// position and total width.
struct Pole {
  double a, phase, E, Gamma;
};
// 10 / (4 k^2) |sum a e^{i phase} / (Ex - E + i Gamma/2)|^2 in mb/sr.
double ClosedForm(double k2, double Ex, const std::vector<Pole>& poles) {
  std::complex<double> sum = 0.0;
  for (const Pole& p : poles)
    sum += p.a * std::polar(1.0, p.phase) / std::complex<double>(Ex - p.E, p.Gamma / 2);
  return 10.0 / (4.0 * k2) * std::norm(sum);
}

// Pair record "(2F5.1,(5E10.5))" with its seven values.
std::string Pair7(float l2, float j2, float w3, float w4 = 0, float w5 = 0, float w6 = 0,
                  float w7 = 0) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%5.1f%5.1f%10.5f%10.5f%10.5f%10.5f%10.5f\r\n", l2, j2, w3, w4, w5,
                w6, w7);
  return buf;
}

class LaterSumTest : public reaction::test::ResonanceFixture {
 protected:
  LaterSumTest() {
    eng.profile = DwbaEngine2Profile();
    // The ground states these tests use (read at the first look-up).
    wf.Write("tape1300.txt",
             "     12\n"
             "      1   8.071318  100.5   1001   7.288971  100.5   1002  13.135723  101.0"
             "   2004   2.424916  100.0   5009  12.416486  -98.5\n"
             "   6012   0.000000  100.0   6014   3.019893  100.0   7014   2.863417  101.0"
             "   8014   8.007457  100.0  10020  -7.041932  100.0\n"
             "  11023  -9.529852  101.5  12024 -13.933578  100.0\n");
    eng.run.idwba = 1;
    eng.run.iprnt = 1;
    rt.Open(77, "result.out");
  }
  void Reset() {
    eng.run.nreac = eng.run.nsel = 0;
    eng.run.reaction.clear();
    eng.levels = LevelTables();
    eng.resonance = ResonanceState();
    eng.channels = ChannelTable();
  }
  // Level header "(4F10.5,2I5)"; the last integer is replaced by the computed count.
  static std::string Level(float Er, float Gamma, float E2, float Gamma2, int spin, int n = 9) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%10.5f%10.5f%10.5f%10.5f%5d%5d\r\n", Er, Gamma, E2, Gamma2,
                  spin, n);
    return buf;
  }
  // A direct level; the sums leave out the DWBA energies (negative count).
  void Direct(int ejectile, int residual, const std::string& parity, int twoJ, float ex) {
    eng.run.nsel = std::abs(eng.run.nsel);
    Select(ejectile, residual, parity, twoJ, ex);
    eng.run.nsel = -eng.run.nsel;
  }
  // A fresh run of 12C + 12C -> alpha + 20Ne, s waves only, on the laboratory energies
  // 20 MeV + i dE, i = 0 .. steps.
  void CarbonCarbon(int steps, float dE) {
    Reset();
    Channel(1, 6012, 6012, 1);
    Channel(2, 2004, 10020, 0);
    std::vector<float> E;
    for (int i = 0; i <= steps; ++i) E.push_back(20.0f + dE * static_cast<float>(i));
    Grid(E);
    eng.run.nlmres = 1;
  }
  struct Rx {
    float ex, angle;
    int frame = 0;
  };
  // 12C + 12C -> alpha + 20Ne through 0+ levels, s waves only, 21 laboratory energies
  // 20.0 .. 21.0 MeV, a direct level at levelEx and the reactions given.
  void SpinZero(const std::string& levels, int nlev, float levelEx, const std::vector<Rx>& rx) {
    CarbonCarbon(20, 0.05f);
    Direct(2004, 10020, "+", 0, levelEx);
    for (const Rx& r : rx) {
      React(6012, 6012, 2004, 10020, 0, r.ex, r.angle);
      eng.run.reactions[static_cast<std::size_t>(eng.run.nreac)].Frame() = r.frame;
    }
    LevelFile(levels);
    READLEV(eng, nlev, eng.run.emaxAbs);
  }
  // Both reactions of the group at 30 and 140 degrees.
  void SpinZero(const std::string& levels, int nlev, float levelEx = 0.0f) {
    SpinZero(levels, nlev, levelEx, {{levelEx, 30.0f}, {levelEx, 140.0f}});
  }
  // One 0+ level with one entrance and one exit pair of these widths.
  static std::string OneLevel(float Ga = 0.02f, float Gb = 0.03f) {
    return Level(24.0f, 0.1f, 0, 0, 0) + Pair7(0, 0, Ga) + Separator(2004, 10020) + Pair7(0, 0, Gb);
  }
  double Ex(int j) const { return eng.levels.ex[static_cast<std::size_t>(j)]; }
  void Sum() {
    int iprnt = eng.run.iprnt;
    CALCSUM(eng, iprnt);
  }
};

// One level, one entrance and one exit pair, spin 0 everywhere, L = L' = 0: the
// cross-section is 10 / (4 k^2) Ga Gb / ((Ex - Er)^2 + Gamma^2 / 4) at every angle;
// a second pole adds its own term coherently, with the relative phases of the pairs.
TEST_F(LaterSumTest, TwoPolesAgainstTheClosedForm) {
  struct Case {
    const char* what;
    float Ga, Gb;            // W3 in and out
    float Ga2, Gb2;          // W5 in and out
    bool E2, Gamma2;         // the header's second pole set
    float levelEx;           // excitation energy of the final state
    std::vector<int> poles;  // which poles the closed form holds
  };
  const Case cases[] = {
      {"first pole", 0.02f, 0.03f, 0.0f, 0.0f, false, false, 0.0f, {1}},
      {"two poles", 0.02f, 0.03f, 0.01f, 0.015f, true, true, 0.0f, {1, 2}},
      {"E2 = 0", 0.02f, 0.03f, 0.01f, 0.015f, false, true, 0.0f, {1}},
      {"Gamma2 = 0", 0.02f, 0.03f, 0.01f, 0.015f, true, false, 0.0f, {1}},
      {"negative first-pole width", -0.02f, 0.03f, 0.01f, 0.015f, true, true, 0.0f, {2}},
      {"negative second-pole width", 0.02f, 0.03f, 0.01f, -0.015f, true, true, 0.0f, {1}},
      // Q = 4.617 MeV: the exit opens between 20.5 and 20.55 MeV.
      {"exit closed below 20.5 MeV", 0.02f, 0.03f, 0.0f, 0.0f, false, false, 14.87f, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // W4, W6 of the pairs: relative phases 0.3 - (-0.1) and 0.7 - 0.2.
    SpinZero(Level(24.0f, 0.1f, c.E2 ? 25.0f : 0.0f, c.Gamma2 ? 0.05f : 0.0f, 0) +
                 Pair7(0, 0, c.Ga, 0.3f, c.Ga2, 0.7f) + Separator(2004, 10020) +
                 Pair7(0, 0, c.Gb, -0.1f, c.Gb2, 0.2f),
             1, c.levelEx);
    LevelTables& t = eng.levels;
    ASSERT_EQ(t.nlwave, 2);
    // Put the poles on grid energies 10 and 16; the width spans energies 8 to 12.
    t.level[1].Er = static_cast<float>(Ex(10));
    t.level[1].Gamma = static_cast<float>(Ex(12) - Ex(8));
    if (c.E2) t.level[1].E2 = static_cast<float>(Ex(16));
    Sum();
    const double G = t.level[1].Gamma;
    std::vector<Pole> poles;
    for (int p : c.poles) {
      if (p == 1) poles.push_back({std::sqrt(c.Ga * c.Gb), 0.4, t.level[1].Er, G});
      if (p == 2) poles.push_back({std::sqrt(c.Ga2 * c.Gb2), 0.5, t.level[1].E2, 0.05});
    }
    for (int j = 1; j <= 21; ++j) {
      const double E = eng.run.E[static_cast<std::size_t>(j)];
      const bool open = c.levelEx == 0.0f || E > 20.5;
      const double expected = open ? ClosedForm(K2(E, kC12, kC12), Ex(j), poles) : 0.0;
      EXPECT_NEAR(Sigma(1, j), expected, 1e-4 * expected) << j;
      EXPECT_EQ(Sigma(2, j), Sigma(1, j)) << "isotropic, " << j;
    }
    if (c.poles == std::vector<int>{1} && c.levelEx == 0.0f) {
      // Peak at Er (20.45 MeV), half its height a half width away.
      const double peak = 10.0 * c.Ga * c.Gb / (K2(20.45, kC12, kC12) * G * G);
      EXPECT_NEAR(Sigma(1, 10), peak, 1e-4 * peak);
      EXPECT_NEAR(Sigma(1, 12) / Sigma(1, 10), 0.5 * K2(20.45, kC12, kC12) / K2(20.55, kC12, kC12),
                  1e-4);
    }
  }
}

// An s-wave level with spin-1/2 projectile and ejectile: the isotropic value times
// g = (2J + 1) / ((2s1 + 1)(2s2 + 1)), the exit summed over every final projection.
TEST_F(LaterSumTest, SpinWeightOfAnSWaveLevel) {
  struct Case {
    const char* what;
    int target, residual, finalTwoJ;
    float levelEx, E0;
    double mt, g;
  };
  const Case cases[] = {
      {"14C(p,n)14N* 0+, spin-0 nuclei", 6014, 7014, 0, 2.313f, 5.0f, kC14, 1.0},
      {"14C(p,n)14N 1+", 6014, 7014, 2, 0.0f, 5.0f, kC14, 1.0},
      {"14N(p,n)14O on a 1+ target", 7014, 8014, 0, 0.0f, 8.0f, kN14, 1.0 / 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Channel(1, 1001, c.target, 1);
    Channel(2, 1, c.residual, 0);
    std::vector<float> E;
    for (int i = 0; i <= 10; ++i) E.push_back(c.E0 + 0.05f * static_cast<float>(i));
    Grid(E);
    eng.run.nlmres = 1;
    Direct(1, c.residual, "+", c.finalTwoJ, c.levelEx);
    React(1001, c.target, 1, c.residual, c.finalTwoJ, c.levelEx, 25.0f);
    React(1001, c.target, 1, c.residual, c.finalTwoJ, c.levelEx, 155.0f);
    LevelFile(Level(10.0f, 0.1f, 0, 0, 1) + Pair7(0, 1, 0.02f) + Separator(1, c.residual) +
              Pair7(0, 1, 0.05f));
    int nlev = 1;
    READLEV(eng, nlev, eng.run.emaxAbs);
    ASSERT_EQ(eng.levels.level[1].entrancePairs, 1);
    ASSERT_EQ(eng.levels.exitPairs[1][1], 1);
    eng.levels.level[1].Er = static_cast<float>(Ex(5));
    Sum();
    for (int j = 1; j <= 11; ++j) {
      const double e = eng.run.E[static_cast<std::size_t>(j)];
      const double Er = eng.levels.level[1].Er;
      const double expected =
          c.g * ClosedForm(K2(e, kProton, c.mt), Ex(j), {{std::sqrt(0.02 * 0.05), 0, Er, 0.1}});
      EXPECT_NEAR(Sigma(1, j), expected, 1e-4 * expected) << j;
      EXPECT_FLOAT_EQ(static_cast<float>(Sigma(2, j)), static_cast<float>(Sigma(1, j))) << j;
    }
  }
}

// An exit pair's phase W7 of 0 stands for the next level's energy, the last level's
// energy plus 0.5 MeV: with two levels it turns the second level's term against the
// first one's.
TEST_F(LaterSumTest, ExitPhaseFromTheNextLevel) {
  // W7 of the two exit pairs: 0 (implicit), or the values given after reading.
  const auto run = [&](bool given, float w7first, float w7second) {
    SpinZero(Level(24.0f, 0.1f, 0, 0, 0) + Pair7(0, 0, 0.02f) + Level(25.0f, 0.1f, 0, 0, 0) +
                 Pair7(0, 0, 0.02f) + Separator(2004, 10020) + Pair7(0, 0, 0.03f) +
                 Pair7(0, 0, 0.03f),
             2);
    LevelTables& t = eng.levels;
    t.level[1].Er = static_cast<float>(Ex(8));
    t.level[2].Er = static_cast<float>(Ex(14));
    if (given) {
      t.PairValue(1, 1, 1, 7) = w7first;
      t.PairValue(2, 1, 1, 7) = w7second;
    }
    Sum();
    std::vector<double> s;
    for (int j = 1; j <= 21; ++j) s.push_back(Sigma(1, j));
    return s;
  };
  const std::vector<double> implicit = run(false, 0, 0);
  const float Er1 = eng.levels.level[1].Er, Er2 = eng.levels.level[2].Er;
  // Level 1 takes the Er of level 2, level 2 (the last) its own Er + 0.5.
  EXPECT_EQ(run(true, Er2, Er2 + 0.5f), implicit);
  const std::vector<double> other = run(true, Er1, Er2 + 0.5f);
  EXPECT_GT(std::fabs(other[10] - implicit[10]), 1e-3 * implicit[10]) << "the phase counts";
  // Independently: the two terms with the relative phase Er2 - (Er2 + 0.5).
  const double a = std::sqrt(0.02 * 0.03);
  for (int j = 1; j <= 21; ++j) {
    const double E = eng.run.E[static_cast<std::size_t>(j)];
    const double expected =
        ClosedForm(K2(E, kC12, kC12), Ex(j), {{a, Er2, Er1, 0.1}, {a, Er2 + 0.5, Er2, 0.1}});
    EXPECT_NEAR(implicit[static_cast<std::size_t>(j) - 1], expected, 1e-4 * expected) << j;
  }
}

TEST_F(LaterSumTest, LevelFileWithTheSecondPole) {
  // p + 12C -> alpha + 9B: the 3/2- level has one entrance pair (2, 3) and the exit
  // pairs (0, 0) and (4, 4) for a final 3/2- state.
  const auto setup = [&] {
    Reset();
    Channel(1, 1001, 6012, 5);
    Channel(2, 2004, 5009, 0);
    Grid({10.0f, 11.0f, 12.0f});
    eng.run.nlmres = 4;
    Direct(1001, 6012, "+", 0, 0.0f);   // elastic: nothing in the file
    Direct(2004, 5009, "-", 3, 0.0f);   // open
    Direct(2004, 5009, "-", 3, 30.0f);  // above the exit bound: header only
    React(1001, 6012, 2004, 5009, 3, 0.0f, 30.0f);
  };
  const auto atEnd = [&] { return rt.AtEnd(28); };
  setup();
  LevelFile(Level(20.0f, 0.5f, 20.7f, 0.2f, -3, 7) + Pair7(2, 3, 0.1f, 0.2f, 0.05f, 0.3f, 0.4f) +
            Separator(2004, 5009) + Pair7(0, 0, 0.01f, 0.1f, 0.02f, 0.2f, 1.5f) +
            Pair7(4, 4, 0.03f) + Separator(2004, 5009));
  int nlev = 1;
  READLEV(eng, nlev, eng.run.emaxAbs);
  EXPECT_TRUE(atEnd()) << "the closed record's header read, nothing for the elastic one";
  LevelTables& t = eng.levels;
  EXPECT_EQ(t.level[1].Er, 20.0f);
  EXPECT_EQ(t.level[1].Gamma, 0.5f);
  EXPECT_EQ(t.level[1].E2, 20.7f);
  EXPECT_EQ(t.level[1].Gamma2, 0.2f);
  EXPECT_EQ(t.level[1].twoJ, 3);
  EXPECT_EQ(t.level[1].parity, 2);
  EXPECT_EQ(t.level[1].entrancePairs, 1) << "from the spins, not the header's 7";
  for (int v = 1; v <= 7; ++v)
    EXPECT_EQ(t.PairValue(1, 0, 1, v),
              (std::array<float, 7>{2, 3, 0.1f, 0.2f, 0.05f, 0.3f, 0.4f}[v - 1]));
  EXPECT_EQ(t.exitPairs[1][1], 0);
  EXPECT_EQ(t.exitPairs[1][2], 2);
  EXPECT_EQ(t.exitPairs[1][3], 0);
  EXPECT_EQ(t.PairValue(1, 2, 1, 7), 1.5f);
  EXPECT_EQ(t.PairValue(1, 2, 2, 1), 4.0f);
  EXPECT_EQ(t.nlwave, 4);

  // Channel phases of PENFAC: entrance at 1.25 mt^(1/3), exit at 1.5 mt^(1/3) of
  // channel 2, one Coulomb phase more than partial waves.
  const ChannelEntry& c1 = eng.channels.entry[1];
  const ChannelEntry& c2 = eng.channels.entry[2];
  ASSERT_EQ(t.coulomb[2].size(), 5u);
  std::vector<double> sigma(5), phi(4);
  double Ecm, k, eta;
  PENFAC(eng, 11.0, 4, 0, c1.projectileMass, c1.targetMass, 1.25 * c1.targetCubeRoot, 6.0, Ecm, k,
         eta, sigma.data(), phi.data());
  EXPECT_EQ(t.k[2], k);
  for (int L = 0; L < 4; ++L)
    EXPECT_EQ(t.hardSphere[2][static_cast<std::size_t>(L)], phi[static_cast<std::size_t>(L)]);
  EXPECT_EQ(t.coulomb[2][4], sigma[4]);
  const double eout = (QVALUE(1, 0, 6, 6, 2, 2) + t.ecm[2]) / c2.massFraction;
  PENFAC(eng, eout, 4, 0, c2.projectileMass, c2.targetMass, 1.5 * c2.targetCubeRoot, 10.0, Ecm, k,
         eta, sigma.data(), phi.data());
  EXPECT_EQ(t.exit[2].k[2], k);
  EXPECT_EQ(t.exit[2].hardSphere[2][3], phi[3]);

  // Header-only mode: three headers, no other record; the first entrance pair gets
  // Gamma/4 and Gamma/100, the others 1E-5 and 1E-6; exit pairs only 2L and 2j.
  setup();
  Channel(1, 1002, 6012, 5);  // d + 12C: a 1+ level has two pairs
  LevelFile(Level(20.0f, 0.4f, 21.0f, 0.3f, 2) + Level(21.0f, 0.6f, 0, 0, 2) +
            Level(22.0f, 0.8f, 0, 0, 2));
  nlev = -3;
  READLEV(eng, nlev, eng.run.emaxAbs);
  EXPECT_EQ(nlev, 3);
  EXPECT_TRUE(atEnd());
  EXPECT_EQ(t.level[1].E2, 21.0f);
  EXPECT_EQ(t.level[3].Gamma, 0.8f);
  ASSERT_EQ(t.level[3].entrancePairs, 2);
  const float expected[2][7] = {{0, 2, 0.8f / 4, 0, 0.8f / 100, 0, 0},
                                {4, 2, 0.00001f, 0, 0.000001f, 0, 0}};
  for (int n = 1; n <= 2; ++n)
    for (int v = 1; v <= 7; ++v)
      EXPECT_EQ(t.PairValue(3, 0, n, v), expected[n - 1][v - 1]) << n << v;
  ASSERT_GT(t.exitPairs[3][2], 0);
  EXPECT_GT(t.PairValue(3, 2, 1, 2), 0.0f);
  for (int v = 3; v <= 7; ++v) EXPECT_EQ(t.PairValue(3, 2, 1, v), 0.0f);

  // More than 11 pairs of a level in one channel (d on a 9/2+ target) ends the run.
  setup();
  Channel(1, 1002, 6012, 20);
  eng.channels.entry[1].twoJ = 9;
  LevelFile(Level(20.0f, 0.5f, 0, 0, 9));
  nlev = -1;
  try {
    READLEV(eng, nlev, eng.run.emaxAbs);
    FAIL() << "no stop";
  } catch (const engine::EngineStop& e) {
    EXPECT_EQ(e.Lines().back(), "Stop in READLEV because npair > 11");
  }
}

// Reactions are matched with the direct levels within 0.001 MeV (inclusive) for their
// channel quantities and angles, but the sums take a direct level only within 1E-5.
TEST_F(LaterSumTest, TwoTolerancesOfTheLevelEnergy) {
  struct Case {
    float ex;
    bool tables, summed;
  };
  const Case cases[] = {{0.000005f, true, true},
                        {0.0005f, true, false},
                        {0.001f, true, false},
                        {0.0012f, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ex);
    SpinZero(OneLevel(), 1, 0.0f, {{c.ex, 30.0f}});
    eng.levels.level[1].Er = static_cast<float>(Ex(10));
    EXPECT_EQ(eng.levels.cmAngle[1][10] != 0.0, c.tables);
    EXPECT_EQ(eng.levels.exit[1].k[10] > 0.0, c.tables);
    Sum();
    EXPECT_EQ(Sigma(1, 10) > 0.0, c.summed);
    EXPECT_EQ(eng.resonance.resultReaction, c.summed ? 1 : 0);
  }
}

// The reaction's angle is a laboratory angle for frame flag 1: theta_cm =
// theta + arcsin(gamma sin theta) with gamma^2 = (m1 / mt)(Ecm in / Ecm out)(m3 / m4).
TEST_F(LaterSumTest, LaboratoryAnglesOfTheReactions) {
  SpinZero(OneLevel(), 1, 0.0f, {{0.0f, 40.0f, 0}, {0.0f, 40.0f, 1}});
  const ChannelEntry& c2 = eng.channels.entry[2];
  const double Q = QVALUE(6, 6, 6, 6, 2, 2);
  for (int j : {1, 21}) {
    const double ecm = eng.run.E[static_cast<std::size_t>(j)] / 2.0;
    const double gamma = std::sqrt((ecm / (ecm + Q)) * c2.projectileMass / c2.targetMass);
    const double th = 40.0 * M_PI / 180.0;
    EXPECT_NEAR(eng.levels.cmAngle[1][static_cast<std::size_t>(j)], 40.0, 1e-12);
    EXPECT_NEAR(eng.levels.cmAngle[2][static_cast<std::size_t>(j)],
                (th + std::asin(gamma * std::sin(th))) * 180.0 / M_PI, 1e-6);
  }
}

TEST(EnergyBlocks, SizeAndRangesOfTheBlocks) {
  struct Case {
    int nen, nb;
    std::vector<EnergyBlock> blocks;
  };
  const Case cases[] = {
      {1000, 333, {{1, 333}, {334, 666}, {667, 999}, {1000, 1000}}},
      {800, 400, {{1, 400}, {401, 800}, {801, 800}}},
      {805, 400, {{1, 400}, {401, 800}, {801, 805}}},
      {10, 10, {{1, 10}}},
      {400, 400, {{1, 400}}},
      {9, 400, {{1, 9}}},
      {1, 400, {{1, 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlockSize(c.nen, 400), c.nb) << c.nen;
    const std::vector<EnergyBlock> b = EnergyBlocks(c.nen, 400);
    ASSERT_EQ(b.size(), c.blocks.size()) << c.nen;
    for (std::size_t i = 0; i < b.size(); ++i) {
      EXPECT_EQ(b[i].first, c.blocks[i].first) << c.nen << " " << i;
      EXPECT_EQ(b[i].last, c.blocks[i].last) << c.nen << " " << i;
    }
  }
  for (int nen = 10; nen <= 400; ++nen) EXPECT_EQ(BlockSize(nen, 400), nen);
  for (int nen = 401; nen <= 3000; ++nen) {
    const int nb = BlockSize(nen, 400);
    EXPECT_LT(nen % nb, 10) << nen;
    for (int larger = nb + 1; larger <= 400; ++larger) EXPECT_GE(nen % larger, 10) << nen;
  }
  // The first build sums the whole grid at once.
  EXPECT_EQ(EnergyBlocks(805, 0).size(), 1u);
  EXPECT_EQ(EnergyBlocks(805, 0)[0].last, 805);
}

// Blocks change nothing: the sums over 805 energies in blocks of 400, 400 and 5 equal
// those over the whole grid at once, with spins on every side (p + 12C -> alpha + 9B).
TEST_F(LaterSumTest, BlocksGiveTheSumsOfTheWholeGrid) {
  const auto run = [&](int blockSize) {
    Reset();
    eng.profile.resonance.blockSize = blockSize;
    Channel(1, 1001, 6012, 5);
    Channel(2, 2004, 5009, 0);
    std::vector<float> E;
    for (int i = 0; i < 805; ++i) E.push_back(10.0f + 0.0025f * static_cast<float>(i));
    Grid(E);
    eng.run.nlmres = 4;
    Direct(2004, 5009, "-", 3, 0.0f);
    React(1001, 6012, 2004, 5009, 3, 0.0f, 150.0f);
    std::string text;  // levels among the excitation energies 11.2 .. 13.0 MeV
    for (int i = 0; i < 4; ++i)
      text += Level(11.5f + 0.3f * static_cast<float>(i), 0.05f,
                    11.6f + 0.3f * static_cast<float>(i), 0.02f, -3);
    LevelFile(text);
    int nlev = -4;
    READLEV(eng, nlev, eng.run.emaxAbs);
    for (int i = 1; i <= 4; ++i) {  // header-only exit pairs have no width
      eng.levels.PairValue(i, 1, 1, 3) = 0.01f;
      eng.levels.PairValue(i, 1, 2, 3) = 0.02f;
      eng.levels.PairValue(i, 1, 2, 5) = 0.005f;
    }
    Sum();
    return eng.resonance.sigma[1];
  };
  const std::vector<float> whole = run(0);
  const std::vector<float> blocked = run(400);
  int nonzero = 0;
  for (int j = 1; j <= 805; ++j) {
    EXPECT_EQ(blocked[static_cast<std::size_t>(j)], whole[static_cast<std::size_t>(j)]) << j;
    nonzero += whole[static_cast<std::size_t>(j)] > 0.0f;
  }
  EXPECT_EQ(nonzero, 805);
}

// Without levels (NLEV = 0) the sums have no partial wave: only the background of the
// reaction's direct level remains, also with DWBA amplitudes.
TEST_F(LaterSumTest, BackgroundOfTheDirectLevel) {
  struct Case {
    const char* what;
    std::array<float, 6> B;  // B1..B5 at 1..5
    int dwlev;               // sign of the direct-level count
    std::function<float(float E, float theta)> added;
  };
  const Case cases[] = {
      {"B1 2, B2 0.1",
       {0, 2, 0.1f, 0, 0, 0},
       -1,
       [](float E, float) { return 2 * (1 + 0.1f * E); }},
      {"B1 -1", {0, -1, 0, 0, 0, 0}, -1, [](float, float) { return 0.0f; }},
      {"B1 1", {0, 1, 0, 0, 0, 0}, -1, [](float, float) { return 1.0f; }},
      {"B1 1 with DWBA amplitudes", {0, 1, 0, 0, 0, 0}, 1, [](float, float) { return 1.0f; }},
      {"all five", {0, 0.5f, -0.02f, 0.003f, 0.004f, -1e-5f}, -1, [](float E, float th) {
         return 0.5f * (1 - 0.02f * E + 0.003f * E * E) * (1 + 0.004f * th - 1e-5f * th * th);
       }}};
  std::vector<double> dwba(64, 0.7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Channel(1, 6012, 6012, 1);
    Grid({4.0f, 5.0f, 6.0f});
    Select(2004, 10020, "+", 0, 0.0f);
    LevelSelection& s = eng.run.selections[1];
    s.background = c.B;
    s.backgroundFlag = 1;
    eng.run.nsel = c.dwlev;
    eng.profile.strategies.dwbaState = [](ReactionEngine&, int, float) { return 1; };
    eng.profile.strategies.dwbaEnergy = [&dwba](ReactionEngine&, float, int) {
      return dwba.data();
    };
    React(6012, 6012, 2004, 10020, 0, 0.0f, 30.0f);
    React(6012, 6012, 2004, 10020, 0, 0.0f, 150.0f);
    Sum();
    EXPECT_EQ(eng.levels.nlwave, 0);
    for (int k = 1; k <= 2; ++k)
      for (int j = 1; j <= 3; ++j) {
        const float E = eng.run.E[static_cast<std::size_t>(j)];
        const float th = eng.run.reactions[static_cast<std::size_t>(k)].angle;
        EXPECT_FLOAT_EQ(static_cast<float>(Sigma(k, j)), std::max(c.added(E, th), 0.0f)) << k << j;
      }
    if (std::string(c.what) == "B1 2, B2 0.1") {
      EXPECT_EQ(Sigma(1, 2), 3.0);
      EXPECT_EQ(Sigma(2, 2), 3.0);
    }
    if (std::string(c.what) == "B1 1") {
      EXPECT_EQ(Sigma(1, 3), 1.0);
    }
  }
}

// Two reactions with the same projectile, target and level energy but different
// ejectiles form one group: one block computation with the first one's direct level
// (exit channel, ejectile multiplicity, background); a reaction whose ejectile is the
// projectile, at a negative level energy, stays on the list but is skipped.
TEST_F(LaterSumTest, GroupsShareTheFirstReactionsDirectLevel) {
  CarbonCarbon(10, 0.1f);
  Select(2004, 10020, "+", 0, 0.0f);
  eng.run.selections[1].background[1] = 1.0f;
  eng.run.selections[1].backgroundFlag = 1;
  Select(1001, 11023, "+", 0, 0.0f);
  eng.run.selections[2].background[1] = 5.0f;
  eng.run.selections[2].backgroundFlag = 1;
  React(6012, 6012, 2004, 10020, 0, 0.0f, 60.0f);
  React(6012, 6012, 1001, 11023, 0, 0.0f, 60.0f);
  React(6012, 6012, 6012, 6012, 0, -1.0f, 60.0f);
  eng.run.nsel = -2;
  LevelFile(OneLevel() + Separator(1001, 11023) + Pair7(0, 0, 0.04f));
  int nlev = 1;
  READLEV(eng, nlev, eng.run.emaxAbs);
  eng.levels.level[1].Er = static_cast<float>(Ex(6));
  Sum();
  EXPECT_EQ(eng.run.reaction, (std::vector<int>{1, 2, 3}));
  const double peak = 10.0 * 0.02 * 0.03 / (K2(20.5, kC12, kC12) * 0.01) + 1.0;
  EXPECT_NEAR(Sigma(1, 6), peak, 1e-4 * peak);
  for (int j = 1; j <= 11; ++j) {
    EXPECT_EQ(Sigma(2, j), Sigma(1, j)) << j;
    EXPECT_EQ(Sigma(3, j), 0.0) << j;
  }
  // One table per member, the file rewound before each: it holds the second one's.
  ExpectTheFileOfTheSecondReactionOnly();
}

// The angular work array LENMATR = 2 Ne Nt Np nE (group size) NJ against 2253250, and
// the packed amplitude array 2 nE nL Nt Np Ne NJ against 676487 values: both limits
// end the run before a table is written.
TEST_F(LaterSumTest, WorkspaceLimitsStopTheRun) {
  struct Case {
    int nen, twoJ, nlev;
    const char* message;  // nullptr: passes
  };
  const Case cases[] = {
      {125, 9012, 0, nullptr},  // LENMATR = 2 x 125 x 9013 = 2253250
      {6, 187770, 0, "\n\nStop in RESFUNE because LENMATR =   2253252 > LEAMAT=   2253250\n"},
      {400, 420, 1, nullptr},  // 2 x 400 x 2 x 421 = 673600 values
      {400, 422, 1, "Stop in CALCSUM because the amplitude array needs 676800 > 676487 values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.twoJ);
    console.str("");
    CarbonCarbon(c.nen - 1, 0.001f);
    Select(2004, 10020, "+", c.twoJ, 0.0f);
    eng.run.nsel = -1;
    React(6012, 6012, 2004, 10020, c.twoJ, 0.0f, 30.0f);
    if (c.nlev > 0) {
      LevelFile(Level(24.0f, 0.1f, 0, 0, 0) + Pair7(0, 0, 0.02f) + Separator(2004, 10020));
      int nlev = c.nlev;
      READLEV(eng, nlev, eng.run.emaxAbs);
      ASSERT_EQ(eng.levels.nlwave, 2);
    }
    if (c.message == nullptr) {
      EXPECT_NO_THROW(Sum());
      EXPECT_EQ(console.str(), "");
      continue;
    }
    try {
      Sum();
      FAIL() << "no stop";
    } catch (const engine::EngineStop& stop) {
      std::string text = console.str();
      for (const auto& l : stop.Lines()) text += l + "\n";
      EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
    EXPECT_EQ(eng.resonance.resultReaction, 0) << "no table written";
  }
}

// The objective runs the sums when direct levels exist (before the DWBA driver) and
// hands them the output switch, cut to 0 after the first evaluation of a fit.
TEST_F(LaterSumTest, ObjectiveDispatchAndOutputSwitch) {
  int driverRuns = 0;
  const auto setup = [&](int ndwlev, int idwba, int iout, int ifit) {
    Reset();
    wf.Write("result.out", "");
    rt.Open(77, "result.out");
    console.str("");
    Channel(1, 6012, 6012, 1);
    Grid({4.0f, 5.0f});
    if (ndwlev != 0) {
      Select(2004, 10020, "+", 0, 0.0f);
      eng.run.selections[1].background[1] = 1.0f;
      eng.run.selections[1].backgroundFlag = 1;
      eng.run.nsel = ndwlev;
    }
    React(6012, 6012, 2004, 10020, 0, 0.0f, 30.0f);
    eng.run.idwba = idwba;
    eng.run.iprnt = iout;
    eng.run.ifit = ifit;
    eng.run.objectiveCalls = 0;
    eng.profile.strategies.dwbaDriver = [&driverRuns](ReactionEngine&) { ++driverRuns; };
    eng.profile.strategies.dwbaState = [](ReactionEngine&, int, float) { return 1; };
    eng.profile.strategies.dwbaEnergy = [](ReactionEngine&, float, int) { return nullptr; };
  };
  const auto evaluate = [&](double f = -7.0) {
    double x[1] = {0}, fvec[1] = {0}, w[1] = {0};
    FITFUN(eng, 0, 1, 1, x, fvec, w, f);
    return f;
  };
  struct Case {
    const char* what;
    int ndwlev, idwba, iout, ifit;
    int lines, driver;
    double sigma, f;
  };
  const Case cases[] = {
      {"nothing to calculate", 0, 0, 1, 0, 0, 0, 0.0, -7.0},
      {"the DWBA driver", 0, 1, 1, 0, 0, 1, 0.0, -7.0},
      {"direct levels without the DWBA switch", -1, 0, 1, 0, 0, 0, 0.0, -7.0},
      {"direct levels win", -1, 1, 1, 0, 2, 0, 1.0, -7.0},
      {"with the DWBA energies", 1, 1, 1, 0, 2, 0, 1.0, -7.0},
      {"output switch 0", -1, 1, 0, 0, 0, 0, 1.0, -7.0},
      {"fit mode -1", -1, 1, 1, -1, 2, 0, 1.0, 0.0},
      {"fit mode 1, first evaluation", -1, 1, 1, 1, 2, 0, 1.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    driverRuns = 0;
    setup(c.ndwlev, c.idwba, c.iout, c.ifit);
    EXPECT_EQ(evaluate(), c.f);
    EXPECT_EQ(driverRuns, c.driver);
    const double s = eng.resonance.sigma.empty() ? 0.0 : Sigma(1, 2);
    EXPECT_EQ(s, c.sigma);
    EXPECT_EQ(ResultLines().size(), static_cast<std::size_t>(c.lines));
    const std::string hi2 = "     Total Hi2=  0.0000D+00  npoint=   0\n";
    EXPECT_EQ(console.str(), c.ifit < 0 ? hi2 + hi2 : "");
    if (c.ifit < 0) {
      EXPECT_EQ(wf.Read("fort.19"), hi2);
    }
  }
  // A fit's later evaluations write no table.
  setup(-1, 1, 1, 1);
  evaluate();
  EXPECT_EQ(ResultLines().size(), 2u);
  wf.Write("result.out", "");
  rt.Open(77, "result.out");
  evaluate();
  EXPECT_EQ(eng.run.objectiveCalls, 2);
  EXPECT_EQ(Sigma(1, 2), 1.0);
  EXPECT_TRUE(ResultLines().empty());
}

// Parameter-change records: code 4 changes a word of a potential set (read by the
// later potentials), code 85 a background coefficient, 89 a word of a level record;
// other codes are recorded and set nothing. The objective sums an empty deviation list.
TEST_F(LaterSumTest, ParameterCodesOfTheLaterObjective) {
  Reset();
  Channel(1, 6012, 6012, 1);
  Channel(2, 2004, 10020, 0);
  Grid({20.0f, 20.5f});
  eng.run.nlmres = 1;
  Select(2004, 10020, "+", 0, 0.0f);
  eng.run.selections[1].background[1] = 1.0f;
  eng.run.selections[1].backgroundFlag = 1;
  eng.run.nsel = -1;
  React(6012, 6012, 2004, 10020, 0, 0.0f, 30.0f);
  LevelFile(OneLevel());
  int nlev = 1;
  READLEV(eng, nlev, eng.run.emaxAbs);
  const float Er = static_cast<float>(Ex(2));
  eng.run.ifit = 1;
  eng.fit.params[1] = {4, 7, 0, 2};   // rvv of potential set 7
  eng.fit.params[2] = {85, 0, 1, 1};  // B1 of direct level 1
  eng.fit.params[3] = {89, 1, 0, 1};  // Er of level 1
  eng.fit.params[4] = {2, 1, 0, 5};   // recorded only
  double x[4] = {1.17, 2.5, Er, 9.0}, f = -7.0;
  eng.fit.deviations = {3.0f};  // no sums of this build fill it: the objective clears it
  CALCHI2(eng, 4, 1, x, nullptr, f);
  EXPECT_EQ(f, 0.0);
  const ParameterChanges& ch = eng.fit.changes;
  EXPECT_EQ(ch.fitMode, 1);
  EXPECT_EQ(ch.last, 7);
  EXPECT_TRUE(ch.records[7].applied);
  EXPECT_EQ(ch.Value(7, 2), 1.17f);
  EXPECT_EQ(Overrides(ch)[2], 1.17f);
  EXPECT_EQ(eng.fit.nrecorded, 4);
  EXPECT_EQ(eng.fit.recorded[4].code, 2);
  EXPECT_EQ(eng.run.selections[1].background[1], 2.5f);
  EXPECT_EQ(eng.levels.level[1].Er, Er);
  const double peak = 10.0 * 0.02 * 0.03 / (K2(20.5, kC12, kC12) * 0.01) + 2.5;
  EXPECT_NEAR(Sigma(1, 2), peak, 1e-4 * peak);
  EXPECT_NEAR(Sigma(1, 1), 2.5, 0.05) << "far from the level";
  // Without a fit mode nothing is applied and no override is given.
  eng.run.ifit = 0;
  eng.fit.params[1] = {4, 8, 0, 2};
  CALCHI2(eng, 4, 1, x, nullptr, f);
  EXPECT_EQ(eng.fit.changes.last, 7);
  EXPECT_EQ(Overrides(eng.fit.changes)[2], 0.0f);
}

// Four-point Lagrange interpolation: a cubic is reproduced within and beyond the table,
// the window is the first four points below X(1) and the last four above X(n).
TEST(FourPointInterpolation, CubicsWindowsAndShortTables) {
  const auto cubic = [](double x) { return 2.0 - 1.5 * x + 0.75 * x * x - 0.125 * x * x * x; };
  const std::vector<double> X = {0.0, 0.5, 1.5, 2.0, 3.5, 4.0, 5.5};
  std::vector<double> Y;
  for (double x : X) Y.push_back(cubic(x));
  std::vector<float> Xf(X.begin(), X.end()), Yf(Y.begin(), Y.end());
  const int n = static_cast<int>(X.size());
  for (double x : {-1.0, 0.0, 0.25, 1.0, 1.75, 3.0, 3.75, 5.5, 7.0}) {
    EXPECT_NEAR(DTERP4(x, X.data(), Y.data(), n), cubic(x), 1e-12) << x;
    EXPECT_NEAR(TERP4(static_cast<float>(x), Xf.data(), Yf.data(), n), cubic(x), 2e-6) << x;
  }
  for (int i = 0; i < n; ++i)
    EXPECT_NEAR(DTERP4(X[static_cast<std::size_t>(i)], X.data(), Y.data(), n),
                Y[static_cast<std::size_t>(i)], 1e-14);
  // Points off the cubic outside the window change nothing.
  std::vector<double> Z = Y;
  Z[5] += 10.0;
  Z[6] -= 3.0;
  EXPECT_NEAR(DTERP4(-0.5, X.data(), Z.data(), n), cubic(-0.5), 1e-12) << "first four";
  EXPECT_NEAR(DTERP4(1.0, X.data(), Z.data(), n), cubic(1.0), 1e-12);
  Z = Y;
  Z[0] += 10.0;
  Z[1] -= 3.0;
  EXPECT_NEAR(DTERP4(6.0, X.data(), Z.data(), n), cubic(6.0), 1e-12) << "last four";
  EXPECT_NEAR(DTERP4(4.5, X.data(), Z.data(), n), cubic(4.5), 1e-12);
  EXPECT_EQ(DTERP4(1.0, X.data(), Y.data(), 3), 0.0);
  EXPECT_EQ(TERP4(1.0f, Xf.data(), Yf.data(), 3), 0.0f);
}

}  // namespace
