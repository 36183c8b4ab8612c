/*
 * Channel records from a deck become numbered table entries, and single entries become working
 * sets; the cases here check both steps and the stops on bad input. The fixture puts a small
 * ground-state file on unit 13 and Deck puts channel records on unit 5, and both must be open
 * before readchn fills the table. From there loadcn copies one entry into the first or second
 * working set, while projtarg and chankin fill the first set straight from their arguments. Stops
 * are caught through RunProgram and compared by console text.
 */
#include "engines/reaction/core/Channels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "engines/reaction/core/RunData.h"
#include "engines/reaction/main/Rxnmain.h"
#include "engines/reaction/runtime/Program.h"
#include "tests/engines/reaction/EngineTestSupport.h"

namespace {

using namespace reaction;

// Ground-state records: ZA, mass value, spin-and-parity code (100 + J for "+",
// J - 100 for "-").
struct GroundState {
  // 1000 Z + A, so 26056 is Z = 26, A = 56, and 1 is the neutron.
  int za;
  // Mass excess in MeV: -60.607 for 26056 gives 56 - 60.607 / 931.5 = 55.93494 u, the target mass
  // expected further down.
  double value;
  // For 3007 the code -98.5 gives J = 100 - 98.5 = 1.5 with negative parity, hence twoJ = 3.
  double code;
};

// The count stands alone on the first line in 7 columns; records of 7 + 11 + 7 = 25 columns
// follow, five to a line.
std::string GroundStateFile(const std::vector<GroundState>& states) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%7zu\n", states.size());
  std::string s = buf;
  for (std::size_t i = 0; i < states.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%7d%11.6f%7.1f", states[i].za, states[i].value, states[i].code);
    s += buf;
    // The last record also ends its line, so seven states give lines of five and two, and a
    // multiple of five gets no blank line at the end.
    if (i % 5 == 4 || i + 1 == states.size()) s += "\n";
  }
  return s;
}

// One channel record is two lines: the integers with the target ahead of the projectile, then the
// step alone. The target takes 10 columns and the next eight numbers 5 each, which fills columns 1
// to 50.
std::string Record(int iza2, int iza1, int nopt, int NRA, int NLM, int ispo, int irad, int irel,
                   int ires9, float step) {
  char buf[128];
  // Columns 51 on are not read.
  std::snprintf(buf, sizeof buf, "%10d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d\r\n%10.5f\r\n", iza2, iza1,
                nopt, NRA, NLM, ispo, irad, irel, ires9, 77777, 88888, step);
  return buf;
}

class ChannelsTest : public ::testing::Test {
 protected:
  ChannelsTest() : rt(console), eng(rt, DwbaEngineProfile()) {
    // The projectiles 1002, 1003, 2003 and 2004 have no record here although their spins are
    // expected below, so those cannot come from this file. 3006 does have one, and its code 101.0
    // gives twoS = 2.
    wf.Write("tape1300.txt", GroundStateFile({{1, 8.071318, 100.5},
                                              {1001, 7.289, 100.5},
                                              {3006, 14.086, 101.0},
                                              {3007, 14.907105, -98.5},
                                              {6012, 0.0, 100.0},
                                              {26056, -60.607, 100.0},
                                              {82208, -21.749, 100.0}}));
    rt.Open(13, "tape1300.txt", engine::FileStatus::Unknown);
  }
  void Deck(const std::string& text) {
    wf.Write("deck.inp", text);
    rt.Open(5, "deck.inp", engine::FileStatus::Old);
  }
  // Console text of a run of f.
  std::string Stopped(const std::function<void()>& f) {
    // Clearing first keeps the text of an earlier stop out of the comparison.
    console.str("");
    EXPECT_EQ(engine::RunProgram(rt, f), 1);
    return console.str();
  }
  // Members are built in this order and destroyed in reverse: rt needs console, eng needs rt, and
  // the folder outlives the units opened in it.
  reaction::test::WorkingFolder wf;
  std::ostringstream console;
  engine::RunTime rt;
  ReactionEngine eng;
};

TEST_F(ChannelsTest, RecordsGiveSymbolsSpinsAndParities) {
  struct Case {
    int iza1, iza2;
    const char* projectile;
    const char* target;
    int twoS, twoJ;
    const char* parity;
  };
  const Case cases[] = {
      {1, 26056, "n   ", "Fe  ", 1, 0, "+   "},   {1001, 82208, "p   ", "Pb  ", 1, 0, "+   "},
      {1002, 6012, "d   ", "C   ", 2, 0, "+   "}, {1003, 6012, "t   ", "C   ", 1, 0, "+   "},
      {2003, 6012, "h   ", "C   ", 1, 0, "+   "}, {2004, 26056, "a   ", "Fe  ", 0, 0, "+   "},
      {0, 26056, "g   ", "Fe  ", 0, 0, "+   "},   {3006, 26056, "Li  ", "Fe  ", 2, 0, "+   "},
      {1001, 3007, "p   ", "Li  ", 1, 3, "-   "}};
  std::string deck;
  for (const Case& c : cases) deck += Record(c.iza2, c.iza1, 4189, 0, 0, 0, 0, 0, 0, 0.1f);
  Deck(deck);
  // A variable rather than a constant, because readchn may lower the count it is given.
  int n = static_cast<int>(std::size(cases));
  readchn(eng, n);
  EXPECT_EQ(eng.channels.count, n);
  // Table entries count from 1, the cases from 0.
  for (int k = 1; k <= n; ++k) {
    const Case& c = cases[k - 1];
    const ChannelEntry& e = eng.channels.entry[static_cast<std::size_t>(k)];
    SCOPED_TRACE(testing::Message() << c.iza1 << " on " << c.iza2);
    EXPECT_EQ(e.projectileSymbol, c.projectile);
    EXPECT_EQ(e.targetSymbol, c.target);
    EXPECT_EQ(e.twoS, c.twoS);
    EXPECT_EQ(e.twoJ, c.twoJ);
    EXPECT_EQ(e.targetParity, c.parity);
    EXPECT_EQ(e.projectileZ * 1000 + e.projectileA, c.iza1);
    EXPECT_EQ(e.targetZ * 1000 + e.targetA, c.iza2);
  }
  EXPECT_EQ(console.str(), "");
}

TEST_F(ChannelsTest, OptionsStepMassesAndCubeRoots) {
  Deck(Record(26056, 1001, 4189, 700, 25, 1, 3, 1, 9, 0.05f) +
       Record(82208, 1001, 2503, 0, 0, 0, 2, 0, 0, 0.0f));
  int n = 2;
  readchn(eng, n);
  const ChannelEntry& fe = eng.channels.entry[1];
  EXPECT_EQ(fe.nopt, 4189);
  EXPECT_EQ(fe.NRA, 700);
  EXPECT_EQ(fe.NLM, 25);
  EXPECT_EQ(fe.ispo, 1);
  EXPECT_EQ(fe.irad, 3);
  EXPECT_EQ(fe.irel, 1);
  EXPECT_EQ(fe.ires9, 9);
  EXPECT_EQ(fe.step, 0.05f);
  // Cube roots of the masses in u (55.934942 u), not of the mass number (3.8258624).
  EXPECT_NEAR(fe.targetMass, 55.934942f, 1e-5f);
  EXPECT_NEAR(fe.targetCubeRoot, 3.8243802f, 3e-7f);
  EXPECT_NEAR(fe.projectileCubeRoot, std::cbrt(fe.projectileMass), 3e-7f);
  const ChannelEntry& pb = eng.channels.entry[2];
  // Target mass over the sum of both masses: 207.97665 / (207.97665 + 1.00783) = 0.9951775.
  EXPECT_NEAR(pb.massFraction, 0.9951775f, 1e-7f);
  EXPECT_LT(pb.massFraction, 1.0f);
  EXPECT_EQ(pb.step, 0.0f);
}

TEST_F(ChannelsTest, CountAboveFiftyIsCut) {
  std::string deck;
  // NRA carries the record's own number, so entry 50 can be recognised as the fiftieth record.
  for (int k = 1; k <= 50; ++k) deck += Record(6012, k % 2 ? 1 : 1001, 0, k, 0, 0, 0, 0, 0, 0.1f);
  Deck(deck + "next section\r\n");
  int n = 60;
  readchn(eng, n);
  EXPECT_EQ(n, 50);
  EXPECT_EQ(eng.channels.count, 50);
  EXPECT_EQ(eng.channels.entry[50].NRA, 50);
  std::string line;
  rt.Read(5, "(A12)", engine::InList()(line, 12));
  EXPECT_EQ(line, "next section");  // exactly 50 records were read
}

TEST_F(ChannelsTest, DeckReadsItsChannelRecords) {
  // No call of Deck here: the engine finds the deck from the name "chan", padded to seven
  // characters in the file name, so the file must exist before StartUp.
  wf.Write("chan   .inp",
           "Title\r\n\r\n\r\n"
           "    0    0    0    0    0    2    1    0    0    0    0    0    0    0    0\r\n"
           "\r\n\r\n       2.5\r\n" +
               Record(26056, 1, 4189, 0, 0, 0, 0, 0, 0, 0.1f) +
               Record(6012, 1001, 2503, 0, 0, 0, 0, 0, 0, 0.2f));
  StartUp(eng, {"dwba-engine", "chan", "30", "run.out"});
  ReadDeck(eng);
  EXPECT_EQ(eng.channels.count, 2);
  EXPECT_EQ(eng.channels.entry[2].projectileSymbol, "p   ");
  EXPECT_EQ(eng.channels.entry[2].step, 0.2f);
}

TEST_F(ChannelsTest, LightProjectileOutsideTheTableStops) {
  Deck(Record(26056, 1, 4189, 0, 0, 0, 0, 0, 0, 0.1f) +
       Record(26056, 2002, 4189, 0, 0, 0, 0, 0, 0, 0.1f));
  int n = 2;
  EXPECT_EQ(Stopped([&] { readchn(eng, n); }),
            "\n\n\n          Stop in readchn because particle with iza1=    2002 is absent\n"
            "Stop - Program terminated.\n");
  // The stop above has closed the units, yet both calls below must still reach their own message,
  // so the projectile has to be rejected before the ground-state file is needed.
  EXPECT_EQ(Stopped([&] { projtarg(eng, 0, 0, 0, 0, 0, 0, 0, 1004, 6012, 0.1f); }),
            "\n\n\n          Stop in projtarg because particle with iza1=    1004 is absent\n"
            "Stop - Program terminated.\n");
  EXPECT_EQ(Stopped([&] { chankin(eng, 0, 0, 0, 0, 0, 0, 0, 2002, 6012, 0.1f); }),
            "\n\n          Stop in chankin because particle with iza1=    2002 is absent\n"
            "Stop - Program terminated.\n");
}

TEST_F(ChannelsTest, LoadChangesOnlyItsSet) {
  Deck(Record(26056, 1, 4189, 300, 20, 0, 0, 0, 0, 0.1f) +
       Record(3007, 1002, 2503, 400, 30, 1, 2, 1, 5, 0.2f) +
       Record(6012, 2004, 6101, 500, 40, 0, 3, 0, 0, 0.3f));
  int n = 3;
  readchn(eng, n);
  WorkingSet& first = eng.sets.first;
  WorkingSet& second = eng.sets.second;
  // Set before any load, so that the checks below can show that loading leaves the angles alone.
  first.angle(1) = 30.0f;
  first.angle(500) = 170.0f;

  loadcn(eng, 2, 2);
  EXPECT_EQ(first.targetZA, 0);
  EXPECT_EQ(first.step(), 0.0f);
  EXPECT_EQ(second.targetZA, 3007);
  EXPECT_EQ(second.projectileSymbol, "d   ");
  EXPECT_EQ(second.twoS, 2);
  EXPECT_EQ(second.s, 1.0f);
  EXPECT_EQ(second.twoJ, 3);
  EXPECT_EQ(second.J, 1.5f);
  EXPECT_EQ(second.targetParity, "-   ");
  EXPECT_EQ(second.NRA, 400);
  EXPECT_EQ(second.NLM, 30);
  EXPECT_EQ(second.ispo + second.irad + second.irel + second.ires9, 1 + 2 + 1 + 5);
  EXPECT_EQ(second.step(), 0.2f);
  EXPECT_EQ(second.massFraction, eng.channels.entry[2].massFraction);

  // Kinds 0 and 1 both go to the first set; the second keeps the 2503 it got from entry 2 above.
  for (int kind : {0, 1}) {
    loadcn(eng, kind, kind + 1);
    EXPECT_EQ(first.nopt, kind == 0 ? 4189 : 2503);
    EXPECT_EQ(second.nopt, 2503);
  }
  // Any kind other than 2 tried here selects the first set, even 7.
  loadcn(eng, 7, 3);
  EXPECT_EQ(first.projectileSymbol, "a   ");
  EXPECT_EQ(first.step(), 0.3f);
  // The first set's step is element 0 of the angle list; the angles stay.
  EXPECT_EQ(first.stepAndAngles.size(), 501u);
  EXPECT_EQ(first.stepAndAngles[0], 0.3f);
  EXPECT_EQ(first.angle(1), 30.0f);
  EXPECT_EQ(first.angle(500), 170.0f);
  EXPECT_EQ(second.targetZA, 3007);

  // The partial-wave count 12 comes ahead of the mesh size 250 in this argument list, the reverse
  // of their order in a deck record.
  projtarg(eng, 2503, 1, 0, 0, 12, 1, 250, 1001, 26056, 0.125f);
  EXPECT_EQ(first.projectileSymbol, "p   ");
  EXPECT_EQ(first.targetSymbol, "Fe  ");
  EXPECT_EQ(first.NLM, 12);
  EXPECT_EQ(first.NRA, 250);
  EXPECT_EQ(first.ispo, 1);
  EXPECT_EQ(first.s, 0.5f);
  EXPECT_EQ(first.step(), 0.125f);
  EXPECT_EQ(first.angle(1), 30.0f);
  chankin(eng, 4189, 0, 0, 0, 0, 0, 0, 1, 3007, 0.0f);
  EXPECT_EQ(first.J, 1.5f);
  EXPECT_EQ(first.targetParity, "-   ");
  EXPECT_EQ(second.targetZA, 3007);
  // Both sets now hold target 3007, so it is the projectile 1002 that shows the second set was not
  // overwritten.
  EXPECT_EQ(second.projectileZA, 1002);
}

TEST_F(ChannelsTest, LoadStopsWithoutTableOrOutsideIt) {
  ReactionEngine empty(rt, DwbaEngineProfile());
  EXPECT_EQ(Stopped([&] { loadcn(empty, 1, 1); }),
            "\n\n\n          Stop in loadcn\nStop - Program terminated.\n");
  rt.Open(13, "tape1300.txt", engine::FileStatus::Unknown);  // a stop closes the units
  Deck(Record(26056, 1, 4189, 0, 0, 0, 0, 0, 0, 0.1f) +
       Record(26056, 1001, 4189, 0, 0, 0, 0, 0, 0, 0.1f));
  int n = 2;
  readchn(eng, n);
  // A stop closes units but leaves the table in memory, so one readchn serves all four indices.
  // Zero and negative values give the same message as those above the count.
  for (int ich : {3, 0, -1, 51}) {
    EXPECT_EQ(Stopped([&] { loadcn(eng, 2, ich); }),
              "\n\nStop in loadcn because ich=" + std::to_string(ich) +
                  " > nchan=2\nStop - Program terminated.\n");
  }
  // The index is checked before anything is copied, so the set still has its initial zero.
  EXPECT_EQ(eng.sets.second.targetZA, 0);
  // The probe reads projectile codes: a table of photon channels alone reads as empty.
  ReactionEngine photons(rt, DwbaEngineProfile());
  // The count says one channel, but the projectile code stays 0, the photon's.
  photons.channels.count = 1;
  photons.channels.entry[1].targetZA = 6012;
  // The line break right after the name tells this stop from the one for a bad index, which goes
  // on with "because".
  EXPECT_NE(Stopped([&] { loadcn(photons, 1, 1); }).find("Stop in loadcn\n"), std::string::npos);
}

}  // namespace
