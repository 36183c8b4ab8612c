// Straggling propagation through a layer and the energy spread from multiple
// scattering: the electronic and porosity parts of an ion state are carried
// from the mean energy E1 to E2 in energy steps whose width follows the
// error of the propagation, as a symmetric or an asymmetric Gaussian.

#include <algorithm>
#include <cmath>

#include "core/Calc.h"
#include "core/Constants.h"
#include "physics/nuclear/MS.h"
#include "physics/transport/Layer.h"

namespace {

constexpr double kStepGrowth = 1.189207115003;            // 2^(1/4)
constexpr double kStepShrink = 0.8408964152535173;        // 2^(-1/4)
constexpr double kSmallestStep = 1;                       // keV; halving ends at or below it
constexpr double kOneSidedVariance = 2.7519383938833184;  // 1 / (1 - 2/pi)
constexpr double kNearlyParallel = 1.569225530468;        // 0.999 pi/2

double TwoPieceVariance(double slow, double sup) {
  const double d = sup - slow;
  return slow * sup + kOneMinus2OverPi * d * d;
}

// Stoppings at the ends and the middle of an energy step E1 -> E2, and the
// path length over which the energy falls by it, each half of the step
// taken with the mean of the stoppings at its ends. A stopping that
// vanishes at an end of the step (the end of the range) leaves no path.
struct TStepStopping {
  double Em, S1, Sm, S2, dx;
  bool HasPath;

  TStepStopping(const TLayer& L, int Z1, double M1, double E1, double E2, const TCalc& Calc)
      : Em((E1 + E2) / 2),
        S1(L.Stopping(Z1, M1, E1, Calc)),
        Sm(L.Stopping(Z1, M1, Em, Calc)),
        S2(L.Stopping(Z1, M1, E2, Calc)),
        dx(0),
        HasPath(std::min(S1, S2) > 1e-6) {
    if (HasPath) dx = (S1 + 2 * Sm + S2) / ((S1 + Sm) * (Sm + S2)) * std::fabs(E1 - E2);
  }
};

// One step of the symmetric scheme over the step of the stoppings: the
// variance at E2 for the variance V1 at E1, Err comparing two half steps
// with one full step.
double GaussianStep(const TLayer& L, const TStepStopping& step, int Z1, double M1, double E1,
                    double V1, double E2, TStragglingType ST, const TCalc& Calc, double& Err);

// The two widths as one distribution: sides exchanged when both are
// negative, one-sided with the combined width when the signs differ.
void RepairSigns(double& slow, double& sup) {
  if (slow <= 0 && sup <= 0) {
    const double s = slow;
    slow = std::fabs(sup);
    sup = std::fabs(s);
  }
  if (slow <= 0 && 0 <= sup) {
    sup = std::sqrt(slow * slow + sup * sup);
    slow = 0;
  }
  if (sup <= 0 && 0 <= slow) {
    slow = std::sqrt(slow * slow + sup * sup);
    sup = 0;
  }
}

// Reduced thickness for a reduced angle and back, of the model; 0 for an
// unknown model or without tables.
double MSTau(TMSModel MSModel, double dPhi) { return MSData ? MSData->Tau(MSModel, dPhi) : 0; }
double MSDeltaPhi(TMSModel MSModel, double Tau) {
  return MSData ? MSData->DeltaPhi(MSModel, Tau) : 0;
}

}  // namespace

bool TLayer::DoCalculateStraggling(TStragglingType ST, const TCalc& Calc) const {
  switch (ST) {
    case ElStraggling_Type:
      return Calc.Straggling;
    case PorosityStraggling_Type:
      return Calc.Straggling && Porosity.HasPorosity;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Symmetric Gaussian

double TLayer::PropagateStraggling_Gaussian_Single(int Z1, double M1, double E1, double V1,
                                                   double E2, TStragglingType ST, const TCalc& Calc,
                                                   double& Err) const {
  return GaussianStep(*this, TStepStopping(*this, Z1, M1, E1, E2, Calc), Z1, M1, E1, V1, E2, ST,
                      Calc, Err);
}

namespace {

double GaussianStep(const TLayer& L, const TStepStopping& step, int Z1, double M1, double E1,
                    double V1, double E2, TStragglingType ST, const TCalc& Calc, double& Err) {
  // At the end of the range the spread ends.
  if (!step.HasPath) {
    Err = 0;
    return 0;
  }
  const double Em = step.Em, S1 = step.S1, Sm = step.Sm, S2 = step.S2, dx = step.dx;
  const double Va = L.StragglingVariance(Z1, M1, E1, Em, S1, Sm, dx / 2, ST, Calc);
  const double Vb = L.StragglingVariance(Z1, M1, Em, E2, Sm, S2, dx / 2, ST, Calc);

  // Two half steps: the incoming variance scales with the squared stopping
  // ratio, the new straggling with the mean of 1 and that ratio.
  const double r1 = (Sm / S1) * (Sm / S1);
  const double r2 = (S2 / Sm) * (S2 / Sm);
  const double V2 = (V1 * r1 + (1 + r1) / 2 * Va) * r2 + (1 + r2) / 2 * Vb;
  // One full step for comparison.
  const double r = (S2 / S1) * (S2 / S1);
  const double Vfull = V1 * r + (1 + r) / 2 * (Va + Vb);

  Err = 2 * std::fabs(V2 - Vfull);
  if (S2 > S1) Err = -Err;
  return V2;
}

}  // namespace

void TLayer::PropagateStraggling_Gaussian(TIonState& Ion, double E1, double E2, TIonMovement IM,
                                          TStragglingType ST, const TCalc& Calc) const {
  if (!DoCalculateStraggling(ST, Calc)) return;
  TStraggling* T = Ion.Straggling(ST);
  if (T == nullptr) return;
  const double A = Calc.AccuracyStragg2;
  double V = T->Variance();
  double Vnew = V;
  double W = Calc.EnsureStepWidth(E1 - E2, IM) * kStepShrink;
  do {
    W = Calc.EnsureStepWidth(W * kStepGrowth, IM);
    if (E1 - W < E2) W = E1 - E2;
    double Err = 0;
    do {
      Vnew = PropagateStraggling_Gaussian_Single(Ion.Z, Ion.M, E1, V, E1 - W, ST, Calc, Err);
      W /= 2;
    } while (!(std::fabs(Err) < A * Vnew || W <= kSmallestStep));
    W *= 2;
    E1 -= W;
    V = Vnew;
    T->StraggErr2 += Err;
  } while (!((Ion.Z > 0 && E1 < Calc.EMin) || E2 >= E1));
  const double s = std::sqrt(std::max(0.0, Vnew));
  T->slow = s;
  T->sup = s;
}

// ---------------------------------------------------------------------------
// Asymmetric Gaussian

double TLayer::PropagateStraggling_asymGaussian_Single(int Z1, double M1, const TaGauss& G,
                                                       double E2, TStragglingType ST, double& slow,
                                                       double& sup, double& Err,
                                                       const TCalc& Calc) const {
  const double mu1 = G.Mean();
  const TStepStopping step(*this, Z1, M1, mu1, E2, Calc);
  if (!step.HasPath) {
    slow = 0;
    sup = 0;
    Err = 0;
    return 0;
  }
  const double S1 = step.S1, S2 = step.S2, dx = step.dx;

  // Transport of the maximum and the two width points by the energy loss:
  // where the stopping changes, this skews the distribution.
  const TGridStopping* table = SummedStopping(Z1, M1, Calc);
  const double factor = StopFactor.GetFactor(Z1);
  auto transported = [&](double P) {
    double E = 0;
    if (table != nullptr && EnergyAfterPath(*table, factor, P, dx, E)) return E;
    double unused = 0;
    return P + EnergyLossRK_Single(Z1, M1, P, dx, Calc, unused);
  };
  const double P0 = transported(G.E0);
  const double Plow = transported(G.E0 - G.slow);
  const double Pup = transported(G.E0 + G.sup);
  const double sl = P0 - Plow;
  const double su = Pup - P0;
  const double mu2 = P0 + kSqrt2OverPi * (su - sl);

  // The new straggling is added by moments.
  const double Vcarried = TwoPieceVariance(sl, su);
  const double V = Vcarried + (1 + (S2 / S1) * (S2 / S1)) / 2 *
                                  StragglingVariance(Z1, M1, mu1, mu2, S1, S2, dx, ST, Calc);
  const double T3 = kSqrt2OverPi * (su - sl) * Vcarried +
                    Straggling3Moment(Z1, M1, mu1, mu2, S1, S2, dx, ST, Calc);
  double E0 = 0;
  aGaussSetFromMoments(mu2, V, T3, E0, slow, sup);
  if (sup < 0) {
    // One-sided towards low energies with the variance V.
    slow = std::sqrt(std::max(0.0, V * kOneSidedVariance));
    sup = 0;
  }
  // The step control uses the error of the symmetric scheme, over the same
  // step.
  return GaussianStep(*this, step, Z1, M1, mu1, G.Variance(), E2, ST, Calc, Err);
}

void TLayer::PropagateStraggling_asymGaussian(TIonState& Ion, double E1, double E2, TIonMovement IM,
                                              TStragglingType ST, const TCalc& Calc) const {
  if (!DoCalculateStraggling(ST, Calc)) return;
  TStraggling* T = Ion.Straggling(ST);
  if (T == nullptr) return;
  // The porosity part is held around 0; its widths are carried at the
  // electronic energy.
  if (ST == PorosityStraggling_Type) T->SetMean(E1);
  TStraggling G(T);
  const double A = Calc.AccuracyStragg2;
  double W = Calc.EnsureStepWidth(E1 - E2, IM) * kStepShrink;
  do {
    W = Calc.EnsureStepWidth(W * kStepGrowth, IM);
    if (E1 - W < E2) W = E1 - E2;
    double slow = 0, sup = 0, Err = 0;
    do {
      PropagateStraggling_asymGaussian_Single(Ion.Z, Ion.M, G, E1 - W, ST, slow, sup, Err, Calc);
      W /= 2;
    } while (!(std::fabs(Err) < A * TwoPieceVariance(slow, sup) || W <= kSmallestStep));
    W *= 2;
    E1 -= W;
    G.slow = slow;
    G.sup = sup;
    G.SetMean(E1);
    G.StraggErr2 += Err;
  } while (!((Ion.Z > 0 && E1 < Calc.EMin) || E2 >= E1));
  T->slow = G.slow;
  T->sup = G.sup;
  T->StraggErr2 = G.StraggErr2;
}

// ---------------------------------------------------------------------------
// Multiple scattering

void TLayer::MultipleScattering(TIonState& Ion, double d, TMSModel MSModel) const {
  const int Z = Ion.Z;
  const double E = Ion.ElStraggling.E0;
  TMSStraggling& MS = Ion.MSStraggling;
  // Element by element: the reduced thickness that gives the present
  // reduced angle, plus this element's share of the step.
  for (int i = 1; i <= NumElements; ++i) {
    const TElement& el = *Element[i];
    const double mu = el.Mu(Z, E);
    const double tau = MSTau(MSModel, MS.AngleMS * mu) + el.DToTau(Z, el.c * d);
    MS.AngleMS = el.PhiRedToPhi(Z, E, MSDeltaPhi(MSModel, tau));
  }
  // Effective reduced-angle factor of the whole path, weighted by the
  // reduced thicknesses.
  for (int i = 1; i <= NumElements; ++i) {
    const TElement& el = *Element[i];
    const double tau = el.DToTau(Z, el.c * d);
    const double mu = el.Mu(Z, E);
    const double w = mu > 0 ? tau / std::pow(mu, 1.65) : 0;
    MS.Mu_Sum1 += w * mu;
    MS.Mu_Sum2 += w;
  }
  if (MS.Mu_Sum2 > 0) MS.Mu_eff = MS.Mu_Sum1 / MS.Mu_Sum2;
  MS.Tau_eff = MSTau(MSModel, MS.Mu_eff * MS.AngleMS);
}

void TLayer::MSStraggling(double E0, double dyc, double cosAngle, TIonState& Ion,
                          const TCalc& Calc) const {
  const double dE = Ion.ELoss();
  const double Lmax = 1.5 * dE;
  TMSStraggling& MS = Ion.MSStraggling;

  // The angle advances at the mean energy of the path piece.
  const double savedE0 = Ion.ElStraggling.E0;
  Ion.ElStraggling.E0 = (E0 + savedE0) / 2;
  MultipleScattering(Ion, dyc, Calc.MSModel);
  Ion.ElStraggling.E0 = savedE0;

  // Angular width of the path directions, and the energy lost on paths
  // tilted by half of it to either side.
  const double eps = TMSData::DeltaEpsilon(Calc.MSModel, MS.AngleMS, MS.Tau_eff);
  const double theta = std::acos(std::clamp(std::fabs(cosAngle), -1.0, 1.0));
  const double thetaLow = std::min(std::fabs(theta - eps / 2), kHalfPi);
  const double thetaUp = std::min(theta + eps / 2, kHalfPi);
  auto loss = [&](double t) {
    const double L = t < kNearlyParallel ? dE * std::fabs(cosAngle / std::cos(t)) : Lmax;
    return std::min(L, Lmax);
  };
  const double Llow = loss(thetaLow);
  const double Lup = loss(thetaUp);
  const double Lperp = std::min(dE / std::cos(eps / 2), Lmax);

  switch (Calc.StragglingShape) {
    case TStragglingShape::Gaussian: {
      const double sPara = (std::fabs(Lup - dE) + std::fabs(Llow - dE)) / 2 * kHWHMToSigma;
      MS.EPara.SetEqual(0, sPara, sPara);
      const double sPerp = std::fabs(Lperp - dE) * kHWHMToSigma;
      MS.EPerp.SetEqual(0, sPerp, sPerp);
      break;
    }
    case TStragglingShape::AsymmetricGaussian: {
      double slow = (Lup - dE) * kHWHMToSigma;
      double sup = (dE - Llow) * kHWHMToSigma;
      RepairSigns(slow, sup);
      MS.EPara.SetEqual(0, slow, sup);
      slow = (Lperp - dE) * kHWHMToSigma;
      sup = -slow;
      RepairSigns(slow, sup);
      MS.EPerp.SetEqual(0, slow, sup);
      break;
    }
    default:
      break;
  }
}
