/*
 * Runs a fit on the program's global model and publishes the outcome. FitProgramModel gathers its
 * arguments, the global regions and the engine's rules into one request, lets Fit work on
 * ProgramModel(), and hands the result to WriteFitResult before it fills the caller's outputs. The
 * hooks pass everything but the status text on to the engine's hooks, so a fit shares the abort
 * flag of ordinary runs. The last result stays in a file-local variable, from which the counters
 * are read.
 */
#include "simulation/ProgramFit.h"

#include "core/Status.h"
#include "physics/transport/Target.h"
#include "simulation/FitResults.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Regions.h"
#include "simulation/Setup.h"

namespace {

// Kept as set, with 0 for the default: a fit request receives this raw value, while FitThreads
// returns what FitThreadsFor makes of it.
int FitThreadSetting = 0;
TFitResult LatestFit;

}  // namespace

void TProgramFitHooks::RunStarts() { ProgramRunHooks().RunStarts(); }
void TProgramFitHooks::ServeEvents() { ProgramRunHooks().ServeEvents(); }
void TProgramFitHooks::Progress(double E, double x) { ProgramRunHooks().Progress(E, x); }
void TProgramFitHooks::DualScatteringProgress(double Psi, double Phi) {
  ProgramRunHooks().DualScatteringProgress(Psi, Phi);
}
void TProgramFitHooks::PileupProgress(int Channel) { ProgramRunHooks().PileupProgress(Channel); }
bool TProgramFitHooks::Aborted() { return ProgramRunHooks().Aborted(); }
void TProgramFitHooks::Error(const std::string& Caption, const std::string& Text) {
  ProgramRunHooks().Error(Caption, Text);
}
void TProgramFitHooks::TooManyPoints(int MaxChannel) {
  ProgramRunHooks().TooManyPoints(MaxChannel);
}
void TProgramFitHooks::Status(const std::string& Text) {
  // The leading colons are needed: inside this class the plain name Status means the method, not
  // the global status bar.
  if (::Status != nullptr) ::Status->Show(Text);
}

void SetFitThreads(int Threads) { FitThreadSetting = Threads; }
int FitThreads() { return FitThreadsFor(FitThreadSetting); }

int FitSimulations() { return LatestFit.Simulations; }
int FitRescaledEvaluations() { return LatestFit.RescaledEvaluations; }
int FitRespreadEvaluations() { return LatestFit.RespreadEvaluations; }

void FitProgramModel(bool EnergyCalibration, bool ParticlesSr, bool LayerRoughness,
                     bool LayerComposition, int LayerNr, TChi2Evaluation Chi2Evaluation,
                     const TSpectrum& ExpSpectrum, int MaxIterations, double Accuracy,
                     bool CalculateErrors, int FixedParameter, double& Chi2, bool& Failed,
                     std::string& Msg) {
  TFitRequest request;
  request.EnergyCalibration = EnergyCalibration;
  request.ParticlesSr = ParticlesSr;
  request.LayerRoughness = LayerRoughness;
  request.LayerComposition = LayerComposition;
  request.LayerNr = LayerNr;
  request.Chi2Evaluation = Chi2Evaluation;
  request.ExpSpectrum = &ExpSpectrum;
  request.Regions = ::Regions;
  request.MaxIterations = MaxIterations;
  request.Accuracy = Accuracy;
  request.CalculateErrors = CalculateErrors;
  request.FixedParameter = FixedParameter;
  request.Threads = FitThreadSetting;
  // Without an engine the two fields keep the defaults of TFitRequest.
  if (::Simulate != nullptr) {
    request.KernelRule = ::Simulate->KernelRule;
    request.HeldAccuracyRK = ::Simulate->HeldAccuracyRK;
  }
  TProgramFitHooks hooks;
  // Cleared before the call, so that if Fit throws, the counters show an empty result and not that
  // of the previous fit.
  LatestFit = TFitResult{};
  LatestFit = Fit(ProgramModel(), request, hooks);
  const TFitResult& r = LatestFit;
  WriteFitResult(r, LayerNr, *::Setup, *::Target);
  // Chi2 is the only conditional output; Failed and Msg are overwritten by every fit that returns.
  if (r.Chi2Computed) Chi2 = r.Chi2;
  Failed = r.Failed;
  Msg = r.Msg;
  if (r.ErrorsEstimated && FitResults != nullptr) {
    // Layers count from 1. With three layers, LayerNr 3 finds the last one, while 0 or 4 gives
    // null. The lookup follows WriteFitResult, so the result window is filled from the layer as it
    // stands after the write-back.
    const TLayer* layer = LayerNr >= 1 && LayerNr <= ::Target->NumberOfLayers()
                              ? ::Target->Layer[LayerNr].get()
                              : nullptr;
    CreateFitResults(*FitResults, r.Parameters, LayerComposition, LayerNr, layer, r.Mean);
    FitResults->Show();
  }
}
