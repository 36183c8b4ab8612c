// The engine programs as a user starts them: the usage line, the example decks of
// examples/engines run against physics invariants.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engines/reaction/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;
using reaction::test::RunEngineProgram;
using reaction::test::WorkingFolder;

// The example folder of a program, beside the test fixtures in the source tree.
fs::path Examples(const std::string& program) {
  return fs::path(ZORVIK_FIXTURES_DIR) / ".." / ".." / "examples" / "engines" / program;
}

// Copies the program's example files into the working folder.
void CopyExample(const WorkingFolder& dir, const std::string& program) {
  for (const auto& entry : fs::directory_iterator(Examples(program)))
    fs::copy_file(entry.path(), dir.Path() / entry.path().filename(),
                  fs::copy_options::overwrite_existing);
}

// Rows of numbers of a result file; separators other than blanks (",") count as blanks.
std::vector<std::vector<double>> Rows(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    for (char& c : line)
      if (c == ',') c = ' ';
    std::istringstream fields(line);
    std::vector<double> row;
    for (double v; fields >> v;) row.push_back(v);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

// Line `n` (1-based) of a text replaced.
std::string WithLine(const std::string& text, int n, const std::string& line) {
  std::istringstream in(text);
  std::string out;
  int k = 0;
  for (std::string l; std::getline(in, l);) out += (++k == n ? line : l) + "\n";
  return out;
}

// Rutherford cross-section in mb/sr at the c.m. angle (degrees) for the laboratory
// energy of a projectile of mass mp and charge zp on a target of mass mt and charge zt.
double Rutherford(double elab, double mp, double zp, double mt, double zt, double angle) {
  const double ecm = elab * mt / (mt + mp);
  const double s = std::sin(angle * M_PI / 360.0);
  const double d = zp * zt * 1.439964 / (4.0 * ecm);  // fm
  return 10.0 * d * d / (s * s * s * s);
}

const std::vector<std::string>& Programs() {
  static const std::vector<std::string> programs = {
      "azure-converter",         "dwba-engine",
      "dwba-engine-2",           "dwba-engine-3",
      "hydrogen-table-tool",     "optical-engine",
      "rmatrix-alpha-engine",    "rmatrix-alpha-engine-2",
      "rmatrix-alpha-engine-3",  "rmatrix-alpha-engine-4",
      "rmatrix-proton-engine",   "rmatrix-proton-engine-2",
      "rmatrix-proton-engine-3", "rmatrix-proton-engine-4"};
  return programs;
}

// Without arguments, or with -h or --help, every program prints its usage line and exits
// with status 2 before it opens a file.
TEST(EnginePrograms, UsageLineWithoutArgumentsAndOnHelp) {
  const std::vector<std::vector<std::string>> asks = {{}, {"-h"}, {"--help"}, {"--help", "x", "y"}};
  for (const std::string& program : Programs())
    for (const auto& args : asks) {
      WorkingFolder dir;
      EXPECT_EQ(RunEngineProgram(dir.Path(), program, args), 2) << program << " " << args.size();
      const std::string console = dir.Read("console.txt");
      EXPECT_THAT(console, ::testing::StartsWith("usage: " + program + " <"))
          << program << ": " << console;
      EXPECT_EQ(console.find("Stop"), std::string::npos) << program << ": " << console;
      EXPECT_FALSE(dir.Exists("fort.1")) << program;
    }
}

// dwba-engine on its example: alpha particles on carbon 12 at 25 and 30 MeV, elastic and
// inelastic to the 2+ level. The reaction cross-sections are positive; with no nuclear
// potential (potential number 0) nothing is absorbed and the elastic scattering is
// Rutherford's at every angle, up to the radial mesh's error, which falls as the step
// is halved.
TEST(EngineExamples, DwbaEngine) {
  double deviation[2] = {0.0, 0.0};  // largest |ratio - 1| at 0.1 and 0.05 fm
  for (int run = 0; run < 3; ++run) {
    const bool nuclear = run == 0, fine = run == 2;
    SCOPED_TRACE(nuclear ? "potential 6101" : fine ? "no potential, 0.05 fm" : "no potential");
    WorkingFolder dir;
    CopyExample(dir, "dwba-engine");
    std::string deck = dir.Read("ac12inl.inp");
    auto replaceAll = [&](const std::string& from, const std::string& to) {
      for (std::size_t at; (at = deck.find(from)) != std::string::npos;)
        deck.replace(at, from.size(), to);
    };
    if (!nuclear) replaceAll(" 6101  200", "    0  200");
    if (fine) {
      replaceAll("    0  200   25", "    0  400   25");
      replaceAll("   0.10000\n", "   0.05000\n");
    }
    dir.Write("ac12inl.inp", deck);
    ASSERT_EQ(RunEngineProgram(dir.Path(), "dwba-engine", {"ac12inl", "30", "result.out"}), 0)
        << dir.Read("console.txt");
    const auto reaction = Rows(dir.Read("fort.49"));
    ASSERT_EQ(reaction.size(), 2u);
    for (const auto& r : reaction) {
      if (nuclear) {
        EXPECT_GT(r[1], 500.0) << r[0];  // mb, about the geometric cross-section
      } else {
        EXPECT_EQ(r[1], 0.0) << r[0];
      }
    }
    const auto ratios = Rows(dir.Read(".rut"));
    ASSERT_EQ(ratios.size(), 2u * 9u);
    for (const auto& r : ratios) {
      EXPECT_GT(r[1], 0.0);
      if (!nuclear)
        deviation[fine ? 1 : 0] = std::max(deviation[fine ? 1 : 0], std::abs(r[1] - 1.0));
    }
    EXPECT_EQ(Rows(dir.Read(".lv2")).size(), 2u * 9u);
  }
  EXPECT_LT(deviation[0], 2e-3);
  EXPECT_LT(deviation[1], deviation[0] / 3.0);
}

// The blocks of an integral table file: heading line (without its particle names) and
// its rows of energy and value.
std::vector<std::pair<std::string, std::vector<std::vector<double>>>> Blocks(
    const std::string& text) {
  std::vector<std::pair<std::string, std::vector<std::vector<double>>>> blocks;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const auto rows = Rows(line);
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    if (rows.empty() || line.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
      blocks.push_back({line, {}});
    else if (!blocks.empty())
      blocks.back().second.push_back(rows.front());
  }
  return blocks;
}

// dwba-engine on its neutron example: neutrons on iron 56 at 5 and 10 MeV. For an
// uncharged projectile the total cross-section, from the forward elastic amplitude, is
// the elastic plus the reaction cross-section (the optical theorem).
TEST(EngineExamples, DwbaEngineNeutronsKeepTheOpticalTheorem) {
  WorkingFolder dir;
  CopyExample(dir, "dwba-engine");
  ASSERT_EQ(RunEngineProgram(dir.Path(), "dwba-engine", {"nfe56in", "30", "result.out"}), 0)
      << dir.Read("console.txt");
  const auto blocks = Blocks(dir.Read("fort.49"));
  ASSERT_EQ(blocks.size(), 3u) << dir.Read("fort.49");
  EXPECT_NE(blocks[0].first.find("dir. elast."), std::string::npos);
  EXPECT_NE(blocks[1].first.find("total xsec."), std::string::npos);
  EXPECT_NE(blocks[2].first.find("reac. xsec."), std::string::npos);
  for (const auto& b : blocks) ASSERT_EQ(b.second.size(), 2u) << b.first;
  for (std::size_t i = 0; i < 2; ++i) {
    const double elastic = blocks[0].second[i][1], total = blocks[1].second[i][1],
                 reaction = blocks[2].second[i][1];
    EXPECT_GT(reaction, 0.0);
    EXPECT_NEAR(elastic + reaction, total, 2e-4 * total) << blocks[0].second[i][0] << " MeV";
  }
  EXPECT_FALSE(dir.Exists(".rut"));  // no Rutherford ratio for neutrons
}

// dwba-engine-2 and dwba-engine-3 on their example: the (d,p) sums through a 1+ level of
// 18F over 7 to 9 MeV, every energy with a positive cross-section.
TEST(EngineExamples, LaterDwbaEngines) {
  for (const char* program : {"dwba-engine-2", "dwba-engine-3"}) {
    SCOPED_TRACE(program);
    WorkingFolder dir;
    CopyExample(dir, program);
    ASSERT_EQ(RunEngineProgram(dir.Path(), program, {"dpo16sm", "30", "result.out"}), 0)
        << dir.Read("console.txt");
    const auto rows = Rows(dir.Read("result.out"));
    ASSERT_EQ(rows.size(), 21u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_NEAR(rows[i][0], 7.0 + 0.1 * static_cast<double>(i), 1e-4);
      EXPECT_GT(rows[i][1], 0.0) << rows[i][0];
    }
  }
}

// A channel record naming a potential the program does not have stops the run at that
// record; the message lists every built-in set of the program once.
TEST(EnginePrograms, UnknownPotentialListsTheBuiltInSetsOnce) {
  struct Case {
    const char* program;
    const char* base;
    std::string from;  // the channel record's nuclei and potential
    const char* sets;
  };
  const Case cases[] = {
      {"dwba-engine", "ac12inl", "      6012 2004 6101", "2503, 4189, 6101"},
      {"dwba-engine-2", "dpo16sm", "      8016 1002 4189", "2503, 4189, 6101, 6107"},
      {"dwba-engine-3", "dpo16sm", "      8016 1002 4189", "2503, 4189, 6101, 6107"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    WorkingFolder dir;
    CopyExample(dir, c.program);
    const std::string deckName = std::string(c.base) + ".inp";
    std::string deck = dir.Read(deckName);
    const std::size_t at = deck.find(c.from);
    ASSERT_NE(at, std::string::npos);
    deck.replace(at + c.from.size() - 4, 4, "9999");
    std::ofstream(dir.Path() / deckName, std::ios::binary) << deck;
    EXPECT_EQ(RunEngineProgram(dir.Path(), c.program, {c.base, "30", "result.out"}), 1);
    EXPECT_THAT(dir.Read("console.txt"),
                ::testing::HasSubstr("potential number (columns 16-20): 9999 is not a built-in "
                                     "potential (" +
                                     std::string(c.sets) + ") nor 0 (no nuclear potential)\n"));
    EXPECT_FALSE(dir.Exists("result.out"));
  }
}

// optical-engine on the carbon-12 case: deuterons over 0.6 to 1.98 MeV. Every energy is
// written with a positive cross-section; at 20 degrees, far below the Coulomb barrier,
// it is Rutherford's within the nuclear and resonant part of a few per cent.
TEST(EngineExamples, OpticalEngine) {
  WorkingFolder dir;
  CopyExample(dir, "optical-engine");
  ASSERT_EQ(RunEngineProgram(dir.Path(), "optical-engine", {"C-12dela", "20", "result.out"}), 0)
      << dir.Read("console.txt");
  const auto rows = Rows(dir.Read("result.out"));
  ASSERT_EQ(rows.size(), 691u);
  for (const auto& r : rows) EXPECT_GT(r[1], 0.0) << r[0];
  const double ratio = rows[0][1] / Rutherford(rows[0][0], 2.014102, 1, 12.0, 6, 20.0);
  EXPECT_NEAR(ratio, 1.0, 0.05) << rows[0][1];
}

// The R-matrix engines on their examples: one line per grid energy, each positive; the
// same target without levels far below the Coulomb barrier (hard-sphere background) is
// Rutherford scattering.
TEST(EngineExamples, RmatrixEngines) {
  struct Case {
    const char* program;
    const char* base;
    double mp, zp;
    int lines;   // energies of the example's grid
    double low;  // an energy far below the barrier
  };
  const Case cases[] = {
      {"rmatrix-alpha-engine", "ac12elas", 4.0026, 2, 20, 0.5},
      {"rmatrix-alpha-engine-2", "ac12elas", 4.0026, 2, 20, 0.5},
      {"rmatrix-alpha-engine-3", "ac12elas", 4.0026, 2, 20, 0.5},
      {"rmatrix-alpha-engine-4", "ac12sing", 4.0, 2, 20, 0.5},
      {"rmatrix-proton-engine", "pc12elas", 1.007825, 1, 20, 0.2},
      {"rmatrix-proton-engine-2", "pc12elas", 1.007825, 1, 20, 0.2},
      {"rmatrix-proton-engine-3", "pc12sing", 1.007825, 1, 20, 0.2},
      {"rmatrix-proton-engine-4", "pc12sing", 1.007825, 1, 20, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    WorkingFolder dir;
    CopyExample(dir, c.program);
    const std::string dat = std::string(c.base) + ".dat";
    ASSERT_EQ(RunEngineProgram(dir.Path(), c.program, {c.base, "150", "result.out"}), 0)
        << dir.Read("console.txt");
    const auto rows = Rows(dir.Read("result.out"));
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(c.lines));
    for (const auto& r : rows) EXPECT_GT(r[1], 0.0) << r[0];

    // No level, a grid of four energies from `low`.
    std::string deck = WithLine(dir.Read(dat), 2, "  0");
    char e[3][16];
    std::snprintf(e[0], sizeof e[0], "%12.3f", c.low);
    std::snprintf(e[1], sizeof e[1], "%12.3f", c.low * 1.45);
    std::snprintf(e[2], sizeof e[2], "%12.3f", c.low * 0.1);
    deck = WithLine(WithLine(WithLine(deck, 5, e[0]), 6, e[1]), 7, e[2]);
    dir.Write(dat, deck);
    ASSERT_EQ(RunEngineProgram(dir.Path(), c.program, {c.base, "150", "low.out"}), 0)
        << dir.Read("console.txt");
    const auto low = Rows(dir.Read("low.out"));
    ASSERT_EQ(low.size(), 4u);
    for (const auto& r : low)
      EXPECT_NEAR(r[1] / Rutherford(r[0], c.mp, c.zp, 12.0, 6, 150.0), 1.0, 2e-3) << r[0];
  }
}

// azure-converter on p + 7Li tables sigma(theta_cm) = (100 / E) (1 + 0.3 cos theta_cm):
// the value at the laboratory angle is the table's at the c.m. angle of elastic
// kinematics, theta_cm = theta_lab + asin(m_a / m_A sin theta_lab).
TEST(EngineExamples, AzureConverter) {
  WorkingFolder dir;
  CopyExample(dir, "azure-converter");
  ASSERT_EQ(RunEngineProgram(dir.Path(), "azure-converter", {"pli7elas", "30", "result.out"}), 0)
      << dir.Read("console.txt");
  const auto rows = Rows(dir.Read("result.out"));
  ASSERT_EQ(rows.size(), 3u);
  const double lab = 30.0 * M_PI / 180.0;
  const double cm = lab + std::asin(1.008 / 7.016 * std::sin(lab));
  for (const auto& r : rows)
    EXPECT_NEAR(r[1], 100.0 / r[0] * (1.0 + 0.3 * std::cos(cm)), 2e-3 * r[1]) << r[0];
}

// hydrogen-table-tool on protons on helium 4: the c.m. cross-section (quantity 1) over
// the ratio to Rutherford (quantity 0) is the Rutherford cross-section at the c.m. angle
// of the laboratory angle.
TEST(EngineExamples, HydrogenTableTool) {
  WorkingFolder dir;
  CopyExample(dir, "hydrogen-table-tool");
  ASSERT_EQ(
      RunEngineProgram(dir.Path(), "hydrogen-table-tool", {"p-he4exa", "30", "ratio.out", "0"}), 0)
      << dir.Read("console.txt");
  ASSERT_EQ(RunEngineProgram(dir.Path(), "hydrogen-table-tool", {"p-he4exa", "30", "cm.out", "1"}),
            0)
      << dir.Read("console.txt");
  const auto ratio = Rows(dir.Read("ratio.out")), cm = Rows(dir.Read("cm.out"));
  ASSERT_EQ(ratio.size(), 6u);
  ASSERT_EQ(cm.size(), 6u);
  const double mp = 1.007825, ma = 4.002603;
  const double lab = 30.0 * M_PI / 180.0;
  const double angle = (lab + std::asin(mp / ma * std::sin(lab))) * 180.0 / M_PI;
  for (std::size_t i = 0; i < cm.size(); ++i) {
    EXPECT_GT(ratio[i][1], 0.0);
    EXPECT_NEAR(cm[i][1] / ratio[i][1] / Rutherford(cm[i][0], mp, 1, ma, 2, angle), 1.0, 3e-3)
        << cm[i][0];
  }
}

}  // namespace
