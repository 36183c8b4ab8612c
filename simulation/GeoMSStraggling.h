#pragma once
// Spreads of the exit energy of a reaction product: geometrical straggling
// from the finite beam spot and detector aperture, and the energy spread
// from small-angle multiple scattering on the way in and on the way out.
// Each result is the deviation (keV) of the exit energy from the nominal
// one. lay, el, iso, CrsecNr are 1-based indices into Target as in
// TTarget::Scatter. EnergyBelowZero is only ever set, never cleared.

#include "core/IonState.h"

// IonState: the incident ion at the scattering depth, before scattering.
void StragglingGeometrical(int lay, int el, int iso, int CrsecNr, const TIonState& IonState,
                           TaGauss& Result);
// IonState: the incident ion at the scattering depth with its accumulated
// multiple scattering; cosOut the cosine of the exit angle.
void StragglingMSIn(int lay, int el, int iso, int CrsecNr, const TIonState& IonState, double cosOut,
                    TaGauss& Result, bool& EnergyBelowZero);
// IonStateOut: the outgoing particle at the exit surface with the multiple
// scattering accumulated on the way out.
void StragglingMSOut(int lay, int el, int iso, int CrsecNr, const TIonState& IonStateIn,
                     const TIonState& IonStateOut, double cosOut, TaGauss& Result,
                     bool& EnergyBelowZero);
