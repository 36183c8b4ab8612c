/*
 * Turns what the layer and isotope dialogs show into what the model stores, and back: radio items
 * to roughness codes, FWHM to variance, degrees to radians. Setters store the usable value that
 * TValidateTarget returns and show a message when the typed one was rejected. The functions for OK
 * return a text instead, and an empty text means that nothing stands against closing. Messages of
 * checks travel through the shared TValidate::WarningItem, so a check and the use of its text must
 * stay together.
 */
#include "gui/dialogs/LayerEditors.h"

#include <numbers>

#include "core/MessageDlgX.h"
#include "core/SimMath.h"
#include "core/StringUtils.h"
#include "physics/nuclear/Element.h"
#include "simulation/Globals.h"
#include "validation/ValidateTarget.h"

namespace zorvik::gui {

namespace {

constexpr double kRadPerDegree = std::numbers::pi / 180.0;

// The text is whatever the last check left in TValidate::WarningItem, so no other check may run in
// between. Without a MessageDlgX the rejection is silent.
void ShowCheck(bool Valid) {
  if (!Valid && MessageDlgX) MessageDlgX->ShowInputError(TValidate::WarningItem.Details);
}

}  // namespace

// Not a full inverse of LayerRoughnessTypeOfItem: an unknown code gives -1, but item -1 maps back
// to RoughnessNone.
int LayerRoughnessItem(int RoughnessType) {
  switch (RoughnessType) {
    case RoughnessNone:
      return 0;
    case RoughnessGamma:
      return 1;
    case RoughnessFromFile:
      return 2;
    default:
      return -1;
  }
}

int LayerRoughnessTypeOfItem(int Item) {
  switch (Item) {
    case 1:
      return RoughnessGamma;
    case 2:
      return RoughnessFromFile;
    default:
      return RoughnessNone;
  }
}

// The items do not follow the numeric order of the enum, so a cast cannot replace the switch.
int SubstrateRoughnessItem(TSubstrateRoughness SubstrateRoughness) {
  switch (SubstrateRoughness) {
    case TSubstrateRoughness::Lorentz:
      return 2;
    case TSubstrateRoughness::Gaussian:
      return 1;
    case TSubstrateRoughness::None:
      break;
  }
  return 0;
}

TSubstrateRoughness SubstrateRoughnessOfItem(int Item) {
  switch (Item) {
    case 1:
      return TSubstrateRoughness::Gaussian;
    case 2:
      return TSubstrateRoughness::Lorentz;
    default:
      return TSubstrateRoughness::None;
  }
}

double ThicknessFWHM(double s2) { return FWHM(s2); }

double ThicknessVariance(double FWHM) { return Variance(FWHM); }

double SubstrateFWHMDegrees(const TTarget& Target) { return Target.RoughnessFWHM / kRadPerDegree; }

// The check and the correction both work in radians, so the conversion comes first: 2 degrees are
// tested and stored as about 0.0349.
void SetSubstrateFWHMDegrees(TTarget& Target, double Degrees) {
  const double rad = Degrees * kRadPerDegree;
  ShowCheck(TValidateTarget::IsValidRoughnessFWHM(rad));
  Target.RoughnessFWHM = TValidateTarget::GetValidRoughnessFWHM(rad);
}

bool ReadThicknessDistribution(TLayer& Layer, const std::string& FileName) {
  // ReadFromFile takes no argument, so the name must be in place before the call. After a failed
  // read D keeps its old thickness.
  Layer.LayerRoughness.FileName = FileName;
  const bool ok = Layer.LayerRoughness.ReadFromFile();
  if (ok)
    Layer.D = Layer.LayerRoughness.Mean();
  else
    Layer.LayerRoughness.FileName.clear();
  return ok;
}

std::string RoughnessOKText(const TTarget& Target) {
  if (Target.SubstrateRoughness != TSubstrateRoughness::None && Target.RoughnessFWHM < 0)
    return "The substrate roughness is negative.";
  return {};
}

std::string IonName(int Z) { return ListOfElements ? ListOfElements->ElementName(Z) : "XX"; }

// Takes the name from the element table, so a Z without a usable name there has no row.
bool StopFactorRowVisible(int Z) {
  const std::string name = NormalizeElementName(IonName(Z));
  return !Trim(name).empty() && !IsUnknownElement(name);
}

void SetStopFactor(TLayer& Layer, int Z, double Factor) {
  ShowCheck(TValidateTarget::IsValidCorrectionFactor(Factor, Trim(IonName(Z))));
  Layer.StopFactor.SetFactor(Z, TValidateTarget::GetValidCorrectionFactor(Factor));
}

std::string StopFactorOKText(const TLayer& Layer) {
  // The result is the Z of an offending ion, or -1 if there is none. The check below is repeated
  // only to fill WarningItem with the text for that ion.
  const int Z = Layer.StopFactor.HasValidFactors();
  if (Z == -1) return {};
  TValidateTarget::IsValidCorrectionFactor(Layer.StopFactor.GetFactor(Z), Trim(IonName(Z)));
  return TValidate::WarningItem.Details;
}

std::string IsotopeOKText(const TElement& Element) {
  std::string text;
  if (!Element.IsConcentrationOK()) text = "The sum of abundancies is not equal to 1.";
  for (int i = 1; i <= Element.NumIsotopes; ++i)
    if (Element.Isotope[i]->c < 0) {
      // Replaces the text about the sum, so a negative abundance takes precedence; the break keeps
      // the first such isotope.
      text = ConcatWords("The abundance of isotope", Element.IsotopeDisplayName(i, true),
                         "is negative. This is not valid.");
      break;
    }
  return text;
}

}  // namespace zorvik::gui
