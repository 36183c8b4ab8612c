#include "apps/baxtel/FrameConversion.h"

#include <algorithm>
#include <cmath>

#include "core/Constants.h"

namespace {

// Below this |E + Q| (keV) the reaction has no kinematics.
constexpr double kNoEnergy = 1e-6;
// Within this |sin(ThetaCM)| (0.1 degree) of the poles the factor's formula
// divides two vanishing sines.
constexpr double kPoleSine = 0.0017453292519943296;

struct TKinematics {
  double A, B, C, D;
};

// The four mass-and-energy ratios of the reaction (ET = E + Q).
TKinematics Kinematics(double E, double Q, double M1, double M2, double M3, double M4) {
  const double ET = E + Q;
  const double S = (M1 + M2) * (M3 + M4);
  const double energyRatio = E / ET;
  const double qTerm = 1 + M1 * Q / (M2 * ET);
  return {M1 * M4 * energyRatio / S, M1 * M3 * energyRatio / S, M2 * M3 * qTerm / S,
          M2 * M4 * qTerm / S};
}

// arcsin of the clamped argument, in the quadrant of the given angle.
double ArcSinInQuadrant(double x, double Theta) {
  const double a = std::asin(std::clamp(x, -1.0, 1.0));
  return Theta > kHalfPi ? kPi - a : a;
}

// The CM angle, or false when the laboratory angle has none (no energy, or
// beyond the largest laboratory angle).
bool TryLabToCM(double E, double Theta, double Q, double M1, double M2, double M3, double M4,
                double& ThetaCM) {
  ThetaCM = 0;
  if (std::fabs(E + Q) < kNoEnergy) return false;
  const TKinematics k = Kinematics(E, Q, M1, M2, M3, M4);
  const double sinTheta = std::sin(Theta);
  const double h = k.D / k.B - sinTheta * sinTheta;
  if (h < 0) return false;
  const double root = std::cos(Theta) + std::sqrt(h);
  const double r = k.B * root * root / k.D;
  ThetaCM = ArcSinInQuadrant(std::sqrt(r) * sinTheta, Theta);
  return true;
}

double SigmaFactor(double E, double Theta, double Q, double M1, double M2, double M3, double M4) {
  double thetaCM = 0;
  if (!TryLabToCM(E, Theta, Q, M1, M2, M3, M4, thetaCM)) return 1 / std::cos(-Theta);
  double thetaLab = Theta;
  if (std::fabs(std::sin(thetaCM)) < kPoleSine) {
    // Both sines vanish at the pole; the factor is flat there, so it is
    // taken where the CM angle is 0.1 degree from the pole.
    const double nearPole = std::asin(kPoleSine);
    thetaCM = thetaCM > kHalfPi ? kPi - nearPole : nearPole;
    thetaLab = CMToLabAngle(E, thetaCM, Q, M1, M2, M3, M4);
  }
  const double ratio = std::sin(thetaCM) / std::sin(thetaLab);
  return ratio * ratio / std::cos(thetaCM - thetaLab);
}

}  // namespace

double ELabToECM(double E, double M1, double M2) { return E * M2 / (M1 + M2); }

double LabToCMAngle(double E, double Theta, double Q, double M1, double M2, double M3, double M4) {
  double thetaCM = 0;
  TryLabToCM(E, Theta, Q, M1, M2, M3, M4, thetaCM);
  return thetaCM;
}

double LabToCMAngleSwapped(double E, double Theta, double Q, double M1, double M2, double M3,
                           double M4) {
  return LabToCMAngle(E, Theta, Q, M1, M2, M4, M3);
}

double CMToLabAngle(double E, double Theta, double Q, double M1, double M2, double M3, double M4) {
  if (std::fabs(E + Q) < kNoEnergy) return 0;
  const TKinematics k = Kinematics(E, Q, M1, M2, M3, M4);
  const double r = k.D / (k.B + k.D + 2 * std::sqrt(k.A * k.C) * std::cos(Theta));
  return ArcSinInQuadrant(std::sqrt(r) * std::sin(Theta), Theta);
}

double CMToLabAngleSwapped(double E, double Theta, double Q, double M1, double M2, double M3,
                           double M4) {
  return CMToLabAngle(E, Theta, Q, M1, M2, M4, M3);
}

double CMToLabSigmaFactor(double E, double Theta, double Q, double M1, double M2, double M3,
                          double M4) {
  return SigmaFactor(E, Theta, Q, M1, M2, M3, M4);
}

double CMToLabSigmaFactorSwapped(double E, double Theta, double Q, double M1, double M2, double M3,
                                 double M4) {
  return SigmaFactor(E, Theta, Q, M1, M2, M4, M3);
}
