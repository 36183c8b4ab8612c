#include "simulation/DualScattering.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "physics/nuclear/Element.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr int kGridPoints = 10;
// Incidence angle that replaces one parallel to the surface.
constexpr double kMinSecondIncidence = 0.001;

double AbsArcCos(double x) { return std::fabs(std::acos(std::clamp(x, -1.0, 1.0))); }

}  // namespace

TDualScattering::TDualScattering()
    : DSTarget(new TTarget(ttTarget)), DSListOfCrSecs(new TListOfCrSecs) {}

TDualScattering::~TDualScattering() {
  delete DSTarget;
  delete DSListOfCrSecs;
}

void TDualScattering::Init(const TElement& Projectile, const TTarget* Target) {
  if (Target != nullptr) DSTarget->SetEqual(Target);
  DSTarget->SetToMeanIsotope();
  DSTarget->AddRBSRutherford(Projectile.Z, Projectile.M, 0, *DSListOfCrSecs);
}

void TDualScattering::SwapTarget(TTarget*& T1, TTarget*& T2, TListOfCrSecs*& L1,
                                 TListOfCrSecs*& L2) {
  std::swap(T1, T2);
  std::swap(L1, L2);
}

double Theta1(double Alpha, double Psi, double Phi) {
  return AbsArcCos(std::sin(Alpha) * std::sin(Psi) * std::sin(Phi) -
                   std::cos(Alpha) * std::cos(Psi));
}

double Theta2(double Beta, double Phi0, double Psi, double Phi) {
  const double sb = std::sin(Beta), sp = std::sin(Psi);
  return AbsArcCos(sb * std::cos(Phi0) * sp * std::cos(Phi) +
                   sb * std::sin(Phi0) * sp * std::sin(Phi) + std::cos(Beta) * std::cos(Psi));
}

void AverageCrSec(const TElement& El, int Z1, double M1, int ScreeningModel, double CutOff,
                  double Alpha, double PsiLow, double PsiHigh, double PhiLow, double PhiHigh,
                  double E, double& CrSec, double& SolidAngle) {
  const double c0 = std::cos(PsiLow), c1 = std::cos(PsiHigh);
  const double dc = (c1 - c0) / (kGridPoints - 1);
  const double dPhi = (PhiHigh - PhiLow) / (kGridPoints - 1);
  int count = 0;
  double sum = 0;
  for (int i = 0; i < kGridPoints; ++i) {
    const double Psi = std::acos(std::clamp(c0 + i * dc, -1.0, 1.0));
    for (int j = 0; j < kGridPoints; ++j) {
      const double angle = Theta1(Alpha, Psi, PhiLow + j * dPhi);
      if (!(angle > CutOff) || !(El.K_Projectile(M1, angle) > 0)) continue;
      ++count;
      sum += El.CrossSecRutherford(Z1, M1, E, angle, ScreeningModel);
    }
  }
  CrSec = count > 1 ? sum / count : 0;
  SolidAngle = count * 0.01 * std::fabs(c0 - c1) * std::fabs(PhiLow - PhiHigh);
}

TDSPhiRange DSPhiRange(int NumPhi, bool IBMGeometry) {
  if (!IBMGeometry) return {0, NumPhi - 1, 1};
  return {NumPhi * 90 / 360, NumPhi * 270 / 360 - 1, 2};
}

void DSPsiCell(int i, int NumPsi, double& PsiLow, double& PsiHigh, double& PsiCentre) {
  const double step = 2.0 / NumPsi;
  PsiLow = i > 1 ? std::acos(std::clamp(1 - (i - 1) * step, -1.0, 1.0)) : 0;
  PsiHigh = std::acos(std::clamp(1 - i * step, -1.0, 1.0));
  PsiCentre = std::acos(std::clamp(1 - (i - 0.5) * step, -1.0, 1.0));
}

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
