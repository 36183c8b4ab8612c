// Automation between processes: class objects and their processes, round
// trips of values, members and their errors, the private folder and the peer
// check, the wire's bad lines, lifetime, calls across servers, time-outs,
// deferred calls and registration.
#include "platform/automation/Server.h"

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "platform/ProgramIdentity.h"
#include "platform/SettingsStore.h"
#include "tests/automation/AutomationFixture.h"

namespace zorvik::test {
namespace {

using namespace platform::automation;
using platform::TSettings;
using platform::TSettingsScope;
using Clock = std::chrono::steady_clock;

using AutomationProcess = TAutomationProcessTest;

// Creates objects one after another and compares the process ids they report. What each process
// still offers depends on the earlier creations, so the order of the creations matters.
TEST_F(AutomationProcess, ClassObjectsDecideWhichProcessServes) {
  TAutoObject a = Create("ZorvikTest.Single");
  TAutoObject b = Create("ZorvikTest.Single");
  ASSERT_FALSE(a.Empty());
  ASSERT_FALSE(b.Empty());
  EXPECT_NE(Pid(a), Pid(b)) << "a single-use class object serves one creation";
  TAutoObject other = Create("ZorvikTest.Other");
  EXPECT_EQ(Pid(other), Pid(b)) << "another class comes from the client's previous process";
  TAutoObject third = Create("ZorvikTest.Single");
  EXPECT_NE(Pid(third), Pid(a)) << "a taken Single is skipped";
  EXPECT_NE(Pid(third), Pid(b));
  TAutoObject m1 = Create("ZorvikTest.Multi");
  TAutoObject m2 = Create("ZorvikTest.Multi");
  EXPECT_EQ(Pid(m1), Pid(m2)) << "one process serves every creation of a multi-use class";
  // The count is per process. Three means m1, m2 and one Single object, so Multi is not served by
  // the process of b, which would count four with b and other.
  EXPECT_EQ(m1.Get("LiveObjects").Value.AsInteger(), 3);
  // Object 0: the classes a process still offers.
  TRawConnection raw(Endpoint(a));
  // Object 0 is the server itself and is asked without a key. Single is gone from the list of a's
  // process because a took it, while Multi stays in it however often it is created.
  raw.Send(R"({"id":1,"object":0,"member":"Classes","kind":"get","args":[]})"
           "\n");
  EXPECT_EQ(raw.Receive()["result"]["data"],
            nlohmann::json({"ZorvikTest.Other", "ZorvikTest.Multi"}));
}

TEST_F(AutomationProcess, StaleSocketsAreRemoved) {
  // The folder has to exist before the socket can be bound in it, and only with mode 0700 does a
  // later creation accept it.
  ASSERT_EQ(::mkdir(FRuntime.Folder().c_str(), 0700), 0);
  // The number in the name stands where a server puts its process id. It lies above the highest id
  // Linux hands out, so no running process can own this socket.
  const std::string stale = FRuntime.Folder() + "/ZorvikTest-999999999.sock";
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, stale.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);  // bound, never listening: what a crashed server leaves
  // The removal is a side effect of an ordinary creation: the dead socket must neither be taken
  // for a server nor make the creation fail.
  TAutoObject o = Create("ZorvikTest.Single");
  EXPECT_FALSE(o.Empty());
  EXPECT_FALSE(std::filesystem::exists(stale));
}

// Values sent to Echo come back with type and value; TypeOf shows what the
// server received.
TEST_F(AutomationProcess, ValuesMakeTheRoundTrip) {
  TAutoObject m = Create("ZorvikTest.Multi");
  const double inf = std::numeric_limits<double>::infinity();
  // Each pair is a lower bound and a count, not a lower and an upper bound: {1, 2} gives 1..2 and
  // {1, 3} gives 1..3, six elements in all. In the same way {1, 0} below reads as 1..0 and {0, 0}
  // as 0..-1, both empty.
  TSafeArray grid(TVarType::R8, {{1, 2}, {1, 3}});
  for (int k = 0; k < 6; ++k) grid.Elements()[k] = TVariant(10.0 * (k + 1));
  // The Sum checks after the loop pick rows 2 and 3 by position, so a new row belongs at the end.
  const struct {
    const char* Label;
    TVariant Value;
    const char* Type;
  } cases[] = {
      {"bounds 1..0", TVariant(TSafeArray(TVarType::R8, {{1, 0}})), "array(r8) 1..0"},
      {"bounds 0..-1", TVariant(TSafeArray(TVarType::Variant, {{0, 0}})), "array(variant) 0..-1"},
      {"1..3",
       TVariant(TSafeArray::Vector(TVarType::I4, 1, {TVariant(10), TVariant(20), TVariant(30)})),
       "array(i4) 1..3"},
      {"2-D", TVariant(grid), "array(r8) 1..2 1..3"},
      {"NaN", TVariant(std::numeric_limits<double>::quiet_NaN()), "r8"},
      {"+Infinity", TVariant(inf), "r8"},
      {"-Infinity", TVariant(-inf), "r8"},
      {"Empty", TVariant(), "empty"},
      {"Null", TVariant::Null(), "null"},
      {"text", TVariant("×10¹⁵ ° µ"), "bstr"},
      {"date 0", TVariant::Date(0), "date"},
      {"I2", TVariant::I2(-12), "i2"},
      {"UI4", TVariant::UI4(4000000000u), "ui4"},
      {"R4", TVariant::R4(0.1f), "r4"},
      {"Bool", TVariant(true), "bool"},
      {"stream", TVariant::Stream({0, 1, 255}), "stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    auto echo = m.Call("Echo", {c.Value});
    ASSERT_TRUE(echo) << echo.Error.Description;
    // The NaN row passes only because the comparison of variants takes two NaN values as equal; a
    // plain comparison of doubles would be false here.
    EXPECT_TRUE(echo.Value == c.Value) << VarTypeName(echo.Value.Type());
    // Echo alone would miss a mistake that the way back undoes. TypeOf reports the type as it
    // arrived, after one direction only.
    EXPECT_EQ(m.Call("TypeOf", {c.Value}).Value.AsString(), c.Type);
  }
  // Row 2 holds 10 + 20 + 30 = 60, and row 3 the grid's 10 + 20 + 30 + 40 + 50 + 60 = 210.
  EXPECT_EQ(m.Call("Sum", {cases[2].Value}).Value.AsDouble(), 60.0);
  EXPECT_EQ(m.Call("Sum", {cases[3].Value}).Value.AsDouble(), 210.0);
  // Date 0 is the day before 1899-12-31; a Boolean reads as the integer -1.
  m.Put("When", {TVariant::Date(0)});
  EXPECT_EQ(DateToIso(m.Get("When").Value.RealValue()), "1899-12-30T00:00:00");
  // The first check converts on the client, from the Boolean that came back. The next one converts
  // on the server, whose member takes an i4.
  EXPECT_EQ(m.Call("Echo", {TVariant(true)}).Value.AsInteger(), -1);
  EXPECT_TRUE(m.Call("AsInteger", {TVariant(true)}).Value == TVariant(-1));
}

// One object is used for all steps, and names are written in differing case because members are
// found without regard to it.
TEST_F(AutomationProcess, MembersTakeIndicesOptionalsAndOutParameters) {
  TAutoObject s = Create("ZorvikTest.Single");
  ASSERT_TRUE(s.Put("emin", {TVariant(250.0)}));
  EXPECT_EQ(s.Get("EMIN").Value.AsDouble(), 250.0);
  EXPECT_EQ(s.Invoke(210, TInvokeKind::Get, {}).Value.AsDouble(), 250.0) << "DISPID 210 is Emin";
  ASSERT_TRUE(s.Invoke(210, TInvokeKind::Put, {TVariant(300)}));
  EXPECT_TRUE(s.Get("Emin").Value == TVariant(300.0)) << "the put converts to the declared type";

  // An indexed put passes the indices first and the value last. Index 4 below is outside the
  // range: the put still reports success, and the get gives 0 instead of an error.
  ASSERT_TRUE(s.Put("Item", {TVariant(2), TVariant(7.5)}));
  EXPECT_EQ(s.Get("Item", {TVariant(2)}).Value.AsDouble(), 7.5);
  EXPECT_TRUE(s.Put("Item", {TVariant(4), TVariant(1.0)})) << "out of range: ignored";
  EXPECT_EQ(s.Get("Item", {TVariant(4)}).Value.AsDouble(), 0.0);

  EXPECT_EQ(s.Call("Add", {TVariant(2.0)}).Value.AsDouble(), 3.0) << "optional B defaults to 1";
  EXPECT_EQ(s.Call("Add", {TVariant(2.0), TVariant(5)}).Value.AsDouble(), 7.0);

  // Out parameters need a place in the argument list, so two empty variants are passed; leaving
  // them out is a wrong parameter count. They come back filled in Args: 17 / 5 gives the quotient
  // 3 in Args[2] and the remainder 2 in Args[3].
  auto div = s.Call("Divide", {TVariant(17), TVariant(5), TVariant(), TVariant()});
  ASSERT_TRUE(div) << div.Error.Description;
  EXPECT_EQ(div.Value.AsInteger(), -1) << "true";
  EXPECT_TRUE(div.Args[2] == TVariant(3));
  EXPECT_TRUE(div.Args[3] == TVariant(2));
  auto twice = s.Call("Twice", {TVariant(2.25)});
  ASSERT_TRUE(twice);
  EXPECT_TRUE(twice.Args[0] == TVariant(4.5)) << "in/out parameter";

  // Document and Text are two views of the same content: the bytes put as a stream read back as
  // text through the other member.
  ASSERT_TRUE(s.Put("Document", {TVariant::Stream({'a', 'b'})}));
  EXPECT_EQ(s.Get("Text").Value.AsString(), "ab");
  EXPECT_TRUE(s.Get("Document").Value == TVariant::Stream({'a', 'b'}));
}

// The documented code and text come first, then what went wrong; member,
// argument (1-based, a put's value last) and the type expected are fields.
TEST_F(AutomationProcess, FailedCallsCarryTheirErrors) {
  TAutoObject s = Create("ZorvikTest.Single");
  // The calls run while the table is being built, row by row on the one object, and the loop
  // afterwards only compares. Argument 0 means that no single argument is at fault. The texts name
  // the parameters and the accepted counts, so a change to a member's signature in the test server
  // changes them too.
  const struct {
    const char* Label;
    TCallResult Result;
    std::int32_t Code;
    const char* Description;
    const char* Member;
    int Argument;
    const char* Expected;
  } cases[] = {
      {"unknown name", s.Call("Nothing"), kErrUnknownName,
       "Unknown name. 'Nothing' is no member of ZorvikTest.Single.", "Nothing", 0, ""},
      {"too many arguments", s.Call("Add", {TVariant(1), TVariant(2), TVariant(3)}),
       kErrBadParamCount, "Invalid number of parameters. 'Add' takes 1 to 2 (A, B), 3 given.",
       "Add", 0, ""},
      {"too few arguments", s.Call("Divide", {TVariant(1)}), kErrBadParamCount,
       "Invalid number of parameters. 'Divide' takes 4 (A, B, Quotient, Remainder), 1 given.",
       "Divide", 0, ""},
      {"indexed put without value", s.Put("Item", {TVariant(1)}), kErrBadParamCount,
       "Invalid number of parameters. 'Item' (put) takes 2 (Index, the value), 1 given.", "Item",
       0, ""},
      {"put on get-only", s.Put("Version", {TVariant("2")}), kErrMemberNotFound,
       "Member not found. 'Version' is read only.", "Version", 0, ""},
      {"unknown DISPID", s.Invoke(4711, TInvokeKind::Call, {}), kErrMemberNotFound,
       "Member not found. No member has the DISPID 4711.", "4711", 0, ""},
      {"text for a number", s.Call("Add", {TVariant("many")}), kErrTypeMismatch,
       "Type mismatch. Argument 1 of 'Add' takes r8, not the text \"many\".", "Add", 1, "r8"},
      {"text put for a number", s.Put("Emin", {TVariant("abc")}), kErrTypeMismatch,
       "Type mismatch. Argument 1 of 'Emin' (put) takes r8, not the text \"abc\".", "Emin", 1,
       "r8"},
      {"the put value last", s.Put("Item", {TVariant(2), TVariant("x")}), kErrTypeMismatch,
       "Type mismatch. Argument 2 of 'Item' (put) takes r8, not the text \"x\".", "Item", 2, "r8"},
      {"beyond I4", s.Call("AsInteger", {TVariant(3e9)}), kErrOverflow,
       "Overflow. Argument 1 of 'AsInteger' takes i4, not the number 3000000000.", "AsInteger", 1,
       "i4"},
      {"escaping exception", s.Call("Fail", {TVariant("Layer 3 has no elements")}), kErrUnexpected,
       "Layer 3 has no elements", "Fail", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_FALSE(c.Result.Ok);
    EXPECT_EQ(c.Result.Error.Code, c.Code);
    EXPECT_EQ(c.Result.Error.Description, c.Description);
    EXPECT_EQ(c.Result.Error.Source, "ZorvikTest.Single");
    EXPECT_EQ(c.Result.Error.Member, c.Member);
    EXPECT_EQ(c.Result.Error.Argument, c.Argument);
    EXPECT_EQ(c.Result.Error.Expected, c.Expected);
  }
  // None of the failures, not even the exception that escaped from Fail, may end the server or
  // spoil the object.
  EXPECT_TRUE(s.Call("Add", {TVariant(1.0)})) << "the object still serves";
}

// Goes through the ways a server can be missing: no registration, a program that ends at once, one
// that runs but never offers the class, and one that ends in the middle of a call.
TEST_F(AutomationProcess, CreationFailuresHaveTheirMessages) {
  TAutomationError e;
  EXPECT_TRUE(CreateOleObject("ZorvikTest.Nothing", e).Empty());
  EXPECT_EQ(e.Description, "The class 'ZorvikTest.Nothing' is not registered.");

  TSettings user(TSettingsScope::CurrentUser);
  // The two classes are registered by hand with nothing but a Server value, which is enough for a
  // creation to start the program named there.
  ASSERT_TRUE(user.OpenKey(ClassKey("Quitter.Thing"), true));
  ASSERT_TRUE(user.WriteString("Server", "/bin/false"));
  ASSERT_TRUE(user.OpenKey(ClassKey("Elsewhere.Thing"), true));
  ASSERT_TRUE(user.WriteString("Server", ZORVIK_TEST_AUTOMATION));  // listens as another library
  user.CloseKey();
  EXPECT_TRUE(CreateOleObject("Quitter.Thing", e).Empty());
  EXPECT_EQ(e.Description,
            "The automation server of 'Quitter.Thing' ended before it was ready (exit code 1).");
  // The program started for Elsewhere.Thing runs on without ever offering that class, so the wait
  // lasts for the whole time-out. It is kept short here, and 300 ms appears in the message as 0.3
  // s.
  SetServerStartTimeoutMs(300);
  EXPECT_TRUE(CreateOleObject("Elsewhere.Thing", e).Empty());
  EXPECT_EQ(e.Description,
            "The automation server of 'Elsewhere.Thing' did not start within 0.3 s.");
  // The time-out holds for the whole process. It is raised again because the creation below has to
  // start a real server, which may need longer than 300 ms.
  SetServerStartTimeoutMs(20000);

  TAutoObject s = Create("ZorvikTest.Single");
  // The id is read now because the object cannot be asked for it once its process has ended.
  const int pid = Pid(s);
  // Exit ends the server inside the call, so no reply ever comes. The client has to notice the
  // lost connection and name the class and the member.
  auto r = s.Call("Exit", {TVariant(3)});
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Error.Description,
            "The automation server of 'ZorvikTest.Single' ended during the call of 'Exit'.");
  EXPECT_TRUE(WaitForProcessEnd(pid, 10000));
}

TEST_F(AutomationProcess, OnlyAPrivateFolderIsUsed) {
  ASSERT_EQ(::mkdir(FRuntime.Folder().c_str(), 0700), 0);
  // The mode is set by chmod because mkdir masks its mode with the umask: under a umask of 077 a
  // request for 0755 would leave 0700, and the test would check nothing.
  ASSERT_EQ(::chmod(FRuntime.Folder().c_str(), 0755), 0);
  TAutomationError e;
  EXPECT_TRUE(CreateOleObject("ZorvikTest.Single", e).Empty());
  EXPECT_NE(e.Description.find("mode 0700"), std::string::npos) << e.Description;
  // Client and server check the folder separately, so the server is also run on its own, where the
  // refusal shows as exit code 1.
  EXPECT_EQ(RunTestServer({"-Automation"}), 1) << "the server refuses the folder too";
  // Only the mode changes between the refused and the accepted creation, which shows that the mode
  // was the reason.
  ASSERT_EQ(::chmod(FRuntime.Folder().c_str(), 0700), 0);
  EXPECT_FALSE(Create("ZorvikTest.Single").Empty());
}

// A peer of another user is closed without an answer. The test takes the
// other user's identity for the connection only (effective uid "nobody",
// file-system uid kept, so that the private folder can be passed).
TEST_F(AutomationProcess, PeersOfAnotherUserAreNotAnswered) {
  if (::geteuid() != 0) GTEST_SKIP() << "connecting as another user needs root to switch the uid";
  TAutoObject m = Create("ZorvikTest.Multi");
  const std::string endpoint = Endpoint(m);
  // The identity is switched in a child so that the test process keeps its own. The child leaves
  // by _exit alone, which keeps it from running the parent's remaining tests and exit handlers,
  // and its exit code carries the outcome.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, since the process may no longer change it after giving up the
    // effective uid of root. Both calls move the file-system ids along, so these are set back to 0
    // afterwards; otherwise the connection would fail at the folder and never reach the peer
    // check.
    if (::setegid(65534) != 0 || ::seteuid(65534) != 0) ::_exit(77);
    ::setfsuid(0);
    ::setfsgid(0);
    int err = 0;
    const int fd = ConnectSocket(endpoint, err);
    if (fd < 0) ::_exit(78);
    const std::string request = R"({"id":1,"object":0,"member":"Classes","kind":"get"})"
                                "\n";
    // The server may close the connection before the request is sent. MSG_NOSIGNAL turns that into
    // an error return instead of a SIGPIPE that would kill the child, and it counts as the
    // expected outcome.
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) ::_exit(0);  // closed already
    pollfd p{fd, POLLIN, 0};
    // A closed connection wakes poll just as data does. The recv after it tells them apart: 0 or
    // an error means closed and exits with 0, a byte means an answer and exits with 1.
    if (::poll(&p, 1, 10000) != 1) ::_exit(2);  // neither answered nor closed
    char c;
    ::_exit(::recv(fd, &c, 1, 0) <= 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // These two codes say that the child never got as far as a connection, so nothing can be
  // concluded about the peer check.
  if (WEXITSTATUS(status) == 77 || WEXITSTATUS(status) == 78)
    GTEST_SKIP() << "the uid could not be switched for the connection here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 2: left open";
  EXPECT_TRUE(m.Call("Add", {TVariant(1.0)})) << "the server goes on serving its own user";
}

// The other way round: a socket of the library whose listener is another
// user is not used, though it would answer every request.
TEST_F(AutomationProcess, ServersOfAnotherUserAreNotUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "listening as another user needs root to switch the uid";
  // The folder is made by the test's own user before the fork, so it passes the folder check and
  // only the listener's user is left to object to.
  ASSERT_EQ(::mkdir(FRuntime.Folder().c_str(), 0700), 0);
  // The child reports through this pipe that it is listening. Without it the creation could run
  // before the socket exists, and the test would pass without meeting the foreign listener.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    // Same switch as in the test before: group, then user, then the file-system ids back to 0,
    // here so that the socket can be created in the private folder.
    if (::setegid(65534) != 0 || ::seteuid(65534) != 0) ::_exit(77);
    ::setfsuid(0);
    ::setfsgid(0);
    // The name follows the pattern of the real servers, library and process id, so that the client
    // considers it. The parent builds the same path from the child's id.
    const std::string path =
        FRuntime.Folder() + "/ZorvikTest-" + std::to_string(::getpid()) + ".sock";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0)
      ::_exit(78);
    // Written only after listen succeeded, so the byte means that a connection will be accepted.
    if (::write(ready[1], "r", 1) != 1) ::_exit(79);
    // Answers every Create with an object of its own, for at most 20 s.
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      // The bound ends the child by itself when a failed assertion in the parent returns before
      // the kill.
      if (::poll(&p, 1, 20000) != 1) ::_exit(0);
      const int c = ::accept(fd, nullptr, nullptr);
      char buf[4096];
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      // With exceptions turned off, an empty or broken line gives a discarded value that is no
      // object, and the connection is closed without a reply.
      const auto request = nlohmann::json::parse(
          std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0), nullptr, false);
      if (request.is_object()) {
        // The reply repeats the request's id and refers to an object at this very socket, in the
        // form of a real creation. A client that left out the peer check would accept it, and the
        // checks below would fail.
        nlohmann::json reply = {{"id", request["id"]},
                                {"result",
                                 {{"vt", "dispatch"},
                                  {"endpoint", path},
                                  {"object", 1},
                                  {"class", "ZorvikTest.Single"}}}};
        const std::string text = reply.dump() + "\n";
        ::send(c, text.data(), text.size(), MSG_NOSIGNAL);
      }
      ::close(c);
    }
  }
  ::close(ready[1]);
  char r = 0;
  pollfd p{ready[0], POLLIN, 0};
  // The parent has closed its own writing end, so a child that exits early ends the pipe: poll
  // returns at once, read gives 0 bytes, and the full 10 s are not waited out.
  const bool listening = ::poll(&p, 1, 10000) == 1 && ::read(ready[0], &r, 1) == 1;
  ::close(ready[0]);
  if (!listening) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    GTEST_SKIP() << "the uid could not be switched for the listener here";
  }
  TAutoObject s = Create("ZorvikTest.Single");
  ASSERT_FALSE(s.Empty());
  EXPECT_NE(Endpoint(s), FRuntime.Folder() + "/ZorvikTest-" + std::to_string(child) + ".sock");
  auto pid = s.Get("ProcessId");
  // The endpoint alone does not show that the object works, so a call has to be answered as well,
  // and by another process than the child.
  ASSERT_TRUE(pid) << pid.Error.Description;
  EXPECT_NE(pid.Value.AsInteger(), child) << "a real server of this user was started";
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

TEST_F(AutomationProcess, BadLinesGetAnErrorAndTheConnectionGoesOn) {
  TAutoObject keep = Create("ZorvikTest.Multi");
  TRawConnection raw(Endpoint(keep));
  const std::int64_t object = raw.CreateObject("ZorvikTest.Multi");
  ASSERT_GT(object, 0);
  // This request follows each bad line on the same connection. Its text id sets its reply apart
  // from the numeric ids in the bad lines.
  const std::string good = raw.Request(object, "call", "Add", "[41]", "\"next\"");
  const struct {
    const char* Label;
    std::string Line;
  } cases[] = {
      {"no JSON", "this is no request\n"},
      {"no member", R"({"id":7,"object":)" + std::to_string(object) +
                        R"(,"kind":"get"})"
                        "\n"},
      {"bad kind", R"({"id":8,"object":0,"member":"Classes","kind":"fetch"})"
                   "\n"},
      {"object no number", R"({"id":9,"object":"seven","member":"Add","args":[1]})"
                           "\n"},
      {"member no text", R"({"id":10,"object":0,"member":[1]})"
                         "\n"},
      {"args no list", R"({"id":11,"object":0,"member":"Classes","args":{}})"
                       "\n"},
      {"create without name", R"({"id":12,"object":0,"member":"Create","args":[5]})"
                              "\n"},
      {"over 64 MiB", std::string(kMaxLineBytes + 10, 'x') + "\n"},
  };
  // Replies are read strictly in turn, one error and then one result. A bad line answered twice or
  // not at all would show up as a wrong reply to the good request. The 42 is 41 plus the default 1
  // of the optional argument.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    ASSERT_TRUE(raw.Send(c.Line));
    const auto error = raw.Receive();
    ASSERT_TRUE(error.is_object());
    EXPECT_TRUE(error.contains("error"));
    EXPECT_FALSE(error["error"].value("description", "").empty());
    ASSERT_TRUE(raw.Send(good));
    const auto reply = raw.Receive();
    EXPECT_EQ(reply["id"], "next");
    EXPECT_EQ(reply["result"], 42.0);
  }
}

TEST_F(AutomationProcess, AClientKilledInASlowCallLeavesTheServerServing) {
  TAutoObject m = Create("ZorvikTest.Multi");
  platform::TProcess client;
  ASSERT_TRUE(
      client.Start(ZORVIK_TEST_AUTOMATION, {ZORVIK_TEST_AUTOMATION, "--client-slow", "2500"}));
  const auto end = Clock::now() + std::chrono::seconds(20);
  // Each pass is a full round trip to the server, which answers gets while the slow call runs. The
  // deadline is shared with the second wait below.
  while (m.Get("Busy").Value.AsInteger() == 0 && Clock::now() < end) {
  }
  ASSERT_EQ(m.Get("Busy").Value.AsInteger(), 1) << "the other client's call is under way";
  // One object is m, the other belongs to the client that is about to be killed.
  EXPECT_EQ(m.Get("LiveObjects").Value.AsInteger(), 2);
  // The killed client cannot release anything, so the server has to free its object on the loss of
  // the connection alone.
  client.Kill();
  EXPECT_EQ(m.Get("LiveObjects").Value.AsInteger(), 1)
      << "the objects of the client that left are freed";
  while (m.Get("Completed").Value.AsInteger() == 0 && Clock::now() < end) {
  }
  EXPECT_EQ(m.Get("Completed").Value.AsInteger(), 1) << "its call still ran to its end";
  EXPECT_EQ(m.Call("Add", {TVariant(1.0)}).Value.AsDouble(), 2.0);
}

TEST_F(AutomationProcess, AnAutomationServerEndsAtTheLastReleaseOrWithoutCreation) {
  TAutoObject a = Create("ZorvikTest.Single");
  // The copy refers to the same server object, so clearing one of the two is not yet the last
  // release.
  TAutoObject copy = a;
  const int pid = Pid(a);
  a.Clear();
  EXPECT_TRUE(copy.Call("Add", {TVariant(1.0)})) << "a copy keeps the object";
  // A wait of 0 ms only looks whether the process has ended. The call before it has already shown
  // that the server answers.
  EXPECT_FALSE(WaitForProcessEnd(pid, 0));
  copy.Clear();
  EXPECT_TRUE(WaitForProcessEnd(pid, 10000)) << "the last release ends the server";

  platform::TProcess idle;
  // Started directly and not by a creation, so no client ever asks it for an object, and it gives
  // up after 200 ms with exit code 0.
  ASSERT_TRUE(idle.Start(ZORVIK_TEST_AUTOMATION,
                         {ZORVIK_TEST_AUTOMATION, "-Automation", "--start-timeout-ms", "200"}));
  ASSERT_EQ(idle.Wait(10000), platform::TProcessWaitResult::Exited) << "no creation: it ends";
  EXPECT_EQ(idle.ExitCode(), 0);
}

TEST_F(AutomationProcess, ObjectsAreCopiedBetweenServersWithoutDeadlock) {
  TAutoObject a = Create("ZorvikTest.Single");
  TAutoObject b = Create("ZorvikTest.Single");
  ASSERT_NE(Pid(a), Pid(b));
  a.Put("Text", {TVariant("from a")});
  b.Put("Text", {TVariant("from b")});
  // The server of a receives a reference to an object in another process and reads the text from
  // there, acting as a client itself.
  ASSERT_TRUE(a.Call("Copy", {b.AsVariant()}));
  EXPECT_EQ(a.Get("Text").Value.AsString(), "from b");
  a.Put("Text", {TVariant("a again")});
  ASSERT_TRUE(b.Call("Copy", {a.AsVariant()}));
  EXPECT_EQ(b.Get("Text").Value.AsString(), "a again");
  // b copies from a while a waits for b: a keeps serving meanwhile.
  a.Put("Text", {TVariant("nested")});
  // The calls nest: the test waits for a, a waits for b, and b asks a for its text. If a did not
  // serve requests during its own wait, none of the three would go on. The reverse direction
  // follows below.
  auto nested = a.Call("CopyTo", {b.AsVariant()});
  ASSERT_TRUE(nested) << nested.Error.Description;
  EXPECT_EQ(b.Get("Text").Value.AsString(), "nested");
  b.Put("Text", {TVariant("back")});
  ASSERT_TRUE(b.Call("CopyTo", {a.AsVariant()}));
  EXPECT_EQ(a.Get("Text").Value.AsString(), "back");

  // A reference into the server's own process is called directly.
  TAutoObject m1 = Create("ZorvikTest.Multi");
  TAutoObject m2 = Create("ZorvikTest.Multi");
  // Counted once both objects exist, so that an additional connection from the server to itself
  // would raise the number after CopyTo.
  const int connections = m1.Get("Connections").Value.AsInteger();
  ASSERT_TRUE(m1.Call("CopyTo", {m2.AsVariant()}));
  EXPECT_EQ(m1.Get("Connections").Value.AsInteger(), connections);
}

// No call time-out unless one is set: a call that outlasts a set time-out
// fails with its message, the same kind of call without time-out succeeds.
TEST_F(AutomationProcess, CallsWaitWithoutLimitUnlessATimeOutIsSet) {
  TAutoObject m = Create("ZorvikTest.Multi");
  // The call takes 1500 ms against a time-out of 1000 ms, so it is given up while the server is
  // still working on it.
  m.SetCallTimeout(1000);
  const auto start = Clock::now();
  auto timed = m.Call("Slow", {TVariant(1500)});
  const auto waited = Clock::now() - start;
  EXPECT_FALSE(timed.Ok);
  EXPECT_EQ(
      timed.Error.Description,
      "The automation server of 'ZorvikTest.Multi' did not answer the call of 'Slow' within 1 s.");
  EXPECT_GE(waited, std::chrono::milliseconds(1000));
  // A negative value takes the time-out away again.
  m.SetCallTimeout(-1);
  // The late reply to the first call can arrive while this one is waiting and must not be taken
  // for its answer. The server ran both calls to their end, hence the count of 2.
  auto untimed = m.Call("Slow", {TVariant(1500)});
  EXPECT_TRUE(untimed.Ok) << untimed.Error.Description;
  EXPECT_EQ(m.Get("Completed").Value.AsInteger(), 2)
      << "the late reply of the first call was dropped";
}

TEST_F(AutomationProcess, DeferredCallsWaitInOrderWhileGetsAreServed) {
  TAutoObject keep = Create("ZorvikTest.Multi");
  // The text is shared by the Multi objects of the process: it is put through keep here, then read
  // and changed through another object below, and read through keep again at the end.
  keep.Put("Text", {TVariant("before")});
  const std::string endpoint = Endpoint(keep);
  // Each request that may have to wait has a connection of its own, so that a missing reply on one
  // does not hide the replies on the others.
  TRawConnection slow(endpoint), first(endpoint), second(endpoint), reader(endpoint);
  const auto object = std::to_string(slow.CreateObject("ZorvikTest.Multi"));
  const std::string key = slow.Key();
  // All connections address the one object that slow created, so each line carries the key slow
  // received for it. The id can be 1 throughout because a connection has just one request open at
  // a time.
  auto request = [&](const char* kind, const char* member, const std::string& args) {
    return R"({"id":1,"object":)" + object + R"(,"key":")" + key + R"(","kind":")" + kind +
           R"(","member":")" + member + R"(","args":)" + args + "}\n";
  };
  // This call does not end by itself within the test: it lasts until Release is read below.
  ASSERT_TRUE(slow.Send(request("call", "Slow", "[-1,true]")));
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < end) {
    // The puts may go out only once the slow call is running; sent earlier, they could be carried
    // out at once instead of being held.
    reader.Send(request("get", "Busy", "[]"));
    if (reader.Receive()["result"] == 1) break;
  }
  ASSERT_TRUE(first.Send(request("put", "Text", "[\"first\"]")));
  ASSERT_TRUE(second.Send(request("put", "Text", "[\"second\"]")));
  EXPECT_TRUE(first.Receive(50).is_null()) << "the put is held";
  reader.Send(request("get", "Text", "[]"));
  EXPECT_EQ(reader.Receive()["result"], "before") << "gets are served meanwhile";
  // Release is asked for as a get because gets are served during the slow call. As a held request
  // it would wait for the very call it is meant to end.
  reader.Send(request("get", "Release", "[]"));
  EXPECT_EQ(reader.Receive()["result"], true);
  EXPECT_EQ(slow.Receive()["result"], true);
  EXPECT_TRUE(first.Receive().contains("result"));
  EXPECT_TRUE(second.Receive().contains("result"));
  EXPECT_EQ(keep.Get("Text").Value.AsString(), "second") << "held requests ran in order";
}

TEST(AutomationRegistration, EachSwitchWritesOrDeletesTheClasses) {
  TIsolatedSettings settings;
  // The server registers its path with links resolved, so the expected path is resolved the same
  // way before the comparison.
  const std::string exe = std::filesystem::canonical(ZORVIK_TEST_AUTOMATION).string();
  // The rows mix both prefixes and several spellings, and they cover the two scopes, all users and
  // the current user.
  const struct {
    const char* Add;
    const char* Remove;
    TSettingsScope Scope;
  } cases[] = {
      {"-RegServer", "-UnRegServer", TSettingsScope::AllUsers},
      {"/REGSERVER", "/unregserver", TSettingsScope::AllUsers},
      {"-regserverperuser", "/UNREGSERVERPERUSER", TSettingsScope::CurrentUser},
      {"/RegServerPerUser", "-UnregServerPerUser", TSettingsScope::CurrentUser},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Add);
    ASSERT_EQ(RunTestServer({c.Add}), 0);
    for (const char* progId : {"ZorvikTest.Single", "ZorvikTest.Other", "ZorvikTest.Multi"}) {
      std::string server;
      TAutomationError e;
      EXPECT_TRUE(LookupClass(progId, server, e)) << e.Description;
      EXPECT_EQ(server, exe);
      // The lookup above does not tell where it found the class. Opening the scope directly shows
      // that the switch wrote to the right one.
      TSettings scope(c.Scope);
      ASSERT_TRUE(scope.OpenKeyReadOnly(ClassKey(progId)));
      std::string value;
      // A class id in braces is 38 characters long: 32 hexadecimal digits, 4 hyphens and 2 braces.
      EXPECT_TRUE(scope.ReadString("CLSID", value) && value.size() == 38) << value;
      EXPECT_TRUE(scope.ReadString("Instancing", value));
      EXPECT_EQ(value, std::string(progId) == "ZorvikTest.Multi" ? "MultiUse" : "SingleUse");
    }
    // Removing the classes before the next row keeps its lookup from finding what this row wrote.
    ASSERT_EQ(RunTestServer({c.Remove}), 0);
    std::string server;
    TAutomationError e;
    EXPECT_FALSE(LookupClass("ZorvikTest.Single", server, e));
    EXPECT_EQ(e.Description, "The class 'ZorvikTest.Single' is not registered.");
  }
  EXPECT_EQ(RunTestServer({"-UnRegServer"}), 0) << "nothing to delete is no failure";
  // A settings store that cannot be written: registration fails, unregistration is no failure.
  TTestFolder file("file");
  std::ofstream(file.Path() / "plain") << "x";
  // The settings folder is pointed at a plain file. Nothing can be created below a file even by
  // root, whereas root would pass a folder that merely lacks write permission.
  TScopedEnv blocked("ZORVIK_SETTINGS_DIR", (file.Path() / "plain").string());
  EXPECT_EQ(RunTestServer({"-RegServer"}), 1);
  EXPECT_EQ(RunTestServer({"-UnRegServer"}), 0);
}

}  // namespace
}  // namespace zorvik::test

namespace zorvik::test {
namespace {

TEST(AutomationStartMode, SwitchesAreWordsAfterDashOrSlashInAnyCase) {
  using platform::automation::TStartMode;
  // The arguments belong to the whole process, so they are put back at the end for the tests that
  // follow. The loop uses EXPECT and not ASSERT, so a failed row does not skip that step.
  const auto saved = platform::ProgramArguments();
  const struct {
    const char* Arg;
    TStartMode Mode;
  } cases[] = {
      {"-Automation", TStartMode::Automation},
      {"/embedding", TStartMode::Automation},
      {"-REGSERVER", TStartMode::Register},
      {"/UnRegServer", TStartMode::Unregister},
      {"/regserverperuser", TStartMode::RegisterPerUser},
      {"-UNREGSERVERPERUSER", TStartMode::UnregisterPerUser},
      {"AUTOMATION", TStartMode::Normal},    // no switch without its prefix
      {"-AutomationX", TStartMode::Normal},  // only the whole word
      {"run12.xzvk", TStartMode::Normal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arg);
    // The first entry is the program's name, and the word under test comes after it as on a real
    // command line.
    platform::SetProgramArguments(std::vector<std::string>{"zorvik", c.Arg});
    EXPECT_EQ(platform::automation::StartModeFromCommandLine(), c.Mode);
  }
  platform::SetProgramArguments(saved);
}

}  // namespace
}  // namespace zorvik::test
