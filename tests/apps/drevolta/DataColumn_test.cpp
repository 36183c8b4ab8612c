// Data columns: derivatives and interpolation that respect layer breaks,
// merging of equal abscissae, growth, the list of columns and titles.
#include "apps/drevolta/model/DataColumn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TDataColumn MakeColumn(const std::vector<double>& x, const std::vector<double>& y,
                       const std::vector<int>& breaks = {}) {
  TDataColumn c;
  std::vector<bool> b(x.size(), false);
  for (int k : breaks) b[static_cast<std::size_t>(k)] = true;
  c.AddXYBreakArray(x, y, b);
  return c;
}

double Slope(const TDataColumn& c, int a, int b) { return (c.y[b] - c.y[a]) / (c.x[b] - c.x[a]); }

// The three-point derivative at x[i] from points a < b < c on uneven steps,
// written from the Lagrange parabola through the three points.
double Parabola(const std::vector<double>& x, const std::vector<double>& y, int a, int b, int c,
                int at) {
  const double X = x[at];
  const double la = ((X - x[b]) + (X - x[c])) / ((x[a] - x[b]) * (x[a] - x[c]));
  const double lb = ((X - x[a]) + (X - x[c])) / ((x[b] - x[a]) * (x[b] - x[c]));
  const double lc = ((X - x[a]) + (X - x[b])) / ((x[c] - x[a]) * (x[c] - x[b]));
  return la * y[a] + lb * y[b] + lc * y[c];
}

TEST(DataColumnDifferentiate, SegmentRulesTable) {
  // Ten points on uneven steps of a curve that is no parabola, so that every
  // rule gives a value of its own.
  const std::vector<double> x = {0, 1, 2.5, 3, 5, 6, 6.5, 8, 9, 11};
  std::vector<double> y;
  for (double v : x) y.push_back(std::sin(v) + v * v * v / 10);

  struct Case {
    const char* name;
    std::vector<int> breaks;
    std::vector<double> expected;
  };
  const TDataColumn plain = MakeColumn(x, y);
  const auto central = [&](int i) { return Slope(plain, i - 1, i + 1); };
  const auto back3 = [&](int i) { return Parabola(x, y, i - 2, i - 1, i, i); };
  const auto fwd3 = [&](int i) { return Parabola(x, y, i, i + 1, i + 2, i); };
  std::vector<double> none = {Slope(plain, 0, 1)};
  for (int i = 1; i <= 8; ++i) none.push_back(central(i));
  none.push_back(back3(9));

  // Break after point 4: point 4 from 2, 3, 4; point 5 from 5, 6, 7.
  std::vector<double> after4 = none;
  after4[4] = back3(4);
  after4[5] = fwd3(5);
  // Breaks after 4 and 5: point 5 is a segment of its own; point 6 opens one.
  std::vector<double> single5 = after4;
  single5[5] = 0;
  single5[6] = fwd3(6);
  // Break after point 1: point 1 closes a segment of two (slope), point 2 opens.
  std::vector<double> after1 = none;
  after1[1] = Slope(plain, 0, 1);
  after1[2] = fwd3(2);
  // Break after point 8: the last point is alone (its slope to point 8 is
  // still taken: no flag rule for it), point 8 from 6, 7, 8.
  std::vector<double> after8 = none;
  after8[8] = back3(8);
  after8[9] = Slope(plain, 8, 9);
  // Break after point 7: point 8 opens a two-point segment at n-2.
  std::vector<double> after7 = none;
  after7[7] = back3(7);
  after7[8] = Slope(plain, 8, 9);  // the last point reaches back over the break: no rule for it

  const Case cases[] = {
      {"no break", {}, none},
      {"break after 4", {4}, after4},
      {"one-point segment", {4, 5}, single5},
      {"break after 1", {1}, after1},
      {"break after 8", {8}, after8},
      {"break after 7", {7}, after7},
  };
  for (const Case& c : cases) {
    TDataColumn col = MakeColumn(x, y, c.breaks);
    col.Differentiate();
    ASSERT_EQ(col.NumPoints, 10) << c.name;
    for (int k = 0; k < 10; ++k)
      EXPECT_NEAR(col.y[k], c.expected[k], 1e-12) << c.name << " point " << k;
    EXPECT_EQ(col.x, x) << c.name;
  }
}

TEST(DataColumnDifferentiate, FewPointsAndZeroSteps) {
  struct Case {
    const char* name;
    std::vector<double> x, y;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"empty", {}, {}, {}},
      {"one point", {3}, {7}, {0}},
      {"two points", {1, 3}, {2, 8}, {3, 3}},
      // Point 2's neighbours share its x: the central difference is 0; the
      // last point's first step is 0, so its slope to point 3 is taken.
      {"neighbours at one x", {0, 1, 1, 1, 2}, {0, 1, 2, 3, 4}, {1, 2, 0, 2, 1}},
      // Two equal x at the end: the three-point rule falls back to a slope.
      {"equal last two", {0, 1, 1}, {0, 2, 4}, {2, 4, 2}},
  };
  for (const Case& c : cases) {
    TDataColumn col = MakeColumn(c.x, c.y);
    col.Differentiate();
    ASSERT_EQ(col.y.size(), c.expected.size()) << c.name;
    for (std::size_t k = 0; k < c.expected.size(); ++k)
      EXPECT_NEAR(col.y[k], c.expected[k], 1e-12) << c.name << " point " << k;
  }
}

TEST(DataColumnDifferentiate, ThreePointRulesAreExactOnAParabola) {
  // y = x^2 on uneven steps, broken after point 3: the one-sided three-point
  // values at every segment end are the exact slope 2x; so are the central
  // differences (exact for a parabola at the midpoint only, so not used).
  const std::vector<double> x = {0.5, 1.25, 3, 3.5, 3.5, 4.75, 7, 7.5};
  std::vector<double> y;
  for (double v : x) y.push_back(v * v);
  TDataColumn col = MakeColumn(x, y, {3});
  col.Differentiate();
  for (int k : {3, 4, 7}) EXPECT_NEAR(col.y[k], 2 * x[k], 1e-12) << "point " << k;
}

TEST(DataColumnInterpolate, BreaksDuplicatesAndRange) {
  // Two layers joined at x = 3: the first ends with a break at (3, 30), the
  // second starts at (3, 50).
  const TDataColumn c = MakeColumn({0, 1, 2, 3, 3, 4, 5}, {0, 10, 20, 30, 50, 60, 70}, {3});
  const TDataColumn gap = MakeColumn({0, 1, 2, 4, 5}, {0, 10, 20, 40, 50}, {2});
  struct Case {
    const char* name;
    const TDataColumn& column;
    double xs, expected;
  } cases[] = {
      {"inside a segment", c, 1.5, 15},
      {"first point", c, 0, 0},
      {"last point", c, 5, 70},
      {"below the range", c, -0.1, 0},
      {"above the range", c, 5.1, 0},
      {"held by two points", c, 3, 40},
      {"segment's last point", gap, 2, 20},
      {"between segments", gap, 3, 0},
      {"next segment", gap, 4.5, 45},
  };
  for (const Case& k : cases) EXPECT_DOUBLE_EQ(k.column.Interpolate(k.xs), k.expected) << k.name;
  EXPECT_EQ(TDataColumn().Interpolate(0), 0);
}

TEST(DataColumnDeleteIdenticalX, RunningMeanOfEqualAbscissae) {
  struct Case {
    std::vector<double> x, y;
    std::vector<double> ex, ey;
  } cases[] = {
      {{1, 2, 1}, {2, 5, 4}, {1, 2}, {3, 5}},
      {{1, 1, 1}, {4, 8, 16}, {1}, {(4 + 8) / 4.0 + 16 / 2.0}},
      {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
      {{5}, {1}, {5}, {1}},
  };
  for (const Case& c : cases) {
    TDataColumn col = MakeColumn(c.x, c.y);
    col.DeleteIdenticalX();
    EXPECT_EQ(col.x, c.ex);
    EXPECT_EQ(col.y, c.ey);
    EXPECT_EQ(col.NumPoints, static_cast<int>(c.ex.size()));
    EXPECT_EQ(col.Break.size(), c.ex.size());
  }
  // The survivor keeps its flag; the merged point's flag goes.
  TDataColumn flagged = MakeColumn({1, 2, 1}, {0, 0, 0}, {2});
  flagged.DeleteIdenticalX();
  EXPECT_FALSE(flagged.HasBreak());
}

TEST(DataColumn, GrowthTrimExtremesAndDelete) {
  TDataColumn c;
  EXPECT_EQ(c.MinX(), 0);
  EXPECT_EQ(c.MaxX(), 0);
  EXPECT_EQ(c.MinY(), 0);
  EXPECT_EQ(c.MaxY(), 0);
  for (int k = 0; k < 101; ++k) c.AddXYFast(k, -k, k == 50);
  EXPECT_EQ(c.NumPoints, 101);
  EXPECT_EQ(c.x.size(), 200u);  // two steps of 100
  c.Trim();
  EXPECT_EQ(c.x.size(), 101u);
  EXPECT_EQ(c.y.size(), 101u);
  EXPECT_EQ(c.Break.size(), 101u);
  EXPECT_TRUE(c.HasBreak());
  EXPECT_EQ(c.MinY(), -100);
  EXPECT_EQ(c.MaxX(), 100);
  c.AddXY(-5, 3, false);
  EXPECT_EQ(c.x.size(), 102u);
  EXPECT_EQ(c.MinX(), -5);
  EXPECT_EQ(c.MaxY(), 3);

  c.DeleteXY(-1);
  c.DeleteXY(102);
  EXPECT_EQ(c.NumPoints, 102);
  c.DeleteXY(50);
  EXPECT_EQ(c.NumPoints, 101);
  EXPECT_EQ(c.x[50], 51);
  EXPECT_FALSE(c.HasBreak());

  c.Abs();
  EXPECT_EQ(c.MinY(), 0);
  EXPECT_EQ(c.y[100], 3);

  // A deep copy; sources of unequal length give their common length.
  TDataColumn copy;
  copy.Title = "old";
  c.Title = "Au : Energy [keV]";
  copy.SetEqual(c);
  EXPECT_EQ(copy.Title, c.Title);
  EXPECT_EQ(copy.x, c.x);
  c.y[0] = 99;
  EXPECT_NE(copy.y[0], 99);
  TDataColumn shortest;
  shortest.AddXYBreakArray({1, 2, 3}, {4, 5}, {false, true, false});
  EXPECT_EQ(shortest.NumPoints, 2);
  EXPECT_EQ(shortest.x.size(), 2u);
  shortest.AddXYArray({7}, {8, 9});
  EXPECT_EQ(shortest.NumPoints, 3);
}

TEST(DataColumnArray, IndexTitlesDeleteAndCopy) {
  TDataColumnArray a;
  EXPECT_EQ(a.CreateColumn(), 0);
  EXPECT_EQ(a.CreateColumn(), 1);
  EXPECT_EQ(a.CreateColumn(), 2);
  a.SetTitle(0, "A");
  a.SetTitle(1, "B");
  a.SetTitle(2, "A");
  a.SetTitle(3, "ignored");
  a.SetTitle(-1, "ignored");
  EXPECT_EQ(a.NumberOfColums(), 3);
  EXPECT_EQ(a.Index("A"), 0);
  EXPECT_EQ(a.Index("B"), 1);
  EXPECT_EQ(a.Index("a"), -1);
  EXPECT_EQ(a.Index("C"), -1);
  EXPECT_EQ(a.GetTitle(5), "");
  a.Column[2]->AddXYFast(1, 1, false);

  TDataColumnArray b;
  b.SetEqual(a);
  EXPECT_EQ(b.NumberOfColums(), 3);
  // A column still in a run of fast appends is copied without its spare room.
  EXPECT_EQ(a.Column[2]->x.size(), 100u);
  EXPECT_EQ(b.Column[2]->NumPoints, 1);
  EXPECT_EQ(b.Column[2]->x.size(), 1u);
  EXPECT_EQ(b.GetTitle(2), "A");
  EXPECT_NE(b.Column[2].get(), a.Column[2].get());

  a.DeleteColumn(7);
  a.DeleteColumn(0);
  EXPECT_EQ(a.NumberOfColums(), 2);
  EXPECT_EQ(a.Index("A"), 1);
  a.Column[0]->AddXYFast(1, 1, false);
  a.TrimAll();
  EXPECT_EQ(a.Column[0]->x.size(), 1u);
  a.Reset();
  EXPECT_EQ(a.NumberOfColums(), 0);
}

TEST(Title, ReactionAndDataTypeAtTheFirstSeparator) {
  struct Case {
    const char* title;
    const char* reaction;
    const char* type;
  } cases[] = {
      {"Au-197(He-4,He-4) : Final depth resolution [1E15 at./cm2]", "Au-197(He-4,He-4)",
       "Final depth resolution [1E15 at./cm2]"},
      {"A : B : C", "A", "B : C"},
      {" : x", "", "x"},
      {"no separator", "", " separator"},
      {"é: x", "", " x"},  // characters, not bytes
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TitleReaction(c.title), c.reaction) << c.title;
    EXPECT_EQ(TitleDataType(c.title), c.type) << c.title;
  }
}

}  // namespace
