/*
 * Holds the state of a run dialog and passes its edits straight to the setup, which is therefore
 * changed while the dialog is open. Remember has to run before Shown and before any edit, because
 * RestoreInitial can only write back what was stored then.
 */
#include "apps/drevolta/model/RunDialogModel.h"

#include <climits>
#include <cmath>

TRunDialogModel::TRunDialogModel(TRunKind RunKind) : Kind(RunKind) {
  switch (RunKind) {
    case TRunKind::Depth:
      break;
    case TRunKind::Angle:
      AlphaInterval.SetValues(0, 90, 20);
      break;
    case TRunKind::Energy:
      EnergyInterval.SetValues(500, 5000, 20);
      break;
    case TRunKind::AngleEnergy:
      EnergyInterval.SetValues(500, 5000, 19);
      AlphaInterval.SetValues(0, 90, 31);
      break;
  }
}

void TRunDialogModel::ShowGeometry(int Remembered) {
  if (Remembered == Geometry_IBM || Remembered == Geometry_Cornell)
    Geometry = Remembered;
  else
    Geometry =
        OffersGeneral() && Remembered == Geometry_General ? Geometry_General : Geometry_Cornell;
}

void TRunDialogModel::Remember() {
  E0 = Setup->GetEnergy();
  Alpha0 = Setup->GetAlpha();
  Beta0 = Setup->GetBeta();
  FRemembered = true;
}

void TRunDialogModel::RestoreInitial() {
  // Does nothing until Remember has run, so the zeros E0, Alpha0 and Beta0 start with never reach
  // the setup. It may be called repeatedly.
  if (!FRemembered || !Setup) return;
  Setup->PutEnergy(E0);
  Setup->PutAlpha(Alpha0);
  Setup->PutBeta(Beta0);
}

// Not a pure read: unless the geometry is General, SetBeta replaces the setup's exit angle. For
// the two angle kinds Beta stays 0.
TRunDialogModel::TShown TRunDialogModel::Shown() {
  TShown s;
  s.Energy = Setup->GetEnergy();
  s.Alpha = Setup->GetAlpha();
  s.BetaEnabled = Geometry == Geometry_General;
  if (Kind == TRunKind::Depth || Kind == TRunKind::Energy)
    s.Beta = s.BetaEnabled ? Setup->GetBeta() : Setup->SetBeta(Geometry);
  return s;
}

void TRunDialogModel::MinExit(TIntervalStep& Interval, double Value) {
  Interval.FMin = Value;
  Interval.UpdateStepWidth();
}

void TRunDialogModel::MaxExit(TIntervalStep& Interval, double Value) {
  Interval.FMax = Value;
  Interval.UpdateStepWidth();
}

void TRunDialogModel::StepsExit(TIntervalStep& Interval, double Value) {
  // A count beyond the integers (or no number at all) is kept within them.
  const double r = std::round(Value);
  // NaN is tested first because it fails both comparisons and would reach the cast, which is
  // undefined for it. 2.6 gives 3, 1e12 gives INT_MAX.
  Interval.FNumSteps = std::isnan(r)  ? 0
                       : r >= INT_MAX ? INT_MAX
                       : r <= INT_MIN ? INT_MIN
                                      : static_cast<int>(r);
  Interval.UpdateStepWidth();
}
