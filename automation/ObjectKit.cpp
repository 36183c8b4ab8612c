/*
 * Supplies what the automation classes have in common: the table of the library's coclasses, short
 * builders for parameter descriptions, and access to the main window and the message object. A
 * class asks CoclassInterface for its description by name, gets name, GUID and version from the
 * table, and adds its own members. PlainClass makes a working class from the table entry alone,
 * with no members. Main and Messages throw when their global does not exist, so callers can use
 * the returned reference without a test.
 */
#include "automation/ObjectKit.h"

#include <stdexcept>

#include "core/MessageDlgX.h"
#include "gui/main/MainForm.h"

namespace zorvik::automation {

using pa::TInvokeKind;
using pa::TMemberInfo;
using pa::TParamDir;
using pa::TParamInfo;
using pa::TVariant;
using pa::TVarType;

// A parameter that has to be given: not optional and with an empty default.
TParamInfo In(const char* Name, TVarType Type) { return {Name, Type, TParamDir::In, false, {}}; }
// A parameter that may be left out; Default is the value it then stands for.
TParamInfo Opt(const char* Name, TVarType Type, TVariant Default) {
  return {Name, Type, TParamDir::In, true, std::move(Default)};
}
// A parameter with a default that the library does not mark optional.
TParamInfo Def(const char* Name, TVarType Type, TVariant Default) {
  return {Name, Type, TParamDir::In, false, std::move(Default)};
}

namespace {

// Fills in the identity only and leaves the member list empty for the caller. The minor version is
// 0 throughout.
pa::TInterfaceInfo MakeInterface(const char* Name, const char* Guid, int Major, const char* Help) {
  pa::TInterfaceInfo i;
  i.Name = Name;
  i.Guid = Guid;
  i.MajorVersion = Major;
  i.MinorVersion = 0;
  i.HelpString = Help;
  return i;
}

// An interface whose members come with the classes of the other model parts.
class TPlain : public pa::TDispatchObject {
 public:
  // Keeps a reference and no copy, so Info must outlive the object. PlainClass sees to that by
  // storing the descriptions in a static list.
  explicit TPlain(const pa::TInterfaceInfo& Info) : FInfo(Info) {}
  const pa::TInterfaceInfo& Interface() const override { return FInfo; }
  TVariant Invoke(const TMemberInfo&, TInvokeKind, std::vector<TVariant>&) override {
    throw pa::EOleError(pa::kErrMemberNotFound, "Member not found.");
  }

 private:
  const pa::TInterfaceInfo& FInfo;
};

// ClassGuid identifies the class that a client creates, InterfaceGuid the interface that its
// objects answer to. Clients find both by these values, so an entry in use must keep them.
struct TCoclass {
  const char* Name;
  const char* ClassGuid;
  const char* InterfaceGuid;
  int Version;
  const char* Help;
};

// The library's coclasses in the order of their class objects.
const TCoclass Coclasses[] = {
    {"App", "{1358707A-318C-456D-BE08-18D9CAFBC608}", "{97B7B705-762C-40D8-BE60-13386F1CF6AF}", 1,
     "Dispatch interface for App Object"},
    {"Setup", "{8F60F6EF-2E55-43EA-BADF-46859323245D}", "{3B091AA9-E33F-4123-A087-E43D69911674}", 1,
     "Dispatch interface for Setup Object"},
    {"Target", "{85976331-E0DB-4689-A0E8-ABD882ABA0F9}", "{7E5108BC-31B6-4D27-B4B7-339D984822E8}",
     1, "Dispatch interface for Target Object"},
    {"TargetOut", "{EE08237F-EED9-4BFD-BA8E-CF334495C5BF}",
     "{E4D9B82B-A794-4F1F-99D0-86B33DC72C91}", 0, ""},
    {"Fit", "{30169B54-7EE3-4480-86AF-6538992B4A2D}", "{533A6000-33A1-41D1-A5EB-1B64C258ACE1}", 1,
     "Dispatch interface for Fit Object"},
    {"Spectrum", "{1CB112BB-AABD-44E1-A8C2-3AA6DE806648}", "{187AF07A-63B7-4B4A-9750-E52FFD38B742}",
     1, ""},
    {"Calc", "{25A4BA40-DC1E-42C2-B7EC-FE925EA57932}", "{6144D77B-5A3C-4DAD-8F36-240150F0A82A}", 1,
     ""},
    {"Stopping", "{6CCB22C8-72BC-4396-BD93-9686C224479C}", "{B25CDB9C-D275-4A34-8C58-D98445AF4262}",
     1, "Dispatch interface for Stopping Object"},
    {"Projectile", "{536C9430-2C3F-4056-91A3-E4E28790DEC5}",
     "{62D40C69-4965-4F24-B8C4-DA08AAFB9FA2}", 1, ""},
    {"CrossSec", "{B558FC25-3D68-4C30-A618-87AE044FF121}", "{DB0FACC6-5E69-4BA5-BED0-448DE7E6BA9F}",
     1, ""},
    {"Foil", "{9E2BCED3-68B1-4073-81A6-6B99355DD60E}", "{F021147D-AA63-4BB1-9D15-AE933487C107}", 1,
     "Dispatch interface for Foil Object"},
    {"Window", "{59270FC6-A262-4B3E-9F17-BA3657294DD6}", "{BFE4B28E-CCE2-4AAB-A1E8-80FC6C19EC32}",
     0, ""},
    {"Forms", "{AECE2A78-66CA-4D6C-A54D-355330B1DBA9}", "{A84537DC-8299-48D9-BCD7-EEFE79A426AF}", 0,
     ""},
    {"PIGE", "{B1F1BFA7-995C-4311-A16D-6758C2FD74A3}", "{1F44C61C-9DA6-4248-8D5D-C90DCC3757EB}", 0,
     ""},
};

const TCoclass& CoclassOf(const std::string& Name) {
  // The comparison is exact, including case: "Calc" is found, "calc" ends in the logic_error
  // below.
  for (const TCoclass& c : Coclasses)
    if (Name == c.Name) return c;
  throw std::logic_error("unknown coclass " + Name);
}

pa::TInterfaceInfo InterfaceOf(const TCoclass& C) {
  return MakeInterface(("I" + std::string(C.Name)).c_str(), C.InterfaceGuid, C.Version, C.Help);
}

}  // namespace

// Returned by value, so each caller can add members to its own copy without changing the table or
// another class's description.
pa::TInterfaceInfo CoclassInterface(const std::string& Name) {
  return InterfaceOf(CoclassOf(Name));
}

std::string CoclassClassId(const std::string& Name) { return CoclassOf(Name).ClassGuid; }

// Keeps the order of the table.
std::vector<std::string> CoclassNames() {
  std::vector<std::string> names;
  for (const TCoclass& c : Coclasses) names.emplace_back(c.Name);
  return names;
}

gui::TMainForm& Main() {
  if (!gui::MainForm) throw std::runtime_error("The main window does not exist.");
  return *gui::MainForm;
}

TMessageDlgX& Messages() {
  if (!MessageDlgX) throw std::runtime_error("The message object does not exist.");
  return *MessageDlgX;
}

// The new value of a put is its last argument, so Args must not be empty here.
bool PutBool(std::vector<TVariant>& Args) { return Args.back().AsBool(); }

TClassParts PlainClass(const std::string& Name) {
  // Kept for the life of the process.
  static std::vector<std::unique_ptr<pa::TInterfaceInfo>> plain;
  // Each description is allocated on its own because the list may move its elements as it grows.
  // Only the pointers move then, and the address captured by the factory below stays valid.
  plain.push_back(std::make_unique<pa::TInterfaceInfo>(CoclassInterface(Name)));
  const pa::TInterfaceInfo* info = plain.back().get();
  return {info, [info] { return std::make_shared<TPlain>(*info); }};
}

}  // namespace zorvik::automation
