#pragma once
// Calculation settings: physical models, what to include, step widths, accuracies,
// cut-off energy and which spectra and logs to produce.

#include <ostream>

#include "core/Modes.h"
#include "core/ScreeningRoughnessModes.h"
#include "core/StoppingModels.h"
#include "core/TransportKinds.h"

class TCalc {
 private:
  bool FAutoStepWidths[2]{};  // automatic step width, by TIonMovement
  double FStepWidths[2]{};    // fixed step width in keV, by TIonMovement

 public:
  bool Isotopes{};                  // all isotopes; false: mean masses only
  bool Straggling{};                // energy straggling
  bool MultipleScattering{};        // energy spread from multiple small-angle scattering
  bool DualScattering{};            // dual large-angle scattering
  TElectronicStoppingModel ElectronicStoppingModel{};
  bool HighEStopping{};             // high-energy stopping (Andersen-Ziegler only)
  TNuclearStoppingModel NuclearStoppingModel{};
  TStragglingShape StragglingShape{};
  TElectronicStragglingModel ElectronicStragglingModel{};
  TMSModel MSModel{};               // 0 Szilagyi, 1 Amsel
  int AccuracyCrSecStragg{};        // 1 fast, 2 straggling included
  TScreeningModel ScreeningModel{};  // 0 none, 1 Andersen, 2 L'Ecuyer, 3 universal, 4 test
  bool LogFile{};                   // write the calculation log
  double EMin{};                    // cut-off energy, keV
  TPileupModel PUModel{};           // 0 accurate, 1 fast
  int NumDVariation{};              // layer thicknesses for thickness distributions
  int NumAlphaVariation{};          // angles for substrate roughness
  TSubstrateRoughnessDim SubstrateRoughnessDim{};      // 0 "2", 1 "2.5", 2 "3"
  TDualScatteringRoughness DualScatteringRoughness{};  // 0 accurate, 1 fast
  bool GeometricalStraggling{};
  bool ElementSpectrum{};
  bool IsotopeSpectrum{};
  bool CreateSpectrum{};
  int CreateSpectrumFromLayerNr{};  // positive: end a run in deeper layers; 0 no limit
  int Accuracy{};                   // 0 high, 1 low
  double AccuracyRK{};              // keV per Runge-Kutta step
  double AccuracyStragg2{};         // straggling-width accuracy per step
  int NumberofPUIterations{};
  double MaxDepth{};       // 1e15 atoms/cm^2; the largest double means no limit
  bool CalculateToEMin{};  // run every ion down to EMin or out of the target
  // The numerics of earlier versions throughout a run (cross-section
  // moments, stopping look-ups, slab rules), so that their spectra are
  // reproduced; not a stored setting: the engine sets it for the run of its
  // compatibility rule.
  bool EarlierNumerics{};

  TCalc();                             // defaults
  explicit TCalc(const TCalc* ACalc);  // copy; null leaves every field zero
  TCalc(const TCalc&) = default;
  TCalc& operator=(const TCalc&) = default;

  void Reset();
  void SetEqual(const TCalc* ACalc);  // null is ignored
  void SetEqual(const TCalc& ACalc) { SetEqual(&ACalc); }

  bool GetAutoStepWidth(TIonMovement IonMovement) const { return FAutoStepWidths[IonMovement]; }
  void SetAutoStepWidth(TIonMovement IonMovement, bool Value) {
    FAutoStepWidths[IonMovement] = Value;
  }
  double GetStepWidth(TIonMovement IonMovement) const { return FStepWidths[IonMovement]; }
  void SetStepWidth(TIonMovement IonMovement, double Value) { FStepWidths[IonMovement] = Value; }

  double AccuracyStraggFWHM() const { return AccuracyStragg2 * 0.5; }
  // dE, capped by the fixed step width when the step is not automatic.
  double EnsureStepWidth(double dE, TIonMovement IonMovement) const;
  // Charged particles only; neutrons and photons are never below the cut-off.
  bool EnergyBelowEMin(int Z, double E) const { return Z > 0 && E < EMin; }
  bool EnergyAboveEMin(int Z, double E) const { return !EnergyBelowEMin(Z, E); }

  // Appends the "Calculation" section of the printed report. A failed write throws
  // std::ios_base::failure.
  void WriteFile(std::ostream& F) const;
};
