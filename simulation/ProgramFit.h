#pragma once
// The fit command on the program's model: the request built from the fit's
// settings, the program's regions and engine rules, the fit run on a copy
// of the program's model with hooks that reach the status bar, the event
// pump and the message boxes, and its result written back: the fitted
// values into Setup and Target, the result window filled and shown when
// the errors were estimated. Out of bounds, aborted or failed by an error
// of a simulation the program's model stays as it was.

#include <string>

#include "simulation/Fit.h"

// Hooks of a fit on the user-interface thread: those of the program's runs
// and the status texts in the status bar.
class TProgramFitHooks final : public TFitHooks {
 public:
  void RunStarts() override;
  void ServeEvents() override;
  void Progress(double E, double x) override;
  void DualScatteringProgress(double Psi, double Phi) override;
  void PileupProgress(int Channel) override;
  bool Aborted() override;
  void Error(const std::string& Caption, const std::string& Text) override;
  void TooManyPoints(int MaxChannel) override;
  void Status(const std::string& Text) override;
};

// Simulations the program's fits run at once, each on its own copy of the
// model: Threads > 0 that many, 0 (the default) the machine's cores. The
// result does not depend on it.
void SetFitThreads(int Threads);
int FitThreads();

// Counters of the latest program fit (see TFitResult).
int FitSimulations();
int FitRescaledEvaluations();
int FitRespreadEvaluations();

// The fit command (see TFitRequest for the inputs). Chi2 is left as it is
// when nothing or only particles * sr is fitted. An exception of a
// simulation propagates with the model unchanged.
void FitProgramModel(bool EnergyCalibration, bool ParticlesSr, bool LayerRoughness,
                     bool LayerComposition, int LayerNr, TChi2Evaluation Chi2Evaluation,
                     const TSpectrum& ExpSpectrum, int MaxIterations, double Accuracy,
                     bool CalculateErrors, int FixedParameter, double& Chi2, bool& Failed,
                     std::string& Msg);
