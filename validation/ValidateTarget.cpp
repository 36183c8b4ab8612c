/*
 * Judges the numbers of a layered object and turns the verdict into an item for the user with
 * title, level, details, action and menu link. A check computes its verdict, writes the title,
 * fills the rest of the one shared warning item and may then append a sentence, so a caller has to
 * take the item before running the next check. The texts come from Self at compile time, which
 * lets one body speak of several objects. The variants for absent objects run the strict check
 * first and then overwrite its verdict. The GetValid functions only return a corrected number and
 * leave the item alone.
 */
#include "validation/ValidateTarget.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/Constants.h"
#include "core/SimMath.h"
#include "core/StringUtils.h"

namespace {

// The unit starts with its multiplication sign, so it is joined directly to the number and must
// not be used without one.
constexpr std::string_view kUnit = "×10¹⁵ atoms/cm²";
constexpr std::string_view kRoughnessButton = "Layer and substrate roughness";
// Used by both the check and the clamp of the element count, so a corrected count passes the
// check.
constexpr int kMaxElements = 40;  // elements in a layer

// All checks write to this single static item; its content belongs to the check that ran last.
TWarningItem& Item() { return TValidate::WarningItem; }

std::string Thickness(double D) { return FloatToStrX(3, D) + std::string(kUnit); }

// Adds to the details already present, so it has to run after the call that fills the item, not
// before it.
void AppendDetails(std::string_view Sentence) {
  Item().Details = ConcatWords(Item().Details, Sentence);
}

// A layer check: ok text when no layer is faulty, else the level, the text
// and the action with the dialog's menu path as link.
bool LayerCheck(int FaultyLayer, TWarningLevel Level, std::string_view OkText,
                std::string_view FaultText, std::string_view Action, std::string_view Menu) {
  // The number is a layer index and not a flag: 0 or a negative value means no faulty layer, 3
  // means that layer 3 is faulty. Callers build all their texts beforehand, so a text naming layer
  // 0 is composed even in the good case but is not used there.
  const bool valid = FaultyLayer <= 0;
  if (valid)
    Item().SetLevelOk(OkText);
  else
    Item().SetLevel(Level, FaultText, Action, Menu);
  return valid;
}

// The position in this list is the stored roughness number, so the order must not change. The
// substrate check accepts only the first three, 0 to 2; Gamma and From file are rejected for a
// substrate.
const std::vector<std::string> kRoughnessNames = {"None", "Lorentz", "Gaussian", "Gamma",
                                                  "From file"};

}  // namespace

// Puts the prefix of the object in front of the quantity, for example "Foil:" before "Layer
// thickness". The prefix is empty for TValidateCustomTarget, which leaves the quantity alone.
template <class Self, class Base>
std::string TTargetValidator<Self, Base>::Title(std::string_view Quantity) {
  return ConcatWords(Self::TargetTitle(), Quantity);
}

// The number may be out of range here, because the substrate check asks for the name of a value it
// has just rejected.
template <class Self, class Base>
std::string TTargetValidator<Self, Base>::RoughnessName(int Roughness) {
  return StringFromStrings(kRoughnessNames, Roughness);
}

// --- A1 to D1 -------------------------------------------------------------------

template <class Self, class Base>
bool TTargetValidator<Self, Base>::IsValidNumberOfLayers(int NumberOfLayers) {
  // Zero layers are an error in this strict version; the foil and the window replace it with one
  // that accepts zero.
  const bool valid = NumberOfLayers > 0;
  const std::string quantity = ConcatWords("Total number of", Self::TargetName(), "layers");
  Item().Title = Title(quantity);
  Item().SetStandardItem(
      valid, wlError, ConcatWords(quantity, std::to_string(NumberOfLayers)),
      DQuotedStr(ConcatWords("Click", Self::TargetMenuItem(), "and"), "Add", "a layer."),
      Self::TargetMenuItem());
  // Unlike the checks of single values further down, this one adds a sentence in the good case as
  // well.
  AppendDetails(valid ? ConcatWords("The", Self::TargetName(), "contains one or more layers.")
                      : ConcatWords("The", Self::TargetName(), "must contain at least one layer."));
  return valid;
}

// Concerns the element count of the whole object, which must be at least 1. A single layer may
// have none, see IsValidNumberOfElementsInLayer.
template <class Self, class Base>
bool TTargetValidator<Self, Base>::IsValidNumberOfElements(int NumberOfElements) {
  const bool valid = NumberOfElements > 0;
  const std::string quantity = ConcatWords("Total number of", Self::TargetName(), "elements");
  Item().Title = Title(quantity);
  Item().SetStandardItem(
      valid, wlError, ConcatWords(quantity, std::to_string(NumberOfElements)),
      ConcatWords("Click", Self::TargetMenuItem(), "and add at least one element in a layer."),
      Self::TargetMenuItem());
  AppendDetails(valid
                    ? ConcatWords("The", Self::TargetName(), "contains one or more elements.")
                    : ConcatWords("The", Self::TargetName(), "must contain at least one element."));
  return valid;
}

template <class Self, class Base>
bool TTargetValidator<Self, Base>::IsValidD(double D) {
  // The comparison is strict, so a total of exactly 0 fails, although a single layer of thickness
  // 0 passes its own check. A NaN fails too, since it compares false.
  const bool valid = D > 0;
  const std::string quantity = ConcatWords("Total", Self::TargetName(), "thickness");
  Item().Title = Title(quantity);
  Item().SetStandardItem(
      valid, wlError, ConcatWords(quantity, "of", Thickness(D)),
      DQuotedStr(ConcatWords("Click", Self::TargetMenuItem(), "and add at least one layer with a"),
                 "Thickness", "larger than 0.0."),
      Self::TargetMenuItem());
  AppendDetails(valid ? LargerString("0.0", "") : MustBeLargerString("0.0", ""));
  return valid;
}

template <class Self, class Base>
bool TTargetValidator<Self, Base>::IsValidSubstrateRoughness(int SubstrateRoughness) {
  static constexpr std::string_view kQuantity = "Substrate roughness distribution";
  // Accepts None, Lorentz and Gaussian. A value of 3 gives a warning whose text names Gamma, since
  // the name list is longer than the accepted range.
  const bool valid = SubstrateRoughness >= 0 && SubstrateRoughness <= 2;
  Item().Title = Title(kQuantity);
  Item().SetStandardItem(valid, wlWarning,
                         DQuotedStr(kQuantity, RoughnessName(SubstrateRoughness), ""),
                         ActionClickString(Self::TargetMenuItem(), kRoughnessButton, kQuantity),
                         Self::TargetMenuItem());
  return valid;
}

// --- E to I -------------------------------------------------------------------------

template <class Self, class Base>
bool TTargetValidator<Self, Base>::IsValidRoughnessFWHM(double RoughnessFWHM) {
  static constexpr std::string_view kQuantity = "FWHM of substrate roughness";
  // A width of 0 is valid. The value is tested in rad and converted only for the text: 0.1 rad is
  // shown as about 5.73°.
  const bool valid = RoughnessFWHM >= 0;
  Item().Title = Title(kQuantity);
  Item().SetStandardItem(
      valid, wlWarning,
      ConcatWords(kQuantity, "of", FloatToStrX(2, RoughnessFWHM * kRadToDeg) + "°"),
      ActionClickString(Self::TargetMenuItem(), kRoughnessButton, kQuantity),
      Self::TargetMenuItem());
  if (!valid) AppendDetails(MustBeLargerEqString(FloatToStrX(1, 0), ""));
  return valid;
}

// Negative widths become 0, the smallest value that IsValidRoughnessFWHM accepts.
template <class Self, class Base>
double TTargetValidator<Self, Base>::GetValidRoughnessFWHM(double RoughnessFWHM) {
  return RoughnessFWHM > 0 ? RoughnessFWHM : 0;
}

template <class Self, class Base>
bool TTargetValidator<Self, Base>::IsValidLayerThickness(double D) {
  static constexpr std::string_view kQuantity = "Layer thickness";
  // Zero is allowed for a single layer; whether the object as a whole has any thickness is decided
  // by IsValidD.
  const bool valid = D >= 0;
  Item().Title = Title(kQuantity);
  Item().SetStandardItem(valid, wlError, ConcatWords(kQuantity, "of", Thickness(D)),
                         ActionValueString(Self::TargetMenuItem(), kQuantity),
                         Self::TargetMenuItem());
  if (!valid) AppendDetails(MustBeLargerEqString("0.0", ""));
  return valid;
}

// Returns 0 for a negative thickness, so the result passes IsValidLayerThickness.
template <class Self, class Base>
double TTargetValidator<Self, Base>::GetValidLayerThickness(double D) {
  return D > 0 ? D : 0;
}

template <class Self, class Base>
bool TTargetValidator<Self, Base>::IsValidNumberOfElementsInLayer(int NumElements) {
  static constexpr std::string_view kQuantity = "Number of elements";
  // Both ends are included: 0 and 40 are valid, -1 and 41 are errors. The upper bound in the
  // message is built from the same constant, so changing the constant changes the text as well.
  const bool valid = NumElements >= 0 && NumElements <= kMaxElements;
  const std::string max = std::to_string(kMaxElements);
  Item().Title = Title(kQuantity);
  Item().SetStandardItem(valid, wlError, ConcatWords(kQuantity, "of", std::to_string(NumElements)),
                         ActionValueString(Self::TargetMenuItem(), kQuantity),
                         Self::TargetMenuItem());
  if (!valid)
    AppendDetails(ConcatWords(MustBeInRange("0", max, ""),
                              ConcatWords(max,
                                          "is the maximum possible number of elements in a "
                                          "layer.")));
  return valid;
}

// Moves a count to the nearer end of the valid range: -3 becomes 0, 55 becomes 40 and 12 stays 12.
template <class Self, class Base>
int TTargetValidator<Self, Base>::GetValidNumberOfElementsInLayer(int NumElements) {
  return std::clamp(NumElements, 0, kMaxElements);
}

template <class Self, class Base>
bool TTargetValidator<Self, Base>::IsValidElementConcentration(double c) {
  static constexpr std::string_view kQuantity = "Element concentration";
  // Only the sign is tested. A value such as 1.5 passes here; the sum over a layer is reported
  // separately by IsValidElementConcentrations.
  const bool valid = c >= 0;
  Item().Title = Title(kQuantity);
  Item().SetStandardItem(valid, wlError, ConcatWords(kQuantity, "of", FloatToStrX(5, c)),
                         ActionValueString(Self::TargetMenuItem(), kQuantity),
                         Self::TargetMenuItem());
  if (!valid) AppendDetails(MustBeLargerEqString("0.0", ""));
  return valid;
}

// Raises negative concentrations to 0 and does not rescale the other elements, so the sum in the
// layer may change.
template <class Self, class Base>
double TTargetValidator<Self, Base>::GetValidElementConcentration(double c) {
  return c > 0 ? c : 0;
}

template <class Self, class Base>
bool TTargetValidator<Self, Base>::IsValidCorrectionFactor(double Factor,
                                                           std::string_view IonName) {
  static constexpr std::string_view kQuantity = "Correction factor for stopping power";
  // Zero is rejected here, unlike for thickness and concentration, where it is a valid value.
  const bool valid = Factor > 0;
  std::string name = ConcatWords(kQuantity, "of", FloatToStrX(3, Factor));
  // The ion is mentioned only if the caller names one; otherwise the sentence ends after the
  // factor.
  if (!IonName.empty()) name = ConcatWords(name, "for ion", IonName);
  Item().Title = Title(kQuantity);
  // The link is empty because the action text names no menu item for this check.
  Item().SetStandardItem(valid, wlError, name, DQuotedStr("Enter a valid", kQuantity, "."), "");
  if (!valid) AppendDetails(MustBeLargerString("0.0", ""));
  return valid;
}

// The floor is a small positive number and not 0, because 0 would fail IsValidCorrectionFactor.
// The floor is stricter than the check: 1e-7 counts as valid there but is raised to 1e-6 here.
template <class Self, class Base>
double TTargetValidator<Self, Base>::GetValidCorrectionFactor(double Factor) {
  return Factor > 1e-6 ? Factor : 1e-6;
}

// --- Layer checks J to P ------------------------------------------------------------

template <class Self, class Base>
bool TTargetValidator<Self, Base>::IsValidLayerNumberOfElements(int HasValidLayerNumberOfElements) {
  // Despite its name, the argument is the number of the faulty layer, and a positive value makes
  // the result false. The same holds for the HasValid arguments of the checks below.
  static constexpr std::string_view kQuantity = "Number of elements";
  const std::string n = std::to_string(HasValidLayerNumberOfElements);
  Item().Title = Title(kQuantity);
  return LayerCheck(
      HasValidLayerNumberOfElements, wlWarning,
      DQuotedStr("All layers have a valid", kQuantity, "."),
      ConcatWords(DQuotedStr("The", kQuantity, ConcatWords("is not valid in layer", n, ".")),
                  MustBeLargerEqString("0.0", "")),
      DQuotedStr(ConcatWords("Click", Self::TargetMenuItem(), ", navigate to layer", n,
                             "and enter a valid"),
                 kQuantity, "."),
      Self::TargetMenuItem());
}

// D is text that the caller has already formatted. It goes into the sentence as it comes, without
// a unit being added, and is used only when a layer is faulty.
template <class Self, class Base>
bool TTargetValidator<Self, Base>::IsValidLayerThicknesses(int HasValidLayerThicknesses,
                                                           std::string_view D) {
  static constexpr std::string_view kQuantity = "Layer thickness";
  const std::string n = std::to_string(HasValidLayerThicknesses);
  Item().Title = Title(kQuantity);
  return LayerCheck(
      HasValidLayerThicknesses, wlWarning, DQuotedStr("All layers have a valid", kQuantity, "."),
      ConcatWords(
          DQuotedStr("The", kQuantity, ConcatWords("of", D, "is not valid in layer", n, ".")),
          MustBeLargerEqString("0.0", "")),
      DQuotedStr(ConcatWords("Click", Self::TargetMenuItem(), ", navigate to layer", n,
                             "and enter a valid"),
                 kQuantity, "."),
      Self::TargetMenuItem());
}

// The argument is the number of a layer containing the element named "XX", so true means that none
// was found. This is an error, while a faulty thickness or roughness in a layer is only a warning.
template <class Self, class Base>
bool TTargetValidator<Self, Base>::IsValidUnknownElement(int ContainsUnknownElement) {
  const std::string n = std::to_string(ContainsUnknownElement);
  Item().Title = Title("Unknown element");
  return LayerCheck(
      ContainsUnknownElement, wlError,
      DQuotedStr(ConcatWords("The", Self::TargetName(), "does not contain the unknown element"),
                 "XX", "."),
      DQuotedStr(ConcatWords("The", Self::TargetName(), "contains the unknown element"), "XX",
                 ConcatWords("in layer", n, ".")),
      ConcatWords("Click", Self::TargetMenuItem(), "and navigate to layer", n,
                  ". Enter a valid element."),
      Self::TargetMenuItem());
}

// ConcentrationOK reads like a flag but is a layer number: 0 means all sums are right, 2 means the
// sum in layer 2 is wrong. The sums are not computed here, so the tolerance for "equal to 1.0"
// lies with whoever supplies the number.
template <class Self, class Base>
bool TTargetValidator<Self, Base>::IsValidElementConcentrations(int ConcentrationOK) {
  static constexpr std::string_view kQuantity = "Element concentrations";
  const std::string n = std::to_string(ConcentrationOK);
  Item().Title = Title(kQuantity);
  return LayerCheck(ConcentrationOK, wlError,
                    ConcatWords("The sum of concentrations is equal to 1.0 in all",
                                Self::TargetName(), "layers."),
                    ConcatWords("The sum of concentrations is not equal to 1.0 in",
                                Self::TargetName(), "layer", n, "."),
                    DQuotedStr(ConcatWords("Click", Self::TargetMenuItem(), "and navigate to layer",
                                           n, ".", "Check"),
                               kQuantity, "."),
                    Self::TargetMenuItem());
}

// IonName belongs to the faulty layer and matters only if there is one. Unlike in
// IsValidCorrectionFactor, the words "for ion" are written even if the name is empty.
template <class Self, class Base>
bool TTargetValidator<Self, Base>::IsValidCorrectionFactors(int HasValidFactors,
                                                            std::string_view IonName) {
  static constexpr std::string_view kQuantity = "Correction factor(s) for stopping power";
  const std::string n = std::to_string(HasValidFactors);
  Item().Title = Title(kQuantity);
  return LayerCheck(
      HasValidFactors, wlError, DQuotedStr("All", kQuantity, "are valid in all layers."),
      ConcatWords(DQuotedStr("The", kQuantity,
                             ConcatWords("for ion", IonName, "is not valid in layer", n, ".")),
                  MustBeLargerString("0.0", "")),
      DQuotedStr(
          ConcatWords("Click", Self::TargetMenuItem(), " and navigate to layer", n, ".", "Click"),
          kQuantity, "and enter a valid", "Factor", "."),
      Self::TargetMenuItem());
}

// The parameter RoughnessName hides the static function of the same name, so the caller has to
// pass the finished name and not the roughness number.
template <class Self, class Base>
bool TTargetValidator<Self, Base>::IsValidLayerRoughnesses(int HasValidLayerRoughnesses,
                                                           std::string_view RoughnessName) {
  static constexpr std::string_view kQuantity = "Layer roughness distribution";
  const std::string n = std::to_string(HasValidLayerRoughnesses);
  Item().Title = Title(kQuantity);
  return LayerCheck(
      HasValidLayerRoughnesses, wlWarning, DQuotedStr("All layers have a valid", kQuantity, "."),
      DQuotedStr("The", kQuantity, "of", RoughnessName,
                 ConcatWords("is not valid in layer", n, ".")),
      DQuotedStr(
          ConcatWords("Click", Self::TargetMenuItem(), "and navigate to layer", n, ". Click"),
          kRoughnessButton, "and select a valid", kQuantity, ""),
      Self::TargetMenuItem());
}

// s2 must be the bare number as text, because the unit is attached here; a text that already has a
// unit would show it twice.
template <class Self, class Base>
bool TTargetValidator<Self, Base>::IsValidLayers2es(int HasValids2es, std::string_view s2) {
  static constexpr std::string_view kQuantity = "FWHM of thickness distribution";
  const std::string n = std::to_string(HasValids2es);
  Item().Title = Title(kQuantity);
  return LayerCheck(
      HasValids2es, wlWarning, DQuotedStr("All layers have a valid", kQuantity, "."),
      ConcatWords(
          DQuotedStr("The", kQuantity,
                     ConcatWords("of", s2, std::string(kUnit) + " is not valid in layer", n, ".")),
          MustBeLargerEqString("0.0", "")),
      DQuotedStr(
          ConcatWords("Click", Self::TargetMenuItem(), "and navigate to layer", n, ". Click"),
          kRoughnessButton, "and enter a valid", kQuantity, "larger or equal to 0.0."),
      Self::TargetMenuItem());
}

// --- A2 to D2: objects that may be absent ---------------------------------------------

namespace {

// The sentence of an absent object's check by QuadLogic(valid, zero).
void AppendAbsent(bool Valid, bool Zero, std::string_view Name, std::string_view WhenPresent,
                  std::string_view WhenInvalid) {
  // Result 0 stands for a valid zero, the absent object, and 1 for a valid value above zero.
  // Whatever remains is invalid and falls to the default branch.
  switch (QuadLogic(Valid, Zero)) {
    case 0:
      AppendDetails(ConcatWords("A", Name, "does not exist."));
      break;
    case 1:
      // An empty text means the caller has nothing to add for an object that is present.
      if (!WhenPresent.empty()) AppendDetails(WhenPresent);
      break;
    default:
      AppendDetails(WhenInvalid);
  }
}

}  // namespace

// With 0 layers the strict check first records an error, then this one replaces it with a good
// verdict and the remark that the object does not exist. With -1 the error stays.
template <class Self, class Base>
bool TAbsentTargetValidator<Self, Base>::IsValidNumberOfLayers(int NumberOfLayers) {
  // The result is dropped on purpose, since the strict check rejects 0. The call has to come
  // first, because it fills the whole item and would otherwise overwrite the verdict below.
  TTargetValidator<Self, Base>::IsValidNumberOfLayers(NumberOfLayers);  // the title
  const bool valid = NumberOfLayers >= 0;
  Item().SetStandardItem(
      valid, wlError, ConcatWords("Total number of layers", std::to_string(NumberOfLayers)),
      DQuotedStr(ConcatWords("Click", Self::TargetMenuItem(), "and"), "Add", "a layer."),
      Self::TargetMenuItem());
  AppendAbsent(valid, NumberOfLayers == 0, Self::TargetName(),
               ConcatWords("The", Self::TargetName(), "contains one or more layers."),
               MustBeLargerEqString("0", ""));
  return valid;
}

// Same order as for the layers: strict check for the title, then the verdict with 0 allowed. A
// present object gets no extra sentence.
template <class Self, class Base>
bool TAbsentTargetValidator<Self, Base>::IsValidNumberOfElements(int NumberOfElements) {
  TTargetValidator<Self, Base>::IsValidNumberOfElements(NumberOfElements);
  const bool valid = NumberOfElements >= 0;
  Item().SetStandardItem(valid, wlError,
                         ConcatWords("Total number of elements", std::to_string(NumberOfElements)),
                         ConcatWords("Click", Self::TargetMenuItem(), "."), Self::TargetMenuItem());
  AppendAbsent(valid, NumberOfElements == 0, Self::TargetName(), "", MustBeLargerEqString("0", ""));
  return valid;
}

// A thickness of 0 is valid here and means that the foil or window is not there; only negative
// values and NaN are errors.
template <class Self, class Base>
bool TAbsentTargetValidator<Self, Base>::IsValidD(double D) {
  TTargetValidator<Self, Base>::IsValidD(D);
  const bool valid = D >= 0;
  Item().SetStandardItem(valid, wlError, ConcatWords("Total thickness", "of", Thickness(D)),
                         ConcatWords("Click", Self::TargetMenuItem(), "."), Self::TargetMenuItem());
  // The tolerance applies only to the wording: 5e-7 is valid and is already described as a missing
  // object, while 0.001 counts as present.
  AppendAbsent(valid, std::fabs(D) < 1e-6, Self::TargetName(), "", MustBeLargerEqString("0.0", ""));
  return valid;
}

template <class Self, class Base>
bool TAbsentTargetValidator<Self, Base>::IsValidSubstrateRoughness(int SubstrateRoughness) {
  static constexpr std::string_view kQuantity = "Substrate roughness distribution";
  TTargetValidator<Self, Base>::IsValidSubstrateRoughness(SubstrateRoughness);
  // Narrower than the strict check, which also accepts 1 and 2: a Lorentz substrate passes for the
  // target but gives a warning for the foil and the window.
  const bool valid = SubstrateRoughness == 0;
  Item().SetStandardItem(
      valid, wlWarning,
      DQuotedStr(kQuantity, TTargetValidator<Self, Base>::RoughnessName(SubstrateRoughness), ""),
      ActionClickString(Self::TargetMenuItem(), kRoughnessButton, kQuantity),
      Self::TargetMenuItem());
  return valid;
}

// --- Q --------------------------------------------------------------------------------

bool TValidateWindow::IsValidEnergyAfterWindow(double D, double EnergyAfterWindow, double EMin) {
  // This is the version for absent objects, so a window of thickness 0 goes on to the energy test.
  // On failure the item still describes the thickness, and the energy is not looked at.
  if (!IsValidD(D)) return false;
  static constexpr std::string_view kQuantity = "Mean incident energy after window";
  Item().Title = Title(kQuantity);
  Item().SetLevelOk(ValidString(
      ConcatWords(kQuantity, "is", FloatToStrX(1, EnergyAfterWindow), "keV. This"), true, true));
  // Equality counts as too low: with EMin at 100 keV, 100 keV after the window gives the hint and
  // 100.1 keV does not. The hint extends the good text already in the details, hence the
  // "However".
  if (EnergyAfterWindow <= EMin) {
    Item().Details =
        ConcatWords(Item().Details, "However, the window thickness of", Thickness(D),
                    "is so large that this energy is below the minimum energy of calculations of",
                    FloatToStrX(1, EMin), "keV.",
                    "This might be intended behavior, but it might also point towards a mistake in "
                    "the window thickness.");
    Item().Action =
        ConcatWords("Click", TargetMenuItem(), "and check the thicknesses of all layers.");
    // The link repeats the menu text used in the action, so that the display can find it there and
    // make it clickable.
    Item().Link = TargetMenuItem();
    // Only the level is changed, which keeps the details assembled above. The function still
    // returns true, because a hint does not make the input invalid.
    Item().WarningLevel = wlHint;
  }
  return true;
}

// The template bodies live in this source file, so other files can link only against the instances
// listed here. Instantiating a class does not instantiate the members of its base, which is why
// foil and window need a line for both templates. A new kind of object needs its own lines.
template class TTargetValidator<TValidateCustomTarget, TValidate>;
template class TTargetValidator<TValidateTarget, TValidateCustomTarget>;
template class TTargetValidator<TValidateFoil, TValidateCustomTarget>;
template class TAbsentTargetValidator<TValidateFoil, TValidateCustomTarget>;
template class TTargetValidator<TValidateWindow, TValidateFoil>;
template class TAbsentTargetValidator<TValidateWindow, TValidateFoil>;
