#pragma once
// Checks of the calculation settings. Every IsValid function tests one
// setting, fills the shared item TValidate::WarningItem (title, level,
// details, action and the menu path of the dialog page that fixes it) and
// returns whether the setting can be used; its GetValid partner returns a
// usable replacement. The name functions give the display names of the
// model choices ("Unknown" outside their tables).
//
// Energies and step widths in keV.

#include <string>
#include <string_view>

#include "core/Warning.h"

class TCalc;
class TElement;
class TListOfCrSecs;
class TSetup;
class TStoppingMaxima;
class TTarget;

// Dialog pages that the calculation checks lead to.
inline constexpr std::string_view MenuCalcParameter = "Setup > Calculation : Parameter";
inline constexpr std::string_view MenuCalcStepwidths = "Setup > Calculation : Stepwidths";
inline constexpr std::string_view MenuCalcPileUp = "Setup > Calculation : Pile-up";
inline constexpr std::string_view MenuCalcRoughness = "Setup > Calculation : Roughness";
inline constexpr std::string_view MenuPreferencesDirectories =
    "Options > Preferences : Directories";

class TValidateCalc : public TValidate {
 public:
  TValidateCalc() = delete;

  // --- Names of the model choices
  static std::string ElectronicStoppingModelName(int Model);
  static std::string NuclearStoppingModelName(int Model);
  static std::string StragglingShapeName(int Shape);
  static std::string ElectronicStragglingModelName(int Model);
  static std::string MSModelName(int Model);
  static std::string AccuracyCrSecStraggName(int Value);
  static std::string ScreeningModelName(int Model);
  static std::string AutoStepwidthName(bool AutoStepWidth);
  static std::string PUModelName(int Model);
  static std::string SubstrateRoughnessDimName(int Dim);
  static std::string DualScatteringRoughnessName(int Value);

  // --- Model choices
  static bool IsValidElectronicStoppingModel(int Model);
  static bool IsValidNuclearStoppingModel(int Model);
  static bool IsValidStragglingShape(int Shape);
  static bool IsValidElectronicStragglingModel(int Model);
  static bool IsValidMSModel(int Model);
  static bool IsValidAccuracyCrSecStragg(int Value);
  static bool IsValidScreeningModel(int Model);
  static bool IsValidPUModel(int Model);
  static bool IsValidSubstrateRoughnessDim(int Dim);
  static bool IsValidDualScatteringRoughness(int Value);

  // --- Switches; always usable, the item states what the setting does
  static bool IsValidIsotopes(bool Isotopes);
  static bool IsValidStraggling(bool Straggling);
  static bool IsValidMultipleScattering(bool MultipleScattering);
  static bool IsValidDualScattering(bool DualScattering);
  static bool IsValidGeometricalStragging(bool GeometricalStraggling);

  // --- Step widths and cut-off energy
  // A fixed step width is usable for ions only.
  static bool IsValidAutoStepWidthIn(bool AutoStepWidthIn, const TElement& Projectile);
  static bool GetValidAutoStepWidthIn(bool AutoStepWidthIn, const TElement& Projectile);
  static bool IsValidAutoStepWidthOut(bool AutoStepWidthOut);
  static bool GetValidAutoStepWidthOut(bool AutoStepWidthOut);
  static bool IsValiddEin(double dEin);
  static double GetValiddEin(double dEin);
  static bool IsValiddEout(double dEout);
  static double GetValiddEout(double dEout);
  static bool IsValidEMin(double EMin, double E0);
  static double GetValidEMin(double EMin);

  // --- Roughness steps
  static bool IsValidNumDVariation(int N);
  static int GetValidNumDVariation(int N);
  static bool IsValidNumAlphaVariation(int N);
  static int GetValidNumAlphaVariation(int N);

  // --- SRIM installation (Path->SRIM2003Path and its module folder)
  static bool IsValidSRIM2003Path();
  static bool IsSRIM2003PathWritable();

  // --- Advice: each runs the check of the setting first and keeps its item
  // when the value is not usable; otherwise it rates the choice for the
  // experiment, adds the advice to the item and returns the item's final
  // level. EnergyAfterWindow is the mean incident energy after the window;
  // Window, Target and Foil are read only (the estimates run on copies).
  static TWarningLevel GetWarningLevelIsotopes(bool Isotopes);
  static TWarningLevel GetWarningLevelStraggling(bool Straggling);
  // Multiple scattering off matters when the spread by multiple scattering
  // in the window or the foil exceeds the detector resolution, or the loss
  // in the target's heavy elements reaches 2.5 % of the energy.
  static TWarningLevel GetWarningLevelMultipleScattering(const TElement& Projectile,
                                                         double EnergyAfterWindow,
                                                         const TTarget& Window,
                                                         const TTarget& Target, const TTarget& Foil,
                                                         const TSetup& Setup, const TCalc& Calc);
  // Dual scattering off matters when the heavy-element loss reaches 10 %.
  static TWarningLevel GetWarningLevelDualScattering(const TElement& Projectile,
                                                     double EnergyAfterWindow,
                                                     const TTarget& Window, const TTarget& Target,
                                                     const TSetup& Setup, const TCalc& Calc);
  static TWarningLevel GetWarningLevelElectronicStoppingModel(int Model);
  // DPASS for hydrogen and helium: the particle energies against 0.3 to 5
  // times the energy of the stopping maximum of the elements they meet.
  static TWarningLevel GetWarningLevelDPASSLight(const TElement& Projectile,
                                                 double EnergyAfterWindow, const TTarget& Window,
                                                 const TTarget& Target, const TTarget& Foil,
                                                 const TSetup& Setup, const TCalc& Calc);
  static TWarningLevel GetWarningLevelDPASSHeavy(const TListOfCrSecs& ListOfCrSecs);
  static TWarningLevel GetWarningLevelStragglingShape(int Shape);
  static TWarningLevel GetWarningLevelElectronicStragglingModel(int Model,
                                                                const TListOfCrSecs& ListOfCrSecs);
  static TWarningLevel GetWarningLevelMSModel(int Model);
  static TWarningLevel GetWarningLevelAccuracyCrSecStragg(int Value,
                                                          const TListOfCrSecs& ListOfCrSecs);
  // Theta: scattering angle, rad.
  static TWarningLevel GetWarningLevelScreeningModel(int Model, double Theta);
  static TWarningLevel GetWarningLevelPUModel(int Model);

  // E against Low..High of every element of T with c >= 0.1 in a layer,
  // High and Low being 5 and 0.3 times its stopping maximum.
  static void CompareToEMax(double E, const TElement& Projectile, const TTarget& T,
                            const TStoppingMaxima& Maxima, bool& AllBelow, bool& AllAbove);
  // E <= 0: nothing; in [Low, High] clears both flags; below Low clears
  // AllAbove, above High AllBelow.
  static void CompareRange(double E, double Low, double High, bool& AllBelow, bool& AllAbove);
};
