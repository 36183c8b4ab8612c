/*
 * Builds the run data of a resonance-sum calculation piece by piece. The constructor prepares the
 * ground-state table and the log-factorials; the helpers then add channels, the energy grid, level
 * selections and reactions to the engine, and LevelFile puts text, such as that assembled from
 * Header, Pair and Separator, on unit 28. After the calculation, a test reads cross-sections
 * through Sigma and the written file through ResultLines. Selections, reactions and energies are
 * numbered from 1.
 */
#pragma once
// Run data of a resonance-sum calculation set up directly: the ground-state table of
// the nuclei the tests use, channels, grid, reactions, level selections and the
// level-record file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engines/reaction/core/RunData.h"
#include "tests/engines/reaction/EngineTestSupport.h"

namespace reaction::test {

class ResonanceFixture : public ::testing::Test {
 protected:
  ResonanceFixture() : rt(console), eng(rt, DwbaEngineProfile()) {
    wf.Write("tape1300.txt",
             "     10\n"
             "      1   8.071318  100.5   1001   7.288971  100.5   1002  13.135723  101.0"
             "   2004   2.424916  100.0   5009  12.416486  -98.5\n"
             "   6012   0.000000  100.0   7014   2.863417  101.0   8016  -4.737002  100.0"
             "  10020  -7.041932  100.0  12024 -13.933578  100.0\n");
    rt.Open(13, "tape1300.txt", engine::FileStatus::Unknown);
    FACLOG(eng.faclog, eng.profile.limits.logFactorials);
  }

  void Channel(int i, int projectile, int target, int NLM, int NRA = 200, float step = 0.1f) {
    ChannelEntry e;
    e.projectileZA = projectile;
    e.targetZA = target;
    e.NLM = NLM;
    e.NRA = NRA;
    e.step = step;
    // A failed ASSERT returns from this helper only: the entry is then not stored, and the test
    // body carries on.
    ASSERT_TRUE(DeriveChannel(e, eng.groundStates, rt));
    eng.channels.entry[static_cast<std::size_t>(i)] = e;
    // Entries may be set in any order; count ends as the highest index used.
    eng.channels.count = std::max(eng.channels.count, i);
  }
  void Grid(const std::vector<float>& E) {
    eng.run.nener = static_cast<int>(E.size());
    // Restarted on each call, so the maximum covers this grid alone; energies -20 and 5 would give
    // 20.
    eng.run.emaxAbs = 0;
    for (std::size_t i = 0; i < E.size(); ++i) {
      eng.run.E[i + 1] = E[i];
      eng.run.emaxAbs = std::max(eng.run.emaxAbs, std::fabs(E[i]));
    }
  }
  void Select(int ejectile, int residual, const std::string& parity, int twoJ, float ex) {
    LevelSelection& s = eng.run.selections[static_cast<std::size_t>(++eng.run.nsel)];
    s.ejectile = ejectile;
    s.residual = residual;
    // A one-character sign becomes a four-character field padded with blanks.
    s.parity = parity + "   ";
    s.twoJ = twoJ;
    s.ex = ex;
  }
  // A reaction record; call after Grid.
  void React(int projectile, int target, int ejectile, int residual, int twoJ, float ex,
             float angle) {
    const int k = ++eng.run.nreac;
    ReactionRecord& r = eng.run.reactions[static_cast<std::size_t>(k)];
    r.Projectile() = projectile;
    r.Target() = target;
    r.Ejectile() = ejectile;
    r.Residual() = residual;
    r.twoJ = twoJ;
    // The doubled value goes here as well: 3 for spin 3/2.
    r.spin = static_cast<float>(twoJ);
    r.ex = ex;
    r.angle = angle;
    eng.run.reaction.push_back(k);
    // The reaction gets its own copy of the grid, so a later Grid call leaves it unchanged.
    for (int i = 1; i <= eng.run.nener; ++i)
      eng.run.energiesByReaction[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] =
          eng.run.E[static_cast<std::size_t>(i)];
  }
  void LevelFile(const std::string& text) {
    wf.Write("levels.res", text);
    rt.Open(28, "levels.res");
  }
  static std::string Header(float Er, float Gamma, int spin, int n = 0) {
    // Fixed columns, 40 characters before the CRLF; a number too wide for its field would shift
    // the fields after it.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%10.5f%10.5f%5d%5d%5d%5d\r\n", Er, Gamma, spin, n, 7, 8);
    return buf;
  }
  static std::string Pair(float l2, float j2, float width, float phase = 0.0f) {
    char buf[96];
    // Two fields of 5 columns and five of 10, 60 in all; the last three values are constants.
    std::snprintf(buf, sizeof buf, "%5.1f%5.1f%10.5f%10.5f%10.5f%10.5f%10.5f\r\n", l2, j2, width,
                  phase, 0.5, 0.25, 0.125);
    return buf;
  }
  static std::string Separator(int ejectile, int residual) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%5d%5d    +%2d%10.5f\r\n", ejectile, residual, 0, 0.0);
    return buf;
  }

  double Sigma(int k, int i) const {
    return eng.resonance.sigma[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
  }
  // The lines of the result file on unit 77, committed.
  std::vector<std::string> ResultLines() {
    // The commit comes before the read so that the file holds the output written so far.
    rt.Commit();
    std::vector<std::string> lines;
    std::istringstream in(wf.Read("result.out"));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // Two reactions of one group on 11 energies from 20 MeV: the result file holds the
  // second one's excitation function alone, and the console says so.
  void ExpectTheFileOfTheSecondReactionOnly() {
    const auto lines = ResultLines();
    ASSERT_EQ(lines.size(), 11u);
    char expected[40];
    // Line index 5 is the sixth energy, 20.5, while Sigma counts energies from 1, hence 6.
    // Comparing the whole line also shows that it carries nothing beyond these two columns.
    std::snprintf(expected, sizeof expected, "%11.4f%11.4E", 20.5, Sigma(2, 6));
    EXPECT_EQ(lines[5], expected);
    EXPECT_NE(
        console.str().find(" Result file holds reaction 2 only; tables not kept of reactions 1\n"),
        std::string::npos);
  }

  // Members are built in this order and destroyed in reverse: rt needs console and eng needs rt,
  // so eng goes first while both still exist.
  reaction::test::WorkingFolder wf;
  std::ostringstream console;
  engine::RunTime rt;
  ReactionEngine eng;
};

}  // namespace reaction::test
