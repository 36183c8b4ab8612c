#pragma once
// Fit of the energy calibration, the number of particles times solid angle,
// the roughness of one layer and the amounts of that layer's elements to a
// measured spectrum: a downhill-simplex search over the chi-square of the
// simulated total spectrum in the chi-square regions. Each evaluation puts
// the trial values into a worker's copy of the model and runs one
// simulation; the search's simulations leave out the products that cannot
// reach the regions (see FitCutOffEnergy), those of the result are
// complete. The fit works on a copy of the model it is given and returns
// the model afterwards: the fitted values, or, out of bounds or aborted,
// the values at its start.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "simulation/Regions.h"
#include "simulation/RunHooks.h"
#include "simulation/Simulate.h"

class TSetup;
class TSpectrum;
class TTarget;
struct TSlabRecord;

// Parameter slots: 1 energy per channel a, 2 calibration offset b,
// 3 particles * sr, 4 roughness of the layer, 5.. the amounts of the layer's
// elements in element order.
constexpr int MaxFitParameters = 44;
constexpr int FitSlotA = 1;
constexpr int FitSlotB = 2;
constexpr int FitSlotNdO = 3;
constexpr int FitSlotRoughness = 4;
constexpr int FitSlotFirstAmount = 5;

// One simplex vertex; positions 1..44 (index 0 unused).
struct TVertex {
  std::array<double, MaxFitParameters + 1> Param{};
  // Error of each position; negative when it is not known.
  std::array<double, MaxFitParameters + 1> Error{};
  double Chi2 = 0;
  double Q = -1;  // quality of fit; negative when it is not known
};

// The chosen parameter groups numbered in slot order to the positions
// 1..n of a vertex.
class TFitParameters {
 public:
  // NumLayerElements: elements of the fitted layer; 0 when that layer does
  // not exist, which also drops the roughness slot. FixedParameter k > 0
  // removes position k and moves the higher ones down by one.
  TFitParameters(bool EnergyCalibration, bool ParticlesSr, bool LayerRoughness,
                 bool LayerComposition, bool LayerExists, int NumLayerElements, int FixedParameter);

  int NumParameters() const { return FNum; }  // n
  // Position of slot 1..44, 0 when the slot is not fitted.
  int PosInParameter(int Slot) const;
  // Slot of position 1..n.
  int SlotOfPosition(int Pos) const;

 private:
  std::array<int, MaxFitParameters + 1> FPos{};
  std::array<int, MaxFitParameters + 1> FSlot{};
  int FNum = 0;
};

// Failure texts of the fit.
inline constexpr const char* FitNothingToFit = "Nothing to fit. All parameters are fixed.";
inline constexpr const char* FitNotConverged = "Fit failed to reach desired accuracy";
inline constexpr const char* FitOutOfBounds =
    "Fit ran out of bounds. Initial values restored. Try again with better parameters.";
inline constexpr const char* FitAborted = "Fit was aborted. Initial values restored.";
// Followed by the names of the parameters the search left at their start.
inline constexpr const char* FitNotMoved = "Fit did not vary:";

// Passes of the error estimate's step reduction: the step h starts at 0.15
// of the value and is divided by 3 per pass until chi-square moves by less
// than 1; without that after this many passes the error stays unknown.
constexpr int MaxErrorStepReductions = 10;

// The detected energies a slab record's counts span before spreading and the
// widest of its distributions' widths, for the calibration of Z.
struct TProductReach {
  double Low = 0, High = 0, Width = 0;
  int Z = 0;
};
std::vector<TProductReach> ProductReach(const std::vector<TSlabRecord>& Records);

// The search of a fit leaves out products that cannot reach the channels it
// compares (the spreading covers five widths of each side): its runs stop
// at a cut-off energy, the lowest energy of the records of Reach that come
// within FitReachWidths of their widths of the energy Lowest(Z) of the
// lowest compared channel, less FitCutOffMargin of that energy for a model
// that has moved since Reach was taken. Minus infinity when no record
// reaches that channel. The result and its errors come from full runs.
constexpr double FitReachWidths = 6;
constexpr double FitCutOffMargin = 0.05;
double FitCutOffEnergy(const std::vector<TProductReach>& Reach,
                       const std::function<double(int Z)>& Lowest);

// Simulations a fit runs at once for a thread setting: Threads > 0 that
// many, 0 or less the cores the program may run on.
int FitThreadsFor(int Threads);

// What a fit is asked (see the unit comment). LayerNr is the 1-based layer
// of roughness and composition. MaxIterations (at least 1) bounds the
// simplex iterations; Accuracy is the relative accuracy demanded of every
// parameter and the scale of the first simplex. CalculateErrors: a
// successful fit estimates the errors and the quality of fit.
// FixedParameter 0, or a position 1..n held at its model value. The
// regions and the measured spectrum must outlive the fit.
struct TFitRequest {
  bool EnergyCalibration = false;
  bool ParticlesSr = false;
  bool LayerRoughness = false;
  bool LayerComposition = false;
  int LayerNr = 1;
  TChi2Evaluation Chi2Evaluation = Chi2Evaluation_Channels;
  const TSpectrum* ExpSpectrum = nullptr;
  const TRegions* Regions = nullptr;
  int MaxIterations = 1;
  double Accuracy = 1e-3;
  bool CalculateErrors = false;
  int FixedParameter = 0;
  // Simulations at once, as FitThreadsFor reads it.
  int Threads = 0;
  // The engine's rules for its runs: the kernel of the spreading and the
  // energy-loss accuracy (0: held at that of the start calibration).
  TKernelRule KernelRule = TKernelRule::ClosedForm;
  double HeldAccuracyRK = 0;
};

// What a fit tells and asks its command, on the thread that called Fit:
// the run hooks of its simulations there (progress, events, abort,
// messages) and its status texts. The simulations on the other threads
// tell nothing; the abort reaches them.
class TFitHooks : public TRunHooks {
 public:
  virtual void Status(const std::string& Text) { (void)Text; }
};

// What a fit gives back. Chi2 of the mean vertex (-1 out of bounds or
// aborted; the model's when nothing is fitted or only particles * sr is
// fitted), Failed and Msg (empty on success). The model afterwards: the
// fitted values, or the model's own where the fit put them back (out of
// bounds, aborted); WriteFitResult writes them into a model. With errors:
// the mean vertex with its errors, chi-square and quality of fit.
struct TFitResult {
  double Chi2 = 0;
  bool Chi2Computed = false;  // false: nothing fitted, or particles * sr alone
  bool Failed = false;
  std::string Msg;
  // Calibration and particles * sr afterwards, and the fitted layer's
  // roughness, areal density and element concentrations (element order).
  double a = 0, b = 0, NdO = 0;
  double Roughness = 0;
  double LayerD = 0;
  std::vector<double> Concentrations;
  bool ErrorsEstimated = false;
  TVertex Mean;
  // The parameters of Mean's positions.
  TFitParameters Parameters{false, false, false, false, false, 0, 0};
  // Simulations run, its error estimate included; evaluations that
  // rescaled the last simulation for a new particles * sr, and those that
  // spread the last run's slab records anew for a new calibration.
  int Simulations = 0;
  int RescaledEvaluations = 0;
  int RespreadEvaluations = 0;
};

// The fit of Request on a copy of Model; Model itself stays as it is. An
// exception of a simulation propagates.
TFitResult Fit(const TRunModel& Model, const TFitRequest& Request, TFitHooks& Hooks);

// The fitted values of the model afterwards of Result into Setup and Target
// (layer LayerNr), as the fit left them in its copy.
void WriteFitResult(const TFitResult& Result, int LayerNr, TSetup& Setup, TTarget& Target);
