/*
 * Checks two things: which (2l, 2j) partial waves LPAIRS lists for a channel spin coupling, and
 * what READLEV makes of a file of level records. The LPAIRS half compares hand-worked cases and a
 * brute-force search of the coupling rules. The READLEV half works on the shared engine object: a
 * test enters channels, energies, selections and perhaps reactions, writes the level text with
 * LevelFile, calls READLEV, then reads eng.levels. That order matters, because READLEV takes the
 * channels and selections as it finds them. Broken input is expected to surface as an EngineStop.
 */
#include "engines/reaction/core/LevelRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "engines/reaction/core/AngleConversion.h"
#include "engines/reaction/runtime/Program.h"
#include "tests/engines/reaction/ResonanceFixture.h"

namespace {

using namespace reaction;
using Pairs = std::set<std::pair<int, int>>;

// Spins go in and come out doubled, and parity is 1 for + and 2 for -. LPAIRS writes its pairs to
// the first n places of two parallel arrays. The set drops order and duplicates, so a size below n
// reveals a pair listed twice; n starts at -1 so that a count left unset fails the same check.
Pairs Lpairs(int ts, int nlm, int tI, int piI, int tJ, int piJ) {
  int l2[256], j2[256], n = -1;
  LPAIRS(n, ts, nlm, tI, piI, tJ, piJ, l2, j2);
  Pairs p;
  for (int i = 0; i < n; ++i) p.insert({l2[i], j2[i]});
  EXPECT_EQ(p.size(), static_cast<std::size_t>(n)) << "no pair twice";
  return p;
}

// Take p on 0+ to 3/2-: the parity changes, so l is odd, and j must be 3/2, which leaves l = 1 and
// the pair (2, 3). NLM 2 still admits l = 1, while NLM 1 admits l = 0 alone and the list is empty.
TEST(LpairsTest, DocumentedCases) {
  struct Case {
    const char* what;
    int ts, nlm, tI, piI, tJ, piJ;
    Pairs expected;
  };
  const Case cases[] = {
      {"n on 0+ to 1/2+", 1, 5, 0, 1, 1, 1, {{0, 1}}},
      {"n on 0+ to 1/2-", 1, 5, 0, 1, 1, 2, {{2, 1}}},
      {"p on 0+ to 3/2-, NLM 10", 1, 10, 0, 1, 3, 2, {{2, 3}}},
      {"p on 0+ to 3/2-, NLM 2", 1, 2, 0, 1, 3, 2, {{2, 3}}},
      {"p on 0+ to 3/2-, NLM 1", 1, 1, 0, 1, 3, 2, {}},
      {"d on 0+ to 1+", 2, 5, 0, 1, 2, 1, {{0, 2}, {4, 2}}},
      {"alpha on 3/2- to 3/2-", 0, 5, 3, 2, 3, 2, {{0, 0}, {4, 4}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Lpairs(c.ts, c.nlm, c.tI, c.piI, c.tJ, c.piJ), c.expected) << c.what;
}

// Every (l, j) with j = l + s, J = j + I and the parity change (-1)^l, l < nlm.
Pairs BruteForce(int ts, int nlm, int tI, int piI, int tJ, int piJ) {
  Pairs p;
  for (int l2 = 0; l2 <= 2 * nlm - 2; l2 += 2) {
    // An even l keeps the parity and an odd l flips it: l2 = 2 is l = 1, so it is skipped when
    // both parities agree.
    if (((l2 / 2) % 2 == 0) != (piI == piJ)) continue;
    for (int j2 = std::abs(l2 - ts); j2 <= l2 + ts; j2 += 2)
      if (tJ >= std::abs(j2 - tI) && tJ <= j2 + tI) p.insert({l2, j2});
  }
  return p;
}

// The listed pairs obey the coupling rules; the list leaves out exactly the pairs with
// 2l below |jlow - 2s| (jlow the smallest j that couples I to J), which occur when
// 2s exceeds jlow.
TEST(LpairsTest, AgainstTriangleAndParityRules) {
  int missing = 0;
  for (int ts = 0; ts <= 2; ++ts)
    for (int tI = ts % 2; tI <= 9; ++tI)
      for (int tJ = 0; tJ <= 9; ++tJ) {
        if ((tJ + tI + ts) % 2 != 0) continue;  // no half-integer sum
        for (int piI = 1; piI <= 2; ++piI)
          for (int piJ = 1; piJ <= 2; ++piJ) {
            // The limit of 12 waves cuts nothing off here: j2 is at most 9 + 9 = 18, so l2 is at
            // most 18 + 2 = 20, and 12 waves reach l2 = 22. A difference between the two lists
            // therefore comes from the coupling rule and not from NLM.
            const Pairs part = Lpairs(ts, 12, tI, piI, tJ, piJ);
            const Pairs all = BruteForce(ts, 12, tI, piI, tJ, piJ);
            // All terms are doubled. For d on 1+ to 1+, ts = 2 and tI = tJ = 2 give max(0, 0) = 0
            // and llow = |0 - 2| = 2, so the s wave with l2 = 0 falls below it and is missing from
            // the list.
            const int llow = std::abs(std::max(ts % 2, std::abs(tI - tJ)) - ts);
            for (const auto& pr : part) EXPECT_TRUE(all.count(pr)) << ts << " " << tI << " " << tJ;
            for (const auto& pr : all)
              if (!part.count(pr)) {
                EXPECT_LT(pr.first, llow) << ts << " " << tI << " " << tJ;
                ++missing;
              }
          }
      }
  // Without this count the test would also pass if LPAIRS listed the full set, and the low-l rule
  // would go unchecked.
  EXPECT_GT(missing, 0);  // for example d on 1+ to 1+ without its s wave (0, 2)
  EXPECT_FALSE(Lpairs(2, 12, 2, 1, 2, 1).count({0, 2}));
}

// Tests share one layout of channels and selections, which Setup enters, and one matching file
// text from Levels. Tests that need other kinematics skip Setup and enter their own.
class ReadlevTest : public reaction::test::ResonanceFixture {
 protected:
  // p + 12C, exit channels alpha + 9B at Ex 0 (open) and 30 MeV (closed).
  void Setup(int projectile = 1001) {
    Channel(1, projectile, 6012, 5);
    Channel(2, 2004, 5009, 0);
    Grid({10.0f, 11.0f, 12.0f});
    eng.run.nlmres = 4;
    Select(2004, 5009, "-", 3, 0.0f);
    Select(2004, 5009, "-", 3, 30.0f);
  }
  // The three headers, each with its entrance pair, come first; then each exit selection has a
  // separator, followed by the pairs of the levels in order. For alpha on 3/2-, level 1/2+ couples
  // through l = 1 (one line), 3/2- through l = 0 and 2 (two lines) and 5/2+ through l = 1 and 3
  // (two lines). The closed selection has its separator and nothing after it.
  std::string Levels() const {
    return Header(20.0f, 0.5f, 1) + Pair(0, 1, 0.1f, 0.3f) + Header(21.0f, 0.6f, -3) +
           Pair(2, 3, -0.2f) + Header(22.0f, 0.7f, 5) + Pair(4, 5, 0.3f) + Separator(2004, 5009) +
           Pair(2, 2, 0.01f) + Pair(0, 0, 0.02f) + Pair(4, 4, 0.03f) + Pair(2, 2, 0.04f) +
           Pair(6, 6, 0.05f) + Separator(2004, 5009);
  }
  // Reading past the last line throws EngineStop, which is taken as the end. A read that succeeds
  // uses up a line, so this belongs after READLEV.
  bool AtEnd() {
    try {
      int x = 0;
      rt.Read(28, "(I5)", engine::InList()(x));
      return false;
    } catch (const engine::EngineStop&) {
      return true;
    }
  }
};

TEST_F(ReadlevTest, ReadsLevelsAndPairsOfOpenChannelsOnly) {
  Setup();
  LevelFile(Levels());
  int nlev = 3;
  READLEV(eng, nlev, eng.run.emaxAbs);
  const LevelTables& t = eng.levels;
  EXPECT_TRUE(AtEnd()) << "the closed channel's separator read, no pair lines";
  EXPECT_EQ(t.level[2].Er, 21.0f);
  EXPECT_EQ(t.level[2].Gamma, 0.6f);
  // The header gave -3: the sign carries the parity, so the level is stored as twoJ 3 with parity
  // 2.
  EXPECT_EQ(t.level[2].twoJ, 3);
  EXPECT_EQ(t.level[2].parity, 2);
  EXPECT_EQ(t.level[3].parity, 1);
  EXPECT_EQ(t.level[1].field5, 7);
  EXPECT_EQ(t.level[1].field6, 8);
  EXPECT_EQ(t.level[1].entrancePairs, 1);
  auto& lt = eng.levels;
  // PairValue takes level, channel (0 is the entrance), pair and value number, counted from 1
  // except for the channel. Values 1 and 2 are 2l and 2j; values 3 and 4 are the two widths of the
  // line.
  EXPECT_EQ(lt.PairValue(1, 0, 1, 3), 0.1f);
  EXPECT_EQ(lt.PairValue(1, 0, 1, 4), 0.3f);
  EXPECT_EQ(lt.PairValue(1, 0, 1, 7), 0.125f);
  EXPECT_EQ(lt.PairValue(2, 0, 1, 3), -0.2f);
  EXPECT_EQ(t.exitPairs[1][1], 1);
  EXPECT_EQ(t.exitPairs[2][1], 2);
  EXPECT_EQ(t.exitPairs[3][1], 2);
  EXPECT_EQ(t.exitPairs[1][2], 0);
  EXPECT_EQ(lt.PairValue(3, 1, 2, 1), 6.0f);
  EXPECT_EQ(lt.PairValue(3, 1, 2, 3), 0.05f);
  // The largest 2l in the file is 6, that is l = 3, and the table of waves gets two more than
  // that: 5.
  EXPECT_EQ(t.nlwave, 6 / 2 + 2);
}

// A negative nlev asks for generated pairs: its size is the number of headers, and it comes back
// positive. The pairs follow from the coupling rules, here (4, 5) for 5/2+, with value 3 set to a
// quarter and value 5 to a hundredth of the header's width. Exit pairs get their quantum numbers
// but zero widths.
TEST_F(ReadlevTest, GeneratedModeReadsHeadersOnly) {
  Setup();
  LevelFile(Header(20.0f, 0.5f, 1) + Header(21.0f, 0.6f, -3) + Header(22.0f, 0.8f, 5));
  int nlev = -3;
  READLEV(eng, nlev, eng.run.emaxAbs);
  EXPECT_EQ(nlev, 3);
  EXPECT_TRUE(AtEnd());
  auto& t = eng.levels;
  EXPECT_EQ(t.PairValue(3, 0, 1, 1), 4.0f);
  EXPECT_EQ(t.PairValue(3, 0, 1, 2), 5.0f);
  EXPECT_EQ(t.PairValue(3, 0, 1, 3), 0.8f / 4.0f);
  EXPECT_EQ(t.PairValue(3, 0, 1, 5), 0.8f / 100.0f);
  EXPECT_EQ(t.PairValue(3, 0, 1, 4), 0.0f);
  EXPECT_EQ(t.exitPairs[3][1], 2);
  EXPECT_EQ(t.PairValue(3, 1, 2, 1), 6.0f);
  EXPECT_EQ(t.PairValue(3, 1, 2, 2), 6.0f);
  for (int v = 3; v <= 7; ++v) EXPECT_EQ(t.PairValue(3, 1, 2, v), 0.0f);
}

TEST_F(ReadlevTest, GeneratedWidthsOfFurtherPairs) {
  Setup(1002);  // d + 12C: a 1+ level has the pairs (0, 2) and (4, 2)
  LevelFile(Header(20.0f, 0.4f, 2));
  int nlev = -1;
  READLEV(eng, nlev, eng.run.emaxAbs);
  auto& t = eng.levels;
  ASSERT_EQ(t.level[1].entrancePairs, 2);
  EXPECT_EQ(t.PairValue(1, 0, 1, 3), 0.1f);
  EXPECT_EQ(t.PairValue(1, 0, 1, 5), 0.004f);
  EXPECT_EQ(t.PairValue(1, 0, 2, 1), 4.0f);
  // The second pair does not share the first one's fractions of the width 0.4 (0.1 and 0.004): it
  // gets 0.00001 and 0.000001.
  EXPECT_EQ(t.PairValue(1, 0, 2, 3), 0.00001f);
  EXPECT_EQ(t.PairValue(1, 0, 2, 5), 0.000001f);
}

TEST_F(ReadlevTest, OneChannelServesWhileEveryDirectLevelIsElastic) {
  // A table of one channel has no exit reference: enough for the elastic direct level
  // and its elastic reaction, a stop for an inelastic one.
  for (float ex : {0.0f, 4.439f}) {
    // Selections and reactions are counted up as they are entered, so both counts and the channel
    // table go back to empty before the next pass.
    eng.channels = ChannelTable();
    eng.run.nsel = eng.run.nreac = 0;
    eng.run.reaction.clear();
    Channel(1, 1001, 6012, 5);
    Grid({10.0f, 11.0f});
    Select(1001, 6012, "+", 4, ex);
    React(1001, 6012, 1001, 6012, 4, ex, 90.0f);
    LevelFile(Header(20.0f, 0.5f, 1) + Pair(0, 1, 0.1f) + Separator(1001, 6012) + Pair(4, 5, 0.1f));
    int nlev = 1;
    // RunProgram turns the stop into a status and prints its text, which lets the test examine the
    // message on the console.
    const int status = engine::RunProgram(rt, [&] { READLEV(eng, nlev, eng.run.emaxAbs); });
    if (ex == 0.0f) {
      EXPECT_EQ(status, 0) << console.str();
      EXPECT_EQ(eng.levels.exit[1].k[2], eng.levels.k[2]);  // the entrance channel's
      EXPECT_DOUBLE_EQ(eng.levels.cmAngle[1][2], 90.0);
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_NE(console.str().find("Stop in loadcn because ich=2 > nchan=1"), std::string::npos)
          << console.str();
    }
    console.str("");
    rt.Open(13, "tape1300.txt", engine::FileStatus::Unknown);
  }
}

TEST_F(ReadlevTest, AtMost200Levels) {
  Setup();
  std::string text;
  for (int i = 1; i <= 250; ++i) text += Header(20.0f + 0.01f * i, 0.5f, 1);
  LevelFile(text);
  int nlev = -250;
  READLEV(eng, nlev, eng.run.emaxAbs);
  EXPECT_EQ(nlev, 200);
  EXPECT_FLOAT_EQ(eng.levels.level[200].Er, 22.0f);
  float Er = 0;
  rt.Read(28, "(F10.5)", engine::InList()(Er));
  EXPECT_FLOAT_EQ(Er, 22.01f);
}

TEST_F(ReadlevTest, DamagedFilesStopTheRun) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"ends after a header", Header(20.0f, 0.5f, 1)},
      {"ends before the exit pairs", Header(20.0f, 0.5f, 1) + Pair(0, 1, 0.1f)},
      {"a header that is no number", "   twenty      0.5    1\r\n"},
  };
  for (const auto& c : cases) {
    Setup();
    LevelFile(c.text);
    int nlev = 1;
    EXPECT_THROW(READLEV(eng, nlev, eng.run.emaxAbs), engine::EngineStop) << c.what;
    eng.run.nsel = 0;
    eng.levels = LevelTables();
  }
}

TEST_F(ReadlevTest, MoreThanElevenPairsStop) {
  Setup(1002);
  // With l even, the odd j from 1 to 9 couple to two l each and the even j from 2 to 8 to one
  // each, 14 pairs; without the s wave (0, 2) that LPAIRS leaves out, 13 remain, above the limit
  // of 11. NLM is raised so that it does not shorten the list.
  eng.channels.entry[1].twoJ = 9;  // d on a 9/2+ target
  eng.channels.entry[1].NLM = 20;
  LevelFile(Header(20.0f, 0.5f, 9));
  int nlev = -1;
  try {
    READLEV(eng, nlev, eng.run.emaxAbs);
    FAIL() << "no stop";
  } catch (const engine::EngineStop& e) {
    EXPECT_EQ(e.Lines().back(), "Stop in READLEV because npair > 11");
  }
}

TEST_F(ReadlevTest, EnergyTablesAndReactionKinematics) {
  Channel(1, 1001, 6012, 5);
  Channel(2, 2004, 5009, 0);
  Grid({5.0f, 10.0f, 12.0f});
  eng.run.nlmres = 4;
  Select(2004, 5009, "-", 3, 1.2349f);
  Select(2004, 5009, "-", 3, 1.2360f);
  // The reaction's 1.2345 MeV is matched to a selection within 0.001 MeV: 1.2349 is 0.0004 away
  // and is taken, 1.2360 is 0.0015 away and is not.
  React(1001, 6012, 2004, 5009, 3, 1.2345f, 30.0f);
  LevelFile(Header(20.0f, 0.5f, 1));
  int nlev = -1;
  READLEV(eng, nlev, eng.run.emaxAbs);
  const LevelTables& t = eng.levels;

  const double mp = eng.channels.entry[1].projectileMass, mt = eng.channels.entry[1].targetMass;
  const double S = SEPEN(1, 0, 7, 6);
  const double Q = QVALUE(1, 0, 6, 6, 2, 2);
  for (int i = 1; i <= 3; ++i) {
    const double ecm = eng.run.E[static_cast<std::size_t>(i)] * mt / (mp + mt);
    EXPECT_NEAR(t.ecm[static_cast<std::size_t>(i)], ecm, 1e-5 * ecm);
    EXPECT_NEAR(t.ex[static_cast<std::size_t>(i)], ecm + S, 1e-5 * ecm);
    EXPECT_GT(t.k[static_cast<std::size_t>(i)], 0.0);
  }
  EXPECT_EQ(t.coulomb[2].size(), static_cast<std::size_t>(t.nlwave));

  // Energy 1 lies below the exit threshold: no wave number, no kinematics.
  EXPECT_EQ(t.exit[1].k[1], 0.0);
  EXPECT_EQ(t.cmAngle[1][1], 0.0f);
  EXPECT_EQ(t.exit[2].k[2], 0.0) << "1.2360 is more than 0.001 MeV away";
  const double ma = eng.channels.entry[2].projectileMass, mb = eng.channels.entry[2].targetMass;
  for (int i = 2; i <= 3; ++i) {
    const auto ii = static_cast<std::size_t>(i);
    // The excitation energy is the reaction's 1.2345 and not the selection's 1.2349; the tolerance
    // of 1e-5 of ecmOut is tight enough to tell them apart.
    const double ecmOut = Q + t.ecm[ii] - 1.2345f;
    EXPECT_NEAR(t.exit[1].ecm[ii], ecmOut, 1e-5 * ecmOut);
    EXPECT_GT(t.exit[1].k[ii], 0.0);
    const double gamma = std::sqrt(mp / mt * (t.ecm[ii] / ecmOut) * ma / mb);
    double angle = 30.0, cm = 0, lab = 0, fac = 0;
    ANGCM(1, 2, 1, gamma, &angle, &cm, &lab, &fac);
    EXPECT_NEAR(t.cmAngle[1][ii], cm, 1e-4);
    EXPECT_NEAR(t.labFactor[1][ii], fac, 1e-5 * fac);
    const double c = std::cos(cm * M_PI / 180.0);
    // The lab factor is checked a second time against its closed formula, so that an error inside
    // ANGCM cannot hide in both sides of the comparison above.
    EXPECT_NEAR(t.labFactor[1][ii],
                std::pow(1 + 2 * gamma * c + gamma * gamma, 1.5) / std::fabs(1 + gamma * c),
                1e-5 * fac);
  }
}

// A selection record of the elastic channel has no lines in the file; its reactions get
// the kinematics of gamma = mp / mt.
TEST_F(ReadlevTest, ElasticSelectionHasNoLines) {
  Channel(1, 1001, 6012, 5);
  Channel(2, 2004, 5009, 0);
  Grid({10.0f, 12.0f});
  eng.run.nlmres = 4;
  Select(1001, 6012, "+", 0, 0.0f);
  Select(2004, 5009, "-", 3, 0.0f);
  React(1001, 6012, 1001, 6012, 0, 0.0f, 60.0f);
  LevelFile(Header(20.0f, 0.5f, 1) + Pair(0, 1, 0.1f) + Separator(2004, 5009) + Pair(2, 2, 0.01f));
  int nlev = 1;
  READLEV(eng, nlev, eng.run.emaxAbs);
  EXPECT_TRUE(AtEnd());
  EXPECT_EQ(eng.levels.exitPairs[1][1], 0);
  EXPECT_EQ(eng.levels.exitPairs[1][2], 1);
  // For elastic scattering the outgoing masses and energy equal the incoming ones, so the general
  // root reduces to mp / mt.
  const double gamma =
      static_cast<double>(eng.channels.entry[1].projectileMass / eng.channels.entry[1].targetMass);
  double angle = 60.0, cm = 0, lab = 0, fac = 0;
  ANGCM(1, 2, 1, gamma, &angle, &cm, &lab, &fac);
  EXPECT_NEAR(eng.levels.labFactor[1][2], fac, 1e-6 * fac);
}

}  // namespace
