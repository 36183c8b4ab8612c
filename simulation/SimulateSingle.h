#pragma once

#include "core/Modes.h"
// The slab-by-slab calculation of one target configuration
// (TSimulate::CalculateSpectrumSingle, defined in SimulateSingle.cpp): the
// incident ion is moved through the sample in slabs; for every slab and
// every reaction of the slab's layer the reaction product is followed to the
// detector at the slab's back (the front values are those of the previous
// slab), the slab's counts are spread between the two ends over the
// detector channels, and the step width adapts so that one slab covers
// about the narrowest detected width.
//
// Choices where the model leaves a point open:
// - The very first slab of a call uses the initial energy step (the one the
//   log records); the step control starts with the second slab.
// - A second-generation call does not stop early when a slab counts nothing
//   (EarlyStopAllowed stays false); the depth, cut-off, abort and layer-number
//   stops apply as in the first generation.
// - A cross-section accuracy other than 2 counts a slab like accuracy 1 (the
//   plain integral of the cross-section over the slab's energies).
// - Setup.NdO and Calc.Accuracy get their values back also when a physics
//   routine raises, and the dual-scattering object is always freed.

class TCalc;
class TIonState;
class TTarget;
class TaGauss;

// Slabs from one hand-over to the message loop to the next; the first slab
// of a first-generation call hands over at once.
constexpr int SlabsPerHandOver = 50;

// Moves Ion by dx (1e15 atoms/cm^2 along the normal, positive into the
// target) within the layer of its depth along the direction of cosine
// cosAngle against the normal, with the calculation settings Calc. An ion
// outside the target is only placed on the nearer surface. A move that
// would leave the layer ends exactly on its back boundary, or just in front
// of its front boundary, and sets LayerBoundary. EnergyLossOnly: no
// straggling.
void MoveParticleOneStep(TIonState& Ion, double dx, double cosAngle, const TTarget& Target,
                         const TCalc& Calc, bool& LayerBoundary, bool EnergyLossOnly);

// Step factor of a slab without a reaction slot that set one.
constexpr double NoStepFactor = 1000000;

// What the energy step of a slab depends on.
struct TStepControl {
  double EnergyStep = 0;  // keV, the previous slab's
  bool AutoStep = false;
  bool AfterBoundary = false;  // the previous slab ended on a layer boundary
  bool FirstSlab = false;
  TSimulationMode SimulationMode =
      TSimulationMode::Particles;    // 0 particle spectra, 1 gamma yields
  double StepFactor = NoStepFactor;  // smallest slot ratio of the previous slab
  double FWHM = 0;                   // keV, of the incident ion's energy
  double E0 = 0;                     // keV, beam energy
  double E = 0;                      // keV, incident ion's mean energy at the slab's front
  double NearestBreak = 0;           // keV, nearest break energy of the cross-sections
  bool Charged = false;
  double EMin = 0;  // keV, cut-off
  // Automatic slabs this many times wider than the step control's target
  // (the low accuracy).
  double Widen = 1;
};

// Energy step of a slab: with automatic steps (from the second slab on, not
// right after a layer boundary) the previous step times the step factor, or
// the incident width; then within 0.1 keV .. E0/10, finer near a break energy
// of the cross-section data, and not below the cut-off.
double SlabEnergyStep(const TStepControl& Control);

// Step factor of one reaction slot: the narrowest of the detected widths at
// the slab's back and front over the detected interval between them, doubled
// for symmetric distributions and raised up to 1.6 times for slightly
// asymmetric ones; NoStepFactor for an empty interval.
double SlotStepFactor(const TaGauss& Back, const TaGauss& Front);

// Counts per keV at the two ends of a slab's detected interval Ef .. Eb: the
// end weights W σ, each scaled by the ratio of the ends' distances to the
// middle product's energy Em when both exceed 0.1 keV, then normalised so
// that the trapezoid over the interval holds the slab's N counts.
struct TSlabCounts {
  double Front = 0;
  double Back = 0;
};
TSlabCounts SlabEndCounts(double W, double CrSecFront, double CrSecBack, double Ef, double Eb,
                          double Em, double N);
