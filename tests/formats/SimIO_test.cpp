// Legacy text data files: the layout of each range of file versions, the
// reactions and spectra blocks, refused and damaged files, the readers of
// parts of a file and the older layer file.
#include "formats/SimIO.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "formats/CrSecListIO.h"
#include "formats/Startup.h"
#include "formats/idf/IDFFile.h"
#include "physics/nuclear/ReplaceCrSecFiles.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramIdentity.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Simulate.h"
#include "tests/common/TestEnvironment.h"
#include "tests/formats/CrSecTestSupport.h"
#include "tests/formats/IDFFileTestSupport.h"

namespace {

using zorvik::test::ReadText;
using zorvik::test::TCrSecFolderTest;

// Reads fixture files, or copies of them with a line replaced, through the legacy readers and
// checks the model objects they fill. The SimIO fixture prepares a folder with a cross-section
// list and a recorder of messages, and passes the members of one TIDFObjects to the reader as
// separate arguments. Several tests first preset fields to values the file does not give, which
// tells a field that was reset from one that was left alone. The edited copies address lines by
// number, so a line added to a fixture shifts these cases. The last test instead runs the
// simulation on the program's global objects and compares two file formats by their spectra.
constexpr const char* kCorruptText = "This is not a valid ZORVIK data file or the file is corrupt.";
// Mass of helium-4 in u. The checks allow a deviation of 1e-9, so a mass rounded to 4.0026 would
// fail.
constexpr double MHe4 = 4.0026032;

std::string Fixture(const std::string& Name) {
  return std::string(ZORVIK_FIXTURES_DIR) + "/zvk/" + Name;
}

// Cuts a text at line feeds and drops a carriage return before them, so files with either line
// ending give the same lines. Empty lines inside the text are kept, which keeps line numbers true;
// a final line feed adds no empty line at the end.
std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> lines;
  std::istringstream in(Text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Ends every line with a plain line feed, the last one too. A text with CRLF that goes through
// SplitLines and JoinLines therefore comes back with LF only.
std::string JoinLines(const std::vector<std::string>& Lines) {
  std::string text;
  for (const std::string& line : Lines) text += line + "\n";
  return text;
}

// The fixture's text with line No (1-based) replaced.
std::string WithLine(const std::string& Name, int No, const std::string& Line) {
  std::vector<std::string> lines = SplitLines(ReadText(Fixture(Name)));
  // at() throws for a number outside the text. No = 0 wraps to a huge index and throws as well, so
  // a wrong line number stops the test instead of writing beside the vector.
  lines.at(static_cast<std::size_t>(No - 1)) = Line;
  return JoinLines(lines);
}

// The data folder holds the alpha data set on carbon; messages are shown
// to a recording presenter.
class SimIO : public TCrSecFolderTest {
 protected:
  void SetUp() override {
    TCrSecFolderTest::SetUp();
    // The data set has to be in the folder before the list is written, since the tests expect to
    // find it in the list by its file name.
    Copy("C12aa_165.r33", "C12aa_165.r33");
    ASSERT_TRUE(WriteCrSecList(TSimulationMode::Particles));
    MessageDlgX->ShowMessage = true;
    zorvik::platform::InstallMessagePresenter(&Boxes);
  }
  void TearDown() override {
    zorvik::platform::InstallMessagePresenter(nullptr);
    // One test points these globals at lists on its own stack. They are gone when TearDown runs,
    // so the pointers are only cleared and not followed.
    ReplaceCrSecFiles = nullptr;
    ReplaceCrSecFiles640 = nullptr;
    // The version test declares itself the main program, which changes the version that files are
    // compared with. Taking this back keeps the later tests at 6.84.
    zorvik::platform::DeclareMainProgram(false);
    TCrSecFolderTest::TearDown();
  }

  // Reads into the members of M, which are not cleared first. What a file does not set can thus
  // remain from the previous read, so a test that reads several files has to preset or reset the
  // fields it checks.
  bool Read(const std::string& FileName) {
    return ReadZVKFile(FileName, M.Setup, M.Calc, M.Projectile, M.Target, M.Foil, M.ListOfCrSecs,
                       M.P.XMin, M.P.XMax, M.P.YMin, M.P.YMax, M.Spectra, ReactionsChoosen,
                       M.Graphic.ExpColor, M.Graphic.ExpSymbol, M.Graphic.ExpSymbolVisible,
                       M.Graphic.SimColor, M.Graphic.SimSymbol, M.Graphic.SimSymbolVisible,
                       M.P.AutoScaling, M.P.LegendOutside);
  }
  // Fills the same objects as Read, in the same order. The text takes the way over a temporary
  // file, which is why TMPDIR matters to it.
  bool ReadFromMemory(const std::string& Text) {
    return ReadZVKFromMemory(Text, M.Setup, M.Calc, M.Projectile, M.Target, M.Foil, M.ListOfCrSecs,
                             M.P.XMin, M.P.XMax, M.P.YMin, M.P.YMax, M.Spectra, ReactionsChoosen,
                             M.Graphic.ExpColor, M.Graphic.ExpSymbol, M.Graphic.ExpSymbolVisible,
                             M.Graphic.SimColor, M.Graphic.SimSymbol, M.Graphic.SimSymbolVisible,
                             M.P.AutoScaling, M.P.LegendOutside);
  }
  // Text into the data folder; its full name.
  std::string WriteFile(const std::string& Name, const std::string& Text) {
    Write(Name, Text);
    return Folder.Dir() + Name;
  }
  // Gives the texts of all boxes since the last Boxes.Clear(), in the order shown. Tests that loop
  // over bad files clear the recorder before each one, as otherwise older messages would be
  // counted again.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& box : Boxes.Boxes()) texts.push_back(box.Text);
    return texts;
  }
  // Builds the expected message: the file name in quotes, a CRLF, then the reason. The comparison
  // is exact, so FileName must be the very name given to the reader, with its folder.
  static std::string ReadError(const std::string& FileName, const std::string& Details) {
    return "Unable to read file \"" + FileName + "\".\r\n" + Details;
  }
  // Index of the first set whose reaction or file name is Name; 0 when none.
  int Entry(const std::string& Name) const {
    const TListOfCrSecs& L = M.ListOfCrSecs;
    // Sets are numbered from 1, which leaves 0 free for "none". Comparing both fields lets the
    // same search find a built-in set by its reaction and a measured one by its file name.
    for (int k = 1; k <= L.NumberOfCrSecs; ++k)
      if (L.CrSecData[k]->Reaction == Name || L.CrSecData[k]->FileName == Name) return k;
    return 0;
  }

  zorvik::platform::RecordingMessagePresenter Boxes;
  TIDFObjects M;
  bool ReactionsChoosen = true;
};

TEST_F(SimIO, FileWithoutVersionLineIsVersionOne) {
  // These presets differ from the values expected after the read. Calibration c and the beam
  // spread must return to 0 and the colors to 1 and 2, so a reader that merely skipped them would
  // be noticed.
  M.Setup.Calibration.Setc(0.5);
  M.Setup.BeamSpread.slow = M.Setup.BeamSpread.sup = 3;
  M.P.XMin = 7;
  M.P.XMax = 0.5;
  M.P.YMax = 9;
  M.P.LegendOutside = false;
  M.Graphic.ExpColor = M.Graphic.SimColor = 9;
  M.Calc.MSModel = TMSModel::Amsel;
  M.Calc.AccuracyCrSecStragg = 2;
  ASSERT_TRUE(Read(Fixture("v100_noversion.zvk")));
  EXPECT_THAT(Messages(), ::testing::IsEmpty());

  const TSetup& S = M.Setup;
  EXPECT_DOUBLE_EQ(S.Alpha(), 0.1);
  EXPECT_DOUBLE_EQ(S.Beta(), 0.2);
  EXPECT_DOUBLE_EQ(S.Theta(), 2.8);
  // The sine kept beside the angle has to follow it. The comparison with std::sin(0.2) also shows
  // that the angles are held in radians.
  EXPECT_DOUBLE_EQ(S.sinBeta, std::sin(0.2));
  EXPECT_EQ(S.E0, 1800);
  EXPECT_EQ(S.NdO, 3e10);
  EXPECT_EQ(S.Calibration.Geta(), 2.5);
  EXPECT_EQ(S.Calibration.Getb(), 60);
  EXPECT_EQ(S.Calibration.Getc(), 0);
  EXPECT_EQ(S.SSDEnergyResolution.GetFWHM(), 18);
  EXPECT_EQ(S.BeamSpread.slow, 0);
  EXPECT_EQ(S.BeamSpread.sup, 0);

  const TCalc& C = M.Calc;
  EXPECT_FALSE(C.GetAutoStepWidth(IonMove_In));
  EXPECT_FALSE(C.GetAutoStepWidth(IonMove_Out));
  EXPECT_EQ(C.GetStepWidth(IonMove_In), 12);
  EXPECT_EQ(C.GetStepWidth(IonMove_Out), 25);
  EXPECT_EQ(C.EMin, 40);
  EXPECT_TRUE(C.Straggling);
  EXPECT_FALSE(C.Isotopes);
  EXPECT_FALSE(C.HighEStopping);
  EXPECT_FALSE(C.DualScattering);
  EXPECT_FALSE(C.GeometricalStraggling);
  EXPECT_FALSE(C.MultipleScattering);
  EXPECT_EQ(C.ElectronicStoppingModel, TElectronicStoppingModel::AndersenZiegler);
  EXPECT_EQ(C.NuclearStoppingModel, TNuclearStoppingModel::Universal);
  // Amsel and 2 were preset above. The legacy layout has no place for the multiple-scattering
  // model or the accuracy of cross-section straggling, so the reader itself must put in Szilagyi
  // and 1.
  EXPECT_EQ(C.MSModel, TMSModel::Szilagyi);
  EXPECT_EQ(C.AccuracyCrSecStragg, 1);
  EXPECT_EQ(C.ElectronicStragglingModel, TElectronicStragglingModel::Chu);
  EXPECT_EQ(C.StragglingShape, TStragglingShape::AsymmetricGaussian);
  EXPECT_EQ(C.ScreeningModel, TScreeningModel::Andersen);

  EXPECT_EQ(M.Projectile.Name, "He");
  EXPECT_EQ(M.Projectile.Z, 2);
  EXPECT_NEAR(M.Projectile.M, MHe4, 1e-9);
  ASSERT_EQ(M.Target.NumLayers, 1);
  const TLayer& layer = *M.Target.Layer[1];
  EXPECT_EQ(layer.D, 1500);
  // The depth of a layer's far side is the sum of the thicknesses up to it; for the only layer
  // this is its own 1500.
  EXPECT_EQ(layer.x1, 1500);
  ASSERT_EQ(layer.NumElements, 1);
  // Symbols of one letter are padded with a blank to two characters, so a comparison with "C"
  // would fail.
  EXPECT_EQ(layer.Element[1]->Name, "C ");
  EXPECT_EQ(layer.Element[1]->c, 1);
  EXPECT_EQ(layer.Element[1]->Rho, 2.2);
  // Without isotopes the element carries its mean mass only.
  EXPECT_EQ(layer.Element[1]->NumIsotopes, 1);
  EXPECT_EQ(M.Foil.NumLayers, 0);

  // The member starts as true, so false can only come from the reader.
  EXPECT_FALSE(ReactionsChoosen);
  EXPECT_EQ(M.P.XMin, 7);  // no chart axes
  // XMin and YMax keep their presets 7 and 9, but XMax does not keep its 0.5: it comes back as 1.
  EXPECT_EQ(M.P.XMax, 1);
  EXPECT_EQ(M.P.YMax, 9);
  EXPECT_TRUE(M.P.LegendOutside);
  EXPECT_EQ(M.Graphic.ExpColor, 1);
  EXPECT_EQ(M.Graphic.SimColor, 2);
  EXPECT_EQ(M.Graphic.ExpSymbol, 1);
  EXPECT_EQ(M.Graphic.SimSymbol, 1);
  EXPECT_TRUE(M.Graphic.ExpSymbolVisible);
  EXPECT_FALSE(M.Graphic.SimSymbolVisible);
  EXPECT_TRUE(M.P.AutoScaling);

  ASSERT_NE(M.Spectra.ExpSpectrum, nullptr);
  ASSERT_NE(M.Spectra.SimSpectrum, nullptr);
  EXPECT_EQ(M.Spectra.ExpSpectrum->Name, "Experimental");
  EXPECT_EQ(M.Spectra.SimSpectrum->Name, "Simulated");
  EXPECT_EQ(M.Spectra.ExpSpectrum->HighChannel(), 3);
  // The array starts with channel 0, which holds 0 here. A highest channel of 3 therefore means
  // four values, and the simulated spectrum with its three values ends at channel 2.
  EXPECT_EQ(M.Spectra.ExpSpectrum->GetVarArray(), (std::vector<double>{0, 10, 20, 30}));
  EXPECT_EQ(M.Spectra.SimSpectrum->GetVarArray(), (std::vector<double>{0, 5, 6}));
}

TEST_F(SimIO, Version25WithCrLfSpreadsTheBeamAndChoosesItsReactions) {
  ASSERT_TRUE(Read(Fixture("v250.zvk")));
  EXPECT_THAT(Messages(), ::testing::IsEmpty());
  const TSetup& S = M.Setup;
  EXPECT_EQ(S.Calibration.Getc(), 0.0005);
  EXPECT_EQ(S.SSDEnergyResolution.GetFWHM(), 16);
  // The factor 0.8493218 is 1/sqrt(2 ln 2); multiplied by half the FWHM it gives the standard
  // deviation of a Gaussian. A width of 8.5 becomes about 3.61, and this one value fills both
  // sides of the spread.
  EXPECT_DOUBLE_EQ(S.BeamSpread.slow, 8.5 * 0.5 * 0.849321800292);
  EXPECT_DOUBLE_EQ(S.BeamSpread.sup, 8.5 * 0.5 * 0.849321800292);
  EXPECT_TRUE(M.Calc.Isotopes);
  EXPECT_FALSE(M.Calc.HighEStopping);
  EXPECT_EQ(M.P.XMin, 50);
  EXPECT_EQ(M.P.XMax, 1500);
  EXPECT_EQ(M.P.YMin, 0);
  EXPECT_EQ(M.P.YMax, 800);

  ASSERT_EQ(M.Target.NumLayers, 1);
  const TLayer& layer = *M.Target.Layer[1];
  ASSERT_EQ(layer.NumElements, 2);
  EXPECT_EQ(layer.Element[1]->Name, "Si");
  EXPECT_EQ(layer.Element[2]->Name, "O ");
  // The isotopes are present because this file computes with them; the file of version one, with
  // the switch off, leaves one entry per element.
  ASSERT_EQ(layer.Element[1]->NumIsotopes, 3);
  EXPECT_EQ(layer.Element[1]->Isotope[2]->c, 0.046832);
  EXPECT_EQ(layer.LayerRoughness.RoughnessType, RoughnessNone);

  // The old name of the built-in Rutherford set, with another tag number.
  EXPECT_TRUE(ReactionsChoosen);
  const int si28 = Entry("RBS 28Si(4He,4He)28Si Rutherford cross section");
  ASSERT_GT(si28, 0);
  const TListOfCrSecs& L = M.ListOfCrSecs;
  for (int k = 1; k <= L.NumberOfCrSecs; ++k) {
    SCOPED_TRACE(L.CrSecData[k]->Reaction);
    // Just one set is chosen, yet UserSelected is expected for all of them: the file's choice
    // counts as the user's, also where it leaves a set out.
    EXPECT_EQ(L.Choose[k], k == si28);
    EXPECT_TRUE(L.UserSelected[k]);
  }
  // The energy range comes from the reaction's line in the file. The same set ends at 2500 here
  // and at 3000 after reading v684_full.zvk.
  EXPECT_EQ(L.CrSecData[si28]->EMin, 100);
  EXPECT_EQ(L.CrSecData[si28]->EMax, 2500);
  EXPECT_EQ(M.Spectra.ExpSpectrum->Name, "Experimental");
  EXPECT_EQ(M.Spectra.SimSpectrum->GetVarArray(), (std::vector<double>{0, 3}));
}

TEST_F(SimIO, LiveTimeAndPileupLinesOfVersions560And562) {
  struct TCase {
    const char* File;
    double PURTime;
    bool LiveTime, Pileup, PUR;
    TPileupModel PUModel;
    double BeamWidth;                     // line 20 only with geometrical straggling
    int StragglingModel;                  // line 17 from 5.61 on
    TScreeningModel ScreeningModel;
  } cases[] = {
      {"v560.zvk", 9e-7, false, false, false, TPileupModel::Accurate, 2, 2,
       TScreeningModel::Andersen},
      {"v562.zvk", 6e-7, true, false, true, TPileupModel::Fast, 0, 3, TScreeningModel::LEcuyer},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    // Preset again for each file, because the read before has changed them. The 5.60 file leaves
    // PURTime at the preset 9e-7, while the 5.62 file replaces it by 6e-7. The three switches
    // start as true, so each false below was written by the reader.
    M.Setup.PURTime = 9e-7;
    M.Setup.CalculateLiveTimeCorrection = M.Setup.CalculatePileup = M.Setup.PUROn = true;
    M.Setup.DetectorGeometry.BeamWidth = 9;
    M.Calc.PUModel = TPileupModel::Accurate;
    ASSERT_TRUE(Read(Fixture(c.File)));
    const TSetup& S = M.Setup;
    EXPECT_EQ(S.TReal, 300);
    EXPECT_EQ(S.TLive, 280);
    EXPECT_EQ(S.PulseRiseTime, 2e-6);
    EXPECT_EQ(S.PURTime, c.PURTime);
    EXPECT_EQ(S.CalculateLiveTimeCorrection, c.LiveTime);
    EXPECT_EQ(S.CalculatePileup, c.Pileup);
    EXPECT_EQ(S.PUROn, c.PUR);
    EXPECT_EQ(M.Calc.PUModel, c.PUModel);
    EXPECT_EQ(S.DetectorGeometry.BeamWidth, c.BeamWidth);
    EXPECT_EQ(S.DetectorGeometry.BeamHeight, c.BeamWidth);
    EXPECT_EQ(ModeNumber(M.Calc.ElectronicStragglingModel), c.StragglingModel);
    EXPECT_EQ(M.Calc.StragglingShape, TStragglingShape::AsymmetricGaussian);
    EXPECT_EQ(M.Calc.ScreeningModel, c.ScreeningModel);
    EXPECT_EQ(M.Calc.ElectronicStoppingModel, TElectronicStoppingModel::KKKNS);
    EXPECT_EQ(M.Calc.NumDVariation, 8);
    EXPECT_EQ(M.Calc.NumAlphaVariation, 12);
    EXPECT_EQ(M.Calc.SubstrateRoughnessDim, TSubstrateRoughnessDim::ThreeD);
    EXPECT_EQ(M.Target.RoughnessFWHM, 0.3);
    EXPECT_EQ(M.Target.SubstrateRoughness, TSubstrateRoughness::Gaussian);
    EXPECT_EQ(M.Spectra.ExpSpectrum->Name, "Measured");
    EXPECT_EQ(M.Spectra.ExpSpectrum->Get_Data(1), 12);
    EXPECT_EQ(M.Spectra.SimSpectrum->Get_Data(1), 11);
    EXPECT_EQ(M.Graphic.SimColor, 2);
    EXPECT_TRUE(M.P.AutoScaling);
  }
  // Only the 5.60 file has line 20; its heights follow the widths.
  Read(Fixture("v560.zvk"));
  // The loop ended with the 5.62 file, so the 5.60 file was read once more to bring its geometry
  // back into M.
  const TDetectorGeometry& G = M.Setup.DetectorGeometry;
  EXPECT_EQ(G.BeamShape, 0);
  EXPECT_EQ(G.ApertureWidth, 4);
  EXPECT_EQ(G.ApertureHeight, 4);
  EXPECT_EQ(G.ApertureShape, 1);
  EXPECT_EQ(G.Distance, 80);
  EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(SimIO, VersionsBetween3And6TakeTheLinesOfTheirRanges) {
  struct TCase {
    const char* File;
    double SpreadFWHM;
    bool AutoIn, AutoOut, Dual, Geometrical, Multiple;
    int StoppingModel;
    double BeamWidth;  // line 20: with geometrical straggling before 5.635, always after
    int RoughnessType;
    double Factor;  // stopping correction of helium, from 4.3 on
    const char *ExpName, *SimName;
    double FirstCounts;
    double Resolution;  // element resolution of silicon, from 3.8 on; 0 none
    double A;           // element calibration of silicon, from 4.4 on; 0 none
    int ExpColor;       // chart styles from 4.6 on
  } cases[] = {
      {"v350.zvk", 6, true, false, true, true, false, 3, 1.5, RoughnessNone, 1, "Run A", "Fit A",
       12, 0, 0, 1},
      {"v450.zvk", 6, false, true, false, false, true, 1, 0, RoughnessNone, 0.9, "Run B", "Fit B",
       12, 11, 2.1, 1},
      {"v580.zvk", 4, true, true, true, false, false, 1, 2, RoughnessGamma, 1, "Meas", "Sim", 5, 0,
       0, 5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    // Fresh objects for each file, unlike the test before: nothing from one version can pass for a
    // value of the next. Only the recorder of messages is shared, and it is checked once after the
    // loop.
    TIDFObjects m;
    bool reactions = false;
    ASSERT_TRUE(ReadZVKFile(Fixture(c.File), m.Setup, m.Calc, m.Projectile, m.Target, m.Foil,
                            m.ListOfCrSecs, m.P.XMin, m.P.XMax, m.P.YMin, m.P.YMax, m.Spectra,
                            reactions, m.Graphic.ExpColor, m.Graphic.ExpSymbol,
                            m.Graphic.ExpSymbolVisible, m.Graphic.SimColor, m.Graphic.SimSymbol,
                            m.Graphic.SimSymbolVisible, m.P.AutoScaling, m.P.LegendOutside));
    EXPECT_EQ(m.Calc.GetAutoStepWidth(IonMove_In), c.AutoIn);
    EXPECT_EQ(m.Calc.GetAutoStepWidth(IonMove_Out), c.AutoOut);
    // The FWHM of the table is turned into a standard deviation: 6 gives about 2.55 and 4 about
    // 1.70.
    EXPECT_DOUBLE_EQ(m.Setup.BeamSpread.slow, c.SpreadFWHM * 0.5 * 0.849321800292);
    EXPECT_EQ(m.Calc.DualScattering, c.Dual);
    EXPECT_EQ(m.Calc.GeometricalStraggling, c.Geometrical);
    EXPECT_EQ(m.Calc.MultipleScattering, c.Multiple);
    EXPECT_EQ(ModeNumber(m.Calc.ElectronicStoppingModel), c.StoppingModel);
    EXPECT_EQ(m.Setup.DetectorGeometry.BeamWidth, c.BeamWidth);
    EXPECT_EQ(m.Setup.DetectorGeometry.BeamHeight, c.BeamWidth);
    ASSERT_EQ(m.Target.NumLayers, 1);
    EXPECT_EQ(m.Target.Layer[1]->LayerRoughness.RoughnessType, c.RoughnessType);
    // The factor is looked up by the atomic number of the ion, 2 for helium. Without a stored
    // factor the answer is 1, which leaves the stopping unchanged.
    EXPECT_EQ(m.Target.Layer[1]->StopFactor.GetFactor(2), c.Factor);
    EXPECT_EQ(m.Spectra.ExpSpectrum->Name, c.ExpName);
    EXPECT_EQ(m.Spectra.SimSpectrum->Name, c.SimName);
    EXPECT_EQ(m.Spectra.ExpSpectrum->Get_Data(1), c.FirstCounts);
    const TDetectorResolution& R = m.Setup.SSDEnergyResolution;
    // The index is the atomic number, 14 for silicon. A 0 in the table means that the file gives
    // no resolution for it, so the flag must be false and the width is not compared.
    EXPECT_EQ(R.UseElementResolution[14], c.Resolution > 0);
    if (c.Resolution > 0) {
      EXPECT_EQ(R.ElementResolution[14].FWHM(), c.Resolution);
    }
    const TCalibration& K = m.Setup.Calibration;
    EXPECT_EQ(K.UseElementCalibration[14], c.A > 0);
    if (c.A > 0) {
      // a_1 is the reciprocal of the slope a and has to be derived while reading: 2.1 gives about
      // 0.476.
      EXPECT_DOUBLE_EQ(K.ElementCalibration[14].a_1, 1 / c.A);
    }
    EXPECT_EQ(m.Graphic.ExpColor, c.ExpColor);
  }
  EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(SimIO, DetectorLinesOfVersion580) {
  ASSERT_TRUE(Read(Fixture("v580.zvk")));
  const TSetup& S = M.Setup;
  EXPECT_EQ(S.PURTime, 6e-7);
  EXPECT_EQ(S.FastTime, 5e-7);
  EXPECT_FALSE(S.CalculateLiveTimeCorrection);
  EXPECT_TRUE(S.CalculatePileup);
  EXPECT_TRUE(S.PUROn);
  EXPECT_EQ(S.DetectorType, Detector_TOF);
  EXPECT_EQ(S.DetectorLayer.D, 300);
  EXPECT_EQ(S.TOFLength, 1.2);
  EXPECT_DOUBLE_EQ(S.TOFTimeResolution.FWHM(), 200e-12);
  EXPECT_EQ(S.ESDRatio, 0.02);
  EXPECT_EQ(S.DetectorGeometry.BeamShape, 1);
  EXPECT_EQ(S.DetectorGeometry.ApertureWidth, 3);
  EXPECT_EQ(S.DetectorGeometry.ApertureHeight, 3);
  EXPECT_EQ(S.DetectorGeometry.Distance, 50);
  EXPECT_EQ(M.Calc.ElectronicStragglingModel, TElectronicStragglingModel::Bohr);
  EXPECT_EQ(M.Calc.ScreeningModel, TScreeningModel::Universal);
  EXPECT_TRUE(M.Calc.IsotopeSpectrum);
  EXPECT_EQ(M.Calc.NumDVariation, 5);
  EXPECT_EQ(M.Calc.PUModel, TPileupModel::Accurate);
  EXPECT_EQ(M.Target.Layer[1]->s2, 25);
  EXPECT_EQ(M.Target.RoughnessFWHM, 1.5);
  EXPECT_EQ(M.Target.SubstrateRoughness, TSubstrateRoughness::Lorentz);
  EXPECT_EQ(M.Graphic.SimColor, 7);
  EXPECT_EQ(M.Graphic.SimSymbol, 3);
  EXPECT_FALSE(M.Graphic.ExpSymbolVisible);
  EXPECT_TRUE(M.Graphic.SimSymbolVisible);
  EXPECT_TRUE(M.P.AutoScaling);
  // The experimental and the simulated spectrum have pointers of their own. The vector holds only
  // further spectra, such as those of elements, and so stays empty although both main spectra were
  // read.
  EXPECT_TRUE(M.Spectra.Spectrum.empty());
}

TEST_F(SimIO, ReplacementListsAndCalculationLineOfVersions639To641) {
  // The two lists form a chain: the first leads from Carbon_1998.r33 to Carbon_2004.r33, the
  // second from there to C12aa_165.r33, the set that the folder really has. The cases below expect
  // this set to be chosen for the 6.39 file only.
  Write("Replace640.lst", "Carbon_1998.r33,Carbon_2004.r33,0\n");
  Write("Replace.lst", "Carbon_2004.r33,C12aa_165.r33,0\n");
  TReplaceCrSecFiles replace640, replace;
  replace640.ReadData("Replace640.lst");
  replace.ReadData("Replace.lst");
  // The globals point at local objects, which must outlive the reads below. TearDown clears the
  // pointers.
  ReplaceCrSecFiles640 = &replace640;
  ReplaceCrSecFiles = &replace;
  struct TCase {
    const char* File;
    bool Chosen;
    int NuclearStoppingModel;
    bool MultipleScattering;
  } cases[] = {
      {"v639.zvk", true, 1, false},
      {"v640.zvk", false, 1, false},
      {"v641.zvk", false, 0, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    // No valid number of a model, so the expected 1 and 0 cannot be left over from before the
    // read.
    M.Calc.NuclearStoppingModel = static_cast<TNuclearStoppingModel>(7);
    // Without the reset, the choice made for the 6.39 file would still stand when the 6.40 file is
    // checked.
    M.ListOfCrSecs.Reset();
    ASSERT_TRUE(Read(Fixture(c.File)));
    const int k = Entry("C12aa_165.r33");
    ASSERT_GT(k, 0);
    EXPECT_EQ(M.ListOfCrSecs.Choose[k], c.Chosen);
    // A chosen set takes the upper limit of its line in the file, 3500. One that is not chosen
    // keeps the limit of its data, 4000.
    EXPECT_EQ(M.ListOfCrSecs.CrSecData[k]->EMax, c.Chosen ? 3500 : 4000);
    EXPECT_EQ(ModeNumber(M.Calc.NuclearStoppingModel), c.NuclearStoppingModel);
    EXPECT_EQ(M.Calc.MultipleScattering, c.MultipleScattering);
    EXPECT_EQ(M.Calc.ElectronicStoppingModel, TElectronicStoppingModel::KKKNS);
    EXPECT_TRUE(ReactionsChoosen);
  }
  EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(SimIO, EveryOptionalLineOfVersion684) {
  ASSERT_TRUE(Read(Fixture("v684_full.zvk")));
  EXPECT_THAT(Messages(), ::testing::IsEmpty());
  const TSetup& S = M.Setup;
  EXPECT_EQ(S.E0, 1500);
  EXPECT_EQ(S.NdO, 2e11);
  EXPECT_EQ(S.Calibration.Geta(), 1.9);
  EXPECT_EQ(S.Calibration.Getb(), 35);
  EXPECT_EQ(S.Calibration.Getc(), 0.0002);
  EXPECT_EQ(S.SSDEnergyResolution.GetFWHM(), 13);
  // This version gives both sides of the spread separately, and the values are taken as they
  // stand, without the conversion from an FWHM that older files need.
  EXPECT_EQ(S.BeamSpread.slow, 2.5);
  EXPECT_EQ(S.BeamSpread.sup, 3.5);
  EXPECT_EQ(S.TReal, 600);
  EXPECT_EQ(S.TLive, 540);
  EXPECT_EQ(S.PulseRiseTime, 1e-6);
  EXPECT_EQ(S.PURTime, 5e-7);
  EXPECT_EQ(S.FastTime, 3e-7);
  EXPECT_TRUE(S.CalculateLiveTimeCorrection);
  EXPECT_TRUE(S.CalculatePileup);
  EXPECT_FALSE(S.PUROn);
  EXPECT_EQ(S.DetectorType, Detector_ESD);
  EXPECT_EQ(S.DetectorLayer.D, 1e20);
  EXPECT_EQ(S.TOFLength, 1.8);
  EXPECT_DOUBLE_EQ(S.TOFTimeResolution.FWHM(), 250e-12);
  EXPECT_EQ(S.ESDRatio, 0.012);
  EXPECT_EQ(S.ForcedGeometry, 2);
  const TDetectorGeometry& G = S.DetectorGeometry;
  EXPECT_EQ(G.BeamWidth, 1);
  EXPECT_EQ(G.BeamHeight, 1.5);
  EXPECT_EQ(G.BeamShape, 0);
  EXPECT_EQ(G.ApertureWidth, 3);
  EXPECT_EQ(G.ApertureHeight, 2.5);
  EXPECT_EQ(G.ApertureShape, 1);
  EXPECT_EQ(G.Distance, 60);
  // Element resolutions and calibrations; a calibration with a = 0 keeps
  // the a_1 it had (the default's).
  EXPECT_TRUE(S.SSDEnergyResolution.UseElementResolution[8]);
  EXPECT_EQ(S.SSDEnergyResolution.ElementResolution[8].FWHM(), 20.5);
  EXPECT_FALSE(S.SSDEnergyResolution.UseElementResolution[14]);
  EXPECT_TRUE(S.Calibration.UseElementCalibration[8]);
  EXPECT_EQ(S.Calibration.ElementCalibration[8].a, 2);
  EXPECT_EQ(S.Calibration.ElementCalibration[8].b, 41);
  EXPECT_EQ(S.Calibration.ElementCalibration[8].c, 0.001);
  // The reciprocal of the slope 2 read for oxygen.
  EXPECT_EQ(S.Calibration.ElementCalibration[8].a_1, 0.5);
  EXPECT_TRUE(S.Calibration.UseElementCalibration[14]);
  EXPECT_EQ(S.Calibration.ElementCalibration[14].a, 0);
  // The reciprocal of 1.9, the slope of the common calibration checked above. With a = 0 there is
  // no reciprocal to form, so this entry keeps a usable one.
  EXPECT_DOUBLE_EQ(S.Calibration.ElementCalibration[14].a_1, 1 / 1.9);

  const TCalc& C = M.Calc;
  EXPECT_TRUE(C.GetAutoStepWidth(IonMove_In));
  EXPECT_FALSE(C.GetAutoStepWidth(IonMove_Out));
  EXPECT_EQ(C.GetStepWidth(IonMove_In), 8);
  EXPECT_EQ(C.GetStepWidth(IonMove_Out), 16);
  EXPECT_EQ(C.EMin, 50);
  EXPECT_TRUE(C.Straggling);
  EXPECT_TRUE(C.Isotopes);
  EXPECT_TRUE(C.HighEStopping);
  EXPECT_FALSE(C.DualScattering);
  EXPECT_TRUE(C.GeometricalStraggling);
  EXPECT_EQ(C.ElectronicStoppingModel, TElectronicStoppingModel::KKKNS);
  EXPECT_EQ(C.NuclearStoppingModel, TNuclearStoppingModel::None);
  EXPECT_TRUE(C.MultipleScattering);
  EXPECT_EQ(C.ElectronicStragglingModel, TElectronicStragglingModel::Yang);
  EXPECT_EQ(C.StragglingShape, TStragglingShape::Gaussian);
  EXPECT_EQ(C.ScreeningModel, TScreeningModel::LEcuyer);
  EXPECT_TRUE(C.ElementSpectrum);
  EXPECT_FALSE(C.IsotopeSpectrum);
  EXPECT_TRUE(C.LogFile);
  EXPECT_EQ(C.NumDVariation, 12);
  EXPECT_EQ(C.NumAlphaVariation, 24);
  EXPECT_EQ(C.SubstrateRoughnessDim, TSubstrateRoughnessDim::ThreeD);
  EXPECT_EQ(C.PUModel, TPileupModel::Fast);
  EXPECT_EQ(C.DualScatteringRoughness, TDualScatteringRoughness::Accurate);

  ASSERT_EQ(M.Target.NumLayers, 2);
  const TLayer& oxide = *M.Target.Layer[1];
  EXPECT_EQ(oxide.D, 800);
  EXPECT_EQ(oxide.s2, 90);
  EXPECT_EQ(oxide.LayerRoughness.RoughnessType, RoughnessGamma);
  EXPECT_EQ(oxide.StopFactor.GetFactor(2), 0.95);
  EXPECT_EQ(oxide.StopFactor.GetFactor(1), 1.02);
  // Lithium has no factor in this layer, which holds them for hydrogen and helium only, so the
  // neutral 1 is returned.
  EXPECT_EQ(oxide.StopFactor.GetFactor(3), 1);
  ASSERT_EQ(oxide.NumElements, 2);
  EXPECT_EQ(oxide.Element[2]->Name, "O ");
  // The file writes fractions with a limited number of decimals, so the value is near 2/3 but need
  // not be the nearest double. The tolerance of 1e-12 allows for that.
  EXPECT_NEAR(oxide.Element[2]->c, 2.0 / 3, 1e-12);
  ASSERT_EQ(oxide.Element[2]->NumIsotopes, 3);
  EXPECT_EQ(oxide.Element[2]->Isotope[3]->c, 0.00205);
  const TLayer& carbon = *M.Target.Layer[2];
  EXPECT_EQ(carbon.StopFactor.NumFactors(), 0);
  EXPECT_EQ(carbon.LayerRoughness.RoughnessType, RoughnessNone);
  // Layers lie one on the other: the second starts where the first ends, at 800, and its thickness
  // of 100000 puts its far side at 100800.
  EXPECT_EQ(carbon.x0, 800);
  EXPECT_EQ(carbon.x1, 100800);
  EXPECT_EQ(M.Target.RoughnessFWHM, 0.05);
  EXPECT_EQ(M.Target.SubstrateRoughness, TSubstrateRoughness::Lorentz);
  ASSERT_EQ(M.Foil.NumLayers, 1);
  EXPECT_EQ(M.Foil.Layer[1]->D, 2000);

  EXPECT_EQ(M.P.XMin, 100);
  EXPECT_EQ(M.P.XMax, 1600);
  EXPECT_EQ(M.P.YMin, 1);
  EXPECT_EQ(M.P.YMax, 50000);
  EXPECT_EQ(M.Graphic.ExpColor, 14);
  EXPECT_EQ(M.Graphic.SimColor, 3);
  EXPECT_EQ(M.Graphic.ExpSymbol, 4);
  EXPECT_EQ(M.Graphic.SimSymbol, 6);
  EXPECT_TRUE(M.Graphic.ExpSymbolVisible);
  EXPECT_TRUE(M.Graphic.SimSymbolVisible);
  EXPECT_FALSE(M.P.AutoScaling);
  EXPECT_TRUE(M.P.LegendOutside);

  EXPECT_EQ(M.Spectra.ExpSpectrum->Name, "Run 42");
  // Five channels after channel 0. The value 30.5 shows that counts are read as real numbers and
  // not cut to integers.
  EXPECT_EQ(M.Spectra.ExpSpectrum->GetVarArray(), (std::vector<double>{0, 10, 20, 30.5, 40, 50}));
  EXPECT_EQ(M.Spectra.SimSpectrum->Name, "Simulated");
  EXPECT_EQ(M.Spectra.SimSpectrum->HighChannel(), 4);
  ASSERT_EQ(M.Spectra.Spectrum.size(), 1u);
  // Here the name carries no padding, unlike the symbols of the layer's elements, where oxygen is
  // "O ".
  EXPECT_EQ(M.Spectra.Spectrum[0]->Name, "O");
  EXPECT_EQ(M.Spectra.Spectrum[0]->GetVarArray(), (std::vector<double>{0, 7, 8}));
}

TEST_F(SimIO, ReactionsAreChosenByTagNumberOrAsBuiltInRutherfordSets) {
  ASSERT_TRUE(Read(Fixture("v684_full.zvk")));
  const TListOfCrSecs& L = M.ListOfCrSecs;
  const int carbon = Entry("C12aa_165.r33");
  const int si28 = Entry("RBS 28Si(4He,4He)28Si Rutherford cross section");
  ASSERT_GT(carbon, 0);
  ASSERT_GT(si28, 0);
  for (int k = 1; k <= L.NumberOfCrSecs; ++k) {
    SCOPED_TRACE(L.CrSecData[k]->Reaction);
    // Two sets are chosen in different ways: the carbon set by file name and tag number, the
    // silicon set as a built-in Rutherford set by its reaction.
    EXPECT_EQ(L.Choose[k], k == carbon || k == si28);
    EXPECT_TRUE(L.UserSelected[k]);
  }
  // The range of the file, 2500 to 3800, replaces the wider 2000 to 4000 of the data set.
  EXPECT_EQ(L.CrSecData[carbon]->EMin, 2500);
  EXPECT_EQ(L.CrSecData[carbon]->EMax, 3800);
  EXPECT_EQ(L.CrSecData[si28]->EMin, 100);
  EXPECT_EQ(L.CrSecData[si28]->EMax, 3000);

  // The data set of the list has tag number 0; a file naming tag 1 means
  // another set, and a file the list lacks chooses nothing.
  for (const char* line : {"C12aa_165.r33 1", "C12aa_2010.r33 0"}) {
    SCOPED_TRACE(line);
    // M still holds the choice of the read above, and without the reset the carbon set could
    // appear chosen for that reason alone.
    M.ListOfCrSecs.Reset();
    ASSERT_TRUE(ReadFromMemory(WithLine("v684_full.zvk", 58, line)));
    const int k = Entry("C12aa_165.r33");
    EXPECT_FALSE(M.ListOfCrSecs.Choose[k]);
    EXPECT_EQ(M.ListOfCrSecs.CrSecData[k]->EMin, 2000);  // the data set's range
    EXPECT_TRUE(ReactionsChoosen);
  }
  EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(SimIO, LongSpectrumKeepsItsChannelsAndLeavesTheNextSpectrumIntact) {
  std::vector<std::string> lines = SplitLines(ReadText(Fixture("v684_full.zvk")));
  const auto run = std::find(lines.begin(), lines.end(), "Run 42");
  ASSERT_NE(run, lines.end());
  // The new block has the form of the old one: the count on the first line, then one line for each
  // channel with its number and its counts.
  std::vector<std::string> channels{"10000"};
  for (int i = 1; i <= 10000; ++i) channels.push_back(std::to_string(i) + " " + std::to_string(i));
  // Removes six lines after the name, the count and the five channels of the fixture. The number
  // has to follow the fixture if its experimental spectrum changes length.
  lines.erase(run + 1, run + 7);
  lines.insert(std::find(lines.begin(), lines.end(), "Run 42") + 1, channels.begin(),
               channels.end());
  ASSERT_TRUE(ReadFromMemory(JoinLines(lines)));
  const TSpectrum& exp = *M.Spectra.ExpSpectrum;
  EXPECT_EQ(exp.HighChannel(), MaxSpectrumChannel);
  EXPECT_EQ(exp.Get_Data(1), 1);
  // Each channel holds its own number as counts, so a shift by even one channel would show here.
  EXPECT_EQ(exp.Get_Data(MaxSpectrumChannel), MaxSpectrumChannel);
  // The channels beyond the limit must still be read from the file. If they were left there, the
  // next channel line would be taken for the name of this spectrum.
  EXPECT_EQ(M.Spectra.SimSpectrum->Name, "Simulated");
  EXPECT_EQ(M.Spectra.SimSpectrum->GetVarArray(), (std::vector<double>{0, 1, 2, 3, 4}));
  ASSERT_EQ(M.Spectra.Spectrum.size(), 1u);
  EXPECT_EQ(M.Spectra.Spectrum[0]->Name, "O");
  EXPECT_EQ(M.Graphic.ExpColor, 14);
}

// Each case spoils one line of a file that is otherwise read without a message, so the refusal is
// due to that line. Many values lie just past a limit to catch a comparison that is off by one:
// 10001 layers, 41 elements, 11 isotopes, atomic number 101, tag number 256. Numbers of models are
// tried on both sides of their range, as with -1 and 2 for pile-up.
TEST_F(SimIO, DamagedFilesAndCountsBeyondTheModelAreCorrupt) {
  struct TCase {
    const char* What;
    int Line;
    const char* Text;
  } cases[] = {
      {"letters in a number", 4, "2000 abc"},
      {"missing value", 3, "0.1 0.3"},
      {"empty line for numbers", 15, ""},
      {"non-integer switch", 8, "1.0 1 0"},
      {"pile-up model 2", 22, "2"},
      {"pile-up model -1", 22, "-1"},
      {"screening model 5", 17, "3 0 5"},
      {"screening model -1", 17, "3 0 -1"},
      {"substrate roughness dimension 3", 21, "12 24 3"},
      {"dual-scattering roughness 2", 23, "2"},
      {"electronic stopping model 8", 16, "1 1 1 0 1 8 0 1"},
      {"electronic stopping model -1", 16, "1 1 1 0 1 -1 0 1"},
      {"nuclear stopping model 2", 16, "1 1 1 0 1 2 2 1"},
      {"straggling model 4", 17, "4 0 2"},
      {"straggling shape 2", 17, "3 2 2"},
      {"version is no number", 1, "Version six"},
      {"more than 10000 layers", 27, "10001"},
      {"negative number of layers", 27, "-1"},
      {"more than 40 elements", 28, "41 800 90 1"},
      {"more than 10 isotopes", 29, "Si  14 28.0855 0.33333333333333 11"},
      {"stopping factor of Z 101", 38, "101 0.95"},
      {"tag number beyond a byte", 55, "CRSDA.DAT 256"},
      {"reaction count without colon", 53, "Reactions 2"},
      {"negative channel count", 63, "-5"},
      {"element resolution of Z 101", 81, "101 20.5"},
      {"element calibration of Z -1", 84, "-1 2 41 0.001"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Boxes.Clear();
    const std::string file = WriteFile("damaged.zvk", WithLine("v684_full.zvk", c.Line, c.Text));
    // The undamaged file sets this to true. That it is still false after the read shows that the
    // refused file did not pass its value on to the caller.
    M.P.LegendOutside = false;
    EXPECT_FALSE(Read(file));
    EXPECT_THAT(Messages(), ::testing::ElementsAre(ReadError(file, kCorruptText)));
    EXPECT_FALSE(M.P.LegendOutside);
  }
  // A file that ends early, and an empty one.
  const std::string text = ReadText(Fixture("v684_full.zvk"));
  // The first part breaks off at half the bytes, wherever that falls in a line. The empty text is
  // refused too, although a file that only lacks the version line is accepted as version one.
  for (const std::string& part : {text.substr(0, text.size() / 2), std::string()}) {
    Boxes.Clear();
    const std::string file = WriteFile("short.zvk", part);
    EXPECT_FALSE(Read(file));
    EXPECT_THAT(Messages(), ::testing::ElementsAre(ReadError(file, kCorruptText)));
  }
}

// Stopping models that have a number but no calculation are read (the
// validation refuses them before a run).
TEST_F(SimIO, StoppingModelsWithoutACalculationAreRead) {
  const struct {
    const char* Line;
    TElectronicStoppingModel Model;
  } cases[] = {{"1 1 1 0 1 5 0 1", TElectronicStoppingModel::ICRU},
               {"1 1 1 0 1 6 0 1", TElectronicStoppingModel::MSTAR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    ASSERT_TRUE(ReadFromMemory(WithLine("v684_full.zvk", 16, c.Line)));
    EXPECT_EQ(M.Calc.ElectronicStoppingModel, c.Model);
  }
  EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(SimIO, NewerFilesAreRefusedAndTheProgramsOwnVersionIsRead) {
  // The version that counts as long as no main program is declared. The refused and accepted
  // numbers below are chosen around it.
  EXPECT_EQ(ZVKProgramVersion(), 6.84);
  // 6.85 is the nearest refused version, a full hundredth above 6.84. Further down, 6.849 is only
  // 0.009 above and is read.
  for (const char* version : {"6.86", "6.85"}) {
    SCOPED_TRACE(version);
    Boxes.Clear();
    const std::string file = WriteFile(
        "newer.zvk", WithLine("v684_full.zvk", 1, std::string("Version ") + version + " "));
    EXPECT_FALSE(Read(file));
    // Two boxes appear in this order: the first names the version that is needed, the second is
    // the general message that also follows a damaged file.
    EXPECT_THAT(Messages(), ::testing::ElementsAre(
                                ReadError(file, std::string("This file requires ZORVIK version ") +
                                                    version + " or higher."),
                                ReadError(file, kCorruptText)));
  }
  // Less than a hundredth newer is read.
  Boxes.Clear();
  EXPECT_TRUE(ReadFromMemory(WithLine("v684_full.zvk", 1, "Version 6.849")));

  // The main program compares with its own version.
  zorvik::platform::DeclareMainProgram(true);
  const double own = ZVKProgramVersion();
  EXPECT_GT(own, 6.84);
  char text[64];
  // Two decimals, as in the version lines of the files. The same format is used below for a
  // version one hundredth higher, which must be refused.
  std::snprintf(text, sizeof text, "Version %.2f", own);
  EXPECT_TRUE(ReadFromMemory(WithLine("v684_full.zvk", 1, text)));
  EXPECT_TRUE(ReadFromMemory(WithLine("v684_full.zvk", 1, "Version 6.86")));
  EXPECT_THAT(Messages(), ::testing::IsEmpty());
  std::snprintf(text, sizeof text, "Version %.2f", own + 0.01);
  EXPECT_FALSE(ReadFromMemory(WithLine("v684_full.zvk", 1, text)));
  // The count is enough here: the recorder was empty until this read, and the two boxes are the
  // pair checked in the loop above.
  EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(SimIO, UnopenableFile) {
  const std::string file = Folder.Dir() + "missing.zvk";
  EXPECT_FALSE(Read(file));
  // Just one message: a file that cannot be opened is not reported as corrupt in addition.
  EXPECT_THAT(Messages(), ::testing::ElementsAre(ReadError(file, "The file could not be opened.")));
}

TEST_F(SimIO, TheTemporaryFileOfATextIsRemovedOnEveryPath) {
  zorvik::test::TTestFolder temp("tmp");
  // Sends temporary files into a folder of the test's own, where nothing else writes, so that a
  // file left behind can be found by looking whether the folder is empty.
  zorvik::test::TScopedEnv env("TMPDIR", temp.Str());
  const std::string text = ReadText(Fixture("v684_full.zvk"));
  EXPECT_TRUE(ReadFromMemory(text));
  // The first 100 characters are no complete file, so this read fails after the temporary file was
  // written. It has to be removed on this way as well.
  EXPECT_FALSE(ReadFromMemory(text.substr(0, 100)));
  EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
  // No folder for temporary files: false without a message.
  Boxes.Clear();
  // Covers the first setting of TMPDIR with a folder that does not exist. The two objects are
  // destroyed in reverse order, which undoes the settings one after the other.
  zorvik::test::TScopedEnv gone("TMPDIR", temp.Str() + "/none");
  EXPECT_FALSE(ReadFromMemory(text));
  // The failure comes before the reader has a file to report on, so the return value is the only
  // sign of it.
  EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(SimIO, PartsOfAFile) {
  const std::string file = Fixture("v684_full.zvk");
  TSetup setup;
  TElement projectile;
  // The readers of parts take a whole data file and hand over only their own objects, here the
  // setup and the projectile.
  ASSERT_TRUE(ReadSetupFile(file, setup, projectile));
  EXPECT_EQ(setup.E0, 1500);
  EXPECT_EQ(setup.Calibration.ElementCalibration[8].b, 41);
  EXPECT_EQ(projectile.Z, 2);
  EXPECT_NEAR(projectile.M, MHe4, 1e-9);

  TCalc calc;
  ASSERT_TRUE(ReadCalcFile(file, calc));
  EXPECT_EQ(calc.ElectronicStragglingModel, TElectronicStragglingModel::Yang);
  EXPECT_EQ(calc.GetStepWidth(IonMove_Out), 16);

  // The file computes with isotopes; without them every element carries its
  // mean mass. A foil stays a foil.
  TTarget foil(ttFoil);
  ASSERT_TRUE(ReadTargetFile(file, foil, false));
  EXPECT_EQ(foil.TargetType(), ttFoil);
  ASSERT_EQ(foil.NumLayers, 2);
  EXPECT_EQ(foil.Layer[1]->Element[1]->NumIsotopes, 1);
  EXPECT_EQ(foil.RoughnessFWHM, 0.05);
  TTarget target;
  ASSERT_TRUE(ReadTargetFile(file, target, true));
  // The same layer as above, now with isotopes: silicon has its three instead of the single mean
  // entry.
  EXPECT_EQ(target.Layer[1]->Element[1]->NumIsotopes, 3);

  // A failed read leaves the caller's objects as they were.
  const std::string damaged = WriteFile("damaged.zvk", WithLine("v684_full.zvk", 29, "Si  x"));
  EXPECT_FALSE(ReadTargetFile(damaged, target, true));
  EXPECT_EQ(target.NumLayers, 2);
  // The damage is in the target block, yet the setup is refused as well: a part is handed over
  // only when the whole file could be read. The same holds for the calculation settings below.
  EXPECT_FALSE(ReadSetupFile(damaged, setup, projectile));
  EXPECT_EQ(setup.E0, 1500);
  EXPECT_FALSE(ReadCalcFile(damaged, calc));
  EXPECT_EQ(calc.EMin, 50);
  // One message for each of the three refused reads.
  EXPECT_EQ(Messages().size(), 3u);
}

TEST_F(SimIO, LayerFilesOldAndNew) {
  TLayer layer;
  ASSERT_TRUE(ReadLayerFile(Fixture("old_layer.lay"), layer, false));
  EXPECT_EQ(layer.D, 250);
  ASSERT_EQ(layer.NumElements, 2);
  const TElement& si = *layer.Element[1];
  EXPECT_EQ(si.Name, "Si");
  EXPECT_EQ(si.c, 0.4);
  EXPECT_EQ(si.Rho, 2.33);
  ASSERT_EQ(si.NumIsotopes, 1);
  EXPECT_EQ(si.Isotope[1]->M(), 27.9769265);
  EXPECT_EQ(si.Isotope[1]->c, 1);
  const TElement& o = *layer.Element[2];
  // Two isotopes although the last argument was false: the older layer file lists its isotopes,
  // and they are kept. The data file read below with the same argument gives one per element.
  ASSERT_EQ(o.NumIsotopes, 2);
  EXPECT_EQ(o.Isotope[2]->Z(), 8);
  EXPECT_EQ(o.Isotope[2]->M(), 17.9991604);
  EXPECT_EQ(o.Isotope[2]->c, 0.1);

  // A first line without "Layer": a data file and its first target layer.
  ASSERT_TRUE(ReadLayerFile(Fixture("v684_full.zvk"), layer, false));
  EXPECT_EQ(layer.D, 800);
  ASSERT_EQ(layer.NumElements, 2);
  EXPECT_EQ(layer.Element[1]->NumIsotopes, 1);
  EXPECT_EQ(layer.StopFactor.GetFactor(2), 0.95);
  EXPECT_THAT(Messages(), ::testing::IsEmpty());

  // A valid first line and thickness, then 41 elements, one more than a layer may have.
  const std::string bad = WriteFile("bad.lay", "Layer\n250\n41\n");
  const std::string message = "The file does not contain a valid layer description or is corrupt.";
  // A refused file leaves the layer as it was.
  EXPECT_FALSE(ReadLayerFile(bad, layer, true));
  EXPECT_EQ(layer.D, 800);
  EXPECT_EQ(layer.NumElements, 2);
  // Called directly, the reader of older files refuses a data file. ReadLayerFile read the same
  // file above, because it looks at the first line and passes data files on to the other reader.
  EXPECT_FALSE(ReadLayerFileOld(Fixture("v684_full.zvk"), layer));
  EXPECT_THAT(Messages(), ::testing::ElementsAre(ReadError(bad, message),
                                                 ReadError(Fixture("v684_full.zvk"), message)));
  // An unopenable file is taken for a data file, whose reader reports it.
  Boxes.Clear();
  const std::string missing = Folder.Dir() + "missing.lay";
  // Hence the expected text is that of the data file reader and not the one about an invalid layer
  // description.
  EXPECT_FALSE(ReadLayerFile(missing, layer, true));
  EXPECT_THAT(Messages(),
              ::testing::ElementsAre(ReadError(missing, "The file could not be opened.")));
}

// The shipped example, with the installed data: a legacy file written by
// hand from its measurement.
class SimIOExample : public ::testing::Test {
 protected:
  void SetUp() override {
    ZorvikStartup();
    MessageDlgX->ShowMessage = false;
    // Takes out a message that the startup may have left, so that the later check for an empty
    // text speaks for the two files only.
    MessageDlgX->GetLastMessage();
  }
  void TearDown() override { ZorvikShutdown(); }

  // The total spectrum of one run of the model.
  static TSpectrum Simulated(const TIDFObjects& Model) {
    ::Setup->SetEqual(&Model.Setup);
    // The line above needs its leading colons: testing::Test has a private member named Setup,
    // which would be found before the global object.
    Calc->SetEqual(Model.Calc);
    Projectile->SetEqual(&Model.Projectile, false);
    Target->SetEqual(&Model.Target);
    Foil->SetEqual(&Model.Foil);
    Window->SetEqual(&Model.Window);
    ListOfCrSecs->SetEqual(Model.ListOfCrSecs);
    // The order matters: the run is set up from the globals filled above, then calculated, and its
    // result is copied before DoneSpectrum closes it.
    Simulate->CreateSpectrum(0, TElementZList{});
    Simulate->StartCalculateSpectrum();
    // A copy, because the next run works on the same global. The test keeps the results of two
    // runs side by side.
    TSpectrum total(Spectrum);
    Simulate->DoneSpectrum();
    return total;
  }
};

TEST_F(SimIOExample, LegacyFileOfTheExampleGivesItsModelAndItsSpectrum) {
  TIDFObjects idf;
  // The model from this file is the reference; the legacy file is compared with it field by field
  // and then by a simulation of each.
  ASSERT_TRUE(
      ReadIDFFromFile(std::string(ZORVIK_FIXTURES_DIR) + "/../../examples/AuOnSi.xzvk", idf.P));
  TIDFObjects zvk;
  bool reactions = false;
  ASSERT_TRUE(ReadZVKFile(Fixture("AuOnSi_684.zvk"), zvk.Setup, zvk.Calc, zvk.Projectile,
                          zvk.Target, zvk.Foil, zvk.ListOfCrSecs, zvk.P.XMin, zvk.P.XMax,
                          zvk.P.YMin, zvk.P.YMax, zvk.Spectra, reactions, zvk.Graphic.ExpColor,
                          zvk.Graphic.ExpSymbol, zvk.Graphic.ExpSymbolVisible, zvk.Graphic.SimColor,
                          zvk.Graphic.SimSymbol, zvk.Graphic.SimSymbolVisible, zvk.P.AutoScaling,
                          zvk.P.LegendOutside));
  // Boxes are switched off in this fixture, so the message object is the place where a complaint
  // of either reader would show.
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
  EXPECT_TRUE(reactions);

  // What the legacy layout fixes or cannot carry: the multiple-scattering
  // model and the cross-section straggling accuracy, an infinitely thick
  // detector, the acquisition times.
  idf.Calc.MSModel = zvk.Calc.MSModel;
  // Differences that come from the format are evened out before the comparison, some on one side
  // and some on the other. The direction does not matter as long as both models agree before they
  // are simulated.
  idf.Calc.AccuracyCrSecStragg = zvk.Calc.AccuracyCrSecStragg;
  zvk.Setup.DetectorLayer.D = idf.Setup.DetectorLayer.D;
  zvk.Spectra.ExpSpectrum->StartAcquisition = idf.Spectra.ExpSpectrum->StartAcquisition;
  zvk.Spectra.ExpSpectrum->EndAcquisition = idf.Spectra.ExpSpectrum->EndAcquisition;
  // Checked before the next line overwrites it, as the comparison of the targets could no longer
  // show that the legacy file gives no description.
  EXPECT_EQ(zvk.Target.Description, "");
  zvk.Target.Description = idf.Target.Description;
  // An element's mean mass is the table's, not that of its isotopes; the
  // simulation takes it from the isotopes.
  for (int lay = 1; lay <= zvk.Target.NumLayers; ++lay) {
    TElement& e = *zvk.Target.Layer[lay]->Element[1];
    // The mass that the reader sets is checked first and only then replaced by the mean over the
    // isotopes. Only the first element of each layer is adapted; a layer with a second element
    // would need the same for it.
    EXPECT_DOUBLE_EQ(e.M, ListOfElements->ElementM(e.Z));
    e.M = e.MeanM();
  }
  {
    // The braces end the label with this comparison, so that a later failure is not reported under
    // "setup".
    SCOPED_TRACE("setup");
    zorvik::test::ExpectSameSetup(zvk.Setup, idf.Setup);
  }
  zorvik::test::ExpectSameFileSettings(zvk.Calc, idf.Calc);
  EXPECT_EQ(zvk.Projectile.Name, idf.Projectile.Name);
  EXPECT_EQ(zvk.Projectile.Z, idf.Projectile.Z);
  EXPECT_DOUBLE_EQ(zvk.Projectile.M, idf.Projectile.M);
  {
    SCOPED_TRACE("target");
    zorvik::test::ExpectSameStack(zvk.Target, idf.Target);
  }
  EXPECT_EQ(zvk.Foil.NumLayers, idf.Foil.NumLayers);
  // Compares the sets themselves before the loop below compares their ranges by index, which makes
  // sense only if index k means the same set in both lists.
  zorvik::test::ExpectSameCrossSections(zvk.ListOfCrSecs, idf.ListOfCrSecs);
  for (int k = 1; k <= idf.ListOfCrSecs.NumberOfCrSecs; ++k) {
    EXPECT_EQ(zvk.ListOfCrSecs.CrSecData[k]->EMin, idf.ListOfCrSecs.CrSecData[k]->EMin);
    EXPECT_EQ(zvk.ListOfCrSecs.CrSecData[k]->EMax, idf.ListOfCrSecs.CrSecData[k]->EMax);
  }
  EXPECT_EQ(zvk.P.XMin, idf.P.XMin);
  EXPECT_EQ(zvk.P.XMax, idf.P.XMax);
  EXPECT_EQ(zvk.P.YMin, idf.P.YMin);
  EXPECT_EQ(zvk.P.YMax, idf.P.YMax);
  EXPECT_EQ(zvk.P.AutoScaling, idf.P.AutoScaling);
  EXPECT_EQ(zvk.P.LegendOutside, idf.P.LegendOutside);
  EXPECT_EQ(zvk.Graphic.ExpColor, idf.Graphic.ExpColor);
  EXPECT_EQ(zvk.Graphic.ExpSymbol, idf.Graphic.ExpSymbol);
  EXPECT_EQ(zvk.Graphic.ExpSymbolVisible, idf.Graphic.ExpSymbolVisible);
  EXPECT_EQ(zvk.Graphic.SimColor, idf.Graphic.SimColor);
  EXPECT_EQ(zvk.Graphic.SimSymbol, idf.Graphic.SimSymbol);
  EXPECT_EQ(zvk.Graphic.SimSymbolVisible, idf.Graphic.SimSymbolVisible);
  zorvik::test::ExpectSameSpectrum(*zvk.Spectra.ExpSpectrum, *idf.Spectra.ExpSpectrum);

  // Both runs come after the evening out above. The first result is a copy, so the second run,
  // which fills the same globals anew, does not change it.
  const TSpectrum fromIDF = Simulated(idf);
  const TSpectrum fromZVK = Simulated(zvk);
  // Two empty spectra would also be equal; a positive sum shows that there is something to
  // compare.
  ASSERT_GT(fromIDF.Sum(), 0);
  zorvik::test::ExpectSameSpectrum(fromZVK, fromIDF);
}

}  // namespace
