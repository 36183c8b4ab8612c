// Automation server for the tests of the automation runtime: the classes
// "ZorvikTest.Single" and "ZorvikTest.Other" (single use) and
// "ZorvikTest.Multi" (multi use), all with the interface IZorvikTest, whose
// members act on the one state of the process.
//
//   zorvik-test-automation -Automation [--start-timeout-ms N] [--max-files N]
//       (--max-files: the limit of open files of the process)
//   zorvik-test-automation -RegServer | -UnRegServer | -RegServerPerUser | ...
//   zorvik-test-automation --client-slow <ms>
//       a client: creates "ZorvikTest.Multi", calls Slow(ms) and ends
//
// Every run ends within 90 s, whatever its clients do.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "platform/ProgramIdentity.h"
#include "platform/automation/Client.h"
#include "platform/automation/Server.h"

using namespace zorvik::platform;
using namespace zorvik::platform::automation;

namespace {

// Points to the server on main's stack. Invoke uses it without a check, so main sets it before the
// server listens.
TAutomationServer* gServer = nullptr;

// The state of the process that every object works on.
struct TState {
  // Text, Document, SaveMemory, OpenMemory and Copy all work on this one string, so a change
  // through one shows in the others.
  std::string Text;
  double Items[3] = {0, 0, 0};
  double Emin = 0;
  double When = 0;
  // A count and not a flag: a second Slow can start while the first is serving events, and then
  // this is 2.
  int Busy = 0;
  int Completed = 0;
  bool Released = false;  // ends a Slow call that waits for its release
} gState;

// Invoke switches on these ids and the member table carries them, so a new member needs an entry
// here, in the table and in the switch.
enum : std::int32_t {
  idText = 1,
  idItem,
  idAdd,
  idDivide,
  idTwice,
  idEcho,
  idSum,
  idWhen,
  idDocument,
  idSaveMemory,
  idOpenMemory,
  idCopy,
  idCopyTo,
  idFail,
  idSlow,
  idBusy,
  idCompleted,
  idLiveObjects,
  idConnections,
  idProcessId,
  idAsInteger,
  idVersion,
  idTypeOf,
  idExit,
  idRelease,
  idListening,
  // Set by hand, apart from the run of 1 to 26 above; an id added after it without a value would
  // become 211.
  idEmin = 210,
};

// A required input parameter without a default; optional ones are written out in full in the
// table.
TParamInfo In(const char* name, TVarType t) { return {name, t, TParamDir::In, false, {}}; }

const TInterfaceInfo& Interface() {
  // Built at the first call and kept for the life of the process, so the pointer handed to the
  // classes stays valid.
  static const TInterfaceInfo info = [] {
    TInterfaceInfo i;
    i.Name = "IZorvikTest";
    i.Guid = "{6A0F3C52-2B7E-4D61-9E0B-5C1D7A3E9F21}";
    i.HelpString = "Dispatch interface for ZorvikTest Object";
    using K = TMemberKind;
    using T = TVarType;
    // The order of the parameters is the order of args in Invoke: for Divide, args[2] is the
    // quotient and args[3] the remainder.
    i.Members = {
        {"Text", K::GetPut, idText, {}, T::BStr, "Value"},
        {"Item", K::GetPut, idItem, {In("Index", T::I4)}, T::R8, "Value"},
        {"Emin", K::GetPut, idEmin, {}, T::R8, "Value"},
        {"Add",
         K::Method,
         idAdd,
         {In("A", T::R8), {"B", T::R8, TParamDir::In, true, TVariant(1.0)}},
         T::R8,
         "Value"},
        {"Divide",
         K::Method,
         idDivide,
         {In("A", T::I4),
          In("B", T::I4),
          {"Quotient", T::I4, TParamDir::Out, false, {}},
          {"Remainder", T::I4, TParamDir::Out, false, {}}},
         T::Bool,
         "Res"},
        {"Twice",
         K::Method,
         idTwice,
         {{"Value", T::R8, TParamDir::InOut, false, {}}},
         T::Empty,
         ""},
        {"Echo", K::Method, idEcho, {In("Value", T::Variant)}, T::Variant, "Value"},
        {"Sum", K::Method, idSum, {In("Values", T::Variant)}, T::R8, "Value"},
        {"When", K::GetPut, idWhen, {}, T::Date, "Value"},
        {"Document", K::GetPut, idDocument, {}, T::Stream, "Value"},
        {"SaveMemory", K::Method, idSaveMemory, {}, T::BStr, "Value"},
        {"OpenMemory", K::Method, idOpenMemory, {In("Text", T::BStr)}, T::Bool, "Value"},
        {"Copy", K::Method, idCopy, {In("Other", T::Dispatch)}, T::Bool, "Value"},
        {"CopyTo", K::Method, idCopyTo, {In("Other", T::Dispatch)}, T::Bool, "Value"},
        {"Fail", K::Method, idFail, {In("Message", T::BStr)}, T::Empty, ""},
        {"Slow",
         K::Method,
         idSlow,
         {In("Milliseconds", T::I4), {"Defer", T::Bool, TParamDir::In, true, TVariant(false)}},
         T::Bool,
         "Value"},
        {"Busy", K::Get, idBusy, {}, T::I4, "Value"},
        {"Completed", K::Get, idCompleted, {}, T::I4, "Value"},
        {"Release", K::Get, idRelease, {}, T::Bool, "Value"},
        {"LiveObjects", K::Get, idLiveObjects, {}, T::I4, "Value"},
        {"Connections", K::Get, idConnections, {}, T::I4, "Value"},
        {"Listening", K::Get, idListening, {}, T::Bool, "Value"},
        {"ProcessId", K::Get, idProcessId, {}, T::I4, "Value"},
        {"AsInteger", K::Method, idAsInteger, {In("Value", T::I4)}, T::I4, "Value"},
        {"Version", K::Get, idVersion, {}, T::BStr, "Value"},
        {"TypeOf", K::Method, idTypeOf, {In("Value", T::Variant)}, T::BStr, "Value"},
        {"Exit", K::Method, idExit, {In("Code", T::I4)}, T::Empty, ""},
    };
    return i;
  }();
  return info;
}

// Walks nested arrays by calling itself for each element: an array of 1 and an inner array of 2
// and 3 gives 6. An empty array gives 0, and a value that is no array gives itself.
double SumOf(const TVariant& v) {
  if (v.Type() != TVarType::Array) return v.AsDouble();
  double s = 0;
  for (const auto& e : v.Array().Elements()) s += SumOf(e);
  return s;
}

// CopyTo hands out a shared reference to the object itself, so objects must be owned by a
// shared_ptr, as the class factory makes them.
class TTestObject : public TDispatchObject, public std::enable_shared_from_this<TTestObject> {
 public:
  explicit TTestObject(std::string progId) : FProgId(std::move(progId)) {}
  const TInterfaceInfo& Interface() const override { return ::Interface(); }

  // Gets, puts and method calls all arrive here. The value of a put follows the indexes, so it is
  // args[0] for Text but args[1] for Item.
  TVariant Invoke(const TMemberInfo& m, TInvokeKind kind, std::vector<TVariant>& args) override {
    const bool put = kind == TInvokeKind::Put;
    switch (m.DispId) {
      case idText:
        if (put) gState.Text = args[0].Text();
        return gState.Text;
      case idItem: {
        const int i = args[0].AsInteger();
        // Indexes run from 1 to 3, so Item(3) is Items[2]. Outside that range a put does nothing
        // and a get gives 0, without an error.
        const bool inRange = i >= 1 && i <= 3;
        if (put) {
          if (inRange) gState.Items[i - 1] = args[1].RealValue();
          return {};
        }
        return inRange ? gState.Items[i - 1] : 0.0;
      }
      case idEmin:
        if (put) gState.Emin = args[0].RealValue();
        return gState.Emin;
      case idAdd:
        // The default of B is applied here too, in case an omitted argument arrives empty: Add(2)
        // gives 3.
        return args[0].RealValue() + (args[1].IsEmpty() ? 1.0 : args[1].RealValue());
      case idDivide: {
        const auto a = args[0].AsInteger(), b = args[1].AsInteger();
        // Division by zero is answered with false and leaves both outputs untouched. Otherwise 7
        // and 2 give quotient 3 and remainder 1, while -7 and 2 give -3 and -1, as C++ rounds
        // towards zero.
        if (b == 0) return false;
        args[2] = a / b;
        args[3] = a % b;
        return true;
      }
      case idTwice:
        // The parameter is InOut and the method has no result, so the doubled value goes back
        // through the argument.
        args[0] = args[0].RealValue() * 2;
        return {};
      case idEcho:
        return args[0];
      case idSum:
        return SumOf(args[0]);
      case idWhen:
        if (put) gState.When = args[0].RealValue();
        // Wrapped so that the client receives a date and not the plain number in which it is kept.
        return TVariant::Date(gState.When);
      case idDocument:
        // Copied by iterators, so zero bytes within the stream are kept.
        if (put) gState.Text.assign(args[0].Bytes().begin(), args[0].Bytes().end());
        return TVariant::Stream({gState.Text.begin(), gState.Text.end()});
      case idSaveMemory:
        return gState.Text;
      case idOpenMemory:
        gState.Text = args[0].Text();
        return true;
      case idCopy: {
        // The other object's text, read through its own interface.
        TAutoObject other(args[0]);
        auto saved = other.Call("SaveMemory");
        // An error of the other object is passed on with its own code and text, as if this call
        // had failed with it.
        if (!saved) throw EOleError(saved.Error.Code, saved.Error.Description);
        gState.Text = saved.Value.AsString();
        return true;
      }
      case idCopyTo: {
        // The other object copies from this one while this call waits.
        TAutoObject other(args[0]);
        // The id and the key let the other side, which may be another process, address exactly
        // this object at this server's endpoint.
        const std::int64_t id = gServer->IdOfObject(this);
        auto self = std::make_shared<TLocalHandle>(shared_from_this(), gServer->Endpoint(), id,
                                                   FProgId, gServer->KeyOfObject(id));
        // The other object's Copy calls SaveMemory on this one before it answers, so Invoke is
        // entered again while this call is still waiting.
        auto r = other.Call("Copy", {TVariant(std::shared_ptr<TObjectHandle>(self))});
        if (!r) throw EOleError(r.Error.Code, r.Error.Description);
        return r.Value.AsBool();
      }
      case idFail:
        // Thrown as an ordinary C++ exception and not as EOleError, so it carries a text but no
        // error code.
        throw std::runtime_error(args[0].Text());
      case idSlow: {
        // Works for the given time while the server goes on serving, as a
        // calculation does; with Defer, puts and calls wait for its end. A
        // negative time works until a get of Release (at most 60 s), so a test
        // decides the end whatever the machine's load.
        ++gState.Busy;
        const bool defer = args[1].AsBool();
        if (defer) gServer->SetDeferCalls(true);
        const int ms = args[0].AsInteger();
        if (ms >= 0) {
          // A single run of the event loop for the whole time; other calls are served within it.
          gServer->ProcessEvents(ms);
        } else {
          // Cleared first, or a Release left from an earlier call would end this one at once.
          gState.Released = false;
          // The steady clock is not moved by changes of the system time. The 60 s stay below the
          // 90 s after which the process is ended.
          const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
          while (!gState.Released && std::chrono::steady_clock::now() < end)
            gServer->ProcessEvents(10);
        }
        // Deferring has to end before the return, or later puts and calls would go on waiting.
        if (defer) gServer->SetDeferCalls(false);
        --gState.Busy;
        ++gState.Completed;
        return true;
      }
      case idBusy:
        return gState.Busy;
      case idCompleted:
        return gState.Completed;
      case idRelease:
        // Declared as a get because Slow with Defer holds back puts and calls; as a method,
        // Release would wait for the very call it is meant to end.
        gState.Released = true;
        return true;
      case idLiveObjects:
        return static_cast<std::int32_t>(gServer->ObjectCount());
      case idConnections:
        return static_cast<std::int32_t>(gServer->ConnectionCount());
      case idListening:  // the listening socket is among the descriptors watched
        // Counts on one descriptor per connection: with two connections, three descriptors mean
        // that the server listens and two that it does not.
        return gServer->Descriptors().size() > gServer->ConnectionCount();
      case idProcessId:
        return static_cast<std::int32_t>(::getpid());
      case idAsInteger:
        // Returned unchanged, so any conversion to the declared I4 must have happened before
        // Invoke.
        return args[0];
      case idVersion:
        return "1.0";
      case idTypeOf: {
        const TVariant& v = args[0];
        // A single value gives just its type name. An array adds the bounds of each dimension,
        // counted from 1: three by four elements with lower bounds 0 and 1 end in " 0..2 1..4".
        if (v.Type() != TVarType::Array) return VarTypeName(v.Type());
        std::string s = std::string("array(") + VarTypeName(v.Array().ElementType()) + ")";
        for (int d = 1; d <= v.Array().Dimensions(); ++d)
          s += " " + std::to_string(v.Array().LowerBound(d)) + ".." +
               std::to_string(v.Array().UpperBound(d));
        return s;
      }
      // The process ends inside the call, without destructors and without an answer to the client.
      case idExit:
        ::_exit(args[0].AsInteger());
    }
    throw EOleError(kErrMemberNotFound, "Member not found.");
  }

 private:
  std::string FProgId;
};

// The factory keeps its own copy of the name and makes a new object per creation; the objects
// differ in nothing but that name, as their state is the process's.
TAutomationClass TestClass(const char* progId, const char* clsid, TInstancing instancing) {
  return {progId, clsid, instancing, &Interface(),
          [p = std::string(progId)] { return std::make_shared<TTestObject>(p); }};
}

// Gives 1 when either the creation or the call fails, so the exit code tells a test whether Slow
// was answered.
int SlowClient(int ms) {
  TAutomationError error;
  TAutoObject multi = CreateOleObject("ZorvikTest.Multi", error);
  if (!multi) {
    std::cerr << error.Description << "\n";
    return 1;
  }
  return multi.Call("Slow", {TVariant(ms)}) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  ::alarm(90);  // a bounded life, also when a test leaves it behind
  // Must come first: both ProgramArguments and the start mode below depend on it.
  SetProgramArguments(argc, argv);
  const std::vector<std::string>& args = ProgramArguments();
  // The client run ends here, before a server exists. It needs exactly one value after the option;
  // with any other count the program goes on as a server.
  if (args.size() == 3 && args[1] == "--client-slow") return SlowClient(std::atoi(args[2].c_str()));

  TAutomationServer server("ZorvikTest");
  gServer = &server;
  server.AddClass(TestClass("ZorvikTest.Single", "{0C7E2F18-93A4-4B5D-8E61-2F9A0B4C7D13}",
                            TInstancing::SingleUse));
  server.AddClass(TestClass("ZorvikTest.Other", "{9B1D4E27-6C38-4F0A-A2E5-7D3B8C1F6A40}",
                            TInstancing::SingleUse));
  server.AddClass(TestClass("ZorvikTest.Multi", "{E4A83B61-0D2F-4C97-B5E8-1A6F9C2D3B57}",
                            TInstancing::MultiUse));

  // The classes are added before this point because a registration run works on them too; it
  // returns without listening.
  const TStartMode mode = StartModeFromCommandLine();
  if (mode != TStartMode::Automation && mode != TStartMode::Normal) {
    std::string message;
    const int code = server.RunRegistration(mode, message);
    if (code != 0) std::cerr << message << "\n";
    return code;
  }
  if (mode != TStartMode::Automation) {
    std::cerr << "usage: zorvik-test-automation -Automation | -RegServer | -UnRegServer | "
                 "-RegServerPerUser | -UnRegServerPerUser\n";
    return 2;
  }
  server.SetAutomationMode(true);
  // Stops one short of the end so that args[i + 1] exists; an option standing last without a value
  // is ignored.
  for (std::size_t i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == "--start-timeout-ms") server.SetStartTimeoutMs(std::atoi(args[i + 1].c_str()));
    if (args[i] == "--max-files") {
      // Sets the soft and the hard limit alike, before Listen, so the listening socket already
      // counts towards it. Exit code 3 tells this failure from 1 for Listen and 2 for wrong usage.
      const rlimit limit{static_cast<rlim_t>(std::atoi(args[i + 1].c_str())),
                         static_cast<rlim_t>(std::atoi(args[i + 1].c_str()))};
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 3;
    }
  }
  std::string error;
  if (!server.Listen(error)) {
    std::cerr << error << "\n";
    return 1;
  }
  return server.Run();
}
