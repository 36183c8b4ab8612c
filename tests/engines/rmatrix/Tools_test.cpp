// azure-converter, hydrogen-table-tool and the STAPRE coefficient writer and reader.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "engines/reaction/runtime/Program.h"
#include "engines/rmatrix/AzureConverter.h"
#include "engines/rmatrix/HydrogenTable.h"
#include "engines/rmatrix/Stapre.h"
#include "tests/engines/rmatrix/EngineTestRun.h"
#include "tests/engines/rmatrix/ReferenceSpinHalf.h"

namespace {

using namespace rmatrix;
using reaction::test::WorkingFolder;
using rmatrix::test::Lines;
using ::testing::HasSubstr;

struct ToolRun {
  int status = 0;
  std::string console;
};

// Runs a tool's main inside this process under RunProgram, which turns its outcome into a status
// instead of letting an error end the test. Each call has its own RunTime and console text.
// args[0] is the program name, as on a command line.
template <class Main>
ToolRun RunTool(Main main, const std::vector<std::string>& args) {
  std::ostringstream console;
  engine::RunTime rt(console);
  ToolRun r;
  r.status = engine::RunProgram(rt, [&] { main(rt, args); });
  r.console = console.str();
  return r;
}

std::string Azr(const std::vector<std::array<double, 3>>& rows) {
  std::string s;
  char rec[40];
  for (const auto& r : rows) {
    std::snprintf(rec, sizeof rec, "%8.5f%8.3f%8.3f\r\n", r[0], r[1], r[2]);
    s += rec;
  }
  return s;
}

// Five records in the order KinematicRatio expects: projectile, ejectile, target and residual
// mass, then the Q value. Equal pairs and Q = 0 describe elastic scattering of mass 1 on mass 12.
const char* kElastic = "   1.000\n   1.000\n  12.000\n  12.000\n   0.000\n";

// The ratio is sqrt(m1 m3 / (m2 m4)) divided by sqrt(1 + Q (m1 + m2) / (m2 E)). In elastic
// scattering it reduces to the mass ratio 1/12 and no longer depends on energy.
TEST(AzureConverter, KinematicsOfTheAngle) {
  const std::array<float, 5> elastic{1.0f, 1.0f, 12.0f, 12.0f, 0.0f};
  const double g = KinematicRatio(elastic, 2.0f);
  EXPECT_NEAR(g, 1.0 / 12.0, 1e-7);
  float cm = 0.0f;
  ASSERT_TRUE(CentreOfMassAngle(g, 180.0f, cm));
  EXPECT_NEAR(cm, 180.0f, 1e-3f);
  ASSERT_TRUE(CentreOfMassAngle(g, 90.0f, cm));
  // The angle is theta + arcsin(gamma sin theta), here 90 + 4.78 = 94.78 degrees, whose cosine is
  // -1/12.
  EXPECT_NEAR(cm, std::acos(-1.0 / 12.0) * 180.0 / M_PI, 1e-3);
  ASSERT_TRUE(CentreOfMassAngle(1e-7, 37.0f, cm));
  EXPECT_NEAR(cm, 37.0f, 1e-3f);
  // 2 sin 60 = 1.73 has no arcsine. The function then returns false, so callers must test the
  // result before using cm.
  EXPECT_FALSE(CentreOfMassAngle(2.0, 60.0f, cm));  // gamma sin(theta) > 1
  // A reaction: Q shifts the ratio.
  const std::array<float, 5> reaction{1.0f, 4.0f, 15.0f, 12.0f, 4.0f};
  // sqrt(4 / 180) = 0.149 and sqrt(1 + 2.133) = 1.770, so the ratio is about 0.084.
  EXPECT_NEAR(KinematicRatio(reaction, 2.0f),
              std::sqrt(4.0 / 180.0) / std::sqrt(1.0 + (16.0 / 15.0) * 4.0 / 2.0), 1e-6);
}

TEST(AzureConverter, SplineThroughKnownPoints) {
  // A cubic is reproduced exactly on four or more points (independent of the end rows).
  auto cubic = [](double x) { return 2.0 - 0.5 * x + 0.03 * x * x - 0.0004 * x * x * x; };
  // Four is the smallest count that fixes a cubic. The spacing alternates between 20 and 14
  // degrees, so an error that cancels on an even grid would show.
  for (int n : {4, 5, 9}) {
    std::vector<double> x, y, b(static_cast<std::size_t>(n)), c(b), d(b);
    for (int i = 0; i < n; ++i) {
      x.push_back(10.0 + 17.0 * i + (i % 2) * 3.0);
      y.push_back(cubic(x.back()));
    }
    SPLCOF(x.data(), y.data(), b.data(), c.data(), d.data(), n);
    for (double u = x.front(); u <= x.back(); u += 1.7)
      EXPECT_NEAR(SPLVAL(u, x.data(), y.data(), b.data(), c.data(), d.data(), n), cubic(u), 1e-9)
          << n << " " << u;
  }
  // Two angles fall back to a straight line: a quarter of the way from 20 to 60 gives 4 - 0.25 * 2
  // = 3.5.
  AzureGroup two{1.0f, {20.0, 60.0}, {4.0, 2.0}};
  EXPECT_NEAR(ANGINT(two, 30.0f), 3.5f, 1e-6f);
  AzureGroup three{1.0f, {20.0, 60.0, 100.0}, {4.0, 2.0, 3.0}};
  EXPECT_NEAR(ANGINT(three, 60.0f), 2.0f, 1e-6f);
  // Three points do not fix the shape between the angles, so only a finite value is required here.
  // At the tabulated 60 degrees the exact value is.
  EXPECT_TRUE(std::isfinite(ANGINT(three, 45.0f)));
  AzureGroup many{1.0f, {20.0, 40.0, 60.0, 80.0, 100.0}, {4.0, 3.0, 2.5, 2.0, 1.0}};
  EXPECT_FLOAT_EQ(ANGINT(many, 80.0f), 2.0f);  // a tabulated angle
  // Outside the tabulated range the nearest end value is returned, 4 below 20 degrees and 1 above
  // 100.
  EXPECT_FLOAT_EQ(ANGINT(many, 5.0f), 4.0f);   // no extrapolation
  EXPECT_FLOAT_EQ(ANGINT(many, 170.0f), 1.0f);
}

TEST(AzureConverter, GroupsByEnergyAndInterpolatesEachOverItsOwnAngles) {
  WorkingFolder dir;
  dir.Write("az      .dat", kElastic);
  dir.Write("az      .pnt", "   2.000\r\n   2.500\r\n   3.000\r\n");
  // 2.00000 and 2.00005 form one group of three angles; 2.5 holds two, 3.0 four.
  dir.Write("az      .azr", Azr({{2.0, 90, 10},
                                 {2.00005, 100, 20},
                                 {2.0, 120, 30},
                                 {2.5, 90, 5},
                                 {2.5, 120, 8},
                                 {3.0, 60, 1},
                                 {3.0, 100, 2},
                                 {3.0, 140, 3},
                                 {3.0, 175, 4}}));
  // The angle is given in the laboratory, but the groups are interpolated at the centre-of-mass
  // angle.
  const ToolRun r = RunTool(AZRCONV, {"azure-converter", "az", "180", "out.txt"});
  ASSERT_EQ(r.status, 0) << r.console;
  const auto lines = Lines(dir.Read("out.txt"));
  ASSERT_EQ(lines.size(), 3u);
  // At lab 180 degrees the c.m. angle is 180: the last angle of each group.
  EXPECT_EQ(lines[0], "     2.000    30.000");
  EXPECT_EQ(lines[1], "     2.500     8.000");
  EXPECT_EQ(lines[2], "     3.000     4.000");
  EXPECT_THAT(r.console, ::testing::Not(HasSubstr("Warning")));

  // 0.0002 apart starts a new group: four groups for three energies, the second group's
  // energy 2.0002 differs from 2.5 and is warned about.
  dir.Write("az      .azr", Azr({{2.0, 90, 10}, {2.0002, 100, 20}, {2.5, 120, 8}, {3.0, 175, 4}}));
  const ToolRun w = RunTool(AZRCONV, {"azure-converter", "az", "180", "out.txt"});
  ASSERT_EQ(w.status, 0) << w.console;
  EXPECT_THAT(w.console,
              HasSubstr("Warning: energy group 2 has E=2.0002 for the point energy E=2.5"));
  // The second point still gets the second group's only value, 20, and is written under its own
  // energy 2.5. The mismatch gives a warning and not an error, and a surplus group is accepted,
  // whereas too few groups stop the run.
  EXPECT_EQ(Lines(dir.Read("out.txt"))[1], "     2.500    20.000");
}

TEST(AzureConverter, SingleGroupAndEmptyPointFile) {
  WorkingFolder dir;
  dir.Write("az      .dat", kElastic);
  dir.Write("az      .pnt", "   2.000\n");
  dir.Write("az      .azr", Azr({{2.0, 30, 1}, {2.0, 60, 2}, {2.0, 90, 3}, {2.0, 150, 5}}));
  ASSERT_EQ(RunTool(AZRCONV, {"a", "az", "150", "out.txt"}).status, 0);
  EXPECT_EQ(Lines(dir.Read("out.txt")).size(), 1u);
  // An empty point file is valid input: the run succeeds and replaces the earlier one-line output
  // with an empty file. A missing point file is an error instead.
  dir.Write("az      .pnt", "");
  const ToolRun r = RunTool(AZRCONV, {"a", "az", "150", "out.txt"});
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(dir.Read("out.txt"), "");
}

// Each case spoils one input and leaves the others valid, so the message can come from that input
// alone. The earlier output must survive, which means that nothing is written before the inputs
// have been checked.
TEST(AzureConverter, InputErrorsStopBeforeAnyLine) {
  struct Case {
    std::string dat, pnt, azr, angle, message;
  };
  const std::string azr = Azr({{2.0, 30, 1}, {2.0, 90, 3}, {2.0, 150, 5}});
  std::string unsorted = Azr({{2.0, 30, 1}, {2.0, 90, 3}, {2.0, 60, 5}});
  std::string wide;
  // 201 angles from 0 to 100 in half-degree steps, one more than a group can hold. They ascend, so
  // the order check cannot fire instead.
  for (int i = 0; i < 201; ++i) wide += Azr({{2.0, 0.5 * i, 1}});
  // The first deck lacks the fifth record, the Q value. The masses 1, 1, 0.5, 0.5 give a ratio of
  // 2, and 2 sin 60 is above 1, so 60 degrees has no centre-of-mass angle.
  const Case cases[] = {
      {"   1.000\n   1.000\n  12.000\n  12.000\n", "   2.000\n", azr, "150", "az      .dat"},
      {kElastic, "   2.000\n", "garbage record\n", "150", "az      .azr: no readable first record"},
      {kElastic, "   2.000\n   3.000\n", azr, "150",
       "az      .azr: 1 energy groups for 2 point energies"},
      {kElastic, "   2.000\n", unsorted, "150",
       "az      .azr: angles of energy group 1 (E=2) do not ascend"},
      {kElastic, "   2.000\n", wide, "150",
       "az      .azr: energy group 1 holds more than 200 angles"},
      {"   1.000\n   1.000\n   0.500\n   0.500\n   0.000\n", "   2.000\n", azr, "60",
       "no centre-of-mass angle at 60 degrees for E=2"},
      {kElastic, "   2.000\n", azr, "abc", "Input error in the command-line angle"},
      {kElastic, "   2.000\n", azr, "1e30",
       "Input error in the command line, argument 2 (angle): 1e+30 degrees is not 0 to 180"},
      {kElastic, "   2.000\n", azr, "-5",
       "Input error in the command line, argument 2 (angle): -5 degrees is not 0 to 180"},
  };
  for (const Case& c : cases) {
    WorkingFolder dir;
    dir.Write("az      .dat", c.dat);
    dir.Write("az      .pnt", c.pnt);
    dir.Write("az      .azr", c.azr);
    dir.Write("out.txt", "previous\n");
    const ToolRun r = RunTool(AZRCONV, {"a", "az", c.angle, "out.txt"});
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_THAT(r.console, HasSubstr(c.message));
    EXPECT_EQ(dir.Read("out.txt"), "previous\n") << c.message;
  }
  WorkingFolder dir;
  dir.Write("az      .dat", kElastic);
  dir.Write("az      .azr", azr);
  const ToolRun r = RunTool(AZRCONV, {"a", "az", "150", "out.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.console, HasSubstr("az      .pnt: file not found"));
  // The failed open must not leave an empty file behind, because the next run would take it as a
  // valid empty list.
  EXPECT_FALSE(dir.Exists("az      .pnt"));
}

// The result is in radians. A negative angle means the recoil is detected at its absolute value,
// and the centre-of-mass angle is 180 - 2 * 30 = 120 degrees. Zero and positive angles follow
// theta + arcsin(m1 / m2 sin theta).
TEST(HydrogenTable, CentreOfMassAngles) {
  float cm = 0.0f;
  ASSERT_TRUE(HydrogenCmAngle(-30.0f, false, cm));
  EXPECT_NEAR(cm, 120.0f * 0.017453292f, 1e-5f);
  ASSERT_TRUE(HydrogenCmAngle(180.0f, false, cm));
  EXPECT_NEAR(cm, 3.1415925f, 1e-5f);
  ASSERT_TRUE(HydrogenCmAngle(90.0f, false, cm));
  EXPECT_NEAR(cm, 0.5f * 3.1415925f + std::asin(1.007825f / 4.0026f), 1e-5f);
  // Helium-4 on hydrogen: forward angles up to arcsin(m_p / m_alpha) = 14.58 degrees.
  ASSERT_TRUE(HydrogenCmAngle(10.0f, true, cm));
  // 3.97 sin 10 = 0.690, so the angle is 10 + 43.6 = 53.6 degrees. A heavier projectile has two
  // centre-of-mass angles for one forward angle, and this is the smaller one. At 20 degrees the
  // product is 1.36 and no solution exists.
  EXPECT_NEAR(cm, 10.0f * 0.017453292f + std::asin(4.0026f / 1.007825f * std::sin(0.17453292f)),
              1e-5f);
  EXPECT_FALSE(HydrogenCmAngle(20.0f, true, cm));
  ASSERT_TRUE(HydrogenCmAngle(-30.0f, true, cm));  // the recoil rule holds for any masses
  EXPECT_NEAR(cm, 120.0f * 0.017453292f, 1e-5f);
}

TEST(HydrogenTable, CrossSectionAgainstTheSpinHalfAmplitudes) {
  for (float ecm : {0.8f, 1.6f, 2.4f, 3.2f})
    for (float angle : {40.0f, 120.0f, 165.0f}) {
      const HydrogenPhases p = HydrogenPhaseShifts(ecm);
      const HydrogenSigma s = HydrogenCrossSection(p, angle * 0.017453292f);
      rmatrix::test::SpinHalfCase ref;
      ref.mt = 4.0026;
      ref.zt = 2.0;
      ref.radius = 2.5;
      ref.angle = angle;
      ref.npw = 4;
      // The phases are taken at a centre-of-mass energy but the reference expects the laboratory
      // one: 0.8 becomes 0.8 * 5.010425 / 4.0026 = 1.001.
      const double elab = ecm * (4.0026 + 1.007825) / 4.0026;
      auto U = [&](const rmatrix::test::SpinHalfChannel& ch, int l, int j2) {
        // The second index of delta is 1 for j = l + 1/2 and 0 for j = l - 1/2. The phases already
        // contain all the nuclear scattering, so only the Coulomb phase is added and F and G are
        // not used.
        const double d = p.delta[static_cast<std::size_t>(l)][j2 > 0 ? 1 : 0];
        return std::exp(std::complex<double>(0.0, 2.0) * (ch.sigma[l] + d));
      };
      const double expected = rmatrix::test::SpinHalfSigma(ref, elab, U);
      EXPECT_NEAR(s.cm, expected, 1e-5 * expected) << ecm << " " << angle;
      // Without nuclear phases only Rutherford scattering remains.
      HydrogenPhases none = p;
      for (auto& d : none.delta) d = {0.0f, 0.0f};
      const HydrogenSigma r = HydrogenCrossSection(none, angle * 0.017453292f);
      EXPECT_NEAR(r.cm / r.rutherford, 1.0f, 1e-5f);
    }
  // The p3/2 resonance near 1.7 MeV c.m. raises the phase shift through 90 degrees.
  auto modPi = [](float d) { return std::fmod(d + 2.0f * 3.1415927f, 3.1415927f); };
  EXPECT_LT(modPi(HydrogenPhaseShifts(0.5f).delta[1][1]), 1.5707963f);
  EXPECT_GT(modPi(HydrogenPhaseShifts(3.0f).delta[1][1]), 1.5707963f);
}

// Splits each output line after column 11, which holds the energy and its comma. A shorter line or
// one without a number throws and fails the test.
std::vector<std::pair<std::string, double>> Rows(const std::string& text) {
  std::vector<std::pair<std::string, double>> rows;
  for (const std::string& l : Lines(text))
    rows.push_back({l.substr(0, 11), std::stod(l.substr(11))});
  return rows;
}

// Quantity 1 is the centre-of-mass cross-section and quantity 3 the laboratory one. For the recoil
// at 30 degrees they differ by the solid-angle factor 4 cos 30 = 3.46.
TEST(HydrogenTable, QuantitiesAndPointFiles) {
  WorkingFolder dir;
  dir.Write("hp      .pnt", "       1.500\n      -2.000\n       2.000\nend\n       3.000\n");
  ASSERT_EQ(RunTool(HTABMAIN, {"h", "hp", "-30", "q1.txt", "1"}).status, 0);
  ASSERT_EQ(RunTool(HTABMAIN, {"h", "hp", "-30", "q3.txt", "3"}).status, 0);
  const auto q1 = Rows(dir.Read("q1.txt")), q3 = Rows(dir.Read("q3.txt"));
  ASSERT_EQ(q1.size(), 3u);  // the unreadable record ends the list
  EXPECT_EQ(q1[1].first, "     2.000,");
  EXPECT_EQ(q1[1].second, q1[2].second);  // -2.0 is computed at 2.0
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(q3[i].second, 4.0 * std::cos(30.0 * M_PI / 180.0) * q1[i].second, 2e-3);
  // Helium-4 on hydrogen: m1/m2 of the energies, written unchanged.
  dir.Write("H-1xxxxx.pnt", "       4.000\n");
  dir.Write("hq      .pnt", "       0.000\n");
  ASSERT_EQ(RunTool(HTABMAIN, {"h", "H-1xxxxx", "-30", "he.txt", "1"}).status, 0);
  char scaled[32];
  // Equal centre-of-mass energies need a proton energy of 4 * 1.007825 / 4.0026 = 1.007. The file
  // keeps three decimals, and the tolerance of the comparison allows for that rounding.
  std::snprintf(scaled, sizeof scaled, "%12.3f\n", 4.0 * 1.007825 / 4.0026);
  dir.Write("hq      .pnt", scaled);
  ASSERT_EQ(RunTool(HTABMAIN, {"h", "hq", "-30", "p.txt", "1"}).status, 0);
  const auto he = Rows(dir.Read("he.txt")), p = Rows(dir.Read("p.txt"));
  EXPECT_EQ(he[0].first, "     4.000,");
  EXPECT_NEAR(he[0].second, p[0].second, 2e-3 * p[0].second + 2e-3);
  // Quantity 0 approaches 1 far below the barrier; quantity 2 from quantity 1.
  dir.Write("low     .pnt", "       0.050\n");
  ASSERT_EQ(RunTool(HTABMAIN, {"h", "low", "150", "r.txt", "0"}).status, 0);
  EXPECT_NEAR(Rows(dir.Read("r.txt"))[0].second, 1.0, 2e-3);
}

// The angle limits depend on the beam: 30 degrees is valid for protons but too large for helium,
// whose limit is arcsin(1.007825 / 4.0026) = 14.584 degrees. A list of 1001 energies is one above
// the maximum. Each refusal leaves the earlier output unchanged.
TEST(HydrogenTable, RejectedArguments) {
  WorkingFolder dir;
  dir.Write("hp      .pnt", "       1.500\n");
  std::string many;
  for (int i = 0; i < 1001; ++i) many += "       1.500\n";
  dir.Write("big     .pnt", many);
  dir.Write("H-1xxxxx.pnt", "       4.000\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"h", "hp", "0", "out.txt", "1"}, "angle 0 is not allowed"},
      {{"h", "hp", "1e30", "out.txt", "1"},
       "Input error in the command line, argument 2 (angle): 1e+30 degrees is not -180 to 180"},
      {{"h", "hp", "30", "out.txt", "4"}, "output quantity 4 is not 0 to 3"},
      {{"h", "hp", "30", "out.txt", "x"}, "Input error in the command-line quantity"},
      {{"h", "big", "30", "out.txt", "1"}, "big     .pnt: more than 1000 energies"},
      {{"h", "none", "30", "out.txt", "1"}, "none    .pnt: file not found"},
      {{"h", "H-1xxxxx", "30", "out.txt", "1"},
       "angle 30 degrees lies beyond the largest laboratory angle 14.584 degrees"},
  };
  for (const Case& c : cases) {
    dir.Write("out.txt", "previous\n");
    const ToolRun r = RunTool(HTABMAIN, c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_THAT(r.console, HasSubstr(c.message));
    EXPECT_EQ(dir.Read("out.txt"), "previous\n");
  }
  EXPECT_FALSE(dir.Exists("none    .pnt"));
}

// Builds a coefficient table by hand, indexed from 1 in energy and wave. Energy e has the value e.
// Wave 1 is constant, wave 2 grows with energy, and wave 3 is 1e-6 at the last two energies and
// 1e-8 below them.
std::unique_ptr<OmStore> Coefficients(int ne, float mp, float zp, float mt, float zt) {
  auto s = std::make_unique<OmStore>();
  s->mp = mp, s->zp = zp, s->mt = mt, s->zt = zt;
  for (int e = 1; e <= ne; ++e) {
    s->elab[static_cast<std::size_t>(e)] = static_cast<float>(e);
    s->T[static_cast<std::size_t>(e)][1] = 0.5f;
    s->T[static_cast<std::size_t>(e)][2] = 0.1f * static_cast<float>(e);
    // Wave 3 reaches the threshold only at the last two energies.
    s->T[static_cast<std::size_t>(e)][3] = e >= ne - 1 ? 1e-6f : 1e-8f;
  }
  return s;
}

TEST(Stapre, RefusalWithFewerThanFourEnergies) {
  WorkingFolder dir;
  std::ostringstream console;
  engine::RunTime rt(console);
  STAPOUT(rt, 11, *Coefficients(3, 4.002603f, 2, 58, 28), 3);
  // Commit comes before the console text and the folder are inspected. Unit 11 was never opened,
  // so any output would have gone to the default name fort.11, which must not exist after a
  // refusal.
  rt.Commit();
  EXPECT_THAT(console.str(),
              HasSubstr("TRANSMISSION COEFFICENTS ARE ONLY AVAILABLE AT   3 ENERGIES."));
  EXPECT_THAT(console.str(), HasSubstr(" STAPRE REQUIRES A MINIMUM OF 4 ENERGIES."));
  EXPECT_FALSE(dir.Exists("fort.11"));
}

TEST(Stapre, LayoutOfTheCoefficientFile) {
  WorkingFolder dir;
  std::ostringstream console;
  engine::RunTime rt(console);
  rt.Open(11, "stapre.inp");
  STAPOUT(rt, 11, *Coefficients(10, 4.002603f, 2, 58, 28), 10);
  rt.Commit();
  const auto lines = Lines(dir.Read("stapre.inp"));
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[0],
            "1TRANSM. COEF. FOR STAPRE PRGR. PROJECTILE  A=  4.   Z=  2.          TARGET A=  58.   "
            "Z=  28.");
  EXPECT_EQ(lines[3], " 3");  // three partial waves
  EXPECT_EQ(lines[4], "10");  // wave 1 at every energy
  EXPECT_EQ(lines[5], " 1.0 0.5000000E+00 2.0 0.5000000E+00 3.0 0.5000000E+00 4.0 0.5000000E+00");
  EXPECT_EQ(lines[8], "10");
  const std::size_t third = 12;
  ASSERT_GT(lines.size(), third + 1);
  // Wave 3 is above the threshold at energies 9 and 10 only, but a wave needs at least four
  // energies, so 7 and 8 are written with their 1e-8 values.
  EXPECT_EQ(lines[third], " 4");  // wave 3: its last four energies
  // The columns are fixed at 4 for the energy and 14 for the coefficient, with no separator. 10.0
  // fills its field and touches the number before it, so a reader has to go by columns and not by
  // blanks.
  EXPECT_EQ(lines[third + 1],
            " 7.0 0.1000000E-07 8.0 0.1000000E-07 9.0 0.1000000E-0510.0 0.1000000E-05");
}

// The arguments after the store are the energy index, the number of spin states and the mode. A is
// indexed by spin state and then by partial wave, both from 1.
TEST(Stapre, ReadsATabulatedCoefficientTable) {
  WorkingFolder dir;
  dir.Write("table.tab", rmatrix::test::FixtureText("coefficients.tab"));
  std::ostringstream console;
  engine::RunTime rt(console);
  rt.Open(12, "table.tab", engine::FileStatus::Old);
  auto s = std::make_unique<OmStore>();
  READTB(rt, 12, *s, 1, 1, 0);
  EXPECT_EQ(s->A[1][1], 0.0f);  // mode 0 reads nothing
  READTB(rt, 12, *s, 1, 1, 1);
  EXPECT_FLOAT_EQ(s->A[1][1], 1.0f);
  EXPECT_FLOAT_EQ(s->A[1][7], 0.1f);
  EXPECT_FLOAT_EQ(s->A[1][20], 1.22070e-5f);
  // Two spin states: three partial waves per record, seven records per energy.
  std::string two;
  // The first 73 characters are one record with its line end. Repeating it seven times gives 21
  // waves of room for the 20 that are read.
  for (int r = 0; r < 7; ++r) two += rmatrix::test::FixtureText("coefficients.tab").substr(0, 73);
  dir.Write("two.tab", two);
  rt.Open(13, "two.tab", engine::FileStatus::Old);
  auto t = std::make_unique<OmStore>();
  READTB(rt, 13, *t, 1, 2, 1);
  EXPECT_FLOAT_EQ(t->A[1][1], 1.0f);
  // Spin states alternate within a record: both states of wave 1, then both of wave 2, then both
  // of wave 3. Wave 4 begins the next record and repeats the 0.95 of wave 1. Wave 20 is the second
  // wave of the seventh record, so it repeats wave 2.
  EXPECT_FLOAT_EQ(t->A[2][1], 0.95f);
  EXPECT_FLOAT_EQ(t->A[1][2], 0.8f);
  EXPECT_FLOAT_EQ(t->A[2][3], 0.2f);
  EXPECT_FLOAT_EQ(t->A[2][4], 0.95f);
  EXPECT_FLOAT_EQ(t->A[2][20], 0.6f);
}

}  // namespace
