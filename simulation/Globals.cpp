#include "simulation/Globals.h"

#include "physics/transport/StoppingMutexes.h"

using zorvik::platform::TNamedLock;

TNamedLock* ZORVIKSRIMMutex = nullptr;
TNamedLock* ZORVIKZBMutex = nullptr;
TNamedLock* ZORVIKDPASSMutex = nullptr;

TNamedLock* CreateNamedMutex(const char* name) { return TNamedLock::Create(name).release(); }

namespace {

// The handles stay open until the process ends; a second initialisation (in
// tests) replaces them.
void RecreateMutex(TNamedLock*& handle, const char* name) {
  delete handle;
  handle = CreateNamedMutex(name);
}

}  // namespace

void GlobalsInitialization() {
  RecreateMutex(ZORVIKSRIMMutex, "Global\\ZORVIKSRIMMutex");
  RecreateMutex(ZORVIKZBMutex, "Global\\ZORVIKZBMutex");
  RecreateMutex(ZORVIKDPASSMutex, "Global\\ZORVIKDPASSMutex");
  RegisterStoppingMutexes({ZORVIKSRIMMutex, ZORVIKZBMutex, ZORVIKDPASSMutex});
}

void GlobalsFinalization() {
  // The mutex handles are not closed: the system closes them when the process ends.
}
