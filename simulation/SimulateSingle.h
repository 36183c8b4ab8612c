#pragma once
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

class TIonState;
class TTarget;

// Slabs from one hand-over to the message loop to the next; the first slab
// of a first-generation call hands over at once.
constexpr int SlabsPerHandOver = 50;

// Moves Ion by dx (1e15 atoms/cm^2 along the normal, positive into the
// target) within the layer of its depth along the direction of cosine
// cosAngle against the normal, with the global calculation settings. An ion
// outside the target is only placed on the nearer surface. A move that
// would leave the layer ends exactly on its back boundary, or just in front
// of its front boundary, and sets LayerBoundary. EnergyLossOnly: no
// straggling.
void MoveParticleOneStep(TIonState& Ion, double dx, double cosAngle, const TTarget& Target,
                         bool& LayerBoundary, bool EnergyLossOnly);
