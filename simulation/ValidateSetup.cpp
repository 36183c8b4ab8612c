/*
 * Checks the values of an experimental setup and supplies usable substitutes for bad ones. The
 * IsValid methods return a verdict and also describe it in the one shared WarningItem, so a caller
 * has to copy that item before the next check overwrites it. The GetValid methods leave the item
 * alone and return just the number to use. Plain numeric checks run through Standard, while
 * combined checks call simpler ones first and then replace their title and text. CheckSetup runs
 * the checks in a fixed order, appends a copy of the item after each, and marks results that do
 * not matter for the chosen options as disregarded.
 */
#include "simulation/ValidateSetup.h"

#include <cmath>
#include <limits>

#include "core/Calc.h"
#include "core/Constants.h"
#include "core/StringUtils.h"
#include "physics/nuclear/Element.h"
#include "simulation/Pileup.h"
#include "simulation/Setup.h"

namespace {

// Stays below 90°, where the cosine of the incident angle would vanish. The limit itself is
// accepted by IsValidAlpha and returned by GetValidAlpha for larger angles.
constexpr double AlphaMax = 1.5706217938696971;          // 89.99°
constexpr double AngleMax = kPi;                         // 180°
// An exact 0.01° is 0.000174532925 rad. The slightly smaller limit lets that angle pass even when
// the conversion from degrees rounds it down a little.
constexpr double ThetaMin = 0.00017453278;               // 0.01°, a little below
// Widens the allowed range of the exit angle at both ends in IsValidGeometry, so that angles
// rounded for entry are not refused.
constexpr double GeometryTolerance = 0.001745329251994;  // 0.1°

// Quoted in the action text of IsValidPileUpTime to tell the user where the pile-up model is
// chosen.
constexpr std::string_view PileupModelMenu = "Setup > Calculation : Pile-up : Pile-up model";

// Lowest incident energy (keV); a neutral particle may be almost at rest.
double E0Min(int Z) { return Z != 0 ? 1 : 1e-7; }

// Selects how Standard words the suggested action: Enter asks for a value, Select for the choice
// of an item, None leaves the action empty.
enum class TForm { None, Enter, Select };

// One numeric check of the standard pattern.
struct TStandardCheck {
  std::string_view Group;  // "Time-of-flight detector:" or empty
  std::string_view Name;
  int Decimals;
  // Applies to the displayed number only. The caller judges validity on the unscaled value, so
  // bounds in a condition are in the stored unit, such as radians or seconds.
  double Factor;  // to the unit shown
  std::string_view Unit;
  // Used when the check fails; a valid value gets the ok level whatever stands here.
  TWarningLevel Level;
  std::string Bound;  // sentence appended to the details of a failure
  std::string_view Menu;
  TForm Form;
};

// Gives the free functions of this namespace the same static item that the methods fill. There is
// one item for all checks, so its content lasts only until the next check.
TWarningItem& Item() { return TValidate::WarningItem; }

void SetTitle(std::string_view Group, std::string_view Name) {
  Item().Title = ConcatWords("Experimental setup:", Group, Name);
}

// A value that is no number or infinite is never valid.
bool Standard(const TStandardCheck& C, double Value, bool Valid) {
  // This is the last gate for all standard checks. Positive infinity satisfies a condition such as
  // Value >= 0, and Always passes true for everything, so both rely on this line to refuse it.
  Valid = Valid && std::isfinite(Value);
  SetTitle(C.Group, C.Name);
  // Built before the branch because the valid and the invalid sentence both quote the value,
  // converted to the displayed unit.
  const std::string part =
      ConcatWords(C.Name, "of", FloatToStrX(C.Decimals, Value * C.Factor), C.Unit);
  if (Valid) {
    Item().SetLevelOk(ValidString(part, true, true));
  } else {
    std::string action;
    if (C.Form == TForm::Enter) action = ActionValueString(C.Menu, C.Name);
    if (C.Form == TForm::Select) action = ActionItemString(C.Menu, C.Name);
    Item().SetLevel(C.Level, ConcatWords(ValidString(part, false, true), C.Bound), action, C.Menu);
  }
  return Valid;
}

// Bound sentences; the bound is written with one decimal.
std::string MustBeLarger(double Bound, std::string_view Unit = {}) {
  return MustBeLargerString(FloatToStrX(1, Bound), Unit);
}
std::string MustBeLargerEq(double Bound) { return MustBeLargerEqString(FloatToStrX(1, Bound), ""); }

// A check whose value is valid whenever it is a finite number.
bool Always(std::string_view Name, int Decimals, std::string_view Unit, double Value) {
  // Passing true as the condition leaves the finiteness test in Standard as the only requirement,
  // so negative values and zero are accepted.
  return Standard({{}, Name, Decimals, 1, Unit, wlError, {}, MenuSetupExperiment, TForm::Enter},
                  Value, true);
}

// Checks of the form "value >= 0" with an enter form.
bool NotNegative(std::string_view Group, std::string_view Name, int Decimals, double Factor,
                 std::string_view Unit, TWarningLevel Level, std::string_view Menu, double Value) {
  // Zero is allowed. A value that is no number fails the comparison, and infinity is refused in
  // Standard.
  return Standard(
      {Group, Name, Decimals, Factor, Unit, Level, MustBeLargerEq(0), Menu, TForm::Enter}, Value,
      Value >= 0);
}

// Zero, negative values, infinity and a value that is no number all give Fallback. With Fallback 0
// the result therefore passes a NotNegative check; where zero is refused, callers pass a positive
// fallback.
double PositiveOr(double Value, double Fallback) {
  return Value > 0 && std::isfinite(Value) ? Value : Fallback;
}
double FiniteOr(double Value, double Fallback) { return std::isfinite(Value) ? Value : Fallback; }

// Both comparisons are negated on purpose: any comparison with a value that is no number is false,
// so it ends at Low instead of slipping through. Infinity gives High, negative infinity gives Low.
double Clamp(double Value, double Low, double High) {
  if (!(Value >= Low)) return Low;  // a value that is no number too
  if (!(Value <= High)) return High;
  return Value;
}

std::string OnOff(bool Value) { return Value ? "On" : "Off"; }

}  // namespace

// --- Name tables ---------------------------------------------------------

std::string TValidateSetup::DetectorTypeName(int DetectorType) {
  switch (DetectorType) {
    case Detector_SolidState:
      return "Solid-state detector";
    case Detector_TOF:
      return "Time-of-flight detector";
    case Detector_ESD:
      return "Electrostatic detector";
    default:
      return "Unknown detector type";
  }
}

std::string TValidateSetup::ShapeName(int Shape) {
  // The range is tested first so that TDetectorGeometry::ShapeName is only asked for the two
  // shapes, 0 and 1, that IsValidShape accepts.
  return Shape == 0 || Shape == 1 ? TDetectorGeometry::ShapeName(Shape) : "Unknown shape";
}

std::string TValidateSetup::PUModelName(int PUModel) {
  return StringFromStrings({"Accurate", "Fast"}, PUModel);
}

std::string TValidateSetup::CalculateLiveTimeCorrectionName(bool Value) { return OnOff(Value); }
std::string TValidateSetup::CalculatePileupName(bool Value) { return OnOff(Value); }
std::string TValidateSetup::PUROnName(bool Value) { return OnOff(Value); }

// --- Incident particle, energy, angles, geometry -------------------------

bool TValidateSetup::IsValidProjectile(const TElement& Projectile) {
  // The test uses the normalised symbol, while the message below quotes the name as entered, only
  // trimmed.
  const std::string symbol = NormalizeElementName(Projectile.Name);
  // Z = 0 is accepted, so neutral particles are allowed; E0Min and the lower limit of the
  // scattering angle treat them separately. The mass has to be positive in either case.
  const bool valid = !symbol.empty() && symbol != "XX" && Projectile.Z >= 0 && Projectile.M > 0;
  SetTitle({}, "Incident particle");
  const std::string part = DQuotedStr("Incident particle", Trim(Projectile.Name), "");
  if (valid)
    WarningItem.SetLevelOk(ValidString(part, true, true));
  else
    WarningItem.SetLevel(
        wlError, ConcatWords(ValidString(part, false, true), "This element does not exist."),
        ActionItemString(MenuSetupExperiment, "Incident particle"), MenuSetupExperiment);
  return valid;
}

// Z decides the lower bound: a charged projectile needs at least 1 keV, a neutral one only more
// than 1e-7 keV. The upper bound E0Max is the same for both.
bool TValidateSetup::IsValidE0(double E, int Z) {
  const double bound = E0Min(Z);
  // Also selects the bound sentence. The negated form is true for a value that is no number, which
  // then fails the lower bound and gets that sentence rather than the one about the stopping data.
  const bool belowTop = !(E > E0Max);
  // The bound is inclusive for charged particles and exclusive for neutral ones. For Z = 2, E = 1
  // passes and E = 0.5 fails.
  const bool valid = (Z != 0 ? E >= bound : E > bound) && belowTop;
  return Standard({{},
                   "Incident energy",
                   3,
                   1,
                   "keV",
                   wlError,
                   belowTop ? MustBeLarger(bound, "keV")
                         : ConcatWords("It must not be larger than", FloatToStrX(1, E0Max),
                                       "keV, the top of the stopping data."),
                   MenuSetupExperiment,
                   TForm::Enter},
                  E, valid);
}

// Too large an energy, infinity included, becomes E0Max. Too small an energy, or a value that is
// no number, becomes the lower bound that belongs to Z.
double TValidateSetup::GetValidE0(double E, int Z) {
  if (E > E0Max) return E0Max;
  return E > E0Min(Z) && std::isfinite(E) ? E : E0Min(Z);
}

// Alpha is in radians and only displayed in degrees. Both ends of the range are valid.
bool TValidateSetup::IsValidAlpha(double Alpha) {
  return Standard({{},
                   "Incident angle α",
                   2,
                   kRadToDeg,
                   "°",
                   wlError,
                   ConcatWords("It must be in the range 0° to", FloatToStrX(2, 89.99), "°."),
                   MenuSetupExperiment,
                   TForm::Enter},
                  Alpha, Alpha >= 0 && Alpha <= AlphaMax);
}

double TValidateSetup::GetValidAlpha(double Alpha) { return Clamp(Alpha, 0, AlphaMax); }

// The exit angle may go up to 180°, beyond the 89.99° allowed for the incident angle: above 90°
// the product leaves on the other side of the sample.
bool TValidateSetup::IsValidBeta(double Beta) {
  return Standard({{},
                   "Exit angle β",
                   2,
                   kRadToDeg,
                   "°",
                   wlError,
                   ConcatWords("It must be in the range 0° to", FloatToStrX(2, 180), "°."),
                   MenuSetupExperiment,
                   TForm::Enter},
                  Beta, Beta >= 0 && Beta <= AngleMax);
}

double TValidateSetup::GetValidBeta(double Beta) { return Clamp(Beta, 0, AngleMax); }

// A charged projectile needs an angle of at least ThetaMin, a neutral one may have zero. The
// message converts the limit back to degrees, and 0.00017453278 rad appears as 0.01° with two
// decimals.
bool TValidateSetup::IsValidTheta(int Z, double Theta) {
  const double low = Z != 0 ? ThetaMin : 0;
  return Standard({{},
                   "Scattering angle θ",
                   2,
                   kRadToDeg,
                   "°",
                   wlError,
                   ConcatWords("It must be in the range", FloatToStrX(2, low * kRadToDeg), "° to",
                               FloatToStrX(2, 180), "°."),
                   MenuSetupExperiment,
                   TForm::Enter},
                  Theta, Theta >= low && Theta <= AngleMax);
}

// Needs the same Z as IsValidTheta, since the lower limit depends on it. Zero stays zero for a
// neutral particle and becomes ThetaMin for a charged one.
double TValidateSetup::GetValidTheta(int Z, double Theta) {
  return Clamp(Theta, Z != 0 ? ThetaMin : 0, AngleMax);
}

// Tests whether the three angles fit together, independently of the range checks on each one. With
// alpha = 60° and theta = 170° the cone has a half angle of 10°, so beta has to lie between 50°
// and 70°, widened by 0.1° on each side.
bool TValidateSetup::IsValidGeometry(double Alpha, double Beta, double Theta) {
  // The exit direction lies on a cone of half angle theta about the beam;
  // its angle to the surface normal runs between |alpha - (pi - theta)| and
  // alpha + (pi - theta), folded back beyond pi.
  const double thetaC = AngleMax - Theta;
  // Smallest possible angle to the normal, reached when the exit direction lies in the plane of
  // beam and normal. At alpha = 0 it equals s, so beta is fixed: theta = 165° requires beta = 15°.
  const double d = std::abs(Alpha - thetaC);
  double s = Alpha + thetaC;
  // An angle to the normal cannot exceed 180°. With alpha = 80° and theta = 60° the sum is 80° +
  // 120° = 200°, which folds back to 160°, giving a range of 40° to 160°.
  if (s >= AngleMax && s <= 2 * AngleMax) s = 2 * AngleMax - s;
  // For angles within their own ranges d is never above s. The ordering matters when an angle is
  // out of range, for instance theta above 180°, where thetaC turns negative and s can fall below
  // d.
  const double lo = std::min(d, s);
  const double hi = std::max(d, s);
  // The finiteness tests are needed in addition to the range. An infinite theta gives lo =
  // -infinity and hi = +infinity, and every finite beta would then pass.
  const bool valid = std::isfinite(Alpha) && std::isfinite(Beta) && std::isfinite(Theta) &&
                     Beta >= lo - GeometryTolerance && Beta <= hi + GeometryTolerance;

  SetTitle({}, "Geometry");
  const std::string part =
      ConcatWords("Geometry", "defined by incident angle α, exit angle β and scattering angle θ");
  if (valid)
    WarningItem.SetLevelOk(ValidString(part, true, true));
  else
    WarningItem.SetLevel(
        wlError, ConcatWords(ValidString(part, false, true), "This geometry is not possible."),
        DQuotedStr("Check the", "ZORVIK Users Guide",
                   "for a schematic representation of the angles. Click", MenuSetupExperiment,
                   "and enter a valid", "Geometry", "."),
        MenuSetupExperiment);
  return valid;
}

// --- Calibration, particles*sr, resolution, beam spread ------------------

bool TValidateSetup::IsValidOffset(double Offset) {
  // The offset may have either sign, so any finite number is valid.
  return Always("Calibration offset", 3, "keV", Offset);
}

double TValidateSetup::GetValidOffset(double Offset) { return FiniteOr(Offset, 0); }

bool TValidateSetup::IsValidEnergyPerChannel(double EnergyPerChannel) {
  return Standard({{},
                   "Energy per channel",
                   5,
                   1,
                   "keV/channel",
                   wlError,
                   MustBeLarger(0),
                   MenuSetupExperiment,
                   TForm::Enter},
                  EnergyPerChannel, EnergyPerChannel > 0);
}

// The floor is stricter than the check, which accepts anything above zero: 5e-5 keV/channel passes
// IsValidEnergyPerChannel but is raised to 1e-4 here.
double TValidateSetup::GetValidEnergyPerChannel(double EnergyPerChannel) {
  return EnergyPerChannel > 1e-4 && std::isfinite(EnergyPerChannel) ? EnergyPerChannel : 1e-4;
}

bool TValidateSetup::IsValidQuadraticTerm(double QuadraticTerm) {
  return Always("Quadratic term", 5, "keV/channel²", QuadraticTerm);
}

// Zero is the neutral fallback, as it makes the calibration linear.
double TValidateSetup::GetValidQuadraticTerm(double QuadraticTerm) {
  return FiniteOr(QuadraticTerm, 0);
}

bool TValidateSetup::IsValidNdO(double NdO) {
  return NotNegative({}, "Particles*sr", 3, 1, {}, wlError, MenuSetupExperiment, NdO);
}

// Falls back to zero, which IsValidNdO accepts. The resolution and beam spread getters below
// follow the same pattern.
double TValidateSetup::GetValidNdO(double NdO) { return PositiveOr(NdO, 0); }

bool TValidateSetup::IsValidSSDResolution(double Resolution) {
  return NotNegative({}, "Detector resolution", 3, 1, "keV", wlError, MenuSetupExperiment,
                     Resolution);
}

double TValidateSetup::GetValidSSDResolution(double Resolution) {
  return PositiveOr(Resolution, 0);
}

bool TValidateSetup::IsValidBeamSpread(double BeamSpread) {
  return NotNegative({}, "Energy spread of incident beam", 3, 1, "keV", wlError,
                     MenuSetupExperiment, BeamSpread);
}

double TValidateSetup::GetValidBeamSpread(double BeamSpread) { return PositiveOr(BeamSpread, 0); }

// The low and high energy sides are checked separately from the total spread, and their messages
// lead to the beam spread menu instead of the general setup menu.
bool TValidateSetup::IsValidBeamSpreadLow(double BeamSpreadLow) {
  return NotNegative({}, "Energy spread of incident beam to low energy", 3, 1, "keV", wlError,
                     MenuBeamSpread, BeamSpreadLow);
}

double TValidateSetup::GetValidBeamSpreadLow(double BeamSpreadLow) {
  return GetValidBeamSpread(BeamSpreadLow);
}

bool TValidateSetup::IsValidBeamSpreadUp(double BeamSpreadUp) {
  return NotNegative({}, "Energy spread of incident beam to high energy", 3, 1, "keV", wlError,
                     MenuBeamSpread, BeamSpreadUp);
}

double TValidateSetup::GetValidBeamSpreadUp(double BeamSpreadUp) {
  return GetValidBeamSpread(BeamSpreadUp);
}

// --- Detector -------------------------------------------------------------

bool TValidateSetup::IsValidDetectorType(int DetectorType) {
  const bool valid = DetectorType >= 0 && DetectorType <= 2;
  SetTitle({}, "Detector type");
  const std::string part = ConcatWords("Detector type", DetectorTypeName(DetectorType));
  WarningItem.SetLevel(valid, wlError, ValidString(part, valid, true),
                       ActionItemString(MenuDetectorType, "Detector type"), MenuDetectorType);
  return valid;
}

bool TValidateSetup::IsValidDetectorThickness(double D) {
  // An infinitely thick detector (the default, "Infinity") stops every
  // particle; only no number and a thickness that is not positive fail.
  if (D == std::numeric_limits<double>::infinity()) {
    // Has to be handled before Standard, which refuses anything that is not finite. Negative
    // infinity does not match the test above and fails below like any other negative thickness.
    SetTitle({}, "Detector thickness");
    Item().SetLevelOk(ValidString(ConcatWords("Detector thickness of", "Infinity", "µm"), true, true));
    return true;
  }
  return Standard({{},
                   "Detector thickness",
                   3,
                   1,
                   "µm",
                   wlError,
                   MustBeLarger(0),
                   MenuDetectorType,
                   TForm::Select},
                  D, D > 0);
}

// Infinity is kept because it is a legal thickness here, whereas PositiveOr would replace it.
// Other unusable values become 100 µm, since zero would not pass the check.
double TValidateSetup::GetValidDetectorThickness(double D) {
  if (D == std::numeric_limits<double>::infinity()) return D;
  return PositiveOr(D, 100);
}

bool TValidateSetup::IsValidTOFLength(double TOFLength) {
  return Standard({"Time-of-flight detector:", "Free flight path", 3, 1, "m", wlError,
                   MustBeLarger(0), MenuDetectorType, TForm::Enter},
                  TOFLength, TOFLength > 0);
}

// Falls back to 1 m and not to zero, because IsValidTOFLength requires a positive length.
double TValidateSetup::GetValidTOFLength(double TOFLength) { return PositiveOr(TOFLength, 1); }

// The resolution is held in seconds and shown in picoseconds: 2e-10 s appears as 200 ps. Zero is
// valid.
bool TValidateSetup::IsValidTOFTimeResolution(double TOFTimeResolution) {
  return NotNegative("Time-of-flight detector:", "Time resolution", 3, 1e12, "ps", wlError,
                     MenuDetectorType, TOFTimeResolution);
}

double TValidateSetup::GetValidTOFTimeResolution(double TOFTimeResolution) {
  return PositiveOr(TOFTimeResolution, 0);
}

bool TValidateSetup::IsValidESDRatio(double ESDRatio) {
  return NotNegative("Electrostatic detector:", "Ratio ΔE/E", 5, 1, {}, wlError, MenuDetectorType,
                     ESDRatio);
}

double TValidateSetup::GetValidESDRatio(double ESDRatio) { return PositiveOr(ESDRatio, 0); }

bool TValidateSetup::IsValidSensitivity(const std::string& FileName, int NumPoints) {
  // A name made up of blanks counts as no file.
  const bool noFile = Trim(FileName).empty();
  // Zero points are fine only without a file name, which is the ordinary case of unit sensitivity.
  // A named file that supplied no points fails.
  const bool valid = NumPoints > 0 || (NumPoints == 0 && noFile);
  SetTitle({}, "Detector sensitivity");
  const std::string count = std::to_string(NumPoints);
  if (NumPoints == 0 && noFile) {
    WarningItem.SetLevelOk(ConcatWords(ValidString("Detector sensitivity", true, true),
                                       "The detector sensitivity is unity."));
  } else if (NumPoints == 0) {
    // Only a warning, because the calculation can go on with a sensitivity of one, as the text
    // tells the user.
    WarningItem.SetLevel(
        wlWarning,
        ConcatWords("The detector sensitivity may be not valid. The detector sensitivity data "
                    "have been read from file",
                    FileName, ", but the file contains", count,
                    "data points. A detector sensitivity equal to unity is assumed."),
        ConcatWords("Click", MenuDetectorType,
                    "and enter a valid file with detector sensitivity data."),
        MenuDetectorType);
  } else {
    WarningItem.SetLevelOk(ConcatWords(ValidString("Detector sensitivity", true, true),
                                       "The detector sensitivity data have been read from file " +
                                           FileName + ". The file contains " + count +
                                           " data points."));
  }
  return valid;
}

// --- Beam and aperture geometry -------------------------------------------

bool TValidateSetup::IsValidShape(std::string_view Name, int Shape) {
  const bool valid = Shape == 0 || Shape == 1;
  SetTitle({}, Name);
  const std::string part = ConcatWords(Name, ShapeName(Shape));
  WarningItem.SetLevel(valid, wlWarning, ValidString(part, valid, true),
                       ActionValueString(MenuDetectorGeometry, Name), MenuDetectorGeometry);
  return valid;
}

bool TValidateSetup::IsValidWidth(std::string_view Name, double Width) {
  return NotNegative({}, Name, 2, 1, "mm", wlWarning, MenuDetectorGeometry, Width);
}

bool TValidateSetup::IsValidHeight(std::string_view Name, double Height) {
  return NotNegative({}, Name, 2, 1, "mm", wlWarning, MenuDetectorGeometry, Height);
}

double TValidateSetup::GetValidWidth(double Width) { return PositiveOr(Width, 0); }
double TValidateSetup::GetValidHeight(double Height) { return PositiveOr(Height, 0); }

bool TValidateSetup::IsValidBeamShape(int BeamShape) {
  return IsValidShape("Shape of incident beam", BeamShape);
}

// For shape 0 the width field holds the diameter, so the wording changes while the test stays the
// same. The aperture width below works alike.
bool TValidateSetup::IsValidBeamWidth(int BeamShape, double BeamWidth) {
  return IsValidWidth(BeamShape == 0 ? "Diameter of incident beam" : "Width of incident beam",
                      BeamWidth);
}

double TValidateSetup::GetValidBeamWidth(double BeamWidth) { return GetValidWidth(BeamWidth); }

bool TValidateSetup::IsValidBeamHeight(double BeamHeight) {
  return IsValidHeight("Height of incident beam", BeamHeight);
}

double TValidateSetup::GetValidBeamHeight(double BeamHeight) { return GetValidHeight(BeamHeight); }

bool TValidateSetup::IsValidApertureShape(int ApertureShape) {
  return IsValidShape("Shape of detector aperture", ApertureShape);
}

bool TValidateSetup::IsValidApertureWidth(int ApertureShape, double ApertureWidth) {
  return IsValidWidth(
      ApertureShape == 0 ? "Diameter of detector aperture" : "Width of detector aperture",
      ApertureWidth);
}

double TValidateSetup::GetValidApertureWidth(double ApertureWidth) {
  return GetValidWidth(ApertureWidth);
}

bool TValidateSetup::IsValidApertureHeight(double ApertureHeight) {
  return IsValidHeight("Height of detector aperture", ApertureHeight);
}

double TValidateSetup::GetValidApertureHeight(double ApertureHeight) {
  return GetValidHeight(ApertureHeight);
}

// With geometrical straggling on, the distance has to be positive; with it off, zero passes as
// well.
bool TValidateSetup::IsValidDistance(bool GeometricalStraggling, double Distance) {
  return Standard({{},
                   "Distance sample - detector aperture",
                   3,
                   1,
                   "mm",
                   wlWarning,
                   MustBeLarger(0),
                   MenuDetectorGeometry,
                   TForm::Enter},
                  Distance, GeometricalStraggling ? Distance > 0 : Distance >= 0);
}

// The fallback of zero satisfies IsValidDistance only while geometrical straggling is off.
double TValidateSetup::GetValidDistance(double Distance) { return PositiveOr(Distance, 0); }

// --- Acquisition times ----------------------------------------------------

namespace {

// Common check for real and live time. ExpSpectrumExists selects both the test and the bound
// sentence, so the two selections have to be kept in step.
bool IsValidTime(std::string_view Name, bool ExpSpectrumExists, double T) {
  return Standard({{},
                   Name,
                   3,
                   1,
                   "s",
                   wlWarning,
                   ExpSpectrumExists ? MustBeLarger(0) : MustBeLargerEq(0),
                   MenuLiveTimePileup,
                   TForm::Enter},
                  T, ExpSpectrumExists ? IsMeasuredTime(T) : IsPossibleTime(T));
}

}  // namespace

bool TValidateSetup::IsValidRealTime(bool ExpSpectrumExists, double TReal) {
  return IsValidTime("Real time", ExpSpectrumExists, TReal);
}

double TValidateSetup::GetValidRealTime(double TReal) { return PositiveOr(TReal, 0); }

bool TValidateSetup::IsValidLiveTime(bool ExpSpectrumExists, double TLive) {
  return IsValidTime("Live time", ExpSpectrumExists, TLive);
}

// Looks at the live time alone. Whether it fits the real time is decided in IsValidDeadTime.
double TValidateSetup::GetValidLiveTime(double TLive) { return PositiveOr(TLive, 0); }

// Replaces the item left by the two time checks with one about their relation. It returns true
// only if both times are valid by themselves and the live time does not exceed the real time
// beyond the tolerance.
bool TValidateSetup::IsValidDeadTime(bool ExpSpectrumExists, double TReal, double TLive) {
  // The live time is not checked when the real time has already failed. That does no harm to the
  // report, because title and text are written anew below.
  const bool timesValid =
      IsValidRealTime(ExpSpectrumExists, TReal) && IsValidLiveTime(ExpSpectrumExists, TLive);
  // Allows for rounded times: 100 s real and 100.0005 s live differ by -0.0005 s and pass, while
  // 100.002 s live fails.
  const bool deadOk = TReal - TLive >= -0.001;  // live time at most 1 ms above real time
  SetTitle({}, "Relation of real and live time");
  const std::string real = FloatToStrX(3, TReal);
  const std::string live = FloatToStrX(3, TLive);
  if (timesValid && deadOk) {
    WarningItem.SetLevelOk(
        ValidString("Dead time of " + FloatToStrX(3, TReal - TLive) + " s", true, true));
  } else if (timesValid) {
    WarningItem.SetLevel(
        wlWarning,
        ConcatWords("Real time of", real, "s and live time of", live,
                    "s are both valid, but the dead time is not valid because the live time "
                    "value is larger than the real time value."),
        ConcatWords("Click", MenuLiveTimePileup, "and enter valid values for real and live times."),
        MenuLiveTimePileup);
  } else {
    // Disregarded rather than a warning, since invalid times are reported by their own checks and
    // the difference says nothing then. The return value is still false.
    WarningItem.SetLevel(
        wlDisregard,
        ConcatWords(
            "Either the real time value of", real, "s or the live time value of", live,
            "s (or both) are not valid.",
            ExpSpectrumExists ? "Real and live time must be larger than zero."
                              : "Real and live time must be larger or equal to zero.",
            deadOk ? "The dead time is disregarded." : "The dead time is invalid but disregarded."),
        "", "");
  }
  return timesValid && deadOk;
}

// --- Switches -------------------------------------------------------------

bool TValidateSetup::IsValidSwitch(std::string_view Name, bool Value) {
  // Both settings of a switch are valid; the call serves to put the current setting into the item
  // for the list.
  SetTitle({}, Name);
  WarningItem.SetLevelOk(ConcatWords(DQuotedStr(Name, OnOff(Value), "is valid"), "."));
  return true;
}

bool TValidateSetup::IsValidCalculateLiveTimeCorrection(bool CalculateLiveTimeCorrection) {
  return IsValidSwitch("Live time correction", CalculateLiveTimeCorrection);
}

bool TValidateSetup::IsValidPUROn(bool PUROn) {
  return IsValidSwitch("Pile-up rejector setting", PUROn);
}

bool TValidateSetup::IsValidCalculatePileUp(bool CalculatePileup) {
  return IsValidSwitch("Pile-up calculation", CalculatePileup);
}

// Judges the switch together with the times. The result is false only if the correction is
// selected and the times do not permit it; leaving it off with valid times is reported but still
// returns true.
bool TValidateSetup::IsValidCalculateLiveTimeCorrection(double TReal, double TLive,
                                                        bool CalculateLiveTimeCorrection) {
  // Passes true whether or not a spectrum exists, because the correction itself needs times larger
  // than zero. This can be stricter than the separate time checks in CheckSetup.
  const bool deadValid = IsValidDeadTime(true, TReal, TLive);
  SetTitle({}, "Live time correction");
  // Has no full stop, since one branch below ends the sentence here and the other continues it.
  const std::string enterTimes =
      DQuotedStr(ConcatWords("Click", MenuLiveTimePileup, "and enter valid values for"),
                 "Real time", "and", "Live time", "");
  if (deadValid && CalculateLiveTimeCorrection) {
    WarningItem.SetLevelOk(DQuotedStr("Live time correction is selected and possible:", "Real time",
                                      "and", "Live time", "values are both valid."));
  } else if (deadValid) {
    // The severity follows from the live time compared with the real time, so it reflects how much
    // is lost by leaving the correction out.
    const TWarningLevel level = GetWarningLevel(TLive, TReal);
    WarningItem.SetLevel(
        level,
        ConcatWords(DQuotedStr("", "Real time", "and", "Live time", "values are given, but",
                               "Live time correction",
                               "is not selected: This may yield inaccurate results."),
                    WarningLevelEffect(level)),
        ActionCheckString(MenuLiveTimePileup, "Apply live time correction"), MenuLiveTimePileup);
  } else if (CalculateLiveTimeCorrection) {
    WarningItem.SetLevel(
        wlWarning,
        ConcatWords("Live time correction",
                    "is selected but not possible: Real and live time values must be both larger "
                    "than zero",
                    "and the live time must be smaller or equal to the real time."),
        ConcatWords(enterTimes, "."), MenuLiveTimePileup);
  } else {
    WarningItem.SetLevel(wlDisregard, "Live time correction is not selected.",
                         DQuotedStr(enterTimes, "", "and check", "Live time correction", "."),
                         MenuLiveTimePileup);
  }
  return deadValid || !CalculateLiveTimeCorrection;
}

// --- Pile-up parameters ---------------------------------------------------

bool TValidateSetup::IsValidPileUpTime(std::string_view Name, std::string_view Model,
                                       double Value) {
  // Times are held in seconds and shown in microseconds: 2e-6 s appears as 2 µs.
  const bool valid = NotNegative({}, Name, 3, 1e6, "µs", wlWarning, MenuLiveTimePileup, Value);
  // Extends the action that NotNegative has just stored, so no other check may run between the two
  // statements.
  if (!valid)
    WarningItem.Action = ConcatWords(
        WarningItem.Action,
        DQuotedStr("", Name, "is only available if", PileupModelMenu, "is", Model, "."));
  return valid;
}

bool TValidateSetup::IsValidPulseRiseTime(double PulseRiseTime) {
  return IsValidPileUpTime("Pulse rise time", "Accurate", PulseRiseTime);
}

double TValidateSetup::GetValidPulseRiseTime(double PulseRiseTime) {
  return PositiveOr(PulseRiseTime, 0);
}

bool TValidateSetup::IsValidFastTime(double FastTime) {
  return IsValidPileUpTime("Fudge time parameter", "Fast", FastTime);
}

double TValidateSetup::GetValidFastTime(double FastTime) { return PositiveOr(FastTime, 0); }

bool TValidateSetup::IsValidPURTime(double PURTime) {
  return IsValidPileUpTime("Pile-up rejector pair resolution time", "Accurate", PURTime);
}

double TValidateSetup::GetValidPURTime(double PURTime) { return PositiveOr(PURTime, 0); }

// Checks the times and the parameters of the chosen model only; values that belong to the other
// model do not influence the result.
bool TValidateSetup::IsValidPileUpParams(double TReal, double TLive, TPileupModel PUModel,
                                         double PulseRiseTime, double FastTime, bool PUROn,
                                         double PURTime) {
  // As for the live time correction, the times have to be larger than zero here even without an
  // experimental spectrum.
  const bool deadValid = IsValidDeadTime(true, TReal, TLive);
  // Stays false for any model other than the two handled below, so an unexpected model number is
  // never reported as valid.
  bool paramsValid = false;
  if (PUModel == TPileupModel::Accurate)
    paramsValid =
        IsValidPulseRiseTime(PulseRiseTime) && IsValidPUROn(PUROn) && IsValidPURTime(PURTime);
  else if (PUModel == TPileupModel::Fast)
    paramsValid = IsValidFastTime(FastTime);
  const std::string model = PUModelName(ModeNumber(PUModel));

  // Has to follow the individual checks, each of which sets its own title in the shared item.
  SetTitle({}, "Pile-up model parameters");
  // The first part of the details when the times fail.
  const std::string timesInvalid =
      DQuotedStr("", "Real time", "or", "Live time",
                 "(or both) are not valid. Both values must be larger than zero and", "Live time",
                 "must be smaller or equal to", "Real time", "");
  if (deadValid && paramsValid) {
    WarningItem.SetLevelOk(ConcatWords("Pile-up model", model, "parameters are all valid."));
  } else if (deadValid) {
    WarningItem.SetLevel(
        wlWarning,
        ConcatWords("Some (or all) parameters of the pile-up model", model, "are not valid.",
                    "All numerical values must be larger or equal than zero."),
        DQuotedStr("Click,", MenuLiveTimePileup,
                   "and enter valid values for all pile-up parameters."),
        MenuLiveTimePileup);
  } else if (paramsValid) {
    WarningItem.SetLevel(
        wlWarning,
        ConcatWords(timesInvalid, ". All other pile-up model " + model + " parameters are valid."),
        DQuotedStr(ConcatWords("Click", MenuLiveTimePileup, "and enter valid values for"),
                   "Real time", "and", "Live time", "."),
        MenuLiveTimePileup);
  } else {
    WarningItem.SetLevel(
        wlWarning,
        ConcatWords(timesInvalid, ". Some (or all) parameters of the pile-up model " + model +
                                      " are not valid. All numerical values must be larger or "
                                      "equal to zero."),
        ConcatWords("Click", MenuLiveTimePileup,
                    "and enter valid values for real and live time and for all pile-up "
                    "parameters."),
        MenuLiveTimePileup);
  }
  return deadValid && paramsValid;
}

bool TValidateSetup::IsValidCalculatePileUp(double Counts, double TReal, double TLive,
                                            TPileupModel PUModel, double PulseRiseTime,
                                            double FastTime, bool PUROn, double PURTime,
                                            bool CalculatePileup) {
  // Keeps the title of the parameter check.
  const bool paramsValid =
      IsValidPileUpParams(TReal, TLive, PUModel, PulseRiseTime, FastTime, PUROn, PURTime);
  const std::string_view name = "Pile-up calculation";
  if (paramsValid && CalculatePileup) {
    WarningItem.SetLevelOk(
        ConcatWords(name, "is selected and possible: All pile-up parameters are valid."));
  } else if (paramsValid) {
    // Reached only with valid times and parameters, so the loss is estimated from values that have
    // passed their checks.
    const double loss = PileUpLoss(TReal, TLive, PURTime, Counts);
    // Compares the counts left after the loss with all counts: 10000 counts and a loss of 50
    // compare 9950 with 10000.
    TWarningLevel level = GetWarningLevel(Counts - loss, Counts);
    // Even a negligible loss is shown as a hint, because the text below still tells the user that
    // the calculation is switched off.
    if (level == wlOk) level = wlHint;
    WarningItem.SetLevel(level,
                         ConcatWords(name,
                                     "is not selected although all pile-up parameters are "
                                     "given. This may yield inaccurate results."),
                         ActionCheckString(MenuLiveTimePileup, "Calculate pile-up"),
                         MenuLiveTimePileup);
  } else if (CalculatePileup) {
    WarningItem.SetLevel(
        wlWarning,
        ConcatWords(name,
                    "is selected but not possible: Some (or all) parameters of the pile-up "
                    "model are not valid.",
                    "All numerical values must be larger or equal than zero."),
        ConcatWords("Click", MenuLiveTimePileup,
                    "and enter valid values for all pile-up parameters."),
        MenuLiveTimePileup);
  } else {
    WarningItem.SetLevel(
        wlDisregard, ConcatWords(name, "is not selected."),
        DQuotedStr(ConcatWords("Click", MenuLiveTimePileup,
                               "and enter valid values for all pile-up parameters. Check"),
                   "Calculate pile-up", "."),
        MenuLiveTimePileup);
  }
  // False only if the calculation is selected although its parameters are unusable. Invalid
  // parameters do not count while it is switched off.
  return paramsValid || !CalculatePileup;
}

// --- All setup checks -----------------------------------------------------

void TValidateSetup::CheckSetup(TWarningItems& Items, const TElement& Projectile,
                                const TSetup& Setup, const TCalc& Calc, bool ExpSpectrumExists,
                                double Counts) {
  // The check has filled the item; its result is not needed here.
  const auto add = [&Items](bool /*Valid*/, bool Disregard = false) {
    // The check runs as an argument of add, so the item is complete at this point. Storing a copy
    // is essential, as the next check overwrites WarningItem.
    Items.push_back(WarningItem);
    // Changes the level of the stored copy only. Title and details stay, so the entry still
    // describes the value although it no longer counts, whether it was valid or not.
    if (Disregard) Items.back().WarningLevel = wlDisregard;
  };
  const int Z = Projectile.Z;
  const bool liveTimeOff = !Setup.CalculateLiveTimeCorrection;
  const bool pileupOff = !Setup.CalculatePileup;
  const bool geometryOff = !Calc.GeometricalStraggling;
  const TDetectorGeometry& g = Setup.DetectorGeometry;

  // Entries are appended to whatever Items already holds, in the order of these calls; the list is
  // not cleared here.
  add(IsValidProjectile(Projectile));
  add(IsValidE0(Setup.E0, Z));
  add(IsValidAlpha(Setup.Alpha()));
  add(IsValidBeta(Setup.Beta()));
  add(IsValidTheta(Z, Setup.Theta()));
  add(IsValidGeometry(Setup.Alpha(), Setup.Beta(), Setup.Theta()));
  // In the calibration b is the offset, a the energy per channel and c the quadratic term.
  add(IsValidOffset(Setup.Calibration.Getb()));
  add(IsValidEnergyPerChannel(Setup.Calibration.Geta()));
  add(IsValidQuadraticTerm(Setup.Calibration.Getc()));
  add(IsValidNdO(Setup.NdO));
  add(IsValidSSDResolution(Setup.SSDEnergyResolution.GetFWHM()));
  // Converts the two one-sided standard deviations to a full width at half maximum by sqrt(2 ln
  // 2), about 1.1774. With 5 keV on each side this gives 10 * 1.1774 = 11.77 keV.
  add(IsValidBeamSpread((Setup.BeamSpread.slow + Setup.BeamSpread.sup) * kSqrt2Ln2));
  // Each side alone gives the half width at half maximum, so the low and high values add up to the
  // total checked above.
  add(IsValidBeamSpreadLow(Setup.BeamSpread.slow * kSqrt2Ln2));
  add(IsValidBeamSpreadUp(Setup.BeamSpread.sup * kSqrt2Ln2));

  add(IsValidRealTime(ExpSpectrumExists, Setup.TReal), liveTimeOff);
  add(IsValidLiveTime(ExpSpectrumExists, Setup.TLive), liveTimeOff);
  add(IsValidDeadTime(ExpSpectrumExists, Setup.TReal, Setup.TLive), liveTimeOff);
  // Takes no disregard flag because the method sees the switch itself. With valid times and the
  // correction off it has to keep its own level, which the flag would erase.
  add(IsValidCalculateLiveTimeCorrection(Setup.TReal, Setup.TLive,
                                         Setup.CalculateLiveTimeCorrection));
  // Rise time, rejector setting and rejector time belong to the accurate model and the fudge time
  // to the fast one. Entries of the model not in use are disregarded, as are all of them when
  // pile-up is off.
  add(IsValidPulseRiseTime(Setup.PulseRiseTime), Calc.PUModel == TPileupModel::Fast || pileupOff);
  add(IsValidFastTime(Setup.FastTime), Calc.PUModel == TPileupModel::Accurate || pileupOff);
  add(IsValidPUROn(Setup.PUROn), Calc.PUModel == TPileupModel::Fast || pileupOff);
  add(IsValidPURTime(Setup.PURTime), Calc.PUModel == TPileupModel::Fast || pileupOff);
  add(IsValidPileUpParams(Setup.TReal, Setup.TLive, Calc.PUModel, Setup.PulseRiseTime,
                          Setup.FastTime, Setup.PUROn, Setup.PURTime),
      pileupOff);
  // Carries no flag, like the live time correction, so that the hint about a calculation left out
  // remains visible.
  add(IsValidCalculatePileUp(Counts, Setup.TReal, Setup.TLive, Calc.PUModel, Setup.PulseRiseTime,
                             Setup.FastTime, Setup.PUROn, Setup.PURTime, Setup.CalculatePileup));

  add(IsValidDetectorType(Setup.DetectorType));
  // Each of the next four values matters for one detector type only and is disregarded for the
  // others.
  add(IsValidDetectorThickness(Setup.DetectorLayer.Thickness()),
      Setup.DetectorType != Detector_SolidState);
  add(IsValidTOFLength(Setup.TOFLength), Setup.DetectorType != Detector_TOF);
  add(IsValidTOFTimeResolution(Setup.TOFTimeResolution.FWHM()), Setup.DetectorType != Detector_TOF);
  add(IsValidESDRatio(Setup.ESDRatio), Setup.DetectorType != Detector_ESD);
  // Counts for every detector type, hence no disregard flag.
  add(IsValidSensitivity(Setup.DetectorSensitivity.FileName,
                         Setup.DetectorSensitivity.NumPoints()));
  add(IsValidBeamShape(g.BeamShape), geometryOff);
  add(IsValidBeamWidth(g.BeamShape, g.BeamWidth), geometryOff);
  // A round beam is described by its diameter alone, so its height is disregarded even with
  // geometrical straggling on. The same holds for a round aperture.
  add(IsValidBeamHeight(g.BeamHeight), g.BeamShape == 0 || geometryOff);
  add(IsValidApertureShape(g.ApertureShape), geometryOff);
  add(IsValidApertureWidth(g.ApertureShape, g.ApertureWidth), geometryOff);
  add(IsValidApertureHeight(g.ApertureHeight), g.ApertureShape == 0 || geometryOff);
  add(IsValidDistance(g.Distance), geometryOff);
}
