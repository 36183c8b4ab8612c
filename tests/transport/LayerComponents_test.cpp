// Layer components: stopping correction factors, thickness distributions and
// porosity moments.

#include "physics/transport/LayerComponents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "core/MessageDlgX.h"
#include "tests/transport/LayerTestSupport.h"

namespace {

using ::testing::HasSubstr;

// Tests three building blocks of a layer on their own: stopping correction factors, thickness
// distributions and porosity moments. Each test fills an object through its setters or from a
// fixture file, then compares its results, copies, resets and written reports with expected
// values. Those values come from hand-worked numbers, the midpoint sum in FineMean or the chord
// moments in PoissonReference. PoissonReference takes c and L from the object under test, so
// separate tests pin these two to known geometry.
const std::string& Fixtures = zorvik::test::kLayerFixtures;

using LayerComponents = zorvik::test::FixtureElementTable;

// --- TStopFactor ---------------------------------------------------------

TEST_F(LayerComponents, StopFactorReportLines) {
  TStopFactor f;
  EXPECT_EQ(f.NumFactors(), 0);
  std::ostringstream none;
  f.WriteFile(none);
  EXPECT_EQ(none.str(), "Stopping power correction factors: None\n");

  // The index is the atomic number, which the report turns into a symbol: 2 gives He and 14 gives
  // Si, in ascending order with four decimals.
  f.SetFactor(2, 0.95);
  f.SetFactor(14, 1.1);
  EXPECT_EQ(f.NumFactors(), 2);
  std::ostringstream some;
  f.WriteFile(some);
  EXPECT_EQ(some.str(),
            "Stopping power correction factors:\n"
            "He   0.9500\n"
            "Si   1.1000\n");

  // The copy writes the same.
  TStopFactor copy(&f);
  std::ostringstream copied;
  copy.WriteFile(copied);
  EXPECT_EQ(copied.str(), some.str());
}

TEST(StopFactor, RangeAndValidity) {
  TStopFactor f;
  // Indices run from 0 to 100. Setting one outside that range is ignored without an error, and
  // reading one gives the neutral factor 1.0.
  f.SetFactor(101, 2);
  f.SetFactor(-1, 2);
  EXPECT_EQ(f.NumFactors(), 0);
  EXPECT_EQ(f.GetFactor(-1), 1.0);
  EXPECT_EQ(f.GetFactor(101), 1.0);
  EXPECT_FALSE(f.Use(101));
  // -1 means that no factor is invalid; 0 cannot serve for that, because it is itself a usable
  // index.
  EXPECT_EQ(f.HasValidFactors(), -1);

  f.SetFactor(100, 1.2);
  EXPECT_TRUE(f.Use(100));
  EXPECT_EQ(f.GetFactor(100), 1.2);
  // A negative factor is still stored. It is HasValidFactors that detects it, returning the index
  // of the offending entry.
  f.SetFactor(7, -0.5);
  EXPECT_EQ(f.HasValidFactors(), 7);
  // Entries 0 and 7 are now both invalid, and the lower index is the one returned.
  f.SetFactor(0, 0.0);
  EXPECT_EQ(f.HasValidFactors(), 0);

  // A null source leaves the object unchanged: entries 0, 7 and 100 remain, and the two invalid
  // ones count as well.
  f.SetEqual(nullptr);
  EXPECT_EQ(f.NumFactors(), 3);
  f.Reset();
  EXPECT_EQ(f.NumFactors(), 0);
}

// --- TLayerRoughness -------------------------------------------------------

// Integral of x * y by a fine midpoint sum over the linear interpolant.
double FineMean(const TLayerRoughness& r) {
  // For a table from 100 to 300 the step is 0.001, so the kinks of the interpolant fall on cell
  // borders and the midpoint error stays far below the 1e-6 tolerance used by the caller.
  const int n = 200000;
  // Needs a non-empty table in ascending order, since the first and last points are taken as the
  // integration limits.
  const double a = r.x.front(), b = r.x.back(), h = (b - a) / n;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double xm = a + (i + 0.5) * h;
    // The two zeros stand where the analytic distributions take thickness and variance; a
    // tabulated density does not need them.
    sum += xm * r.Probability(xm, 0, 0) * h;
  }
  return sum;
}

TEST_F(LayerComponents, RoughnessFileReadSortedAndNormalised) {
  TLayerRoughness r;
  r.FileName = Fixtures + "roughness_descending.dat";
  ASSERT_TRUE(r.ReadFromFile());
  EXPECT_EQ(r.RoughnessType, RoughnessFromFile);
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
  ASSERT_EQ(r.x.size(), 5u);
  ASSERT_EQ(r.y.size(), 5u);
  const double xs[] = {100, 150, 200, 250, 300};
  const double ys[] = {0, 2, 4, 1, 0};  // file values, integral 350
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(r.x[i], xs[i]);
    // The trapezoid sum is 50 * (2 + 4 + 1) = 350, so the peak value 4 is stored as 4 / 350.
    EXPECT_NEAR(r.y[i], ys[i] / 350.0, 1e-15);
  }
  // The limits reach beyond the table on both sides, where the density counts as 0, so the whole
  // normalised area is found.
  EXPECT_NEAR(r.ProbabilityInt(0, 1000, 0, 0), 1.0, 1e-12);
  // By hand the mean is (2 * 150 + 4 * 200 + 1 * 250) / 7, about 192.86.
  EXPECT_NEAR(r.Mean(), FineMean(r), 1e-6);
  EXPECT_LT(r.Mean(), 200.0);  // more weight below the peak
  EXPECT_NEAR(r.xProbabilityInt(100, 300, 0, 0), r.Mean(), 1e-9);

  // Interpolated density inside, 0 outside; ranges that miss the table.
  EXPECT_NEAR(r.Probability(175, 0, 0), 3.0 / 350.0, 1e-15);
  EXPECT_EQ(r.Probability(99, 0, 0), 0.0);
  EXPECT_EQ(r.Probability(301, 0, 0), 0.0);
  EXPECT_EQ(r.ProbabilityInt(0, 50, 0, 0), 0.0);
  EXPECT_EQ(r.ProbabilityInt(400, 500, 0, 0), 0.0);
  // From 200 to 300 the unnormalised area is 50 * (4 + 1) / 2 + 50 * (1 + 0) / 2 = 150.
  EXPECT_NEAR(r.ProbabilityInt(200, 1000, 0, 0), 150.0 / 350.0, 1e-12);

  TLayerRoughness copy(&r);
  EXPECT_EQ(copy.x, r.x);
  EXPECT_EQ(copy.y, r.y);
  EXPECT_EQ(copy.FileName, r.FileName);
  EXPECT_EQ(copy.Mean(), r.Mean());
  r.Reset();
  EXPECT_TRUE(r.x.empty());
  EXPECT_EQ(r.RoughnessType, RoughnessNone);
  EXPECT_EQ(r.FileName, "");
}

TEST_F(LayerComponents, RoughnessFileFailures) {
  // Unreadable and number-free files: empty table, type 4, the read-file box.
  for (const char* name : {"missing.dat", "roughness_text.dat"}) {
    TLayerRoughness r;
    r.FileName = Fixtures + name;
    EXPECT_FALSE(r.ReadFromFile()) << name;
    // The type is set even when reading fails, so a caller must use the return value to tell
    // whether there is a table.
    EXPECT_EQ(r.RoughnessType, RoughnessFromFile);
    EXPECT_TRUE(r.x.empty());
    EXPECT_TRUE(r.y.empty());
    EXPECT_THAT(MessageDlgX->GetLastMessage(), HasSubstr(name));
  }
  // Densities integrating to 0: kept unnormalised, false, no message.
  TLayerRoughness r;
  r.FileName = Fixtures + "roughness_zero.dat";
  EXPECT_FALSE(r.ReadFromFile());
  EXPECT_EQ(r.x.size(), 3u);
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

TEST(LayerRoughness, DistributionsByType) {
  TLayerRoughness r;
  const double d = 1000, s2 = 100 * 100;
  // A new object has no roughness and acts as a delta at d: an interval around d holds the full
  // probability, and one beside it holds none.
  EXPECT_EQ(r.ProbabilityInt(d - 1, d + 1, d, s2), 1.0);
  EXPECT_EQ(r.xProbabilityInt(d - 1, d + 1, d, s2), d);
  EXPECT_EQ(r.ProbabilityInt(d + 1, d + 2, d, s2), 0.0);
  EXPECT_TRUE(std::isinf(r.Probability(d, d, s2)));
  EXPECT_EQ(r.Probability(d + 1, d, s2), 0.0);
  // Mean takes no thickness and works from the table alone, so it is 0 here although the
  // distribution sits at d.
  EXPECT_EQ(r.Mean(), 0.0);
  EXPECT_FALSE(r.Normalize());

  r.RoughnessType = RoughnessGamma;
  // 1e10 stands in for infinity. A Gamma distribution of mean 1000 and variance 10000 has shape
  // 100 and scale 10, so practically nothing lies beyond it.
  EXPECT_NEAR(r.ProbabilityInt(0, 1e10, d, s2), 1.0, 1e-4);
  EXPECT_NEAR(r.xProbabilityInt(0, 1e10, d, s2), d, 1e-4 * d);
  EXPECT_GT(r.Probability(d, d, s2), 0.0);

  // These types have no density here: they give 0 and do not fall back to the delta.
  for (int type : {1, 2, 5}) {
    r.RoughnessType = type;
    EXPECT_EQ(r.Probability(d, d, s2), 0.0);
    EXPECT_EQ(r.ProbabilityInt(0, 2 * d, d, s2), 0.0);
    EXPECT_EQ(r.xProbabilityInt(0, 2 * d, d, s2), 0.0);
  }
  EXPECT_EQ(RoughnessTypeName(3), "Gamma");
  EXPECT_EQ(RoughnessTypeName(4), "From file");
}

// --- TLayerPorosity --------------------------------------------------------

// Chord-length moments per shape, for the Poisson reference values.
void PoissonReference(int shape, double c, double d, double L, double& F, double& V, double& M) {
  // Rows are indexed by pore shape, columns by the first, second and third moment of the chord for
  // d = 1. A shape outside 0 to 2 would read past the array.
  const double m[3][3] = {{2.0 / 3, 0.5, 0.4}, {1, 1, 1}, {M_PI / 4, 2.0 / 3, 0.1875 * M_PI}};
  F = c * m[shape][0] * d / L;
  V = c * m[shape][1] * d * d / L;
  M = c * m[shape][2] * d * d * d / L;
}

TEST(LayerPorosity, SphericalPoresOfTenPercent) {
  TLayerPorosity p;
  p.Set_D(10);
  p.Set_cV(0.1);
  // The cell edge follows from sphere volume over cell volume: 10 * (pi / 6 / 0.1)^(1/3) =
  // 17.3647. The hit probability is the projected disc over the cell face, pi / 4 * (10 /
  // 17.3647)^2 = 0.26047.
  EXPECT_NEAR(p.L(), 17.3647, 1e-4);
  EXPECT_NEAR(p.c(), 0.26047, 1e-5);
  EXPECT_NEAR(p.F(), 0.1, 1e-12);
  // The stored rows of the spherical table leave a gap around 0.1.
  double F, V, M;
  PoissonReference(PoreSpherical, p.c(), 10, p.L(), F, V, M);
  EXPECT_NEAR(p.V(), V, 1e-10);
  EXPECT_NEAR(p.M(), M, 1e-9);
  // Setting a diameter and a fraction does not switch porosity on; the flag is separate.
  EXPECT_FALSE(p.HasPorosity);
}

TEST(LayerPorosity, FractionInPoresEqualsVolumeFraction) {
  for (int shape : {PoreSpherical, PoreCubical, PoreCircular})
    for (double cV : {0.001, 0.05, 0.3, 0.7}) {
      TLayerPorosity p;
      p.Set_PoreShape(shape);
      p.Set_D(25);
      p.Set_cV(cV);
      // Hit probability times mean chord over cell length is pore volume over cell volume, so F
      // must return the fraction that was set, whatever the shape.
      EXPECT_NEAR(p.F(), cV, 1e-9 * cV) << shape << " " << cV;
    }
}

TEST(LayerPorosity, TableRowsGapsAndEnds) {
  const double d = 10;
  struct Case {
    int shape;
    bool overlapping;
    double cV;
    bool table;  // V and M from the table (S, R below) rather than Poisson
    double S, R;
  } const cases[] = {
      {PoreSpherical, true, 0.31765, true, 0.16411, 0.02981},  // stored middle row
      {PoreSpherical, true, 1.0, true, 0.0, 0.0},              // last row
      {PoreSpherical, true, 1.2, true, 0.0, 0.0},              // above 1
      {PoreSpherical, true, 0.6, false, 0, 0},                 // gap
      {PoreSpherical, false, 0.08684, true, 0.09559, 0.05062},
      {PoreSpherical, false, 0.32115, true, 0.12362, 0.00724},
      {PoreSpherical, false, 0.4, false, 0, 0},   // beyond the densest packing
      {PoreSpherical, false, 1e-6, false, 0, 0},  // below the first row
      {PoreCubical, true, 0.34474, true, 0.27594, 0.04091},
      {PoreCubical, false, 0.343, true, 0.2632, 0.02469},
      {PoreCubical, false, 0.5, false, 0, 0},
      {PoreCircular, true, 0.24591, true, 0.23598, 0.0741},
      {PoreCircular, false, 0.5023, true, 0.12266, -0.02184},
      {PoreCircular, false, 0.6, false, 0, 0},
  };
  for (const Case& k : cases) {
    TLayerPorosity p;
    p.Set_Overlapping(k.overlapping);
    p.Set_PoreShape(k.shape);
    p.Set_D(d);
    p.Set_cV(k.cV);
    double F, V, M;
    PoissonReference(k.shape, p.c(), d, p.L(), F, V, M);
    if (k.table) {
      // Table values are scaled by the diameter and cell length. For cubes at 0.343 = 0.7^3, L =
      // 10 / 0.7 = 14.2857, so V = 100 * 0.2632 / 14.2857 = 1.8424.
      V = d * d * k.S / p.L();
      M = d * d * d * k.R / p.L();
    }
    EXPECT_NEAR(p.F(), F, 1e-11) << k.shape << " " << k.overlapping << " " << k.cV;
    // The absolute term keeps a tolerance where the table gives 0 and the relative one vanishes.
    EXPECT_NEAR(p.V(), V, 1e-9 * std::abs(V) + 1e-15) << k.shape << " " << k.cV;
    EXPECT_NEAR(p.M(), M, 1e-9 * std::abs(M) + 1e-15) << k.shape << " " << k.cV;
  }
}

TEST(LayerPorosity, FirstRowsAgreeWithPoisson) {
  struct Case {
    int shape;
    bool overlapping;
    double cV;
  } const cases[] = {{PoreSpherical, true, 4e-6},       {PoreSpherical, false, 4e-6},
                     {PoreCubical, true, 8e-6},         {PoreCubical, false, 8e-6},
                     {PoreCircular, true, 0.000299953}, {PoreCircular, false, 0.0003}};
  for (const Case& k : cases) {
    TLayerPorosity p;
    p.Set_Overlapping(k.overlapping);
    p.Set_PoreShape(k.shape);
    p.Set_D(10);
    p.Set_cV(k.cV);
    double F, V, M;
    GetPorosityMomentsPoisson(p.c(), 10, k.shape, p.L(), F, V, M);
    // The inequality proves the table was used; without it, a fallback to the Poisson formula
    // would pass the two closeness checks below trivially.
    EXPECT_NE(p.V(), V);  // from the table
    EXPECT_NEAR(p.V(), V, 0.05 * V) << k.shape << " " << k.overlapping;
    EXPECT_NEAR(p.M(), M, 0.05 * M) << k.shape << " " << k.overlapping;
  }
}

TEST(LayerPorosity, InterpolationBetweenNeighbouringRows) {
  // The flag on the last row closes the interval below it: 0.3 finds nothing, while 0.5 itself is
  // still found. At 0.175, three quarters of the way between the first two rows, S = 0.2 + 0.75 *
  // 0.1 = 0.275.
  const TPorosityTableRow table[] = {
      {0.1, 0.2, 0.05, false}, {0.2, 0.3, 0.03, false}, {0.5, 0.1, -0.01, true}};
  struct Case {
    double cV;
    bool found;
    double S, R;
  } const cases[] = {
      {0.05, false, 0, 0},         {0.1, true, 0.2, 0.05}, {0.15, true, 0.25, 0.04},
      {0.175, true, 0.275, 0.035}, {0.2, true, 0.3, 0.03}, {0.3, false, 0, 0},
      {0.5, true, 0.1, -0.01},     {0.6, false, 0, 0},
  };
  for (const Case& k : cases) {
    double S = -9, R = -9;
    EXPECT_EQ(PorosityTableValues(table, false, k.cV, S, R), k.found) << k.cV;
    if (!k.found) continue;
    EXPECT_NEAR(S, k.S, 1e-15) << k.cV;
    EXPECT_NEAR(R, k.R, 1e-15) << k.cV;
  }
  double S = -9, R = -9;
  // With overlapping pores a fraction above the last row counts as found and gives zeros, whereas
  // without overlap the same 0.6 is not found.
  EXPECT_TRUE(PorosityTableValues(table, true, 0.6, S, R));
  EXPECT_EQ(S, 0.0);
  EXPECT_EQ(R, 0.0);
}

TEST(LayerPorosity, DegenerateAndUnknownShapes) {
  const double inf = std::numeric_limits<double>::infinity();
  // A vanishing fraction, a zero diameter and an unknown shape all give an infinite cell, so terms
  // divided by L become 0.
  EXPECT_EQ(TLayerPorosity::UnitCellLength(PoreSpherical, 1e-10, 10), inf);
  EXPECT_EQ(TLayerPorosity::UnitCellLength(PoreSpherical, 0.1, 0), inf);
  EXPECT_EQ(TLayerPorosity::UnitCellLength(3, 0.1, 10), inf);
  EXPECT_EQ(TLayerPorosity::HitProbability(PoreCubical, 1e-10), 0.0);
  EXPECT_EQ(TLayerPorosity::HitProbability(3, 0.1), 0.0);
  EXPECT_NEAR(TLayerPorosity::UnitCellLength(PoreCubical, 0.125, 10), 20.0, 1e-10);
  // For cylinders the fraction is pi / 4 * (d / L)^2, so pi / 16 means L = 2 * d.
  EXPECT_NEAR(TLayerPorosity::UnitCellLength(PoreCircular, M_PI / 16, 10), 20.0, 1e-10);

  TLayerPorosity p;  // cV 0: no porosity effect
  EXPECT_EQ(p.L(), inf);
  EXPECT_EQ(p.c(), 0.0);
  EXPECT_EQ(p.F(), 0.0);
  EXPECT_EQ(p.V(), 0.0);
  EXPECT_EQ(p.M(), 0.0);
  p.Set_cV(0.2);
  p.Set_D(10);
  p.Set_PoreShape(7);
  EXPECT_EQ(p.F(), 0.0);
  EXPECT_EQ(p.V(), 0.0);
}

TEST(LayerPorosity, ResetCopyAndReport) {
  TLayerPorosity p;
  // Each setting differs from its default, so a field missed by the copy or by Reset would show.
  p.HasPorosity = true;
  p.Set_Overlapping(false);
  p.Set_PoreShape(PoreCircular);
  p.Set_D(12.5);
  p.Set_cV(0.25);

  TLayerPorosity copy(&p);
  EXPECT_TRUE(copy.HasPorosity);
  EXPECT_EQ(copy.PoreShape(), PoreCircular);
  EXPECT_FALSE(copy.Overlapping());
  EXPECT_EQ(copy.V(), p.V());
  EXPECT_EQ(copy.L(), p.L());

  std::ostringstream out;
  p.WriteFile(out);
  EXPECT_EQ(out.str(),
            "Porosity volume fraction (%):   25.0000\n"
            "Porosity shape: Circular\n"
            "Porosity diameter:   12.5000\n"
            "Porosity overlap: No overlap\n");

  p.Reset();
  EXPECT_FALSE(p.HasPorosity);
  EXPECT_TRUE(p.Overlapping());
  EXPECT_EQ(p.PoreShape(), PoreSpherical);
  EXPECT_EQ(p.cV(), 0.0);
  EXPECT_EQ(p.V(), 0.0);

  // p is back at its defaults, but the copy keeps its own state. The setter accepts an unknown
  // shape, which shows up only in the report.
  copy.Set_PoreShape(5);
  std::ostringstream unknown;
  copy.WriteFile(unknown);
  EXPECT_THAT(unknown.str(), HasSubstr("Porosity shape: Unknown\n"));
}

}  // namespace
