// The program defaults with the default files as partial data files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "formats/Startup.h"
#include "formats/idf/IDFPartial.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "platform/MessagePresenter.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "tests/common/TestEnvironment.h"
#include "tests/formats/IDFTestSupport.h"

using zorvik::test::TTestFolder;

namespace {

// Runs a program start against a default folder that is missing or already filled, then checks the
// model globals, the message boxes and the files on disk. SetUp aims the global Path at a fresh
// work folder and registers the functions for the default files. Start then builds the globals and
// the simulation module, which applies the defaults, and the tests call PresetProgramModel again
// to see a later reset. Path, Setup, Calc, Projectile and Target are globals shared with the
// tests, so TearDown takes them down after each one.
class DefaultFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    zorvik::platform::InstallMessagePresenter(&Boxes);
    PathInitialization();
    Path->AtomDataPath = std::string(ZORVIK_FIXTURES_DIR) + "/layer/";
    // The folder is only named here, not created: one test relies on its absence, the other makes
    // it.
    Path->DefaultPath = Work.Dir() + "Default/";
    Path->XMLPath =
        std::filesystem::path(zorvik::test::TemplateFile()).parent_path().string() + "/";
    ElementInitialization();
    RegisterIDFDefaultFiles();
  }
  void TearDown() override {
    SimulateFinalization();
    GlobalsFinalization();
    // An empty registration keeps a later test in this process from still reaching the IDF
    // functions.
    RegisterDefaultFileIO({});
    ElementFinalization();
    PathFinalization();
    zorvik::platform::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }
  // A program start: new globals, and the simulation module's Preset.
  static void Start() {
    // On the first Start of a test no SimulateInitialization has run yet, so this call has to cope
    // with a module that is not set up.
    SimulateFinalization();
    GlobalsInitialization();
    SimulateInitialization();
  }
  std::string SetupFile() const { return Path->DefaultPath + "setup.xsetup"; }
  std::string CalcFile() const { return Path->DefaultPath + "calc.xcalc"; }

  zorvik::platform::RecordingMessagePresenter Boxes;
  zorvik::test::TIsolatedSettings Env;
  TTestFolder Work{"defaults"};
};

TEST_F(DefaultFiles, WithoutDefaultFilesTheBuiltInDefaultsAreWrittenAndAnnounced) {
  ASSERT_FALSE(std::filesystem::exists(Path->DefaultPath));
  Start();
  EXPECT_TRUE(std::filesystem::is_regular_file(SetupFile()));
  EXPECT_TRUE(std::filesystem::is_regular_file(CalcFile()));
  ASSERT_EQ(Boxes.Boxes().size(), 2u);
  EXPECT_EQ(Boxes.Boxes()[0].Title, "Default setup file not found");
  EXPECT_EQ(Boxes.Boxes()[1].Title, "Default file for calculations not be found");
  EXPECT_EQ(Projectile->Name, "He");
  EXPECT_EQ(Projectile->Z, 2);
  EXPECT_DOUBLE_EQ(Projectile->M, 4.002603);
  EXPECT_EQ(::Setup->E0, 2000);
  EXPECT_EQ(::Setup->Alpha(), 0);
  // Radians: 15 degrees here and 165 degrees for Theta, which add up to 180 with Alpha at 0.
  EXPECT_DOUBLE_EQ(::Setup->Beta(), 0.2617993877991494);
  EXPECT_DOUBLE_EQ(::Setup->Theta(), 2.8797932657906435);
  EXPECT_EQ(::Setup->Calibration.Geta(), 1);
  EXPECT_EQ(::Setup->SSDEnergyResolution.GetFWHM(), 15);
  EXPECT_EQ(Target->NumLayers, 1);

  // The written files hold the defaults.
  TSetup setup;
  TElement ion;
  ASSERT_TRUE(ReadIDFSetupFromFile(SetupFile(), setup, ion));
  EXPECT_EQ(setup.E0, 2000);
  EXPECT_DOUBLE_EQ(setup.Theta(), 2.8797932657906435);
  EXPECT_EQ(ion.Z, 2);
  TCalc calc;
  calc.EMin = -1;
  ASSERT_TRUE(ReadIDFCalcFromFile(CalcFile(), calc));
  EXPECT_EQ(calc.EMin, TCalc().EMin);

  // A second Preset in the same run reads nothing, even with the files gone.
  std::filesystem::remove_all(Path->DefaultPath);
  ::Setup->E0 = 1;
  Target->DeleteAllLayers();
  // E0 was spoilt to 1 above, so 2000 shows that the defaults are applied again, while the count
  // of two boxes shows that the missing files are not announced again.
  PresetProgramModel();
  EXPECT_EQ(::Setup->E0, 2000);
  EXPECT_EQ(Boxes.Boxes().size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(Path->DefaultPath));
}

TEST_F(DefaultFiles, DefaultFilesGiveTheirValuesToEveryReset) {
  std::filesystem::create_directories(Path->DefaultPath);
  TSetup setup;
  setup.E0 = 3000;
  setup.SetTheta(2.5);
  setup.Calibration.Seta(2.25);
  TElement lithium;
  lithium.GetAtomData("Li", true);
  lithium.SetToIsotope(7);
  // Both files must exist before Start, because only the first preset of a run reads them.
  ASSERT_TRUE(WriteIDFSetupToFile(Path->IDFTemplateFileName(), SetupFile(), setup, lithium));
  TCalc calc;
  calc.EMin = 77;
  ASSERT_TRUE(WriteIDFCalcToFile(Path->IDFTemplateFileName(), CalcFile(), calc));
  Start();
  EXPECT_TRUE(Boxes.Boxes().empty());
  // Pass 0 checks the state after the start; pass 1 checks it after a reset that had to replace
  // the values spoilt at the end of pass 0.
  for (int reset = 0; reset < 2; ++reset) {
    SCOPED_TRACE(reset);
    EXPECT_EQ(Projectile->Z, 3);
    EXPECT_EQ(Projectile->NumIsotopes, 1);
    EXPECT_EQ(::Setup->E0, 3000);
    EXPECT_NEAR(::Setup->Theta(), 2.5, 1e-13);  // through degrees in the file
    EXPECT_EQ(::Setup->Calibration.Geta(), 2.25);
    EXPECT_EQ(Calc->EMin, 77);
    ::Setup->E0 = 1;
    Calc->EMin = 1;
    Target->DeleteAllLayers();
    PresetProgramModel();
  }
}

}  // namespace
