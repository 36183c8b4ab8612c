/*
 * Tests the chain that produces a DPASS stopping table, with a fake program standing in for DPASS.
 * CreateDPASSStopping writes DPASS.job into the DPASS folder, runs the program there, converts
 * DPASS.out into a table and moves that table to the stopping data folder. Some tests run the
 * whole chain, while others call the job, conversion or move step alone on files they write
 * themselves. Failures are judged by the return value, the recorded message boxes and which files
 * remain in the two folders.
 */
#include "physics/transport/DPASS.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>

#include "core/Calc.h"
#include "physics/transport/StoppingGenerators.h"
#include "tests/common/OtherProcess.h"
#include "tests/transport/TransportTestSupport.h"

namespace zorvik::test {
namespace {

constexpr double kHe4 = 4.0026;

// Dpass is the folder the program works in and Stop the one finished tables end up in, so a file's
// folder shows how far the chain got.
class DPASSTest : public GeneratorTest {
 protected:
  fs::path Output() const { return Dpass.Path() / "DPASS.out"; }
  // The name is built from Z1, M1 and Z2; the mass 4.0026 appears in it as 4.
  fs::path StoredTable() const { return Stop.Path() / "DPASS_2_4_14.dat"; }
  void InstallDPASS() const { InstallFake(ZORVIK_FAKE_DPASS, Dpass.Path() / "DPASS.exe"); }
  std::vector<std::string> JobLines() const {
    bool crlf = false;
    const auto lines = CrLfLines(ReadFileText(Dpass.Path() / "DPASS.job"), crlf);
    // A non-fatal check, because the ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(crlf);
    return lines;
  }
};

TEST_F(DPASSTest, JobFileGivesTheEnergyRangePerMassUnitWithAPoint) {
  // The limits are total energies in MeV divided by M1. The lower one is 0.001 MeV, so helium gets
  // 0.001 / 4.0026 = 0.0002498. The upper one is 50 MeV for helium and 400 MeV for the heavier
  // projectiles: 50 / 4.0026 = 12.49, 400 / 12 = 33.33 and 400 / 238 = 1.68. The last case also
  // pins the exponent form used for very small numbers.
  const struct {
    int Z1;
    double M1;
    int Z2;
    const char* Emin;
    const char* Emax;
  } cases[] = {
      {2, kHe4, 14, "0.000249837605556388", "12.4918802778194"},
      {6, 12, 79, "0.0000833333333333333", "33.3333333333333"},
      {92, 238, 6, "4.20168067226891E-6", "1.68067226890756"},
  };
  SetUserDecimalSeparator(",");  // numbers in files keep their point
  for (const auto& c : cases) {
    ASSERT_TRUE(CreateDPASSJobFile(c.Z1, c.M1, c.Z2));
    const std::vector<std::string> expected = {"[Main]",
                                               "Projectile = " + std::to_string(c.Z1),
                                               "Target     = " + std::to_string(c.Z2),
                                               "",
                                               "[Options]",
                                               "Units      = 0",
                                               "",
                                               "[Spline]",
                                               "Raw        = 0",
                                               std::string("Emin       = ") + c.Emin,
                                               std::string("Emax       = ") + c.Emax,
                                               "Epts       = 1000",
                                               "Log        = 1",
                                               ""};
    EXPECT_EQ(JobLines(), expected);
  }
}

TEST_F(DPASSTest, MissingDPASSFolderGivesTheJobFileBox) {
  // The closing slash is needed, since file names are appended directly to this path.
  Path->DPASSPath = Dpass.Dir() + "absent/";
  EXPECT_FALSE(CreateDPASSStopping(2, kHe4, 14));
  ASSERT_EQ(NumberOfBoxes(), 1) << BoxTitles();
  EXPECT_EQ(LastBox().Title, "Unable to create DPASS job file");
  EXPECT_EQ(LastBox().Text, "Unable to write to file " + Path->DPASSPath +
                                "DPASS.job.\r\nDirectory " + Path->DPASSPath + " does not exist.");
}

TEST_F(DPASSTest, ChainConvertsTheOutputIntoATableWithTenHeaderLines) {
  InstallDPASS();
  ASSERT_TRUE(CreateDPASSStopping(2, kHe4, 14)) << BoxTitles();
  EXPECT_EQ(NumberOfBoxes(), 0) << BoxTitles();
  EXPECT_FALSE(fs::exists(Output())) << "DPASS.out deleted";
  EXPECT_FALSE(fs::exists(Dpass.Path() / "DPASS_2_4_14.dat")) << "moved";
  EXPECT_TRUE(fs::exists(Dpass.Path() / "DPASS.job")) << "the job file stays";
  const auto args = RecordedArguments(Dpass.Path());
  ASSERT_EQ(args.size(), 3u);
  // The first recorded entry is the working directory; the program path and its single argument
  // follow.
  EXPECT_EQ(fs::path(args[0]), fs::canonical(Dpass.Path())) << "in the DPASS folder";
  EXPECT_EQ(args[1], Path->DPASSPath + "DPASS.exe");
  EXPECT_EQ(args[2], "-batch");

  bool crlf = false;
  const auto lines = CrLfLines(ReadFileText(StoredTable()), crlf);
  EXPECT_TRUE(crlf);
  // Ten header lines, then one row for each of the 1000 points requested by Epts in the job file.
  ASSERT_EQ(lines.size(), 10u + 1000u);
  const std::vector<std::string> header = {"header line 1",
                                           "header line 2",
                                           "header line 3",
                                           "MODIFIED BY ZORVIK",
                                           "header line 4",
                                           "header line 5",
                                           "header line 7",
                                           "ABSCISSA UNITS   : keV",
                                           "ORDINATE UNITS   : 10^(-15) keV cm^2",
                                           "E       S_el(E)        S_nuc(E)"};
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 10), header);
  EXPECT_EQ(Numbers(lines[10]).size(), 3u) << "the first line after the header holds data";

  // The reader skips the ten header lines; energies in keV from 1 keV to
  // 50 MeV, electronic stopping 0.001 S, nuclear stopping of the element.
  TStopData data(2, kHe4, 14);
  ASSERT_TRUE(data.ReadData_DPASS(TNuclearStoppingModel::Universal));
  ASSERT_EQ(data.NumXY, 1000);
  EXPECT_NEAR(data.EMin(), 1, 1e-6);
  EXPECT_NEAR(data.EMax(), 50000, 1e-3);
  const TElement silicon(14, false);
  for (int i : {0, 500, 999}) {
    const double E = data.StoppingXY_E[static_cast<std::size_t>(i)];
    // Back to MeV per mass unit, the scale of the job file. The last row has E = 50000 keV, so e =
    // 50000 / 4002.6 = 12.49 and the electronic part is 0.001 * 112.49 = 0.11249.
    const double e = E / (1000 * kHe4);
    const double expected = 0.001 * (100 + e) + silicon.Stopping_Nuclear(E, 2, kHe4);
    EXPECT_NEAR(data.StoppingXY_S[static_cast<std::size_t>(i)], expected, 1e-7 * expected) << E;
  }
}

TEST_F(DPASSTest, TheReaderCreatesAMissingTableThroughTheRegisteredChain) {
  InstallDPASS();
  // Starts from an empty set of creators, so the table can only come from what the initialization
  // registers.
  const TStoppingFileCreators former = SetStoppingFileCreators({});
  StoppingGeneratorsInitialization();
  TCalc calc;
  calc.ElectronicStoppingModel = TElectronicStoppingModel::DPASS;
  calc.NuclearStoppingModel = TNuclearStoppingModel::None;
  TStopData data(6, 12, 14);
  const bool read = data.ReadData(calc);
  // Restored before the assertion, which would leave the function on failure and keep the changed
  // creators for later tests.
  SetStoppingFileCreators(former);
  ASSERT_TRUE(read) << BoxTitles();
  EXPECT_EQ(data.NumXY, 1000);
  EXPECT_NEAR(data.EMax(), 400000, 1e-2) << "400 MeV for Z1 > 2";
}

TEST_F(DPASSTest, ExitCode3EndsTheChainAndLeavesDPASSOutInPlace) {
  InstallDPASS();
  TScopedEnv mode("ZORVIK_FAKE_MODE", "exit=3");
  EXPECT_FALSE(CreateDPASSStopping(2, kHe4, 14));
  ASSERT_EQ(NumberOfBoxes(), 1) << BoxTitles();
  EXPECT_EQ(LastBox().Title, "Problem running DPASS");
  EXPECT_EQ(LastBox().Text, "A problem occured while running DPASS\r\nDPASS exit code: 3.");
  // The output exists although the run failed, so it is the exit code, not a missing file, that
  // stops the conversion.
  EXPECT_TRUE(fs::exists(Output()));
  EXPECT_FALSE(fs::exists(Dpass.Path() / "DPASS_2_4_14.dat")) << "no conversion";
  EXPECT_FALSE(fs::exists(StoredTable()));
}

struct TFailedRun {
  const char* Name;
  // Handed to the fake program through the environment; "hang" also selects the short time-out.
  const char* Mode;
  bool InstallDPASS;
  const char* Title;
  const char* Text;  // start of the text
};

// Found by GoogleTest through argument-dependent lookup; without it a failing case would be
// printed as raw bytes.
void PrintTo(const TFailedRun& Run, std::ostream* os) { *os << Run.Name; }

class DPASSFailedRun : public DPASSTest, public ::testing::WithParamInterface<TFailedRun> {};

TEST_P(DPASSFailedRun, EndsTheChainWithItsBoxAndStoresNothing) {
  const TFailedRun& run = GetParam();
  if (run.InstallDPASS) InstallDPASS();
  // Only the hanging program is meant to reach the time-out; the others get
  // room to start and end on a loaded machine.
  WriteSetting(kTimeoutValue, std::string_view(run.Mode) == "hang" ? "1" : "60");
  TScopedEnv mode("ZORVIK_FAKE_MODE", run.Mode);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(CreateDPASSStopping(2, kHe4, 14));
  // The limit lies between the two time-outs, so a run that waited out the full 60 s would fail
  // here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  ASSERT_EQ(NumberOfBoxes(), 1) << BoxTitles();
  EXPECT_EQ(LastBox().Title, run.Title);
  // Searching backwards from position 0 can only match at the start, which makes this a prefix
  // test.
  EXPECT_EQ(LastBox().Text.rfind(run.Text, 0), 0u) << LastBox().Text;
  EXPECT_FALSE(fs::exists(StoredTable()));
}

// Name becomes part of the test name, so it must be unique and free of spaces. The 1 s in the last
// text has to match the time-out set in the test body.
INSTANTIATE_TEST_SUITE_P(
    Modes, DPASSFailedRun,
    ::testing::Values(TFailedRun{"ProgramMissing", "", false, "Unable to run DPASS",
                                 "Error code: 2."},
                      TFailedRun{"NoOutput", "none", true, "Unable to find DPASS output file",
                                 "Unable to find the file"},
                      TFailedRun{"TimeOut", "hang", true, "Problem running DPASS",
                                 "DPASS did not finish within 1 s and was ended."}),
    [](const ::testing::TestParamInfo<TFailedRun>& info) { return std::string(info.param.Name); });

TEST_F(DPASSTest, DamagedOutputIsReportedAndGivesNoTable) {
  std::string header;
  // With these 13 lines in place, the later cases get past the header and fail on the data
  // instead.
  for (int k = 1; k <= 13; ++k) header += "line " + std::to_string(k) + "\r\n";
  const struct {
    const char* Name;
    std::string Text;
  } cases[] = {
      {"short header", "line 1\r\nline 2\r\n"},
      {"no data", header + "\r\n"},
      {"bad number", header + "0.001 12.5\r\n0.002 x\r\n"},
  };
  for (const auto& c : cases) {
    // The cases share one fixture, so old boxes must go for the count of one to hold each time.
    Boxes.Clear();
    WriteFileText(Output(), c.Text);
    EXPECT_FALSE(ConvertDPASSFile(2, kHe4, 14)) << c.Name;
    ASSERT_EQ(NumberOfBoxes(), 1) << c.Name;
    EXPECT_NE(LastBox().Text.find("The file is corrupt."), std::string::npos) << c.Name;
    // In the last case a valid row precedes the bad one, yet no partial table may remain.
    EXPECT_FALSE(fs::exists(Dpass.Path() / "DPASS_2_4_14.dat")) << c.Name;
  }
}

TEST_F(DPASSTest, FailedMoveNamesTheDestination) {
  WriteFileText(Dpass.Path() / "DPASS_2_4_14.dat", "table\r\n");
  Path->StopDataPath = Stop.Dir() + "absent/";
  EXPECT_FALSE(MoveDPASSFile(2, kHe4, 14));
  ASSERT_EQ(NumberOfBoxes(), 1);
  EXPECT_EQ(LastBox().Title, "Unable to create the DPASS stopping power data file");
  EXPECT_EQ(LastBox().Text, "Error code: 2.\r\nUnable to write to file " + Path->StopDataPath +
                                "DPASS_2_4_14.dat.\r\nThe directory does not exist or the "
                                "privileges are insufficient or the disk is full.");
  // A failed move keeps the converted table in the DPASS folder.
  EXPECT_TRUE(fs::exists(Dpass.Path() / "DPASS_2_4_14.dat"));
}

TEST_F(DPASSTest, MutexHeldByAnotherInstanceForTheWholeWaitGivesFalseAndRunsNothing) {
  InstallDPASS();
  TTestFolder signals("signals");
  TOtherHolder holder("Global\\ZORVIKDPASSMutex", signals.Path());
  // The other process must own the mutex before the chain starts, otherwise the chain could take
  // it first and run normally.
  ASSERT_TRUE(holder.WaitUntilHeld());
  EXPECT_FALSE(CreateDPASSStopping(2, kHe4, 14));
  EXPECT_EQ(NumberOfBoxes(), 0);
  // Not even the job file is written, so the mutex guards that step as well as the program run.
  EXPECT_FALSE(fs::exists(Dpass.Path() / "DPASS.job"));
  EXPECT_FALSE(fs::exists(Dpass.Path() / "fake.args"));
}

}  // namespace
}  // namespace zorvik::test
