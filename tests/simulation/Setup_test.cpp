// Experimental setup: defaults, geometry classification, angular spreads,
// detector resolution, energy-channel conversion and the report section.

#include "simulation/Setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>

#include "core/Constants.h"
#include "physics/nuclear/Element.h"

namespace {

// Builds setups from angles given in degrees and checks what they derive from them: geometry code,
// cached sines and cosines, angular spreads, resolutions, channels and the written report. Setups
// are local to the test that creates them; the global ListOfElements is the only state that
// outlives one, so code that sets it also clears it again. Stored or exactly computed values are
// compared exactly, and tolerances appear where inverse trigonometric functions or root solving
// bring in rounding. The report tests pass a setup through WriteFile and compare the whole text
// with a stored fixture.
constexpr double kDeg = kPi / 180;

// Sets the angles in a fixed order and leaves phi out, since the setters derive it from the
// angles; a phi given by SetPhi therefore has to be set after this call. The other settings of the
// setup stay, which lets a test move one object through several geometries.
void SetAngles(TSetup& s, double AlphaDeg, double BetaDeg, double ThetaDeg) {
  s.SetAlpha(AlphaDeg * kDeg);
  s.SetBeta(BetaDeg * kDeg);
  s.SetTheta(ThetaDeg * kDeg);
}

TEST(Setup, DefaultsAreTheAmbiguousNormalGeometry) {
  TSetup s;
  EXPECT_EQ(s.Alpha(), 0);
  EXPECT_EQ(s.Beta(), 0);
  EXPECT_EQ(s.Theta(), kPi);
  EXPECT_EQ(s.Phi(), kPi / 2);
  EXPECT_EQ(s.cosTheta, -1);
  EXPECT_EQ(s.sinPhi, 1);
  EXPECT_TRUE(s.IsIBM1Geometry());
  EXPECT_TRUE(s.IsCornellGeometry());
  EXPECT_TRUE(s.IsAmbiguousGeometry());
  EXPECT_EQ(s.ForcedGeometry, 0);
  // The forced code is 0 and the angles are ambiguous, so Geometry() hands back that 0; the line
  // thus also ties Geometry_IBM1 to the value 0.
  EXPECT_EQ(s.Geometry(), Geometry_IBM1);
  EXPECT_FALSE(s.IsTransmissionGeometry());

  EXPECT_EQ(s.E0, 0);
  EXPECT_EQ(s.DetectorType, Detector_SolidState);
  EXPECT_EQ(s.TOFLength, 1);
  EXPECT_EQ(s.TOFTimeResolution.FWHM(), 3e-10);
  EXPECT_EQ(s.PURTime, 4e-7);
  EXPECT_EQ(s.FastTime, 4e-7);
  EXPECT_EQ(s.DS_PsiIntervals, 10);
  EXPECT_EQ(s.DS_PhiIntervals, 12);
  EXPECT_EQ(s.DS_ThetaCutOffLength, 1.5);
  EXPECT_EQ(s.DS_ThetaCutOffMin, 0.00017453292519943296);
  EXPECT_EQ(s.DS_ThetaCutOffMax, 0.3490658402442932);
  EXPECT_EQ(s.SSDEnergyResolution.GetFWHM(), 15);
  EXPECT_EQ(s.Calibration.Geta(), 1);
  EXPECT_EQ(s.DetectorSensitivity.NumPoints(), 0);
  EXPECT_EQ(s.DetectorGeometry.BeamShape, 1);
}

TEST(Setup, GeometryCodesOfStandardAngles) {
  // The last row misses every relation: 60 + 60 + 150 = 270, both differences give 150, 60 + 60 -
  // 150 = -30, and cos 60 + cos 150 cos 60 = 0.067 instead of 0.
  struct {
    double alpha, beta, theta;
    int code;
    bool ambiguous;
  } const cases[] = {
      {30, 30, 120, Geometry_IBM1, false},  // alpha + beta + theta = 180, phi = 90
      {30, 20, 170, Geometry_IBM2, false},  // alpha - beta + theta = 180, phi = -90
      {20, 30, 170, Geometry_IBM3, false},  // beta - alpha + theta = 180, phi = -90
      {60, 80, 140, Geometry_General, false},
      {0, 10, 170, Geometry_IBM1, true},       // alpha 0: IBM1 and Cornell at once
      {45, 60, 135, Geometry_Cornell, false},  // cos beta + cos theta cos alpha = 0
      {60, 60, 150, Geometry_General, false},
  };
  for (const auto& c : cases) {
    TSetup s;
    SetAngles(s, c.alpha, c.beta, c.theta);
    EXPECT_EQ(s.Geometry(), c.code) << c.alpha << " " << c.beta << " " << c.theta;
    EXPECT_EQ(s.IsAmbiguousGeometry(), c.ambiguous) << c.alpha << " " << c.beta << " " << c.theta;
  }
  // Cornell: the exit direction lies in the vertical plane through the beam spot.
  TSetup c;
  // Beta is solved from cos beta = -cos theta cos alpha = 0.866 * 0.866 = 0.75, which gives 41.41
  // degrees. The division by kDeg is needed because SetAngles expects degrees.
  SetAngles(c, 30, std::acos(-std::cos(150 * kDeg) * std::cos(30 * kDeg)) / kDeg, 150);
  EXPECT_TRUE(c.IsCornellGeometry());
  EXPECT_FALSE(c.IsIBMGeometry());
  EXPECT_EQ(c.Geometry(), Geometry_Cornell);
  EXPECT_FALSE(c.IsTransmissionGeometry());
}

TEST(Setup, OverrideOrderAndForcedGeometry) {
  // Cornell and IBM at once: the forced code decides, 1 for a code outside 0..5.
  TSetup s;
  // Code 4 is not in this list; the transmission setup below covers it with Geometry_IBM4.
  const std::pair<int, int> forced[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {5, 5}, {7, 1}, {-1, 1}};
  for (const auto& [value, code] : forced) {
    s.ForcedGeometry = value;
    EXPECT_EQ(s.Geometry(), code) << value;
  }
  // On unambiguous angles the forced code is ignored.
  SetAngles(s, 30, 20, 170);
  // A forced 0 would give IBM1 if it were still consulted. 30 - 20 + 170 = 180 fits IBM2 alone, so
  // the angles win.
  s.ForcedGeometry = 0;
  EXPECT_EQ(s.Geometry(), Geometry_IBM2);

  // Transmission along the beam (beta 180, theta 0): IBM1 needs theta >= 0.1 deg,
  // IBM4 holds (0 + 180 - 0 = 180) and so does Cornell: ambiguous again.
  TSetup t;
  SetAngles(t, 0, 180, 0);
  EXPECT_FALSE(t.IsIBM1Geometry());
  EXPECT_TRUE(t.IsIBM4Geometry());
  EXPECT_TRUE(t.IsCornellGeometry());
  EXPECT_TRUE(t.IsTransmissionGeometry());
  t.ForcedGeometry = 9;
  EXPECT_EQ(t.Geometry(), Geometry_Cornell);
  t.ForcedGeometry = Geometry_IBM4;
  EXPECT_EQ(t.Geometry(), Geometry_IBM4);
}

TEST(Setup, AngleSettersKeepTheCachedValues) {
  TSetup s;
  s.SetAlpha(kPi / 2);
  EXPECT_EQ(s.tanAlpha, 1e6);  // cos is about 6e-17
  s.SetAlpha(-kPi / 2);
  // The sign of the limit follows the cosine and not the sine, which is -1 here; the cached value
  // is therefore +1e6 at both right angles.
  EXPECT_EQ(s.tanAlpha, 1e6);  // cos(-pi/2) is also +6e-17
  s.SetAlpha(kPi / 2 + 1e-7);
  // The cosine is now about -1e-7 and the tangent about -1e7, still beyond the limit, so it is cut
  // to -1e6.
  EXPECT_EQ(s.tanAlpha, -1e6);
  s.SetAlpha(kPi / 4);
  EXPECT_DOUBLE_EQ(s.tanAlpha, 1);

  SetAngles(s, 30, 30, 120);
  // Near sin phi = 1 an error of 1e-16 in the sine moves the angle by about 1e-8, hence a
  // tolerance far wider than machine precision.
  EXPECT_NEAR(s.Phi(), kPi / 2, 1e-7);
  EXPECT_DOUBLE_EQ(s.sinBeta, 0.5);
  EXPECT_DOUBLE_EQ(s.cosTheta, std::cos(120 * kDeg));
  // phi is the azimuth at which the incident and exit directions enclose theta.
  SetAngles(s, 40, 70, 100);
  // Uses the cached members only, so a setter that left one of them stale would show up here. For
  // phi = 90 degrees the expression reduces to -cos(alpha + beta), the IBM1 relation; these angles
  // test it away from that plane.
  const double cosEnclosed = s.sinAlpha * s.sinBeta * s.sinPhi - s.cosAlpha * s.cosBeta;
  EXPECT_NEAR(std::acos(cosEnclosed), s.Theta(), 1e-12);
  // Replaces the derived phi, and the cached sine has to follow it.
  s.SetPhi(0.3);
  EXPECT_EQ(s.sinPhi, std::sin(0.3));
}

TEST(Setup, ChangesOfThetaWithTiltedDirections) {
  TSetup s;
  SetAngles(s, 30, 30, 120);  // IBM1
  EXPECT_NEAR(s.DeltaThetaDeltaAlphaParallel(0), 0, 1e-7);
  // In IBM1 alpha + beta + theta = 180: tilting either in the plane changes theta by minus the
  // tilt.
  EXPECT_NEAR(s.DeltaThetaDeltaAlphaParallel(0.01), -0.01, 1e-7);
  EXPECT_NEAR(s.DeltaThetaDeltaBetaParallel(0.02), -0.02, 1e-7);
  // Out of the plane the enclosed angle follows cos theta' = cos d cos theta.
  for (double d : {0.01, 0.05, -0.03}) {
    // The change is of second order and independent of the sign of d. For d = 0.01 the cosine
    // moves from -0.5 to -0.499975, so theta drops by only 2.9e-5, against 0.01 for the same tilt
    // within the plane; the tolerance of 1e-7 still resolves that.
    const double expected = std::acos(std::cos(d) * std::cos(120 * kDeg)) - 120 * kDeg;
    EXPECT_NEAR(s.DeltaThetaDeltaAlphaPerpendicular(d), expected, 1e-7) << d;
    EXPECT_NEAR(s.DeltaThetaDeltaBetaPerpendicular(d), expected, 1e-7) << d;
  }
  SetAngles(s, 40, 70, 100);
  // PhiFunc takes incidence, exit and scattering angle in this order. Here theta goes in second
  // place and beta in third, so the two exchange roles compared with the calculation of Phi().
  EXPECT_DOUBLE_EQ(s.PhiAlphaBeta(), PhiFunc(40 * kDeg, 100 * kDeg, 70 * kDeg));
  TSetup normal;  // alpha 0: the sine guard
  EXPECT_EQ(normal.PhiAlphaBeta(), kPi / 2);
}

TEST(Setup, SpreadOfExitAnglesFromBeamSpotAndAperture) {
  TSetup s;
  s.DetectorGeometry.BeamShape = 0;  // circular, 0.59
  s.DetectorGeometry.BeamWidth = 1;
  s.DetectorGeometry.BeamHeight = 1.5;
  // The aperture terms are factor * size / distance: 0.68 * 2 / 100 = 0.0136 for the width and
  // 0.68 * 4 / 100 = 0.0272 for the height, the literals used below.
  s.DetectorGeometry.ApertureShape = 1;  // rectangular, 0.68
  s.DetectorGeometry.ApertureWidth = 2;
  s.DetectorGeometry.ApertureHeight = 4;
  s.DetectorGeometry.Distance = 100;

  SetAngles(s, 20, 40, 120);  // IBM1
  ASSERT_EQ(s.Geometry(), Geometry_IBM1);
  // The beam spot is stretched by 1 / cos alpha on the tilted surface and foreshortened by cos
  // beta as seen from the detector, giving about 0.0048. The tilt lies in the width direction, so
  // the height term has no such factors.
  const double ibmBeam = 0.59 * 1 * std::cos(40 * kDeg) / (100 * std::cos(20 * kDeg));
  // Beam and aperture contributions are independent and add in quadrature: hypot(0.0136, 0.0048)
  // is about 0.0144.
  EXPECT_DOUBLE_EQ(s.DeltaBetaWidth(), std::hypot(0.0136, ibmBeam));
  EXPECT_DOUBLE_EQ(s.DeltaBetaHeight(), std::hypot(0.0272, 0.59 * 1.5 / 100));
  EXPECT_EQ(s.BetaDerivBetaWidth(), 1);
  // In IBM1 theta = 180 - alpha - beta, so theta falls as beta grows; in IBM2, further down, theta
  // = 180 - alpha + beta and the sign turns.
  EXPECT_EQ(s.ThetaDerivBetaWidth(), -1);
  EXPECT_EQ(s.BetaDerivBetaHeight(), 0);
  EXPECT_EQ(s.ThetaDerivBetaHeight(), 0);

  SetAngles(s, 30, 20, 170);  // IBM2
  EXPECT_EQ(s.ThetaDerivBetaWidth(), 1);

  const double beta = std::acos(-std::cos(150 * kDeg) * std::cos(30 * kDeg)) / kDeg;
  SetAngles(s, 30, beta, 150);  // Cornell
  ASSERT_EQ(s.Geometry(), Geometry_Cornell);
  EXPECT_DOUBLE_EQ(s.DeltaBetaWidth(), std::hypot(0.0136, 0.0059));
  // cosTheta is negative at 150 degrees, but hypot squares it, so the width of the spread stays
  // positive.
  EXPECT_DOUBLE_EQ(s.DeltaBetaHeight(), std::hypot(0.0272, 0.59 * 1.5 * s.cosTheta / 100));
  EXPECT_DOUBLE_EQ(s.BetaDerivBetaWidth(), -s.sinAlpha * s.cosTheta / s.sinBeta);
  // Follows from differentiating cos beta = -cos theta cos alpha: d beta / d theta = -sin theta
  // cos alpha / sin beta, multiplied by the theta derivative of -1 checked below.
  EXPECT_DOUBLE_EQ(s.BetaDerivBetaHeight(), s.sinTheta * s.cosAlpha / s.sinBeta);
  EXPECT_EQ(s.ThetaDerivBetaWidth(), 0);
  EXPECT_EQ(s.ThetaDerivBetaHeight(), -1);

  SetAngles(s, 60, 80, 140);  // general: no spread
  EXPECT_EQ(s.DeltaBetaWidth(), 0);
  EXPECT_EQ(s.DeltaBetaHeight(), 0);
  EXPECT_EQ(s.BetaDerivBetaWidth(), 0);

  // 90 + 30 + 60 = 180 is still IBM1, but the beam term would be divided by a cosine of about
  // 6e-17. The whole width becomes 0, aperture term included.
  SetAngles(s, 90, 30, 60);  // grazing incidence
  EXPECT_EQ(s.DeltaBetaWidth(), 0);
  // Returns to angles with a finite spread, so that the zeros below come from the tiny distance
  // alone.
  SetAngles(s, 20, 40, 120);
  s.DetectorGeometry.Distance = 0.0009;
  EXPECT_EQ(s.DeltaBetaWidth(), 0);
  EXPECT_EQ(s.DeltaBetaHeight(), 0);
  s.DetectorGeometry.ApertureShape = 2;  // unknown shape: no aperture term
  s.DetectorGeometry.Distance = 100;
  EXPECT_DOUBLE_EQ(s.DeltaBetaWidth(), ibmBeam);
}

TEST(Setup, DualScatteringCutOffAngle) {
  TSetup s;
  EXPECT_EQ(s.DS_ThetaCutOff(), 0.3490658402442932);  // arccos(1/1.5) = 0.8411, clamped
  // The higher maximum lets the unclamped arccosine through here, and also the 50 degrees (0.873)
  // at the end of the test.
  s.DS_ThetaCutOffMax = 1;
  EXPECT_NEAR(s.DS_ThetaCutOff(), std::acos(1 / 1.5), 1e-15);
  s.DS_ThetaCutOffLength = 1;
  // arccos(1 / 1) = 0 is raised to the lower limit.
  EXPECT_EQ(s.DS_ThetaCutOff(), s.DS_ThetaCutOffMin);
  s.SetAlpha(50 * kDeg);
  s.DS_ThetaCutOffLength = 0.25;  // cos alpha / 0.25 = 2.6 is clamped to 1
  // arccos(1) contributes 0, so what remains is alpha itself. Without the clamp to 1 the arccosine
  // of 2.6 would be NaN.
  EXPECT_NEAR(s.DS_ThetaCutOff(), 50 * kDeg, 1e-15);
}

TEST(Setup, DetectorResolutionOfEachDetectorType) {
  TSetup s;
  s.SSDEnergyResolution.UseElementResolution[2] = true;
  s.SSDEnergyResolution.ElementResolution[2].SetFWHM(20);
  // Element 1 has no resolution of its own and falls back to the general FWHM of 15. The result is
  // a variance: FWHM squared divided by 8 ln 2, or 225 * 0.18034 = 40.58.
  EXPECT_DOUBLE_EQ(s.DetectorResolution2(2000, 1, 1.008), 40.575798024997496);
  EXPECT_DOUBLE_EQ(s.DetectorResolution2(2000, 2, 4.0026), 400 * 0.1803368801111);

  s.DetectorType = Detector_TOF;
  s.TOFLength = 0.5;
  s.TOFTimeResolution.SetFWHM(2e-10);
  // 1000 keV alpha particles: v^2 = 2E/M, dt from the time resolution.
  const double v2 = 1000 * kVelocity2PerKeVPerU / 4;
  // With flight time t = L / v, an uncertainty dt gives dE = 2 E dt / t = 2 E v dt / L; this is
  // its square, with (2e-10)^2 = 4e-20 converted from FWHM to variance.
  const double expected = 4 * (1000 / 0.5) * (1000 / 0.5) * v2 * (4e-20 * 0.1803368801111);
  EXPECT_DOUBLE_EQ(s.DetectorResolution2(1000, 2, 4), expected);
  // A zero mass, like the zero length below, would stand in a denominator; both give 0 instead of
  // infinity.
  EXPECT_EQ(s.DetectorResolution2(1000, 2, 0), 0);
  s.TOFLength = 0;
  EXPECT_EQ(s.DetectorResolution2(1000, 2, 4), 0);

  s.DetectorType = Detector_ESD;
  s.ESDRatio = 0.01;
  // The FWHM is the ratio times the energy, 0.01 * 500 = 5, hence the 25.
  EXPECT_DOUBLE_EQ(s.DetectorResolution2(500, 1, 1), 25 * 0.1803368801111);
  s.DetectorType = 3;
  EXPECT_EQ(s.DetectorResolution2(500, 1, 1), 0);

  EXPECT_EQ(s.PulseLength(TPileupModel::Accurate), s.PulseRiseTime);
  // FastTime and PURTime both default to 4e-7, so this value alone does not tell which of them is
  // returned.
  EXPECT_EQ(s.PulseLength(TPileupModel::Fast), 4e-7);
  EXPECT_EQ(s.PulseLength(static_cast<TPileupModel>(2)), 0);
}

TEST(Setup, EnergyAndChannel) {
  TSetup s;
  s.Calibration.Seta(2);
  s.Calibration.Setb(10);
  const struct {
    // Channel = (energy - 10) / 2, for example (31.8 - 10) / 2 = 10.9. Energies below the offset
    // give 0 and not a negative channel: 5 would otherwise become -2.5.
    double energy, channel;
  } linear[] = {{30, 10}, {5, 0}, {10, 0}, {11, 0.5}, {31.8, 10.9}};
  for (const auto& c : linear) EXPECT_NEAR(s.RChannel(c.energy, 0), c.channel, 1e-12) << c.energy;
  // The integer channel drops the fraction, 10.9 to 10, which matches channel 10 reaching from
  // energy 30 up to 32.
  EXPECT_EQ(s.Channel(31.8, 0), 10);
  EXPECT_EQ(s.Channel(5, 0), 0);
  EXPECT_EQ(s.Energy(10, 0), 30);
  EXPECT_EQ(s.EnergyMin(10, 0), 30);
  EXPECT_EQ(s.EnergyMax(10, 0), 32);
  EXPECT_EQ(s.EnergyMean(10, 0), 31);

  // A quadratic calibration: the root nearer to the linear estimate.
  s.Calibration.Setc(0.01);
  EXPECT_DOUBLE_EQ(s.Energy(10, 0), 31);
  EXPECT_NEAR(s.RChannel(31, 0), 10, 1e-12);  // the other root is -210
  s.Calibration.Setc(-0.01);                  // E = 10 + 2 ch - 0.01 ch^2: roots 10 and 190 at E 29
  EXPECT_NEAR(s.RChannel(29, 0), 10, 1e-12);
  // The nearer root is the one on the rising branch: 90 lies 40.5 from the estimate, 110 lies
  // 60.5. The curve peaks at channel 100 with energy 110, so 120 below is never reached.
  EXPECT_NEAR(s.RChannel(109, 0), 90, 1e-9);  // roots 90 and 110, the linear estimate 49.5
  EXPECT_EQ(s.RChannel(120, 0), 0);           // negative discriminant

  // The calibration of the detected particle's element.
  s.Calibration.UseElementCalibration[2] = true;
  // Filling the struct directly bypasses Seta, so the last value, the inverse slope 1 / 4, has to
  // be supplied to match the first.
  s.Calibration.ElementCalibration[2] = {4, 0, 0, 0.25};
  EXPECT_EQ(s.RChannel(100, 2), 25);
  EXPECT_EQ(s.Energy(25, 2), 100);
}

TEST(Setup, ASlopeThatIsNotPositiveAndFiniteGivesNoChannel) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // 1e-320 is positive and finite, but its inverse overflows to infinity, so a check of the
  // slope's sign alone would let it pass.
  for (double a : {0.0, -2.0, inf, nan, 1e-320}) {
    for (double c : {0.0, 0.001}) {
      TSetup s;
      // Leaves a usable inverse slope behind, so that a conversion looking only at the inverse
      // would wrongly yield a channel for a slope of 0.
      s.Calibration.Seta(2);  // a_1 0.5 stays when a is 0
      s.Calibration.Seta(a);
      s.Calibration.Setc(c);
      // Both signs are needed: with slope -2 an energy of -30 would otherwise give the plausible
      // channel 15.
      for (double e : {30.0, -30.0, 1e6}) {
        EXPECT_EQ(s.RChannel(e, 0), 0) << "a " << a << " c " << c << " E " << e;
        EXPECT_EQ(s.Channel(e, 0), 0) << "a " << a << " c " << c << " E " << e;
      }
    }
  }
  // Energies without a finite channel, and channels beyond the integer range.
  TSetup s;
  for (double e : {inf, -inf, nan}) {
    EXPECT_EQ(s.RChannel(e, 0), 0) << e;
    EXPECT_EQ(s.Channel(e, 0), 0) << e;
  }
  // With the default slope of 1 the real channel is 1e300. Converting that to int directly is
  // undefined behaviour in C++, so the result has to be limited first.
  EXPECT_EQ(s.Channel(1e300, 0), std::numeric_limits<int>::max());
}

TEST(Setup, FoldedAnglesAndLocalAnglesOnTiltedSurfaces) {
  // Negative angles are mirrored, angles above pi become 2 pi minus the angle (4 gives 2.283), and
  // values near 0 are raised to a small positive floor.
  const std::pair<double, double> theta[] = {
      {-0.1, 0.1}, {4, 2 * kPi - 4}, {0, 0.00017453278}, {1e-5, 0.00017453278}, {3, 3}};
  for (const auto& [x, expected] : theta) {
    double y = x;
    AdjustTheta(y);
    EXPECT_DOUBLE_EQ(y, expected) << x;
  }
  double b = -4;
  AdjustBeta(b);
  // Both folds apply in turn: -4 becomes 4, then 2 pi - 4. Unlike theta, beta has no floor and may
  // stay 0.
  EXPECT_DOUBLE_EQ(b, 2 * kPi - 4);
  b = 0;
  AdjustBeta(b);
  EXPECT_EQ(b, 0);

  // No tilt: the angles themselves.
  EXPECT_NEAR(LocalAlpha(0.5, 1.0, 0), 0.5, 1e-15);
  EXPECT_NEAR(LocalBeta(0.3, 0.4, 2.5, 1.0, 0), 0.4, 1e-15);
  // Tilt about the axis at azimuth 0 within the plane of incidence adds to alpha.
  EXPECT_NEAR(LocalAlpha(0.5, 0, 0.2), 0.3, 1e-12);
  // At azimuth 0 the tilt is taken off alpha, 0.5 - 0.2 = 0.3; turning the axis by pi reverses it,
  // 0.5 + 0.2 = 0.7.
  EXPECT_NEAR(LocalAlpha(0.5, kPi, 0.2), 0.7, 1e-12);
  // IBM1 (phi 90): the same tilt turns the exit direction by the opposite amount.
  EXPECT_NEAR(LocalBeta(30 * kDeg, 30 * kDeg, 120 * kDeg, 0, 0.1), 30 * kDeg + 0.1, 1e-7);

  EXPECT_EQ(PhiFunc(0, 0.5, 1), kPi / 2);
  // A negative angle takes the same fallback of pi / 2 as a zero one, although its sine would not
  // divide by zero.
  EXPECT_EQ(PhiFunc(0.5, -0.5, 1), kPi / 2);
  EXPECT_NEAR(PhiFunc(30 * kDeg, 20 * kDeg, 170 * kDeg), -kPi / 2, 1e-7);
}

TEST(Setup, TiltDistributionOfARoughSubstrate) {
  TSetup s;
  // The start values of 9 show that both outputs are written: a single interval means no tilt with
  // the full weight.
  double psi = 9, portion = 9;
  s.AlphaDistribution(1, 1, 0.2, psi, portion);
  EXPECT_EQ(psi, 0);
  EXPECT_EQ(portion, 1);
  s.SetAlpha(20 * kDeg);
  double sum = 0, mean = 0;
  const int num = 9;
  for (int i = 1; i <= num; ++i) {
    s.AlphaDistribution(i, num, 0.2, psi, portion);
    // The intervals run from -90 degrees to 90 - alpha, the tilt at which the surface is seen edge
    // on. For alpha = 20 degrees and 9 intervals each is 17.8 degrees wide and the last one ends
    // at 70.
    const double w = (kPi - s.Alpha()) / num;
    const double lo = (i - 1) * w - kPi / 2;
    EXPECT_GE(psi, lo) << i;
    EXPECT_LE(psi, lo + w) << i;
    sum += portion;
    mean += portion * psi;
  }
  // The portions are only approximately normalized, hence the wide tolerance.
  EXPECT_NEAR(sum, 1, 1e-4);
  // The cosine weight favours tilts towards the beam: the mean tilt is negative.
  EXPECT_LT(mean, 0);
  EXPECT_GT(mean, -0.2);
}

TEST(Setup, ThickAndThinDetectors) {
  TSetup s;
  EXPECT_TRUE(std::isinf(s.DetectorLayer.D));
  EXPECT_TRUE(s.IsThickDetector());
  s.DetectorLayer.D = 1.5e6;  // about 300 um of silicon
  EXPECT_FALSE(s.IsThickDetector());
  s.DetectorLayer.D = 1e10;
  EXPECT_TRUE(s.IsThickDetector());
  // Back to a layer that counts as thin, so that the thick result in the loop can only come from
  // the detector type.
  s.DetectorLayer.D = 1.5e6;
  for (int type : {Detector_TOF, Detector_ESD}) {
    s.DetectorType = type;
    EXPECT_TRUE(s.IsThickDetector()) << type;
  }
}

TEST(Setup, DefaultDetectorLayerIsNaturalSilicon) {
  TListOfElements table;
  ASSERT_TRUE(table.ReadData(std::string(ZORVIK_FIXTURES_DIR) + "/layer/ATOMDATA.DAT"));
  // The default layer takes its element data from the global table while the setup is constructed,
  // so the pointer must be set before and can be cleared right after.
  ListOfElements = &table;
  TSetup s;
  ListOfElements = nullptr;
  const TLayer& layer = s.DetectorLayer;
  ASSERT_EQ(layer.NumElements, 1);
  EXPECT_EQ(layer.Element[1]->Z, 14);
  EXPECT_EQ(layer.Element[1]->Name, "Si");
  EXPECT_EQ(layer.Element[1]->c, 1);
  EXPECT_EQ(layer.Element[1]->NumIsotopes, 3);
  EXPECT_EQ(layer.x0, 0);
  EXPECT_TRUE(std::isinf(layer.x1) && layer.x1 > 0);

  // A copy carries its own layer; a reset brings the default back.
  s.DetectorLayer.D = 2e6;
  // Differs from the default of 1, so the copy below cannot pass by building a fresh default
  // layer.
  s.DetectorLayer.Element[1]->c = 0.5;
  TSetup copy(&s);
  EXPECT_EQ(copy.DetectorLayer.D, 2e6);
  ASSERT_EQ(copy.DetectorLayer.NumElements, 1);
  EXPECT_EQ(copy.DetectorLayer.Element[1]->c, 0.5);
  // The element objects must be distinct, otherwise editing one setup's detector would change the
  // other's.
  EXPECT_NE(copy.DetectorLayer.Element[1].get(), s.DetectorLayer.Element[1].get());
  // Reset rebuilds the default layer from the table, so it needs the pointer just as construction
  // does.
  ListOfElements = &table;
  copy.Reset();
  ListOfElements = nullptr;
  EXPECT_TRUE(std::isinf(copy.DetectorLayer.D));
  ASSERT_EQ(copy.DetectorLayer.NumElements, 1);
  EXPECT_EQ(copy.DetectorLayer.Element[1]->c, 1);
}

TEST(Setup, CopiesAreIndependentAndComplete) {
  // The fields get values that differ from their defaults, so one forgotten in the copy would show
  // its default. New members of the setup need a line here and a check below.
  TSetup s;
  SetAngles(s, 10, 20, 150);
  s.E0 = 1500;
  s.NdO = 2e10;
  s.ESDRatio = 0.01;
  s.DetectorType = Detector_ESD;
  s.TOFTimeResolution.SetFWHM(5e-10);
  s.BeamSpread.SetEqual(100, 2, 3);
  s.Calibration.Seta(3);
  s.SSDEnergyResolution.SetFWHM(11);
  s.DetectorGeometry.Distance = 80;
  s.ForcedGeometry = 4;
  s.DetectorSensitivity.AddPoint(100, 0.9);
  s.PUROn = true;
  s.DS_PhiIntervals = 24;

  TSetup copy(&s);
  EXPECT_EQ(copy.Alpha(), s.Alpha());
  EXPECT_EQ(copy.Phi(), s.Phi());
  EXPECT_EQ(copy.sinPhi, s.sinPhi);
  EXPECT_EQ(copy.tanAlpha, s.tanAlpha);
  EXPECT_EQ(copy.ESDRatio, 0.01);
  EXPECT_EQ(copy.DetectorType, Detector_ESD);
  EXPECT_EQ(copy.TOFTimeResolution.FWHM(), 5e-10);
  EXPECT_EQ(copy.TOFTimeResolution.Sigma2(), s.TOFTimeResolution.Sigma2());
  EXPECT_EQ(copy.BeamSpread.E0, 100);
  EXPECT_EQ(copy.BeamSpread.sup, 3);
  // Nothing was set for element 7 itself: Seta also hands the slope to the entries of the single
  // elements.
  EXPECT_EQ(copy.Calibration.ElementCalibration[7].a, 3);
  EXPECT_EQ(copy.SSDEnergyResolution.GetFWHM(), 11);
  EXPECT_EQ(copy.DetectorGeometry.Distance, 80);
  EXPECT_EQ(copy.ForcedGeometry, 4);
  EXPECT_EQ(copy.DetectorSensitivity.NumPoints(), 1);
  EXPECT_TRUE(copy.PUROn);
  EXPECT_EQ(copy.DS_PhiIntervals, 24);

  // A null source leaves the setup as it is.
  copy.SetEqual(nullptr);
  EXPECT_EQ(copy.E0, 1500);
  copy.Calibration.Seta(9);
  EXPECT_EQ(s.Calibration.Geta(), 3);
  copy.Reset();
  EXPECT_EQ(copy.E0, 0);
  EXPECT_EQ(copy.Theta(), kPi);
  EXPECT_EQ(copy.Calibration.Geta(), 1);
  EXPECT_EQ(copy.DetectorSensitivity.NumPoints(), 0);
  EXPECT_EQ(copy.ForcedGeometry, 0);
}

// --- Report section ---------------------------------------------------------

std::string Fixture(const std::string& name) {
  // Binary mode keeps line endings untranslated, so the comparison covers them too. A file that
  // cannot be opened yields an empty string, and the comparison with a non-empty report then
  // fails.
  std::ifstream f(std::string(ZORVIK_FIXTURES_DIR) + "/setup/" + name, std::ios::binary);
  std::ostringstream text;
  text << f.rdbuf();
  return text.str();
}

std::string Report(const TSetup& s, bool geometry) {
  std::ostringstream out;
  s.WriteFile(out, geometry);
  return out.str();
}

// Keeps the element table alive for the whole test and publishes it through the global pointer.
// Setups have to be created in the test body, after SetUp, to find it; TearDown clears the pointer
// before the table is destroyed.
class SetupReport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Table.ReadData(std::string(ZORVIK_FIXTURES_DIR) + "/atomdata/ATOMDATA.DAT"));
    ListOfElements = &Table;
  }
  void TearDown() override { ListOfElements = nullptr; }
  TListOfElements Table;
};

TEST_F(SetupReport, DefaultSetupWithGeometry) {
  TSetup s;
  EXPECT_EQ(Report(s, true), Fixture("report-defaults.txt"));
}

TEST_F(SetupReport, EveryOptionalLineOfASolidStateDetector) {
  TSetup s;
  SetAngles(s, 10, 15, 165);
  s.E0 = 2000;
  s.Calibration.Seta(2.5);
  s.Calibration.Setb(10);
  s.Calibration.Setc(0.001);
  s.Calibration.UseElementCalibration[2] = true;
  // The fourth value must be the inverse of the first, 1 / 3 here and 1 / 2.75 for element 1,
  // since no setter computes it.
  s.Calibration.ElementCalibration[2] = {3, -5, 0, 1.0 / 3};
  s.Calibration.UseElementCalibration[1] = true;
  s.Calibration.ElementCalibration[1] = {2.75, 1.5, 1e-4, 1 / 2.75};
  s.DetectorSensitivity.AddPoint(1000, 0.9);
  s.DetectorSensitivity.FileName = "/data/sens.dat";
  s.BeamSpread.SetEqual(2, 3);
  s.NdO = 1e12;
  s.SSDEnergyResolution.UseElementResolution[2] = true;
  s.SSDEnergyResolution.ElementResolution[2].SetFWHM(20);
  s.SSDEnergyResolution.UseElementResolution[1] = true;
  s.SSDEnergyResolution.ElementResolution[1].SetFWHM(9.5);
  s.SSDEnergyResolution.SetFWHM(12);
  s.DetectorGeometry.BeamWidth = 1;
  s.DetectorGeometry.BeamHeight = 2;
  s.DetectorGeometry.BeamShape = 0;
  s.DetectorGeometry.ApertureWidth = 3.5;
  s.DetectorGeometry.ApertureHeight = 10;
  s.DetectorGeometry.ApertureShape = 2;
  s.DetectorGeometry.Distance = 100;
  s.CalculateLiveTimeCorrection = true;
  s.TReal = 100;
  s.TLive = 95.5;
  s.CalculatePileup = true;
  s.PulseRiseTime = 1.25e-6;
  s.PUROn = true;
  s.PURTime = 5e-7;
  EXPECT_EQ(Report(s, true), Fixture("report-full.txt"));
}

TEST_F(SetupReport, TimeOfFlightAndElectrostaticDetectors) {
  TSetup tof;
  tof.DetectorType = Detector_TOF;
  tof.DetectorGeometry.Distance = 100;  // not written without the geometry flag
  EXPECT_EQ(Report(tof, false), Fixture("report-tof.txt"));

  TSetup esd;
  esd.DetectorType = Detector_ESD;
  esd.E0 = 12345.678;
  SetAngles(esd, 60, 100, 30);
  esd.NdO = -0.0025;
  esd.CalculatePileup = true;
  EXPECT_EQ(Report(esd, false), Fixture("report-esd.txt"));
}

TEST_F(SetupReport, AFailedWriteThrows) {
  TSetup s;
  std::ostringstream out;
  // The stream's own exceptions are off by default, so a bad stream swallows output silently; the
  // exception has to come from WriteFile checking the state.
  out.setstate(std::ios::badbit);
  EXPECT_THROW(s.WriteFile(out, true), std::ios_base::failure);
}

}  // namespace
