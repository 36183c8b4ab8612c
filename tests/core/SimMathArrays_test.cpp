// Array numerics: guards, pruning, sorting, search, statistics, smoothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "core/SimMath.h"

using Doubles = std::vector<double>;

TEST(ScalarGuards, Table) {
  EXPECT_EQ(QuadLogic(true, true), 0);
  EXPECT_EQ(QuadLogic(true, false), 1);
  EXPECT_EQ(QuadLogic(false, true), 2);
  EXPECT_EQ(QuadLogic(false, false), 3);

  EXPECT_EQ(EnsureMin(3, 5), 5);
  EXPECT_EQ(EnsureMin(7, 5), 7);
  EXPECT_EQ(EnsureMax(3, 5), 3);
  EXPECT_EQ(EnsureMax(7, 5), 5);

  EXPECT_EQ(sqrtX(-4), 0.0);
  EXPECT_EQ(sqrtX(0), 0.0);
  EXPECT_EQ(sqrtX(6.25), 2.5);
  EXPECT_EQ(arccosX(1.5), 0.0);
  EXPECT_DOUBLE_EQ(arccosX(-2), std::numbers::pi);
  EXPECT_DOUBLE_EQ(arccosX(0.5), std::acos(0.5));

  std::uint8_t a = 0x12;
  std::uint8_t b = 0xAB;
  Swap(a, b);
  EXPECT_EQ(a, 0xAB);
  EXPECT_EQ(b, 0x12);
}

TEST(ScalarGuards, NearestEvenAndOdd) {
  struct Case {
    double x;
    std::int32_t even;
    std::int32_t odd;
  };
  const Case cases[] = {{-3.7, -2, -3}, {-4.2, -4, -3}, {4.9, 4, 5},   {3.2, 4, 3},
                        {0.0, 0, 1},    {-0.9, 0, 1},   {-1.0, 0, -1}, {2.0, 2, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(NearestEven(c.x), c.even) << c.x;
    EXPECT_EQ(NearestOdd(c.x), c.odd) << c.x;
  }
}

TEST(ArrayFill, ZeroAndOverlappingCopy) {
  Doubles x = {1, 2, 3, 4, 5};
  CopyArray(&x[0], &x[1], 4);  // overlapping move upward
  EXPECT_EQ(x, (Doubles{1, 1, 2, 3, 4}));
  CopyArray(&x[1], &x[0], 4);  // and downward
  EXPECT_EQ(x, (Doubles{1, 2, 3, 4, 4}));
  SetZeroDoubleArray(x);
  EXPECT_EQ(x, Doubles(5, 0.0));
  std::vector<std::int32_t> n = {4, -2, 9};
  SetZeroIntegerArray(n);
  EXPECT_EQ(n, (std::vector<std::int32_t>{0, 0, 0}));
}

TEST(ArrayRemove, ByPosition) {
  struct Case {
    int index;
    Doubles expected;
  };
  const Case cases[] = {
      {0, {2, 3, 0}}, {1, {1, 3, 0}}, {2, {1, 2, 0}}, {3, {1, 2, 3}}, {-1, {1, 2, 3}}};
  for (const Case& c : cases) {
    Doubles x = {1, 2, 3};
    RemoveValue(x, c.index);
    EXPECT_EQ(x, c.expected) << "index " << c.index;
  }
}

TEST(ArrayRemove, ByValueWithinTolerance) {
  struct Case {
    Doubles x;
    double value;
    double tolerance;
    Doubles expected;
    int count;
  };
  const Case cases[] = {
      // relative test: 1.0000001 equals 1 within 1e-6, 1.00001 does not
      {{1, 2, 1.0000001, 3, 1.00001}, 1, 1e-6, {2, 3, 1.00001, 0, 0}, 3},
      // absolute test below the tolerance: 1e-8 counts as 0
      {{0, 5, 1e-8, -2e-7, 3e-6}, 0, 1e-6, {5, 3e-6, 0, 0, 0}, 2},
      {{4, 4, 4}, 4, 1e-6, {0, 0, 0}, 0},
      {{}, 4, 1e-6, {}, 0},
  };
  for (const Case& c : cases) {
    Doubles x = c.x;
    int count = -1;
    RemoveValue(x, c.value, c.tolerance, count);
    EXPECT_EQ(x, c.expected);
    EXPECT_EQ(count, c.count);
  }
}

TEST(ArrayRemove, Duplicates) {
  struct Case {
    Doubles x;
    double tolerance;
    Doubles expected;
    int count;
  };
  const Case cases[] = {
      {{1, 1.005, 2, 1.0, 3}, 0.01, {1, 2, 3, 0, 0}, 3},
      {{3, 3, 3, 3}, 1e-6, {3, 0, 0, 0}, 1},
      {{2, 1, 2, 1, 5}, 1e-6, {2, 1, 5, 0, 0}, 3},
      {{7}, 1e-6, {7}, 1},
      {{}, 1e-6, {}, 0},
  };
  for (const Case& c : cases) {
    Doubles x = c.x;
    int count = -1;
    RemoveDuplicate(x, c.tolerance, count);
    EXPECT_EQ(x, c.expected);
    EXPECT_EQ(count, c.count);
  }
}

TEST(Sorting, Sort2IsStable) {
  Doubles keys = {2, 1, 2};
  Doubles companion = {10, 20, 30};  // a, b, c
  Sort2(keys, companion, false);
  EXPECT_EQ(keys, (Doubles{1, 2, 2}));
  EXPECT_EQ(companion, (Doubles{20, 10, 30}));
}

TEST(Sorting, CompanionsFollowKeysLikeStableSort) {
  // Many ties: every sort must reproduce std::stable_sort on (key, position).
  const Doubles keys0 = {3, 1, 2, 3, 1, 0, 2, 2, 3, -1, 1, 0};
  const std::size_t n = keys0.size();
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return keys0[a] < keys0[b]; });

  Doubles k2 = keys0, c2(n), k4 = keys0, c4a(n), c4b(n), c4c(n), kI = keys0, kP = keys0;
  std::vector<std::int32_t> cI(n);
  std::vector<void*> cP(n);
  std::vector<int> storage(n);
  for (std::size_t i = 0; i < n; ++i) {
    c2[i] = c4a[i] = static_cast<double>(i);
    c4b[i] = 100.0 + static_cast<double>(i);
    c4c[i] = -static_cast<double>(i);
    cI[i] = static_cast<std::int32_t>(i);
    cP[i] = &storage[i];
  }
  Sort2(k2, c2, true);
  Sort4(k4, c4a, c4b, c4c, true);
  Sort2I(kI, cI, true);
  Sort2P(kP, cP, true);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t from = order[i];
    EXPECT_EQ(k2[i], keys0[from]);
    EXPECT_EQ(c2[i], static_cast<double>(from));
    EXPECT_EQ(k4[i], keys0[from]);
    EXPECT_EQ(c4a[i], static_cast<double>(from));
    EXPECT_EQ(c4b[i], 100.0 + static_cast<double>(from));
    EXPECT_EQ(c4c[i], -static_cast<double>(from));
    EXPECT_EQ(cI[i], static_cast<std::int32_t>(from));
    EXPECT_EQ(cP[i], &storage[from]);
  }
  EXPECT_TRUE(Sorted(k2));

  std::vector<std::int32_t> ints = {5, -3, 5, 0, -3};
  EXPECT_FALSE(SortedI(ints));
  SortI(ints, true);
  EXPECT_EQ(ints, (std::vector<std::int32_t>{-3, -3, 0, 5, 5}));
  EXPECT_TRUE(SortedI(ints));
  Doubles plain = {0.5, -1, 0.25};
  Sort(plain, false);
  EXPECT_EQ(plain, (Doubles{-1, 0.25, 0.5}));
}

TEST(Sorting, SortedCountsShortArraysAsSorted) {
  EXPECT_TRUE(Sorted(Doubles{}));
  EXPECT_TRUE(Sorted(Doubles{4}));
  EXPECT_TRUE(Sorted(Doubles{1, 1, 2}));
  EXPECT_FALSE(Sorted(Doubles{1, 2, 1.5}));
}

TEST(Search, IndexTable) {
  struct Case {
    Doubles x;
    double x0;
    int expected;
  };
  const Case cases[] = {
      {{1, 2, 2, 3}, 2, 3},
      {{1, 2, 2, 3}, 0.5, 0},
      {{1, 2, 2, 3}, 3, 4},
      {{1, 2, 2, 3}, 1, 1},
      {{1, 2, 2, 3}, 2.5, 3},
      {{1, 2, 2, 3}, 9, 4},
      {{5}, 5, 1},
      {{5}, 4, 0},
      {{1, 2}, 1.5, 1},
      {{0, 1, 2, 3, 4, 5, 6}, 4.5, 5},
      {{}, 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Index(c.x0, c.x), c.expected) << "x0 = " << c.x0;
}

TEST(Search, Index1EqualsIndexWhateverTheCallBefore) {
  const Doubles a = {0, 1, 2, 2, 3, 5, 8, 13};
  const Doubles b = {-4, -1, 10};
  const Doubles queries = {0.5, 0.7, 2, 2, 4, -9, 13, 20, 1.0, 1.5, 12.9, 7.99, 8, 2.5};
  for (double q : queries) {
    // Alternate tables so the remembered interval belongs to the other array.
    EXPECT_EQ(Index1(q, a), Index(q, a)) << q;
    EXPECT_EQ(Index1(q, b), Index(q, b)) << q;
    EXPECT_EQ(Index1(q, a), Index(q, a)) << q;  // a hit on the remembered interval
    EXPECT_EQ(Index1(q, Doubles{q}), 1);
  }
}

TEST(Search, SmallestDistanceValueAndEquidistant) {
  EXPECT_EQ(SmallestDistanceValue(Doubles{1, 5, 3}, 4), 5);  // 5 and 3 equally near; first wins
  EXPECT_EQ(SmallestDistanceValue(Doubles{1, 5, 3}, 2.9), 3);
  EXPECT_EQ(SmallestDistanceValue(Doubles{-7, 2}, -100), -7);
  EXPECT_EQ(SmallestDistanceValue(Doubles{}, 4), 0);

  struct Case {
    Doubles x;
    bool equidistant;
    double minStep;
    double maxStep;
  };
  const Case cases[] = {
      {{0, 1, 2, 3.0000001}, true, 1, 1.0000001},
      {{0, 1, 3}, false, 1, 2},
      {{3, 2, 1}, false, -1, 0},  // descending: MaxStep stays 0
      {{4}, true, 0, 0},
      {{}, true, 0, 0},
  };
  for (const Case& c : cases) {
    double minStep = -99;
    double maxStep = -99;
    EXPECT_EQ(Equidistant(c.x, minStep, maxStep), c.equidistant);
    EXPECT_DOUBLE_EQ(minStep, c.minStep);
    EXPECT_DOUBLE_EQ(maxStep, c.maxStep);
  }
}

TEST(Statistics, MeansTable) {
  EXPECT_EQ(MeanAbove(Doubles{-3, 1, 5}, 2), 1);
  EXPECT_EQ(MeanAbove(Doubles{-3, 1, 5}, 5), 0);  // strictly greater
  EXPECT_EQ(MeanAbove(Doubles{}, 0), 0);

  EXPECT_DOUBLE_EQ(MeanOfDistribution(Doubles{1, 2, 3}, Doubles{1, 1, 2}), 9.0 / 4);
  EXPECT_EQ(MeanOfDistribution(Doubles{1, 2, 3}, Doubles{1, 1}), 0);   // lengths differ
  EXPECT_EQ(MeanOfDistribution(Doubles{1, 2}, Doubles{1e-21, 0}), 0);  // no weight
  EXPECT_EQ(MeanOfDistribution(Doubles{1, 3}, Doubles{1, -1}), 0);     // weights cancel
  EXPECT_DOUBLE_EQ(MeanOfDistribution(Doubles{2, 4}, Doubles{-1, -3}), 3.5);
}

TEST(Statistics, MedianWholeArraySortsInPlace) {
  Doubles odd = {3, 1, 2};
  EXPECT_EQ(Median(std::span<double>(odd)), 2);
  EXPECT_EQ(odd, (Doubles{1, 2, 3}));
  Doubles even = {4, 1, 3, 2};
  EXPECT_EQ(Median(std::span<double>(even)), 2.5);
  Doubles empty;
  EXPECT_EQ(Median(std::span<double>(empty)), 0);
}

TEST(Statistics, MedianOfRange) {
  const Doubles x = {9, 1, 7, 3, 5};
  struct Case {
    int first;
    int last;
    double expected;
  };
  const Case cases[] = {
      {0, 4, 5}, {1, 3, 3}, {1, 2, 4}, {-5, 1, 5}, {3, 99, 4}, {2, 2, 7}, {3, 2, 0}, {7, 6, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Median(std::span<const double>(x), c.first, c.last), c.expected)
        << c.first << ".." << c.last;
  EXPECT_EQ(x, (Doubles{9, 1, 7, 3, 5}));  // read only
}

TEST(Statistics, MedianArrayWindows) {
  const Doubles x = {0, 10, 20, 100, 30, 40};
  Doubles y(x.size());
  // Width 4 takes i-2 .. i+1: at i = 2 the window is {0, 10, 20, 100}.
  MedianArray(x, y, 4);
  EXPECT_EQ(y, (Doubles{5, 10, 15, 25, 35, 40}));
  MedianArray(x, y, 3);
  EXPECT_EQ(y, (Doubles{5, 10, 20, 30, 40, 35}));
  MedianArray(x, y, 1);
  EXPECT_EQ(y, x);

  Doubles untouched = {-1, -1};
  MedianArray(x, untouched, 3);  // lengths differ
  EXPECT_EQ(untouched, (Doubles{-1, -1}));
}

TEST(Smoothing, ReproducesTheReferenceSequences) {
  struct Case {
    const char* name;
    bool twicing;
    int width;
    Doubles x;
    Doubles expected;
  };
  const Case cases[] = {
      {"ramp, 4253H",
       false,
       4,
       {0, 1, 2, 3, 4, 5, 6, 7},
       {1.4375, 1.671875, 2.15625, 3, 4, 4.84375, 5.328125, 5.5625}},
      {"spike at the end, width 4", false, 4, {0, 0, 0, 0, 0, 0, 10}, Doubles(7, 0.0)},
      {"spike at the start, width 4", false, 4, {10, 0, 0, 0, 0, 0, 0}, Doubles(7, 0.0)},
      {"spike in the middle, width 3", false, 3, {0, 0, 0, 10, 0, 0, 0}, Doubles(7, 0.0)},
      {"spike at the end, width 3",
       false,
       3,
       {0, 0, 0, 0, 0, 0, 10},
       {0, 0, 0, 0, 0.3125, 1.09375, 1.875}},
      {"one element", false, 4, {42}, {42}},
      {"two elements, width 5", false, 5, {1, 3}, {2.5, 2.5}},
      {"twicing, spike at the end, width 3",
       true,
       3,
       {0, 0, 0, 0, 0, 0, 10},
       {0, 0, -0.01953125, -0.05859375, 0.4345703125, 1.72607421875, 3.037109375}},
  };
  for (const Case& c : cases) {
    auto smooth = c.twicing ? SmoothN23HTArray : SmoothN23HArray;
    Doubles y(c.x.size(), -99);
    smooth(c.x, y, c.width);
    EXPECT_EQ(y, c.expected) << c.name;
    // The main window smooths a spectrum into itself.
    Doubles inPlace = c.x;
    smooth(inPlace, inPlace, c.width);
    EXPECT_EQ(inPlace, c.expected) << c.name << " (in place)";
  }
}

TEST(Smoothing, MismatchedOrEmptyArraysAreLeftAlone) {
  const Doubles x = {1, 2, 3};
  Doubles y = {7, 7};
  SmoothN23HArray(x, y, 4);
  EXPECT_EQ(y, (Doubles{7, 7}));
  SmoothN23HTArray(x, y, 4);
  EXPECT_EQ(y, (Doubles{7, 7}));
  Doubles empty;
  SmoothN23HTArray(empty, empty, 4);
  EXPECT_TRUE(empty.empty());
}
