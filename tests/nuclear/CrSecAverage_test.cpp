// Cross-sections over energy intervals and asymmetric-Gaussian energy
// distributions: integrals within the window, the moments of Rutherford
// formulas and of tabulated points, and the integral of the averages.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/nuclear/CrSecTestSupport.h"

namespace {

using namespace zorvik::test;

constexpr double SqrtTwoOverPi = 0.7978845608028;
constexpr double OneMinusTwoOverPi = 0.3633802276325;

double Mean(const TArray4& m) { return m[1] / m[0]; }
double Variance(const TArray4& m) { return m[2] / m[0] - Mean(m) * Mean(m); }

class Averages : public ::testing::Test {
 protected:
  Averages() : si(14, M28Si) {
    rbs = si.AddRutherford(TCrSecKind::RBS, 2, M4He, 500.0, 3000.0);
    erd = h.AddRutherford(TCrSecKind::ERD, 2, M4He, 500.0, 3000.0);
    table = si.Last() + 1;
    si.AddTable(TCrSecKind::EBS, 0, 2, M4He, {{1000, 100}, {1500, 300}, {2500, 200}, {3000, 200}});
    ratio = si.Last() + 1;
    si.AddTable(TCrSecKind::EBS, 2, 2, M4He, {{1000, 1.1}, {2000, 0.9}, {3000, 1.0}});
    pixe = si.Last() + 1;
    si.AddTable(TCrSecKind::PIXE, 0, 1, M1H, {{1000, 10}, {2000, 20}});
  }

  TIsotopeWithSets si;
  TIsotopeWithSets h{1, M1H};
  int rbs, erd, table, ratio, pixe;
};

// Without width the moments are the cross-section at E times E^k.
TEST_F(Averages, ZeroWidthsReproduceCrossSec) {
  struct TCase {
    const TIsotope* Iso;
    int Set;
    double Theta;
  } cases[] = {{&si.Iso, rbs, 165 * Deg},
               {&h.Iso, erd, 30 * Deg},
               {&si.Iso, table, 165 * Deg},
               {&si.Iso, ratio, 165 * Deg},
               {&si.Iso, pixe, 165 * Deg}};
  for (const TCase& c : cases) {
    for (double E : {400.0, 1000.0, 1750.0, 2500.0, 3000.0}) {
      for (TScreeningModel model :
           {TScreeningModel::None, TScreeningModel::Andersen, TScreeningModel::LEcuyer}) {
        const TArray4 m = c.Iso->CrossSec_aGauss4(c.Theta, c.Set, model, E, 0.0, 0.0);
        const double cs = c.Iso->CrossSec(E, c.Theta, c.Set, model);
        EXPECT_DOUBLE_EQ(m[0], cs) << c.Set << " " << E;
        EXPECT_DOUBLE_EQ(m[1], E * cs);
        EXPECT_DOUBLE_EQ(m[2], E * E * cs);
        EXPECT_DOUBLE_EQ(m[3], E * E * E * cs);
        EXPECT_DOUBLE_EQ(c.Iso->CrossSec_aGauss(c.Theta, c.Set, model, E, 0.0, 0.0, 2), m[2]);
      }
    }
  }
}

// The constant test cross-section returns the moments of the distribution,
// up to the four standard deviations covered.
TEST_F(Averages, TestRutherfordGivesTheMomentsOfTheDistribution) {
  struct TCase {
    double slow, sup;
  } cases[] = {{10, 10}, {5, 15}, {20, 2}, {0, 8}};
  for (const TCase& c : cases) {
    const TArray4 m =
        si.Iso.CrossSec_aGauss4(165 * Deg, rbs, TScreeningModel::Test, 2000.0, c.slow, c.sup);
    const double d = c.sup - c.slow;
    EXPECT_NEAR(m[0], 1.0, 1e-6) << c.slow << " " << c.sup;
    EXPECT_NEAR(Mean(m), 2000.0 + SqrtTwoOverPi * d, 2e-4 * (c.slow + c.sup));
    EXPECT_NEAR(Variance(m), c.slow * c.sup + OneMinusTwoOverPi * d * d,
                2e-3 * (c.slow * c.slow + c.sup * c.sup));
  }
  const TArray4 m = si.Iso.Rutherford_aGauss4(2, M4He, 2000.0, 1.0, &TIsotope::TestRutherford, 10.0,
                                              10.0, 0.0, 1e5);
  EXPECT_NEAR(m[1], 2000.0 * m[0], 1e-9 * m[1]);
  EXPECT_NEAR(m[3], 2000.0 * (3 * m[2] - 2 * 2000.0 * m[1]), 1e-9 * m[3]);
}

// A smooth cross-section averaged over a narrow distribution is close to its
// value at the mean; the 1/E^2 curvature raises it by about 3 V / E^2.
TEST_F(Averages, RutherfordAverageOverANarrowDistribution) {
  const double E = 2000.0, s = 20.0;
  const double cs = si.Iso.CrossSec(E, 165 * Deg, rbs, TScreeningModel::None);
  const TArray4 m = si.Iso.CrossSec_aGauss4(165 * Deg, rbs, TScreeningModel::None, E, s, s);
  EXPECT_NEAR(m[0] / cs, 1.0 + 3.0 * s * s / (E * E), 2e-5);
  EXPECT_LT(Mean(m), E);  // more weight on the low-energy side
}

TEST_F(Averages, DistributionsBelowTheWindowGiveNothing) {
  for (int set : {rbs, table}) {
    const double EMin = si.Iso.CrSecData[set]->EMin;
    // Four standard deviations of the upper side stop below EMin.
    const TArray4 below =
        si.Iso.CrossSec_aGauss4(165 * Deg, set, TScreeningModel::Andersen, EMin - 45.0, 10.0, 10.0);
    for (double v : below) EXPECT_EQ(v, 0.0) << set;
    const TArray4 tail =
        si.Iso.CrossSec_aGauss4(165 * Deg, set, TScreeningModel::Andersen, EMin - 35.0, 10.0, 10.0);
    EXPECT_GT(tail[0], 0.0) << set;
    EXPECT_LT(tail[0], 1e-3 * si.Iso.CrossSec(EMin, 165 * Deg, set, TScreeningModel::Andersen))
        << set;
  }
  EXPECT_EQ(
      h.Iso.CrossSec_aGauss4(Pi / 2 + 1e-9, erd, TScreeningModel::None, 2000.0, 10.0, 10.0)[0],
      0.0);
}

TEST_F(Averages, ElementOutsideZeroToThreeIsZero) {
  for (int p : {-1, 4}) {
    EXPECT_EQ(
        si.Iso.CrossSec_aGauss(165 * Deg, rbs, TScreeningModel::Andersen, 2000.0, 10.0, 10.0, p),
        0.0);
    EXPECT_EQ(si.Iso.CrSecPoints_aGauss(165 * Deg, table, 2000.0, 10.0, 10.0, p), 0.0);
    EXPECT_EQ(si.Iso.CrSec2Points_aGauss(1, 165 * Deg, table, 1200.0, 10.0, 10.0, p), 0.0);
    EXPECT_EQ(si.Iso.Rutherford_aGauss(2, M4He, 2000.0, 1.0, &TIsotope::TestRutherford, 10.0, 10.0,
                                       0.0, 1e5, p),
              0.0);
    EXPECT_EQ(si.Iso.CrossSec_aGauss_Integral(1900, 100, 100, 2000, 100, 100, 165 * Deg, rbs,
                                              TScreeningModel::Andersen, p),
              0.0);
  }
}

TEST_F(Averages, IntegralWithinTheWindow) {
  const TIsotope& s = si.Iso;
  for (TScreeningModel model : {TScreeningModel::None, TScreeningModel::Andersen}) {
    EXPECT_EQ(s.CrossSec_Integral(100, 1000, 165 * Deg, rbs, model),
              s.Rutherford_Integral(500, 1000, 2, M4He, 165 * Deg,
                                    model == TScreeningModel::None ? &TIsotope::RBSRutherford0
                                                                   : &TIsotope::RBSRutherford1));
    EXPECT_EQ(s.CrossSec_Integral(2800, 3500, 165 * Deg, rbs, model),
              s.CrossSec_Integral(3500, 2800, 165 * Deg, rbs, model));
  }
  EXPECT_EQ(s.CrossSec_Integral(2800, 5000, 165 * Deg, table, TScreeningModel::None),
            s.CrSecPoints_Integral(2800, 3000, 165 * Deg, table));
  EXPECT_NEAR(s.CrossSec_Integral(0, 1e4, 165 * Deg, table, TScreeningModel::None), 450000.0, 1e-6);
  EXPECT_EQ(s.CrossSec_Integral(3100, 4000, 165 * Deg, rbs, TScreeningModel::None), 0.0);
  EXPECT_EQ(s.CrossSec_Integral(100, 400, 165 * Deg, table, TScreeningModel::None), 0.0);
  EXPECT_EQ(s.CrossSec_Integral(1000, 2000, 165 * Deg, rbs, static_cast<TScreeningModel>(5)), 0.0);
  EXPECT_EQ(h.Iso.CrossSec_Integral(1000, 2000, Pi / 2 + 1e-9, erd, TScreeningModel::None), 0.0);
  EXPECT_GT(s.CrossSec_Integral(1000, 2000, 165 * Deg, pixe, TScreeningModel::None), 0.0);
}

TEST_F(Averages, IntegralOfTheAverages) {
  const TIsotope& s = si.Iso;
  for (int set : {rbs, table}) {
    EXPECT_EQ(s.CrossSec_aGauss_Integral(1800, 0, 0, 1900, 0, 0, 165 * Deg, set,
                                         TScreeningModel::Andersen, 0),
              s.CrossSec_Integral(1800, 1900, 165 * Deg, set, TScreeningModel::Andersen));
    const double fwd = s.CrossSec_aGauss_Integral(1800, 50, 80, 1900, 100, 120, 165 * Deg, set,
                                                  TScreeningModel::Andersen, 0);
    const double rev = s.CrossSec_aGauss_Integral(1900, 100, 120, 1800, 50, 80, 165 * Deg, set,
                                                  TScreeningModel::Andersen, 0);
    EXPECT_DOUBLE_EQ(fwd, rev) << set;
    // Symmetric distributions raise the average of the 1/E^2 formula by
    // about 3 V / E^2.
    if (set == rbs) {
      const double sym = s.CrossSec_aGauss_Integral(1800, 100, 100, 1900, 144, 144, 165 * Deg, set,
                                                    TScreeningModel::Andersen, 0);
      EXPECT_NEAR(sym / s.CrossSec_Integral(1800, 1900, 165 * Deg, set, TScreeningModel::Andersen),
                  1.0 + 3.0 * 122.0 / (1850.0 * 1850.0), 3e-5);
    }
    EXPECT_EQ(s.CrossSec_aGauss_Integral(1800, 50, 80, 1800, 100, 120, 165 * Deg, set,
                                         TScreeningModel::Andersen, 0),
              0.0);
  }
  // The first moment over an interval with constant widths: a 5-point rule
  // of (E + mean shift) for the test cross-section.
  const double I1 =
      s.CrossSec_aGauss_Integral(1000, 25, 100, 1100, 25, 100, 0.5, rbs, TScreeningModel::Test, 1);
  EXPECT_NEAR(I1 / 100.0, 1050.0 + SqrtTwoOverPi * 5.0, 0.05);
}

// --- Tabulated points ------------------------------------------------------------

TEST_F(Averages, LinearTableAveragedOverADistributionInsideIt) {
  // Over a straight line the average is the line's value at the mean.
  TIsotopeWithSets c(6, M12C);
  c.AddTable(TCrSecKind::EBS, 0, 2, M4He, {{1000, 50}, {1700, 120}, {2600, 210}, {4000, 350}});
  const auto line = [](double E) { return 0.1 * E - 50.0; };
  struct TCase {
    double E, slow, sup;
  } cases[] = {{2000, 30, 30}, {1700, 10, 40}, {2600, 60, 5}, {3000, 0, 20}, {2200, 1e-7, 50}};
  for (const TCase& k : cases) {
    const TArray4 m = c.Iso.CrossSec_aGauss4(2.0, 1, TScreeningModel::None, k.E, k.slow, k.sup);
    const double d = k.sup - k.slow;
    const double mean = k.E + SqrtTwoOverPi * d;
    EXPECT_NEAR(m[0], line(mean), 1.5e-4 * line(mean)) << k.E << " " << k.slow << " " << k.sup;
  }
}

// A narrow side next to a wide one: the segment is integrated where the
// distribution has weight, each side in steps of its own width, instead of
// steps of the narrow width over the whole segment (1e9 of them here).
TEST_F(Averages, NarrowSideOfALongSegment) {
  TIsotopeWithSets c(6, M12C);
  c.AddTable(TCrSecKind::EBS, 0, 2, M4He, {{1000, 100}, {2000, 200}});
  const auto line = [](double E) { return 100.0 + 0.1 * (E - 1000.0); };
  struct TCase {
    double slow, sup;
  } cases[] = {{1e-7, 10.0}, {1e-3, 40.0}, {25.0, 1e-9}};
  for (const TCase& k : cases) {
    const double mean = 1500.0 + SqrtTwoOverPi * (std::max(k.sup, 1e-6) - std::max(k.slow, 1e-6));
    // The single segment integrates eight widths on each side.
    const TArray4 seg = c.Iso.CrSec2Points_aGauss4(1, 2.0, 1, 1500.0, k.slow, k.sup);
    EXPECT_NEAR(seg[0], line(mean), 1e-6 * line(mean)) << k.slow << " " << k.sup;
    // The table stops at four and adds the tail by its factor.
    const TArray4 all = c.Iso.CrSecPoints_aGauss4(2.0, 1, 1500.0, k.slow, k.sup);
    EXPECT_NEAR(all[0], line(mean), 1.5e-4 * line(mean)) << k.slow << " " << k.sup;
  }
}

// Distributions of practically no width take the line's value at their mode;
// on a joint of two segments that value enters once.
TEST_F(Averages, DeltaDistributionOnThePoints) {
  TIsotopeWithSets c(6, M12C);
  c.AddTable(TCrSecKind::EBS, 0, 2, M4He,
             {{1000, 100}, {2000, 200}, {2000, 260}, {3000, 300}, {4000, 100}});
  const TIsotope& iso = c.Iso;
  struct TCase {
    double E, Value;
  } cases[] = {{1000, 100}, {1500, 150}, {2000, 260}, {2500, 280}, {3000, 300}, {4000, 100}};
  for (const TCase& k : cases) {
    for (double w : {0.0, 1e-7, 1e-6}) {
      const TArray4 m = iso.CrSecPoints_aGauss4(2.0, 1, k.E, w, w);
      EXPECT_NEAR(m[0], k.Value, 1e-9) << k.E << " " << w;
      EXPECT_NEAR(m[1], k.E * m[0], 1e-9 * k.E * m[0]);
    }
    EXPECT_DOUBLE_EQ(iso.CrossSec(k.E, 2.0, 1, TScreeningModel::None), k.Value);
  }
  // One segment on its own includes both ends; a segment of zero length has
  // no weight.
  EXPECT_DOUBLE_EQ(iso.CrSec2Points_aGauss4(1, 2.0, 1, 2000.0, 1e-7, 1e-7)[0], 200.0);
  EXPECT_DOUBLE_EQ(iso.CrSec2Points_aGauss4(3, 2.0, 1, 3000.0, 1e-7, 1e-7)[0], 300.0);
  EXPECT_EQ(iso.CrSec2Points_aGauss4(2, 2.0, 1, 2000.0, 1e-7, 1e-7)[0], 0.0);
  EXPECT_EQ(iso.CrSec2Points_aGauss4(2, 2.0, 1, 2000.0, 5.0, 5.0)[0], 0.0);
  EXPECT_EQ(iso.CrSec2Points_aGauss4(1, 2.0, 1, 2500.0, 1e-7, 1e-7)[0], 0.0);
}

// Central moments of a moment set: mean, variance, third central moment.
struct TCentral {
  double m0, mean, V, T;
  explicit TCentral(const TArray4& m)
      : m0(m[0]),
        mean(m[1] / m[0]),
        V(m[2] / m[0] - mean * mean),
        T(m[3] / m[0] - mean * mean * mean - 3 * mean * V) {}
};

// The half-normal rule against Simpson's rule over twelve widths of either
// side (exact exponentials), and against the earlier pieces within four
// widths; where eight widths leave the data set's window, or the lower side
// is wider than a tenth of the energy, it is the earlier rule.
TEST_F(Averages, TheHalfNormalRuleAgreesWithAFineQuadratureOfTheMoments) {
  const TIsotope& s = si.Iso;
  const double theta = 165 * Deg;
  struct TCase {
    double E, slow, sup;
  } const cases[] = {{2000, 20, 30}, {1000, 50, 10}, {800, 5, 5}, {1500, 0, 25}, {2500, 40, 0}};
  for (const TCase& k : cases) {
    for (TScreeningModel model : {TScreeningModel::None, TScreeningModel::Andersen}) {
      const TArray4 rule =
          s.CrossSec_aGauss4(theta, rbs, model, k.E, k.slow, k.sup, TMomentRule::HalfGauss);
      const TArray4 pieces =
          s.CrossSec_aGauss4(theta, rbs, model, k.E, k.slow, k.sup, TMomentRule::PiecewiseLegendre);
      TArray4 fine{};
      for (const double side : {-1.0, 1.0}) {
        const double w = side < 0 ? k.slow : k.sup;
        if (w == 0) continue;
        constexpr int n = 4000;
        const double h = 12 * w / n;
        for (int i = 0; i <= n; ++i) {
          const double x = k.E + side * i * h;
          const double g =
              2 / (k.slow + k.sup) / std::sqrt(2 * Pi) * std::exp(-0.5 * (i * h / w) * (i * h / w));
          const double f = (i == 0 || i == n ? 1 : (i % 2 == 1 ? 4 : 2)) * h / 3 * g *
                           s.CrossSec(x, theta, rbs, model);
          for (int p = 0; p < 4; ++p) fine[p] += f * std::pow(x, p);
        }
      }
      const TCentral r(rule), f(fine), p(pieces);
      const std::string where = std::to_string(k.E) + " " + std::to_string(k.slow) + " " +
                                std::to_string(k.sup) + " model " +
                                std::to_string(ModeNumber(model));
      EXPECT_NEAR(r.m0 / f.m0, 1, 1e-10) << where;
      EXPECT_NEAR(r.mean, f.mean, 1e-9 * k.E) << where;
      EXPECT_NEAR(r.V / f.V, 1, 1e-7) << where;
      EXPECT_NEAR(r.T, f.T, 1e-6 * std::pow(std::max(k.slow, k.sup), 3)) << where;
      // The earlier pieces cut the distribution at four widths (3.2e-5 of
      // each half beyond them).
      EXPECT_NEAR(p.m0 / f.m0, 1, 4e-5) << where;
      EXPECT_NEAR(p.V / f.V, 1, 3e-3) << where;
    }
  }
  // Eight widths beyond the window (500 .. 3000 keV) or a wide lower side:
  // the earlier rule.
  for (const TCase& k : {TCase{2800, 20, 30}, TCase{600, 15, 15}, TCase{1000, 120, 20}}) {
    const TArray4 rule = s.CrossSec_aGauss4(theta, rbs, TScreeningModel::Andersen, k.E, k.slow,
                                            k.sup, TMomentRule::HalfGauss);
    const TArray4 pieces = s.CrossSec_aGauss4(theta, rbs, TScreeningModel::Andersen, k.E, k.slow,
                                              k.sup, TMomentRule::PiecewiseLegendre);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(rule[p], pieces[p]) << k.E << " " << p;
  }
}

// Three nodes a side where both sides are at most 2 % of the energy wide:
// the averaged cross-section and the weighted mean, variance and skew that
// reshape the distribution agree with the six nodes within 1e-5, for
// backscattering and recoils under every screening model; wider sides keep
// the six nodes exactly.
TEST_F(Averages, TheNarrowRuleAgreesWithTheSixNodesWhereTheSidesAreNarrow) {
  struct TSet {
    const TIsotope* Iso;
    int Set;
    double Theta;
  } const sets[] = {{&si.Iso, rbs, 165 * Deg}, {&si.Iso, rbs, 100 * Deg}, {&h.Iso, erd, 30 * Deg}};
  struct TCase {
    double E, slow, sup;
  } const narrow[] = {{2000, 40, 40}, {2000, 10, 40}, {1000, 20, 5},    {700, 14, 14},
                      {1500, 0, 30},  {2500, 30, 0},  {1200, 0.5, 0.7}, {900, 3, 18}};
  // Cases of sides above 1 keV, and those whose results show that the three
  // nodes were used (below, both rules are exact to rounding).
  int wider = 0, cheaper = 0;
  for (const TSet& set : sets) {
    for (TScreeningModel model : {TScreeningModel::None, TScreeningModel::Andersen,
                                  TScreeningModel::LEcuyer, TScreeningModel::Universal}) {
      for (const TCase& k : narrow) {
        const std::string where = std::to_string(set.Set) + " model " +
                                  std::to_string(ModeNumber(model)) + " " + std::to_string(k.E) +
                                  " " + std::to_string(k.slow) + " " + std::to_string(k.sup);
        const TCentral six(set.Iso->CrossSec_aGauss4(set.Theta, set.Set, model, k.E, k.slow, k.sup,
                                                     TMomentRule::HalfGauss));
        const TCentral three(set.Iso->CrossSec_aGauss4(set.Theta, set.Set, model, k.E, k.slow,
                                                       k.sup, TMomentRule::NarrowHalfGauss));
        const double w = std::max(k.slow, k.sup);
        ASSERT_GT(six.m0, 0) << where;
        EXPECT_NEAR(three.m0 / six.m0, 1, 1e-5) << where;
        EXPECT_NEAR(three.mean, six.mean, 1e-5 * w) << where;
        EXPECT_NEAR(three.V / six.V, 1, 1e-5) << where;
        EXPECT_NEAR(three.T, six.T, 1e-5 * w * w * w) << where;
        if (w > 1) {
          ++wider;
          if (three.m0 != six.m0 || three.mean != six.mean || three.V != six.V) ++cheaper;
        }
      }
      // Sides wider than 2 % of the energy: the six nodes.
      for (const TCase& k : {TCase{2000, 41, 10}, TCase{1000, 5, 25}}) {
        const TArray4 six = set.Iso->CrossSec_aGauss4(set.Theta, set.Set, model, k.E, k.slow, k.sup,
                                                      TMomentRule::HalfGauss);
        const TArray4 three = set.Iso->CrossSec_aGauss4(set.Theta, set.Set, model, k.E, k.slow,
                                                        k.sup, TMomentRule::NarrowHalfGauss);
        for (int p = 0; p < 4; ++p) EXPECT_EQ(three[p], six[p]) << k.E << " " << p;
      }
    }
  }
  EXPECT_EQ(cheaper, wider);
}

// Ratio values are converted where the distribution's range cuts the
// segment, before the line is formed; the data set is left as it was.
TEST_F(Averages, RatioTableAveraged) {
  const TIsotope& s = si.Iso;
  const TArray4 m = s.CrossSec_aGauss4(165 * Deg, ratio, TScreeningModel::None, 1500.0, 20.0, 20.0);
  // Ratios 1.1 at 1000 keV and 0.9 at 2000 keV; the range is 1420..1580 keV.
  const double lo = 1.016 * s.RBSRutherford0(2, M4He, 1420.0, 165 * Deg);
  const double hi = 0.984 * s.RBSRutherford0(2, M4He, 1580.0, 165 * Deg);
  EXPECT_NEAR(m[0], (lo + hi) / 2.0, 1e-4 * m[0]);
  EXPECT_EQ(s.CrSecData[ratio]->PDataPoint->E[1], 1000.0);
  EXPECT_EQ(s.CrSecData[ratio]->PDataPoint->Sigma[1], 1.1);
  EXPECT_EQ(s.CrSecData[ratio]->NumPoints, 3);
}

}  // namespace
