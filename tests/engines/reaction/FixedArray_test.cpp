/*
 * Checks the two promises that users of the array lean on. Fresh storage reads as zero and keeps
 * writes at its first, middle and last elements, and a move hands the same storage to the new
 * owner, leaving the source with size 0 and a null pointer.
 */
#include "engines/reaction/core/FixedArray.h"

#include <gtest/gtest.h>

#include <complex>
#include <utility>

namespace {

using reaction::FixedArray;

// Small tables and those mapped from the system (from 1 MiB on) start as zeros and keep
// what is written anywhere in them.
TEST(FixedArrayTest, ZeroFilledAndWritableOverItsLength) {
  // With 8-byte doubles and the 1 MiB limit the last length is 131072 + 3 = 131075, just past the
  // limit.
  for (std::size_t n :
       {std::size_t(1), std::size_t(1000), FixedArray<double>::kMappedBytes / sizeof(double) + 3}) {
    FixedArray<double> a(n);
    ASSERT_EQ(a.size(), n);
    ASSERT_NE(a.data(), nullptr);
    EXPECT_EQ(a.end() - a.begin(), static_cast<std::ptrdiff_t>(n));
    for (std::size_t i : {std::size_t(0), n / 2, n - 1}) EXPECT_EQ(a[i], 0.0) << n;
    for (std::size_t i : {std::size_t(0), n / 2, n - 1}) a[i] = 1.5 + static_cast<double>(i);
    EXPECT_EQ(a[n - 1], 0.5 + static_cast<double>(n));
  }
  FixedArray<std::complex<double>> c(4);
  EXPECT_EQ(c[3], std::complex<double>(0.0, 0.0));
}

TEST(FixedArrayTest, EmptyAndMoved) {
  FixedArray<double> empty;
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(empty.data(), nullptr);
  FixedArray<double> a(FixedArray<double>::kMappedBytes / sizeof(double));
  a[7] = 2.0;
  const double* p = a.data();
  FixedArray<double> b(std::move(a));
  EXPECT_EQ(b.data(), p);
  EXPECT_EQ(b[7], 2.0);
  EXPECT_EQ(a.size(), 0u);  // NOLINT(bugprone-use-after-move): the moved-from state
  EXPECT_EQ(a.data(), nullptr);
  // c already holds ten elements, so the assignment has to replace live storage.
  FixedArray<double> c(10);
  c = std::move(b);
  EXPECT_EQ(c.data(), p);
  EXPECT_EQ(c.size(), FixedArray<double>::kMappedBytes / sizeof(double));
}

}  // namespace
