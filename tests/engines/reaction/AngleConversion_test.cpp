#include "engines/reaction/core/AngleConversion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engines/reaction/core/NumericUtils.h"

namespace {

using reaction::ANGCM;

struct Result {
  double cm, lab, fac;
};
Result Convert(int itype, int iunit, double gamma, double x) {
  Result r{};
  ANGCM(itype, iunit, 1, gamma, &x, &r.cm, &r.lab, &r.fac);
  return r;
}

TEST(Angcm, TableOfCases) {
  struct Case {
    int itype, iunit;
    double gamma, x, cm, lab, fac;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {3, 2, 0.0, 37.0, 37.0, 37.0, 1.0},  // no recoil: frames agree
      {2, 2, 0.0, 37.0, 37.0, 37.0, 1.0},
      {3, 2, 1.0, 90.0, 90.0, 45.0, 2.828427},  // equal masses
      {3, 1, 0.5, 0.0, 90.0, nan, nan},         // a cosine of exactly 0
      {3, 2, 0.25, 180.0, 180.0, 180.0, nan},   // backward stays backward
      {2, 1, 0.25, 1.0, 0.0, 0.0, nan},         // forward laboratory cosine
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.itype << " " << c.iunit << " " << c.gamma << " " << c.x);
    Result r = Convert(c.itype, c.iunit, c.gamma, c.x);
    EXPECT_NEAR(r.cm, c.cm, 1e-9);
    if (!std::isnan(c.lab)) {
      EXPECT_NEAR(r.lab, c.lab, 1e-9);
    }
    if (!std::isnan(c.fac)) {
      EXPECT_NEAR(r.fac, c.fac, 1e-6);
    }
  }
}

TEST(Angcm, RoundTripAndCosines) {
  for (double gamma : {0.0, 0.08, 0.5, 0.9}) {
    for (double lab = 1; lab < 180; lab += 7.5) {
      Result toCm = Convert(2, 2, gamma, lab);
      Result back = Convert(3, 2, gamma, toCm.cm);
      EXPECT_NEAR(back.lab, lab, 1e-10) << gamma << " " << lab;
      // The same conversion from the cosine.
      Result fromCos = Convert(2, 1, gamma, std::cos(lab / reaction::RADDEG()));
      EXPECT_NEAR(fromCos.cm, toCm.cm, 1e-9);
      EXPECT_NEAR(fromCos.lab, lab, 1e-9);
    }
  }
}

TEST(Angcm, FactorConservesTheIntegratedCrossSection) {
  // sigma_cm(theta) anisotropic; sum over the laboratory solid angle of
  // sigma_cm x factor equals the sum over the c.m. solid angle.
  const double gamma = 0.3;
  auto sigma = [](double cm) {
    return 1.0 + 0.8 * std::cos(cm) + 0.5 * std::cos(cm) * std::cos(cm);
  };
  const int n = 20000;
  double cmIntegral = 0, labIntegral = 0;
  for (int i = 0; i < n; ++i) {
    double t = (i + 0.5) * reaction::DPI() / n;  // midpoint rule
    cmIntegral += sigma(t) * std::sin(t);
    Result r = Convert(2, 1, gamma, std::cos(t));  // t as laboratory angle
    labIntegral += sigma(r.cm / reaction::RADDEG()) * r.fac * std::sin(t);
  }
  EXPECT_NEAR(labIntegral / cmIntegral, 1.0, 1e-6);
}

TEST(Angcm, SeveralValuesInOneCall) {
  const double x[3] = {10, 90, 170};
  double cm[3], lab[3], fac[3];
  ANGCM(3, 2, 3, 0.5, x, cm, lab, fac);
  for (int i = 0; i < 3; ++i) {
    Result one = Convert(3, 2, 0.5, x[i]);
    EXPECT_EQ(lab[i], one.lab);
    EXPECT_EQ(fac[i], one.fac);
  }
}

}  // namespace

namespace {

TEST(Angcm, HeavyProjectileBeyondItsLargestLaboratoryAngle) {
  // gamma 2: laboratory angles above 30 degrees have no c.m. angle; the conversion
  // gives the limiting one instead of an undefined value.
  const double limit = 30.0;
  Result atLimit = Convert(2, 2, 2.0, limit);
  Result beyond = Convert(2, 2, 2.0, 60.0);
  EXPECT_TRUE(std::isfinite(beyond.cm));
  EXPECT_NEAR(atLimit.cm, 120.0, 1e-5);  // cos theta_cm = -1/gamma at the limit
  EXPECT_NEAR(beyond.cm, 120.0, 1e-9);
}

}  // namespace
