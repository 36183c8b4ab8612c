/*
 * Checks the DWBA driver from the deck text to its output files and in-memory results. Most tests
 * build a DwbaDeck and pass it to Run, which writes, reads and evaluates it in the test's own
 * folder, then look at the level files, the ratio file, fort.49 or the numbers left in the shared
 * DwbaRun. Two tests stop after Read and call DWENER themselves to choose the energy and
 * transition. The later tests compare calculations with one another through scaling laws, mesh
 * refinement, a symmetry and the resonance sum, so they need no stored reference numbers. A
 * further run overwrites the results in the DwbaRun, so values to be compared are copied first.
 */
#include "engines/reaction/dwba/DwbaDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "tests/engines/reaction/DwbaDeckSupport.h"

namespace {

using namespace reaction;
using namespace reaction::test;

class DwbaDriverTest : public reaction::test::DwbaEngineTest {
 protected:
  // Counts lines that contain the text, not occurrences: a line holding it twice adds one. The
  // text must match the printed column widths, blanks included.
  int Count(const std::string& name, const std::string& text) const {
    int n = 0;
    for (const auto& l : Lines(name)) n += l.find(text) != std::string::npos;
    return n;
  }
};

TEST_F(DwbaDriverTest, WithoutAnglesNoFileIsOpenedAndTheIntegralTablesAreWritten) {
  DwbaDeck d = AlphaCarbon({AlphaLevel()});
  d.angles.clear();
  d.E = {25.0, 30.0};
  Run(d);
  for (const char* f : {".lv1", ".lv2", ".rut"}) EXPECT_FALSE(wf.Exists(f)) << f;
  const auto tables = Lines("fort.49");
  // Two lines come before the rows and one row follows per energy: 2 + 2 = 4 here, and 3 for the
  // decks with a single energy.
  ASSERT_EQ(tables.size(), 4u);
  EXPECT_EQ(tables[1], " a +  12C  reac. xsec.");
  EXPECT_EQ(tables[2].substr(0, 11), "    25.0000");
  EXPECT_EQ(tables[3].substr(0, 11), "    30.0000");
  // The amplitudes and the integrated cross-section of the level are still there.
  EXPECT_GT(run->integrated[2], 0.0);
}

TEST_F(DwbaDriverTest, LevelFilesFollowTheNumberOfLevels) {
  Run(AlphaCarbon({AlphaLevel()}));
  EXPECT_TRUE(wf.Exists(".lv1"));
  EXPECT_TRUE(wf.Exists(".lv2"));
  EXPECT_TRUE(wf.Exists(".rut"));
  EXPECT_FALSE(wf.Exists(".lv3"));
  EXPECT_EQ(Count(".lv2", " a +  12C  ( 2.0+,  4.4390) Ei= 25.0000 MeV"), 1);
  EXPECT_EQ(Count(".lv1", " a +  12C  ( 0.0+,  0.0000) Ei= 25.0000 MeV"), 1);
  EXPECT_EQ(Count(".rut", " a +  12C  dif. elast/Ruther for Ei= 25.0000 MeV"), 1);
  EXPECT_EQ(Lines(".lv2").size(), 5u);  // "*", heading, three angles
}

// Twelve levels: ".lv2" .. ".l10" hold levels 1 .. 9, units 61 .. 63, which the driver does
// not open, levels 10 .. 12.
TEST_F(DwbaDriverTest, TwelveLevelsGoBeyondTheOpenedFiles) {
  std::vector<AlphaLevel> levels;
  // Excitation energies run from 4.25 to 7.00 MeV in steps of 0.25, so each heading is distinct
  // and a level written to the wrong file is noticed.
  for (int k = 1; k <= 12; ++k) levels.push_back(AlphaLevel{4.0 + 0.25 * k, 0.6, 0.6, 0.0});
  DwbaDeck d = AlphaCarbon(levels, 0, 0, 200, 0.1, 12);
  d.angles = {40.0};
  Run(d);
  const char* opened[] = {".lv1", ".lv2", ".lv3", ".lv4", ".lv5",
                          ".lv6", ".lv7", ".lv8", ".lv9", ".l10"};
  for (const char* f : opened) EXPECT_TRUE(wf.Exists(f)) << f;
  for (int k = 1; k <= 12; ++k) {
    // Level k sits one place after the elastic file, so opened[9] is ".l10". From k = 10 the name
    // comes from the unit number 51 + k: level 10 is in fort.61 and level 12 in fort.63.
    const std::string file = k <= 9 ? opened[k] : "fort." + std::to_string(51 + k);
    char heading[64];
    std::snprintf(heading, sizeof heading, "( 2.0+, %7.4f) Ei= 25.0000 MeV", 4.0 + 0.25 * k);
    EXPECT_EQ(Count(file, heading), 1) << file;
  }
  EXPECT_FALSE(wf.Exists(".l11"));
  EXPECT_FALSE(wf.Exists("fort.64"));
}

TEST_F(DwbaDriverTest, RutherfordFileForAChargedEntranceProjectile) {
  // A neutron projectile: no ratio file.
  DwbaDeck n;
  // Nuclei are coded 1000 Z + A, so projectile 1 is Z = 0, A = 1, and there is no Rutherford
  // cross-section to divide by.
  n.channels =
      ChannelRecord(6012, 1, 6101, 200, 15, 0.1) + ChannelRecord(6012, 1, 6101, 200, 15, 0.1);
  n.dwba = Ints({1, 1, 0, 1, 0, 0, 0, 0}) + Ints({4}) + Ints({6}) + Reals({0, 0, 0, 0, 0, 0}) +
           Reals({4.439, 2.0, 0.6, 0.6});
  Run(n);
  EXPECT_TRUE(wf.Exists(".lv1"));
  EXPECT_FALSE(wf.Exists(".rut"));
}

TEST_F(DwbaDriverTest, DeuteronWithNeutronStatesGetsItsRutherfordFile) {
  Run(DeuteronCalcium());
  EXPECT_EQ(Count(".rut", " d +  40Ca dif. elast/Ruther for Ei= 12.0000 MeV"), 1);
  EXPECT_EQ(Count(".lv2", " p +  41Ca ( 0.5-,  2.4700) Ei= 12.0000 MeV"), 1);
  EXPECT_EQ(Count(".lv3", " p +  41Ca ( 2.5-,  9.8630) Ei= 12.0000 MeV"), 1);
}

// A level above E_cm + Q is closed at that energy only; it has no cross-section there.
TEST_F(DwbaDriverTest, ClosedLevelHasNoCrossSectionAtThatEnergyOnly) {
  Read(DeuteronCalcium());
  // Row 2 belongs to the bound state at 2.47 MeV and row 3 to the unbound one at 9.863 MeV.
  const auto row = [&](int i) { return run->tables.xs[static_cast<std::size_t>(i)]; };
  const auto sum = [](const std::vector<float>& v) {
    double s = 0;
    for (float x : v) s += x;
    return s;
  };
  run->ie = 1;
  DWENER(eng, *run, 0, 12.0f, 0, 0);
  EXPECT_GT(sum(row(3)), 0.0);
  // With the deck's mass excesses Q is about 6.14 MeV, and 3 MeV in the laboratory is about 2.86
  // MeV in the c.m. system. The sum, 9.0 MeV, leaves 2.47 open and closes 9.863. Row 3 was filled
  // by the call before, so zero here also means that old values do not survive.
  DWENER(eng, *run, 0, 3.0f, 0, 0);
  EXPECT_GT(sum(row(2)), 0.0);
  EXPECT_EQ(sum(row(3)), 0.0);
  EXPECT_EQ(run->integrated[3], 0.0);
  // Back at 12 MeV the sum is about 17.6 MeV. The level must open again, so its closure may not be
  // remembered between calls.
  DWENER(eng, *run, 0, 12.0f, 0, 0);
  EXPECT_GT(sum(row(3)), 0.0);
}

TEST_F(DwbaDriverTest, LowPrintLevelsWriteNoBlock) {
  // Both decks run in the same folder. The level and ratio files are still created but stay empty,
  // while the integral table does not depend on these print levels.
  for (const int iprnt : {0, 2}) {
    DwbaDeck d = AlphaCarbon({AlphaLevel()});
    d.iprnt = iprnt;
    Run(d);
    EXPECT_TRUE(wf.Exists(".lv1"));
    EXPECT_TRUE(Lines(".lv1").empty());
    EXPECT_TRUE(Lines(".lv2").empty());
    EXPECT_TRUE(Lines(".rut").empty());
    EXPECT_EQ(Lines("fort.49").size(), 3u);
  }
}

TEST(DwbaNormalisation, ByTransitionType) {
  const double c0 = 0.3, D = 15500.0, ha = 0.1, hb = 0.0975, fiv = 0.5;
  const float T1 = 1.7f;
  // The comparison below is exact, so the product is formed in single precision and only then
  // widened; a product in double could differ in the last digits. Its value is about 1.7 * 0.3 *
  // 0.5 = 0.255.
  const double single = static_cast<double>(T1 * static_cast<float>(c0) * static_cast<float>(fiv));
  struct Case {
    int itype;
    double expected;
  };
  // Types 1, 3 and 5 ignore T1. Type 4 brings in the squared step ratio and D, about 1.0519 * 1.7
  // * 15500 * 0.3 = 8316. Types 0, 2 and 6 share the single-precision product.
  for (const Case c :
       {Case{1, c0}, Case{3, c0}, Case{5, c0}, Case{4, (ha / hb) * (ha / hb) * 1.7f * D * c0},
        Case{2, single}, Case{6, single}, Case{0, single}}) {
    EXPECT_EQ(DwbaNormalisation(c.itype, c0, T1, D, ha, hb, fiv), c.expected) << c.itype;
  }
}

// itype 6 takes the collective form factor and normalises like itype 2: with T2 = 1 and
// T3 = 0 both give the same cross-section, T1 scales it.
TEST_F(DwbaDriverTest, TypeSixNormalisesLikeTypeTwo) {
  const auto sigma = [&](int itype, double T1) {
    Run(AlphaCarbon({AlphaLevel{6.09, T1, 1.0, 0.0}}, 0, 0, 200, 0.1, 20, itype, 6014, 4189));
    return Sigma();
  };
  const std::vector<double> two = sigma(2, 0.8), six = sigma(6, 0.8), six2 = sigma(6, 1.6);
  ASSERT_EQ(two.size(), 3u);
  for (std::size_t t = 0; t < two.size(); ++t) {
    // Without this check two all-zero results would pass the equality below.
    EXPECT_GT(two[t], 0.0);
    EXPECT_EQ(six[t], two[t]);
    EXPECT_NEAR(six2[t] / six[t], 2.0, 1e-6);
  }
}

// Physics invariants.

TEST_F(DwbaDriverTest, CollectiveCrossSectionScalesWithTheSquareOfTheDeformation) {
  // Only T2 changes between the runs, from 0.3 to 0.6. The amplitude is linear in it, so the
  // cross-section grows by (0.6 / 0.3)^2 = 4.
  Run(AlphaCarbon({AlphaLevel{4.439, 0.6, 0.3, 0.0}}));
  const std::vector<double> once = Sigma();
  Run(AlphaCarbon({AlphaLevel{4.439, 0.6, 0.6, 0.0}}));
  const std::vector<double> twice = Sigma();
  for (std::size_t t = 0; t < once.size(); ++t) EXPECT_NEAR(twice[t] / once[t], 4.0, 1e-10);
}

TEST_F(DwbaDriverTest, TransferCrossSectionIsLinearInTheNormalisation) {
  Run(DeuteronCalcium(1.55));
  const std::vector<double> once = Sigma();
  // Saved as numbers before the second run replaces them in the same DwbaRun.
  const double bound = run->integrated[2], unbound = run->integrated[3];
  Run(DeuteronCalcium(3.1));
  const std::vector<double> twice = Sigma();
  for (std::size_t t = 0; t < once.size(); ++t) EXPECT_NEAR(twice[t] / once[t], 2.0, 1e-10);
  EXPECT_NEAR(run->integrated[2] / bound, 2.0, 1e-10);
  EXPECT_NEAR(run->integrated[3] / unbound, 2.0, 1e-10);
}

TEST_F(DwbaDriverTest, HalvingTheRadialStepChangesTheIntegratedCrossSectionBelowOnePercent) {
  for (const int icoul : {0, 1}) {
    Run(AlphaCarbon({AlphaLevel()}, icoul, 0, 200, 0.1));
    const double coarse = run->integrated[2];
    // Twice the points at half the step keep the mesh end at 20 fm (200 * 0.1 = 400 * 0.05), so
    // the difference comes from the step and not from a moved matching radius.
    Run(AlphaCarbon({AlphaLevel()}, icoul, 0, 400, 0.05));
    const double fine = run->integrated[2];
    EXPECT_GT(coarse, 0.0);
    EXPECT_LT(std::fabs(fine - coarse) / fine, 0.01) << icoul;
  }
}

// Parity and the Clebsch-Gordan symmetries: for spinless particles on a 0+ target the
// amplitudes of M_B and -M_B agree.
TEST_F(DwbaDriverTest, InelasticAmplitudesAreSymmetricInTheFinalProjection) {
  Read(AlphaCarbon({AlphaLevel()}, 1));
  DWENER(eng, *run, 0, 25.0f, 1, 1);
  const std::vector<double>& V = run->work.V;
  // Must equal the partial waves of the deck, whose default is 20, because it is the stride of V
  // between projections.
  const int NLM = 20;
  double largest = 0;
  std::vector<std::pair<double, double>> values;
  for (int lb = 0; lb < NLM; ++lb) {
    // A 2+ level has 2 * 2 + 1 = 5 projections, and 4 - iMB is the opposite one; iMB = 2 is its
    // own mirror. For lb = 3, iMB = 1, part 0 the index is 2 * (3 + 20) = 46 and its mirror is 2 *
    // (3 + 60) = 126.
    for (int iMB = 0; iMB < 5; ++iMB) {
      for (int part = 0; part < 2; ++part) {
        const double v = V[static_cast<std::size_t>(2 * (lb + NLM * iMB) + part)];
        const double mirror = V[static_cast<std::size_t>(2 * (lb + NLM * (4 - iMB)) + part)];
        largest = std::max(largest, std::fabs(v));
        // Pairs are kept for a second pass because the tolerance needs the largest amplitude of
        // the whole set.
        values.push_back({v, mirror});
      }
    }
  }
  EXPECT_GT(largest, 0.0);
  // The coupling coefficients from the log-factorial sums hold about 10 digits.
  for (const auto& [v, mirror] : values) EXPECT_NEAR(v, mirror, 1e-9 * largest);
}

// d + 40Ca -> p + 41Ca with two resonances of zero width: the resonance sum at the
// reaction's c.m. angle is the DWBA cross-section there.
DwbaDeck ResonanceSumDeck(bool withSum) {
  DwbaDeck d = DeuteronCalcium(1.55, 0.621, 0.54, 0.85, false);
  d.E = {11.0, 12.0};
  d.iprnt = 0;
  d.nlmres = 8;
  d.channels =
      ChannelRecord(20040, 1002, 4189, 200, 8, 0.1) + ChannelRecord(20041, 1001, 4189, 200, 8, 0.1);
  // Up to here both variants are the same DWBA calculation; the plain one has no reaction record,
  // level selection or resonance sum.
  if (!withSum) return d;
  d.nlev = -2;
  d.nsel = 1;
  char record[96];
  std::snprintf(record, sizeof record, "%5d%5d%5d%5d%5d%5d%5d%10.5f%10.5f%10.5f\r\n", 1002, 20040,
                1001, 20041, 0, 0, 0, -1.0, 2.47, 0.0);
  d.reactions = {record};
  // The selection names the same final state as the DWBA section: 1/2- in 41Ca at 2.47 MeV, with
  // the spin given as 2J = 1. The buffer can be reused because the deck already holds the first
  // record as a string.
  std::snprintf(record, sizeof record, "%5d%5d    %1s%2d%10.5f\r\n", 1001, 20041, "-", 1, 2.47);
  d.selections = record;
  return d;
}

TEST_F(DwbaDriverTest, ResonanceSumWithoutWidthsIsTheDirectCrossSection) {
  wf.Write("dwbdeck.res",
           "  30.00000   0.00000   12    0    0    0\r\n"
           "  31.00000   0.00000  -10    0    0    0\r\n");
  Run(ResonanceSumDeck(true));
  // Partial waves of the sum: none of the DWBA's 8 is cut.
  ASSERT_GE(eng.levels.nlwave, 8);
  // Copied before the plain decks run on the same engine.
  const std::vector<float> sum = {eng.resonance.sigma[1][1], eng.resonance.sigma[1][2]};
  EXPECT_EQ(Lines("result.out").size(), 2u);

  std::vector<float> direct;
  // tables.xs is indexed by level and angle but not by energy, so each energy gets a run of its
  // own.
  for (const float E : {11.0f, 12.0f}) {
    DwbaDeck d = ResonanceSumDeck(false);
    d.E = {E};
    Run(d);
    direct.push_back(run->tables.xs[2][1]);  // the first angle, 30 degrees
  }
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_GT(direct[i], 0.0f);
    const double ratio = static_cast<double>(sum[i]) / direct[i];
    std::cout << std::setprecision(9)
              << "resonance sum / DWBA at 30 degrees, E = " << (i == 0 ? 11 : 12)
              << " MeV: " << ratio << "\n";
    EXPECT_NEAR(ratio, 1.0, 1e-5);
  }
}

}  // namespace
