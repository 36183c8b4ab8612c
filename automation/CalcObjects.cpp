// The calculation settings, stopping queries, projectile, gamma lines and dialogs
// ("Zorvik.Calc", "Zorvik.Stopping", "Zorvik.Projectile", "Zorvik.PIGE", "Zorvik.Forms").

#include <QAction>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/ObjectKit.h"
#include "automation/OleAuto.h"
#include "core/Calc.h"
#include "core/SimMath.h"
#include "gui/dialogs/SetupCalculationForm.h"
#include "gui/dialogs/CalcWindows.h"
#include "gui/main/InspectionForms.h"
#include "gui/main/MainForm.h"
#include "gui/main/SmoothForm.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/Target.h"
#include "platform/automation/Client.h"
#include "simulation/Globals.h"
#include "simulation/PIGEList.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Simulate.h"
#include "validation/Estimates.h"

namespace zorvik::automation {

using pa::TInvokeKind;
using pa::TMemberInfo;
using pa::TParamDir;
using pa::TVariant;
using K = pa::TMemberKind;
using T = pa::TVarType;

namespace {

// Describes a value that can be read and written under one id. The empty braces say that it takes
// no index arguments, so on a put the new value is the last and normally the sole argument.
TMemberInfo Property(const char* Name, std::int32_t Id, T Type) {
  return {Name, K::GetPut, Id, {}, Type, "Value"};
}

// Value refers straight to the live setting, so a put takes effect at once. Get and put both end
// by returning what the setting now holds. The put reads its argument through PutBool, a get
// leaves Args alone.
TVariant Flag(TInvokeKind Kind, std::vector<TVariant>& Args, bool& Value) {
  if (Kind == TInvokeKind::Put) Value = PutBool(Args);
  return Value;
}

// Stores the integer as it comes, with no test of its range. Settings that allow only certain
// numbers go through Mode instead.
TVariant Code(TInvokeKind Kind, const std::vector<TVariant>& Args, int& Value) {
  if (Kind == TInvokeKind::Put) Value = Args.back().AsInteger();
  return Value;
}

// A mode as its stored number; a put of a number that names no mode fails.
template <typename TMode>
TVariant Mode(TInvokeKind Kind, const std::vector<TVariant>& Args, TMode& Value) {
  // The test of Kind comes first so that a get, whose Args may be empty, does not reach
  // Args.back(). ModeFromNumber writes Value itself when it knows the number.
  if (Kind == TInvokeKind::Put && !ModeFromNumber(Args.back().AsInteger(), Value))
    throw std::runtime_error("The value names no model.");
  return ModeNumber(Value);
}

// As Code, for a double. The caller must pass a field that needs no further work after a change;
// step widths have setters of their own and go through StepWidth.
TVariant Number(TInvokeKind Kind, const std::vector<TVariant>& Args, double& Value) {
  if (Kind == TInvokeKind::Put) Value = Args.back().AsDouble();
  return Value;
}

// The other object's text from its SaveMemory (out WS); false when it gave
// none. A failing call fails this one with its error.
bool SavedMemoryOf(const TVariant& Other, std::string& Text) {
  const pa::TAutoObject other(Other);
  if (other.Empty()) return false;
  // The empty variant holds the place of the out parameter. The callee's text comes back in
  // saved.Args[0], just as SaveMemory below writes it to its own Args[0].
  const pa::TCallResult saved = other.Call("SaveMemory", {TVariant()});
  if (!saved) throw pa::EOleError(saved.Error.Code, saved.Error.Description);
  // The callee's own false and a missing out argument both count as no text. Text is then left as
  // the caller had it.
  if (!saved.Value.AsBool() || saved.Args.empty()) return false;
  Text = saved.Args[0].AsString();
  return true;
}

// ------------------------------------------------------------------ Calc

enum : std::int32_t {
  // These ids link the member table in CalcInterface to the cases of TCalcObject::Invoke.
  // Automation clients may bind to the number instead of the name, so an id in use has to keep its
  // value and must not be given to another member.
  calcdEin = 1,
  calcdEout = 2,
  calcEmin = 3,
  calcStraggling = 4,
  calcIsotopes = 5,
  calcDualScattering = 6,
  calcMultipleScattering = 7,
  calcAutoStepwidthIn = 8,
  calcAutoStepwidthOut = 9,
  calcNumberOfDVariations = 10,
  calcNumberOfAngleVariations = 11,
  calcElementSpectra = 12,
  calcIsotopeSpectra = 13,
  calcZBStopping = 14,
  calcHighEnergyStopping = 15,
  calcSubstrateRoughnessDimension = 16,
  calcStragglingModel = 17,
  calcScreeningModel = 18,
  calcPUModel = 19,
  calcLogFile = 20,
  calcCreateSpectrum = 21,
  calcCrossSecStraggling = 201,
  calcStragglingShape = 202,
  calcDualScatteringRoughness = 203,
  calcStoppingModel = 204,
  calcNuclearStoppingModel = 205,
  calcCreateSpectrumFromLayerNr = 206,
  calcAccuracy = 207,
  calcCalculateToEMin = 208,
  calcOpenMemory = 209,
  calcSaveMemory = 210,
  calcCopy = 211,
  calcSaveAs = 212,
  calcSaveAsDefault = 213,
  calcOpen = 214,
  calcOpenAs = 215,
  calcGeometricalStraggling = 216,
  calcMultipleScatteringModel = 217,
};

// Looks the global up anew on each call and turns a missing one into an error for the client. Take
// the reference for one call only; no object here stores it.
TCalc& TheCalc() {
  if (!Calc) throw std::runtime_error("The calculation settings do not exist.");
  return *Calc;
}

// Opening and saving settings is done by the setup dialog's form, not by TCalc, so the file and
// memory members all come through here.
gui::TSetupCalculationForm& CalculationDialog() { return gui::GetSetupCalculationForm(); }

// Movement chooses the way in (dEin) or the way out (dEout). The value goes through SetStepWidth
// and is read back with GetStepWidth, so the result of a put is what the settings report, not
// simply the argument.
TVariant StepWidth(TInvokeKind Kind, const std::vector<TVariant>& Args, TIonMovement Movement) {
  TCalc& c = TheCalc();
  if (Kind == TInvokeKind::Put) c.SetStepWidth(Movement, Args.back().AsDouble());
  return c.GetStepWidth(Movement);
}

// The switch that belongs to StepWidth, again kept apart for the way in and the way out and
// reached through setter and getter.
TVariant AutoStepWidth(TInvokeKind Kind, std::vector<TVariant>& Args, TIonMovement Movement) {
  TCalc& c = TheCalc();
  if (Kind == TInvokeKind::Put) c.SetAutoStepWidth(Movement, PutBool(Args));
  return c.GetAutoStepWidth(Movement);
}

// A check mark of Plot > Show spectrum; the put sets only the mark.
TVariant CheckMark(QAction* Item, TInvokeKind Kind, std::vector<TVariant>& Args) {
  if (!Item) throw std::runtime_error("The menu item does not exist.");
  // In Qt setChecked emits toggled when the state changes, but not triggered. Code connected to
  // triggered, as for a click, therefore does not run.
  if (Kind == TInvokeKind::Put) Item->setChecked(PutBool(Args));
  return Item->isChecked();
}

// Shared by OpenMemory and Copy, so both load a text in the same way and hand Guarded the same
// title and message.
bool OpenCalcMemory(const std::string& Text) {
  return Guarded("Problem opening calculation parameters from memory",
                 "An unknown problem occured while opening the calculation parameters from memory.",
                 [&] { return CalculationDialog().OpenCalcString(Text); });
}

// Shared by Open and OpenAs. The file name goes to the dialog and, as the last argument, to
// Guarded as well.
bool OpenCalcFile(const std::string& FileName, int FileType) {
  return Guarded(
      "Problem opening calculation file",
      "An unknown problem occured while opening the caculation file",
      [&] { return CalculationDialog().OpenCalcFile(FileName, FileType); }, FileName);
}

// Holds no data of its own: the members work on the global Calc, on the setup dialog or on marks
// in the main window's menu. Two objects of this class therefore show the same settings, and a put
// through one is seen through the other.
class TCalcObject : public pa::TDispatchObject {
 public:
  const pa::TInterfaceInfo& Interface() const override;

  // Reading and writing a property arrive here under the same id and differ only in Kind. Methods
  // read their arguments by position, in the order of the member table, and an out parameter is
  // returned by writing into Args.
  TVariant Invoke(const TMemberInfo& M, TInvokeKind Kind, std::vector<TVariant>& Args) override {
    const bool put = Kind == TInvokeKind::Put;
    switch (M.DispId) {
      case calcdEin:
        return StepWidth(Kind, Args, IonMove_In);
      case calcdEout:
        return StepWidth(Kind, Args, IonMove_Out);
      case calcEmin:
        return Number(Kind, Args, TheCalc().EMin);
      case calcStraggling:
        return Flag(Kind, Args, TheCalc().Straggling);
      case calcIsotopes:
        return Flag(Kind, Args, TheCalc().Isotopes);
      case calcDualScattering:
        return Flag(Kind, Args, TheCalc().DualScattering);
      case calcMultipleScattering:
        return Flag(Kind, Args, TheCalc().MultipleScattering);
      case calcAutoStepwidthIn:
        return AutoStepWidth(Kind, Args, IonMove_In);
      case calcAutoStepwidthOut:
        return AutoStepWidth(Kind, Args, IonMove_Out);
      case calcNumberOfDVariations:
        return Code(Kind, Args, TheCalc().NumDVariation);
      case calcNumberOfAngleVariations:
        return Code(Kind, Args, TheCalc().NumAlphaVariation);
      case calcElementSpectra:
        // This value and the next are not part of TCalc. They live in the check marks of the main
        // window's menu, so they need the window and not the calculation settings.
        return CheckMark(Main().ShowElementSpectraItem, Kind, Args);
      case calcIsotopeSpectra:
        return CheckMark(Main().ShowIsotopeSpectraItem, Kind, Args);
      case calcZBStopping: {
        // A yes/no view of ElectronicStoppingModel, the same field that StoppingModel gives as a
        // number. True stands for ZieglerBiersack alone; a get returns false for whatever other
        // model is set, while a put of false always selects AndersenZiegler.
        TCalc& c = TheCalc();
        if (put)
          c.ElectronicStoppingModel = PutBool(Args) ? TElectronicStoppingModel::ZieglerBiersack
                                                    : TElectronicStoppingModel::AndersenZiegler;
        return c.ElectronicStoppingModel == TElectronicStoppingModel::ZieglerBiersack;
      }
      case calcHighEnergyStopping:
        return Flag(Kind, Args, TheCalc().HighEStopping);
      case calcSubstrateRoughnessDimension:
        return Mode(Kind, Args, TheCalc().SubstrateRoughnessDim);
      case calcStragglingModel:
        // The list is emptied before the new model is stored, so that values worked out with the
        // old model are not used with the new one. This happens before Mode tests the number: a
        // refused number fails the call, but the list has been reset by then. A get leaves the
        // list alone.
        if (put && ListOfStraggs) ListOfStraggs->Reset();
        return Mode(Kind, Args, TheCalc().ElectronicStragglingModel);
      case calcScreeningModel:
        return Mode(Kind, Args, TheCalc().ScreeningModel);
      case calcPUModel:
        return Mode(Kind, Args, TheCalc().PUModel);
      case calcLogFile:
        return Flag(Kind, Args, TheCalc().LogFile);
      case calcCreateSpectrum:
        return Flag(Kind, Args, TheCalc().CreateSpectrum);
      case calcCrossSecStraggling:
        return Code(Kind, Args, TheCalc().AccuracyCrSecStragg);
      case calcStragglingShape:
        return Mode(Kind, Args, TheCalc().StragglingShape);
      case calcDualScatteringRoughness:
        return Mode(Kind, Args, TheCalc().DualScatteringRoughness);
      case calcStoppingModel:
        // The same order as for the straggling model: first drop the stored stopping data, then
        // change the model. ListOfStops may be null, in which case there is nothing to drop.
        if (put && ListOfStops) ListOfStops->Reset();
        return Mode(Kind, Args, TheCalc().ElectronicStoppingModel);
      case calcNuclearStoppingModel:
        return Mode(Kind, Args, TheCalc().NuclearStoppingModel);
      case calcCreateSpectrumFromLayerNr:
        return Code(Kind, Args, TheCalc().CreateSpectrumFromLayerNr);
      case calcAccuracy:
        // Can only be read: the member table lists it as K::Get and Kind is not looked at here.
        return TheCalc().Accuracy;
      case calcCalculateToEMin:
        return Flag(Kind, Args, TheCalc().CalculateToEMin);
      case calcGeometricalStraggling:
        return Flag(Kind, Args, TheCalc().GeometricalStraggling);
      case calcMultipleScatteringModel:
        return Mode(Kind, Args, TheCalc().MSModel);
      case calcOpenMemory:
        return OpenCalcMemory(Args[0].AsString());
      case calcSaveMemory: {
        std::string text;
        const bool ok =
            Guarded("Problem saving calculation parameters to memory",
                    "An unknown problem occured while saving the calculation parameters to memory.",
                    [&] { return CalculationDialog().SaveCalcString(text); });
        // Returns the text through the out parameter WS. It is set after a failure too, so the
        // client has to go by the returned flag and not by whether WS holds something.
        Args[0] = text;
        return ok;
      }
      case calcCopy: {
        std::string text;
        // The text travels from the other object's SaveMemory into this program's OpenMemory path.
        // If the other object is empty or saves nothing, the right side of && is not run, the
        // settings stay as they are and the result is false. An error raised by the other object's
        // call is passed on instead.
        return SavedMemoryOf(Args[0], text) && OpenCalcMemory(text);
      }
      case calcSaveAs: {
        const std::string name = Args[0].AsString();
        return Guarded(
            "Problem saving calculation to file",
            "An unknown problem occured while saving the calculation to file",
            [&] { return CalculationDialog().SaveCalcFile(name); }, name);
      }
      case calcSaveAsDefault:
        // Takes no name from the client; the dialog decides where the defaults go. That is why
        // Guarded gets no file name here.
        return Guarded("Problem saving calculation default to file",
                       "An unknown problem occured while saving the calculation default to file.",
                       [] { return CalculationDialog().SaveCalcDefaultFile(); });
      case calcOpen:
        // -1 is also the default of FileType in the member table, so Open(F) and OpenAs(F) without
        // a type do the same.
        return OpenCalcFile(Args[0].AsString(), -1);
      case calcOpenAs:
        // Args[1] is read without a look at the number of arguments. An omitted FileType has to
        // arrive here as the default of -1 given in the member table.
        return OpenCalcFile(Args[0].AsString(), Args[1].AsInteger());
      default:
        throw pa::EOleError(pa::kErrMemberNotFound, "Member not found.");
    }
  }
};

// Built once, on the first call, and kept to the end of the program, so CalcClass may hand out its
// address. Name, GUID and version come from the coclass table; only the members are added here. An
// entry whose id has no case in Invoke would be listed but fail with "Member not found.", so the
// two must be changed together.
const pa::TInterfaceInfo& CalcInterface() {
  static const pa::TInterfaceInfo info = [] {
    pa::TInterfaceInfo i = CoclassInterface("Calc");
    const pa::TParamInfo fileName = In("FileName", T::BStr);
    i.Members = {
        Property("dEin", calcdEin, T::R8),
        Property("dEout", calcdEout, T::R8),
        Property("Emin", calcEmin, T::R8),
        Property("Straggling", calcStraggling, T::Bool),
        Property("Isotopes", calcIsotopes, T::Bool),
        Property("DualScattering", calcDualScattering, T::Bool),
        Property("MultipleScattering", calcMultipleScattering, T::Bool),
        Property("AutoStepwidthIn", calcAutoStepwidthIn, T::Bool),
        Property("AutoStepwidthOut", calcAutoStepwidthOut, T::Bool),
        Property("NumberOfDVariations", calcNumberOfDVariations, T::I4),
        Property("NumberOfAngleVariations", calcNumberOfAngleVariations, T::I4),
        Property("ElementSpectra", calcElementSpectra, T::Bool),
        Property("IsotopeSpectra", calcIsotopeSpectra, T::Bool),
        Property("ZBStopping", calcZBStopping, T::Bool),
        Property("HighEnergyStopping", calcHighEnergyStopping, T::Bool),
        Property("SubstrateRoughnessDimension", calcSubstrateRoughnessDimension, T::I4),
        Property("StragglingModel", calcStragglingModel, T::I4),
        Property("ScreeningModel", calcScreeningModel, T::I4),
        Property("PUModel", calcPUModel, T::I4),
        Property("LogFile", calcLogFile, T::Bool),
        Property("CreateSpectrum", calcCreateSpectrum, T::Bool),
        Property("CrossSecStraggling", calcCrossSecStraggling, T::I4),
        Property("StragglingShape", calcStragglingShape, T::I4),
        Property("DualScatteringRoughness", calcDualScatteringRoughness, T::I4),
        Property("StoppingModel", calcStoppingModel, T::I4),
        Property("NuclearStoppingModel", calcNuclearStoppingModel, T::I4),
        Property("CreateSpectrumFromLayerNr", calcCreateSpectrumFromLayerNr, T::I4),
        {"Accuracy", K::Get, calcAccuracy, {}, T::I4, "Value"},
        Property("CalculateToEMin", calcCalculateToEMin, T::Bool),
        {"OpenMemory", K::Method, calcOpenMemory, {In("WS", T::BStr)}, T::Bool, "Value"},
        {"SaveMemory",
         K::Method,
         calcSaveMemory,
         {{"WS", T::BStr, TParamDir::Out, false, {}}},
         T::Bool,
         "Value"},
        {"Copy", K::Method, calcCopy, {In("Calc1", T::Dispatch)}, T::Bool, "Value"},
        {"SaveAs", K::Method, calcSaveAs, {fileName}, T::Bool, "Value"},
        {"SaveAsDefault", K::Method, calcSaveAsDefault, {}, T::Bool, "Value"},
        {"Open", K::Method, calcOpen, {fileName}, T::Bool, "Value"},
        {"OpenAs",
         K::Method,
         calcOpenAs,
         {fileName, Opt("FileType", T::I4, TVariant(-1))},
         T::Bool,
         "Value"},
        Property("GeometricalStraggling", calcGeometricalStraggling, T::Bool),
        Property("MultipleScatteringModel", calcMultipleScatteringModel, T::I4),
    };
    return i;
  }();
  return info;
}

// Defined after the table because the class body stands before CalcInterface.
const pa::TInterfaceInfo& TCalcObject::Interface() const { return CalcInterface(); }

// ------------------------------------------------------------------ Stopping

enum : std::int32_t {
  stopStoppingInElement = 1,
  stopStoppingInLayer = 2,
  stopEnergylossInLayer = 3,
  stopStragglingInLayer = 4,
  stopClearCache = 201,
};

// The stack that id names: 1 the target, 2 the foil, 3 the window; null else.
TTarget* TargetOfId(int Id) {
  switch (Id) {
    case 1:
      return Target;
    case 2:
      return Foil;
    case 3:
      return Window;
    default:
      return nullptr;
  }
}

// Answers questions about one ion at one energy. Nothing is kept between calls: ion and energy
// come with the arguments, the models from the current calculation settings.
class TStoppingObject : public pa::TDispatchObject {
 public:
  const pa::TInterfaceInfo& Interface() const override;

  TVariant Invoke(const TMemberInfo& M, TInvokeKind, std::vector<TVariant>& Args) override {
    // Handled first because it has no arguments, while the lines below read Args[0] to Args[2] at
    // once. It also works without calculation settings.
    if (M.DispId == stopClearCache) {
      if (ListOfStops) ListOfStops->Reset();
      return {};
    }
    // The ion leads the argument list of each query: Z1, M1, E. What follows differs: Args[3] is
    // Z2 for StoppingInElement, but the id of the stack for the layer members.
    const int z1 = Args[0].AsInteger();
    const double m1 = Args[1].AsDouble(), e = Args[2].AsDouble();
    const TCalc& calc = TheCalc();
    // Has to return before the next lines: this member has four arguments, so there is no Args[4],
    // and its Args[3] is an element and not a stack.
    if (M.DispId == stopStoppingInElement)
      return StoppingInElement(z1, m1, e, Args[3].AsInteger(), calc);
    TTarget* target = TargetOfId(Args[3].AsInteger());
    const int layer = Args[4].AsInteger();
    // A stack that does not exist gives 0 as the result, not an error.
    if (!target) return 0.0;
    switch (M.DispId) {
      case stopStoppingInLayer:
        return StoppingInLayer(z1, m1, e, *target, layer, calc);
      case stopEnergylossInLayer:
      case stopStragglingInLayer: {
        // One calculation delivers both the loss and the variance, and the id picks which is
        // returned. Straggling is handed out as a full width at half maximum, so the variance,
        // which is in squared units, is converted first.
        double loss = 0, variance = 0;
        EnergyLossInLayer(z1, m1, e, *target, layer, calc, loss, variance);
        return M.DispId == stopEnergylossInLayer ? loss : FWHM(variance);
      }
      default:
        throw pa::EOleError(pa::kErrMemberNotFound, "Member not found.");
    }
  }
};

const pa::TInterfaceInfo& StoppingInterface() {
  static const pa::TInterfaceInfo info = [] {
    pa::TInterfaceInfo i = CoclassInterface("Stopping");
    // The parameter lists grow from the common ion part. Their order fixes the positions that
    // Invoke reads: id becomes Args[3] and lay Args[4], or Z2 becomes Args[3].
    const std::vector<pa::TParamInfo> ion = {In("Z1", T::I4), In("M1", T::R8), In("E", T::R8)};
    std::vector<pa::TParamInfo> layer = ion;
    layer.push_back(In("id", T::I4));
    layer.push_back(In("lay", T::I4));
    std::vector<pa::TParamInfo> element = ion;
    element.push_back(In("Z2", T::I4));
    i.Members = {
        {"StoppingInElement", K::Method, stopStoppingInElement, element, T::R8, "Value"},
        {"StoppingInLayer", K::Method, stopStoppingInLayer, layer, T::R8, "Value"},
        {"StragglingInLayer", K::Method, stopStragglingInLayer, layer, T::R8, "Value"},
        {"EnergylossInLayer", K::Method, stopEnergylossInLayer, layer, T::R8, "Value"},
        {"ClearCache", K::Method, stopClearCache, {}, T::Empty, ""},
    };
    return i;
  }();
  return info;
}

const pa::TInterfaceInfo& TStoppingObject::Interface() const { return StoppingInterface(); }

// ------------------------------------------------------------------ Projectile

enum : std::int32_t {
  projName = 4,
  projCharge = 5,
  projMass = 6,
  projCopy = 201,
};

// Like TheCalc, turns a missing global into an error message for the client.
TElement& TheProjectile() {
  if (!Projectile) throw std::runtime_error("The incident particle does not exist.");
  return *Projectile;
}

// The most abundant natural isotope of an element of the table.
void ReduceToAbundantIsotope(TElement& Element) {
  // Entries with Z 0 or below are left as GetAtomData set them.
  if (Element.Z > 0) Element.SetToAbundantIsotope();
}

// Changes the isotope together with the element, so a mass put earlier is lost. A client that
// wants a certain isotope has to put Name or Charge first and Mass afterwards.
void PutProjectileName(const std::string& Name) {
  TElement& p = TheProjectile();
  p.GetAtomData(Name, false);
  ReduceToAbundantIsotope(p);
}

// The same as putting the name, but looked up by atomic number; the isotope is reset here too.
void PutProjectileCharge(int Z) {
  TElement& p = TheProjectile();
  p.GetAtomData(Z, false);
  ReduceToAbundantIsotope(p);
}

// The natural isotope of the mass number nearest to Mass (ties to even);
// M 0 when the element has none.
void PutProjectileMass(double Mass) {
  TElement& p = TheProjectile();
  // Examples in the default rounding mode: 4.0026 gives 4, 2.5 gives 2 and 3.5 gives 4.
  const double a = std::nearbyint(Mass);
  // NaN and infinity pass through nearbyint unchanged and are caught by isfinite. The bounds of 1
  // and 1000 keep the cast to int below within range. A mass of 0.5 rounds to 0 and so ends with M
  // 0.
  if (p.Z < 0 || !std::isfinite(a) || a < 1 || a > 1000) {
    p.M = 0;
    return;
  }
  p.SetToIsotope(static_cast<int>(a));
}

// Works on the global Projectile, so its objects share one particle. A put returns the value read
// back from the particle, which may differ from the one given: a mass of 4.0026 is first rounded
// to a mass number and then replaced by what SetToIsotope stores.
class TProjectileObject : public pa::TDispatchObject {
 public:
  const pa::TInterfaceInfo& Interface() const override;

  TVariant Invoke(const TMemberInfo& M, TInvokeKind Kind, std::vector<TVariant>& Args) override {
    const bool put = Kind == TInvokeKind::Put;
    switch (M.DispId) {
      case projName:
        if (put) PutProjectileName(Args.back().AsString());
        return TheProjectile().DisplayName();
      case projCharge:
        if (put) PutProjectileCharge(Args.back().AsInteger());
        return TheProjectile().Z;
      case projMass:
        if (put) PutProjectileMass(Args.back().AsDouble());
        return TheProjectile().M;
      case projCopy: {
        const pa::TAutoObject other(Args[0]);
        // An empty object is an error here, whereas Copy of the calculation settings answers it
        // with false.
        if (other.Empty()) throw pa::EOleError(pa::kErrTypeMismatch, "Type mismatch.");
        // Charge must come before Mass, because putting the charge selects the most abundant
        // isotope and the mass is then looked up for that element. For helium-3, charge 2 first
        // gives helium-4; the mass 3.016 then rounds to 3 and selects helium-3. In the reverse
        // order the result would be helium-4.
        PutProjectileCharge(ValueOf(other, "Charge").AsInteger());
        PutProjectileMass(ValueOf(other, "Mass").AsDouble());
        return true;
      }
      default:
        throw pa::EOleError(pa::kErrMemberNotFound, "Member not found.");
    }
  }

 private:
  // Reads a property of the other object and raises its failure again with the same code and
  // description, so the client of Copy sees the original error.
  static TVariant ValueOf(const pa::TAutoObject& Other, const char* Member) {
    const pa::TCallResult r = Other.Get(Member);
    if (!r) throw pa::EOleError(r.Error.Code, r.Error.Description);
    return r.Value;
  }
};

const pa::TInterfaceInfo& ProjectileInterface() {
  static const pa::TInterfaceInfo info = [] {
    pa::TInterfaceInfo i = CoclassInterface("Projectile");
    i.Members = {
        Property("Name", projName, T::BStr),
        Property("Charge", projCharge, T::I4),
        Property("Mass", projMass, T::R8),
        {"Copy", K::Method, projCopy, {In("P", T::Dispatch)}, T::Bool, "Value"},
    };
    return i;
  }();
  return info;
}

const pa::TInterfaceInfo& TProjectileObject::Interface() const { return ProjectileInterface(); }

// ------------------------------------------------------------------ PIGE

enum : std::int32_t {
  pigeNumberOfGammas = 201,
  pigeE = 202,
  pigeCounts = 203,
};

// Read access to the gamma lines in PIGEList. The list is looked up on each call, so the numbers
// follow its current contents.
class TPIGEObject : public pa::TDispatchObject {
 public:
  const pa::TInterfaceInfo& Interface() const override;

  TVariant Invoke(const TMemberInfo& M, TInvokeKind, std::vector<TVariant>& Args) override {
    // A missing list counts as one without lines, so NumberOfGammas gives 0 instead of an error.
    const int count = PIGEList ? PIGEList->NumGammas : 0;
    switch (M.DispId) {
      case pigeNumberOfGammas:
        return count;
      case pigeE:
      case pigeCounts: {
        const int n = Args[0].AsInteger();
        // Stands before each access to the arrays. With a count of 0 there may be no list at all,
        // so this test must come before PIGEList is used. An index outside the range gives 0 and
        // no error.
        if (!IndexInRange(n, count)) return 0.0;
        return M.DispId == pigeE ? PIGEList->EGamma[n] : PIGEList->CountsGamma[n];
      }
      default:
        throw pa::EOleError(pa::kErrMemberNotFound, "Member not found.");
    }
  }
};

const pa::TInterfaceInfo& PIGEInterface() {
  static const pa::TInterfaceInfo info = [] {
    pa::TInterfaceInfo i = CoclassInterface("PIGE");
    i.Members = {
        {"NumberOfGammas", K::Get, pigeNumberOfGammas, {}, T::I4, "Value"},
        {"E", K::Method, pigeE, {In("n", T::I4)}, T::R8, "Value"},
        {"Counts", K::Method, pigeCounts, {In("n", T::I4)}, T::R8, "Value"},
    };
    return i;
  }();
  return info;
}

const pa::TInterfaceInfo& TPIGEObject::Interface() const { return PIGEInterface(); }

// ------------------------------------------------------------------ Forms

// The Tools windows, as their menu items open them.
void ShowDataReader() { gui::ShowDataReaderForm(*Main().RBSChart(), &Main()); }
void ShowIntegrate() { gui::ShowIntegrateForm(*Main().RBSChart(), &Main()); }
void ShowNearestElements() { gui::ShowNearestElementForm(*Main().RBSChart(), &Main()); }
void ShowSmoothed() { gui::ShowSmoothForm(&Main()); }

// One row describes one command completely: the interface is built from the rows and Invoke
// searches them, so a new command needs only a new row with an id not used yet.
struct TFormsMember {
  const char* Name;
  std::int32_t DispId;
  // The text by which MenuAction finds the item, so it must follow the menu when that is renamed
  // or rearranged. If no item is found, only Handler is left to run.
  const char* MenuPath;
  // Runs the command while its menu item is not connected to it.
  void (*Handler)() = nullptr;
};

// In the interface's order.
const TFormsMember FormsMembers[] = {
    {"ShowSetupExperiment", 201, "Setup > Experiment..."},
    {"ShowSetupCalculation", 202, "Setup > Calculation..."},
    {"ShowSetupGeometry", 203, "Setup > Experiment: More options > Detector geometry..."},
    {"ShowSetupDetector", 204, "Setup > Experiment: More options > Detector type..."},
    {"ShowSetupPileup", 205, "Setup > Experiment: More options > Live time and pile-up..."},
    {"ShowReactions", 206, "Reactions"},
    {"ShowTargetFoil", 207, "Target > Foil..."},
    {"ShowTargetWindow", 208, "Target > Window..."},
    {"ShowToolsDataReader", 209, "Tools > Data reader...", ShowDataReader},
    {"ShowToolsIntegrateSpectrum", 210, "Tools > Integrate spectrum...", ShowIntegrate},
    {"ShowToolsNearestElements", 211, "Tools > Nearest elements...", ShowNearestElements},
    {"ShowToolsSmoothed", 212, "Tools > Smoothed experimental spectrum...", ShowSmoothed},
    {"ShowTargetTarget", 213, "Target > Target..."},
};

class TFormsObject : public pa::TDispatchObject {
 public:
  const pa::TInterfaceInfo& Interface() const override;

  // The menu command as a click on it.
  TVariant Invoke(const TMemberInfo& M, TInvokeKind, std::vector<TVariant>&) override {
    for (const TFormsMember& f : FormsMembers)
      if (f.DispId == M.DispId) {
        QAction* item = Main().MenuAction(f.MenuPath);
        // An enabled item is triggered, which runs what is connected to it as a click would. If
        // the item is missing or disabled, Handler opens the window directly; a row without a
        // Handler then does nothing, and the call still succeeds. So with their items disabled,
        // ShowToolsIntegrateSpectrum still opens its window, while ShowReactions has no effect.
        if (item && item->isEnabled())
          item->trigger();
        else if (f.Handler)
          f.Handler();
        return {};
      }
    throw pa::EOleError(pa::kErrMemberNotFound, "Member not found.");
  }
};

const pa::TInterfaceInfo& FormsInterface() {
  static const pa::TInterfaceInfo info = [] {
    pa::TInterfaceInfo i = CoclassInterface("Forms");
    // Taken from the same rows that Invoke searches, so names and ids cannot drift apart. T::Empty
    // matches the empty variant that Invoke returns.
    for (const TFormsMember& f : FormsMembers)
      i.Members.push_back({f.Name, K::Method, f.DispId, {}, T::Empty, ""});
    return i;
  }();
  return info;
}

const pa::TInterfaceInfo& TFormsObject::Interface() const { return FormsInterface(); }

}  // namespace

// Pairs the description with a function that makes a new object on each call. The address stays
// valid because the description is a static local. The objects are cheap to make, as they hold no
// data and work on the program's globals.
TClassParts CalcClass() {
  return {&CalcInterface(), [] { return std::make_shared<TCalcObject>(); }};
}
TClassParts StoppingClass() {
  return {&StoppingInterface(), [] { return std::make_shared<TStoppingObject>(); }};
}
TClassParts ProjectileClass() {
  return {&ProjectileInterface(), [] { return std::make_shared<TProjectileObject>(); }};
}
TClassParts PIGEClass() {
  return {&PIGEInterface(), [] { return std::make_shared<TPIGEObject>(); }};
}
// Describing the class needs no main window. Main() is first asked for when a command is invoked,
// and fails then if there is no window.
TClassParts FormsClass() {
  return {&FormsInterface(), [] { return std::make_shared<TFormsObject>(); }};
}

}  // namespace zorvik::automation
