// dwba-engine-2 on the (d,p) decks of oxygen 16 as a process in a fresh folder: the DWBA
// energy loop with its (empty) per-level and Rutherford files, the resonance and DWBA
// sums against the frozen result file, and the stop for a final state without a DWBA
// transition.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/TestEnvironment.h"
#include "tests/engines/reaction/DeckRunSupport.h"

namespace {

using namespace reaction::test;

const fs::path kFixtures = fs::path(ZORVIK_FIXTURES_DIR) / "engines" / "dwba2-dp-o16";

// The fixture folder without its frozen files, copied into `work`.
void CopyDecks(const fs::path& work) {
  for (const auto& entry : fs::directory_iterator(kFixtures)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".golden") == std::string::npos) fs::copy_file(entry.path(), work / name);
  }
}

// NDWLEV = 0 with IDWBA set: the DWBA energy loop opens "<base>.lv1" .. ".lv3" (two
// transitions) and "<base>.rut" for the deuteron and writes nothing to them; the result
// file stays empty.
TEST(LaterDwbaDeck, EnergyLoopCreatesItsEmptyFiles) {
  zorvik::test::TTestFolder work("deck");
  CopyDecks(work.Path());
  ASSERT_EQ(RunEngine(work.Path(), "dpo16dw", "dwba-engine-2"), 0)
      << Read(work.Path() / "console.txt");
  EXPECT_EQ(Read(work.Path() / "console.txt"), "Stop - Program terminated.\n");
  for (const char* name : {"dpo16dw.lv1", "dpo16dw.lv2", "dpo16dw.lv3", "dpo16dw.rut"}) {
    ASSERT_TRUE(fs::exists(work.Path() / name)) << name;
    EXPECT_EQ(fs::file_size(work.Path() / name), 0u) << name;
  }
  EXPECT_FALSE(fs::exists(work.Path() / "dpo16dw.lv4"));
  EXPECT_TRUE(!fs::exists(work.Path() / "result.out") ||
              fs::file_size(work.Path() / "result.out") == 0u);
}

// NDWLEV > 0: the sums of the 1+ level of 18F and the DWBA amplitudes of the ground-state
// transition over 21 energies.
TEST(LaterDwbaDeck, SumsWriteTheFrozenResultFile) {
  zorvik::test::TTestFolder work("deck");
  CopyDecks(work.Path());
  ASSERT_EQ(RunEngine(work.Path(), "dpo16sm", "dwba-engine-2"), 0)
      << Read(work.Path() / "console.txt");
  EXPECT_EQ(Read(work.Path() / "console.txt"), "Stop - Program terminated.\n");
  ExpectSameTable(Read(work.Path() / "result.out"),
                  Read(kFixtures / "dpo16sm.result.dwba-engine-2.golden"), "result.out");
}

// A final state (2J = 3 at the ground state) that no DWBA transition has.
TEST(LaterDwbaDeck, UnmatchedFinalStateStopsTheSums) {
  zorvik::test::TTestFolder work("deck");
  CopyDecks(work.Path());
  std::string deck = Read(work.Path() / "dpo16sm.inp");
  const std::string reaction = "     5.000   0.00000  30.00000";
  const std::string direct = " 1001 8017    + 5   0.00000";
  ASSERT_NE(deck.find(reaction), std::string::npos);
  ASSERT_NE(deck.find(direct), std::string::npos);
  deck.replace(deck.find(reaction), reaction.size(), "     3.000   0.00000  30.00000");
  deck.replace(deck.find(direct), direct.size(), " 1001 8017    + 3   0.00000");
  std::string levels = Read(work.Path() / "dpo16sm.res");
  levels.replace(levels.find(direct), direct.size(), " 1001 8017    + 3   0.00000");
  {
    std::ofstream(work.Path() / "dpo16sm.inp", std::ios::binary) << deck;
    std::ofstream(work.Path() / "dpo16sm.res", std::ios::binary) << levels;
  }
  EXPECT_EQ(RunEngine(work.Path(), "dpo16sm", "dwba-engine-2"), 1);
  EXPECT_EQ(Read(work.Path() / "console.txt"),
            " Stop in CALCSUM before 3300\nStop - Program terminated.\n");
}

}  // namespace
