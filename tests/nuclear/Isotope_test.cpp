// Isotopes as scattering centres: choosing data sets, copying, the caches'
// life cycle, and the kinematics of elastic scattering, recoils and reactions
// checked against energy and momentum conservation.

#include "physics/nuclear/Isotope.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "physics/nuclear/CrossSec.h"

namespace {

constexpr double M4He = 4.0026;
constexpr double M28Si = 27.977;
constexpr double M29Si = 28.976;
constexpr double M1H = 1.00783;

// A tabulated set of 4He on (ZAA, MAA).
std::unique_ptr<TCrSecData> MakeSet(int ZAA, double MAA, const std::string& FileName,
                                    bool AllIsotopes = false) {
  auto s = std::make_unique<TCrSecData>(2, false);
  s->Typ = TCrSecKind::EBS;
  s->ZA = s->ZB = 2;
  s->MA = s->MB = M4He;
  s->ZAA = s->ZBB = ZAA;
  s->MAA = s->MBB = MAA;
  s->AllIsotopes = AllIsotopes;
  s->EMin = 1000;
  s->EMax = 3000;
  s->FileName = FileName;
  return s;
}

std::string Files(const TIsotope& I) {
  std::string s;
  for (int i = 1; i <= I.NumCrSecs; ++i) s += (i > 1 ? " " : "") + I.CrSecData[i]->FileName;
  return s;
}

TEST(IsotopeInit, TakesChosenSetsOfItsElementAndMassNumber) {
  TListOfCrSecs list;
  list.ForcedAddCrSec(*MakeSet(14, 28.0, "si28.r33"), true, false);
  list.ForcedAddCrSec(*MakeSet(14, 28.0, "notchosen.r33"), false, false);
  list.ForcedAddCrSec(*MakeSet(14, 29.0, "si29.r33"), true, false);
  list.ForcedAddCrSec(*MakeSet(14, 28.1, "sinat.r33", true), true, false);
  list.ForcedAddCrSec(*MakeSet(15, 28.0, "p.r33", true), true, false);
  list.ForcedAddCrSec(*MakeSet(14, 28.5, "half.r33"), true, false);  // 28.5 rounds to 28

  struct Case {
    int Z;
    double M;
    const char* taken;
  } cases[] = {{14, M28Si, "si28.r33 sinat.r33 half.r33"},
               {14, M29Si, "si29.r33 sinat.r33"},
               {14, 29.974, "sinat.r33"},
               {15, 30.974, "p.r33"},
               {16, 31.972, ""}};
  for (const Case& c : cases) {
    TIsotope iso(c.Z, c.M);
    EXPECT_TRUE(iso.Init(list));
    EXPECT_EQ(Files(iso), c.taken) << c.Z << " " << c.M;
  }
  // Init starts afresh: an isotope that changed its mass keeps nothing of before.
  TIsotope iso(14, M28Si);
  iso.Init(list);
  iso.Set_M(M29Si);
  iso.Init(list);
  EXPECT_EQ(Files(iso), "si29.r33 sinat.r33");
}

TEST(IsotopeInit, RefusesMoreThanTwentySets) {
  for (int chosen : {20, 21, 25}) {
    TListOfCrSecs list;
    for (int k = 1; k <= chosen; ++k)
      list.ForcedAddCrSec(*MakeSet(14, 28.0, "s" + std::to_string(k)), true, false);
    TIsotope iso(14, M28Si);
    EXPECT_EQ(iso.Init(list), chosen <= MaxIsotopeCrSecs) << chosen;
    EXPECT_EQ(iso.NumCrSecs, MaxIsotopeCrSecs);
    // The first twenty in list order.
    EXPECT_EQ(iso.CrSecData[1]->FileName, "s1");
    EXPECT_EQ(iso.CrSecData[20]->FileName, "s20");
  }
}

TEST(IsotopeInit, RutherfordSetsAddedThroughTheIsotope) {
  TListOfCrSecs list;
  TIsotope iso(14, M28Si);
  EXPECT_TRUE(iso.AddRBSRutherford(2, M4He, TCrSecKind::RBS, list));
  EXPECT_TRUE(iso.AddERDRutherford(2, M4He, list));
  EXPECT_TRUE(
      iso.AddRBSRutherford(2, M4He, TCrSecKind::RBS, list));  // already there: not added twice
  ASSERT_EQ(iso.NumCrSecs, 2);
  EXPECT_EQ(iso.CrSecData[1]->Typ, TCrSecKind::RBS);
  EXPECT_EQ(iso.CrSecData[1]->MAA, M28Si);
  EXPECT_EQ(iso.CrSecData[2]->Typ, TCrSecKind::ERD);
  EXPECT_EQ(iso.CrSecData[2]->ZB, 14);
  EXPECT_EQ(list.NumberOfCrSecs, 2);
}

TEST(IsotopeLifeCycle, CopiesAndResets) {
  TListOfCrSecs list;
  TIsotope a(14, M28Si);
  a.c = 0.92;
  a.AddRBSRutherford(2, M4He, TCrSecKind::RBS, list);

  const TIsotope b(&a);
  EXPECT_EQ(b.Z(), 14);
  EXPECT_EQ(b.M(), M28Si);
  EXPECT_EQ(b.c, 0.92);
  ASSERT_EQ(b.NumCrSecs, 1);
  EXPECT_EQ(b.CrSecData[1], a.CrSecData[1]);  // a reference, not a copy

  const TIsotope none(nullptr);
  EXPECT_EQ(none.Z(), 0);
  EXPECT_EQ(none.M(), 0.0);
  EXPECT_EQ(none.NumCrSecs, 0);

  TIsotope c(&a);
  c.SetEqual(nullptr);
  EXPECT_EQ(c.Z(), 14);
  c.Reset();
  EXPECT_EQ(c.Z(), -1);
  EXPECT_EQ(c.M(), 0.0);
  EXPECT_EQ(c.c, 0.0);
  EXPECT_EQ(c.NumCrSecs, 0);
  EXPECT_EQ(TIsotope().Z(), -1);
}

// The angle terms are kept per thread and per nucleus: a thread sees none
// of another's, and nuclei that differ in Z or M alone, evaluated in turn
// (more of them than the memo has entries), get the values of the first
// evaluation, exactly.
TEST(IsotopeAngleTerms, KeptPerThreadAndPerNucleus) {
  const double theta = 2.8;
  const TIsotope si(14, M28Si);
  const double r1 = si.RBSRutherford1(2, M4He, 2000.0, theta);
  ASSERT_NE(si.KeptAngleTerms(TIsotope::RBSSlot1Andersen, 2, M4He, theta), nullptr);
  EXPECT_EQ(si.KeptAngleTerms(TIsotope::RBSSlot1Andersen, 2, M4He, 2.7), nullptr);
  EXPECT_EQ(si.KeptAngleTerms(TIsotope::RBSSlot1, 2, M4He, theta), nullptr);
  bool keptElsewhere = true;
  double r1Elsewhere = 0.0;
  std::thread other([&] {
    keptElsewhere = si.KeptAngleTerms(TIsotope::RBSSlot1Andersen, 2, M4He, theta) != nullptr;
    r1Elsewhere = si.RBSRutherford1(2, M4He, 2000.0, theta);
  });
  other.join();
  EXPECT_FALSE(keptElsewhere);
  EXPECT_EQ(r1Elsewhere, r1);

  std::vector<std::unique_ptr<TIsotope>> nuclei;
  for (int Z = 3; Z <= 42; ++Z) nuclei.push_back(std::make_unique<TIsotope>(Z, 2.0 * Z + 0.5));
  nuclei.push_back(std::make_unique<TIsotope>(14, M29Si));  // Z of si, another M
  nuclei.push_back(std::make_unique<TIsotope>(15, M28Si));  // M of si, another Z
  nuclei.push_back(std::make_unique<TIsotope>(1, M1H));
  const auto values = [&] {
    std::vector<double> v;
    for (const auto& n : nuclei) {
      v.push_back(n->RBSRutherford0(2, M4He, 2000.0, theta));
      v.push_back(n->RBSRutherford1(2, M4He, 2000.0, theta));
      v.push_back(n->ERDRutherford0(2, M4He, 2000.0, 0.5));
      v.push_back(n->ERDRutherford1(2, M4He, 2000.0, 0.5));
      v.push_back(si.RBSRutherford1(2, M4He, 2000.0, theta));
    }
    return v;
  };
  const std::vector<double> first = values();
  EXPECT_EQ(values(), first);
  for (std::size_t k = 0; k < nuclei.size(); ++k) {
    const TIsotope fresh(nuclei[k]->Z(), nuclei[k]->M());
    double v = 0.0;
    std::thread t([&] { v = fresh.RBSRutherford1(2, M4He, 2000.0, theta); });
    t.join();
    EXPECT_EQ(first[5 * k + 1], v) << "Z " << fresh.Z() << ", M " << fresh.M();
    EXPECT_EQ(first[5 * k + 4], r1);
  }
}

TEST(RBSCache, KeyIsExactAndValuesComeBack) {
  TRBSCache cache;
  cache.SetValues(2, M4He, 2.5, 0.1, 0.2, 0.3, 0.4, 0.5);
  EXPECT_TRUE(cache.InCache(2, M4He, 2.5));
  EXPECT_FALSE(cache.InCache(3, M4He, 2.5));
  EXPECT_FALSE(cache.InCache(2, 4.0, 2.5));
  EXPECT_FALSE(cache.InCache(2, M4He, std::nextafter(2.5, 3.0)));
  double s, k, cm, g, v;
  cache.GetValues(s, k, cm, g, v);
  EXPECT_EQ(s + 10 * k + 100 * cm + 1000 * g + 10000 * v, 0.1 + 2 + 30 + 400 + 5000);
  cache.SetValues(1, 1.0, 0.5, 0.9);  // key and cos only
  cache.GetValues(s, k, cm, g);
  EXPECT_TRUE(cache.InCache(1, 1.0, 0.5));
  EXPECT_EQ(k, 0.9);
  EXPECT_EQ(s, 0.1);
}

// --- Elastic kinematics ----------------------------------------------------

// Energy and momentum balance of an elastic collision: projectile M1 with
// energy 1 leaves at Theta with K; the target must take the rest of both.
double ElasticImbalance(double M1, double M2, double Theta, double K) {
  const double p = std::sqrt(2 * M1);
  const double p1 = std::sqrt(2 * M1 * K);
  const double px = p - p1 * std::cos(Theta), py = -p1 * std::sin(Theta);
  return (px * px + py * py) / (2 * M2) - (1 - K);
}

TEST(Kinematics, ElasticFactorsConserveEnergyAndMomentum) {
  struct Case {
    double M1, M2, Theta;
  } cases[] = {{M4He, M28Si, 165 * M_PI / 180},
               {1.00783, 196.97, 0.3},
               {12.0, 1.00783, 0.05},
               {M4He, M4He, 1.0},
               {4.0, 1.0, 0.2},
               {M28Si, M4He, 0.14}};
  for (const Case& c : cases) {
    const TIsotope target(1, c.M2);
    const double k1 = target.K_Projectile1(c.M1, c.Theta);
    EXPECT_GT(k1, 0.0);
    EXPECT_NEAR(ElasticImbalance(c.M1, c.M2, c.Theta, k1), 0.0, 1e-12) << c.M1 << " " << c.M2;
    if (c.M1 > c.M2) {
      const double k2 = target.K_Projectile2(c.M1, c.Theta);
      EXPECT_GT(k2, 0.0);
      EXPECT_LT(k2, k1);
      EXPECT_NEAR(ElasticImbalance(c.M1, c.M2, c.Theta, k2), 0.0, 1e-12);
    } else {
      EXPECT_EQ(target.K_Projectile2(c.M1, c.Theta), 0.0);
    }
    // The recoil at Theta: the projectile keeps 1 - K_Recoil, and the
    // transverse momenta cancel.
    const double kr = target.K_Recoil(c.M1, c.Theta);
    const double pr = std::sqrt(2 * c.M2 * kr);
    const double px = std::sqrt(2 * c.M1) - pr * std::cos(c.Theta), py = pr * std::sin(c.Theta);
    EXPECT_NEAR((px * px + py * py) / (2 * c.M1), 1 - kr, 1e-12);
  }
}

TEST(Kinematics, ElasticFactorLimits) {
  const TIsotope same(2, M4He);
  for (double t : {0.1, 0.7, 1.5})
    EXPECT_NEAR(same.K_Projectile1(M4He, t), std::pow(std::cos(t), 2), 1e-14);
  for (double t : {1.6, 2.5, 3.1}) EXPECT_NEAR(same.K_Projectile1(M4He, t), 0.0, 1e-15);

  const TIsotope light(1, 1.0);  // M1 = 4 on M2 = 1: largest angle arcsin 0.25
  const double s = std::sin(0.2);
  EXPECT_NEAR(light.K_Projectile2(4.0, 0.2),
              std::pow((std::cos(0.2) - std::sqrt(0.0625 - s * s)) / 1.25, 2), 1e-15);
  EXPECT_NEAR(light.K_Projectile1(4.0, 0.2),
              std::pow((std::cos(0.2) + std::sqrt(0.0625 - s * s)) / 1.25, 2), 1e-15);
  EXPECT_EQ(light.K_Projectile2(4.0, 0.2527), 0.0);
  EXPECT_EQ(light.K_Projectile1(4.0, 0.2527), 0.0);
  EXPECT_GT(light.K_Projectile2(4.0, 0.2526), 0.0);

  const TIsotope si(14, M28Si);
  EXPECT_DOUBLE_EQ(si.K_Recoil(M4He, 0.0), 4 * M4He * M28Si / std::pow(M4He + M28Si, 2));
  EXPECT_EQ(si.K_Recoil_Deriv(M4He, 0.0), 0.0);
  EXPECT_GT(si.K_Recoil(M4He, 1.570795), 0.0);
  for (double t : {1.5707955, 1.6, 3.0}) {
    EXPECT_EQ(si.K_Recoil(M4He, t), 0.0) << t;
    EXPECT_EQ(si.K_Recoil_Deriv(M4He, t), 0.0) << t;
  }
}

// Derivatives against central differences of the factors they differentiate.
TEST(Kinematics, DerivativesMatchDifferences) {
  const double h = 1e-6;
  struct Case {
    double M1, M2, Theta;
  } cases[] = {{M4He, M28Si, 2.8}, {M4He, M28Si, 0.4}, {12.0, 1.00783, 0.05}, {M4He, M4He, 0.8}};
  for (const Case& c : cases) {
    const TIsotope t(1, c.M2);
    const double dk =
        (t.K_Projectile1(c.M1, c.Theta + h) - t.K_Projectile1(c.M1, c.Theta - h)) / (2 * h);
    EXPECT_NEAR(t.K_Projectile_Deriv(c.M1, c.Theta), dk, 1e-6 * std::max(1.0, std::fabs(dk)));
    const double dr = (t.K_Recoil(c.M1, c.Theta + h) - t.K_Recoil(c.M1, c.Theta - h)) / (2 * h);
    EXPECT_NEAR(t.K_Recoil_Deriv(c.M1, c.Theta), dr, 1e-6);
  }
  // At the largest angle the derivative is 0 rather than infinite.
  EXPECT_EQ(TIsotope(1, 1.0).K_Projectile_Deriv(4.0, std::asin(0.25)), 0.0);
}

// --- Reaction kinematics ---------------------------------------------------

// An isotope with one reaction AA(A,B)BB.
struct TReaction {
  TReaction(double MA, double MAA, double MB, double MBB, double Q) : iso(6, MAA) {
    set.ZA = 1;
    set.MA = MA;
    set.ZAA = 6;
    set.MAA = MAA;
    set.ZB = 1;
    set.MB = MB;
    set.ZBB = 6;
    set.MBB = MBB;
    set.Q = Q;
    set.Typ = TCrSecKind::NRA;
    iso.NumCrSecs = 1;
    iso.CrSecData[1] = &set;
  }
  TCrSecData set;
  TIsotope iso;
};

// Non-relativistic balance with the product b (mass Mb) at Theta with energy
// Eb; the other product takes the rest of the momentum.
double ReactionImbalance(double MA, double E, double Q, double Mb, double Mother, double Theta,
                         double Eb) {
  const double p = std::sqrt(2 * MA * E), pb = std::sqrt(2 * Mb * Eb);
  const double px = p - pb * std::cos(Theta), py = -pb * std::sin(Theta);
  return Eb + (px * px + py * py) / (2 * Mother) - (E + Q);
}

TEST(Kinematics, ReactionProductsConserveEnergyAndMomentum) {
  // Exit masses chosen to add up to the entrance masses, as the formulas assume.
  struct Case {
    const char* name;
    double MA, MAA, MB, MBB, Q, E, Theta;
  } cases[] = {
      {"12C(d,p)13C", 2.014, 12.0, 1.007825, 13.006175, 2722.0, 1200.0, 150 * M_PI / 180},
      {"12C(d,p)13C forward", 2.014, 12.0, 1.007825, 13.006175, 2722.0, 900.0, 0.2},
      {"16O(d,a)14N", 2.014, 15.995, 4.0026, 14.0064, 3110.0, 1000.0, 2.6},
      {"endothermic 13C(p,n)", 1.007825, 13.00335, 1.008665, 13.00251, -3003.0, 3500.0, 0.3},
      {"elastic", M4He, M28Si, M4He, M28Si, 0.0, 2000.0, 2.8},
  };
  int heavyChecked = 0;
  for (const Case& c : cases) {
    const TReaction r(c.MA, c.MAA, c.MB, c.MBB, c.Q);
    const double Mlight = std::min(c.MB, c.MBB), Mheavy = std::max(c.MB, c.MBB);
    const double El = r.iso.E_Light(c.E, c.Theta, 1);
    ASSERT_GT(El, 0.0) << c.name;
    EXPECT_NEAR(ReactionImbalance(c.MA, c.E, c.Q, Mlight, Mheavy, c.Theta, El), 0.0, 1e-9 * c.E)
        << c.name;
    const double Eh = r.iso.E_Heavy(c.E, std::min(c.Theta, 0.3), 1);
    heavyChecked += Eh > 0.0;
    if (Eh > 0.0) {
      EXPECT_NEAR(ReactionImbalance(c.MA, c.E, c.Q, Mheavy, Mlight, std::min(c.Theta, 0.3), Eh),
                  0.0, 1e-9 * c.E)
          << c.name;
    }
  }
  EXPECT_GE(heavyChecked, 3);
  // Elastic: the light product is the scattered projectile, the heavy one the recoil.
  const TReaction el(M4He, M28Si, M4He, M28Si, 0.0);
  EXPECT_NEAR(el.iso.E_Light(2000.0, 2.8, 1), 2000.0 * el.iso.K_Projectile1(M4He, 2.8), 1e-9);
  EXPECT_NEAR(el.iso.E_Heavy(2000.0, 0.5, 1), 2000.0 * el.iso.K_Recoil(M4He, 0.5), 1e-9);
}

TEST(Kinematics, ReactionDerivativeMatchesDifferences) {
  // B is the light product; exit masses add up to the entrance masses.
  const TReaction r(2.014, 12.0, 1.007825, 13.006175, 2722.0);
  const double h = 1e-6;
  for (double t : {0.3, 1.2, 2.6}) {
    const double d = (r.iso.E_Light(1200.0, t + h, 1) - r.iso.E_Light(1200.0, t - h, 1)) / (2 * h);
    EXPECT_NEAR(r.iso.K_NRA_Deriv(1200.0, t, 1), d, 1e-5 * std::fabs(d)) << t;
  }
  EXPECT_EQ(r.iso.K_NRA_Deriv(0.0, 1.0, 1), 0.0);  // no momentum, no change with the angle
}

TEST(Kinematics, ReactionProductsThatCannotBeEmitted) {
  const TReaction endo(1.007825, 13.00335, 1.008665, 13.00251, -3003.0);
  std::feclearexcept(FE_ALL_EXCEPT);
  struct Case {
    const char* what;
    double E, Theta;
  } cases[] = {
      {"E + Q < 0", 2000.0, 0.3},
      {"E + Q within 1e-6 of 0", 3003.0 + 5e-7, 0.3},
      {"E + Q exactly 0", 3003.0, 0.3},
      {"E below 1e-6", 5e-7, 0.3},
      {"just above threshold, backwards", 3003.5, 2.5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(endo.iso.E_Light(c.E, c.Theta, 1), 0.0) << c.what;
    EXPECT_EQ(endo.iso.E_Heavy(c.E, c.Theta, 1), 0.0) << c.what;
  }
  // Radiative capture 12C(p,g)13N: no energy for the massless product, and
  // no division by zero; the compound nucleus moves forward with the beam's momentum.
  const TReaction capture(1.007825, 12.0, 0.0, 13.007825, 1943.0);
  EXPECT_EQ(capture.iso.E_Light(1000.0, 0.0, 1), 0.0);
  EXPECT_EQ(capture.iso.E_Light(1000.0, 1.0, 1), 0.0);
  EXPECT_NEAR(capture.iso.E_Heavy(1000.0, 0.0, 1), 1.007825 * 1000.0 / 13.007825, 1e-9);
  EXPECT_EQ(capture.iso.E_Heavy(1000.0, 0.5, 1), 0.0);
  EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID));
  // No data set in that slot.
  EXPECT_EQ(endo.iso.E_Light(5000.0, 0.3, 2), 0.0);
}

}  // namespace
