/*
 * Carries out the simulation, background and fit commands on the global model, reaching the window
 * through TCommandView. Each command first refuses a busy state, missing objects or invalid input,
 * then sets its run flag, calls the engine, shows or reports the outcome and tells the view that
 * the run has ended. Simulate is the common core: the run from a targets array calls it once per
 * outgoing target, and a fit ends with it. The free functions supply the input check, the
 * chi-square, its log lines and the wait for a lock. Global settings and the run state are shared,
 * so the order of these steps matters.
 */
#include "gui/main/Commands.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/Status.h"
#include "core/StringUtils.h"
#include "gui/main/MainFormLogic.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "simulation/CalcLog.h"
#include "simulation/Fit.h"
#include "simulation/Globals.h"
#include "simulation/PIGEList.h"
#include "simulation/ProgramEngine.h"
#include "simulation/ProgramFit.h"
#include "simulation/Regions.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "simulation/ValidateSetup.h"
#include "validation/ValidateCrossSec.h"
#include "validation/ValidateTarget.h"

namespace zorvik::gui {

namespace {

// The warning text sits in a static shared by the validators. It must be read right after the
// failing check, before another check can replace it.
void AddFinding(std::string& Msg, bool Valid, const char* Heading) {
  if (Valid) return;
  Msg += Heading;
  Msg += TValidate::WarningItem.Text();
}

// A null target adds no finding. The concentrations and the unknown elements are tested
// separately, so one target can appear twice in the message.
template <class TValidator>
void CheckLayers(std::string& Msg, const TTarget* T, const char* Heading) {
  if (!T) return;
  AddFinding(Msg, TValidator::IsValidElementConcentrations(T->ConcentrationOK()), Heading);
  AddFinding(Msg, TValidator::IsValidUnknownElement(T->ContainsUnknownElement()), Heading);
}

// Sets a flag for a scope and clears it on every path out.
class TFlagScope {
 public:
  // The destructor writes false and does not bring back an earlier value, so two nested scopes on
  // one flag would clear it at the end of the inner one.
  explicit TFlagScope(bool& Flag) : FFlag(Flag) { FFlag = true; }
  ~TFlagScope() { FFlag = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& FFlag;
};

// The view's wait cursor from Begin to End or the end of the scope.
class TViewCursor {
 public:
  // FOn pairs each ShowWaitCursor(true) with one false. End may therefore be called early, before
  // a message box, and the destructor then does nothing.
  explicit TViewCursor(TCommandView& View, bool Begun = false) : FView(View) {
    if (Begun) Begin();
  }
  ~TViewCursor() { End(); }
  TViewCursor(const TViewCursor&) = delete;
  TViewCursor& operator=(const TViewCursor&) = delete;
  void Begin() {
    if (FOn) return;
    FOn = true;
    FView.ShowWaitCursor(true);
  }
  void End() {
    if (!FOn) return;
    FOn = false;
    FView.ShowWaitCursor(false);
  }

 private:
  TCommandView& FView;
  bool FOn = false;
};

constexpr char ProblemTitle[] = "Problem calculating spectrum";
constexpr char InconsistentTargetsText[] =
    "The structure of the targets is inconsistent. The calculated spectrum may be incorrect.";

}  // namespace

TCommands* ProgramCommands = nullptr;

// Collects the findings of all checks instead of stopping at the first, so the user sees them
// together. An empty string means valid input. A missing cross-section list counts as 0 chosen.
std::string SimulateInputErrors(bool AreReactionsChosen) {
  std::string msg;
  const char* reactions = "Reaction cross-sections are not valid.\r\n";
  AddFinding(msg, TValidateListOfCrSecs::IsValidReactionsChoosen(AreReactionsChosen), reactions);
  AddFinding(msg,
             TValidateListOfCrSecs::IsValidNumberOfChoosenCrSecs(
                 ::ListOfCrSecs ? ::ListOfCrSecs->NumberOfChoosenCrSecs() : 0),
             reactions);
  CheckLayers<TValidateWindow>(msg, ::Window, "The 'Window' is not valid.\r\n");
  CheckLayers<TValidateFoil>(msg, ::Foil, "The 'Foil' is not valid.\r\n");
  const char* target = "The 'Target' is not valid.\r\n";
  CheckLayers<TValidateTarget>(msg, ::Target, target);
  // SetLayerBoundary runs before D is tested, so this check also writes to the global target.
  if (::Target) {
    ::Target->SetLayerBoundary();
    AddFinding(msg, TValidateTarget::IsValidD(::Target->D), target);
    AddFinding(msg, TValidateTarget::IsValidNumberOfLayers(::Target->NumberOfLayers()), target);
  }
  if (::Projectile)
    AddFinding(msg, TValidateSetup::IsValidProjectile(*::Projectile),
               "The 'Projectile' is not valid.\r\n");
  return msg;
}

// An unknown method leaves the sum at 0. The divisor comes from DegreesOfFreedom, which takes the
// number of fitted parameters into account, and not from the count n.
void Chi2(std::span<const double> E, std::span<const double> S, const TRegions& Regions,
          double& Chi2Value, double& Chi2Norm, int Parameters) {
  int n = 0;
  Chi2Value = 0;
  switch (Regions.Chi2Evaluation) {
    case Chi2Evaluation_Channels:
      Regions.GetChi2(E, S, Chi2Value, n);
      break;
    case Chi2Evaluation_Integrals:
      Regions.GetChi2Integral(E, S, Chi2Value, n);
      break;
    default:
      break;
  }
  Chi2Norm =
      ReducedChi2(Chi2Value, Regions.DegreesOfFreedom(Regions.Chi2Evaluation, E, S, Parameters));
}

// Everything is computed before the file is opened. With no degrees of freedom left the reduced
// value has no meaning, so "unknown" is written in its place. A log that cannot be opened is
// passed over silently.
void LogChi2(std::span<const double> E, std::span<const double> S, const TRegions& Regions,
             int Parameters, const std::string& FileName) {
  double chi2 = 0, reduced = 0;
  Chi2(E, S, Regions, chi2, reduced, Parameters);
  const int nu = Regions.DegreesOfFreedom(Regions.Chi2Evaluation, E, S, Parameters);
  TLogFile log;
  if (!log.Append(FileName)) return;
  try {
    log.WriteLn();
    log.WriteLn("Chi-square: " + FloatToStrX(4, chi2));
    log.WriteLn("Degrees of freedom: " + std::to_string(nu));
    log.WriteLn("Chi-square/dof: " + (nu > 0 ? FloatToStrX(4, reduced) : std::string("unknown")));
    log.Close();
  } catch (const std::exception&) {
    // A log that cannot be written loses these lines, as the runs' own.
  }
}

std::string Chi2Text(double Chi2Value, double Chi2Red) {
  return "\u03a7\u00b2: " + FloatToStrX(1, Chi2Value) +
         "   \u03a7\u00b2\u1d63: " + FloatToStrX(3, Chi2Red);
}

// A negative reduced chi-square stands for "not known". With both values the text shows the
// change, with the later one alone just that value, and otherwise no chi-square line.
std::string NotConvergedText(int MaxIterations, double Chi2RedBefore, double Chi2RedAfter) {
  const std::string n = std::to_string(MaxIterations);
  std::string text = std::string(FitNotConverged) + "\r\n\r\nThe fit stopped after " + n + " of " +
                     n +
                     " iterations (Max iterations of the fit window); the values it found "
                     "are kept.";
  const std::string red = "\u03a7\u00b2\u1d63";
  if (Chi2RedBefore >= 0 && Chi2RedAfter >= 0)
    text += "\r\n" + red + ": " + FloatToStrX(3, Chi2RedBefore) + " \u2192 " +
            FloatToStrX(3, Chi2RedAfter);
  else if (Chi2RedAfter >= 0)
    text += "\r\n" + red + " after the fit: " + FloatToStrX(3, Chi2RedAfter);
  return text;
}

// Finds the largest relative difference (E - S) / E over all regions, in percent and with its
// sign: E = 200 and S = 250 give -25. Without a difference above the threshold both results stay
// 0.
void MaxDifference(std::span<const double> E, std::span<const double> S, const TRegions& Regions,
                   double Threshold, double& Difference, int& Channel) {
  Difference = 0;
  Channel = 0;
  const int c = std::min(static_cast<int>(E.size()) - 1, static_cast<int>(S.size()) - 1);
  for (int r = 1; r <= Regions.NumRegions(); ++r) {
    const int lo = Regions.Region[r].MinChannel();
    const int hi = Regions.Region[r].MaxChannel();
    if (!((lo >= 0 && lo <= c) || (lo <= 0 && hi >= 0))) continue;
    // Sorting the spectrum's ends with the region's ends puts their overlap in the middle. With c
    // = 1023 and a region from 100 to 2000 the order is 0, 100, 1023, 2000, so channels 100 to
    // 1023 are compared. A region entered as 200 to 100 works too.
    std::array<int, 4> ends{0, c, lo, hi};
    std::sort(ends.begin(), ends.end());
    for (int i = ends[1]; i <= ends[2] && i <= c; ++i) {
      const double e = E[static_cast<std::size_t>(i)];
      const double d = e - S[static_cast<std::size_t>(i)];
      // The threshold is tested before the division, so with a threshold of 0 or more an empty
      // channel is not divided by. The strict comparison keeps the first of several equal
      // channels.
      if (d != 0 && std::fabs(e) > Threshold && std::fabs(d / e) > std::fabs(Difference)) {
        Difference = d / e;
        Channel = i;
      }
    }
  }
  Difference *= 100;
}

std::string MaxDifferenceText(double Difference, int Channel) {
  return ConcatWords("Max. difference", FloatToStrX(3, Difference), "% in channel",
                     std::to_string(Channel));
}

// Element 0 of the result is row RowLow, whatever the array's lower bound. RowHigh below RowLow
// gives an empty vector.
std::vector<double> TTargetsArray::Column(int Col) const {
  std::vector<double> v;
  // Counted apart from the row number, which may end at the largest integer.
  for (std::int64_t k = 0; k <= std::int64_t{RowHigh} - RowLow; ++k)
    v.push_back(At(static_cast<int>(RowLow + k), Col));
  return v;
}

// Waits in short slices so that the caller's event loop keeps running. The status text appears
// once, when the first try fails, and is removed on each way out that follows it.
TPumpedWait WaitForLockPumped(zorvik::platform::TNamedLock* Lock, const TLockWaitHooks& Hooks) {
  using zorvik::platform::TLockWaitResult;
  bool waiting = false;
  for (;;) {
    // The first try has a timeout of 0, so a free lock is taken without pumping events or showing
    // a status.
    switch (zorvik::platform::WaitForLock(Lock, waiting ? kLockSliceMs : 0)) {
      case TLockWaitResult::Obtained:
        if (waiting && Hooks.Status) Hooks.Status("");
        return TPumpedWait::Obtained;
      case TLockWaitResult::Failed:
        if (waiting && Hooks.Status) Hooks.Status("");
        return TPumpedWait::Failed;
      case TLockWaitResult::TimedOut:
        break;
    }
    if (!waiting && Hooks.Status) Hooks.Status(WaitingForInstanceText);
    waiting = true;
    if (Hooks.Pump) Hooks.Pump();
    // Asked after the pump, because the user's abort can arrive through the events just handled.
    if (Hooks.Aborted && Hooks.Aborted()) {
      if (Hooks.Status) Hooks.Status("");
      return TPumpedWait::Aborted;
    }
  }
}

// ------------------------------------------------------------ commands

bool TCommands::InputError() {
  // Invalid input counts as an error even when there is no message dialog to show it.
  const std::string msg = SimulateInputErrors(ReactionsChoosen);
  if (msg.empty()) return false;
  if (MessageDlgX) MessageDlgX->ShowError("Unable to calculate a spectrum", msg);
  return true;
}

bool TCommands::SimulateSpectrum() { return Simulate(FView.RunState().DeleteSpectrumOnCalculate); }

// Returns false when the run is refused or an exception occurs. An abort is reported through
// SimulationAborted in the workspace and does not by itself turn the result false, so a caller
// that must know has to read that flag.
bool TCommands::Simulate(bool DeleteSpectrum) {
  TMainFormState& state = FView.RunState();
  if (state.Busy() || !::Simulate || !::Calc || !MessageDlgX) return false;
  // Reactions are chosen first; the run goes only over valid input.
  if (!ReactionsChoosen) FView.ChooseReactions();
  if (InputError()) return false;
  bool result = true;
  // Set before RunStateChanged, so the view already finds the run in progress when it updates
  // itself.
  state.CalculatingSpectrum = true;
  FView.RunStateChanged();
  ::Calc->ElementSpectrum = true;
  ::Calc->IsotopeSpectrum = true;
  // Created switched off: the cursor starts once the spectra are prepared, and the destructor ends
  // it if an exception leaves the block.
  TViewCursor cursor(FView);
  try {
    // Empty spectra, or those of the shown elements to add to.
    if (DeleteSpectrum) {
      ::Simulate->CreateSpectrum(0, TElementZList{});
    } else {
      const std::vector<int> list = FView.ShownElementZ();
      TElementZList z{};
      // The engine's list starts at index 1 and the view's at 0, so two shown elements fill z[1]
      // and z[2] with n = 2. Entries beyond MaxElementZ are dropped.
      const int n = std::min<int>(static_cast<int>(list.size()), MaxElementZ);
      for (int i = 1; i <= n; ++i) z[i] = list[static_cast<std::size_t>(i - 1)];
      ::Simulate->CreateSpectrum(n, z);
    }
    ::Simulate->Workspace().DataOverflow = false;
    ::Simulate->Workspace().SimulationAborted = false;
    if (!DeleteSpectrum) FView.ShownToSimulated();
    cursor.Begin();
    if (Status) Status->Show("Calculating spectrum....");
    const auto start = std::chrono::steady_clock::now();
    try {
      ::Simulate->OpenLogFile();
      ::Simulate->StartCalculateSpectrum();
    } catch (...) {
      // The failure is handled here so that the steps below still run: timing, status and cursor.
      // The log is closed if the run left it open, since the normal closing may not have been
      // reached.
      MessageDlgX->ShowError(ProblemTitle, "A problem occured while calculating the spectrum.");
      result = false;
      if (::Calc->LogFile) ::Simulate->CloseLogFile();
    }
    if (state.ShowTiming) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
      MessageDlgX->ShowInformation(
          "Time for simulation",
          ConcatWords("Time needed for simulation:", std::to_string(ms), "ms."));
    }
    DataSaved = false;
    // Ended before the abort message, so the dialog does not appear under a wait cursor.
    cursor.End();
    if (Status) Status->Show("");
    // An aborted run keeps what was shown.
    if (::Simulate->Workspace().SimulationAborted)
      MessageDlgX->ShowInputError("Calculation of spectrum was aborted.");
    else
      FView.ShowSimulated();
  } catch (...) {
    MessageDlgX->ShowError(ProblemTitle, "A problem occured while calculating the spectrum.");
    result = false;
  }
  ::Simulate->DoneSpectrum();
  // Both the normal path and the handler above arrive here, so the flag is cleared after either.
  // It has to happen before RunFinished and RunEnded, whose receivers may look at the state.
  state.CalculatingSpectrum = false;
  state.SpectrumChanged = true;
  // The gamma lines of a gamma-emission run in their order.
  if (::SimulationMode == TSimulationMode::GammaLines && ::PIGEList) {
    ::PIGEList->Sort();
    FView.GammaLinesChanged();
  }
  FView.RunFinished();
  // The log of the run ends with its chi-square against the measurement.
  if (result && ::Calc->LogFile && !::Simulate->Workspace().SimulationAborted && ::Regions) {
    // The counts come from the view after RunFinished. When it has no pair of spectra to offer,
    // the log stays without chi-square lines.
    std::vector<double> measured, simulated;
    if (FView.ShownCounts(measured, simulated))
      LogChi2(measured, simulated, *::Regions, FittedParameters(), Path->LogFilePath + LogFileName);
  }
  FView.RunEnded();
  return result;
}

// Catches what Simulate lets through, such as an exception from choosing the reactions or from a
// view callback outside its try block.
bool TCommands::SimulateSpectrumSafe() {
  try {
    return SimulateSpectrum();
  } catch (...) {
    if (MessageDlgX)
      MessageDlgX->ShowError(ProblemTitle,
                             "An unknown problem occured while calculating the spectrum.");
    return false;
  }
}

// The same outer net for the run over several targets. The restoring object inside has already run
// when the message appears.
bool TCommands::SimulateSpectrumFromTargetsSafe(const TTargetsArray& V) {
  try {
    return SimulateSpectrumFromTargets(V);
  } catch (...) {
    if (MessageDlgX)
      MessageDlgX->ShowError(
          ProblemTitle,
          "An unknown problem occured while calculating the spectrum from targets fast.");
    return false;
  }
}

// The first column describes the target and each further column one outgoing side with the layer
// it belongs to. Columns 0 to 3 thus give one target and up to three runs whose spectra add up. A
// first pass reads all columns into local objects, and the second changes the globals and
// simulates. An array with one column sets the target and returns true without a run.
bool TCommands::SimulateSpectrumFromTargets(const TTargetsArray& V) {
  if (!MessageDlgX || !::Target || !::Calc) return false;
  if (V.Dimensions != 2) {
    MessageDlgX->SetLastMessage(TargetsNot2DText);
    return false;
  }
  if (V.ColHigh < V.ColLow) return false;
  // Every column is read on its own first: a refused array changes nothing.
  {
    // This local target supplies the layer count against which the layer number in each later
    // column is checked.
    TTarget target;
    if (!target.SetFromVariant(V.Column(V.ColLow), ::Calc->Isotopes)) return false;
    for (std::int64_t j = std::int64_t{V.ColLow} + 1; j <= V.ColHigh; ++j) {
      TTarget out;
      const std::vector<double> column = V.Column(static_cast<int>(j));
      int index = 0;
      // index receives the position at which the layer number follows the outgoing target's own
      // data. If the column ends there, n becomes 0 and is refused below.
      if (!out.SetFromVariant(column, ::Calc->Isotopes, index)) return false;
      const double n = static_cast<std::size_t>(index) < column.size()
                           ? column[static_cast<std::size_t>(index)]
                           : 0;
      // The negated form refuses NaN as well. A fractional number inside the range is accepted and
      // rounded in the second pass: 2.6 of 3 layers runs as layer 3.
      if (!(n >= 1 && n <= target.NumberOfLayers())) {
        MessageDlgX->ShowError(ProblemTitle, InconsistentTargetsText);
        return false;
      }
    }
  }
  if (!::Target->SetFromVariant(V.Column(V.ColLow), ::Calc->Isotopes)) return false;
  // Without a separate outgoing target both globals point to one object, and reading a later
  // column would overwrite the target just set. One created here is removed at the end; one that
  // existed before is kept.
  const bool separate = ::TargetOut == ::Target;
  if (separate) CreateTargetOut();
  const int fromLayer = ::Calc->CreateSpectrumFromLayerNr;
  // The destructor does the restoring, so it also happens on the early return in the loop and when
  // an exception passes through.
  struct TRestore {
    bool Separate;
    int FromLayer;
    ~TRestore() {
      ::Calc->CreateSpectrumFromLayerNr = FromLayer;
      if (Status) Status->ShowMinor("");
      if (Separate) DestroyTargetOut();
    }
  } restore{separate, fromLayer};
  bool result = true;
  // The 64-bit counter can step past ColHigh even when that is the largest int. The first failed
  // run ends the loop.
  for (std::int64_t j = std::int64_t{V.ColLow} + 1; j <= V.ColHigh && result; ++j) {
    // The first outgoing side starts as the document says, the later ones
    // add to the spectra of those before.
    const bool deleteSpectrum =
        j < std::int64_t{V.ColLow} + 2 && FView.RunState().DeleteSpectrumOnCalculate;
    const std::vector<double> column = V.Column(static_cast<int>(j));
    int index = 0;
    if (!::TargetOut->SetFromVariant(column, ::Calc->Isotopes, index)) return false;
    // The row after the target-out shift.
    const int n = static_cast<std::size_t>(index) < column.size()
                      ? static_cast<int>(std::nearbyint(column[static_cast<std::size_t>(index)]))
                      : 0;
    ::Calc->CreateSpectrumFromLayerNr = n;
    if (Status)
      Status->ShowAuxiliary(ConcatWords("Calculating from targets layer", std::to_string(n)));
    // The layer is checked again against the global target, which is the one the run uses.
    if (n >= 1 && n <= ::Target->NumberOfLayers()) {
      result = Simulate(deleteSpectrum);
    } else {
      MessageDlgX->ShowError(ProblemTitle, InconsistentTargetsText);
      result = false;
    }
    if (Status) Status->ShowAuxiliary("");
    // Once the run reports IncidentIonEnergyIsZero the remaining columns are skipped, and the
    // result is that of the last run.
    if (::Simulate && ::Simulate->Workspace().IncidentIonEnergyIsZero) break;
  }
  return result;
}

// Unlike Simulate this does not offer the choice of reactions; without chosen ones the input check
// refuses the run. The spectrum is collected in the local s and reaches the view if the run
// succeeded and was not aborted.
bool TCommands::CalculateDSBackground(bool AddToSpectrum) {
  TMainFormState& state = FView.RunState();
  if (state.Busy() || !::Simulate || !::Calc || !MessageDlgX) return false;
  // The engine runs only over valid input, as a simulation does.
  if (InputError()) return false;
  TSpectrum s;
  ::Simulate->Workspace().DataOverflow = false;
  ::Simulate->Workspace().SimulationAborted = false;
  bool result = false;
  {
    // The inner block ends before any message is shown. Its locals are destroyed in reverse order,
    // the cursor first and then the flag, so dialogs open on an idle program.
    TFlagScope calculating(state.CalculatingSpectrum);
    FView.RunStateChanged();
    TViewCursor cursor(FView, true);
    if (Status) Status->Show("Calculating spectrum....");
    // The background leaves the element and isotope spectra off in the
    // program's settings; the engine's run changes only its own copy.
    ::Calc->ElementSpectrum = false;
    ::Calc->IsotopeSpectrum = false;
    try {
      result = ::Simulate->CalculateDSBackground(s);
    } catch (...) {
      result = false;
    }
    if (Status) Status->Show("");
  }
  DataSaved = false;
  if (::Simulate->Workspace().SimulationAborted)
    MessageDlgX->ShowInputError("Calculation of spectrum was aborted.");
  else if (result)
    FView.ShowDSBackground(s, AddToSpectrum);
  if (!result)
    MessageDlgX->ShowError("Problem calculating dual-scattering background",
                           "A problem occured while calculating the dual-scattering background.");
  FView.RunFinished();
  FView.RunEnded();
  return result;
}

// Checks the state, the settings and the input, fits the model to the measured spectrum, simulates
// with the values found and then reports. True means that the fit did not fail; the outcome of the
// final simulation is not part of the result.
bool TCommands::FitSpectrum(bool ErrorsOff) {
  TMainFormState& state = FView.RunState();
  // A fit started while one runs leaves the running one alone; it is
  // refused, as it fitted nothing.
  if (state.FittingSpectrum) return false;
  if (state.Busy() || !MessageDlgX || !::Regions) return false;
  const std::optional<TFitSettings> settings = FView.FitSettings(ErrorsOff);
  if (!settings) return false;
  // Reactions are chosen first; the fit goes only over valid input.
  if (!ReactionsChoosen) FView.ChooseReactions();
  if (InputError()) return false;
  bool failed = true;
  std::string message;
  // Reduced chi-square before, for a fit that stops at its iteration limit.
  double chi2Before = 0, redBefore = -1;
  // -1 marks a value the view could not give, which NotConvergedText understands as unknown.
  if (!FView.ShownChi2(chi2Before, redBefore)) redBefore = -1;
  // The final simulation with the fitted values on every path, also when
  // the fit raises; the exception then goes on to the caller.
  const auto finish = [this, &state] {
    // Cleared before the simulation, which refuses to start in a busy state. RunEnded follows here
    // as well, because a refused simulation returns before its own call.
    state.FittingSpectrum = false;
    SimulateSpectrum();
    FView.RunEnded();
  };
  try {
    state.FittingSpectrum = true;
    FView.RunStateChanged();
    // The cursor is a local of the try block, so it is gone before finish starts the simulation,
    // also when an exception unwinds the block.
    TViewCursor cursor(FView, true);
    TSpectrum spectrum;
    FView.MeasuredSpectrum(spectrum);
    double chi2 = 0;
    FitProgramModel(settings->EnergyCalibration, settings->ParticlesSr, settings->LayerRoughness,
                    settings->LayerComposition, settings->LayerNr, ::Regions->Chi2Evaluation,
                    spectrum, settings->MaxIterations, settings->MaxError,
                    settings->CalculateErrors, 0, chi2, failed, message);
  } catch (...) {
    // The exception leaves the function after the closing simulation, so the warning below is not
    // shown for it.
    finish();
    throw;
  }
  finish();
  if (failed && message == FitNotConverged) {
    // Read after finish, so the value belongs to the simulation with the fitted parameters and can
    // be set against the one taken before the fit.
    double chi2After = 0, redAfter = -1;
    if (!FView.ShownChi2(chi2After, redAfter)) redAfter = -1;
    message = NotConvergedText(settings->MaxIterations, redBefore, redAfter);
  }
  if (failed) MessageDlgX->ShowWarning("Fit failed", message);
  return !failed;
}

}  // namespace zorvik::gui
