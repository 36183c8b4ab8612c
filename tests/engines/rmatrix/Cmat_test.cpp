/*
 * Tests in-place inversion and multiplication of complex single-precision matrices. Blocks of any
 * tested order sit in the top left corner of a 12 x 12 column-major array, element (i, j) at i +
 * kLd * j. Inversion is checked by multiplying back, and its return value has to tell success from
 * failure.
 */
#include "engines/rmatrix/Cmat.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace {

using rmatrix::cmat::Complex;
constexpr int kLd = 12;

std::array<Complex, kLd * kLd> Random(std::mt19937& gen) {
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::array<Complex, kLd * kLd> a{};
  for (auto& z : a) z = Complex(u(gen), u(gen));
  return a;
}

TEST(Cmat, InverseTimesMatrixIsUnity) {
  std::mt19937 gen(20261217);
  for (int n : {1, 3, 8, 12})
    for (int trial = 0; trial < 20; ++trial) {
      const auto m = Random(gen);
      // Invert overwrites its argument, so the original is kept in m for the product.
      auto inv = m;
      ASSERT_TRUE(rmatrix::cmat::Invert(n, inv.data(), kLd));
      std::array<Complex, kLd * kLd> p{};
      rmatrix::cmat::Multiply(n, n, m.data(), kLd, n, inv.data(), kLd, p.data(), kLd);
      float worst = 0.0f;
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
          worst = std::max(worst, std::abs(p[static_cast<std::size_t>(i + kLd * j)] -
                                           Complex(i == j ? 1.0f : 0.0f)));
      EXPECT_LT(worst, 1e-4f) << "n=" << n << " trial " << trial;
    }
}

TEST(Cmat, InverseLeavesElementsBeyondTheOrderAlone) {
  std::mt19937 gen(7);
  const auto m = Random(gen);
  auto inv = m;
  ASSERT_TRUE(rmatrix::cmat::Invert(4, inv.data(), kLd));
  // Of the 144 elements, the 128 outside the leading 4 x 4 block must match bit for bit, hence the
  // exact comparison.
  for (int j = 0; j < kLd; ++j)
    for (int i = 0; i < kLd; ++i)
      if (i >= 4 || j >= 4) {
        const auto k = static_cast<std::size_t>(i + kLd * j);
        EXPECT_EQ(inv[k], m[k]);
      }
}

TEST(Cmat, SingularMatrixIsReported) {
  std::array<Complex, kLd * kLd> a{};
  for (int i = 0; i < 3; ++i) a[static_cast<std::size_t>(i + kLd * i)] = 1.0f;
  // Copying column 1 over column 2 leaves rows (1,0,0), (0,1,1), (0,0,0). The entries are exact,
  // so elimination meets a true zero pivot and not a rounding residue.
  for (int i = 0; i < 3; ++i)
    a[static_cast<std::size_t>(i + kLd * 2)] = a[static_cast<std::size_t>(i + kLd * 1)];
  EXPECT_FALSE(rmatrix::cmat::Invert(3, a.data(), kLd));  // two equal columns
  std::array<Complex, kLd * kLd> b{};
  b[0] = Complex(std::numeric_limits<float>::infinity(), 0.0f);
  EXPECT_FALSE(rmatrix::cmat::Invert(1, b.data(), kLd));
}

TEST(Cmat, ProductOfRectangularBlocks) {
  std::array<Complex, kLd * kLd> a{}, b{}, c{};
  // a = [[1, i], [2, 0], [0, 1]] (3 x 2), b = [[1, 0, 2], [i, 1, 0]] (2 x 3).
  a[0] = 1.0f;
  a[1] = 2.0f;
  a[2] = 0.0f;
  a[kLd] = Complex(0, 1);
  a[kLd + 1] = 0.0f;
  a[kLd + 2] = 1.0f;
  b[0] = 1.0f;
  b[1] = Complex(0, 1);
  b[kLd] = 0.0f;
  b[kLd + 1] = 1.0f;
  b[2 * kLd] = 2.0f;
  b[2 * kLd + 1] = 0.0f;
  // The 2 is the inner size shared by both factors. Small whole entries keep the products exact,
  // so the results can be compared for equality.
  rmatrix::cmat::Multiply(3, 2, a.data(), kLd, 3, b.data(), kLd, c.data(), kLd);
  EXPECT_EQ(c[0], Complex(0.0f));          // 1*1 + i*i
  EXPECT_EQ(c[kLd], Complex(0.0f, 1.0f));  // 1*0 + i*1
  EXPECT_EQ(c[2 * kLd], Complex(2.0f));    // 1*2
  EXPECT_EQ(c[1], Complex(2.0f));
  EXPECT_EQ(c[2], Complex(0.0f, 1.0f));
}

}  // namespace
