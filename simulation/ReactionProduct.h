#pragma once
// The reaction product of one reaction at one depth on its way to the
// detector: the cross-section the incident ion sees, the product carried out
// of the sample along the exit direction with its spreads from electronic
// straggling, porosity, geometry and multiple scattering combined into one
// asymmetric Gaussian, the passage of the absorber foil and the detector's
// dead layer, and the detector resolution folded in. Two mean-energy
// corrections (surface and foil) serve the cheap evaluation of a slab's
// middle. Reads Setup, Calc, Target, TargetOut, Foil and SimulationMode.
// Energies keV, cross-sections mb/sr.

#include <optional>

#include "core/Calc.h"
#include "core/IonState.h"
#include "core/Modes.h"

class TExitPathTables;
class TSetup;
class TTarget;

// The first slab of a layer evaluates its front separately; every slab
// evaluates its back.
enum class TReactionPass { Front, Back };

// Working state and results of one evaluation; the slab loop owns one and
// reuses it for every reaction.
struct TReactionProduct {
  // The reaction product; at the end its electronic straggling is the
  // detected-energy distribution including the detector resolution.
  TIonState IonOut;
  TIonState IonScatter;  // the incident ion just before the reaction
  TaGauss GeoStraggling;
  TaGauss MSInStraggling;
  TaGauss MSOutStraggling;
  double CrSec = 0;  // mb/sr
  // Mean of the combined distribution at the exit surface minus the mean of
  // the electronic straggling alone.
  double SurfaceShift = 0;
  // Mean of the fitted distribution behind the foil minus the mean of the
  // electronic straggling alone.
  double FoilShift = 0;
  // A spread became wider than the energy it spreads; not counted.
  bool EnergyBelowZero = false;
};

// Points of the evaluation at which the calculation log takes its columns.
enum class TReactionStage {
  AfterReaction,  // the product right after the reaction
  AtSurface,      // at the exit surface with the separate spreads
  SurfaceTotal,   // after the fit of all spreads at the surface
  FoilPorosity,   // the porosity straggling behind the foil
  AfterFoil,      // after the fit behind the foil
  Detected,       // after the detector's dead layer
};

class TReactionProductLog {
 public:
  virtual ~TReactionProductLog() = default;
  virtual void Stage(TReactionStage Stage, const TReactionProduct& P) = 0;
};

// What the way of a product to the detector reads of a run's model: the
// stacks keep their surface-reach caches.
struct TProductModel {
  const TSetup& Setup;
  const TCalc& Calc;
  TTarget& Target;
  TTarget& TargetOut;
  TTarget& Foil;
  TSimulationMode SimulationMode = TSimulationMode::Particles;
  double EMin = 0;  // keV, the cut-off of the run (or lowered for a product)
  // The run's tables of the products' way out of TargetOut; null: the
  // layers' own propagation everywhere.
  TExitPathTables* ExitPaths = nullptr;
};

// The calculation settings of a product's way: Model.Calc with the cut-off
// Model.EMin, copied into Storage where the two cut-offs differ.
const TCalc& ProductCalc(const TProductModel& Model, std::optional<TCalc>& Storage);

// Evaluates the product of data set CrsecNr of isotope iso of element el of
// layer lay (1-based indices into Model.Target) for a reaction of IonIn. Log
// (null when the log is off) receives every stage. Model.EMin replaces
// Model.Calc.EMin.
void CalculateReactionProduct(const TProductModel& Model, TReactionPass Pass,
                              const TIonState& IonIn, int lay, int el, int iso, int CrsecNr,
                              TReactionProduct& P, TReactionProductLog* Log = nullptr);
