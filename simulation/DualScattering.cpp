/*
 * Computes the spectrum share of ions that scatter twice at large angles before they reach the
 * detector. For one slab, the engine cuts the directions after the first scattering into cells,
 * works out for each cell how many ions enter it and at what energy, and runs a second-generation
 * calculation with these ions as the beam. That run borrows the Calc and Setup of the primary run,
 * so guard objects save what is changed and put it back on every exit, early returns included. The
 * two background functions at the end run the engine with and without dual scattering and keep the
 * difference.
 */
#include "simulation/DualScattering.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "core/Calc.h"
#include "core/Constants.h"
#include "physics/nuclear/Element.h"
#include "simulation/CalcLog.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"

namespace {

// Points per axis, both borders included, so an axis has 9 intervals. The factor 0.01 in
// AverageCrSec is one over the 10 x 10 points and has to change together with this number.
constexpr int kGridPoints = 10;
// Incidence angle that replaces one parallel to the surface.
constexpr double kMinSecondIncidence = 0.001;

// The clamp catches sums of products that rounding pushes just past 1 or -1, for which acos would
// return NaN.
double AbsArcCos(double x) { return std::fabs(std::acos(std::clamp(x, -1.0, 1.0))); }

}  // namespace

TDualScattering::TDualScattering()
    : DSTarget(new TTarget(ttTarget)),
      DSListOfCrSecs(new TListOfCrSecs),
      DSWindow(new TTarget(ttWindow)) {}

// The three objects are owned through raw pointers, which is why copying is disabled in the class:
// two copies would delete the same objects.
TDualScattering::~TDualScattering() {
  delete DSWindow;
  delete DSTarget;
  delete DSListOfCrSecs;
}

// The order matters: the copy is reduced to mean isotopes first, so that the cross-sections are
// made for the elements the second generation meets. With a null Target the sample already held is
// reduced and used.
void TDualScattering::Init(const TElement& Projectile, const TTarget* Target) {
  if (Target != nullptr) DSTarget->SetEqual(Target);
  DSTarget->SetToMeanIsotope();
  DSTarget->AddRBSRutherford(Projectile.Z, Projectile.M, TCrSecKind::RBS, *DSListOfCrSecs);
}

// Only the pointers change places, no sample is copied, so a second call with the same arguments
// restores the first state.
void TDualScattering::SwapTarget(TTarget*& T1, TTarget*& T2, TListOfCrSecs*& L1,
                                 TListOfCrSecs*& L2) {
  std::swap(T1, T2);
  std::swap(L1, L2);
}

// The angle comes from the scalar product of the two directions. For Psi = 0 it is pi - Alpha: an
// ion arriving at 30 degrees and leaving along the normal is deflected by 150 degrees.
double Theta1(double Alpha, double Psi, double Phi) {
  return AbsArcCos(std::sin(Alpha) * std::sin(Psi) * std::sin(Phi) -
                   std::cos(Alpha) * std::cos(Psi));
}

// Scalar product of the two unit vectors, written out by components. For Psi = 0 only the last
// term is left and the angle is Beta.
double Theta2(double Beta, double Phi0, double Psi, double Phi) {
  const double sb = std::sin(Beta), sp = std::sin(Psi);
  return AbsArcCos(sb * std::cos(Phi0) * sp * std::cos(Phi) +
                   sb * std::sin(Phi0) * sp * std::sin(Phi) + std::cos(Beta) * std::cos(Psi));
}

void AverageCrSec(const TElement& El, int Z1, double M1, TScreeningModel ScreeningModel,
                  double CutOff, double Alpha, double PsiLow, double PsiHigh, double PhiLow,
                  double PhiHigh, double E, double& CrSec, double& SolidAngle) {
  const double c0 = std::cos(PsiLow), c1 = std::cos(PsiHigh);
  // Negative, since the cosine falls from PsiLow to PsiHigh. Equal steps in cos Psi and Phi give
  // each grid point the same share of solid angle, so the plain mean below needs no weights.
  const double dc = (c1 - c0) / (kGridPoints - 1);
  const double dPhi = (PhiHigh - PhiLow) / (kGridPoints - 1);
  int count = 0;
  double sum = 0;
  for (int i = 0; i < kGridPoints; ++i) {
    const double Psi = std::acos(std::clamp(c0 + i * dc, -1.0, 1.0));
    for (int j = 0; j < kGridPoints; ++j) {
      const double angle = Theta1(Alpha, Psi, PhiLow + j * dPhi);
      // Written as negated comparisons so that a NaN angle or kinematic factor also drops the
      // point.
      if (!(angle > CutOff) || !(El.K_Projectile(M1, angle) > 0)) continue;
      ++count;
      sum += El.CrossSecRutherford(Z1, M1, E, angle, ScreeningModel);
    }
  }
  CrSec = count > 1 ? sum / count : 0;
  // The cell's full solid angle times the fraction of points that count: with 37 of the 100 points
  // beyond the cut-off it is 0.37 of the cell. A single counting point still gives 0.01 of the
  // cell here, but its CrSec is 0, so the product of the two vanishes.
  SolidAngle = count * 0.01 * std::fabs(c0 - c1) * std::fabs(PhiLow - PhiHigh);
}

// With NumPhi = 36 the IBM case runs cells 9 to 26, which are 18 cells from 90 to 270 degrees, and
// weight 2 makes them stand for all 36. The divisions are integer ones, so the half is exact only
// when NumPhi is a multiple of 4.
TDSPhiRange DSPhiRange(int NumPhi, bool IBMGeometry) {
  if (!IBMGeometry) return {0, NumPhi - 1, 1};
  return {NumPhi * 90 / 360, NumPhi * 270 / 360 - 1, 2};
}

// For NumPsi = 4 the step in cosine is 0.5: cell 1 runs from 0 to 60 degrees with its centre at
// acos(0.75), about 41.4 degrees. The centre halves the cell in solid angle, not in angle.
void DSPsiCell(int i, int NumPsi, double& PsiLow, double& PsiHigh, double& PsiCentre) {
  const double step = 2.0 / NumPsi;
  PsiLow = i > 1 ? std::acos(std::clamp(1 - (i - 1) * step, -1.0, 1.0)) : 0;
  PsiHigh = std::acos(std::clamp(1 - i * step, -1.0, 1.0));
  PsiCentre = std::acos(std::clamp(1 - (i - 0.5) * step, -1.0, 1.0));
}

// For NumPhi = 36, cell 9 runs from 90 to 100 degrees with its centre at 95. Unlike the polar
// cells, these count from 0.
void DSPhiCell(int j, int NumPhi, double& PhiLow, double& PhiHigh, double& PhiCentre) {
  const double step = 2 * kPi / NumPhi;
  PhiLow = j * step;
  PhiHigh = (j + 1) * step;
  PhiCentre = (j + 0.5) * step;
}

double DSSecondIncidence(double Psi) {
  const double a = kPi - Psi;
  return std::fabs(a - kHalfPi) < kMinSecondIncidence ? kMinSecondIncidence : a;
}

// ---------------------------------------------------------------------------
// Dual scattering in the engine

namespace {

// What one dual-scattering step of a slab changes in Calc and Setup, saved
// and put back however the step ends. The particles that the cells take out of the beam
// stay out (SavedNdO), so the rest of the primary run sees them gone;
// particles*sr never come back negative.
class TDualScatteringRestore {
 public:
  TDualScatteringRestore(TCalc& C, TSetup& S)
      : Calc(&C),
        Setup(&S),
        FGeometricalStraggling(Calc->GeometricalStraggling),
        FMultipleScattering(Calc->MultipleScattering),
        FDualScattering(Calc->DualScattering),
        FElementSpectrum(Calc->ElementSpectrum),
        FIsotopeSpectrum(Calc->IsotopeSpectrum),
        FAccuracyCrSecStragg(Calc->AccuracyCrSecStragg),
        FStragglingShape(Calc->StragglingShape),
        FAccuracyRK(Calc->AccuracyRK),
        FStepWidth(Calc->GetStepWidth(IonMove_In)),
        FAlpha(Setup->Alpha()),
        FTheta(Setup->Theta()),
        FPhi(Setup->Phi()),
        FE0(Setup->E0),
        FNdO(Setup->NdO) {}
  // Runs on early returns and on exceptions too. NdO gets the running value that the cell loop has
  // lowered, not the one found at the start.
  ~TDualScatteringRestore() {
    Calc->GeometricalStraggling = FGeometricalStraggling;
    Calc->MultipleScattering = FMultipleScattering;
    Calc->DualScattering = FDualScattering;
    Calc->ElementSpectrum = FElementSpectrum;
    Calc->IsotopeSpectrum = FIsotopeSpectrum;
    Calc->AccuracyCrSecStragg = FAccuracyCrSecStragg;
    Calc->StragglingShape = FStragglingShape;
    Calc->AccuracyRK = FAccuracyRK;
    Calc->SetStepWidth(IonMove_In, FStepWidth);
    Setup->SetAlpha(FAlpha);
    Setup->SetTheta(FTheta);
    Setup->SetPhi(FPhi);
    Setup->E0 = FE0;
    Setup->NdO = std::max(FNdO, 0.0);
  }
  TDualScatteringRestore(const TDualScatteringRestore&) = delete;
  TDualScatteringRestore& operator=(const TDualScatteringRestore&) = delete;

  // A reference to the saved value, so that lowering it in the cell loop decides what the
  // destructor writes back to Setup.
  double& SavedNdO() { return FNdO; }

 private:
  TCalc* Calc;
  TSetup* Setup;
  bool FGeometricalStraggling, FMultipleScattering, FDualScattering, FElementSpectrum,
      FIsotopeSpectrum;
  int FAccuracyCrSecStragg;
  TStragglingShape FStragglingShape;
  double FAccuracyRK, FStepWidth;
  double FAlpha, FTheta, FPhi, FE0, FNdO;
};

// The context of the second generation: that of the run with the sample and
// cross-sections of the dual-scattering object and its empty window, since
// the second generation starts inside the sample.
TRunContext SecondGenerationContext(const TRunContext& C, const TDualScattering& DS) {
  // The remaining members are taken over from C, so the settings made for the second generation in
  // Calc and Setup hold for its run.
  TRunContext second = C;
  second.Target = DS.DSTarget;
  second.ListOfCrSecs = DS.DSListOfCrSecs;
  second.Window = DS.DSWindow;
  return second;
}

// One more generation while it lives.
class TGenerationStep {
 public:
  explicit TGenerationStep(int& Generation) : FGeneration(Generation) { ++FGeneration; }
  // Also runs when the cell loop skips a cell with continue, which keeps the count balanced.
  ~TGenerationStep() { --FGeneration; }
  TGenerationStep(const TGenerationStep&) = delete;
  TGenerationStep& operator=(const TGenerationStep&) = delete;

 private:
  int& FGeneration;
};

// Keeps Calc.DualScattering as it was found however the scope is left.
class TDualScatteringFlag {
 public:
  explicit TDualScatteringFlag(TCalc& C) : FCalc(C), FValue(C.DualScattering) {}
  ~TDualScatteringFlag() { FCalc.DualScattering = FValue; }
  TDualScatteringFlag(const TDualScatteringFlag&) = delete;
  TDualScatteringFlag& operator=(const TDualScatteringFlag&) = delete;

 private:
  TCalc& FCalc;
  bool FValue;
};

// Copies of the three stacks and of Calc for the background of a rough
// sample, put back however it ends.
class TRoughBackgroundRestore {
 public:
  TRoughBackgroundRestore(TTarget& Target, TTarget& Foil, TTarget& Window, TCalc& Calc)
      : FTargetRef(Target),
        FFoilRef(Foil),
        FWindowRef(Window),
        FCalcRef(Calc),
        FTarget(&Target),
        FFoil(&Foil),
        FWindow(&Window),
        FCalc(&Calc) {}
  // Writes the contents back into the same objects, so pointers to the stacks and to Calc held
  // elsewhere stay valid. Changes made to Calc in between, such as the switched-off element
  // spectra, are undone with it.
  ~TRoughBackgroundRestore() {
    FTargetRef.SetEqual(&FTarget);
    FFoilRef.SetEqual(&FFoil);
    FWindowRef.SetEqual(&FWindow);
    FCalcRef.SetEqual(&FCalc);
  }
  TRoughBackgroundRestore(const TRoughBackgroundRestore&) = delete;
  TRoughBackgroundRestore& operator=(const TRoughBackgroundRestore&) = delete;

 private:
  TTarget& FTargetRef;
  TTarget& FFoilRef;
  TTarget& FWindowRef;
  TCalc& FCalcRef;
  TTarget FTarget, FFoil, FWindow;
  TCalc FCalc;
};

// Sets the flag while it lives.
class TKeepPrimaryBeam {
 public:
  explicit TKeepPrimaryBeam(bool& Flag) : FFlag(Flag), FValue(Flag) { FFlag = true; }
  ~TKeepPrimaryBeam() { FFlag = FValue; }
  TKeepPrimaryBeam(const TKeepPrimaryBeam&) = delete;
  TKeepPrimaryBeam& operator=(const TKeepPrimaryBeam&) = delete;

 private:
  bool& FFlag;
  bool FValue;
};

// Frees the spectra of a run however the scope is left.
class TSpectraOfRun {
 public:
  explicit TSpectraOfRun(TSimulate& Sim) : FSim(Sim) {}
  ~TSpectraOfRun() { FSim.DoneSpectrum(); }
  TSpectraOfRun(const TSpectraOfRun&) = delete;
  TSpectraOfRun& operator=(const TSpectraOfRun&) = delete;

 private:
  TSimulate& FSim;
};

// The log takes this before and after a second-generation run; the difference is the contribution
// of one cell.
double TotalCounts(const TSpectrum* Spectrum) { return Spectrum != nullptr ? Spectrum->Sum() : 0; }

}  // namespace

// The sample is copied at this moment. Later changes to the primary sample do not reach the second
// generation until this is called again.
void TSimulate::CreateDualScattering() {
  const TRunScope scope(*this);
  FreeDualScattering();
  FWork.DualScattering = std::make_unique<TDualScattering>();
  FWork.DualScattering->Init(*FContext.Projectile, FContext.Target);
}

void TSimulate::FreeDualScattering() { FWork.DualScattering.reset(); }

// Handles one slab and one element for the first scattering. The arguments are depth, energy and
// energy variance of the incident beam at the two slab borders. Each cell that passes the checks
// is run as a beam of its own, starting at the slab centre.
void TSimulate::CalculateDualScattering(int lay, int el, double xin0, double xin1, double Ein0,
                                        double Ein1, double Straggin0, double Straggin1) {
  const TRunScope scope(*this);
  if (FWork.DualScattering == nullptr) CreateDualScattering();
  // Has to stand before the first change to Calc or Setup, since its constructor takes the values
  // to put back.
  TDualScatteringRestore restore(*FContext.Calc, *FContext.Setup);
  double& savedNdO = restore.SavedNdO();
  const double c0 = FContext.Setup->DS_ThetaCutOff();
  const double Phi0 = FContext.Setup->Phi();
  // Read before the loop, because SetAlpha overwrites it for each cell while the first scattering
  // still needs the angle of the primary beam.
  const double alpha0 = FContext.Setup->Alpha();

  // The second generation is followed without the finer spreads and without
  // a window: it starts inside the sample.
  FContext.Calc->GeometricalStraggling = false;
  FContext.Calc->MultipleScattering = false;
  FContext.Calc->AccuracyCrSecStragg = 1;
  FContext.Calc->StragglingShape = TStragglingShape::Gaussian;

  // A charged projectile below EMin at either border ends the step; projectiles with Z = 0 are
  // exempt from the limit.
  if (FContext.Projectile->Z > 0 && (Ein0 < FContext.Calc->EMin || Ein1 < FContext.Calc->EMin))
    return;
  if (!(FContext.Setup->NdO > 0)) return;

  const double x = (xin0 + xin1) / 2;
  const double E = (Ein0 + Ein1) / 2;
  // The geometric mean suits the cross-section: an unscreened Rutherford cross-section goes as
  // 1/E^2, and the mean of 1/E^2 between two energies is 1/(Ein0 * Ein1). For 1000 and 900 keV
  // this gives 948.7 keV against 950 for the plain mean.
  const double Eg = std::sqrt(Ein0 * Ein1);
  const double V = (Straggin0 + Straggin1) / 2;
  FHooks->Progress(E, x);
  if (AbortRequested()) {
    FWork.SimulationAborted = true;
    return;
  }

  const bool IBM = FContext.Setup->IsIBMGeometry();
  const TDSPhiRange phiRange = DSPhiRange(FContext.Setup->DS_PhiIntervals, IBM);
  if (FContext.Calc->LogFile) {
    AppendLogFile();
    TLogFileCloser closer(FWork.LogFile);
    FWork.LogFile.WriteLn("Dual scattering: Cut-off angle " + LogFixed(c0 * kRadToDeg, 10));
    if (IBM) FWork.LogFile.WriteLn("Dual scattering: IBM geometry detected");
  }
  FWork.StartingDepth = x;
  // Keeps the second-generation run from starting dual scattering of its own, so the chain ends
  // after two scatterings.
  FContext.Calc->DualScattering = false;
  FContext.Calc->ElementSpectrum = false;
  FContext.Calc->IsotopeSpectrum = false;
  FContext.Calc->SetStepWidth(IonMove_In, 2 * FContext.Calc->GetStepWidth(IonMove_In));

  // The element of the first scattering stays that of the primary sample.
  const TElement& element = *FContext.Target->Layer[lay]->Element[el];
  const int numPsi = FContext.Setup->DS_PsiIntervals;
  const int numPhi = FContext.Setup->DS_PhiIntervals;
  for (int i = 1; i <= numPsi; ++i) {
    double PsiLow = 0, PsiHigh = 0, Psi = 0;
    DSPsiCell(i, numPsi, PsiLow, PsiHigh, Psi);
    for (int j = phiRange.First; j <= phiRange.Last; ++j) {
      double PhiLow = 0, PhiHigh = 0, Phi = 0;
      DSPhiCell(j, numPhi, PhiLow, PhiHigh, Phi);
      FHooks->DualScatteringProgress(Psi * kRadToDeg, Phi * kRadToDeg);
      if (AbortRequested()) {
        FWork.SimulationAborted = true;
        return;
      }

      // The second generation comes from the direction of the cell and
      // leaves towards the detector.
      FContext.Setup->SetAlpha(DSSecondIncidence(Psi));
      const double theta1 = Theta1(alpha0, Psi, Phi);
      FContext.Setup->SetTheta(Theta2(FContext.Setup->Beta(), Phi0, Psi, Phi));

      const double K = element.K_Projectile(FContext.Projectile->M, theta1);
      // Both stay 0 when the first scattering is kinematically impossible, so such a cell receives
      // no ions.
      double sigma = 0, omega = 0;
      if (K > 0)
        AverageCrSec(element, FContext.Projectile->Z, FContext.Projectile->M,
                     FContext.Calc->ScreeningModel, FContext.Setup->DS_ThetaCutOff(), alpha0,
                     PsiLow, PsiHigh, PhiLow, PhiHigh, Eg, sigma, omega);

      // The first-scattered ions of the cell as the beam of the second generation.
      FContext.Setup->E0 = K * E;
      const double dE = K * (Ein0 - Ein1);
      // Adds in squares the energy spread across the slab and the straggling of the beam, both
      // scaled by K. With K = 0.5, Ein0 - Ein1 = 20 keV and V = 500 keV^2 this is sqrt(100 + 125)
      // = 15 keV before the constant factors.
      const double width = std::sqrt(std::max(0.0, dE * dE + K * K * V)) * kSqrt2Ln2 *
                           kHWHMToSigma;  // through the log's HWHM form
      FWork.StartingStraggling.slow = width;
      FWork.StartingStraggling.sup = width;
      // The division by the cosine turns slab thickness into path length: at 60 degrees incidence
      // the path is twice the thickness. The beam is savedNdO, what earlier cells have left, and
      // not Setup->NdO, which holds the ions of the previous cell.
      const double N1 = element.c * 1e-12 * savedNdO * std::fabs(xin1 - xin0) / std::cos(alpha0);
      FContext.Setup->NdO = phiRange.Weight * omega * N1 * sigma;

      TGenerationStep generation(FWork.NumberOfScatters);
      // A cell is skipped when either scattering lies within the cut-off angle or the ions start
      // below EMin. The continue also passes over the subtraction at the end of the loop, so a
      // skipped cell takes nothing from the primary beam.
      if (!(theta1 > FContext.Setup->DS_ThetaCutOff() && FContext.Setup->Theta() > c0 &&
            (FContext.Projectile->Z < 1 || FContext.Setup->E0 >= FContext.Calc->EMin)))
        continue;
      {
        if (FContext.Calc->LogFile) {
          AppendLogFile();
          TLogFileCloser closer(FWork.LogFile);
          FWork.LogFile.WriteLn("Dual scattering: Phi, Psi : " + LogFixed(Phi * kRadToDeg, 10) +
                                " " + LogFixed(Psi * kRadToDeg, 10));
          FWork.LogFile.WriteLn(
              "Dual scattering: First scatter: Scattering angle, cross-section, solid angle " +
              LogFixed(theta1 * kRadToDeg, 10) + LogExp(sigma, 23) + LogFixed(omega, 10));
        }
        const double before = TotalCounts(FWork.Spectrum);
        CalculateSpectrumSingle(SecondGenerationContext(FContext, *FWork.DualScattering));
        if (FContext.Calc->LogFile) {
          AppendLogFile();
          TLogFileCloser closer(FWork.LogFile);
          FWork.LogFile.WriteLn("Dual scattering: Number of counts " +
                                LogFixed(TotalCounts(FWork.Spectrum) - before, 10));
          FWork.LogFile.WriteLn();
        }
      }
      // Takes the ions of this cell out of the primary beam, so later cells and slabs start from
      // fewer. If a cell receives 0.1 percent of the beam, the next one works with 99.9 percent.
      // The amount is read back from Setup, so NdO must still hold this cell's value here.
      if (!FWork.DSKeepsPrimaryBeam) savedNdO = std::max(savedNdO - FContext.Setup->NdO, 0.0);
    }
  }
}

// Returns false only when one of the two runs throws a std::exception. An abort returns true with
// an empty spectrum, so the caller has to check SimulationAborted as well.
bool TSimulate::CalculateDSBackground(TSpectrum& DSBackgroundSpectrum) {
  const TRunScope scope(*this);
  DSBackgroundSpectrum.Reset();
  FContext.Calc->ElementSpectrum = false;
  FContext.Calc->IsotopeSpectrum = false;
  CreateSpectrum(0, TElementZList());
  TSpectraOfRun spectra(*this);
  TDualScatteringFlag flag(*FContext.Calc);

  FContext.Calc->DualScattering = true;
  try {
    StartCalculateSpectrum();
  } catch (const std::exception&) {
    return false;
  }
  if (FWork.SimulationAborted) return true;

  // The result of the first run has to be copied before the reset, since the second run fills the
  // same FWork.Spectrum.
  DSBackgroundSpectrum.SetEqual(FWork.Spectrum);
  ResetSpectrumData(true, true);
  FContext.Calc->DualScattering = false;
  try {
    StartCalculateSpectrum();
  } catch (const std::exception&) {
    DSBackgroundSpectrum.Reset();
    return false;
  }
  if (FWork.SimulationAborted) {
    DSBackgroundSpectrum.Reset();
    return true;
  }
  // With dual scattering minus without.
  DSBackgroundSpectrum.Subtract(*FWork.Spectrum);
  return true;
}

// False means that there is nothing to do: dual scattering is off, or no stack has a thickness
// distribution and the substrate is smooth. True is also returned after an abort, so
// SimulationAborted has to be checked separately.
bool TSimulate::CalculateDSBackgroundRough() {
  const TRunScope scope(*this);
  if (!FContext.Calc->DualScattering) return false;
  if (!FContext.Target->HasDDistribution() && !FContext.Foil->HasDDistribution() &&
      !FContext.Window->HasDDistribution() && FContext.Target->SubstrateRoughness == TSubstrateRoughness::None)
    return false;

  // Must be built before the roughness is removed below, as its copies are the only record of it
  // here.
  TRoughBackgroundRestore restore(*FContext.Target, *FContext.Foil, *FContext.Window,
                                  *FContext.Calc);
  FWork.SetAside(FWork.DSBackground);
  FWork.DSBackground = FWork.NewRunSpectrum("Dual scattering");
  // The background of the smooth sample stands for that of the rough one.
  for (TTarget* stack : {FContext.Target, FContext.Foil, FContext.Window})
    stack->SetNoDDistribution();
  FContext.Target->SubstrateRoughness = TSubstrateRoughness::None;
  FContext.Calc->DualScattering = true;
  FContext.Calc->ElementSpectrum = false;
  FContext.Calc->IsotopeSpectrum = false;

  // The run with dual scattering keeps the primary beam whole, so that the
  // difference to the run without is the second generation alone: the beam
  // that the cells take out belongs to the smooth sample's single
  // scattering, and subtracted from the rough sample's, whose edges lie
  // elsewhere, it made counts negative.
  {
    TKeepPrimaryBeam keep(FWork.DSKeepsPrimaryBeam);
    CalculateSpectrumSingle();
  }
  // The channels of the run with dual scattering; the spectrum keeps its name.
  FWork.DSBackground->ResetData();
  FWork.DSBackground->Add(*FWork.Spectrum);
  // The second run must start from empty counts, because the subtraction takes FWork.Spectrum as
  // the result of that run alone.
  ResetSpectrumData(true, false);
  if (!FWork.SimulationAborted) {
    FContext.Calc->DualScattering = false;
    CalculateSpectrumSingle();
    // The background is first given the higher upper channel of the two spectra, so that the
    // subtraction covers the channels of both.
    FWork.DSBackground->Set_HighChannel(MaxHighChannel(FWork.DSBackground, FWork.Spectrum));
    FWork.DSBackground->Subtract(*FWork.Spectrum);
    // Leaves no counts of these two auxiliary runs in the spectrum that the rough sample's own
    // calculation uses.
    ResetSpectrumData(true, false);
  }
  return true;
}
