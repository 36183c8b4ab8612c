// The DWBA test decks run by the engine program in a fresh folder: their level files,
// ratios to Rutherford, integral tables and resonance-sum results against the files frozen
// when the invariants passed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/TestEnvironment.h"
#include "tests/engines/reaction/DeckRunSupport.h"

namespace {

using namespace reaction::test;

struct DeckCase {
  const char* folder;
  const char* base;
  std::vector<std::string> outputs;  // file names, golden "<base>.<name without dot>.golden"
  std::vector<std::string> console;  // lines the console shows, in order
};

class DwbaDeckRun : public ::testing::TestWithParam<DeckCase> {};

TEST_P(DwbaDeckRun, WritesTheFrozenTables) {
  const DeckCase& c = GetParam();
  zorvik::test::TTestFolder work("deck");
  const fs::path fixtures = fs::path(ZORVIK_FIXTURES_DIR) / "engines" / c.folder;
  for (const auto& entry : fs::directory_iterator(fixtures)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".golden") == std::string::npos) fs::copy_file(entry.path(), work.Path() / name);
  }
  ASSERT_EQ(RunEngine(work.Path(), c.base), 0) << Read(work.Path() / "console.txt");
  std::vector<std::string> console = c.console;
  console.push_back("Stop - Program terminated.");
  EXPECT_EQ(Split(Read(work.Path() / "console.txt"), '\n'), console);
  for (const auto& out : c.outputs) {
    ASSERT_TRUE(fs::exists(work.Path() / out)) << out;
    const std::string golden =
        std::string(c.base) + "." + (out[0] == '.' ? out.substr(1) : out) + ".golden";
    ExpectSameTable(Read(work.Path() / out), Read(fixtures / golden), out);
  }
  // No temporary file is left behind.
  for (const auto& entry : fs::directory_iterator(work.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
}

const char kNotIncluded[] =
    "                    NOT INCLUDED  (2*SA,2*SB,2*S,2*L,2*J)=  1  0  1  4  3";

INSTANTIATE_TEST_SUITE_P(
    Decks, DwbaDeckRun,
    ::testing::Values(
        DeckCase{"dwba-a-c12", "ac12dco", {".lv1", ".lv2", ".rut", "fort.49"}, {}},
        DeckCase{"dwba-a-c12", "ac12ang", {".lv1", ".lv2", ".rut", "fort.49"}, {}},
        DeckCase{"dwba-d-ca40",
                 "dca40tr",
                 {".lv1", ".lv2", ".lv3", ".rut", "fort.49"},
                 {"0SINGLE PARTICLE WIDTH = 4.0621E -2  MEV     VOLUME TERM =  2.8535E+02     "
                  "SURFACE TERM = -7.4123E+00"}},
        // The direct level of p -> alpha fails the spin selection at every energy: the
        // result is the resonance sum alone.
        DeckCase{
            "dwba-p-c12", "pc12res", {"result.out"}, {kNotIncluded, kNotIncluded, kNotIncluded}}),
    [](const ::testing::TestParamInfo<DeckCase>& info) { return std::string(info.param.base); });

}  // namespace
