#pragma once
// The commands that run the engine or the fit on the program's model: a
// simulation, a simulation from targets, the dual-scattering background and
// the fit. They hold no widget: each builds the run from the model, runs
// the engine or the fit with the status and message hooks, and writes the
// result back, while what shows (the busy state, the wait cursor, the
// chart's series, the tool windows) is reached through TCommandView. The
// menu and the automation both call them.
//
// Beside them, what the commands decide without a widget: the input checks
// before a run, the chi-square and largest difference between the measured
// and the simulated spectrum with their status texts, and the waits for
// the named locks that keep the window serving events.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/NamedLock.h"

class TRegions;
class TSpectrum;

namespace zorvik::gui {

// The findings of the checks before a simulation on the global model
// (reactions, window, foil, target, incident ion), each heading followed by
// the warning item's text; empty when every check holds. The target's layer
// boundaries are recomputed on the way.
std::string SimulateInputErrors(bool AreReactionsChosen);

// Chi-square over the regions between measured counts E and simulated
// counts S by the regions' method; Chi2Norm is Chi2Value per degree of
// freedom: the channels with counts in either spectrum (the regions for the
// integrals) less the Parameters fitted to S, 0 without any.
void Chi2(std::span<const double> E, std::span<const double> S, const TRegions& Regions,
          double& Chi2Value, double& Chi2Norm, int Parameters = 0);
// Appends to the calculation log FileName, after the runs it holds, an
// empty line and the chi-square of E against S as Chi2 computes it:
// "Chi-square: 123.4567", "Degrees of freedom: 120" and "Chi-square/dof:
// 1.0288" ("unknown" without a degree of freedom). Nothing when the log
// cannot be opened.
void LogChi2(std::span<const double> E, std::span<const double> S, const TRegions& Regions,
             int Parameters, const std::string& FileName);
// "Χ²: 1.9   Χ²ᵣ: 0.4750".
std::string Chi2Text(double Chi2Value, double Chi2Red);
// The fit's box when it stopped at its iteration limit: the fit's own
// words, the iterations used of the limit, that the values found are kept,
// and reduced chi-square before and after (a value below 0: not known).
std::string NotConvergedText(int MaxIterations, double Chi2RedBefore, double Chi2RedAfter);

// Largest relative difference (E - S) / E in percent, with sign, over the
// regions' channels within both spectra, among the channels whose |E| is
// above Threshold; Channel 0 and Difference 0 without one.
void MaxDifference(std::span<const double> E, std::span<const double> S, const TRegions& Regions,
                   double Threshold, double& Difference, int& Channel);
// "Max. difference 50.000% in channel 3".
std::string MaxDifferenceText(double Difference, int Channel);

// The targets of a simulation from targets: a 2-D array of numbers (rows
// by columns, each within its bounds), column 1 the target, the later
// columns outgoing-side targets; a Dimensions other than 2 is refused.
struct TTargetsArray {
  int Dimensions = 2;
  int RowLow = 1, RowHigh = 0;
  int ColLow = 1, ColHigh = 0;
  std::vector<double> Data;  // row by row
  // Index arithmetic in 64 bits: the bounds may reach those of 32-bit integers.
  double At(int Row, int Col) const {
    const std::int64_t cols = std::int64_t{ColHigh} - ColLow + 1;
    return Data.at(static_cast<std::size_t>((std::int64_t{Row} - RowLow) * cols +
                                            (std::int64_t{Col} - ColLow)));
  }
  // One column read down its rows.
  std::vector<double> Column(int Col) const;
};
inline constexpr char TargetsNot2DText[] = "Targets must be a 2-dimensional array";

// A wait for a named lock on the window's thread: 100 ms slices, between
// them the status text and the event pump; Aborted (Esc) ends it.
struct TLockWaitHooks {
  std::function<void()> Pump;
  std::function<bool()> Aborted;
  std::function<void(const std::string&)> Status;
};
inline constexpr char WaitingForInstanceText[] = "Waiting for another instance of the program...";
inline constexpr int kLockSliceMs = 100;

enum class TPumpedWait { Obtained, Aborted, Failed };
TPumpedWait WaitForLockPumped(zorvik::platform::TNamedLock* Lock, const TLockWaitHooks& Hooks);

class TMainFormState;

// The fit window's settings as the fit reads them when it starts.
struct TFitSettings {
  bool EnergyCalibration = false;
  bool ParticlesSr = false;
  bool LayerRoughness = false;
  bool LayerComposition = false;
  int LayerNr = 1;
  int MaxIterations = 0;
  double MaxError = 0;
  bool CalculateErrors = false;
};

// What the commands show and read of the user interface. The main window
// implements it; a test records it.
class TCommandView {
 public:
  virtual ~TCommandView() = default;

  // The busy flags and the document's run options.
  virtual TMainFormState& RunState() = 0;
  // The reactions dialog, for a run without chosen reactions.
  virtual void ChooseReactions() = 0;
  // A busy flag changed: the commands' enable states follow.
  virtual void RunStateChanged() = 0;
  virtual void ShowWaitCursor(bool On) = 0;
  // The elements of the shown element spectra, which a run that adds to the
  // shown spectra keeps.
  virtual std::vector<int> ShownElementZ() = 0;
  // The shown simulated spectra copied into the model's spectra, for a run
  // that adds to them.
  virtual void ShownToSimulated() = 0;
  // The model's simulated spectra shown, after a run that was not aborted.
  virtual void ShowSimulated() = 0;
  // A dual-scattering background shown; AddToSpectrum adds it to the shown
  // simulated spectrum.
  virtual void ShowDSBackground(const TSpectrum& Background, bool AddToSpectrum) = 0;
  // The gamma lines of the last run changed.
  virtual void GammaLinesChanged() = 0;
  // The measured spectrum into S; false without one.
  virtual bool MeasuredSpectrum(TSpectrum& S) = 0;
  // Chi-square and its reduced value of the shown spectra; false unless a
  // measured and a simulated spectrum are shown.
  virtual bool ShownChi2(double& Chi2Value, double& Chi2Red) = 0;
  // The counts of the shown measured and simulated spectra; false unless
  // both are shown.
  virtual bool ShownCounts(std::vector<double>& Measured, std::vector<double>& Simulated) = 0;
  // The fit window's settings; nullopt without the window. ErrorsOff (a
  // fit of the automation) clears the window's fit-error check first.
  virtual std::optional<TFitSettings> FitSettings(bool ErrorsOff) = 0;
  // A run ended: the tool windows and the chi-square panel follow.
  virtual void RunFinished() = 0;
  // The end of a run, after RunFinished: deferred effects and enable states.
  virtual void RunEnded() = 0;
  // A client's run brings a shown window to the front.
  virtual void FocusForClient() = 0;
};

class TCommands {
 public:
  explicit TCommands(TCommandView& View) : FView(View) {}

  TCommandView& View() { return FView; }

  // Every failed check before a run in one box; true when the input is invalid.
  bool InputError();
  // The simulation with the current model, shown; false when the engine
  // failed or the input is invalid.
  bool SimulateSpectrum();
  // SimulateSpectrum with a box for whatever escapes it.
  bool SimulateSpectrumSafe();
  // One simulation per outgoing-side column of V, the first starting from
  // empty spectra as the document says, the later ones adding to it.
  bool SimulateSpectrumFromTargets(const TTargetsArray& V);
  bool SimulateSpectrumFromTargetsSafe(const TTargetsArray& V);
  // The dual-scattering background of the current model, shown;
  // AddToSpectrum adds it to the simulated spectrum too. False when the
  // engine failed or the input is invalid.
  bool CalculateDSBackground(bool AddToSpectrum);
  // The fit with the fit window's settings, then the final simulation on
  // every path; false when the fit failed, the input is invalid or a fit
  // already runs (which goes on undisturbed). An exception of the fit goes
  // on to the caller after the final simulation. ErrorsOff: see
  // TCommandView::FitSettings.
  bool FitSpectrum(bool ErrorsOff = false);

 private:
  bool Simulate(bool DeleteSpectrum);

  TCommandView& FView;
};

// The program's commands, those of the main window; null outside its life.
extern TCommands* ProgramCommands;

}  // namespace zorvik::gui
