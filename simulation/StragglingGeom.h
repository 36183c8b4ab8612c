#pragma once
// Geometrical and multiple-scattering spreads of the exit energy of a
// reaction product, on an explicit model.
//
// Geometrical: the finite beam spot and detector aperture make the exit and
// scattering angles vary around the nominal ones; the product is followed
// out along the shifted directions in the width and the height of the
// aperture.
// Multiple scattering: small-angle scattering of the incident ion on its way
// in and of the product on its way out spreads the direction and, through
// the kinematics and the path length, the exit energy. Each side combines
// an angular part (shifted scattering angle) and an energy part (the energy
// spread the multiple scattering already caused), in the scattering plane
// and across it.
//
// Each result is the deviation (keV) of the exit energy from the nominal one,
// an asymmetric Gaussian whose shape follows Calc.StragglingShape: symmetric
// for the Gaussian shape. lay, el, iso, CrsecNr are 1-based indices into
// Model.Target as in TTarget::Scatter.
// EnergyBelowZero is only ever set, never cleared.

#include <string>

#include "core/IonState.h"

class TCalc;
class TSetup;
class TTarget;

struct TStragglingModel {
  const TSetup& Setup;    // angles, their cached cosines and derivatives
  const TCalc& Calc;      // straggling shape and multiple-scattering model
  const TTarget& Target;  // the sample, where the reaction happens
  TTarget& TargetOut;     // the sample as the outgoing particle sees it
};

// IonState: the incident ion at the scattering depth, before scattering.
void StragglingGeometrical(const TStragglingModel& Model, int lay, int el, int iso, int CrsecNr,
                           const TIonState& IonState, TaGauss& Result);
// IonState: the incident ion at the scattering depth with its accumulated
// multiple scattering; cosOut the cosine of the exit angle. Throws
// EMathError (after the error box) when Calc names no multiple-scattering
// model.
void StragglingMSIn(const TStragglingModel& Model, int lay, int el, int iso, int CrsecNr,
                    const TIonState& IonState, double cosOut, TaGauss& Result,
                    bool& EnergyBelowZero);
// IonStateOut: the outgoing particle at the exit surface with the multiple
// scattering accumulated on the way out. Throws like StragglingMSIn.
void StragglingMSOut(const TStragglingModel& Model, int lay, int el, int iso, int CrsecNr,
                     const TIonState& IonStateIn, const TIonState& IonStateOut, double cosOut,
                     TaGauss& Result, bool& EnergyBelowZero);

// Widths that came out negative: both negative exchange sides, one negative
// makes a one-sided distribution of the combined width.
void NormaliseWidths(TaGauss& G);

// Signed widths wp, wm of the two shifted trajectories from their magnitudes:
// the sign follows the larger of the angular part dA and the energy part dE
// (dE when equal). When the two parts nearly cancel (opposite signs, their
// sum below a quarter of their magnitudes) wp and wm are drawn towards
// their average, fully when the sum vanishes.
void CombineMSWidths(double dA, double dE, double& wp, double& wm);

// The message that refuses multiple scattering without a model, under
// MSModelErrorCaption; empty for the models 0 and 1.
inline constexpr char MSModelErrorCaption[] = "Invalid multiple scattering model";
std::string MSModelError(const TCalc& Calc);
// Throws EMathError with that message when there is one.
void CheckMSModel(const TCalc& Calc);
