#include "simulation/SimulateSingle.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

#include "core/Calc.h"
#include "core/Constants.h"
#include "core/IonState.h"
#include "core/Path.h"
#include "core/ProgVer.h"
#include "core/StringUtils.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/ExitPathTable.h"
#include "physics/transport/Target.h"
#include "platform/ProgramIdentity.h"
#include "simulation/CalcLog.h"
#include "simulation/PIGEList.h"
#include "simulation/ReactionProduct.h"
#include "simulation/ReactionSlots.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/SlabCalculation.h"
#include "simulation/SpectrumAccumulation.h"

namespace {

using TClock = std::chrono::steady_clock;

// Slabs in a row in which the incident ion neither loses energy nor moves
// before the run is given up: such a run would never end.
constexpr int MaxStillSlabs = 1000;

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

// How far below the run's cut-off EMin the reaction products are followed:
// a tenth of the cut-off, not below the first energy StoppingEMin of the
// stopping data. A product below EMin still spreads counts above it (the
// detector resolution and the straggling), so the slabs whose products
// straddle the cut-off or lie just below it keep the part of their counts
// above it; the spreading writes no channel below EMin. The earlier numerics
// drop every slab with a product below EMin.
double ProductCutOff(const TCalc& Calc, TSimulationMode SimulationMode, double StoppingEMin) {
  if (SimulationMode != TSimulationMode::Particles || Calc.EarlierNumerics) return Calc.EMin;
  return std::min(Calc.EMin, std::max(0.1 * Calc.EMin, StoppingEMin));
}

// Slabs of the low accuracy relative to those of the default: the
// detected interval of a slab about that many detected widths (the earlier
// numerics keep the default's slabs).
constexpr double LowAccuracySlabWidening = 3;

// Widths of the spreading band of a slab record (AddToSpectrum).
constexpr double SpreadWidths = 5;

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
      std::sqrt(s.slow * s.sup + kOneMinus2OverPi * (s.sup - s.slow) * (s.sup - s.slow) + R2);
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
    return (M.SimulationMode == TSimulationMode::Particles && IonMid.Z > 0 &&
            Calc.EMin > IonMid.ElStraggling.Mean()) ||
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
    if (c.SimulationMode == TSimulationMode::Particles) {
      if (c.StepFactor < NoStepFactor)
        step *= c.StepFactor * c.Widen;
      else if (c.FWHM > 0)
        step = c.FWHM * c.Widen;
    } else if (c.SimulationMode == TSimulationMode::GammaLines && c.FWHM > 0) {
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
  if (!FContext.Calc->LogFile) return;
  FWork.LogFile.Create(Path->LogFilePath + LogFileName,
                       "ZORVIK " + ProgramVersion(zorvik::platform::ExecutablePath()) + " ");
}

void TSimulate::AppendLogFile() {
  const TRunScope scope(*this);
  if (!FContext.Calc->LogFile) return;
  FWork.LogFile.Append(Path->LogFilePath + LogFileName);
}

void TSimulate::CloseLogFile() { FWork.LogFile.Close(); }

// ---------------------------------------------------------------------------
// Slab-by-slab calculation

void TSlabCalculation::TStageLog::Stage(TReactionStage Stage, const TReactionProduct& P) {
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

namespace {

std::vector<TFrontValues>& FrontOfGeneration(TRunWorkspace& Work) {
  std::vector<TFrontValues>& Front = Work.FrontValues[std::clamp(Work.NumberOfScatters, 1, 2) - 1];
  Front.resize(static_cast<std::size_t>(MaxLayerElements) * MaxElementIsotopes * MaxIsotopeCrSecs);
  return Front;
}

// Energy range of the exit-path tables: from below the lowered cut-off of
// a straddling slab to above any product's energy (a product of a nuclear
// reaction gains at most its Q value; 20 MeV bounds the data sets').
double ExitTableLow(const TCalc& Calc) { return std::max(0.05 * Calc.EMin, 0.1); }
double ExitTableTop(const TSetup& Setup, const TListOfCrSecs& List) {
  return 1.1 * Setup.E0 + (List.NRAChoosen() ? 20000 : 0);
}

std::vector<TSlabRecord>& RecordsOfCall(TRunWorkspace& Work, bool First) {
  if (First) Work.SlabRecords.clear();
  return Work.SlabRecords;
}

}  // namespace

TSlabCalculation::TSlabCalculation(TSimulate& AEngine, const TRunContext& ARun,
                                   TRunWorkspace& AWork)
    : Engine(AEngine),
      Run(ARun),
      Work(AWork),
      FFirst(Work.NumberOfScatters == 1),
      FLog(Run.Calc->LogFile),
      Front(FrontOfGeneration(AWork)),
      FStageLog(Work.LogFile),
      FProductLog(FLog ? &FStageLog : nullptr),
      FGuard(AEngine, *Run.Setup, FLog, FFirst),
      FRecords(RecordsOfCall(AWork, FFirst)),
      FProduct{*Run.Setup,
               *Run.Calc,
               *Run.Target,
               *Run.TargetOut,
               *Run.Foil,
               Run.SimulationMode,
               ProductCutOff(*Run.Calc, Run.SimulationMode, Run.StoppingEMin)} {
  // A first-generation call starts the tables of both generations over:
  // the stopping data may have changed since the last run.
  if (FFirst) Work.ExitPaths[1].Invalidate();
  TExitPathTables& exitPaths = Work.ExitPaths[std::clamp(Work.NumberOfScatters, 1, 2) - 1];
  exitPaths.Begin(*Run.TargetOut, ExitTableLow(*Run.Calc),
                  ExitTableTop(*Run.Setup, *Run.ListOfCrSecs), *Run.Calc, FFirst);
  FProduct.ExitPaths = &exitPaths;
  if (FFirst) {
    Work.LogFile.WriteTime = 0;
    Work.IncidentIonEnergyIsZero = false;
    Work.StartingDepth = 0;
    Work.StartingStraggling.SetEqual(Run.Setup->BeamSpread);
    // The sub-runs of rough layers change thicknesses between calculations.
    for (TTarget* t : {Run.Target, Run.TargetOut != Run.Target ? Run.TargetOut : nullptr, Run.Foil,
                       Run.Window}) {
      if (t == nullptr) continue;
      t->SetLayerBoundary();
      t->ResetReachSurface();
    }
    if (Run.Calc->DualScattering) Engine.CreateDualScattering();
    FEarlyStopAllowed = !Run.Setup->IsTransmissionGeometry() && !Run.ListOfCrSecs->NRAChoosen() &&
                        !Run.Calc->CalculateToEMin;
    Engine.FHooks->RunStarts();
    FCounter = SlabsPerHandOver;
  }
  if (FLog) Engine.AppendLogFile();
  Run.Calc->AccuracyRK =
      Engine.HeldAccuracyRK > 0 ? Engine.HeldAccuracyRK : 0.001 * Run.Setup->Calibration.Min_a();

  // The incident ion passes the window straight in.
  IonIn0.Z = Run.Projectile->Z;
  IonIn0.M = Run.Projectile->M;
  IonIn0.x = Work.StartingDepth;
  IonIn0.ElStraggling.SetEqual(Run.Setup->E0, Work.StartingStraggling.slow,
                               Work.StartingStraggling.sup);
  IonIn0.EInitial = Run.Setup->E0;
  IonIn0.MSStraggling.Reset();
  Run.Window->EnergyAtSurface(IonIn0, -1, *Run.Calc, false);
  IonIn0.x = Work.StartingDepth;
  IonIn1.SetEqual(IonIn0);

  if (Run.Projectile->Z <= 0) FDepthStep = 100 * Run.Setup->cosAlpha;
  FAutoStep = Run.Calc->GetAutoStepWidth(IonMove_In);
  FEnergyStep = InitialEnergyStep(*Run.Calc, *Run.Setup, Run.Projectile->Z,
                                  MaxOutgoingZ(*Run.Target, 1), IonIn0, Work.StartingStraggling);
  if (FLog)
    WriteLogRunHeader(Work.LogFile, Work.NumberOfScatters, *Run.Setup, Work.StartingDepth,
                      Work.StartingStraggling, FEnergyStep);
  FTheta = Run.Setup->Theta();
  FCosAlpha = Run.Setup->cosAlpha;
}

bool TSlabCalculation::EnterLayer() {
  FLay = Run.Target->LayerNr(IonIn0.x);
  if (FLay < 1) return false;
  FLayer = Run.Target->Layer[FLay].get();
  if (FLay == FPreviousLayer) return true;
  if (FLog) {
    WriteLayerHeader(Work.LogFile, FLay, *Run.Target);
    WriteLogIon(Work.LogFile, IonIn0, *FLayer, *Run.Calc, Run.Setup->NdO);
  }
  FStepFactor = NoStepFactor;
  ForEachReactionSlot(*Run.Target, FLay, [&](int el, int iso, int CrsecNr) {
    CalculateReactionProduct(FProduct, TReactionPass::Front, IonIn0, FLay, el, iso, CrsecNr, P,
                             FProductLog);
    TFrontValues& f = Front[SlotIndex(el, iso, CrsecNr)];
    f.CrSec = P.CrSec;
    f.SurfaceShift = P.SurfaceShift;
    f.FoilShift = P.FoilShift;
    f.Distribution.SetEqual(P.IonOut.ElStraggling);
    if (FLog) WriteLogResolution(Work.LogFile, P.IonOut, *Run.Setup);
  });
  if (FLog) WriteLogEndRow(Work.LogFile);
  const int zPrevious = MaxOutgoingZ(*Run.Target, FPreviousLayer),
            zNew = MaxOutgoingZ(*Run.Target, FLay);
  if (FPreviousLayer > 0 && zPrevious > 0 && zNew > 0)
    FEnergyStep *= static_cast<double>(zPrevious) / zNew;
  return true;
}

void TSlabCalculation::NextSlab() {
  // Step control: one slab should cover about the narrowest detected width.
  FE0in = IonIn0.ElStraggling.Mean();
  const bool low = Run.Calc->Accuracy == 1 && !Run.Calc->EarlierNumerics;
  const double widen = low ? LowAccuracySlabWidening : 1;
  FEnergyStep = SlabEnergyStep({.EnergyStep = FEnergyStep,
                                .AutoStep = FAutoStep,
                                .AfterBoundary = FLayerBoundaryReached,
                                .FirstSlab = FFirstSlab,
                                .SimulationMode = Run.SimulationMode,
                                .StepFactor = FStepFactor,
                                .FWHM = FAutoStep ? IonIn0.FWHM() : 0,
                                .E0 = Run.Setup->E0,
                                .E = FE0in,
                                .NearestBreak = Run.ListOfCrSecs->NearestBreakEnergy(FE0in),
                                .Charged = IonIn0.Z > 0,
                                .EMin = Run.Calc->EMin,
                                .Widen = widen});

  double Sp =
      Run.Target->Stopping(IonIn0.x, Run.Projectile->Z, Run.Projectile->M, FE0in, *Run.Calc);
  if (Sp <= 0) Sp = 1;
  if (Run.Projectile->Z > 0)
    FDepthStep = FEnergyStep * FCosAlpha / Sp;
  else if (FStepFactor < NoStepFactor)
    FDepthStep *= FStepFactor;

  IonIn1.SetEqual(IonIn0);
  MoveParticleOneStep(IonIn1, FDepthStep, FCosAlpha, *Run.Target, *Run.Calc, FLayerBoundaryReached,
                      false);
  if (FLog) WriteLogIon(Work.LogFile, IonIn1, *FLayer, *Run.Calc, Run.Setup->NdO);
  FFirstSlab = false;
}

void TSlabCalculation::HandOver() {
  // The abort flag is seen at every slab; the hooks every few slabs of the
  // first generation.
  if (Engine.Abort.load(std::memory_order_relaxed)) Work.SimulationAborted = true;
  if (FFirst && ++FCounter >= SlabsPerHandOver) {
    const TClock::time_point t = TClock::now();
    Engine.FHooks->ServeEvents();
    Engine.FHooks->Progress(FE0in, IonIn0.x);
    if (Engine.FHooks->Aborted()) Work.SimulationAborted = true;
    FProgressTime += Milliseconds(TClock::now() - t);
    FCounter = 0;
  }
}

std::optional<TSlabRecord> TSlabCalculation::SlotAtSlab(int el, int iso, int CrsecNr) {
  const int lay = FLay;
  const double x0 = IonIn0.x, x1 = IonIn1.x;
  CalculateReactionProduct(FProduct, TReactionPass::Back, IonIn1, lay, el, iso, CrsecNr, P,
                           FProductLog);
  TFrontValues& f = Front[SlotIndex(el, iso, CrsecNr)];
  const double cutOff = Run.Calc->EMin;
  // The products are followed down to the lowered cut-off of FProduct.
  const double EMin = FProduct.EMin;
  const TaGauss& Gb = P.IonOut.ElStraggling;
  const int Zout = P.IonOut.Z;
  const double Eb = Gb.Mean(), Ef = f.Distribution.Mean();
  const bool gamma = Run.SimulationMode == TSimulationMode::GammaLines;
  const bool particles = Run.SimulationMode == TSimulationMode::Particles;
  // A slab whose spread cannot reach the run's cut-off adds nothing.
  const double reach =
      std::max(Eb, Ef) +
      SpreadWidths * std::max({Gb.slow, Gb.sup, f.Distribution.slow, f.Distribution.sup});
  const bool valid = gamma || (particles && AtOrAboveCutOff(Zout, Eb, EMin) &&
                                   AtOrAboveCutOff(Zout, Ef, EMin) &&
                                   AtOrAboveCutOff(Zout, reach, cutOff) && !P.EnergyBelowZero);
  std::optional<TSlabRecord> record;
  if (valid) {
    const double Em = MiddleProductEnergy(FProduct, IonIn0, x1, FCosAlpha, FTheta, lay, el, iso,
                                          CrsecNr, f, P, IonMid);

    // Counts of the slab, shared between its two ends.
    FCountsAdded = true;
    const TElement& element = *FLayer->Element[el];
    const TIsotope& isotope = *element.Isotope[iso];
    double W = element.c * isotope.c * 1e-12 * Run.Setup->NdO;
    if (Run.Calc->MultipleScattering)
      W *= std::fabs((x1 - x0) * IonIn0.MSStraggling.MeanCosAngle1(Run.Setup->Alpha()));
    else
      W *= std::fabs((x1 - x0) / FCosAlpha);
    const double N = W * SlabMeanCrossSection(*Run.Calc, isotope, IonIn0, IonIn1, FTheta, CrsecNr);
    const auto [a0, a1] = SlabEndCounts(W, f.CrSec, P.CrSec, Ef, Eb, Em, N);

    const int fromLayer = Run.Calc->CreateSpectrumFromLayerNr;
    const bool add =
        gamma || (particles && AtOrAboveCutOff(Zout, Eb, EMin) && std::max(a0, a1) > 0 &&
                  !P.EnergyBelowZero && (fromLayer <= 0 || fromLayer == lay));
    if (add) {
      if (Run.Calc->CreateSpectrum) {
        TSlabRecord& r = record.emplace();
        r.G1 = Gb;
        r.G2 = f.Distribution;
        r.a = a1;
        r.b = a0;
        r.Row = element.Z;
        r.Iso = SpectrumIsotope(element, iso);
        r.Z = Zout;
      }
      if (gamma) Work.PIGEList->AddCounts(Eb, N);
    }
  }

  // Step-control ratio: detected width over the slab's detected interval.
  if (particles && (Zout < 1 || Eb >= cutOff) && Eb != Ef && !P.EnergyBelowZero) {
    const double e = SlotStepFactor(Gb, f.Distribution);
    if (e > 0 && e < FStepFactor) FStepFactor = e;
  }
  if (FLog) WriteLogResolution(Work.LogFile, P.IonOut, *Run.Setup);

  f.CrSec = P.CrSec;
  f.Distribution.SetEqual(Gb);
  f.SurfaceShift = P.SurfaceShift;
  f.FoilShift = P.FoilShift;
  return record;
}

void TSlabCalculation::DualScatteringAt(int el) {
  if (!Run.Calc->DualScattering) return;
  if (FLog) {
    WriteLogDualScatteringStart(Work.LogFile);
    Engine.CloseLogFile();
  }
  {
    const TStraggling& s0 = IonIn0.ElStraggling;
    const TStraggling& s1 = IonIn1.ElStraggling;
    TAccuracyGuard accuracy(*Run.Calc);
    Engine.CalculateDualScattering(FLay, el, IonIn0.x, IonIn1.x, FE0in, IonIn1.ElStraggling.Mean(),
                                   s0.Variance(), s1.Variance());
  }
  if (FLog) {
    Engine.AppendLogFile();
    WriteLogDualScatteringStop(Work.LogFile);
  }
}

void TSlabCalculation::ReactionsOfSlab() {
  FStepFactor = NoStepFactor;
  FCountsAdded = false;
  ForEachReactionSlot(
      *Run.Target, FLay,
      [&](int el, int iso, int CrsecNr) {
        if (std::optional<TSlabRecord> r = SlotAtSlab(el, iso, CrsecNr))
          Work.SlabRecords.push_back(*r);
      },
      [&](int el) { DualScatteringAt(el); });
  if (FLog) WriteLogEndRow(Work.LogFile);
}

bool TSlabCalculation::EndOfSlab() {
  const double x0 = IonIn0.x, x1 = IonIn1.x;
  IonIn0.SetEqual(IonIn1);
  FPreviousLayer = FLay;

  const double E = IonIn0.ElStraggling.Mean();
  const bool still = E == FE0in && std::fabs(x1 - x0) <= 1e-12 * std::max(1.0, std::fabs(x0));
  FStillSlabs = still ? FStillSlabs + 1 : 0;
  if (!std::isfinite(E) || !std::isfinite(IonIn0.x) || FStillSlabs >= MaxStillSlabs)
    throw EMathError(ConcatWords(
        "The incident ion stopped moving through the target at a depth of", FloatToStrX(3, x0),
        "1e15 at/cm² and an energy of", FloatToStrX(3, FE0in),
        "keV; the calculation has been stopped. Check the incident energy, the calibration "
        "and the step widths."));
  if (IonIn0.x >= Run.Target->D || IonIn0.x < 0 || IonIn0.x > Run.Calc->MaxDepth) return true;
  if (IonIn0.Z >= 1 && Run.Calc->EMin > E) return true;
  if (Work.SimulationAborted) return true;
  const int fromLayer = Run.Calc->CreateSpectrumFromLayerNr;
  const bool nothingMore =
      (FEarlyStopAllowed && !FCountsAdded && Run.Target->SameElementsDeeperThan(FLay)) ||
      (fromLayer > 0 && fromLayer < FLay);
  return nothingMore && !Run.Calc->CalculateToEMin;
}

void TSlabCalculation::Finish() {
  // The records of the call into the spectra, with the settings of the call.
  bool overflow = false;
  AccumulateSlabRecords({*Run.Setup, *Run.Calc, Work.Spectrum, &Work.SpectrumElements},
                        Work.SlabRecords, FRecords.First(), Engine.KernelRule, overflow);
  if (overflow) Work.DataOverflow = true;

  if (FFirst) {
    Work.IncidentIonEnergyIsZero = IonIn0.Z > 0 && Run.Calc->EMin > IonIn0.ElStraggling.Mean();
    if (FLog) {
      const double total = Milliseconds(TClock::now() - FStart);
      const double logTime = Work.LogFile.WriteTime;
      WriteLogTimes(Work.LogFile, std::llround(total - logTime - FProgressTime),
                    std::llround(logTime), std::llround(FProgressTime));
    }
  }
}

void TSimulate::CalculateSpectrumSingle() {
  const TRunScope scope(*this);
  CalculateSpectrumSingle(FContext);
}

void TSimulate::CalculateSpectrumSingle(const TRunContext& C) {
  if (!(C.Setup->NdO > 0)) return;
  TSlabCalculation calculation(*this, C, FWork);
  while (calculation.EnterLayer()) {
    calculation.NextSlab();
    calculation.HandOver();
    calculation.ReactionsOfSlab();
    if (calculation.EndOfSlab()) break;
  }
  calculation.Finish();
}
