#pragma once
// The global model of the current experiment: incident ion, setup,
// calculation settings, sample and its outgoing-side view, absorber foil,
// window and chi-square regions, the program defaults, three plain settings,
// and the named mutexes through which running instances of the program
// coordinate the generation of shared files and the runs of the external
// cross-section calculator.
//
// Every object lives from GlobalsInitialization to GlobalsFinalization and is
// owned here; other code changes values inside them but never replaces them,
// except TargetOut (CreateTargetOut, DestroyTargetOut) and the presets, which
// the simulation's Preset creates once.

#include "core/Modes.h"
#include "platform/NamedLock.h"

class TCalc;
class TElement;
class TRegions;
class TSetup;
class TTarget;

// 0 particle spectra (backscattering, recoil detection, nuclear reactions),
// 1 particle-induced gamma emission.
extern TSimulationMode SimulationMode;
// Width setting of the smoothing of the experimental spectrum.
extern int SmoothWindowWidth;
// True while the cross-section list file is written or updated.
extern bool CreatingListOfCrossSections;

extern TElement* Projectile;  // the incident ion
extern TSetup* Setup;
extern TCalc* Calc;
extern TTarget* Target;  // the sample
// The sample as the outgoing particles see it: Target itself, or a stack of
// its own between CreateTargetOut and DestroyTargetOut.
extern TTarget* TargetOut;
extern TTarget* Foil;    // absorber foil in front of the detector
extern TTarget* Window;  // window in front of the sample
extern TRegions* Regions;

// Program defaults; null until the simulation's Preset creates them.
extern TElement* ProjectilePreset;
extern TSetup* SetupPreset;
extern TCalc* CalcPreset;

// Process-wide handles, created by GlobalsInitialization without taking
// them and kept open for the life of the process. A handle that could not be
// created is empty and every wait on it fails.
extern zorvik::platform::TNamedLock* ZORVIKMutex;           // "Global\ZORVIKMutex"
extern zorvik::platform::TNamedLock* ZORVIKSRIMMutex;       // "Global\ZORVIKSRIMMutex"
extern zorvik::platform::TNamedLock* ZORVIKZBMutex;         // "Global\ZORVIKZBMutex"
extern zorvik::platform::TNamedLock* ZORVIKDPASSMutex;      // "Global\ZORVIKDPASSMutex"
extern zorvik::platform::TNamedLock* ZORVIKCrSecListMutex;  // "Global\ZORVIKCrSecListMutex"
extern zorvik::platform::TNamedLock* ZORVIKMorvantisMutex;  // "Global\ZORVIKMorvantisMutex"

// Opens the named mutex Name for this process (not owned until waited on);
// another instance that opens the same name shares it.
zorvik::platform::TNamedLock* CreateNamedMutex(const char* name);

// TargetOut := a new empty stack of type ttTargetOut; a separate one that
// exists already is freed first.
void CreateTargetOut();
// Frees a separate TargetOut and makes it Target again; nothing otherwise.
void DestroyTargetOut();

void GlobalsInitialization();
// Frees every object independently, so that a failure in one does not keep
// the later ones alive. The mutex handles stay open until the process ends.
void GlobalsFinalization();
