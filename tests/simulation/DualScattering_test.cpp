#include "simulation/DualScattering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "physics/nuclear/Element.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180;

struct TVec {
  double x, y, z;
};
double Dot(const TVec& a, const TVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Direction of polar angle Psi against +z (out of the surface) and azimuth Phi.
TVec Direction(double Psi, double Phi) {
  return {std::sin(Psi) * std::cos(Phi), std::sin(Psi) * std::sin(Phi), std::cos(Psi)};
}
double AngleBetween(const TVec& a, const TVec& b) {
  return std::acos(std::clamp(Dot(a, b), -1.0, 1.0));
}

// The beam enters along (0, sin a, -cos a); the first scattering angle is
// the angle between the beam and the intermediate direction, the second the
// angle between the intermediate direction and the detector.
TEST(DualScatteringGeometry, ScatteringAnglesAreTheAnglesBetweenTheDirections) {
  const struct {
    double Alpha, Beta, Phi0, Psi, Phi;
  } cases[] = {
      {0, 0, kPi / 2, 0, 0},
      {0, 15 * kDeg, kPi / 2, 30 * kDeg, 1},
      {30 * kDeg, 45 * kDeg, 80 * kDeg, 100 * kDeg, 4},
      {60 * kDeg, 170 * kDeg, 10 * kDeg, 179 * kDeg, 2.5},
      {89 * kDeg, 1 * kDeg, kPi, 90 * kDeg, kPi / 2},
  };
  for (const auto& c : cases) {
    const TVec beam{0, std::sin(c.Alpha), -std::cos(c.Alpha)};
    const TVec detector{std::sin(c.Beta) * std::cos(c.Phi0), std::sin(c.Beta) * std::sin(c.Phi0),
                        std::cos(c.Beta)};
    const TVec mid = Direction(c.Psi, c.Phi);
    EXPECT_NEAR(Theta1(c.Alpha, c.Psi, c.Phi), AngleBetween(beam, mid), 1e-12);
    EXPECT_NEAR(Theta2(c.Beta, c.Phi0, c.Psi, c.Phi), AngleBetween(mid, detector), 1e-12);
  }
  // Normal incidence, straight back out: a full backscattering.
  EXPECT_NEAR(Theta1(0, 0, 0), kPi, 1e-12);
  // Rounding beyond the cosine's range stays defined.
  EXPECT_FALSE(std::isnan(Theta1(kPi / 2, kPi / 2, kPi / 2)));
}

TEST(DualScatteringGeometry, CellsCoverTheSphereInEqualSolidAngles) {
  constexpr int N = 10;
  double previousHigh = 0;
  for (int i = 1; i <= N; ++i) {
    double lo, hi, centre;
    DSPsiCell(i, N, lo, hi, centre);
    EXPECT_DOUBLE_EQ(lo, previousHigh);
    EXPECT_NEAR(std::cos(lo) - std::cos(hi), 2.0 / N, 1e-12);
    EXPECT_NEAR(std::cos(centre), (std::cos(lo) + std::cos(hi)) / 2, 1e-12);
    previousHigh = hi;
  }
  EXPECT_NEAR(previousHigh, kPi, 1e-12);

  double lo, hi, centre;
  DSPhiCell(0, 12, lo, hi, centre);
  EXPECT_EQ(lo, 0);
  EXPECT_NEAR(hi, kPi / 6, 1e-15);
  EXPECT_NEAR(centre, kPi / 12, 1e-15);
  DSPhiCell(11, 12, lo, hi, centre);
  EXPECT_NEAR(hi, 2 * kPi, 1e-12);
}

TEST(DualScatteringGeometry, IBMGeometryRunsHalfTheAzimuthsTwice) {
  const struct {
    int NumPhi;
    bool IBM;
    int First, Last;
    double Weight;
  } cases[] = {
      {36, true, 9, 26, 2}, {36, false, 0, 35, 1},
      {12, true, 3, 8, 2},  {10, true, 2, 6, 2},  // integer division of 900 and 2700 by 360
      {1, false, 0, 0, 1},
  };
  for (const auto& c : cases) {
    const TDSPhiRange r = DSPhiRange(c.NumPhi, c.IBM);
    EXPECT_EQ(r.First, c.First) << c.NumPhi;
    EXPECT_EQ(r.Last, c.Last) << c.NumPhi;
    EXPECT_EQ(r.Weight, c.Weight) << c.NumPhi;
  }
}

TEST(DualScatteringGeometry, DirectionsAlongTheSurfaceRunAtNearNormalIncidence) {
  EXPECT_DOUBLE_EQ(DSSecondIncidence(kPi / 2), 0.001);
  EXPECT_DOUBLE_EQ(DSSecondIncidence(kPi / 2 + 0.0009), 0.001);
  EXPECT_DOUBLE_EQ(DSSecondIncidence(kPi / 2 - 0.0009), 0.001);
  EXPECT_DOUBLE_EQ(DSSecondIncidence(kPi / 2 + 0.0011), kPi / 2 - 0.0011);
  EXPECT_DOUBLE_EQ(DSSecondIncidence(0.3), kPi - 0.3);
}

class AverageCrSecTest : public ::testing::Test {
 protected:
  // A nucleus of the mean mass of natural gold.
  AverageCrSecTest() {
    Au.Z = 79;
    Au.M = 196.966569;
  }
  TElement Au;
  static constexpr int ZHe = 2;
  static constexpr double MHe = 4.0026032497;
};

TEST_F(AverageCrSecTest, CellBeyondTheCutOffAveragesRutherfordOverTheWholeCell) {
  // A small cell around the backward direction at normal incidence.
  const double psiLo = 20 * kDeg, psiHi = 21 * kDeg, phiLo = 1.0, phiHi = 1.1;
  double crsec = 0, omega = 0;
  AverageCrSec(Au, ZHe, MHe, 0, 0.01, 0, psiLo, psiHi, phiLo, phiHi, 2000, crsec, omega);
  EXPECT_NEAR(omega, (std::cos(psiLo) - std::cos(psiHi)) * (phiHi - phiLo), 1e-15);
  // At normal incidence the scattering angle is pi - Psi in the whole cell.
  const double lo = Au.CrossSecRutherford(ZHe, MHe, 2000, kPi - psiLo, 0);
  const double hi = Au.CrossSecRutherford(ZHe, MHe, 2000, kPi - psiHi, 0);
  EXPECT_GT(crsec, std::min(lo, hi));
  EXPECT_LT(crsec, std::max(lo, hi));
}

TEST_F(AverageCrSecTest, OnlyPointsBeyondTheCutOffWithAKinematicFactorCount) {
  const double alpha = 40 * kDeg;
  const double psiLo = 100 * kDeg, psiHi = 140 * kDeg, phiLo = 0.5, phiHi = 2.0;
  std::vector<double> angles;
  for (int i = 0; i < 10; ++i) {
    const double c = std::cos(psiLo) + i * (std::cos(psiHi) - std::cos(psiLo)) / 9;
    for (int j = 0; j < 10; ++j)
      angles.push_back(Theta1(alpha, std::acos(c), phiLo + j * (phiHi - phiLo) / 9));
  }
  std::sort(angles.begin(), angles.end());
  const double cellOmega = std::fabs(std::cos(psiLo) - std::cos(psiHi)) * (phiHi - phiLo);

  double crsec = -1, omega = -1;
  // Every point beyond the cut-off.
  AverageCrSec(Au, ZHe, MHe, 0, angles.front() / 2, alpha, psiLo, psiHi, phiLo, phiHi, 1500, crsec,
               omega);
  EXPECT_NEAR(omega, cellOmega, 1e-14);
  EXPECT_GT(crsec, 0);
  // Half of the points: half the solid angle.
  AverageCrSec(Au, ZHe, MHe, 0, (angles[49] + angles[50]) / 2, alpha, psiLo, psiHi, phiLo, phiHi,
               1500, crsec, omega);
  EXPECT_NEAR(omega, 0.5 * cellOmega, 1e-14);
  // A single point: its solid angle counts, but no mean cross-section.
  AverageCrSec(Au, ZHe, MHe, 0, (angles[98] + angles[99]) / 2, alpha, psiLo, psiHi, phiLo, phiHi,
               1500, crsec, omega);
  EXPECT_EQ(crsec, 0);
  EXPECT_NEAR(omega, 0.01 * cellOmega, 1e-15);
  // None.
  AverageCrSec(Au, ZHe, MHe, 0, angles.back() + 0.01, alpha, psiLo, psiHi, phiLo, phiHi, 1500,
               crsec, omega);
  EXPECT_EQ(crsec, 0);
  EXPECT_EQ(omega, 0);

  // Oxygen cannot be scattered backwards by carbon: no kinematic factor.
  TElement C;
  C.Z = 6;
  C.M = 12.011;
  AverageCrSec(C, 8, 15.995, 0, 0.01, 0, 5 * kDeg, 30 * kDeg, 0, 1, 1500, crsec, omega);
  EXPECT_EQ(crsec, 0);
  EXPECT_EQ(omega, 0);
}

TEST(DualScatteringObject, InitCopiesTheSampleAsMeanIsotopesWithRutherfordCrossSections) {
  TTarget sample;
  TLayer layer;
  TElement Au;
  Au.Z = 79;
  Au.M = 196.966569;
  Au.c = 1;
  {
    TIsotope a(79, 197), b(79, 195);
    a.c = 0.5;
    b.c = 0.5;
    ASSERT_TRUE(Au.AddIsotope(&a));
    ASSERT_TRUE(Au.AddIsotope(&b));
  }
  ASSERT_TRUE(layer.AddElement(&Au));
  layer.D = 500;
  ASSERT_TRUE(sample.AddLayer(&layer));

  TElement He;
  He.Z = 2;
  He.M = 4.0026032497;
  TDualScattering ds;
  EXPECT_EQ(ds.DSTarget->NumberOfLayers(), 0);
  ds.Init(He, &sample);
  ASSERT_EQ(ds.DSTarget->NumberOfLayers(), 1);
  EXPECT_EQ(ds.DSTarget->D, 500);
  const TElement& el = *ds.DSTarget->Layer[1]->Element[1];
  ASSERT_EQ(el.NumIsotopes, 1);
  EXPECT_NEAR(el.Isotope[1]->M(), 196, 1e-12);
  EXPECT_EQ(el.Isotope[1]->NumCrSecs, 1);
  EXPECT_EQ(ds.DSListOfCrSecs->NumberOfCrSecs, 1);
  // The sample itself keeps its isotopes.
  EXPECT_EQ(sample.Layer[1]->Element[1]->NumIsotopes, 2);

  TTarget* T = &sample;
  TListOfCrSecs list;
  TListOfCrSecs* L = &list;
  TDualScattering::SwapTarget(T, ds.DSTarget, L, ds.DSListOfCrSecs);
  EXPECT_EQ(ds.DSTarget, &sample);
  EXPECT_EQ(ds.DSListOfCrSecs, &list);
  EXPECT_EQ(T->Layer[1]->Element[1]->NumIsotopes, 1);
  TDualScattering::SwapTarget(T, ds.DSTarget, L, ds.DSListOfCrSecs);
  EXPECT_EQ(T, &sample);
  EXPECT_EQ(L, &list);
}

}  // namespace
