#include "simulation/StragglingGeom.h"

#include <cmath>
#include <string>

#include "core/Calc.h"
#include "core/Constants.h"
#include "core/StringUtils.h"
#include "physics/nuclear/MS.h"
#include "physics/transport/Target.h"
#include "simulation/GeoMSStraggling.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"

namespace {

constexpr double kHalfFWHMToSigma = kFWHMToSigma / 2;
// Smallest angular spread (rad) for which a multiple-scattering spread is computed.
constexpr double kMinAngleMS = 1e-6;
constexpr double kCancellation = 0.25;

// The energy of a state is the position of the maximum of its electronic part.
double Energy(const TIonState& S) { return S.ElStraggling.E0; }

void Scatter(const TStragglingModel& M, int lay, int el, int iso, int CrsecNr, TIonState& S,
             double Theta) {
  M.Target.Scatter(lay, el, iso, CrsecNr, S, Theta);
}

// Carries S out with energy loss only; its exit energy, 0 when it stopped inside.
double ExitEnergy(const TStragglingModel& M, TIonState& S, double cosOut) {
  M.TargetOut.EnergyAtSurface(S, cosOut, M.Calc, true);
  if (!(S.ElStraggling.Mean() > 0)) S.ElStraggling.SetDelta(0);
  return Energy(S);
}

// Exit energy of Ion scattered at the nominal angle and carried out along
// the nominal exit direction.
double NominalExitEnergy(const TStragglingModel& M, int lay, int el, int iso, int CrsecNr,
                         const TIonState& Ion) {
  TIonState S(Ion);
  Scatter(M, lay, el, iso, CrsecNr, S, M.Setup.Theta());
  return ExitEnergy(M, S, M.Setup.cosBeta);
}

// A trajectory that stops inside is mirrored around the nominal exit energy.
void MirrorStopped(double& E1, double& E2, double Enom) {
  if (E1 == 0) E1 = 2 * Enom - E2;
  if (E2 == 0) E2 = 2 * Enom - E1;
}

// Exit energy of IonState scattered at Theta and carried out at exit angle
// Beta, starting from its mean energy.
double GeometricalExitEnergy(const TStragglingModel& M, int lay, int el, int iso, int CrsecNr,
                             const TIonState& IonState, double Theta, double cosOut) {
  TIonState S(IonState);
  Scatter(M, lay, el, iso, CrsecNr, S, Theta);
  S.ElStraggling.E0 = S.ElStraggling.Mean();
  return ExitEnergy(M, S, cosOut);
}

// One direction of the aperture: exit angle and scattering angle shifted by
// +-1 sigma of the spread DeltaBeta (FWHM) along their derivatives.
TaGauss GeometricalPass(const TStragglingModel& M, int lay, int el, int iso, int CrsecNr,
                        const TIonState& IonState, double Enom, double DeltaBeta, double BetaDeriv,
                        double ThetaDeriv) {
  const TSetup& S = M.Setup;
  const double w = DeltaBeta * kFWHMToSigma;
  const double dBeta = BetaDeriv * w, dTheta = ThetaDeriv * w;
  double E[2];
  for (int k = 0; k < 2; ++k) {
    const double sign = k == 0 ? 1 : -1;
    double beta = S.Beta() + sign * dBeta;
    double theta = S.Theta() + sign * dTheta;
    AdjustBeta(beta);
    AdjustTheta(theta);
    E[k] = beta == S.Beta() && theta == S.Theta()
               ? Enom
               : GeometricalExitEnergy(M, lay, el, iso, CrsecNr, IonState, theta, std::cos(beta));
  }
  TaGauss G;
  G.E0 = (E[0] + E[1]) / 2 - Enom;
  G.slow = G.sup = std::fabs(E[0] - E[1]) / 2;
  return G;
}

// Energies of the energy part in the scattering plane: one HWHM of the
// multiple-scattering energy spread P below and above E. Beyond normal
// incidence (Angle > pi/2) the shifted path order is reversed.
void ShiftedEnergies(double E, const TaGauss& P, double Angle, double& E1, double& E2) {
  if (Angle <= kHalfPi) {
    E1 = E - kSqrt2Ln2 * P.slow;
    E2 = E + kSqrt2Ln2 * P.sup;
    if (P.sup == 0) E2 = E1;
  } else {
    E1 = E + kSqrt2Ln2 * P.sup;
    E2 = E - kSqrt2Ln2 * P.slow;
    if (P.sup == 0) E1 = E2;
  }
}

double ShapeExponent(const TCalc& Calc, double Tau) {
  switch (Calc.MSModel) {
    case TMSModel::Szilagyi:
      return TMSData::Nu_Szilagyi(Tau);
    case TMSModel::Amsel:
      return TMSData::Nu_Amsel(Tau);
    default:
      return 0;
  }
}

// Signed widths from the angular slopes kp, km (keV/rad) and the energy
// slopes ep, em (keV per chord angle).
void ScaledWidths(const TCalc& Calc, double A, double Tau, double kp, double km, double ep,
                  double em, double dA, double dE, double& wp, double& wm) {
  const double Nu = ShapeExponent(Calc, Tau);
  wp = std::fabs(TMSData::ScalingFactor(kp, ep, Nu)) * A;
  wm = std::fabs(TMSData::ScalingFactor(km, em, Nu)) * A;
  CombineMSWidths(dA, dE, wp, wm);
}

// Common part of the way in: the incident ion, deflected to ThetaP / ThetaM
// (angular part) or at energies E1 / E2 (energy part), scattered and carried
// out; EO is the nominal exit energy.
TaGauss MSInCommon(const TStragglingModel& M, int lay, int el, int iso, int CrsecNr,
                   const TIonState& Ion, double EO, double cosOut, double ThetaP, double ThetaM,
                   double E1, double E2) {
  const double Theta = M.Setup.Theta();
  const double A = Ion.MSStraggling.AngleMS, Tau = Ion.MSStraggling.Tau_eff;
  TIonState S0(Ion), S1(Ion), S2(Ion);
  Scatter(M, lay, el, iso, CrsecNr, S0, Theta);
  Scatter(M, lay, el, iso, CrsecNr, S1, ThetaP);
  Scatter(M, lay, el, iso, CrsecNr, S2, ThetaM);
  const double dA = Energy(S1) - Energy(S2);
  const double kp = 2 * (Energy(S1) - Energy(S0)) / A;
  const double km = 2 * (Energy(S0) - Energy(S2)) / A;

  S1.SetEqual(Ion);
  S2.SetEqual(Ion);
  S1.ElStraggling.E0 = E1;
  S2.ElStraggling.E0 = E2;
  Scatter(M, lay, el, iso, CrsecNr, S1, Theta);
  Scatter(M, lay, el, iso, CrsecNr, S2, Theta);
  const double dE = Energy(S1) - Energy(S2);
  const double D = TMSData::DeltaEpsilon(M.Calc.MSModel, A, Tau);
  const double ep = 2 * (Energy(S1) - Energy(S0)) / D;
  const double em = 2 * (Energy(S0) - Energy(S2)) / D;

  double wp = 0, wm = 0;
  ScaledWidths(M.Calc, A, Tau, kp, km, ep, em, dA, dE, wp, wm);

  S1.SetEqual(S0);
  S2.SetEqual(S0);
  S1.ElStraggling.E0 += wp / 2;
  S2.ElStraggling.E0 += wm / 2;
  double e1 = ExitEnergy(M, S1, cosOut);
  double e2 = ExitEnergy(M, S2, cosOut);
  MirrorStopped(e1, e2, EO);

  TaGauss G;
  switch (M.Calc.StragglingShape) {
    case TStragglingShape::Gaussian:
      // Both trajectories are shifted the same way: the symmetric width is
      // the mean of their two shifts, as in the asymmetric shape.
      G.slow = G.sup = (std::fabs(EO - e1) + std::fabs(EO - e2)) * 0.5 * kHWHMToSigma;
      break;
    case TStragglingShape::AsymmetricGaussian:
      G.slow = (EO - e1) * kHWHMToSigma;
      G.sup = (EO - e2) * kHWHMToSigma;
      NormaliseWidths(G);
      break;
    default:
      break;
  }
  return G;
}

// Common part of the way out: the product leaves at ThetaP / ThetaM
// (angular part); the energy part E1 / E2 is already an exit energy.
TaGauss MSOutCommon(const TStragglingModel& M, int lay, int el, int iso, int CrsecNr,
                    const TIonState& IonIn, const TIonState& IonOut, double Enom, double cosOut,
                    double ThetaP, double ThetaM, double E1, double E2) {
  const double A = IonOut.MSStraggling.AngleMS, Tau = IonOut.MSStraggling.Tau_eff;
  TIonState S1(IonIn), S2(IonIn);
  Scatter(M, lay, el, iso, CrsecNr, S1, ThetaP);
  Scatter(M, lay, el, iso, CrsecNr, S2, ThetaM);
  double e1 = ExitEnergy(M, S1, cosOut);
  double e2 = ExitEnergy(M, S2, cosOut);
  MirrorStopped(e1, e2, Enom);

  const double dA = e1 - e2;
  const double kp = 2 * (e1 - Enom) / A;
  const double km = 2 * (Enom - e2) / A;
  const double dE = E1 - E2;
  const double D = TMSData::DeltaEpsilon(M.Calc.MSModel, A, Tau);
  const double ep = 2 * (E1 - Enom) / D;
  const double em = 2 * (Enom - E2) / D;

  double wp = 0, wm = 0;
  ScaledWidths(M.Calc, A, Tau, kp, km, ep, em, dA, dE, wp, wm);

  TaGauss G;
  switch (M.Calc.StragglingShape) {
    case TStragglingShape::Gaussian:
      G.slow = G.sup = std::fabs(wp + wm) * kHalfFWHMToSigma;
      break;
    case TStragglingShape::AsymmetricGaussian:
      G.slow = wm * kFWHMToSigma;
      G.sup = wp * kFWHMToSigma;
      NormaliseWidths(G);
      break;
    default:
      break;
  }
  return G;
}

}  // namespace

void NormaliseWidths(TaGauss& G) {
  if (G.slow <= 0 && G.sup <= 0) {
    const double slow = std::fabs(G.sup), sup = std::fabs(G.slow);
    G.slow = slow;
    G.sup = sup;
  }
  if (G.slow <= 0 && G.sup >= 0) {
    G.sup = std::sqrt(G.slow * G.slow + G.sup * G.sup);
    G.slow = 0;
  }
  if (G.slow >= 0 && G.sup <= 0) {
    G.slow = std::sqrt(G.slow * G.slow + G.sup * G.sup);
    G.sup = 0;
  }
}

void CombineMSWidths(double dA, double dE, double& wp, double& wm) {
  const double lead = std::fabs(dA) > std::fabs(dE) ? dA : dE;
  if (lead < 0) {
    wp = -wp;
    wm = -wm;
  }
  const double magnitude = std::fabs(dA) + std::fabs(dE);
  const double sum = std::fabs(dA + dE);
  if (dA * dE < 0 && sum < kCancellation * magnitude) {
    const double L = 1 + 2 * (sum / magnitude - kCancellation);
    const double p = wp, m = wm;
    wp = L * p + (1 - L) * m;
    wm = L * m + (1 - L) * p;
  }
}

std::string MSModelError(const TCalc& Calc) {
  if (Calc.MSModel == TMSModel::Szilagyi || Calc.MSModel == TMSModel::Amsel) return {};
  std::string text =
      "Multiple scattering cannot be calculated without a multiple scattering model.";
  text += "\r\n";
  text += ConcatWords("Choose a model in", DQuotedStr("", "Setup > Calculation", "."));
  return text;
}

void CheckMSModel(const TCalc& Calc) {
  const std::string text = MSModelError(Calc);
  if (!text.empty()) throw EMathError(text);
}

void StragglingGeometrical(const TStragglingModel& Model, int lay, int el, int iso, int CrsecNr,
                           const TIonState& IonState, TaGauss& Result) {
  Result.Reset();
  const TSetup& S = Model.Setup;
  const double Enom =
      GeometricalExitEnergy(Model, lay, el, iso, CrsecNr, IonState, S.Theta(), S.cosBeta);
  const TaGauss G1 =
      GeometricalPass(Model, lay, el, iso, CrsecNr, IonState, Enom, S.DeltaBetaWidth(),
                      S.BetaDerivBetaWidth(), S.ThetaDerivBetaWidth());
  const TaGauss G2 =
      GeometricalPass(Model, lay, el, iso, CrsecNr, IonState, Enom, S.DeltaBetaHeight(),
                      S.BetaDerivBetaHeight(), S.ThetaDerivBetaHeight());
  switch (Model.Calc.StragglingShape) {
    case TStragglingShape::Gaussian:
      Result.slow = Result.sup = std::sqrt(G1.Variance() + G2.Variance());
      break;
    case TStragglingShape::AsymmetricGaussian:
      Result = G1;
      Result.Add(G2);
      break;
    default:
      break;
  }
}

void StragglingMSIn(const TStragglingModel& Model, int lay, int el, int iso, int CrsecNr,
                    const TIonState& IonState, double cosOut, TaGauss& Result,
                    bool& EnergyBelowZero) {
  Result.Reset();
  CheckMSModel(Model.Calc);
  const TMSStraggling& MS = IonState.MSStraggling;
  const double A = MS.AngleMS;
  if (A < kMinAngleMS) return;
  const TSetup& S = Model.Setup;

  const double EO = NominalExitEnergy(Model, lay, el, iso, CrsecNr, IonState);
  const double E = Energy(IonState);

  // In the scattering plane.
  double E1 = 0, E2 = 0;
  ShiftedEnergies(E, MS.EPara, S.Alpha(), E1, E2);
  if (E1 < 0 || E2 < 0) EnergyBelowZero = true;
  const TaGauss Gpar = MSInCommon(Model, lay, el, iso, CrsecNr, IonState, EO, cosOut,
                                  S.Theta() + S.DeltaThetaDeltaAlphaParallel(A / 2),
                                  S.Theta() + S.DeltaThetaDeltaAlphaParallel(-A / 2), E1, E2);

  // Across it.
  const double Eperp = E - kSqrt2Ln2 * MS.EPerp.slow;
  const TaGauss Gperp =
      MSInCommon(Model, lay, el, iso, CrsecNr, IonState, EO, cosOut,
                 S.Theta() + S.DeltaThetaDeltaAlphaPerpendicular(A / 2),
                 S.Theta() + S.DeltaThetaDeltaAlphaPerpendicular(-A / 2), Eperp, Eperp);

  Result = Gpar;
  Result.Add(Gperp);
}

void StragglingMSOut(const TStragglingModel& Model, int lay, int el, int iso, int CrsecNr,
                     const TIonState& IonStateIn, const TIonState& IonStateOut, double cosOut,
                     TaGauss& Result, bool& EnergyBelowZero) {
  Result.Reset();
  CheckMSModel(Model.Calc);
  const TMSStraggling& MS = IonStateOut.MSStraggling;
  const double A = MS.AngleMS;
  if (A < kMinAngleMS) return;
  const TSetup& S = Model.Setup;

  const double Enom = NominalExitEnergy(Model, lay, el, iso, CrsecNr, IonStateIn);

  // In the scattering plane.
  double E1 = 0, E2 = 0;
  ShiftedEnergies(Enom, MS.EPara, S.Beta(), E1, E2);
  if (E1 < 0 || E2 < 0) EnergyBelowZero = true;
  const TaGauss Gpar = MSOutCommon(Model, lay, el, iso, CrsecNr, IonStateIn, IonStateOut, Enom,
                                   cosOut, S.Theta() + S.DeltaThetaDeltaBetaParallel(A / 2),
                                   S.Theta() + S.DeltaThetaDeltaBetaParallel(-A / 2), E1, E2);

  // Across it.
  const double Eperp = Enom - kSqrt2Ln2 * MS.EPerp.slow;
  const TaGauss Gperp =
      MSOutCommon(Model, lay, el, iso, CrsecNr, IonStateIn, IonStateOut, Enom, cosOut,
                  S.Theta() + S.DeltaThetaDeltaBetaPerpendicular(A / 2),
                  S.Theta() + S.DeltaThetaDeltaBetaPerpendicular(-A / 2), Eperp, Eperp);

  Result = Gpar;
  Result.Add(Gperp);
}
