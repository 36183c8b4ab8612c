/*
 * Offers a program's classes to other processes on a Unix socket and runs the calls that arrive as
 * JSON lines. After Listen, either Run drives it or a foreign loop does so with the descriptors,
 * events and time-outs. Input goes from the connection's reader through line and request checks to
 * the object, and the answer through a queue back to the socket. Each object belongs to the
 * connection that created it, and in automation mode the server ends with its last object. A
 * called object may process events itself, so connections can close and calls can nest during a
 * request.
 */
#include "platform/automation/Server.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>

#include "platform/ProgramIdentity.h"
#include "platform/SettingsStore.h"
#include "platform/automation/RemoteReference.h"

namespace zorvik::platform::automation {
namespace {

using nlohmann::json;

// Set by a successful Listen and cleared by the destructor. The client side finds the server of
// its own process through it and keeps serving it while waiting.
TAutomationServer* gCurrent = nullptr;

// Steady time, so setting the system clock neither triggers nor delays a time-out.
std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A null id means that no request could be matched; the client takes such an error as one of the
// whole connection.
json ErrorReply(const json& id, std::int32_t code, const std::string& source,
                const std::string& description) {
  return {{"id", id},
          {"error", {{"code", code}, {"source", source}, {"description", description}}}};
}

// The error of a failed call with the fields the dispatch knows.
json ErrorReply(const json& id, const TAutomationError& e) {
  // Fields without a value are left out, and the client puts empty text or 0 in their place.
  json reply = ErrorReply(id, e.Code, e.Source, e.Description);
  json& error = reply["error"];
  if (!e.Member.empty()) error["member"] = e.Member;
  if (e.Argument > 0) error["argument"] = e.Argument;
  if (!e.Expected.empty()) error["expected"] = e.Expected;
  return reply;
}

const char* MemberKindName(TMemberKind k) {
  switch (k) {
    case TMemberKind::Get:
      return "get";
    case TMemberKind::Put:
      return "put";
    case TMemberKind::GetPut:
      return "getput";
    default:
      return "method";
  }
}
const char* DirName(TParamDir d) {
  switch (d) {
    case TParamDir::Out:
      return "out";
    case TParamDir::InOut:
      return "inout";
    default:
      return "in";
  }
}

}  // namespace

// State of one client. It is shared, because a running request may still hold it after
// CloseConnection took it out of the map; Closed then tells that nobody listens.
struct TAutomationServer::TConnection {
  int Fd = -1;
  // Names the owner of objects. A descriptor number can't do that, since the system gives it out
  // again after a close.
  std::uint64_t Serial = 0;
  TLineReader Reader;
  bool Busy = false;    // a request of this connection is under way
  bool Closed = false;  // its client left; replies are dropped
  std::string Out;      // queued replies; the first OutSent bytes are sent
  std::size_t OutSent = 0;
  std::int64_t MovedAtMs = 0;  // when the queue last moved
};

namespace {
// Result code of a refused connection: the server cannot take it now.
constexpr std::int32_t kErrRetryLater = static_cast<std::int32_t>(0x8001010A);

std::string TooManyConnections(std::size_t limit) {
  return "The automation server has too many connections (limit " + std::to_string(limit) + ").";
}
}  // namespace

// The first switch found decides, so a registration switch wins over the automation ones.
TStartMode StartModeFromCommandLine() {
  if (FindCmdLineSwitch("REGSERVERPERUSER")) return TStartMode::RegisterPerUser;
  if (FindCmdLineSwitch("UNREGSERVERPERUSER")) return TStartMode::UnregisterPerUser;
  if (FindCmdLineSwitch("REGSERVER")) return TStartMode::Register;
  if (FindCmdLineSwitch("UNREGSERVER")) return TStartMode::Unregister;
  if (FindCmdLineSwitch("AUTOMATION") || FindCmdLineSwitch("EMBEDDING"))
    return TStartMode::Automation;
  return TStartMode::Normal;
}

// Registration writes under this key and the client's LookupClass reads it, so both sides have to
// use this function.
std::string ClassKey(const std::string& progId) { return "Software\\Classes\\" + progId; }

TAutomationServer::TAutomationServer(std::string library)
    : FLibrary(std::move(library)), FStartedAtMs(NowMs()) {}

// Closes everything directly, without OnClosing or OnFinished. After Finish, FListen is -1 and the
// socket file isn't touched again.
TAutomationServer::~TAutomationServer() {
  for (auto& [fd, c] : FConnections) ::close(fd);
  FConnections.clear();
  FObjects.clear();
  if (FListen >= 0) {
    ::close(FListen);
    ::unlink(FEndpoint.c_str());
  }
  if (FSpare >= 0) ::close(FSpare);
  if (gCurrent == this) gCurrent = nullptr;
}

TAutomationServer* TAutomationServer::Current() { return gCurrent; }

void TAutomationServer::AddClass(TAutomationClass cls) {
  // FClasses and FWithdrawn run in parallel and must grow together. Add the classes before
  // serving: a creation under way holds a pointer into FClasses, which growth can move.
  FClasses.push_back(std::move(cls));
  FWithdrawn.push_back(false);
}

// Counts from Listen, not from this call.
void TAutomationServer::SetStartTimeoutMs(int ms) { FStartTimeoutMs = ms; }

// Switching off runs nothing here; the held calls go in the next round of RunDeferred.
void TAutomationServer::SetDeferCalls(bool on) { FDeferCalls = on; }

int TAutomationServer::RunRegistration(TStartMode mode, std::string& message) {
  // The mode must be one of the four registration modes. Any other gives false for both flags and
  // would delete the current user's keys.
  const bool allUsers = mode == TStartMode::Register || mode == TStartMode::Unregister;
  const bool add = mode == TStartMode::Register || mode == TStartMode::RegisterPerUser;
  TSettings settings(allUsers ? TSettingsScope::AllUsers : TSettingsScope::CurrentUser);
  const std::string server = ExecutablePath();
  for (const auto& cls : FClasses) {
    if (!add) {
      settings.DeleteKey(ClassKey(cls.ProgId));  // missing key or no right: nothing to do
      continue;
    }
    // The chain stops at the first step that fails, and the key is closed either way. Classes
    // registered before the failing one stay registered.
    const bool ok =
        settings.OpenKey(ClassKey(cls.ProgId), true) &&
        settings.WriteString("CLSID", cls.ClassId) && settings.WriteString("Server", server) &&
        settings.WriteString("Instancing",
                             cls.Instancing == TInstancing::SingleUse ? "SingleUse" : "MultiUse");
    settings.CloseKey();
    if (!ok) {
      message = "The class '" + cls.ProgId + "' could not be registered in '" +
                SettingsFileName(settings.Scope()) + "'.";
      return 1;
    }
  }
  return 0;
}

bool TAutomationServer::Listen(std::string& error) {
  if (!CheckRuntimeFolder(true, error)) return false;
  const pid_t pid = ::getpid();
  FEndpoint = SocketPath(FLibrary, pid);
  // Bound under a temporary name and renamed when listening, so that a
  // client never meets a socket that is not ready yet.
  const std::string temporary =
      RuntimeFolder() + "/." + FLibrary + "-" + std::to_string(pid) + ".new";
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The sizes must stay below that of sun_path to leave room for the closing zero. The final name
  // is checked too, though only the temporary one is bound, because clients connect by it.
  if (temporary.size() >= sizeof addr.sun_path || FEndpoint.size() >= sizeof addr.sun_path) {
    error = "The automation socket name '" + FEndpoint + "' is too long.";
    return false;
  }
  std::memcpy(addr.sun_path, temporary.c_str(), temporary.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error = std::string("The automation socket cannot be made: ") + std::strerror(errno) + ".";
    return false;
  }
  ::unlink(temporary.c_str());
  // Rights are set before the rename, so the socket has mode 0600 as soon as it has its final
  // name. The rename also replaces a file left by an earlier process with the same id.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::chmod(temporary.c_str(), 0600) != 0 || ::listen(fd, 64) != 0 ||
      ::rename(temporary.c_str(), FEndpoint.c_str()) != 0) {
    // The text is built before close and unlink, which may change errno.
    error =
        "The automation socket '" + FEndpoint + "' cannot be opened: " + std::strerror(errno) + ".";
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  // Set only when all steps worked; the destructor removes the socket file on the strength of it.
  FListen = fd;
  // A descriptor in reserve: RefuseConnection gives it up to be able to accept and answer when the
  // process has none left.
  FSpare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // The wait for the first object starts now and not at construction.
  FStartedAtMs = NowMs();
  gCurrent = this;
  return true;
}

// ------------------------------------------------------------ the core

std::vector<pollfd> TAutomationServer::Descriptors() const {
  std::vector<pollfd> fds;
  // With no room left the listening socket is left out. The waiting client would keep it readable
  // and the loop would spin.
  if (FListen >= 0 && !FFull) fds.push_back({FListen, POLLIN, 0});
  for (const auto& [fd, c] : FConnections) {
    // POLLOUT is asked for only while something is queued, as a socket with free buffer space
    // would end every poll at once.
    const bool queued = c->OutSent < c->Out.size();
    fds.push_back({fd, static_cast<short>(POLLIN | (queued ? POLLOUT : 0)), 0});
  }
  return fds;
}

void TAutomationServer::HandleEvents(const std::vector<pollfd>& ready) {
  // Closed connections first, so that the objects of a client that left are
  // gone before the requests that came with it are served.
  std::vector<std::shared_ptr<TConnection>> readable;
  for (const auto& p : ready) {
    if (!p.revents) continue;
    if (p.fd == FListen) {
      Accept();
      continue;
    }
    // An earlier entry of the same round may have closed this connection, so each is looked up
    // again.
    auto it = FConnections.find(p.fd);
    if (it == FConnections.end()) continue;
    auto c = it->second;
    if (p.revents & POLLOUT) {
      // A failed send closes the connection, hence the check after it.
      Flush(c);
      if (c->Closed) continue;
    }
    // Hang-ups and errors go through Read as well, which then reports the end.
    if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
    if (c->Reader.Read(c->Fd) == TLineReader::TRead::Closed) {
      // Requests still buffered from this client are not served any more.
      CloseConnection(c->Fd);
      continue;
    }
    readable.push_back(c);
  }
  // Serving one connection can close others in the list; the shared pointers keep those valid for
  // the check.
  for (auto& c : readable)
    if (!c->Closed) ServeConnection(c);
  ServeBuffered();  // lines read while looking for an idle connection
  RunDeferred();
}

// Time until the next thing is due: the end of the wait for a first object or a reply queue that
// doesn't move. It gives -1 for nothing and 0 for overdue. With a start at 1000, a limit of 60000
// and the clock at 60400, it gives 600.
int TAutomationServer::TimeoutMs() const {
  std::int64_t due = std::numeric_limits<std::int64_t>::max();
  if (!FFinished && FAutomationMode && !FCreated) due = FStartedAtMs + FStartTimeoutMs;
  for (const auto& [fd, c] : FConnections)
    if (c->OutSent < c->Out.size()) due = std::min(due, c->MovedAtMs + kStuckReplyMs);
  if (due == std::numeric_limits<std::int64_t>::max()) return -1;
  const std::int64_t left = due - NowMs();
  // The cap of 1 << 30 ms, about 12 days, keeps the value within an int; the next round works it
  // out afresh.
  return left < 0 ? 0 : static_cast<int>(std::min<std::int64_t>(left, 1 << 30));
}

void TAutomationServer::HandleTimeout() {
  const std::int64_t now = NowMs();
  // Collected first, because CloseConnection erases from the map that the loop walks through.
  std::vector<int> stuck;
  for (const auto& [fd, c] : FConnections)
    if (c->OutSent < c->Out.size() && now - c->MovedAtMs >= kStuckReplyMs) stuck.push_back(fd);
  for (int fd : stuck) CloseConnection(fd);
  // An automation server that no client asked for an object ends by itself.
  if (!FFinished && FAutomationMode && !FCreated && now - FStartedAtMs >= FStartTimeoutMs)
    Finish();
}

int TAutomationServer::Run() {
  while (!FFinished) {
    // Held calls make no descriptor ready, so they have to run before the poll goes to sleep.
    RunDeferred();
    auto fds = Descriptors();
    const int r = ::poll(fds.data(), fds.size(), TimeoutMs());
    if (r < 0 && errno != EINTR) break;
    if (r > 0) HandleEvents(fds);
    HandleTimeout();
  }
  return 0;
}

// Serves clients for about ms milliseconds and may be used inside a call. With 0 only lines
// already buffered are served, without a poll.
void TAutomationServer::ProcessEvents(int ms) {
  const std::int64_t end = NowMs() + ms;
  for (;;) {
    const bool served = ServeBuffered();
    const std::int64_t left = end - NowMs();
    if (left <= 0) break;
    auto fds = Descriptors();
    // After serving something the poll only looks and doesn't sleep, since more lines may be
    // buffered by now.
    int wait = served ? 0 : static_cast<int>(left);
    if (TimeoutMs() >= 0 && TimeoutMs() < wait) wait = TimeoutMs();
    const int r = ::poll(fds.data(), fds.size(), wait);
    if (r < 0 && errno != EINTR) break;
    if (r > 0) HandleEvents(fds);
    HandleTimeout();
  }
}

// Takes waiting connections until accept4 has none left. At the limit, an idle connection has to
// make room before a new one is accepted.
void TAutomationServer::Accept() {
  for (;;) {
    if (FListen < 0 || FFull) return;
    if (FConnections.size() >= kMaxConnections && !CloseOldestIdle()) {
      RefuseConnection(TooManyConnections(kMaxConnections));
      return;
    }
    const int fd = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // Out of descriptors: the connection stays waiting and the socket
        // readable, so it must be taken now, or the loop would spin.
        if (CloseOldestIdle()) continue;
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        // Names the limit that was met: the descriptor limit, or the present number of connections
        // if there is none.
        RefuseConnection(TooManyConnections(
            limit.rlim_cur == RLIM_INFINITY ? FConnections.size() : limit.rlim_cur));
      }
      return;
    }
    uid_t uid = 0;
    if (!PeerUid(fd, uid) || uid != ::geteuid()) {
      ::close(fd);  // another user: closed unanswered
      continue;
    }
    // Counts for the whole process and begins at 1, so serials follow the order of acceptance and
    // don't repeat.
    static std::uint64_t serial = 0;
    auto c = std::make_shared<TConnection>();
    c->Fd = fd;
    c->Serial = ++serial;
    FConnections[fd] = c;
  }
}

// Accepts one client just to tell it why it isn't served, then closes it. Giving up the spare
// descriptor first makes this possible even when the process has run out.
void TAutomationServer::RefuseConnection(const std::string& text) {
  if (FSpare >= 0) {
    ::close(FSpare);
    FSpare = -1;
  }
  const int fd = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd >= 0) {
    uid_t uid = 0;
    if (PeerUid(fd, uid) && uid == ::geteuid()) {
      const std::string line =
          ErrorReply(nullptr, kErrRetryLater, FLibrary, text).dump() + "\n";
      // Sent without waiting and the result ignored: a client that can't take the line sees only
      // the close.
      [[maybe_unused]] const ssize_t n =
          ::send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    ::close(fd);
  }
  // If this fails, FSpare is -1 and the next refusal goes without a spare.
  FSpare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // Further clients now wait in the socket's queue instead of being refused one by one, until
  // CloseConnection clears the flag.
  FFull = true;
}

// Idle means that nothing is lost by closing: no call under way, no unsent reply, no whole or
// partial input, no object owned and no held call.
bool TAutomationServer::Idle(const TConnection& c) const {
  if (c.Busy || c.Closed || c.OutSent < c.Out.size() || c.Reader.HasLine() ||
      c.Reader.HasPartial())
    return false;
  for (const auto& [id, e] : FObjects)
    if (e.Owner == c.Serial) return false;
  for (const auto& h : FHeld)
    if (h.Connection.get() == &c) return false;
  return true;
}

bool TAutomationServer::CloseOldestIdle() {
  std::vector<std::shared_ptr<TConnection>> idle;
  for (const auto& [fd, c] : FConnections)
    if (Idle(*c)) idle.push_back(c);
  // Oldest by order of acceptance, not by last use.
  std::sort(idle.begin(), idle.end(),
            [](const auto& a, const auto& b) { return a->Serial < b->Serial; });
  for (const auto& c : idle) {
    // What has come and is not read yet counts: a connection just accepted
    // may hold its first request already. Lines read here are served at the
    // end of the round.
    if (c->Reader.Read(c->Fd) == TLineReader::TRead::Closed || Idle(*c)) {
      CloseConnection(c->Fd);
      return true;
    }
  }
  return false;
}

void TAutomationServer::CloseConnection(int fd) {
  auto it = FConnections.find(fd);
  if (it == FConnections.end()) return;
  auto c = it->second;
  // Marked and erased before the callback, so a nested close of the same descriptor finds nothing
  // to do.
  c->Closed = true;
  FConnections.erase(it);
  // Called while the descriptor is still open, so an outside loop can drop it before the number is
  // used again.
  if (OnClosing) OnClosing(fd);
  ::close(fd);
  FFull = false;  // a descriptor is free again
  c->Out.clear();
  c->Out.shrink_to_fit();
  // The old number may soon belong to another connection; a request still running must not reach
  // it.
  c->Fd = -1;
  // Its objects go; a call of one that is under way keeps it until it returns.
  std::erase_if(FObjects, [&](const auto& e) { return e.second.Owner == c->Serial; });
  // Held calls of this client are dropped unrun.
  std::erase_if(FHeld, [&](const THeld& h) { return h.Connection == c; });
  // The objects removed may have been the last ones, which ends an automation server.
  CheckEnd();
}

// Serves lines that are already in the readers. They make no descriptor ready, so no poll would
// report them. The result tells whether there were any.
bool TAutomationServer::ServeBuffered() {
  std::vector<std::shared_ptr<TConnection>> pending;
  for (const auto& [fd, c] : FConnections)
    if (!c->Busy && !c->Closed && c->Reader.HasLine()) pending.push_back(c);
  for (auto& c : pending)
    if (!c->Closed) ServeConnection(c);
  return !pending.empty();
}

void TAutomationServer::ServeConnection(const std::shared_ptr<TConnection>& c) {
  // Busy keeps the calls of one connection in order. A nested round may read further lines but
  // leaves them in the reader, and this loop takes them after the handler returns.
  while (!c->Busy && !c->Closed) {
    std::string line;
    bool overlong = false;
    if (!c->Reader.NextLine(line, overlong)) return;
    c->Busy = true;
    HandleLine(c, std::move(line), overlong);
    c->Busy = false;
  }
}

void TAutomationServer::HandleLine(const std::shared_ptr<TConnection>& c, std::string line,
                                   bool overlong) {
  if (overlong) {
    Reply(c, ErrorReply(nullptr, kErrBadRequest, FLibrary, "The request is longer than 64 MiB."));
    return;
  }
  if (line.find_first_not_of(" \t\r") == std::string::npos) return;  // blank line
  json request;
  const TLineParse parsed = ParseLine(line, request);
  // Frees the text, which can be up to 64 MiB, before the call runs.
  std::string().swap(line);
  // Valid JSON that isn't an object, such as a bare number, is reported like text that is no JSON.
  if (parsed != TLineParse::Ok || !request.is_object()) {
    Reply(c, ErrorReply(nullptr, kErrBadRequest, FLibrary,
                        LineParseError("The request", parsed == TLineParse::Ok
                                                          ? TLineParse::NoJson
                                                          : parsed)));
    return;
  }
  // Sent back as it came, whatever its type; a missing id becomes null.
  const json id = request.contains("id") ? request["id"] : json();
  if (!request.contains("member") ||
      !(request["member"].is_string() || request["member"].is_number_integer())) {
    Reply(c, ErrorReply(id, kErrBadRequest, FLibrary, "The request names no member."));
    return;
  }
  // A request without a kind is a call.
  TInvokeKind kind = TInvokeKind::Call;
  if (request.contains("kind") && (!request["kind"].is_string() ||
                                   !InvokeKindFromName(request["kind"].get<std::string>(), kind))) {
    Reply(c,
          ErrorReply(id, kErrBadRequest, FLibrary, "The kind of a request is get, put or call."));
    return;
  }
  if (request.contains("object") && !request["object"].is_number_integer()) {
    Reply(c, ErrorReply(id, kErrBadRequest, FLibrary, "The object of a request is a number."));
    return;
  }
  const std::int64_t object = request.value("object", std::int64_t{0});
  // Only puts and calls on objects are held; gets and the members of the process itself run at
  // once. Since a held call doesn't make its connection busy, a get sent after a held put is
  // answered before it.
  if (FDeferCalls && object != 0 && kind != TInvokeKind::Get) {
    FHeld.push_back({c, std::move(request)});
    return;
  }
  HandleRequest(c, std::move(request));
}

void TAutomationServer::HandleRequest(const std::shared_ptr<TConnection>& c, json request) {
  try {
    // The request goes by reference and keeps its id, which the error reply below still needs.
    ServeRequest(c, request);
  } catch (const json::exception& e) {  // a value of the wrong JSON type somewhere
    Reply(c, ErrorReply(request.contains("id") ? request["id"] : json(), kErrBadRequest, FLibrary,
                        std::string("The request is malformed: ") + e.what()));
  }
}

void TAutomationServer::ServeRequest(const std::shared_ptr<TConnection>& c, json& request) {
  const json id = request.contains("id") ? request["id"] : json();
  TInvokeKind kind = TInvokeKind::Call;
  // The name was checked in HandleLine, so the result isn't looked at.
  if (request.contains("kind")) InvokeKindFromName(request["kind"].get<std::string>(), kind);
  const std::int64_t objectId = request.value("object", std::int64_t{0});
  std::string name;
  std::int32_t dispId = 0;
  if (request["member"].is_string())
    name = request["member"].get<std::string>();
  else
    dispId = request["member"].get<std::int32_t>();

  // Names the library as the source of errors until the object is found, then its ProgID.
  std::string source = FLibrary;
  std::shared_ptr<TDispatchObject> object;
  if (objectId != 0) {
    auto it = FObjects.find(objectId);
    const json* key = request.contains("key") ? &request["key"] : nullptr;
    // An unknown number and a wrong key get the same answer. The connection isn't compared, so
    // another process that was handed the reference can call on its own connection.
    if (it == FObjects.end() || !key || !key->is_string() ||
        key->get_ref<const std::string&>() != it->second.Key) {
      Reply(c, ErrorReply(id, kErrDisconnected, FLibrary,
                          "The object invoked has disconnected from its clients."));
      return;
    }
    // This copy keeps the object alive during the call, even if its owner leaves meanwhile.
    object = it->second.Object;
    source = it->second.ProgId;
  }
  std::vector<TVariant> args;
  if (request.contains("args")) {
    if (!request["args"].is_array()) {
      Reply(c, ErrorReply(id, kErrBadRequest, source, "The arguments of a request are a list."));
      return;
    }
    // One argument that can't be converted fails the request before any member runs.
    for (const auto& a : request["args"]) {
      TVariant v;
      std::string text;
      auto resolve = [this](const std::string& e, std::int64_t i, const std::string& k,
                            const std::string& cls) { return ResolveReference(e, i, k, cls); };
      if (!VariantFromJson(a, resolve, v, text)) {
        Reply(c, ErrorReply(id, kErrTypeMismatch, source, text));
        return;
      }
      args.push_back(std::move(v));
    }
    request.erase("args");  // held as variants now
  }

  // Counts the requests being run, nested ones included. The guard lowers it on every exit,
  // exceptions too; otherwise RunDeferred would never see 0 again.
  ++FDepth;
  struct TLeave {
    int& Depth;
    ~TLeave() { --Depth; }
  } leave{FDepth};
  TAutomationError error;
  if (!object) {
    // A number is passed on as its digits, which match no member of the process and end as an
    // unknown name.
    json result = ProcessMember(c, name.empty() ? std::to_string(dispId) : name, args, error);
    if (error.Failed())
      Reply(c, ErrorReply(id, error));
    else
      Reply(c, {{"id", id}, {"result", result}});
    return;
  }
  TVariant result;
  const TMemberInfo* member = nullptr;
  if (!InvokeObject(*object, source, name, dispId, kind, args, result, error, &member)) {
    Reply(c, ErrorReply(id, error));
    return;
  }
  json reply = {{"id", id}, {"result", VariantToJson(result)}};
  // The list is as long as the arguments, with null for those that are only in. For one in and one
  // out parameter it is [null, value], and the client leaves the first argument alone.
  if (member && HasOutParams(*member)) {
    json out = json::array();
    for (std::size_t i = 0; i < args.size(); ++i) {
      const bool give = i < member->Params.size() && member->Params[i].Dir != TParamDir::In;
      out.push_back(give ? VariantToJson(args[i]) : json());
    }
    reply["out"] = std::move(out);
  }
  Reply(c, reply);
}

json TAutomationServer::ProcessMember(const std::shared_ptr<TConnection>& c,
                                      const std::string& member, std::vector<TVariant>& args,
                                      TAutomationError& error) {
  error.Source = FLibrary;
  // The returned null is no result; the caller looks at the error.
  auto bad = [&](std::int32_t code, const std::string& text) {
    error.Code = code;
    error.Description = text;
    return json();
  };
  if (SameName(member, "Create") || SameName(member, "Describe")) {
    if (args.size() != 1) return bad(kErrBadParamCount, "Invalid number of parameters.");
    if (args[0].Type() != TVarType::BStr) return bad(kErrTypeMismatch, "Type mismatch.");
    const std::string progId = args[0].Text();
    const TAutomationClass* cls = FindClass(progId);
    if (!cls) return bad(kErrClassNotRegistered, "Class not registered.");
    // Before the check for withdrawal, so a class already taken can still be described.
    if (SameName(member, "Describe")) return Describe(*cls);
    // FindClass points into FClasses, so the distance from its start is the index into FWithdrawn:
    // 2 for the third class.
    const std::size_t index = static_cast<std::size_t>(cls - FClasses.data());
    // On this code the client goes on to another server or starts one.
    if (FWithdrawn[index] || FFinished)
      return bad(kErrClassNotAvailable, "The class object is no longer available.");
    std::shared_ptr<TDispatchObject> object;
    std::string key;
    try {
      key = RandomKey();
      object = cls->Create();
    } catch (const std::exception& e) {
      error = {kErrUnexpected, cls->ProgId, e.what()};
      return json();
    }
    if (!object) return bad(kErrUnexpected, "The object could not be created.");
    // Withdrawn only after the factory succeeded; a failed creation leaves the class on offer.
    if (cls->Instancing == TInstancing::SingleUse) FWithdrawn[index] = true;
    const std::int64_t id = FNextObject++;
    FObjects[id] = {object, cls->ProgId, c->Serial, key};
    // Ends the wait for a first object, and from now on CheckEnd may finish the server.
    FCreated = true;
    return VariantToJson(
        TVariant(std::make_shared<TLocalHandle>(object, FEndpoint, id, cls->ProgId, key)));
  }
  if (SameName(member, "Release")) {
    if (args.size() != 1) return bad(kErrBadParamCount, "Invalid number of parameters.");
    // A double holds whole numbers exactly up to 2^53.
    const double id = args[0].AsDouble();
    auto it = FObjects.find(static_cast<std::int64_t>(id));
    // Only the connection that created the object may release it; for any other the answer is
    // false and the object stays.
    const bool owned = it != FObjects.end() && it->second.Owner == c->Serial;
    if (owned) ReleaseObject(it->first);
    return owned;
  }
  if (SameName(member, "Classes")) {
    if (!args.empty()) return bad(kErrBadParamCount, "Invalid number of parameters.");
    std::vector<TVariant> names;
    for (std::size_t i = 0; i < FClasses.size(); ++i)
      if (!FWithdrawn[i]) names.emplace_back(FClasses[i].ProgId);
    return VariantToJson(TVariant(TSafeArray::Vector(TVarType::BStr, 0, std::move(names))));
  }
  return bad(kErrUnknownName, "Unknown name. '" + member + "' is no member of the server process.");
}

// Gives JSON as text, so the reply carries a string that the client has to parse once more. A
// class without interface data gets empty fields and no members.
std::string TAutomationServer::Describe(const TAutomationClass& cls) const {
  json members = json::array();
  const TInterfaceInfo* info = cls.Interface;
  if (info) {
    for (const auto& m : info->Members) {
      json params = json::array();
      for (const auto& p : m.Params)
        params.push_back({{"name", p.Name},
                          {"type", VarTypeName(p.Type)},
                          {"dir", DirName(p.Dir)},
                          {"optional", p.Optional},
                          {"default", VariantToJson(p.Default)}});
      members.push_back({{"name", m.Name},
                         {"kind", MemberKindName(m.Kind)},
                         {"dispid", m.DispId},
                         {"params", params},
                         {"type", VarTypeName(m.ValueType)},
                         {"retval", m.RetvalName}});
    }
  }
  json d = {
      {"progid", cls.ProgId},
      {"clsid", cls.ClassId},
      {"instancing", cls.Instancing == TInstancing::SingleUse ? "SingleUse" : "MultiUse"},
      {"interface", info ? info->Name : ""},
      {"guid", info ? info->Guid : ""},
      {"version",
       info ? std::to_string(info->MajorVersion) + "." + std::to_string(info->MinorVersion) : ""},
      {"members", members}};
  return d.dump();
}

void TAutomationServer::Reply(const std::shared_ptr<TConnection>& c, const json& reply) {
  if (c->Closed) return;  // its client left; the call still ran to its end
  const std::string line = reply.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  // Counts what is still unsent plus the new line. Going over the limit closes the connection, and
  // the client loses its objects with it.
  if (c->Out.size() - c->OutSent + line.size() > kMaxQueuedReplyBytes) {
    CloseConnection(c->Fd);  // a client that does not read its replies
    return;
  }
  // A fresh queue starts its own clock; the time of an old one would make the connection look
  // stuck at once.
  if (c->OutSent == c->Out.size()) {
    c->Out.clear();
    c->OutSent = 0;
    c->MovedAtMs = NowMs();
  }
  c->Out += line;
  // Tried at once, so most short replies need no POLLOUT round; the connection may be closed when
  // this returns.
  Flush(c);
}

void TAutomationServer::Flush(const std::shared_ptr<TConnection>& c) {
  while (!c->Closed && c->OutSent < c->Out.size()) {
    const ssize_t n = ::send(c->Fd, c->Out.data() + c->OutSent, c->Out.size() - c->OutSent,
                             MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      c->OutSent += static_cast<std::size_t>(n);
      // Any progress restarts the stuck time-out, so a slow reader is kept as long as it goes on
      // reading.
      c->MovedAtMs = NowMs();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;  // sent on POLLOUT
    CloseConnection(c->Fd);
    return;
  }
  if (c->OutSent == c->Out.size()) {
    c->Out.clear();
    c->OutSent = 0;
  } else if (c->OutSent > (std::size_t{1} << 20) && c->OutSent * 2 > c->Out.size()) {
    // The sent part is cut off only when it is over 1 MiB and more than half of the queue, so less
    // is moved than was sent. With 2 of 3 MiB sent, the last one moves to the front; with 1.2 of 3
    // it stays.
    c->Out.erase(0, c->OutSent);
    c->OutSent = 0;
  }
}

void TAutomationServer::ReleaseObject(std::int64_t id) {
  FObjects.erase(id);
  CheckEnd();
}

void TAutomationServer::CheckEnd() {
  // Without a first object the start time-out decides instead. Outside automation mode the server
  // stays when its objects are gone.
  if (FAutomationMode && FCreated && FObjects.empty()) Finish();
}

void TAutomationServer::Finish() {
  if (FFinished) return;
  // Set before the callbacks, so a nested call returns at once.
  FFinished = true;
  // Withdraw the socket at once: no client may reach a server that ends.
  if (FListen >= 0) {
    // As in CloseConnection, an outside loop hears of it before the descriptor closes. Connections
    // already open are not closed here.
    if (OnClosing) OnClosing(FListen);
    ::close(FListen);
    FListen = -1;
    ::unlink(FEndpoint.c_str());
  }
  if (OnFinished) OnFinished();
}

void TAutomationServer::RunDeferred() {
  // Held calls wait until no other request is under way. The conditions are tested anew each time,
  // since a call may switch deferring on again.
  while (!FDeferCalls && FDepth == 0 && !FHeld.empty()) {
    THeld h = std::move(FHeld.front());
    FHeld.pop_front();
    if (h.Connection->Closed) continue;
    // Without this a nested round would serve the connection's next lines in the middle of the
    // call.
    h.Connection->Busy = true;
    HandleRequest(h.Connection, std::move(h.Request));
    h.Connection->Busy = false;
    // Lines that arrived during the call were left in the reader and get their turn now.
    ServeConnection(h.Connection);
  }
}

std::shared_ptr<TDispatchObject> TAutomationServer::FindObject(std::int64_t id) const {
  auto it = FObjects.find(id);
  return it == FObjects.end() ? nullptr : it->second.Object;
}

std::string TAutomationServer::ProgIdOfObject(std::int64_t id) const {
  auto it = FObjects.find(id);
  return it == FObjects.end() ? std::string() : it->second.ProgId;
}

std::string TAutomationServer::KeyOfObject(std::int64_t id) const {
  auto it = FObjects.find(id);
  return it == FObjects.end() ? std::string() : it->second.Key;
}

// Searches by address; 0 means that the object isn't served, and requests use 0 for the process
// itself.
std::int64_t TAutomationServer::IdOfObject(const TDispatchObject* object) const {
  for (const auto& [id, e] : FObjects)
    if (e.Object.get() == object) return id;
  return 0;
}

std::shared_ptr<TObjectHandle> TAutomationServer::ResolveReference(const std::string& endpoint,
                                                                   std::int64_t id,
                                                                   const std::string& key,
                                                                   const std::string& className) {
  // A reference to an object of this server becomes a local handle, or null if the number is gone
  // or the key differs. Any other is taken unowned, so dropping it releases nothing in the other
  // process.
  if (endpoint == FEndpoint) {
    auto it = FObjects.find(id);
    if (it == FObjects.end() || it->second.Key != key) return nullptr;
    return std::make_shared<TLocalHandle>(it->second.Object, endpoint, id, className, key);
  }
  return MakeRemoteReference(endpoint, id, key, className, false);
}

const TAutomationClass* TAutomationServer::FindClass(const std::string& progId) const {
  for (const auto& cls : FClasses)
    if (SameName(cls.ProgId, progId)) return &cls;
  return nullptr;
}

}  // namespace zorvik::platform::automation
