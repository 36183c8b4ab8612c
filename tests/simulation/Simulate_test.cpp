/*
 * Drives a simulation run end to end through the program's global objects (setup, target,
 * calculation settings, reaction and stopping lists) and checks the spectra, message boxes and
 * exceptions it leaves. A typical case selects table stopping, builds a sample, writes small
 * stopping tables, then calls CreateSpectrum, StartCalculateSpectrum and DoneSpectrum in that
 * order. The spectra are globals that exist between the first and last of these calls, so results
 * are read before DoneSpectrum. Because the cases of a loop share those globals, what one case
 * changes is put back or set again before the next. Further groups cover the start-up defaults,
 * the guard around run settings, the roughness dispatch and the limits of the stopping list.
 */
#include "simulation/Simulate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

#include "core/Path.h"
#include "physics/nuclear/CrossSec.h"
#include "simulation/CalcLog.h"
#include "simulation/PIGEList.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Spectrum.h"
#include "tests/simulation/SimulationTestSupport.h"

namespace {

using zorvik::test::kDeg;
using zorvik::test::kMHe;

// Adds two helpers to the common simulation fixture: a sample that can be rebuilt at will, and a
// way to compare the failure of a call as plain text.
class SimulateTest : public zorvik::test::SimulationTest {
 protected:
  // A silicon sample and the Rutherford backscattering of the projectile on it.
  void SiliconSample() {
    // Emptying the stack first lets a test call this again to get back to one silicon layer. The
    // layer has to be in place before the reaction is added, since the reaction is set up from the
    // target's own contents.
    Target->DeleteAllLayers();
    AddLayer(*Target, 1000, {{14, 1}});
    Target->AddRBSRutherford(2, kMHe, TCrSecKind::RBS, *ListOfCrSecs);
  }

  // The message of the failure that a call raises; empty when none.
  template <class F>
  static std::string FailureOf(F f) {
    // Success and an exception with an empty message give the same result, so tests of a failure
    // also check for text. Anything not derived from std::exception passes through and fails the
    // test by itself.
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
};

// ---------------------------------------------------------------------------
// Program defaults

TEST_F(SimulateTest, StartUpInstallsTheBuiltInDefaultsWithoutAFile) {
  // These values come from the fixture's start-up with no default-file functions registered, so
  // they can stem only from the code. Energies and masses are compared exactly, while beta and
  // theta get a tolerance of 1e-15 because they are converted from degrees to radians.
  EXPECT_EQ(Projectile->Name, "He");
  EXPECT_EQ(Projectile->Z, 2);
  EXPECT_EQ(Projectile->M, 4.002603);
  EXPECT_EQ(::Setup->E0, 2000);
  EXPECT_EQ(::Setup->Alpha(), 0);
  EXPECT_NEAR(::Setup->Beta(), 15 * kDeg, 1e-15);
  EXPECT_NEAR(::Setup->Theta(), 165 * kDeg, 1e-15);
  EXPECT_EQ(::Setup->Calibration.Geta(), 1);
  EXPECT_EQ(::Setup->Calibration.Getb(), 0);
  EXPECT_EQ(::Setup->Calibration.Getc(), 0);
  EXPECT_EQ(::Setup->SSDEnergyResolution.GetFWHM(), 15);
  EXPECT_EQ(::Setup->BeamSpread.slow + ::Setup->BeamSpread.sup, 0);
  EXPECT_EQ(::Setup->NdO, 1e12);
  // A fresh TCalc supplies the expected value, so the check follows the class when its defaults
  // change instead of repeating the number here.
  EXPECT_EQ(Calc->EMin, TCalc().EMin);
  EXPECT_EQ(Calc->ElectronicStoppingModel, TCalc().ElectronicStoppingModel);
  ASSERT_EQ(Target->NumberOfLayers(), 1);
  EXPECT_EQ(Target->Layer[1]->NumElements, 0);
  EXPECT_EQ(Simulate->Workspace().NumberOfScatters, 1);
  EXPECT_EQ(NumberOfBoxes(), 0);
  EXPECT_FALSE(std::filesystem::exists(Path->DefaultPath));

  // A reset brings the defaults back.
  ::Setup->E0 = 1000;
  ::Setup->SetTheta(170 * kDeg);
  // Each value is moved away from its default before the reset; a reset that skipped one of them
  // would otherwise pass unnoticed.
  Calc->EMin = 50;
  Projectile->GetAtomData(3, true);
  Target->DeleteAllLayers();
  PresetProgramModel();
  EXPECT_EQ(::Setup->E0, 2000);
  EXPECT_NEAR(::Setup->Theta(), 165 * kDeg, 1e-15);
  EXPECT_EQ(Calc->EMin, TCalc().EMin);
  EXPECT_EQ(Projectile->Z, 2);
  EXPECT_EQ(Target->NumberOfLayers(), 1);
}

// Default-file readers and writers of the data-file layer, recorded.
struct TDefaultFiles {
  // The members are static because the functions are registered without an object to carry state.
  // ReadOk decides whether both readers succeed, and Reads also counts the attempts that fail, so
  // a test can tell a failed read from one that was not tried.
  static inline bool ReadOk = false;
  static inline int Reads = 0;
  static inline std::vector<std::string> Written;

  static bool ReadSetup(const std::string&, TElement& P, TSetup& S) {
    ++Reads;
    if (!ReadOk) return false;
    // The values differ from the built-in ones (Z 3 against 2, 3000 keV against 2000, and a
    // cut-off of 77), so the origin of a setting can be told from its value.
    P.GetAtomData(3, true);
    S.E0 = 3000;
    return true;
  }
  static bool WriteSetup(const std::string& Name, const std::string& Template, const TElement&,
                         const TSetup&) {
    // Name and template are joined by one blank, so a single string comparison checks both
    // arguments.
    Written.push_back(Name + " " + Template);
    return true;
  }
  static bool ReadCalc(const std::string&, TCalc& C) {
    ++Reads;
    if (!ReadOk) return false;
    C.EMin = 77;
    return true;
  }
  static bool WriteCalc(const std::string& Name, const std::string& Template, const TCalc&) {
    Written.push_back(Name + " " + Template);
    return true;
  }
};

class PresetTest : public SimulateTest {
 protected:
  // The base set-up does its start-up before the recording functions are registered, so that
  // start-up does not count. Registering reads nothing; the reads begin with Restart.
  void SetUp() override {
    SimulateTest::SetUp();
    TDefaultFiles::Reads = 0;
    TDefaultFiles::Written.clear();
    RegisterDefaultFileIO({TDefaultFiles::ReadSetup, TDefaultFiles::WriteSetup,
                           TDefaultFiles::ReadCalc, TDefaultFiles::WriteCalc});
  }
  void TearDown() override {
    // An empty registration removes the functions again. Without it, later tests in the same
    // process would start up with these readers and writers.
    RegisterDefaultFileIO({});
    SimulateTest::TearDown();
  }
  // A new program run: the presets do not exist yet.
  static void Restart() {
    // Finalization has to come first, as it drops the presets of the previous start. The globals
    // are then made anew before the simulation start-up fills them with defaults.
    SimulateFinalization();
    GlobalsInitialization();
    SimulateInitialization();
  }
};

TEST_F(PresetTest, MissingDefaultFilesAreWrittenFromTheBuiltInDefaultsWithAWarningEach) {
  TDefaultFiles::ReadOk = false;
  Restart();
  // One attempt for the setup and one for the calculation file. Both fail here, which leads to the
  // two written files and the two boxes below, setup first.
  EXPECT_EQ(TDefaultFiles::Reads, 2);
  EXPECT_TRUE(std::filesystem::is_directory(Path->DefaultPath));
  const std::string tmpl = " " + Path->IDFTemplateFileName();
  ASSERT_EQ(TDefaultFiles::Written.size(), 2u);
  EXPECT_EQ(TDefaultFiles::Written[0], Path->DefaultPath + "setup.xsetup" + tmpl);
  EXPECT_EQ(TDefaultFiles::Written[1], Path->DefaultPath + "calc.xcalc" + tmpl);
  ASSERT_EQ(NumberOfBoxes(), 2);
  EXPECT_EQ(BoxTitles()[0], "Default setup file not found");
  EXPECT_EQ(Boxes.Boxes()[0].Text,
            "The default setup file could not be found.\r\nA new default setup was created.");
  EXPECT_EQ(BoxTitles()[1], "Default file for calculations not be found");
  EXPECT_EQ(Boxes.Boxes()[1].Text,
            "The default file for calculations could not be found.\r\n"
            "A new default for calculations was created.");
  EXPECT_EQ(Projectile->Z, 2);
  EXPECT_EQ(::Setup->E0, 2000);
  EXPECT_EQ(Calc->EMin, TCalc().EMin);

  // Later resets read and write nothing, even when reading would work now.
  TDefaultFiles::ReadOk = true;
  PresetProgramModel();
  EXPECT_EQ(TDefaultFiles::Reads, 2);
  EXPECT_EQ(TDefaultFiles::Written.size(), 2u);
  EXPECT_EQ(NumberOfBoxes(), 2);
}

TEST_F(PresetTest, ReadableDefaultFilesGiveTheirValuesToEveryReset) {
  TDefaultFiles::ReadOk = true;
  Restart();
  EXPECT_EQ(TDefaultFiles::Reads, 2);
  EXPECT_TRUE(TDefaultFiles::Written.empty());
  EXPECT_EQ(NumberOfBoxes(), 0);
  // The first pass checks what Restart left, the second what PresetProgramModel restores after the
  // values were spoiled. Both must show the values of the files, not the built-in ones.
  for (int reset = 0; reset < 2; ++reset) {
    EXPECT_EQ(Projectile->Z, 3);
    EXPECT_EQ(::Setup->E0, 3000);
    EXPECT_EQ(Calc->EMin, 77);
    ::Setup->E0 = 1;
    Calc->EMin = 1;
    Target->DeleteAllLayers();
    PresetProgramModel();
  }
}

// ---------------------------------------------------------------------------
// Spectra of a run

TEST_F(SimulateTest, CreateSpectrumMakesOneElementSpectrumPerAtomicNumber) {
  Target->DeleteAllLayers();
  AddLayer(*Target, 100, {{14, 0.5}, {1, 0.5}});
  AddLayer(*Target, 100, {{14, 1}});
  // The expected rows are the union of the target's elements and the first three external entries.
  // Silicon occurs in both layers and in the list, and carbon twice in the list, yet each gets one
  // spectrum: {14, 1} and {6, 14, 6} give 1, 6 and 14.
  TElementZList external;
  external[1] = 6;
  external[2] = 14;
  external[3] = 6;
  external[4] = 8;  // beyond the count: not used

  const struct {
    bool element, isotope, pileup;
    std::vector<int> rows;
  } cases[] = {
      {false, false, false, {}},        {false, false, true, {}},
      {true, false, false, {1, 6, 14}}, {false, true, true, {1, 6, 14}},
      {true, true, false, {1, 6, 14}},
  };
  // Asking for isotope spectra alone still creates the element spectra, since index 0 of a row is
  // the element's sum. With both switches off no row exists, whatever the pile-up switch says.
  for (const auto& c : cases) {
    Calc->ElementSpectrum = c.element;
    Calc->IsotopeSpectrum = c.isotope;
    ::Setup->CalculatePileup = c.pileup;
    Simulate->CreateSpectrum(3, external);
    ASSERT_NE(Spectrum, nullptr);
    EXPECT_EQ(Spectrum->Name, "Simulated");
    EXPECT_EQ(PileupSpectrum != nullptr, c.pileup);
    EXPECT_EQ(DSBackground, nullptr);
    for (int Z = 1; Z <= MaxSpectrumZ; ++Z) {
      const bool row = std::find(c.rows.begin(), c.rows.end(), Z) != c.rows.end();
      const TSpectrum* element = SpectrumElements[Z][0];
      ASSERT_EQ(element != nullptr, row) << "Z " << Z;
      if (!row) continue;
      EXPECT_EQ(element->Name, ListOfElements->ElementName(Z));
      EXPECT_EQ(element->Z, Z);
      const TElement& entry = *ListOfElements->Entry(Z);
      for (int iso = 1; iso <= MaxSpectrumIsotopes; ++iso) {
        const TSpectrum* s = SpectrumElements[Z][iso];
        // The number of isotope spectra follows the element table and not the sample; slots beyond
        // the table's isotopes stay null.
        ASSERT_EQ(s != nullptr, c.isotope && iso <= entry.NumIsotopes) << Z << " " << iso;
        if (s == nullptr) continue;
        EXPECT_EQ(s->Name, entry.IsotopeName(iso, true));
        EXPECT_EQ(s->Z, Z);
        EXPECT_EQ(s->iso, iso);
      }
    }
    Simulate->DoneSpectrum();
    EXPECT_EQ(Spectrum, nullptr);
    EXPECT_EQ(PileupSpectrum, nullptr);
    for (const auto& row : SpectrumElements)
      for (const TSpectrum* s : row) EXPECT_EQ(s, nullptr);
  }
}

TEST_F(SimulateTest, ResetSpectrumDataEmptiesTheSpectraAndKeepsWhatTheyAre) {
  Target->DeleteAllLayers();
  AddLayer(*Target, 100, {{14, 1}});
  Calc->IsotopeSpectrum = true;
  ::Setup->CalculatePileup = true;
  Simulate->CreateSpectrum(0, TElementZList());
  // CreateSpectrum leaves this pointer null, so the test makes the spectrum itself. DoneSpectrum
  // takes care of it together with the others, and the test must not delete it.
  DSBackground = new TSpectrum("Dual scattering");
  PIGEList->AddCounts(1779, 5);
  TSpectrum* all[] = {Spectrum, SpectrumElements[14][0], SpectrumElements[14][2], PileupSpectrum,
                      DSBackground};
  // The first pass keeps the pile-up spectrum and the background, the second empties them too.
  // Channel 10 is filled anew in each pass; an emptied spectrum must lose both the counts and its
  // highest channel, 10 becoming 0.
  for (const bool keepExtra : {true, false}) {
    for (TSpectrum* s : all) s->Set_Data(10, 3);
    Simulate->ResetSpectrumData(!keepExtra, !keepExtra);
    for (TSpectrum* s : all) {
      const bool extra = s == PileupSpectrum || s == DSBackground;
      EXPECT_EQ(s->HighChannel(), extra && keepExtra ? 10 : 0) << s->Name;
      EXPECT_EQ(s->Get_Data(10), extra && keepExtra ? 3 : 0) << s->Name;
    }
    EXPECT_EQ(PIGEList->NumGammas, 0);
  }
  EXPECT_EQ(SpectrumElements[14][2]->Name, "29Si");
  EXPECT_EQ(SpectrumElements[14][2]->iso, 2);
  Simulate->DoneSpectrum();
  EXPECT_EQ(DSBackground, nullptr);
}

// ---------------------------------------------------------------------------
// The run

TEST_F(SimulateTest, AStackThatCannotBeInitialisedEndsTheRunWithItsFailure) {
  // With table stopping a run depends on a table for each pair of moving particle and element.
  // Carbon in one stack at a time therefore makes exactly that stack fail, which shows that the
  // run initialises all five of them.
  UseTableStopping();
  SiliconSample();
  // Helium in silicon has a table; carbon has none.
  WriteStoppingTable(2, 4, 14, {{10, 0.5}, {5000, 0.5}});
  const struct {
    const char* stack;
    TTarget* (*Stack)();
  } cases[] = {
      {"target", [] { return Target; }},
      {"target out",
       [] {
         CreateTargetOut();
         return TargetOut;
       }},
      {"foil", [] { return Foil; }},
      {"window", [] { return Window; }},
      {"detector", nullptr},
  };
  for (const auto& c : cases) {
    // The detector is a single layer inside the setup and not a stack, so it has no function here
    // and gets its carbon directly.
    if (c.Stack != nullptr) {
      AddLayer(*c.Stack(), 10, {{6, 1}});
    } else {
      ::Setup->DetectorLayer.Reset();
      TElement carbon(6, true);
      carbon.c = 1;
      ASSERT_TRUE(::Setup->DetectorLayer.AddElement(&carbon));
    }
    Boxes.Clear();
    Simulate->CreateSpectrum(0, TElementZList());
    try {
      Simulate->StartCalculateSpectrum();
      ADD_FAILURE() << c.stack << ": no failure";
    } catch (const EMathError& e) {
      EXPECT_STREQ(e.what(), "Problem initialising target, foil or window") << c.stack;
    }
    // The failure reaches the user twice: as a box about the missing table and as the exception
    // that ends the run. The spectra stay empty because initialisation comes before the
    // calculation.
    EXPECT_GE(NumberOfBoxes(), 1) << c.stack << ": the missing table is reported";
    EXPECT_EQ(Spectrum->HighChannel(), 0);
    EXPECT_EQ(Spectrum->Sum(), 0);
    EXPECT_EQ(Calc->EMin, 10);
    Simulate->DoneSpectrum();
    // Back to a sample that initialises.
    SiliconSample();
    // The carbon of this case has to go from its stack, or the next case would fail because of it
    // and prove nothing about its own stack.
    DestroyTargetOut();
    Foil->DeleteAllLayers();
    Window->DeleteAllLayers();
    ::Setup->ResetDetectorLayer();
  }
}

TEST_F(SimulateTest, ARunThatFailsRestoresItsSettings) {
  UseTableStopping();
  SiliconSample();
  // The table starts at 50 keV, above the cut-off of 10 keV, so the run has to raise the cut-off
  // while it calculates. Only then does finding 10 afterwards show that the setting was restored.
  WriteStoppingTable(2, 4, 14, {{50, 0.5}, {5000, 0.5}});
  Calc->DualScattering = true;
  // A log that cannot be written fails the slab calculation at its first line.
  Calc->LogFile = true;
  Path->LogFilePath = Work.Dir() + "no-such-folder/";
  Simulate->CreateSpectrum(0, TElementZList());
  const std::string failure = FailureOf([] { Simulate->StartCalculateSpectrum(); });
  EXPECT_FALSE(failure.empty());
  // Shows that the run got past initialisation and had loaded the table before the log failed; a
  // failure before that would leave nothing to restore.
  EXPECT_EQ(ListOfStops->EMin(), 50) << "the table in use starts at 50 keV";
  EXPECT_EQ(Calc->EMin, 10);
  EXPECT_TRUE(Calc->DualScattering);
  EXPECT_EQ(Spectrum->Sum(), 0);
  EXPECT_EQ(Simulate->Workspace().DualScattering, nullptr);
}

TEST_F(SimulateTest, MultipleScatteringWithoutAModelIsRefusedBeforeTheRun) {
  // The sample and its table are complete, so the missing model is the one reason left for a
  // refusal. The second half proves this by changing nothing but the model.
  UseTableStopping();
  SiliconSample();
  WriteStoppingTable(2, 4, 14, {{10, 0.5}, {5000, 0.5}});
  Calc->MultipleScattering = true;
  Calc->MSModel = TMSModel::Unknown;
  Simulate->CreateSpectrum(0, TElementZList());
  const std::string failure = FailureOf([] { Simulate->StartCalculateSpectrum(); });
  EXPECT_NE(failure.find("without a multiple scattering model"), std::string::npos) << failure;
  EXPECT_EQ(BoxTitles(), std::vector<std::string>{"Invalid multiple scattering model"});
  EXPECT_EQ(Spectrum->Sum(), 0);

  // With a model the run goes through.
  Calc->MSModel = TMSModel::Szilagyi;
  Boxes.Clear();
  EXPECT_EQ(FailureOf([] { Simulate->StartCalculateSpectrum(); }), "");
  EXPECT_GT(Spectrum->Sum(), 0);
  EXPECT_EQ(NumberOfBoxes(), 0);
}

// During the calculation the cut-off is the larger of the setting and the lowest energy of the
// stopping data: 10 and 50 give 50, 60 and 50 give 60. Dual scattering stays on only if it was
// chosen and the sample is not rough.
TEST(RunSettingsGuard, RaisesTheCutOffAndDropsDualScatteringForTheCalculationOnly) {
  const struct {
    double EMin, StoppingEMin;
    bool DualScattering, Rough;
    double EMinDuring;
    bool DualScatteringDuring;
  } cases[] = {
      {10, 50, true, false, 50, true},
      {60, 50, false, false, 60, false},
      {10, 0, true, true, 10, false},
      {10, 10, false, true, 10, false},
  };
  for (const auto& c : cases) {
    // Each case leaves the guard's scope twice, once normally and once by an exception. The
    // settings are checked after the try block, when the guard has been destroyed either way.
    for (const bool raise : {false, true}) {
      TCalc calc;
      calc.EMin = c.EMin;
      calc.DualScattering = c.DualScattering;
      try {
        TRunSettingsGuard guard(calc, c.Rough, c.StoppingEMin);
        EXPECT_EQ(calc.EMin, c.EMinDuring);
        EXPECT_EQ(calc.DualScattering, c.DualScatteringDuring);
        if (raise) throw std::runtime_error("failure in the calculation");
      } catch (const std::runtime_error&) {
      }
      EXPECT_EQ(calc.EMin, c.EMin);
      EXPECT_EQ(calc.DualScattering, c.DualScattering);
    }
  }
}

// The lower limit itself is accepted: 0.001 passes, 0 and -5 do not. A width of 0 is no obstacle
// while the step width is automatic, because it is then not used.
TEST_F(SimulateTest, AFixedStepWidthThatTheTransportCannotRunWithIsRefused) {
  SiliconSample();
  const struct {
    TIonMovement movement;
    bool automatic;
    double width;
    bool refused;
  } cases[] = {
      {IonMove_In, false, 0, true},       {IonMove_Out, false, 0, true},
      {IonMove_Out, false, -5, true},     {IonMove_In, true, 0, false},
      {IonMove_Out, false, 0.001, false},
  };
  for (const auto& c : cases) {
    TCalc defaults;
    // Copying the defaults clears the step settings of the previous case, and the choice of
    // stopping data with them, so table stopping is selected again right after it.
    Calc->SetEqual(&defaults);
    UseTableStopping();  // no table: a run that gets as far fails in the initialisation
    Calc->SetAutoStepWidth(c.movement, c.automatic);
    Calc->SetStepWidth(c.movement, c.width);
    Boxes.Clear();
    Simulate->CreateSpectrum(0, TElementZList());
    const std::string failure = FailureOf([] { Simulate->StartCalculateSpectrum(); });
    ASSERT_GE(NumberOfBoxes(), 1);
    if (c.refused) {
      EXPECT_EQ(BoxTitles()[0], "Invalid stepwidth");
      EXPECT_NE(failure.find("It must be larger or equal than 0.001 keV."), std::string::npos)
          << failure;
      EXPECT_EQ(failure, Boxes.Boxes()[0].Text);
    } else {
      // An accepted width shows itself by a later failure: the run passes the step check and then
      // stops at the missing stopping table.
      EXPECT_EQ(failure, "Problem initialising target, foil or window");
    }
    Simulate->DoneSpectrum();
  }
}

// A layer with a gamma distribution of its thickness.
void Rough(TLayer& L) {
  L.LayerRoughness.RoughnessType = RoughnessGamma;
  L.s2 = 100;
}

// The dispatch seen through the log: every slab calculation writes a run
// header, every substrate-roughness calculation its tilt table. The sample
// is an empty layer, so each calculation ends after its header.
TEST_F(SimulateTest, TheDispatchChoosesTheCalculationOfTheTargetConfiguration) {
  // With three thickness variations and one tilt, a thickness distribution gives 3 runs and a
  // rough substrate alone 1 run with 1 table. Both together nest: each of the 3 thicknesses does a
  // whole substrate calculation, hence 3 runs and 3 tables.
  const struct {
    const char* configuration;
    void (*Apply)();
    int Runs, TiltTables;
  } cases[] = {
      {"plain", [] {}, 1, 0},
      {"target layer with a thickness distribution", [] { Rough(*Target->Layer[1]); }, 3, 0},
      {"foil layer with a thickness distribution, rough substrate",
       [] {
         Foil->AddLayer(nullptr);
         Rough(*Foil->Layer[1]);
         Target->SubstrateRoughness = TSubstrateRoughness::Lorentz;
       },
       3, 3},
      {"rough substrate", [] { Target->SubstrateRoughness = TSubstrateRoughness::Lorentz; }, 1, 1},
      {"substrate roughness of a type that weighs nothing: one plain run",
       [] { Target->SubstrateRoughness = static_cast<TSubstrateRoughness>(3); }, 1, 1},
      {"aborted",
       [] {
         Target->SubstrateRoughness = TSubstrateRoughness::Lorentz;
         Simulate->Workspace().SimulationAborted = true;
       },
       0, 0},
  };
  Calc->LogFile = true;
  Calc->NumDVariation = 3;
  Calc->NumAlphaVariation = 1;
  Path->LogFilePath = Work.Dir();
  const std::string logName = Work.Dir() + LogFileName;
  for (const auto& c : cases) {
    Target->DeleteAllLayers();
    Target->AddLayer(nullptr);
    Target->SubstrateRoughness = TSubstrateRoughness::None;
    Target->RoughnessFWHM = 10 * kDeg;
    Foil->DeleteAllLayers();
    // The abort flag is cleared before Apply, since the last case sets it. The log is removed as
    // well, so the headers counted below belong to this case; the runs of one calculation all add
    // to the same file.
    Simulate->Workspace().SimulationAborted = false;
    std::filesystem::remove(logName);
    c.Apply();
    // Taken after Apply, which may have set it. The calculation must hand the target back with
    // this setting unchanged, also when it ran the plain calculation in between.
    const TSubstrateRoughness roughness = Target->SubstrateRoughness;
    EXPECT_EQ(FailureOf([] { Simulate->CalculateSpectrum(); }), "") << c.configuration;
    EXPECT_EQ(Target->SubstrateRoughness, roughness) << c.configuration;
    // In the aborted case no log exists, the stream does not open and both counts stay 0. Binary
    // mode keeps a carriage return at the line ends, so lines are compared by their beginning.
    std::ifstream in(logName, std::ios::binary);
    int runs = 0, tables = 0;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("Generation: 1", 0) == 0) ++runs;
      if (line.rfind("Calculation of substrate roughness", 0) == 0) ++tables;
    }
    EXPECT_EQ(runs, c.Runs) << c.configuration;
    EXPECT_EQ(tables, c.TiltTables) << c.configuration;
  }
}

TEST_F(SimulateTest, AnAbortedRunReportsOverflowAndSkipsPileUpAndLiveTime) {
  UseTableStopping();
  SiliconSample();
  WriteStoppingTable(2, 4, 14, {{10, 0.5}, {5000, 0.5}});
  WriteStoppingTable(2, 4, 6, {{10, 0.4}, {5000, 0.4}});
  // A table from an earlier run that this one does not use.
  ASSERT_TRUE(ListOfStops->AddData(2, kMHe, 6, *Calc));
  ::Setup->CalculatePileup = true;
  ::Setup->CalculateLiveTimeCorrection = true;
  ::Setup->TReal = 100;
  ::Setup->TLive = 50;
  Simulate->CreateSpectrum(0, TElementZList());
  // These counts stand in for the result of a run. With 50 of 100 live, a live-time correction
  // would turn 1000 into 500, so an unchanged value shows that it was skipped.
  Spectrum->Set_Data(100, 1000);
  DSBackground = new TSpectrum("Dual scattering");
  DSBackground->Set_Data(50, 7);
  // The flag is set before the start and still takes effect, so StartCalculateSpectrum does not
  // clear it. Code that starts a new run after an abort has to clear it first.
  Simulate->Workspace().SimulationAborted = true;
  Simulate->Workspace().DataOverflow = true;
  Simulate->StartCalculateSpectrum();

  ASSERT_EQ(NumberOfBoxes(), 1);
  EXPECT_EQ(BoxTitles()[0], "Too many data points");
  EXPECT_EQ(Boxes.Boxes()[0].Text, "Too many data points.\r\nPoints > 8192 are ignored.");
  EXPECT_EQ(Spectrum->Get_Data(100), 1000) << "no live-time correction, no pile-up";
  EXPECT_EQ(Spectrum->Get_Data(50), 7) << "the background of the rough sample is added";
  EXPECT_EQ(PileupSpectrum->Sum(), 0);
  // Two tables were involved, carbon from the call above and silicon from this run. Unused ones
  // are freed even though the run was aborted.
  ASSERT_EQ(ListOfStops->NumberOfStops(), 1) << "the unused table is freed";
  EXPECT_EQ(ListOfStops->StopData(1)->Z2, 14);
}

TEST_F(SimulateTest, TheLiveTimeCorrectionScalesEverySimulatedSpectrumWhenSwitchedOn) {
  Target->DeleteAllLayers();
  AddLayer(*Target, 100, {{14, 1}});
  Calc->ElementSpectrum = true;
  Calc->IsotopeSpectrum = true;
  ::Setup->CalculatePileup = true;
  ::Setup->TReal = 100;
  ::Setup->TLive = 80;
  Simulate->CreateSpectrum(0, TElementZList());
  DSBackground = new TSpectrum("Dual scattering");
  TSpectrum* all[] = {Spectrum, SpectrumElements[14][0], SpectrumElements[14][3], PileupSpectrum,
                      DSBackground};
  // The channel is filled once for both passes, so the pass with the correction off has to come
  // first. It leaves 10, and the second gives 10 x 80 / 100 = 8 in every spectrum of the list.
  for (TSpectrum* s : all) s->Set_Data(20, 10);
  for (const bool on : {false, true}) {
    ::Setup->CalculateLiveTimeCorrection = on;
    Simulate->CalculateLifeTimeCorrection();
    for (const TSpectrum* s : all) EXPECT_DOUBLE_EQ(s->Get_Data(20), on ? 8 : 10) << s->Name;
  }
}

}  // namespace

namespace {

// Values no check lets through any more still cannot hang the engine or
// give counts that are no number: each run ends, by itself or with the
// failure of the slab loop.
TEST_F(SimulateTest, ImpossibleValuesEndTheRunWithoutCountsThatAreNoNumber) {
  UseTableStopping();
  WriteStoppingTable(2, 4, 14, {{10, 0.5}, {5000, 0.5}});
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    // std::function is needed because some entries capture the infinity or the NaN, which a plain
    // function pointer cannot hold.
    std::function<void()> set;
  } cases[] = {
      {"infinite energy", [&] { ::Setup->E0 = inf; }},
      {"energy no number", [&] { ::Setup->E0 = nan; }},
      {"huge energy", [] { ::Setup->E0 = 1e300; }},
      {"infinite energy per channel", [&] { ::Setup->Calibration.Seta(inf); }},
      {"energy per channel no number", [&] { ::Setup->Calibration.Seta(nan); }},
      // A neutral particle moves a fixed depth times cos(alpha) per slab,
      // which at 90 degrees is nothing.
      {"neutron along the surface",
       [] {
         Projectile->GetAtomData(0, false);
         Projectile->M = 1.00866491597;
         ::Setup->SetAlpha(std::numbers::pi / 2);
       }},
  };
  for (const char* name : {"STOPH.DAT", "STOPHE.DAT"})
    std::filesystem::copy_file(zorvik::test::kStoppingFixtures + name, Stop.Path() / name);
  for (const auto& c : cases) {
    for (int model : {3, 0}) {
      SCOPED_TRACE(std::string(c.what) + ", stopping model " + std::to_string(model));
      Calc->ElectronicStoppingModel = static_cast<TElectronicStoppingModel>(model);
      ::Setup->Reset();
      SiliconSample();
      // No early end of the slab loop when a slab adds no counts.
      Calc->CalculateToEMin = true;
      // The value is set after the setup was reset and the sample rebuilt; in the other order the
      // reset would wipe it out and the run would be an ordinary one.
      c.set();
      Simulate->CreateSpectrum(0, TElementZList());
      Simulate->Workspace().SimulationAborted = false;
      const std::string failure = FailureOf([] { Simulate->StartCalculateSpectrum(); });
      // Both ends are accepted: a run that finishes, or one that raises the slab loop's failure,
      // recognised by the word "stopped". Any other message fails the test, as it would mean that
      // the run ended somewhere else.
      if (!failure.empty()) {
        EXPECT_NE(failure.find("stopped"), std::string::npos) << failure;
      }
      for (int ch = 0; ch <= Spectrum->HighChannel(); ++ch)
        ASSERT_FALSE(std::isnan(Spectrum->Get_Data(ch))) << ch;
      Simulate->DoneSpectrum();
    }
  }
}

}  // namespace

namespace {

// A stopping list filled by earlier runs makes room for the run: the data
// sets that the run does not ask for go before the run gives up.
TEST_F(SimulateTest, StoppingDataOfEarlierRunsMakeRoomInAFullList) {
  UseTableStopping();
  SiliconSample();
  WriteStoppingTable(2, 4, 14, {{10, 0.5}, {5000, 0.5}});
  // 10 x 10 x 10 = 1000 sets fill the list exactly. Target elements end at Z 10, so helium in
  // silicon (Z 14) is not among them and the run needs a place that is not free.
  for (int Z1 = 1; Z1 <= 10; ++Z1)
    for (int A1 = 1; A1 <= 10; ++A1)
      for (int Z2 = 1; Z2 <= 10; ++Z2) {
        WriteStoppingTable(Z1, A1, Z2, {{10, 0.5}, {5000, 0.5}});
        ASSERT_TRUE(ListOfStops->AddData(Z1, A1, Z2, *Calc));
      }
  ASSERT_EQ(ListOfStops->NumberOfStops(), TListOfStops::MaxStops);
  Simulate->CreateSpectrum(0, TElementZList());
  EXPECT_EQ(FailureOf([] { Simulate->StartCalculateSpectrum(); }), "");
  EXPECT_EQ(NumberOfBoxes(), 0);
  EXPECT_GT(Spectrum->Sum(), 0);
  // All 1000 older sets are gone, not just enough of them to make one place.
  ASSERT_EQ(ListOfStops->NumberOfStops(), 1);
  EXPECT_EQ(ListOfStops->StopData(1)->Z2, 14);
  Simulate->DoneSpectrum();
}

}  // namespace

namespace {

// Elastic recoils of many isotopes in many elements: the run that needs more
// stopping data than can be held is refused with the limit named.
TEST_F(SimulateTest, TooManyStoppingPairsAreRefusedWithTheLimitNamed) {
  // Each case breaks one limit and keeps the other. 80 particles in 14 elements make 1120 pairs,
  // above 1000, with fewer than 100 particles per element; 110 particles in one element make 110
  // pairs, but exceed the 100.
  UseTableStopping();
  const struct {
    const char* what;
    int elements;   // Z 1 .. elements in one layer
    int recoils;    // detected particles; one of them is helium-4, the incident ion
    int particles;  // distinct moving particles
    const char* limit;
  } cases[] = {
      {"pairs beyond the list", 14, 80, 80, "The maximum number of stopping data sets is 1000."},
      {"particles beyond one element", 1, 110, 110,
       "The maximum number of particles with stopping data in one element is 100."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ListOfStops->Reset();
    ListOfCrSecs->Reset();
    Target->DeleteAllLayers();
    std::vector<std::pair<int, double>> composition;
    for (int Z = 1; Z <= c.elements; ++Z) composition.push_back({Z, 1.0 / c.elements});
    AddLayer(*Target, 100, composition);
    // Every table the run could ask for is written, so the refusal cannot come from a missing one.
    for (int Z2 = 1; Z2 <= c.elements; ++Z2) WriteStoppingTable(2, 4, Z2, {{10, 0.5}, {5000, 0.5}});
    for (int k = 0; k < c.recoils; ++k) {
      // The pair runs through Z 1 to 10 for each A: k = 31 gives Z 2 and A 4, the incident ion. It
      // is therefore not counted a second time, and the moving particles equal the recoils.
      const int Z = 1 + k % 10, A = 1 + k / 10;  // distinct particles
      ListOfCrSecs->AddERDRutherford(2, kMHe, Z, A);
      for (int Z2 = 1; Z2 <= c.elements; ++Z2)
        WriteStoppingTable(Z, A, Z2, {{10, 0.5}, {5000, 0.5}});
    }
    Boxes.Clear();
    Simulate->CreateSpectrum(0, TElementZList());
    // The error names the limit as the box does.
    const std::string failure = FailureOf([] { Simulate->StartCalculateSpectrum(); });
    EXPECT_EQ(failure.rfind("Problem initialising target, foil or window: ", 0), 0u) << failure;
    EXPECT_NE(failure.find(c.limit), std::string::npos) << failure;
    ASSERT_EQ(NumberOfBoxes(), 1);
    EXPECT_EQ(BoxTitles()[0], "Problem initialising target, foil or window");
    EXPECT_NE(Boxes.Boxes()[0].Text.find(c.limit), std::string::npos) << Boxes.Boxes()[0].Text;
    EXPECT_NE(Boxes.Boxes()[0].Text.find(std::to_string(c.particles) + " moving particles"),
              std::string::npos)
        << Boxes.Boxes()[0].Text;
    Simulate->DoneSpectrum();
  }
}

}  // namespace

namespace {

// Recoils of natural hydrogen with user stopping tables: tritium, of
// abundance 0, is in no sample; the run needs no table for it.
TEST_F(SimulateTest, HydrogenRecoilsNeedNoTableForTritium) {
  // The recoils are detected at a forward angle of 30 degrees, as elastic recoils do not leave
  // backwards. Grazing angles of 75 degrees on both sides let them out through the front surface:
  // 75 + 75 + 30 = 180.
  UseTableStopping();
  ::Setup->SetAlpha(75 * kDeg);
  ::Setup->SetBeta(75 * kDeg);
  ::Setup->SetTheta(30 * kDeg);
  Target->DeleteAllLayers();
  AddLayer(*Target, 1000, {{1, 0.5}, {14, 0.5}});
  // Natural hydrogen as the installed element table has it: tritium with
  // abundance 0 after protium and deuterium.
  TElement& hydrogen = *Target->Layer[1]->Element[1];
  ASSERT_EQ(hydrogen.Z, 1);
  // Tritium is added only if the element table in use does not list it, so the test starts from
  // three isotopes with either table.
  if (!hydrogen.ContainsIsotope(1, 3.0160492675)) {
    TIsotope tritium(1, 3.0160492675);
    tritium.c = 0;
    ASSERT_TRUE(hydrogen.AddIsotope(&tritium));
  }
  ASSERT_EQ(hydrogen.NumIsotopes, 3);
  // The recoils of the target's hydrogen isotopes, listed as the list of
  // cross-sections is made.
  ListOfCrSecs->Reset();
  int n = 0;
  TZandMList isotopes;
  Target->MakeListOfIsotopes(n, isotopes, 0);
  for (int i = 1; i <= n; ++i)
    if (isotopes[i].Z == 1) ListOfCrSecs->AddERDRutherford(2, kMHe, 1, isotopes[i].M);
  // Two reactions from three isotopes: the target's isotope list leaves out the one with abundance
  // 0, so no tritium recoil arises that would need a table.
  ASSERT_EQ(ListOfCrSecs->NumberOfCrSecs, 2);
  // Helium and both recoils need a table in each of the two elements, six in all. None exists for
  // mass 3, so a run that asked for tritium would fail in the initialisation and show a box.
  for (const int Z2 : {1, 14}) {
    WriteStoppingTable(2, 4, Z2, {{10, 0.5}, {5000, 0.5}});
    WriteStoppingTable(1, 1, Z2, {{10, 0.1}, {5000, 0.1}});
    WriteStoppingTable(1, 2, Z2, {{10, 0.1}, {5000, 0.1}});
  }
  Boxes.Clear();
  Simulate->CreateSpectrum(0, TElementZList());
  EXPECT_EQ(FailureOf([] { Simulate->StartCalculateSpectrum(); }), "");
  EXPECT_EQ(NumberOfBoxes(), 0) << Boxes.Boxes()[0].Text;
  EXPECT_GT(Spectrum->Sum(), 0);
  Simulate->DoneSpectrum();
}

}  // namespace
