// Surface-reach cache: coverage of a starting point by the remembered one in
// both directions, one point per species, replacement only when not
// covered, mass numbers from masses, reset and copy, the one cut-off the
// entries hold for.

#include "physics/transport/ReachSurface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An expected answer of false means the remembered point covers the query; true means no
// remembered point rules it out.
struct Query {
  const char* name;
  int Z, M;
  double D, E, cosAngle;
  bool reaches;
};

// The range is half-open, so End points one past the last row. A wrong row is reported with its
// name and the loop goes on, so one run shows every row that fails.
void ExpectAnswers(const TReachSurface& Cache, const Query* Begin, const Query* End) {
  for (const Query* q = Begin; q != End; ++q)
    EXPECT_EQ(Cache.ReachSurface(q->Z, q->M, q->D, q->E, q->cosAngle), q->reaches) << q->name;
}

// With no entry to compare against the answer is true, even for a depth of 1e9 with zero energy:
// the cache only rules out what a remembered point covers and does not judge the query itself.
TEST(ReachSurface, EmptyCacheLetsEverythingThrough) {
  TReachSurface Cache;
  EXPECT_EQ(Cache.Count(), 0);
  EXPECT_TRUE(Cache.ReachSurface(2, 4, 1e9, 0, 0.0));
  EXPECT_TRUE(Cache.ReachSurface(1, 1.008, -5, 0, -1.0));
  EXPECT_EQ(Cache.Count(), 0);  // asking creates no entry
}

// Towards the front a query is covered when it is at least as deep, has no more energy and has no
// larger cosine. Depth 150, energy 400, cosine 0.5 meets all three against 100, 500, 0.8; the next
// rows break one condition or change the species. The last row would pass a backward test against
// the same numbers, so it shows that a forward entry is not applied to a backward query.
TEST(ReachSurface, TowardsTheFront) {
  TReachSurface Cache;
  Cache.SetDepthEnergy(2, 4, 100, 500, 0.8);
  const Query queries[] = {
      {"deeper, less energy, flatter", 2, 4, 150, 400, 0.5, false},
      {"the point itself", 2, 4, 100, 500, 0.8, false},
      {"within the tolerance", 2, 4, 100 - 5e-7, 500 + 5e-7, 0.8 + 5e-7, false},
      {"shallower", 2, 4, 90, 400, 0.5, true},
      {"more energy", 2, 4, 150, 600, 0.5, true},
      {"steeper", 2, 4, 150, 400, 0.9, true},
      {"another element", 1, 4, 150, 400, 0.5, true},
      {"another isotope", 2, 3, 150, 400, 0.5, true},
      {"another species", 1, 1, 150, 400, 0.5, true},
      {"towards the back", 2, 4, 90, 400, -0.5, true},
  };
  ExpectAnswers(Cache, std::begin(queries), std::end(queries));
}

// For negative cosines the depth comparison turns round and the cosines compare by magnitude:
// depth 40 is covered by 50 but 60 is not, and -0.5 is flatter than -0.6 while -0.7 is steeper.
TEST(ReachSurface, TowardsTheBack) {
  TReachSurface Cache;
  Cache.SetDepthEnergy(1, 1, 50, 300, -0.6);
  const Query queries[] = {
      {"farther from the back, less energy, flatter", 1, 1, 40, 200, -0.5, false},
      {"nearer the back", 1, 1, 60, 200, -0.5, true},
      {"more energy", 1, 1, 40, 400, -0.5, true},
      {"steeper", 1, 1, 40, 200, -0.7, true},
      {"towards the front", 1, 1, 60, 200, 0.5, true},
  };
  ExpectAnswers(Cache, std::begin(queries), std::end(queries));
}

TEST(ReachSurface, ReplacedOnlyWhenNotCovered) {
  TReachSurface Cache;
  Cache.SetDepthEnergy(2, 4, 100, 500, 0.8);
  Cache.SetDepthEnergy(2, 4, 120, 450, 0.7);  // covered: nothing changes
  ASSERT_EQ(Cache.Count(), 1);
  EXPECT_EQ(Cache.Entry(0).D, 100);
  EXPECT_EQ(Cache.Entry(0).E, 500);
  EXPECT_EQ(Cache.Entry(0).cosAngle, 0.8);

  // Being shallower is enough to replace the point, and all three values change together, although
  // energy and cosine are both lower than before.
  Cache.SetDepthEnergy(2, 4, 80, 450, 0.7);  // shallower: replaces
  ASSERT_EQ(Cache.Count(), 1);
  EXPECT_EQ(Cache.Entry(0).D, 80);
  EXPECT_EQ(Cache.Entry(0).E, 450);
  EXPECT_EQ(Cache.Entry(0).cosAngle, 0.7);
  // The old point is forgotten: one point per species.
  EXPECT_TRUE(Cache.ReachSurface(2, 4, 150, 480, 0.5));
  // 400 lies below the new energy of 450. The 480 just above does not, though the forgotten 500
  // would have covered it.
  EXPECT_FALSE(Cache.ReachSurface(2, 4, 150, 400, 0.5));

  Cache.SetDepthEnergy(1, 1, 10, 100, 0.9);  // another species gets its own entry
  ASSERT_EQ(Cache.Count(), 2);
  EXPECT_EQ(Cache.Entry(1).Z, 1);
  EXPECT_FALSE(Cache.ReachSurface(2, 4, 150, 400, 0.5));
}

// Masses are rounded to the nearest whole number, so 3.9 and 4.2 both lead to the entry with M =
// 4.
TEST(ReachSurface, MassNumbersFromMasses) {
  TReachSurface Cache;
  Cache.SetDepthEnergy(2, 3.9, 100, 500, 0.8);
  Cache.SetDepthEnergy(2, 4.2, 80, 450, 0.7);  // same entry
  ASSERT_EQ(Cache.Count(), 1);
  EXPECT_EQ(Cache.Entry(0).M, 4);
  EXPECT_EQ(Cache.Entry(0).D, 80);

  // Halves go to the even neighbour: 4.5 gives 4 where rounding away from zero would give 5, while
  // 3.5 and 5.5 give 4 and 6.
  struct Case {
    double M;
    int A;
  } const cases[] = {{4.5, 4}, {5.5, 6}, {3.5, 4}, {1.00782503, 1}};
  for (const Case& k : cases) {
    TReachSurface c;
    c.SetDepthEnergy(7, k.M, 100, 500, 0.8);
    ASSERT_EQ(c.Count(), 1);
    EXPECT_EQ(c.Entry(0).M, k.A) << k.M;
    EXPECT_FALSE(c.ReachSurface(7, k.A, 150, 400, 0.5)) << k.M;
    EXPECT_FALSE(c.ReachSurface(7, k.M, 150, 400, 0.5)) << k.M;
  }
}

// The starting values -1 and 0 differ from the expected results, so a Preset that wrote nothing
// would be noticed.
TEST(ReachSurface, NeutralEntriesCoverNothing) {
  double E = -1, D = 0;
  TReachSurface::Preset(0.3, E, D);
  EXPECT_EQ(E, 0);
  EXPECT_TRUE(std::isinf(D) && D > 0);
  TReachSurface::Preset(-0.3, E, D);
  EXPECT_TRUE(std::isinf(D) && D < 0);

  TReachSurface Cache;
  // The return value is the entry's index. A missing species gets an entry on the first call; the
  // second call has the opposite direction and still finds index 0.
  EXPECT_EQ(Cache.GetDepthEnergy(2, 4, 0.5), 0);
  EXPECT_EQ(Cache.GetDepthEnergy(2, 4, -0.5), 0);  // found, not created again
  EXPECT_EQ(Cache.AddDepthEnergy(1, 1, -0.5), 1);
  // No finite depth gets past an infinite one, and an energy of 1 is above the neutral 0, so even
  // 1e30 is not covered.
  EXPECT_TRUE(Cache.ReachSurface(2, 4, 1e30, 1, 0.0));
  EXPECT_TRUE(Cache.ReachSurface(1, 1, -1e30, 1, -1.0));
}

TEST(ReachSurface, ResetAndCopy) {
  TReachSurface Cache;
  Cache.SetDepthEnergy(2, 4, 100, 500, 0.8);
  Cache.SetDepthEnergy(1, 1, 50, 300, -0.6);

  TReachSurface Copy;
  // This entry must vanish in SetEqual, which replaces the contents instead of merging them.
  // Asking for exactly this point later would give false if it had survived.
  Copy.SetDepthEnergy(3, 7, 1, 1, 1);
  Copy.SetEqual(Cache);
  ASSERT_EQ(Copy.Count(), 2);
  EXPECT_EQ(Copy.Entry(0).Z, 2);
  EXPECT_EQ(Copy.Entry(1).Z, 1);
  EXPECT_FALSE(Copy.ReachSurface(2, 4, 150, 400, 0.5));
  EXPECT_TRUE(Copy.ReachSurface(3, 7, 1, 1, 1));

  Cache.Reset();
  EXPECT_EQ(Cache.Count(), 0);
  EXPECT_TRUE(Cache.ReachSurface(2, 4, 150, 400, 0.5));
  EXPECT_FALSE(Copy.ReachSurface(2, 4, 150, 400, 0.5));  // the copy is independent

  Copy.SetEqual(Cache);
  EXPECT_EQ(Copy.Count(), 0);
}

// An empty cache serves any cut-off. The first entry then fixes it at 500, and both the lower 50
// and the higher 1000 are refused; a copy takes the cut-off along, and Reset frees it for another
// value.
TEST(ReachSurface, ServesTheCutOffOfItsFirstEntryUntilReset) {
  TReachSurface Cache;
  EXPECT_TRUE(Cache.Serves(500));
  EXPECT_TRUE(Cache.Serves(50));
  Cache.SetDepthEnergy(2, 4.0026, 100, 500, 0.8, 500);
  EXPECT_TRUE(Cache.Serves(500));
  EXPECT_FALSE(Cache.Serves(50));
  EXPECT_FALSE(Cache.Serves(1000));
  Cache.SetDepthEnergy(1, 1.008, 50, 300, -0.6, 500);
  EXPECT_EQ(Cache.Count(), 2);

  TReachSurface Copy;
  Copy.SetEqual(Cache);
  EXPECT_TRUE(Copy.Serves(500));
  EXPECT_FALSE(Copy.Serves(50));

  Cache.Reset();
  EXPECT_TRUE(Cache.Serves(50));
  Cache.SetDepthEnergy(2, 4.0026, 100, 500, 0.8, 50);
  EXPECT_TRUE(Cache.Serves(50));
  EXPECT_FALSE(Cache.Serves(500));
}

}  // namespace
