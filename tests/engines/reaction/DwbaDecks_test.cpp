// The DWBA test decks run by the engine program in a fresh folder: their level files,
// ratios to Rutherford, integral tables and resonance-sum results against the files frozen
// when the invariants passed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/TestEnvironment.h"
#include "tests/engines/reaction/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string s; std::getline(in, s, sep);) v.push_back(s);
  return v;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> v;
  std::istringstream in(line);
  for (std::string w; in >> w;) v.push_back(w);
  return v;
}

// Numbers as printed agree to 1e-5 relative, or differ by one unit of their last printed
// digit (a value on a rounding boundary).
bool SameNumber(const std::string& a, const std::string& b) {
  char* ea = nullptr;
  char* eb = nullptr;
  const double x = std::strtod(a.c_str(), &ea), y = std::strtod(b.c_str(), &eb);
  if (*ea != '\0' || *eb != '\0') return false;
  if (std::fabs(x - y) <= 1e-5 * std::fabs(y)) return true;
  const std::size_t dot = b.find('.'), e = b.find_first_of("Ee");
  if (dot == std::string::npos) return false;
  const int decimals = static_cast<int>((e == std::string::npos ? b.size() : e) - dot - 1);
  const int exponent = e == std::string::npos ? 0 : std::atoi(b.c_str() + e + 1);
  return std::fabs(x - y) <= 1.0001 * std::pow(10.0, exponent - decimals);
}

void ExpectSameTable(const std::string& actual, const std::string& golden,
                     const std::string& what) {
  const auto a = Split(actual, '\n'), g = Split(golden, '\n');
  ASSERT_EQ(a.size(), g.size()) << what;
  for (std::size_t i = 0; i < g.size(); ++i) {
    if (a[i] == g[i]) continue;
    const auto wa = Words(a[i]), wg = Words(g[i]);
    bool same = wa.size() == wg.size();
    for (std::size_t k = 0; same && k < wg.size(); ++k)
      same = wa[k] == wg[k] || SameNumber(wa[k], wg[k]);
    EXPECT_TRUE(same) << what << " line " << i + 1 << ":\n" << a[i] << "\n" << g[i];
  }
}

// Runs the engine program on the deck `base` in `folder`; returns its exit status.
int RunEngine(const fs::path& folder, const std::string& base) {
  return reaction::test::RunEngineProgram(folder, "dwba-engine", {base, "30", "result.out"});
}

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
