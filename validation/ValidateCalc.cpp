/*
 * Rates each calculation setting and puts the result into words in the shared WarningItem. Most
 * IsValid methods only supply the label, the value's name and the allowed range, while local
 * helpers for model choices, switches, step widths and roughness steps build the item. The
 * GetValid methods do not touch the item; they return a value to use in place of the one given. As
 * each check overwrites the item of the last, a caller has to copy it before running the next.
 */
#include "validation/ValidateCalc.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/FileUtils.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Nuclides.h"

namespace {

std::string CalcTitle(std::string_view Label) { return ConcatWords("Calculational setup:", Label); }

// A model choice: the label with the quoted name as subject, select-a-valid
// as action.
bool ModelChoice(std::string_view Label, const std::string& Name, bool Valid,
                 TWarningLevel FailureLevel, std::string_view Menu) {
  // The helper does not judge the number itself; each caller passes its own range test as Valid,
  // and that same value goes both into the item and back to the caller.
  TWarningItem& item = TValidate::WarningItem;
  item.Title = CalcTitle(Label);
  item.SetStandardItem(Valid, FailureLevel, DQuotedStr(Label, Name, ""),
                       ActionItemString(Menu, Label), Menu);
  return Valid;
}

// A switch: always usable, the sentence of its state follows.
bool Switch(std::string_view Label, bool Value, std::string_view WhenTrue,
            std::string_view WhenFalse) {
  TWarningItem& item = TValidate::WarningItem;
  item.Title = CalcTitle(Label);
  item.SetStandardItem(true, wlOk, DQuotedStr("The setting of", Label, ""), "", "");
  // Extends the sentence of the standard item, so the order matters: appended earlier, the text
  // would join the item of the previous check.
  item.Details = ConcatWords(item.Details, Value ? WhenTrue : WhenFalse);
  return true;
}

// The two sentences on the automatic or fixed step width.
void AppendStepWidthModeSentences(bool Auto) {
  // Works on the text already in the shared item, so the caller must have filled it for the same
  // setting just before.
  TWarningItem& item = TValidate::WarningItem;
  if (Auto) {
    item.Details =
        ConcatWords(item.Details, "This setting is assumed to provide best possible accuracy.");
  } else {
    item.Details = ConcatWords(
        item.Details,
        "However, for large values of the stepwidth the accuracy may be limited, while for small "
        "values the computing time may be higher than necessary.",
        DQuotedStr("In most cases the", "Automatic",
                   "setting provides very good accuracy and reasonable computing times."));
  }
}

bool StepWidth(std::string_view Label, double dE) {
  // The limit is inclusive: 0.001 keV passes, 0.0005 and 0 fail, and so does a value that is not a
  // number, since the comparison is then false. GetValiddEin and GetValiddEout raise values to the
  // same limit, so a change here concerns them and the message below too.
  const bool valid = dE >= 0.001;
  TWarningItem& item = TValidate::WarningItem;
  item.Title = CalcTitle(Label);
  item.SetStandardItem(valid, wlError, DQuotedStr("", Label, "of " + FloatToStrX(3, dE) + " keV"),
                       ActionValueString(MenuCalcStepwidths, Label), MenuCalcStepwidths);
  if (!valid)
    item.Details = ConcatWords(item.Details, MustBeLargerEqString(FloatToStrX(3, 0.001), ""));
  return valid;
}

bool RoughnessSteps(std::string_view Label, int N) {
  // A single step is enough; zero or a negative number fails with a warning, not with an error as
  // for the step widths.
  const bool valid = N > 0;
  TWarningItem& item = TValidate::WarningItem;
  item.Title = CalcTitle(Label);
  item.SetStandardItem(valid, wlWarning, DQuotedStr("", Label, "of " + std::to_string(N)),
                       ActionValueString(MenuCalcRoughness, Label), MenuCalcRoughness);
  if (!valid) item.Details = ConcatWords(item.Details, MustBeLargerString("0", ""));
  return valid;
}

bool IsDirectory(const std::string& Name) {
  // The overload with an error code returns false on a file-system error instead of throwing, so a
  // missing or unreachable path simply counts as no directory. An empty name is turned down before
  // the disk is asked.
  std::error_code ec;
  return !Name.empty() && std::filesystem::is_directory(Name, ec);
}

bool IsFile(const std::string& Name) {
  std::error_code ec;
  return !Name.empty() && std::filesystem::is_regular_file(Name, ec);
}

std::string ReinstallSRIMAction() {
  return ConcatWords("Please install SRIM and set the correct SRIM directory in",
                     MenuPreferencesDirectories, ".");
}

// The position is the model number, so entries must not be reordered or removed. ICRU and MSTAR at
// 5 and 6 are turned down by IsValidElectronicStoppingModel, but they hold their places so that 7
// still gives DPASS.
const std::vector<std::string> kElectronicStoppingModelNames = {"Andersen-Ziegler",
                                                                "Ziegler-Biersack",
                                                                "KKKNS",
                                                                "User defined",
                                                                "SRIM",
                                                                "ICRU",
                                                                "MSTAR",
                                                                "DPASS"};
const std::vector<std::string> kNuclearStoppingModelNames = {"None", "Universal"};
const std::vector<std::string> kStragglingShapeNames = {"Gaussian", "Asymmetric Gaussian"};
const std::vector<std::string> kElectronicStragglingModelNames = {"None", "Bohr", "Chu",
                                                                  "Chu + Yang"};
const std::vector<std::string> kMSModelNames = {"Szilagyi", "Amsel"};
const std::vector<std::string> kAccuracyCrSecStraggNames = {"Fast", "Accurate"};  // from 1
const std::vector<std::string> kScreeningModelNames = {"None", "Andersen", "L'Ecuyer", "Universal",
                                                       "Test"};
// Shared by the pile-up model and the dual-scattering choice, with 0 as Accurate and 1 as Fast.
// The order is the reverse of kAccuracyCrSecStraggNames, so the two lists cannot stand in for each
// other.
const std::vector<std::string> kAccurateFastNames = {"Accurate", "Fast"};
const std::vector<std::string> kSubstrateRoughnessDimNames = {"2D", "2.5D"};

}  // namespace

// --- Names -------------------------------------------------------------------

std::string TValidateCalc::ElectronicStoppingModelName(int Model) {
  // The checks also ask for the names of numbers they reject, such as -1 or 8, because the name
  // goes into the message; the lookup therefore sees indexes outside the table.
  return StringFromStrings(kElectronicStoppingModelNames, Model);
}
std::string TValidateCalc::NuclearStoppingModelName(int Model) {
  return StringFromStrings(kNuclearStoppingModelNames, Model);
}
std::string TValidateCalc::StragglingShapeName(int Shape) {
  return StringFromStrings(kStragglingShapeNames, Shape);
}
std::string TValidateCalc::ElectronicStragglingModelName(int Model) {
  return StringFromStrings(kElectronicStragglingModelNames, Model);
}
std::string TValidateCalc::MSModelName(int Model) {
  return StringFromStrings(kMSModelNames, Model);
}
std::string TValidateCalc::AccuracyCrSecStraggName(int Value) {
  // Values count from 1 here: 1 gives index 0, Fast, and 2 gives index 1, Accurate. A value of 0
  // asks for index -1.
  return StringFromStrings(kAccuracyCrSecStraggNames, Value - 1);
}
std::string TValidateCalc::ScreeningModelName(int Model) {
  return StringFromStrings(kScreeningModelNames, Model);
}
std::string TValidateCalc::AutoStepwidthName(bool AutoStepWidth) {
  return AutoStepWidth ? "Automatic" : "Fixed";
}
std::string TValidateCalc::PUModelName(int Model) {
  return StringFromStrings(kAccurateFastNames, Model);
}
std::string TValidateCalc::SubstrateRoughnessDimName(int Dim) {
  return StringFromStrings(kSubstrateRoughnessDimNames, Dim);
}
std::string TValidateCalc::DualScatteringRoughnessName(int Value) {
  return StringFromStrings(kAccurateFastNames, Value);
}

// --- Model choices -----------------------------------------------------------

bool TValidateCalc::IsValidElectronicStoppingModel(int Model) {
  // Accepts fewer numbers than there are names: 5 and 6 can be displayed but are rejected, with
  // the same extra sentence as an unknown number such as 8.
  const bool valid = (Model >= 0 && Model <= 4) || Model == 7;
  ModelChoice("Electronic stopping power model", ElectronicStoppingModelName(Model), valid, wlError,
              MenuCalcParameter);
  if (!valid)
    WarningItem.Details =
        ConcatWords(WarningItem.Details, "This model is not implemented or unknown.");
  return valid;
}

bool TValidateCalc::IsValidNuclearStoppingModel(int Model) {
  return ModelChoice("Nuclear stopping power model", NuclearStoppingModelName(Model),
                     Model == 0 || Model == 1, wlError, MenuCalcParameter);
}

bool TValidateCalc::IsValidStragglingShape(int Shape) {
  return ModelChoice("Shape of straggling distributions", StragglingShapeName(Shape),
                     Shape == 0 || Shape == 1, wlError, MenuCalcParameter);
}

bool TValidateCalc::IsValidElectronicStragglingModel(int Model) {
  return ModelChoice("Energy-loss straggling model", ElectronicStragglingModelName(Model),
                     Model >= 0 && Model <= 3, wlError, MenuCalcParameter);
}

bool TValidateCalc::IsValidMSModel(int Model) {
  return ModelChoice("Multiple-scattering model", MSModelName(Model), Model == 0 || Model == 1,
                     wlError, MenuCalcParameter);
}

bool TValidateCalc::IsValidAccuracyCrSecStragg(int Value) {
  return ModelChoice("Weighting of cross-sections by straggling", AccuracyCrSecStraggName(Value),
                     Value == 1 || Value == 2, wlError, MenuCalcParameter);
}

bool TValidateCalc::IsValidScreeningModel(int Model) {
  return ModelChoice("Screening to Rutherford cross-section", ScreeningModelName(Model),
                     Model >= 0 && Model <= 4, wlError, MenuCalcParameter);
}

bool TValidateCalc::IsValidPUModel(int Model) {
  // A bad value here and in the two roughness choices below is passed on as wlWarning, while the
  // model choices above use wlError.
  return ModelChoice("Pile-up model", PUModelName(Model), Model == 0 || Model == 1, wlWarning,
                     MenuCalcPileUp);
}

bool TValidateCalc::IsValidSubstrateRoughnessDim(int Dim) {
  return ModelChoice("Dimension of substrate roughness", SubstrateRoughnessDimName(Dim),
                     Dim == 0 || Dim == 1, wlWarning, MenuCalcRoughness);
}

bool TValidateCalc::IsValidDualScatteringRoughness(int Value) {
  return ModelChoice("Calculation of dual scattering and roughness",
                     DualScatteringRoughnessName(Value), Value == 0 || Value == 1, wlWarning,
                     MenuCalcRoughness);
}

// --- Switches ----------------------------------------------------------------

bool TValidateCalc::IsValidIsotopes(bool Isotopes) {
  // Both states are valid, so the return value is true for either one; the setting only selects
  // which of the two sentences is shown. The same holds for the other switches below.
  return Switch("Isotopes", Isotopes, "Isotopes are taken into account.",
                "Isotopes are neglected and only the mean mass of elements is used.");
}

bool TValidateCalc::IsValidStraggling(bool Straggling) {
  return Switch("Straggling", Straggling, "Energy straggling is taken into account.",
                "Energy straggling is neglected.");
}

bool TValidateCalc::IsValidMultipleScattering(bool MultipleScattering) {
  return Switch("Multiple scattering", MultipleScattering,
                "Multiple small-angle scattering is taken into account.",
                "Multiple small-angle scattering is neglected.");
}

bool TValidateCalc::IsValidDualScattering(bool DualScattering) {
  return Switch("Dual scattering", DualScattering, "Dual scattering is taken into account.",
                "Dual scattering is neglected.");
}

bool TValidateCalc::IsValidGeometricalStragging(bool GeometricalStraggling) {
  // The remark about larger detectors is only part of the text; the level stays wlOk when the
  // switch is off.
  return Switch("Geometrical straggling", GeometricalStraggling,
                "Geometrical straggling is taken into account.",
                "Geometrical straggling is neglected. This setting has good accuracy for small "
                "detectors, but may cause inaccuracies for larger detectors.");
}

// --- Step widths and cut-off energy ------------------------------------------

bool TValidateCalc::IsValidAutoStepWidthIn(bool AutoStepWidthIn, const TElement& Projectile) {
  static constexpr std::string_view kLabel = "Stepwidth incident particles";
  // Ions may use either mode, other projectiles only the automatic one: a fixed width fails for
  // neutrons or gammas, an automatic one passes.
  const bool valid = IsIon(Projectile.Z) || AutoStepWidthIn;
  const std::string subject = DQuotedStr(kLabel, AutoStepwidthName(AutoStepWidthIn), "");
  const std::string action = ActionItemString(MenuCalcStepwidths, kLabel, "Automatic");
  WarningItem.Title = CalcTitle(kLabel);
  WarningItem.SetStandardItem(valid, wlError, subject, action, MenuCalcStepwidths);
  AppendStepWidthModeSentences(AutoStepWidthIn);
  // The item is worded anew so that the particle type is named as the reason. This has to come
  // after the mode sentences, which would otherwise be appended to it.
  if (!valid)
    WarningItem.SetLevel(
        wlError, ConcatWords(ConcatWords(subject, "is not valid"), "for neutrons or gammas."),
        action, MenuCalcStepwidths);
  return valid;
}

bool TValidateCalc::GetValidAutoStepWidthIn(bool AutoStepWidthIn, const TElement& Projectile) {
  // Forces the automatic mode for anything but ions, so the result passes IsValidAutoStepWidthIn
  // for the same projectile; for ions the given choice is kept.
  return IsIon(Projectile.Z) ? AutoStepWidthIn : true;
}

bool TValidateCalc::IsValidAutoStepWidthOut(bool AutoStepWidthOut) {
  static constexpr std::string_view kLabel = "Stepwidth outgoing particles";
  WarningItem.Title = CalcTitle(kLabel);
  // Both modes are valid here whatever the projectile is, so the item carries no action and no
  // menu.
  WarningItem.SetStandardItem(true, wlError,
                              DQuotedStr(kLabel, AutoStepwidthName(AutoStepWidthOut), ""), "", "");
  AppendStepWidthModeSentences(AutoStepWidthOut);
  return true;
}

bool TValidateCalc::GetValidAutoStepWidthOut(bool AutoStepWidthOut) { return AutoStepWidthOut; }

bool TValidateCalc::IsValiddEin(double dEin) {
  return StepWidth("Stepwidth incident particles", dEin);
}

// 0.0005 becomes 0.001 and 5 stays 5. A value that is not a number also becomes 0.001, since the
// comparison is false for it.
double TValidateCalc::GetValiddEin(double dEin) { return dEin > 0.001 ? dEin : 0.001; }

bool TValidateCalc::IsValiddEout(double dEout) {
  return StepWidth("Stepwidth outgoing particles", dEout);
}

double TValidateCalc::GetValiddEout(double dEout) { return dEout > 0.001 ? dEout : 0.001; }

bool TValidateCalc::IsValidEMin(double EMin, double E0) {
  static constexpr std::string_view kLabel = "Cutoff energy";
  // The lower limit is included and the upper one is not: with E0 at 2000 keV, 1 and 1999 pass,
  // 0.5 and 2000 fail. If E0 is 1 keV or less, no cutoff can pass.
  const bool valid = EMin >= 1 && EMin < E0;
  WarningItem.Title = CalcTitle(kLabel);
  WarningItem.SetStandardItem(
      valid, wlError, DQuotedStr("", kLabel, ConcatWords("of", FloatToStrX(3, EMin), "keV")),
      ActionValueString(MenuCalcStepwidths, kLabel), MenuCalcStepwidths);
  std::string& details = WarningItem.Details;
  // The tests are separate and not an else chain, because a cutoff can break both limits at once:
  // 0.8 keV with E0 at 0.5 keV gets both sentences.
  if (EMin < 1)
    details = ConcatWords(details, "It must be larger than the minimum cutoff energy of",
                          FloatToStrX(3, 1), "keV.");
  if (EMin >= E0)
    details = ConcatWords(details, "It must be smaller than the incident energy",
                          FloatToStrX(3, E0), "keV.");
  if (valid)
    details = ConcatWords(details, "It is in the range between the minimum cutoff energy of",
                          FloatToStrX(3, 1), "keV and the incident energy of", FloatToStrX(3, E0),
                          "keV.");
  return valid;
}

// Repairs the lower limit only, because E0 is not known here; a value at or above E0 comes back
// unchanged and still fails IsValidEMin.
double TValidateCalc::GetValidEMin(double EMin) { return EMin > 1 ? EMin : 1; }

// --- Roughness steps ---------------------------------------------------------

bool TValidateCalc::IsValidNumDVariation(int N) {
  return RoughnessSteps("Number of thickness steps", N);
}

// Anything below 2 gives 1, so 0 and -3 become 1 and the result passes the check above; 5 stays 5.
int TValidateCalc::GetValidNumDVariation(int N) { return N >= 2 ? N : 1; }

bool TValidateCalc::IsValidNumAlphaVariation(int N) {
  return RoughnessSteps("Number of angular steps", N);
}

int TValidateCalc::GetValidNumAlphaVariation(int N) { return N >= 2 ? N : 1; }

// --- SRIM installation ---------------------------------------------------------

bool TValidateCalc::IsValidSRIM2003Path() {
  static constexpr std::string_view kLabel = "SRIM stopping powers";
  const std::string folder = Path->SRIM2003Path;
  const std::string moduleFolder = Path->SRIM2003ModulePath();
  const std::string moduleName = Path->SRIM2003ModuleName();
  WarningItem.Title = CalcTitle(kLabel);
  // The tests run in turn, SRIM directory, module directory, module file, and the first that fails
  // sets the message; the file is looked for only when both directories exist.
  if (!IsDirectory(folder)) {
    WarningItem.SetLevel(
        wlError,
        DQuotedStr("SRIM stopping powers cannot be used, because the SRIM directory", folder,
                   "is not valid. This directory does not exist."),
        ReinstallSRIMAction(), MenuPreferencesDirectories);
  } else {
    const std::string notValid = DQuotedStr(
        ConcatWords(kLabel, "cannot be used, because the SRIM directory"), folder, "is not valid.");
    if (!IsDirectory(moduleFolder))
      WarningItem.SetLevel(wlError,
                           notValid + DQuotedStr(" Directory", moduleFolder, "does not exist."),
                           ReinstallSRIMAction(), MenuPreferencesDirectories);
    else if (!IsFile(moduleName))
      WarningItem.SetLevel(
          wlError,
          notValid + DQuotedStr(" Directory", moduleFolder, "exists, but module file", moduleName,
                                "does not exist."),
          "Please reinstall SRIM.", "");
    else
      WarningItem.SetLevelOk(DQuotedStr(ConcatWords(kLabel, "can be used. SRIM directory"), folder,
                                        "is valid. Directory", moduleFolder, "and module file",
                                        moduleName, "both exist."));
  }
  // The verdict is read back from the item, so each branch above must set a level; one left over
  // from an earlier check would otherwise be returned.
  return WarningItem.WarningLevel == wlOk;
}

bool TValidateCalc::IsSRIM2003PathWritable() {
  // Stands apart from IsValidSRIM2003Path: a directory may exist and hold the module file and yet
  // refuse writing, which only this check shows.
  const std::string moduleFolder = Path->SRIM2003ModulePath();
  WarningItem.Title = CalcTitle("SRIM stopping powers");
  if (IsDirectoryWriteable(moduleFolder)) {
    WarningItem.SetLevelOk(DQuotedStr("Directory", moduleFolder, "is writeable."));
  } else {
    // Two remedies are joined in the action, since the failure can mean a missing directory or
    // missing write access.
    WarningItem.SetLevel(
        wlError,
        DQuotedStr("SRIM stopping powers cannot be used, because the directory", moduleFolder,
                   "does not exist or is not writeable."),
        ConcatWords(ReinstallSRIMAction(), DQuotedStr("Set the attributes of directory",
                                                      moduleFolder, "to", "write access", ".")),
        MenuPreferencesDirectories);
  }
  return WarningItem.WarningLevel == wlOk;
}
