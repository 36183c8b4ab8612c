// Frame conversion kinematics: angles there and back on p + C-12, the
// degenerate cases, and the cross-section factor against the textbook form
// of the solid-angle ratio for elastic scattering.

#include "apps/baxtel/FrameConversion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double Deg = 0.017453292519943295;
constexpr double kPi = 3.141592653589793;

// Elastic p on C-12 in whole masses: gamma = M1 / M2 = 1/12.
constexpr double M1 = 1, M2 = 12, M3 = 1, M4 = 12;
constexpr double Gamma = 1.0 / 12.0;

TEST(FrameConversion, ElasticAnglesThereAndBack) {
  struct TCase {
    double Lab, CM, Back;  // degrees
  } cases[] = {
      {30, 32.388, 30},
      {165, 166.236, 165},
      // 89 degrees is not above 90: the arcsin branch, and the CM angle
      // (below 90 degrees too) goes back on the arcsin branch to 81.493.
      {89, 86.221, 81.493},
  };
  for (const TCase& c : cases) {
    for (double E : {1000.0, 250.0}) {  // Q = 0: no energy dependence
      const double cm = LabToCMAngle(E, c.Lab * Deg, 0, M1, M2, M3, M4);
      EXPECT_NEAR(cm / Deg, c.CM, 5e-4) << c.Lab << " at " << E;
      EXPECT_NEAR(CMToLabAngle(E, cm, 0, M1, M2, M3, M4) / Deg, c.Back, 5e-4) << c.Lab;
    }
  }
}

TEST(FrameConversion, DegenerateCasesGiveZero) {
  // E + Q within 1e-6 of 0.
  EXPECT_EQ(LabToCMAngle(500, 30 * Deg, -500 + 5e-7, M1, M2, M3, M4), 0.0);
  EXPECT_EQ(CMToLabAngle(500, 30 * Deg, -500 - 5e-7, M1, M2, M3, M4), 0.0);
  EXPECT_DOUBLE_EQ(CMToLabSigmaFactor(500, 30 * Deg, -500, M1, M2, M3, M4), 1 / std::cos(30 * Deg));
  // C-12 on hydrogen scatters by at most arcsin(1/12) in the laboratory;
  // 40 degrees is beyond it.
  EXPECT_EQ(LabToCMAngle(1000, 40 * Deg, 0, 12, 1, 12, 1), 0.0);
  EXPECT_GT(LabToCMAngle(1000, 4 * Deg, 0, 12, 1, 12, 1), 0.0);
  EXPECT_DOUBLE_EQ(CMToLabSigmaFactor(1000, 40 * Deg, 0, 12, 1, 12, 1), 1 / std::cos(40 * Deg));
}

TEST(FrameConversion, QuadrantFromTheGivenAngle) {
  const double halfPi = kPi / 2;
  // Exactly pi/2 takes the arcsin branch, the next double the other one.
  const double atHalfPi = LabToCMAngle(1000, halfPi, 0, M1, M2, M3, M4);
  const double aboveHalfPi = LabToCMAngle(1000, std::nextafter(halfPi, 4.0), 0, M1, M2, M3, M4);
  EXPECT_LT(atHalfPi, halfPi);
  EXPECT_NEAR(aboveHalfPi, kPi - atHalfPi, 1e-12);
  // Equal masses put the CM angle at twice the laboratory angle; at 45
  // degrees the arcsin argument is 1 up to rounding, and the clamp gives
  // exactly pi/2.
  EXPECT_EQ(LabToCMAngle(1000, 45 * Deg, 0, 4, 4, 4, 4), halfPi);
  // A CM angle above 90 degrees gives a laboratory angle above 90 degrees.
  EXPECT_GT(CMToLabAngle(1000, 100 * Deg, 0, 4, 12, 4, 12), halfPi);
}

TEST(FrameConversion, SwappedVariantsExchangeTheOutgoingMasses) {
  // d + O-16 -> p + O-17, Q negative enough to stay harmless.
  const double m[4] = {2.014102, 15.994915, 16.999132, 1.007825};
  for (double theta : {20.0, 95.0, 150.0}) {
    const double t = theta * Deg;
    EXPECT_EQ(LabToCMAngleSwapped(1500, t, -300, m[0], m[1], m[2], m[3]),
              LabToCMAngle(1500, t, -300, m[0], m[1], m[3], m[2]));
    EXPECT_EQ(CMToLabAngleSwapped(1500, t, -300, m[0], m[1], m[2], m[3]),
              CMToLabAngle(1500, t, -300, m[0], m[1], m[3], m[2]));
    EXPECT_EQ(CMToLabSigmaFactorSwapped(1500, t, -300, m[0], m[1], m[2], m[3]),
              CMToLabSigmaFactor(1500, t, -300, m[0], m[1], m[3], m[2]));
  }
}

TEST(FrameConversion, CMEnergy) { EXPECT_NEAR(ELabToECM(1000, 1, 12), 923.0769230769, 1e-9); }

// dOmega_CM / dOmega_lab for elastic scattering, written in the CM angle.
double TextbookFactor(double ThetaCM) {
  const double c = std::cos(ThetaCM);
  return std::pow(1 + 2 * Gamma * c + Gamma * Gamma, 1.5) / std::fabs(1 + Gamma * c);
}

TEST(FrameConversion, SigmaFactorAgreesWithTheSolidAngleRatio) {
  for (int lab = 1; lab <= 179; ++lab) {
    // Between 85.24 degrees (CM 90 degrees) and 90 degrees the quadrant rule
    // takes the CM angle on the other side of 90 degrees.
    if (lab > 85 && lab < 90) continue;
    const double t = lab * Deg;
    const double cm = t + std::asin(Gamma * std::sin(t));
    EXPECT_NEAR(CMToLabSigmaFactor(1000, t, 0, M1, M2, M3, M4), TextbookFactor(cm), 1e-9) << lab;
  }
}

TEST(FrameConversion, SigmaFactorNearThePolesTendsToItsLimit) {
  // The ratio of two vanishing sines is replaced by its limit, not by 1.
  struct TCase {
    double Lab;
    double Limit;
  } cases[] = {
      {0.05, (1 + Gamma) * (1 + Gamma)},
      {0.001, (1 + Gamma) * (1 + Gamma)},
      {179.9, (1 - Gamma) * (1 - Gamma)},
      {179.95, (1 - Gamma) * (1 - Gamma)},
  };
  for (const TCase& c : cases)
    EXPECT_NEAR(CMToLabSigmaFactor(1000, c.Lab * Deg, 0, M1, M2, M3, M4), c.Limit, 1e-5) << c.Lab;
  // Continuous across the 0.1 degree border.
  const double inside = CMToLabSigmaFactor(1000, 0.09 * Deg, 0, M1, M2, M3, M4);
  const double outside = CMToLabSigmaFactor(1000, 0.2 * Deg, 0, M1, M2, M3, M4);
  EXPECT_NEAR(inside, outside, 1e-5);
}

}  // namespace
