#pragma once
// What a run computes from: the run's own copies of the model's stacks, setup
// and calculation settings, bound to the stopping data, with the cut-off of
// that data. The engine makes the context when it binds the model at the
// outermost call of a run; the stages of the run read it as a constant and
// never rebind it. The second generation of dual scattering runs on a
// context of its own: that of the run with the sample, the cross-sections
// and the (empty) window of the dual-scattering object.
//
// The copies are the engine's: its sub-runs (thickness distributions,
// substrate tilts, the cells of dual scattering) and its setting guards
// change them for the duration of a calculation and put them back, so the
// context points to them rather than holding them.

class TCalc;
class TElement;
class TListOfCrSecs;
class TSetup;
class TTarget;

struct TRunContext {
  const TElement* Projectile = nullptr;
  TSetup* Setup = nullptr;
  TCalc* Calc = nullptr;
  TTarget* Target = nullptr;
  TTarget* TargetOut = nullptr;  // Target itself or a stack of its own
  TTarget* Foil = nullptr;
  TTarget* Window = nullptr;
  const TListOfCrSecs* ListOfCrSecs = nullptr;
  int SimulationMode = 0;   // 0 particle spectra, 1 gamma yields
  double StoppingEMin = 0;  // keV, first energy of the stopping data in use
};
