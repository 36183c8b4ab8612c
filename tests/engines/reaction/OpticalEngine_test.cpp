// optical-engine: its built-in cases from the case word to the result file, the elastic
// sums against the optical model's own angular distribution, the resonance and Coulomb
// amplitudes of one level, potential 6101, the level file and the limits of the build.
#include "engines/reaction/main/OpticalEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engines/reaction/core/BuiltinPotentials.h"
#include "engines/reaction/core/ChannelKinematics.h"
#include "engines/reaction/core/Fit.h"
#include "engines/reaction/core/LevelRecords.h"
#include "engines/reaction/core/ResonanceSum.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/main/Rxnmain.h"
#include "engines/reaction/optical/OpticalModel.h"
#include "engines/reaction/runtime/Program.h"
#include "tests/engines/reaction/EngineTestSupport.h"

namespace {

using namespace reaction;
namespace fs = std::filesystem;

constexpr const char* kFixtureFiles[] = {"C-12dela.res", "N-14dela.res", "O-16dela.res",
                                         "tape1300.txt"};

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(ZORVIK_FIXTURES_DIR) + "/engines/optical-d-light/" + name,
                   std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Pair lines "(2F5.1,(5E10.5))" hold their first decimal point in column 4, level
// headers "(2F10.5,4I5)" theirs in column 6.
bool PairLine(const std::string& line) { return line.size() > 3 && line[3] == '.'; }

// The level file with field `field` (1-based, 10 columns from column 11) of every pair
// line replaced.
std::string WithPairField(const std::string& text, int field, const char* value) {
  std::vector<std::string> lines = Lines(text);
  for (auto& l : lines)
    if (PairLine(l)) l.replace(static_cast<std::size_t>(10 * field), 10, value);
  return Join(lines);
}

ReactionProfile Profile() {
  ReactionProfile p = OpticalEngineProfile();
  maincalc::AddSteps(p);
  return p;
}

std::vector<std::string> Args(const std::string& word, const std::string& angle = "165") {
  return {"optical-engine", word, angle, "result.out"};
}

// Energies and cross-sections of a result file.
struct Table {
  std::vector<double> E, sigma;
};
Table ReadTable(const std::string& text) {
  Table t;
  for (const auto& l : Lines(text)) {
    EXPECT_EQ(l.size(), 24u) << l;
    t.E.push_back(std::stod(l.substr(0, 12)));
    t.sigma.push_back(std::stod(l.substr(12, 12)));
  }
  return t;
}

class OpticalEngineTest : public ::testing::Test {
 protected:
  OpticalEngineTest() {
    for (const char* name : kFixtureFiles) wf.Write(name, Fixture(name));
  }
  // A new engine of the profile; `body` runs it as the program entry does.
  int Start(const std::function<void(ReactionEngine&)>& body, ReactionProfile profile = Profile()) {
    console.str("");
    eng.reset();
    rt = std::make_unique<engine::RunTime>(console);
    eng = std::make_unique<ReactionEngine>(*rt, std::move(profile));
    return engine::RunProgram(*rt, [&] { body(*eng); });
  }
  int Run(const std::vector<std::string>& args, ReactionProfile profile = Profile()) {
    return Start([&](ReactionEngine& e) { maincalc::RXNMAIN(e, args); }, std::move(profile));
  }
  std::vector<std::string> FolderContents() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(wf.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  test::WorkingFolder wf;
  std::ostringstream console;
  std::unique_ptr<engine::RunTime> rt;
  std::unique_ptr<ReactionEngine> eng;
};

TEST_F(OpticalEngineTest, CasesGridsAndTheBuiltInRun) {
  const struct {
    const char* word;
    int targetZA, levels;
    const char* symbol;
  } cases[] = {{"C-12dela", 6012, 19, "C   "},
               {"N-14dela", 7014, 19, "N   "},
               {"O-16dela", 8016, 12, "O   "}};
  for (const auto& c : cases) {
    ASSERT_EQ(Start([&](ReactionEngine& e) { maincalc::StartUp(e, Args(c.word)); }), 0)
        << console.str();
    const RunData& run = eng->run;
    EXPECT_EQ(run.nlev, c.levels) << c.word;
    // 691 energies from 0.6 MeV in single-precision steps of 0.002.
    ASSERT_EQ(run.nener, 691);
    EXPECT_EQ(run.E[1], 0.6f);
    EXPECT_EQ(run.E[101], 0.79999745f);
    EXPECT_NEAR(run.E[691], 1.97998, 5e-6);
    EXPECT_EQ(run.emaxAbs, run.E[691]);
    ASSERT_EQ(run.nangl, 180);
    for (int t = 1; t <= 180; ++t) EXPECT_EQ(run.angles[static_cast<std::size_t>(t)], t);
    EXPECT_EQ(run.iprnt, 4);
    EXPECT_EQ(run.ifit, 0);
    EXPECT_EQ(run.idwba, 0);
    EXPECT_EQ(run.control1[1], 1);
    // The elastic reaction at the command-line angle, c.m. frame, in the elastic list.
    ASSERT_EQ(run.nreac, 1);
    const ReactionRecord& r = run.reactions[1];
    EXPECT_EQ(r.field[1], 1002);
    EXPECT_EQ(r.field[2], c.targetZA);
    EXPECT_EQ(r.field[3], 1002);
    EXPECT_EQ(r.field[4], c.targetZA);
    EXPECT_EQ(r.field[5], 0);
    EXPECT_EQ(r.angle, 165.0f);
    EXPECT_EQ(r.projectileCode, "d   ");
    EXPECT_EQ(r.ejectileCode, "d   ");
    EXPECT_EQ(r.targetSymbol, c.symbol);
    EXPECT_EQ(r.targetA, c.targetZA % 1000);
    EXPECT_EQ(run.energiesByReaction[1][691], run.E[691]);
    EXPECT_EQ(run.elastic, std::vector<int>{1});
    EXPECT_TRUE(run.reaction.empty());
    // One channel: deuterons, potential 6101, 150 points of 0.1 fm, 10 partial waves.
    ASSERT_EQ(eng->channels.count, 1);
    const ChannelEntry& ch = eng->channels.entry[1];
    EXPECT_EQ(ch.projectileZA, 1002);
    EXPECT_EQ(ch.targetZA, c.targetZA);
    EXPECT_EQ(ch.nopt, 6101);
    EXPECT_EQ(ch.NRA, 150);
    EXPECT_EQ(ch.NLM, 10);
    EXPECT_EQ(ch.step, 0.1f);
    EXPECT_EQ(ch.twoS, 2);
    // The ground state of the target as the one direct level.
    ASSERT_EQ(run.nsel, 1);
    const LevelSelection& s = run.selections[1];
    EXPECT_EQ(s.ejectile, 1002);
    EXPECT_EQ(s.residual, c.targetZA);
    EXPECT_EQ(s.parity, "+   ");
    EXPECT_EQ(s.twoJ, 0);
    EXPECT_EQ(s.ex, 0.0f);
  }
}

TEST_F(OpticalEngineTest, ARunWritesTheResultFileAndNothingElse) {
  ASSERT_EQ(Run(Args("C-12dela")), 0) << console.str();
  EXPECT_EQ(console.str(), "Stop - Program terminated.\n");
  const Table t = ReadTable(wf.Read("result.out"));
  ASSERT_EQ(t.E.size(), 691u);
  EXPECT_EQ(t.E[0], 0.6);
  EXPECT_EQ(t.E[100], 0.8);
  EXPECT_EQ(t.E[690], 1.98);
  for (double s : t.sigma) EXPECT_GT(s, 1.0);
  // Nothing on units 51, 47 and 49, no excitation-function files.
  std::vector<std::string> expected = {"result.out"};
  for (const char* name : kFixtureFiles) expected.push_back(name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderContents(), expected);
  // The packed array of a deuteron on a spin-0 target to the 2J = 0 ground state.
  const ResonanceState& rs = eng->resonance;
  const long long nL = eng->levels.nlwave;
  int largest = 0;
  for (const auto& l : Lines(Fixture("C-12dela.res")))
    if (PairLine(l)) largest = std::max(largest, std::stoi(l.substr(0, 5)));
  EXPECT_EQ(nL, largest / 2 + 2);
  EXPECT_EQ(rs.amplitudeValues, nL * 2 * 691 * 1 * 3 * 3 * 1);
  EXPECT_EQ(rs.lenmatr, 3LL * 1 * 3 * 691 * 1 * 1 * 2);
  // Every energy's elastic amplitudes were filed: the non-flip s-wave of each.
  for (int j = 1; j <= 691; ++j) {
    const auto at = static_cast<std::size_t>(rs.Index(j, 0, 1, 1, 1, 1));
    EXPECT_NE(rs.direct[at], 0.0) << j;
  }
}

TEST_F(OpticalEngineTest, AngleArgumentAndCaseWord) {
  ASSERT_EQ(Run(Args("C-12dela", "165")), 0) << console.str();
  const std::string at165 = wf.Read("result.out");
  ASSERT_EQ(Run(Args("C-12dela", "165.0")), 0) << console.str();
  EXPECT_EQ(wf.Read("result.out"), at165);
  // Only the first eight characters of the angle count.
  const struct {
    const char* argument;
    float angle;
  } angles[] = {{"165.00009", 165.0f}, {"12.3456789", 12.34567f}, {"30", 30.0f}};
  for (const auto& a : angles) {
    ASSERT_EQ(Start([&](ReactionEngine& e) { maincalc::StartUp(e, Args("O-16dela", a.argument)); }),
              0);
    EXPECT_EQ(eng->run.commandAngle, a.angle) << a.argument;
    EXPECT_EQ(eng->run.reactions[1].angle, a.angle) << a.argument;
  }
  // The case word is compared over eight characters as written; a longer one is cut.
  EXPECT_EQ(maincalc::FindCase("C-12dela")->targetZA, 6012);
  EXPECT_EQ(maincalc::FindCase(maincalc::CaseWord("O-16delaXY"))->targetZA, 8016);
  EXPECT_EQ(maincalc::FindCase(maincalc::CaseWord("C-12")), nullptr);
  for (const char* word : {"c-12dela", "C-12DELA", "C-12del", ""}) {
    wf.Write("result.out", "previous\n");
    EXPECT_EQ(Run(Args(word)), 1) << word;
    std::string shown = maincalc::CaseWord(word);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    EXPECT_EQ(console.str(), "Unknown case word '" + shown +
                                 "': expected C-12dela, N-14dela or O-16dela\n"
                                 "Stop - Program terminated.\n");
    EXPECT_EQ(wf.Read("result.out"), "previous\n");
  }
  // An angle that is no number.
  EXPECT_EQ(Run(Args("C-12dela", "abc")), 1);
  EXPECT_NE(console.str().find("Input error in the command-line angle \"abc\""), std::string::npos)
      << console.str();
}

TEST_F(OpticalEngineTest, MissingLevelFileIsAFatalStopThatCreatesNothing) {
  fs::remove(wf.Path() / "C-12dela.res");
  wf.Write("result.out", "previous\n");
  EXPECT_EQ(Run(Args("C-12dela")), 1);
  EXPECT_EQ(console.str(), "C-12dela.res: file not found\nStop - Program terminated.\n");
  EXPECT_FALSE(wf.Exists("C-12dela.res"));
  EXPECT_EQ(wf.Read("result.out"), "previous\n");
}

TEST_F(OpticalEngineTest, LevelFileOfEachCase) {
  // O-16dela reads 12 levels, the others 19, each followed by the pair lines that LPAIRS
  // lists, whatever the header's pair field (7 in every header of these files).
  const struct {
    const char* word;
    int levels;
  } cases[] = {{"C-12dela", 19}, {"O-16dela", 12}, {"N-14dela", 19}};
  for (const auto& c : cases) {
    const std::vector<std::string> lines = Lines(Fixture(std::string(c.word) + ".res"));
    std::vector<std::string> headers;
    std::vector<int> pairs;
    for (const auto& l : lines) {
      if (PairLine(l)) {
        ++pairs.back();
      } else {
        headers.push_back(l);
        pairs.push_back(0);
        EXPECT_EQ(l.substr(25, 5), "    7");
      }
    }
    ASSERT_EQ(headers.size(), static_cast<std::size_t>(c.levels));
    // A line beyond the levels is never read.
    wf.Write(std::string(c.word) + ".res", Join(lines) + "not a level line\r\n");
    ASSERT_EQ(Start([&](ReactionEngine& e) {
                maincalc::StartUp(e, Args(c.word));
                READLEV(e, e.run.nlev, e.run.emaxAbs);
              }),
              0)
        << console.str();
    const LevelTables& t = eng->levels;
    ASSERT_EQ(t.nlev, c.levels);
    for (int i = 1; i <= c.levels; ++i) {
      const LevelTables::Level& L = t.level[static_cast<std::size_t>(i)];
      EXPECT_FLOAT_EQ(L.Er, std::stof(headers[static_cast<std::size_t>(i) - 1].substr(0, 10)));
      EXPECT_EQ(L.entrancePairs, pairs[static_cast<std::size_t>(i) - 1]) << c.word << " " << i;
    }
  }
  // The first carbon-12 level is 1+: a deuteron on a spin-0 target gives the pairs
  // (2L, 2j) = (0, 2) and (4, 2).
  wf.Write("C-12dela.res", Fixture("C-12dela.res"));
  ASSERT_EQ(Start([&](ReactionEngine& e) {
              maincalc::StartUp(e, Args("C-12dela"));
              READLEV(e, e.run.nlev, e.run.emaxAbs);
            }),
            0);
  const LevelTables& t = eng->levels;
  ASSERT_EQ(t.level[1].twoJ, 2);
  ASSERT_EQ(t.level[1].parity, 1);
  ASSERT_EQ(t.level[1].entrancePairs, 2);
  EXPECT_EQ(eng->levels.PairValue(1, 0, 1, 1), 0.0f);
  EXPECT_EQ(eng->levels.PairValue(1, 0, 2, 1), 4.0f);
  EXPECT_EQ(eng->levels.PairValue(1, 0, 2, 2), 2.0f);
}

TEST_F(OpticalEngineTest, FieldsThatTakeNoPartLeaveTheResultAsItIs) {
  ASSERT_EQ(Run(Args("O-16dela")), 0) << console.str();
  const std::string plain = wf.Read("result.out");
  // The header's last two integers.
  std::vector<std::string> lines = Lines(Fixture("O-16dela.res"));
  for (auto& l : lines)
    if (!PairLine(l)) l.replace(30, 10, "   12  -34");
  wf.Write("O-16dela.res", Join(lines));
  ASSERT_EQ(Run(Args("O-16dela")), 0) << console.str();
  EXPECT_EQ(eng->levels.level[1].field5, 12);
  EXPECT_EQ(eng->levels.level[1].field6, -34);
  EXPECT_EQ(wf.Read("result.out"), plain);
  // The second-pole widths and phases and the exit phase of the pairs (W5 to W7).
  std::string text = Fixture("O-16dela.res");
  for (int w = 5; w <= 7; ++w) text = WithPairField(text, w - 2, "   0.00000");
  wf.Write("O-16dela.res", text);
  ASSERT_EQ(Run(Args("O-16dela")), 0) << console.str();
  EXPECT_EQ(wf.Read("result.out"), plain);
}

TEST_F(OpticalEngineTest, WithoutResonancesTheSumsAreTheOpticalModelsElasticCrossSection) {
  // With every pair width 0 the sums hold the optical-model amplitudes and the Coulomb
  // amplitude alone. The optical model's own angular distribution (RESUME without the
  // store, with its own Coulomb amplitude) must give the same cross-section.
  wf.Write("C-12dela.res", WithPairField(Fixture("C-12dela.res"), 1, "   0.00000"));
  for (float angle : {165.0f, 30.0f, 0.0f}) {
    char text[16];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(angle));
    ASSERT_EQ(Run(Args("C-12dela", text)), 0) << console.str();
    const std::vector<float>& sigma = eng->resonance.sigma[1];
    const Table table = ReadTable(wf.Read("result.out"));

    std::ostringstream quiet;
    engine::RunTime rt2(quiet);
    ReactionEngine ref(rt2, Profile());
    maincalc::StartUp(ref, Args("C-12dela", text));
    OpticalWorkspace ws(ref);
    loadcn(ref, 1, 1);
    const WorkingSet& set = ref.sets.first;
    double worst = 0;
    for (int j = 1; j <= ref.run.nener; ++j) {
      float sigang = 0;
      SPHOPT(ref, ws, 0, 1, 1, set.twoS, set.targetParity, set.targetA, set.projectileSymbol,
             set.targetSymbol, 1, set.projectileMass / set.targetMass, set.targetCubeRoot,
             set.projectileCubeRoot, set.irad, set.ispo, ref.run.E[static_cast<std::size_t>(j)],
             &angle, sigang);
      const double expected = ws.slot[1].sigma()[0];
      ASSERT_TRUE(std::isfinite(expected) && expected > 0.0) << j;
      const double s = sigma[static_cast<std::size_t>(j)];
      worst = std::max(worst, std::fabs(s - expected) / expected);
      EXPECT_NEAR(table.sigma[static_cast<std::size_t>(j) - 1], expected,
                  std::max(5.1e-5, 2e-5 * expected));
    }
    EXPECT_LT(worst, 1e-5) << "at " << angle << " degrees";
  }
}

// One 1+ level whose only width is that of its s-wave pair (2L, 2j) = (0, 2), the
// optical-model amplitudes left out: each non-flip amplitude of the sums is then
// C = (sqrt(10)/2) / k * g e^{i phi} / (Ex - Er + i Gamma/2) plus the Coulomb amplitude,
// so sigma = |C + fC|^2. The second-pole values and the exit phase of the pair take no
// part, and the Coulomb phases do not enter C.
TEST_F(OpticalEngineTest, ResonanceAndCoulombAmplitudesOfOneLevel) {
  const double Er = 11.2, Gamma = 0.08, g = 0.03, phi = 0.4;
  std::string text;
  char line[96];
  for (int i = 1; i <= 19; ++i) {
    std::snprintf(line, sizeof line, "%10.5f%10.5f%5d%5d%5d%5d\r\n", i == 1 ? Er : 30.0 + i, Gamma,
                  2, 0, 0, 0);
    text += line;
    std::snprintf(line, sizeof line, "%5.1f%5.1f%10.5f%10.5f%10.5f%10.5f%10.5f\r\n", 0.0, 2.0,
                  i == 1 ? g : 0.0, phi, 0.01, 0.3, 0.7);
    text += line;
    std::snprintf(line, sizeof line, "%5.1f%5.1f%10.5f%10.5f%10.5f%10.5f%10.5f\r\n", 4.0, 2.0, 0.0,
                  0.0, 0.02, 0.0, 0.0);
    text += line;
  }
  wf.Write("C-12dela.res", text);
  ReactionProfile p = Profile();
  p.strategies.opticalAmplitudes = [](ReactionEngine&) {};
  for (float angle : {165.0f, 0.0f}) {
    ASSERT_EQ(Run(Args("C-12dela", angle == 0.0f ? "0" : "165"), p), 0) << console.str();
    const LevelTables& t = eng->levels;
    const std::vector<float>& sigma = eng->resonance.sigma[1];
    const double s = std::sin(angle * M_PI / 360.0);
    int peak = 1;
    for (int j = 1; j <= eng->run.nener; ++j) {
      const auto jj = static_cast<std::size_t>(j);
      const float Erf = static_cast<float>(Er), Gf = static_cast<float>(Gamma);
      const std::complex<double> C = std::sqrt(10.0) / 2.0 / t.k[jj] *
                                     static_cast<double>(static_cast<float>(g)) *
                                     std::polar(1.0, static_cast<double>(static_cast<float>(phi))) /
                                     std::complex<double>(t.ex[jj] - Erf, Gf / 2.0);
      std::complex<double> fC = 0.0;
      if (angle != 0.0f) {
        const double a = std::sqrt(10.0) / 2.0 * t.eta[jj] / (t.k[jj] * s * s);
        fC = -a * std::polar(1.0, -t.eta[jj] * std::log(s * s));
      }
      const double expected = std::norm(C + fC);
      EXPECT_NEAR(sigma[jj], expected, 1e-6 * expected) << angle << " " << j;
      if (sigma[jj] > sigma[static_cast<std::size_t>(peak)]) peak = j;
    }
    if (angle == 0.0f) {
      // The resonance alone: its peak at the level's excitation energy.
      EXPECT_NEAR(t.ex[static_cast<std::size_t>(peak)], Er, 0.002);
    }
  }
}

TEST_F(OpticalEngineTest, ObjectiveWordIsLeftAsItWas) {
  ASSERT_EQ(Start([](ReactionEngine& e) {
              maincalc::StartUp(e, Args("O-16dela"));
              READLEV(e, e.run.nlev, e.run.emaxAbs);
              double x[1] = {0.0}, fvec[1] = {0.0}, f = 42.5;
              CALCHI2(e, 1, 1, x, fvec, f);
              EXPECT_EQ(f, 42.5);
            }),
            0)
      << console.str();
  EXPECT_GT(eng->resonance.sigma[1][100], 0.0f);
  EXPECT_EQ(Lines(wf.Read("result.out")).size(), 691u);
}

TEST_F(OpticalEngineTest, NitrogenEndsAtTheFirstChannelSetUp) {
  // 6101 has no rule for nitrogen-14: the level file is read, then the channel set-up
  // of the sums stops with the target's charge and mass number.
  wf.Write("result.out", "previous\n");
  EXPECT_EQ(Run(Args("N-14dela")), 1);
  EXPECT_EQ(console.str(), " izt= 7   iat= 14\nStop - Program terminated.\n");
  EXPECT_EQ(eng->levels.nlev, 19);
  EXPECT_EQ(eng->channels.entry[1].twoJ, 2);  // the 1+ ground state of nitrogen-14
  EXPECT_EQ(wf.Read("result.out"), "previous\n");
}

TEST_F(OpticalEngineTest, Potential6101) {
  std::ostringstream quiet;
  engine::RunTime rt2(quiet);
  ReactionEngine e(rt2, Profile());
  const auto at = [&](int nopt, float Z, float A, float E) {
    e.channel.nopt = nopt;
    e.channel.Z2 = Z;
    e.channel.A = A;
    OPTSET(e, e.fit.changes, E);
    return e.potential;
  };
  const struct {
    float E, Vv, Wd, awd;
  } oxygen[] = {{1.0f, 118.074f, 3.9807f, 0.4f}, {2.0f, 109.828f, 4.1414f, 0.8f}};
  for (const auto& o : oxygen) {
    const PotentialBlock p = at(6101, 8, 16, o.E);
    EXPECT_FLOAT_EQ(p.Vv, o.Vv) << o.E;
    EXPECT_FLOAT_EQ(p.Wd, o.Wd) << o.E;
    EXPECT_FLOAT_EQ(p.awd, o.awd) << o.E;
    EXPECT_EQ(p.Vsor, 1.22f);
    EXPECT_EQ(p.rwd, 2.861f);
    EXPECT_EQ(p.rcou, 1.3f);
  }
  for (float E : {0.6f, 1.0f, 1.98f, 10.0f}) {
    const PotentialBlock p = at(6101, 6, 12, E);
    EXPECT_EQ(p.Vv, 112.77f);
    EXPECT_EQ(p.Wd, 4.153f);
    EXPECT_EQ(p.Vsor, 1.22f);
    EXPECT_EQ(p.awd, 0.5f);
    EXPECT_EQ(p.rvv, 0.9f);
  }
  // No other number is built in: the block stays 0.
  for (int nopt : {2503, 4189, 6107, 1234}) {
    const PotentialBlock p = at(nopt, 6, 12, 1.0f);
    EXPECT_EQ(p.Vv, 0.0f) << nopt;
    EXPECT_EQ(p.Wd, 0.0f) << nopt;
    EXPECT_EQ(p.Vsor, 0.0f) << nopt;
    EXPECT_EQ(p.rcou, 0.0f) << nopt;
  }
  try {
    at(6101, 7, 14, 1.0f);
    ADD_FAILURE() << "no stop for nitrogen-14";
  } catch (const engine::EngineStop& stop) {
    EXPECT_EQ(stop.Lines(), std::vector<std::string>{" izt= 7   iat= 14"});
  }
  // dwba-engine-2's 6101 keeps its own depths and goes on for other targets.
  ReactionEngine later(rt2, DwbaEngine2Profile());
  later.channel.nopt = 6101;
  later.channel.Z2 = 7;
  later.channel.A = 14;
  OPTSET(later, later.fit.changes, 1.0f);
  EXPECT_EQ(later.potential.Vv, 120.02f);
}

TEST_F(OpticalEngineTest, ResultLinesOfTwelveColumns) {
  ASSERT_EQ(Start([](ReactionEngine& e) {
              maincalc::StartUp(e, Args("C-12dela"));
              e.run.nener = 5;
              e.resonance.sigma.assign(2, std::vector<float>(6, 0.0f));
              const float values[] = {0.0000499f, 0.00006f, 123.45678f, 9999999.0f, 1.0e7f};
              for (int j = 1; j <= 5; ++j)
                e.resonance.sigma[1][static_cast<std::size_t>(j)] = values[j - 1];
              WriteElasticTables(e, {1});
            }),
            0);
  EXPECT_EQ(Lines(wf.Read("result.out")),
            (std::vector<std::string>{"      0.6000      0.0000", "      0.6020      0.0001",
                                      "      0.6040    123.4568", "      0.60609999999.0000",
                                      "      0.6080************"}));
}

TEST_F(OpticalEngineTest, AboveItsAngularWorkArrayTheRunStopsAndKeepsThePreviousResult) {
  // LENMATR = 3 x 1 x 3 x (691 x 97) x 1 x 2 for 97 listed reactions.
  wf.Write("result.out", "previous\n");
  EXPECT_EQ(Start([](ReactionEngine& e) {
              maincalc::StartUp(e, Args("C-12dela"));
              READLEV(e, e.run.nlev, e.run.emaxAbs);
              e.run.elastic.assign(97, 1);
              EvaluateObjective(e);
            }),
            1);
  EXPECT_EQ(console.str(),
            "\n\nStop in RESFUNE because LENMATR =   1206486 > LEAMAT=   1203250\n"
            "Stop - Program terminated.\n");
  EXPECT_EQ(wf.Read("result.out"), "previous\n");
  // The limit itself is computed; one word more stops.
  ASSERT_EQ(Run(Args("C-12dela")), 0);
  ResonanceState& rs = eng->resonance;
  const std::vector<float> sigma = rs.sigma[1];
  int ncount = 0;
  const int list[] = {1};
  rs.sigma[1].assign(sigma.size(), 0.0f);
  rs.lenmatr = 1203250;
  EXPECT_TRUE(RESFUNE(*eng, ncount, 0, 1, 1, list, rs.total.data(), 1, eng->run.nener));
  EXPECT_EQ(rs.sigma[1], sigma);
  rs.lenmatr = 1203251;
  EXPECT_THROW(RESFUNE(*eng, ncount, 0, 1, 1, list, rs.total.data(), 1, eng->run.nener),
               engine::EngineStop);
}

TEST_F(OpticalEngineTest, ElasticAmplitudeTableOfAtMost83200Words) {
  // lzmat = 2 NLM (2s + 1)^2: 180 words for the engine's deuterons with NLM 10; for a
  // spin-0 projectile 83200 words at NLM 41600 pass, 41601 stop where dwba-engine-2's
  // 156000 would take them.
  const struct {
    int twoS, NLM;
    bool stops;
  } cases[] = {
      {2, 10, false}, {0, 41600, false}, {0, 41601, true}, {2, 4622, false}, {2, 4623, true}};
  for (const auto& c : cases) {
    for (bool opticalEngine : {true, false}) {
      std::ostringstream quiet;
      engine::RunTime rt2(quiet);
      ReactionEngine e(rt2, opticalEngine ? Profile() : DwbaEngine2Profile());
      FACLOG(e.faclog, 550);
      AngularWorkspace ws(e.profile);
      const auto M = static_cast<std::size_t>(c.twoS + 1);
      std::vector<double> amp(2 * static_cast<std::size_t>(c.NLM) * M, 0.0);
      amp[2 * (M - 1) * static_cast<std::size_t>(c.NLM)] = 1.0;  // L = 0, J = s
      std::vector<double> out(8, 0.0);
      const AngularOutputs o{&out[0], &out[1], &out[2], &out[3],
                             &out[4], &out[5], &out[6], &out[7]};
      double signuc = -1;
      try {
        ELSCAT(e, ws, nullptr, c.twoS, c.NLM, 0, 0.5, 0.0, amp.data(), signuc, nullptr, o);
        EXPECT_FALSE(c.stops && opticalEngine) << c.NLM;
        EXPECT_GT(signuc, 0.0);
      } catch (const engine::EngineStop& stop) {
        ASSERT_TRUE(c.stops && opticalEngine) << c.NLM;
        char text[64];
        std::snprintf(text, sizeof text, "     lzmat= %6d  > lezmatr=  83200",
                      2 * c.NLM * (c.twoS + 1) * (c.twoS + 1));
        EXPECT_EQ(stop.Lines().back(), text);
      }
    }
  }
}

TEST_F(OpticalEngineTest, LevelFileLimitsOfTheBuild) {
  // At most 5 pairs of a level: deuterons on a target of 2I = 4 reach 5 pairs for a 2+
  // level, on 2I = 6 8 pairs for a 3+ level.
  const struct {
    int twoI, twoJ, pairs;
    bool stops;
  } spins[] = {{4, 4, 5, false}, {6, 6, 8, true}};
  for (const auto& c : spins) {
    std::string text;
    char line[96];
    std::snprintf(line, sizeof line, "%10.5f%10.5f%5d%5d%5d%5d\r\n", 11.0, 0.1, c.twoJ, 0, 0, 0);
    text += line;
    for (int p = 0; p < c.pairs; ++p) text += "  0.0  2.0   0.01000   0.00000\r\n";
    wf.Write("C-12dela.res", text);
    const int status = Start([&](ReactionEngine& e) {
      maincalc::StartUp(e, Args("C-12dela"));
      e.channels.entry[1].twoJ = c.twoI;
      int nlev = 1;
      READLEV(e, nlev, e.run.emaxAbs);
    });
    EXPECT_EQ(status, c.stops ? 1 : 0) << console.str();
    if (c.stops)
      EXPECT_EQ(console.str(),
                "\n\nStop in READLEV because npair > 5\nStop - Program terminated.\n");
    else
      EXPECT_EQ(eng->levels.level[1].entrancePairs, 5);
  }
  // At most 24000 values per phase table: NEN nL with nL = (largest 2L) / 2 + 2.
  const struct {
    int twoJ, nener;
    long long phases;
  } sizes[] = {{12, 3000, 24000}, {-14, 3000, 27000}, {-14, 2666, 23994}};
  for (const auto& c : sizes) {
    char line[96];
    std::snprintf(line, sizeof line, "%10.5f%10.5f%5d%5d%5d%5d\r\n", 11.0, 0.1, c.twoJ, 0, 0, 0);
    const int L2 = std::abs(c.twoJ);
    char pair[64];
    std::snprintf(pair, sizeof pair, "%5.1f%5.1f%10.5f\r\n", static_cast<double>(L2),
                  static_cast<double>(L2), 0.01);
    wf.Write("C-12dela.res", std::string(line) + pair);
    const int status = Start([&](ReactionEngine& e) {
      maincalc::StartUp(e, Args("C-12dela"));
      e.run.nener = c.nener;
      for (int j = 1; j <= c.nener; ++j)
        e.run.E[static_cast<std::size_t>(j)] = 0.6f + 0.0005f * static_cast<float>(j);
      int nlev = 1;
      READLEV(e, nlev, 2.1f);
    });
    if (c.phases > 24000) {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(console.str(), "\n\nStop in READLEV because NEN*nL > 24000: NEN*nL = " +
                                   std::to_string(c.phases) + "\nStop - Program terminated.\n");
    } else {
      EXPECT_EQ(status, 0) << console.str();
      EXPECT_EQ(static_cast<long long>(eng->run.nener) * eng->levels.nlwave, c.phases);
    }
  }
}

TEST_F(OpticalEngineTest, PartialWaveCountRoundsEtaToSinglePrecision) {
  // Where x - eta + 6 of the partial-wave rule comes within the rounding of eta to single
  // precision of an integer, the build's count can differ by one from that of
  // dwba-engine-2, and only there: deuterons on carbon-12 near 1.5 MeV over meshes of
  // 300 to 600 points of 0.1 fm, at both sides of every integer crossing of the term.
  std::ostringstream quiet;
  engine::RunTime rt2(quiet);
  ReactionEngine opt(rt2, Profile()), later(rt2, DwbaEngine2Profile());
  rt2.Open(13, "tape1300.txt", engine::FileStatus::Unknown);
  for (ReactionEngine* e : {&opt, &later}) e->groundStates.unit = 13;
  struct Count {
    int NLM;
    double term, eta;
  };
  const auto count = [](ReactionEngine& e, double E) {
    const WorkingSet& w = e.sets.first;
    double Elab, Ecm, h, k, eta;
    int NRA = 0, NLM = 0;
    RADMESH(e, w.NRA, 0, 0.1, E, Elab, Ecm, h, k, eta, NRA, NLM, w.projectileMass, w.targetMass);
    return Count{NLM, k * (NRA * h) - eta + 6.0, eta};
  };
  int crossings = 0, differ = 0;
  for (int points = 300; points <= 600; points += 5) {
    for (ReactionEngine* e : {&opt, &later}) {
      ADDCHN(*e, 6012, 1002, 6101, points, 0);
      loadcn(*e, 1, 1);
      const WorkingSet& w = e->sets.first;
      BINDEN(*e, w.nopt, w.irad, w.irel, w.ires9, w.ispo, w.projectileZA, w.targetZA);
    }
    const double first = std::ceil(count(later, 1.3).term),
                 last = std::floor(count(later, 1.7).term);
    for (double n = first; n <= last; ++n) {
      double lo = 1.3, hi = 1.7;
      for (int i = 0; i < 80; ++i) {
        const double mid = 0.5 * (lo + hi);
        (count(later, mid).term < n ? lo : hi) = mid;
      }
      for (double E : {lo, hi}) {
        const Count a = count(opt, E), b = count(later, E);
        ASSERT_EQ(b.NLM, static_cast<int>(b.term)) << "the term is the smallest of the rule";
        const double rounding = std::fabs(b.eta - static_cast<double>(static_cast<float>(b.eta)));
        if (a.NLM != b.NLM) {
          ++differ;
          EXPECT_EQ(std::abs(a.NLM - b.NLM), 1);
          EXPECT_LE(std::fabs(b.term - n), rounding) << points << " points, E = " << E;
        }
      }
      ++crossings;
    }
    // Away from the crossings both counts agree.
    for (double E = 1.3; E <= 1.7; E += 0.01) {
      const Count b = count(later, E);
      if (std::fabs(b.term - std::round(b.term)) > 1e-3) {
        EXPECT_EQ(count(opt, E).NLM, b.NLM) << E;
      }
    }
  }
  EXPECT_GT(crossings, 40);
  EXPECT_GT(differ, 0) << "no crossing came within the rounding of eta";
}

// The program itself, as a driver starts it.
int Spawn(const fs::path& folder, const std::vector<std::string>& arguments) {
  return reaction::test::RunEngineProgram(folder, "optical-engine", arguments);
}

TEST_F(OpticalEngineTest, TheProgram) {
  ASSERT_EQ(Spawn(wf.Path(), {"O-16dela", "150", "o16.out"}), 0) << wf.Read("console.txt");
  EXPECT_EQ(wf.Read("console.txt"), "Stop - Program terminated.\n");
  const std::string program = wf.Read("o16.out");
  EXPECT_EQ(Lines(program).size(), 691u);
  ASSERT_EQ(Run(Args("O-16dela", "150")), 0);
  EXPECT_EQ(wf.Read("result.out"), program);
  EXPECT_EQ(Spawn(wf.Path(), {"N-14dela", "150", "n14.out"}), 1);
  EXPECT_EQ(wf.Read("console.txt"), " izt= 7   iat= 14\nStop - Program terminated.\n");
  EXPECT_FALSE(wf.Exists("n14.out"));
}

}  // namespace
