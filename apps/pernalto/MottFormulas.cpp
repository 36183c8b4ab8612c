#include "apps/pernalto/MottFormulas.h"

#include <cmath>

namespace {

// The digits the calculator has always used, pi with eleven decimals.
constexpr double kPi = 3.14159265359;
constexpr double kMassUnit = 931.49;                // MeV per u
constexpr double kChargeSquared = 1.44e-15;         // e^2 in MeV m
constexpr double kFineStructure = 0.00729735;       // alpha
constexpr double kScreeningCoefficient = 4.873e-5;  // MeV
constexpr double kSquareMetresToMillibarn = 1e31;
constexpr double kBarrierConstant = 2303444.3085277;

}  // namespace

TMottAngleTerms mott_angle_terms(double Theta) {
  TMottAngleTerms t;
  // The CM angle of identical masses is twice the laboratory angle, so half
  // of it is the laboratory angle.
  const double h = 2 * Theta * kPi / 360;
  t.S = std::sin(h);
  t.C = std::cos(h);
  t.LogTan2 = std::log(std::tan(h) * std::tan(h));
  t.InvS4 = std::pow(1 / t.S, 4);
  t.InvC4 = std::pow(1 / t.C, 4);
  t.SC2 = (t.S * t.C) * (t.S * t.C);
  const double c = std::cos(2 * Theta * kPi / 180);  // cosine of the CM angle
  t.CMPerLab = (1 + c) / std::pow(2 * c + 2, 1.5);
  return t;
}

double mott_screening_energy(int Z) {
  return kScreeningCoefficient * Z * Z * std::sqrt(2 * std::pow(Z, 2.0 / 3.0));
}

double mott_cross_section_cm(int Z, double s, double M, double E, const TMottAngleTerms& Terms,
                             double V1) {
  const double Ecm = 0.5 * E;  // equal masses
  const double outer = 1 + V1 / (2 * Ecm);
  const double inner = 1 + V1 / Ecm + std::pow(V1 / (2 * Ecm * Terms.S), 2);
  const double F = outer * outer / (inner * inner);
  const double mu = 0.5 * kMassUnit * M;  // reduced mass, MeV
  const double eta = Z * Z * kFineStructure * std::sqrt(mu / (2 * Ecm));
  const double K = kChargeSquared * Z * Z / (4 * Ecm);  // m
  // Interference of the two amplitudes: symmetric or antisymmetric by the
  // spin statistics, weighted by 1 / (2s + 1).
  const double interference =
      2 * std::pow(-1.0, 2 * s) / (2 * s + 1) * std::cos(eta * Terms.LogTan2) / Terms.SC2;
  const double B = Terms.InvS4 + Terms.InvC4 + interference;
  return B * F * kSquareMetresToMillibarn * K * K;
}

double mott_cross_section_lab(int Z, double s, double M, double E, const TMottAngleTerms& Terms) {
  return mott_cross_section_cm(Z, s, M, E, Terms, mott_screening_energy(Z)) / Terms.CMPerLab;
}

double mott_cross_section_lab(int Z, double s, double M, double E, double Theta) {
  return mott_cross_section_lab(Z, s, M, E, mott_angle_terms(Theta));
}

double coulomb_barrier(int Z, int A) {
  return Z * Z * kBarrierConstant / (2 * std::pow(A, 1.0 / 3.0)) * 1e-6 * 2;
}
