#include "engines/reaction/core/AmplitudeRecoupling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engines/reaction/runtime/RunTime.h"

namespace {

using namespace reaction;

// A 3/2 entry formed by a proton on a spin-0 target, decaying by alpha emission to a
// 3/2 final state through the pair (2L', 2j') = (4, 4) of label 1; a second pair (0, 0)
// carries label 2 and is not selected. For each entrance projection pair the squares
// of the recoupled amplitudes sum to the input's square (the Clebsch-Gordan
// coefficients are orthonormal).
TEST(AmplitudeRecouplingTest, RecouplesSelectedPairsOnly) {
  LogFactorials F;
  FACLOG(F, 100);
  const int pairs[] = {4, 4, 1, 0, 0, 2};
  const int entries[] = {3, 1, 2, 1, 1, 2, 0, 0, 0, 0};
  const double in[] = {0.5, -1.0, 2.0, 0.25, 9.0, 9.0, 9.0, 9.0};  // pair 1, then pair 2
  const int nJR = 4, nL = 3, block = 2, nB = 2;
  std::vector<double> out(2 * block * nL * nB * nJR, 7.0);
  ANGCF2(F, nJR, 3, 1, 0, 1, 0, nB, 1, nL, block, 1, 1, pairs, entries, in, out.data());
  for (int mB = 1; mB <= nB; ++mB)
    for (int e = 0; e < block; ++e) {
      double sum = 0;
      for (int M = 1; M <= nJR; ++M) {
        for (int L = 0; L < nL; ++L) {
          const std::size_t at = 2 * (e + block * (L + nL * ((mB - 1) + nB * (M - 1))));
          if (L != 2) {
            EXPECT_EQ(out[at], 0.0);
            EXPECT_EQ(out[at + 1], 0.0);
          } else {
            sum += out[at] * out[at] + out[at + 1] * out[at + 1];
          }
        }
      }
      EXPECT_NEAR(sum, in[2 * e] * in[2 * e] + in[2 * e + 1] * in[2 * e + 1], 1e-12) << mB << e;
    }
}

TEST(AmplitudeRecouplingTest, ZMatrixSetUpAndListing) {
  std::ostringstream console;
  engine::RunTime rt(console);
  std::vector<double> z = {1.0};
  ZMATR(rt, 0, 3, 2, 1, 1, 1, z);
  EXPECT_EQ(console.str(), " REQUIRED WORKSPACE FOR Z-MATRIX=        12\n");
  ASSERT_EQ(z.size(), 12u);
  EXPECT_EQ(z[0], 0.0);

  for (std::size_t i = 0; i < z.size(); ++i) z[i] = 0.5 * static_cast<double>(i + 1);
  console.str("");
  PRZMAT(rt, 3, 2, 1, 1, 1, z.data());
  EXPECT_EQ(console.str(),
            " Complex Z-matrix:\n"
            " L=0..  2  MB=  1  mua=  1  MA=  1  mub=  1\n"
            " ( 5.0000D-01  1.0000D+00)   ( 1.5000D+00  2.0000D+00)\n"
            " ( 2.5000D+00  3.0000D+00)   (\n"
            " L=0..  2  MB=  2  mua=  1  MA=  1  mub=  1\n"
            " ( 3.5000D+00  4.0000D+00)   ( 4.5000D+00  5.0000D+00)\n"
            " ( 5.5000D+00  6.0000D+00)   (\n");
}

// One entry of two pairs at one energy, k = sqrt(10) fm^-1 so that Y = a exp(i phase).
TEST(AmplitudeRecouplingTest, YMatrixTablesAndListing) {
  std::ostringstream console;
  engine::RunTime rt(console);
  const int entries[] = {3, 1, 1, 1, 1, 2, 0, 0, 0, 0};
  const int pairs[] = {2, 3, 1, 4, 3, 1};
  const double a[] = {1.0, 0.0, M_PI / 2, 0.0, -2.0, 0.0};
  std::vector<double> Y;
  YMATR(rt, 1, std::sqrt(10.0), 1, entries, pairs, a, Y);
  ASSERT_EQ(Y.size(), 4u);
  EXPECT_NEAR(Y[0], 0.0, 1e-15);
  EXPECT_NEAR(Y[1], 1.0, 1e-15);
  EXPECT_NEAR(Y[3], -2.0, 1e-15);
  EXPECT_EQ(console.str(),
            "\n                              IQUY[   1 *10]-MATRIX:\n"
            "      3     1     1     1     1     2     0     0     0     0\n"
            "\n                              IMATR[   2 *3]-MATRIX:\n"
            "      2     3     1\n      4     3     1\n"
            "\n                              OMATR[   1]-MATRIX:\n"
            "      1         1\n"
            " REQUIRED WORKSPACE FOR Y-MATRIX=         4\n"
            " ( 6.1232D-17  1.0000D+00)   ( 0.0000D+00 -2.0000D+00)\n");
}

}  // namespace
