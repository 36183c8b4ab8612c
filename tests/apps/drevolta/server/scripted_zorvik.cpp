// Scripted stand-in of the main program's automation server for the tests
// of the depth-resolution run: the six single-use classes "Zorvik.App",
// "Zorvik.Setup", "Zorvik.Calc", "Zorvik.Target", "Zorvik.Foil" and
// "Zorvik.Window" with the members the run calls. All objects of a process
// share one state. The JSON script named by ZORVIK_TEST_ZORVIK_SCRIPT says
// what they answer:
//
//   {"Version": "7.03",            the application's version text
//    "OLEUser": "",                OLEUser at the start
//    "open": true,                 OpenAs succeeds
//    "FileName": "/x/y.xzvk",      reported after an open (else the name opened)
//    "calculate": true,            CalculateSpectrum(ToDepth) succeeds
//    "LastMessage": "...",         given after a failed calculation
//    "exit": "CalculateSpectrum",  the process ends during that member
//    "create_stall_ms": 2000,      each creation waits so long
//    "state": {"Calc.LogFile": false, "Target.NumberOfLayers": 2,
//              "Target.HasLayerRoughness.1": true, ...}}   property values
//
// Every call is appended to "<script>.calls": the process id, the class and
// member, the kind and the arguments.
//
//   zorvik-test-scripted -Automation | -RegServerPerUser | -UnRegServerPerUser
//
// Every run ends within 90 s, whatever its clients do.
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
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

// Waits by polling no descriptors, so only the timeout counts: 0 returns at once, and a signal can
// end the wait early.
void Pause(int ms) { ::poll(nullptr, 0, ms); }

// Values is keyed "Class.Member", with ".index" added for an indexed property. Script stays an
// object, even if empty, because every reader calls value() with a fallback on it.
struct TState {
  std::string ScriptFile;
  json Script = json::object();
  std::map<std::string, TVariant> Values;
  std::string OpenedFile;
} gState;

// Without the variable nothing is preset and nothing is logged; properties then answer from
// Default, so App.Version reads as an empty text.
void LoadScript() {
  const char* name = std::getenv("ZORVIK_TEST_ZORVIK_SCRIPT");
  if (!name) return;
  // Kept before the parsing, so calls are logged even when the script can't be read as JSON.
  gState.ScriptFile = name;
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, bad JSON gives a discarded value, which is no object; the empty script
  // then stays and the fallbacks apply.
  json script = json::parse(text.str(), nullptr, false);
  if (script.is_object()) gState.Script = std::move(script);
  const json& s = gState.Script;
  gState.Values["App.Version"] = TVariant(s.value("Version", std::string("7.03")));
  gState.Values["App.OLEUser"] = TVariant(s.value("OLEUser", std::string()));
  // True from the start, so a client that waits for the spectrum to change needn't wait. A Put or
  // the script's "state" can make it false.
  gState.Values["App.SpectrumChanged"] = TVariant(true);
  // Applied after the presets, so "App.Version" in "state" wins over the top-level "Version".
  if (s.contains("state"))
    for (const auto& [key, value] : s["state"].items()) {
      // The integer test must come before the general number test, which is true for integers too:
      // 2 is kept as an I4, 2.5 as a double. The type written in the script is the type Invoke
      // hands out, and whatever is neither boolean nor number must be a string.
      if (value.is_boolean())
        gState.Values[key] = TVariant(value.get<bool>());
      else if (value.is_number_integer())
        gState.Values[key] = TVariant(value.get<std::int32_t>());
      else if (value.is_number())
        gState.Values[key] = TVariant(value.get<double>());
      else
        gState.Values[key] = TVariant(value.get<std::string>());
    }
}

// Strings are quoted so that an empty argument still shows in the log, and "1" as text differs
// from the number 1.
std::string Text(const TVariant& v) {
  switch (v.Type()) {
    case TVarType::Bool:
      return v.AsBool() ? "true" : "false";
    case TVarType::BStr:
      return "\"" + v.Text() + "\"";
    default:
      return v.AsString();
  }
}

// The file is opened for appending and closed again for each line. The line is therefore written
// out before a scripted _exit, and several server processes can add to one file, told apart by
// their process id.
void Log(const std::string& line) {
  if (!gState.ScriptFile.empty())
    std::ofstream(gState.ScriptFile + ".calls", std::ios::app) << ::getpid() << " " << line << "\n";
}

using K = TMemberKind;
using T = TVarType;

TMemberInfo Prop(const char* name, std::int32_t id, T type, std::vector<TParamInfo> index = {}) {
  return {name, K::GetPut, id, std::move(index), type, "Value"};
}
TMemberInfo Method(const char* name, std::int32_t id, std::vector<TParamInfo> params, T result) {
  return {name, K::Method, id, std::move(params), result, "Value"};
}

// Invoke relies on the index being the first argument.
const TParamInfo kIndex{"Index", T::I4, TParamDir::In, false, {}};

TInterfaceInfo Make(const char* name, const char* guid, std::vector<TMemberInfo> members) {
  TInterfaceInfo i;
  i.Name = name;
  i.Guid = guid;
  i.Members = std::move(members);
  return i;
}

// The description is a function-local static because the registered class and its objects keep
// references to it; it must live as long as the process.
const TInterfaceInfo& AppInterface() {
  static const TInterfaceInfo i = Make(
      "IApp", "{5B0C2E61-3A47-4D8E-9C15-7E2A6F3B9D01}",
      {Prop("Version", 1, T::BStr), Prop("OLEUser", 2, T::BStr),
       Method("OpenAs", 3,
              {{"FileName", T::BStr, TParamDir::In, false, {}},
               {"FileType", T::I4, TParamDir::In, false, {}}},
              T::Bool),
       Prop("FileName", 4, T::BStr), Method("CalculateSpectrum", 5, {}, T::Bool),
       Method("CalculateSpectrumToDepth", 6, {{"Depth", T::R8, TParamDir::In, false, {}}}, T::Bool),
       Prop("SpectrumChanged", 7, T::Bool), Prop("LastMessage", 8, T::BStr)});
  return i;
}
const TInterfaceInfo& SetupInterface() {
  static const TInterfaceInfo i = Make("ISetup", "{5B0C2E62-3A47-4D8E-9C15-7E2A6F3B9D01}",
                                       {Prop("Energy", 1, T::R8), Prop("Alpha", 2, T::R8),
                                        Prop("Beta", 3, T::R8), Prop("PUCalculation", 4, T::Bool)});
  return i;
}
const TInterfaceInfo& CalcInterface() {
  static const TInterfaceInfo i =
      Make("ICalc", "{5B0C2E63-3A47-4D8E-9C15-7E2A6F3B9D01}",
           {Prop("LogFile", 1, T::Bool), Prop("CreateSpectrum", 2, T::Bool),
            Prop("DualScattering", 3, T::Bool), Prop("CrossSecStraggling", 4, T::I4)});
  return i;
}
const TInterfaceInfo& StackInterface() {
  static const TInterfaceInfo i = Make("IStack", "{5B0C2E64-3A47-4D8E-9C15-7E2A6F3B9D01}",
                                       {{"NumberOfLayers", K::Get, 1, {}, T::I4, "Value"},
                                        Prop("HasLayerRoughness", 2, T::Bool, {kIndex}),
                                        Prop("HasSubstrateRoughness", 3, T::Bool)});
  return i;
}

// Answers for a property that neither the script nor a Put has set. The named keys are tested
// first because their start value differs from the plain zero, false or empty text of their type:
// Setup.Energy gives 2000, Setup.Alpha 0.
TVariant Default(const std::string& key, T type) {
  if (key == "Setup.Energy") return TVariant(2000.0);
  if (key == "Calc.CreateSpectrum") return TVariant(true);
  if (key == "Calc.CrossSecStraggling") return TVariant(std::int32_t{1});
  switch (type) {
    case T::Bool:
      return TVariant(false);
    case T::I4:
      return TVariant(std::int32_t{0});
    case T::R8:
      return TVariant(0.0);
    default:
      return TVariant(std::string());
  }
}

class TObject : public TDispatchObject {
 public:
  TObject(std::string cls, const TInterfaceInfo& info) : FClass(std::move(cls)), FInfo(info) {}
  const TInterfaceInfo& Interface() const override { return FInfo; }

  // Logs the call, ends the process if the script asks for it, answers the scripted members, and
  // treats the rest as properties in the shared store.
  TVariant Invoke(const TMemberInfo& m, TInvokeKind kind, std::vector<TVariant>& args) override {
    std::string line = FClass + "." + m.Name + " " + InvokeKindName(kind);
    for (const TVariant& a : args) line += " " + Text(a);
    Log(line);
    const json& s = gState.Script;
    // Comes after Log, so the fatal call is still recorded. The name is compared without its
    // class. _exit runs no destructors, so clients see the process vanish, and code 3 differs from
    // the 1 and 2 returned by main.
    if (s.value("exit", std::string()) == m.Name) ::_exit(3);
    if (m.Name == "OpenAs") {
      // A refused open leaves OpenedFile as it was, so FileName goes on reporting the file opened
      // before.
      if (!s.value("open", true)) return TVariant(false);
      gState.OpenedFile = args[0].Text();
      return TVariant(true);
    }
    // Answered ahead of the store, so an "App.FileName" entry under "state" has no effect; the
    // same holds for LastMessage.
    if (m.Name == "FileName") return TVariant(s.value("FileName", gState.OpenedFile));
    if (m.Name == "CalculateSpectrum" || m.Name == "CalculateSpectrumToDepth")
      return TVariant(s.value("calculate", true));
    if (m.Name == "LastMessage") return TVariant(s.value("LastMessage", std::string()));

    std::string key = FClass + "." + m.Name;
    // The methods have all returned by now, so parameters here mean an index: HasLayerRoughness
    // with index 1 on Target gives "Target.HasLayerRoughness.1".
    if (!m.Params.empty()) key += "." + std::to_string(args[0].AsInteger());
    if (kind == TInvokeKind::Put) {
      // The new value is the last argument, after any index. Other objects of the process see it
      // too.
      gState.Values[key] = args.back();
      return TVariant();
    }
    const auto it = gState.Values.find(key);
    return it != gState.Values.end() ? it->second : Default(key, m.ValueType);
  }

 private:
  std::string FClass;
  // Not owned: it refers to one of the static descriptions above.
  const TInterfaceInfo& FInfo;
};

void AddClass(TAutomationServer& server, const char* cls, const char* clsid,
              const TInterfaceInfo& info) {
  // The creator keeps the cls pointer and a reference to info, so both must outlive the server;
  // main passes literals and static descriptions.
  server.AddClass(
      {std::string("Zorvik.") + cls, clsid, TInstancing::SingleUse, &info, [cls, &info] {
         // The wait precedes the log line, so "create" appears in the calls only once the stall is
         // over.
         Pause(gState.Script.value("create_stall_ms", 0));
         Log(std::string("create Zorvik.") + cls);
         return std::make_shared<TObject>(cls, info);
       }});
}

}  // namespace

int main(int argc, char** argv) {
  ::alarm(90);  // a bounded life, also when a test leaves it behind
  SetProgramArguments(argc, argv);
  // Must run before Listen, as creations and calls read the script's answers.
  LoadScript();
  TAutomationServer server("Zorvik");
  AddClass(server, "App", "{6C1D3F71-4B58-4E9F-8D26-8F3B7A4C0E11}", AppInterface());
  AddClass(server, "Setup", "{6C1D3F72-4B58-4E9F-8D26-8F3B7A4C0E11}", SetupInterface());
  AddClass(server, "Calc", "{6C1D3F73-4B58-4E9F-8D26-8F3B7A4C0E11}", CalcInterface());
  AddClass(server, "Target", "{6C1D3F74-4B58-4E9F-8D26-8F3B7A4C0E11}", StackInterface());
  AddClass(server, "Foil", "{6C1D3F75-4B58-4E9F-8D26-8F3B7A4C0E11}", StackInterface());
  AddClass(server, "Window", "{6C1D3F76-4B58-4E9F-8D26-8F3B7A4C0E11}", StackInterface());
  const TStartMode mode = StartModeFromCommandLine();
  // The classes are added before this point because registration works on the same server object.
  // Whatever is neither Automation nor Normal is taken as a registration mode.
  if (mode != TStartMode::Automation && mode != TStartMode::Normal) {
    std::string message;
    const int code = server.RunRegistration(mode, message);
    if (code != 0) std::cerr << message << "\n";
    return code;
  }
  if (mode != TStartMode::Automation) {
    std::cerr << "usage: zorvik-test-scripted -Automation | -RegServerPerUser | "
                 "-UnRegServerPerUser\n";
    return 2;
  }
  server.SetAutomationMode(true);
  std::string error;
  if (!server.Listen(error)) {
    std::cerr << error << "\n";
    return 1;
  }
  return server.Run();
}
