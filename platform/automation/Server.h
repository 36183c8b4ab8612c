#pragma once
// Automation server of a process: class objects by ProgID, start modes and
// registration, and the serving of late-bound calls over the process's
// socket "<library>-<pid>.sock" in the user's runtime folder.
//
// The server is a core driven by the readiness of its descriptors: an event
// loop polls Descriptors(), hands what is ready to HandleEvents() and calls
// HandleTimeout() after TimeoutMs(); Run() is such a loop with plain poll.
// Requests are carried out one at a time, on the thread that drives the core.
// Replies are queued and sent as the client reads them; a client that reads
// nothing, holds many connections or sends lines beyond the wire's limits
// costs the others nothing.

#include <poll.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/TypeInfo.h"
#include "platform/automation/Wire.h"

namespace zorvik::platform::automation {

enum class TInstancing {
  SingleUse,  // the class object serves one creation and is then withdrawn
  MultiUse,   // one process serves every creation
};

struct TAutomationClass {
  std::string ProgId;   // "Zorvik.App"
  std::string ClassId;  // fixed GUID "{...}"
  TInstancing Instancing = TInstancing::SingleUse;
  const TInterfaceInfo* Interface = nullptr;
  std::function<std::shared_ptr<TDispatchObject>()> Create;
};

enum class TStartMode {
  Normal,
  Automation,         // "-Automation" or "-Embedding"
  Register,           // "REGSERVER": all users
  Unregister,         // "UNREGSERVER"
  RegisterPerUser,    // "REGSERVERPERUSER"
  UnregisterPerUser,  // "UNREGSERVERPERUSER"
};

// Start mode from the program's command line (ProgramIdentity): a switch
// after "-" or "/", in any case.
TStartMode StartModeFromCommandLine();

// Settings key of a class's registration: "Software\Classes\<ProgID>".
std::string ClassKey(const std::string& progId);

// Connections a server keeps at most; beyond, the oldest idle one is closed,
// else the newcomer is told and closed.
inline constexpr std::size_t kMaxConnections = 256;
// Replies queued for one connection at most; beyond, it is closed.
inline constexpr std::size_t kMaxQueuedReplyBytes = std::size_t{64} << 20;
// A connection whose queued replies did not move for this long is closed.
inline constexpr int kStuckReplyMs = 30000;

class TAutomationServer {
 public:
  explicit TAutomationServer(std::string library);
  ~TAutomationServer();
  TAutomationServer(const TAutomationServer&) = delete;
  TAutomationServer& operator=(const TAutomationServer&) = delete;

  // Class objects, in the order of their creation.
  void AddClass(TAutomationClass cls);
  const std::string& Library() const { return FLibrary; }

  // Writes ("Register*") or deletes ("Unregister*") the classes' keys with the
  // executable as "Server"; 0 on success, else 1 with Message set. Deleting
  // ignores keys that cannot be removed (missing, or no right).
  int RunRegistration(TStartMode mode, std::string& message);

  // Creates the socket, after checking the runtime folder; false with Error.
  bool Listen(std::string& error);
  const std::string& Endpoint() const { return FEndpoint; }

  // Automation mode: the process ends at the last release, or when no
  // creation came within the start time-out (60 s unless set).
  void SetAutomationMode(bool on) { FAutomationMode = on; }
  bool AutomationMode() const { return FAutomationMode; }
  void SetStartTimeoutMs(int ms);

  // Puts and calls are held, in order, while gets are served; switched off,
  // the held requests run when the core is next idle.
  void SetDeferCalls(bool on);
  bool DeferCalls() const { return FDeferCalls; }

  // --- the core
  std::vector<pollfd> Descriptors() const;
  void HandleEvents(const std::vector<pollfd>& ready);
  // Milliseconds until HandleTimeout is due; -1 for none.
  int TimeoutMs() const;
  void HandleTimeout();
  // Runs held requests when nothing else is under way.
  void RunDeferred();
  // True once the server has ended its service (automation mode).
  bool Finished() const { return FFinished; }
  std::function<void()> OnFinished;  // called once when Finished becomes true
  // Called with a descriptor of Descriptors() just before the core closes it.
  std::function<void(int)> OnClosing;

  // Plain poll loop until Finished; returns 0.
  int Run();
  // Serves events for at most Ms (for members that work long, as a
  // calculation that lets the server go on answering).
  void ProcessEvents(int ms);

  std::size_t ObjectCount() const { return FObjects.size(); }
  std::size_t ConnectionCount() const { return FConnections.size(); }
  // Object of this process by its number; null when none.
  std::shared_ptr<TDispatchObject> FindObject(std::int64_t id) const;
  std::string ProgIdOfObject(std::int64_t id) const;
  std::string KeyOfObject(std::int64_t id) const;
  // The number of a live object of this process; 0 when it is none.
  std::int64_t IdOfObject(const TDispatchObject* object) const;

  // The server of this process (the last one listening); null when none.
  static TAutomationServer* Current();

 private:
  struct TConnection;
  struct TObjectEntry {
    std::shared_ptr<TDispatchObject> Object;
    std::string ProgId;
    std::uint64_t Owner = 0;  // serial number of the owning connection
    std::string Key;          // to be given with every request of the object
  };
  struct THeld {
    std::shared_ptr<TConnection> Connection;
    nlohmann::json Request;
  };

  void Accept();
  // Tells one waiting connection that there is no room, through the spare
  // descriptor, and stops watching the listening socket until one closes.
  void RefuseConnection(const std::string& text);
  // Closes the oldest connection without object, request or partial line.
  bool CloseOldestIdle();
  bool Idle(const TConnection& c) const;
  // Sends what the connection's queue holds, as far as the socket takes it.
  void Flush(const std::shared_ptr<TConnection>& c);
  void ReadConnection(const std::shared_ptr<TConnection>& c);
  void ServeConnection(const std::shared_ptr<TConnection>& c);
  // Serves the lines already read from idle connections (those read in the
  // same round as a request that now works long); true when any was served.
  bool ServeBuffered();
  void CloseConnection(int fd);
  // The line and the request are given up as soon as they are read: a
  // request at the limits must not be held three times over.
  void HandleLine(const std::shared_ptr<TConnection>& c, std::string line, bool overlong);
  void HandleRequest(const std::shared_ptr<TConnection>& c, nlohmann::json request);
  void ServeRequest(const std::shared_ptr<TConnection>& c, nlohmann::json& request);
  nlohmann::json ProcessMember(const std::shared_ptr<TConnection>& c, const std::string& member,
                               std::vector<TVariant>& args, TAutomationError& error);
  void Reply(const std::shared_ptr<TConnection>& c, const nlohmann::json& reply);
  void ReleaseObject(std::int64_t id);
  void CheckEnd();
  void Finish();
  std::shared_ptr<TObjectHandle> ResolveReference(const std::string& endpoint, std::int64_t id,
                                                  const std::string& key,
                                                  const std::string& className);
  const TAutomationClass* FindClass(const std::string& progId) const;
  std::string Describe(const TAutomationClass& cls) const;

  std::string FLibrary;
  std::string FEndpoint;
  int FListen = -1;
  int FSpare = -1;     // kept open to take a connection that must be refused
  bool FFull = false;  // the listening socket is not watched until a connection closes
  std::vector<TAutomationClass> FClasses;
  std::vector<bool> FWithdrawn;
  std::map<int, std::shared_ptr<TConnection>> FConnections;
  std::map<std::int64_t, TObjectEntry> FObjects;
  std::int64_t FNextObject = 1;
  std::deque<THeld> FHeld;
  bool FDeferCalls = false;
  bool FAutomationMode = false;
  bool FCreated = false;
  bool FFinished = false;
  int FStartTimeoutMs = 60000;
  std::int64_t FStartedAtMs = 0;
  int FDepth = 0;  // requests under way (nested while a member waits)
};

}  // namespace zorvik::platform::automation
