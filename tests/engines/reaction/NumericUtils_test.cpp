/*
 * Checks the small numerical helpers the engine is built on: machine constants, phases, element
 * symbols, array fills and copies, log factorials and two kinds of interpolation. Each test is on
 * its own and shares no state. The interpolations are tried on cubics, which their formulas
 * reproduce exactly, so what remains is rounding.
 */
#include "engines/reaction/core/NumericUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace reaction;

// Comparing bytes is stricter than ==, which takes 0 and -0 as equal.
template <class T>
bool SameBits(T a, T b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(MachineConstants, BitForBit) {
  EXPECT_TRUE(SameBits(EPSMACH(), 2.220446049250313E-16));
  EXPECT_TRUE(SameBits(TINYMACH(), 2.2250738585072014E-308));
  EXPECT_TRUE(SameBits(HUGEMACH(), 8.988465674311579E+307));
  EXPECT_TRUE(SameBits(SAFEMIN(), TINYMACH()));
  EXPECT_TRUE(SameBits(TINYEPS(), 1.0020841800044864E-292));
  EXPECT_TRUE(SameBits(DPI(), 3.141592653589793));
  EXPECT_TRUE(SameBits(EULER(), 0.5772156649015329));
  EXPECT_TRUE(SameBits(RADDEG(), 57.29577951308232));
}

TEST(Phase, MinusOneToTheN) {
  // Negative odd n matter because the remainder of -3 by 2 is -1 in C++, not 1.
  const int n[] = {-4, -3, -1, 0, 1, 2, 4, 7};
  const int expected[] = {1, -1, -1, 1, -1, 1, 1, -1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(IPHASE(n[i]), expected[i]) << n[i];
}

TEST(ElementSymbols, TableEntries) {
  EXPECT_EQ(ELSYMB(1), "H   ");
  EXPECT_EQ(ELSYMB(26), "Fe  ");
  EXPECT_EQ(ELSYMB(74), "We  ");
  EXPECT_EQ(ELSYMB(92), "U   ");
  EXPECT_EQ(ELSYMB(104), "Rf  ");
  EXPECT_EQ(ELSYMB(105), "Ha  ");
  for (int z : {0, -1, 106, 107, 108}) EXPECT_EQ(ELSYMB(z), "    ") << z;
}

// The last argument is the number of elements. The arrays are one longer than most of these
// counts, so the element behind the range shows whether a fill or copy ran too far.
TEST(FillsAndCopies, OneBasedRanges) {
  double d[4] = {1, 1, 1, 1};
  DFILL(2.5, d, 3);
  EXPECT_EQ(d[2], 2.5);
  EXPECT_EQ(d[3], 1.0);
  float r[3] = {0, 0, 0}, r2[3] = {9, 9, 9};
  RFILL(1.5f, r, 2);
  RCOPY(r, r2, 2);
  EXPECT_EQ(r2[1], 1.5f);
  EXPECT_EQ(r2[2], 9.0f);
  int i[2] = {0, 0}, i2[2] = {0, 0};
  IFILL(3, i, 2);
  ICOPY(i, i2, 1);
  EXPECT_EQ(i2[0], 3);
  EXPECT_EQ(i2[1], 0);
  double s[2] = {4, 5}, t[2] = {0, 0};
  DCOPY(s, t, 2);
  EXPECT_EQ(t[1], 5.0);
}

// f(n) is the logarithm of (n - 1)!, shifted by one: f(5) = ln 24. It equals lgamma(n), which
// serves for the large entries. A second FACLOG call extends the table, and place 0 is there to
// make the index start at 1.
TEST(LogFactorials, TableValues) {
  LogFactorials f;
  FACLOG(f, 5);
  EXPECT_EQ(f(1), 0.0);
  EXPECT_EQ(f(2), 0.0);
  EXPECT_NEAR(f(3), std::log(2.0), 1e-15);
  EXPECT_NEAR(f(4), std::log(6.0), 1e-15);
  EXPECT_NEAR(f(5), std::log(24.0), 1e-14);
  FACLOG(f, 550);
  ASSERT_EQ(f.F.size(), 551u);
  EXPECT_NEAR(f(550), std::lgamma(550.0), 1e-12 * std::lgamma(550.0));
  EXPECT_NEAR(f(100), std::lgamma(100.0), 1e-10);
}

TEST(EngineInterpolation, FourPointLagrange) {
  auto cubic = [](double x) { return 2 * x * x * x - x * x + 3 * x - 5; };
  const std::vector<double> X = {0, 1, 2.5, 3, 4.5, 6};
  std::vector<double> Y;
  for (double x : X) Y.push_back(cubic(x));
  for (double x : {0.0, 0.3, 2.7, 4.0, 5.9, 7.0, -1.0})  // inside, at the ends, beyond
    EXPECT_NEAR(DTERP4(x, X.data(), Y.data(), 6), cubic(x), 1e-9) << x;

  std::vector<float> Xf(X.begin(), X.end()), Yf(Y.begin(), Y.end());
  EXPECT_NEAR(TERP4(2.7f, Xf.data(), Yf.data(), 6), cubic(2.7), 1e-3);
  EXPECT_EQ(TERP4(Xf[0], Xf.data(), Yf.data(), 6), Yf[0]);
  // Four points are needed; with three the result is 0, even at a mesh point.
  EXPECT_EQ(TERP4(1.0f, Xf.data(), Yf.data(), 3), 0.0f);
  EXPECT_EQ(DTERP4(1.0, X.data(), Y.data(), 3), 0.0);
}

TEST(EngineInterpolation, CubicHermite) {
  // f = x^3 with slopes 3 x^2: the Hermite cubic is exact.
  const float X[] = {0, 1, 2}, Y[] = {0, 1, 8}, D[] = {0, 3, 12};
  float y = -1;
  TERPC(X, Y, D, 3, 1.5f, y);
  EXPECT_NEAR(y, 3.375f, 1e-5);
  TERPC(X, Y, D, 3, 1.0f, y);
  EXPECT_NEAR(y, 1.0f, 1e-6);
  // TERPC returns 0 outside the mesh, unlike DTERP4 above, which extrapolates.
  for (float x : {-0.5f, 2.5f}) {
    TERPC(X, Y, D, 3, x, y);
    EXPECT_EQ(y, 0.0f);
  }
  TERPC(X, Y, D, 1, 0.0f, y);
  EXPECT_EQ(y, 0.0f);
}

}  // namespace
