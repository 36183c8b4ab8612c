#pragma once
// What the automation classes share: the parameter and interface makers, the
// library's coclass table, the main window and the message object, and the
// parts of one class object (its interface and the maker of its objects).
// Each class other than App and Fit lives in its own file.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/Server.h"

class TMessageDlgX;

namespace zorvik::gui {
class TMainForm;
}

namespace zorvik::automation {

namespace pa = platform::automation;

pa::TParamInfo In(const char* Name, pa::TVarType Type);
pa::TParamInfo Opt(const char* Name, pa::TVarType Type, pa::TVariant Default);
// A parameter with a default that the library does not mark optional.
pa::TParamInfo Def(const char* Name, pa::TVarType Type, pa::TVariant Default);

// The interface of coclass Name ("App", "Setup", ...) without members: "I"
// and the name, its GUID, version and help text.
pa::TInterfaceInfo CoclassInterface(const std::string& Name);
// The class GUID of coclass Name.
std::string CoclassClassId(const std::string& Name);
// The coclass names in the order of their class objects.
std::vector<std::string> CoclassNames();

// Raise when the object does not exist (the call then fails).
gui::TMainForm& Main();
::TMessageDlgX& Messages();

// The value of a put.
bool PutBool(std::vector<pa::TVariant>& Args);

struct TClassParts {
  const pa::TInterfaceInfo* Interface = nullptr;
  std::function<std::shared_ptr<pa::TDispatchObject>()> Create;
};

// A class without members yet: every member "Member not found.".
TClassParts PlainClass(const std::string& Name);

TClassParts AppClass();
TClassParts FitClass();
TClassParts SetupClass();
TClassParts TargetClass();
TClassParts TargetOutClass();
TClassParts SpectrumClass();
TClassParts CalcClass();
TClassParts StoppingClass();
TClassParts ProjectileClass();
TClassParts CrossSecClass();
TClassParts FoilClass();
TClassParts WindowClass();
TClassParts FormsClass();
TClassParts PIGEClass();

}  // namespace zorvik::automation
