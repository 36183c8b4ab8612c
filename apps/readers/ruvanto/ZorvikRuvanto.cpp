/*
 * Exposes the model of TMainForm to automation clients as a table of named members and one object
 * that answers them. ZorvikRuvantoInterface describes each member with its id, kind and types, and
 * TZorvikRuvanto::Invoke switches on the same id to read a model value or start a file read. A
 * client reads a file first and then asks for values, which come straight from the model at the
 * time of the call. ZorvikRuvantoClass ties the table to a factory that makes such objects once
 * the model exists.
 */
#include "apps/readers/ruvanto/ZorvikRuvanto.h"

#include <cstdint>

#include "apps/readers/ruvanto/MainForm.h"
#include "core/Utf8.h"

namespace zorvik::ruvanto {

using pa::TInvokeKind;
using pa::TMemberInfo;
using pa::TVariant;
using pa::TVarType;

namespace {

// The ids run on from 201 without gaps, so rvReadIDFFile is 202 and rvEndAcquisition 223. A new
// entry belongs at the end: one put in between would shift all later ids, and a client that has
// stored them would reach the wrong member.
enum : std::int32_t {
  rvEnergy = 201,
  rvReadIDFFile,
  rvTheta,
  rvAlpha,
  rvBeta,
  rvProjectileName,
  rvTargetNumberOfLayers,
  rvTargetNumberOfElements,
  rvTargetThickness,
  rvFoilThickness,
  rvWindowThickness,
  rvReadZVKFile,
  rvProjectileMass,
  rvProjectileZ,
  rvFoilNumberOfLayers,
  rvWindowNumberOfLayers,
  rvReadIDFStream,
  rvReadZVKStream,
  rvTargetElements,
  rvFoilElements,
  rvWindowElements,
  rvStartAcquisition,
  rvEndAcquisition,
};

// Radians to degrees, as the angles are handed out.
constexpr double DegreesPerRadian = 57.29577951308232;

TMemberInfo Get(const char* Name, std::int32_t Id, TVarType Type) {
  return {Name, pa::TMemberKind::Get, Id, {}, Type, "Value"};
}

// Describes a method of exactly one input parameter, which is why Invoke looks at Args[0] and no
// further.
TMemberInfo Method(const char* Name, std::int32_t Id, const char* Param, TVarType ParamType,
                   TVarType Type) {
  return {Name, pa::TMemberKind::Method,
          Id,   {{Param, ParamType, pa::TParamDir::In, false, {}}},
          Type, "Value"};
}

// Only the count that MakeListOfElements writes into n is used; the list is a scratch buffer it
// needs.
int DistinctElements(const TTarget& Stack) {
  int n = 0;
  TElementZList list{};
  Stack.MakeListOfElements(n, list, 0);
  return n;
}

// The acquisition times need the experimental spectrum that a read creates.
const TSpectrum& Measured(const TMainForm& Form) {
  // The pointer is tested on each call, so a client that asks too early gets an automation error
  // instead of a null access.
  if (!Form.ListOfSpectra.ExpSpectrum)
    throw pa::EOleError(pa::kErrFail, "No experimental spectrum has been read.");
  return *Form.ListOfSpectra.ExpSpectrum;
}

// Holds a reference to the model and no data of its own, so a later read through the object
// changes what its properties return. The model must outlive every such object.
class TZorvikRuvanto : public pa::TDispatchObject {
 public:
  explicit TZorvikRuvanto(TMainForm& Form) : F(Form) {}

  const pa::TInterfaceInfo& Interface() const override { return ZorvikRuvantoInterface(); }

  // Only the DispId chooses the action; the invoke kind is ignored. Each returned value should
  // have the type that the interface table declares for that id, so a new member needs an enum
  // entry, a table row and a case here.
  TVariant Invoke(const TMemberInfo& M, TInvokeKind, std::vector<TVariant>& Args) override {
    switch (M.DispId) {
      case rvEnergy:
        return F.Setup.E0;
      case rvReadIDFFile:
        return F.ReadIDFFile(Args[0].Text());
      case rvTheta:
        // The setup's angles are in radians: pi/4 is handed out as 45.
        return F.Setup.Theta() * DegreesPerRadian;
      case rvAlpha:
        return F.Setup.Alpha() * DegreesPerRadian;
      case rvBeta:
        return F.Setup.Beta() * DegreesPerRadian;
      case rvProjectileName:
        return F.Projectile.Name;
      case rvTargetNumberOfLayers:
        // The braces make the value a 32-bit integer, as the table's I4 declares, and refuse a
        // narrowing conversion at compile time.
        return std::int32_t{F.Target.NumLayers};
      case rvTargetNumberOfElements:
        return std::int32_t{DistinctElements(F.Target)};
      case rvTargetThickness:
        return F.Target.D;
      case rvFoilThickness:
        return F.Foil.D;
      case rvWindowThickness:
        return F.Window.D;
      case rvReadZVKFile:
        return F.ReadZVKFile(Args[0].Text());
      case rvProjectileMass:
        return F.Projectile.M;
      case rvProjectileZ:
        return std::int32_t{F.Projectile.Z};
      case rvFoilNumberOfLayers:
        return std::int32_t{F.Foil.NumLayers};
      case rvWindowNumberOfLayers:
        return std::int32_t{F.Window.NumLayers};
      case rvReadIDFStream:
        return F.ReadIDFStream(StreamArgumentText(Args[0]));
      case rvReadZVKStream:
        return F.ReadZVKStream(StreamArgumentText(Args[0]));
      case rvTargetElements:
        return F.Target.OrderedListOfElements(Args[0].AsInteger());
      case rvFoilElements:
        return F.Foil.OrderedListOfElements(Args[0].AsInteger());
      case rvWindowElements:
        return F.Window.OrderedListOfElements(Args[0].AsInteger());
      case rvStartAcquisition:
        // Date marks the value as a date, the type declared in the table.
        return TVariant::Date(Measured(F).StartAcquisition);
      case rvEndAcquisition:
        return TVariant::Date(Measured(F).EndAcquisition);
    }
    // Reached for an id that has no case above.
    throw pa::EOleError(pa::kErrMemberNotFound, "Member not found.");
  }

 private:
  TMainForm& F;
};

}  // namespace

std::string StreamArgumentText(const TVariant& Value) {
  std::vector<std::uint8_t> bytes;
  if (Value.Type() == TVarType::Stream) {
    bytes = Value.Bytes();
  } else if (Value.Type() == TVarType::Array && Value.Array().Dimensions() == 1 &&
             Value.Array().ElementType() == TVarType::UI1) {
    // The array's elements are variants, so each is unpacked to one byte; arrays of another
    // element type or of more dimensions end in the type mismatch below.
    for (const TVariant& b : Value.Array().Elements())
      bytes.push_back(static_cast<std::uint8_t>(b.IntValue()));
  } else if (!Value.IsNull() && !Value.IsEmpty()) {
    throw pa::EOleError(pa::kErrTypeMismatch, "Type mismatch.");
  }
  const std::string raw(bytes.begin(), bytes.end());
  std::string text;
  text.reserve(raw.size());
  // Utf8Next moves the position on, so the loop has no step of its own. Replacement can lengthen
  // the text: the bytes 41 FF become 41 EF BF BD, so the reserved size is only a first estimate.
  for (std::size_t at = 0; at < raw.size();) text += Utf8Encode(Utf8Next(raw, at));
  return text;
}

const pa::TInterfaceInfo& ZorvikRuvantoInterface() {
  // Built once at the first call and kept for the life of the process, so its address can be
  // stored in the class object below.
  static const pa::TInterfaceInfo info = [] {
    using T = TVarType;
    pa::TInterfaceInfo i;
    i.Name = "IZorvikRuvanto";
    i.Guid = "{5B8E2D47-91C3-4A6F-B027-3E4D8C1F6A92}";
    i.HelpString = "Dispatch interface for ZorvikRuvanto Object";
    i.Members = {
        Get("Energy", rvEnergy, T::R8),
        Method("ReadIDFFile", rvReadIDFFile, "FileName", T::BStr, T::Bool),
        Get("Theta", rvTheta, T::R8),
        Get("Alpha", rvAlpha, T::R8),
        Get("Beta", rvBeta, T::R8),
        Get("ProjectileName", rvProjectileName, T::BStr),
        Get("TargetNumberOfLayers", rvTargetNumberOfLayers, T::I4),
        Get("TargetNumberOfElements", rvTargetNumberOfElements, T::I4),
        Get("TargetThickness", rvTargetThickness, T::R8),
        Get("FoilThickness", rvFoilThickness, T::R8),
        Get("WindowThickness", rvWindowThickness, T::R8),
        Method("ReadZVKFile", rvReadZVKFile, "FileName", T::BStr, T::Bool),
        Get("ProjectileMass", rvProjectileMass, T::R8),
        Get("ProjectileZ", rvProjectileZ, T::I4),
        Get("FoilNumberOfLayers", rvFoilNumberOfLayers, T::I4),
        Get("WindowNumberOfLayers", rvWindowNumberOfLayers, T::I4),
        Method("ReadIDFStream", rvReadIDFStream, "Stream", T::Variant, T::Bool),
        Method("ReadZVKStream", rvReadZVKStream, "Stream", T::Variant, T::Bool),
        Method("TargetElements", rvTargetElements, "MaxElements", T::I4, T::BStr),
        Method("FoilElements", rvFoilElements, "MaxElements", T::I4, T::BStr),
        Method("WindowElements", rvWindowElements, "MaxElements", T::I4, T::BStr),
        Get("StartAcquisition", rvStartAcquisition, T::Date),
        Get("EndAcquisition", rvEndAcquisition, T::Date),
    };
    return i;
  }();
  return info;
}

// The factory captures the unique_ptr itself by reference, not the model. The class can therefore
// be registered while Form is still empty, but the pointer variable must outlive the class object,
// and the model must not be reset while clients still hold objects.
pa::TAutomationClass ZorvikRuvantoClass(const std::unique_ptr<TMainForm>& Form) {
  return {RuvantoProgId, "{A2C74E19-6D38-4B5F-8E91-0F3B7D2C5A64}", pa::TInstancing::SingleUse,
          &ZorvikRuvantoInterface(), [&Form] {
            if (!Form) throw pa::EOleError(pa::kErrServerStart, "The model does not exist.");
            return std::make_shared<TZorvikRuvanto>(*Form);
          }};
}

}  // namespace zorvik::ruvanto
