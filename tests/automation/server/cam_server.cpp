// Scripted CAM reading server for the tests of the CAM reader's automation
// client: the class "Brisolt.CAMRuvanto" (multi use) with the members of the
// real server. The "CAM file" that OpenFileDataSource opens is a JSON
// script that says what the members answer:
//
//   {"open": true,                       false: the open fails
//    "error": "Routine ..., return code -3",   GetLastError after a failure
//    "params": {"0x20000016": 3600.0, "0x20000185": {"vt":"r4","v":1.0}, ...},
//                                        value given back per code (wire form);
//                                        a code without one fails its call
//    "spectrum": {"lbound":0,"vt":"i4","data":[...]},   absent: the call fails
//    "stall": {"GetSpectrum": 2500},     ms a member waits before it answers
//    "exit": "GetSpectrum"}              the process ends during that member
//
// Every call after the open is written to "<script>.calls", one line each:
// the member, then the code in hex and the wire types of the arguments.
// ZORVIK_TEST_CAM_STALL="listen:<ms>" or "create:<ms>" delays the socket or
// each creation of an object.
//
//   zorvik-test-cam -Automation | -RegServerPerUser | -UnRegServerPerUser
//
// Every run ends within 90 s, whatever its clients do.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/ProgramIdentity.h"
#include "platform/automation/Server.h"
#include "platform/automation/Wire.h"

using namespace zorvik::platform;
using namespace zorvik::platform::automation;
using nlohmann::json;

namespace {

enum : std::int32_t {
  idOpen = 1,
  idLastError,
  idDouble,
  idFloat,
  idLong,
  idSpectrum,
  idClose,
};

void Pause(int ms) { ::poll(nullptr, 0, ms); }

// The open data source of the process, shared by all its objects.
struct TSource {
  bool Open = false;
  std::string Calls;  // file of the call log
  json Script;
  std::string LastError;
} gSource;

const TInterfaceInfo& Interface() {
  static const TInterfaceInfo info = [] {
    using K = TMemberKind;
    using T = TVarType;
    const TParamInfo code{"Code", T::Variant, TParamDir::In, false, {}};
    const TParamInfo value{"Value", T::Variant, TParamDir::InOut, false, {}};
    TInterfaceInfo i;
    i.Name = "ICAMRuvanto";
    i.Guid = "{3D5C8A71-4E2B-4F96-8B0A-6C1E9D7F2A53}";
    i.Members = {
        {"OpenFileDataSource",
         K::Method,
         idOpen,
         {{"FileName", T::BStr, TParamDir::InOut, false, {}}},
         T::Bool,
         "Value"},
        {"GetLastError", K::Method, idLastError, {}, T::BStr, "Value"},
        {"GetParam_Double", K::Method, idDouble, {code, value}, T::Bool, "Value"},
        {"GetParam_Float", K::Method, idFloat, {code, value}, T::Bool, "Value"},
        {"GetParam_Long", K::Method, idLong, {code, value}, T::Bool, "Value"},
        {"GetSpectrum",
         K::Method,
         idSpectrum,
         {{"V", T::Variant, TParamDir::InOut, false, {}}},
         T::Bool,
         "Value"},
        {"CloseFileDataSource", K::Method, idClose, {}, T::Bool, "Value"},
    };
    return i;
  }();
  return info;
}

std::string TypeOf(const TVariant& v) {
  return v.Type() == TVarType::Array ? "array" : VarTypeName(v.Type());
}

void Log(const std::string& line) {
  if (!gSource.Calls.empty()) std::ofstream(gSource.Calls, std::ios::app) << line << "\n";
}

bool FromScript(const json& j, TVariant& value) {
  std::string error;
  return VariantFromJson(j, nullptr, value, error);
}

// Fails with the script's error text.
bool Failed() {
  gSource.LastError = gSource.Script.value("error", std::string("Unknown error"));
  return false;
}

class TCAMObject : public TDispatchObject {
 public:
  const TInterfaceInfo& Interface() const override { return ::Interface(); }

  TVariant Invoke(const TMemberInfo& m, TInvokeKind, std::vector<TVariant>& args) override {
    if (m.DispId == idOpen) return OpenSource(args[0].Text());
    if (m.DispId == idLastError) return gSource.LastError;
    std::string line = m.Name;
    if (m.DispId == idDouble || m.DispId == idFloat || m.DispId == idLong) {
      char hex[16];
      std::snprintf(hex, sizeof hex, " 0x%08X", static_cast<unsigned>(args[0].AsInteger()));
      line += hex;
    }
    for (const TVariant& a : args) line += " " + TypeOf(a);
    Log(line);
    const json& s = gSource.Script;
    if (s.contains("stall") && s["stall"].contains(m.Name)) Pause(s["stall"][m.Name].get<int>());
    if (s.value("exit", std::string()) == m.Name) ::_exit(3);
    gSource.LastError.clear();
    switch (m.DispId) {
      case idDouble:
      case idFloat:
      case idLong: {
        if (args[0].Type() != TVarType::I4) throw EOleError(kErrTypeMismatch, "Type mismatch.");
        char key[16];
        std::snprintf(key, sizeof key, "0x%08X", static_cast<unsigned>(args[0].IntValue()));
        if (!gSource.Open || !s.contains("params") || !s["params"].contains(key)) return Failed();
        return FromScript(s["params"][key], args[1]) || Failed();
      }
      case idSpectrum:
        if (!gSource.Open || !s.contains("spectrum")) return Failed();
        return FromScript(s["spectrum"], args[0]) || Failed();
      case idClose:
        gSource.Open = false;
        return true;
    }
    throw EOleError(kErrMemberNotFound, "Member not found.");
  }

 private:
  static bool OpenSource(const std::string& fileName) {
    std::ifstream in(fileName);
    std::stringstream text;
    text << in.rdbuf();
    json script = json::parse(text.str(), nullptr, false);
    if (!in || !script.is_object()) {
      gSource.LastError = "Routine iUtlCreateFileDSC, return code -2";
      return false;
    }
    gSource.Script = std::move(script);
    gSource.Calls = fileName + ".calls";
    Log("OpenFileDataSource");
    const json& s = gSource.Script;
    if (s.contains("stall") && s["stall"].contains("OpenFileDataSource"))
      Pause(s["stall"]["OpenFileDataSource"].get<int>());
    if (!s.value("open", true)) return Failed();
    gSource.Open = true;
    gSource.LastError.clear();
    return true;
  }
};

// Milliseconds of the stall at Stage, from ZORVIK_TEST_CAM_STALL.
int StallMs(const std::string& stage) {
  const char* v = std::getenv("ZORVIK_TEST_CAM_STALL");
  const std::string s = v ? v : "";
  return s.compare(0, stage.size() + 1, stage + ":") == 0 ? std::atoi(s.c_str() + stage.size() + 1)
                                                          : 0;
}

}  // namespace

int main(int argc, char** argv) {
  ::alarm(90);  // a bounded life, also when a test leaves it behind
  SetProgramArguments(argc, argv);
  TAutomationServer server("Brisolt");
  server.AddClass({"Brisolt.CAMRuvanto", "{8E2F6B14-7A3C-4D59-9F01-2B6C4E8A7D35}",
                   TInstancing::MultiUse, &Interface(), [] {
                     Pause(StallMs("create"));
                     return std::make_shared<TCAMObject>();
                   }});
  const TStartMode mode = StartModeFromCommandLine();
  if (mode != TStartMode::Automation && mode != TStartMode::Normal) {
    std::string message;
    const int code = server.RunRegistration(mode, message);
    if (code != 0) std::cerr << message << "\n";
    return code;
  }
  if (mode != TStartMode::Automation) {
    std::cerr << "usage: zorvik-test-cam -Automation | -RegServerPerUser | -UnRegServerPerUser\n";
    return 2;
  }
  server.SetAutomationMode(true);
  Pause(StallMs("listen"));
  std::string error;
  if (!server.Listen(error)) {
    std::cerr << error << "\n";
    return 1;
  }
  return server.Run();
}
