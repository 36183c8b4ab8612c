#include "engines/reaction/dwba/ContourWaves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <sstream>
#include <vector>

#include "engines/reaction/core/CoulombFunctions.h"
#include "engines/reaction/runtime/Program.h"
#include "engines/reaction/runtime/RunTime.h"

namespace {

using namespace reaction;
using cd = std::complex<double>;
const cd kI(0.0, 1.0);

struct Line {
  int L, NSEG, M;
  double eta, k2, H, R0;
  std::vector<cd> Run(int mode, cd C5, cd C6) const {
    std::vector<cd> table(2 * static_cast<std::size_t>(NSEG) + 2, cd(-7.0, -7.0));
    UNBWAV(L, NSEG, M, table.data(), C5, C6, eta, k2, H, R0, mode);
    return table;
  }
  // t of entry j (0-based).
  double t(int j) const { return j <= NSEG ? (NSEG - j) * M * H : -(j - NSEG - 1) * M * H; }
};

TEST(UnboundWaveTest, PlaneWaveIsItsValueOnTheAxisEverywhere) {
  const Line line{0, 20, 5, 0.0, 0.64, 0.02, 6.0};
  const cd C6(0.3, -1.2);
  const std::vector<cd> table = line.Run(0, 0.0, C6);
  for (int j = 0; j <= line.NSEG; ++j)
    EXPECT_LT(std::abs(table[static_cast<std::size_t>(j)] - C6), 1e-7) << j;
  // Mode 1 with S = 1 is the regular solution: Im C6 on the axis, sin(k z) e^(-k |t|)
  // scaled along the line.
  const std::vector<cd> regular = line.Run(1, 0.0, C6);
  EXPECT_LT(std::abs(regular[static_cast<std::size_t>(line.NSEG)] - C6.imag()), 1e-12);
  EXPECT_EQ(regular[static_cast<std::size_t>(line.NSEG)],
            regular[static_cast<std::size_t>(line.NSEG + 1)]);
  const double k = 0.8;
  for (int j = 0; j < 2 * line.NSEG + 2; ++j) {
    const double t = line.t(j);
    const cd z(line.R0, t);
    // C6 e^(ik(z - R0)) and its mirror.
    const cd H = C6 * std::exp(kI * k * (z - line.R0));
    const cd Hm = std::conj(C6 * std::exp(kI * k * (std::conj(z) - line.R0)));
    const cd expected = std::exp(-k * std::fabs(t)) * 0.5 * kI * (Hm - H);
    EXPECT_LT(std::abs(regular[static_cast<std::size_t>(j)] - expected), 1e-7) << j;
  }
}

TEST(UnboundWaveTest, RecordCountsOfBothModes) {
  // NSEG + 1 values in mode 0, the last one C6; 2 NSEG + 2 in mode 1. NSEG 0: the one
  // value on the axis.
  const cd C6(0.4, -0.9);
  for (int nseg : {2, 0}) {
    SCOPED_TRACE(nseg);
    const Line line{1, nseg, 1, 0.5, 1.0, 0.05, 5.0};
    const auto count = static_cast<std::size_t>(nseg);
    std::vector<cd> table(8, cd(-7.0, -7.0));
    UNBWAV(line.L, line.NSEG, line.M, table.data(), 0.0, C6, line.eta, line.k2, line.H, line.R0, 0);
    for (std::size_t j = 0; j < count + 1; ++j) EXPECT_NE(table[j], cd(-7.0, -7.0));
    for (std::size_t j = count + 1; j < 8; ++j) EXPECT_EQ(table[j], cd(-7.0, -7.0));
    EXPECT_LT(std::abs(table[count] - C6), 1e-15);
    std::fill(table.begin(), table.end(), cd(-7.0, -7.0));
    UNBWAV(line.L, line.NSEG, line.M, table.data(), 0.0, C6, line.eta, line.k2, line.H, line.R0, 1);
    for (std::size_t j = 0; j < 2 * count + 2; ++j) EXPECT_NE(table[j], cd(-7.0, -7.0));
    for (std::size_t j = 2 * count + 2; j < 8; ++j) EXPECT_EQ(table[j], cd(-7.0, -7.0));
  }
}

// Near the axis the function is the outgoing Coulomb wave G + iF continued into the
// plane: its Taylor series about R0 from F, F', G, G' of COULFG, the higher derivatives
// from the radial equation u'' = q u, q = 2 k eta / r + L (L + 1) / r^2 - k^2.
TEST(UnboundWaveTest, NearTheAxisItIsTheOutgoingCoulombWave) {
  struct Case {
    int L;
    double eta, k2, R0;
  };
  for (const Case c : {Case{1, 2.0, 0.64, 6.0}, Case{0, 0.7, 1.0, 4.0}, Case{3, 1.2, 0.25, 8.0}}) {
    SCOPED_TRACE(c.L);
    const Line line{c.L, 600, 1, c.eta, c.k2, 0.025, c.R0};  // from 15 fm above the axis
    const double k = std::sqrt(c.k2), r = c.R0;
    const auto n = static_cast<std::size_t>(c.L + 1), L = n - 1;
    std::vector<double> fg(4 * n);
    COULFG(0, c.eta, k * r, 0.0, c.L + 1, fg.data(), true);
    const cd u0(fg[2 * n + L], fg[L]), u1 = k * cd(fg[3 * n + L], fg[n + L]);
    const double ll = c.L * (c.L + 1.0), a = 2.0 * k * c.eta;
    const double q = a / r + ll / (r * r) - c.k2, q1 = -a / (r * r) - 2 * ll / (r * r * r);
    const double q2 = 2 * a / (r * r * r) + 6 * ll / std::pow(r, 4);
    const double q3 = -6 * a / std::pow(r, 4) - 24 * ll / std::pow(r, 5);
    const cd u2 = q * u0, u3 = q1 * u0 + q * u1, u4 = q2 * u0 + 2.0 * q1 * u1 + q * u2;
    const cd u5 = q3 * u0 + 3.0 * q2 * u1 + 3.0 * q1 * u2 + q * u3;
    const std::vector<cd> out = line.Run(0, 0.0, u0);
    EXPECT_LT(std::abs(out[600] - u0), 1e-14 * std::abs(u0));
    for (int j = 1; j <= 4; ++j) {
      const cd iy(0.0, j * line.H);
      const cd taylor = u0 + iy * u1 + std::pow(iy, 2) / 2.0 * u2 + std::pow(iy, 3) / 6.0 * u3 +
                        std::pow(iy, 4) / 24.0 * u4 + std::pow(iy, 5) / 120.0 * u5;
      const cd stored = out[static_cast<std::size_t>(600 - j)] * std::exp(-k * j * line.H);
      EXPECT_LT(std::abs(stored - taylor), 1e-6 * std::abs(u0)) << j;
    }
  }
}

// Hankel function h1+ of order 1: e^(ikz)(1 + i/(kz)), up to a constant. The start
// values near the top carry a little of the other solution, which dies away as e^(-2kt)
// on the way down; the comparison starts 7 fm below the start.
TEST(UnboundWaveTest, NeutralPWaveFollowsTheClosedForm) {
  const Line line{1, 50, 10, 0.0, 1.0, 0.02, 3.0};
  const double k = 1.0;
  const cd C6(1.0, 0.5), C5(0.2, 0.1);
  const auto Hn = [&](cd z) {
    return C6 * std::exp(kI * k * (z - line.R0)) * (1.0 + kI / (k * z)) /
           (1.0 + kI / (k * line.R0));
  };
  const std::vector<cd> out = line.Run(0, 0.0, C6);
  const std::vector<cd> reg = line.Run(1, C5, C6);
  const cd S = 1.0 + 2.0 * kI * C5;
  for (int j = 0; j < 2 * line.NSEG + 2; ++j) {
    const double t = line.t(j);
    if (std::fabs(t) > 3.0) continue;
    const cd z(line.R0, t);
    if (j <= line.NSEG) {
      EXPECT_LT(std::abs(out[static_cast<std::size_t>(j)] - Hn(z) * std::exp(k * t)), 1e-6) << j;
    }
    const cd expected =
        std::exp(-k * std::fabs(t)) * 0.5 * kI * (std::conj(Hn(std::conj(z))) - S * Hn(z));
    EXPECT_LT(std::abs(reg[static_cast<std::size_t>(j)] - expected), 1e-6) << j;
  }
}

// Reference values from Coulomb functions of complex argument in arbitrary precision:
// k 1, eta 2, L 1 on the line through R0 = 5.
TEST(UnboundWaveTest, CoulombWaveAtComplexRadiusMatchesReferenceValues) {
  const Line line{1, 50, 10, 2.0, 1.0, 0.02, 5.0};
  const int j = 40;  // t = 2
  ASSERT_DOUBLE_EQ(line.t(j), 2.0);
  const std::vector<cd> out = line.Run(0, 0.0, 1.0);
  EXPECT_NEAR(out[j].real(), 2.21258677409, 1e-5);
  EXPECT_NEAR(out[j].imag(), -1.01979313849, 1e-5);
  // C6 = G + iF = H+ at the axis: mode 1 with S = 1 gives e^(-|t|) F(eta, 5 +- 2i).
  double fg[8];
  COULFG(0, 2.0, 5.0, 0.0, 2, fg);
  const cd C6(fg[5], fg[1]);
  const std::vector<cd> reg = line.Run(1, 0.0, C6);
  const int mirror = 2 * line.NSEG + 1 - j;
  ASSERT_DOUBLE_EQ(line.t(mirror), -2.0);
  EXPECT_NEAR(reg[j].real(), 0.161420391889, 1e-5);
  EXPECT_NEAR(reg[j].imag(), 0.147981413798, 1e-5);
  EXPECT_NEAR(reg[static_cast<std::size_t>(mirror)].real(), 0.161420391889, 1e-5);
  EXPECT_NEAR(reg[static_cast<std::size_t>(mirror)].imag(), -0.147981413798, 1e-5);
  // On the axis the regular combination is F itself.
  EXPECT_NEAR(reg[static_cast<std::size_t>(line.NSEG)].real(), fg[1], 1e-12);
}

TEST(UnboundWaveTest, ZeroWaveNumberUsesThePowerLawStart) {
  // k = 0, eta = 0: the outgoing solution is z^(-L); no rescaling along the line. The
  // start ratio is of first order only.
  const Line line{2, 10, 5, 0.0, 0.0, 0.02, 4.0};
  const std::vector<cd> out = line.Run(0, 0.0, 1.0);
  for (int j = 0; j <= line.NSEG; ++j) {
    const cd z(line.R0, line.t(j));
    EXPECT_LT(std::abs(out[static_cast<std::size_t>(j)] - std::pow(z / line.R0, -2.0)), 2e-3) << j;
  }
  // From 40 fm above the axis the start's error has died away near it.
  const Line longer{2, 100, 20, 0.0, 0.0, 0.02, 4.0};
  const std::vector<cd> far = longer.Run(0, 0.0, 1.0);
  for (int j = 90; j <= longer.NSEG; ++j) {
    const cd z(longer.R0, longer.t(j));
    EXPECT_LT(std::abs(far[static_cast<std::size_t>(j)] - std::pow(z / longer.R0, -2.0)), 1e-6)
        << j;
  }
}

TEST(UnboundWaveTest, NegativeWaveNumberSquaredStops) {
  std::ostringstream console;
  engine::RunTime rt(console);
  std::vector<cd> table(4);
  EXPECT_EQ(engine::RunProgram(
                rt, [&] { UNBWAV(0, 1, 1, table.data(), 0.0, 1.0, 0.0, -0.5, 0.1, 5.0, 0); }),
            1);
  EXPECT_NE(console.str().find("Stop in UNBWAV because k2=-0.5 < 0"), std::string::npos)
      << console.str();
}

}  // namespace
