#include "simulation/SimulateSingle.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

#include "core/Calc.h"
#include "core/IonState.h"
#include "core/Path.h"
#include "core/ProgVer.h"
#include "core/StringUtils.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/Target.h"
#include "platform/ProgramIdentity.h"
#include "simulation/CalcLog.h"
#include "simulation/PIGEList.h"
#include "simulation/ReactionProduct.h"
#include "simulation/ReactionSlots.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/SpectrumAccumulation.h"

namespace {

using TClock = std::chrono::steady_clock;

// Slabs in a row in which the incident ion neither loses energy nor moves
// before the run is given up: such a run would never end.
constexpr int MaxStillSlabs = 1000;
constexpr double VarianceFactor = 0.3633802276325;

double Milliseconds(TClock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

int SlotIndex(int el, int iso, int CrsecNr) {
  return ((el - 1) * MaxElementIsotopes + (iso - 1)) * MaxIsotopeCrSecs + (CrsecNr - 1);
}

double Asymmetry(const TaGauss& G) {
  return std::fabs(G.slow + G.sup) <= 1e-20 ? 0 : (G.sup - G.slow) / (G.slow + G.sup);
}

// A charged particle below the cut-off is not followed.
bool AtOrAboveCutOff(int Z, double E, double EMin) { return Z < 1 || E >= EMin; }

// The reaction columns of the log at the stages of the product's way.
class TStageLog final : public TReactionProductLog {
 public:
  explicit TStageLog(TLogFile& Log) : FLog(Log) {}
  void Stage(TReactionStage Stage, const TReactionProduct& P) override {
    switch (Stage) {
      case TReactionStage::AfterReaction:
        WriteLogAfterReaction(FLog, P.CrSec, P.IonOut);
        break;
      case TReactionStage::AtSurface:
        WriteLogAtSurface(FLog, P.IonOut, P.GeoStraggling, P.MSInStraggling, P.MSOutStraggling);
        break;
      case TReactionStage::SurfaceTotal:
        WriteLogSurfaceTotal(FLog, P.MSInStraggling, P.MSOutStraggling, P.IonOut);
        break;
      case TReactionStage::FoilPorosity:
        WriteLogPorosityAfterFoil(FLog, P.IonOut);
        break;
      case TReactionStage::AfterFoil:
        WriteLogAfterFoil(FLog, P.IonOut);
        break;
      case TReactionStage::Detected:
        WriteLogDetected(FLog, P.IonOut);
        break;
    }
  }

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

// Keeps Calc.Accuracy at 1 for one dual-scattering step.
class TAccuracyGuard {
 public:
  explicit TAccuracyGuard(TCalc& C) : FCalc(C), FAccuracy(C.Accuracy) { FCalc.Accuracy = 1; }
  ~TAccuracyGuard() { FCalc.Accuracy = FAccuracy; }
  TAccuracyGuard(const TAccuracyGuard&) = delete;
  TAccuracyGuard& operator=(const TAccuracyGuard&) = delete;

 private:
  TCalc& FCalc;
  int FAccuracy;
};

// How far below the cut-off EMin the back product of a slab whose front
// product is above it is followed: a tenth of the cut-off, not below the
// first energy StoppingEMin of the stopping data.
double StraddlingCutOff(double EMin, double StoppingEMin) {
  return std::max(0.1 * EMin, StoppingEMin);
}

// Largest atomic number of the detected products of layer lay's reactions.
int MaxOutgoingZ(const TTarget& Target, int lay) {
  return lay >= 1 && lay <= Target.NumberOfLayers() ? Target.Layer[lay]->MaxOutgoingZ() : -1;
}

// Energy step of the first slab: a quarter of the width of the detected
// distribution that the beam spread and the detector resolution give,
// scaled to the incident path.
double InitialEnergyStep(const TCalc& Calc, const TSetup& Setup, int ProjectileZ, int MaxZ,
                         const TIonState& IonIn0, const TaGauss& StartingStraggling) {
  if (!Calc.GetAutoStepWidth(IonMove_In)) return Calc.GetStepWidth(IonMove_In);
  const TaGauss& s = StartingStraggling;
  const double R2 = Setup.DetectorResolution2(IonIn0.ElStraggling.Mean(), IonIn0.Z, IonIn0.M);
  double step =
      0.25 * std::fabs(Setup.cosBeta / Setup.cosAlpha) *
      std::sqrt(s.slow * s.sup + VarianceFactor * (s.sup - s.slow) * (s.sup - s.slow) + R2);
  if (MaxZ > 0) step *= static_cast<double>(ProjectileZ) / MaxZ;
  if (step < 0.1) step = 0.5 * std::max(Setup.Calibration.Geta(), 0.1);
  if (!Calc.Straggling && Setup.SSDEnergyResolution.MaxResolution() == 0) step = 0.001 * Setup.E0;
  return step;
}

// Energy of the product of the slab's middle at the detector, followed with
// energy loss only from the middle of the slab between IonIn0 and depth x1;
// 0 when it is lost on the way (below the cut-off or no energy left). The
// surface and foil shifts are the means of the slab's two ends.
double MiddleProductEnergy(const TProductModel& M, const TIonState& IonIn0, double x1,
                           double cosAlpha, double Theta, int lay, int el, int iso, int CrsecNr,
                           const TFrontValues& f, const TReactionProduct& P, TIonState& IonMid) {
  bool scratch = false;
  double unused = 0;
  std::optional<TCalc> lowered;
  const TCalc& Calc = ProductCalc(M, lowered);
  const TSetup& Setup = M.Setup;
  IonMid.SetEqual(IonIn0);
  MoveParticleOneStep(IonMid, (x1 - IonIn0.x) / 2, cosAlpha, M.Target, Calc, scratch, true);
  M.Target.StragglingByCrossSec(lay, el, iso, CrsecNr, IonMid, Theta, unused, Calc);
  M.Target.Scatter(lay, el, iso, CrsecNr, IonMid, Theta);
  const auto lost = [&] {
    return (M.SimulationMode == 0 && IonMid.Z > 0 && Calc.EMin > IonMid.ElStraggling.Mean()) ||
           P.EnergyBelowZero;
  };
  if (lost()) {
    IonMid.ElStraggling.E0 = 0;
  } else {
    IonMid.MSStraggling.Reset();
    M.TargetOut.EnergyAtSurface(IonMid, Setup.cosBeta, Calc, true);
  }
  IonMid.ElStraggling.E0 += (f.SurfaceShift + P.SurfaceShift) / 2;
  if (lost()) {
    IonMid.ElStraggling.E0 = 0;
  } else {
    IonMid.x = M.Foil.D;
    M.Foil.EnergyAtSurface(IonMid, 1, Calc, true);
  }
  IonMid.ElStraggling.E0 += (f.FoilShift + P.FoilShift) / 2;
  if (!Setup.IsThickDetector()) {
    IonMid.x = Setup.DetectorLayer.D;
    IonMid.MSStraggling.Reset();
    IonMid.PorosityStraggling.Reset();
    TStraggling deposited;
    Setup.DetectorLayer.EnergyDeposition(IonMid, deposited, unused, 1, Calc, false);
    IonMid.ElStraggling.SetEqual(deposited);
  }
  return IonMid.ElStraggling.Mean();
}

// Reactions of the slab between IonIn0 and IonIn1 per unit weight: the cross-
// section averaged over the slab's incident energies (with the straggling of
// both ends at accuracy 2), at the mean energy when they are equal.
double SlabMeanCrossSection(const TCalc& C, const TIsotope& isotope, const TIonState& IonIn0,
                            const TIonState& IonIn1, double Theta, int CrsecNr) {
  const TCalc* Calc = &C;
  const double E0in = IonIn0.ElStraggling.Mean(), E1in = IonIn1.ElStraggling.Mean();
  if (E0in == E1in)
    return isotope.CrossSec((E0in + E1in) / 2, Theta, CrsecNr, Calc->ScreeningModel);
  const TStraggling& s0 = IonIn0.ElStraggling;
  const TStraggling& s1 = IonIn1.ElStraggling;
  const double integral =
      Calc->AccuracyCrSecStragg == 2
          ? isotope.CrossSec_aGauss_Integral(E0in, s0.slow * s0.slow, s0.sup * s0.sup, E1in,
                                             s1.slow * s1.slow, s1.sup * s1.sup, Theta, CrsecNr,
                                             Calc->ScreeningModel, 0, MomentRule(*Calc))
          : isotope.CrossSec_Integral(E0in, E1in, Theta, CrsecNr, Calc->ScreeningModel);
  return integral / std::fabs(E0in - E1in);
}

// Spectrum row of an isotope: hydrogen entered with mass 2 or 3 counts into
// that isotope's spectrum.
int SpectrumIsotope(const TElement& element, int iso) {
  if (element.Z != 1) return iso;
  const double A = std::nearbyint(element.M);
  return A == 2 || A == 3 ? static_cast<int>(A) : iso;
}

}  // namespace

double SlabEnergyStep(const TStepControl& c) {
  double step = c.EnergyStep;
  if (c.AutoStep && !c.AfterBoundary && !c.FirstSlab) {
    if (c.SimulationMode == 0) {
      if (c.StepFactor < NoStepFactor)
        step *= c.StepFactor;
      else if (c.FWHM > 0)
        step = c.FWHM;
    } else if (c.SimulationMode == 1 && c.FWHM > 0) {
      step = c.FWHM;
    }
  }
  if (step < 0.1)
    step = 0.1;
  else if (step > 0.1 * c.E0)
    step = 0.1 * c.E0;
  if (std::fabs(c.NearestBreak - c.E) < 2 * step) step = std::max(0.05 * step, 0.1);
  if (c.Charged && c.EMin > c.E - step) step = std::max(c.E - c.EMin, 0.1);
  return step;
}

double SlotStepFactor(const TaGauss& Back, const TaGauss& Front) {
  const double dE = std::fabs(Back.Mean() - Front.Mean());
  if (dE == 0) return NoStepFactor;
  double e = std::min({Back.slow, Back.sup, Front.slow, Front.sup}) / dE;
  const double d = std::max(std::fabs(Asymmetry(Back)), std::fabs(Asymmetry(Front)));
  if (d >= 0.01 && d < 0.06)
    e *= 1 + 20 * (0.06 - d);
  else if (d < 0.01)
    e *= 2;
  return e;
}

TSlabCounts SlabEndCounts(double W, double CrSecFront, double CrSecBack, double Ef, double Eb,
                          double Em, double N) {
  double a0 = W * CrSecFront;
  if (std::fabs(Ef - Em) > 0.1) a0 *= std::fabs((Eb - Em) / (Ef - Em));
  double a1 = W * CrSecBack;
  if (std::fabs(Eb - Em) > 0.1) a1 *= std::fabs((Ef - Em) / (Eb - Em));
  const double T = std::fabs((a0 + a1) / 2 * (Eb - Ef));
  if (T != 0) {
    a0 *= N * std::fabs(Eb - Ef) / T;
    a1 *= N * std::fabs(Eb - Ef) / T;
  }
  return {a0, a1};
}

void MoveParticleOneStep(TIonState& Ion, double dx, double cosAngle, const TTarget& Target,
                         const TCalc& Calc, bool& LayerBoundary, bool EnergyLossOnly) {
  LayerBoundary = false;
  // Outside the target the ion is only placed on its surface.
  if (Ion.x < 0) {
    Ion.x = 0;
    return;
  }
  if (Ion.x >= Target.D) {
    Ion.x = Target.D;
    return;
  }
  const int L = Target.LayerNr(Ion.x);
  if (L < 1) return;
  const TLayer& layer = *Target.Layer[L];
  double x = Ion.x + dx;
  if (x >= layer.x1) {
    x = layer.x1;
    LayerBoundary = true;
  }
  if (x <= layer.x0) {
    x = layer.x0 - 1e-6;
    LayerBoundary = true;
  }
  const double c = dx >= 0 ? -std::fabs(cosAngle) : std::fabs(cosAngle);
  layer.MoveIon(Ion, std::fabs(Ion.x - x), c, IonMove_In, Calc, EnergyLossOnly);
  // The depth lands exactly on the boundary, not a rounding error short of it.
  Ion.x = x;
}

// ---------------------------------------------------------------------------
// Calculation log of the engine

void TSimulate::OpenLogFile() {
  const TRunScope scope(*this);
  if (!Calc->LogFile) return;
  LogFile.Create(Path->LogFilePath + LogFileName,
                 "ZORVIK " + ProgramVersion(zorvik::platform::ExecutablePath()) + " ");
}

void TSimulate::AppendLogFile() {
  const TRunScope scope(*this);
  if (!Calc->LogFile) return;
  LogFile.Append(Path->LogFilePath + LogFileName);
}

void TSimulate::CloseLogFile() { LogFile.Close(); }

// ---------------------------------------------------------------------------
// Slab-by-slab calculation

void TSimulate::CalculateSpectrumSingle() {
  const TRunScope scope(*this);
  if (!(Setup->NdO > 0)) return;

  const bool first = NumberOfScatters == 1;
  const bool log = Calc->LogFile;
  const TClock::time_point start = TClock::now();
  double progressTime = 0;

  TIonState IonIn0, IonIn1, IonMid;
  TReactionProduct P;
  // The front values of this generation, kept by the engine from run to run;
  // the front pass of each layer writes those that its slabs read.
  std::vector<TFrontValues>& Front = FrontValues[std::clamp(NumberOfScatters, 1, 2) - 1];
  Front.resize(static_cast<std::size_t>(MaxLayerElements) * MaxElementIsotopes * MaxIsotopeCrSecs);
  TStageLog stageLog(LogFile);
  TReactionProductLog* productLog = log ? &stageLog : nullptr;

  TSingleRunGuard guard(*this, *Setup, log, first);
  // The records of this call follow those of the calls around it.
  if (first) SlabRecords.clear();
  TSlabRecordsOfCall records(SlabRecords);
  bool EarlyStopAllowed = false;
  int counter = 0;
  if (first) {
    LogFile.WriteTime = 0;
    IncidentIonEnergyIsZero = false;
    StartingDepth = 0;
    StartingStraggling.SetEqual(Setup->BeamSpread);
    // The sub-runs of rough layers change thicknesses between calculations.
    for (TTarget* t : {Target, TargetOut != Target ? TargetOut : nullptr, Foil, Window}) {
      if (t == nullptr) continue;
      t->SetLayerBoundary();
      t->ResetReachSurface();
    }
    if (Calc->DualScattering) CreateDualScattering();
    EarlyStopAllowed =
        !Setup->IsTransmissionGeometry() && !ListOfCrSecs->NRAChoosen() && !Calc->CalculateToEMin;
    FHooks->RunStarts();
    counter = SlabsPerHandOver;
  }
  if (log) AppendLogFile();
  Calc->AccuracyRK = HeldAccuracyRK > 0 ? HeldAccuracyRK : 0.001 * Setup->Calibration.Min_a();

  // The incident ion passes the window straight in.
  IonIn0.Z = Projectile->Z;
  IonIn0.M = Projectile->M;
  IonIn0.x = StartingDepth;
  IonIn0.ElStraggling.SetEqual(Setup->E0, StartingStraggling.slow, StartingStraggling.sup);
  IonIn0.EInitial = Setup->E0;
  IonIn0.MSStraggling.Reset();
  Window->EnergyAtSurface(IonIn0, -1, *Calc, false);
  IonIn0.x = StartingDepth;
  IonIn1.SetEqual(IonIn0);
  int PreviousLayer = 0;

  double DepthStep = 0;
  if (Projectile->Z <= 0) DepthStep = 100 * Setup->cosAlpha;
  const bool autoStep = Calc->GetAutoStepWidth(IonMove_In);
  double EnergyStep = InitialEnergyStep(*Calc, *Setup, Projectile->Z, MaxOutgoingZ(*Target, 1),
                                        IonIn0, StartingStraggling);
  // The products' way out; the stacks are those of this generation.
  const TProductModel product{*Setup, *Calc,          *Target,   *TargetOut,
                              *Foil,  SimulationMode, Calc->EMin};
  if (log)
    WriteLogRunHeader(LogFile, NumberOfScatters, *Setup, StartingDepth, StartingStraggling,
                      EnergyStep);

  const double Theta = Setup->Theta();
  const double cosAlpha = Setup->cosAlpha;
  double StepFactor = NoStepFactor;
  bool LayerBoundaryReached = false;
  bool firstSlab = true;
  int stillSlabs = 0;

  for (;;) {
    const int lay = Target->LayerNr(IonIn0.x);
    if (lay < 1) break;  // nothing of the target left to pass
    const TLayer& layer = *Target->Layer[lay];

    if (lay != PreviousLayer) {
      if (log) {
        WriteLayerHeader(LogFile, lay, *Target);
        WriteLogIon(LogFile, IonIn0, layer, *Calc, Setup->NdO);
      }
      StepFactor = NoStepFactor;
      ForEachReactionSlot(*Target, lay, [&](int el, int iso, int CrsecNr) {
        CalculateReactionProduct(product, TReactionPass::Front, IonIn0, lay, el, iso, CrsecNr, P,
                                 productLog);
        TFrontValues& f = Front[SlotIndex(el, iso, CrsecNr)];
        f.CrSec = P.CrSec;
        f.SurfaceShift = P.SurfaceShift;
        f.FoilShift = P.FoilShift;
        f.Distribution.SetEqual(P.IonOut.ElStraggling);
        if (log) WriteLogResolution(LogFile, P.IonOut, *Setup);
      });
      if (log) WriteLogEndRow(LogFile);
      const int zPrevious = MaxOutgoingZ(*Target, PreviousLayer), zNew = MaxOutgoingZ(*Target, lay);
      if (PreviousLayer > 0 && zPrevious > 0 && zNew > 0)
        EnergyStep *= static_cast<double>(zPrevious) / zNew;
    }

    // Step control: one slab should cover about the narrowest detected width.
    const double E0in = IonIn0.ElStraggling.Mean();
    EnergyStep = SlabEnergyStep({.EnergyStep = EnergyStep,
                                 .AutoStep = autoStep,
                                 .AfterBoundary = LayerBoundaryReached,
                                 .FirstSlab = firstSlab,
                                 .SimulationMode = SimulationMode,
                                 .StepFactor = StepFactor,
                                 .FWHM = autoStep ? IonIn0.FWHM() : 0,
                                 .E0 = Setup->E0,
                                 .E = E0in,
                                 .NearestBreak = ListOfCrSecs->NearestBreakEnergy(E0in),
                                 .Charged = IonIn0.Z > 0,
                                 .EMin = Calc->EMin});

    double S = Target->Stopping(IonIn0.x, Projectile->Z, Projectile->M, E0in, *Calc);
    if (S <= 0) S = 1;
    if (Projectile->Z > 0)
      DepthStep = EnergyStep * cosAlpha / S;
    else if (StepFactor < NoStepFactor)
      DepthStep *= StepFactor;

    IonIn1.SetEqual(IonIn0);
    MoveParticleOneStep(IonIn1, DepthStep, cosAlpha, *Target, *Calc, LayerBoundaryReached, false);
    if (log) WriteLogIon(LogFile, IonIn1, layer, *Calc, Setup->NdO);
    firstSlab = false;

    // The abort flag is seen at every slab; the hooks every few slabs of
    // the first generation.
    if (Abort.load(std::memory_order_relaxed)) SimulationAborted = true;
    if (first && ++counter >= SlabsPerHandOver) {
      const TClock::time_point t = TClock::now();
      FHooks->ServeEvents();
      FHooks->Progress(E0in, IonIn0.x);
      if (FHooks->Aborted()) SimulationAborted = true;
      progressTime += Milliseconds(TClock::now() - t);
      counter = 0;
    }

    StepFactor = NoStepFactor;
    bool CountsAdded = false;
    const double x0 = IonIn0.x, x1 = IonIn1.x;
    const double E1in = IonIn1.ElStraggling.Mean();

    ForEachReactionSlot(
        *Target, lay,
        [&](int el, int iso, int CrsecNr) {
          CalculateReactionProduct(product, TReactionPass::Back, IonIn1, lay, el, iso, CrsecNr, P,
                                   productLog);
          TFrontValues& f = Front[SlotIndex(el, iso, CrsecNr)];
          const double cutOff = Calc->EMin;
          // A slab whose back product falls below the cut-off while its front
          // product is above keeps its part above: the back is followed below
          // the cut-off, and the spreading leaves out the channels below it.
          // The earlier numerics drop such a slab whole.
          const double lowered = StraddlingCutOff(cutOff, FStoppingEMin);
          TProductModel slot = product;
          if (SimulationMode == 0 && !Calc->EarlierNumerics && P.IonOut.Z >= 1 &&
              !P.EnergyBelowZero && P.IonOut.ElStraggling.Mean() < cutOff &&
              f.Distribution.Mean() >= cutOff && lowered < cutOff) {
            slot.EMin = lowered;
            CalculateReactionProduct(slot, TReactionPass::Back, IonIn1, lay, el, iso, CrsecNr, P);
          }
          const double EMin = slot.EMin;
          const TaGauss& Gb = P.IonOut.ElStraggling;
          const int Zout = P.IonOut.Z;
          const double Eb = Gb.Mean(), Ef = f.Distribution.Mean();
          const bool valid =
              SimulationMode == 1 || (SimulationMode == 0 && AtOrAboveCutOff(Zout, Eb, EMin) &&
                                      AtOrAboveCutOff(Zout, Ef, EMin) && !P.EnergyBelowZero);
          if (valid) {
            const double Em = MiddleProductEnergy(slot, IonIn0, x1, cosAlpha, Theta, lay, el, iso,
                                                  CrsecNr, f, P, IonMid);

            // Counts of the slab, shared between its two ends.
            CountsAdded = true;
            const TElement& element = *layer.Element[el];
            const TIsotope& isotope = *element.Isotope[iso];
            double W = element.c * isotope.c * 1e-12 * Setup->NdO;
            if (Calc->MultipleScattering)
              W *= std::fabs((x1 - x0) * IonIn0.MSStraggling.MeanCosAngle1(Setup->Alpha()));
            else
              W *= std::fabs((x1 - x0) / cosAlpha);
            const double N =
                W * SlabMeanCrossSection(*Calc, isotope, IonIn0, IonIn1, Theta, CrsecNr);
            const auto [a0, a1] = SlabEndCounts(W, f.CrSec, P.CrSec, Ef, Eb, Em, N);

            const bool add =
                SimulationMode == 1 ||
                (SimulationMode == 0 && AtOrAboveCutOff(Zout, Eb, EMin) && std::max(a0, a1) > 0 &&
                 !P.EnergyBelowZero &&
                 (Calc->CreateSpectrumFromLayerNr <= 0 || Calc->CreateSpectrumFromLayerNr == lay));
            if (add) {
              const int k = SpectrumIsotope(element, iso);
              if (Calc->CreateSpectrum) {
                TSlabRecord& r = SlabRecords.emplace_back();
                r.G1 = Gb;
                r.G2 = f.Distribution;
                r.a = a1;
                r.b = a0;
                r.Row = element.Z;
                r.Iso = k;
                r.Z = Zout;
              }
              if (SimulationMode == 1) PIGEList->AddCounts(Eb, N);
            }
          }

          // Step-control ratio: detected width over the slab's detected interval.
          if (SimulationMode == 0 && (Zout < 1 || Eb >= cutOff) && Eb != Ef && !P.EnergyBelowZero) {
            const double e = SlotStepFactor(Gb, f.Distribution);
            if (e > 0 && e < StepFactor) StepFactor = e;
          }
          if (log) WriteLogResolution(LogFile, P.IonOut, *Setup);

          f.CrSec = P.CrSec;
          f.Distribution.SetEqual(Gb);
          f.SurfaceShift = P.SurfaceShift;
          f.FoilShift = P.FoilShift;
        },
        [&](int el) {
          if (!Calc->DualScattering) return;
          if (log) {
            WriteLogDualScatteringStart(LogFile);
            CloseLogFile();
          }
          {
            const TStraggling& s0 = IonIn0.ElStraggling;
            const TStraggling& s1 = IonIn1.ElStraggling;
            TAccuracyGuard accuracy(*Calc);
            CalculateDualScattering(lay, el, x0, x1, E0in, E1in, s0.Variance(), s1.Variance());
          }
          if (log) {
            AppendLogFile();
            WriteLogDualScatteringStop(LogFile);
          }
        });
    if (log) WriteLogEndRow(LogFile);

    IonIn0.SetEqual(IonIn1);
    PreviousLayer = lay;

    const double E = IonIn0.ElStraggling.Mean();
    const bool still = E == E0in && std::fabs(x1 - x0) <= 1e-12 * std::max(1.0, std::fabs(x0));
    stillSlabs = still ? stillSlabs + 1 : 0;
    if (!std::isfinite(E) || !std::isfinite(IonIn0.x) || stillSlabs >= MaxStillSlabs)
      throw EMathError(ConcatWords(
          "The incident ion stopped moving through the target at a depth of", FloatToStrX(3, x0),
          "1e15 at/cm² and an energy of", FloatToStrX(3, E0in),
          "keV; the calculation has been stopped. Check the incident energy, the calibration "
          "and the step widths."));
    if (IonIn0.x >= Target->D || IonIn0.x < 0 || IonIn0.x > Calc->MaxDepth) break;
    if (IonIn0.Z >= 1 && Calc->EMin > E) break;
    if (SimulationAborted) break;
    const bool nothingMore =
        (EarlyStopAllowed && !CountsAdded && Target->SameElementsDeeperThan(lay)) ||
        (Calc->CreateSpectrumFromLayerNr > 0 && Calc->CreateSpectrumFromLayerNr < lay);
    if (nothingMore && !Calc->CalculateToEMin) break;
  }

  // The records of the call into the spectra, with the settings of the call.
  bool overflow = false;
  AccumulateSlabRecords({*Setup, *Calc, Spectrum, &SpectrumElements}, SlabRecords, records.First(),
                        KernelRule, overflow);
  if (overflow) DataOverflow = true;

  if (first) {
    IncidentIonEnergyIsZero = IonIn0.Z > 0 && Calc->EMin > IonIn0.ElStraggling.Mean();
    if (log) {
      const double total = Milliseconds(TClock::now() - start);
      const double logTime = LogFile.WriteTime;
      WriteLogTimes(LogFile, std::llround(total - logTime - progressTime), std::llround(logTime),
                    std::llround(progressTime));
    }
  }
}
