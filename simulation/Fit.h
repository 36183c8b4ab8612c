#pragma once
// Fit of the energy calibration, the number of particles times solid angle,
// the roughness of one layer and the amounts of that layer's elements to a
// measured spectrum: a downhill-simplex search over the chi-square of the
// simulated total spectrum in the chi-square regions. Each evaluation puts
// the trial values into the global Setup and Target, or a worker's copy of
// them, and runs one simulation; the search's simulations leave out the
// products that cannot reach the regions (see FitCutOffEnergy), those of
// the result are complete. The fit leaves the model at the fitted values;
// out of bounds, aborted or failed by an error of a simulation it puts
// Setup, Target and Calc back as they were at its start.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "simulation/Regions.h"

class TSpectrum;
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

// Simulations a fit runs at once, each on its own copy of the model: Threads
// > 0 that many, 0 (the default) the machine's cores. The result does not
// depend on it.
void SetFitThreads(int Threads);
int FitThreads();

// Simulations run by the latest call of Fit, its error estimate included.
int FitSimulations();
// Evaluations of the latest call of Fit that changed only particles * sr and
// rescaled the last simulation instead of running one.
int FitRescaledEvaluations();
// Evaluations of the latest call of Fit that changed only the calibration
// (and particles * sr) and spread the last run's slab records anew.
int FitRespreadEvaluations();

// The fit (see the unit comment). LayerNr is the 1-based layer of roughness
// and composition. MaxIterations (at least 1) bounds the simplex
// iterations; Accuracy is the relative accuracy demanded of every parameter
// and the scale of the first simplex. CalculateErrors: a successful fit
// estimates the errors, the quality of fit, fills FitResults and shows it.
// FixedParameter 0, or a position 1..n held at its model value.
// Results: Chi2 of the mean vertex (-1 out of bounds or aborted; unchanged
// when nothing is fitted or only particles * sr is fitted), Failed, and Msg
// (empty on success). An exception of a simulation propagates after the
// model is restored.
void Fit(bool EnergyCalibration, bool ParticlesSr, bool LayerRoughness, bool LayerComposition,
         int LayerNr, TChi2Evaluation Chi2Evaluation, const TSpectrum& ExpSpectrum,
         int MaxIterations, double Accuracy, bool CalculateErrors, int FixedParameter, double& Chi2,
         bool& Failed, std::string& Msg);
