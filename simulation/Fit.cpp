#include "simulation/Fit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#include "core/Calc.h"
#include "core/Constants.h"
#include "core/Gamma.h"
#include "core/StringUtils.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "simulation/FitResults.h"
#include "simulation/Regions.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"

// ---------------------------------------------------------------------------
// TFitParameters

TFitParameters::TFitParameters(bool EnergyCalibration, bool ParticlesSr, bool LayerRoughness,
                               bool LayerComposition, bool LayerExists, int NumLayerElements,
                               int FixedParameter) {
  std::array<bool, MaxFitParameters + 1> fitted{};
  fitted[FitSlotA] = fitted[FitSlotB] = EnergyCalibration;
  fitted[FitSlotNdO] = ParticlesSr;
  fitted[FitSlotRoughness] = LayerRoughness && LayerExists;
  const int elements = LayerExists ? std::clamp(NumLayerElements, 0, MaxLayerElements) : 0;
  for (int el = 1; el <= elements; ++el)
    fitted[static_cast<std::size_t>(FitSlotFirstAmount + el - 1)] = LayerComposition;

  int pos = 0;
  for (int slot = 1; slot <= MaxFitParameters; ++slot) {
    if (!fitted[static_cast<std::size_t>(slot)]) continue;
    ++pos;
    if (pos == FixedParameter) continue;
    const int p = FixedParameter > 0 && pos > FixedParameter ? pos - 1 : pos;
    FPos[static_cast<std::size_t>(slot)] = p;
    FSlot[static_cast<std::size_t>(p)] = slot;
    FNum = p;
  }
}

int TFitParameters::PosInParameter(int Slot) const {
  if (Slot < 1 || Slot > MaxFitParameters) return 0;
  return FPos[static_cast<std::size_t>(Slot)];
}

int TFitParameters::SlotOfPosition(int Pos) const {
  if (Pos < 1 || Pos > FNum) return 0;
  return FSlot[static_cast<std::size_t>(Pos)];
}

// ---------------------------------------------------------------------------
// Cut-off of the search's runs

std::vector<TProductReach> ProductReach(const std::vector<TSlabRecord>& Records) {
  std::vector<TProductReach> reach;
  reach.reserve(Records.size());
  for (const TSlabRecord& r : Records)
    reach.push_back({std::min(r.G1.E0, r.G2.E0), std::max(r.G1.E0, r.G2.E0),
                     std::max({r.G1.slow, r.G1.sup, r.G2.slow, r.G2.sup}), r.Z});
  return reach;
}

double FitCutOffEnergy(const std::vector<TProductReach>& Reach,
                       const std::function<double(int Z)>& Lowest) {
  double cut = std::numeric_limits<double>::infinity();
  for (const TProductReach& r : Reach) {
    const double lowest = Lowest(r.Z);
    if (r.High + FitReachWidths * r.Width >= lowest)
      cut = std::min(cut, r.Low - FitCutOffMargin * std::fabs(lowest));
  }
  return std::isfinite(cut) ? cut : -std::numeric_limits<double>::infinity();
}

// ---------------------------------------------------------------------------
// The fit

namespace {

std::size_t Ix(int i) { return static_cast<std::size_t>(i); }

// Start steps: this fraction of each value, at least the floor of its slot.
constexpr double StartStepFraction = 0.02;
// The search minimises the weighted chi-square far from the minimum and
// goes on with the same vertices in the likelihood once they span at most
// this many chi-square units of it (or the simplex has collapsed): about
// one standard error along each of a few parameters.
constexpr double LikelihoodSpread = 3;
// A restart around the best vertex of a collapsed simplex takes steps of
// this many times the simplex's extent in each position, up to the start
// steps and at least the steps of the accuracy (AccuracySteps x Accuracy
// of the value), but no more than MaxLeastRestartStep of the start steps:
// a restart at a coarse accuracy starts near the collapsed simplex too.
// Where the collapsed simplex still spans more than RestartRise chi-square
// units, the steps and their least shrink by the square root of
// RestartRise over that spread, so that the restart spans about
// RestartRise: chi-square rises with the square of a step.
constexpr double RestartSpread = 10;
constexpr double AccuracySteps = 10;
constexpr double MaxLeastRestartStep = 0.1;
constexpr double RestartRise = 1;
// Standard deviations of chi-square above the degrees of freedom beyond
// which a collapsed simplex restarts with the start steps.
constexpr double FarAboveSigmas = 5;
// The search profiles particles * sr (see FProfileNdO) once the weighted
// chi-square of its best vertex is within this many times the degrees of
// freedom: the model then follows the shape of the spectrum. Farther out a
// vertex's best particles * sr can make a wrong model cheap (a film's peak
// gone, the substrate scaled up), and the simplex would follow it there.
// The simplex of the hand-over spans the extent of the one before, at
// least this share of the start steps.
constexpr double ProfileChi2PerDof = 10;
constexpr double LeastProfiledStep = 0.01;
// Simulated counts below this are taken as this in the likelihood, so that
// measured counts where nothing is simulated cost a finite amount.
constexpr double MinExpectedCounts = 1e-10;

using TStepSizes = std::array<double, MaxFitParameters + 1>;
using TMatrix = std::vector<std::vector<double>>;

// The raises of the diagonal of a curvature estimate (each a share of the
// diagonal) tried in turn until it is positive definite.
constexpr std::array<double, 5> CurvatureRaises{0, 1e-2, 1e-1, 1, 10};

// C lower triangular with C C^T = A, A's diagonal raised by the share
// Raise of itself; false where that is not positive definite.
bool Cholesky(const TMatrix& A, double Raise, TMatrix& C) {
  const std::size_t d = A.size();
  C.assign(d, std::vector<double>(d, 0));
  for (std::size_t i = 0; i < d; ++i)
    for (std::size_t k = 0; k <= i; ++k) {
      double sum = i == k ? A[i][i] * (1 + Raise) : A[i][k];
      for (std::size_t m = 0; m < k; ++m) sum -= C[i][m] * C[k][m];
      if (i != k) {
        C[i][k] = sum / C[k][k];
      } else if (sum > 0) {
        C[i][i] = std::sqrt(sum);
      } else {
        return false;
      }
    }
  return true;
}

// Workers from which a step evaluates the trials of the next one ahead, and
// the most it evaluates ahead: more run side by side slow each other.
constexpr int MinWorkersAhead = 6;
constexpr std::size_t MaxAhead = 9;
// Transports a fit keeps for the shortcuts.
constexpr std::size_t KeptTransports = 4;

// An evaluation of the fit ended by the abort command; unwinds to the end
// of the search.
struct TFitAbort {};

// Raises the cut-off energy of a run for its duration.
class TCutOffGuard {
 public:
  TCutOffGuard(TCalc& C, double CutOff) : FCalc(C), FBefore(C.EMin) {
    FCalc.EMin = std::max(FBefore, CutOff);
  }
  ~TCutOffGuard() { FCalc.EMin = FBefore; }
  TCutOffGuard(const TCutOffGuard&) = delete;
  TCutOffGuard& operator=(const TCutOffGuard&) = delete;

 private:
  TCalc& FCalc;
  double FBefore;
};

// Counters of a fit and of the fits of its error estimate.
struct TFitCounters {
  int Simulations = 0;
  int Rescaled = 0;
  int Respread = 0;
};

// The model a fit works on: a copy of the model it was given, which the
// search moves and puts back.
struct TFitModel {
  TElement Projectile;
  TSetup Setup;
  TCalc Calc;
  TTarget Target{ttTarget}, TargetOut{ttTargetOut}, Foil{ttFoil}, Window{ttWindow};
  bool SeparateOut = false;
  const TListOfCrSecs* CrSecs = nullptr;
  TSimulationMode SimulationMode = TSimulationMode::Particles;

  explicit TFitModel(const TRunModel& M)
      : Setup(M.Setup), Calc(M.Calc), CrSecs(M.ListOfCrSecs), SimulationMode(M.SimulationMode) {
    Projectile.SetEqual(M.Projectile, false);
    Target.SetEqual(M.Target);
    SeparateOut = M.TargetOut != M.Target;
    if (SeparateOut) TargetOut.SetEqual(M.TargetOut);
    Foil.SetEqual(M.Foil);
    Window.SetEqual(M.Window);
  }
};

// The engine's rules of a fit's runs.
struct TFitRunRules {
  TKernelRule KernelRule = TKernelRule::ClosedForm;
  double HeldAccuracyRK = 0;
};

// One evaluation engine of a fit: a copy of the fit's model and an engine
// on it. The log stays off in the copies of a fit that runs on several
// threads.
struct TFitWorker {
  TElement Projectile;
  TSetup Setup;
  TCalc Calc;
  TTarget Target{ttTarget}, TargetOut{ttTargetOut}, Foil{ttFoil}, Window{ttWindow};
  std::unique_ptr<TSimulate> Engine;

  TSetup& RunSetup() { return Setup; }
  TCalc& RunCalc() { return Calc; }
  TTarget& RunTarget() { return Target; }
  TSimulate& RunEngine() { return *Engine; }

  // The copies made anew from M; the engine reports to Hooks (null: its
  // own, which see its abort flag alone).
  void Sync(const TFitModel& M, const TFitRunRules& Rules, bool KeepLog, TRunHooks* Hooks) {
    Projectile.SetEqual(&M.Projectile, false);
    Setup.SetEqual(&M.Setup);
    Calc.SetEqual(&M.Calc);
    if (!KeepLog) Calc.LogFile = false;
    Target.SetEqual(&M.Target);
    if (M.SeparateOut) TargetOut.SetEqual(&M.TargetOut);
    Foil.SetEqual(&M.Foil);
    Window.SetEqual(&M.Window);
    Engine = std::make_unique<TSimulate>(TRunModel{&Projectile, &Setup, &Calc, &Target,
                                                   M.SeparateOut ? &TargetOut : &Target, &Foil,
                                                   &Window, M.CrSecs, M.SimulationMode});
    Engine->KernelRule = Rules.KernelRule;
    Engine->HeldAccuracyRK = Rules.HeldAccuracyRK;
    Engine->SetHooks(Hooks);
  }
};

// The workers of a fit and the threads that run them: task i of a batch
// runs on whichever worker is free, the calling thread taking its share and
// serving the hooks between its tasks (their abort reaches every worker's
// run). A fit on one thread runs on the calling thread alone, its runs
// reporting to the hooks themselves.
class TFitPool {
 public:
  TFitPool(int Threads, TFitHooks& Hooks)
      : FWorkers(static_cast<std::size_t>(std::max(Threads, 1))), FHooks(Hooks) {
    for (std::size_t w = 1; w < FWorkers.size(); ++w)
      FThreads.emplace_back([this, w] { Serve(FWorkers[w]); });
  }
  ~TFitPool() {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FStop = true;
    }
    FWake.notify_all();
    for (std::thread& t : FThreads) t.join();
  }
  TFitPool(const TFitPool&) = delete;
  TFitPool& operator=(const TFitPool&) = delete;

  int Size() const { return static_cast<int>(FWorkers.size()); }
  void Sync(const TFitModel& M, const TFitRunRules& Rules) {
    const bool alone = FWorkers.size() == 1;
    for (TFitWorker& w : FWorkers) w.Sync(M, Rules, alone, alone ? &FHooks : nullptr);
  }
  bool Aborted() const { return FAborted.load(); }

  // Task(i, worker) for i = 0..Count - 1; Serial: all on the calling thread.
  // The first failure (lowest i) is thrown once every task has ended.
  void Run(int Count, bool Serial, const std::function<void(int, TFitWorker&)>& Task) {
    FErrors.assign(static_cast<std::size_t>(Count), nullptr);
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FTask = &Task;
      FCount = Count;
      FNext = 0;
      FBusy = Serial ? 0 : static_cast<int>(FThreads.size());
      ++FBatch;
    }
    if (!Serial) FWake.notify_all();
    // With workers, the calling thread serves the hooks after each of its
    // own tasks and, while the workers finish theirs, at least once and then
    // every few milliseconds: the window stays live and an abort is seen.
    const bool alone = FWorkers.size() == 1;  // its runs serve the hooks themselves
    std::exception_ptr served;
    const auto serve = [&] {
      if (alone || served) return;
      try {
        ServeMessages();
      } catch (...) {
        served = std::current_exception();
        const std::lock_guard<std::mutex> lock(FMutex);
        FNext = FCount;
      }
    };
    for (int i = Take(); i >= 0; i = Take()) {
      Execute(i, FWorkers[0]);
      serve();
    }
    serve();
    std::unique_lock<std::mutex> lock(FMutex);
    while (!FDone.wait_for(lock, std::chrono::milliseconds(20), [this] { return FBusy == 0; })) {
      lock.unlock();
      serve();
      lock.lock();
    }
    FTask = nullptr;
    lock.unlock();
    if (served) std::rethrow_exception(served);
    for (const std::exception_ptr& e : FErrors)
      if (e) std::rethrow_exception(e);
  }

 private:
  int Take() {
    const std::lock_guard<std::mutex> lock(FMutex);
    return FNext < FCount ? FNext++ : -1;
  }
  void Execute(int i, TFitWorker& W) {
    try {
      (*FTask)(i, W);
    } catch (...) {
      FErrors[static_cast<std::size_t>(i)] = std::current_exception();
    }
  }
  void Serve(TFitWorker& W) {
    long seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(FMutex);
        FWake.wait(lock, [&] { return FStop || (FBatch != seen && FBusy > 0); });
        if (FStop) return;
        seen = FBatch;
      }
      for (int i = Take(); i >= 0; i = Take()) Execute(i, W);
      const std::lock_guard<std::mutex> lock(FMutex);
      if (--FBusy == 0) FDone.notify_all();
    }
  }
  // The hooks between two tasks of the calling thread; their abort ends
  // the runs of every worker.
  void ServeMessages() {
    FHooks.ServeEvents();
    if (!FHooks.Aborted()) return;
    FAborted = true;
    for (TFitWorker& w : FWorkers)
      if (w.Engine) w.Engine->Abort = true;
  }

  std::vector<TFitWorker> FWorkers;
  TFitHooks& FHooks;
  std::vector<std::thread> FThreads;
  std::mutex FMutex;
  std::condition_variable FWake, FDone;
  const std::function<void(int, TFitWorker&)>* FTask = nullptr;
  int FCount = 0, FNext = 0, FBusy = 0;
  long FBatch = 0;
  bool FStop = false;
  std::atomic<bool> FAborted{false};
  std::vector<std::exception_ptr> FErrors;
};

class TFitRun {
 public:
  TFitRun(TFitModel& Model, const TFitRequest& Request, TFitHooks& Hooks, TFitCounters& Counters,
          bool EnergyCalibration, bool ParticlesSr, bool LayerRoughness, bool LayerComposition,
          int LayerNr, TChi2Evaluation Chi2Evaluation, const TSpectrum& ExpSpectrum,
          int MaxIterations, double Accuracy, bool CalculateErrors, int FixedParameter,
          TFitPool* Pool = nullptr, double HeldAccuracyRK = 0)
      : M(Model),
        FRequest(Request),
        FRegions(*Request.Regions),
        FHooks(Hooks),
        FCounters(Counters),
        FHeldAccuracyRK(HeldAccuracyRK),
        FPool(Pool),
        FEnergyCalibration(EnergyCalibration),
        FParticlesSr(ParticlesSr),
        FLayerRoughness(LayerRoughness),
        FLayerComposition(LayerComposition),
        FLayerNr(LayerNr),
        FChi2Evaluation(Chi2Evaluation),
        FExp(ExpSpectrum),
        FMaxIterations(std::max(MaxIterations, 1)),
        FAccuracy(Accuracy),
        FCalculateErrors(CalculateErrors),
        FParameters(EnergyCalibration, ParticlesSr, LayerRoughness, LayerComposition,
                    FitLayer() != nullptr, FitLayer() != nullptr ? FitLayer()->NumElements : 0,
                    FixedParameter),
        n(FParameters.NumParameters()) {}

  void Run(double& Chi2, bool& Failed, std::string& Msg);

  // Some simulation of this fit, or of a fit of its error estimate, was
  // ended by the abort command.
  bool Aborted = false;
  // The minimised chi-square at the result, and the degrees of freedom of
  // its reported chi-square.
  double Objective = 0, StartObjective = 0;
  int DegreesOfFreedom = 0;
  // Of a successful fit that estimated errors: the mean vertex with its
  // errors, chi-square and quality of fit.
  bool ErrorsEstimated = false;
  TVertex Mean;
  const TFitParameters& Parameters() const { return FParameters; }

 private:
  TLayer* FitLayer() const {
    if (FLayerNr < 1 || FLayerNr > M.Target.NumberOfLayers()) return nullptr;
    return M.Target.Layer[FLayerNr].get();
  }
  int Pos(int Slot) const { return FParameters.PosInParameter(Slot); }

  void Search(double& Chi2, bool& Failed, std::string& Msg);
  void FillWeights();
  TStepSizes StartSteps(const TVertex& V) const;
  // The steps of a restart around First from the extent of the simplex.
  TStepSizes RestartSteps(const TVertex& First) const;
  // The regular simplex around First (evaluated unless its Chi2 is known),
  // or with Axes one step along each position: then a vertex of the
  // calibration or of particles * sr differs from First in that alone and
  // takes the shortcuts.
  void StartSimplex(const TVertex& First, const TStepSizes& S, bool Axes = false);
  // The vertices evaluated anew in the likelihood.
  void ChangeToLikelihood();
  // The hand-over to the likelihood with particles * sr profiled: a
  // simplex over the other positions about the best vertex, its axes
  // balanced, then turned to the curvature.
  void ProfileParticlesSr();
  // An axis whose vertex of a simplex from StartSimplex with Axes rises by
  // more than Target over the first vertex reaches beyond the minimum
  // along it: its step shrinks with the square root of the rise
  // (chi-square rises with the square of a step) and it is evaluated anew.
  void BalanceAxes(double Target);
  // Turns a simplex from StartSimplex with Axes into one along conjugate
  // directions of the curvature of chi-square about the first vertex, from
  // the axes and further evaluations about it, each vertex rising by about
  // the fall to the quadratic minimum; false, with the simplex as it was,
  // where the curvature is not positive.
  bool OrientToCurvature();
  // The positions the simplex moves: all but a profiled particles * sr.
  std::vector<int> MovedPositions() const {
    std::vector<int> moved;
    for (int j = 1; j <= n; ++j)
      if (!FProfileNdO || j != Pos(FitSlotNdO)) moved.push_back(j);
    return moved;
  }
  // One iteration: reflection with its expansion, contraction or shrink.
  void Step();
  // The reflection, expansion and contraction of the worst vertex of Vs.
  struct TTrials {
    TVertex R, E, C;
    bool OutR = false, OutE = false, OutC = false;
  };
  TTrials TrialsOf(const std::vector<TVertex>& Vs, int Worst) const;
  // The trials of the next step for each of T's R, E, C that Taken says
  // may take the worst vertex's place, the likelier first.
  using TTaken = std::array<bool, 3>;
  std::vector<TVertex> AheadOf(const TTrials& T, const TTaken& Taken) const;
  // Every position of the best and the worst vertex agrees to the
  // accuracy.
  bool ParametersAgree() const;
  // The simplex has collapsed: its chi-square spread is within the
  // tolerance, or its parameters agree and its best vertex has stopped
  // falling.
  bool Converged() const;
  // The chi-square spread (worst less best vertex) is within
  // FitChi2Tolerance.
  bool SpreadWithinTolerance() const;
  // Chi2 lies so far above the degrees of freedom that a collapse there is
  // taken to be beside the minimum: the restart takes the start steps.
  bool FarAboveTheMinimum(double Chi2) const;
  // The model at the result, chi-square, the check of unmoved parameters,
  // the errors and the quality of fit.
  void Finish(const TVertex& Start, bool Converged, double& Chi2, bool& Failed, std::string& Msg);
  void Restore();

  // The model's value of each fitted slot.
  void ReadModel(TVertex& V) const;
  // V into the fit's model, or into a worker's copy of it.
  void WriteModel(const TVertex& V) const { WriteModel(V, M.Setup, M.Target); }
  void WriteModel(const TVertex& V, TSetup& S, TTarget& T) const;

  // The chi-square minimised by the search (see FLikelihood), the reported
  // chi-square with the weights spectrum or the integrals, and the channels (regions) it counted.
  struct TChi2 {
    double Objective = 0, Reported = 0;
    int Channels = 0;
  };
  TChi2 Chi2Of(std::span<const double> sim) const;
  // The cut-off energy of a search's run at the calibration S (see
  // FitCutOffEnergy); minus infinity for a full run.
  double CutOffFor(const TSetup& S) const;
  // The lowest channel of the regions, at least 0.
  int LowestComparedChannel() const;
  // How V can be evaluated from a kept transport.
  enum class TShortcut { None, Rescale, Respread };
  struct TTransport;
  // The kept transport V can be evaluated from, and how; null for none.
  const TTransport* ShortcutTo(const TVertex& V, double CutOff, TShortcut& How) const;
  // One evaluation on a worker; it reads the kept transports and changes
  // nothing of the run, so that evaluations can run side by side.
  struct TEvaluation {
    std::vector<double> Counts;
    std::vector<TSlabRecord> Records;
    bool Transported = false, RecordsValid = false, Usable = false, Aborted = false;
    TShortcut How = TShortcut::None;
    double CutOff = 0;  // of the run
    TChi2 Chi;
    // Particles * sr of Counts and Records, and with FProfileNdO the best
    // one, at which Chi is evaluated.
    double RunNdO = 0, BestNdO = 0;
  };
  TEvaluation EvaluateOn(TFitWorker& W, const TVertex& V) const;
  // The vertices evaluated side by side, their Chi2 set; the end of the fit
  // when a simulation was aborted. What they transported is kept only by
  // Remember, so that every vertex of an iteration is evaluated from the
  // transports kept before it, however many run at once.
  std::vector<TEvaluation> EvaluateBatch(const std::vector<TVertex*>& Vs);
  void Remember(const TVertex& V, TEvaluation& E);
  // V's evaluation when a step evaluated it ahead and a run now would not
  // take a shortcut (which kept transports could change).
  bool TakeAhead(TVertex& V, TEvaluation& E);
  // One vertex: the program's model follows it, its transport is kept, and
  // FReportedChi2 and FChannelsInRange are its values; V takes its best
  // particles * sr when the search profiles it.
  double Evaluate(TVertex& V);
  // The factor of particles * sr that minimises the likelihood chi-square
  // of the simulated counts Sim (see FProfileNdO); 1 when none is found.
  double BestScale(std::span<const double> Sim) const;
  // The vertices of the simplex: one more than the positions it moves.
  int Vertices() const { return FDimensions + 1; }
  bool Serial() const { return FPool->Size() == 1; }
  // Clamps negative values other than the offset to 0; true when one was.
  bool Clamp(TVertex& V) const;
  void CheckVertex(TVertex& V) { FOutOfBounds = Clamp(V); }
  // One run at Given (the model as the fit finds it).
  void SumOfCounts(const TVertex& Given, double& SumExp, double& SumSim);
  void Order();
  void ParameterError(TVertex& B);
  // The errors of B from the curvature matrix of chi-square about B, which
  // takes the correlations of the positions into account; B's errors of
  // the positions alone set the steps.
  void CorrelatedErrors(TVertex& B);

  void ShowStatus(const std::string& Text) { FHooks.Status(Text); }

  TFitModel& M;
  const TFitRequest& FRequest;
  const TRegions& FRegions;
  TFitHooks& FHooks;
  TFitCounters& FCounters;
  // Energy-loss accuracy of the runs, held at that of the start calibration
  // for one fit (an inner fit keeps the outer one's), so that the transport
  // does not depend on a and a calibration step needs none.
  double FHeldAccuracyRK;
  TFitPool* FPool;
  std::unique_ptr<TFitPool> FOwnPool;
  const bool FEnergyCalibration, FParticlesSr, FLayerRoughness, FLayerComposition;
  const int FLayerNr;
  const TChi2Evaluation FChi2Evaluation;
  const TSpectrum& FExp;
  const int FMaxIterations;
  const double FAccuracy;
  const bool FCalculateErrors;
  const TFitParameters FParameters;
  const int n;

  std::unique_ptr<TSetup> FSetupCopy;
  std::unique_ptr<TTarget> FTargetCopy;
  std::unique_ptr<TCalc> FCalcCopy;
  TSpectrum FWeights;

  std::vector<TVertex> FVertex;  // 1..Vertices()
  // The spectrum is proportional to particles * sr, and the likelihood
  // chi-square has a closed-form minimum in it for given other values (see
  // BestScale). With FProfileNdO, from the hand-over to the likelihood on,
  // the search's evaluations each take that minimum, so that the simplex
  // moves the other positions only (FDimensions of them) and particles * sr
  // follows at no simulation cost; the trials run at FProfiledRunNdO. The
  // error estimate varies it as every other position.
  bool FProfileNdO = false;
  int FDimensions = 0;
  double FProfiledRunNdO = 0;
  int L = 1, H = 1;
  bool FOutOfBounds = false;
  std::vector<double> FBestHistory;  // chi-square of L after each iteration
  TStepSizes FScale{};               // start steps of the current simplex
  // Of the latest evaluation: chi-square by the weights spectrum or the
  // integrals, and the channels (regions) it counted.
  double FReportedChi2 = 0;
  int FChannelsInRange = 0;
  // The products' reach of the fit's first full run (see FitCutOffEnergy),
  // empty when its records do not hold the whole spectrum; and whether the
  // runs are the full ones (the result and its errors).
  std::vector<TProductReach> FReach;
  bool FFullRuns = false;
  // The cut-off energies are rounded down to multiples of this (the margin
  // of the lowest compared energy when the reach was taken), so that
  // evaluations whose calibrations differ a little run to the same cut-off
  // and take the shortcuts from each other.
  double FCutOffGrid = 0;
  // The search minimises the weighted chi-square far from the minimum,
  // where it is robust, and then the Poisson likelihood chi-square, which
  // is unbiased at low counts (see LikelihoodSpread).
  bool FLikelihood = false;
  // The latest transports' parameters, counts and (when they hold its
  // spectrum alone) slab records: an evaluation that differs from one of them
  // only in NdO rescales its counts, one that differs only in a, b and NdO
  // spreads its records anew. The vertices of a restart's simplex each
  // differ from the first vertex in one parameter.
  struct TTransport {
    std::vector<double> Param;
    std::vector<double> Counts;
    std::vector<TSlabRecord> Records;
    bool RecordsValid = false;
    double CutOff = 0;
  };
  std::deque<TTransport> FTransports;  // the latest first
  // Trials of this step evaluated ahead by the previous one.
  std::vector<std::pair<TVertex, TEvaluation>> FAhead;
  std::vector<double> FScaledCounts;
};

void TFitRun::ReadModel(TVertex& V) const {
  const TLayer* layer = FitLayer();
  for (int j = 1; j <= n; ++j) {
    const int slot = FParameters.SlotOfPosition(j);
    double& p = V.Param[Ix(j)];
    if (slot == FitSlotA)
      p = M.Setup.Calibration.Geta();
    else if (slot == FitSlotB)
      p = M.Setup.Calibration.Getb();
    else if (slot == FitSlotNdO)
      p = M.Setup.NdO;
    else if (slot == FitSlotRoughness)
      p = layer->s2;
    else
      p = layer->GetElementAmount(slot - FitSlotFirstAmount + 1);
  }
}

void TFitRun::WriteModel(const TVertex& V, TSetup& S, TTarget& T) const {
  TLayer* layer =
      FLayerNr >= 1 && FLayerNr <= T.NumberOfLayers() ? T.Layer[FLayerNr].get() : nullptr;
  for (int j = 1; j <= n; ++j) {
    const int slot = FParameters.SlotOfPosition(j);
    const double p = V.Param[Ix(j)];
    if (slot == FitSlotA)
      S.Calibration.Seta(p);
    else if (slot == FitSlotB)
      S.Calibration.Setb(p);
    else if (slot == FitSlotNdO)
      S.NdO = p;
    else if (slot == FitSlotRoughness)
      layer->s2 = p;
    else
      layer->SetElementAmount(slot - FitSlotFirstAmount + 1, p);
  }
}

std::span<const double> Values(const TSpectrum& S) {
  return {S.DataPointer(), static_cast<std::size_t>(S.HighChannel()) + 1};
}

// 2 (s - e + e ln(e/s)): the Poisson likelihood chi-square of e counts
// measured where s are expected; 2s for e = 0.
double PoissonDeviance(double e, double s) {
  s = std::max(s, MinExpectedCounts);
  if (e <= 0) return 2 * s;
  return 2 * (s - e + e * std::log(e / s));
}

int TFitRun::LowestComparedChannel() const {
  int lowest = -1;
  for (int reg = 1; reg <= FRegions.NumRegions(); ++reg) {
    const int c = std::max(FRegions.Region[reg].MinChannel(), 0);
    lowest = lowest < 0 ? c : std::min(lowest, c);
  }
  return std::max(lowest, 0);
}

double TFitRun::CutOffFor(const TSetup& S) const {
  constexpr double Full = -std::numeric_limits<double>::infinity();
  if (FFullRuns || FReach.empty()) return Full;
  const int lowest = LowestComparedChannel();
  if (lowest <= 0) return Full;
  const double cut = FitCutOffEnergy(FReach, [&](int Z) { return S.Energy(lowest, Z); });
  if (!std::isfinite(cut) || !(FCutOffGrid > 0)) return cut;
  return std::floor(cut / FCutOffGrid) * FCutOffGrid;
}

TFitRun::TChi2 TFitRun::Chi2Of(std::span<const double> sim) const {
  const std::span<const double> exp = Values(FExp);
  double objective = 0;
  TChi2 r;
  switch (FChi2Evaluation) {
    case Chi2Evaluation_Channels: {
      FRegions.GetChi2(exp, sim, Values(FWeights), r.Reported, r.Channels);
      r.Channels = FRegions.ChannelsWithCounts(exp, sim);
      const int high =
          static_cast<int>(std::min({exp.size(), sim.size(), Ix(FWeights.HighChannel() + 1)})) - 1;
      for (int reg = 1; reg <= FRegions.NumRegions(); ++reg) {
        int lo = 0, hi = 0;
        if (high < 0 || !FRegions.Region[reg].OverlapRange(0, high, lo, hi)) continue;
        for (int c = lo; c <= hi; ++c) objective += PoissonDeviance(exp[Ix(c)], sim[Ix(c)]);
      }
      break;
    }
    case Chi2Evaluation_Integrals:
      FRegions.GetChi2Integral(exp, sim, r.Reported, r.Channels);
      for (int reg = 1; reg <= FRegions.NumRegions(); ++reg)
        objective += PoissonDeviance(FRegions.Region[reg].Sum(exp), FRegions.Region[reg].Sum(sim));
      break;
  }
  r.Objective = FLikelihood ? objective : r.Reported;
  return r;
}

const TFitRun::TTransport* TFitRun::ShortcutTo(const TVertex& V, double CutOff,
                                               TShortcut& How) const {
  How = TShortcut::None;
  if (M.Setup.CalculatePileup) return nullptr;
  const int posNdO = Pos(FitSlotNdO), posA = Pos(FitSlotA), posB = Pos(FitSlotB);
  for (const TTransport& t : FTransports) {
    bool calibration = false, other = false;
    for (int j = 1; j <= n && !other; ++j) {
      if (V.Param[Ix(j)] == t.Param[Ix(j)] || j == posNdO) continue;
      if (j == posA || j == posB)
        calibration = true;
      else
        other = true;
    }
    // A run with a higher cut-off lacks products this one needs.
    if (other || t.CutOff > CutOff) continue;
    if (posNdO >= 1 && !(V.Param[Ix(posNdO)] > 0 && t.Param[Ix(posNdO)] > 0)) continue;
    if (calibration && !t.RecordsValid) continue;
    How = calibration ? TShortcut::Respread : TShortcut::Rescale;
    return &t;
  }
  return nullptr;
}

TFitRun::TEvaluation TFitRun::EvaluateOn(TFitWorker& W, const TVertex& V) const {
  WriteModel(V, W.RunSetup(), W.RunTarget());
  TEvaluation e;
  TSimulate& engine = W.RunEngine();
  e.CutOff = CutOffFor(W.RunSetup());
  const TCutOffGuard cutOff(W.RunCalc(), e.CutOff);
  if (const TTransport* t = ShortcutTo(V, e.CutOff, e.How)) {
    const int posNdO = Pos(FitSlotNdO);
    const double ratio = posNdO >= 1 ? V.Param[Ix(posNdO)] / t->Param[Ix(posNdO)] : 1;
    std::span<const double> counts = t->Counts;
    if (e.How == TShortcut::Respread) {
      engine.SpreadSlabRecords(t->Records);
      counts = Values(*engine.SimulatedSpectrum());
    }
    e.Counts.resize(counts.size());
    for (std::size_t c = 0; c < counts.size(); ++c) e.Counts[c] = counts[c] * ratio;
    if (e.How == TShortcut::Respread) engine.DoneSpectrum();
  } else {
    engine.RunSpectrum();
    e.Transported = true;
    e.Aborted = engine.Workspace().SimulationAborted;
    const std::span<const double> sim = Values(*engine.SimulatedSpectrum());
    e.Counts.assign(sim.begin(), sim.end());
    e.Usable = !e.Aborted && !engine.Workspace().DataOverflow;
    e.RecordsValid = e.Usable && engine.LastRunRespreadable();
    if (e.RecordsValid) e.Records = engine.Workspace().SlabRecords;
    engine.DoneSpectrum();
  }
  const int posNdO = Pos(FitSlotNdO);
  e.RunNdO = posNdO >= 1 ? V.Param[Ix(posNdO)] : 0;
  if (!FProfileNdO) {
    e.Chi = Chi2Of(e.Counts);
    return e;
  }
  const double k = BestScale(e.Counts);
  e.BestNdO = k * e.RunNdO;
  std::vector<double> scaled(e.Counts);
  for (double& c : scaled) c *= k;
  e.Chi = Chi2Of(scaled);
  return e;
}

double TFitRun::BestScale(std::span<const double> Sim) const {
  // The ratio of measured to simulated counts: the minimum of the
  // likelihood chi-square 2 sum (k s - e + e ln(e / (k s))) in k, over the
  // terms that depend on k. (The weighted chi-square of the search far from
  // the minimum is not profiled: where simulated counts stand over channels
  // measured nearly empty, its weights would scale the spectrum towards
  // nothing.)
  const std::span<const double> exp = Values(FExp);
  double sumExp = 0, sumSim = 0;
  const auto add = [&](double e, double s) {
    if (s <= MinExpectedCounts) return;
    sumExp += e;
    sumSim += s;
  };
  if (FChi2Evaluation == Chi2Evaluation_Channels) {
    const int high =
        static_cast<int>(std::min({exp.size(), Sim.size(), Ix(FWeights.HighChannel() + 1)})) - 1;
    for (int reg = 1; reg <= FRegions.NumRegions(); ++reg) {
      int lo = 0, hi = 0;
      if (high < 0 || !FRegions.Region[reg].OverlapRange(0, high, lo, hi)) continue;
      for (int c = lo; c <= hi; ++c) add(exp[Ix(c)], Sim[Ix(c)]);
    }
  } else if (FChi2Evaluation == Chi2Evaluation_Integrals) {
    for (int reg = 1; reg <= FRegions.NumRegions(); ++reg)
      add(FRegions.Region[reg].Sum(exp), FRegions.Region[reg].Sum(Sim));
  }
  const double k = sumSim > 0 ? sumExp / sumSim : 1;
  return std::isfinite(k) && k > 0 ? k : 1;
}

std::vector<TFitRun::TEvaluation> TFitRun::EvaluateBatch(const std::vector<TVertex*>& Vs) {
  std::vector<TEvaluation> results(Vs.size());
  // After an abort no further run starts.
  std::atomic<bool> stop{false};
  FPool->Run(static_cast<int>(Vs.size()), Serial(), [&](int i, TFitWorker& W) {
    if (stop.load() || FPool->Aborted()) return;
    results[Ix(i)] = EvaluateOn(W, *Vs[Ix(i)]);
    if (results[Ix(i)].Aborted) stop = true;
  });
  for (std::size_t i = 0; i < Vs.size(); ++i) {
    const TEvaluation& e = results[i];
    Vs[i]->Chi2 = e.Chi.Objective;
    if (FProfileNdO && e.BestNdO > 0) Vs[i]->Param[Ix(Pos(FitSlotNdO))] = e.BestNdO;
    if (e.Transported) ++FCounters.Simulations;
    if (e.How == TShortcut::Rescale) ++FCounters.Rescaled;
    if (e.How == TShortcut::Respread) ++FCounters.Respread;
    if (e.Aborted) Aborted = true;
  }
  if (FPool->Aborted()) Aborted = true;
  if (Aborted) throw TFitAbort{};
  return results;
}

void TFitRun::Remember(const TVertex& V, TEvaluation& E) {
  if (!E.Transported || !E.Usable) return;
  if (FTransports.size() >= KeptTransports) FTransports.pop_back();
  TTransport& t = FTransports.emplace_front();
  t.Param.assign(V.Param.begin(), V.Param.end());
  if (Pos(FitSlotNdO) >= 1) t.Param[Ix(Pos(FitSlotNdO))] = E.RunNdO;
  t.Counts = std::move(E.Counts);
  t.RecordsValid = E.RecordsValid;
  t.CutOff = E.CutOff;
  if (t.RecordsValid) t.Records = std::move(E.Records);
  // The first full run that holds the whole spectrum in its records tells
  // how far down the search's runs must go.
  if (FReach.empty() && t.RecordsValid && !std::isfinite(t.CutOff) && !M.CrSecs->NRAChoosen() &&
      !M.Setup.IsTransmissionGeometry()) {
    FReach = ProductReach(t.Records);
    FCutOffGrid = FitCutOffMargin * std::fabs(M.Setup.Energy(LowestComparedChannel(), 0));
    // Evaluated ahead without the cut-off, which a run now would use.
    FAhead.clear();
  }
}

double TFitRun::Evaluate(TVertex& V) {
  WriteModel(V);
  std::vector<TEvaluation> e = EvaluateBatch({&V});
  // The model follows the best particles * sr.
  if (FProfileNdO) WriteModel(V);
  FReportedChi2 = e[0].Chi.Reported;
  FChannelsInRange = e[0].Chi.Channels;
  Remember(V, e[0]);
  return V.Chi2;
}

bool TFitRun::Clamp(TVertex& V) const {
  bool out = false;
  const int posB = Pos(FitSlotB);
  for (int j = 1; j <= n; ++j) {
    if (j == posB || V.Param[Ix(j)] >= 0) continue;
    V.Param[Ix(j)] = 0;
    out = true;
  }
  return out;
}

void TFitRun::SumOfCounts(const TVertex& Given, double& SumExp, double& SumSim) {
  SumExp = SumSim = 0;
  // The run is kept: the first vertex differs from it in NdO alone.
  TVertex copy = Given;
  std::vector<TEvaluation> e = EvaluateBatch({&copy});
  const std::vector<double>& sim = e[0].Counts;
  const int high = static_cast<int>(sim.size()) - 1;
  for (int r = 1; r <= FRegions.NumRegions(); ++r) {
    const TRegion& region = FRegions.Region[r];
    const int lo = std::clamp(region.MinChannel(), 1, std::max(high, 1));
    const int hi =
        std::min({std::clamp(region.MaxChannel(), 1, std::max(high, 1)), FExp.HighChannel(), high});
    for (int c = lo; c <= hi; ++c) {
      SumExp += FExp.Get_Data(c);
      SumSim += sim[Ix(c)];
    }
  }
  Remember(Given, e[0]);
}

void TFitRun::Order() {
  for (int v = 1; v <= Vertices(); ++v) {
    if (FVertex[Ix(v)].Chi2 < FVertex[Ix(L)].Chi2) L = v;
    if (FVertex[Ix(v)].Chi2 > FVertex[Ix(H)].Chi2) H = v;
  }
}

void TFitRun::Restore() {
  M.Setup.SetEqual(FSetupCopy.get());
  M.Target.SetEqual(FTargetCopy.get());
  M.Calc.SetEqual(FCalcCopy.get());
}

void TFitRun::Run(double& Chi2, bool& Failed, std::string& Msg) {
  Msg.clear();
  if (FHeldAccuracyRK <= 0)
    FHeldAccuracyRK =
        FRequest.HeldAccuracyRK > 0 ? FRequest.HeldAccuracyRK : 0.001 * M.Setup.Calibration.Min_a();
  if (FPool == nullptr) {
    FHooks.RunStarts();
    FOwnPool = std::make_unique<TFitPool>(FitThreadsFor(FRequest.Threads), FHooks);
    FPool = FOwnPool.get();
  }
  // The workers start from the model as the fit finds it.
  FPool->Sync(M, {FRequest.KernelRule, FHeldAccuracyRK});
  FSetupCopy = std::make_unique<TSetup>(&M.Setup);
  FTargetCopy = std::make_unique<TTarget>(&M.Target);
  FCalcCopy = std::make_unique<TCalc>(&M.Calc);
  FWeights = TSpectrum();
  try {
    if (n == 0) {
      Failed = true;
      Msg = FitNothingToFit;
    } else {
      Search(Chi2, Failed, Msg);
    }
  } catch (const TFitAbort&) {
    // Handled below with every other abort.
  } catch (...) {
    // A simulation raised: the model holds the vertex under evaluation.
    Restore();
    throw;
  }
  if (Aborted) {
    Chi2 = -1;
    Failed = true;
    Msg = FitAborted;
    Restore();
  }
  M.Calc.ElementSpectrum = FCalcCopy->ElementSpectrum;
}

void TFitRun::FillWeights() {
  FWeights.Set_HighChannel(FExp.HighChannel());
  for (int c = 0; c <= FExp.HighChannel(); ++c) {
    const double e = FExp.Get_Data(c);
    FWeights.Set_Data(c, e > 4 ? 1 / e : 0.25);
  }
}

TStepSizes TFitRun::StartSteps(const TVertex& V) const {
  // The floors read the model at V.
  WriteModel(V);
  const TLayer* layer = FitLayer();
  double total = 0;  // areal density of the fitted layer
  if (layer != nullptr)
    for (int el = 1; el <= layer->NumElements; ++el) total += layer->GetElementAmount(el);
  TStepSizes S{};
  for (int j = 1; j <= n; ++j) {
    const int slot = FParameters.SlotOfPosition(j);
    const double p = std::fabs(V.Param[Ix(j)]);
    double floor = 0;
    if (slot == FitSlotB)
      floor = 2 * std::fabs(M.Setup.Calibration.Geta());  // two channels
    else if (slot == FitSlotRoughness)
      floor = 1;
    else if (slot >= FitSlotFirstAmount)
      floor = std::max(1e-3 * total, 1e-4);
    S[Ix(j)] = std::max(StartStepFraction * p, floor);
    // A value of 0 without a floor (a, NdO) still needs a step to move.
    if (S[Ix(j)] == 0) S[Ix(j)] = 1e-3;
  }
  return S;
}

TStepSizes TFitRun::RestartSteps(const TVertex& First) const {
  const TStepSizes start = StartSteps(First);
  const double least = std::min(MaxLeastRestartStep, AccuracySteps * FAccuracy / StartStepFraction);
  const double spread = FVertex[Ix(H)].Chi2 - FVertex[Ix(L)].Chi2;
  const double shrink = spread > RestartRise ? std::sqrt(RestartRise / spread) : 1;
  TStepSizes S{};
  for (int j = 1; j <= n; ++j) {
    double extent = 0;
    for (int v = 1; v <= Vertices(); ++v)
      extent = std::max(extent, std::fabs(FVertex[Ix(v)].Param[Ix(j)] - First.Param[Ix(j)]));
    S[Ix(j)] =
        std::clamp(RestartSpread * extent * shrink, shrink * least * start[Ix(j)], start[Ix(j)]);
  }
  return S;
}

void TFitRun::StartSimplex(const TVertex& First, const TStepSizes& S, bool Axes) {
  FScale = S;
  FAhead.clear();
  FVertex.assign(Ix(Vertices() + 1), TVertex{});
  FVertex[1] = First;
  CheckVertex(FVertex[1]);
  if (FVertex[1].Chi2 < 0) FVertex[1].Chi2 = Evaluate(FVertex[1]);

  const std::vector<int> moved = MovedPositions();
  const double d = FDimensions;
  const double sq2 = kSqrt2;
  const double rp = (std::sqrt(d + 1) + d - 1) / (d * sq2);
  const double rq = (std::sqrt(d + 1) - 1) / (d * sq2);
  std::vector<TVertex*> batch;
  for (int v = 2; v <= Vertices(); ++v) {
    TVertex& V = FVertex[Ix(v)];
    V.Param = FVertex[1].Param;
    for (int j : moved)
      V.Param[Ix(j)] += Axes ? (j == moved[Ix(v - 2)] ? S[Ix(j)] : 0)
                             : S[Ix(j)] * (j == moved[Ix(v - 2)] ? rp : rq);
    CheckVertex(V);
    batch.push_back(&V);
  }
  std::vector<TEvaluation> e = EvaluateBatch(batch);
  for (std::size_t i = 0; i < batch.size(); ++i) Remember(*batch[i], e[i]);
  L = H = 1;
  Order();
  FBestHistory.clear();
}

void TFitRun::ProfileParticlesSr() {
  // The new simplex spans the extent of the one before about its best
  // vertex.
  const TStepSizes start = StartSteps(FVertex[Ix(L)]);
  TStepSizes S{};
  for (int j = 1; j <= n; ++j) {
    double extent = 0;
    for (int v = 1; v <= Vertices(); ++v)
      extent =
          std::max(extent, std::fabs(FVertex[Ix(v)].Param[Ix(j)] - FVertex[Ix(L)].Param[Ix(j)]));
    S[Ix(j)] = std::clamp(extent, LeastProfiledStep * start[Ix(j)], start[Ix(j)]);
  }
  FLikelihood = true;
  FProfileNdO = true;
  FDimensions = n - 1;
  TVertex from = FVertex[Ix(L)];
  from.Chi2 = -1;
  FProfiledRunNdO = from.Param[Ix(Pos(FitSlotNdO))];
  StartSimplex(from, S, true);
  BalanceAxes(std::max(FVertex[1].Chi2, RestartRise));
  // Where the curvature has no positive estimate the balanced axes stay.
  OrientToCurvature();
}

bool TFitRun::OrientToCurvature() {
  const std::vector<int> moved = MovedPositions();
  const std::size_t d = moved.size();
  const TVertex x0 = FVertex[1];
  const double f0 = x0.Chi2;
  // Chi-square about x0 as f0 + g.s + s.A.s for a step s over the moved
  // positions: from the axes' vertices, their mirror images and one vertex
  // per pair of axes.
  std::vector<double> h(d), plus(d);
  for (std::size_t i = 0; i < d; ++i) {
    h[i] = FVertex[i + 2].Param[Ix(moved[i])] - x0.Param[Ix(moved[i])];
    plus[i] = FVertex[i + 2].Chi2;
    if (!(h[i] != 0)) return false;
  }
  std::vector<TVertex> around;
  for (std::size_t i = 0; i < d; ++i) {
    around.push_back(x0);
    around.back().Param[Ix(moved[i])] -= h[i];
  }
  for (std::size_t i = 0; i < d; ++i)
    for (std::size_t k = i + 1; k < d; ++k) {
      around.push_back(x0);
      around.back().Param[Ix(moved[i])] += h[i];
      around.back().Param[Ix(moved[k])] += h[k];
    }
  std::vector<TVertex*> batch;
  for (TVertex& V : around) {
    if (Clamp(V)) return false;
    batch.push_back(&V);
  }
  std::vector<TEvaluation> e = EvaluateBatch(batch);
  for (std::size_t i = 0; i < batch.size(); ++i) Remember(*batch[i], e[i]);
  TMatrix A(d, std::vector<double>(d, 0));
  std::vector<double> g(d);
  for (std::size_t i = 0; i < d; ++i) {
    A[i][i] = (plus[i] + around[i].Chi2 - 2 * f0) / (2 * h[i] * h[i]);
    g[i] = (plus[i] - around[i].Chi2) / (2 * h[i]);
    if (!(A[i][i] > 0)) return false;
  }
  std::size_t pair = d;
  for (std::size_t i = 0; i < d; ++i)
    for (std::size_t k = i + 1; k < d; ++k, ++pair)
      A[i][k] = A[k][i] = (around[pair].Chi2 - plus[i] - plus[k] + f0) / (2 * h[i] * h[k]);
  // Nearly degenerate positions (the calibration of a spectrum with one
  // sharp edge) and the scatter of chi-square on small steps can leave A
  // without a positive definite estimate: its diagonal is raised then, which
  // turns the directions towards the axes.
  TMatrix C;
  bool positive = false;
  for (double raise : CurvatureRaises)
    if ((positive = Cholesky(A, raise, C))) break;
  if (!positive) return false;
  // The directions U = C^-T: A = C C^T, so each rises by 1 on a unit step
  // and they are conjugate.
  TMatrix U(d, std::vector<double>(d, 0));
  for (std::size_t col = 0; col < d; ++col)
    for (std::size_t r = d; r-- > 0;) {
      double sum = r == col ? 1 : 0;
      for (std::size_t m = r + 1; m < d; ++m) sum -= C[m][r] * U[m][col];
      U[r][col] = sum / C[r][r];
    }
  // The fall to the quadratic minimum, g.A^-1.g / 4 = |U^T g|^2 / 4, sets
  // the length of the steps: the minimum lies about one step away.
  double fall = 0;
  for (std::size_t col = 0; col < d; ++col) {
    double p = 0;
    for (std::size_t r = 0; r < d; ++r) p += U[r][col] * g[r];
    fall += p * p / 4;
  }
  const double t = std::sqrt(std::clamp(fall, RestartRise, std::max(f0, RestartRise)));
  std::vector<TVertex> oriented(d, x0);
  batch.clear();
  for (std::size_t col = 0; col < d; ++col) {
    for (std::size_t r = 0; r < d; ++r) oriented[col].Param[Ix(moved[r])] += t * U[r][col];
    if (Clamp(oriented[col])) return false;
    batch.push_back(&oriented[col]);
  }
  e = EvaluateBatch(batch);
  for (std::size_t i = 0; i < batch.size(); ++i) Remember(*batch[i], e[i]);
  for (std::size_t i = 0; i < d; ++i) FVertex[i + 2] = oriented[i];
  L = H = 1;
  Order();
  return true;
}

void TFitRun::BalanceAxes(double Target) {
  std::vector<TVertex*> again;
  for (int v = 2; v <= Vertices(); ++v) {
    TVertex& V = FVertex[Ix(v)];
    const double rise = V.Chi2 - FVertex[1].Chi2;
    if (!(rise > Target)) continue;
    const double f = std::sqrt(Target / rise);
    for (int j = 1; j <= n; ++j)
      if (!(FProfileNdO && j == Pos(FitSlotNdO)))
        V.Param[Ix(j)] = FVertex[1].Param[Ix(j)] + f * (V.Param[Ix(j)] - FVertex[1].Param[Ix(j)]);
    again.push_back(&V);
  }
  if (again.empty()) return;
  std::vector<TEvaluation> e = EvaluateBatch(again);
  for (std::size_t i = 0; i < again.size(); ++i) Remember(*again[i], e[i]);
  L = H = 1;
  Order();
}

void TFitRun::ChangeToLikelihood() {
  FLikelihood = true;
  FAhead.clear();
  std::vector<TVertex*> all;
  for (int v = 1; v <= Vertices(); ++v) all.push_back(&FVertex[Ix(v)]);
  std::vector<TEvaluation> e = EvaluateBatch(all);
  for (std::size_t i = 0; i < all.size(); ++i) Remember(*all[i], e[i]);
  L = H = 1;
  Order();
  FBestHistory.clear();
}

TFitRun::TTrials TFitRun::TrialsOf(const std::vector<TVertex>& Vs, int Worst) const {
  TVertex Centroid;
  for (int j = 1; j <= n; ++j) {
    double sum = 0;
    for (int v = 1; v <= Vertices(); ++v)
      if (v != Worst) sum += Vs[Ix(v)].Param[Ix(j)];
    Centroid.Param[Ix(j)] = sum / (Vertices() - 1);
  }
  const TVertex& W = Vs[Ix(Worst)];
  TTrials t;
  // A profiled particles * sr is the evaluation's own: the trials run at
  // that of the hand-over, whatever simplex they come from, so that a trial
  // evaluated ahead is the trial itself.
  const auto profiled = [&](TVertex& V) {
    if (FProfileNdO) V.Param[Ix(Pos(FitSlotNdO))] = FProfiledRunNdO;
  };
  for (int j = 1; j <= n; ++j) t.R.Param[Ix(j)] = 2 * Centroid.Param[Ix(j)] - W.Param[Ix(j)];
  profiled(t.R);
  t.OutR = Clamp(t.R);
  for (int j = 1; j <= n; ++j)
    t.E.Param[Ix(j)] = 1.5 * t.R.Param[Ix(j)] - 0.5 * Centroid.Param[Ix(j)];
  profiled(t.E);
  t.OutE = Clamp(t.E);
  for (int j = 1; j <= n; ++j)
    t.C.Param[Ix(j)] = 0.5 * W.Param[Ix(j)] + 0.5 * Centroid.Param[Ix(j)];
  profiled(t.C);
  t.OutC = Clamp(t.C);
  return t;
}

std::vector<TVertex> TFitRun::AheadOf(const TTrials& T, const TTaken& Taken) const {
  // The next worst vertex: the worst of the others when the new one is
  // better, or the new one itself.
  int others = 0;
  for (int v = 1; v <= Vertices(); ++v)
    if (v != H && (others == 0 || FVertex[Ix(v)].Chi2 > FVertex[Ix(others)].Chi2)) others = v;
  // next[g][k]: the trials after the step took trial k (R, E, C) on the
  // guess g of the next worst vertex.
  std::array<std::array<std::optional<TTrials>, 3>, 2> next;
  const std::array<const TVertex*, 3> trial{&T.R, &T.E, &T.C};
  for (int g = 0; g < 2; ++g)
    for (std::size_t k = 0; k < 3; ++k) {
      if (!Taken[k]) continue;
      std::vector<TVertex> simplex = FVertex;
      simplex[Ix(H)] = *trial[k];
      next[Ix(g)][k] = TrialsOf(simplex, g == 0 ? others : H);
    }
  // A reflection starts every step; after a contraction the next step most
  // often contracts again, after an expansion it expands again.
  std::vector<TVertex> ahead;
  const auto add = [&](int g, std::size_t k, TVertex TTrials::*Which) {
    if (next[Ix(g)][k] && ahead.size() < MaxAhead) ahead.push_back((*next[Ix(g)][k]).*Which);
  };
  constexpr std::size_t r = 0, e = 1, c = 2;
  for (std::size_t k : {r, e, c}) add(0, k, &TTrials::R);
  add(0, c, &TTrials::C);
  add(0, e, &TTrials::E);
  for (std::size_t k : {r, e, c}) add(1, k, &TTrials::R);
  add(0, r, &TTrials::C);
  add(0, r, &TTrials::E);
  add(0, e, &TTrials::C);
  add(0, c, &TTrials::E);
  return ahead;
}

bool TFitRun::TakeAhead(TVertex& V, TEvaluation& E) {
  for (auto& [A, e] : FAhead) {
    bool same = true;
    for (int j = 1; j <= n && same; ++j) same = A.Param[Ix(j)] == V.Param[Ix(j)];
    if (!same) continue;
    // Taken only where a run now would transport as well.
    TShortcut how = TShortcut::None;
    if (e.How != TShortcut::None || ShortcutTo(V, e.CutOff, how) != nullptr) return false;
    E = std::move(e);
    V.Param = A.Param;
    V.Chi2 = A.Chi2;
    A.Param.fill(std::numeric_limits<double>::quiet_NaN());
    return true;
  }
  return false;
}

void TFitRun::Step() {
  const double chiL = FVertex[Ix(L)].Chi2;

  // Reflection, expansion and contraction; with enough workers all three
  // are evaluated at once and the step keeps what the rule takes.
  TTrials trials = TrialsOf(FVertex, H);
  TVertex &R = trials.R, &E = trials.E, &C = trials.C;
  const bool outR = trials.OutR, outE = trials.OutE, outC = trials.OutC;
  const bool together = !Serial() && FPool->Size() >= 3;
  // Two workers: the reflection and the contraction, which follows it
  // more often than the expansion.
  const bool pair = !Serial() && FPool->Size() == 2;
  std::vector<TEvaluation> eR(1), eE(1), eC(1);
  if (together) {
    // Those evaluated ahead by the previous step; the rest at once, and with
    // workers to spare the likely trials of the next step ahead.
    std::vector<TVertex*> batch;
    std::vector<TEvaluation*> into;
    const auto need = [&](TVertex& V, TEvaluation& e) {
      if (TakeAhead(V, e)) return;
      batch.push_back(&V);
      into.push_back(&e);
    };
    // The vertices that can take the worst one's place.
    TTaken taken{true, true, true};
    if (TakeAhead(R, eR[0])) {
      // The rule knows which other trial it needs.
      if (R.Chi2 <= chiL) {
        need(E, eE[0]);
        taken = {true, true, false};
      } else if (R.Chi2 <= FVertex[Ix(H)].Chi2) {
        taken = {true, false, false};
      } else {
        need(C, eC[0]);
        taken = {false, false, true};
      }
    } else {
      batch.push_back(&R);
      into.push_back(&eR[0]);
      need(E, eE[0]);
      need(C, eC[0]);
    }
    FAhead.clear();
    std::vector<TVertex> ahead;
    if (!batch.empty() && FPool->Size() >= MinWorkersAhead) {
      ahead = AheadOf(trials, taken);
      ahead.resize(std::min(ahead.size(), Ix(FPool->Size()) - batch.size()));
    }
    for (TVertex& A : ahead) batch.push_back(&A);
    if (!batch.empty()) {
      std::vector<TEvaluation> all = EvaluateBatch(batch);
      for (std::size_t i = 0; i < into.size(); ++i) *into[i] = std::move(all[i]);
      for (std::size_t i = 0; i < ahead.size(); ++i)
        FAhead.emplace_back(ahead[i], std::move(all[into.size() + i]));
    }
  } else if (pair) {
    std::vector<TEvaluation> two = EvaluateBatch({&R, &C});
    eR[0] = std::move(two[0]);
    eC[0] = std::move(two[1]);
  } else {
    eR = EvaluateBatch({&R});
  }
  // The iteration's transports are kept once it has ended.
  std::vector<std::pair<TVertex, TEvaluation*>> keep{{R, &eR[0]}};
  FOutOfBounds = outR;
  if (R.Chi2 <= chiL) {
    FVertex[Ix(H)] = R;
    if (!together) eE = EvaluateBatch({&E});
    keep.emplace_back(E, &eE[0]);
    FOutOfBounds = outE;
    if (E.Chi2 <= chiL) FVertex[Ix(H)] = E;
  } else if (R.Chi2 <= FVertex[Ix(H)].Chi2) {
    FVertex[Ix(H)] = R;
  } else {
    if (!together && !pair) eC = EvaluateBatch({&C});
    keep.emplace_back(C, &eC[0]);
    FOutOfBounds = outC;
    if (C.Chi2 <= FVertex[Ix(H)].Chi2) {
      FVertex[Ix(H)] = C;
    } else {
      const TVertex best = FVertex[Ix(L)];
      std::vector<TVertex*> shrunk;
      for (int v = 1; v <= Vertices(); ++v) {
        if (v == L) continue;  // (v + L)/2 is L itself
        TVertex& V = FVertex[Ix(v)];
        for (int j = 1; j <= n; ++j) V.Param[Ix(j)] = (V.Param[Ix(j)] + best.Param[Ix(j)]) / 2;
        CheckVertex(V);
        shrunk.push_back(&V);
      }
      std::vector<TEvaluation> eS = EvaluateBatch(shrunk);
      for (auto& [V, e] : keep) Remember(V, *e);
      for (std::size_t i = 0; i < shrunk.size(); ++i) Remember(*shrunk[i], eS[i]);
      keep.clear();
    }
  }
  for (auto& [V, e] : keep) Remember(V, *e);
  Order();
  FBestHistory.push_back(FVertex[Ix(L)].Chi2);
}

bool TFitRun::ParametersAgree() const {
  // The vertices agree to the accuracy, relative to each value or, for a
  // value near 0, to its start step.
  for (int j = 1; j <= n; ++j) {
    const double h = FVertex[Ix(H)].Param[Ix(j)];
    const double scale = std::max(std::fabs(h), FScale[Ix(j)]);
    if (std::fabs(h - FVertex[Ix(L)].Param[Ix(j)]) > FAccuracy * scale) return false;
  }
  return true;
}

bool TFitRun::SpreadWithinTolerance() const {
  return FVertex[Ix(H)].Chi2 - FVertex[Ix(L)].Chi2 <= FitChi2Tolerance(FAccuracy);
}

bool TFitRun::FarAboveTheMinimum(double Chi2) const {
  // Chi-square at the minimum of a spectrum the model describes has about
  // the degrees of freedom for mean and twice them for variance.
  const double nu = std::max(FChannelsInRange - n, 1);
  return Chi2 > nu + FarAboveSigmas * std::sqrt(2 * nu);
}

bool TFitRun::Converged() const {
  if (SpreadWithinTolerance()) return true;
  if (!ParametersAgree()) return false;
  // Agreeing parameters count once chi-square has also stopped falling
  // over the last iterations, one per vertex: a simplex far from the
  // minimum may shrink to the accuracy of its parameters on its way.
  const std::size_t span = Ix(Vertices());
  if (FBestHistory.size() <= span) return false;
  const double before = FBestHistory[FBestHistory.size() - 1 - span];
  return before - FBestHistory.back() <= FitChi2Tolerance(FAccuracy);
}

void TFitRun::Search(double& Chi2, bool& Failed, std::string& Msg) {
  FillWeights();
  ShowStatus("Fitting step 0...");

  TVertex given;
  ReadModel(given);
  if (Pos(FitSlotNdO) > 0) {
    double sumExp = 0, sumSim = 0;
    SumOfCounts(given, sumExp, sumSim);
    if (sumSim != 0) {
      M.Setup.NdO *= sumExp / sumSim;
      if (n == 1) {
        Failed = false;
        return;
      }
    }
  }

  // Pile-up makes the spectrum depend on particles * sr otherwise than in
  // proportion.
  const bool profile = Pos(FitSlotNdO) > 0 && n > 1 && !M.Setup.CalculatePileup;
  FDimensions = n;
  TVertex start;
  ReadModel(start);
  start.Chi2 = -1;
  StartSimplex(start, StartSteps(start));

  // Converged once a fresh simplex around the best vertex of a collapsed
  // one has itself shrunk to a chi-square spread within the tolerance
  // without lowering chi-square by more than the tolerance: the best vertex
  // then lies within the tolerance of the minimum. Agreeing parameters
  // alone (at a coarse accuracy they agree many standard errors from the
  // minimum) only start such a restart, and so does a tight simplex that
  // has not been confirmed; at the last iteration only a confirmed one
  // counts as converged.
  bool converged = false;
  int restarts = 0;
  double chiAtRestart = 0;
  for (int iteration = 1;; ++iteration) {
    ShowStatus(ConcatWords("Fitting step", std::to_string(iteration)) + "...");
    Step();
    if (FOutOfBounds) break;
    const bool tight = SpreadWithinTolerance();
    const bool collapsed = tight || Converged();
    // The hand-over to the likelihood: with particles * sr profiled as soon
    // as the model describes the spectrum's shape.
    const bool near =
        FVertex[Ix(H)].Chi2 - FVertex[Ix(L)].Chi2 <= LikelihoodSpread ||
        (profile && FVertex[Ix(L)].Chi2 <= ProfileChi2PerDof * std::max(FChannelsInRange - n, 1));
    if (!FLikelihood && (collapsed || near)) {
      if (profile)
        ProfileParticlesSr();
      else
        ChangeToLikelihood();
      if (iteration == FMaxIterations) break;
      continue;
    }
    const double best = FVertex[Ix(L)].Chi2;
    const bool unmoved = restarts > 0 && chiAtRestart - best <= FitChi2Tolerance(FAccuracy);
    if (tight && unmoved) {
      converged = true;
      break;
    }
    if (iteration == FMaxIterations) break;
    // A restart that has not lowered chi-square goes on until its simplex
    // is tight, or until it finds a lower place.
    if (!collapsed || unmoved) continue;
    ++restarts;
    const TVertex from = FVertex[Ix(L)];
    StartSimplex(from, FarAboveTheMinimum(best) ? StartSteps(from) : RestartSteps(from), true);
    chiAtRestart = FVertex[1].Chi2;
  }
  Finish(given, converged, Chi2, Failed, Msg);
}

void TFitRun::Finish(const TVertex& Start, bool Converged, double& Chi2, bool& Failed,
                     std::string& Msg) {
  Failed = !Converged;
  if (!Converged) Msg = FitNotConverged;
  // The result and its errors from full runs only.
  FFullRuns = true;
  if (FOutOfBounds) {
    Chi2 = -1;
    Failed = true;
    Msg = FitOutOfBounds;
    Restore();
    return;
  }

  // The mean vertex, unless the best vertex or the model the fit was given
  // lies lower: the fit never ends above its start. Each is evaluated by a
  // full run in the search's latest chi-square; the result last, so that
  // the model and the reported chi-square are its own.
  TVertex mean;
  for (int j = 1; j <= n; ++j) {
    double sum = 0;
    for (int v = 1; v <= Vertices(); ++v) sum += FVertex[Ix(v)].Param[Ix(j)];
    mean.Param[Ix(j)] = sum / Vertices();
  }
  TVertex given = Start, best = FVertex[Ix(L)];
  // The model as given keeps its particles * sr.
  const bool profile = FProfileNdO;
  const auto evaluate = [&](TVertex& V) {
    FProfileNdO = profile && &V != &given;
    V.Chi2 = Evaluate(V);
    FProfileNdO = profile;
  };
  std::array<TVertex*, 3> candidates{&given, &best, &mean};
  for (TVertex* c : candidates) evaluate(*c);
  TVertex* lowest = &mean;
  for (TVertex* c : candidates)
    if (c->Chi2 < lowest->Chi2) lowest = c;
  // The result once more, as evaluated before.
  if (lowest != &mean) evaluate(*lowest);
  TVertex result = *lowest;
  StartObjective = given.Chi2;
  Objective = result.Chi2;
  Chi2 = FReportedChi2;
  DegreesOfFreedom = FChannelsInRange - n;
  result.Error.fill(-1);

  // A position in which every vertex, and so their mean, kept its start
  // value was never varied by the search; the best vertex or the model as
  // given may be the result itself, when nothing lay lower.
  std::string still;
  for (int j = 1; j <= n && lowest == &mean; ++j)
    if (result.Param[Ix(j)] == Start.Param[Ix(j)])
      still = ConcatWords(still, FitParameterName(FParameters.SlotOfPosition(j), FitLayer()));
  if (!still.empty()) {
    Failed = true;
    Msg = ConcatWords(FitNotMoved, still);
    ShowStatus(Msg);
  }
  if (!FCalculateErrors || Failed) return;

  // The errors vary particles * sr as every other position.
  FProfileNdO = false;
  ParameterError(result);
  Objective = result.Chi2;
  result.Chi2 = FReportedChi2;
  const int nu = FChannelsInRange - n;
  const std::optional<double> q = nu > 0 ? gammq(nu / 2.0, result.Chi2 / 2) : std::nullopt;
  result.Q = q.has_value() ? *q : -1;
  result.DegreesOfFreedom = nu;
  ErrorsEstimated = true;
  Mean = result;
}

void TFitRun::CorrelatedErrors(TVertex& B) {
  ShowStatus("Calculating fit errors...");
  // Chi-square about B is B.Chi2 + d^T A d for a step d. A from chi-square
  // at B + s_j h_j e_j + s_k h_k e_k for the signs s, with h_j the error of
  // position j alone (chi-square rises by about 1 there): 2n^2 vertices.
  std::vector<double> h(Ix(n + 1));
  for (int j = 1; j <= n; ++j) h[Ix(j)] = B.Error[Ix(j)];
  struct TCorner {
    int j, k;
    double sj, sk;
  };
  std::vector<TCorner> corners;
  for (int j = 1; j <= n; ++j) {
    corners.push_back({j, j, 1, 0});
    corners.push_back({j, j, -1, 0});
    for (int k = j + 1; k <= n; ++k)
      for (double sj : {1.0, -1.0})
        for (double sk : {1.0, -1.0}) corners.push_back({j, k, sj, sk});
  }
  std::vector<TVertex> vertices(corners.size(), B);
  std::vector<TVertex*> batch;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const TCorner& c = corners[i];
    vertices[i].Param[Ix(c.j)] += c.sj * h[Ix(c.j)];
    if (c.k != c.j) vertices[i].Param[Ix(c.k)] += c.sk * h[Ix(c.k)];
    batch.push_back(&vertices[i]);
  }
  EvaluateBatch(batch);
  std::vector<std::vector<double>> A(Ix(n), std::vector<double>(Ix(n), 0));
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const TCorner& c = corners[i];
    const double rise = vertices[i].Chi2 - B.Chi2;
    const double hj = h[Ix(c.j)], hk = h[Ix(c.k)];
    if (c.k == c.j) {
      A[Ix(c.j - 1)][Ix(c.j - 1)] += rise / (2 * hj * hj);
    } else {
      const double a = c.sj * c.sk * rise / (8 * hj * hk);
      A[Ix(c.j - 1)][Ix(c.k - 1)] += a;
      A[Ix(c.k - 1)][Ix(c.j - 1)] += a;
    }
  }
  // The covariance is the inverse of A (Gauss-Jordan with partial
  // pivoting); without a positive variance the errors are unknown.
  std::vector<std::vector<double>> C(Ix(n), std::vector<double>(Ix(n), 0));
  for (int i = 0; i < n; ++i) C[Ix(i)][Ix(i)] = 1;
  for (int col = 0; col < n; ++col) {
    int pivot = col;
    for (int r = col + 1; r < n; ++r)
      if (std::fabs(A[Ix(r)][Ix(col)]) > std::fabs(A[Ix(pivot)][Ix(col)])) pivot = r;
    if (!(std::fabs(A[Ix(pivot)][Ix(col)]) > 0)) {
      B.Error.fill(-1);
      return;
    }
    std::swap(A[Ix(pivot)], A[Ix(col)]);
    std::swap(C[Ix(pivot)], C[Ix(col)]);
    const double d = A[Ix(col)][Ix(col)];
    for (int c = 0; c < n; ++c) {
      A[Ix(col)][Ix(c)] /= d;
      C[Ix(col)][Ix(c)] /= d;
    }
    for (int r = 0; r < n; ++r) {
      if (r == col) continue;
      const double f = A[Ix(r)][Ix(col)];
      if (f == 0) continue;
      for (int c = 0; c < n; ++c) {
        A[Ix(r)][Ix(c)] -= f * A[Ix(col)][Ix(c)];
        C[Ix(r)][Ix(c)] -= f * C[Ix(col)][Ix(c)];
      }
    }
  }
  for (int j = 1; j <= n; ++j) {
    const double variance = C[Ix(j - 1)][Ix(j - 1)];
    B.Error[Ix(j)] = variance > 0 && std::isfinite(variance) ? std::sqrt(variance) : -1;
  }
}

void TFitRun::ParameterError(TVertex& B) {
  B.Error.fill(-1);
  ShowStatus("Calculating fit errors...");
  // The steps of the parameters are independent of each other: one task
  // each, all evaluated from the transports kept before them.
  struct TStepCount {
    int Transports = 0, Rescaled = 0, Respread = 0;
    bool Aborted = false;
  };
  std::vector<TStepCount> counts(Ix(n + 1));
  // The tasks start from this copy: B takes their errors meanwhile.
  const TVertex Start = B;
  FPool->Run(n, Serial(), [&](int i, TFitWorker& W) {
    const int j = i + 1;
    TStepCount& count = counts[Ix(j)];
    const auto evaluate = [&](const TVertex& V) {
      const TEvaluation e = EvaluateOn(W, V);
      if (e.Transported) ++count.Transports;
      if (e.How == TShortcut::Rescale) ++count.Rescaled;
      if (e.How == TShortcut::Respread) ++count.Respread;
      if (e.Aborted) count.Aborted = true;
      return e.Chi.Objective;
    };
    TVertex T = Start;
    const double b = Start.Param[Ix(j)];
    double h = 0.15 * b;
    double chi = 0;
    bool found = false;
    for (int pass = 1; pass <= MaxErrorStepReductions && !count.Aborted; ++pass) {
      h /= 3;
      T.Param[Ix(j)] = b + h;
      chi = evaluate(T);
      if (std::fabs(B.Chi2 - chi) < 1) {
        found = true;
        break;
      }
    }
    if (!found || count.Aborted) return;
    int steps = 0;
    do {
      T.Param[Ix(j)] += h;
      chi = evaluate(T);
      ++steps;
    } while (chi - B.Chi2 < 1 && steps <= 10 && !count.Aborted);
    if (steps <= 10 && !count.Aborted)
      B.Error[Ix(j)] = std::fabs(T.Param[Ix(j)] - b) / std::sqrt(chi - B.Chi2);
  });
  for (const TStepCount& c : counts) {
    FCounters.Simulations += c.Transports;
    FCounters.Rescaled += c.Rescaled;
    FCounters.Respread += c.Respread;
    if (c.Aborted) Aborted = true;
  }
  if (FPool->Aborted()) Aborted = true;
  if (Aborted) throw TFitAbort{};
  bool allKnown = true;
  for (int j = 1; j <= n; ++j) allKnown = allKnown && B.Error[Ix(j)] > 0;
  if (n > 1 && allKnown) CorrelatedErrors(B);
  B.Chi2 = Evaluate(B);
}

}  // namespace

int FitThreadsForLoad(int Cores, int Online, double Load) {
  Cores = std::max(Cores, 1);
  Online = std::max(Online, Cores);
  // The idle share of the program's cores: the load spread over the
  // online cores.
  const double idle = Cores - std::max(Load, 0.0) * Cores / Online;
  return std::clamp(static_cast<int>(std::floor(idle + 0.5)), 1, Cores);
}

int FitThreadsFor(int Threads) {
  if (Threads > 0) return Threads;
  int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  const int online = cores;
#ifdef __linux__
  // The cores the program may run on.
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
    cores = std::max(1, CPU_COUNT(&allowed));
#endif
  double load = 0;
  if (getloadavg(&load, 1) != 1) load = 0;
  return FitThreadsForLoad(cores, online, load);
}

TFitResult Fit(const TRunModel& Model, const TFitRequest& Request, TFitHooks& Hooks) {
  TFitModel model(Model);
  TFitCounters counters;
  TFitResult result;
  TFitRun run(model, Request, Hooks, counters, Request.EnergyCalibration, Request.ParticlesSr,
              Request.LayerRoughness, Request.LayerComposition, Request.LayerNr,
              Request.Chi2Evaluation, *Request.ExpSpectrum, Request.MaxIterations, Request.Accuracy,
              Request.CalculateErrors, Request.FixedParameter);
  result.Chi2 = std::numeric_limits<double>::quiet_NaN();
  run.Run(result.Chi2, result.Failed, result.Msg);
  result.Chi2Computed = !std::isnan(result.Chi2);
  if (!result.Chi2Computed) result.Chi2 = 0;
  result.a = model.Setup.Calibration.Geta();
  result.b = model.Setup.Calibration.Getb();
  result.NdO = model.Setup.NdO;
  const int lay = Request.LayerNr;
  if (lay >= 1 && lay <= model.Target.NumberOfLayers()) {
    const TLayer& layer = *model.Target.Layer[lay];
    result.Roughness = layer.s2;
    result.LayerD = layer.D;
    for (int el = 1; el <= layer.NumElements; ++el)
      result.Concentrations.push_back(layer.Element[el]->c);
  }
  if (result.Chi2Computed && result.Chi2 >= 0) {
    result.DegreesOfFreedom = run.DegreesOfFreedom;
    result.ReducedChi2 = ReducedChi2(result.Chi2, run.DegreesOfFreedom);
  }
  result.Objective = run.Objective;
  result.StartObjective = run.StartObjective;
  result.ErrorsEstimated = run.ErrorsEstimated;
  result.Mean = run.Mean;
  result.Parameters = run.Parameters();
  result.Simulations = counters.Simulations;
  result.RescaledEvaluations = counters.Rescaled;
  result.RespreadEvaluations = counters.Respread;
  return result;
}

void WriteFitResult(const TFitResult& Result, int LayerNr, TSetup& Setup, TTarget& Target) {
  const TFitParameters& P = Result.Parameters;
  if (P.PosInParameter(FitSlotA) > 0) Setup.Calibration.Seta(Result.a);
  if (P.PosInParameter(FitSlotB) > 0) Setup.Calibration.Setb(Result.b);
  if (P.PosInParameter(FitSlotNdO) > 0) Setup.NdO = Result.NdO;
  if (LayerNr < 1 || LayerNr > Target.NumberOfLayers()) return;
  TLayer& layer = *Target.Layer[LayerNr];
  if (P.PosInParameter(FitSlotRoughness) > 0) layer.s2 = Result.Roughness;
  bool amounts = false;
  for (int slot = FitSlotFirstAmount; slot <= MaxFitParameters; ++slot)
    amounts = amounts || P.PosInParameter(slot) > 0;
  if (!amounts) return;
  const int n = std::min(layer.NumElements, static_cast<int>(Result.Concentrations.size()));
  layer.D = Result.LayerD;
  for (int el = 1; el <= n; ++el) layer.Element[el]->c = Result.Concentrations[Ix(el - 1)];
}
