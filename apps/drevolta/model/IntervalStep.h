#pragma once
// An equidistant grid of a run series: NumSteps points from FMin to FMax
// (descending when FMin > FMax). One point lies at FMin; none for fewer
// than one step.

struct TIntervalStep {
  double FStepWidth = 0;
  double FMin = 0;
  double FMax = 0;
  int FNumSteps = 0;

  void SetValues(double AMin, double AMax, int ANumSteps) {
    FMin = AMin;
    FMax = AMax;
    FNumSteps = ANumSteps;
    UpdateStepWidth();
  }
  // (FMax - FMin) / (FNumSteps - 1) from two points on, else 0.
  void UpdateStepWidth() { FStepWidth = FNumSteps >= 2 ? (FMax - FMin) / (FNumSteps - 1) : 0; }
  // Point i, counted from 1.
  double Step(int i) const { return FMin + (i - 1) * FStepWidth; }
};
