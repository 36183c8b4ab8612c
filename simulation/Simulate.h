#pragma once
// The simulation engine: one complete run turns a model (incident ion,
// setup, calculation settings, sample, outgoing-side sample, foil, window
// and the loaded cross-sections) into the simulated total, element,
// isotope, pile-up and dual-scattering spectra. A run is bracketed by
// CreateSpectrum and DoneSpectrum; in between the spectra belong to the
// engine and the caller may copy them.
//
// An engine is a value: it reads its model and keeps everything a run
// changes to itself. The outermost call of a run binds the model into the
// run's context (TRunContext: the run's copies of the four stacks, of the
// setup and of the calculation settings, bound to the stopping data, and
// the cut-off of that data); what the runs write goes into the engine's
// workspace (TRunWorkspace: the spectra, the gamma lines, the slab records
// and front values, the log, the dual-scattering object and the flags),
// which each run takes up from the last. The copies take the bindings to
// the stopping data, the layer boundaries, the surface-reach cache and the
// sub-runs' changes: a run leaves its model as it was. The command
// that runs an engine gives it the model and the hooks through which the
// run reports its progress and failures and learns of an abort; the spectra
// are the engine's own or go into slots the command gives (the program's
// engine, ProgramEngine.h). Engines of one model or of different models run
// on different threads side by side, as long as no one changes the model
// meanwhile.

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "core/IonState.h"
#include "physics/nuclear/Nuclides.h"
#include "simulation/CalcLog.h"
#include "simulation/RunContext.h"
#include "simulation/RunHooks.h"
#include "simulation/RunWorkspace.h"
#include "simulation/Setup.h"
#include "simulation/SpectrumAccumulation.h"

class TDualScattering;
class TElement;
class TListOfCrSecs;
class TPIGEList;
class TSpectrum;
class TTarget;

// The model of a run; the engine changes none of it.
struct TRunModel {
  const TElement* Projectile = nullptr;
  const TSetup* Setup = nullptr;
  const TCalc* Calc = nullptr;
  const TTarget* Target = nullptr;
  const TTarget* TargetOut = nullptr;  // Target itself or a stack of its own
  const TTarget* Foil = nullptr;
  const TTarget* Window = nullptr;
  const TListOfCrSecs* ListOfCrSecs = nullptr;
  int SimulationMode = 0;  // 0 particle spectra, 1 gamma yields
};

// Failure of a computation; the caller reports it like any other failure of
// the run.
class EMathError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Smallest fixed energy step (keV) with which a run starts.
constexpr double MinFixedStepWidth = 0.001;

class TSimulate {
 public:
  // An engine of the model Model (its objects must outlive the engine)
  // with spectra of its own. Until SetHooks its runs drop their progress
  // and messages (a failure is an EMathError) and end once Abort is set.
  explicit TSimulate(const TRunModel& Model);
  // An engine whose model ModelOf gives at the outermost call of each run,
  // whose spectra go into Slots (they must outlive the engine), reporting
  // to Hooks.
  TSimulate(std::function<TRunModel()> ModelOf, const TSpectrumSlots& Slots, TRunHooks& Hooks);
  ~TSimulate();
  TSimulate(const TSimulate&) = delete;
  TSimulate& operator=(const TSimulate&) = delete;

  // The hooks of the next runs (they must outlive them); null: the
  // engine's own, which drop everything and see Abort.
  void SetHooks(TRunHooks* Hooks) { FHooks = Hooks != nullptr ? Hooks : &FOwnHooks; }

  // The spectra of a run: "Simulated", the element spectra (and isotope
  // spectra) of every element of Target and of the first NumExternalZ
  // atomic numbers of ExternalZList when Calc asks for them, the pile-up
  // spectrum when Setup asks for it.
  void CreateSpectrum(int NumExternalZ, const TElementZList& ExternalZList);
  // Empties the existing spectra; names, elements and times stay.
  void ResetSpectrumData(bool ResetPileUpSpectrum, bool ResetDSBackground);
  // Ends the spectra of the run: the pointers become null, the spectra are
  // kept for the next runs of the engine.
  void DoneSpectrum();
  // The spectra of the run (null outside CreateSpectrum .. DoneSpectrum).
  const TSpectrum* SimulatedSpectrum() const { return FWork.Spectrum; }
  const TSpectrumElements& ElementSpectra() const { return FWork.SpectrumElements; }
  const TSpectrum* PileupSpectrumOfRun() const { return FWork.PileupSpectrum; }
  // The gamma lines of a gamma-yield run.
  const TPIGEList* GammaLines() const { return FWork.PIGEList; }
  // The stacks the engine works on: the copies of the model's bound last,
  // as the current sub-run changes them (null before the first binding).
  const TTarget* RunTarget() const { return FContext.Target; }
  const TTarget* RunFoil() const { return FContext.Foil; }
  const TTarget* RunWindow() const { return FContext.Window; }
  // The run's setup and calculation settings as the current sub-run
  // changes them (null before the first binding).
  const TSetup* RunSetup() const { return FContext.Setup; }
  const TCalc* RunCalc() const { return FContext.Calc; }
  // What the runs compute from and what they write.
  const TRunContext& Context() const { return FContext; }
  TRunWorkspace& Workspace() { return FWork; }
  const TRunWorkspace& Workspace() const { return FWork; }

  // One complete run. Throws EMathError when the targets cannot be
  // initialised or the settings cannot be run; the spectra then stay as
  // created.
  void StartCalculateSpectrum();
  // One run as the simulate command makes it: the spectra created for the
  // sample alone, the overflow and abort flags cleared, StartCalculateSpectrum.
  // The spectra stay until DoneSpectrum; a run that throws frees them and
  // the error propagates.
  void RunSpectrum();
  // The calculation for the current target configuration: thickness
  // distributions, substrate roughness or the single slab calculation.
  void CalculateSpectrum();
  // Live-time correction of every simulated spectrum when Setup asks for it.
  void CalculateLifeTimeCorrection();

  // The last run was one slab calculation whose spectra its slab records
  // hold alone (no thickness distribution, substrate roughness, dual
  // scattering, pile-up or gamma yields): a new calibration is a new
  // spreading of the records.
  bool LastRunRespreadable() const { return FLastRunRespreadable; }
  // The spectra of a respreadable run, spread anew from its slab records
  // with the current calibration, as RunSpectrum leaves them: created,
  // filled, live-time corrected; they stay until DoneSpectrum.
  void SpreadSlabRecords(const std::vector<TSlabRecord>& Records);
  // Energy-loss accuracy of the runs (keV per Runge-Kutta step); 0: a
  // thousandth of the smallest energy per channel of the calibration. A fit
  // holds it, so that a changed calibration alone needs no transport.
  double HeldAccuracyRK = 0;

  // The calculation log Path.LogFilePath + "Zorvik.log", only when
  // Calc.LogFile: OpenLogFile creates it anew with its first line (a file
  // that cannot be written is left as it is, without a message);
  // AppendLogFile opens it for the writes of a slab calculation (a failure
  // shows up at the first write); CloseLogFile closes it.
  void OpenLogFile();
  void AppendLogFile();
  void CloseLogFile();

  // The slab-by-slab calculation of one target configuration
  // (SimulateSingle.cpp). Adds to the spectra; physics failures and write
  // errors of the log propagate.
  void CalculateSpectrumSingle();
  // Dual scattering in the slab calculation: the auxiliary object of a
  // first-generation calculation, and the second-generation contribution of
  // element el of layer lay between the depths x0 and x1 of a slab, with
  // the incident ion's mean energies E0, E1 and variances V0, V1 there.
  void CreateDualScattering();
  void FreeDualScattering();
  void CalculateDualScattering(int lay, int el, double x0, double x1, double E0, double E1,
                               double V0, double V1);
  // Weighted sub-runs over the thickness distributions of the layers and
  // over the tilts of a rough substrate.
  void CalculateSpectrumDDistribution();
  void CalculateSpectrumAlphaDistribution();
  // Background of dual scattering for rough samples into DSBackground;
  // false when nothing was computed.
  bool CalculateDSBackgroundRough();
  // The dual-scattering contribution on its own: a run with dual scattering
  // minus one without, into DSBackgroundSpectrum, each bracketed by
  // CreateSpectrum and DoneSpectrum. False when a run failed; an aborted
  // run leaves the spectrum empty. Element and isotope spectra stay off.
  bool CalculateDSBackground(TSpectrum& DSBackgroundSpectrum);

  // The rule that spreads the slab records.
  TKernelRule KernelRule = TKernelRule::ClosedForm;
  // A run ends at the next slab once this is set (from any thread),
  // whatever its hooks.
  std::atomic<bool> Abort{false};

 private:
  friend class TRunScope;
  friend class TSlabCalculation;
  // The context of the current run (made by BindModel) and the workspace
  // of the engine's runs.
  TRunContext FContext;
  TRunWorkspace FWork;
  // The slab calculation of one target configuration on the context C: the
  // run's own, or that of the second generation of dual scattering.
  void CalculateSpectrumSingle(const TRunContext& C);
  // Where the run reports.
  TWorkerRunHooks FOwnHooks{Abort};
  TRunHooks* FHooks = &FOwnHooks;

  // Binds the model of a run at the outermost call of the engine, with
  // fresh copies of the stacks, the setup and the calculation settings.
  void BindModel();
  // The run's copies of the sample, the outgoing-side sample (null when it
  // is the sample), the foil and the window. Earlier: the last copies whose
  // summed stopping was bound, lending it to the next binding.
  static constexpr std::size_t NumRunStacks = 4;
  using TStackCopies = std::array<std::unique_ptr<TTarget>, NumRunStacks>;
  TStackCopies FRunStacks, FEarlierStacks;
  bool FRunStacksBound = false;
  // The run's stacks get their summed stopping (outside the shared lists'
  // lock), the earlier copies lending theirs.
  void BindRunStackGrids();
  // Abort is set or the hooks abort.
  bool AbortRequested() const;
  // What the engine runs: FModelOf's model at each run, or FModel.
  std::function<TRunModel()> FModelOf;
  TRunModel FModel;
  // The run's setup; the earlier one, whose detector layer was bound last,
  // lends its summed stopping to the next binding as the stacks do.
  std::unique_ptr<TSetup> FRunSetup, FEarlierSetup;
  TCalc FRunCalc;
  int FDepth = 0;  // nested calls of the engine
  bool FLastRunRespreadable = false;
};

// The outermost call of the engine binds the model of the run; the calls
// within it run on the same binding.
class TRunScope {
 public:
  explicit TRunScope(TSimulate& Sim) : FSim(Sim) {
    if (FSim.FDepth++ == 0) FSim.BindModel();
  }
  ~TRunScope() { --FSim.FDepth; }
  TRunScope(const TRunScope&) = delete;
  TRunScope& operator=(const TRunScope&) = delete;

 private:
  TSimulate& FSim;
};

// Saves Calc.DualScattering and Calc.EMin for the duration of a calculation
// and puts them back however the scope is left. Rough: the background of the
// rough sample replaces dual scattering. The cut-off is raised to the lowest
// energy at which all stopping tables in use hold data.
class TRunSettingsGuard {
 public:
  TRunSettingsGuard(TCalc& ACalc, bool Rough, double StoppingEMin);
  ~TRunSettingsGuard();
  TRunSettingsGuard(const TRunSettingsGuard&) = delete;
  TRunSettingsGuard& operator=(const TRunSettingsGuard&) = delete;

 private:
  TCalc& FCalc;
  bool FDualScattering;
  double FEMin;
};
