#include "simulation/Fit.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "core/Gamma.h"
#include "core/Status.h"
#include "core/StringUtils.h"
#include "physics/transport/Target.h"
#include "simulation/FitResults.h"
#include "simulation/Globals.h"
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
// The fit

namespace {

std::size_t Ix(int i) { return static_cast<std::size_t>(i); }

// Start steps: this fraction of each value, at least the floor of its slot.
constexpr double StartStepFraction = 0.02;
// Simulated counts below this are taken as this in the likelihood, so that
// measured counts where nothing is simulated cost a finite amount.
constexpr double MinExpectedCounts = 1e-10;

using TStepSizes = std::array<double, MaxFitParameters + 1>;

int Simulations = 0;  // of the latest fit
int RescaledEvaluations = 0;
// Transports a fit keeps for the shortcuts.
constexpr std::size_t KeptTransports = 4;
int RespreadEvaluations = 0;

// An evaluation of the fit ended by the abort command; unwinds to the end
// of the search.
struct TFitAbort {};

class TFitRun {
 public:
  TFitRun(bool EnergyCalibration, bool ParticlesSr, bool LayerRoughness, bool LayerComposition,
          int LayerNr, TChi2Evaluation Chi2Evaluation, const TSpectrum& ExpSpectrum,
          int MaxIterations, double Accuracy, bool CalculateErrors, int FixedParameter)
      : FEnergyCalibration(EnergyCalibration),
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
  // The minimised chi-square at the result.
  double Objective = 0;

 private:
  TLayer* FitLayer() const {
    if (FLayerNr < 1 || FLayerNr > Target->NumberOfLayers()) return nullptr;
    return Target->Layer[FLayerNr].get();
  }
  int Pos(int Slot) const { return FParameters.PosInParameter(Slot); }

  void Search(double& Chi2, bool& Failed, std::string& Msg);
  void FillWeights();
  TStepSizes StartSteps(const TVertex& V) const;
  // The regular simplex around First (evaluated unless its Chi2 is known).
  void StartSimplex(const TVertex& First, const TStepSizes& S);
  // One iteration: reflection with its expansion, contraction or shrink.
  void Step();
  bool Converged() const;
  // The model at the result, chi-square, the check of unmoved parameters,
  // the errors and the quality of fit.
  void Finish(const TVertex& Start, bool Converged, double& Chi2, bool& Failed, std::string& Msg);
  void Restore();

  // The model's value of each fitted slot.
  void ReadModel(TVertex& V) const;
  void WriteModel(const TVertex& V) const;
  // One simulation of the current model; the abort flag follows it.
  void SimulateModel();
  double CalculateChi2(const TVertex& V);
  // CalculateChi2, then the end of the fit when that simulation was aborted.
  double Evaluate(const TVertex& V) {
    const double chi = CalculateChi2(V);
    if (Aborted) throw TFitAbort{};
    return chi;
  }
  // The chi-square minimised by the search (see FLikelihood); sets
  // FReportedChi2 and FChannelsInRange.
  double Chi2OfSpectrum(std::span<const double> sim);
  // How V can be evaluated from the last transport.
  enum class TShortcut { None, Rescale, Respread };
  struct TTransport;
  // The kept transport V can be evaluated from, and how; null for none.
  const TTransport* ShortcutTo(const TVertex& V, TShortcut& How) const;
  void CheckVertex(TVertex& V);
  void SumOfCounts(double& SumExp, double& SumSim);
  void Order();
  void ParameterError(TVertex& B, std::string& Msg);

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

  std::vector<TVertex> FVertex;  // 1..n + 1
  int L = 1, H = 1;
  bool FOutOfBounds = false;
  TStepSizes FScale{};               // start steps of the current simplex
  std::vector<double> FBestHistory;  // chi-square of L after each iteration
  // Of the latest evaluation: chi-square by the weights spectrum or the
  // integrals, and the channels (regions) it counted.
  double FReportedChi2 = 0;
  int FChannelsInRange = 0;
  // The search minimises the weighted chi-square until its first collapse,
  // which is robust far from the minimum, and then the Poisson likelihood
  // chi-square, which is unbiased at low counts.
  bool FLikelihood = false;
  // The latest transports' parameters, counts and (when they hold its
  // spectrum alone) slab records: an evaluation that differs from one of them
  // only in NdO rescales its counts, one that differs only in a, b and NdO
  // spreads its records anew. The vertices of a start simplex each differ
  // from the first vertex in one parameter.
  struct TTransport {
    std::vector<double> Param;
    std::vector<double> Counts;
    std::vector<TSlabRecord> Records;
    bool RecordsValid = false;
  };
  std::deque<TTransport> FTransports;  // the latest first
  std::vector<double> FScaledCounts;
};

void ShowStatus(const std::string& Text) {
  if (Status != nullptr) Status->Show(Text);
}

void TFitRun::ReadModel(TVertex& V) const {
  const TLayer* layer = FitLayer();
  for (int j = 1; j <= n; ++j) {
    const int slot = FParameters.SlotOfPosition(j);
    double& p = V.Param[Ix(j)];
    if (slot == FitSlotA)
      p = Setup->Calibration.Geta();
    else if (slot == FitSlotB)
      p = Setup->Calibration.Getb();
    else if (slot == FitSlotNdO)
      p = Setup->NdO;
    else if (slot == FitSlotRoughness)
      p = layer->s2;
    else
      p = layer->GetElementAmount(slot - FitSlotFirstAmount + 1);
  }
}

void TFitRun::WriteModel(const TVertex& V) const {
  TLayer* layer = FitLayer();
  for (int j = 1; j <= n; ++j) {
    const int slot = FParameters.SlotOfPosition(j);
    const double p = V.Param[Ix(j)];
    if (slot == FitSlotA)
      Setup->Calibration.Seta(p);
    else if (slot == FitSlotB)
      Setup->Calibration.Setb(p);
    else if (slot == FitSlotNdO)
      Setup->NdO = p;
    else if (slot == FitSlotRoughness)
      layer->s2 = p;
    else
      layer->SetElementAmount(slot - FitSlotFirstAmount + 1, p);
  }
}

void TFitRun::SimulateModel() {
  ++Simulations;
  Simulate->RunSpectrum();
  if (Simulate->SimulationAborted) Aborted = true;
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

double TFitRun::Chi2OfSpectrum(std::span<const double> sim) {
  const std::span<const double> exp = Values(FExp);
  double objective = 0;
  FReportedChi2 = 0;
  FChannelsInRange = 0;
  switch (FChi2Evaluation) {
    case Chi2Evaluation_Channels: {
      Regions->GetChi2(exp, sim, Values(FWeights), FReportedChi2, FChannelsInRange);
      const int high =
          static_cast<int>(std::min({exp.size(), sim.size(), Ix(FWeights.HighChannel() + 1)})) - 1;
      for (int r = 1; r <= Regions->NumRegions(); ++r) {
        int lo = 0, hi = 0;
        if (high < 0 || !Regions->Region[r].OverlapRange(0, high, lo, hi)) continue;
        for (int c = lo; c <= hi; ++c) objective += PoissonDeviance(exp[Ix(c)], sim[Ix(c)]);
      }
      return FLikelihood ? objective : FReportedChi2;
    }
    case Chi2Evaluation_Integrals:
      Regions->GetChi2Integral(exp, sim, FReportedChi2, FChannelsInRange);
      for (int r = 1; r <= Regions->NumRegions(); ++r)
        objective += PoissonDeviance(Regions->Region[r].Sum(exp), Regions->Region[r].Sum(sim));
      return FLikelihood ? objective : FReportedChi2;
  }
  return 0;
}

const TFitRun::TTransport* TFitRun::ShortcutTo(const TVertex& V, TShortcut& How) const {
  How = TShortcut::None;
  if (Setup->CalculatePileup) return nullptr;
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
    if (other) continue;
    if (posNdO >= 1 && !(V.Param[Ix(posNdO)] > 0 && t.Param[Ix(posNdO)] > 0)) continue;
    if (calibration && !t.RecordsValid) continue;
    How = calibration ? TShortcut::Respread : TShortcut::Rescale;
    return &t;
  }
  return nullptr;
}

double TFitRun::CalculateChi2(const TVertex& V) {
  WriteModel(V);
  TShortcut how = TShortcut::None;
  if (const TTransport* t = ShortcutTo(V, how)) {
    const int posNdO = Pos(FitSlotNdO);
    const double ratio = posNdO >= 1 ? V.Param[Ix(posNdO)] / t->Param[Ix(posNdO)] : 1;
    std::span<const double> counts = t->Counts;
    if (how == TShortcut::Respread) {
      ++RespreadEvaluations;
      Simulate->SpreadSlabRecords(t->Records);
      counts = Values(*Spectrum);
    } else {
      ++RescaledEvaluations;
    }
    FScaledCounts.resize(counts.size());
    for (std::size_t c = 0; c < counts.size(); ++c) FScaledCounts[c] = counts[c] * ratio;
    if (how == TShortcut::Respread) Simulate->DoneSpectrum();
    return Chi2OfSpectrum(FScaledCounts);
  }
  SimulateModel();
  const std::span<const double> sim = Values(*Spectrum);
  const double chi = Chi2OfSpectrum(sim);
  if (!Aborted && !Simulate->DataOverflow) {
    if (FTransports.size() >= KeptTransports) FTransports.pop_back();
    TTransport& t = FTransports.emplace_front();
    t.Param.assign(V.Param.begin(), V.Param.end());
    t.Counts.assign(sim.begin(), sim.end());
    t.RecordsValid = Simulate->LastRunRespreadable();
    if (t.RecordsValid) t.Records = Simulate->SlabRecords;
  }
  Simulate->DoneSpectrum();
  return chi;
}

void TFitRun::CheckVertex(TVertex& V) {
  FOutOfBounds = false;
  const int posB = Pos(FitSlotB);
  for (int j = 1; j <= n; ++j) {
    if (j == posB || V.Param[Ix(j)] >= 0) continue;
    V.Param[Ix(j)] = 0;
    FOutOfBounds = true;
  }
}

void TFitRun::SumOfCounts(double& SumExp, double& SumSim) {
  SumExp = SumSim = 0;
  SimulateModel();
  const int high = Spectrum->HighChannel();
  for (int r = 1; r <= Regions->NumRegions(); ++r) {
    const TRegion& region = Regions->Region[r];
    const int lo = std::clamp(region.MinChannel(), 1, std::max(high, 1));
    const int hi =
        std::min(std::clamp(region.MaxChannel(), 1, std::max(high, 1)), FExp.HighChannel());
    for (int c = lo; c <= hi; ++c) {
      SumExp += FExp.Get_Data(c);
      SumSim += Spectrum->Get_Data(c);
    }
  }
  Simulate->DoneSpectrum();
}

void TFitRun::Order() {
  for (int v = 1; v <= n + 1; ++v) {
    if (FVertex[Ix(v)].Chi2 < FVertex[Ix(L)].Chi2) L = v;
    if (FVertex[Ix(v)].Chi2 > FVertex[Ix(H)].Chi2) H = v;
  }
}

void TFitRun::Restore() {
  Setup->SetEqual(FSetupCopy.get());
  Target->SetEqual(FTargetCopy.get());
  Calc->SetEqual(FCalcCopy.get());
}

// Holds the energy-loss accuracy of the runs at that of the start
// calibration for one fit (an inner fit keeps the outer one's), so that the
// transport does not depend on a and a calibration step needs none.
class THeldAccuracy {
 public:
  THeldAccuracy() : FBefore(Simulate->HeldAccuracyRK) {
    if (FBefore <= 0) Simulate->HeldAccuracyRK = 0.001 * Setup->Calibration.Min_a();
  }
  ~THeldAccuracy() { Simulate->HeldAccuracyRK = FBefore; }
  THeldAccuracy(const THeldAccuracy&) = delete;
  THeldAccuracy& operator=(const THeldAccuracy&) = delete;

 private:
  double FBefore;
};

void TFitRun::Run(double& Chi2, bool& Failed, std::string& Msg) {
  Msg.clear();
  const THeldAccuracy accuracy;
  FSetupCopy = std::make_unique<TSetup>(Setup);
  FTargetCopy = std::make_unique<TTarget>(Target);
  FCalcCopy = std::make_unique<TCalc>(Calc);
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
  Calc->ElementSpectrum = FCalcCopy->ElementSpectrum;
}

void TFitRun::FillWeights() {
  FWeights.Set_HighChannel(FExp.HighChannel());
  for (int c = 0; c <= FExp.HighChannel(); ++c) {
    const double e = FExp.Get_Data(c);
    FWeights.Set_Data(c, e > 4 ? 1 / e : 0.25);
  }
}

TStepSizes TFitRun::StartSteps(const TVertex& V) const {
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
      floor = 2 * std::fabs(Setup->Calibration.Geta());  // two channels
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

void TFitRun::StartSimplex(const TVertex& First, const TStepSizes& S) {
  FScale = S;
  FVertex.assign(Ix(n + 2), TVertex{});
  FVertex[1] = First;
  CheckVertex(FVertex[1]);
  if (FVertex[1].Chi2 < 0) FVertex[1].Chi2 = Evaluate(FVertex[1]);

  const double sq2 = 1.41421356;
  const double rp = (std::sqrt(n + 1.0) + n - 1) / (n * sq2);
  const double rq = (std::sqrt(n + 1.0) - 1) / (n * sq2);
  for (int v = 2; v <= n + 1; ++v) {
    TVertex& V = FVertex[Ix(v)];
    for (int j = 1; j <= n; ++j)
      V.Param[Ix(j)] = FVertex[1].Param[Ix(j)] + S[Ix(j)] * (j == v - 1 ? rp : rq);
    CheckVertex(V);
    V.Chi2 = Evaluate(V);
  }
  L = H = 1;
  Order();
  FBestHistory.clear();
}

void TFitRun::Step() {
  TVertex M;
  for (int j = 1; j <= n; ++j) {
    double sum = 0;
    for (int v = 1; v <= n + 1; ++v)
      if (v != H) sum += FVertex[Ix(v)].Param[Ix(j)];
    M.Param[Ix(j)] = sum / n;
  }
  const double chiL = FVertex[Ix(L)].Chi2;

  TVertex R;
  for (int j = 1; j <= n; ++j) R.Param[Ix(j)] = 2 * M.Param[Ix(j)] - FVertex[Ix(H)].Param[Ix(j)];
  CheckVertex(R);
  R.Chi2 = Evaluate(R);

  if (R.Chi2 <= chiL) {
    FVertex[Ix(H)] = R;
    TVertex E;
    for (int j = 1; j <= n; ++j) E.Param[Ix(j)] = 1.5 * R.Param[Ix(j)] - 0.5 * M.Param[Ix(j)];
    CheckVertex(E);
    E.Chi2 = Evaluate(E);
    if (E.Chi2 <= chiL) FVertex[Ix(H)] = E;
  } else if (R.Chi2 <= FVertex[Ix(H)].Chi2) {
    FVertex[Ix(H)] = R;
  } else {
    TVertex C;
    for (int j = 1; j <= n; ++j)
      C.Param[Ix(j)] = 0.5 * FVertex[Ix(H)].Param[Ix(j)] + 0.5 * M.Param[Ix(j)];
    CheckVertex(C);
    C.Chi2 = Evaluate(C);
    if (C.Chi2 <= FVertex[Ix(H)].Chi2) {
      FVertex[Ix(H)] = C;
    } else {
      const TVertex best = FVertex[Ix(L)];
      for (int v = 1; v <= n + 1; ++v) {
        if (v == L) continue;  // (v + L)/2 is L itself
        TVertex& V = FVertex[Ix(v)];
        for (int j = 1; j <= n; ++j) V.Param[Ix(j)] = (V.Param[Ix(j)] + best.Param[Ix(j)]) / 2;
        CheckVertex(V);
        V.Chi2 = Evaluate(V);
      }
    }
  }
  Order();
  FBestHistory.push_back(FVertex[Ix(L)].Chi2);
}

bool TFitRun::Converged() const {
  // The vertices agree to the accuracy, relative to each value or, for a
  // value near 0, to its start step.
  for (int j = 1; j <= n; ++j) {
    const double h = FVertex[Ix(H)].Param[Ix(j)];
    const double scale = std::max(std::fabs(h), FScale[Ix(j)]);
    if (std::fabs(h - FVertex[Ix(L)].Param[Ix(j)]) > FAccuracy * scale) return false;
  }
  // ... and chi-square has stopped falling over the last n + 1 iterations.
  const std::size_t span = Ix(n + 1);
  if (FBestHistory.size() <= span) return false;
  const double before = FBestHistory[FBestHistory.size() - 1 - span];
  const double now = FBestHistory.back();
  return before - now <= FAccuracy * std::max(now, 1.0);
}

void TFitRun::Search(double& Chi2, bool& Failed, std::string& Msg) {
  FillWeights();
  ShowStatus("Fitting step 0...");

  if (Pos(FitSlotNdO) > 0) {
    double sumExp = 0, sumSim = 0;
    SumOfCounts(sumExp, sumSim);
    if (Aborted) throw TFitAbort{};
    if (sumSim != 0) {
      Setup->NdO *= sumExp / sumSim;
      if (n == 1) {
        Failed = false;
        return;
      }
    }
  }

  TVertex start;
  ReadModel(start);
  start.Chi2 = -1;
  StartSimplex(start, StartSteps(start));

  bool converged = false;
  int restarts = 0;
  double chiAtRestart = 0;
  for (int iteration = 1;; ++iteration) {
    ShowStatus(ConcatWords("Fitting step", std::to_string(iteration)) + "...");
    Step();
    if (iteration == FMaxIterations || FOutOfBounds) break;
    if (!Converged()) continue;
    const double best = FVertex[Ix(L)].Chi2;
    // A collapsed simplex may sit beside the minimum: once more from the
    // best vertex with fresh steps, until that no longer lowers chi-square.
    // The first of these restarts changes over to the likelihood.
    if (restarts > 0 && chiAtRestart - best <= FAccuracy * std::max(best, 1.0)) {
      converged = true;
      break;
    }
    ++restarts;
    TVertex from = FVertex[Ix(L)];
    if (!FLikelihood) {
      FLikelihood = true;
      from.Chi2 = -1;
    }
    StartSimplex(from, StartSteps(from));
    chiAtRestart = FVertex[1].Chi2;
  }
  Finish(start, converged, Chi2, Failed, Msg);
}

void TFitRun::Finish(const TVertex& Start, bool Converged, double& Chi2, bool& Failed,
                     std::string& Msg) {
  Failed = !Converged;
  if (!Converged) Msg = FitNotConverged;
  if (FOutOfBounds) {
    Chi2 = -1;
    Failed = true;
    Msg = FitOutOfBounds;
    Restore();
    return;
  }

  // The mean vertex, unless it lies higher than the best one.
  TVertex result;
  for (int j = 1; j <= n; ++j) {
    double sum = 0;
    for (int v = 1; v <= n + 1; ++v) sum += FVertex[Ix(v)].Param[Ix(j)];
    result.Param[Ix(j)] = sum / (n + 1);
  }
  result.Chi2 = Evaluate(result);
  if (result.Chi2 > FVertex[Ix(L)].Chi2) {
    result = FVertex[Ix(L)];
    result.Chi2 = Evaluate(result);
  }
  Objective = result.Chi2;
  Chi2 = FReportedChi2;
  result.Error.fill(-1);

  // A parameter still at its start value was never varied by the search.
  std::string still;
  for (int j = 1; j <= n; ++j)
    if (result.Param[Ix(j)] == Start.Param[Ix(j)])
      still = ConcatWords(still, FitParameterName(FParameters.SlotOfPosition(j), FitLayer()));
  if (!still.empty()) {
    Failed = true;
    Msg = ConcatWords(FitNotMoved, still);
    ShowStatus(Msg);
  }
  if (!FCalculateErrors || Failed) return;

  ParameterError(result, Msg);
  Objective = result.Chi2;
  result.Chi2 = FReportedChi2;
  const int nu = FChannelsInRange - n;
  const std::optional<double> q = nu > 0 ? gammq(nu / 2.0, result.Chi2 / 2) : std::nullopt;
  result.Q = q.has_value() ? *q : -1;
  if (FitResults != nullptr) {
    CreateFitResults(*FitResults, FParameters, FLayerComposition, FLayerNr, FitLayer(), result);
    FitResults->Show();
  }
}

void TFitRun::ParameterError(TVertex& B, std::string& Msg) {
  B.Error.fill(-1);
  TVertex T;
  for (int j = 1; j <= n; ++j) {
    ShowStatus("Calculating fit errors...");
    T = B;
    const double b = B.Param[Ix(j)];
    double h = 0.15 * b;
    double chi = 0;
    bool found = false;
    for (int pass = 1; pass <= MaxErrorStepReductions; ++pass) {
      h /= 3;
      T.Param[Ix(j)] = b + h;
      chi = Evaluate(T);
      if (std::fabs(B.Chi2 - chi) < 1) {
        found = true;
        break;
      }
    }
    if (!found) continue;
    int steps = 0;
    do {
      T.Param[Ix(j)] += h;
      chi = Evaluate(T);
      ++steps;
    } while (chi - B.Chi2 < 1 && steps <= 10);
    if (steps <= 10) B.Error[Ix(j)] = std::fabs(T.Param[Ix(j)] - b) / std::sqrt(chi - B.Chi2);
  }

  bool allKnown = true;
  for (int j = 1; j <= n; ++j) allKnown = allKnown && B.Error[Ix(j)] >= 0;
  if (n > 1 && allKnown) {
    const double h = 3 * B.Error[1];
    double D = 0;
    bool innerFailed = false;
    int passes = 0;
    do {
      ShowStatus("Calculating fit errors...");
      ++passes;
      T.Param[1] += h;
      Evaluate(T);
      TFitRun inner(FEnergyCalibration, FParticlesSr, FLayerRoughness, FLayerComposition, FLayerNr,
                    FChi2Evaluation, FExp, FMaxIterations, FAccuracy, false, 1);
      double chi = 0;
      inner.Run(chi, innerFailed, Msg);
      if (inner.Aborted) {
        Aborted = true;
        throw TFitAbort{};
      }
      D = inner.Objective - B.Chi2;
      TVertex now;
      ReadModel(now);
      for (int j = 2; j <= n; ++j) T.Param[Ix(j)] = now.Param[Ix(j)];
    } while (!(D >= 1 || passes > 20 || innerFailed));
    if (passes > 20 || innerFailed) {
      B.Error.fill(-1);
    } else {
      for (int j = 1; j <= n; ++j)
        B.Error[Ix(j)] = std::fabs(T.Param[Ix(j)] - B.Param[Ix(j)]) / std::sqrt(D);
    }
  }
  B.Chi2 = Evaluate(B);
}

}  // namespace

int FitSimulations() { return Simulations; }
int FitRescaledEvaluations() { return RescaledEvaluations; }
int FitRespreadEvaluations() { return RespreadEvaluations; }

void Fit(bool EnergyCalibration, bool ParticlesSr, bool LayerRoughness, bool LayerComposition,
         int LayerNr, TChi2Evaluation Chi2Evaluation, const TSpectrum& ExpSpectrum,
         int MaxIterations, double Accuracy, bool CalculateErrors, int FixedParameter, double& Chi2,
         bool& Failed, std::string& Msg) {
  Simulations = 0;
  RescaledEvaluations = 0;
  RespreadEvaluations = 0;
  TFitRun run(EnergyCalibration, ParticlesSr, LayerRoughness, LayerComposition, LayerNr,
              Chi2Evaluation, ExpSpectrum, MaxIterations, Accuracy, CalculateErrors,
              FixedParameter);
  run.Run(Chi2, Failed, Msg);
}
