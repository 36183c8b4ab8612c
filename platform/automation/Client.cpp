/*
 * Creates automation objects in other processes and calls their members through JSON lines on Unix
 * sockets. A creation finds or starts a server, asks it for the class and wraps the returned
 * object number and key in a handle; each later call goes from TAutoObject through that handle to
 * a connection and back. Connections are shared through a pool of weak pointers, so the handles
 * alone keep them open. While a request waits, the same poll serves this process's own server, so
 * calls can nest, and a nested one needs another connection. The pool, the previous endpoints and
 * the start time-out are plain process-wide variables without a lock.
 */
#include "platform/automation/Client.h"

#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>

#include "platform/ProcessRunner.h"
#include "platform/SettingsStore.h"
#include "platform/automation/RemoteReference.h"
#include "platform/automation/Server.h"
#include "platform/automation/Wire.h"

namespace zorvik::platform::automation {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Used when a creation comes with a negative time-out, and counted anew for each server that is
// started.
int gStartTimeoutMs = 30000;

// Clamped at 0 because poll takes a negative time as no limit, so a deadline just passed would
// otherwise block for good.
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// One connection to a server process; objects created through it belong to it.
class TClientConnection {
 public:
  // Takes over the descriptor and closes it in the destructor, which is why copying is deleted.
  TClientConnection(int fd, std::string endpoint) : FFd(fd), FEndpoint(std::move(endpoint)) {}
  ~TClientConnection() { ::close(FFd); }
  TClientConnection(const TClientConnection&) = delete;
  TClientConnection& operator=(const TClientConnection&) = delete;

  const std::string& Endpoint() const { return FEndpoint; }
  // True while Request is on the stack. A second reader on the same socket would take the first
  // one's reply and drop it for its foreign id, so AcquireConnection passes over such a
  // connection.
  bool Waiting() const { return FWaiting; }
  // Once set it stays set; a broken connection is replaced, not repaired.
  bool Broken() const { return FBroken; }

  // Sends a request and waits for its reply (TimeoutMs negative: no limit).
  // Who and Member name the server and the call in the messages.
  bool Request(json request, json& reply, int timeoutMs, const std::string& who,
               const std::string& member, TAutomationError& error) {
    // Counted up per connection, so a late reply to an earlier request can't be taken for this
    // one's.
    const std::int64_t id = FNextId++;
    request["id"] = id;
    auto fail = [&](std::int32_t code, const std::string& text) {
      error = {code, who, text};
      return false;
    };
    const std::string ended =
        "The automation server of '" + who + "' ended during the call of '" + member + "'.";
    // Invalid UTF-8 is replaced instead of throwing. The dump has no raw line breaks, since JSON
    // escapes those inside strings, so the added one ends exactly this request.
    if (FBroken ||
        !WriteAll(FFd, request.dump(-1, ' ', false, json::error_handler_t::replace) + "\n", -1)) {
      FBroken = true;
      return fail(kErrDisconnected, ended);
    }
    // The time starts after the request is written. With no limit the deadline is already past,
    // but both places that use it test timeoutMs first.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    FWaiting = true;
    // Resets the flag on every way out of the loop, exceptions included; a flag left set would
    // shut the connection out of the pool.
    struct TClearWaiting {
      bool& Flag;
      ~TClearWaiting() { Flag = false; }
    } clear{FWaiting};
    for (;;) {
      std::string line;
      bool overlong = false;
      // Buffered lines come before the poll: bytes already read don't make the socket readable
      // again, so waiting first could sleep on a reply that is here.
      while (FReader.NextLine(line, overlong)) {
        const std::string what = "The reply of the automation server of '" + who + "'";
        if (overlong) return fail(kErrBadRequest, what + " is longer than 64 MiB.");
        json r;
        const TLineParse parsed = ParseLine(line, r);
        if (parsed != TLineParse::Ok || !r.is_object())
          return fail(kErrBadRequest, LineParseError(what, parsed == TLineParse::Ok
                                                               ? TLineParse::NoJson
                                                               : parsed));
        if (r.contains("id") && r["id"] == id) {
          reply = std::move(r);
          return true;
        }
        // Without an id: the server speaks of the connection (it is refused).
        if (r.contains("id") && r["id"].is_null() && r.contains("error")) {
          // Counts as a reply, so the caller gets the server's own error text through the usual
          // error path. Marking the connection broken keeps later calls off it.
          reply = std::move(r);
          FBroken = true;
          return true;
        }
        // a reply to a call that timed out or to a release: dropped
      }
      TAutomationServer* server = TAutomationServer::Current();
      // Our own socket stays at index 0 and the server's descriptors follow, which the two checks
      // after the poll rely on.
      std::vector<pollfd> fds{{FFd, POLLIN, 0}};
      if (server) {
        auto more = server->Descriptors();
        fds.insert(fds.end(), more.begin(), more.end());
      }
      // The shorter of both limits wins: with 5000 ms left here and the server due in 800 ms, poll
      // waits 800 ms, the server handles its time-out and the loop goes round again.
      int wait = timeoutMs < 0 ? -1 : RemainingMs(deadline);
      if (server && server->TimeoutMs() >= 0 && (wait < 0 || server->TimeoutMs() < wait))
        wait = server->TimeoutMs();
      const int r = ::poll(fds.data(), fds.size(), wait);
      // An interrupted poll is no failure; the round goes on to the time-out checks.
      if (r < 0 && errno != EINTR) {
        FBroken = true;
        return fail(kErrDisconnected, ended);
      }
      if (fds[0].revents) {
        // A server may answer and close at once. While a whole line is buffered the end isn't
        // reported yet, and the next round looks at that line first.
        if (FReader.Read(FFd) == TLineReader::TRead::Closed && !FReader.HasLine()) {
          FBroken = true;
          return fail(kErrDisconnected, ended);
        }
      }
      // Incoming calls run in here and may themselves make requests, which then find this
      // connection waiting and use another.
      if (server && r > 0) {
        std::vector<pollfd> ready(fds.begin() + 1, fds.end());
        server->HandleEvents(ready);
      }
      if (server) server->HandleTimeout();
      // A line that came in at the last moment is still looked at before giving up. The connection
      // isn't marked broken by a time-out and can carry further calls.
      if (timeoutMs >= 0 && Clock::now() >= deadline && !FReader.HasLine())
        return fail(kErrTimeout, "The automation server of '" + who +
                                     "' did not answer the call of '" + member + "' within " +
                                     FormatSeconds(timeoutMs) + " s.");
    }
  }

  // Sends a request without waiting for its reply (its reply is dropped later).
  void Post(json request) {
    // Takes an id like any request, so that Request can tell its reply from the awaited one. A
    // failed write has no caller to tell and only marks the connection broken.
    request["id"] = FNextId++;
    if (!FBroken && !WriteAll(FFd, request.dump() + "\n", 1000)) FBroken = true;
  }

 private:
  int FFd;
  std::string FEndpoint;
  // Keeps bytes and lines between calls, among them replies that no call waits for any more.
  TLineReader FReader;
  std::int64_t FNextId = 1;
  bool FWaiting = false;
  bool FBroken = false;
};

// Several connections per endpoint are possible, because nested calls can't share one. The
// pointers are weak: the last handle that uses a connection closes it.
std::map<std::string, std::vector<std::weak_ptr<TClientConnection>>>& Pool() {
  static std::map<std::string, std::vector<std::weak_ptr<TClientConnection>>> pool;
  return pool;
}

// Previous endpoint of this client per library (lower case).
std::map<std::string, std::string>& PreviousEndpoints() {
  static std::map<std::string, std::string> previous;
  return previous;
}

// A connection to Endpoint that is not waiting for a reply: a pooled one or a
// new one whose peer is this user. Null with ErrorNumber when none.
std::shared_ptr<TClientConnection> AcquireConnection(const std::string& endpoint,
                                                     int& errorNumber) {
  auto& list = Pool()[endpoint];
  // Connections whose handles are gone are swept out here, at the next use of the same endpoint.
  std::erase_if(list, [](const auto& w) { return w.expired(); });
  for (auto& w : list) {
    auto c = w.lock();
    if (c && !c->Waiting() && !c->Broken()) return c;
  }
  const int fd = ConnectSocket(endpoint, errorNumber);
  if (fd < 0) return nullptr;
  uid_t uid = 0;
  // The effective user of the peer must be ours. EACCES also differs from ECONNREFUSED, on which
  // TryCreate removes the socket file.
  if (!PeerUid(fd, uid) || uid != ::geteuid()) {
    ::close(fd);
    errorNumber = EACCES;
    return nullptr;
  }
  auto c = std::make_shared<TClientConnection>(fd, endpoint);
  list.push_back(c);
  return c;
}

// Object 0 addresses the server process itself, for instance for "Create", and needs no key. A
// name goes before the number: "Create" gives the member "Create", while an empty name with dispId
// 3 gives the member 3.
json RequestJson(std::int64_t object, const std::string& key, const std::string& name,
                 std::int32_t dispId, TInvokeKind kind, const std::vector<TVariant>& args) {
  json a = json::array();
  for (const auto& v : args) a.push_back(VariantToJson(v));
  json r = {{"object", object}, {"kind", InvokeKindName(kind)}, {"args", std::move(a)}};
  if (object != 0) r["key"] = key;
  if (name.empty())
    r["member"] = dispId;
  else
    r["member"] = name;
  return r;
}

// Turns a reference found in a reply into a handle. One that points back into this process becomes
// a local handle if its key matches, else null; one to another process is not owned, so dropping
// it sends no release.
std::shared_ptr<TObjectHandle> ResolveInClient(const std::string& endpoint, std::int64_t id,
                                               const std::string& key, const std::string& cls) {
  TAutomationServer* server = TAutomationServer::Current();
  if (server && endpoint == server->Endpoint()) {
    auto object = server->FindObject(id);
    return object && server->KeyOfObject(id) == key
               ? std::make_shared<TLocalHandle>(object, endpoint, id, cls, key)
               : nullptr;
  }
  return MakeRemoteReference(endpoint, id, key, cls, false);
}

// Result and out values of a reply; false with Error for an error reply.
bool ReadReply(const json& reply, TVariant& result, std::vector<TVariant>& args,
               const std::string& who, TAutomationError& error) {
  // Fields the server left out fall back to neutral values, with the caller's class as the source.
  if (reply.contains("error")) {
    const json& e = reply["error"];
    error.Code = e.value("code", kErrFail);
    error.Source = e.value("source", who);
    error.Description = e.value("description", std::string());
    error.Member = e.value("member", std::string());
    error.Argument = e.value("argument", 0);
    error.Expected = e.value("expected", std::string());
    // An error reply is a failure whatever its number, so 0 is not passed on.
    if (error.Code == 0) error.Code = kErrFail;
    return false;
  }
  std::string text;
  if (!VariantFromJson(reply.contains("result") ? reply["result"] : json(), ResolveInClient, result,
                       text)) {
    error = {kErrTypeMismatch, who, text};
    return false;
  }
  if (reply.contains("out") && reply["out"].is_array()) {
    const json& out = reply["out"];
    // Out values pair with the arguments by position, up to the shorter list. A null marks a
    // parameter that gives nothing back: with [null, x] only the second argument changes. A value
    // that can't be converted leaves its argument as it was.
    for (std::size_t i = 0; i < out.size() && i < args.size(); ++i) {
      if (out[i].is_null()) continue;
      TVariant v;
      if (VariantFromJson(out[i], ResolveInClient, v, text)) args[i] = std::move(v);
    }
  }
  return true;
}

// Handle to an object in another process. The server ties an object's life to the connection that
// created it, so an owning handle must hold that connection until its end. A handle to a received
// reference starts without one.
class TRemoteHandle : public TObjectHandle {
 public:
  TRemoteHandle(std::shared_ptr<TClientConnection> connection, std::string endpoint,
                std::int64_t id, std::string key, std::string cls, bool owned)
      : FConnection(std::move(connection)),
        FEndpoint(std::move(endpoint)),
        FId(id),
        FKey(std::move(key)),
        FClass(std::move(cls)),
        FOwned(owned) {}
  ~TRemoteHandle() override {
    // The release has to travel on the creating connection, as the server refuses it from others.
    // Posting avoids a wait in a destructor. On a broken connection there is nothing to send, for
    // the server drops the objects of a closed one.
    if (FOwned && FConnection && !FConnection->Broken())
      FConnection->Post(RequestJson(0, "", "Release", 0, TInvokeKind::Call,
                                    {TVariant(static_cast<std::int32_t>(FId))}));
  }
  const std::string& Endpoint() const override { return FEndpoint; }
  std::int64_t ObjectId() const override { return FId; }
  const std::string& Key() const override { return FKey; }
  const std::string& ClassName() const override { return FClass; }
  void SetCallTimeout(int ms) override { FTimeoutMs = ms; }

  bool Invoke(const std::string& name, std::int32_t dispId, TInvokeKind kind,
              std::vector<TVariant>& args, TVariant& result, TAutomationError& error) override {
    const std::string member = name.empty() ? std::to_string(dispId) : name;
    // This copy keeps the connection open until the call returns, even if serving other calls
    // meanwhile destroys the handle.
    std::shared_ptr<TClientConnection> c = FConnection;
    // The connection is busy when a call served during a wait comes back to the same object. The
    // server checks the key and not the connection, so any other connection to the endpoint will
    // do.
    if (!c || c->Waiting() || c->Broken()) {
      int err = 0;
      auto other = AcquireConnection(FEndpoint, err);
      if (!other) {
        error = {
            kErrDisconnected, FClass,
            "The automation server of '" + FClass + "' ended during the call of '" + member + "'."};
        return false;
      }
      c = other;
      // Only a missing connection is filled in. Replacing an existing one would close the creating
      // connection and take the object with it.
      if (!FConnection) FConnection = other;
    }
    json reply;
    if (!c->Request(RequestJson(FId, FKey, name, dispId, kind, args), reply, FTimeoutMs, FClass,
                    member, error))
      return false;
    // Fields of an unexpected JSON type throw; they become an ordinary error here.
    try {
      return ReadReply(reply, result, args, FClass, error);
    } catch (const json::exception&) {
      error = {kErrBadRequest, FClass,
               "The reply of the automation server of '" + FClass + "' is malformed."};
      return false;
    }
  }

 private:
  std::shared_ptr<TClientConnection> FConnection;
  std::string FEndpoint;
  std::int64_t FId;
  // Sent with each call; the server answers a call with an unknown key as if the object were gone.
  std::string FKey;
  std::string FClass;
  bool FOwned;
  int FTimeoutMs = -1;
};

TAutoObject CreatedObject(const std::shared_ptr<TClientConnection>& c, const std::string& endpoint,
                          const std::string& progId, const json& reply, bool& unavailable,
                          TAutomationError& error);

// Asks the server at Endpoint for an object of the class, waiting at most
// TimeoutMs for its answer (negative: no limit). Unavailable is true when the
// server cannot give one (class withdrawn, stale socket).
TAutoObject TryCreate(const std::string& endpoint, const std::string& progId, int timeoutMs,
                      bool& unavailable, TAutomationError& error) {
  // Set first, so that each early return tells the caller to try the next server.
  unavailable = true;
  int err = 0;
  auto c = AcquireConnection(endpoint, err);
  if (!c) {
    struct stat st {};
    // Only a refused connection shows that nobody listens. lstat doesn't follow links, so the file
    // removed is itself a socket of this user.
    if (err == ECONNREFUSED && ::lstat(endpoint.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) &&
        st.st_uid == ::geteuid())
      ::unlink(endpoint.c_str());  // stale: its server is gone
    return {};
  }
  json reply;
  // Kept apart from the caller's error, since a failure here doesn't count while another server
  // may still give the object.
  TAutomationError e;
  if (!c->Request(RequestJson(0, "", "Create", 0, TInvokeKind::Call, {TVariant(progId)}), reply,
                  timeoutMs, progId, "Create", e)) {
    if (e.Code == kErrTimeout) {  // a server that does not answer: no other is asked
      unavailable = false;
      error = e;
    }
    return {};
  }
  try {
    return CreatedObject(c, endpoint, progId, reply, unavailable, error);
  } catch (const json::exception&) {
    unavailable = true;  // a malformed reply: no server of ours
    return {};
  }
}

TAutoObject CreatedObject(const std::shared_ptr<TClientConnection>& c, const std::string& endpoint,
                          const std::string& progId, const json& reply, bool& unavailable,
                          TAutomationError& error) {
  if (reply.contains("error")) {
    const std::int32_t code = reply["error"].value("code", kErrFail);
    // A single-use class already taken or a server that is ending: the next server is asked. Any
    // other error, such as a refusal for too many connections, ends the creation.
    if (code == kErrClassNotAvailable || code == kErrClassNotRegistered) return {};
    unavailable = false;
    std::vector<TVariant> none;
    TVariant ignored;
    ReadReply(reply, ignored, none, progId, error);
    return {};
  }
  const json& r = reply.contains("result") ? reply["result"] : json();
  if (!r.is_object() || !r.contains("object") || !r["object"].is_number_integer()) return {};
  // Cleared only once an object number is there. If a later field throws, TryCreate sets it to
  // true again.
  unavailable = false;
  // Owned: the last copy of this handle sends the release.
  return TAutoObject(std::make_shared<TRemoteHandle>(c, endpoint, r["object"].get<std::int64_t>(),
                                                     r.value("key", std::string()),
                                                     r.value("class", progId), true));
}

// Live sockets of the library in the runtime folder, but Skip.
std::vector<std::string> LiveEndpoints(const std::string& library, const std::string& skip) {
  // Finds names of the form library, hyphen, digits, ".sock". Only the file is checked here;
  // whether a server still answers shows when connecting.
  std::vector<std::string> found;
  const std::string folder = RuntimeFolder();
  DIR* d = ::opendir(folder.c_str());
  if (!d) return found;
  const std::string prefix = LowerName(library) + "-";
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    const std::string lower = LowerName(name);
    // The 5 is the length of ".sock". For the prefix "zorvik-" a name needs at least 13
    // characters; testing the length first also keeps the subtraction from wrapping.
    if (lower.size() <= prefix.size() + 5 || lower.compare(0, prefix.size(), prefix) != 0 ||
        lower.compare(lower.size() - 5, 5, ".sock") != 0)
      continue;
    // "Zorvik-412.sock" gives "412". The digit test turns away another library whose name merely
    // begins the same, such as "zorvik-tools-7.sock".
    const std::string pid = name.substr(prefix.size(), name.size() - prefix.size() - 5);
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (path == skip || ::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) ||
        st.st_uid != ::geteuid())
      continue;
    found.push_back(path);
  }
  ::closedir(d);
  return found;
}

// Starts the server program and waits at most TimeoutMs until its socket is
// there; the endpoint, or empty with Error.
std::string StartServer(const std::string& server, const std::string& progId,
                        const std::string& library, int timeoutMs, TAutomationError& error) {
  std::string text;
  if (!CheckRuntimeFolder(true, text)) {
    error = {kErrServerStart, progId, text};
    return {};
  }
  // The watch is in place before the program starts, so a socket that appears at once isn't
  // missed. The server renames its socket into the folder, hence IN_MOVED_TO; non-blocking lets
  // the drain loop below end.
  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch >= 0) ::inotify_add_watch(watch, RuntimeFolder().c_str(), IN_MOVED_TO | IN_CREATE);
  TProcess process;
  if (!process.Start(server, {server, "-Automation"})) {
    if (watch >= 0) ::close(watch);
    error = {kErrServerStart, progId,
             "The automation server of '" + progId +
                 "' could not be started: " + std::strerror(process.ErrorCode()) + "."};
    return {};
  }
  // The server builds the same path from its own process id, so the registered program must listen
  // itself and not hand over to a child process.
  const std::string endpoint = SocketPath(library, process.Pid());
  // A pidfd turns readable when the process ends, which wakes the poll early.
  const int exitWatch = static_cast<int>(::syscall(SYS_pidfd_open, process.Pid(), 0));
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string result;
  for (;;) {
    struct stat st {};
    // Each round checks the actual state; the poll events only wake the loop and decide nothing.
    if (::lstat(endpoint.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
      result = endpoint;
      break;
    }
    if (process.Wait(0) == TProcessWaitResult::Exited) {
      error = {kErrServerStart, progId,
               "The automation server of '" + progId + "' ended before it was ready (exit code " +
                   std::to_string(process.ExitCode()) + ")."};
      break;
    }
    const int left = RemainingMs(deadline);
    if (left == 0) {
      // Ended here so that a slow server doesn't come up later with no client waiting for it.
      process.Kill();
      error = {kErrServerStart, progId,
               "The automation server of '" + progId + "' did not start within " +
                   FormatSeconds(timeoutMs) + " s."};
      break;
    }
    // poll skips negative descriptors, so a watch that couldn't be made may stay in the array.
    pollfd fds[2] = {{watch, POLLIN, 0}, {exitWatch, POLLIN, 0}};
    // Without inotify or pidfd the loop still ends: it checks again every 50 ms.
    ::poll(fds, 2, watch >= 0 && exitWatch >= 0 ? left : std::min(left, 50));
    // The events carry nothing needed, but left unread they would make every further poll return
    // at once.
    if (fds[0].revents & POLLIN) {
      char buf[4096];
      while (::read(watch, buf, sizeof buf) > 0) {
      }
    }
  }
  if (watch >= 0) ::close(watch);
  if (exitWatch >= 0) ::close(exitWatch);
  return result;
}

}  // namespace

// Adding 1000 keeps leading zeros: 50 ms gives "1050", cut to "050", so "0.050" and then "0.05".
// The remainder isn't 0 at that point, so the loop stops at a digit before it reaches the dot.
std::string FormatSeconds(int ms) {
  if (ms % 1000 == 0) return std::to_string(ms / 1000);
  std::string s = std::to_string(ms / 1000) + "." + std::to_string(1000 + ms % 1000).substr(1);
  while (s.back() == '0') s.pop_back();
  return s;
}

// Without a dot, find gives npos and the whole text is the library.
std::string LibraryOfProgId(const std::string& progId) {
  return progId.substr(0, progId.find('.'));
}

void SetServerStartTimeoutMs(int ms) { gStartTimeoutMs = ms; }
int ServerStartTimeoutMs() { return gStartTimeoutMs; }

// A registration of the current user wins over one for all users; a missing or empty "Server"
// falls through to the next scope.
bool LookupClass(const std::string& progId, std::string& server, TAutomationError& error) {
  for (auto scope : {TSettingsScope::CurrentUser, TSettingsScope::AllUsers}) {
    TSettings settings(scope);
    if (settings.OpenKeyReadOnly(ClassKey(progId)) && settings.ReadString("Server", server) &&
        !server.empty())
      return true;
  }
  error = {kErrClassNotRegistered, progId, "The class '" + progId + "' is not registered."};
  return false;
}

std::shared_ptr<TObjectHandle> MakeRemoteReference(const std::string& endpoint, std::int64_t id,
                                                   const std::string& key,
                                                   const std::string& className, bool owned) {
  // A failed connection isn't reported here: the handle starts without one and its first call
  // tries again. An unowned reference doesn't connect before that.
  int err = 0;
  return std::make_shared<TRemoteHandle>(owned ? AcquireConnection(endpoint, err) : nullptr,
                                         endpoint, id, key, className, owned);
}

TAutoObject CreateOleObject(const std::string& progId, TAutomationError& error) {
  return CreateOleObject(progId, error, -1);
}

TAutoObject CreateOleObject(const std::string& progId, TAutomationError& error, int timeoutMs) {
  error = {};
  std::string server;
  if (!LookupClass(progId, server, error)) return {};
  std::string text;
  // A missing folder is no error yet: it only means that no server is running, and StartServer
  // deals with it.
  const bool folderThere = ::access(RuntimeFolder().c_str(), F_OK) == 0;
  if (folderThere && !CheckRuntimeFolder(false, text)) {
    error = {kErrServerStart, progId, text};
    return {};
  }
  const std::string library = LibraryOfProgId(progId);
  // A std::map reference stays valid when nested creations for other libraries add entries during
  // the waits below.
  std::string& previous = PreviousEndpoints()[LowerName(library)];
  std::vector<std::string> candidates;
  // The previous server goes first, so further objects land in the same process while it offers
  // the class. LiveEndpoints leaves it out, so it isn't asked twice.
  if (!previous.empty()) candidates.push_back(previous);
  for (auto& e : LiveEndpoints(library, previous)) candidates.push_back(e);
  bool unavailable = true;
  for (const auto& endpoint : candidates) {
    TAutoObject object = TryCreate(endpoint, progId, timeoutMs, unavailable, error);
    if (object) {
      previous = endpoint;
      return object;
    }
    // A final answer or a time-out: the error is filled and no further server is tried.
    if (!unavailable) return {};
  }
  // A server started for this client may serve another client first; then
  // one more is started.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The time-out applies to each start and each answer separately, so the whole creation can
    // take longer than timeoutMs.
    const std::string endpoint =
        StartServer(server, progId, library, timeoutMs < 0 ? gStartTimeoutMs : timeoutMs, error);
    // A failed start isn't repeated; only a server that came up but couldn't give the class leads
    // to another attempt.
    if (endpoint.empty()) return {};
    TAutoObject object = TryCreate(endpoint, progId, timeoutMs, unavailable, error);
    if (object) {
      previous = endpoint;
      return object;
    }
    if (!unavailable) return {};
  }
  error = {kErrServerStart, progId,
           "The automation server of '" + progId + "' did not offer the class."};
  return {};
}

TAutoObject CreateOleObject(const std::string& progId) {
  TAutomationError error;
  return CreateOleObject(progId, error);
}

// ------------------------------------------------------------ TAutoObject

TCallResult TAutoObject::Run(const std::string& name, std::int32_t dispId, TInvokeKind kind,
                             std::vector<TVariant> args) const {
  TCallResult r;
  // The same list goes in as the arguments and comes back with the out values, and it is returned
  // after a failure too.
  r.Args = std::move(args);
  if (!FHandle) {
    r.Error = {kErrFail, "", "The object is empty."};
    return r;
  }
  r.Ok = FHandle->Invoke(name, dispId, kind, r.Args, r.Value, r.Error);
  return r;
}

TCallResult TAutoObject::Get(const std::string& name, std::vector<TVariant> index) const {
  return Run(name, 0, TInvokeKind::Get, std::move(index));
}
TCallResult TAutoObject::Put(const std::string& name, std::vector<TVariant> indexAndValue) const {
  return Run(name, 0, TInvokeKind::Put, std::move(indexAndValue));
}
TCallResult TAutoObject::Call(const std::string& name, std::vector<TVariant> args) const {
  return Run(name, 0, TInvokeKind::Call, std::move(args));
}
TCallResult TAutoObject::Invoke(std::int32_t dispId, TInvokeKind kind,
                                std::vector<TVariant> args) const {
  // The empty name is what makes the number count.
  return Run("", dispId, kind, std::move(args));
}

void TAutoObject::SetCallTimeout(int ms) {
  if (FHandle) FHandle->SetCallTimeout(ms);
}

}  // namespace zorvik::platform::automation
