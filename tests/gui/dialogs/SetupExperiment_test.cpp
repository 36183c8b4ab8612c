// The experiment dialog's logic without a window: the number fields with
// their checks and change bits, the enable rules, the tests of OK, the
// incident-particle group, and the setup files with the default setup.

#include "gui/dialogs/SetupExperiment.h"

#include <gtest/gtest.h>

#include <limits>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/IonState.h"
#include "formats/ZVKUtils.h"
#include "gui/dialogs/IncidentParticle.h"
#include "simulation/ValidateSetup.h"
#include "tests/common/Unprivileged.h"
#include "tests/gui/dialogs/SetupTestSupport.h"

namespace {

using namespace zorvik::gui;
using zorvik::test::kPi;
using V = TValidateSetup;

// Adds nothing to SetupTest; it only gives these tests a suite name of their own.
class SetupExperimentTest : public zorvik::test::SetupTest {};

// The check passed as the argument runs before the body, so WarningItem already holds its text
// when it is read here. A valid value gives an empty string, the same as a commit without a
// message.
std::string Details(bool Valid) { return Valid ? std::string() : TValidate::WarningItem.Details; }

// All rows work on the same setup in order, so a refused value must leave what the rows before it
// stored: -5 for the energy per channel keeps the 3.25 accepted earlier.
TEST_F(SetupExperimentTest, FieldsStoreCheckAndReportTheirBits) {
  struct TCase {
    TSetupField Field;
    double Typed;
    double Stored;  // in the field's unit
    // Filled while the table is built, before any commit runs, so the commits cannot disturb the
    // texts.
    std::string Message;
    // Depends on the field and not on the outcome: a refused energy per channel still reports 4.
    int What;
  };
  // Remembers the starting values for the rows that are refused before their field has ever
  // accepted one.
  const double resolution = TheSetup.SSDEnergyResolution.GetFWHM();
  const double energy = TheSetup.E0;
  const int z = TheProjectile.Z;
  // A value that fails its check shows the details and is not taken: the
  // field keeps the last valid value.
  const TCase cases[] = {
      // An exit angle in transmission folds to 360 - beta before the check.
      {sfBeta, 200, 160, "", 0},
      // Above 360 nothing folds: the check fails, 160 stays.
      {sfBeta, 370, 160, Details(V::IsValidBeta(370 * kPi / 180)), 0},
      {sfBeta, 180, 180, "", 0},
      {sfAlpha, 30, 30, "", 0},
      {sfAlpha, 95, 30, Details(V::IsValidAlpha(95 * kPi / 180)), 0},
      {sfTheta, 170, 170, "", 2},
      {sfOffset, -12.5, -12.5, "", 4},
      {sfEnergyPerChannel, 3.25, 3.25, "", 4},
      {sfEnergyPerChannel, -5, 3.25, Details(V::IsValidEnergyPerChannel(-5)), 4},
      {sfEnergyPerChannel, std::numeric_limits<double>::quiet_NaN(), 3.25,
       Details(V::IsValidEnergyPerChannel(std::numeric_limits<double>::quiet_NaN())), 4},
      {sfQuadraticTerm, 1e-4, 1e-4, "", 4},
      {sfNdO, 5e11, 5e11, "", 0},
      {sfResolution, -3, resolution, Details(V::IsValidSSDResolution(-3)), 0},
      // The energy is checked when the field is left as well.
      {sfEnergy, 0.5, energy, Details(V::IsValidE0(0.5, z)), 0},
      {sfEnergy, 1e308, energy, Details(V::IsValidE0(1e308, z)), 0},
      {sfEnergy, 1800, 1800, "", 0},
      {sfESpread, 3, 3, "", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Field) + " typed " + std::to_string(c.Typed));
    const TSetupCommit commit = CommitSetupField(TheSetup, TheProjectile.Z, c.Field, c.Typed);
    EXPECT_EQ(commit.Message, c.Message);
    EXPECT_EQ(commit.What, c.What);
    // The tolerance grows with the value because angles and widths are converted on the way in and
    // out: about 1.6e-7 for 160, and 1e-9 for values near 0.
    EXPECT_NEAR(SetupFieldValue(TheSetup, c.Field), c.Stored, 1e-9 * (1 + std::fabs(c.Stored)));
  }
  // The spread is stored as two equal standard deviations.
  EXPECT_NEAR(TheSetup.BeamSpread.slow, 1.27398270, 1e-8);
  // Equal halves keep the beam symmetric, which is the condition for editing the spread as one
  // number.
  EXPECT_EQ(TheSetup.BeamSpread.slow, TheSetup.BeamSpread.sup);
  EXPECT_EQ(FloatToStrX(SetupFieldDecimals(sfESpread), SetupFieldValue(TheSetup, sfESpread)),
            "3.000");
  // A change of the default calibration reaches the elements without their own.
  EXPECT_EQ(TheSetup.Calibration.ElementCalibration[14].a, 3.25);
}

TEST_F(SetupExperimentTest, NegativeSpreadKeepsTheLastValidSpread) {
  // Stores a valid spread first, so that the one kept afterwards is known to come from here.
  CommitSetupField(TheSetup, 2, sfESpread, 3);
  const double sigma = TheSetup.BeamSpread.slow;
  const TSetupCommit commit = CommitSetupField(TheSetup, 2, sfESpread, -4);
  EXPECT_EQ(commit.Message, Details(V::IsValidBeamSpread(-4)));
  // Without this, two empty texts would pass the comparison above.
  EXPECT_FALSE(commit.Message.empty());
  EXPECT_EQ(TheSetup.BeamSpread.slow, sigma);
  EXPECT_EQ(TheSetup.BeamSpread.sup, sigma);
}

TEST_F(SetupExperimentTest, EnableRules) {
  struct TCase {
    TSimulationMode Mode;
    int Detector;
    // Chooses the deviations 1 and 2 instead of 1 and 1; only this switches the spread field off,
    // whatever the detector or mode.
    bool Asymmetric;
    bool Calibration, Resolution, ESpread;
  };
  const TCase cases[] = {
      {TSimulationMode::Particles, Detector_SolidState, false, true, true, true},
      {TSimulationMode::Particles, Detector_TOF, false, true, false, true},
      {TSimulationMode::Particles, Detector_ESD, false, true, false, true},
      // Gamma lines with a solid-state detector: only the calibration goes.
      {TSimulationMode::GammaLines, Detector_SolidState, false, false, true, true},
      {TSimulationMode::GammaLines, Detector_TOF, false, false, false, true},
      {TSimulationMode::Particles, Detector_SolidState, true, true, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(ModeNumber(c.Mode)) + "/" + std::to_string(c.Detector));
    TheSetup.DetectorType = c.Detector;
    TheSetup.BeamSpread.SetEqual(1.0, c.Asymmetric ? 2.0 : 1.0);
    // The two conditions are independent: the mode decides about the calibration, the detector
    // about the resolution, so gamma lines with a TOF detector lose both.
    const TSetupEnables e = SetupEnables(TheSetup, c.Mode);
    EXPECT_EQ(e.Calibration, c.Calibration);
    EXPECT_EQ(e.Resolution, c.Resolution);
    EXPECT_EQ(e.ESpread, c.ESpread);
  }
  // Within 0.1 % of the sum the spread counts as symmetric.
  TheSetup.BeamSpread.SetEqual(1.0, 1.0019);
  // The difference is 0.0019 and 0.1 % of the sum 2.0019 is 0.0020019, so this pair lies just
  // inside the limit.
  EXPECT_TRUE(SetupEnables(TheSetup, TSimulationMode::Particles).ESpread);
}

TEST_F(SetupExperimentTest, OKTestsParticleThenEnergy) {
  LoadIncIonItem(TheProjectile, IncIon_H);
  TheSetup.E0 = 0.5;
  const std::string expected = Details(V::IsValidE0(0.5, 1));
  EXPECT_EQ(SetupOKMessage(TheSetup, TheProjectile), expected);
  // The test of OK also corrects: it writes the energy 1 into the setup, so asking again gives no
  // message.
  EXPECT_EQ(TheSetup.E0, 1);
  EXPECT_EQ(SetupOKMessage(TheSetup, TheProjectile), "");

  // An unknown element typed under "Other" is taken, and OK refuses it.
  LoadOtherElement(TheProjectile, "Qx");
  EXPECT_EQ(TheProjectile.Z, -1);
  // The energy is valid by now, so the message can only come from the particle.
  EXPECT_EQ(SetupOKMessage(TheSetup, TheProjectile), Details(V::IsValidProjectile(TheProjectile)));
}

TEST_F(SetupExperimentTest, IncidentParticleItems) {
  struct TCase {
    // Iso is a position counted from 1, not a mass number: He4 is the second isotope of element 2,
    // and the neutron is the first of element 0.
    int Item, Z, Iso;
  };
  for (const TCase& c : {TCase{IncIon_n, 0, 1}, TCase{IncIon_H, 1, 1}, TCase{IncIon_D, 1, 2},
                         TCase{IncIon_He3, 2, 1}, TCase{IncIon_He4, 2, 2}}) {
    SCOPED_TRACE(IncIonItems[c.Item]);
    // The reverse lookup at the end of the loop gets "Other" as its fallback. No row uses that
    // item, so a match has to come from the particle itself.
    LoadIncIonItem(TheProjectile, c.Item);
    EXPECT_EQ(TheProjectile.Z, c.Z);
    EXPECT_EQ(TheProjectile.M, Table.Element[c.Z]->Isotope[c.Iso]->M());
    // The loaded particle selects its own item again.
    EXPECT_EQ(IncIonItemIndex(TheProjectile, IncIon_Other), c.Item);
  }
  // "Other" keeps the particle.
  LoadIncIonItem(TheProjectile, IncIon_Other);
  EXPECT_EQ(TheProjectile.Z, 2);

  // Hydrogen of mean mass is "H"; mass number 1 of another element keeps the selection.
  TheProjectile.GetAtomData(1, true);
  // The second argument is the current selection, returned when the particle gives no clear
  // answer. Here it is He4, so "H" shows that the mean mass was recognised.
  EXPECT_EQ(IncIonItemIndex(TheProjectile, IncIon_He4), IncIon_H);
  TheProjectile.GetAtomData(3, true);
  // Lithium with mass 1 is a contradictory state: it must not be taken for hydrogen, and the
  // selection stays as passed in.
  TheProjectile.M = 1;
  EXPECT_EQ(IncIonItemIndex(TheProjectile, IncIon_D), IncIon_D);
  TheProjectile.M = 7.016;
  // A normal lithium mass fits none of the fixed items and selects "Other", even though He4 was
  // passed in.
  EXPECT_EQ(IncIonItemIndex(TheProjectile, IncIon_He4), IncIon_Other);
  EXPECT_FALSE(OtherControlsEnabled(IncIon_He4));
  EXPECT_TRUE(OtherControlsEnabled(IncIon_Other));
}

TEST_F(SetupExperimentTest, OtherElementTakesTheMostAbundantIsotopeAndListsMasses) {
  LoadOtherElement(TheProjectile, "Li");
  EXPECT_EQ(TheProjectile.Z, 3);
  EXPECT_EQ(TheProjectile.M, Table.IsotopeAbundantM(3));
  EXPECT_EQ(std::nearbyint(TheProjectile.M), 7);
  TMassList list = FillMassList(TheProjectile);
  EXPECT_EQ(list.Items, (std::vector<std::string>{"6", "7"}));
  // Counted from 0, so 1 is the entry "7", the isotope just loaded.
  EXPECT_EQ(list.Selected, 1);
  ChooseMass(TheProjectile, 0);
  EXPECT_EQ(std::nearbyint(TheProjectile.M), 6);
  EXPECT_EQ(FillMassList(TheProjectile).Selected, 0);
  // A mass that no isotope has selects the first entry.
  TheProjectile.M = 9;
  EXPECT_EQ(FillMassList(TheProjectile).Selected, 0);
  // Filling the list only reads: the odd mass 9 stays in the projectile although the first entry
  // is shown as selected.
  EXPECT_EQ(TheProjectile.M, 9);
  ChooseMass(TheProjectile, 5);  // outside the list
  EXPECT_EQ(TheProjectile.M, 9);
}

TEST_F(SetupExperimentTest, FilterIndexMaps) {
  EXPECT_EQ(SaveSetupExtension(1), "xsetup");
  EXPECT_EQ(SaveSetupExtension(2), "xzvk");
  EXPECT_EQ(SaveSetupExtension(3), "xml");
  // In the order of the read filters: 2 reads XML, -1 goes by the extension, 0 is the legacy
  // reader.
  const int types[] = {2, -1, 2, 0, -1};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(ReadSetupFileType(i), types[i - 1]) << i;
}

TEST_F(SetupExperimentTest, SaveChangeReadGivesTheSavedSetupBack) {
  const std::string saved = SetupText();
  const std::string fileName = Files.Str() + "/a.xsetup";
  ASSERT_TRUE(SaveSetupFile(fileName, TheSetup, TheProjectile));
  // Changes the setup and the particle, because the file stores both.
  CommitSetupField(TheSetup, 2, sfTheta, 150);
  LoadIncIonItem(TheProjectile, IncIon_H);
  // Ensures there is a difference for the read to undo.
  ASSERT_NE(SetupText(), saved);
  EXPECT_TRUE(OpenSetupFile(fileName, ZVKFileType_Unknown, TheSetup, TheProjectile));
  EXPECT_EQ(SetupText(), saved);
  EXPECT_TRUE(Boxes.Boxes().empty());

  // Text in and out.
  std::string s;
  ASSERT_TRUE(SaveSetupString(s, TheSetup, TheProjectile));
  EXPECT_EQ(WithoutTime(s), saved);
  LoadIncIonItem(TheProjectile, IncIon_D);
  EXPECT_TRUE(OpenSetupString(s, TheSetup, TheProjectile));
  EXPECT_EQ(SetupText(), saved);
  // Text that is not XML is refused and the model stays as the last good read left it.
  EXPECT_FALSE(OpenSetupString("<no setup", TheSetup, TheProjectile));
  EXPECT_EQ(SetupText(), saved);
}

TEST_F(SetupExperimentTest, AllFilesReadsAnUnknownExtensionAsXML) {
  // An extension that belongs to none of the setup formats; the content is still written as XML.
  const std::string fileName = Files.Str() + "/setup.dat";
  ASSERT_TRUE(SaveSetupFile(fileName, TheSetup, TheProjectile));
  const std::string saved = SetupText();
  CommitSetupField(TheSetup, 2, sfEnergy, 1500);
  // Filter 5 gives -1, so the type is sought by the extension, and the unknown ".dat" ends up with
  // the XML reader.
  EXPECT_TRUE(OpenSetupFile(fileName, ReadSetupFileType(5), TheSetup, TheProjectile));
  EXPECT_EQ(SetupText(), saved);
  // As a legacy data file the same file does not read.
  EXPECT_FALSE(OpenSetupFile(fileName, ReadSetupFileType(4), TheSetup, TheProjectile));
}

TEST_F(SetupExperimentTest, LegacyDataFileByExtension) {
  const std::string fileName = std::string(ZORVIK_FIXTURES_DIR) + "/zvk/v639.zvk";
  // A marker: the read has to replace it, and the check below needs no knowledge of the energy in
  // the file.
  TheSetup.E0 = 1;
  EXPECT_TRUE(OpenSetupFile(fileName, ReadSetupFileType(2), TheSetup, TheProjectile));
  EXPECT_NE(TheSetup.E0, 1);
  EXPECT_TRUE(Boxes.Boxes().empty());
}

TEST_F(SetupExperimentTest, DamagedFileLeavesTheModelAndSaysSo) {
  const std::string good = Files.Str() + "/good.xsetup";
  ASSERT_TRUE(SaveSetupFile(good, TheSetup, TheProjectile));
  const std::string saved = SetupText();
  // The first half of a setup file.
  std::string text;
  {
    std::ifstream in(good, std::ios::binary);
    // Reads the whole file unchanged; the stream is closed at the end of the block.
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string damaged = Files.Str() + "/damaged.xsetup";
  std::ofstream(damaged, std::ios::binary) << text.substr(0, text.size() / 2);
  // A truncated and a missing file take the same path: false, the model untouched, and one box
  // with the same text.
  for (const std::string& name : {damaged, Files.Str() + "/missing.xsetup"}) {
    SCOPED_TRACE(name);
    // Cleared in each pass, so that the single box belongs to this file.
    Boxes.Clear();
    EXPECT_FALSE(OpenSetupFile(name, ZVKFileType_Unknown, TheSetup, TheProjectile));
    EXPECT_EQ(SetupText(), saved);
    ASSERT_EQ(Boxes.Boxes().size(), 1U);
    EXPECT_NE(Boxes.Boxes()[0].Text.find(
                  "The file does not exist, or it is not a valid setup description file."),
              std::string::npos);
  }
}

TEST_F(SetupExperimentTest, DefaultSetupFileBecomesThePreset) {
  ASSERT_TRUE(SaveSetupDefaultFile(TheSetup, TheProjectile));
  EXPECT_TRUE(std::filesystem::exists(DefaultFolder.Path() / "setup.xsetup"));
  ASSERT_NE(SetupPreset, nullptr);
  ASSERT_NE(ProjectilePreset, nullptr);
  std::string preset;
  // Writes the presets as text to compare them with the current model in full, not field by field.
  ASSERT_TRUE(
      WriteIDFSetupToMemory(Path->IDFTemplateFileName(), preset, *SetupPreset, *ProjectilePreset));
  EXPECT_EQ(WithoutTime(preset), SetupText());
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"The current experimental setup was saved as default setup."});
}

// As root the folder's permissions bind only a process that dropped them.
TEST_F(SetupExperimentTest, UnwritableDefaultFolderKeepsPresetsAndOldFile) {
  zorvik::test::TSharedFolder shared;
  const std::string folder = shared.Path().string() + "/Default";
  std::filesystem::create_directories(folder);
  // The content that has to be found again at the end, which shows that the failed save did not
  // touch the old file.
  std::ofstream(folder + "/setup.xsetup") << "old default";
  ::chmod(folder.c_str(), 0555);
  ThePath.DefaultPath = folder + "/";
  SetupPreset = new TSetup();
  // Marks the preset, so that a replacement by the current setup would be noticed.
  SetupPreset->E0 = 1234;
  // Inside, return codes take the place of EXPECT, and each tells which step failed: 1 the save
  // succeeded, 2 a preset changed, 10 plus the count for a wrong number of boxes, 4 a wrong text.
  const int result = zorvik::test::RunUnprivileged([&] {
    if (SaveSetupDefaultFile(TheSetup, TheProjectile)) return 1;
    if (SetupPreset->E0 != 1234 || ProjectilePreset != nullptr) return 2;
    if (Boxes.Boxes().size() != 1) return 10 + static_cast<int>(Boxes.Boxes().size());
    const std::string& text = Boxes.Boxes()[0].Text;
    if (text.find("Unable to write file") == std::string::npos ||
        text.find("The current experimental setup could not be saved as default.") ==
            std::string::npos)
      return 4;
    return 0;
  });
  ::chmod(folder.c_str(), 0755);
  // Comes after the write permission has been given back, so the folder can be removed even when
  // the test is skipped.
  if (result == zorvik::test::kNotRunUnprivileged) GTEST_SKIP() << "privileges not dropped";
  EXPECT_EQ(result, 0);
  std::ifstream in(folder + "/setup.xsetup");
  std::string old;
  std::getline(in, old);
  EXPECT_EQ(old, "old default");
}

}  // namespace
