// The experimental setup ("Zorvik.Setup"): the global Setup and, for the
// energy check and the setup files, the incident particle. Angles are
// degrees outside and radians inside; the pulse rise time is µs outside.

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "automation/ObjectKit.h"
#include "automation/OleAuto.h"
#include "core/Constants.h"
#include "core/MessageDlgX.h"
#include "core/SimMath.h"
#include "core/StringUtils.h"
#include "gui/dialogs/CalcWindows.h"
#include "gui/dialogs/SetupExperimentForm.h"
#include "gui/dialogs/SmallCalculators.h"
#include "gui/main/ExperimentForms.h"
#include "physics/nuclear/Element.h"
#include "platform/automation/Client.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"
#include "simulation/ValidateSetup.h"

namespace zorvik::automation {

using pa::TInvokeKind;
using pa::TMemberInfo;
using pa::TParamDir;
using pa::TVariant;
using K = pa::TMemberKind;
using T = pa::TVarType;

namespace {

// These numbers join the two halves of the class: SetupInterface gives each member its number in
// the table, and Invoke switches on it. A new member needs an entry in both places. LifeTime (12)
// and LiveTime (18) are separate numbers that share one case.
enum : std::int32_t {
  setEnergy = 1,
  setTheta = 2,
  setAlpha = 3,
  setBeta = 4,
  setParticlesSr = 5,
  setCalibrationOffset = 6,
  setCalibrationLinear = 7,
  setCalibrationQuadratic = 8,
  setDetectorResolution = 9,
  setBeamspread = 10,
  setRealTime = 11,
  setLifeTime = 12,
  setRiseTime = 13,
  setPURResolution = 14,
  setPUROn = 15,
  setLTCorrection = 16,
  setPUCalculation = 17,
  setLiveTime = 18,
  setDetectorType = 19,
  setTOFLength = 20,
  setTOFTimeResolution = 21,
  setSetBeta = 22,
  setReadDetectorSensitivity = 201,
  setDetectorSensitivity = 202,
  setDetectorSensitivityFileName = 203,
  setSaveAs = 204,
  setSaveAsDefault = 205,
  setOpen = 206,
  setOpenAs = 207,
  setOpenMemory = 208,
  setSaveMemory = 209,
  setCopy = 210,
  setBeamShape = 211,
  setBeamWidth = 212,
  setBeamHeight = 213,
  setDetectorPosition = 214,
  setApertureShape = 215,
  setApertureWidth = 216,
  setApertureHeight = 217,
  setApertureDistance = 218,
};

// The model keeps the rise time in seconds: a put of 2 is stored as 2 / 1e6 = 2e-6, and the read
// multiplies back to 2.
constexpr double MicrosecondsPerSecond = 1e6;

// Raises an error instead of following a null pointer. The members ask for the setup anew in each
// call and keep no reference between calls.
TSetup& TheSetup() {
  if (!Setup) throw std::runtime_error("The experimental setup does not exist.");
  return *Setup;
}

// Needed just for the put of Energy, whose limits depend on Z; reading Energy works without an
// incident particle.
TElement& TheProjectile() {
  if (!Projectile) throw std::runtime_error("The incident particle does not exist.");
  return *Projectile;
}

// The file and memory commands call this inside their guarded lambdas, so a failure to get the
// dialog also ends in a message box and a false result.
gui::TSetupExperimentForm& ExperimentDialog() { return gui::GetSetupExperimentForm(); }

// The value of a double put; no number and infinity are refused with an
// error naming the member, and the model keeps its value.
double PutDouble(const std::vector<TVariant>& Args, std::string_view Member) {
  // The value of a put is the last argument, after any index, so back() finds it whatever the
  // number of parameters.
  const double v = Args.back().AsDouble();
  if (!std::isfinite(v))
    throw pa::EOleError(pa::kErrOverflow,
                        ConcatWords(std::string(Member) + ":", "the value", FloatToStrGeneral(v),
                                    "is no finite number."));
  return v;
}

// A double property: get gives Get(), put hands the value to Set first.
template <class TGet, class TSet>
TVariant DoubleProperty(TInvokeKind Kind, const std::vector<TVariant>& Args,
                        std::string_view Member, TGet Get, TSet Set) {
  // A refused value throws out of PutDouble before Set is called. After a successful put the value
  // is read again, so the caller gets what the model now gives, not an echo of its argument.
  if (Kind == TInvokeKind::Put) Set(PutDouble(Args, Member));
  return Get();
}

// An angle of the setup: degrees outside, radians through the setter inside.
TVariant Angle(TInvokeKind Kind, const std::vector<TVariant>& Args, std::string_view Member,
               double (TSetup::*Get)() const, void (TSetup::*Set)(double)) {
  TSetup& s = TheSetup();
  // A put of 170 degrees reaches the setter as 170 * pi / 180 = 2.967 radians, and the read below
  // turns it back into 170. The member pointers let one body serve Theta, Alpha and Beta.
  if (Kind == TInvokeKind::Put) (s.*Set)(PutDouble(Args, Member) * kDegToRad);
  return (s.*Get)() * kRadToDeg;
}

// An energy that fails its check is refused with an error naming Energy and
// the check's details; E0 keeps its value, so a script learns of its
// mistake instead of running on a replacement.
void PutEnergy(const std::vector<TVariant>& Args) {
  // Both globals are fetched before the value is looked at, so a missing setup or incident
  // particle is reported first and E0 stays untouched.
  TSetup& s = TheSetup();
  const int z = TheProjectile().Z;
  const double E = Args.back().AsDouble();
  // The check leaves its explanation in the static WarningItem. It is read directly after the
  // failed check, before another validation can replace it.
  if (!TValidateSetup::IsValidE0(E, z))
    throw pa::EOleError(pa::kErrFail, ConcatWords("Energy:", TValidate::WarningItem.Details));
  s.E0 = E;
}

// The exit angle of the calculator's rule for Geometry, set through the
// angle setter; the code is kept as the forced geometry. Degrees.
double SetBetaOfGeometry(int Geometry) {
  TSetup& s = TheSetup();
  // The returned form is not used; the call is made for its effect, ahead of the calculator's
  // rule.
  gui::GetBetaForm();
  // CalculateBeta gets Alpha and Theta as the setup holds them, in radians, and its result goes to
  // SetBeta without conversion. Only the return value is in degrees, to agree with the Beta
  // property.
  s.SetBeta(gui::CalculateBeta(s.Alpha(), s.Theta(), Geometry));
  s.ForcedGeometry = Geometry;
  return s.Beta() * kRadToDeg;
}

// 0 for every IBM variant, else the forced code.
int DetectorPosition() {
  const int g = TheSetup().ForcedGeometry;
  // Cornell, General and codes above IBM4 are reported as they are; what remains reads as 0. A
  // script therefore can't tell from this property which IBM variant is in force.
  return g == Geometry_Cornell || g == Geometry_General || g > Geometry_IBM4 ? g : 0;
}

// A code other than 0 is stored directly. 0 asks for an IBM geometry, and the variant is then
// found from the present angles, so the angles should be set before this put.
void SetDetectorPosition(int Position) {
  TSetup& s = TheSetup();
  if (Position != 0) {
    s.ForcedGeometry = Position;
    return;
  }
  // The last IBM variant that the angles satisfy.
  const std::pair<bool, int> variants[] = {{s.IsIBM1Geometry(), Geometry_IBM1},
                                           {s.IsIBM2Geometry(), Geometry_IBM2},
                                           {s.IsIBM3Geometry(), Geometry_IBM3},
                                           {s.IsIBM4Geometry(), Geometry_IBM4}};
  // There is no break, so a later match replaces an earlier one: with IBM1 and IBM3 both
  // satisfied, IBM3 stays. When no variant fits, nothing is assigned and the former code remains.
  for (const auto& [satisfied, code] : variants)
    if (satisfied) s.ForcedGeometry = code;
}

// Serves Open and OpenAs. Open passes -1, which is also the default of FileType in the member
// table, so OpenAs without a type does the same as Open.
bool OpenSetupFile(const std::string& FileName, int FileType) {
  return Guarded(
      "Problem opening setup file", "An unknown problem occured while opening setup file",
      [&] { return ExperimentDialog().OpenSetupFile(FileName, FileType); }, FileName);
}

// Also the second half of Copy, which feeds it the text saved by the other object; a failed read
// there gives the same box and false result as OpenMemory.
bool OpenSetupMemory(const std::string& Text) {
  return Guarded("Problem opening setup from memory",
                 "An unknown problem occured while opening setup from memory.",
                 [&] { return ExperimentDialog().OpenSetupString(Text); });
}

// The dialog writes through the captured reference, so Text is filled by the time Guarded returns.
bool SaveSetupMemory(std::string& Text) {
  return Guarded("Problem saving setup to memory",
                 "An unknown problem occured while saving the setup to memory.",
                 [&] { return ExperimentDialog().SaveSetupString(Text); });
}

// Has no fields, so two objects of this class see each other's changes at once: both read and
// write the one global setup.
class TSetupObject : public pa::TDispatchObject {
 public:
  const pa::TInterfaceInfo& Interface() const override;

  // Read-write members handle the put first and then run on into the read, so a put also returns
  // the present value. Bad values and unknown members leave as exceptions, while guarded commands
  // report failure by returning false.
  TVariant Invoke(const TMemberInfo& M, TInvokeKind Kind, std::vector<TVariant>& Args) override {
    const bool put = Kind == TInvokeKind::Put;
    switch (M.DispId) {
      case setEnergy:
        if (put) PutEnergy(Args);
        return TheSetup().E0;
      case setTheta:
        return Angle(Kind, Args, "Theta", &TSetup::Theta, &TSetup::SetTheta);
      case setAlpha:
        return Angle(Kind, Args, "Alpha", &TSetup::Alpha, &TSetup::SetAlpha);
      case setBeta:
        return Angle(Kind, Args, "Beta", &TSetup::Beta, &TSetup::SetBeta);
      case setParticlesSr:
        // M.Name goes along for the error text, so a refused value is reported under the name in
        // the member table, which matters for LifeTime and LiveTime with their common field.
        return Field(Kind, Args, M.Name, TheSetup().NdO);
      case setCalibrationOffset: {
        // The letters do not follow the order of the terms: the offset is b, the linear term a and
        // the quadratic term c. Keep this pairing when touching the three calibration cases.
        TCalibration& c = TheSetup().Calibration;
        return DoubleProperty(
            Kind, Args, M.Name, [&] { return c.Getb(); }, [&](double x) { c.Setb(x); });
      }
      case setCalibrationLinear: {
        TCalibration& c = TheSetup().Calibration;
        return DoubleProperty(
            Kind, Args, M.Name, [&] { return c.Geta(); }, [&](double x) { c.Seta(x); });
      }
      case setCalibrationQuadratic: {
        TCalibration& c = TheSetup().Calibration;
        return DoubleProperty(
            Kind, Args, M.Name, [&] { return c.Getc(); }, [&](double x) { c.Setc(x); });
      }
      case setDetectorResolution: {
        TDetectorResolution& r = TheSetup().SSDEnergyResolution;
        return DoubleProperty(
            Kind, Args, M.Name, [&] { return r.GetFWHM(); }, [&](double x) { r.SetFWHM(x); });
      }
      case setBeamspread: {
        // The property is one full width, but the setter takes two values. A put of 20 passes
        // Sigma(10) for both, which makes the two sides equal; the read gives the FWHM of the
        // whole.
        TaGauss& spread = TheSetup().BeamSpread;
        return DoubleProperty(
            Kind, Args, M.Name, [&] { return spread.FWHM(); },
            [&](double x) { spread.SetEqual(Sigma(x / 2), Sigma(x / 2)); });
      }
      case setRealTime:
        return Field(Kind, Args, M.Name, TheSetup().TReal);
      // Two names for the same field: a put through LifeTime is seen by LiveTime and the reverse.
      case setLifeTime:
      case setLiveTime:
        return Field(Kind, Args, M.Name, TheSetup().TLive);
      case setRiseTime: {
        TSetup& s = TheSetup();
        return DoubleProperty(
            Kind, Args, M.Name, [&] { return s.PulseRiseTime * MicrosecondsPerSecond; },
            [&](double x) { s.PulseRiseTime = x / MicrosecondsPerSecond; });
      }
      case setPURResolution:
        // Stored as given, without the factor that RiseTime applies.
        return Field(Kind, Args, M.Name, TheSetup().PURTime);
      case setPUROn:
        return Flag(Kind, Args, TheSetup().PUROn);
      case setLTCorrection:
        return Flag(Kind, Args, TheSetup().CalculateLiveTimeCorrection);
      case setPUCalculation:
        return Flag(Kind, Args, TheSetup().CalculatePileup);
      case setDetectorType:
        return Code(Kind, Args, TheSetup().DetectorType);
      case setTOFLength:
        return Field(Kind, Args, M.Name, TheSetup().TOFLength);
      case setTOFTimeResolution: {
        TTOFTimeResolution& r = TheSetup().TOFTimeResolution;
        return DoubleProperty(
            Kind, Args, M.Name, [&] { return r.FWHM(); }, [&](double x) { r.SetFWHM(x); });
      }
      case setSetBeta:
        // Unlike the Beta property, this method takes a geometry code and not an angle; the angle
        // is worked out and returned.
        return SetBetaOfGeometry(Args[0].AsInteger());
      case setReadDetectorSensitivity: {
        // The arguments are converted before Guarded starts, so a conversion error reaches the
        // caller as an error of the call and not as a message box.
        const std::string name = Args[0].AsString();
        const int format = Args[1].AsInteger();
        return Guarded(
            "Problem reading sensitivity file",
            "An unknown problem occured while reading sensitivity file",
            [&] { return gui::ReadSensitivityFile(name, format); }, name);
      }
      case setDetectorSensitivity: {
        TSensitivity& s = TheSetup().DetectorSensitivity;
        // Reads 1 without a sensitivity file and 2 with one. A put of 1 drops the loaded
        // sensitivity; another number changes nothing, because a file comes in through
        // ReadDetectorSensitivity.
        if (put && Args.back().AsInteger() == 1) s.Reset();
        return s.FileName.empty() ? 1 : 2;
      }
      case setDetectorSensitivityFileName:
        return TheSetup().DetectorSensitivity.FileName;
      case setSaveAs: {
        const std::string name = Args[0].AsString();
        return Guarded(
            "Problem saving setup file",
            "An unknown problem occured while saving the experimental setup to file",
            [&] { return ExperimentDialog().SaveSetupFile(name); }, name);
      }
      case setSaveAsDefault:
        return Guarded("Problem saving setup default file",
                       "An unknown problem occured while saving setup default file.",
                       [] { return ExperimentDialog().SaveSetupDefaultFile(); });
      case setOpen:
        return OpenSetupFile(Args[0].AsString(), -1);
      case setOpenAs:
        return OpenSetupFile(Args[0].AsString(), Args[1].AsInteger());
      case setOpenMemory:
        return OpenSetupMemory(Args[0].AsString());
      case setSaveMemory: {
        std::string text;
        const bool ok = SaveSetupMemory(text);
        // The out parameter is written back whether or not saving worked, so the caller must look
        // at the returned flag before using the text.
        Args[0] = text;
        return ok;
      }
      case setCopy:
        return Copy(Args[0]);
      case setBeamShape:
        return Code(Kind, Args, TheSetup().DetectorGeometry.BeamShape);
      case setBeamWidth:
        return Field(Kind, Args, M.Name, TheSetup().DetectorGeometry.BeamWidth);
      case setBeamHeight:
        return Field(Kind, Args, M.Name, TheSetup().DetectorGeometry.BeamHeight);
      case setDetectorPosition:
        // A put of 0 picks an IBM variant, which reads back as 0 although ForcedGeometry then
        // holds that variant's own code.
        if (put) SetDetectorPosition(Args.back().AsInteger());
        return DetectorPosition();
      case setApertureShape:
        return Code(Kind, Args, TheSetup().DetectorGeometry.ApertureShape);
      case setApertureWidth:
        return Field(Kind, Args, M.Name, TheSetup().DetectorGeometry.ApertureWidth);
      case setApertureHeight:
        return Field(Kind, Args, M.Name, TheSetup().DetectorGeometry.ApertureHeight);
      case setApertureDistance:
        return Field(Kind, Args, M.Name, TheSetup().DetectorGeometry.Distance);
      default:
        throw pa::EOleError(pa::kErrMemberNotFound, "Member not found.");
    }
  }

 private:
  // Value refers straight to the field in the model, for members that need neither a setter nor a
  // unit conversion. PutDouble throws before the assignment, so a refused number leaves the field
  // alone.
  static TVariant Field(TInvokeKind Kind, const std::vector<TVariant>& Args,
                        std::string_view Member, double& Value) {
    if (Kind == TInvokeKind::Put) Value = PutDouble(Args, Member);
    return Value;
  }
  static TVariant Flag(TInvokeKind Kind, std::vector<TVariant>& Args, bool& Value) {
    if (Kind == TInvokeKind::Put) Value = PutBool(Args);
    return Value;
  }
  // The integer is stored as given; what the codes mean is left to the users of the field.
  static TVariant Code(TInvokeKind Kind, const std::vector<TVariant>& Args, int& Value) {
    if (Kind == TInvokeKind::Put) Value = Args.back().AsInteger();
    return Value;
  }

  // The other object's setup text, read into this one when it was given.
  static bool Copy(const TVariant& Other) {
    // The other object is reached through automation calls alone, so it need not belong to this
    // process. An empty reference gives false before anything here changes.
    const pa::TAutoObject other(Other);
    if (other.Empty()) return false;
    // The empty variant holds the place of the out parameter WS; the text comes back in
    // saved.Args[0].
    const pa::TCallResult saved = other.Call("SaveMemory", {TVariant()});
    // A call that fails is raised again with its own code and text, whereas a SaveMemory that ran
    // and answered false just makes Copy false.
    if (!saved) throw pa::EOleError(saved.Error.Code, saved.Error.Description);
    if (!saved.Value.AsBool() || saved.Args.empty()) return false;
    return OpenSetupMemory(saved.Args[0].AsString());
  }
};

const pa::TInterfaceInfo& SetupInterface() {
  // Built on the first call and kept until the program ends, so the address that SetupClass hands
  // out stays valid.
  static const pa::TInterfaceInfo info = [] {
    pa::TInterfaceInfo i = CoclassInterface("Setup");
    // Shortens the entries of plain properties: readable and writable, without index parameters,
    // one number for both directions.
    const auto value = [](const char* Name, std::int32_t Id, T Type) {
      return TMemberInfo{Name, K::GetPut, Id, {}, Type, "Value"};
    };
    const pa::TParamInfo fileName = In("FileName", T::BStr);
    i.Members = {
        value("Energy", setEnergy, T::R8),
        value("Theta", setTheta, T::R8),
        value("Alpha", setAlpha, T::R8),
        value("Beta", setBeta, T::R8),
        value("ParticlesSr", setParticlesSr, T::R8),
        value("CalibrationOffset", setCalibrationOffset, T::R8),
        value("CalibrationLinear", setCalibrationLinear, T::R8),
        value("CalibrationQuadratic", setCalibrationQuadratic, T::R8),
        value("DetectorResolution", setDetectorResolution, T::R8),
        value("Beamspread", setBeamspread, T::R8),
        value("RealTime", setRealTime, T::R8),
        value("LifeTime", setLifeTime, T::R8),
        value("RiseTime", setRiseTime, T::R8),
        value("PURResolution", setPURResolution, T::R8),
        value("PUROn", setPUROn, T::Bool),
        value("LTCorrection", setLTCorrection, T::Bool),
        value("PUCalculation", setPUCalculation, T::Bool),
        value("LiveTime", setLiveTime, T::R8),
        value("DetectorType", setDetectorType, T::I4),
        value("TOFLength", setTOFLength, T::R8),
        value("TOFTimeResolution", setTOFTimeResolution, T::R8),
        {"SetBeta", K::Method, setSetBeta, {In("Geometry", T::I4)}, T::R8, "Value"},
        {"ReadDetectorSensitivity",
         K::Method,
         setReadDetectorSensitivity,
         {fileName, In("Format", T::I4)},
         T::Bool,
         "Value"},
        value("DetectorSensitivity", setDetectorSensitivity, T::I4),
        {"DetectorSensitivityFileName",
         K::Get,
         setDetectorSensitivityFileName,
         {},
         T::BStr,
         "Value"},
        {"SaveAs", K::Method, setSaveAs, {fileName}, T::Bool, "Value"},
        {"SaveAsDefault", K::Method, setSaveAsDefault, {}, T::Bool, "Value"},
        {"Open", K::Method, setOpen, {fileName}, T::Bool, "Value"},
        {"OpenAs",
         K::Method,
         setOpenAs,
         {fileName, Def("FileType", T::I4, TVariant(-1))},
         T::Bool,
         "Value"},
        {"OpenMemory", K::Method, setOpenMemory, {In("WS", T::BStr)}, T::Bool, "Value"},
        {"SaveMemory",
         K::Method,
         setSaveMemory,
         {{"WS", T::BStr, TParamDir::Out, false, {}}},
         T::Bool,
         "Value"},
        {"Copy", K::Method, setCopy, {In("Setup1", T::Dispatch)}, T::Bool, "Value"},
        value("BeamShape", setBeamShape, T::I4),
        value("BeamWidth", setBeamWidth, T::R8),
        value("BeamHeight", setBeamHeight, T::R8),
        value("DetectorPosition", setDetectorPosition, T::I4),
        value("ApertureShape", setApertureShape, T::I4),
        value("ApertureWidth", setApertureWidth, T::R8),
        value("ApertureHeight", setApertureHeight, T::R8),
        value("ApertureDistance", setApertureDistance, T::R8),
    };
    return i;
  }();
  return info;
}

const pa::TInterfaceInfo& TSetupObject::Interface() const { return SetupInterface(); }

}  // namespace

// Pairs the member table with a factory that makes a new object for each request; since the
// objects hold no state, they need no set-up after construction.
TClassParts SetupClass() {
  return {&SetupInterface(), [] { return std::make_shared<TSetupObject>(); }};
}

}  // namespace zorvik::automation
