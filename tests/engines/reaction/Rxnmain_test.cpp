/*
 * Sends decks written as text through the start-up and the deck reader, and checks which values
 * land in the engine's run data, where the reader stops and which message a bad value gives. The
 * helpers build decks whose first six records are fixed, so the body starts at record 7. The
 * fixture tests call StartUp and then ReadDeck; the whole-run tests pass RXNMAIN to RunProgram and
 * look at console text, exit status and result file. The last test calls ADDCHN on its own, with
 * the mass table opened by hand. Energies, angles, reactions, selections and channels are counted
 * from 1.
 */
#include "engines/reaction/main/Rxnmain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "engines/reaction/core/AngleConversion.h"
#include "engines/reaction/runtime/Program.h"
#include "tests/engines/reaction/EngineTestSupport.h"

namespace {

using namespace reaction;

// Control line 1 with the named fields set.
struct Control {
  // The defaults describe a small deck: one energy and no angles, channels, reactions or
  // selections. Two of the counts also work as switches: nener = 0 asks for one line with first,
  // last and step, and nangl = -1 does the same for the angles.
  int idwba = 0, nchan = 0, nener = 1, nangl = 0, nlev = 0, ifit = 0, nreac = 0, nsel = 0;
  std::string Line() const {
    // The index is the field number on the line, so f[0] is not printed: idwba is field 4, nener
    // field 7, nreac field 13 and nsel field 14. The fields without a name here hold 9 or 0.
    int f[16] = {0, 9, 9, 9, idwba, 9, nchan, nener, nangl, nlev, 0, ifit, 9, nreac, nsel, 0};
    std::string s;
    char buf[8];
    // Fifteen fields of five columns end at column 75, so the nines added below begin at column
    // 76.
    for (int i = 1; i <= 15; ++i) {
      std::snprintf(buf, sizeof buf, "%5d", f[i]);
      s += buf;
    }
    return s + "99999";  // column 76 on is not read
  }
};

// The codes are 1000 Z + A, so 6012 is carbon-12 and 1 is the neutron. They take columns 1-20 and
// the frame flag 21-25. spin is stored as twoJ without its sign: -3 gives 3. The angle at the end
// is fixed at 45, which lets a test see that the command-line angle takes its place.
std::string Reaction(int proj, int targ, int ej, int res, int frame, float spin, float ex) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%5d%5d%5d%5d%5d%5d%5d%10.4E%10.5f%10.5f", proj, targ, ej, res,
                frame, 0, 0, spin, ex, 45.0);
  return buf;
}

// Two titles, a blank line, the control line, a line with two numbers and another blank make six
// records. The first body line is therefore record 7, and the record numbers in the expected
// messages count on that. A change to this header shifts them all.
std::string Deck(const Control& c, const std::vector<std::string>& body) {
  std::string s = "Title one\r\nTitle two\r\n\r\n" + c.Line() + "\r\n    1    2\r\n\r\n";
  for (const auto& l : body) s += l + "\r\n";
  return s;
}

class RxnmainTest : public ::testing::Test {
 protected:
  // The mass table is in the folder before a test starts an engine, here with a count of 0
  // entries.
  RxnmainTest() : rt(console), eng(rt, DwbaEngineProfile()) {
    wf.Write("tape1300.txt", "      0\n");
  }
  // The arguments are the program name, the base name, the angle and the result file, in this
  // order. StartUp has to come before ReadDeck. A stop from either one leaves through this
  // function, so the tests of bad input need not tell them apart.
  void Run(const std::string& base, const std::string& angle = "30") {
    StartUp(eng, {"dwba-engine", base, angle, "result.out"});
    ReadDeck(eng);
  }
  // Shows where the reader has stopped, since unit 5 is still positioned after the last line it
  // took. A blank line comes back as an empty string, because npos + 1 is 0. The unit belongs to
  // rt, so this also works after a second engine has read its deck through the same rt.
  std::string NextDeckLine() {
    std::string line;
    rt.Read(5, "(A80)", engine::InList()(line, 80));
    return line.substr(0, line.find_last_not_of(' ') + 1);
  }
  // Members are built in the order of declaration: rt needs console and eng needs rt, so the order
  // has to stay.
  reaction::test::WorkingFolder wf;
  std::ostringstream console;
  engine::RunTime rt;
  ReactionEngine eng;
};

TEST_F(RxnmainTest, BaseNameCutOrPadded) {
  EXPECT_EQ(BaseName("abcdefgh"), "abcdefg");
  EXPECT_EQ(BaseName("abc"), "abc    ");
  EXPECT_EQ(BaseName(""), "       ");
  // The deck is stored under the seven-character name, while Run passes all eight letters.
  wf.Write("abcdefg.inp", Deck(Control{}, {"       2.5"}));
  Run("abcdefgh");
  EXPECT_EQ(eng.run.deckName, "abcdefg.inp");
  EXPECT_EQ(rt.FileName(28), "abcdefg.res");
  EXPECT_EQ(rt.FileName(77), "result.out");
  EXPECT_EQ(rt.FileName(13), "tape1300.txt");
  EXPECT_EQ(eng.run.E[1], 2.5f);
}

// Four blanks pad "abc" to seven characters, and they remain part of the file name.
TEST_F(RxnmainTest, ShortBaseNameKeepsItsBlanks) {
  wf.Write("abc    .inp", Deck(Control{}, {"       2.5"}));
  Run("abc", "12.34567");
  EXPECT_EQ(eng.run.deckName, "abc    .inp");
  EXPECT_EQ(eng.run.commandAngle, 12.3456f);  // seven characters of the argument
  // Constants and the log-factorial table of the start-up.
  EXPECT_EQ(eng.constants.hbarc, static_cast<double>(197.327f));
  // The engine's constants are single-precision numbers widened to double, so the expected values
  // need the same f suffix and cast to be equal. The quotient below is then formed in double.
  EXPECT_EQ(eng.constants.amu, static_cast<double>(931.495f));
  EXPECT_EQ(eng.constants.e2, static_cast<double>(197.327f) / static_cast<double>(137.036f));
  EXPECT_EQ(eng.faclog.F.size(), 551u);
}

TEST_F(RxnmainTest, MissingDeckOrBadAngleStops) {
  try {
    Run("nodeck");
    FAIL() << "no stop";
  } catch (const engine::EngineStop& e) {
    // "nodeck" has six letters, so the name carries one blank before the extension.
    EXPECT_EQ(e.Lines().at(0), "nodeck .inp: file not found");
  }
  wf.Write(BaseName("deck") + ".inp", Deck(Control{}, {"       2.5"}));
  // The deck exists now, so it is the angle that stops these two runs.
  EXPECT_THROW(Run("deck", "abc"), engine::EngineStop);
  EXPECT_THROW(Run("deck", ""), engine::EngineStop);
}

TEST_F(RxnmainTest, EnergyGridFromFirstLastStep) {
  struct Case {
    float emin, emax, step;
    int count;
  };
  // The last point still counts when Emax misses it by a little: 1.9995 is 0.0005 short of 2.0 and
  // gives 11 points, while 1.999 is 0.001 short and gives 10. The last case would need about 3990
  // steps, 399.05 / 0.1, and is cut to 3000 energies.
  const Case cases[] = {{1.0f, 2.0f, 0.1f, 11},
                        {1.0f, 1.9995f, 0.1f, 11},
                        {1.0f, 1.995f, 0.1f, 10},
                        {1.0f, 1.999f, 0.1f, 10},
                        {1.0f, 400.05f, 0.1f, 3000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.emin << " " << c.emax << " " << c.step);
    char line[40];
    std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f", c.emin, c.emax, c.step);
    Control ctl;
    ctl.nener = 0;
    wf.Write(BaseName("grid") + ".inp", Deck(ctl, {line}));
    // A new engine for each case starts without the energies of the one before, while rt and the
    // folder are shared.
    ReactionEngine e(rt, DwbaEngineProfile());
    StartUp(e, {"dwba-engine", "grid", "30", "result.out"});
    ReadDeck(e);
    ASSERT_EQ(e.run.nener, c.count);
    // The comparison below is exact, so the expected value has to be built by the same repeated
    // float additions. Their rounding errors add up, and emin + (i - 1) * step could differ in the
    // last digits, above all after 2999 steps.
    float x = c.emin;
    for (int i = 2; i <= c.count; ++i) x += c.step;  // sums in single precision
    EXPECT_EQ(e.run.E[static_cast<std::size_t>(c.count)], x);
    EXPECT_EQ(e.run.emaxAbs, std::max(std::fabs(c.emin), std::fabs(x)));
  }
}

TEST_F(RxnmainTest, EnergyListCutToTheLimitAndEmptyGrid) {
  Control ctl;
  // The control line asks for 5000 energies, but the body supplies the 3000 that are kept: 500
  // lines of six values, from 0.01 to 30.00 MeV.
  ctl.nener = 5000;
  ctl.nreac = 1;
  std::vector<std::string> body;
  for (int l = 0; l < 500; ++l) {
    std::string line;
    for (int i = 1; i <= 6; ++i) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%10.3f", (6 * l + i) * 0.01);
      line += buf;
    }
    body.push_back(line);
  }
  body.push_back(Reaction(1, 6012, 1, 6012, 0, 0, 0));  // where the 3001st energy would be
  wf.Write(BaseName("many") + ".inp", Deck(ctl, body));
  Run("many");
  EXPECT_EQ(eng.run.nener, 3000);
  EXPECT_EQ(eng.run.E[3000], 30.0f);
  EXPECT_EQ(eng.run.emaxAbs, 30.0f);
  // The reaction line directly follows the 500th energy line, so finding its target here shows
  // that no line was read for the energies cut off.
  EXPECT_EQ(eng.run.reactions[1].Target(), 6012);
  EXPECT_EQ(eng.run.energiesByReaction[1][3000], 30.0f);

  // A negative count stores no energy, yet one deck line is used up for it.
  ctl.nener = -4;
  ctl.nreac = 0;
  wf.Write(BaseName("none") + ".inp", Deck(ctl, {"       1.0       2.0", "next line"}));
  ReactionEngine e(rt, DwbaEngineProfile());
  StartUp(e, {"dwba-engine", "none", "30", "result.out"});
  ReadDeck(e);
  EXPECT_EQ(e.run.E[1], 0.0f);
  EXPECT_EQ(e.run.emaxAbs, 0.0f);
  EXPECT_EQ(NextDeckLine(), "next line");
}

TEST_F(RxnmainTest, AngleGrids) {
  Control ctl;
  ctl.nangl = -1;
  wf.Write(BaseName("ang") + ".inp",
           Deck(ctl, {"       2.5", "      10.0     170.0      10.0", "next line"}));
  Run("ang");
  // (170 - 10) / 10 + 1 = 17 angles, with the last one included.
  EXPECT_EQ(eng.run.nangl, 17);
  EXPECT_EQ(eng.run.angles[17], 170.0f);
  EXPECT_EQ(NextDeckLine(), "next line");

  ctl.nangl = 0;
  wf.Write(BaseName("noang") + ".inp", Deck(ctl, {"       2.5", "next line"}));
  ReactionEngine e(rt, DwbaEngineProfile());
  StartUp(e, {"dwba-engine", "noang", "30", "result.out"});
  ReadDeck(e);
  EXPECT_EQ(e.run.nangl, 0);
  EXPECT_EQ(NextDeckLine(), "next line");  // no angle line read
}

TEST_F(RxnmainTest, ReactionTableCodesAndLists) {
  Control ctl;
  ctl.nener = 2;
  ctl.nreac = 6;
  wf.Write(
      BaseName("rx") + ".inp",
      Deck(ctl, {"       1.5       2.5", Reaction(1, 6012, 1, 6012, 0, 1.0f, 0.0f),  // n elastic
                 Reaction(1, 6012, 1, 6012, 0, -3.0f, 1.5f),                         // n inelastic
                 Reaction(1, 6012, 1001, 5012, 0, 2.0f, 0.0f),                       // (n,p)
                 Reaction(1001, 26056, 1001, 26056, 7, 0.0f, 0.0f),                  // lab frame
                 Reaction(6012, 79197, 6012, 79197, 0, 0.0f, 0.0f),  // heavy ion elastic
                 Reaction(6012, 79197, 7014, 78195, 0, 0.0f, 0.0f)}));
  Run("rx", "30");
  const RunData& r = eng.run;
  // The records are sorted by partners and excitation: the same pair with ex = 0 is elastic, the
  // same pair with ex = 1.5 is inelastic, and different partners make a reaction. The lists hold
  // record numbers in deck order, counted from 1.
  EXPECT_EQ(r.elastic, (std::vector<int>{1, 4, 5}));
  EXPECT_EQ(r.inelastic, (std::vector<int>{2}));
  EXPECT_EQ(r.reaction, (std::vector<int>{3, 6}));

  const ReactionRecord& n = r.reactions[1];
  EXPECT_EQ(n.projectileCode, "n   ");
  EXPECT_EQ(n.ejectileCode, "n   ");
  EXPECT_EQ(n.targetA, 12);
  EXPECT_EQ(n.targetSymbol, "C   ");
  EXPECT_EQ(n.angle, 30.0f);  // the command-line angle replaces the record's
  EXPECT_EQ(r.reactions[2].twoJ, 3);
  EXPECT_EQ(r.reactions[2].ex, 1.5f);
  EXPECT_EQ(r.reactions[3].ejectileCode, "p   ");
  EXPECT_EQ(r.reactions[3].residualA, 12);
  EXPECT_EQ(r.reactions[3].residualSymbol, "B   ");
  // Carbon as a projectile has no light-particle code, so the code stays blank, while the nuclear
  // symbols follow from Z, as 79 gives Au.
  EXPECT_EQ(r.reactions[5].projectileCode, "    ");
  EXPECT_EQ(r.reactions[5].residualSymbol, "Au  ");
  EXPECT_EQ(r.energiesByReaction[6][2], 2.5f);

  // Laboratory angle converted for the ratio of the atomic masses.
  const ReactionRecord& lab = r.reactions[4];
  // The deck sets this flag to 7. It is cleared once the angle has been converted, so the record
  // then reads like one given in the c.m. frame.
  EXPECT_EQ(lab.field[5], 0);
  // AMASSU takes Z and the neutron number, so (26, 30) is iron-56. For elastic scattering the c.m.
  // angle is theta + asin(gamma sin theta). With gamma about 0.018 and theta 30 degrees this adds
  // about 0.5 degrees, hence the bounds of 30 and 31 below.
  double gamma = static_cast<double>(AMASSU(1, 0) / AMASSU(26, 30));
  double x = 30.0, cm = 0, l = 0, fac = 0;
  ANGCM(2, 2, 1, gamma, &x, &cm, &l, &fac);
  EXPECT_EQ(lab.angle, static_cast<float>(cm));
  EXPECT_GT(lab.angle, 30.0f);
  EXPECT_LT(lab.angle, 31.0f);
}

TEST_F(RxnmainTest, SelectionRecordsCutToSeven) {
  Control ctl;
  ctl.nsel = 9;
  std::vector<std::string> body = {"       2.5"};
  for (int i = 1; i <= 9; ++i) {
    char buf[40];
    // The codes take columns 1-10, the parity column 15, 2J columns 16-17 and the energy 18-27. 2J
    // and the energy grow with i, so a stored entry can be traced to its line: the seventh has
    // parity +, 2J = 7 and 3.5 MeV.
    std::snprintf(buf, sizeof buf, "%5d%5d    %c%2d%10.5f", 1001, 6012, i % 2 ? '+' : '-', i,
                  0.5 * i);
    body.push_back(buf);
  }
  wf.Write(BaseName("sel") + ".inp", Deck(ctl, body));
  Run("sel");
  EXPECT_EQ(eng.run.nsel, 7);
  const LevelSelection& s = eng.run.selections[7];
  EXPECT_EQ(s.ejectile, 1001);
  EXPECT_EQ(s.residual, 6012);
  EXPECT_EQ(s.parity, "+   ");
  EXPECT_EQ(s.twoJ, 7);
  EXPECT_EQ(s.ex, 3.5f);
  EXPECT_EQ(eng.run.selections[2].parity, "-   ");
  EXPECT_EQ(NextDeckLine().substr(15, 2), " 8");  // the eighth line is left in the deck
}

TEST_F(RxnmainTest, DeckLineThatDoesNotFitStops) {
  Control ctl;
  ctl.nreac = 1;
  wf.Write(BaseName("bad") + ".inp", Deck(ctl, {"       2.5", "    1 60x2    1 6012"}));
  try {
    Run("bad");
    FAIL() << "no stop";
  } catch (const engine::EngineStop& e) {
    // The bad target field is on the second body line, hence record 8. rfind with start 0 tests
    // the beginning of the message and leaves the reason after the colon open.
    EXPECT_EQ(e.Lines().at(0).rfind("Input error on unit 5 (bad    .inp), record 8: ", 0), 0u)
        << e.Lines().at(0);
  }
}

// Values no calculation can use stop the run with exit status 1 and one line that names
// the file, the record and the field; the previous result stays.
TEST(RxnmainRun, AbsurdDecksStopNamingRecordAndField) {
  // A channel takes two records, the codes and options on the first and the radial step alone on
  // the second. After one energy line these are records 8 and 9, which is why a bad step is
  // reported for record 9. The target comes before the projectile and has ten columns instead of
  // five.
  auto channel = [](int iza2, int iza1, int nopt, int NRA, float step) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%10d%5d%5d%5d%5d%5d%5d%5d%5d\r\n%10.5f", iza2, iza1, nopt, NRA,
                  0, 0, 0, 0, 0, step);
    return std::string(buf);
  };
  // Four control lines serve the table: a first-last-step energy grid, one channel, an angle grid
  // and a list of eight energies. The list puts six values on record 7 and two on record 8, so its
  // eighth energy is reported for record 8.
  Control grid;
  grid.nener = 0;
  Control chan;
  chan.nchan = 1;
  Control angles;
  angles.nangl = -1;
  Control list;
  list.nener = 8;
  const std::string deck = "absurd .inp";
  struct Case {
    const char* what;
    Control control;
    std::vector<std::string> body;
    const char* angle;
    // Compared with the beginning of the console text, so an entry may stop early, as " MeV is
    // not" in the second case does.
    std::string message;
  };
  // Each case has one value out of range, so the message has to name that field. The code 6002 is
  // refused because Z = 6 is larger than A = 2. A potential number of 0 is valid and means no
  // nuclear potential, while an energy step of 0 is an error.
  const Case cases[] = {
      {"negative grid energy",
       Control{},
       {"   -2.5000"},
       "30",
       "Input error in " + deck +
           ", record 7, energy 1 of the grid: -2.5 MeV is not a laboratory "
           "energy above 0 and up to 1000 MeV"},
      {"eighth energy 1e30",
       list,
       {"       1.0       2.0       3.0       4.0       5.0       6.0", "       7.0   1.0E+30"},
       "30",
       "Input error in " + deck + ", record 8, energy 8 of the grid: 1e+30 MeV is not"},
      {"Emax 1e30",
       grid,
       {"       1.0   1.0E+30       0.1"},
       "30",
       "Input error in " + deck + ", record 7, last energy (columns 11-20): 1e+30 MeV is not"},
      {"negative step",
       grid,
       {"       1.0       2.0      -0.1"},
       "30",
       "Input error in " + deck +
           ", record 7, energy step (columns 21-30): -0.1 MeV is not positive"},
      {"zero step",
       grid,
       {"       1.0       2.0       0.0"},
       "30",
       "Input error in " + deck + ", record 7, energy step (columns 21-30): 0 MeV is not positive"},
      {"Emax below Emin",
       grid,
       {"       2.0       1.0       0.1"},
       "30",
       "Input error in " + deck +
           ", record 7, last energy (columns 11-20): 1 MeV is below the "
           "first energy 2 MeV"},
      {"angle grid to 200",
       angles,
       {"       2.5", "      10.0     200.0      10.0"},
       "30",
       "Input error in " + deck +
           ", record 8, last angle (columns 11-20): 200 degrees is not 0 to "
           "180 degrees"},
      {"angle 1e30 on the command line",
       Control{},
       {"       2.5"},
       "1e30",
       "Input error in the command line, argument 2 (angle): 1e+30 degrees is not 0 to 180 "
       "degrees"},
      {"unknown potential",
       chan,
       {"       2.5", channel(6012, 1001, 1234, 0, 0.1f)},
       "30",
       "Input error in " + deck +
           ", record 8, potential number (columns 16-20): 1234 is not a "
           "built-in potential (2503, 4189, 6101) nor 0 (no nuclear potential)"},
      {"negative mesh points",
       chan,
       {"       2.5", channel(6012, 1001, 2503, -5, 0.1f)},
       "30",
       "Input error in " + deck + ", record 8, mesh points (columns 21-25): -5 is not 0"},
      {"negative radial step",
       chan,
       {"       2.5", channel(6012, 1001, 2503, 0, -0.1f)},
       "30",
       "Input error in " + deck + ", record 9, radial step (columns 1-10): -0.1 fm is not 0"},
      {"negative target ZA",
       chan,
       {"       2.5", channel(-6012, 1001, 2503, 0, 0.1f)},
       "30",
       "Input error in " + deck + ", record 8, target ZA (columns 1-10): -6012 is not the ZA code"},
      {"projectile ZA with Z above A",
       Control{},
       {"       2.5", Reaction(6002, 6012, 1001, 6012, 0, 0, 0)},
       "30",
       "Input error in " + deck +
           ", record 8, projectile ZA (columns 1-5): 6002 is not the ZA code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reaction::test::WorkingFolder wf;
    Control ctl = c.control;
    // The case is picked out by its label: "ZA with" occurs just in the projectile case. If that
    // label is reworded, nreac stays 0 and the reaction line with the bad code is no longer read.
    if (std::string(c.what).find("ZA with") != std::string::npos) ctl.nreac = 1;
    wf.Write(BaseName("absurd") + ".inp", Deck(ctl, c.body));
    wf.Write("previous.out", "previous result\n");
    std::ostringstream console;
    engine::RunTime rt(console);
    // The engine is built inside the body, so a stop from its construction would be turned into a
    // status as well.
    const int status = engine::RunProgram(rt, [&] {
      ReactionEngine eng(rt, DwbaEngineProfile());
      RXNMAIN(eng, {"dwba-engine", "absurd", c.angle, "previous.out"});
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(console.str().rfind(c.message, 0), 0u) << console.str();
    EXPECT_EQ(wf.Read("previous.out"), "previous result\n");
  }
}

TEST(RxnmainRun, WholeRunAndItsEnd) {
  reaction::test::WorkingFolder wf;
  Control ctl;
  ctl.nreac = 1;
  wf.Write(BaseName("run") + ".inp",
           Deck(ctl, {"       2.5", Reaction(1001, 6012, 1001, 6012, 0, 1, 0)}));
  std::ostringstream console;
  engine::RunTime rt(console);
  // args is captured by value because it is a parameter of main and is gone when the returned body
  // runs. rt belongs to the test and outlives the bodies, so a reference is enough. Each body
  // makes its own engine; the runs share rt and the folder.
  auto main = [&](std::vector<std::string> args) {
    return [&rt, args] {
      ReactionEngine eng(rt, DwbaEngineProfile());
      RXNMAIN(eng, args);
    };
  };
  // Without level records the ".res" file is never read; nothing is calculated, which the
  // console says.
  EXPECT_EQ(engine::RunProgram(rt, main({"dwba-engine", "run", "30", "run.out"})), 0);
  // A deck without work is not an error: the status is 0 and the message names the two control
  // fields that would start a calculation. The file name appears with the blanks that pad "run" to
  // seven characters.
  EXPECT_EQ(console.str(),
            "Nothing to calculate: the deck run    .inp sets neither the DWBA switch (control line "
            "1, field 4) nor level selections (field 14)\nStop - Program terminated.\n");
  EXPECT_FALSE(wf.Exists("run    .res"));

  // A missing deck: the input error, exit status 1.
  console.str("");
  EXPECT_EQ(engine::RunProgram(rt, main({"dwba-engine", "absent", "30", "run.out"})), 1);
  EXPECT_EQ(console.str(), "absent .inp: file not found\nStop - Program terminated.\n");

  // The DWBA section, which this build does not have, stops with a message.
  Control c;
  c.idwba = 1;
  wf.Write(BaseName("sect") + ".inp", Deck(c, {"       2.5"}));
  console.str("");
  EXPECT_EQ(engine::RunProgram(rt, main({"dwba-engine", "sect", "30", "run.out"})), 1);
  EXPECT_NE(console.str().find("are not part of this build"), std::string::npos);

  // Level records and a level selection: the ".res" file is read and the objective is
  // evaluated once; without the DWBA switch the resonance sum writes no line.
  wf.Write("tape1300.txt",
           "      5\n      1   8.071318  100.5   1001   7.288971  100.5   2004   2.424916  100.0"
           "   5009  12.416486  -98.5   6012   0.000000  100.0\n");
  Control r;
  // The counts have to agree with the body below, which is read in the order energies, reactions,
  // channels, selections. Each channel is two lines, so nchan = 2 accounts for four of them.
  r.nchan = 2;
  r.nlev = 1;
  r.nsel = 1;
  r.ifit = -1;
  r.nreac = 1;
  wf.Write(
      BaseName("res") + ".inp",
      Deck(r, {"      12.0", Reaction(1001, 6012, 2004, 5009, 3, -3, 0),
               "      6012 1001    0  200    5", "   0.10000", "      5009 2004    0  200    0",
               "   0.10000", " 2004 5009    - 3   0.00000"}));
  // The file holds one level: its own line, an entrance pair, a line that repeats the final state
  // selected in the deck, 2004 5009 - 3, and an exit pair.
  wf.Write(BaseName("res") + ".res",
           "  20.00000   0.50000    1    0    0    0\n  0.0  1.0   0.10000   0.00000\n"
           " 2004 5009    - 3   0.00000\n  2.0  2.0   0.01000   0.00000\n");
  console.str("");
  EXPECT_EQ(engine::RunProgram(rt, main({"dwba-engine", "res", "30", "res.out"})), 0);
  // With npoint = 0 the total is 0. The layout of these lines is the one checked in the table of
  // the format writer.
  EXPECT_EQ(console.str(),
            "     Total Hi2=  0.0000D+00  npoint=   0\n"
            "     Total Hi2=  0.0000D+00  npoint=   0\n"
            "Stop - Program terminated.\n");
  EXPECT_EQ(wf.Read("res.out"), "");
}

}  // namespace

namespace {

// ADDCHN is given the target code, the projectile code and three numbers stored as nopt, NRA and
// NLM. Symbols, masses, spins and parity have to follow from the two codes.
TEST(AddChannel, OneChannelDerivedFromTheTwoCodes) {
  reaction::test::WorkingFolder wf;
  wf.Write("tape1300.txt",
           "      4\n"
           "      1   8.071318  100.5   3007  14.907105  -98.5   6012   0.000000  100.0"
           "  26056 -60.607000  100.0\n");
  std::ostringstream console;
  engine::RunTime rt(console);
  // StartUp is not called in this test, so the mass table has to be opened on unit 13 here, before
  // the first ADDCHN.
  rt.Open(13, "tape1300.txt", engine::FileStatus::Unknown);
  ReactionEngine eng(rt, DwbaEngineProfile());
  // Leftovers of an earlier channel list. The call below has to replace them and bring the count
  // to 1, not append a fourth entry.
  eng.channels.count = 3;
  eng.channels.entry[2].projectileZA = 1001;

  ADDCHN(eng, 26056, 1, 5, 120, 20);
  EXPECT_EQ(eng.channels.count, 1);
  const ChannelEntry& n = eng.channels.entry[1];
  EXPECT_EQ(n.targetZA, 26056);
  EXPECT_EQ(n.projectileZA, 1);
  EXPECT_EQ(n.nopt, 5);
  EXPECT_EQ(n.NRA, 120);
  EXPECT_EQ(n.NLM, 20);
  EXPECT_EQ(n.irad + n.irel + n.ispo + n.ires9, 0);
  EXPECT_EQ(n.step, 0.1f);
  EXPECT_EQ(n.projectileSymbol, "n   ");
  EXPECT_EQ(n.targetSymbol, "Fe  ");
  EXPECT_EQ(n.targetZ, 26);
  EXPECT_EQ(n.targetA, 56);
  EXPECT_EQ(n.twoS, 1);
  EXPECT_EQ(n.twoJ, 0);
  EXPECT_EQ(n.targetParity, "+   ");
  EXPECT_EQ(n.projectileMass, AMASSU(0, 1));
  EXPECT_EQ(n.targetMass, AMASSU(26, 30));
  // The target's share of the total mass, about 55.93 / 56.94 = 0.982 for a neutron on iron-56.
  EXPECT_EQ(n.massFraction, n.targetMass / (n.projectileMass + n.targetMass));
  EXPECT_LT(n.massFraction, 1.0f);
  // The cube root of the mass 55.935 is about 3.8244 and that of A = 56 about 3.8259, so a
  // tolerance of 1e-5 tells them apart.
  EXPECT_NEAR(n.targetCubeRoot, std::cbrt(n.targetMass), 1e-5);  // of the mass, not of A

  // A nuclear projectile takes its spin from the ground-state table; a target of
  // negative parity gives "-".
  ADDCHN(eng, 3007, 6012, 1, 0, 0);
  // n was taken from this same entry, so its checks had to come before the second ADDCHN call,
  // which overwrites the channel.
  const ChannelEntry& c = eng.channels.entry[1];
  EXPECT_EQ(c.projectileSymbol, "C   ");
  EXPECT_EQ(c.twoS, 0);
  EXPECT_EQ(c.twoJ, 3);
  EXPECT_EQ(c.targetParity, "-   ");

  ADDCHN(eng, 6012, 2004, 1, 0, 0);
  // Helium-4 and the photon, code 0, have letters of their own, a and g, where carbon above is
  // named by its element symbol.
  EXPECT_EQ(eng.channels.entry[1].projectileSymbol, "a   ");
  EXPECT_EQ(eng.channels.entry[1].twoS, 0);
  ADDCHN(eng, 6012, 0, 1, 0, 0);
  EXPECT_EQ(eng.channels.entry[1].projectileSymbol, "g   ");
  EXPECT_EQ(console.str(), "");

  // A light projectile outside the particle table ends the run without a message.
  console.str("");
  int status = engine::RunProgram(rt, [&] { ADDCHN(eng, 6012, 2002, 1, 0, 0); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(console.str(), "Stop - Program terminated.\n");
}

}  // namespace
