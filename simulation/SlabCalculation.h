#pragma once
// One call of the slab-by-slab calculation in its stages: the start (the
// incident ion through the window, the first step), entering a layer (the
// front values of its reaction slots), the next slab with its step control,
// the hand-over to the hooks, one reaction slot at the slab (its slab
// record), the end of a slab (whether the calculation goes on) and the end
// of the call (the records into the spectra). The stages read the run's
// context and write the engine's workspace; what a call changes in the
// engine is put back when it ends, however it ends.
//
// TSimulate::CalculateSpectrumSingle drives the stages:
//   while (EnterLayer()) { NextSlab(); HandOver(); ReactionsOfSlab(); if (EndOfSlab()) break; }
//   Finish();

#include <chrono>
#include <optional>
#include <vector>

#include "core/IonState.h"
#include "simulation/ReactionProduct.h"
#include "simulation/RunContext.h"
#include "simulation/RunWorkspace.h"
#include "simulation/Simulate.h"
#include "simulation/SimulateSingle.h"
#include "simulation/SpectrumAccumulation.h"

class TLayer;

class TSlabCalculation {
 public:
  // One call of the engine Engine on the context Run (the run's own or that
  // of a second generation, bound to the stopping data), writing into the
  // workspace Work.
  TSlabCalculation(TSimulate& Engine, const TRunContext& Run, TRunWorkspace& Work);
  TSlabCalculation(const TSlabCalculation&) = delete;
  TSlabCalculation& operator=(const TSlabCalculation&) = delete;

  // The layer of the slab's front; false when nothing of the target is
  // left to pass.
  bool EnterLayer();
  // The back of the slab: the energy step from the step control, the depth
  // step from the stopping at the front, the incident ion moved there.
  void NextSlab();
  void HandOver();
  // The reactions of the slab, slot by slot, each slot's record added to
  // the workspace, and the dual scattering of each element after its slots.
  void ReactionsOfSlab();
  // One reaction slot at the slab: the product of the slab's back followed
  // to the detector, the slab's counts and their record (none when the slab
  // adds nothing to the spectra); the slot's front values become those of
  // the back for the next slab.
  std::optional<TSlabRecord> SlotAtSlab(int el, int iso, int CrsecNr);
  // True when the calculation ends after this slab; the back of the slab
  // becomes the front of the next.
  bool EndOfSlab();
  // The records of the call into the spectra.
  void Finish();

  // The incident ion at the front and at the back of the current slab, the
  // slab's layer (1-based) and its energy step (keV).
  const TIonState& IonAtFront() const { return IonIn0; }
  const TIonState& IonAtBack() const { return IonIn1; }
  int Layer() const { return FLay; }
  double EnergyStep() const { return FEnergyStep; }

 private:
  using TClock = std::chrono::steady_clock;

  // The reaction columns of the log at the stages of the product's way.
  class TStageLog final : public TReactionProductLog {
   public:
    explicit TStageLog(TLogFile& Log) : FLog(Log) {}
    void Stage(TReactionStage Stage, const TReactionProduct& P) override;

   private:
    TLogFile& FLog;
  };

  // Puts back what a call changes in the run's setup for its duration,
  // however it is left: the particles*sr of a first-generation call, the
  // dual-scattering object, and the log, which every call closes.
  class TSingleRunGuard {
   public:
    TSingleRunGuard(TSimulate& Sim, TSetup& S, bool Log, bool FirstGeneration)
        : FSim(Sim), FSetup(S), FLog(Log), FFirst(FirstGeneration), FNdO(S.NdO) {}
    ~TSingleRunGuard() {
      if (FFirst) {
        FSetup.NdO = FNdO;
        FSim.FreeDualScattering();
      }
      if (FLog) FSim.CloseLogFile();
    }
    TSingleRunGuard(const TSingleRunGuard&) = delete;
    TSingleRunGuard& operator=(const TSingleRunGuard&) = delete;

   private:
    TSimulate& FSim;
    TSetup& FSetup;
    bool FLog;
    bool FFirst;
    double FNdO;
  };

  // The slab records of one call: those it adds after the records of the
  // calls around it, dropped when a nested call ends however it ends.
  class TSlabRecordsOfCall {
   public:
    explicit TSlabRecordsOfCall(std::vector<TSlabRecord>& Records)
        : FRecords(Records), FFirst(Records.size()) {}
    ~TSlabRecordsOfCall() {
      if (FFirst > 0) FRecords.resize(FFirst);
    }
    TSlabRecordsOfCall(const TSlabRecordsOfCall&) = delete;
    TSlabRecordsOfCall& operator=(const TSlabRecordsOfCall&) = delete;

    std::size_t First() const { return FFirst; }

   private:
    std::vector<TSlabRecord>& FRecords;
    std::size_t FFirst;
  };

  void DualScatteringAt(int el);

  TSimulate& Engine;  // its hooks, abort flag, log and dual scattering
  const TRunContext& Run;
  TRunWorkspace& Work;
  const bool FFirst;
  const bool FLog;
  const TClock::time_point FStart = TClock::now();
  double FProgressTime = 0;
  TIonState IonIn0, IonIn1, IonMid;
  TReactionProduct P;
  // The front values of this generation, kept by the engine from run to
  // run; the front pass of each layer writes those that its slabs read.
  std::vector<TFrontValues>& Front;
  TStageLog FStageLog;
  TReactionProductLog* FProductLog;
  TSingleRunGuard FGuard;
  // The records of this call follow those of the calls around it.
  TSlabRecordsOfCall FRecords;
  bool FEarlyStopAllowed = false;
  int FCounter = 0;
  int FPreviousLayer = 0;
  double FDepthStep = 0;
  bool FAutoStep = false;
  double FEnergyStep = 0;
  // The products' way out; the stacks are those of this generation.
  TProductModel FProduct;
  double FTheta = 0, FCosAlpha = 0;
  double FStepFactor = NoStepFactor;
  bool FLayerBoundaryReached = false;
  bool FFirstSlab = true;
  int FStillSlabs = 0;
  // Of the current slab.
  int FLay = 0;
  const TLayer* FLayer = nullptr;
  double FE0in = 0;
  bool FCountsAdded = false;
};
