/*
 * Turns thickness distributions and substrate tilts into series of ordinary sub-runs whose counts
 * add up in the same spectra. Each sub-run changes the shared setup and stack in place, scales NdO
 * by its probability and calls back into CalculateSpectrum; guard objects put the settings back.
 * The roughness being run is switched off first, so that the nested calculation does not expand it
 * again. For tilts the data pass from MakeTiltTable through GroupTiltTable to RunTiltGroups.
 */
#include "simulation/SimulateRough.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Calc.h"
#include "core/Constants.h"
#include "core/Distribution.h"
#include "physics/transport/Target.h"
#include "simulation/CalcLog.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"

namespace {

// Half of one degree: the tilt interval of a row.
constexpr double kHalfDegree = 0.008726646259971648;
// FWHM^2 to the variance of a normal distribution, 1/(8 ln 2).
constexpr int kMaxAzimuth = 90;  // degrees, "2.5D"

// Whole degrees as the table's radians, rounded to single precision.
double TiltRadians(int Degrees) {
  // Single precision moves the limits slightly: 90 degrees becomes 1.57079637, just above pi/2 =
  // 1.57079633.
  return static_cast<double>(static_cast<float>(Degrees * kDegToRad));
}

// Probability of a tilt within half a degree of Psi.
double TiltProbability(TSubstrateRoughness SubstrateRoughness, double FWHM, double Psi) {
  // Integrates over Psi plus and minus half a degree, so the intervals of neighbouring rows adjoin
  // and no tilt between two whole degrees is lost.
  switch (SubstrateRoughness) {
    case TSubstrateRoughness::Lorentz:
      return LorentzDistributionInt(0, FWHM, Psi - kHalfDegree, Psi + kHalfDegree);
    case TSubstrateRoughness::Gaussian:
      return GaussDistributionInt(0, std::sqrt(FWHM * FWHM * kVariancePerFWHM2), Psi - kHalfDegree,
                                  Psi + kHalfDegree);
    case TSubstrateRoughness::None:
      break;
  }
  return 0;
}

// Puts the thickness, distribution type and NdO of one sub-run back.
class TSubLayerGuard {
 public:
  TSubLayerGuard(TTarget& T, TLayer& L, TSetup& S)
      : FTarget(T),
        FLayer(L),
        FSetup(S),
        FD(L.D),
        FType(L.LayerRoughness.RoughnessType),
        FNdO(S.NdO) {}
  // The thickness must be back before SetLayerBoundary, which would otherwise renew the boundaries
  // for the sub-layer's thickness.
  ~TSubLayerGuard() {
    FLayer.D = FD;
    FLayer.LayerRoughness.RoughnessType = FType;
    FSetup.NdO = FNdO;
    FTarget.SetLayerBoundary();
    FTarget.ResetReachSurface();
  }
  TSubLayerGuard(const TSubLayerGuard&) = delete;
  TSubLayerGuard& operator=(const TSubLayerGuard&) = delete;

 private:
  TTarget& FTarget;
  TLayer& FLayer;
  TSetup& FSetup;
  double FD;
  int FType;
  double FNdO;
};

// Puts the angles, NdO and the substrate roughness of the tilt runs back.
class TTiltGuard {
 public:
  TTiltGuard(TSetup& S, TTarget& T)
      : FSetup(S),
        FTarget(T),
        FAlpha(S.Alpha()),
        FBeta(S.Beta()),
        FPhi(S.Phi()),
        FNdO(S.NdO),
        FRoughness(T.SubstrateRoughness) {}
  ~TTiltGuard() {
    FSetup.SetAlpha(FAlpha);
    FSetup.SetBeta(FBeta);
    FSetup.SetPhi(FPhi);
    FSetup.NdO = FNdO;
    FTarget.SubstrateRoughness = FRoughness;
  }
  TTiltGuard(const TTiltGuard&) = delete;
  TTiltGuard& operator=(const TTiltGuard&) = delete;

 private:
  TSetup& FSetup;
  TTarget& FTarget;
  double FAlpha, FBeta, FPhi, FNdO;
  TSubstrateRoughness FRoughness;
};

}  // namespace

// Handles one rough layer per call; further ones are left to Run, whose nested call finds the
// next. The shares then multiply: 0.5 outside and 0.2 inside leave 0.1 of NdO.
bool RunThicknessDistribution(TTarget& Target, TTarget& Foil, TTarget& Window, int Num,
                              TSetup& Setup, const std::function<void()>& Run) {
  for (TTarget* stack : {&Target, &Foil, &Window}) {
    int lay = 0;
    stack->NextLayerWithDDistribution(lay);
    if (lay < 1) continue;
    TLayer& layer = *stack->Layer[lay];
    // A count below 1 would leave the rough sample without any run.
    const int n = std::max(Num, 1);
    for (int i = 1; i <= n; ++i) {
      double thickness = 0, portion = 0;
      layer.DDistribution(i, n, thickness, portion);
      // Made anew in each pass and before the changes, so that every sub-layer starts from the
      // nominal thickness and NdO.
      TSubLayerGuard guard(*stack, layer, Setup);
      // The boundaries are not renewed here; a first-generation slab calculation does that itself
      // when it starts.
      layer.D = thickness;
      Setup.NdO = portion * Setup.NdO;
      // Without this a Run that comes back here would find the same layer again and never end.
      layer.LayerRoughness.RoughnessType = RoughnessNone;
      Run();
    }
    return true;
  }
  return false;
}

bool MakeTiltTable(double Alpha0, double Beta0, double Theta,
                   TSubstrateRoughness SubstrateRoughness, double FWHM, TSubstrateRoughnessDim Dim,
                   TTiltTable& Table) {
  const int K = Dim == TSubstrateRoughnessDim::TwoAndHalfD ? kMaxAzimuth : 0;
  double total = 0;
  for (int row = 0; row < TiltRows; ++row) {
    const double Psi = TiltRadians(row - 90);
    const double P = TiltProbability(SubstrateRoughness, FWHM, Psi);
    double W = 0, A = 0, B = 0;
    for (int az = 0; az <= K; ++az) {
      const double Phi = TiltRadians(az);
      const double a = LocalAlpha(Alpha0, Phi, Psi);
      // Written as a negation so that a NaN angle is skipped too.
      if (!(a >= 0 && a <= kHalfPi)) continue;
      const double w = std::cos(a) * P;
      const double b = LocalBeta(Alpha0, Beta0, Theta, Phi, Psi);
      // W is a sum over the azimuths, not a mean; the common factor cancels when the portions are
      // divided by total.
      W += w;
      A += w * a;
      B += w * b;
    }
    if (W != 0) {
      A /= W;
      B /= W;
    }
    Table[static_cast<std::size_t>(row)] = {A, B, W};
    total += W;
  }
  // Also true for a NaN total, which must not reach the division below.
  if (!(total > 0)) {
    for (TTiltRow& r : Table) r.Portion = 0;
    return false;
  }
  for (TTiltRow& r : Table) r.Portion /= total;
  return true;
}

std::vector<TTiltGroup> GroupTiltTable(const TTiltTable& Table, int NumGroups) {
  const int G = std::max(NumGroups, 1);
  // Rounded up so that the groups cover all rows: 10 groups give m = 19, the first spanning
  // -90..-72 and the last 81..90.
  const int m = (TiltRows + G - 1) / G;
  std::vector<TTiltGroup> groups(static_cast<std::size_t>(G));
  for (int g = 0; g < G; ++g) {
    TTiltGroup& group = groups[static_cast<std::size_t>(g)];
    group.FirstPsi = g * m - 90;
    // The cap keeps the table index within 180. With 100 groups m is 2, and group 91 gets 92..90,
    // an empty range that the loop skips.
    group.LastPsi = std::min((g + 1) * m - 91, 90);
    double W = 0, A = 0, B = 0;
    for (int psi = group.FirstPsi; psi <= group.LastPsi; ++psi) {
      const TTiltRow& r = Table[static_cast<std::size_t>(psi + 90)];
      W += r.Portion;
      A += r.Portion * r.Alpha;
      B += r.Portion * r.Beta;
    }
    group.Portion = W;
    if (W != 0) {
      group.Alpha = A / W;
      group.Beta = B / W;
    }
  }
  return groups;
}

void RunTiltGroups(const std::vector<TTiltGroup>& Groups, TSetup& Setup, TTarget& Target,
                   const std::function<void()>& Run) {
  TTiltGuard guard(Setup, Target);
  // The guard restores NdO only after the last group, so each portion is applied to this saved
  // value and not to the previous group's.
  const double NdO = Setup.NdO;
  for (const TTiltGroup& g : Groups) {
    Setup.SetAlpha(g.Alpha);
    Setup.SetBeta(g.Beta);
    Setup.NdO = g.Portion * NdO;
    Target.SubstrateRoughness = TSubstrateRoughness::None;
    // The share of a skipped group is not passed on to the others. A group without rows has angles
    // 0 and passes this test, but its NdO of 0 makes the slab calculation return at once.
    if (Setup.Alpha() >= 0 && Setup.Alpha() < kHalfPi && Setup.Beta() < kHalfPi) Run();
  }
}

// --- The engine's sub-runs ------------------------------------------------------

void WriteLogTiltTable(TLogFile& Log, const TTiltTable& Table) {
  TLogTimer timer(Log.WriteTime);
  Log.WriteLn();
  Log.WriteLn("Calculation of substrate roughness");
  Log.WriteLn("Distribution of incident and exit angles [deg]");
  Log.WriteLn("Psi Alpha   Beta     Portion");
  for (int row = 0; row < TiltRows; ++row) {
    const TTiltRow& r = Table[static_cast<std::size_t>(row)];
    Log.WriteLn(std::to_string(row - 90) + " " + LogFixed(r.Alpha * kRadToDeg, 6) + " " +
                LogFixed(r.Beta * kRadToDeg, 6) + " " + LogExp(r.Portion, 23));
  }
  Log.WriteLn();
}

void TSimulate::CalculateSpectrumDDistribution() {
  // The dispatcher comes here only when some stack has a rough layer.
  RunThicknessDistribution(*FContext.Target, *FContext.Foil, *FContext.Window,
                           FContext.Calc->NumDVariation, *FContext.Setup,
                           [this] { CalculateSpectrum(); });
}

void TSimulate::CalculateSpectrumAlphaDistribution() {
  TTiltTable table;
  const bool weighted =
      MakeTiltTable(FContext.Setup->Alpha(), FContext.Setup->Beta(), FContext.Setup->Theta(),
                    FContext.Target->SubstrateRoughness, FContext.Target->RoughnessFWHM,
                    FContext.Calc->SubstrateRoughnessDim, table);
  // The block closes the log before the sub-runs, because each slab calculation opens it again for
  // its own writes.
  if (FContext.Calc->LogFile) {
    AppendLogFile();
    TLogFileCloser closer(FWork.LogFile);
    WriteLogTiltTable(FWork.LogFile, table);
  }
  if (!weighted) {
    // No tilt faces the beam with any weight: the sample is run as it is seen
    // at the nominal angles.
    TTiltGuard guard(*FContext.Setup, *FContext.Target);
    // Keeps the nested CalculateSpectrum from coming back here; NdO stays whole, as this single
    // run stands for the entire sample.
    FContext.Target->SubstrateRoughness = TSubstrateRoughness::None;
    CalculateSpectrum();
    return;
  }
  RunTiltGroups(GroupTiltTable(table, FContext.Calc->NumAlphaVariation), *FContext.Setup,
                *FContext.Target, [this] { CalculateSpectrum(); });
}
