// dwba-engine-2 and dwba-engine-3 on the decks of deuterons on oxygen 16 and alpha particles
// on carbon 12: the DWBA energy loop with its (empty) per-level and Rutherford files and its
// distributions, the resonance and DWBA sums against the frozen result file of each
// engine, the stop for a final state without a DWBA transition, and the two engines' result
// files inside their common decks.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engines/reaction/core/BuiltinPotentials.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/dwba/DwbaDriver.h"
#include "engines/reaction/main/Rxnmain.h"
#include "tests/common/TestEnvironment.h"
#include "tests/engines/reaction/DeckRunSupport.h"
#include "tests/engines/reaction/DwbaDeckSupport.h"

namespace {

using namespace reaction::test;

const fs::path kFixtures = fs::path(ZORVIK_FIXTURES_DIR) / "engines";
const fs::path kDeuteronOxygen = kFixtures / "dwba2-dp-o16";
const fs::path kAlphaCarbon = kFixtures / "dwba2-aa-c12";
const char kEnd[] = "Stop - Program terminated.\n";

// The fixture folder without its frozen files, copied into `work`.
void CopyDecks(const fs::path& fixtures, const fs::path& work) {
  for (const auto& entry : fs::directory_iterator(fixtures)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".golden") == std::string::npos)
      fs::copy_file(entry.path(), work / name, fs::copy_options::overwrite_existing);
  }
}

// `text` with its one occurrence of `from` replaced by `to`.
std::string Edited(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

void Write(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// The engine program of the parameter.
class LaterDwbaDeck : public ::testing::TestWithParam<const char*> {};

// NDWLEV = 0 with IDWBA set: the DWBA energy loop opens "<base>.lv1", ".lv2" and one more
// per transition beyond the first, and "<base>.rut" for the charged projectile, and writes
// nothing to them; the result file stays empty.
TEST_P(LaterDwbaDeck, EnergyLoopCreatesItsEmptyFiles) {
  struct Case {
    fs::path fixtures;
    const char* base;
    std::vector<std::string> files, absent;
  };
  const Case cases[] = {
      {kDeuteronOxygen, "dpo16dw", {".lv1", ".lv2", ".lv3", ".rut"}, {".lv4"}},
      {kAlphaCarbon, "aac12dw", {".lv1", ".lv2", ".rut"}, {".lv3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    zorvik::test::TTestFolder work("deck");
    CopyDecks(c.fixtures, work.Path());
    ASSERT_EQ(RunEngine(work.Path(), c.base, GetParam()), 0) << Read(work.Path() / "console.txt");
    EXPECT_EQ(Read(work.Path() / "console.txt"), kEnd);
    for (const std::string& ext : c.files) {
      const fs::path file = work.Path() / (c.base + ext);
      ASSERT_TRUE(fs::exists(file)) << ext;
      EXPECT_EQ(fs::file_size(file), 0u) << ext;
    }
    for (const std::string& ext : c.absent) EXPECT_FALSE(fs::exists(work.Path() / (c.base + ext)));
    EXPECT_TRUE(!fs::exists(work.Path() / "result.out") ||
                fs::file_size(work.Path() / "result.out") == 0u);
  }
}

// NDWLEV > 0: the sums of the 1+ level of 18F and the DWBA amplitudes of the ground-state
// transition over 21 energies, against the engine's frozen result file.
TEST_P(LaterDwbaDeck, SumsWriteTheFrozenResultFile) {
  zorvik::test::TTestFolder work("deck");
  CopyDecks(kDeuteronOxygen, work.Path());
  ASSERT_EQ(RunEngine(work.Path(), "dpo16sm", GetParam()), 0) << Read(work.Path() / "console.txt");
  EXPECT_EQ(Read(work.Path() / "console.txt"), kEnd);
  const std::string golden = std::string("dpo16sm.result.") + GetParam() + ".golden";
  ExpectSameTable(Read(work.Path() / "result.out"), Read(kDeuteronOxygen / golden), "result.out");
}

// A final state (2J = 3 at the ground state) that no DWBA transition has.
TEST_P(LaterDwbaDeck, UnmatchedFinalStateStopsTheSums) {
  zorvik::test::TTestFolder work("deck");
  CopyDecks(kDeuteronOxygen, work.Path());
  const std::string direct = " 1001 8017    + 5   0.00000", other = " 1001 8017    + 3   0.00000";
  std::string deck = Edited(Read(work.Path() / "dpo16sm.inp"), "     5.000   0.00000  30.00000",
                            "     3.000   0.00000  30.00000");
  Write(work.Path() / "dpo16sm.inp", Edited(deck, direct, other));
  Write(work.Path() / "dpo16sm.res", Edited(Read(work.Path() / "dpo16sm.res"), direct, other));
  EXPECT_EQ(RunEngine(work.Path(), "dpo16sm", GetParam()), 1);
  EXPECT_EQ(Read(work.Path() / "console.txt"),
            std::string(" Stop in CALCSUM before 3300\n") + kEnd);
}

INSTANTIATE_TEST_SUITE_P(Engines, LaterDwbaDeck,
                         ::testing::Values("dwba-engine-2", "dwba-engine-3"), [](const auto& info) {
                           return "Engine" + std::string(info.param).substr(12);
                         });

// The common decks of both engines: one transfer reaction, no background, direct levels,
// DWBA records, the output switch 1 or more and the potentials 2503 and 4189. Both programs
// write the same result file, byte for byte.
TEST(LaterDwbaEngines, BothWriteTheSameResultFile) {
  struct Case {
    const char* what;
    std::vector<std::array<std::string, 3>> edits;  // file, text, replacement
  };
  const std::string control = "    0    0    0    1    0    2    0    4    1    1    0    0    1";
  const Case cases[] = {
      {"the 5/2+ ground state, output switch 1", {}},
      {"the 1/2+ level at 0.871 MeV, output switch 2",
       {{"dpo16sm.inp", "     5.000   0.00000  30.00000", "     1.000   0.87100  30.00000"},
        {"dpo16sm.inp", " 1001 8017    + 5   0.00000", " 1001 8017    + 1   0.87100"},
        {"dpo16sm.res", " 1001 8017    + 5   0.00000", " 1001 8017    + 1   0.87100"},
        {"dpo16sm.inp", control,
         "    0    0    0    1    0    2    0    4    1    2    0    0    1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string results[2];
    const char* programs[2] = {"dwba-engine-2", "dwba-engine-3"};
    for (int e = 0; e < 2; ++e) {
      zorvik::test::TTestFolder work("deck");
      CopyDecks(kDeuteronOxygen, work.Path());
      for (const auto& [file, from, to] : c.edits)
        Write(work.Path() / file, Edited(Read(work.Path() / file), from, to));
      ASSERT_EQ(RunEngine(work.Path(), "dpo16sm", programs[e]), 0)
          << programs[e] << "\n"
          << Read(work.Path() / "console.txt");
      EXPECT_EQ(Read(work.Path() / "console.txt"), kEnd) << programs[e];
      results[e] = Read(work.Path() / "result.out");
    }
    EXPECT_EQ(results[1], results[0]);
    // 21 lines of cross-sections of some ten to a hundred mb/sr.
    const auto lines = Split(results[0], '\n');
    ASSERT_EQ(lines.size(), 21u);
    for (const std::string& line : lines) {
      const auto words = Words(line);
      ASSERT_EQ(words.size(), 2u) << line;
      EXPECT_GT(std::stod(words[1]), 10.0) << line;
    }
  }
}

// The energy loop in the engine itself: the elastic and DWBA cross-sections per energy and
// angle of every transition, which the loop's (empty) writers do not keep, against the
// frozen table of each engine.
class LaterEnergyLoop : public DwbaEngineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  static reaction::ReactionProfile Profile(const std::string& program) {
    reaction::ReactionProfile p = program == "dwba-engine-3" ? reaction::DwbaEngine3Profile()
                                                             : reaction::DwbaEngine2Profile();
    reaction::AddLaterPotentials(p);
    reaction::AddLaterDwbaSteps(p);
    return p;
  }
  LaterEnergyLoop() : DwbaEngineTest(Profile(GetParam())) {}
  // "energy angle elastic level 1 .. level n" per energy and angle of the deck.
  std::string Distributions(const fs::path& fixtures, const std::string& base) {
    CopyDecks(fixtures, wf.Path());
    reaction::StartUp(eng, {GetParam(), base, "30", "result.out"});
    reaction::ReadDeck(eng);
    std::string table;
    char buf[32];
    for (int ie = 1; ie <= eng.run.nener; ++ie) {
      run->ie = ie;
      const float E = eng.run.E[static_cast<std::size_t>(ie)];
      reaction::DWENER(eng, *run, 0, E, 0, 0);
      for (int t = 1; t <= eng.run.nangl; ++t) {
        const auto at = static_cast<std::size_t>(t);
        std::snprintf(buf, sizeof buf, "%10.4f%10.4f", static_cast<double>(E),
                      static_cast<double>(run->tables.angle[at]));
        table += buf;
        for (int k = 1; k <= eng.dwba.ndwl + 1; ++k) {
          std::snprintf(buf, sizeof buf, "%12.4E",
                        static_cast<double>(run->tables.xs[static_cast<std::size_t>(k)][at]));
          table += buf;
        }
        table += "\n";
      }
    }
    return table;
  }
};

TEST_P(LaterEnergyLoop, DeuteronsOnOxygen16) {
  const std::string golden = std::string("dpo16dw.xs.") + GetParam() + ".golden";
  ExpectSameTable(Distributions(kDeuteronOxygen, "dpo16dw"),
                  reaction::test::Read(kDeuteronOxygen / golden), golden);
  EXPECT_EQ(console.str(), "");
}

TEST_P(LaterEnergyLoop, AlphaParticlesOnCarbon12) {
  const std::string golden = std::string("aac12dw.xs.") + GetParam() + ".golden";
  ExpectSameTable(Distributions(kAlphaCarbon, "aac12dw"),
                  reaction::test::Read(kAlphaCarbon / golden), golden);
  EXPECT_EQ(console.str(), "");
}

INSTANTIATE_TEST_SUITE_P(Engines, LaterEnergyLoop,
                         ::testing::Values("dwba-engine-2", "dwba-engine-3"), [](const auto& info) {
                           return "Engine" + std::string(info.param).substr(12);
                         });

}  // namespace
