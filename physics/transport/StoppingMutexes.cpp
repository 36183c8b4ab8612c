/*
 * Hands out the lock for a kind of stopping file from one process-wide set of non-owning pointers;
 * an unregistered entry is null.
 */
#include "physics/transport/StoppingMutexes.h"

namespace {

// Built on first use, so its pointers start as null before any registration.
TStoppingMutexes& Registered() {
  static TStoppingMutexes mutexes;
  return mutexes;
}

}  // namespace

void RegisterStoppingMutexes(const TStoppingMutexes& mutexes) { Registered() = mutexes; }

zorvik::platform::TNamedLock* StoppingMutex(TStoppingMutex which) {
  switch (which) {
    case TStoppingMutex::SRIM:
      return Registered().SRIM;
    case TStoppingMutex::ZB:
      return Registered().ZB;
    case TStoppingMutex::DPASS:
      return Registered().DPASS;
  }
  return nullptr;
}
