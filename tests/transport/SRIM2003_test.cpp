/*
 * Tests the chain that produces a stopping power table with the SRIM module: write SR.IN, run the
 * module in its folder, turn decimal commas into points and move the result into the stopping
 * folder. A fake module takes the place of the real program, and ZORVIK_FAKE_MODE selects how it
 * misbehaves. Failures are recognised by the return value, the message boxes recorded and the
 * files left in the two folders. The tests share the global Path object, settings and environment
 * variables, so these have to be set before the chain is called.
 */
#include "physics/transport/SRIM2003.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string_view>
#include <thread>

#include "tests/common/OtherProcess.h"
#include "tests/transport/TransportTestSupport.h"

namespace zorvik::test {
namespace {

// The input file carries this mass unrounded, while file names use the whole number 4.
constexpr double kHe4 = 4.0026;

// The module's output and the stored table have the same file name and differ only in their
// folder. Installing the fake is left to each test, because some need the module to be absent or
// replaced.
class SRIM2003Test : public GeneratorTest {
 protected:
  fs::path ModuleOutput() const { return ModuleFolder() / "SRIM2003_2_4_14.dat"; }
  fs::path StoredTable() const { return Stop.Path() / "SRIM2003_2_4_14.dat"; }
  void InstallModule() const { InstallFake(ZORVIK_FAKE_SRMODULE, ModuleFolder() / "SRModule.exe"); }
};

TEST_F(SRIM2003Test, InputFileOfHeliumInSiliconIsLaidOutByteForByte) {
  ASSERT_TRUE(CreateSRIM2003InputFile(2, kHe4, 14));
  bool crlf = false;
  const auto lines = CrLfLines(ReadFileText(ModuleFolder() / "SR.IN"), crlf);
  ASSERT_TRUE(crlf) << "every line ends with CR LF";
  const std::vector<std::string> head = {
      "---Stopping/Range Input Data (Number-format: Period = Decimal Point)",
      "---Output File Name",
      "\"SRIM2003_2_4_14.dat\"",
      "---Ion(Z), Ion Mass(u)",
      "2    4.00260000000000E+0000",
      "---Target Data: (Solid=0,Gas=1), Density(g/cm3), Compound Corr.",
      "0    2.32100000000000E+0000   1",
      "---Number of Target Elements",
      "1",
      "---Target Elements: (Z), Target name, Stoich, Target Mass(u)",
      "14   \"Si\"   1    2.80855000000000E+0001",
      "---Output Stopping Units (1-8)",
      "7",
      "---Ion Energy : E-Min(keV), E-Max(keV)",
      "0    0",
      " 1.00000000000000E+0000",
      " 1.01300000000000E+0000",
      " 1.02616900000000E+0000",
  };
  // 15 header lines, 838 energies and a closing 0. The energies start at 1 keV and grow by a
  // factor of 1.013, so the third is 1.026169.
  ASSERT_EQ(lines.size(), 15u + 838u + 1u);
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << "line " << i + 1;
  // The list ends at the last step not above 50000 keV: 1.013 to the power 837 is about 49,560,
  // and one more step would give about 50,200.
  const double last = Numbers(lines[15 + 837])[0];
  EXPECT_LE(last, 50000);
  EXPECT_GT(last * 1.013, 50000);
  EXPECT_EQ(lines.back(), "0");
  EXPECT_EQ(NumberOfBoxes(), 0);
}

// Here the limit of 50000 keV does not apply and the list runs to its full 1000 values. The last
// one is 1.013 to the power 999, about 401,639 keV.
TEST_F(SRIM2003Test, HeavyProjectilesGetAllThousandEnergiesUpToAbout400MeV) {
  ASSERT_TRUE(CreateSRIM2003InputFile(6, 12, 14));
  bool crlf = false;
  const auto lines = CrLfLines(ReadFileText(ModuleFolder() / "SR.IN"), crlf);
  ASSERT_EQ(lines.size(), 15u + 1000u + 1u);
  EXPECT_EQ(lines[2], "\"SRIM2003_6_12_14.dat\"");
  EXPECT_EQ(lines[4], "6    1.20000000000000E+0001");
  EXPECT_NEAR(Numbers(lines[15 + 999])[0], 401639, 1);
}

TEST_F(SRIM2003Test, MissingSrimFolderGivesTheInputFileBoxAndStartsNothing) {
  Path->SRIM2003Path = Srim.Dir() + "absent/";
  EXPECT_FALSE(CreateSRIM2003Stopping(2, kHe4, 14));
  // Exactly one box shows that the chain stopped at the input file; going on to start the module
  // would have added a second one.
  ASSERT_EQ(NumberOfBoxes(), 1) << BoxTitles();
  EXPECT_EQ(LastBox().Title, "Unable to create SRIM Module input file");
  const std::string folder = Srim.Dir() + "absent/SR Module/";
  EXPECT_EQ(LastBox().Text, "Unable to write to file " + folder + "SR.IN.\r\nDirectory " + folder +
                                " does not exist.");
}

TEST_F(SRIM2003Test, ChainStoresTheModulesTableAndRemovesTheModulesCopy) {
  InstallModule();
  ASSERT_TRUE(CreateSRIM2003Stopping(2, kHe4, 14)) << BoxTitles();
  EXPECT_EQ(NumberOfBoxes(), 0) << BoxTitles();
  EXPECT_TRUE(fs::exists(StoredTable()));
  EXPECT_FALSE(fs::exists(ModuleOutput()));
  EXPECT_TRUE(fs::exists(ModuleFolder() / "SR.IN")) << "the input file stays";
  const auto args = RecordedArguments(ModuleFolder());
  ASSERT_EQ(args.size(), 2u) << "started without arguments";
  // The first recorded item is the working directory, not an argument. The expected path is made
  // canonical so that symbolic links in the test folder do not cause a mismatch.
  EXPECT_EQ(fs::path(args[0]), fs::canonical(ModuleFolder())) << "in the module's folder";
  EXPECT_EQ(args[1], Path->SRIM2003ModuleName());

  // The reader takes the three columns and converts eV to keV.
  TStopData data(2, kHe4, 14);
  // With the universal model the reader adds the nuclear column to the electronic one. The fake's
  // table amounts to 10 E + 1 in eV, so at 1 keV the sum is 11 eV, read as 0.011 keV.
  ASSERT_TRUE(data.ReadData_SRIM2003(TNuclearStoppingModel::Universal));
  ASSERT_EQ(data.NumXY, 838);
  EXPECT_DOUBLE_EQ(data.StoppingXY_E[0], 1);
  // First, middle and last row; the tolerance grows with E because the stopping values do.
  for (int i : {0, 400, 837}) {
    const double E = data.StoppingXY_E[static_cast<std::size_t>(i)];
    EXPECT_NEAR(data.StoppingXY_S[static_cast<std::size_t>(i)], 0.001 * (10 * E + 1), 1e-6 * E);
  }
}

TEST_F(SRIM2003Test, TheReaderCreatesAMissingTableThroughTheRegisteredChain) {
  InstallModule();
  const TStoppingFileCreators former =
      SetStoppingFileCreators({{}, {}, CreateSRIM2003Stopping, {}});
  TStopData data(2, kHe4, 14);
  // This is an EXPECT so that a failure still reaches the next line, which restores the former
  // creators; the registration is global and would otherwise affect later tests.
  EXPECT_TRUE(data.ReadData_SRIM2003(TNuclearStoppingModel::None));
  SetStoppingFileCreators(former);
  EXPECT_EQ(data.NumXY, 838);
  // At 1 keV the electronic part alone is 0.01; with the nuclear part it would be 0.011.
  EXPECT_NEAR(data.StoppingXY_S[0], 0.001 * 10, 1e-8) << "nuclear column dropped";
}

TEST_F(SRIM2003Test, LauncherStartsTheModuleAsItsOwnArgument) {
  // A launcher found in PATH, with an argument of its own that holds a blank.
  const std::string fake = ZORVIK_FAKE_SRMODULE;
  TScopedEnv path("PATH", fs::path(fake).parent_path().string() + ":/usr/bin:/bin");
  WriteSetting(kLauncherValue, fs::path(fake).filename().string() + " \"--as launcher\"");
  // The module file is plain text and cannot run by itself, so success proves that the launcher
  // was started with it as an argument.
  WriteFileText(ModuleFolder() / "SRModule.exe", "not a program of this system");
  ASSERT_TRUE(CreateSRIM2003Stopping(2, kHe4, 14)) << BoxTitles();
  const auto args = RecordedArguments(ModuleFolder());
  // Working directory, launcher, the launcher's own argument and the module name. Splitting the
  // quoted argument at its blank would give five items. The launcher was set by bare file name and
  // shows up with the full path found through PATH.
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[1], fake);
  EXPECT_EQ(args[2], "--as launcher");
  EXPECT_EQ(args[3], Path->SRIM2003ModuleName());
  EXPECT_TRUE(fs::exists(StoredTable()));
}

TEST_F(SRIM2003Test, CommaSeparatorsOfTheOutputBecomePoints) {
  SetUserDecimalSeparator(",");
  // Every comma is replaced without regard to its meaning, so the one after Helium changes too,
  // and 2,5E+01,3 becomes 2.5E+01.3. Line ends and lines without numbers must come through
  // unchanged.
  const std::string original =
      "Ion Helium , 4,0026 amu\r\n 1,000E+00  2,5E+01,3\r\nno number here\r\n";
  WriteFileText(ModuleOutput(), original);
  ASSERT_TRUE(RepairSRIM2003File(2, kHe4, 14));
  EXPECT_EQ(ReadFileText(ModuleOutput()),
            "Ion Helium . 4.0026 amu\r\n 1.000E+00  2.5E+01.3\r\nno number here\r\n");

  // With a point as separator the file is left alone.
  SetUserDecimalSeparator(".");
  WriteFileText(ModuleOutput(), original);
  ASSERT_TRUE(RepairSRIM2003File(2, kHe4, 14));
  EXPECT_EQ(ReadFileText(ModuleOutput()), original);
}

TEST_F(SRIM2003Test, AModuleWritingCommasStillGivesAReadableTable) {
  InstallModule();
  SetUserDecimalSeparator(",");
  TScopedEnv mode("ZORVIK_FAKE_MODE", "comma");
  ASSERT_TRUE(CreateSRIM2003Stopping(2, kHe4, 14)) << BoxTitles();
  // The repair has to come before the move, since the table is checked in its final place.
  EXPECT_EQ(ReadFileText(StoredTable()).find(','), std::string::npos);
  TStopData data(2, kHe4, 14);
  ASSERT_TRUE(data.ReadData_SRIM2003(TNuclearStoppingModel::Universal));
  EXPECT_EQ(data.NumXY, 838);
  EXPECT_NEAR(data.StoppingXY_S[837], 0.001 * (10 * data.StoppingXY_E[837] + 1), 1e-3);
}

// Runs that must end the chain with one box and store nothing.
struct TFailedRun {
  const char* Name;
  // Empty for the case where the module is not installed and so never starts.
  const char* Mode;
  bool InstallModule;
  const char* Title;
  // Only the beginning is compared, as the rest of a text can hold paths that differ from run to
  // run.
  const char* TextStart;
  bool OutputLeft;  // the module's output stays where it was written
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const TFailedRun& Run, std::ostream* os) { *os << Run.Name; }

class SRIM2003FailedRun : public SRIM2003Test, public ::testing::WithParamInterface<TFailedRun> {};

TEST_P(SRIM2003FailedRun, EndsTheChainWithItsBoxAndStoresNothing) {
  const TFailedRun& run = GetParam();
  if (run.InstallModule) InstallModule();
  // Only the hanging module is meant to reach the time-out; the others get
  // room to start and end on a loaded machine.
  WriteSetting(kTimeoutValue, std::string_view(run.Mode) == "hang" ? "1" : "60");
  TScopedEnv mode("ZORVIK_FAKE_MODE", run.Mode);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(CreateSRIM2003Stopping(2, kHe4, 14));
  // The bound is well below the 60 s given to the modes that do not hang, so a run that ended only
  // through that time-out would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  ASSERT_EQ(NumberOfBoxes(), 1) << BoxTitles();
  EXPECT_EQ(LastBox().Title, run.Title);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(LastBox().Text.rfind(run.TextStart, 0), 0u) << LastBox().Text;
  EXPECT_FALSE(fs::exists(StoredTable()));
  EXPECT_EQ(fs::exists(ModuleOutput()), run.OutputLeft);
}

// ExitCode3 and TimeOut share a title and are told apart by their text. ExitCode3 also leaves an
// output file behind, showing that a non-zero exit code prevents storing even when a table was
// written.
INSTANTIATE_TEST_SUITE_P(
    Modes, SRIM2003FailedRun,
    ::testing::Values(
        TFailedRun{"ModuleMissing", "", false, "Unable to run SRIM module",
                   "Error code: 2.\r\nPlease make sure that\r\n1. SRIM 2003 or later is "
                   "installed on your computer.\r\n2. The SRIM directory is correctly registered "
                   "in Options > Preferences : Directories.",
                   false},
        TFailedRun{"ExitCode3", "exit=3", true, "Problem running SRIM module",
                   "A problem occurred while running the SRIM module\r\nSRIM module exit code: 3.",
                   true},
        TFailedRun{"NoOutput", "none", true, "Unable to find SRIM output file",
                   "Unable to find the file", false},
        TFailedRun{"TimeOut", "hang", true, "Problem running SRIM module",
                   "The SRIM module did not finish within 1 s and was ended.", false}),
    [](const ::testing::TestParamInfo<TFailedRun>& info) { return std::string(info.param.Name); });

TEST_F(SRIM2003Test, TheTimeOutAlsoEndsWhatTheModuleStarted) {
  // The module leaves a child behind, as a launcher that starts the program
  // as its own child would.
  InstallModule();
  WriteSetting(kTimeoutValue, "1");
  TScopedEnv mode("ZORVIK_FAKE_MODE", "hang-child");
  EXPECT_FALSE(CreateSRIM2003Stopping(2, kHe4, 14));
  EXPECT_EQ(LastBox().Title, "Problem running SRIM module");
  // The child needs time to write its file if it is still alive; checking at once would pass even
  // with a survivor.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_FALSE(fs::exists(ModuleFolder() / "fake.late")) << "a child outlived the time-out";
}

TEST_F(SRIM2003Test, AStaleOutputOfAnEarlierRunDoesNotPassForANewOne) {
  InstallModule();
  // The leftover has the very name the chain looks for after the run. The box about a missing
  // output therefore shows that the old file was gone by then.
  WriteFileText(ModuleOutput(), "stale\r\n");
  TScopedEnv mode("ZORVIK_FAKE_MODE", "none");
  EXPECT_FALSE(CreateSRIM2003Stopping(2, kHe4, 14));
  EXPECT_EQ(LastBox().Title, "Unable to find SRIM output file");
  EXPECT_FALSE(fs::exists(StoredTable()));
}

TEST_F(SRIM2003Test, FailedCopyIntoTheStoppingFolderKeepsTheModulesOutput) {
  WriteFileText(ModuleOutput(), "table\r\n");
  // Only the target folder is missing, so the source can be read and the failure comes from the
  // writing side.
  Path->StopDataPath = Stop.Dir() + "absent/";
  EXPECT_FALSE(MoveSRIM2003File(2, kHe4, 14));
  ASSERT_EQ(NumberOfBoxes(), 1);
  EXPECT_EQ(LastBox().Title, "Unable to create the SRIM stopping power data file");
  EXPECT_EQ(LastBox().Text,
            "Error code: 2.\r\nUnable to write to file SRIM2003_2_4_14.dat.\r\nThe directory does "
            "not exist or the privileges are insufficient or the disk is full.");
  // The source may be deleted only after a successful copy, or a failed move would lose the table.
  EXPECT_TRUE(fs::exists(ModuleOutput()));
}

// No module is installed here, so true can only come from finding the stored table before anything
// is started.
TEST_F(SRIM2003Test, ATableStoredMeanwhileByAnotherInstanceIsKept) {
  WriteFileText(StoredTable(), "kept\r\n");
  EXPECT_TRUE(CreateSRIM2003Stopping(2, kHe4, 14));
  EXPECT_FALSE(fs::exists(ModuleFolder() / "SR.IN")) << "nothing run";
  EXPECT_EQ(ReadFileText(StoredTable()), "kept\r\n");
}

TEST_F(SRIM2003Test, MutexHeldByAnotherInstanceForTheWholeWaitGivesFalseAndRunsNothing) {
  // The module is installed so that the missing files below can be put down to the mutex and not
  // to an absent program.
  InstallModule();
  TTestFolder signals("signals");
  TOtherHolder holder("Global\\ZORVIKSRIMMutex", signals.Path());
  // Without this wait the chain could take the mutex before the other process does, and the test
  // would depend on timing.
  ASSERT_TRUE(holder.WaitUntilHeld());
  EXPECT_FALSE(CreateSRIM2003Stopping(2, kHe4, 14));
  // Waiting in vain is reported by the return value alone; unlike the failed runs above it shows
  // no box.
  EXPECT_EQ(NumberOfBoxes(), 0);
  EXPECT_FALSE(fs::exists(ModuleFolder() / "SR.IN"));
  EXPECT_FALSE(fs::exists(ModuleFolder() / "fake.args"));
  EXPECT_FALSE(fs::exists(StoredTable()));
}

}  // namespace
}  // namespace zorvik::test
