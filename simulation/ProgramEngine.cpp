/*
 * Binds the simulation engine to the program's global objects, to the status bar and message
 * boxes, and to the default files. TSimulate receives ProgramModel as a function, the global
 * spectrum slots, and a hooks object that forwards progress, errors and abort queries. Defaults
 * travel in two steps: from a file or the built-in values into a preset object, then from the
 * preset into the live globals. Start-up has a fixed order: the lists come before the engine,
 * whose slots are built from *PIGEList, and the defaults come last.
 */
#include "simulation/ProgramEngine.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/Status.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "platform/StatusSink.h"
#include "simulation/Globals.h"
#include "simulation/PIGEList.h"
#include "simulation/Setup.h"
#include "simulation/Spectrum.h"

TSimulate* Simulate = nullptr;
TListOfCrSecs* ListOfCrSecs = nullptr;
TPIGEList* PIGEList = nullptr;

TSpectrum* Spectrum = nullptr;
TSpectrumElements SpectrumElements{};
TSpectrum* PileupSpectrum = nullptr;
TSpectrum* DSBackground = nullptr;

TRunModel ProgramModel() {
  return {::Projectile, ::Setup,  ::Calc,         ::Target,        ::TargetOut,
          ::Foil,       ::Window, ::ListOfCrSecs, ::SimulationMode};
}

// Clears the flag that Aborted reads, so that an abort left over from an earlier run does not stop
// the new one at its first query.
void TProgramRunHooks::RunStarts() {
  if (Status) Status->AbortCalculation = false;
}

void TProgramRunHooks::ServeEvents() { zorvik::platform::ProcessPendingMessages(); }

void TProgramRunHooks::Progress(double E, double x) {
  if (Status) Status->ShowInfo1(E, x);
}

void TProgramRunHooks::DualScatteringProgress(double Psi, double Phi) {
  if (Status) Status->ShowInfo2(Psi, Phi);
}

void TProgramRunHooks::PileupProgress(int Channel) {
  if (Status) Status->ShowInfo3(Channel);
}

// Without a status bar there is no flag to read, and a run goes on to its end.
bool TProgramRunHooks::Aborted() { return Status != nullptr && Status->AbortCalculation; }

void TProgramRunHooks::Error(const std::string& Caption, const std::string& Text) {
  if (MessageDlgX != nullptr) MessageDlgX->ShowError(Caption, Text);
}

void TProgramRunHooks::TooManyPoints(int MaxChannel) {
  if (MessageDlgX != nullptr) MessageDlgX->ShowTooManyPointsWarning("", MaxChannel);
}

// The static object is built on the first call and lives until the program exits, so the reference
// handed to the engine stays valid as long as the engine does.
TProgramRunHooks& ProgramRunHooks() {
  static TProgramRunHooks hooks;
  return hooks;
}

namespace {

constexpr std::string_view kCRLF = "\r\n";

// Holding the table inside a function builds it on first use, whichever source file asks first.
// Its four pointers are null until RegisterDefaultFileIO copies a filled table over them, hence
// the test before each call.
TDefaultFileIO& DefaultFileIO() {
  static TDefaultFileIO io;
  return io;
}

void SetBuiltInProjectile(TElement& P) {
  P.Name = "He";
  P.Z = 2;
  P.M = 4.002603;
}

// Reset comes first, so fields not named below hold its values and not those of a read that failed
// half-way. Angles are in radians: 15 degrees is 15 * pi / 180 = 0.2618.
void SetBuiltInSetup(TSetup& S) {
  S.Reset();
  S.E0 = 2000;
  S.SetAlpha(0);
  S.SetBeta(0.2617993877991494);   // 15 degrees
  S.SetTheta(2.8797932657906435);  // 165 degrees
  S.Calibration.Seta(1);
  S.Calibration.Setb(0);
  S.Calibration.Setc(0);
  S.SSDEnergyResolution.SetFWHM(15);
  S.BeamSpread.SetDelta(0);
  S.NdO = 1e12;
}

// The default folder for a new default file; a failure shows up when the
// file is written.
void CreateDefaultFolder() {
  // The overload with an error code reports a failure in ec instead of throwing; a folder that
  // exists already is no error.
  std::error_code ec;
  std::filesystem::create_directories(Path->DefaultPath, ec);
}

std::string TwoLines(std::string_view First, std::string_view Second) {
  std::string text(First);
  text += kCRLF;
  text += Second;
  return text;
}

}  // namespace

void PresetProgramModel() {
  if (Simulate != nullptr) Simulate->Workspace().NumberOfScatters = 1;
  const TDefaultFileIO& io = DefaultFileIO();
  const std::string templateName = Path->IDFTemplateFileName();

  const std::string setupFile = Path->DefaultPath + "setup.xsetup";
  // One file holds both projectile and setup, so a single missing preset is enough to read the
  // pair again. A preset that exists already is filled anew in place, not replaced by a new
  // object.
  if (SetupPreset == nullptr || ProjectilePreset == nullptr) {
    if (ProjectilePreset == nullptr) ProjectilePreset = new TElement();
    if (SetupPreset == nullptr) SetupPreset = new TSetup();
    // False both without a registered reader and when the reader fails; either way the built-in
    // values take over.
    const bool read = io.ReadSetup && io.ReadSetup(setupFile, *ProjectilePreset, *SetupPreset);
    if (!read) {
      SetBuiltInProjectile(*ProjectilePreset);
      SetBuiltInSetup(*SetupPreset);
      if (io.WriteSetup) {
        CreateDefaultFolder();
        io.WriteSetup(setupFile, templateName, *ProjectilePreset, *SetupPreset);
        MessageDlgX->ShowWarning("Default setup file not found",
                                 TwoLines("The default setup file could not be found.",
                                          "A new default setup was created."));
      }
    }
  }
  ::Projectile->SetEqual(ProjectilePreset, false);
  ::Setup->SetEqual(SetupPreset);

  const std::string calcFile = Path->DefaultPath + "calc.xcalc";
  // Handled apart from the setup, so a missing calculation file does not touch a setup that was
  // read correctly.
  if (CalcPreset == nullptr) {
    CalcPreset = new TCalc();
    const bool read = io.ReadCalc && io.ReadCalc(calcFile, *CalcPreset);
    if (!read) {
      CalcPreset->Reset();
      if (io.WriteCalc) {
        CreateDefaultFolder();
        io.WriteCalc(calcFile, templateName, *CalcPreset);
        MessageDlgX->ShowWarning("Default file for calculations not be found",
                                 TwoLines("The default file for calculations could not be found.",
                                          "A new default for calculations was created."));
      }
    }
  }
  ::Calc->SetEqual(CalcPreset);

  ::Target->DeleteAllLayers();
  ::Target->AddLayer(nullptr);
}

void RegisterDefaultFileIO(const TDefaultFileIO& IO) { DefaultFileIO() = IO; }

void SimulateInitialization() {
  // Frees what an earlier call created, so a repeated initialization does not leak; on the first
  // call the three pointers are null and nothing happens.
  SimulateFinalization();
  ListOfCrSecs = new TListOfCrSecs();
  PIGEList = new TPIGEList();
  SimulationMode = 0;
  Simulate = new TSimulate(
      ProgramModel,
      TSpectrumSlots{::Spectrum, ::SpectrumElements, ::PileupSpectrum, ::DSBackground, *PIGEList},
      ProgramRunHooks());
  // Must follow the creation of the engine: the preset also sets the engine's NumberOfScatters to
  // 1, a step it skips while Simulate is null.
  PresetProgramModel();
}

// DoneSpectrum needs a living engine and so comes first; the engine then goes before the lists it
// was set up with. Nulling each pointer lets a second call pass without deleting anything twice.
void SimulateFinalization() {
  if (Simulate != nullptr) Simulate->DoneSpectrum();
  delete Simulate;
  Simulate = nullptr;
  delete ListOfCrSecs;
  ListOfCrSecs = nullptr;
  delete PIGEList;
  PIGEList = nullptr;
}
