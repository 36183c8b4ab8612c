/*
 * Defines the global model and controls its lifetime. GlobalsInitialization first runs
 * GlobalsFinalization, so it can be called repeatedly, then builds the objects and opens the
 * mutexes. TargetOut is either a second name for Target or a stack of its own, and the code that
 * frees it depends on telling the two apart.
 */
#include "simulation/Globals.h"

#include "core/Calc.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/StoppingMutexes.h"
#include "physics/transport/Target.h"
#include "simulation/Regions.h"
#include "simulation/Setup.h"

using zorvik::platform::TNamedLock;

TSimulationMode SimulationMode = TSimulationMode::Particles;
int SmoothWindowWidth = 5;
bool CreatingListOfCrossSections = false;

TElement* Projectile = nullptr;
TSetup* Setup = nullptr;
TCalc* Calc = nullptr;
TTarget* Target = nullptr;
TTarget* TargetOut = nullptr;
TTarget* Foil = nullptr;
TTarget* Window = nullptr;
TRegions* Regions = nullptr;

TElement* ProjectilePreset = nullptr;
TSetup* SetupPreset = nullptr;
TCalc* CalcPreset = nullptr;

TNamedLock* ZORVIKMutex = nullptr;
TNamedLock* ZORVIKSRIMMutex = nullptr;
TNamedLock* ZORVIKZBMutex = nullptr;
TNamedLock* ZORVIKDPASSMutex = nullptr;
TNamedLock* ZORVIKCrSecListMutex = nullptr;
TNamedLock* ZORVIKMorvantisMutex = nullptr;

TNamedLock* CreateNamedMutex(const char* name) { return TNamedLock::Create(name).release(); }

void CreateTargetOut() {
  DestroyTargetOut();
  TargetOut = new TTarget(ttTargetOut);
}

void DestroyTargetOut() {
  // Equal pointers mean there is no separate stack: deleting here would free Target itself. Both
  // are null before the first initialisation, which also ends here.
  if (TargetOut == Target) return;
  delete TargetOut;
  TargetOut = Target;
}

namespace {

// The handles stay open until the process ends; a second initialisation (in
// tests) replaces them.
void RecreateMutex(TNamedLock*& handle, const char* name) {
  delete handle;
  handle = CreateNamedMutex(name);
}

template <class T>
void Free(T*& object) {
  T* old = object;
  // Cleared before the delete, so the global no longer points at the object while its destructor
  // runs.
  object = nullptr;
  delete old;
}

}  // namespace

void GlobalsInitialization() {
  // A second initialisation without finalisation (tests) starts afresh.
  GlobalsFinalization();
  CreatingListOfCrossSections = false;
  SmoothWindowWidth = 5;
  Projectile = new TElement();
  Setup = new TSetup();
  Calc = new TCalc();
  Target = new TTarget(ttTarget);
  TargetOut = Target;
  Foil = new TTarget(ttFoil);
  Window = new TTarget(ttWindow);
  Regions = new TRegions();
  RecreateMutex(ZORVIKMutex, "Global\\ZORVIKMutex");
  RecreateMutex(ZORVIKSRIMMutex, "Global\\ZORVIKSRIMMutex");
  RecreateMutex(ZORVIKZBMutex, "Global\\ZORVIKZBMutex");
  RecreateMutex(ZORVIKDPASSMutex, "Global\\ZORVIKDPASSMutex");
  RecreateMutex(ZORVIKCrSecListMutex, "Global\\ZORVIKCrSecListMutex");
  RecreateMutex(ZORVIKMorvantisMutex, "Global\\ZORVIKMorvantisMutex");
  // Has to follow the RecreateMutex calls: they delete the previous handles, which an earlier
  // registration would pass on.
  RegisterStoppingMutexes({ZORVIKSRIMMutex, ZORVIKZBMutex, ZORVIKDPASSMutex});
  ProjectilePreset = nullptr;
  SetupPreset = nullptr;
  CalcPreset = nullptr;
}

void GlobalsFinalization() {
  Free(Projectile);
  Free(Setup);
  Free(Calc);
  // Must run before Target is freed. Afterwards Target would be null while a shared TargetOut
  // still held the old address, so the comparison would fail and the sample be deleted twice.
  DestroyTargetOut();
  TargetOut = nullptr;
  Free(Target);
  Free(Foil);
  Free(Window);
  Free(Regions);
  Free(ProjectilePreset);
  Free(SetupPreset);
  Free(CalcPreset);
  // The mutex handles are not closed: the system closes them when the process ends.
}
