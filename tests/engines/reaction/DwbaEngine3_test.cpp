// dwba-engine-3 beside dwba-engine-2, both profiles in one run of the tests: the direct-level
// records without background, the sums without the DWBA switch and with the one result table
// of the last group, the resonance workspace limit and the built-in potentials. The sums
// take the DWBA amplitudes of the module, counted per energy; the collective records of the
// test deck have no multipole, so their amplitudes are zero and the sums are the resonance
// part (the (d,p) decks with their transfer amplitudes run in LaterDwbaDecks_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engines/reaction/core/BuiltinPotentials.h"
#include "engines/reaction/core/ChannelKinematics.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/dwba/DwbaDriver.h"
#include "engines/reaction/dwba/DwbaRecords.h"
#include "engines/reaction/main/Rxnmain.h"
#include "engines/reaction/optical/OpticalModel.h"
#include "engines/reaction/runtime/Program.h"
#include "tests/engines/reaction/DwbaDeckSupport.h"

namespace {

using namespace reaction;
using reaction::test::ChannelRecord;
using reaction::test::Ints;
using reaction::test::Reals;

// Ground states: ZA, mass value, spin-and-parity code (100 + J for "+", J - 100 for "-").
constexpr const char* kGroundStates =
    "      9\n"
    "   1001   7.288971  100.5   1002  13.135722  101.0   2004   2.424916  100.0"
    "   5009  12.416486  -98.5   6012   0.000000  100.0\n"
    "   7014   2.863417  101.0   8016  -4.737002  100.0   8017  -0.808764  102.5"
    "  10020  -7.041932  100.0\n";

std::string Reaction(int proj, int targ, int ej, int res, int frame, float spin, float ex) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%5d%5d%5d%5d%5d%5d%5d%10.4f%10.5f%10.5f\r\n", proj, targ, ej, res,
                frame, 0, 0, spin, ex, 0.0);
  return buf;
}

// A direct-level record; with coefficients, the five background values of dwba-engine-2's
// layout follow in columns 28 to 77.
std::string DirectLevel(int ej, int res, char parity, int twoJ, float ex,
                        const std::array<float, 5>* b = nullptr) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%5d%5d    %c%2d%10.5f", ej, res, parity, twoJ, ex);
  std::string s = buf;
  if (b) {
    std::snprintf(buf, sizeof buf, "%10.3E%10.3E%10.3E%10.3E%10.3E", (*b)[0], (*b)[1], (*b)[2],
                  (*b)[3], (*b)[4]);
    s += buf;
  }
  return s + "\r\n";
}

// p + 12C -> alpha + 9B over 21 energies 11.5 .. 12.5 MeV, two 3/2- levels of 13N; the
// DWBA records (collective, two final levels 3/2- at 0 and 2.5 MeV, two partial waves)
// and a level file for direct levels to both final levels.
struct Deck {
  int idwba = 1, nlev = 2, iout = 1, ndwlev = 1, nlmax = 3;
  std::vector<std::string> reactions = {Reaction(1001, 6012, 2004, 5009, 0, -3.0f, 0.0f)};
  std::vector<std::string> direct = {DirectLevel(2004, 5009, '-', 3, 0.0f)};
  std::string energies = "   11.5000   12.5000    0.0500\r\n";
  int nen = 0;
  std::string channels =
      ChannelRecord(6012, 1001, 2503, 200, 0, 0.1) + ChannelRecord(5009, 2004, 4189, 200, 0, 0.1);
  std::vector<double> dwbaLevels = {0.0, 2.5};
  float dwbaSpin = -1.5f;
  std::string Text() const {
    std::string s =
        "Third build test deck\r\nwritten by the tests\r\nInstitute of Test Physics\r\n";
    s += Ints({0, 0, 0, idwba, 0, 2, nen, 0, nlev, iout, 0, 0, static_cast<int>(reactions.size()),
               ndwlev, nlmax});
    s += "\r\n\r\n" + energies;
    for (const auto& r : reactions) s += r;
    s += channels;
    if (idwba != 0) {
      s += Ints({1, static_cast<int>(dwbaLevels.size()), 2, 0, 0, 0, 0, 0}) +
           Reals({0, 0, 0, 0, 0, 0});
      for (double ex : dwbaLevels) s += Reals({ex, dwbaSpin, 1.0});
    }
    for (const auto& d : direct) s += d;
    return s;
  }
};

std::string LevelHeader(float Er, float G, float E2, float G2, int spin) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%10.5f%10.5f%10.5f%10.5f%5d%5d\r\n", Er, G, E2, G2, spin, 9);
  return buf;
}
std::string Pair(float l2, float j2, float w3, float w4 = 0, float w5 = 0, float w6 = 0) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%5.1f%5.1f%10.5f%10.5f%10.5f%10.5f%10.5f\r\n", l2, j2, w3, w4, w5,
                w6, 0.0);
  return buf;
}
// Two levels, one entrance pair (2L, 2j) = (2, 3) each; the exit pairs (0, 0) and (4, 4)
// of every direct level in the deck, the second final level with its own widths.
std::string LevelFile(int directLevels) {
  std::string s = LevelHeader(12.9f, 0.3f, 13.25f, 0.1f, -3) + Pair(2, 3, 0.05f, 0.2f, 0.02f) +
                  LevelHeader(13.1f, 0.2f, 0, 0, -3) + Pair(2, 3, 0.04f, -0.3f);
  for (int k = 1; k <= directLevels; ++k) {
    const float f = k == 1 ? 1.0f : 0.4f;
    s += DirectLevel(2004, 5009, '-', 3, k == 1 ? 0.0f : 2.5f);
    s += Pair(0, 0, 0.03f * f, 0.1f, 0.01f) + Pair(4, 4, 0.02f * f, 0.5f, 0.005f);
    s += Pair(0, 0, 0.01f * f, -0.2f) + Pair(4, 4, 0.03f * f, 0.7f);
  }
  return s;
}

// A build's profile as its program makes it; its DWBA amplitudes count the energies they
// are asked for.
ReactionProfile Counted(ReactionProfile p, std::shared_ptr<int> calls) {
  AddLaterDwbaSteps(p);
  AddLaterPotentials(p);
  p.strategies.dwbaEnergy = [real = p.strategies.dwbaEnergy, calls](ReactionEngine& e, float E,
                                                                    int k) {
    ++*calls;
    return real(e, E, k);
  };
  return p;
}

struct Outcome {
  int status = 0;
  std::string console;
  std::string result;
  int dwbaCalls = 0;
  std::vector<std::vector<float>> sigma;
  LevelSelection level;  // the first direct level
};

class DwbaEngine3Test : public ::testing::Test {
 protected:
  DwbaEngine3Test() { wf.Write("tape1300.txt", kGroundStates); }
  // Runs the deck (and level file) through the whole program of the profile.
  Outcome Program(const ReactionProfile& profile, const Deck& deck, const std::string& levels) {
    wf.Write("deck3  .inp", deck.Text());
    wf.Write("deck3  .res", levels);
    wf.Write("result.out", "previous\n");
    Outcome r;
    std::ostringstream out;
    engine::RunTime rt(out);
    auto calls = std::make_shared<int>(0);
    std::unique_ptr<ReactionEngine> eng;
    r.status = engine::RunProgram(rt, [&] {
      eng = std::make_unique<ReactionEngine>(rt, Counted(profile, calls));
      RXNMAIN(*eng, {"dwba-engine", "deck3", "30", "result.out"});
    });
    r.console = out.str();
    r.result = wf.Read("result.out");
    r.dwbaCalls = *calls;
    if (eng) {
      r.sigma = eng->resonance.sigma;
      r.level = eng->run.selections[1];
    }
    return r;
  }
  // The table the result file holds for sigma of reaction k.
  static std::string Table(const Outcome& r, int k) {
    std::string s;
    char line[40];
    for (int j = 1; j <= 21; ++j) {
      const float E = 11.5f + 0.05f * static_cast<float>(j - 1);
      std::snprintf(line, sizeof line, "%11.4f%11.4E\n", E,
                    r.sigma[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)]);
      s += line;
    }
    return s;
  }
  reaction::test::WorkingFolder wf;
};

const char kEnd[] = "Stop - Program terminated.\n";

// Direct-level records: only a positive count reads them, at most 7, and columns beyond 27
// are not read; dwba-engine-2 reads |count| records with their coefficients.
TEST_F(DwbaEngine3Test, DirectLevelRecordsOfThisBuild) {
  const std::array<float, 5> b = {2.5f, 0.01f, -1E-4f, 0.002f, 3E-6f};
  std::vector<std::string> records;
  for (int k = 0; k < 9; ++k)
    records.push_back(DirectLevel(2004, 5009, k % 2 ? '+' : '-', k, 0.25f * static_cast<float>(k),
                                  k % 2 ? &b : nullptr));
  struct Case {
    int ndwlev;
    bool third;
    int nsel, read;
  };
  const Case cases[] = {{9, true, 7, 7}, {4, true, 4, 4},  {-3, true, -3, 0},
                        {0, true, 0, 0}, {9, false, 7, 7}, {-3, false, -3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ndwlev << (c.third ? " dwba-engine-3" : " dwba-engine-2"));
    Deck d;
    d.idwba = 0;
    d.nlev = 0;
    d.ndwlev = c.ndwlev;
    d.reactions.clear();
    d.direct = records;
    d.direct.push_back("the record after\r\n");
    wf.Write("lev    .inp", d.Text());
    std::ostringstream out;
    engine::RunTime rt(out);
    ReactionEngine eng(rt, c.third ? DwbaEngine3Profile() : DwbaEngine2Profile());
    StartUp(eng, {"dwba-engine", "lev", "30", "result.out"});
    ReadDeck(eng);
    EXPECT_EQ(eng.run.nsel, c.nsel);
    for (int k = 1; k <= c.read; ++k) {
      const LevelSelection& l = eng.run.selections[static_cast<std::size_t>(k)];
      EXPECT_EQ(l.ejectile, 2004);
      EXPECT_EQ(l.residual, 5009);
      EXPECT_EQ(l.parity, (k - 1) % 2 ? "+   " : "-   ");
      EXPECT_EQ(l.twoJ, k - 1);
      EXPECT_EQ(l.ex, 0.25f * static_cast<float>(k - 1));
      const bool coefficients = !c.third && (k - 1) % 2 == 1;
      EXPECT_EQ(l.background[1], coefficients ? 2.5f : 0.0f) << k;
      EXPECT_EQ(l.background[5], coefficients ? 3E-6f : 0.0f) << k;
      EXPECT_EQ(l.backgroundFlag, coefficients ? 1 : 0) << k;
    }
    std::string next;
    eng.rt.Read(5, "(A17)", engine::InList()(next, 17));
    EXPECT_EQ(next, records.size() > static_cast<std::size_t>(c.read)
                        ? records[static_cast<std::size_t>(c.read)].substr(0, 17)
                        : "the record after ");
  }
}

// The sums and the result file, a table of decks through both builds: the sums run without
// the DWBA switch and take the DWBA final state of every group; the result file gets the
// table of the last group's last member whatever the output switch.
TEST_F(DwbaEngine3Test, SumsAndTheResultFile) {
  const std::string twoDirect = LevelFile(2);
  struct Case {
    const char* what;
    bool third;
    Deck deck;
    int status;
    const char* console;  // the lines before the end line
    int table;            // reaction whose table the file holds, 0: the previous file
    int dwbaCalls;
  };
  Deck elastic;
  elastic.idwba = 0;
  elastic.reactions = {Reaction(1001, 6012, 1001, 6012, 0, 0.0f, 0.0f),
                       Reaction(1001, 6012, 1001, 6012, 0, 4.0f, 4.439f)};
  elastic.direct = {DirectLevel(1001, 6012, '+', 0, 0.0f), DirectLevel(1001, 6012, '+', 4, 4.439f)};
  elastic.ndwlev = 2;
  elastic.nlev = 0;
  Deck noDwba;
  noDwba.idwba = 0;
  noDwba.nlev = 0;
  Deck iout0;
  iout0.iout = 0;
  // Two groups of two members each: level energies 0 and 2.5 MeV, the frame flags differ.
  Deck groups;
  groups.reactions = {Reaction(1001, 6012, 2004, 5009, 0, -3.0f, 0.0f),
                      Reaction(1001, 6012, 2004, 5009, 1, -3.0f, 0.0f),
                      Reaction(1001, 6012, 2004, 5009, 0, -3.0f, 2.5f),
                      Reaction(1001, 6012, 2004, 5009, 1, -3.0f, 2.5f)};
  groups.direct = {DirectLevel(2004, 5009, '-', 3, 0.0f), DirectLevel(2004, 5009, '-', 3, 2.5f)};
  groups.ndwlev = 2;
  Deck negative = groups;
  negative.ndwlev = -2;
  const char* lost = " Result file holds reaction 4 only; tables not kept of reactions 1 2 3\n";
  const Case cases[] = {
      {"IDWBA 0, elastic and inelastic records", true, elastic, 0, "", 0, 0},
      {"IDWBA 0, a (p, alpha) reaction with its direct level", true, noDwba, 1,
       " Stop in CALCSUM before 3300\n", 0, 0},
      {"IDWBA 0 in dwba-engine-2", false, noDwba, 0, "", 0, 0},
      {"IOUT 0", true, iout0, 0, "", 1, 21},
      {"IOUT 0 in dwba-engine-2", false, iout0, 0, "", 0, 21},
      {"two groups", true, groups, 0, lost, 4, 42},
      {"two groups in dwba-engine-2", false, groups, 0, lost, 4, 42},
      // No direct level is read, so no group is formed and the DWBA is never asked;
      // dwba-engine-2 reads both records and sums without the DWBA amplitudes.
      {"NDWLEV -2", true, negative, 0, "", 0, 0},
      {"NDWLEV -2 in dwba-engine-2", false, negative, 0, lost, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = Program(c.third ? DwbaEngine3Profile() : DwbaEngine2Profile(), c.deck,
                              c.deck.nlev > 0 ? twoDirect : "");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.console, std::string(c.console) + kEnd);
    EXPECT_EQ(r.dwbaCalls, c.dwbaCalls);
    if (c.table == 0) {
      EXPECT_EQ(r.result, "previous\n");
      continue;
    }
    EXPECT_EQ(r.result, Table(r, c.table));
    // Every reaction of a group got its cross-sections, and the groups differ.
    for (int k = 1; k <= static_cast<int>(c.deck.reactions.size()); ++k)
      EXPECT_GT(r.sigma[static_cast<std::size_t>(k)][11], 0.0f) << k;
    if (c.deck.reactions.size() == 4) {
      EXPECT_NE(Table(r, 2), Table(r, 4));
      EXPECT_NE(Table(r, 3), Table(r, 4)) << "laboratory and c.m. angles";
    }
  }
}

// A direct-level record with the five coefficients of dwba-engine-2's layout in columns 28
// to 77 runs as the same record cut after column 27; in dwba-engine-2 they add a background.
TEST_F(DwbaEngine3Test, ColumnsAfterTheExcitationEnergyAreIgnored) {
  const std::array<float, 5> b = {5.0f, 0.1f, 0.0f, 0.0f, 0.0f};
  Deck cut;
  Deck full;
  full.direct = {DirectLevel(2004, 5009, '-', 3, 0.0f, &b)};
  const std::string levels = LevelFile(1);
  const Outcome third = Program(DwbaEngine3Profile(), cut, levels);
  ASSERT_EQ(third.status, 0) << third.console;
  const Outcome thirdFull = Program(DwbaEngine3Profile(), full, levels);
  EXPECT_EQ(thirdFull.result, third.result);
  EXPECT_EQ(thirdFull.console, third.console);
  EXPECT_EQ(thirdFull.level.backgroundFlag, 0);
  const Outcome second = Program(DwbaEngine2Profile(), cut, levels);
  const Outcome secondFull = Program(DwbaEngine2Profile(), full, levels);
  EXPECT_EQ(secondFull.level.backgroundFlag, 1);
  // At 12 MeV the background adds 5 (1 + 0.1 x 12) = 11 mb/sr.
  EXPECT_NEAR(secondFull.sigma[1][11] - second.sigma[1][11], 11.0f, 1e-4f);
}

// One transfer reaction, no background coefficients, the output switch 1, potentials 2503
// and 4189, DWBA records without a multipole: both builds write the same resonance
// cross-sections.
TEST_F(DwbaEngine3Test, BothBuildsGiveTheSameResonanceSums) {
  const Deck deck;
  const std::string levels = LevelFile(1);
  const Outcome second = Program(DwbaEngine2Profile(), deck, levels);
  const Outcome third = Program(DwbaEngine3Profile(), deck, levels);
  ASSERT_EQ(second.status, 0) << second.console;
  ASSERT_EQ(third.status, 0) << third.console;
  EXPECT_EQ(third.console, kEnd);
  EXPECT_EQ(third.result, second.result);
  EXPECT_EQ(third.result, Table(third, 1));
  EXPECT_EQ(third.dwbaCalls, 21);
  EXPECT_EQ(second.dwbaCalls, 21);
  int peaks = 0;  // the levels show in the table
  for (int j = 2; j < 21; ++j)
    peaks += third.sigma[1][static_cast<std::size_t>(j)] > third.sigma[1][j - 1u] &&
             third.sigma[1][static_cast<std::size_t>(j)] > third.sigma[1][j + 1u];
  EXPECT_GE(peaks, 1);
}

// The angular work array LENMATR = 2 Ne Nt Np nE NJ (one member) against 2253250: at the
// limit the table is written; beyond it the message and a fatal stop, never a table without
// its resonance part.
TEST_F(DwbaEngine3Test, ResonanceWorkspaceLimit) {
  struct Case {
    int twoJ;
    const char* message;
  };
  const Case cases[] = {
      {9012, nullptr},  // 2 x 125 x 9013 = 2253250
      {9014, "\n\nStop in RESFUNE because LENMATR =   2253750 > LEAMAT=   2253250\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.twoJ);
    Deck d;
    d.nlev = 0;
    d.energies = "   20.0000   20.1240    0.0010\r\n";
    d.channels = ChannelRecord(6012, 6012, 2503, 200, 0, 0.1) +
                 ChannelRecord(10020, 2004, 2503, 200, 0, 0.1);
    d.reactions = {Reaction(6012, 6012, 2004, 10020, 0, static_cast<float>(c.twoJ), 0.0f)};
    d.direct = {DirectLevel(2004, 10020, '+', 0, 0.0f)};
    d.dwbaLevels = {0.0};
    d.dwbaSpin = static_cast<float>(c.twoJ) / 2.0f;
    const Outcome r = Program(DwbaEngine3Profile(), d, "");
    if (c.message == nullptr) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.console, kEnd);
      EXPECT_EQ(std::count(r.result.begin(), r.result.end(), '\n'), 125);
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, std::string(c.message) + kEnd);
    EXPECT_EQ(r.result, "previous\n");
  }
}

// The programs choose their builds: a transfer reaction with its direct level and no DWBA
// records stops dwba-engine-3 in its sums and leaves dwba-engine-2 without sums.
TEST_F(DwbaEngine3Test, ProgramsOfBothBuilds) {
  Deck d;
  d.idwba = 0;
  d.nlev = 0;
  struct Case {
    const char* program;
    int status;
    std::string console;
  };
  const Case cases[] = {{"dwba-engine-3", 1, std::string(" Stop in CALCSUM before 3300\n") + kEnd},
                        {"dwba-engine-2", 0, kEnd}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    wf.Write("deck3  .inp", d.Text());
    wf.Write("result.out", "previous\n");
    EXPECT_EQ(reaction::test::RunEngineProgram(wf.Path(), c.program, {"deck3", "30", "result.out"}),
              c.status);
    EXPECT_EQ(wf.Read("console.txt"), c.console);
    EXPECT_EQ(wf.Read("result.out"), "previous\n");
  }
}

// The potential of a DWBA state through the programs: d + 16O -> p + 17O with one bound
// neutron state on the core of the state record, in the potential it names.
TEST_F(DwbaEngine3Test, PotentialsOfTheDwbaStatesInBothPrograms) {
  const auto deck = [](int npot, int core) {
    std::string s = "States\r\n\r\n\r\n" + Ints({0, 0, 0, 1, 0, 2, 1, 0, 0, 1, 0, 0, 0, 0, 0}) +
                    "\r\n\r\n" + Reals({8.0}) + ChannelRecord(8016, 1002, 4189, 0, 0, 0.1) +
                    ChannelRecord(8017, 1001, 2503, 0, 0, 0.1) + Ints({4, 1, 15, 0, 200}) +
                    Reals({0.54, 0.85, 0.85, 0.621, 1.55, 0.1}) + Reals({0.0, 2.5, 1.0});
    char state[80];
    std::snprintf(state, sizeof state, "-4.143 0.1 2.5 %d 1 %d 0 2 5 200\r\n", core, npot);
    return s + state;
  };
  const std::string warning = "Warning: potential 6107 is not built in; zero potential\n";
  struct Case {
    const char* program;
    int npot, core, status;
    std::string console;  // empty: the normal end, whatever the search says
  };
  const Case cases[] = {
      {"dwba-engine-3", 6107, 8016, 1,
       warning +
           "\n\n\n     STOP IN [READDW] BECAUSE STATE 1 HAS THE CENTRAL DIFFUSENESS 0 "
           "(POTENTIAL 6107)\n" +
           kEnd},
      {"dwba-engine-2", 6107, 8016, 0, ""},
      {"dwba-engine-3", 6101, 7014, 1, engine::ListWrite({"izt=", 7, "  iat=", 14}) + "\n" + kEnd},
      {"dwba-engine-3", 6101, 8016, 0, ""},
      {"dwba-engine-2", 6101, 7014, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.program << " " << c.npot << " on " << c.core);
    wf.Write("state  .inp", deck(c.npot, c.core));
    EXPECT_EQ(reaction::test::RunEngineProgram(wf.Path(), c.program, {"state", "30", "out.txt"}),
              c.status);
    const std::string console = wf.Read("console.txt");
    if (c.console.empty()) {
      EXPECT_EQ(console.find("Warning: potential"), std::string::npos) << console;
      EXPECT_EQ(console.substr(console.size() - std::string(kEnd).size()), kEnd);
    } else {
      EXPECT_EQ(console, c.console);
    }
  }
}

class PotentialTest : public ::testing::Test {
 protected:
  PotentialTest() : rt(console) { wf.Write("tape1300.txt", kGroundStates); }
  static ReactionProfile Profile(bool third) {
    ReactionProfile p = third ? DwbaEngine3Profile() : DwbaEngine2Profile();
    AddLaterPotentials(p);
    return p;
  }
  // The block of potential nopt for projectile iza1 on target iza2 at E.
  static PotentialBlock Set(ReactionEngine& eng, int nopt, int iza1, int iza2, float E) {
    eng.channel.radiusScale = 2.0f;
    BINDEN(eng, nopt, 0, 0, 0, 0, iza1, iza2);
    eng.potential.Vv = eng.potential.further[4] = 7.0f;  // words of an earlier set
    eng.profile.strategies.opticalPotential(eng, E);
    return eng.potential;
  }
  static std::vector<float> Words(const PotentialBlock& p) {
    return {p.Vv, p.rvv, p.avv, p.Vsor, p.rsor, p.asor, p.Wd, p.rwd, p.awd, p.rcou};
  }
  reaction::test::WorkingFolder wf;
  std::ostringstream console;
  engine::RunTime rt;
};

// 6107 is not built into dwba-engine-3: all 26 words 0 and one warning per channel; 6101
// keeps its set on carbon-12 at any energy and takes the energy term on oxygen-16.
TEST_F(PotentialTest, SetsOfBothBuilds) {
  const std::vector<float> k6101 = {120.02f, 0.9f,   0.9f,   2.03f, 0.9f,
                                    0.9f,    4.024f, 2.861f, 0.5f,  1.3f};
  const std::vector<float> k6107 = {121.78f, 0.9f,    0.9f,   1.6746f,  0.9f,
                                    0.9f,    4.5414f, 2.861f, 0.48304f, 1.3f};
  const std::vector<float> zero(10, 0.0f);
  struct Case {
    bool third;
    int nopt, target;
    float E;
    std::vector<float> words;
  };
  const Case cases[] = {
      {true, 6107, 6012, 10.0f, zero},   {false, 6107, 6012, 10.0f, k6107},
      {true, 6101, 6012, 0.5f, k6101},   {true, 6101, 6012, 80.0f, k6101},
      {false, 6101, 7014, 10.0f, k6101},  // dwba-engine-2 takes any target
      {true, 1234, 6012, 10.0f, zero},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.third << " " << c.nopt << " " << c.target << " " << c.E);
    ReactionEngine eng(rt, Profile(c.third));
    const PotentialBlock p = Set(eng, c.nopt, 1001, c.target, c.E);
    EXPECT_EQ(Words(p), c.words);
    EXPECT_EQ(p.further[4], 0.0f);
  }
  for (bool third : {true, false}) {
    ReactionEngine eng(rt, Profile(third));
    for (float E : {1.0f, 10.0f, 33.3f}) {
      const PotentialBlock p = Set(eng, 6101, 1001, 8016, E);
      EXPECT_EQ(p.awd, 1.34E-5f + 0.41216f * E) << E;
      EXPECT_EQ(p.Vv, 120.02f);
    }
  }
  // The warning: once per channel, whatever the energies; every channel of its own.
  console.str("");
  ReactionEngine eng(rt, Profile(true));
  for (float E : {5.0f, 6.0f, 7.0f}) {
    Set(eng, 6107, 1001, 6012, E);
    Set(eng, 6107, 2004, 6012, E);
    Set(eng, 6107, 1001, 8016, E);
    Set(eng, 2503, 1001, 6012, E);
  }
  const std::string warning = "Warning: potential 6107 is not built in; zero potential\n";
  EXPECT_EQ(console.str(), warning + warning + warning);
  console.str("");
  ReactionEngine second(rt, Profile(false));
  Set(second, 6107, 1001, 6012, 5.0f);
  EXPECT_EQ(console.str(), "");
}

// The defaults of 6101 give way to a potential set changed by an active fit, as in
// dwba-engine-2, before the target check.
TEST_F(PotentialTest, FitOverridesOf6101) {
  ReactionEngine eng(rt, Profile(true));
  ParameterChanges& ch = eng.fit.changes;
  ch.fitMode = 1;
  ch.last = 3;
  ch.records[3].applied = true;
  ch.Value(3, 1) = 99.5f;
  ch.Value(3, 12) = 0.5f;
  PotentialBlock p = Set(eng, 6101, 1001, 8016, 10.0f);
  EXPECT_EQ(p.Vv, 99.5f);
  EXPECT_EQ(p.awd, 1.34E-5f + 0.5f * 10.0f);
  ch.fitMode = 0;
  p = Set(eng, 6101, 1001, 8016, 10.0f);
  EXPECT_EQ(p.Vv, 120.02f);
}

// 6101 on a target other than carbon-12 and oxygen-16 ends the run at the first set-up of
// the channel: the line with its charge and mass number, then a fatal stop.
TEST_F(PotentialTest, Potential6101OnNitrogen14EndsTheRun) {
  for (int target : {6012, 7014}) {
    SCOPED_TRACE(target);
    console.str("");
    rt.Open(13, "tape1300.txt", engine::FileStatus::Unknown);
    ReactionEngine eng(rt, Profile(true));
    FACLOG(eng.faclog, 550);
    OpticalWorkspace ws(eng);
    ChannelEntry e;
    e.projectileZA = 1001;
    e.targetZA = target;
    e.nopt = 6101;
    e.NRA = 200;
    e.step = 0.1f;
    ASSERT_TRUE(DeriveChannel(e, eng.groundStates, rt));
    eng.channels.entry[1] = e;
    eng.channels.count = 1;
    loadcn(eng, 1, 1);
    const WorkingSet& w = eng.sets.first;
    const int status = engine::RunProgram(rt, [&] {
      float sigang = 0;
      SPHOPT(eng, ws, 0, 1, 1, w.twoS, w.targetParity, w.targetA, w.projectileSymbol,
             w.targetSymbol, 0, w.projectileMass / w.targetMass, w.targetCubeRoot,
             w.projectileCubeRoot, 0, 0, 12.0f, nullptr, sigang);
    });
    if (target == 6012) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(eng.potential.Vv, 120.02f);
      EXPECT_GT(ws.slot[1].sigR, 0.0);
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(console.str(), engine::ListWrite({"izt=", 7, "  iat=", 14}) + "\n" + kEnd);
    }
  }
}

}  // namespace
