// Matrices, the contour tracer, the contour levels and the chart windows'
// data texts, without widgets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "apps/drevolta/model/ChartData.h"
#include "apps/drevolta/model/ConRec.h"
#include "apps/drevolta/model/DataMatrix.h"

namespace {

TEST(DataMatrix, AxisValuesMatchWithinTheTolerance) {
  TDataMatrix m;
  // The third argument fills every cell of z, so a cell that still reads 0 after a SetZ call was
  // not written. SetZ looks its node up by axis values, while z is indexed by position, x first.
  m.SetSize(2, 2, 0);
  m.SetX({1000, 5e-7});
  m.SetY({1, 2});
  m.SetZ(1000.0005, 2, 7);  // relative 5e-7: the node at 1000
  EXPECT_EQ(m.z[0][1], 7);
  m.SetZ(1000.002, 1, 8);  // relative 2e-6: none
  EXPECT_EQ(m.z[0][0], 0);
  // Relative to 5e-7 the distance to 0 is 100 percent, so the relative test alone would never find
  // this node.
  m.SetZ(0, 1, 9);  // both below 1e-6: the absolute test
  EXPECT_EQ(m.z[1][0], 9);
}

TEST(DataMatrix, SizesCopiesAndExtremes) {
  TDataMatrix m;
  // Without cells the minimum lies above the maximum, so a range taken from an empty matrix is
  // upside down.
  EXPECT_EQ(m.MinZ(), std::numeric_limits<double>::max());
  EXPECT_EQ(m.MaxZ(), std::numeric_limits<double>::lowest());
  m.SetSize(2, 3, 1.5);
  m.Title = "Au : Final depth resolution [1E15 at./cm2]";
  m.SetX({10, 20});
  m.SetSize(3, 2, -1);  // the title goes, axis values stay
  EXPECT_EQ(m.Title, "");
  // The slot gained by growing from two to three x values starts at 0. The cells are refilled even
  // where they existed before: z[0][1] held 1.5 and reads -1 at the end of this test.
  EXPECT_EQ(m.x, (TVector{10, 20, 0}));
  ASSERT_EQ(m.z.size(), 3u);
  EXPECT_EQ(m.z[2], (TVector{-1, -1}));
  m.Title = "t";
  m.z[1][1] = 4;
  TDataMatrix copy;
  copy.SetEqual(m);
  EXPECT_EQ(copy.Title, "t");
  EXPECT_EQ(copy.z, m.z);
  EXPECT_EQ(copy.MaxZ(), 4);
  EXPECT_EQ(copy.MinZ(), -1);
  // Sources longer or shorter than the sized matrix copy what fits.
  copy.SetX({1, 2, 3, 4, 5});
  EXPECT_EQ(copy.x, (TVector{1, 2, 3}));
  copy.SetZMatrix({{9}});
  EXPECT_EQ(copy.z[0], (TVector{9, -1}));
}

// All cells hold the same Value, so it is minimum and maximum at once. With nx or ny of 0 there is
// no cell to hold it.
TDataMatrix Titled(const std::string& Title, double Value, int nx = 2, int ny = 2) {
  TDataMatrix m;
  m.SetSize(nx, ny, Value);
  m.Title = Title;
  return m;
}

TEST(SimMatrixData, SmallMatricesAndReactionsGo) {
  TSimMatrixData data;
  EXPECT_EQ(data.Energy, -1);
  EXPECT_EQ(data.Angle, -1);
  EXPECT_EQ(data.Depth, -1);
  data.AddMatrix(Titled("Au : Final depth resolution [1E15 at./cm2]", 3));
  data.AddMatrix(Titled("Si : Final depth resolution [1E15 at./cm2]", 0));
  data.AddMatrix(Titled("O : Final depth resolution [1E15 at./cm2]", -2));
  data.AddMatrix(Titled("C : x", 5, 0, 2));
  data.AddMatrix(Titled("N : x", 5, 2, 0));
  data.AddMatrix(Titled("Au : Energy [keV]", 1));
  // A matrix of zeros goes as well as a negative one, so the limit itself does not survive. The C
  // and N matrices have no cells, so their 5 is stored nowhere and they go too.
  data.DeleteMatrixSmaller(0);
  ASSERT_EQ(data.Count(), 2);
  EXPECT_EQ(data.Get_Reaction(0), "Au");
  EXPECT_EQ(data.Get_DataType(1), "Energy [keV]");
  EXPECT_TRUE(data.MatrixIsFinalResolution(0));
  EXPECT_FALSE(data.MatrixIsFinalResolution(1));
  // Only two matrices are left, so index 2 is out of range and answers false.
  EXPECT_FALSE(data.MatrixIsFinalResolution(2));
  EXPECT_EQ(data.Index("Au : Energy [keV]"), 1);
  EXPECT_EQ(data.Index("au : Energy [keV]"), -1);

  TSimMatrixData other;
  other.AddMatrix(Titled("Si : a", 1));
  other.AddMatrix(Titled("Au : b", 1));
  other.AddMatrix(Titled("Si : c", 1));
  other.AddMatrix(Titled("Au : d", 1));
  // The two Au entries sit at 1 and 3. Removing the first moves the second down to 2, and it must
  // still be found.
  other.DeleteReaction("Au");
  ASSERT_EQ(other.Count(), 2);
  EXPECT_EQ(other.GetTitle(0), "Si : a");
  EXPECT_EQ(other.GetTitle(1), "Si : c");
  data.AddReaction("Si", other);
  ASSERT_EQ(data.Count(), 4);
  EXPECT_EQ(data.GetTitle(3), "Si : c");
  // Reactions of the list's own matrices: copies, the sources kept.
  data.AddReaction("Au", data);
  // The two Au matrices present before the call are copied, 4 + 2 = 6. Copies appended during the
  // call must not count as sources, or the list would go on growing.
  EXPECT_EQ(data.Count(), 6);
  EXPECT_EQ(data.GetTitle(5), "Au : Energy [keV]");
  EXPECT_EQ(data.GetTitle(9), "");
}

struct TSegment {
  double x1, y1, x2, y2;
  int Width, Colour;
  double Level;
};

// Keeps the segments in the order in which ConRec reports them; the first test depends on that
// order when it reads Segments[0] and Segments[1].
class TRecorder : public IContourReceiver {
 public:
  void AddLine(double x1, double y1, double x2, double y2, int W, int C, double L) override {
    Segments.push_back({x1, y1, x2, y2, W, C, L});
  }
  std::vector<TSegment> Segments;
};

TEST(ConRec, TheTwoByTwoGridAndLevelsAtCorners) {
  const TVector x{0, 1}, y{0, 1};
  const TMatrix d{{0, 0}, {1, 1}};
  TRecorder r;
  // The four bounds are node indices with both ends included, so 0 to 1 covers two nodes. After
  // the axes come the number of levels and, for each level, its value, line width and colour.
  ConRec(d, 0, 1, 0, 1, x, y, 1, {0.5}, {2}, {4}, r);
  ASSERT_EQ(r.Segments.size(), 2u);
  const TSegment& a = r.Segments[0];
  const TSegment& b = r.Segments[1];
  // Here z equals x, so the 0.5 contour is the vertical line x = 0.5. It comes in two halves
  // because the cell is cut into triangles that meet at its centre (0.5, 0.5). These coordinates
  // are exact in binary, so they can be compared without a tolerance.
  EXPECT_EQ((std::vector<double>{a.x1, a.y1, a.x2, a.y2}), (std::vector<double>{0.5, 0.5, 0.5, 0}));
  EXPECT_EQ((std::vector<double>{b.x1, b.y1, b.x2, b.y2}), (std::vector<double>{0.5, 0.5, 0.5, 1}));
  EXPECT_EQ(a.Width, 2);
  EXPECT_EQ(a.Colour, 4);
  EXPECT_EQ(a.Level, 0.5);

  struct TCase {
    const char* Name;
    TMatrix d;
    double Level;
    // In the diagonal case the corners (0, 1) and (1, 0) and the centre all have the value 1. Each
    // half of the diagonal is an edge shared by two triangles and is reported by both, which makes
    // 2 * 2 = 4.
    std::size_t Segments;
  } cases[] = {
      {"level at the cell minimum", {{0, 0}, {1, 1}}, 0, 0},
      {"cell above every level", {{2, 3}, {4, 5}}, 1, 0},
      {"cell below every level", {{2, 3}, {4, 5}}, 6, 0},
      // Corners on the level: segments along triangle edges (cases 1 to 3).
      {"two corners and the centre on the level: the diagonal, twice", {{0, 1}, {1, 2}}, 1, 4},
      {"level at the cell maximum", {{0, 0}, {0, 1}}, 1, 0},
  };
  for (const TCase& c : cases) {
    TRecorder rec;
    ConRec(c.d, 0, 1, 0, 1, x, y, 1, {c.Level}, {1}, {14}, rec);
    EXPECT_EQ(rec.Segments.size(), c.Segments) << c.Name;
  }
  TRecorder none;
  // With a level count of 0 the three level arrays are empty, so none of their elements may be
  // read.
  ConRec(d, 0, 1, 0, 1, x, y, 0, {}, {}, {}, none);
  EXPECT_TRUE(none.Segments.empty());
}

TEST(ConRec, ContoursOfAPlaneAreStraightLinesOnTheirLevels) {
  // z = x + y on a 20 x 20 grid of uneven spacing.
  TVector x, y;
  for (int i = 0; i < 20; ++i) {
    x.push_back(i + 0.1 * i * i / 19);
    y.push_back(2 * i - 0.05 * i * i / 19);
  }
  TMatrix d(20, TVector(20));
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j)
      d[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = x[i] + y[j];
  // The axes end at 20.9 and 37.05, so z runs from 0 to 57.95 and all three levels cross the grid.
  const TVector levels{5.3, 17.77, 33.1};
  TRecorder r;
  ConRec(d, 0, 19, 0, 19, x, y, 3, levels, {1, 1, 1}, {1, 2, 3}, r);
  // Exact doubles serve as keys here and in the comparison further down. That works because the
  // receiver is handed the level unchanged, not a recomputed value.
  std::map<double, int> perLevel;
  for (const TSegment& s : r.Segments) {
    ++perLevel[s.Level];
    // Every end on its level.
    EXPECT_NEAR(s.x1 + s.y1, s.Level, 1e-12);
    EXPECT_NEAR(s.x2 + s.y2, s.Level, 1e-12);
  }
  EXPECT_EQ(perLevel.size(), 3u);
  // The segments of one level lie on one straight line x + y = level, and
  // together they span it across the grid from border to border.
  for (double level : levels) {
    double lo = 1e300, hi = -1e300;
    for (const TSegment& s : r.Segments)
      if (s.Level == level) {
        lo = std::min({lo, s.x1, s.x2});
        hi = std::max({hi, s.x1, s.x2});
      }
    // The line x = level - y starts at the left border or where y reaches its top, and ends at the
    // right border or where y reaches its bottom. For 17.77 that is x from 0 to 17.77; for 33.1 it
    // is the full width, 0 to 20.9.
    const double xFrom = std::max(x.front(), level - y.back());
    const double xTo = std::min(x.back(), level - y.front());
    EXPECT_NEAR(lo, xFrom, 1e-9) << level;
    EXPECT_NEAR(hi, xTo, 1e-9) << level;
  }
}

TEST(ContourLevels, EvenlyInsideTheRangeEveryFifthInColour) {
  // 25 levels cut the range into 26 equal steps of 1, so level k lies at k + 1 and neither end of
  // the range is a level itself.
  const std::vector<double> levels = ContourLevels(0, 26, 25);
  ASSERT_EQ(levels.size(), 25u);
  for (int k = 0; k < 25; ++k) EXPECT_NEAR(levels[static_cast<std::size_t>(k)], k + 1, 1e-12);
  // In these rows a multiple of 5 gets width 2, a legend entry and the colour k - 1, except that k
  // = 0 gets 1. The others share the thin line in colour 14.
  struct {
    int k, Width, Colour;
    bool Legend;
  } styles[] = {{0, 2, 1, true},  {1, 1, 14, false}, {5, 2, 4, true},
                {10, 2, 9, true}, {20, 2, 19, true}, {24, 1, 14, false}};
  for (const auto& s : styles) {
    const TContourLevelStyle st = ContourLevelStyle(s.k);
    EXPECT_EQ(st.Width, s.Width) << s.k;
    EXPECT_EQ(st.Colour, s.Colour) << s.k;
    EXPECT_EQ(st.InLegend, s.Legend) << s.k;
  }
  EXPECT_EQ(ContourLegendText(levels[20], "."), "Depth resolution 21.0");
  EXPECT_EQ(ContourSegmentText(12.5, "."), "Depth resolution 12.50E15 at./cm2");
  // A range given downwards: the same levels, ascending.
  EXPECT_EQ(ContourLevels(26, 0, 3), ContourLevels(0, 26, 3));
  EXPECT_TRUE(ContourLevels(0, 1, 0).empty());
}

TEST(XYChartData, BreaksPaddingAndScales) {
  TXYChartData data;
  std::vector<double> x, y;
  std::vector<bool> brk(10, false);
  for (int i = 0; i < 10; ++i) {
    x.push_back(i);
    y.push_back(2 + i / 3.0);
  }
  // The flag belongs to the last point before the gap, so the row of dashes follows point 3.
  brk[3] = true;
  data.AddData(x, y, brk, "Au : a");
  const std::string text = data.DataText(".");
  // The cells "-", "-" right before point 4.
  EXPECT_NE(text.find("3\t3\r\n-\t-\r\n4\t3.33333333333333\r\n"), std::string::npos) << text;

  TXYChartData two;
  // An empty break array stands for a set without breaks.
  two.AddData({1, 2, 3}, {1, 2, 3}, {}, "a");
  two.AddData({1, 2, 3, 4, 5}, {0.5, 1.5, 2.5, 3.5, 4.5}, {}, "b");
  EXPECT_EQ(two.DataText("."),
            "1\t1\t1\t0.5\r\n2\t2\t2\t1.5\r\n3\t3\t3\t2.5\r\n-\t-\t4\t3.5\r\n-\t-\t5\t4.5\r\n");
  EXPECT_EQ(two.DataText(","),
            "1\t1\t1\t0,5\r\n2\t2\t2\t1,5\r\n3\t3\t3\t2,5\r\n-\t-\t4\t3,5\r\n-\t-\t5\t4,5\r\n");
  EXPECT_EQ(TXYChartData().DataText("."), "");

  TXYChartData pos, neg;
  pos.AddData({1, 2}, {2, 5}, {}, "p");
  neg.AddData({1, 2}, {-4, -1}, {}, "n");
  // Zero stays on the axis, and the end away from it gets 3 percent of room: 5 * 1.03 = 5.15 and
  // -4 * 1.03 = -4.12.
  EXPECT_NEAR(XYScaleY(pos).Min, 0, 1e-12);
  EXPECT_NEAR(XYScaleY(pos).Max, 5.15, 1e-12);
  EXPECT_NEAR(XYScaleY(neg).Min, -4.12, 1e-12);
  EXPECT_NEAR(XYScaleY(neg).Max, 0, 1e-12);
  EXPECT_EQ(XYScaleX(pos).Min, 0);
  EXPECT_NEAR(XYScaleX(pos).Max, 2.06, 1e-12);
  EXPECT_EQ(TXYChartData().MaxY(), 0);

  // Updating replaces the points of the first set of that title; an unknown
  // title and an empty array change nothing.
  EXPECT_TRUE(two.UpdateData({7}, {8}, {}, "b"));
  EXPECT_FALSE(two.UpdateData({7}, {8}, {}, "c"));
  EXPECT_FALSE(two.AddXYData({}, {}, {}, 0));
  // There are two sets, so index 5 is refused.
  EXPECT_FALSE(two.AddXYData({1}, {1}, {}, 5));
  EXPECT_EQ(two.Sets[1].x, (std::vector<double>{7}));
  EXPECT_EQ(PointMarkText(1.23456, -2, "."), "x: 1.235\ry: -2.000");
}

TEST(ContourDataText, OneLinePerYValue) {
  TDataMatrix m;
  m.SetSize(3, 2, 0);
  // The outer index is x, so a text line gathers one element from each inner vector: the first
  // line is z[0][0], z[1][0], z[2][0], that is 1, 3, 5.
  m.z = {{1, 2}, {3, 4.5}, {5, 6}};
  EXPECT_EQ(ContourDataText(&m, "."), "1\t3\t5\r\n2\t4.5\t6\r\n");
  EXPECT_EQ(ContourDataText(nullptr, "."), "");
}

}  // namespace
