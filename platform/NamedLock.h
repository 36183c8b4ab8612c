#pragma once
// Named locks shared by all processes of the machine, in place of named
// mutexes: an exclusive flock on a lock file named after the lock in a shared
// lock folder. The system drops the lock of a process that ends, so a holder
// that crashes releases it.
//
// Lock folder: $ZORVIK_LOCK_DIR when set, else /tmp/zorvik-locks. A lock name
// such as "Global\ZORVIKZBMutex" becomes the file "Global%5CZORVIKZBMutex.lock":
// letters, digits, "-" and "_" stay, every other byte is written as %XX.

#include <memory>
#include <string>

namespace zorvik::platform {

enum class TLockWaitResult {
  Obtained,  // the caller holds the lock now
  TimedOut,  // another process held it for the whole wait
  Failed,    // empty handle or system error
};

// Wait without time limit.
inline constexpr int kInfiniteWait = -1;

std::string LockFolder();
std::string LockFileName(const std::string& lockName);

// Handle of a named lock. Creating it does not take the lock; a handle that
// could not be created is empty and every wait on it fails. Within one
// handle waits nest: each obtained wait needs one Release.
class TNamedLock {
 public:
  TNamedLock() = default;  // empty handle
  ~TNamedLock();
  TNamedLock(const TNamedLock&) = delete;
  TNamedLock& operator=(const TNamedLock&) = delete;

  // Opens the lock of that name, creating its lock file when missing; an
  // empty handle when that fails (ErrorCode then holds errno).
  static std::unique_ptr<TNamedLock> Create(const std::string& name);

  bool IsEmpty() const { return FFd < 0; }
  const std::string& Name() const { return FName; }
  int ErrorCode() const { return FError; }

  // Waits at most TimeoutMs (kInfiniteWait: no limit) for the lock.
  TLockWaitResult Wait(int timeoutMs);
  // Gives up one obtained wait; the lock is free again after the last one.
  // False when this handle does not hold the lock.
  bool Release();
  bool Held() const { return FCount > 0; }

 private:
  std::string FName;
  int FFd = -1;
  int FError = 0;
  int FCount = 0;
};

// Waits on a possibly missing or empty handle; Failed for both.
TLockWaitResult WaitForLock(TNamedLock* lock, int timeoutMs);

// Holds an obtained wait and releases it on every path out of a scope.
class TNamedLockGuard {
 public:
  TNamedLockGuard(TNamedLock* lock, int timeoutMs)
      : FLock(lock), FResult(WaitForLock(lock, timeoutMs)) {}
  ~TNamedLockGuard() {
    if (Obtained()) FLock->Release();
  }
  TNamedLockGuard(const TNamedLockGuard&) = delete;
  TNamedLockGuard& operator=(const TNamedLockGuard&) = delete;

  bool Obtained() const { return FResult == TLockWaitResult::Obtained; }
  TLockWaitResult Result() const { return FResult; }

 private:
  TNamedLock* FLock;
  TLockWaitResult FResult;
};

}  // namespace zorvik::platform
