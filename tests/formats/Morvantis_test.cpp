// The outside cross-section calculator: its reaction list and version, the
// texts of its command line, a run through the fake calculator, the move of
// its output into the data folder, and the progress form.

#include "formats/Morvantis.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "formats/CrSecIO.h"
#include "formats/CrSecListIO.h"
#include "formats/MorvantisProgress.h"
#include "formats/Startup.h"
#include "formats/idf/IDFAccess.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/OutsidePrograms.h"
#include "platform/MessagePresenter.h"
#include "platform/SettingsStore.h"
#include "tests/common/TestEnvironment.h"
#include "tests/formats/MorvantisTestSupport.h"

namespace fs = std::filesystem;
using zorvik::test::FakeRecord;
using zorvik::test::ReadFakeText;
using zorvik::test::TFakeMorvantis;
using zorvik::test::TIsolatedSettings;
using zorvik::test::TTestFolder;

namespace {

// Radians per degree. The functions under test take the angle in radians, while their texts show
// degrees.
constexpr double Deg = 0.017453292519943295;

// Two caption lines, then one reaction per line: four charges, four masses, Q and the level n. A
// mass of -1 asks for the natural element, and the blank line neither counts nor ends the list, so
// this text gives four entries.
const char kList[] =
    "Reactions of the evaluated cross-section calculator\r\n"
    "ZAA ZA ZB ZBB MAA MA MB MBB Q n\r\n"
    "8 1 1 8 16 1 1 16 0 0\r\n"
    "14 1 1 14 -1 1 1 -1 0 0\r\n"
    "\r\n"
    "6 1 1 6 12 2 1 13 -367.4 1\r\n"
    "7 1 2 6 14 2 4 12 0 0   further words are ignored\r\n";

// Gives each test its own program, data and calculator folders. The globals Path and
// ListOfElements point to members of the fixture while a test runs, so they must be cleared before
// the fixture is destroyed.
class MorvantisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    zorvik::platform::InstallMessagePresenter(&Boxes);
    // The expected masses come from this table. A fatal failure here keeps the test body from
    // running, while TearDown still runs.
    ASSERT_TRUE(Elements.ReadData(std::string(ZORVIK_FIXTURES_DIR) + "/r33/ATOMDATA.DAT"));
    ListOfElements = &Elements;
    Paths.ProgramPath = Program.Dir();
    Paths.CrSecDataPath = Data.Dir();
    Paths.MorvantisPath = Calculator.Dir();
    Path = &Paths;
    // Has to be the folder in which MoveMorvantisOutFile looks for the output, "CrSec/" below
    // ProgramPath; otherwise the fake's file would not be found.
    Fake.OutputFolder = Program.Dir() + "CrSec/";
  }
  // Runs after a failed ASSERT too, so a test that stops halfway, for instance with "," as the
  // decimal separator, still gets this clean-up.
  void TearDown() override {
    SetUserDecimalSeparator("");
    MorvantisFinalization();
    Path = nullptr;
    ListOfElements = nullptr;
    zorvik::platform::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }

  void WriteData(const std::string& Name, const std::string& Text) {
    std::ofstream(Data.Path() / Name, std::ios::binary) << Text;
  }
  // A failed ASSERT leaves only this helper, not the calling test, which goes on without the
  // setting.
  static void WriteSetting(const char* Name, const std::string& Value) {
    zorvik::platform::TSettings settings(zorvik::platform::TSettingsScope::CurrentUser);
    ASSERT_TRUE(settings.OpenKey(ZORVIK_VersionKey(), true));
    ASSERT_TRUE(settings.WriteString(Name, Value));
  }
  // Entry k of the calculator's list.
  static const TCrSecData& Entry(int k) { return *ListOfMorvantisCrSecs->CrSecData[k]; }
  // Streamed into assertions, so that an unexpected box shows its text in the test log.
  std::string BoxTexts() const {
    std::string texts;
    for (const auto& box : Boxes.Boxes()) texts += box.Title + " | " + box.Text + "\n";
    return texts;
  }

  zorvik::platform::RecordingMessagePresenter Boxes;
  TIsolatedSettings Settings;
  TTestFolder Program{"program"};
  TTestFolder Data{"crsec"};
  TTestFolder Calculator{"calculator"};
  TPath Paths;
  TListOfElements Elements;
  TFakeMorvantis Fake;
};

TEST_F(MorvantisTest, TheListGivesTheReactionsWithTheTablesMasses) {
  WriteData("QM.lst", kList);
  WriteData("QMVersion.dat", "  2.1  data of 2014\r\n");
  MorvantisInitialization();
  // Only the leading number of the version file is used; the words after it are ignored.
  EXPECT_DOUBLE_EQ(MorvantisVersionNr, 2.1);
  ASSERT_EQ(ListOfMorvantisCrSecs->NumberOfCrSecs, 4);
  EXPECT_TRUE(Boxes.Boxes().empty());
  // Entries count from 1 up to and including NumberOfCrSecs.
  for (int k = 1; k <= 4; ++k) EXPECT_FALSE(ListOfMorvantisCrSecs->Choose[k]) << k;

  const TCrSecData& o16 = Entry(1);
  EXPECT_FALSE(o16.AllIsotopes);
  // The list gives only the mass number 16; the stored mass is the isotope's mass from the element
  // table.
  EXPECT_DOUBLE_EQ(o16.MAA, Elements.IsotopeM(8, 16));
  EXPECT_DOUBLE_EQ(o16.MA, Elements.IsotopeM(1, 1));
  EXPECT_EQ(o16.Typ, TCrSecKind::EBS);
  EXPECT_FALSE(o16.HasData());

  const TCrSecData& si = Entry(2);
  EXPECT_TRUE(si.AllIsotopes);
  // The -1 in the list sets AllIsotopes and takes the element's mass from the table in place of an
  // isotope's.
  EXPECT_DOUBLE_EQ(si.MAA, Elements.ElementM(14));
  EXPECT_DOUBLE_EQ(si.MBB, Elements.ElementM(14));
  EXPECT_EQ(si.Typ, TCrSecKind::EBS);

  const TCrSecData& cdp = Entry(3);
  EXPECT_DOUBLE_EQ(cdp.MA, Elements.IsotopeM(1, 2));
  EXPECT_DOUBLE_EQ(cdp.MBB, Elements.IsotopeM(6, 13));
  EXPECT_DOUBLE_EQ(cdp.Q, -367.4);
  EXPECT_EQ(cdp.n, 1);
  EXPECT_EQ(cdp.Typ, TCrSecKind::NRA);
  // This entry has Q = 0 and is still NRA: the projectile has charge 1 and mass 2, the ejectile 2
  // and 4. Q alone does not decide the kind.
  EXPECT_EQ(Entry(4).Typ, TCrSecKind::NRA);
}

TEST_F(MorvantisTest, ReactionTextsOutputNamesAndParameters) {
  WriteData("QM.lst", kList);
  MorvantisInitialization();
  struct Case {
    int Entry;
    double Degrees;
    const char* Reaction;
    const char* OutName;
  };
  const std::vector<Case> cases = {
      {1, 165, "O-16 pp", "QM_16O_1H_1H_16O_165.0"},
      {2, 170, "Si-nat pp", "QM_natSi_1H_1H_natSi_170.0"},
      // The level follows a Q value other than 0 in the reaction text, and
      // the ejectile of every nuclear reaction in the output name.
      {3, 150, "C-12 dp1", "QM_12C_2H_1H1_13C_150.0"},
      {4, 135.04, "N-14 da", "QM_14N_2H_4He0_12C_135.0"},
  };
  // The calculator reads "." whatever the user's decimal separator.
  for (const char* separator : {".", ","}) {
    // The separator is a program-wide setting, so both rounds must give identical texts; a comma
    // in the angle would reach the calculator's command line and the file name.
    SetUserDecimalSeparator(separator);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Reaction) + " with " + separator);
      const TCrSecData& d = Entry(c.Entry);
      EXPECT_EQ(MorvantisReactionStr(d), c.Reaction);
      EXPECT_EQ(MorvantisOutFileName(d, c.Degrees * Deg), c.OutName);
    }
    // The text is angle, reaction and output name, joined by blanks. As the reaction holds a blank
    // itself, the calculator receives four arguments, and the fourth is the output name.
    EXPECT_EQ(MorvantisParameterStr(Entry(1), 165 * Deg), "165.00 O-16 pp QM_16O_1H_1H_16O_165.0");
    EXPECT_EQ(MorvantisParameterStr(Entry(4), 135.04 * Deg),
              "135.04 N-14 da QM_14N_2H_4He0_12C_135.0");
    // The name keeps one decimal, rounded, while the command line keeps two: 35.27 becomes 35.3
    // here and stays 35.27 below. Angles that round alike therefore share one output name.
    EXPECT_EQ(MorvantisOutFileName(Entry(1), 35.27 * Deg), "QM_16O_1H_1H_16O_35.3");
    EXPECT_EQ(MorvantisParameterStr(Entry(1), 35.27 * Deg).substr(0, 6), "35.27 ");
  }
}

TEST_F(MorvantisTest, ABadLineEndsTheListAndKeepsWhatCameBefore) {
  WriteData("QM.lst",
            "caption\r\ncaption\r\n8 1 1 8 16 1 1 16 0 0\r\n14 1 1 14 -1 1 1 -1 0 0\r\n"
            "6 1 1 6 12 2 x 13 -367.4 1\r\n7 1 2 6 14 2 4 12 0 0\r\n");
  MorvantisInitialization();
  // The "x" in the third reaction stops the reading, so the correct fourth line is not taken
  // either.
  EXPECT_EQ(ListOfMorvantisCrSecs->NumberOfCrSecs, 2);
  EXPECT_TRUE(Boxes.Boxes().empty());

  // Non-integer charges and short lines are bad lines too.
  for (const char* line :
       {"8.5 1 1 8 16 1 1 16 0 0", "8 1 1 8 16 1 1 16 0", "8 1 1 8 16 1 1 16 0 1.5"}) {
    SCOPED_TRACE(line);
    WriteData("QM.lst", std::string("a\nb\n") + line + "\n8 1 1 8 16 1 1 16 0 0\n");
    ReadListOfMorvantisCrSecs();
    // The good line after the bad one is not reached. Zero also shows that each reading starts
    // from an empty list, since the first one left two entries. In the last case it is the level,
    // 1.5, that is no integer.
    EXPECT_EQ(ListOfMorvantisCrSecs->NumberOfCrSecs, 0);
  }
}

TEST_F(MorvantisTest, MissingFilesGiveAnEmptyListAndVersionZero) {
  MorvantisInitialization();
  EXPECT_EQ(MorvantisVersionNr, 0);
  EXPECT_EQ(ListOfMorvantisCrSecs->NumberOfCrSecs, 0);
  // A missing list is reported only when the calculator is installed. The second half installs the
  // fake and gets exactly one box for the same missing file.
  EXPECT_TRUE(Boxes.Boxes().empty()) << "no calculator, no message";

  WriteData("QMVersion.dat", "version two\r\n");
  zorvik::test::InstallFakeMorvantis(Calculator.Path(), Fake);
  MorvantisInitialization();
  // A version text that does not begin with a number counts as 0 and raises no box; the one box
  // below is about the list.
  EXPECT_EQ(MorvantisVersionNr, 0);
  ASSERT_EQ(Boxes.Boxes().size(), 1u);
  EXPECT_EQ(Boxes.Boxes()[0].Title, "Unable to read file");
  EXPECT_EQ(Boxes.Boxes()[0].Text,
            "Unable to read file \"" + Data.Dir() + "QM.lst\".\r\nThe file could not be opened.");
}

TEST_F(MorvantisTest, ARunAndAMoveBringTheDataAmongTheAvailableReactions) {
  WriteData("QM.lst", kList);
  MorvantisInitialization();
  // Written before any computed file exists, so the reaction found at the end must have been
  // picked up by UpdateCrSecList.
  ASSERT_TRUE(WriteCrSecList(TSimulationMode::Particles));
  zorvik::test::InstallFakeMorvantis(Calculator.Path(), Fake);
  EXPECT_TRUE(MorvantisInstalled());
  const double theta = 165 * Deg;
  const TCrSecData& o16 = Entry(1);

  ASSERT_TRUE(RunMorvantis(MorvantisParameterStr(o16, theta))) << BoxTexts();
  // The first recorded line is the working folder, which must be the calculator's own. The path is
  // made canonical because the shell may report it with links resolved.
  EXPECT_EQ(FakeRecord(Calculator.Path()),
            (std::vector<std::string>{fs::canonical(Calculator.Path()).string(), "165.00", "O-16",
                                      "pp", "QM_16O_1H_1H_16O_165.0"}));
  const fs::path output = Program.Path() / "CrSec" / "QM_16O_1H_1H_16O_165.0.r33";
  ASSERT_TRUE(fs::exists(output));
  // Read before the move, which removes this file.
  const std::string computed = ReadFakeText(output);

  // The move does not create this folder; without it the copy fails, as
  // AFailedCopyKeepsTheComputedFile shows.
  fs::create_directories(Data.Path() / "Morvantis");
  ASSERT_TRUE(MoveMorvantisOutFile(o16, theta));
  EXPECT_FALSE(fs::exists(output));
  EXPECT_EQ(ReadFakeText(Data.Path() / "Morvantis" / "QM_16O_1H_1H_16O_165.0.r33"), computed);
  EXPECT_TRUE(Boxes.Boxes().empty()) << BoxTexts();

  UpdateCrSecList(TSimulationMode::Particles);
  TElement projectile;
  projectile.Name = "H";
  projectile.Z = 1;
  projectile.M = o16.MA;
  // The masses are taken from the list entry, so that projectile and target agree with the
  // reaction searched for below.
  TZandMList target;
  target[1] = TZandM(8, o16.MAA);
  TListOfCrSecs available;
  MakeListOfCrSecs(projectile, target, 1, theta, true, TSimulationMode::Particles, available);
  const int k =
      available.FindHighestVersionMorvantis(o16.ZAA, o16.ZA, o16.ZB, o16.ZBB, o16.MAA, o16.MA,
                                            o16.MB, o16.MBB, o16.Q, o16.AllIsotopes, theta);
  ASSERT_GE(k, 1);
  EXPECT_EQ(available.CrSecData[k]->FileName, "Morvantis\\QM_16O_1H_1H_16O_165.0.r33");
  // This test writes no QMVersion.dat. The 2.1 comes from the "Source:" line that the fake puts
  // into its output.
  EXPECT_DOUBLE_EQ(available.CrSecData[k]->MorvantisVersionNr(), 2.1);
}

TEST_F(MorvantisTest, TheLauncherStartsTheCalculatorAsItsArgument) {
  // The fake is a shell script, so "sh" can act as the launcher. The record must be the same as
  // for a direct start: same working folder, same four arguments.
  WriteSetting(kLauncherValue, "sh");
  zorvik::test::InstallFakeMorvantis(Calculator.Path(), Fake);
  ::chmod((Calculator.Path() / "QM.exe").c_str(), 0644);  // the launcher runs it, not the system
  ASSERT_TRUE(RunMorvantis("170.00 Si-nat pp QM_natSi_1H_1H_natSi_170.0")) << BoxTexts();
  EXPECT_EQ(FakeRecord(Calculator.Path()),
            (std::vector<std::string>{fs::canonical(Calculator.Path()).string(), "170.00", "Si-nat",
                                      "pp", "QM_natSi_1H_1H_natSi_170.0"}));
}

TEST_F(MorvantisTest, FailedRunsShowTheirBoxAndEndTheCommand) {
  Fake.ExitCode = 2;
  zorvik::test::InstallFakeMorvantis(Calculator.Path(), Fake);
  // A calculator that starts and then reports a problem throws after its box; one that cannot be
  // started, as in the cases below, makes RunMorvantis return false.
  EXPECT_THROW(RunMorvantis("165.00 O-16 pp QM_16O_1H_1H_16O_165.0"), EMorvantisError);
  ASSERT_EQ(Boxes.Boxes().size(), 1u) << BoxTexts();
  EXPECT_EQ(Boxes.Boxes()[0].Title, "Unable to run Morvantis");
  EXPECT_EQ(Boxes.Boxes()[0].Text,
            "The program Morvantis was started but indicated a problem. ReturnValue: 2.");

  struct Case {
    const char* Name;
    mode_t Mode;  // 0: no program at all
    // The system's error number: 13 (EACCES) for a file without execute permission, 2 (ENOENT) for
    // a missing one.
    int ErrorCode;
  };
  // The order matters: the second case deletes the script whose mode the first one changes.
  for (const Case& c : {Case{"not executable", 0644, 13}, Case{"missing", 0, 2}}) {
    SCOPED_TRACE(c.Name);
    Boxes.Clear();
    if (c.Mode)
      ::chmod((Calculator.Path() / "QM.exe").c_str(), c.Mode);
    else
      fs::remove(Calculator.Path() / "QM.exe");
    EXPECT_FALSE(RunMorvantis("165.00 O-16 pp QM_16O_1H_1H_16O_165.0"));
    ASSERT_EQ(Boxes.Boxes().size(), 1u) << BoxTexts();
    EXPECT_EQ(Boxes.Boxes()[0].Title, "Unable to run Morvantis");
    EXPECT_EQ(Boxes.Boxes()[0].Text,
              "Unable to start Morvantis. Error code: " + std::to_string(c.ErrorCode) +
                  ".\r\nPlease make sure that Morvantis is installed on "
                  "your computer.");
  }
}

TEST_F(MorvantisTest, AHungCalculatorIsEndedAfterTheTimeOut) {
  WriteSetting(kTimeoutValue, "1");
  Fake.Hang = true;
  zorvik::test::InstallFakeMorvantis(Calculator.Path(), Fake);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(RunMorvantis("165.00 O-16 pp QM_16O_1H_1H_16O_165.0"), EMorvantisError);
  // The fake gives up waiting by itself after about 400 * 0.05 s = 20 s. A limit of 15 s, below
  // that, shows that the run was cut off and did not just finish.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  ASSERT_EQ(Boxes.Boxes().size(), 1u) << BoxTexts();
  EXPECT_EQ(Boxes.Boxes()[0].Title, "Unable to run Morvantis");
  EXPECT_EQ(Boxes.Boxes()[0].Text, "The program Morvantis did not end within 1 seconds.");
  // Released now, an ended calculator writes nothing any more.
  std::ofstream(Calculator.Path() / "release") << "go";
  EXPECT_FALSE(fs::exists(Program.Path() / "CrSec" / "QM_16O_1H_1H_16O_165.0.r33"));
}

TEST_F(MorvantisTest, AFailedCopyKeepsTheComputedFile) {
  WriteData("QM.lst", kList);
  MorvantisInitialization();
  const TCrSecData& o16 = Entry(1);
  const double theta = 165 * Deg;
  // No output at all: nothing to move.
  EXPECT_FALSE(MoveMorvantisOutFile(o16, theta));

  // The data folder has no "Morvantis" folder: the copy fails.
  zorvik::test::InstallFakeMorvantis(Calculator.Path(), Fake);
  ASSERT_TRUE(RunMorvantis(MorvantisParameterStr(o16, theta)));
  const fs::path output = Program.Path() / "CrSec" / "QM_16O_1H_1H_16O_165.0.r33";
  EXPECT_FALSE(MoveMorvantisOutFile(o16, theta));
  // The source is deleted only after a successful copy, so the computed data survive and the move
  // can be repeated, as happens below.
  EXPECT_TRUE(fs::exists(output));

  // An older file of the name is replaced.
  fs::create_directories(Data.Path() / "Morvantis");
  const fs::path dest = Data.Path() / "Morvantis" / "QM_16O_1H_1H_16O_165.0.r33";
  // The temporary stream is closed at the end of the statement, so the older file is complete
  // before the move replaces it.
  std::ofstream(dest) << "older";
  const std::string computed = ReadFakeText(output);
  EXPECT_TRUE(MoveMorvantisOutFile(o16, theta));
  EXPECT_EQ(ReadFakeText(dest), computed);
  EXPECT_FALSE(fs::exists(output));
}

TEST_F(MorvantisTest, TheStartUpReadsTheCalculatorsFilesAndTheShutDownFreesThem) {
  // The start-up has to set these itself; with the fixture's pointers left in place, the check of
  // Path below would pass without it.
  Path = nullptr;
  ListOfElements = nullptr;
  ZorvikStartup();
  ASSERT_NE(ListOfMorvantisCrSecs, nullptr);
  EXPECT_NE(Path, nullptr);
  // TearDown calls MorvantisFinalization after this, so that function has to cope with a list that
  // is already gone.
  ZorvikShutdown();
  EXPECT_EQ(ListOfMorvantisCrSecs, nullptr);
  // The shut-down also ended what the test program keeps for every test.
  MessageDlgXInitialization();
  IDFAccessInitialization();
}

// A window of the progress form, as the windowing layer registers it.
class TTestProgressWindow : public TMorvantisProgressForm {
 public:
  static inline int Painted = 0;
  static std::unique_ptr<TMorvantisProgressForm> Create() {
    return std::make_unique<TTestProgressWindow>();
  }

 protected:
  void Repaint() override { ++Painted; }
};

TEST(MorvantisProgress, CaptionLabelAndTheRegisteredWindow) {
  std::unique_ptr<TMorvantisProgressForm> headless = CreateMorvantisProgressForm();
  EXPECT_EQ(headless->Caption, "Calculating Morvantis cross-sections");
  headless->SetReaction("O-16 pp");
  EXPECT_EQ(headless->CrossSectionLabel, "Calculating O-16 pp cross-section...");

  RegisterMorvantisProgressForm(TTestProgressWindow::Create);
  std::unique_ptr<TMorvantisProgressForm> window = CreateMorvantisProgressForm();
  // Registration matters only when a form is created: the window made above keeps its type, while
  // the last line of the test gets the plain form again.
  RegisterMorvantisProgressForm(nullptr);
  // Reset after the creation, so that the 2 below counts only the repaints of SetReaction and
  // Show.
  TTestProgressWindow::Painted = 0;
  window->SetReaction("C-12 dp1");
  window->Show();
  EXPECT_EQ(TTestProgressWindow::Painted, 2);
  EXPECT_EQ(window->CrossSectionLabel, "Calculating C-12 dp1 cross-section...");
  EXPECT_EQ(dynamic_cast<TTestProgressWindow*>(CreateMorvantisProgressForm().get()), nullptr);
}

}  // namespace
