#pragma once
// The program's engine and what the program's commands hand it: the
// program's model (Globals.h) as a TRunModel, hooks that reach the status
// bar, the event pump and the message boxes, the spectra of the program's
// runs, the loaded cross-sections and the program defaults.

#include <string>

#include "simulation/RunHooks.h"
#include "simulation/Simulate.h"

class TElement;
class TListOfCrSecs;
class TPIGEList;
class TSetup;
class TSpectrum;

// The program's globals as a model, as they are now.
TRunModel ProgramModel();

// Hooks of a run on the user-interface thread: the progress into the status
// bar (which serves the user's events), the abort command of the status
// bar, the failures into message boxes.
class TProgramRunHooks final : public TRunHooks {
 public:
  void RunStarts() override;
  void ServeEvents() override;
  void Progress(double E, double x) override;
  void DualScatteringProgress(double Psi, double Phi) override;
  void PileupProgress(int Channel) override;
  bool Aborted() override;
  void Error(const std::string& Caption, const std::string& Text) override;
  void TooManyPoints(int MaxChannel) override;
};
// The hooks of the program's engine.
TProgramRunHooks& ProgramRunHooks();

// Readers and writers of the default files, registered by the data-file
// layer at start-up. Without them PresetProgramModel installs the built-in
// defaults.
struct TDefaultFileIO {
  bool (*ReadSetup)(const std::string& FileName, TElement& Projectile, TSetup& Setup) = nullptr;
  bool (*WriteSetup)(const std::string& FileName, const std::string& TemplateName,
                     const TElement& Projectile, const TSetup& Setup) = nullptr;
  bool (*ReadCalc)(const std::string& FileName, TCalc& Calc) = nullptr;
  bool (*WriteCalc)(const std::string& FileName, const std::string& TemplateName,
                    const TCalc& Calc) = nullptr;
};
void RegisterDefaultFileIO(const TDefaultFileIO& IO);

// Installs the program defaults into Projectile, Setup, Calc and Target;
// the presets are made on the first call and copied on every later one.
void PresetProgramModel();

// Module objects, created by SimulateInitialization.
// The program's engine: it runs ProgramModel() as it is at each run, with
// ProgramRunHooks(), into the spectra below.
extern TSimulate* Simulate;
extern TListOfCrSecs* ListOfCrSecs;  // loaded cross-section data sets of every run
extern TPIGEList* PIGEList;          // gamma lines of the gamma-emission mode

// Spectra of a run of the program's engine, null outside CreateSpectrum ..
// DoneSpectrum.
extern TSpectrum* Spectrum;  // "Simulated"
extern TSpectrumElements SpectrumElements;
extern TSpectrum* PileupSpectrum;  // only when Setup.CalculatePileup
extern TSpectrum* DSBackground;    // dual-scattering background of rough samples

// ListOfCrSecs, PIGEList, Simulate (SimulationMode 0), then the program
// defaults.
void SimulateInitialization();
void SimulateFinalization();
