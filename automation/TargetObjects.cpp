// Targets, foils, windows and outgoing-path targets ("Zorvik.Target",
// "Zorvik.TargetOut", "Zorvik.Foil", "Zorvik.Window").
//
// Every member works on the global stack of its kind, looked up anew at each
// call (TargetOut is the target itself until a separate one is created).
// Indices are 1-based with both bounds included; out of range a get gives
// its neutral value and a put or method changes nothing. Puts post no change
// message; the file and memory commands go through the kind's editor window,
// created hidden on first need, which refreshes itself and reports the
// change.

#include "automation/TargetObjects.h"

#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "automation/ArrayArgs.h"
#include "automation/ObjectKit.h"
#include "automation/OleAuto.h"
#include "core/Calc.h"
#include "core/Constants.h"
#include "core/MessageDlgX.h"
#include "core/SimMath.h"
#include "core/StringUtils.h"
#include "gui/dialogs/TargetForm.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Isotope.h"
#include "physics/transport/Target.h"
#include "platform/automation/Client.h"
#include "simulation/Globals.h"

namespace zorvik::automation {

using pa::TInvokeKind;
using pa::TMemberInfo;
using pa::TParamDir;
using pa::TParamInfo;
using pa::TVariant;
using pa::TVarType;
using K = pa::TMemberKind;
using T = pa::TVarType;

namespace {

// ------------------------------------------------------------ file guards

std::string StackNoun(TTargetType Kind) {
  // The outgoing-path stack falls under default, so its messages speak of a "target", as do those
  // of the target proper.
  switch (Kind) {
    case ttFoil:
      return "foil";
    case ttWindow:
      return "window";
    default:
      return "target";
  }
}

// Builds title and text per command and hands them to the message dialog. When there is no dialog
// object the problem passes without a message, and the caller still learns of it from the false
// that GuardedStackCommand returns.
void ShowStackProblem(TTargetType Kind, TStackCommand Command, const std::string& FileName,
                      int LayerNr) {
  if (!MessageDlgX) return;
  // The layer number appears in the two layer commands' texts alone; the callers that act on a
  // whole stack pass 0, which is therefore not shown.
  const std::string noun = StackNoun(Kind), nr = std::to_string(LayerNr);
  std::string title, text;
  switch (Command) {
    case TStackCommand::ReadLayer:
      title = "Problem reading layer from file";
      text = ConcatWords("An unknown problem occured while reading layer", nr, "from file",
                         FileName, ".");
      break;
    case TStackCommand::SaveLayer:
      title = "Problem saving layer to file";
      text = ConcatWords("An unknown problem occured while saving layer", nr, "to file", FileName,
                         ".");
      break;
    case TStackCommand::ReadStack:
      title = "Problem reading " + noun + " from file";
      text = ConcatWords("An unknown problem occured while reading the " + noun + " from file",
                         FileName, ".");
      break;
    case TStackCommand::SaveStack:
      title = "Problem saving " + noun + " to file";
      text = ConcatWords("An unknown problem occured while saving the " + noun + " to file",
                         FileName, ".");
      break;
    case TStackCommand::OpenMemory:
      title = "Problem opening " + noun + " from memory";
      text = "An unknown problem occured while opening the " + noun + " from memory.";
      break;
    case TStackCommand::SaveMemory:
      title = "Problem saving " + noun + " to memory";
      text = "An unknown problem occured while saving the " + noun + " to memory.";
      break;
  }
  MessageDlgX->ShowError(title, text);
}

// ------------------------------------------------------------ members

enum TOp {
  // An operation is independent of the DISPID it is called by: each interface maps its own numbers
  // to these values. LayerThickness, for example, is DISPID 1 in the target and foil tables and
  // 201 in those of the window and the outgoing path.
  opLayerThickness,
  opNumberOfLayers,
  opLayerRoughness,
  opHasLayerRoughness,
  opSubstrateRoughness,
  opHasSubstrateRoughness,
  opSubstrateRoughnessDistribution,
  opNumberOfElements,
  opElementConcentration,
  opAddLayer,
  opInsertLayer,
  opDeleteLayer,
  opAddElement,
  opDeleteElement,
  opElementName,
  opElementAmount,
  opReadLayer,
  opSaveLayerAs,
  opReadStack,
  opSaveStackAs,
  opHasLayerPorosity,
  opPorosityFraction,
  opPoreDiameter,
  opTotalNumberOfElements,
  opDeleteAllLayer,
  opThickness,
  opStoppingFactor,
  opNumberOfIsotopes,
  opIsotopeConcentration,
  opIsotopeMass,
  opAddIsotope,
  opDeleteIsotope,
  opElementZ,
  opAddLayers,
  opAddElements,
  opElementZArray,
  opElementConcentrationArray,
  opAddElementProperties,
  opOpenMemory,
  opSaveMemory,
  opCopy,
  opAsArray,
  opCreateTargetOut,
  opDestroyTargetOut,
  opShift,
};

// The member of Op in the table of a stack of Kind.
TMemberInfo MemberOf(TOp Op, TTargetType Kind, std::int32_t DispId) {
  // The parameter descriptions that several members share, so that a layer, element or isotope
  // index has the same name and type wherever it occurs.
  const TParamInfo lay = In("lay", T::I4), el = In("el", T::I4), iso = In("iso", T::I4),
                   fileName = In("FileName", T::BStr), layerNr = In("LayerNr", T::I4);
  // Goes into the names of the read and save members and of the Copy parameter: a foil gets
  // ReadFoil, SaveFoilAs and Foil1. The outgoing path would get "Target" here, but its table holds
  // none of these members.
  const std::string noun = Kind == ttFoil ? "Foil" : Kind == ttWindow ? "Window" : "Target";
  // Fills in what the entries have in common. A member of type Empty returns nothing and so gets
  // no name for a return value; the others get "Value" unless the entry gives another name.
  auto m = [DispId](std::string Name, K MemberKind, std::vector<TParamInfo> Params, T Type,
                    std::string Retval = "Value") {
    return TMemberInfo{
        std::move(Name),   MemberKind, DispId,
        std::move(Params), Type,       Type == T::Empty ? std::string() : std::move(Retval)};
  };
  switch (Op) {
    case opLayerThickness:
      return m("LayerThickness", K::GetPut, {lay}, T::R8);
    case opNumberOfLayers:
      return m("NumberOfLayers", K::Get, {}, T::I4);
    case opLayerRoughness:
      return m("LayerRoughness", K::GetPut, {lay}, T::R8);
    case opHasLayerRoughness:
      return m("HasLayerRoughness", K::GetPut, {lay}, T::Bool);
    case opSubstrateRoughness:
      return m("SubstrateRoughness", K::GetPut, {}, T::R8);
    case opHasSubstrateRoughness:
      return m("HasSubstrateRoughness", K::GetPut, {}, T::Bool);
    case opSubstrateRoughnessDistribution:
      return m("SubstrateRoughnessDistribution", K::GetPut, {}, T::I4);
    case opNumberOfElements:
      return m("NumberOfElements", K::Get, {lay}, T::I4);
    case opElementConcentration:
      return m("ElementConcentration", K::GetPut, {lay, el}, T::R8);
    case opAddLayer:
      return m("AddLayer", K::Method, {}, T::Bool);
    case opInsertLayer:
      return m("InsertLayer", K::Method, {lay}, T::Bool);
    case opDeleteLayer:
      return m("DeleteLayer", K::Method, {lay}, T::Bool);
    case opAddElement:
      return m("AddElement", K::Method, {lay}, T::Bool);
    case opDeleteElement:
      return m("DeleteElement", K::Method, {lay, el}, T::Bool);
    case opElementName:
      return m("ElementName", K::GetPut, {lay, el}, T::BStr);
    case opElementAmount:
      return m("ElementAmount", K::GetPut, {lay, el}, T::R8);
    case opReadLayer:
      return m("ReadLayer", K::Method, {fileName, layerNr}, T::Empty);
    case opSaveLayerAs:
      return m("SaveLayerAs", K::Method, {fileName, layerNr}, T::Empty);
    case opReadStack:
      return m("Read" + noun, K::Method, {fileName}, T::Empty);
    case opSaveStackAs:
      return m("Save" + noun + "As", K::Method, {fileName}, T::Empty);
    case opHasLayerPorosity:
      return m("HasLayerPorosity", K::GetPut, {lay}, T::Bool);
    case opPorosityFraction:
      return m("PorosityFraction", K::GetPut, {lay}, T::R8);
    case opPoreDiameter:
      return m("PoreDiameter", K::GetPut, {lay}, T::R8);
    case opTotalNumberOfElements:
      return m("TotalNumberOfElements", K::Get, {}, T::I4);
    case opDeleteAllLayer:
      return m("DeleteAllLayer", K::Method, {}, T::Bool, Kind == ttWindow ? "Valu" : "Value");
    case opThickness:
      return m("Thickness", K::Get, {}, T::R8);
    case opStoppingFactor:
      return m("StoppingFactor", K::GetPut, {lay, In("Z", T::I4)}, T::R8);
    case opNumberOfIsotopes:
      return m("NumberOfIsotopes", K::Get, {lay, el}, T::I4);
    case opIsotopeConcentration:
      return m("IsotopeConcentration", K::GetPut, {lay, el, iso}, T::R8);
    case opIsotopeMass:
      return m("IsotopeMass", K::GetPut, {lay, el, iso}, T::R8);
    case opAddIsotope:
      return m("AddIsotope", K::Method, {lay, el}, T::Bool);
    case opDeleteIsotope:
      return m("DeleteIsotope", K::Method, {lay, el, iso}, T::Bool);
    case opElementZ:
      return m("ElementZ", K::GetPut, {lay, el}, T::I4);
    case opAddLayers:
      return m("AddLayers", K::Method, {In("NumLayers", T::I4)}, T::Bool);
    case opAddElements:
      return m("AddElements", K::Method, {lay, In("NumElements", T::I4)}, T::Bool);
    case opElementZArray:
      return m("ElementZArray", K::GetPut, {lay}, T::Variant, "V");
    case opElementConcentrationArray:
      return m("ElementConcentrationArray", K::GetPut, {lay}, T::Variant, "V");
    case opAddElementProperties:
      return m("AddElementProperties", K::Method, {lay, In("Z", T::Variant), In("c", T::Variant)},
               T::Bool);
    case opOpenMemory:
      return m("OpenMemory", K::Method, {In("WS", T::BStr)}, T::Bool);
    case opSaveMemory:
      // The one member here with an output parameter: the text goes back to the caller through WS,
      // while the return value says whether saving worked.
      return m("SaveMemory", K::Method, {{"WS", T::BStr, TParamDir::Out, false, {}}}, T::Bool);
    case opCopy:
      return m("Copy", K::Method, {In((noun + "1").c_str(), T::Dispatch)}, T::Bool);
    case opAsArray:
      return m("AsArray", K::GetPut, {}, T::Variant);
    case opCreateTargetOut:
      return m("CreateTargetOut", K::Method, {}, T::Empty);
    case opDestroyTargetOut:
      return m("DestroyTargetOut", K::Method, {}, T::Empty);
    case opShift:
      return m("Shift", K::GetPut, {}, T::R8);
  }
  // Each TOp has its case above, so this is reached only when a new operation was added to the
  // enumeration but not to this switch. It then shows up when the table that uses the operation is
  // first built.
  throw std::logic_error("unknown member");
}

// One interface of the family: its table and the operation of each DISPID.
struct TStackInterface {
  // Info and Ops are filled together by MakeStackInterface and must stay in step: Info is what
  // callers see of the interface, Ops is what Invoke uses to find the code for a DISPID.
  TTargetType Kind = ttTarget;
  pa::TInterfaceInfo Info;
  std::map<std::int32_t, TOp> Ops;
};

// Turns a list of operation and DISPID pairs into an interface. The order of the list becomes the
// order of the member table.
TStackInterface MakeStackInterface(const char* Coclass, TTargetType Kind,
                                   const std::vector<std::pair<TOp, std::int32_t>>& Members) {
  TStackInterface s;
  s.Kind = Kind;
  s.Info = CoclassInterface(Coclass);
  for (const auto& [op, dispId] : Members) {
    s.Info.Members.push_back(MemberOf(op, Kind, dispId));
    // A DISPID may occur once per list. With a duplicate the later operation would take over the
    // number here, while both members would remain in the table above.
    s.Ops[dispId] = op;
  }
  return s;
}

// DISPIDs First, First + 1, ... in the order of Ops.
std::vector<std::pair<TOp, std::int32_t>> Numbered(const std::vector<TOp>& Ops,
                                                   std::int32_t First) {
  std::vector<std::pair<TOp, std::int32_t>> result;
  // First is a copy that counts up along the list: three operations with First = 201 get 201, 202
  // and 203.
  for (TOp op : Ops) result.emplace_back(op, First++);
  return result;
}

// Built on the first call and kept until the program ends, which matters because the objects hold
// references to it.
const TStackInterface& TargetInterface() {
  // The numbers are written out because they do not follow the list:
  // SubstrateRoughnessDistribution has 8 but stands after ElementName with 15, and the numbering
  // jumps from 20 to 201. Clients bound early have the DISPIDs compiled in, so a member must keep
  // its number; a new one needs a number not yet in the list.
  static const TStackInterface s = MakeStackInterface("Target", ttTarget,
                                                      {{opLayerThickness, 1},
                                                       {opNumberOfLayers, 2},
                                                       {opLayerRoughness, 3},
                                                       {opHasLayerRoughness, 4},
                                                       {opSubstrateRoughness, 5},
                                                       {opHasSubstrateRoughness, 6},
                                                       {opNumberOfElements, 7},
                                                       {opElementConcentration, 9},
                                                       {opAddLayer, 10},
                                                       {opInsertLayer, 11},
                                                       {opDeleteLayer, 12},
                                                       {opAddElement, 13},
                                                       {opDeleteElement, 14},
                                                       {opElementName, 15},
                                                       {opSubstrateRoughnessDistribution, 8},
                                                       {opElementAmount, 16},
                                                       {opReadLayer, 17},
                                                       {opSaveLayerAs, 18},
                                                       {opReadStack, 19},
                                                       {opSaveStackAs, 20},
                                                       {opHasLayerPorosity, 201},
                                                       {opPorosityFraction, 202},
                                                       {opPoreDiameter, 203},
                                                       {opTotalNumberOfElements, 204},
                                                       {opDeleteAllLayer, 205},
                                                       {opThickness, 206},
                                                       {opStoppingFactor, 207},
                                                       {opNumberOfIsotopes, 208},
                                                       {opIsotopeConcentration, 209},
                                                       {opIsotopeMass, 210},
                                                       {opAddIsotope, 211},
                                                       {opDeleteIsotope, 212},
                                                       {opElementZ, 213},
                                                       {opAddLayers, 214},
                                                       {opAddElements, 215},
                                                       {opElementZArray, 216},
                                                       {opElementConcentrationArray, 217},
                                                       {opAddElementProperties, 218},
                                                       {opOpenMemory, 219},
                                                       {opSaveMemory, 220},
                                                       {opCopy, 221},
                                                       {opAsArray, 222}});
  return s;
}

// The members of IFoil and IWindow in their order.
const std::vector<TOp>& FoilWindowOps() {
  // The position in this list decides the DISPID in both tables, so a new operation belongs at the
  // end. One inserted in the middle would shift the numbers of those behind it, and FoilInterface
  // also relies on the first 17 entries staying the first 17.
  static const std::vector<TOp> ops = {
      opLayerThickness,    opNumberOfLayers,   opLayerRoughness,
      opHasLayerRoughness, opNumberOfElements, opElementConcentration,
      opAddLayer,          opInsertLayer,      opDeleteLayer,
      opAddElement,        opDeleteElement,    opElementName,
      opElementAmount,     opReadLayer,        opSaveLayerAs,
      opReadStack,         opSaveStackAs,      opHasLayerPorosity,
      opPorosityFraction,  opPoreDiameter,     opThickness,
      opDeleteAllLayer,    opStoppingFactor,   opElementZ,
      opOpenMemory,        opSaveMemory,       opCopy};
  return ops;
}

const TStackInterface& FoilInterface() {
  static const TStackInterface s = [] {
    const std::vector<TOp>& ops = FoilWindowOps();
    // The foil's numbers come in two blocks. The 17 operations up to SaveStackAs get 1 to 17; the
    // remaining ten, from HasLayerPorosity to Copy, get 201 to 210.
    auto members = Numbered({ops.begin(), ops.begin() + 17}, 1);
    const auto rest = Numbered({ops.begin() + 17, ops.end()}, 201);
    members.insert(members.end(), rest.begin(), rest.end());
    return MakeStackInterface("Foil", ttFoil, members);
  }();
  return s;
}

const TStackInterface& WindowInterface() {
  // The same list numbered in one run, 201 to 227. The foil and the window thus differ in their
  // DISPIDs: HasLayerPorosity is 201 for the foil and 218 for the window.
  static const TStackInterface s =
      MakeStackInterface("Window", ttWindow, Numbered(FoilWindowOps(), 201));
  return s;
}

const TStackInterface& TargetOutInterface() {
  // Numbered by position as well, 201 to 222, so additions belong at the end. Roughness, porosity,
  // isotopes and the file and memory commands are not offered here; in exchange there are the
  // members that create, destroy and shift the outgoing path.
  static const TStackInterface s = MakeStackInterface("TargetOut", ttTargetOut,
                                                      Numbered({opLayerThickness,
                                                                opNumberOfLayers,
                                                                opNumberOfElements,
                                                                opElementConcentration,
                                                                opAddLayer,
                                                                opInsertLayer,
                                                                opDeleteLayer,
                                                                opAddElement,
                                                                opDeleteElement,
                                                                opElementName,
                                                                opCreateTargetOut,
                                                                opDestroyTargetOut,
                                                                opShift,
                                                                opThickness,
                                                                opDeleteAllLayer,
                                                                opElementZ,
                                                                opAddLayers,
                                                                opAddElements,
                                                                opElementZArray,
                                                                opElementConcentrationArray,
                                                                opAddElementProperties,
                                                                opAsArray},
                                                               201));
  return s;
}

// ------------------------------------------------------------ the target array

[[noreturn]] void FailArray(const std::string& Text) {
  // Errors in the content of an array share one code and prefix, so a client can tell them from
  // failed conversions.
  throw pa::EOleError(pa::kErrBadRequest, "Target array: " + Text);
}

// The numbers of a target array from index 1 on, checked whole before
// anything is built: every entry the layer and element counts ask for must
// exist and be finite, at most 10000 layers of at most 40 elements from the
// element table. With WithLayerNr one further entry, the layer from which
// the spectrum is created, is read into LayerNr.
std::vector<double> TargetArrayValues(const TVariant& V, bool WithLayerNr, int& LayerNr) {
  // The layout is the number of layers, then for each layer its number of elements, a Z and a real
  // number per element, and the layer's D, and after the last layer the shift. One layer with one
  // element reads 1, 1, 14, 1.0, 500, 0: six entries, to which WithLayerNr adds a seventh. Entries
  // beyond those are not looked at.
  const pa::TSafeArray& a = VectorArgument(V);
  std::vector<double> values;
  auto entry = [&]() -> const TVariant& {
    // The reading position is not kept separately but follows from the values stored so far. Each
    // entry read must therefore be pushed before the next one is asked for, or the same entry
    // would be read twice. Index 1 is the start even if the array's lower bound is 0.
    const int k = static_cast<int>(values.size()) + 1;
    const TVariant* e = a.At(k);
    if (!e) FailArray(ConcatWords("entry", std::to_string(k), "is missing."));
    return *e;
  };
  auto real = [&]() {
    const double x = RealEntry(entry());
    // Infinities and NaN are refused here, before a stack is built from them, and reported as an
    // overflow that names the value.
    if (!std::isfinite(x))
      throw pa::EOleError(pa::kErrOverflow,
                          "Overflow. An entry of the array takes a finite r8, not " +
                              pa::DescribeValue(pa::TVariant(x)) + ".",
                          "r8");
    values.push_back(x);
    return x;
  };
  auto integer = [&]() {
    const int n = IntegerEntry(entry());
    values.push_back(n);
    return n;
  };
  // Without a table of elements the highest number is 0 and the test below refuses every Z, so
  // that only stacks without elements pass.
  const int highestZ = ListOfElements ? ListOfElements->HighestElement() : 0;
  const int layers = integer();
  if (layers < 0) FailArray("the number of layers is negative.");
  // The count is checked before the loop uses it, so an absurd number fails at once with a message
  // about the limit and not later with one about a missing entry.
  if (layers > MaxLayers) FailArray(ConcatWords("more than", std::to_string(MaxLayers), "layers."));
  for (int lay = 1; lay <= layers; ++lay) {
    const int n = integer();
    if (n < 0)
      FailArray(ConcatWords("layer", std::to_string(lay), "has a negative number of elements."));
    // Tested before the element loop for the same reason as the number of layers; zero elements
    // are allowed, and the layer then consists of its count and D.
    if (n > MaxLayerElements)
      FailArray(ConcatWords("layer", std::to_string(lay), "has more than",
                            std::to_string(MaxLayerElements), "elements."));
    for (int i = 1; i <= n; ++i) {
      const int Z = integer();
      if (Z < 1 || Z > highestZ)
        FailArray(ConcatWords("layer", std::to_string(lay), "holds the atomic number",
                              std::to_string(Z), ", which is not in the table of elements."));
      real();
    }
    real();  // D
  }
  real();  // TargetOutShift
  // Read but not pushed: the layer number is handed back through LayerNr and is not part of the
  // values the stack is built from. LayerNr stays untouched when the entry is not asked for.
  if (WithLayerNr) LayerNr = IntegerEntry(entry());
  return values;
}

// ------------------------------------------------------------ the object

bool Isotopes() { return !Calc || Calc->Isotopes; }

// Keeps no stack of its own, just the interface it serves. Two objects of the same kind therefore
// work on the same global stack, and an object stays usable when that stack is replaced between
// two calls.
class TStackObject : public pa::TDispatchObject {
 public:
  explicit TStackObject(const TStackInterface& Face) : F(Face) {}
  const pa::TInterfaceInfo& Interface() const override { return F.Info; }

  // One entry point for gets, puts and methods. Args holds the indices first and, for a put, the
  // new value last, which is why puts read Args.back(). Most properties store the value and then
  // go on to the get, so a put returns what the stack now holds.
  TVariant Invoke(const TMemberInfo& M, TInvokeKind Kind, std::vector<TVariant>& Args) override {
    const auto found = F.Ops.find(M.DispId);
    if (found == F.Ops.end()) throw pa::EOleError(pa::kErrMemberNotFound, "Member not found.");
    const bool put = Kind == TInvokeKind::Put;
    // Resolved before the switch, so each member fails with the same error if the stack does not
    // exist. The cases that run a command, copy, or create or destroy the outgoing path do not
    // touch t afterwards, because the global may by then point to another stack.
    TTarget& t = Stack();
    // The conversion to an integer happens here, before any range check, so an index that cannot
    // be converted raises an error, whereas one that is merely out of range gives the neutral
    // value.
    auto arg = [&Args](std::size_t i) { return Args.at(i).AsInteger(); };
    switch (found->second) {
      case opLayerThickness: {
        TLayer* l = Layer(t, arg(0));
        // The layer is looked up before the new value is converted. A put to a layer that does not
        // exist thus returns quietly, whatever its value is.
        if (!l) return 0.0;
        if (put) l->D = Args.back().AsDouble();
        return l->D;
      }
      case opNumberOfLayers:
        return t.NumLayers;
      case opLayerRoughness: {
        TLayer* l = Layer(t, arg(0));
        if (!l) return 0.0;
        // Stored as a variance, while callers give and get the full width at half maximum. Setting
        // the width does not switch roughness on: until HasLayerRoughness is true the get returns
        // 0.0, although the width is kept and appears once it is.
        if (put) l->s2 = Variance(Args.back().AsDouble());
        return l->LayerRoughness.RoughnessType != RoughnessNone ? FWHM(l->s2) : 0.0;
      }
      case opHasLayerRoughness: {
        TLayer* l = Layer(t, arg(0));
        if (!l) return false;
        // True selects the gamma distribution whatever type was set before. The width in s2 is
        // left alone, so switching roughness off and on again brings back the old value.
        if (put) l->LayerRoughness.RoughnessType = PutBool(Args) ? RoughnessGamma : RoughnessNone;
        return l->LayerRoughness.RoughnessType != RoughnessNone;
      }
      case opSubstrateRoughness:
        // Degrees outside, radians inside: a put of 180 stores pi, and the get converts it back to
        // 180.
        if (put) t.RoughnessFWHM = Args.back().AsDouble() * kDegToRad;
        return t.RoughnessFWHM * kRadToDeg;
      case opHasSubstrateRoughness:
        // True means Lorentz even if another distribution was active. A caller who wants a
        // different one has to set SubstrateRoughnessDistribution after this property, not before
        // it.
        if (put)
          t.SubstrateRoughness =
              PutBool(Args) ? TSubstrateRoughness::Lorentz : TSubstrateRoughness::None;
        return t.SubstrateRoughness != TSubstrateRoughness::None;
      case opSubstrateRoughnessDistribution:
        // An unknown number is reported as an error, unlike an index out of range, since there is
        // no neutral distribution to fall back on.
        if (put && !ModeFromNumber(Args.back().AsInteger(), t.SubstrateRoughness))
          throw std::runtime_error("The value names no substrate roughness.");
        return ModeNumber(t.SubstrateRoughness);
      case opNumberOfElements:
        return t.NumberOfElements(arg(0));
      case opElementConcentration: {
        TElement* e = Element(t, arg(0), arg(1));
        if (!e) return 0.0;
        // Stored as given; the other concentrations of the layer are not rescaled to match.
        if (put) e->c = Args.back().AsDouble();
        return e->c;
      }
      case opAddLayer:
        return t.AddLayer(nullptr);
      case opInsertLayer:
        return t.InsertLayer(arg(0), nullptr);
      case opDeleteLayer:
        return t.DeleteLayer(arg(0), true);
      case opAddElement: {
        TLayer* l = Layer(t, arg(0));
        // The test of the layer comes first and ends the expression, so a missing layer gives
        // false without AddElement being called.
        return l && l->AddElement(nullptr);
      }
      case opDeleteElement: {
        TLayer* l = Layer(t, arg(0));
        return l && l->DeleteElement(arg(1));
      }
      case opElementName: {
        TElement* e = Element(t, arg(0), arg(1));
        // The neutral value for a name, returned for a put as well when there is no such element.
        if (!e) return std::string("XX");
        // The name selects the atom data that are loaded into the element. What comes back is the
        // element's display name, which need not be spelled like the name that was put.
        if (put) e->GetAtomData(Args.back().AsString(), Isotopes());
        return e->DisplayName();
      }
      case opElementAmount: {
        TLayer* l = Layer(t, arg(0));
        const int el = arg(1);
        // Amounts are set and read through the layer and not through the element, so the element
        // index is checked here in place of the lookup by Element().
        if (!l || !IndexInRange(el, l->NumElements)) return 0.0;
        if (put) l->SetElementAmount(el, Args.back().AsDouble());
        return l->GetElementAmount(el);
      }
      case opReadLayer: {
        // The arguments are converted outside the guarded call: a wrong argument reaches the
        // client as an error, while a failure of the command itself ends in a message dialog.
        const std::string name = Args[0].AsString();
        const int nr = arg(1);
        Command(TStackCommand::ReadLayer, name, nr, [&](gui::TTargetForm& f) {
          f.ReadLayerFromFile(name, nr, -1);
          // Success here means that nothing was thrown. The member has no return value, so
          // Command's result is dropped and the client's call completes normally either way.
          return true;
        });
        return {};
      }
      case opSaveLayerAs: {
        const std::string name = Args[0].AsString();
        const int nr = arg(1);
        Command(TStackCommand::SaveLayer, name, nr, [&](gui::TTargetForm& f) {
          f.WriteLayerToFile(name, nr);
          return true;
        });
        return {};
      }
      case opReadStack: {
        const std::string name = Args[0].AsString();
        Command(TStackCommand::ReadStack, name, 0,
                [&](gui::TTargetForm& f) { return f.OpenTargetFile(name, -1); });
        return {};
      }
      case opSaveStackAs: {
        const std::string name = Args[0].AsString();
        Command(TStackCommand::SaveStack, name, 0,
                [&](gui::TTargetForm& f) { return f.SaveTargetFile(name); });
        return {};
      }
      case opHasLayerPorosity: {
        TLayer* l = Layer(t, arg(0));
        if (!l) return false;
        if (put) l->Porosity.HasPorosity = PutBool(Args);
        return l->Porosity.HasPorosity;
      }
      case opPorosityFraction: {
        TLayer* l = Layer(t, arg(0));
        if (!l) return 0.0;
        if (put) l->Porosity.Set_cV(Args.back().AsDouble());
        return l->Porosity.cV();
      }
      case opPoreDiameter: {
        TLayer* l = Layer(t, arg(0));
        if (!l) return 0.0;
        if (put) l->Porosity.Set_D(Args.back().AsDouble());
        return l->Porosity.d();
      }
      case opTotalNumberOfElements:
        return t.NumberOfElements();
      case opDeleteAllLayer:
        t.DeleteAllLayers();
        return true;
      case opThickness:
        // LayerThickness changes the D of a single layer, so the boundaries are set anew before
        // the D of the whole stack is read.
        t.SetLayerBoundary();
        return t.D;
      case opStoppingFactor: {
        TLayer* l = Layer(t, arg(0));
        const int Z = arg(1);
        // The neutral value is 1.0 because this is a factor: it leaves a stopping power as it is,
        // where 0.0 would wipe it out.
        if (!l) return 1.0;
        if (put) l->StopFactor.SetFactor(Z, Args.back().AsDouble());
        return l->StopFactor.GetFactor(Z);
      }
      case opNumberOfIsotopes:
        return t.NumberOfIsotopes(arg(0), arg(1));
      case opIsotopeConcentration: {
        TIsotope* i = Isotope(t, arg(0), arg(1), arg(2));
        if (!i) return 0.0;
        if (put) i->c = Args.back().AsDouble();
        return i->c;
      }
      case opIsotopeMass: {
        TIsotope* i = Isotope(t, arg(0), arg(1), arg(2));
        if (!i) return 0.0;
        if (put) i->Set_M(Args.back().AsDouble());
        return i->M();
      }
      case opAddIsotope: {
        TElement* e = Element(t, arg(0), arg(1));
        return e && e->AddIsotope(nullptr);
      }
      case opDeleteIsotope: {
        TElement* e = Element(t, arg(0), arg(1));
        return e && e->DeleteIsotope(arg(2));
      }
      case opElementZ: {
        TElement* e = Element(t, arg(0), arg(1));
        if (!e) return 0;
        // Loads the atom data by number, where ElementName does so by name. Both replace the
        // identity of the same element, so the later put wins.
        if (put) e->GetAtomData(Args.back().AsInteger(), Isotopes());
        return e->Z;
      }
      case opAddLayers:
        return AddLayers(t, arg(0));
      case opAddElements:
        return AddElements(t, arg(0), arg(1));
      case opElementZArray:
        if (put) {
          // The array puts return Empty and not the stored values, unlike the puts of single
          // numbers.
          PutZArray(t, arg(0), Args.back());
          return {};
        }
        return ZArray(t, arg(0));
      case opElementConcentrationArray:
        if (put) {
          PutConcentrationArray(t, arg(0), Args.back());
          return {};
        }
        return ConcentrationArray(t, arg(0));
      case opAddElementProperties: {
        const int lay = arg(0);
        const int n = VectorArgument(Args[1]).Count();
        // The elements are added first because the two puts below skip indices the layer does not
        // have. For an empty layer and arrays {14, 8} and {0.5, 0.5} numbered from 1, two elements
        // are added, which then become Z 14 and Z 8 with 0.5 each. If adding fails, neither array
        // is written.
        if (!AddElements(t, lay, n)) return false;
        PutZArray(Stack(), lay, Args[1]);
        PutConcentrationArray(Stack(), lay, Args[2]);
        return true;
      }
      case opOpenMemory: {
        const std::string text = Args[0].AsString();
        return Command(TStackCommand::OpenMemory, "", 0,
                       [&](gui::TTargetForm& f) { return f.OpenTargetString(text); });
      }
      case opSaveMemory: {
        std::string text;
        const bool ok = Command(TStackCommand::SaveMemory, "", 0,
                                [&](gui::TTargetForm& f) { return f.SaveTargetString(text); });
        // WS is overwritten in any case. After a failure it is empty, so a partly written text
        // does not reach the caller.
        Args[0] = TVariant(ok ? text : std::string());
        return ok;
      }
      case opCopy:
        return Copy(Args[0]);
      case opAsArray:
        if (put) PutAsArray(Args.back());
        return {};
      case opCreateTargetOut:
        CreateTargetOut();
        return {};
      case opDestroyTargetOut:
        DestroyTargetOut();
        return {};
      case opShift:
        if (put) t.TargetOutShift = Args.back().AsDouble();
        return t.TargetOutShift;
    }
    throw pa::EOleError(pa::kErrMemberNotFound, "Member not found.");
  }

 private:
  TTarget& Stack() const {
    TTarget* t = nullptr;
    switch (F.Kind) {
      case ttTarget:
        t = ::Target;
        break;
      case ttFoil:
        t = ::Foil;
        break;
      case ttWindow:
        t = ::Window;
        break;
      case ttTargetOut:
        t = ::TargetOut;
        break;
    }
    // For the outgoing path the message says "target", as StackNoun has no word of its own for it.
    if (!t) throw std::runtime_error("The " + StackNoun(F.Kind) + " does not exist.");
    return *t;
  }

  // The range check shared by the members that work on a layer. The pointer belongs to the stack
  // and is good until the layer is removed; null stands for an index below 1 or above NumLayers.
  static TLayer* Layer(TTarget& S, int lay) {
    return IndexInRange(lay, S.NumLayers) ? S.Layer[lay].get() : nullptr;
  }
  // Builds on Layer, so a bad layer index and a bad element index both end as the same null, and
  // callers need one test.
  static TElement* Element(TTarget& S, int lay, int el) {
    TLayer* l = Layer(S, lay);
    return l && IndexInRange(el, l->NumElements) ? l->Element[el].get() : nullptr;
  }
  // Goes one level further down in the same way: null if any of the three indices is out of range.
  static TIsotope* Isotope(TTarget& S, int lay, int el, int iso) {
    TElement* e = Element(S, lay, el);
    return e && IndexInRange(iso, e->NumIsotopes) ? e->Isotope[iso].get() : nullptr;
  }

  // Stops at the first layer that cannot be added and returns false; the ones added before it
  // stay. A Count of zero or less adds nothing and counts as success.
  static bool AddLayers(TTarget& S, int Count) {
    bool result = true;
    for (int i = 0; i < Count && result; ++i) result = S.AddLayer(nullptr);
    return result;
  }
  // Same rules as AddLayers, except that a layer that does not exist gives false even for a Count
  // of zero.
  static bool AddElements(TTarget& S, int lay, int Count) {
    TLayer* l = Layer(S, lay);
    if (!l) return false;
    bool result = true;
    for (int i = 0; i < Count && result; ++i) result = l->AddElement(nullptr);
    return result;
  }

  // A layer that does not exist gives an array without entries, where ConcentrationArray gives
  // Empty. The entries are numbered from 1 like the elements, so the result can be handed straight
  // back to PutZArray.
  static TVariant ZArray(TTarget& S, int lay) {
    std::vector<TVariant> z;
    if (TLayer* l = Layer(S, lay))
      for (int el = 1; el <= l->NumElements; ++el) z.emplace_back(l->Element[el]->Z);
    return TVariant(pa::TSafeArray::Vector(T::I4, 1, std::move(z)));
  }
  static TVariant ConcentrationArray(TTarget& S, int lay) {
    TLayer* l = Layer(S, lay);
    // Empty and not an empty array, so a client can tell a missing layer from one without
    // elements, for which the code below returns an array with no entries.
    if (!l) return {};
    std::vector<TVariant> c;
    for (int el = 1; el <= l->NumElements; ++el) c.emplace_back(l->Element[el]->c);
    return TVariant(pa::TSafeArray::Vector(T::R8, 1, std::move(c)));
  }
  // The array's own indices are the element numbers; other indices are
  // skipped. Every Z entry is converted, also where it is skipped.
  static void PutZArray(TTarget& S, int lay, const TVariant& V) {
    TLayer* l = Layer(S, lay);
    // Returns before V is looked at, so for a missing layer even an argument that is not an array
    // raises no error.
    if (!l) return;
    const pa::TSafeArray& a = VectorArgument(V);
    // With bounds 0 to 2 and a layer of two elements, entry 0 is skipped and entries 1 and 2 go to
    // elements 1 and 2. An array shorter than the layer leaves the remaining elements as they are.
    for (int i = a.LowerBound(); i <= a.UpperBound(); ++i) {
      const int Z = IntegerEntry(*a.At(i));
      if (IndexInRange(i, l->NumElements)) l->Element[i]->GetAtomData(Z, Isotopes());
    }
  }
  static void PutConcentrationArray(TTarget& S, int lay, const TVariant& V) {
    TLayer* l = Layer(S, lay);
    if (!l) return;
    const pa::TSafeArray& a = VectorArgument(V);
    // The conversion sits behind the range test here, so in contrast to PutZArray an entry that is
    // skipped cannot raise an error.
    for (int i = a.LowerBound(); i <= a.UpperBound(); ++i)
      if (IndexInRange(i, l->NumElements)) l->Element[i]->c = RealEntry(*a.At(i));
  }

  // Built whole into a new stack that replaces the old one only on success.
  void PutAsArray(const TVariant& V) const {
    int layerNr = 0;
    // The outgoing path needs one entry more than the target, the layer number at the end. An
    // array that is just long enough for the target therefore fails here for the outgoing path
    // with a missing entry, before the stack is touched.
    const std::vector<double> values = TargetArrayValues(V, F.Kind == ttTargetOut, layerNr);
    if (!Stack().SetFromVariant(values, Isotopes()))
      throw std::runtime_error("Target array: the target could not be built.");
    // Set last, after the stack has been built, so a refused array leaves the calculation's layer
    // number as it was.
    if (F.Kind == ttTargetOut && Calc) Calc->CreateSpectrumFromLayerNr = layerNr;
  }

  bool Command(TStackCommand C, const std::string& FileName, int LayerNr,
               const std::function<bool(gui::TTargetForm&)>& Run) const {
    // The window is fetched inside the guarded function, so a failure to create it is reported in
    // the same way as a failure of the command.
    return GuardedStackCommand(F.Kind, C, FileName, LayerNr,
                               [&] { return Run(gui::MakeTargetFormOf(F.Kind)); });
  }

  // The other object's stack as XML text, read into this one.
  bool Copy(const TVariant& Other) const {
    const pa::TAutoObject other(Other);
    if (other.Empty()) throw pa::EOleError(pa::kErrTypeMismatch, "Type mismatch.");
    const pa::TCallResult saved = other.Call("SaveMemory", {TVariant(std::string())});
    // A call that fails is passed on to the client with its own code and text. If SaveMemory ran
    // but reported false, Copy returns false without raising an error.
    if (!saved) throw pa::EOleError(saved.Error.Code, saved.Error.Description);
    if (!saved.Value.AsBool()) return false;
    // The text comes back in the output argument, not in the return value. It is complete before
    // this stack is read from it.
    const std::string text = saved.Args.empty() ? std::string() : saved.Args[0].AsString();
    return Command(TStackCommand::OpenMemory, "", 0,
                   [&](gui::TTargetForm& f) { return f.OpenTargetString(text); });
  }

  // Refers to one of the static interfaces above, which outlive the objects.
  const TStackInterface& F;
};

// Face is captured by reference and used whenever an object is created, possibly long after this
// call, so it has to be an interface with static lifetime. Each creation gives a new object on the
// same global stack.
TClassParts StackClass(const TStackInterface& Face) {
  return {&Face.Info, [&Face] { return std::make_shared<TStackObject>(Face); }};
}

}  // namespace

// Runs a command and turns whatever it throws into a message and false, so no exception gets past
// this point to the caller. A false returned by Run is passed on without a message: that covers
// outcomes the command reports itself, as opposed to unexpected failures.
bool GuardedStackCommand(TTargetType Kind, TStackCommand Command, const std::string& FileName,
                         int LayerNr, const std::function<bool()>& Run) {
  try {
    return Run();
  } catch (...) {
    ShowStackProblem(Kind, Command, FileName, LayerNr);
    return false;
  }
}

// The four classes share one implementation; the interface passed in decides the members offered
// and, through its Kind, the global stack they work on.
TClassParts TargetClass() { return StackClass(TargetInterface()); }
TClassParts TargetOutClass() { return StackClass(TargetOutInterface()); }
TClassParts FoilClass() { return StackClass(FoilInterface()); }
TClassParts WindowClass() { return StackClass(WindowInterface()); }

}  // namespace zorvik::automation
