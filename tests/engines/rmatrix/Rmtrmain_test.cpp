/*
 * Runs the whole engine in temporary working folders and checks its console text, exit status and
 * result file. Most tests fill a Parameters struct, write it as the .dat file beside a .ebl table
 * (and .omp or .pnt where needed), and call RunEngine with the command line, so the input files
 * must exist before the run. The result lines are then cut into two 12-character columns, energy
 * and cross-section, and compared with the double-precision reference or with neighbouring values.
 * Two tests skip the files and call the name and grid rules directly. File names carry a base
 * padded to eight characters, so "pts" becomes "pts     .dat".
 */
#include "engines/rmatrix/Rmtrmain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engines/reaction/runtime/Program.h"
#include "tests/engines/reaction/EngineTestSupport.h"
#include "tests/engines/rmatrix/ReferenceCrossSection.h"

namespace {

using namespace rmatrix;
using reaction::test::WorkingFolder;

// The format must consume exactly one double; text beyond 63 characters would be cut off.
std::string Fixed(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// Parameter file: the eleven parameters and the level table.
struct Parameters {
  // These defaults are a complete valid input, so a test sets only what it is about. With no
  // levels and flag 0 they give four energies: 2.0, 2.25, 2.5 and 2.75 MeV.
  int flag = 0, npw = 3;
  float angle = 45.0f, emin = 2.0f, emax = 3.0f, estep = 0.25f, spin = 0.0f, mt = 12.0f, zt = 6.0f,
        r0 = 1.4f;
  // Seven values per level, in the order they are written. The third carries J with the parity as
  // its sign, the fourth the width, the sixth the split fraction and the last the energy in MeV.
  std::vector<std::array<float, 7>> levels;
  std::string Text() const {
    // Flag, level count and partial-wave count are records 1 to 3. The count comes from the
    // vector, so the file cannot disagree with the levels that follow.
    std::string s = Fixed("%3.0f\n", flag) + Fixed("%3.0f\n", static_cast<double>(levels.size())) +
                    Fixed("%3.0f\n", npw);
    // The order of this list fixes the record numbers quoted in the error messages: angle is
    // record 4, emin 5, emax 6, estep 7, spin 8, mt 9, zt 10 and r0 11.
    for (float v : {angle, emin, emax, estep, spin, mt, zt, r0}) s += Fixed("%12.3f\n", v);
    for (const auto& lv : levels)
      for (float v : lv) s += Fixed("%15.8f\n", v);
    return s;
  }
};

// Builds a heading line and a 12 by 12 table holding the same energy everywhere. The fields touch
// without separators, so e must print in six characters: 3.0 gives " 3.000", while 100.0 would
// give seven and shift every later column.
std::string Boundaries(float e) {
  std::string s = "boundary energies\r\n";
  for (int r = 0; r < 12; ++r) {
    // The label is always six characters, "row0  " for the first nine rows and "row1  " for the
    // last three. The test that damages a single field counts on this width.
    s += "row" + std::to_string(r + 1 < 10 ? 0 : 1) + "  ";
    for (int c = 0; c < 12; ++c) s += Fixed("%6.3f", e);
    s += "\r\n";
  }
  return s;
}

// Status is 0 after a normal end and 1 after an input error; the console holds everything the run
// printed.
struct EngineRun {
  int status = 0;
  std::string console;
};

// The first argument stands for the program name, followed by base name, angle and result file.
// The stream is declared before the run-time object that refers to it, so it outlives it.
EngineRun RunEngine(const std::vector<std::string>& args) {
  std::ostringstream console;
  engine::RunTime rt(console);
  const EngineConfig config = RmatrixAlphaEngineConfig();
  EngineRun r;
  r.status = engine::RunProgram(rt, [&] { RMTRMAIN(rt, config, args); });
  r.console = console.str();
  return r;
}

// A final newline adds no empty entry, so the size equals the number of records written.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Eight characters plus the extension make twelve. Shorter names keep their padding blanks inside
// the file name and longer ones are cut to eight, so the tests below must spell the blanks out
// when writing files.
TEST(Rmtrmain, FileNamesKeepTheBlanksOfTheBaseField) {
  const InputFiles files;
  const InputNames full = MakeInputNames(ArgumentField("c12alpha", 8), files);
  EXPECT_EQ(full.parameters, "c12alpha.dat");
  EXPECT_EQ(full.parameters.size(), 12u);
  const InputNames shorter = MakeInputNames(ArgumentField("c12", 8), files);
  EXPECT_EQ(shorter.parameters, "c12     .dat");
  EXPECT_EQ(shorter.points, "c12     .pnt");
  EXPECT_EQ(shorter.optical, "c12     .omp");
  EXPECT_EQ(shorter.boundaries, "c12     .ebl");
  EXPECT_EQ(ArgumentField("c12alphabeta", 8), "c12alpha");
}

// The point array counts from 1: element 0 is a filler that appears in no expected list, and the 5
// passed below is the number of points after it. The values are multiples of a quarter, exact in
// binary, so the floats can be compared with ==.
TEST(Rmtrmain, EnergyGridRules) {
  const GridRule rule;
  const float points[] = {0, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f};
  struct Case {
    float emin, emax, estep;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 0.0f, {1.0f, 1.5f, 2.0f, 2.5f, 3.0f}},    // all points in file order
      {1.7f, 5.0f, 0.0f, {2.0f, 2.5f, 3.0f}},                // the first two skipped
      {1.2f, 2.6f, 0.0f, {1.5f, 2.0f, 2.5f}},                // points above Emax dropped
      {0.005f, 2.6f, 0.0f, {1.0f, 1.5f, 2.0f, 2.5f, 3.0f}},  // no trimming up to 0.01
      {1.0f, 2.0f, 0.25f, {1.0f, 1.25f, 1.5f, 1.75f}},       // even grid without Emax
      {1.0f, 2.0f, 0.00001f, {1.0f, 1.5f, 2.0f}},            // a step of 1e-5 is no step
      {2.0f, 1.0f, 0.25f, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EnergyGrid(points, 5, c.emin, c.emax, c.estep, rule), c.expected)
        << c.emin << " " << c.emax << " " << c.estep;
}

// The third record, 0.000, ends the list, so 3.0 MeV is absent although it is a valid energy. The
// 0.000 in the second column of the 2.5 MeV record does not end it. Emin 0 switches off trimming
// by the energy limits.
TEST(Rmtrmain, PointListEndsAtTheFirstNonPositiveEnergy) {
  WorkingFolder dir;
  Parameters p;
  p.estep = 0.0f;
  p.emin = 0.0f;
  dir.Write("pts     .dat", p.Text());
  dir.Write("pts     .ebl", Boundaries(3.0f));
  dir.Write("pts     .pnt",
            "       2.000       1.000\n       2.500       0.000\n       0.000\n"
            "       3.000       1.000\n");
  const EngineRun r = RunEngine({"prog", "pts", "150", "out.txt"});
  ASSERT_EQ(r.status, 0) << r.console;
  const auto lines = Lines(dir.Read("out.txt"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 12), "      2.0000");
  EXPECT_EQ(lines[1].substr(0, 12), "      2.5000");
}

// Two 12-character fields with four decimals each. The other tests cut lines at column 12 and
// derive their absolute tolerances from this layout.
TEST(Rmtrmain, ResultLineLayout) {
  WorkingFolder dir;
  engine::RunTime rt;
  rt.Open(1, "line.txt");
  rt.Write(1, RmatrixAlphaEngineConfig().resultFormat, {3.0f, 1000.0f * 0.123456f});
  rt.Commit();
  EXPECT_EQ(dir.Read("line.txt"), "      3.0000    123.4560\n");
}

// alpha + 12C with a 1- and a 2+ level: the result file against the reference.
TEST(Rmtrmain, EndToEndAgainstTheReference) {
  WorkingFolder dir;
  Parameters p;
  p.angle = 10.0f;  // replaced by the command line
  p.npw = 3;
  p.emin = 3.8f;
  p.emax = 5.5f;
  // Emax itself is not part of an even grid: (5.5 - 3.8) / 0.1 gives 17 energies, from 3.8 to 5.4
  // MeV.
  p.estep = 0.1f;
  //         phi1 phi2  J^pi  Gamma  -  f     E
  p.levels = {{0, 0, -1.0f, 0.08f, 0, 0.0f, 4.23f}, {0, 0, 2.0f, 0.15f, 0, 0.3f, 5.14f}};
  dir.Write("c12a    .dat", p.Text());
  dir.Write("c12a    .ebl", Boundaries(4.0f));
  const EngineRun r = RunEngine({"prog", "c12a", "150.0", "result.out"});
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.console, "Stop - Program terminated.\n");

  // The same levels for the reference, where l replaces J and parity because the target has spin
  // 0. RefU divides by the distance to the level energy, so no grid energy may fall on a level;
  // 4.23 and 5.14 lie between the 0.1 MeV steps.
  test::RefCase ref;
  ref.npw = 3;
  ref.boundary = 4.0;
  ref.angle = 150.0;
  ref.levels = {{1, 0.08, 0.0, 4.23}, {2, 0.15, 0.3, 5.14}};
  const auto lines = Lines(dir.Read("result.out"));
  ASSERT_EQ(lines.size(), 17u);
  double lowest = 1e30, highest = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ASSERT_EQ(lines[i].size(), 24u);
    const double e = std::stod(lines[i].substr(0, 12));
    const double mb = std::stod(lines[i].substr(12));
    EXPECT_NEAR(e, 3.8 + 0.1 * static_cast<double>(i), 5e-5);
    // The reference is evaluated at the printed energy and scaled from b to mb. The 5e-5 below is
    // half a unit of the last printed decimal and matters only where the cross-section is small.
    const double expected = 1000.0 * test::RefSigma(ref, e);
    EXPECT_NEAR(mb, expected, 2e-4 * expected + 5e-5) << "E=" << e;
    lowest = std::min(lowest, mb);
    highest = std::max(highest, mb);
  }
  EXPECT_GT(highest / lowest, 2.0);  // the levels shape the excitation function
}

// With no partial waves the result depends on the angle through 1/sin^4(theta/2) alone. The file's
// 30 degrees would give a value about 56 times that at 90 degrees, so taking the wrong one cannot
// pass.
TEST(Rmtrmain, CommandLineAngleWinsOverTheFile) {
  WorkingFolder dir;
  Parameters p;
  p.npw = 0;  // Rutherford only
  p.emin = 2.0f;
  p.emax = 2.5f;
  p.angle = 30.0f;
  dir.Write("ang     .dat", p.Text());
  dir.Write("ang     .ebl", Boundaries(3.0f));
  ASSERT_EQ(RunEngine({"prog", "ang", "90", "r.txt"}).status, 0);
  test::RefCase ref;
  ref.angle = 90.0;
  const auto lines = Lines(dir.Read("r.txt"));
  ASSERT_EQ(lines.size(), 2u);
  const double expected = 1000.0 * test::RefRutherford(ref, 2.0);
  EXPECT_NEAR(std::stod(lines[0].substr(12)), expected, 1e-5 * expected + 5e-5);
}

TEST(Rmtrmain, DroppedChannelsAreWarnedOnce) {
  WorkingFolder dir;
  Parameters p;
  p.spin = 2.0f;
  p.npw = 5;
  p.emin = 3.0f;
  p.emax = 3.5f;
  dir.Write("spin2   .dat", p.Text());
  dir.Write("spin2   .ebl", Boundaries(3.0f));
  const EngineRun r = RunEngine({"prog", "spin2", "150", "r.txt"});
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_THAT(r.console,
              ::testing::HasSubstr(
                  "Warning: slot J=2 keeps two orbital momenta; channel l=2 m=1 is dropped\n"));
  EXPECT_THAT(r.console,
              ::testing::HasSubstr(
                  "Warning: slot J=2 keeps two orbital momenta; channel l=2 m=2 is dropped\n"));
  // The grid holds two energies, 3.0 and 3.25 MeV, so a warning issued per energy would be counted
  // twice.
  std::size_t count = 0;
  for (const std::string& line : Lines(r.console))
    count += line == "Warning: slot J=2 keeps two orbital momenta; channel l=2 m=1 is dropped";
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(Lines(dir.Read("r.txt")).size(), 2u);
}

// Each case spoils one thing in an otherwise valid input. The run must report it, return 1 and
// leave the existing result file as it was.
TEST(Rmtrmain, InputErrorsStopAndKeepThePreviousResult) {
  struct Case {
    // Also a key: the loop below compares it with "no parameter file" and "no boundary file" to
    // leave that file out, so renaming either case needs the same change there.
    const char* name;
    // Either edits the parameters, which are written afterwards, or writes a damaged file itself,
    // which the loop then leaves alone.
    std::function<void(WorkingFolder&, Parameters&)> change;
    std::string message;
  };
  const std::string base = "bad     ";
  const std::vector<Case> cases = {
      {"no parameter file", [](WorkingFolder&, Parameters&) {}, base + ".dat: file not found"},
      {"no boundary file", [](WorkingFolder&, Parameters&) {}, base + ".ebl: file not found"},
      {"no optical file", [](WorkingFolder&, Parameters& p) { p.flag = 2; },
       base + ".omp: file not found"},
      {"seven partial waves", [](WorkingFolder&, Parameters& p) { p.npw = 7; },
       base + ".dat: partial-wave count 7 is not 0 to 6"},
      {"too many levels",
       [](WorkingFolder&, Parameters& p) {
         // One more than the limit of 141, filled with copies of a plausible level so that only
         // the count is wrong.
         p.levels.resize(142, {0, 0, 0.1f, 0.1f, 0, 0, 4});
       },
       base + ".dat: level count 142 is not 0 to 141"},
      {"boundary energy 0",
       [](WorkingFolder& d, Parameters&) {
         std::string b = Boundaries(3.0f);
         // Skips the heading line, the six-character label and five fields to reach channel 6 of
         // the first row. The replacement is six characters long as well, so the other columns
         // stay in place.
         b.replace(b.find('\n') + 1 + 6 + 6 * 5, 6, " 0.000");  // slot 1, channel 6
         d.Write("bad     .ebl", b);
       },
       base + ".ebl: boundary energy 0 MeV of slot 1, channel 6 is not positive"},
      {"even grid from 0", [](WorkingFolder&, Parameters& p) { p.emin = 0.0f; },
       "energy 0 MeV of the grid is not positive"},
      {"Emax far beyond the engines' range",
       [](WorkingFolder&, Parameters& p) { p.emax = 99999.0f; },
       "Input error in " + base +
           ".dat, record 6, highest energy Emax: 99999 MeV is not 0 to 1000 MeV"},
      {"negative step", [](WorkingFolder&, Parameters& p) { p.estep = -0.25f; },
       "Input error in " + base + ".dat, record 7, energy step Estep: -0.25 MeV is not 0"},
      {"Emax below Emin", [](WorkingFolder&, Parameters& p) { p.emax = 1.0f; },
       "Input error in " + base +
           ".dat, record 6, highest energy Emax: 1 MeV is not above Emin = 2 MeV"},
      {"negative target mass", [](WorkingFolder&, Parameters& p) { p.mt = -12.0f; },
       "Input error in " + base + ".dat, record 9, target mass MT: -12 u is not a nuclear mass"},
      {"target charge 0", [](WorkingFolder&, Parameters& p) { p.zt = 0.0f; },
       "Input error in " + base + ".dat, record 10, target charge ZT: 0 is not a nuclear charge"},
      {"radius parameter 0", [](WorkingFolder&, Parameters& p) { p.r0 = 0.0f; },
       "Input error in " + base + ".dat, record 11, radius parameter r0: 0 fm is not positive"},
      {"level energy 0",
       [](WorkingFolder&, Parameters& p) {
         p.levels = {{0, 0, 0.1f, 0.1f, 0, 0, 0.0f}};
       },
       base + ".dat: level 1 energy 0 MeV is not positive"},
      {"projectile code 9",
       [](WorkingFolder& d, Parameters& p) {
         // Flag 1 makes the run read the .omp file: a projectile code followed by twenty values.
         // Only the code is out of range.
         p.flag = 1;
         std::string omp = "  9\n";
         for (int i = 0; i < 20; ++i) omp += "  1.000\n";
         d.Write("bad     .omp", omp);
       },
       base + ".omp: projectile code 9 is not 1 to 6"},
      {"heavy target at 10 keV",
       [](WorkingFolder&, Parameters& p) {
         // Low energy and high charge make eta huge: by the formula in RefKinematics it is about
         // 517 at 0.01 MeV. The stop therefore comes from the Coulomb functions during the
         // calculation, not from an input check.
         p.mt = 208.0f;
         p.zt = 82.0f;
         p.emin = 0.01f;
         p.emax = 0.05f;
         p.estep = 0.02f;
       },
       "Stop in COULWF: no convergence for eta="},
      {"damaged record",
       [](WorkingFolder& d, Parameters& p) {
         std::string t = p.Text();
         // The nested searches find the third line break, so the text after it is record 4, the
         // angle. The record's own line break is kept and the later records keep their numbers.
         t.replace(t.find("\n", t.find("\n", t.find("\n") + 1) + 1) + 1, 12, "   forty-five");
         d.Write("bad     .dat", t);
       },
       "Input error on unit 2 (bad     .dat), record 4: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkingFolder dir;
    Parameters p;
    // The change has to run before the defaults are written: its edits to p must reach the .dat
    // file, and a file it wrote itself must be found by the Exists checks.
    c.change(dir, p);
    if (std::string(c.name) != "no parameter file" && !dir.Exists("bad     .dat"))
      dir.Write("bad     .dat", p.Text());
    if (std::string(c.name) != "no boundary file" && !dir.Exists("bad     .ebl"))
      dir.Write("bad     .ebl", Boundaries(3.0f));
    dir.Write("previous.out", "previous result\n");
    const EngineRun r = RunEngine({"prog", "bad", "150", "previous.out"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.console, ::testing::HasSubstr(c.message));
    // A successful run ends with this line too, so only the status and the message tell the two
    // apart.
    EXPECT_THAT(r.console, ::testing::EndsWith("Stop - Program terminated.\n"));
    EXPECT_EQ(dir.Read("previous.out"), "previous result\n");
  }
}

// The command-line angle must lie above 0 (the Rutherford term divides by sin(theta/2))
// up to 180 degrees.
TEST(Rmtrmain, AngleOutsideZeroTo180Stops) {
  for (const char* angle : {"1e30", "0", "-30", "181"}) {
    SCOPED_TRACE(angle);
    WorkingFolder dir;
    Parameters p;
    dir.Write("ang     .dat", p.Text());
    dir.Write("ang     .ebl", Boundaries(3.0f));
    const EngineRun r = RunEngine({"prog", "ang", angle, "out.txt"});
    EXPECT_EQ(r.status, 1);
    // The message must be the first thing on the console, so the angle is rejected before anything
    // else is reported.
    EXPECT_THAT(r.console, ::testing::StartsWith("Input error in the command line, argument 2 "
                                                 "(angle): "));
    EXPECT_THAT(r.console, ::testing::HasSubstr(" degrees is not above 0 to 180 degrees\n"));
  }
}

// A 10 keV grid from 3 MeV meets a level at 4.23 MeV exactly: the run writes every
// energy, the one on the level with the finite value between its neighbours.
TEST(Rmtrmain, GridThroughALevelWritesEveryEnergy) {
  WorkingFolder dir;
  Parameters p;
  p.emin = 3.0f;
  p.emax = 5.0f;
  p.estep = 0.01f;
  p.levels = {{0, 0, 0.1f, 0.5f, 0, 0, 4.23f}};
  dir.Write("lvl     .dat", p.Text());
  // With the boundary energy equal to the level energy, the shift difference S(l) - S_b(l) in
  // RefU's formula is zero at the level.
  dir.Write("lvl     .ebl", Boundaries(4.23f));
  const EngineRun r = RunEngine({"prog", "lvl", "150", "out.txt"});
  ASSERT_EQ(r.status, 0) << r.console;
  const auto lines = Lines(dir.Read("out.txt"));
  // From 3.0 up to but not including 5.0 MeV in steps of 0.01.
  ASSERT_EQ(lines.size(), 200u);
  std::vector<double> e, sigma;
  for (const std::string& l : lines) {
    e.push_back(std::stod(l.substr(0, 12)));
    sigma.push_back(std::stod(l.substr(12)));
  }
  // An exact comparison works because the printed "4.2300" parses to the same double as the
  // literal. The level is 123 steps above 3 MeV, so two neighbours exist on both sides.
  const auto at = static_cast<std::size_t>(std::find(e.begin(), e.end(), 4.23) - e.begin());
  ASSERT_LT(at, e.size());
  EXPECT_EQ(3.0f + 123.0f * 0.01f, 4.23f);  // the grid energy is the level energy itself
  for (double v : sigma) EXPECT_TRUE(std::isfinite(v) && v > 0.0);
  // Through a 500 keV level the curve is smooth: the value on it is that of the cubic through
  // the two neighbours on either side.
  const double cubic =
      (-sigma[at - 2] + 4.0 * sigma[at - 1] + 4.0 * sigma[at + 1] - sigma[at + 2]) / 6.0;
  // RefU divides by zero at the level energy and cannot serve here, hence the interpolation. Its
  // weights -1, 4, 4 and -1 over 6 add up to 1, so a constant curve is returned unchanged.
  EXPECT_NEAR(sigma[at] / cubic, 1.0, 0.01)
      << sigma[at - 2] << " " << sigma[at - 1] << " " << sigma[at] << " " << sigma[at + 1] << " "
      << sigma[at + 2];
}

// Flag 1 with zero nuclear depths and a point charge: the background is pure Coulomb and
// the cross-section Rutherford's at every energy; a nuclear well changes it.
TEST(Rmtrmain, OpticalModelBackground) {
  WorkingFolder dir;
  Parameters p;
  p.flag = 1;
  p.npw = 4;
  p.emin = 3.0f;
  p.emax = 6.0f;
  p.estep = 1.0f;
  dir.Write("omp     .dat", p.Text());
  dir.Write("omp     .ebl", Boundaries(3.0f));
  // Writes projectile code 6 and twenty values, one per record. The depth goes into all six of D0
  // to D5, so depth 0 leaves no well while the radii and diffusenesses stay valid.
  auto omp = [](float depth) {
    std::string s = "  6\n";
    for (int i = 1; i <= 20; ++i) {
      float v = 0.0f;
      if (i == 1) v = 1.3f;             // r1
      if (i == 2 || i == 10) v = 0.6f;  // a1, a2
      if (i >= 3 && i <= 8) v = depth;  // D0..D5
      if (i == 9) v = 1.3f;             // r2
      s += Fixed("%7.3f\n", v);         // r5 = 0: a point charge
    }
    return s;
  };
  dir.Write("omp     .omp", omp(0.0f));
  EngineRun r = RunEngine({"prog", "omp", "150", "coulomb.txt"});
  ASSERT_EQ(r.status, 0) << r.console;
  // The defaults of RefCase, 12C at 150 degrees, match those of Parameters and the angle on the
  // command line. Changing either set means setting the values here.
  test::RefCase ref;
  const auto coulomb = Lines(dir.Read("coulomb.txt"));
  ASSERT_EQ(coulomb.size(), 3u);
  for (const std::string& line : coulomb) {
    const double e = std::stod(line.substr(0, 12));
    const double expected = 1000.0 * test::RefRutherford(ref, e);
    EXPECT_NEAR(std::stod(line.substr(12)), expected, 2e-5 * expected + 5e-5) << e;
  }
  // Only the well depth differs from the first run, so any change in the result comes from it.
  dir.Write("omp     .omp", omp(120.0f));
  r = RunEngine({"prog", "omp", "150", "well.txt"});
  ASSERT_EQ(r.status, 0) << r.console;
  const auto well = Lines(dir.Read("well.txt"));
  ASSERT_EQ(well.size(), 3u);
  // Compared at the last energy, 5 MeV, where the well has to shift the cross-section by more than
  // 5 percent.
  EXPECT_GT(std::fabs(std::stod(well[2].substr(12)) / std::stod(coulomb[2].substr(12)) - 1.0),
            0.05);
}

// A positive step makes the point file unnecessary: the run neither fails without it nor creates
// it.
TEST(Rmtrmain, MissingPointFileWithTheEvenGrid) {
  WorkingFolder dir;
  Parameters p;
  dir.Write("even    .dat", p.Text());
  dir.Write("even    .ebl", Boundaries(3.0f));
  ASSERT_EQ(RunEngine({"prog", "even", "150", "r.txt"}).status, 0);
  EXPECT_EQ(Lines(dir.Read("r.txt")).size(), 4u);
  EXPECT_FALSE(dir.Exists("even    .pnt"));
}

// A grid without an energy computes nothing: the run says so and stops, keeping the
// previous result, instead of ending normally with an empty one.
TEST(Rmtrmain, EmptyGridStopsAndKeepsTheResult) {
  // Unlike a missing .dat or .ebl file, a missing point file is not reported as "file not found";
  // it counts as an empty list, and the stop comes from having no energy left.
  WorkingFolder dir;
  Parameters p;
  p.estep = 0.0f;  // points, but there is no point file
  dir.Write("none    .dat", p.Text());
  dir.Write("none    .ebl", Boundaries(3.0f));
  dir.Write("r.txt", "old\n");
  const EngineRun r = RunEngine({"prog", "none", "150", "r.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.console, ::testing::StartsWith("none    .pnt: no energy to calculate: no point "
                                               "energy from Emin 2 to Emax 3 MeV\n"));
  EXPECT_EQ(dir.Read("r.txt"), "old\n");
}

}  // namespace
