#pragma once
// Member tables of automation interfaces (the type library's content) and the
// late-bound dispatch over them: a member found by name (any case) or by
// DISPID, its arguments counted, completed with defaults and converted to the
// declared types, then run by the object.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/Variant.h"

namespace zorvik::platform::automation {

const char* InvokeKindName(TInvokeKind kind);  // "get", "put", "call"
bool InvokeKindFromName(const std::string& name, TInvokeKind& kind);

enum class TMemberKind {
  Method,
  Get,     // property get only
  Put,     // property put only
  GetPut,  // property with get and put under one DISPID
};

enum class TParamDir { In, Out, InOut };

struct TParamInfo {
  std::string Name;
  TVarType Type = TVarType::Variant;
  TParamDir Dir = TParamDir::In;
  bool Optional = false;
  TVariant Default;  // used for an omitted optional parameter (Empty: none stated)
};

struct TMemberInfo {
  std::string Name;
  TMemberKind Kind = TMemberKind::Method;
  std::int32_t DispId = 0;
  // Parameters of a method or the index parameters of a property; a put
  // takes the new value as one further, unnamed argument of type ValueType.
  std::vector<TParamInfo> Params;
  TVarType ValueType = TVarType::Empty;  // result of a method or get, value of a put; Empty: none
  std::string RetvalName;
};

struct TInterfaceInfo {
  std::string Name;  // "IApp"
  std::string Guid;  // "{...}"
  int MajorVersion = 1;
  int MinorVersion = 0;
  std::string HelpString;
  std::vector<TMemberInfo> Members;  // in the interface's slot order

  // The members of that name (any case) or DISPID; empty when none.
  std::vector<const TMemberInfo*> FindByName(const std::string& name) const;
  std::vector<const TMemberInfo*> FindByDispId(std::int32_t dispId) const;
};

// Which member a request reaches and how it is carried out.
struct TResolvedMember {
  const TMemberInfo* Member = nullptr;
  TInvokeKind Kind = TInvokeKind::Call;
};

// Finds the member for a request by name, or by DISPID when Name is empty.
// A get on a method without arguments calls it; a call of a property gets it.
// Errors: "Unknown name." (no such name), "Member not found." (no such DISPID,
// or no member of the requested kind, such as a put on a get-only property).
bool ResolveMember(const TInterfaceInfo& info, const std::string& name, std::int32_t dispId,
                   TInvokeKind kind, std::size_t argCount, TResolvedMember& resolved,
                   TAutomationError& error);

// Checks the number of arguments ("Invalid number of parameters."), fills
// omitted optional ones with their defaults, empties pure out parameters and
// converts the others to their declared types.
bool PrepareArguments(const TResolvedMember& resolved, std::vector<TVariant>& args,
                      TAutomationError& error);

// True when the member gives values back through its arguments.
bool HasOutParams(const TMemberInfo& member);

// An object of an automation class, made by its class object. A member gets
// its arguments prepared (above); it writes out and in/out values back into
// Args and returns its result (Empty for none). A member fails its call by
// throwing EOleError, or any other exception (code 0x8000FFFF, its message).
class TDispatchObject {
 public:
  virtual ~TDispatchObject() = default;
  virtual const TInterfaceInfo& Interface() const = 0;
  virtual TVariant Invoke(const TMemberInfo& member, TInvokeKind kind,
                          std::vector<TVariant>& args) = 0;
};

// One late-bound call of Object: resolve, prepare, run, and turn an escaping
// exception into the error of the call with Source as its source.
bool InvokeObject(TDispatchObject& object, const std::string& source, const std::string& name,
                  std::int32_t dispId, TInvokeKind kind, std::vector<TVariant>& args,
                  TVariant& result, TAutomationError& error, const TMemberInfo** member = nullptr);

// An object of this process behind a reference: called directly.
class TLocalHandle : public TObjectHandle {
 public:
  TLocalHandle(std::shared_ptr<TDispatchObject> object, std::string endpoint, std::int64_t id,
               std::string className, std::string key = {})
      : FObject(std::move(object)),
        FEndpoint(std::move(endpoint)),
        FId(id),
        FClass(std::move(className)),
        FKey(std::move(key)) {}
  const std::string& Endpoint() const override { return FEndpoint; }
  std::int64_t ObjectId() const override { return FId; }
  const std::string& Key() const override { return FKey; }
  const std::string& ClassName() const override { return FClass; }
  bool Invoke(const std::string& name, std::int32_t dispId, TInvokeKind kind,
              std::vector<TVariant>& args, TVariant& result, TAutomationError& error) override {
    return InvokeObject(*FObject, FClass, name, dispId, kind, args, result, error);
  }
  const std::shared_ptr<TDispatchObject>& Object() const { return FObject; }

 private:
  std::shared_ptr<TDispatchObject> FObject;
  std::string FEndpoint;
  std::int64_t FId;
  std::string FClass;
  std::string FKey;
};

}  // namespace zorvik::platform::automation
