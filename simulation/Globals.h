#pragma once
// Global objects of the simulation: the named mutexes through which running
// instances of the program coordinate the generation of shared files.

#include "platform/NamedLock.h"

// Process-wide handles, created by GlobalsInitialization and kept open for
// the life of the process. A handle that could not be created is empty and
// every wait on it fails.
extern zorvik::platform::TNamedLock* ZORVIKSRIMMutex;   // "Global\ZORVIKSRIMMutex"
extern zorvik::platform::TNamedLock* ZORVIKZBMutex;     // "Global\ZORVIKZBMutex"
extern zorvik::platform::TNamedLock* ZORVIKDPASSMutex;  // "Global\ZORVIKDPASSMutex"

// Opens the named mutex Name for this process (not owned until waited on);
// another instance that opens the same name shares it.
zorvik::platform::TNamedLock* CreateNamedMutex(const char* name);

void GlobalsInitialization();
void GlobalsFinalization();
