/*
 * Tests one cross-section data set, or the list of selected cross-sections, and reports the
 * outcome twice: as a return value and as text and level in the shared TValidate::WarningItem. A
 * check writes the title first, then tests the value, then fills in level, details, action and
 * menu path. Checks that depend on the reaction kind go through CheckTyp before they look at
 * numbers, and stop there when the kind is unknown. Because the next check overwrites the same
 * item, a caller has to read or copy it before calling another one. Return value and level are
 * separate: some checks return true with a warning, and some set wlDisregard whatever they return.
 */
#include "validation/ValidateCrossSec.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/SimMath.h"
#include "core/StringUtils.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "validation/Estimates.h"

namespace {

// The Coulomb barrier is rated from 150 degrees on.
constexpr double kBarrierThetaMin = 2.6179938779914944;
// Serves both as the button name inside the action texts and as the menu path handed to the item,
// so both change together.
constexpr std::string_view kReactions = "Reactions";

// Returns a reference, not a copy, so every helper and check here writes into the one shared item.
TWarningItem& Item() { return TValidate::WarningItem; }

// Extends the text already in the item. It has to run after SetLevel or SetStandardItem, because
// those calls supply the base details.
void AppendDetails(std::string_view Sentence) {
  Item().Details = ConcatWords(Item().Details, Sentence);
}

// Equal within 0.001, relative when the larger magnitude is at least 0.001.
bool SameWithin(double A, double B) {
  // Example: 4.0026 and 4.0 differ by 0.0026, the limit is 0.001 * 4.0013 = 0.0040, so they count
  // as equal. Against 0 the relative branch can never succeed, since d would have to be below
  // 0.0005 * d. A comparison with 0 therefore holds only for magnitudes below 0.001.
  const double d = std::fabs(A - B);
  if (std::max(std::fabs(A), std::fabs(B)) >= 0.001) return d < 0.001 * std::fabs((A + B) / 2);
  return d < 0.001;
}

// Rounds to the nearest whole number in the current floating-point rounding mode, which by default
// takes ties to the even neighbour. It turns a sum of isotope masses into a mass number.
int Round(double X) { return static_cast<int>(std::nearbyint(X)); }

// Called before any early return, so that the item names the reaction and the quantity even when
// the check stops at an unknown kind.
void SetDataTitle(const TCrSecData& CrSecData, std::string_view Quantity) {
  Item().Title = ConcatWords("Cross-section data:", CrSecData.Reaction, ":", Quantity);
}

// Counterpart of SetDataTitle for checks on the whole list, where there is no single reaction to
// name.
void SetListTitle(std::string_view Quantity) {
  Item().Title = ConcatWords("List of cross-sections:", Quantity);
}

// "<quantity> of <value> is (not) valid for reaction type '<type>'."
std::string ForType(std::string_view QuantityAndValue, bool Valid, TCrSecKind Typ) {
  // The kind is passed separately from the sentence because DQuotedStr puts it in quotes between
  // the text and the final full stop.
  return DQuotedStr(
      ConcatWords(QuantityAndValue, Valid ? "is valid" : "is not valid", "for reaction type"),
      TValidateCrSecData::TypName(Typ), ".");
}

// What continues the sentence after the button name, so callers pass a fragment that starts with
// "and".
std::string SelectReactionsAction(std::string_view What) {
  return ConcatWords("Click", kReactions, What);
}

// First states how urgent the change is; the remaining sentences are shared by the hint and the
// warning of the Coulomb barrier check.
std::string NonRutherfordAdvice(std::string_view First) {
  return ConcatWords(First, "Click", kReactions,
                     "and select a suitable non-Rutherford scattering cross-section.",
                     "A Morvantis cross-section is recommended, if available.");
}

// The coverage checks of the elastic and recoil data.
bool Coverage(std::string_view Quantity, bool Valid, int Z, double M, double EMin, double EMax,
              std::string_view Kind, std::string_view Selected, std::string_view Action) {
  // The caller has already asked the list whether the range EMin to EMax is covered; this function
  // only words the answer. Kind and Selected are the subjects of the two sentences, and Selected
  // has to be a plural because "are" follows it. A gap is passed on as wlWarning, whereas
  // overlapping ranges are passed as wlError in IsValidOverlap.
  SetListTitle(Quantity);
  const std::string details = ConcatWords(
      ConcatWords(Quantity, "for isotope", IsotopeDisplayName(Z, M, true),
                  Valid ? "is valid." : "is not valid.",
                  ConcatWords(Kind,
                              "(either Rutherford or non-Rutherford) should be defined at "
                              "all energies"),
                  RangeString(FloatToStrX(1, EMin), FloatToStrX(1, EMax), "keV"), "."),
      Valid ? ConcatWords(Selected, "are continuous in this energy range without gaps.")
            : ConcatWords(Selected,
                          "are non-continuous in this energy range with at least one "
                          "gap exceeding 1 keV."));
  Item().SetLevel(Valid, wlWarning, details, SelectReactionsAction(Action), kReactions);
  return Valid;
}

// Indexed by ModeNumber of the kind, so the order has to follow that numbering.
// TCrSecKind::Unknown has no entry and is handled in TypName.
const std::vector<std::string> kTypNames = {
    "RBS",  "ERD", "EBS (non-Rutherford)", "ERD (non-Rutherford)", "NRA", "RBS (second solution)",
    "PIXE", "PIGE"};
// The position is the DataTyp code. Codes 1 and 3 hold "Unknown" to keep the later names in place;
// they are the ones inside the table that IsValidDataTyp rejects.
const std::vector<std::string> kDataTypNames = {"Internal", "Unknown", "R33 file", "Unknown",
                                                "IDF file"};
// The position is the CrSecDataTyp code; the four entries match the range 0 to 3 accepted by
// IsValidCrSecDataTyp.
const std::vector<std::string> kCrSecDataTypNames = {
    "Differential cross-section data", "Total cross-section data",
    "Ratio to Rutherford cross-section", "No usable units"};

}  // namespace

// --- Names ---------------------------------------------------------------------------

std::string TValidateCrSecData::TypName(TCrSecKind Typ) {
  // Unknown has to be caught before the lookup, because operator[] does not check the index. A new
  // kind needs an entry in kTypNames as well.
  if (Typ == TCrSecKind::Unknown) return "Unknown cross-section type";
  return kTypNames[static_cast<std::size_t>(ModeNumber(Typ))];
}

// IsValidDataTyp also asks for the name of a code it has just rejected, so the lookup goes through
// StringFromStrings instead of indexing the table directly.
std::string TValidateCrSecData::DataTypName(int DataTyp) {
  return StringFromStrings(kDataTypNames, DataTyp);
}

std::string TValidateCrSecData::CrSecDataTypName(int CrSecDataTyp) {
  return StringFromStrings(kCrSecDataTypNames, CrSecDataTyp);
}

// Gate for the checks whose rule depends on the kind. For an unknown kind it fills the item with
// wlDisregard and returns false; the caller then returns at once, so this item stays. The level
// says "could not be judged", although the return value is false.
bool TValidateCrSecData::CheckTyp(TCrSecKind Typ) {
  if (Typ != TCrSecKind::Unknown) return true;
  Item().SetLevel(wlDisregard,
                  DQuotedStr("Cross-section cannot be validated. The type of reaction is",
                             TypName(Typ), ". This is not valid."),
                  "", "");
  return false;
}

// --- The data set ------------------------------------------------------------------------

bool TValidateCrSecData::IsValidMasses(const TCrSecData& CrSecData) {
  // The order matters: the kind is needed to choose the rule, and negative masses are refused
  // before the comparison, since two equal negative masses would otherwise pass as a match.
  const TCrSecData& c = CrSecData;
  SetDataTitle(c, "Masses");
  if (!CheckTyp(c.Typ)) return false;
  if (c.MAA < 0 || c.MA < 0 || c.MBB < 0 || c.MB < 0) {
    Item().SetLevel(wlError,
                    "At least one mass of reaction partners is not valid. All masses must be "
                    "larger or equal than 0.0.",
                    "Check the cross-section data file.", "");
    return false;
  }
  bool valid = false;
  // In scattering the pair comes out unchanged: for 4He on 28Si, MA and MB are both 4.003, and MAA
  // and MBB are both 27.977. In recoil the two products change places, so MA is compared with MBB
  // and MAA with MB.
  switch (c.Typ) {
    case TCrSecKind::RBS:
    case TCrSecKind::EBS:
    case TCrSecKind::RBS2:
      valid = SameWithin(c.MA, c.MB) && SameWithin(c.MAA, c.MBB);
      break;
    case TCrSecKind::ERD:
    case TCrSecKind::ERDNonRutherford:
      valid = SameWithin(c.MA, c.MBB) && SameWithin(c.MAA, c.MB);
      break;
    case TCrSecKind::NRA:
      // Exact masses are not conserved in a nuclear reaction, as the difference appears as the
      // Q-value, so only the rounded sums are compared. Example: 2.014 + 12.000 = 14.014 and 1.008
      // + 13.003 = 14.011 both round to 14.
      valid = Round(c.MA + c.MAA) == Round(c.MB + c.MBB);
      break;
    default:  // PIXE, PIGE
      // The detected product is a photon, so MB has to be zero, here meaning below 0.001. The
      // other masses are not compared for these kinds.
      valid = SameWithin(c.MB, 0);
  }
  Item().SetLevel(
      valid, wlError,
      valid ? "All masses of the reaction are valid."
            : DQuotedStr("Masses of reaction are not valid for reaction type", TypName(c.Typ), "."),
      "", "");
  return valid;
}

// Same sequence as IsValidMasses, but the charges are integers and are compared exactly.
bool TValidateCrSecData::IsValidZeds(const TCrSecData& CrSecData) {
  const TCrSecData& c = CrSecData;
  SetDataTitle(c, "Zeds");
  if (!CheckTyp(c.Typ)) return false;
  if (c.ZAA < 0 || c.ZA < 0 || c.ZBB < 0 || c.ZB < 0) {
    Item().SetLevel(wlError,
                    "At least one Z of reaction partners is not valid. All Zeds must be larger or "
                    "equal than 0.",
                    "Check the cross-section data file.", "");
    return false;
  }
  bool valid = false;
  // The pairings mirror those for the masses. For NRA the total charge has to be conserved: alpha
  // on aluminium giving a proton and silicon is 2 + 13 = 1 + 14. For PIXE and PIGE the emitted
  // photon has charge 0.
  switch (c.Typ) {
    case TCrSecKind::RBS:
    case TCrSecKind::EBS:
    case TCrSecKind::RBS2:
      valid = c.ZA == c.ZB && c.ZAA == c.ZBB;
      break;
    case TCrSecKind::ERD:
    case TCrSecKind::ERDNonRutherford:
      valid = c.ZA == c.ZBB && c.ZAA == c.ZB;
      break;
    case TCrSecKind::NRA:
      valid = c.ZA + c.ZAA == c.ZB + c.ZBB;
      break;
    default:  // PIXE, PIGE
      valid = c.ZB == 0;
  }
  Item().SetLevel(
      valid, wlError,
      valid ? "All Zeds of the reaction are valid."
            : DQuotedStr("Zeds of reaction are not valid for reaction type", TypName(c.Typ), "."),
      "", "");
  return valid;
}

bool TValidateCrSecData::IsValidQ(const TCrSecData& CrSecData) {
  const TCrSecData& c = CrSecData;
  SetDataTitle(c, "Q-value");
  if (!CheckTyp(c.Typ)) return false;
  // Elastic kinds release no energy, so their Q-value has to be zero, meaning a magnitude below
  // 0.001 keV. NRA, PIXE and PIGE accept any value, including negative ones.
  const bool valid = c.Typ == TCrSecKind::NRA || c.Typ == TCrSecKind::PIXE ||
                     c.Typ == TCrSecKind::PIGE || SameWithin(c.Q, 0);
  Item().SetLevel(valid, wlError,
                  ForType(ConcatWords("Q-value", "of", FloatToStrX(3, c.Q), "keV"), valid, c.Typ),
                  "", "");
  // Set after SetLevel so that it replaces the level chosen there: the Q-value is not rated for
  // these two kinds.
  if (c.Typ == TCrSecKind::PIXE || c.Typ == TCrSecKind::PIGE) Item().WarningLevel = wlDisregard;
  return valid;
}

bool TValidateCrSecData::IsValidEGamma(const TCrSecData& CrSecData) {
  const TCrSecData& c = CrSecData;
  SetDataTitle(c, "Gamma energy");
  if (!CheckTyp(c.Typ)) return false;
  // For PIGE, -1 is accepted as a special value beside real, positive energies, while 0 is
  // refused. For the other kinds the field must not hold a positive energy, so both 0 and -1 pass.
  const bool valid = c.Typ == TCrSecKind::PIGE ? (c.EGamma == -1 || c.EGamma > 0) : c.EGamma <= 0;
  Item().SetLevel(
      valid, wlError,
      ForType(ConcatWords("Gamma energy", "of", FloatToStrX(3, c.EGamma), "keV"), valid, c.Typ), "",
      "");
  // Outside PIGE the level is replaced by wlDisregard, while the return value keeps the result of
  // the test.
  if (c.Typ != TCrSecKind::PIGE) Item().WarningLevel = wlDisregard;
  return valid;
}

bool TValidateCrSecData::IsValidn(const TCrSecData& CrSecData) {
  const TCrSecData& c = CrSecData;
  SetDataTitle(c, "Level of excited state");
  if (!CheckTyp(c.Typ)) return false;
  // Only these two kinds need a level number. For them 0 is the lowest accepted value; for the
  // others any n passes and the item is marked wlDisregard.
  const bool needsLevel = c.Typ == TCrSecKind::NRA || c.Typ == TCrSecKind::PIGE;
  const bool valid = !needsLevel || c.n >= 0;
  Item().SetLevel(
      valid, wlError,
      ForType(ConcatWords("Level of excited state", "of", std::to_string(c.n)), valid, c.Typ), "",
      "");
  if (!needsLevel) Item().WarningLevel = wlDisregard;
  return valid;
}

bool TValidateCrSecData::IsValidEnergyRange(const TCrSecData& CrSecData) {
  const TCrSecData& c = CrSecData;
  SetDataTitle(c, "Energy range");
  // Needs no CheckTyp, since the rule is the same for every kind. EMin equal to EMax is accepted,
  // so a data set with a single energy passes.
  const bool valid = c.EMin >= 0 && c.EMax >= 0 && c.EMax >= c.EMin;
  Item().SetStandardItem(valid, wlError,
                         ConcatWords("Energy range", "of", FloatToStrX(3, c.EMin), "to",
                                     FloatToStrX(3, c.EMax), "keV"),
                         "", "");
  // Names the rule only on failure, and only after SetStandardItem has written the sentence that
  // it extends.
  if (!valid)
    AppendDetails(
        "All energies must be larger or equal than zero, and the maximum energy must be larger or "
        "equal than the minimum energy.");
  return valid;
}

// Returns true on every path; the rating is found only in the level of the item. Situations in
// which no barrier can be given are sorted out first, then kinds for which it has no meaning, and
// only then is E0 compared. E0 is in keV and Theta in radians.
bool TValidateCrSecData::IsValidCoulombBarrier(double E0, double Theta,
                                               const TCrSecData& CrSecData) {
  const TCrSecData& c = CrSecData;
  SetDataTitle(c, "Coulomb barrier");
  if (Theta < kBarrierThetaMin) {
    Item().SetLevel(
        wlDisregard,
        ConcatWords("Energy of Coulomb barrier is not known, because the scattering "
                    "angle is smaller than",
                    FloatToStrX(0, 150) + "°. The used theory is only valid at larger angles."),
        "", "");
    return true;
  }
  // Projectile charge and mass go first, then those of the target. A result of 0 is taken as "no
  // value for this pair" and must be caught here, because any positive E0 would otherwise be rated
  // as above the barrier.
  const double barrier = CoulombBarrier(c.ZA, c.MA, c.ZAA, c.MAA);
  if (barrier == 0) {
    Item().SetLevel(wlDisregard,
                    "Energy of Coulomb barrier cannot be determined for this projectile - target "
                    "combination.",
                    "", "");
    return true;
  }
  // Only Rutherford scattering goes on to the energy comparison. Non-Rutherford data get wlOk at
  // any energy, since they do not rely on the Rutherford formula.
  switch (c.Typ) {
    case TCrSecKind::ERD:
    case TCrSecKind::ERDNonRutherford:
    case TCrSecKind::RBS2:
      Item().SetLevel(
          wlDisregard,
          DQuotedStr("Coulomb barrier cannot be determined for reaction type", TypName(c.Typ), "."),
          "", "");
      return true;
    case TCrSecKind::EBS:
      Item().SetLevel(wlOk,
                      "The scattering cross-section is non-Rutherford. This is valid irrespective "
                      "of the energy of the Coulomb barrier.",
                      "", "");
      return true;
    case TCrSecKind::NRA:
    case TCrSecKind::PIXE:
    case TCrSecKind::PIGE:
      Item().SetLevel(
          wlDisregard,
          DQuotedStr("Coulomb barrier does not make sense for reaction type", TypName(c.Typ), "."),
          "", "");
      return true;
    default:  // RBS, and an unknown kind
      break;
  }
  const std::string cb = FloatToStrX(0, barrier);
  // Example with a barrier of 2000 keV: below 1800 keV gives wlOk, 1800 keV up to just under 2000
  // keV gives wlHint, and 2000 keV or more gives wlWarning. The margin of 1e-6 keV puts an energy
  // equal to the barrier into the warning branch.
  if (E0 < 0.9 * barrier)
    Item().SetLevel(
        wlOk,
        ConcatWords("Energy of incident particles is well below the Coulomb barrier of", cb, "keV.",
                    "The Rutherford cross-section is assumed to be relatively accurate at and "
                    "below the incident energy."),
        "", "");
  else if (E0 >= 0.9 * barrier && E0 <= barrier - 1e-6)
    Item().SetLevel(
        wlHint,
        ConcatWords("Energy of incident particles is close to the Coulomb barrier of", cb, "keV.",
                    "The Rutherford cross-section may be somewhat inaccurate at the incident "
                    "energy, the deviation is assumed to be smaller than 4%.",
                    "However, due to the limited accuracy of the theory the deviation can be "
                    "larger in special cases."),
        NonRutherfordAdvice("The use of a non-Rutherford cross-section should be considered."),
        kReactions);
  else
    Item().SetLevel(
        wlWarning,
        ConcatWords("Energy of incident particles is above the Coulomb barrier of", cb, "keV.",
                    "The Rutherford cross-section is assumed to be inaccurate at this incident "
                    "energy, the deviation is assumed to exceed 4%."),
        NonRutherfordAdvice(
            "A non-Rutherford cross-section should be used at this incident energy."),
        kReactions);
  return true;
}

bool TValidateCrSecData::IsValidTyp(const TCrSecData& CrSecData) {
  SetDataTitle(CrSecData, "Reaction type");
  const bool valid = CheckTyp(CrSecData.Typ);
  // On an unknown kind CheckTyp has already filled the item with wlDisregard. This call replaces
  // that with wlError and an action, because here the kind itself is what is being tested.
  Item().SetStandardItem(
      valid, wlError, DQuotedStr("Reaction type", TypName(CrSecData.Typ), ""),
      DQuotedStr(ConcatWords("Click", kReactions, "and enter a valid"), "Reaction type", "."),
      kReactions);
  return valid;
}

bool TValidateCrSecData::IsValidDataTyp(const TCrSecData& CrSecData) {
  SetDataTitle(CrSecData, "Origin of data");
  const int t = CrSecData.DataTyp;
  // Accepts exactly the codes that have a real name in kDataTypNames: internal data, R33 files and
  // IDF files.
  const bool valid = t == 0 || t == 2 || t == 4;
  Item().SetStandardItem(valid, wlError, DQuotedStr("Origin of data from", DataTypName(t), ""), "",
                         "");
  return valid;
}

bool TValidateCrSecData::IsValidCrSecDataTyp(const TCrSecData& CrSecData) {
  SetDataTitle(CrSecData, "Type of data");
  const int t = CrSecData.CrSecDataTyp;
  const bool valid = t >= 0 && t <= 3;
  Item().SetStandardItem(valid, wlError, DQuotedStr("Type of data", CrSecDataTypName(t), ""), "",
                         "");
  return valid;
}

// Both settings are usable, so the check cannot fail; it only states how far the data apply. The
// text ends in "This" and leaves the verdict to SetStandardItem.
bool TValidateCrSecData::IsValidAllIsotopes(const TCrSecData& CrSecData) {
  SetDataTitle(CrSecData, "All isotopes");
  Item().SetStandardItem(
      true, wlOk,
      ConcatWords(CrSecData.AllIsotopes
                      ? "Cross-section data are used for all isotopes of the reaction"
                      : "Cross-section data are used only for the reaction",
                  CrSecData.Reaction, ". This"),
      "", "");
  return true;
}

bool TValidateCrSecData::IsValidDataPoints(const TCrSecData& CrSecData) {
  const TCrSecData& c = CrSecData;
  SetDataTitle(c, "Cross-section data points");
  // No points at all is a valid state. A positive count also needs the data behind it, and a
  // negative count is refused.
  const bool valid = c.NumPoints == 0 || (c.NumPoints > 0 && c.HasData());
  Item().SetLevel(
      valid, wlError,
      ConcatWords("The number of cross-section data points is", std::to_string(c.NumPoints), ".",
                  "Cross-section data points", valid ? "is valid." : "is not valid."),
      "", "");
  // At most one of these two sentences is added, as the conditions on NumPoints exclude each
  // other.
  if (c.NumPoints < 0) AppendDetails("The number of data points must be larger or equal to 0.");
  if (c.NumPoints > 0 && !c.HasData()) AppendDetails("The points do not exist.");
  // For internal data the level becomes wlDisregard even when the test failed, so a caller that
  // needs the result has to use the return value.
  if (c.DataTyp == 0) Item().WarningLevel = wlDisregard;
  return valid;
}

// The order is tested by the data set itself through IsSorted. On failure the action names the
// data file, because the points have to be rearranged there and no dialog page is given.
bool TValidateCrSecData::IsValidSortedDataPoints(const TCrSecData& CrSecData) {
  static constexpr std::string_view kQuantity = "Sorting of data points in ascending order";
  SetDataTitle(CrSecData, kQuantity);
  const bool valid = CrSecData.IsSorted();
  Item().SetStandardItem(valid, wlError, kQuantity,
                         ConcatWords("Edit", CrSecData.FileName,
                                     "and arrange the data points in ascending order with energy."),
                         "");
  AppendDetails(valid ? "All data points are sorted in ascending order with energy."
                      : "Some or all data points are not sorted in ascending order with energy.");
  // With fewer than two points there is no order to judge, so the level is set to wlDisregard
  // after the other calls.
  if (CrSecData.NumPoints < 2) Item().WarningLevel = wlDisregard;
  return valid;
}

// --- The list ---------------------------------------------------------------------------

bool TValidateListOfCrSecs::IsValidReactionsChoosen(bool ReactionsChoosen) {
  SetListTitle("Selected cross-sections");
  Item().SetLevel(ReactionsChoosen, wlError,
                  ReactionsChoosen ? "Cross-sections are selected. This is valid."
                                   : "Cross-sections are not selected. This is not valid.",
                  SelectReactionsAction(
                      "and select the cross-sections which should be used for the simulation."),
                  kReactions);
  return ReactionsChoosen;
}

bool TValidateListOfCrSecs::IsValidNumberOfCrSecs(int NumberOfCrSecs) {
  static constexpr std::string_view kQuantity = "Number of selectable cross-sections";
  SetListTitle(kQuantity);
  // Zero or a negative count fails. The action leads to the target page and not to the reactions
  // page, because without elements in the target there is nothing to select from.
  const bool valid = NumberOfCrSecs > 0;
  std::string details = ConcatWords(kQuantity, "is", std::to_string(NumberOfCrSecs), ".", "This",
                                    valid ? "is valid." : "is not valid.");
  if (!valid)
    details = ConcatWords(details, MustBeLargerString("0", ""),
                          "Most probably the target contains no elements.");
  Item().SetLevel(valid, wlError, details,
                  DQuotedStr(ConcatWords("Click", "Target > Target", "and add at least one"),
                             "Layer", "with  at least one", "Element", "."),
                  "Target > Target");
  return valid;
}

// Differs from IsValidNumberOfCrSecs in what it counts: selected entries, not available ones. The
// remedy is therefore a selection on the reactions page.
bool TValidateListOfCrSecs::IsValidNumberOfChoosenCrSecs(int NumberOfChoosenCrSecs) {
  static constexpr std::string_view kQuantity = "Number of selected cross-sections";
  SetListTitle(kQuantity);
  const bool valid = NumberOfChoosenCrSecs > 0;
  std::string details = ConcatWords(kQuantity, "is", std::to_string(NumberOfChoosenCrSecs), ".",
                                    "This", valid ? "is valid." : "is not valid.");
  if (!valid) details = ConcatWords(details, MustBeLargerString("0", ""));
  Item().SetLevel(valid, wlError, details,
                  SelectReactionsAction("and select at least one cross-section."), kReactions);
  return valid;
}

// Z and M name the isotope, EMin and EMax in keV the range that has to be covered. The list
// decides about gaps; Coverage builds the item and hands the same result back.
bool TValidateListOfCrSecs::IsValidScatteringChoosen(int Z, double M, double EMin, double EMax,
                                                     const TListOfCrSecs& ListOfCrSecs) {
  return Coverage("Selection of elastic scattering cross-sections",
                  ListOfCrSecs.IsScatteringChoosen(Z, M, EMin, EMax), Z, M, EMin, EMax,
                  "An elastic scattering cross-section",
                  "The selected elastic scattering cross-section(s)",
                  "and select one or more elastic scattering cross-sections, so that a "
                  "cross-section is defined at all energies.");
}

// Asks the list about the second kinematic solution separately, so coverage of the first one does
// not count here. In the item only the title quantity and the action mention the second solution.
bool TValidateListOfCrSecs::IsValidScattering2Choosen(int Z, double M, double EMin, double EMax,
                                                      const TListOfCrSecs& ListOfCrSecs) {
  return Coverage("Selection of elastic scattering cross-sections (second solution)",
                  ListOfCrSecs.IsScattering2Choosen(Z, M, EMin, EMax), Z, M, EMin, EMax,
                  "An elastic scattering cross-section",
                  "The selected elastic scattering cross-section(s)",
                  "and select one or more elastic scattering cross-sections (second solution), so "
                  "that a cross-section is defined at all energies.");
}

// Same test for recoils, with its own query to the list and its own wording.
bool TValidateListOfCrSecs::IsValidRecoilChoosen(int Z, double M, double EMin, double EMax,
                                                 const TListOfCrSecs& ListOfCrSecs) {
  return Coverage(
      "Selection of elastic recoil cross-sections", ListOfCrSecs.IsRecoilChoosen(Z, M, EMin, EMax),
      Z, M, EMin, EMax, "A recoil cross-section", "The selected recoil cross-section(s)",
      "and select one or more recoil cross-sections, so that a cross-section is defined "
      "at all energies.");
}

bool TValidateListOfCrSecs::IsValidOverlap(const TListOfCrSecs& ListOfCrSecs) {
  SetListTitle("Energy overlap(s) in cross-sections");
  // Overlap reports through the vector, one text per overlapping range. The vector belongs to this
  // function and is destroyed on return, so the pointer is good only for the duration of the call.
  auto overlaps = std::make_unique<std::vector<std::string>>();
  ListOfCrSecs.Overlap(overlaps.get());
  const std::size_t n = overlaps->size();
  // An empty result means that the ranges are disjoint. An overlap is an error because more than
  // one selected cross-section would then apply at the same energy.
  const bool valid = n == 0;
  std::string details = n == 0 ? std::string("No overlap in energy ranges of cross-sections.")
                        : n == 1
                            ? std::string("There is 1 overlapping energy range of cross-sections.")
                            : ConcatWords("There are", std::to_string(n),
                                          "overlapping energy ranges of cross-sections.");
  // Each overlap is set off by a blank line below the summary sentence; with no overlaps the loop
  // adds nothing.
  for (const std::string& entry : *overlaps) details += "\r\n\r\n" + entry;
  Item().SetLevel(valid, wlError, details,
                  SelectReactionsAction("and select minimum and maximum energies of overlapping "
                                        "cross-sections in order to avoid overlap of energy "
                                        "ranges."),
                  kReactions);
  return valid;
}

// Dual scattering is calculated with Rutherford cross-sections, so combining it with a
// non-Rutherford selection is inconsistent. That case returns false, although its level is only
// wlWarning.
bool TValidateListOfCrSecs::IsValidDualScatteringNonRBS(bool DualScattering, bool NonRBSChoosen) {
  SetListTitle("Dual scattering and non-Rutherford cross-sections");
  // QuadLogic packs the two flags into one number: 0 when both are set, 1 when only dual
  // scattering is set. The remaining values have dual scattering off, where the second flag does
  // not matter, so they share the default branch.
  switch (QuadLogic(DualScattering, NonRBSChoosen)) {
    case 0:
      Item().SetLevel(wlWarning,
                      ConcatWords("Non-Rutherford cross-sections and dual scattering are selected.",
                                  "Note that Rutherford cross-sections are used for the dual "
                                  "scattering calculation.",
                                  "This may result in inaccurate results."),
                      "", "");
      return false;
    case 1:
      Item().SetLevel(wlOk,
                      ConcatWords("Rutherford cross-sections and dual scattering are selected.",
                                  "This is assumed to have good accuracy."),
                      "", "");
      return true;
    default:
      Item().SetLevel(wlDisregard, "Dual scattering is not selected.", "", "");
      return true;
  }
}
