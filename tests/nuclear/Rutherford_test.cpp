// Rutherford cross-sections of an isotope: the unscreened forms against the
// textbook laboratory formulas, the screening corrections, the limits where
// a solution does not exist, the cache slots, the universal correction with
// the installed table, and the energy integral.

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "physics/nuclear/Isotope.h"
#include "physics/nuclear/Universal.h"
#include "tests/common/TestEnvironment.h"

namespace {

constexpr double Pi = 3.141592653589793;
constexpr double Deg = Pi / 180.0;
constexpr double e2 = 1.4399645470586227e-10;  // keV cm

constexpr double M1H = 1.00783, M4He = 4.0026, M7Li = 7.016, M12C = 12.0;
constexpr double M16O = 15.9949, M28Si = 27.9769, M197Au = 196.9666;

// Textbook Rutherford backscattering in the laboratory frame, mb/sr; Sign +1
// for the first, -1 for the second kinematic solution.
double LabRutherford(int Z1, double M1, int Z2, double M2, double E, double Theta, int Sign = 1) {
  const double x = M1 / M2 * std::sin(Theta);
  const double w = std::sqrt(1.0 - x * x);
  return std::pow(Z1 * Z2 * e2 / (4.0 * E), 2) * 4.0 / std::pow(std::sin(Theta), 4) *
         std::pow(std::cos(Theta) + Sign * w, 2) / w * 1e27;
}

// Textbook recoil cross-section of the struck nucleus at Phi, mb/sr.
double LabRecoil(int Z1, double M1, int Z2, double M2, double E, double Phi) {
  return std::pow(Z1 * Z2 * e2 * (M1 + M2) / (2.0 * M2 * E), 2) / std::pow(std::cos(Phi), 3) * 1e27;
}

struct TPair {
  const char* name;
  int Z1;
  double M1;
  int Z2;
  double M2, E, Theta;
};

const TPair Pairs[] = {
    {"4He on 28Si", 2, M4He, 14, M28Si, 2000.0, 165 * Deg},
    {"1H on 197Au", 1, M1H, 79, M197Au, 1500.0, 150 * Deg},
    {"7Li on 16O", 3, M7Li, 8, M16O, 5000.0, 120 * Deg},
    {"12C on 1H", 6, M12C, 1, M1H, 8000.0, 0.07},
};

TEST(Rutherford, UnscreenedAgreesWithTheLaboratoryFormula) {
  for (const TPair& p : Pairs) {
    const TIsotope target(p.Z2, p.M2);
    const double lab = LabRutherford(p.Z1, p.M1, p.Z2, p.M2, p.E, p.Theta);
    EXPECT_NEAR(target.RBSRutherford0(p.Z1, p.M1, p.E, p.Theta), lab, 1e-12 * lab) << p.name;
    // The closed lab-frame form carries the program's constant 5183743.6297
    // in place of 4 (e^2/4)^2 = 5183744.742 mb keV^2.
    EXPECT_NEAR(target.RBSRutherfordTesmer(p.Z1, p.M1, p.E, p.Theta) / lab,
                5183743.6297 / 5183744.741964362, 1e-12)
        << p.name;
    if (p.M1 > p.M2) {
      const double lab2 = LabRutherford(p.Z1, p.M1, p.Z2, p.M2, p.E, p.Theta, -1);
      EXPECT_NEAR(target.RBSRutherford3(p.Z1, p.M1, p.E, p.Theta), lab2, 1e-11 * lab2) << p.name;
    }
  }
  // Recoils: the program's constant 2.0731e7 in place of e^4 = 2.0734979e7 mb keV^2.
  const struct {
    int Z1;
    double M1;
    int Z2;
    double M2, E, Phi;
  } recoils[] = {{2, M4He, 1, M1H, 2000, 30 * Deg},
                 {17, 34.97, 8, M16O, 30000, 45 * Deg},
                 {1, M1H, 1, M1H, 1000, 10 * Deg}};
  for (const auto& r : recoils) {
    const TIsotope target(r.Z2, r.M2);
    EXPECT_NEAR(target.ERDRutherford0(r.Z1, r.M1, r.E, r.Phi) /
                    LabRecoil(r.Z1, r.M1, r.Z2, r.M2, r.E, r.Phi),
                2.0731e7 / 20734978.967857447, 1e-12);
    // The Andersen form goes over into the exact formula at high energy.
    const double high = 1e3 * r.E;
    EXPECT_NEAR(target.ERDRutherford1(r.Z1, r.M1, high, r.Phi) /
                    LabRecoil(r.Z1, r.M1, r.Z2, r.M2, high, r.Phi),
                1.0, 1e-4);
    EXPECT_LT(target.ERDRutherford1(r.Z1, r.M1, r.E, r.Phi),
              LabRecoil(r.Z1, r.M1, r.Z2, r.M2, r.E, r.Phi));
  }
}

TEST(Rutherford, HeliumOnSiliconAt165Degrees) {
  const TIsotope si(14, M28Si);
  const double theta = 2.8797933;
  const double r0 = si.RBSRutherford0(2, M4He, 2000.0, theta);
  const double r1 = si.RBSRutherford1(2, M4He, 2000.0, theta);
  EXPECT_NEAR(r0, 252.58, 0.005);
  EXPECT_NEAR(r1, 252.05, 0.005);
  EXPECT_NEAR(r1 / r0, 0.99788, 0.000005);
  // The angle terms of the two slots.
  const TRBSCache* kept0 = si.KeptAngleTerms(TIsotope::RBSSlot1, 2, M4He, theta);
  const TRBSCache* kept1 = si.KeptAngleTerms(TIsotope::RBSSlot1Andersen, 2, M4He, theta);
  ASSERT_TRUE(kept0 && kept1);
  const TRBSCache &s0 = *kept0, &s1 = *kept1;
  EXPECT_NEAR(s0.G, 0.74204, 0.000005);
  EXPECT_NEAR(1.0 / s0.sinTheta_CM2, std::sin(2.91683 / 2.0), 0.000005);
  EXPECT_NEAR(s1.V1LJ, 3.7107, 0.00005);
  EXPECT_EQ(s1.G, s0.G);
  // L'Ecuyer shares slot 0 with the unscreened form.
  const double fl =
      1.0 - 0.04873 * 2 * std::pow(14, 1.3333333333333) * (M4He + M28Si) / (M28Si * 2000.0);
  EXPECT_NEAR(si.RBSRutherford4(2, M4He, 2000.0, theta), fl * r0, 1e-12 * r0);
  for (double tiny : {0.0001, 0.00017453}) {
    EXPECT_EQ(si.RBSRutherford0(2, M4He, 2000.0, tiny), 0.0);
    EXPECT_EQ(si.RBSRutherford1(2, M4He, 2000.0, tiny), 0.0);
    EXPECT_EQ(si.RBSRutherford4(2, M4He, 2000.0, tiny), 0.0);
  }
}

TEST(Rutherford, ZeroWhereNoSolutionExists) {
  std::feclearexcept(FE_ALL_EXCEPT);
  const TIsotope he(2, M4He), h(1, M1H), au(79, M197Au);
  const double limitCH = 0.999999 * std::asin(M1H / M12C);
  EXPECT_NEAR(limitCH, 0.0840848, 1e-7);
  struct Case {
    const char* what;
    const TIsotope& target;
    TFunc4 f;
    int Z1;
    double M1, E, Theta;
  } zeros[] = {
      {"equal masses at pi/2, none", he, &TIsotope::RBSRutherford0, 2, M4He, 1000, 1.5707963},
      {"equal masses at pi/2, Andersen", he, &TIsotope::RBSRutherford1, 2, M4He, 1000, 1.5707963},
      {"equal masses at pi/2, L'Ecuyer", he, &TIsotope::RBSRutherford4, 2, M4He, 1000, 1.5707963},
      {"equal masses at pi/2, universal", he, &TIsotope::RBSRutherfordUniversal, 2, M4He, 1000,
       1.5707963},
      {"equal masses at pi/2, closed form", he, &TIsotope::RBSRutherfordTesmer, 2, M4He, 1000,
       1.5707963},
      {"second solution, equal masses", he, &TIsotope::RBSRutherford3, 2, M4He, 1000, 0.05},
      {"second solution, equal masses, Andersen", he, &TIsotope::RBSRutherford2, 2, M4He, 1000,
       0.05},
      {"second solution, lighter projectile", au, &TIsotope::RBSRutherford3, 2, M4He, 1000, 0.05},
      {"second solution beyond the largest angle", h, &TIsotope::RBSRutherford3, 6, M12C, 1000,
       limitCH * 1.00001},
      {"second solution beyond the largest angle, Andersen", h, &TIsotope::RBSRutherford2, 6, M12C,
       1000, limitCH * 1.00001},
      {"first solution beyond the largest angle", h, &TIsotope::RBSRutherford0, 6, M12C, 1000,
       limitCH * 1.00001},
      {"closed form beyond the largest angle", h, &TIsotope::RBSRutherfordTesmer, 6, M12C, 1000,
       0.5},
      {"second solution at E = 0", h, &TIsotope::RBSRutherford3, 6, M12C, 0.0, 0.05},
      {"second solution at E = 0, Andersen", h, &TIsotope::RBSRutherford2, 6, M12C, 0.0, 0.05},
      {"first solution below 1e-6 keV", au, &TIsotope::RBSRutherford0, 2, M4He, 9e-7, 2.0},
      {"L'Ecuyer at E = 0", au, &TIsotope::RBSRutherford4, 2, M4He, 0.0, 2.0},
      {"L'Ecuyer correction below zero", au, &TIsotope::RBSRutherford4, 2, M4He, 30.0, 2.0},
      {"recoil beyond 1.570794756", h, &TIsotope::ERDRutherford0, 2, M4He, 1000, 1.5707948},
      {"recoil below 1e-6 keV", h, &TIsotope::ERDRutherford0, 2, M4He, 0.0, 0.5},
      {"universal recoil beyond 1.570794756", h, &TIsotope::ERDRutherfordUniversal, 2, M4He, 1000,
       1.5707948},
  };
  for (const Case& c : zeros) EXPECT_EQ((c.target.*c.f)(c.Z1, c.M1, c.E, c.Theta), 0.0) << c.what;
  EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID));

  // Just inside the limits the same functions have a value.
  EXPECT_GT(h.RBSRutherford3(6, M12C, 1000, limitCH * 0.99999), 0.0);
  EXPECT_GT(h.RBSRutherford2(6, M12C, 1000, limitCH * 0.99999), 0.0);
  EXPECT_GT(h.RBSRutherford0(6, M12C, 1000, limitCH * 0.99999), 0.0);
  EXPECT_GT(he.RBSRutherford0(2, M4He, 1000, 1.5707), 0.0);
  EXPECT_GT(h.ERDRutherford0(2, M4He, 1000, 1.5707947), 0.0);
  // L'Ecuyer vanishes where 0.04873 Z1 Z2^(4/3) reaches Ecm (33.0 keV for He on Au).
  const double ecmLimit = 0.04873 * 2 * std::pow(79, 1.3333333333333);
  const double eLimit = ecmLimit * (M4He + M197Au) / M197Au;
  EXPECT_EQ(au.RBSRutherford4(2, M4He, eLimit * 0.9999, 2.0), 0.0);
  EXPECT_GT(au.RBSRutherford4(2, M4He, eLimit * 1.0001, 2.0), 0.0);
}

TEST(Rutherford, AndersenCorrectionOfTheSecondSolution) {
  // 12C on 1H: the second solution comes from closer collisions (larger
  // centre-of-mass angle) and is screened less; both corrections vanish at
  // high energy.
  const TIsotope h(1, M1H);
  const double theta = 0.05;
  const double f1 = h.RBSRutherford1(6, M12C, 500, theta) / h.RBSRutherford0(6, M12C, 500, theta);
  const double f2 = h.RBSRutherford2(6, M12C, 500, theta) / h.RBSRutherford3(6, M12C, 500, theta);
  EXPECT_LT(f1, 1.0);
  EXPECT_GT(f2, f1);
  EXPECT_LT(f2, 1.0);
  EXPECT_NEAR(h.RBSRutherford2(6, M12C, 1e8, theta) / h.RBSRutherford3(6, M12C, 1e8, theta), 1.0,
              1e-6);
  const TRBSCache* andersen = h.KeptAngleTerms(TIsotope::RBSSlot2Andersen, 6, M12C, theta);
  const TRBSCache* none = h.KeptAngleTerms(TIsotope::RBSSlot2, 6, M12C, theta);
  ASSERT_TRUE(andersen && none);
  EXPECT_EQ(andersen->V1LJ, 0.04873 * 6 * 1 * std::sqrt(std::pow(6, 0.6666666666666666) + 1.0));
  EXPECT_EQ(none->G, andersen->G);
}

// Each cached form recomputes its angle terms after the isotope's mass or
// charge changed, and then agrees with a fresh isotope.
TEST(Rutherford, CachesFollowChangesOfTheIsotope) {
  const struct {
    const char* name;
    TFunc4 f;
    double Theta;
  } forms[] = {
      {"RBSRutherford0", &TIsotope::RBSRutherford0, 2.0},
      {"RBSRutherford1", &TIsotope::RBSRutherford1, 2.0},
      {"RBSRutherford4", &TIsotope::RBSRutherford4, 2.0},
      {"RBSRutherford2", &TIsotope::RBSRutherford2, 0.05},
      {"RBSRutherford3", &TIsotope::RBSRutherford3, 0.05},
      {"ERDRutherford0", &TIsotope::ERDRutherford0, 0.5},
      {"ERDRutherford1", &TIsotope::ERDRutherford1, 0.5},
  };
  for (const auto& form : forms) {
    TIsotope iso(6, 10.0129);  // 10B: lighter than 12C, heavier than 4He
    const double Z1 = form.Theta < 0.1 ? 6 : 2, M1 = form.Theta < 0.1 ? M12C : M4He;
    (iso.*form.f)(Z1, M1, 3000, form.Theta);
    iso.Set_M(form.Theta < 0.1 ? 11.0093 : M28Si);
    const TIsotope freshM(6, iso.M());
    EXPECT_DOUBLE_EQ((iso.*form.f)(Z1, M1, 2000, form.Theta),
                     (freshM.*form.f)(Z1, M1, 2000, form.Theta))
        << form.name << " after Set_M";
    iso.Set_Z(5);
    const TIsotope freshZ(5, iso.M());
    EXPECT_DOUBLE_EQ((iso.*form.f)(Z1, M1, 2000, form.Theta),
                     (freshZ.*form.f)(Z1, M1, 2000, form.Theta))
        << form.name << " after Set_Z";
  }
  // Recoil slots: 4 keeps only cos Theta; 5 the recoil terms.
  const TIsotope h(1, M1H);
  h.ERDRutherford0(2, M4He, 2000, 0.5);
  h.ERDRutherford1(2, M4He, 2000, 0.5);
  const TRBSCache* kept4 = h.KeptAngleTerms(TIsotope::ERDSlot, 2, M4He, 0.5);
  const TRBSCache* kept5 = h.KeptAngleTerms(TIsotope::ERDSlotAndersen, 2, M4He, 0.5);
  ASSERT_TRUE(kept4 && kept5);
  const TRBSCache &s4 = *kept4, &s5 = *kept5;
  EXPECT_EQ(s4.cosTheta, std::cos(0.5));
  EXPECT_EQ(s4.G + s4.sinTheta + s4.sinTheta_CM2, 0.0);
  EXPECT_EQ(s5.G, 4 * std::cos(0.5));
  EXPECT_NEAR(s5.sinTheta_CM2, 1 / std::cos(0.5), 1e-15);
}

TEST(Rutherford, TestCrossSectionAndEnergyIntegral) {
  const TIsotope si(14, M28Si);
  EXPECT_EQ(si.TestRutherford(2, M4He, 1e-9, 0.0), 1.0);
  EXPECT_EQ(si.TestRutherford(0, 0.0, 5e4, 3.0), 1.0);
  struct Range {
    double Elow, Eup;
  } ranges[] = {{1000, 2000}, {0, 1}, {1999.5, 2000.5}, {3, 3}};
  for (const Range& r : ranges)
    EXPECT_NEAR(si.Rutherford_Integral(r.Elow, r.Eup, 2, M4He, 2.8, &TIsotope::TestRutherford),
                1.00000000445 * (r.Eup - r.Elow), 1e-13 * (1 + r.Eup));
  // The unscreened form falls as 1/E^2: its integral is A (1/Elow - 1/Eup).
  const double A = si.RBSRutherford0(2, M4He, 1.0, 2.8);
  for (const Range& r : {Range{1000, 1200}, Range{1500, 2500}}) {
    const double exact = A * (1.0 / r.Elow - 1.0 / r.Eup);
    EXPECT_NEAR(si.Rutherford_Integral(r.Elow, r.Eup, 2, M4He, 2.8, &TIsotope::RBSRutherford0),
                exact, 1e-6 * exact);
  }
}

// The universal correction with the installed table.
class UniversalRutherford : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    PathInitialization();
    Path->CrSecDataPath = std::string(ZORVIK_PROGRAM_DIR) + "/Crsec/";
    UniversalInitialization();
    ASSERT_GT(UniversalEMax(2, M4He, 14, M28Si), 0.0) << "installed universal table missing";
  }
  void TearDown() override {
    UniversalFinalization();
    PathFinalization();
    MessageDlgXFinalization();
  }
  zorvik::test::TIsolatedSettings settings;
};

TEST_F(UniversalRutherford, TableBelowEMaxBridgeToAndersenAbove) {
  const struct {
    const char* name;
    int Z1;
    double M1;
    int Z2;
    double M2, Theta;
    bool second;
  } cases[] = {{"4He on 28Si", 2, M4He, 14, M28Si, 165 * Deg, false},
               {"4He on 197Au", 2, M4He, 79, M197Au, 120 * Deg, false},
               {"12C on 1H, second solution", 6, M12C, 1, M1H, 0.05, true},
               {"28Si on 4He, second solution", 14, M28Si, 2, M4He, 0.1, true}};
  for (const auto& c : cases) {
    const TIsotope target(c.Z2, c.M2);
    const TFunc4 universal =
        c.second ? &TIsotope::RBSRutherford2Universal : &TIsotope::RBSRutherfordUniversal;
    const TFunc4 none = c.second ? &TIsotope::RBSRutherford3 : &TIsotope::RBSRutherford0;
    const TFunc4 andersen = c.second ? &TIsotope::RBSRutherford2 : &TIsotope::RBSRutherford1;
    const auto factor = c.second ? UniversalScreeningFactor2 : UniversalScreeningFactor;
    const auto sigma = [&](TFunc4 f, double E) { return (target.*f)(c.Z1, c.M1, E, c.Theta); };
    const double EU = UniversalEMax(c.Z1, c.M1, c.Z2, c.M2);
    // (At E = EU itself rounding may carry the reduced energy just out of the table.)
    const double top = 0.9999999 * EU;
    for (double E : {0.01 * EU, 0.2 * EU, top}) {
      const double expected = factor(c.Z1, c.M1, c.Z2, c.M2, E, c.Theta) * sigma(none, E);
      EXPECT_GT(expected, 0.0) << c.name << " " << E;
      EXPECT_DOUBLE_EQ(sigma(universal, E), expected) << c.name << " " << E;
    }
    // The bridge starts where the table ends, reaches Andersen at 3 EU, and stays there.
    EXPECT_NEAR(sigma(universal, EU * (1 + 1e-9)) / sigma(universal, top), 1.0, 1e-5) << c.name;
    EXPECT_NEAR(sigma(universal, 3 * EU) / sigma(andersen, 3 * EU), 1.0, 1e-12) << c.name;
    for (double E : {3.5 * EU, 10 * EU})
      EXPECT_EQ(sigma(universal, E), sigma(andersen, E)) << c.name;
    // In between: the screening factor lies between its values at the ends.
    const double f1 = sigma(universal, top) / sigma(none, top);
    const double f3 = sigma(andersen, 3 * EU) / sigma(none, 3 * EU);
    const double fm = sigma(universal, 2 * EU) / sigma(none, 2 * EU);
    EXPECT_GE(fm, std::min(f1, f3) - 1e-12) << c.name;
    EXPECT_LE(fm, std::max(f1, f3) + 1e-12) << c.name;
  }
  // Physics: at 2 MeV on silicon the universal and Andersen corrections agree closely.
  const TIsotope si(14, M28Si);
  EXPECT_NEAR(si.RBSRutherfordUniversal(2, M4He, 2000, 165 * Deg) /
                  si.RBSRutherford1(2, M4He, 2000, 165 * Deg),
              1.0, 0.002);
}

TEST_F(UniversalRutherford, RecoilsThroughTheInverseFrame) {
  const TIsotope h(1, M1H);
  // Theta is clamped to 0.01 degree.
  EXPECT_EQ(h.ERDRutherfordUniversal(2, M4He, 2000, 0.0),
            h.ERDRutherfordUniversal(2, M4He, 2000, 0.0001745329251994));
  EXPECT_EQ(h.ERDRutherfordUniversal(2, M4He, 2000, 1e-6),
            h.ERDRutherfordUniversal(2, M4He, 2000, 0.0001745329251994));
  EXPECT_GT(h.ERDRutherfordUniversal(2, M4He, 2000, 0.0), 0.0);
  // Above 3 EU of the inverse pair the Andersen correction holds in both
  // frames: the inverse-frame result equals the direct recoil formula.
  const struct {
    int Z1;
    double M1;
    int Z2;
    double M2, Phi;
  } pairs[] = {{2, M4He, 1, M1H, 30 * Deg},
               {17, 34.97, 6, M12C, 20 * Deg},
               {8, M16O, 8, M16O, 40 * Deg},
               // Recoils heavier than the projectile: forward recoils belong to
               // the second solution of the inverse frame, wider ones to the first.
               {1, M1H, 2, M4He, 15 * Deg},
               {2, M4He, 14, M28Si, 10 * Deg},
               {2, M4He, 6, M12C, 50 * Deg},
               {17, 34.97, 47, 106.905, 30 * Deg}};
  for (const auto& p : pairs) {
    const TIsotope target(p.Z2, p.M2);
    const double E = 3.5 * UniversalEMax(p.Z2, p.M2, p.Z1, p.M1) * p.M1 / p.M2;
    const double direct = target.ERDRutherford1(p.Z1, p.M1, E, p.Phi);
    EXPECT_NEAR(target.ERDRutherfordUniversal(p.Z1, p.M1, E, p.Phi) / direct, 1.0, 1e-9)
        << p.Z1 << " on " << p.Z2;
    // At low energy the screening is stronger than at high energy.
    const double low = 0.01 * E;
    EXPECT_LT(target.ERDRutherfordUniversal(p.Z1, p.M1, low, p.Phi) /
                  target.ERDRutherford0(p.Z1, p.M1, low, p.Phi),
              target.ERDRutherfordUniversal(p.Z1, p.M1, E, p.Phi) /
                  target.ERDRutherford0(p.Z1, p.M1, E, p.Phi));
  }
}

TEST_F(UniversalRutherford, WithoutTheTableAndersenServesEverywhere) {
  UniversalFinalization();
  const TIsotope si(14, M28Si), h(1, M1H);
  for (double E : {10.0, 2000.0}) {
    EXPECT_EQ(si.RBSRutherfordUniversal(2, M4He, E, 2.8), si.RBSRutherford1(2, M4He, E, 2.8));
    EXPECT_EQ(h.RBSRutherford2Universal(6, M12C, E, 0.05), h.RBSRutherford2(6, M12C, E, 0.05));
  }
}

}  // namespace
