#pragma once
// What the layer property dialogs and the isotope dialog decide without a
// widget: the radio items of the roughness codes, the FWHM shown for a
// variance and back, the substrate tilt in degrees, the distribution file,
// the stopping-correction rows and factors, and the checks of OK.
//
// Thicknesses in 1e15 atoms/cm^2, tilt angles stored in rad.

#include <string>

#include "physics/transport/Target.h"

namespace zorvik::gui {

// --- Roughness
// Layer roughness type 0, 3, 4 <-> item "None", "Gamma", "From file";
// another type gives item -1.
int LayerRoughnessItem(int RoughnessType);
int LayerRoughnessTypeOfItem(int Item);
// Substrate roughness 0, 2, 1 <-> item "None", "Gaussian", "Lorentz".
int SubstrateRoughnessItem(TSubstrateRoughness SubstrateRoughness);
TSubstrateRoughness SubstrateRoughnessOfItem(int Item);
// The FWHM of the thickness distribution shown for s2, and the s2 stored
// for a typed FWHM.
double ThicknessFWHM(double s2);
double ThicknessVariance(double FWHM);
// The substrate FWHM shown in degrees; setting it stores rad, checked (a
// negative value shows the check's message and becomes 0).
double SubstrateFWHMDegrees(const TTarget& Target);
void SetSubstrateFWHMDegrees(TTarget& Target, double Degrees);
// The layer's distribution file: on a successful read the thickness
// becomes its mean, otherwise the name is cleared. True on success.
bool ReadThicknessDistribution(TLayer& Layer, const std::string& FileName);
// Empty, or the text that keeps the roughness window open.
std::string RoughnessOKText(const TTarget& Target);

// --- Stopping correction
// The element table's name of Z; rows are shown only for named elements.
std::string IonName(int Z);
bool StopFactorRowVisible(int Z);
// The factor typed for ion Z, checked (0 or below: the check's message and
// its usable value).
void SetStopFactor(TLayer& Layer, int Z, double Factor);
// Empty, or the check's text naming the first ion whose factor is not
// positive.
std::string StopFactorOKText(const TLayer& Layer);

// --- Isotopes
// Empty, or the text that keeps the isotope window open.
std::string IsotopeOKText(const TElement& Element);

}  // namespace zorvik::gui
