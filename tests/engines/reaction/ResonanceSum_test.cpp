#include "engines/reaction/core/ResonanceSum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "engines/reaction/core/LevelRecords.h"
#include "tests/engines/reaction/ResonanceFixture.h"

namespace {

using namespace reaction;

// Independent constants: u in MeV, hbar c in MeV fm.
constexpr double kU = 931.494, kHbarC = 197.327;

// k^2 in fm^-2 of a c.m. energy for the masses in u.
double K2(double ecm, double m1, double m2) {
  return 2.0 * kU * m1 * m2 / (m1 + m2) * ecm / (kHbarC * kHbarC);
}

// Gauss-Legendre nodes and weights on [-1, 1].
void GaussLegendre(int n, std::vector<double>& x, std::vector<double>& w) {
  x.assign(static_cast<std::size_t>(n), 0.0);
  w.assign(x.size(), 0.0);
  for (int i = 0; i < n; ++i) {
    double z = std::cos(M_PI * (i + 0.75) / (n + 0.5)), dp = 0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1, p1 = z;
      for (int l = 2; l <= n; ++l) {
        const double p2 = ((2 * l - 1) * z * p1 - (l - 1) * p0) / l;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (z * p1 - p0) / (z * z - 1);
      const double dz = p1 / dp;
      z -= dz;
      if (std::fabs(dz) < 1e-15) break;
    }
    x[static_cast<std::size_t>(i)] = z;
    w[static_cast<std::size_t>(i)] = 2.0 / ((1 - z * z) * dp * dp);
  }
}

class ResonanceSumTest : public reaction::test::ResonanceFixture {
 protected:
  ResonanceSumTest() {
    eng.run.idwba = 1;
    eng.profile.strategies.dwbaState = [](ReactionEngine&, int, float) { return 1; };
    eng.profile.strategies.dwbaEnergy = [this](ReactionEngine&, float, int) {
      return zeros.data();
    };
    rt.Open(77, "result.out");
  }
  // 12C + 12C -> alpha + 20Ne through one 0+ level, s waves in and out, on a lab grid of
  // 11 energies; Er is put on energy 6 and the width makes energies 5 and 7 lie at
  // Er -+ Gamma/2.
  void SpinZero(const std::vector<float>& angles, float Ga, float Gb, bool farLevel) {
    Channel(1, 6012, 6012, 3);
    Channel(2, 2004, 10020, 0);
    std::vector<float> E;
    for (int i = 0; i < 11; ++i) E.push_back(20.0f + 0.1f * i);
    Grid(E);
    eng.run.nlmres = 4;
    Select(2004, 10020, "+", 0, 0.0f);
    for (float a : angles) React(6012, 6012, 2004, 10020, 0, 0.0f, a);
    std::string text = Header(24.0f, 0.1f, 0) + Pair(0, 0, Ga);
    if (farLevel) text += Header(74.0f, 0.1f, 0) + Pair(0, 0, Ga);
    text += Separator(2004, 10020) + Pair(0, 0, Gb);
    if (farLevel) text += Pair(0, 0, Gb);
    LevelFile(text);
    int nlev = farLevel ? 2 : 1;
    READLEV(eng, nlev, eng.run.emaxAbs);
    LevelTables& t = eng.levels;
    t.level[1].Er = static_cast<float>(t.ex[6]);
    t.level[1].Gamma = static_cast<float>(t.ex[7] - t.ex[5]);
    if (farLevel) t.level[2].Er = t.level[1].Er + 50.0f;
  }
  std::vector<double> zeros = std::vector<double>(4096, 0.0);
  int iprnt = 0;
};

TEST_F(ResonanceSumTest, IsolatedLevelHasBreitWignerShape) {
  const float Ga = 0.02f, Gb = 0.03f;
  SpinZero({30.0f, 120.0f}, Ga, Gb, false);
  CALCSUM(eng, iprnt);
  const LevelTables& t = eng.levels;
  const double G = t.level[1].Gamma;
  for (int i : {5, 6, 7}) {
    const double k2 = K2(t.ecm[static_cast<std::size_t>(i)], 12.0, 12.0);
    const double peak = 10.0 * Ga * Gb / (k2 * G * G);
    EXPECT_NEAR(Sigma(1, i), i == 6 ? peak : peak / 2, 2e-4 * peak) << i;
    EXPECT_FLOAT_EQ(static_cast<float>(Sigma(2, i)), static_cast<float>(Sigma(1, i)))
        << "isotropic";
  }
  EXPECT_LT(Sigma(1, 1), Sigma(1, 6) / 10);

  // Both reactions form one group: the file holds the last one's excitation function.
  ExpectTheFileOfTheSecondReactionOnly();
}

TEST_F(ResonanceSumTest, WidthsAndDistantLevels) {
  const struct {
    const char* what;
    float Ga;
    bool far;
    double peakFactor;  // of the single level's peak
    double tolerance;
  } cases[] = {
      {"negative entrance width", -0.02f, false, 0.0, 0.0},
      {"second level 50 MeV away", 0.02f, true, 1.0, 1e-3},
  };
  for (const auto& c : cases) {
    eng.run.nreac = eng.run.nsel = 0;
    eng.run.reaction.clear();
    eng.levels = LevelTables();
    SpinZero({30.0f}, c.Ga, 0.03f, c.far);
    CALCSUM(eng, iprnt);
    const double G = eng.levels.level[1].Gamma;
    const double single = 10.0 * 0.02 * 0.03 / (K2(eng.levels.ecm[6], 12.0, 12.0) * G * G);
    if (c.peakFactor == 0.0) {
      for (int i = 1; i <= 11; ++i) EXPECT_EQ(Sigma(1, i), 0.0) << c.what;
    } else {
      EXPECT_LT(std::fabs(Sigma(1, 6) / single - c.peakFactor), c.tolerance) << c.what;
    }
  }
}

// p + 12C -> alpha + 9B through a 3/2- level (entrance pair l = 1, j = 3/2; exit pairs
// l' = 0 and l' = 2 with alpha on 3/2-): the angle-integrated cross-section is
// 10 pi g Ga Gb / (k^2 ((E - Er)^2 + Gamma^2/4)) mb with g = (2J+1)/((2s+1)(2I+1)) = 2,
// whatever the distribution of the exit width over l'.
TEST_F(ResonanceSumTest, SubstateSumIntegratesToTheClosedForm) {
  std::vector<double> x, w;
  GaussLegendre(20, x, w);
  const struct { float G0, G2; } cases[] = {{0.05f, 0.0f}, {0.0f, 0.05f}, {0.03f, 0.02f}};
  for (const auto& c : cases) {
    eng.run.nreac = eng.run.nsel = 0;
    eng.run.reaction.clear();
    eng.levels = LevelTables();
    Channel(1, 1001, 6012, 5);
    Channel(2, 2004, 5009, 0);
    Grid({11.0f, 11.5f, 12.0f});
    eng.run.nlmres = 4;
    Select(2004, 5009, "-", 3, 0.0f);
    for (double xi : x)
      React(1001, 6012, 2004, 5009, 3, 0.0f, static_cast<float>(std::acos(xi) * 180 / M_PI));
    LevelFile(Header(24.0f, 0.4f, -3) + Pair(2, 3, 0.04f, 0.2f) + Separator(2004, 5009) +
              Pair(0, 0, c.G0, 0.1f) + Pair(4, 4, c.G2, -0.3f));
    int nlev = 1;
    READLEV(eng, nlev, eng.run.emaxAbs);
    eng.levels.level[1].Er = static_cast<float>(eng.levels.ex[2] + 0.1);
    CALCSUM(eng, iprnt);
    const LevelTables& t = eng.levels;
    for (int i = 1; i <= 3; ++i) {
      double integral = 0;
      for (std::size_t n = 0; n < x.size(); ++n)
        integral += 2 * M_PI * w[n] * Sigma(static_cast<int>(n) + 1, i);
      const double xr = t.ex[static_cast<std::size_t>(i)] - t.level[1].Er;
      const double h = t.level[1].Gamma / 2.0;
      const double expected =
          10 * M_PI * 2 * 0.04f * (c.G0 + c.G2) /
          (K2(t.ecm[static_cast<std::size_t>(i)], 1.007825, 12.0) * (xr * xr + h * h));
      EXPECT_NEAR(integral, expected, 3e-4 * expected) << c.G0 << " " << c.G2 << " " << i;
    }
    // l' = 0 or l' = 2 alone is isotropic (the rank-2 Racah coefficient
    // W(2 3/2 2 3/2; 3/2 2) vanishes); their interference is not.
    const double ratio = Sigma(1, 2) / Sigma(10, 2);
    if (c.G0 > 0.0f && c.G2 > 0.0f)
      EXPECT_GT(std::fabs(ratio - 1.0), 0.1);
    else
      EXPECT_NEAR(ratio, 1.0, 1e-6);
  }
}

TEST_F(ResonanceSumTest, GroupBeyondTheWorkspaceKeepsTheEarlierLines) {
  SpinZero({30.0f}, 0.02f, 0.03f, false);
  // A second group: another final state whose 2J makes LENMATR = 22 (2JB + 1) too large.
  Select(2004, 10020, "+", 163800, 1.0f);
  eng.levels.exitPairs[1][2] = 0;
  React(6012, 6012, 2004, 10020, 163800, 1.0f, 30.0f);
  CALCSUM(eng, iprnt);
  EXPECT_NE(
      console.str().find("\n\nStop in RESFUNE because LENMATR =   3603622 > LEAMAT=   3603250\n"),
      std::string::npos)
      << console.str();
  EXPECT_EQ(console.str().find("Result file holds"), std::string::npos);
  const auto lines = ResultLines();
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0].substr(0, 11), "    20.0000");
}

TEST_F(ResonanceSumTest, NothingWithoutDwbaOrWithoutItsState) {
  SpinZero({30.0f}, 0.02f, 0.03f, false);
  eng.run.idwba = 0;
  CALCSUM(eng, iprnt);
  EXPECT_TRUE(ResultLines().empty());

  eng.run.idwba = 1;
  eng.profile.strategies.dwbaState = [](ReactionEngine&, int, float) { return 0; };
  try {
    CALCSUM(eng, iprnt);
    FAIL() << "no stop";
  } catch (const engine::EngineStop& e) {
    ASSERT_EQ(e.Lines().size(), 1u);
    EXPECT_EQ(e.Lines()[0], " Stop in CALCSUM before 3300");
  }
}

// Without level records only the direct amplitude is summed, at c.m. angle 0.
TEST_F(ResonanceSumTest, NoLevelRecords) {
  Channel(1, 6012, 6012, 3);
  Grid({20.0f, 21.0f});
  Select(2004, 10020, "+", 0, 0.0f);
  React(6012, 6012, 2004, 10020, 0, 0.0f, 30.0f);
  eng.levels.nlwave = 2;
  zeros[0] = 0.5;
  CALCSUM(eng, iprnt);
  EXPECT_NEAR(Sigma(1, 2), 0.25, 1e-7);
  EXPECT_EQ(ResultLines().size(), 2u);
}

// The direct amplitude adds to the resonance amplitude coherently: with the resonance
// widths 0 a constant s-wave direct amplitude a gives |a|^2 / ((2s+1)(2I+1)) at every
// angle.
TEST_F(ResonanceSumTest, DirectAmplitudeIsCopiedAndSummed) {
  SpinZero({30.0f, 90.0f}, 0.0f, 0.0f, false);
  zeros[0] = 0.3;  // l' = 0, real part
  zeros[1] = -0.4;
  zeros[2] = 5.0;  // l' = 1: sqrt(3) P_1(cos theta), 0 at 90 degrees
  CALCSUM(eng, iprnt);
  EXPECT_NEAR(Sigma(2, 3), 0.09 + 0.16, 1e-6);
  const double c = std::cos(eng.levels.cmAngle[1][3] * M_PI / 180);
  EXPECT_NEAR(Sigma(1, 3), std::pow(0.3 + 5.0 * std::sqrt(3.0) * c, 2) + 0.16, 1e-4);
}

}  // namespace
