#pragma once
// Checks of the three layered objects: the target, the foil in front of the
// detector and the window in front of the target. One body of checks serves
// all of them; each check speaks of the object of the class it is called on
// (its title prefix, name and editing dialog), so TValidateFoil's layer
// thickness check speaks of the foil. The foil and the window may be absent:
// for them no layers, elements or thickness are valid and reported as "does
// not exist", and only a smooth substrate is accepted.
//
// Every IsValid function fills TValidate::WarningItem and returns whether
// the value is valid; the layer checks take the number of the first faulty
// layer as the stack's own scan returns it (0 or negative: none). GetValid
// functions keep a value only when it compares greater than the bound (a NaN
// gets the bound). Thicknesses in 1e15 atoms/cm^2, the substrate roughness
// FWHM in rad (shown in degrees), energies in keV.

#include <string>
#include <string_view>

#include "core/Warning.h"

// The checks of one kind of object. Self gives the three texts
// (TargetTitle, TargetName, TargetMenuItem) and the four checks that the
// foil replaces (IsValidNumberOfLayers, IsValidNumberOfElements, IsValidD,
// IsValidSubstrateRoughness); Base is the class this one derives from.
template <class Self, class Base>
class TTargetValidator : public Base {
 public:
  // The checks of a target that has to exist.
  static bool IsValidNumberOfLayers(int NumberOfLayers);
  static bool IsValidNumberOfElements(int NumberOfElements);
  static bool IsValidD(double D);
  // None, Lorentz or Gaussian.
  static bool IsValidSubstrateRoughness(int SubstrateRoughness);

  static bool IsValidRoughnessFWHM(double RoughnessFWHM);
  static double GetValidRoughnessFWHM(double RoughnessFWHM);
  static bool IsValidLayerThickness(double D);
  static double GetValidLayerThickness(double D);
  static bool IsValidNumberOfElementsInLayer(int NumElements);
  static int GetValidNumberOfElementsInLayer(int NumElements);
  static bool IsValidElementConcentration(double c);
  static double GetValidElementConcentration(double c);
  // IonName: the element the factor applies to; left out when empty.
  static bool IsValidCorrectionFactor(double Factor, std::string_view IonName);
  static double GetValidCorrectionFactor(double Factor);

  // Layer checks; the strings describe the faulty layer (D and s2 with
  // three decimals, the ion's name, the name of the roughness type).
  static bool IsValidLayerNumberOfElements(int HasValidLayerNumberOfElements);
  static bool IsValidLayerThicknesses(int HasValidLayerThicknesses, std::string_view D);
  static bool IsValidUnknownElement(int ContainsUnknownElement);
  static bool IsValidElementConcentrations(int ConcentrationOK);
  static bool IsValidCorrectionFactors(int HasValidFactors, std::string_view IonName);
  static bool IsValidLayerRoughnesses(int HasValidLayerRoughnesses, std::string_view RoughnessName);
  static bool IsValidLayers2es(int HasValids2es, std::string_view s2);

  // 0 "None", 1 "Lorentz", 2 "Gaussian", 3 "Gamma", 4 "From file", else
  // "Unknown".
  static std::string RoughnessName(int Roughness);

 protected:
  static std::string Title(std::string_view Quantity);
};

// The checks of an object that may be absent.
template <class Self, class Base>
class TAbsentTargetValidator : public TTargetValidator<Self, Base> {
 public:
  static bool IsValidNumberOfLayers(int NumberOfLayers);
  static bool IsValidNumberOfElements(int NumberOfElements);
  static bool IsValidD(double D);
  // None only.
  static bool IsValidSubstrateRoughness(int SubstrateRoughness);
};

class TValidateCustomTarget : public TTargetValidator<TValidateCustomTarget, TValidate> {
 public:
  TValidateCustomTarget() = delete;
  static std::string TargetTitle() { return {}; }
  static std::string TargetName() { return {}; }
  static std::string TargetMenuItem() { return {}; }
};

class TValidateTarget : public TTargetValidator<TValidateTarget, TValidateCustomTarget> {
 public:
  TValidateTarget() = delete;
  static std::string TargetTitle() { return "Target:"; }
  static std::string TargetName() { return "target"; }
  static std::string TargetMenuItem() { return "Target > Target"; }
};

class TValidateFoil : public TAbsentTargetValidator<TValidateFoil, TValidateCustomTarget> {
 public:
  TValidateFoil() = delete;
  static std::string TargetTitle() { return "Foil:"; }
  static std::string TargetName() { return "foil"; }
  static std::string TargetMenuItem() { return "Target > Foil"; }
};

class TValidateWindow : public TAbsentTargetValidator<TValidateWindow, TValidateFoil> {
 public:
  TValidateWindow() = delete;
  static std::string TargetTitle() { return "Window:"; }
  static std::string TargetName() { return "window"; }
  static std::string TargetMenuItem() { return "Target > Window"; }

  // The window's total thickness D (its IsValidD first), then the mean
  // incident energy after it against the cut-off energy EMin: at or below
  // EMin a hint that still returns true.
  static bool IsValidEnergyAfterWindow(double D, double EnergyAfterWindow, double EMin);
};
