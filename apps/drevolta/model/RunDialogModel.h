#pragma once
// What the four run dialogs decide without widgets: the grids and the depth
// they keep from one use to the next, the values they show, and their edits,
// which go to the main program's setup at once. The setup's energy and
// angles from before the dialog are written back when the dialog is left
// without Calculate, and after the calculation (RestoreInitial).

#include "apps/drevolta/model/DepthResolutionRun.h"
#include "apps/drevolta/model/IntervalStep.h"

enum class TRunKind { Depth, Angle, Energy, AngleEnergy };

class TRunDialogModel {
 public:
  // The defaults of the kind: angles 0..90 in 20 points, energies 500..5000
  // in 20 points; for energy and angle together 19 energies and 31 angles;
  // depth 0.
  explicit TRunDialogModel(TRunKind RunKind);

  const TRunKind Kind;
  IZorvikSetup* Setup = nullptr;  // not owned
  double D = 0;                   // 1E15 atoms/cm^2
  TIntervalStep AlphaInterval;
  TIntervalStep EnergyInterval;
  int Geometry = Geometry_Cornell;

  // The dialog offers General too (depth and energy dialogs).
  bool OffersGeneral() const { return Kind == TRunKind::Depth || Kind == TRunKind::Energy; }
  // The geometry shown for the remembered one: General becomes Cornell
  // where it is not offered.
  void ShowGeometry(int Remembered);

  // The dialog is shown: the setup's energy and angles remembered.
  void Remember();
  void RestoreInitial();

  // The values of the controls. For IBM and Cornell the exit angle is the
  // one the setup computes (and stores) for the geometry.
  struct TShown {
    double Energy = 0, Alpha = 0, Beta = 0;
    bool BetaEnabled = false;
  };
  TShown Shown();

  // Edit exits.
  void EnergyExit(double Value) { Setup->PutEnergy(Value); }
  void AlphaExit(double Value) { Setup->PutAlpha(Value); }
  void BetaExit(double Value) { Setup->PutBeta(Value); }
  void DepthExit(double Value) { D = Value; }
  // Min, max or the number of steps (rounded to the nearest integer) of a
  // grid; its step width recomputed.
  static void MinExit(TIntervalStep& Interval, double Value);
  static void MaxExit(TIntervalStep& Interval, double Value);
  static void StepsExit(TIntervalStep& Interval, double Value);

 private:
  double E0 = 0, Alpha0 = 0, Beta0 = 0;
  bool FRemembered = false;
};
