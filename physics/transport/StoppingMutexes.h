#pragma once
// Named mutexes that serialise the generation of stopping files between all
// running instances of the program, which may share one stopping-data folder
// and the exchange files of the outside programs. The handles belong to the
// simulation's globals, which register them at start-up; before that, and on
// an empty handle, every wait fails.

#include "platform/NamedLock.h"

enum class TStoppingMutex { SRIM, ZB, DPASS };

// Longest wait of a generator for its mutex, in ms.
inline constexpr int StoppingMutexTimeout = 10000;

struct TStoppingMutexes {
  zorvik::platform::TNamedLock* SRIM = nullptr;
  zorvik::platform::TNamedLock* ZB = nullptr;
  zorvik::platform::TNamedLock* DPASS = nullptr;
};

// Called by the owner of the handles at start-up.
void RegisterStoppingMutexes(const TStoppingMutexes& mutexes);
zorvik::platform::TNamedLock* StoppingMutex(TStoppingMutex which);

// Waits at most StoppingMutexTimeout for the mutex and holds it until the end
// of the scope, whichever way the scope is left. Not obtained (time-out, empty
// or missing handle): the generator writes nothing and reports failure.
class TStoppingMutexLock {
 public:
  explicit TStoppingMutexLock(TStoppingMutex which)
      : FGuard(StoppingMutex(which), StoppingMutexTimeout) {}
  bool Obtained() const { return FGuard.Obtained(); }
  zorvik::platform::TLockWaitResult Result() const { return FGuard.Result(); }

 private:
  zorvik::platform::TNamedLockGuard FGuard;
};
