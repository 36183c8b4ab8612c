/*
 * Checks the nuclear mass functions from the bottom up, then the ground-state file built on them.
 * MASSEX looks a mass excess up in the table and reports through a flag; MASFOR gives the formula
 * value; atomic masses, separation energies, Q values and pairing gaps are tested as combinations
 * of these. GSDATA reads the file on unit 13 into a GroundStates object, where it also leaves
 * spin, parity and source for the caller, so results can carry over from one call to the next.
 * GSTATE reads the same records but hands its results back through arguments.
 */
#include "engines/reaction/core/Masses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engines/reaction/core/MassTable.h"
#include "engines/reaction/runtime/Program.h"
#include "tests/engines/reaction/EngineTestSupport.h"

namespace {

using namespace reaction;

// Flag 0 means a known nucleus and -1 an unknown one. Many cases come in twos at the end of a
// range: (20, 35) is the last neutron number for Z = 20 and (20, 36) is one too far. The flag
// starts at 99, so MASSEX has to write it in both outcomes.
TEST(MassExcess, SpecialCasesAndRangeEnds) {
  struct Case {
    int Z, N;
    int flag;
  };
  const Case cases[] = {{0, 1, 0},      {6, 6, 0},      {0, 0, 0},     {0, 2, -1},
                        {121, 180, -1}, {-1, 3, -1},    {20, 35, 0},   {20, 36, -1},
                        {40, 72, 0},    {40, 73, -1},   {60, 108, 0},  {60, 109, -1},
                        {80, 132, 0},   {80, 133, -1},  {100, 165, 0}, {100, 166, -1},
                        {120, 204, 0},  {120, 205, -1}, {1, 4, -1},    {60, 63, -1}};
  for (const auto& c : cases) {
    int flag = 99;
    float v = MASSEX(flag, c.Z, c.N);
    EXPECT_EQ(flag, c.flag) << c.Z << " " << c.N;
    // A value of 0 does not by itself mean a missing nucleus, since (6, 6) is 0 by definition of
    // the mass scale; callers have to look at the flag.
    if (c.flag < 0) {
      EXPECT_EQ(v, 0.0f) << c.Z << " " << c.N;
    }
  }
  int flag = 0;
  EXPECT_EQ(MASSEX(flag, 0, 1), 8.071371f);
  EXPECT_EQ(MASSEX(flag, 6, 6), 0.0f);
}

TEST(MassExcess, TellingEntriesOfACurrentEvaluation) {
  // The documented entries; the table is a current evaluation, so they agree to
  // 0.0001 MeV for light nuclei and a few 0.01 MeV for heavy ones.
  struct Case {
    int Z, N;
    float value, tolerance;
  };
  const Case cases[] = {
      {1, 0, 7.289027f, 1e-4f},      {1, 1, 13.135821f, 1e-4f},    {1, 2, 14.949910f, 1e-4f},
      {2, 1, 14.931309f, 1e-4f},     {2, 2, 2.424913f, 1e-4f},     {8, 8, -4.737030f, 1e-4f},
      {20, 20, -34.846901f, 0.03f},  {26, 30, -60.604099f, 0.03f}, {50, 70, -91.101700f, 0.03f},
      {82, 126, -21.771999f, 0.03f}, {92, 146, 47.306000f, 0.03f}, {118, 176, 195.880005f, 0.03f},
  };
  for (const auto& c : cases) {
    int flag = -5;
    EXPECT_NEAR(MASSEX(flag, c.Z, c.N), c.value, c.tolerance) << c.Z << " " << c.N;
    EXPECT_EQ(flag, 0);
  }
  // Extremes of the table and where they lie.
  using namespace masstable;
  // The table is one flat array: the values for charge z start at kOffset[z], run for kCount[z]
  // entries, and entry i belongs to neutron number kFirstN[z] + i. Walking it directly tests this
  // indexing, since a shifted offset would move the extremes away from (50, 68) and (120, 204).
  int zmin = 0, nmin = 0, zmax = 0, nmax = 0;
  float vmin = 1e9f, vmax = -1e9f;
  for (int z = 1; z <= kZMax; ++z)
    for (int i = 0; i < kCount[z]; ++i) {
      float v = kValues[kOffset[z] + i];
      if (v < vmin) vmin = v, zmin = z, nmin = kFirstN[z] + i;
      if (v > vmax) vmax = v, zmax = z, nmax = kFirstN[z] + i;
    }
  EXPECT_NEAR(vmin, -91.651604f, 0.03f);
  EXPECT_EQ(zmin, 50);
  EXPECT_EQ(nmin, 68);
  EXPECT_NEAR(vmax, 279.609985f, 0.03f);
  EXPECT_EQ(zmax, 120);
  EXPECT_EQ(nmax, 204);
}

TEST(MassExcess, NeutronRangeOfEveryCharge) {
  // First and last tabulated neutron number of Z = 1..120.
  const int range[121][2] = {
      {0, 0},     {0, 3},     {1, 7},     {1, 8},     {2, 10},    {2, 10},    {2, 14},
      {3, 15},    {4, 20},    {5, 21},    {6, 22},    {7, 27},    {8, 24},    {8, 26},
      {8, 27},    {8, 29},    {8, 29},    {10, 30},   {11, 33},   {12, 35},   {12, 35},
      {14, 34},   {15, 37},   {16, 37},   {17, 36},   {18, 39},   {19, 42},   {20, 44},
      {21, 50},   {22, 49},   {24, 52},   {25, 55},   {26, 57},   {27, 59},   {28, 61},
      {29, 64},   {29, 66},   {32, 68},   {33, 70},   {34, 72},   {35, 72},   {36, 72},
      {38, 74},   {39, 76},   {40, 78},   {41, 79},   {43, 81},   {44, 83},   {45, 85},
      {46, 89},   {47, 91},   {49, 94},   {50, 96},   {51, 100},  {52, 101},  {54, 103},
      {55, 104},  {56, 108},  {58, 109},  {59, 110},  {64, 108},  {66, 105},  {68, 108},
      {70, 106},  {71, 108},  {72, 107},  {76, 109},  {79, 110},  {81, 111},  {80, 111},
      {79, 114},  {81, 115},  {83, 119},  {84, 120},  {86, 124},  {87, 125},  {89, 126},
      {91, 124},  {94, 129},  {94, 131},  {96, 132},  {98, 136},  {99, 139},  {101, 140},
      {103, 140}, {105, 141}, {106, 143}, {109, 146}, {110, 147}, {113, 150}, {114, 151},
      {115, 154}, {118, 156}, {119, 156}, {121, 160}, {123, 158}, {126, 162}, {132, 163},
      {133, 164}, {135, 164}, {134, 165}, {140, 169}, {143, 171}, {146, 171}, {144, 165},
      {146, 159}, {149, 173}, {151, 171}, {152, 171}, {156, 179}, {156, 175}, {158, 179},
      {160, 182}, {174, 192}, {165, 195}, {167, 194}, {170, 199}, {169, 203}, {173, 194},
      {175, 202}, {177, 204}};
  int total = 0;
  for (int z = 1; z <= 120; ++z) {
    int flag = 0;
    MASSEX(flag, z, range[z][0]);
    EXPECT_EQ(flag, 0) << z;
    MASSEX(flag, z, range[z][1]);
    EXPECT_EQ(flag, 0) << z;
    if (z > 1) {  // (1, -1) has Z + N = 0, which counts as the empty nucleus
      MASSEX(flag, z, range[z][0] - 1);
      EXPECT_EQ(flag, -1) << z;
    }
    MASSEX(flag, z, range[z][1] + 1);
    EXPECT_EQ(flag, -1) << z;
    // The range of Z = 1, N from 0 to 3, adds 4. The sum over the charges must equal the table
    // size, which ties the ranges to the stored values although the loop looks up no more than the
    // ends and their neighbours.
    total += range[z][1] - range[z][0] + 1;
  }
  EXPECT_EQ(total, masstable::kNuclei);
}

// Mind the argument orders: MASFOR takes N before Z, MASSEX takes Z before N, and MASSZA takes Z
// and the mass number A. So MASSZA(82, 232) means N = 150, beyond the last tabulated 139 for Z =
// 82, and must equal MASFOR(150, 82); MASSZA(82, 208) means N = 126 and comes from the table.
TEST(MassFormula, CloseToTheTable) {
  float dm = 0;
  MASFOR(126, 82, dm);
  EXPECT_NEAR(dm, -22.0f, 0.1f);
  MASFOR(146, 92, dm);
  EXPECT_NEAR(dm, 47.6f, 0.1f);
  // Formula fallback of MASSZA beyond the table, table value inside it.
  float formula = 0;
  MASFOR(150, 82, formula);
  EXPECT_EQ(MASSZA(82, 232), formula);
  int flag = 0;
  EXPECT_EQ(MASSZA(82, 208), MASSEX(flag, 82, 126));
}

// The mass is A plus the excess over 931.5012 MeV per mass unit: 1 + 7.289 / 931.5 = 1.007825 for
// hydrogen, and exactly 12 for carbon 12. When the nucleus is not in the table, Z + N stands in,
// here 50 + 150 = 200.
TEST(AtomicMass, TableOrMassNumber) {
  EXPECT_EQ(AMASSU(6, 6), 12.0f);
  int flag = 0;
  EXPECT_EQ(AMASSU(1, 0), static_cast<float>(1.0f + MASSEX(flag, 1, 0) / 931.5012));
  EXPECT_NEAR(AMASSU(1, 0), 1.007825f, 2e-6f);
  EXPECT_EQ(AMASSU(50, 150), 200.0f);  // not tabulated: the mass number
}

TEST(SeparationAndQ, TableDifferences) {
  int f = 0;
  // The first two arguments are the Z and N of the particle removed, the last two those of the
  // nucleus it leaves: M(particle) + M(residual) - M(nucleus), with 82, 125 as the residual.
  EXPECT_FLOAT_EQ(SEPEN(0, 1, 82, 126), MASSEX(f, 0, 1) + MASSEX(f, 82, 125) - MASSEX(f, 82, 126));
  EXPECT_NEAR(SEPEN(0, 1, 82, 126), 7.368, 0.002);  // 208Pb
  EXPECT_EQ(SEPEN(0, 2, 0, 2), 0.0f);               // no nucleons left
  EXPECT_EQ(SEPEN(1, 0, 3, 0), 0.0f);               // residual Z 2, N 0
  EXPECT_EQ(SEPEN(0, 1, 0, 3), 0.0f);               // residual of neutrons only

  // d + d -> n + 3He and p + 7Li -> a + a.
  EXPECT_NEAR(QVALUE(1, 1, 1, 1, 0, 1), 3.269, 0.002);
  // Arguments are projectile, target and ejectile, each as Z, N; the residual is what remains. p +
  // 7Li has Z 4, N 4, and one alpha leaves another. QVALN takes the number of ejectiles as well:
  // two alphas leave Z 0, N 0, which must add no mass, so both calls agree.
  EXPECT_NEAR(QVALUE(1, 0, 3, 4, 2, 2), 17.346, 0.002);
  EXPECT_NEAR(QVALN(1, 0, 3, 4, 2, 2, 2), 17.346, 0.002);  // K = 2: no residual
  EXPECT_EQ(QVALUE(1, 0, 50, 150, 0, 1), 0.0f);            // missing target mass
  EXPECT_EQ(QVALN(1, 0, 50, 150, 1, 0, 1), 0.0f);
}

TEST(Pairing, OddEvenDifferences) {
  // The results start at -1, so the zeros expected further down prove that PAIRGP wrote them.
  float dp = -1, dn = -1, delta = -1;
  PAIRGP(50, 70, dp, dn, delta);  // 120Sn, even-even: positive gaps of about 1.2-1.4 MeV
  EXPECT_GT(dn, 1.0f);
  EXPECT_LT(dn, 1.6f);
  EXPECT_GT(dp, 0.8f);
  EXPECT_LT(dp, 2.0f);
  // The combined gap is a weighted root mean square of the two, with the proton part weighted by X
  // = (Z / N)^(1/3); for Z = N the weights would be equal.
  const float X = std::pow(50.0f / 70.0f, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(delta, std::sqrt((dp * dp * X + dn * dn) / (1 + X)));
  PAIRGP(0, 1, dp, dn, delta);
  EXPECT_EQ(delta, 0.0f);
  PAIRGP(1, 0, dp, dn, delta);  // Z or N zero: nothing
  EXPECT_EQ(dp, 0.0f);
}

// DEFORM takes 1000 Z + A as a float and answers 1 or 0. Uranium 238 gives 1 as well as the rare
// earths 62154 and 68166, while 56140 and 82208 on either side give 0.
TEST(Deformation, RareEarthsOnly) {
  const struct {
    float za, value;
  } cases[] = {{62154, 1}, {82208, 0}, {56140, 0}, {68166, 1}, {92238, 1}, {26056, 0}, {52136, 0}};
  for (const auto& c : cases) EXPECT_EQ(DEFORM(c.za), c.value) << c.za;
}

// A small ground-state file: the neutron, 1H, 12C, 13C (spin unknown), 16O (both
// unknown) and 56Fe, five records per line.
constexpr const char* kSmallTable =
    "      6\n"
    "      1   8.071318  100.5   1001   7.288971  100.5   6012   0.000000  100.0"
    "   6013   3.125009 9999.0   8016  -4.737001 9999.0\n"
    "  26056 -60.607000  100.0\n";

// The table file is written before unit 13 is opened on it. The members are built in the order
// they stand, so console has to precede rt, which keeps it as its output. Each test starts with an
// empty GroundStates.
class GroundStateTest : public ::testing::Test {
 protected:
  GroundStateTest() : rt(console) {
    wf.Write("tape1300.txt", kSmallTable);
    rt.Open(13, "tape1300.txt", engine::FileStatus::Unknown);
  }
  reaction::test::WorkingFolder wf;
  std::ostringstream console;
  engine::RunTime rt;
  GroundStates gs;
};

TEST_F(GroundStateTest, FoundNucleiTakeTheTableMass) {
  float za = 26056;
  int f = 0;
  // za is 1000 Z + A, so 26056 is Z 26, N 30. The mass returned is the table's and not the file's
  // -60.607; spin and parity do come from the file, whose third number 100.5 reads as parity +1
  // and spin 0.5.
  EXPECT_EQ(GSDATA(gs, rt, za), MASSEX(f, 26, 30));
  EXPECT_EQ(gs.GSSPIN, 0.0f);
  EXPECT_EQ(gs.GSPARI, 1.0f);
  EXPECT_EQ(gs.GSSRCE, 1);
  EXPECT_EQ(gs.loaded, 12345);
  EXPECT_EQ(gs.count, 6);
  za = 1;
  EXPECT_EQ(GSDATA(gs, rt, za), 8.071371f);
  EXPECT_EQ(gs.GSSPIN, 0.5f);
  za = 6012;
  EXPECT_EQ(GSDATA(gs, rt, za), 0.0f);  // carbon-12 is found although its excess is 0
  EXPECT_EQ(gs.GSSRCE, 1);
  za = 0;
  EXPECT_EQ(GSDATA(gs, rt, za), 0.0f);
  EXPECT_EQ(gs.GSPARI, -1.0f);
  EXPECT_EQ(console.str(), "");
  // With the switch set the file's value is returned.
  gs.GSFMAS = 1;
  za = 26056;
  // GSFMAS switches the source of the mass alone, and takes effect although the file was already
  // loaded.
  EXPECT_EQ(GSDATA(gs, rt, za), -60.607f);
}

TEST_F(GroundStateTest, UnknownSpinAndParityAreRepaired) {
  float za = 6013;
  // 9999 in the file splits into 99 and 99, the mark for unknown. The spin then becomes 1/2 for
  // odd A and 0 for even A, with parity +, and the message shows the values before and after.
  GSDATA(gs, rt, za);
  EXPECT_EQ(gs.GSSPIN, 0.5f);  // odd A
  EXPECT_EQ(gs.GSPARI, 1.0f);
  EXPECT_EQ(console.str(),
            "     +++++ ground state of  6013. is incompletely described,     spin,parity =  "
            "99.00   99.00  +++++\n"
            "     +++++                            assignments changed to,   spin,parity =      "
            "0.50    1.00  +++++\n");
  za = 8016;
  GSDATA(gs, rt, za);
  EXPECT_EQ(gs.GSSPIN, 0.0f);  // even A
}

TEST_F(GroundStateTest, MissingNucleusQuietOrStopping) {
  float za = 1001;
  // This call leaves spin 1/2 behind, which the check further down needs: a nucleus that is not
  // found does not touch the stored spin.
  GSDATA(gs, rt, za);  // spin 1/2, parity +
  za = -3007;          // not in the file: quiet mode
  float formula = 0;
  MASFOR(4, 3, formula);
  EXPECT_EQ(GSDATA(gs, rt, za), formula);
  // The minus sign is a request and not part of the nucleus: it is removed from the caller's
  // variable, so a second call with the same variable would stop instead of falling back to the
  // formula.
  EXPECT_EQ(za, 3007.0f);
  EXPECT_EQ(gs.GSSRCE, 2);
  EXPECT_EQ(gs.GSSPIN, 0.5f);  // from the previous call
  EXPECT_EQ(console.str(), "***** ground-state data for   3007 not in table *****\n");

  console.str("");
  za = 3007;
  try {
    GSDATA(gs, rt, za);
    FAIL() << "no stop";
  } catch (const engine::EngineStop& e) {
    EXPECT_EQ(e.Code(), 7776);
  }
  EXPECT_EQ(console.str(), "***** ground-state data for   3007 not in table *****\n");
  // The search has to end cleanly when it runs off the last record, 26056, and not just when it
  // passes a gap.
  za = 99000;  // beyond the last record
  EXPECT_THROW(GSDATA(gs, rt, za), engine::EngineStop);
}

TEST_F(GroundStateTest, MissingNucleusEndsTheRunWithReturnCode7776) {
  int status = engine::RunProgram(rt, [&] {
    float za = 3007;
    GSDATA(gs, rt, za);
  });
  EXPECT_EQ(status, 7776);
  EXPECT_EQ(console.str(),
            "***** ground-state data for   3007 not in table *****\nReturn code 7776\n");
}

TEST_F(GroundStateTest, GstateReturnsTheFileValues) {
  // The value -7 cannot be a result, so finding it afterwards shows that GSTATE leaves spin and
  // parity alone when the nucleus is missing. The mass is then the formula's, with N 4 and Z 3.
  float za = 26056, spin = -7, parity = -7;
  EXPECT_EQ(GSTATE(gs, rt, za, spin, parity), -60.607f);
  EXPECT_EQ(spin, 0.0f);
  EXPECT_EQ(parity, 1.0f);
  za = -3007;
  spin = parity = -7;
  float formula = 0;
  MASFOR(4, 3, formula);
  EXPECT_EQ(GSTATE(gs, rt, za, spin, parity), formula);
  EXPECT_EQ(spin, -7.0f);
  EXPECT_EQ(gs.GSSRCE, 0);  // GSTATE leaves the shared results alone
}

// Each block has its own run time and GroundStates, since a table already loaded would not be read
// again. The record count is tested before any record is read: the first file holds nothing but
// the number 3851.
TEST(GroundStateFile, DamagedOrTooLarge) {
  reaction::test::WorkingFolder wf;
  std::ostringstream console;
  {
    engine::RunTime rt(console);
    wf.Write("tape1300.txt", "   3851\n");
    rt.Open(13, "tape1300.txt", engine::FileStatus::Unknown);
    GroundStates gs;
    float za = 1001;
    try {
      GSDATA(gs, rt, za);
      FAIL() << "no stop";
    } catch (const engine::EngineStop& e) {
      EXPECT_EQ(e.Lines().back(), "Stop in GSDATA because tape1300.txt holds 3851 records > 3850");
      EXPECT_EQ(e.Code(), 0);
    }
  }
  {
    engine::RunTime rt(console);
    wf.Write("tape1300.txt", "      3\n      1   8.071318  100.5   1001   7.288971  1x0.5\n");
    rt.Open(13, "tape1300.txt", engine::FileStatus::Unknown);
    GroundStates gs;
    float za = 1001;
    EXPECT_THROW(GSDATA(gs, rt, za), engine::EngineStop);
  }
  {
    engine::RunTime rt(console);
    // Opening a missing file with status Unknown does not stop; the stop comes when GSDATA first
    // reads from it, with the file name in its first line.
    rt.Open(13, "absent.txt", engine::FileStatus::Unknown);
    GroundStates gs;
    float za = 1001;
    try {
      GSDATA(gs, rt, za);
      FAIL() << "no stop";
    } catch (const engine::EngineStop& e) {
      EXPECT_EQ(e.Lines().at(0), "absent.txt: file not found");
    }
  }
}

TEST(GroundStateFile, ShippedTableMatchesTheMassTable) {
  // The shipped file covers the neutron and every tabulated nucleus.
  reaction::test::WorkingFolder wf;
  std::ostringstream console;
  engine::RunTime rt(console);
  rt.Open(13, std::string(ZORVIK_PROGRAM_DIR) + "/Engines/tape1300.txt", engine::FileStatus::Old);
  GroundStates gs;
  float za = 92238;
  GSDATA(gs, rt, za);
  EXPECT_EQ(gs.count, 3787);
  EXPECT_EQ(gs.GSSPIN, 0.0f);
  EXPECT_EQ(gs.GSPARI, 1.0f);
  za = 3007;
  GSDATA(gs, rt, za);
  EXPECT_EQ(gs.GSSPIN, 1.5f);
  // Lithium 7 is the one case with negative parity from a file, so it covers the sign of the
  // combined spin and parity number.
  EXPECT_EQ(gs.GSPARI, -1.0f);
}

}  // namespace
