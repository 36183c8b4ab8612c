#pragma once
// Automation client: objects created by ProgID in a server process and called
// late-bound by member name.
//
// CreateOleObject looks the class up in the settings store (current user,
// then all users: "Software\Classes\<ProgID>"), asks this client's previous
// server of the class's library, then the other live servers of that library
// in the runtime folder (stale sockets are removed, every peer must be this
// user), and else starts the registered "Server" with "-Automation" and waits
// for its socket. A call waits without limit unless a time-out is set; while
// it waits, the server of this process (if any) goes on serving. A reference
// to an object of this process is called directly.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/TypeInfo.h"

namespace zorvik::platform::automation {

struct TCallResult {
  bool Ok = false;
  TVariant Value;
  // The arguments after the call: out and in/out parameters hold what the
  // member gave back.
  std::vector<TVariant> Args;
  TAutomationError Error;
  explicit operator bool() const { return Ok; }
};

// A reference to an automation object; the last copy releases the object.
class TAutoObject {
 public:
  TAutoObject() = default;
  explicit TAutoObject(std::shared_ptr<TObjectHandle> handle) : FHandle(std::move(handle)) {}
  // The object a dispatch variant refers to; empty for any other value.
  explicit TAutoObject(const TVariant& value) : FHandle(value.Object()) {}

  bool Empty() const { return !FHandle; }
  explicit operator bool() const { return !Empty(); }
  TVariant AsVariant() const { return TVariant(FHandle); }
  std::string ClassName() const { return FHandle ? FHandle->ClassName() : std::string(); }

  TCallResult Get(const std::string& name, std::vector<TVariant> index = {}) const;
  // Index arguments first, the new value last.
  TCallResult Put(const std::string& name, std::vector<TVariant> indexAndValue) const;
  TCallResult Call(const std::string& name, std::vector<TVariant> args = {}) const;
  TCallResult Invoke(std::int32_t dispId, TInvokeKind kind, std::vector<TVariant> args) const;

  // Time-out of this object's calls (all copies); negative: none (the default).
  void SetCallTimeout(int ms);
  // This copy lets go of the object.
  void Clear() { FHandle.reset(); }

 private:
  TCallResult Run(const std::string& name, std::int32_t dispId, TInvokeKind kind,
                  std::vector<TVariant> args) const;
  std::shared_ptr<TObjectHandle> FHandle;
};

// Creates an object of the class; empty with Error filled on failure.
TAutoObject CreateOleObject(const std::string& progId, TAutomationError& error);
// The same with a time-out: at most TimeoutMs for the start of a server and
// for each server's answer to the creation (negative: the start time-out and
// no limit). A server that does not answer in time fails the creation with
// "The automation server of 'X' did not answer the call of 'Create' within n s.".
TAutoObject CreateOleObject(const std::string& progId, TAutomationError& error, int timeoutMs);
// The same where only success counts: empty on failure.
TAutoObject CreateOleObject(const std::string& progId);

// Time the client waits for a server that it started: 30 s unless set.
void SetServerStartTimeoutMs(int ms);
int ServerStartTimeoutMs();

// Server program registered for the class; false with "The class 'X' is not
// registered.".
bool LookupClass(const std::string& progId, std::string& server, TAutomationError& error);

// Library part of a ProgID ("Zorvik" of "Zorvik.App").
std::string LibraryOfProgId(const std::string& progId);

// Seconds as the messages show them: "30", "0.5".
std::string FormatSeconds(int ms);

}  // namespace zorvik::platform::automation
