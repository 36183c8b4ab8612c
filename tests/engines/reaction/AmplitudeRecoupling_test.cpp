#include "engines/reaction/core/AmplitudeRecoupling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <sstream>

#include "engines/reaction/core/Coupling.h"
#include "engines/reaction/core/RunData.h"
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

// The later builds' forms, on an engine of the later profile.
class LaterRecouplingTest : public ::testing::Test {
 protected:
  LaterRecouplingTest() : rt(console), eng(rt, DwbaEngine2Profile()) { FACLOG(eng.faclog, 100); }
  std::ostringstream console;
  engine::RunTime rt;
  ReactionEngine eng;
};

// A nucleon (s = 1/2) on a spin-0 target into J = 3/2 at two energies. The pair L = 1,
// j = 3/2 has w = (sqrt(10) / k) sqrt(3) <3/2 m, 0 0 | 3/2 m> <1 0, 1/2 m | 3/2 m>
// = (sqrt(10) / k) sqrt(3) sqrt(2/3) = (sqrt(10) / k) sqrt(2) for both projections; the
// pair L = 0, j = 1/2 cannot make 3/2 with a spin-0 target and adds nothing.
TEST_F(LaterRecouplingTest, YMatrixOfOneEntryByHand) {
  const int entries[] = {3, 1, 2, 1, 1, 2, 0, 0, 0, 0};
  const int pairs[] = {2, 3, 1, 0, 1, 1};
  // Pair 1 at energies 1 and 2, then pair 2 at both.
  const double a[] = {1.0, 0.0, 0.0, 0.5, 0.0, M_PI / 2, 9.0, 9.0, 0.0, 9.0, 9.0, 0.0};
  for (double k : {std::sqrt(10.0), 2 * std::sqrt(10.0)}) {
    const double w = std::sqrt(10.0) / k * std::sqrt(2.0);
    std::vector<double> Y(3, 5.0);
    YMATR(eng, 6, k, 1, 0, 1, entries, pairs, a, Y);
    ASSERT_EQ(Y.size(), 8u);  // 2 energies x 2 projections of a x 1 of b, complex
    for (int ma = 0; ma < 2; ++ma) {
      const std::size_t at = 4 * static_cast<std::size_t>(ma);
      EXPECT_NEAR(Y[at], w, 1e-14) << ma;
      EXPECT_NEAR(Y[at + 1], 0.0, 1e-14) << ma;
      EXPECT_NEAR(Y[at + 2], 0.0, 1e-14) << ma;  // 0.5 exp(i pi / 2) = 0.5 i
      EXPECT_NEAR(Y[at + 3], 0.5 * w, 1e-14) << ma;
    }
  }
  // A spin-0 particle a on a spin-1/2 partner: j = L, and w = sqrt(3) <1 0, 1/2 mb | 3/2 mb>
  // = sqrt(2) with no second factor.
  const int entries0[] = {3, 1, 2, 1, 1, 1, 0, 0, 0, 0};
  const int pairs0[] = {2, 2, 1};
  std::vector<double> Y;
  YMATR(eng, 0, std::sqrt(10.0), 0, 1, 1, entries0, pairs0, a, Y);
  ASSERT_EQ(Y.size(), 8u);  // 2 energies x 1 projection of a x 2 of b
  for (int mb = 0; mb < 2; ++mb) {
    EXPECT_NEAR(Y[4 * mb], std::sqrt(2.0), 1e-14) << mb;
    EXPECT_NEAR(Y[4 * mb + 3], 0.5 * std::sqrt(2.0), 1e-14) << mb;
  }
  EXPECT_EQ(console.str(), "");
}

// Two entries one after the other; the second (J = 1/2) with a spin-1 partner keeps
// zero where |ma + mb| > 2J, and the complex input turns with its phase.
TEST_F(LaterRecouplingTest, YMatrixEntriesAndProjectionsInTheirPlaces) {
  const int entries[] = {3, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 2, 1, 2, 2, 1, 0, 0, 0, 0};
  const int pairs[] = {2, 3, 1, 0, 1, 1};
  const double a[] = {0.0, 1.0, M_PI / 2, 0.3, -0.4, 1.0};
  std::vector<double> Y;
  YMATR(eng, 0, std::sqrt(10.0), 1, 2, 2, entries, pairs, a, Y);
  ASSERT_EQ(Y.size(), 2u * (6 + 6));
  LogFactorials F;
  FACLOG(F, 100);
  const std::complex<double> in1 = std::complex<double>(0.0, 1.0) * std::polar(1.0, M_PI / 2);
  const std::complex<double> in2 = std::complex<double>(0.3, -0.4) * std::polar(1.0, 1.0);
  for (int entry = 0; entry < 2; ++entry)
    for (int ia = 0; ia < 2; ++ia)
      for (int ib = 0; ib < 3; ++ib) {
        const int ma = 1 - 2 * ia, mb = 2 - 2 * ib, t = ma + mb;
        const std::size_t at = 2 * static_cast<std::size_t>(6 * entry + ia + 2 * ib);
        std::complex<double> expected = 0;
        if (entry == 0 && std::abs(t) <= 3)
          expected =
              std::sqrt(3.0) * CLEBG(F, 3, 2, 3, ma, mb, t) * CLEBG(F, 2, 1, 3, 0, ma, ma) * in1;
        if (entry == 1 && std::abs(t) <= 1) expected = CLEBG(F, 1, 2, 1, ma, mb, t) * in2;
        EXPECT_NEAR(Y[at], expected.real(), 1e-14) << entry << ia << ib;
        EXPECT_NEAR(Y[at + 1], expected.imag(), 1e-14) << entry << ia << ib;
        if (std::abs(t) > (entry == 0 ? 3 : 1)) {
          EXPECT_EQ(Y[at], 0.0);
          EXPECT_EQ(Y[at + 1], 0.0);
        }
      }
  // ma = +1/2, mb = +1 of the J = 3/2 entry: <3/2 1/2, 1 1 | 3/2 3/2> = -sqrt(2/5) and
  // <1 0, 1/2 1/2 | 3/2 1/2> = sqrt(2/3), so w = sqrt(3) (-sqrt(2/5)) sqrt(2/3) = -2/sqrt(5);
  // the input i turned by pi / 2 is -1.
  EXPECT_NEAR(Y[0], 2 / std::sqrt(5.0), 1e-14);
  EXPECT_NEAR(Y[1], 0.0, 1e-14);
}

TEST_F(LaterRecouplingTest, YMatrixHeadingAboveSix) {
  const int entries[] = {3, 1, 1, 1, 1, 1, 0, 0, 0, 0};
  const int pairs[] = {2, 3, 1};
  const double a[] = {1.0, 0.0, 0.0};
  std::vector<double> Y;
  YMATR(eng, 6, 1.0, 1, 0, 1, entries, pairs, a, Y);
  EXPECT_EQ(console.str(), "");
  YMATR(eng, 7, 1.0, 1, 0, 1, entries, pairs, a, Y);
  const std::string rule = " " + std::string(62, '-') + "\n";
  EXPECT_EQ(console.str(), "\n                              IQUY[   1 *10]-MATRIX:\n" + rule +
                               "    2J(\u041f)    IPOS     NEN   IPAIR    IAMP  NPAIRS        "
                               "      (unused)\n" +
                               rule);
}

TEST_F(LaterRecouplingTest, OpticalEnginesYMatrixWritesNothing) {
  const int entries[] = {3, 1, 2, 1, 1, 2, 0, 0, 0, 0};
  const int pairs[] = {2, 3, 1, 0, 1, 1};
  const double a[] = {1.0, 0.0, 0.0, 0.5, 0.0, M_PI / 2, 9.0, 9.0, 0.0, 9.0, 9.0, 0.0};
  std::vector<double> later, own;
  YMATR(eng, 0, 2.0, 1, 0, 1, entries, pairs, a, later);
  eng.profile = OpticalEngineProfile();
  for (int iprnt : {7, 10}) {
    YMATR(eng, iprnt, 2.0, 1, 0, 1, entries, pairs, a, own);
    EXPECT_EQ(own, later) << iprnt;
  }
  EXPECT_EQ(console.str(), "");
}

TEST_F(LaterRecouplingTest, ZMatrixCountAndBlockHeadings) {
  int count = 0;
  ZMATR(eng, 4, 2, 2, 2, 3, "+", count, 5);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(console.str(), "");
  count = 0;
  ZMATR(eng, 5, 2, 2, 2, 3, "+", count, 5);
  EXPECT_EQ(count, 4);
  std::string expected;
  for (int MB : {3, 1, -1, -3})
    for (int mub : {1, -1}) {
      char line[100];
      std::snprintf(line, sizeof line, "%3d+, 2MB=%3d,2MUB=%3d,2LB,2MA,2MUA]:\n", 3, MB, mub);
      expected += std::string("\n   COMPLEX MATRIX Z[2JB(\u041f)=") + line +
                  "  2MA 2MUA  IZ   2LB           REAL(Z)     IMAG(Z)\n";
    }
  EXPECT_EQ(console.str(), expected);
  count = 0;
  ZMATR(eng, 0, 1, 1, 1, 0, "-", count, 1);
  EXPECT_EQ(count, 1);
  PRZMAT();
  EXPECT_EQ(console.str(), expected);
}

}  // namespace
