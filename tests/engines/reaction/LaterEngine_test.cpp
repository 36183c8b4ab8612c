// dwba-engine-2: command line, deck, grids, reactions, channel records and direct
// levels with their background coefficients, read through the later build's profile.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

#include "engines/reaction/main/Rxnmain.h"
#include "engines/reaction/runtime/Program.h"
#include "tests/engines/reaction/EngineTestSupport.h"

namespace {

using namespace reaction;

// Control line 1 of a deck, the named fields set.
struct Control {
  // The defaults ask for one energy and nothing else, so a deck made from Control{} still needs
  // one energy record in its body, which is why so many bodies start with 2.5.
  int idwba = 0, nchan = 0, nen = 1, nang = 0, nlev = 0, nreac = 0, ndwlev = 0;
  std::string Line() const {
    // Slot 0 is a filler that is not printed, so an index here equals the field number on the
    // control line: idwba is field 4 and ndwlev field 14, the two fields the "Nothing to
    // calculate" note names. Moving an entry silently feeds a value to another field.
    const int f[16] = {0, 7, 7, 7, idwba, 7, nchan, nen, nang, nlev, 0, 0, 7, nreac, ndwlev, 0};
    std::string s;
    char buf[8];
    for (int i = 1; i <= 15; ++i) {
      // Five columns per field without separators: a value of more than five characters would
      // shift the fields after it.
      std::snprintf(buf, sizeof buf, "%5d", f[i]);
      s += buf;
    }
    return s;
  }
};

std::string Deck(const Control& c, const std::vector<std::string>& body) {
  std::string s = "Later build\r\n\r\n\r\n" + c.Line() + "\r\n    1    2    3\r\n\r\n";
  for (const auto& l : body) s += l + "\r\n";
  return s;
}

// The final field is fixed at 75.0. The test of the reaction records runs with 165.0000 on the
// command line and expects 165, so a value taken from the record would show.
std::string Reaction(int proj, int targ, int ej, int res, int frame, float spin, float ex) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%5d%5d%5d%5d%5d%5d%5d%10.3f%10.5f%10.5f", proj, targ, ej, res,
                frame, 0, 0, spin, ex, 75.0);
  return buf;
}

// The fields are positional: two codes fill columns 1 to 10, four blanks follow, the parity sits
// in column 15 and twoJ in columns 16 and 17. The coefficients keep four significant digits,
// enough for the values used here to read back as the same floats.
std::string DirectLevel(int ej, int res, char parity, int twoJ, float ex,
                        const std::array<float, 5>& b) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%5d%5d    %c%2d%10.5f%10.3E%10.3E%10.3E%10.3E%10.3E", ej, res,
                parity, twoJ, ex, b[0], b[1], b[2], b[3], b[4]);
  return buf;
}

// One channel takes two deck records, joined here by the inner line break; Deck adds the break
// after the second. The target code iza2 is written before the projectile code iza1, the reverse
// of how the test tables list them.
std::string Channel(int iza2, int iza1, int nopt, int NRA = 0) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%10d%5d%5d%5d%5d%5d%5d%5d%5d\r\n%10.5f", iza2, iza1, nopt, NRA, 0,
                0, 0, 0, 0, 0.1);
  return buf;
}

// Ground states: ZA, mass value, spin-and-parity code (100 + J for "+", J - 100 for "-").
constexpr const char* kGroundStates =
    "      5\n"
    "   1002  13.135700  101.0   3007  14.907105  -98.5   6012   0.000000  100.0"
    "   6013   3.125000  -99.5   8016  -4.737000  100.0\n";

// Tests write a deck, then either read it with Run and inspect eng, or execute everything with
// Program and inspect status and text. The member order matters: wf is built first and destroyed
// last, so the folder outlasts the run time with files in it, and eng is built on rt, which is
// built on console.
class LaterDeckTest : public ::testing::Test {
 protected:
  LaterDeckTest() : rt(console), eng(rt, DwbaEngine2Profile()) {
    wf.Write("tape1300.txt", kGroundStates);
  }
  // Goes only as far as the deck: StartUp sets the names and the angle, and ReadDeck then fills
  // eng. No calculation is started, and unit 5 stays where the reading ended.
  void Run(const std::string& base, const std::string& angle = "30") {
    StartUp(eng, {"dwba-engine-2", base, angle, "result.out"});
    ReadDeck(eng);
  }
  void Write(const std::string& base, const Control& c, const std::vector<std::string>& body) {
    wf.Write(BaseName(base) + ".inp", Deck(c, body));
  }
  // Continues on unit 5 from where ReadDeck stopped, so it shows which record was left unread.
  // Trailing blanks are cut; for a blank line the search gives npos, and npos + 1 wraps to 0,
  // which yields an empty string.
  std::string NextDeckLine() {
    std::string line;
    rt.Read(5, "(A80)", engine::InList()(line, 80));
    return line.substr(0, line.find_last_not_of(' ') + 1);
  }
  // Exit status and console text of a whole run.
  std::pair<int, std::string> Program(const std::vector<std::string>& args) {
    // A run time and engine of its own, separate from the fixture's rt and eng, so the returned
    // text holds just this run's output and one test can call it repeatedly.
    std::ostringstream out;
    engine::RunTime run(out);
    const int status = engine::RunProgram(run, [&] {
      ReactionEngine e(run, DwbaEngine2Profile());
      RXNMAIN(e, args);
    });
    return {status, out.str()};
  }
  reaction::test::WorkingFolder wf;
  std::ostringstream console;
  engine::RunTime rt;
  ReactionEngine eng;
};

TEST_F(LaterDeckTest, NamesFromTheArgumentsAndTheLevelFileMayBeMissing) {
  struct Case {
    const char* base;
    const char* angle;
    const char* deck;
    const char* levels;
    float commandAngle;
  };
  // Base names are padded or cut to seven characters: abc gains four blanks, and abcdefghi loses
  // hi. The angle text is cut too: 12.34567 gives 12.3456, its first seven characters, where
  // rounding would give 12.3457.
  const Case cases[] = {{"abc", "30", "abc    .inp", "abc    .res", 30.0f},
                        {"abcdefghi", "165.0000", "abcdefg.inp", "abcdefg.res", 165.0f},
                        {"abcdefg", "12.34567", "abcdefg.inp", "abcdefg.res", 12.3456f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    wf.Write(c.deck, Deck(Control{}, {"       2.5"}));
    ReactionEngine e(rt, DwbaEngine2Profile());
    StartUp(e, {"dwba-engine-2", c.base, c.angle, "result.out"});
    ReadDeck(e);
    EXPECT_EQ(e.run.deckName, c.deck);
    EXPECT_EQ(rt.FileName(28), c.levels);
    EXPECT_EQ(e.run.commandAngle, c.commandAngle);
    EXPECT_EQ(rt.FileName(77), "result.out");
    EXPECT_EQ(rt.FileName(13), "tape1300.txt");
    // The missing level file is not created; it reads as an empty file.
    try {
      std::string line;
      rt.Read(28, "(A10)", engine::InList()(line, 10));
      FAIL() << "no stop";
    } catch (const engine::EngineStop& stop) {
      // rfind with start position 0 can match only at the beginning, so this tests for a prefix
      // and leaves the rest of the message open.
      EXPECT_EQ(stop.Lines().at(0).rfind(std::string("Input error on unit 28 (") + c.levels, 0), 0u)
          << stop.Lines().at(0);
    }
    EXPECT_FALSE(wf.Exists(c.levels));
  }
  Write("const", Control{}, {"       2.5"});
  Run("const");
  // 197.327 and 931.495 held in single precision and widened to double. Constants written as
  // doubles would differ from about the eighth digit on and fail these exact comparisons.
  EXPECT_EQ(eng.constants.hbarc, 197.32699584960938);
  EXPECT_EQ(eng.constants.amu, 931.4949951171875);
  EXPECT_EQ(eng.constants.e2, 197.32699584960938 / static_cast<double>(137.036f));
  EXPECT_EQ(eng.faclog.F.size(), 551u);
}

TEST_F(LaterDeckTest, GridsFromFirstLastAndStep) {
  struct Case {
    bool energies;
    float first, last, step;
    std::vector<float> expected;  // empty: only the count is checked
    int count;
  };
  // A step that does not divide the range stops below the last value: 1.0, 1.3, 1.6, 1.9 are four
  // points, as 2.2 would pass 2.0. From 0 to 180 in tens both ends count, giving 19.
  const Case cases[] = {{true, 1.0f, 2.0f, 0.25f, {1.0f, 1.25f, 1.5f, 1.75f, 2.0f}, 5},
                        {true, 1.0f, 2.0f, 0.3f, {}, 4},
                        {false, 0.0f, 180.0f, 10.0f, {}, 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " " << c.last << " " << c.step);
    char line[40];
    std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f", c.first, c.last, c.step);
    Control ctl;
    std::vector<std::string> body;
    // A count of 0 for energies, or -1 for angles, makes the reader expect one record with first,
    // last and step. The angle deck still carries an energy record ahead of it, because nen stays
    // at 1.
    if (c.energies) {
      ctl.nen = 0;
      body = {line};
    } else {
      ctl.nang = -1;
      body = {"       2.5", line};
    }
    Write("grid", ctl, body);
    ReactionEngine e(rt, DwbaEngine2Profile());
    StartUp(e, {"dwba-engine-2", "grid", "30", "result.out"});
    ReadDeck(e);
    const int n = c.energies ? e.run.nener : e.run.nangl;
    const std::vector<float>& grid = c.energies ? e.run.E : e.run.angles;
    ASSERT_EQ(n, c.count);
    float x = c.first;  // each point the one before plus the step, in single precision
    for (int i = 1; i <= n; ++i, x += c.step) EXPECT_EQ(grid[static_cast<std::size_t>(i)], x) << i;
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(grid[i + 1], c.expected[i]);
  }
}

TEST_F(LaterDeckTest, EnergyListCutAtTheLimitLeavesItsRestInTheDeck) {
  Control ctl;
  ctl.nen = 5000;
  ctl.nang = 2;
  std::vector<std::string> body;
  // 834 records of six values give 5004, enough for the 5000 announced. Value number n is n *
  // 0.01, so each number read tells its own place in the list.
  for (int l = 0; l < 834; ++l) {
    std::string line;
    for (int i = 1; i <= 6; ++i) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%10.2f", (6 * l + i) * 0.01);
      line += buf;
    }
    body.push_back(line);
  }
  Write("many", ctl, body);
  Run("many");
  // The limit of 3000 falls exactly at the end of a record, 500 * 6, so record 501 of the list,
  // starting with 30.01, is next. The largest energy must come from the values kept: 30, not 50.
  EXPECT_EQ(eng.run.nener, 3000);
  EXPECT_EQ(eng.run.E[3000], 30.0f);
  EXPECT_EQ(eng.run.emaxAbs, 30.0f);
  // The angle read takes the next list line.
  EXPECT_EQ(eng.run.nangl, 2);
  EXPECT_EQ(eng.run.angles[1], 30.01f);
  EXPECT_EQ(eng.run.angles[2], 30.02f);
}

TEST_F(LaterDeckTest, ZeroGridStepStopsAndKeepsThePreviousResult) {
  struct Case {
    Control ctl;
    std::vector<std::string> body;
    const char* message;
  };
  Control energy;
  energy.nen = 0;
  Control angle;
  angle.nang = -1;
  // The two decks reach a zero step in different ways: the energy record states 0.0, while the
  // angle record ends after its second value, and the blank step field reads as 0.
  const Case cases[] = {
      {energy, {"       1.0       2.0       0.0"}, "Stop in RXNMAIN because the energy step is 0"},
      {angle,
       {"       2.5", "       0.0     180.0"},
       "Stop in RXNMAIN because the angle step is 0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    wf.Write("result.out", "previous\n");
    Write("zero", c.ctl, c.body);
    const auto [status, text] = Program({"dwba-engine-2", "zero", "30", "result.out"});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(text, std::string("\n\n") + c.message + "\nStop - Program terminated.\n");
    // The stop has to come before the result file is opened for writing, or an earlier result
    // would be lost to a faulty deck.
    EXPECT_EQ(wf.Read("result.out"), "previous\n");
  }
}

TEST_F(LaterDeckTest, ReactionRecordsAndTheTransferList) {
  struct Case {
    int proj, targ, ej, res, frame;
    float spin, ex;
    const char* projectileCode;
    const char* ejectileCode;
    const char* kind;  // "elastic", "inelastic", "transfer"
  };
  // Equal particles before and after are not enough for the first two lists: the fourth record has
  // them but an excitation of -1.0, and goes with the transfers. Lithium 7 as ejectile has a blank
  // code, and a frame of 5 is stored as 1.
  const Case cases[] = {{1001, 6012, 1001, 6012, 0, 0.0f, 0.0f, "p   ", "p   ", "elastic"},
                        {1001, 6012, 1001, 6012, 0, 4.0f, 4.439f, "p   ", "p   ", "inelastic"},
                        {1001, 7015, 2004, 6012, 1, 0.0f, 0.0f, "p   ", "a   ", "transfer"},
                        {1001, 6012, 1001, 6012, 0, -3.0f, -1.0f, "p   ", "p   ", "transfer"},
                        {1001, 6012, 3007, 4006, 0, 3.0f, 0.0f, "p   ", "    ", "transfer"},
                        {1002, 6012, 1001, 6013, 5, -1.0f, 0.0f, "d   ", "p   ", "transfer"},
                        {0, 6012, 1, 6011, 0, 2.0f, 0.0f, "g   ", "n   ", "transfer"}};
  Control ctl;
  ctl.nen = 2;
  ctl.nreac = static_cast<int>(std::size(cases));
  std::vector<std::string> body = {"       1.5       2.5"};
  for (const Case& c : cases)
    body.push_back(Reaction(c.proj, c.targ, c.ej, c.res, c.frame, c.spin, c.ex));
  Write("rx", ctl, body);
  Run("rx", "165.0000");
  std::vector<int> elastic, inelastic, transfer;
  for (int k = 1; k <= ctl.nreac; ++k) {
    const Case& c = cases[k - 1];
    SCOPED_TRACE(k);
    const ReactionRecord& r = eng.run.reactions[static_cast<std::size_t>(k)];
    EXPECT_EQ(r.projectileCode, c.projectileCode);
    EXPECT_EQ(r.ejectileCode, c.ejectileCode);
    EXPECT_EQ(r.angle, 165.0f);  // the command line's, never converted
    EXPECT_EQ(r.field[5], c.frame > 0 ? 1 : 0);
    // The record's spin is already doubled and its sign is dropped here: -3.0 gives twoJ = 3.
    EXPECT_EQ(r.twoJ, static_cast<int>(std::fabs(c.spin)));
    EXPECT_EQ(r.ex, c.ex);
    EXPECT_EQ(r.targetA, c.targ % 1000);
    EXPECT_EQ(r.residualA, c.res % 1000);
    // Element 2 is the second energy of the deck, since these lists count from 1; each reaction
    // has its own row of energies.
    EXPECT_EQ(eng.run.energiesByReaction[static_cast<std::size_t>(k)][2], 2.5f);
    (std::string(c.kind) == "elastic"     ? elastic
     : std::string(c.kind) == "inelastic" ? inelastic
                                          : transfer)
        .push_back(k);
  }
  EXPECT_EQ(eng.run.reactions[3].targetSymbol, "N   ");
  EXPECT_EQ(eng.run.reactions[5].residualSymbol, "Be  ");
  EXPECT_EQ(eng.run.elastic, elastic);
  EXPECT_EQ(eng.run.inelastic, inelastic);
  EXPECT_EQ(eng.run.reaction, transfer);
}

TEST_F(LaterDeckTest, DirectLevelsWithTheirBackgroundFlag) {
  struct Case {
    std::array<float, 5> b;
    int flag;
  };
  // One nonzero coefficient out of five sets the flag, whatever its place or sign; the second and
  // third rows test the first and the last alone.
  const Case cases[] = {{{0, 0, 0, 0, 0}, 0},
                        {{1, 0, 0, 0, 0}, 1},
                        {{0, 0, 0, 0, -2.5E-3f}, 1},
                        {{2.5f, 0.01f, -1E-4f, 0.002f, 3E-6f}, 1}};
  for (int ndwlev : {-4, 4, 9}) {
    SCOPED_TRACE(ndwlev);
    Control ctl;
    ctl.ndwlev = ndwlev;
    std::vector<std::string> body = {"       2.5"};
    const int records = ndwlev == 9 ? 9 : 4;
    for (int k = 0; k < records; ++k)
      body.push_back(DirectLevel(1001, 6012, k % 2 ? '-' : '+', k, 0.5f * k, cases[k % 4].b));
    Write("lev", ctl, body);
    ReactionEngine e(rt, DwbaEngine2Profile());
    StartUp(e, {"dwba-engine-2", "lev", "30", "result.out"});
    ReadDeck(e);
    // At most seven records are taken, and the sign of the count survives in nsel: -4 stays -4,
    // while 9 becomes 7.
    const int read = std::min(std::abs(ndwlev), 7);
    EXPECT_EQ(e.run.nsel, ndwlev < 0 ? -read : read);
    for (int k = 1; k <= read; ++k) {
      const LevelSelection& l = e.run.selections[static_cast<std::size_t>(k)];
      const Case& c = cases[(k - 1) % 4];
      EXPECT_EQ(l.ejectile, 1001);
      EXPECT_EQ(l.residual, 6012);
      EXPECT_EQ(l.parity, (k - 1) % 2 ? "-   " : "+   ");
      EXPECT_EQ(l.twoJ, k - 1);
      EXPECT_EQ(l.ex, 0.5f * static_cast<float>(k - 1));
      for (int b = 1; b <= 5; ++b)
        EXPECT_EQ(l.background[static_cast<std::size_t>(b)], c.b[static_cast<std::size_t>(b - 1)])
            << k << " B" << b;
      EXPECT_EQ(l.backgroundFlag, c.flag) << k;
    }
    if (ndwlev == 9) {
      // Skipping 15 columns lands on twoJ. The loop gave the record with k = 7, the eighth, twoJ =
      // 7, so reading 7 proves that exactly seven were consumed. nlev merely serves as a spare
      // integer to read into.
      e.rt.Read(5, "(15X,I2)", engine::InList()(e.run.nlev));
      EXPECT_EQ(e.run.nlev, 7);  // the eighth record is left in the deck
    }
  }
}

TEST_F(LaterDeckTest, ChannelRecordsOfTheDeck) {
  struct Case {
    int iza1, iza2;
    const char* projectile;
    int twoS, twoI;
    const char* parity;
  };
  // Spins and parities of the nuclei in the ground-state table follow from its codes: -98.5 for
  // 3007 means J = 100 - 98.5 = 1.5 with parity "-", hence a doubled spin of 3; 101.0 for 1002
  // gives J = 1 and 2.
  const Case cases[] = {{0, 6012, "g   ", 0, 0, "+   "},    {2003, 6012, "h   ", 1, 0, "+   "},
                        {3007, 6012, "Li  ", 3, 0, "+   "}, {1001, 6013, "p   ", 1, 1, "-   "},
                        {1002, 8016, "d   ", 2, 0, "+   "}, {1001, 3007, "p   ", 1, 3, "-   "}};
  Control ctl;
  // Sixty channels are announced but 50 supplied, followed by a line that is no channel. Reading
  // past the limit of 50 would run into that line.
  ctl.nchan = 60;
  std::vector<std::string> body = {"       2.5"};
  for (int k = 0; k < 50; ++k) {
    const Case& c = cases[static_cast<std::size_t>(k) % std::size(cases)];
    body.push_back(Channel(c.iza2, c.iza1, 6101, k + 1));
  }
  body.push_back("not a channel record");
  Write("chan", ctl, body);
  Run("chan");
  EXPECT_EQ(eng.run.nchan, 50);
  EXPECT_EQ(eng.channels.count, 50);
  EXPECT_EQ(NextDeckLine(), "not a channel record");
  for (int k = 1; k <= 50; ++k) {
    const Case& c = cases[static_cast<std::size_t>(k - 1) % std::size(cases)];
    const ChannelEntry& e = eng.channels.entry[static_cast<std::size_t>(k)];
    SCOPED_TRACE(testing::Message() << c.iza1 << " on " << c.iza2);
    EXPECT_EQ(e.NRA, k);  // the records in their order
    EXPECT_EQ(e.projectileSymbol, c.projectile);
    EXPECT_EQ(e.twoS, c.twoS);
    EXPECT_EQ(e.twoJ, c.twoI);
    EXPECT_EQ(e.targetParity, c.parity);
    // Compared exactly, so the exponent must be this single-precision third; a true cube-root
    // function could differ in the last digits.
    EXPECT_EQ(e.targetCubeRoot, std::pow(e.targetMass, 0.33333334f));
    EXPECT_EQ(e.projectileCubeRoot, std::pow(e.projectileMass, 0.33333334f));
  }
  // The first case has projectile code 0, so its mass must equal the one AMASSU gives for 0, 0.
  EXPECT_EQ(eng.channels.entry[1].projectileMass, AMASSU(0, 0));

  // A light projectile outside the particle table: a line naming it, then the stop.
  for (int za : {1004, 2002}) {
    Control one;
    one.nchan = 1;
    Write("light", one, {"       2.5", Channel(6012, za, 2503)});
    const auto [status, text] = Program({"dwba-engine-2", "light", "30", "result.out"});
    EXPECT_EQ(status, 1) << za;
    EXPECT_EQ(text, "\n\n\n          Stop in readchn because particle with iza1=    " +
                        std::to_string(za) + " is absent\nStop - Program terminated.\n");
  }
}

TEST_F(LaterDeckTest, RunEndsWithThePlainStop) {
  struct Case {
    const char* what;
    Control ctl;
    std::vector<std::string> body;
  };
  Control none;
  none.nreac = 1;
  Control dwba;
  dwba.idwba = 1;
  Control direct;
  direct.ndwlev = -1;
  direct.nchan = 1;
  // Direct levels without a transfer reaction: the sums run and find nothing to sum.
  const Case cases[] = {
      {"nothing to calculate", none, {"       2.5", Reaction(1001, 6012, 2004, 5009, 0, 0, 0)}},
      {"DWBA records", dwba, {"       2.5"}},
      {"direct levels",
       direct,
       {"       2.5", Channel(6012, 1001, 2503),
        DirectLevel(2004, 5009, '+', 0, 0, {1, 0, 0, 0, 0})}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wf.Write("run.out", "previous\n");
    Write("run", c.ctl, c.body);
    const auto [status, text] = Program({"dwba-engine-2", "run", "30", "run.out"});
    EXPECT_EQ(status, 0);
    const std::string note = std::string(c.what) == "nothing to calculate"
                                 ? "Nothing to calculate: the deck run    .inp sets neither the "
                                   "DWBA switch (control line 1, field 4) nor level selections "
                                   "(field 14)\n"
                                 : "";
    // All three decks are valid and end with status 0; the first alone adds a note, since it sets
    // neither switch. The closing line is the same as after an error, so only the status tells the
    // two apart.
    EXPECT_EQ(text, note + "Stop - Program terminated.\n");
    EXPECT_FALSE(wf.Exists("run    .res"));
    EXPECT_EQ(wf.Read("run.out"), "previous\n");
  }
  // File and deck errors: the run time's messages and exit status 1.
  const auto [missing, text] = Program({"dwba-engine-2", "absent", "30", "run.out"});
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(text, "absent .inp: file not found\nStop - Program terminated.\n");
  Control bad;
  bad.nreac = 1;
  // The letter inside the second number makes the record unreadable. It is record 8: six records
  // of heading, the energy, then this one.
  Write("bad", bad, {"       2.5", "    1 60x2    1 6012"});
  const auto [status, badText] = Program({"dwba-engine-2", "bad", "30", "run.out"});
  EXPECT_EQ(status, 1);
  EXPECT_EQ(badText.rfind("Input error on unit 5 (bad    .inp), record 8: ", 0), 0u) << badText;
  // The deck itself is valid here, so the status of 1 comes from the angle argument x, which is
  // not a number.
  wf.Write(BaseName("ang") + ".inp", Deck(Control{}, {"       2.5"}));
  EXPECT_EQ(Program({"dwba-engine-2", "ang", "x", "run.out"}).first, 1);
  // Levels asked for without a level file: the empty file ends the run at its first read.
  Control levels;
  levels.nlev = 3;
  levels.nchan = 2;
  Write("lev", levels, {"       2.5", Channel(6012, 1001, 2503), Channel(3007, 2004, 2503)});
  const auto [noLevels, levelText] = Program({"dwba-engine-2", "lev", "30", "run.out"});
  EXPECT_EQ(noLevels, 1);
  EXPECT_EQ(levelText.rfind("Input error on unit 28 (lev    .res)", 0), 0u) << levelText;
  EXPECT_EQ(wf.Read("run.out"), "previous\n");
}

TEST(PlainStop, EndsNormallyAndKeepsWhatWasWritten) {
  reaction::test::WorkingFolder wf;
  wf.Write("kept.out", "previous\n");
  std::ostringstream console;
  engine::RunTime rt(console);
  // EngineEnd is the normal way out of nested code: RunProgram turns it into status 0, and what
  // was written to unit 77 before the throw must still reach the file.
  const int status = engine::RunProgram(rt, [&] {
    rt.Open(77, "kept.out");
    rt.Write(77, "(F11.4)", {2.5f});
    throw engine::EngineEnd();
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(console.str(), "Stop - Program terminated.\n");
  // The new text replaces the earlier content instead of following it; F11.4 sets 2.5
  // right-aligned in eleven columns, five blanks and six characters.
  EXPECT_EQ(wf.Read("kept.out"), "     2.5000\n");
}

}  // namespace
