// The engines of the earlier design: the single-depth optical model and its 19-argument
// driver, single-channel collision elements, the Legendre resonance sums, and their
// cross-sections against independent partial-wave amplitudes.
#include "engines/rmatrix/SingleChannel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "engines/rmatrix/OpticalModel.h"
#include "tests/engines/rmatrix/EngineTestRun.h"
#include "tests/engines/rmatrix/ReferenceSpinHalf.h"

namespace {

using namespace rmatrix;
using reaction::test::WorkingFolder;
using rmatrix::test::CopyDeck;
using rmatrix::test::Lines;
using rmatrix::test::RunEngine;
using rmatrix::test::Values;

// Casts an int counter for use as a subscript. A negative i would wrap to a huge index, so callers
// pass only values from 0 up.
std::size_t I(int i) { return static_cast<std::size_t>(i); }

// Fills the 20 values that follow the energy, charge, mass and form code in the OMSCAT call.
// Entries 2 to 7 are the real central depths of l = 0..5, here all equal to c0, and entry 8 is
// their common energy slope. Entries 12 and 19 are not set and stay 0 through the value
// initialisation.
OmArguments Potential(float c0, float slope) {
  OmArguments p{};
  p[0] = 1.25f, p[1] = 0.6f;
  for (std::size_t l = 0; l < 6; ++l) p[2 + l] = c0;
  p[8] = slope;
  p[9] = 1.3f, p[10] = 0.5f, p[11] = 6.0f;
  p[13] = 1.1f, p[14] = 0.6f, p[15] = 5.0f, p[16] = 1.3f, p[17] = 1.2f, p[18] = 0.6f;
  return p;
}

// With six equal per-wave depths the two depth models must agree for l = 0..5, in both the X and Y
// arrays and for both spin directions. The arrays are indexed from 1, so wave l sits at l + 1, and
// the entry Y[2][8] checked for inequality belongs to l = 7.
TEST(SingleDepth, SameSMatrixAsEqualPerWaveDepths) {
  for (float e : {3.0f, 8.0f, 20.0f}) {
    auto standard = std::make_unique<OmStore>();
    auto single = std::make_unique<OmStore>();
    single->depth = DepthModel::SingleDepth;
    OMSCAT(*standard, -e, 6, 12.0f, 2, Potential(50.0f, -0.3f));
    OMSCAT(*single, -e, 6, 12.0f, 2, Potential(50.0f, -0.3f));
    for (int jj = 1; jj <= 2; ++jj)
      for (int l = 0; l <= 5; ++l) {
        EXPECT_FLOAT_EQ(standard->X[I(jj)][I(l + 1)], single->X[I(jj)][I(l + 1)]) << e << " " << l;
        EXPECT_FLOAT_EQ(standard->Y[I(jj)][I(l + 1)], single->Y[I(jj)][I(l + 1)]) << e << " " << l;
      }
    // Above l = 5 the single depth keeps its energy term; the standard module drops it.
    EXPECT_NE(standard->Y[2][8], single->Y[2][8]) << e;
  }
  // The depths D are set to six different values on purpose. Each checked l must still give c0 +
  // c1 E = 50 - 0.3 * 10 = 47, which shows that the single-depth model does not read D and has no
  // upper limit in l.
  PotentialStore p;
  p.c0[1] = 50.0f;
  p.c1[1] = -0.3f;
  p.D = {1, 2, 3, 4, 5, 6};
  for (int l : {0, 3, 9})
    EXPECT_FLOAT_EQ(RealVolumeDepth(p, DepthModel::SingleDepth, l, 10.0f), 47.0f);
}

// A depth that falls below zero with energy is cut to zero instead of turning the well repulsive.
// Apart from the depth and slope both runs have the same inputs, so the results are compared
// exactly, without a tolerance.
TEST(SingleDepth, NegativeDepthGivesNoRealCentralPotential) {
  auto negative = std::make_unique<OmStore>();
  auto zero = std::make_unique<OmStore>();
  negative->depth = zero->depth = DepthModel::SingleDepth;
  OMSCAT(*negative, -10.0f, 6, 12.0f, 2, Potential(5.0f, -1.0f));  // 5 - 10 < 0
  OMSCAT(*zero, -10.0f, 6, 12.0f, 2, Potential(0.0f, 0.0f));
  for (int jj = 1; jj <= 2; ++jj)
    for (int l = 0; l < 12; ++l) {
      EXPECT_EQ(negative->X[I(jj)][I(l + 1)], zero->X[I(jj)][I(l + 1)]) << l;
      EXPECT_EQ(negative->Y[I(jj)][I(l + 1)], zero->Y[I(jj)][I(l + 1)]) << l;
    }
}

// Checks the reordering in two ways: with marker values that reveal where each file entry lands,
// and with a real potential that must give the same Y values as the long argument form.
TEST(SingleDepth, NineteenArgumentDriver) {
  std::array<float, 21> file{};
  // The file array counts from 1 and leaves entry 0 unused. Value 100 + i marks file entry i, so
  // the expected list below reads as a permutation: argument 3 comes from file entry 14, argument
  // 7 from entry 15 and the last one from entry 11.
  for (int i = 1; i <= 15; ++i) file[I(i)] = static_cast<float>(100 + i);
  const OmArguments15 q = NineteenArgumentsFromFile(file);
  EXPECT_THAT(q, ::testing::ElementsAre(101, 102, 103, 114, 104, 105, 106, 115, 107, 108, 109, 110,
                                        112, 113, 111));
  const OmArguments p = FromNineteenArguments(q);
  // Arguments 5..7 as the 24-argument form, 8..19 as its 13..24.
  EXPECT_EQ(p[0], 101);
  EXPECT_EQ(p[2], 103);
  // The depths of l = 1..5 do not exist in the short form and are filled with 0. This is harmless
  // only with DepthModel::SingleDepth, which takes the l = 0 depth for each wave.
  for (std::size_t i = 3; i < 8; ++i) EXPECT_EQ(p[i], 0.0f);
  for (std::size_t i = 8; i < 20; ++i) EXPECT_EQ(p[i], q[i - 5]);
  // The 15 values of a proton deck are the 20-value file without the depths of l = 1..5.
  std::array<float, 21> full{};
  const OmArguments pot = Potential(50.0f, -0.3f);
  std::array<float, 21> fromPot{};
  // File order p1..p20 of the argument order used above.
  const int order[20] = {1, 2, 3, 4, 5, 6, 7, 8, 19, 9, 10, 11, 20, 12, 13, 14, 15, 17, 18, 16};
  // order[i] is the file position of argument i, so this loop inverts the reordering. The slope
  // pot[8], for example, goes to file position 19.
  for (std::size_t i = 0; i < 20; ++i) fromPot[I(order[i])] = pot[i];
  std::array<float, 21> fifteen{};
  for (int i = 1; i <= 3; ++i) fifteen[I(i)] = fromPot[I(i)];
  // Skipping five positions drops the file entries 4 to 8. The slope then moves from 19 to 14,
  // which is where NineteenArgumentsFromFile looks for argument 3, and FromNineteenArguments puts
  // that back at p[8].
  for (int i = 4; i <= 15; ++i) fifteen[I(i)] = fromPot[I(i + 5)];
  auto a = std::make_unique<OmStore>();
  auto b = std::make_unique<OmStore>();
  a->depth = b->depth = DepthModel::SingleDepth;
  OMSCAT(*a, -6.0f, 6, 12.0f, 2, NineteenArgumentsFromFile(fifteen));
  OMSCAT(*b, -6.0f, 6, 12.0f, 2, pot);
  for (int l = 0; l < 10; ++l) EXPECT_EQ(a->Y[2][I(l + 1)], b->Y[2][I(l + 1)]) << l;
  (void)full;
}

// ChannelsOf takes the channel spin, then the target spin, then the number N of partial waves, and
// lists the channels by rising L and, within one L, by rising J.
TEST(SingleChannel, ChannelsByEngineAndTargetSpin) {
  const EngineConfig alpha = RmatrixAlphaEngine4Config();
  const EngineConfig proton = RmatrixProtonEngine3Config();
  // Alpha on a spin-0 target: J = L, channel L + 1.
  const auto a0 = ChannelsOf(alpha, 0.0f, 0.0f, 4);
  ASSERT_EQ(a0.size(), 4u);
  for (int L = 0; L < 4; ++L) {
    EXPECT_EQ(a0[I(L)].L, L);
    EXPECT_EQ(a0[I(L)].J, static_cast<float>(L));
    EXPECT_EQ(a0[I(L)].number, L + 1);
  }
  // Alpha on spin 1: J = |L - 1| .. L + 1; the earlier window leaves the s wave out.
  const auto a1 = ChannelsOf(alpha, 1.0f, 1.0f, 3);
  // L = 0 gives J = 1 alone, L = 1 gives J = 0, 1, 2 and L = 2 gives J = 1, 2, 3.
  EXPECT_EQ(a1.size(), 1u + 3u + 3u);
  EXPECT_EQ(a1[0].J, 1.0f);
  EngineConfig window = alpha;
  window.single.fullSpinRange = false;
  const auto w1 = ChannelsOf(window, 1.0f, 1.0f, 3);
  for (const EarlyChannel& c : w1) EXPECT_NE(c.L, 0);
  // Protons on spin 0: J = L -+ 1/2, numbers (j - 1) N + L + 1.
  const auto p0 = ChannelsOf(proton, 0.5f, 0.0f, 3);
  ASSERT_EQ(p0.size(), 5u);
  EXPECT_EQ(p0[0].J, 0.5f);
  EXPECT_EQ(p0[1].J, 0.5f);
  // j counts the J values of one L. With N = 3 the channel L = 1, J = 1/2 has j = 1 and number 0 +
  // 1 + 1 = 2, and L = 1, J = 3/2 has j = 2 and number 3 + 1 + 1 = 5. Numbers therefore have gaps
  // and are not positions in the list.
  EXPECT_EQ(p0[1].number, 2);
  EXPECT_EQ(p0[2].J, 1.5f);
  EXPECT_EQ(p0[2].number, 5);
  // The largest number comes from the highest j and the highest L: (2 - 1) * 5 + 4 + 1 = 10. One
  // more wave gives 6 + 5 + 1 = 12, which LargestChannel reports without refusing it; the engine
  // run makes that check.
  EXPECT_EQ(LargestChannel(proton, 0.0f, 5), 10);
  EXPECT_EQ(LargestChannel(proton, 0.0f, 6), 12);  // beyond the order 11
  EXPECT_THAT(EarlyChannelSpins(proton, 0.0f), ::testing::ElementsAre(0.5f));
  EXPECT_THAT(EarlyChannelSpins(proton, 1.0f), ::testing::ElementsAre(0.5f, 1.5f));
}

// Compares the elements with omega^2 (1 + iPR) / (1 - iPR). For real P and R the quotient has
// modulus 1, so each |U| must be 1 whatever the R value, and that is checked separately from the
// phase.
TEST(SingleChannel, CollisionElementsAndTheClosedForm) {
  const std::vector<EarlyChannel> channels = {{0, 0.5f, 1}, {1, 0.5f, 2}, {1, 1.5f, 5}};
  const float P[3] = {0.3f, 0.12f, 0.02f};
  const std::vector<Complex> omega = {std::polar(1.0f, 0.3f), std::polar(1.0f, -0.7f),
                                      std::polar(1.0f, 1.1f)};
  const Complex i1(0.0f, 1.0f);
  const std::vector<float> R = {0.8f, -2.5f, 30.0f};
  const auto U = CollisionElements(channels, R, omega, P, 11, 3.0f);
  for (std::size_t k = 0; k < 3; ++k) {
    // P is indexed by L and not by channel, so both L = 1 channels share 0.12.
    const float p = P[channels[k].L];
    const Complex closed = omega[k] * omega[k] * (1.0f + i1 * p * R[k]) / (1.0f - i1 * p * R[k]);
    EXPECT_NEAR(std::abs(U[k] - closed), 0.0f, 2e-6f) << k;
    EXPECT_NEAR(std::abs(U[k]), 1.0f, 2e-6f) << k;
  }
  // With R = 0 the quotient is exactly 1, so the elements must equal omega^2 without a tolerance.
  const auto hard = CollisionElements(channels, {0.0f, 0.0f, 0.0f}, omega, P, 11, 3.0f);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(hard[k], omega[k] * omega[k]);
  // A level exactly at the energy: the element is the limit of the closed form from both
  // sides, the others are untouched.
  const std::vector<EarlyLevel> level = {{1, 0, 1.5f, 0.2f, 0, 0, 3.0f}};
  std::vector<float> Rat = R;
  // The level lies at 3.0 and the sum is taken at 3.0, so it divides by zero and gives infinity.
  // Put into the closed form directly, that would be infinity over infinity, hence the need for
  // the limit.
  Rat[2] = LevelSum(level, channels[2], 3.0f);
  ASSERT_TRUE(std::isinf(Rat[2]));
  const auto on = CollisionElements(channels, Rat, omega, P, 11, 3.0f);
  // Near the level x = PR is about +-5000, and the quotient is -1 + 2 / (1 + x^2) + 2ix / (1 +
  // x^2). The imaginary part, about 4e-4, changes sign with the side and cancels in the mean. What
  // remains is about 8e-8 away from -1, well inside the tolerance, while one side alone would miss
  // it.
  Complex mean(0.0f);
  for (float side : {-1.0f, 1.0f}) {
    const float Rs = LevelSum(level, channels[2], 3.0f + side * 1e-6f);
    mean += 0.5f * omega[2] * omega[2] * (1.0f + i1 * P[1] * Rs) / (1.0f - i1 * P[1] * Rs);
  }
  EXPECT_NEAR(std::abs(on[2] - mean), 0.0f, 1e-6f);
  EXPECT_EQ(on[0], U[0]);
  EXPECT_EQ(on[1], U[1]);
}

// A level feeds a channel when both its L and its J lie within 0.1 of the channel's values. A
// difference of 0.09 is accepted and one of 0.1 is not, so neither value has to be an exact float
// match.
TEST(SingleChannel, LevelsFeedOnlyTheirOwnChannel) {
  const EarlyChannel c{1, 1.5f, 5};
  struct Case {
    float L, J;
    bool feeds;
  };
  for (const Case& k :
       {Case{1.0f, 1.5f, true}, Case{1.09f, 1.41f, true}, Case{1.1f, 1.5f, false},
        Case{1.0f, 1.6f, false}, Case{1.0f, 0.5f, false}, Case{2.0f, 1.5f, false}}) {
    const std::vector<EarlyLevel> lv = {{k.L, 0, k.J, 0.2f, 0, 0, 4.0f}};
    EXPECT_EQ(LevelSum(lv, c, 3.0f) != 0.0f, k.feeds) << k.L << " " << k.J;
  }
  // The width enters LevelSum as an amplitude and is squared: 0.2^2 / (4 - 3) = 0.04. The level
  // fields are, in order, L, L', J, width, constant width, f and energy.
  EXPECT_FLOAT_EQ(LevelSum({{1, 0, 1.5f, 0.2f, 0, 0, 4.0f}}, c, 3.0f), 0.04f);
}

// Spin 0 on spin 0: the nuclear sum over L = 0..2N-2 is |sum (2L+1) T_L P_L|^2; the
// earlier range 0..N-1 is not.
TEST(SingleChannel, FullLegendreSumIsTheSquaredAmplitude) {
  // The fixed seed makes runs of one build repeatable. The distribution and the evaluation order
  // of the two calls that make one T may differ between compilers, so no check rests on particular
  // numbers.
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  FactorialTable f;
  FACTAB(f);
  const EngineConfig alpha = RmatrixAlphaEngine4Config();
  for (int N : {2, 4, 6}) {
    const auto channels = ChannelsOf(alpha, 0.0f, 0.0f, N);
    std::vector<Complex> T;
    for (int L = 0; L < N; ++L) T.emplace_back(u(gen), u(gen));
    for (float angle : {30.0f, 97.0f, 165.0f}) {
      // A product P_L P_L' expands into Legendre polynomials up to L + L', at most 2N - 2, so the
      // full sum needs 2N - 1 terms. For N = 2 these are L = 0, 1, 2.
      const std::vector<float> P = LegendreTable(angle, 2 * N - 1);
      Complex amplitude(0.0f);
      for (int L = 0; L < N; ++L)
        amplitude += (2.0f * static_cast<float>(L) + 1.0f) * T[I(L)] * P[I(L)];
      const float full = NuclearSum(f, channels, T, 0.0f, 2 * N - 1, P.data());
      EXPECT_NEAR(full, std::norm(amplitude), 1e-4f * std::norm(amplitude) + 1e-5f) << N;
      // Stopping after N terms loses the higher polynomials. For N = 2 this removes the P_2 part
      // of the squared p wave, and the result must then be off by more than 0.1 percent.
      const float cut = NuclearSum(f, channels, T, 0.0f, N, P.data());
      EXPECT_GT(std::fabs(cut - std::norm(amplitude)), 1e-3f * std::norm(amplitude)) << N;
    }
  }
}

// The radius is r0 (mt^(1/3) + mp) with no cube root on the alpha mass: 1.4 * (2.289 + 4) = 8.805.
// Any reference calculation has to take run.a from here, because the usual radius formula gives a
// different hard sphere. zz is the charge product 2 * 6.
TEST(SingleChannel, AlphaRadiusAddsTheMassItself) {
  const EarlyConstants run = MakeEarlyConstants(RmatrixAlphaEngine4Config(), 12.0f, 6.0f, 1.4f);
  EXPECT_NEAR(run.a, 1.4f * (std::pow(12.0f, 0.333333f) + 4.0f), 1e-5f);
  EXPECT_EQ(run.mp, 4.0f);
  EXPECT_EQ(run.zz, 12.0f);
}

// Input deck with defaults for a 12C target. The default grid yields eight energies, 2.00 to 3.75,
// because the number of points is (emax - emin) / estep and emax itself is not reached.
struct EarlyDeck {
  int mode = 0, npw = 3;
  float angle = 150.0f, emin = 2.0f, emax = 4.0f, estep = 0.25f, spin = 0.0f, mt = 12.0f, zt = 6.0f,
        r0 = 1.3f;
  std::vector<EarlyLevel> levels;
  // One value per record, in the order the engines read them: three integers, eight reals, then
  // seven reals for each level. The level count is taken from the vector, so it cannot disagree
  // with the records that follow.
  std::string Text() const {
    char rec[40];
    std::string s;
    for (int v : {mode, static_cast<int>(levels.size()), npw}) {
      std::snprintf(rec, sizeof rec, "%3d\n", v);
      s += rec;
    }
    for (float v : {angle, emin, emax, estep, spin, mt, zt, r0}) {
      std::snprintf(rec, sizeof rec, "%12.3f\n", static_cast<double>(v));
      s += rec;
    }
    for (const EarlyLevel& l : levels)
      for (float v : {l.L, l.Lp, l.J, l.width, l.constWidth, l.f, l.energy}) {
        std::snprintf(rec, sizeof rec, "%15.8f\n", static_cast<double>(v));
        s += rec;
      }
    return s;
  }
};

// Runs an engine in a fresh folder and returns the numbers it wrote. Deck names are padded to
// eight characters before the extension. A failed run is only recorded here and does not stop the
// test, so callers assert the number of values before they index them.
std::vector<double> RunDeck(const EngineConfig& config, const EarlyDeck& deck,
                            rmatrix::test::EngineRun* run = nullptr) {
  WorkingFolder dir;
  dir.Write("deck    .dat", deck.Text());
  // Only modes other than 0 get an optical-model parameter file, chosen by projectile: spin 0
  // takes the alpha set, otherwise the proton set is used.
  if (deck.mode != 0)
    CopyDeck(dir, config.projectile.spin == 0.0f ? "ac12" : "pc12e", "deck", {".omp"});
  char angle[16];
  std::snprintf(angle, sizeof angle, "%g", static_cast<double>(deck.angle));
  const auto r = RunEngine(config, {"x", "deck", angle, "out.txt"});
  if (run) *run = r;
  EXPECT_EQ(r.status, 0) << r.console;
  return Values(dir.Read("out.txt"));
}

// Without levels every earlier-design engine gives Rutherford plus hard-sphere
// scattering of the independent partial-wave sum.
TEST(EarlyEngines, NoLevelGivesCoulombPlusHardSphere) {
  struct Case {
    EngineConfig config;
    float spin;
    int npw;
  };
  // The partial-wave counts keep the first proton engine within matrix order 11. Spin 1 has up to
  // four J values per L, so two waves reach number 3 * 2 + 1 + 1 = 8, while three would reach 12.
  const Case cases[] = {
      {RmatrixProtonEngine3Config(), 0.0f, 4}, {RmatrixProtonEngine3Config(), 0.5f, 3},
      {RmatrixProtonEngine3Config(), 1.0f, 2}, {RmatrixAlphaEngine4Config(), 0.0f, 6},
      {RmatrixAlphaEngine4Config(), 1.0f, 4},  {RmatrixProtonEngine4Config(), 0.0f, 4}};
  for (const Case& c : cases)
    for (float angle : {60.0f, 150.0f}) {
      EarlyDeck deck;
      deck.npw = c.npw;
      deck.spin = c.spin;
      deck.angle = angle;
      const auto values = RunDeck(c.config, deck);
      ASSERT_EQ(values.size(), 8u) << c.config.program;
      const EarlyConstants run = MakeEarlyConstants(c.config, 12.0f, 6.0f, 1.3f);
      // The reference has no target spin. Hard-sphere phases depend on L alone, so the unpolarised
      // cross-section is the same for each target spin, and one reference serves all the cases.
      rmatrix::test::SpinHalfCase ref;
      ref.mp = run.mp;
      ref.zp = c.config.projectile.charge;
      ref.radius = run.a;
      ref.angle = angle;
      ref.npw = c.npw;
      for (std::size_t i = 0; i < values.size(); ++i) {
        const double e = 2.0 + 0.25 * static_cast<double>(i);
        const double expected = 1000.0 * rmatrix::test::SpinHalfSigma(ref, e);
        EXPECT_NEAR(values[i], expected, 2e-4 * expected + 1e-4)
            << c.config.program << " I=" << c.spin << " angle " << angle << " E=" << e;
      }
    }
}

// The earlier rule for mixed channel-spin pairs cancels the nuclear sum of a target with
// spin; without them the hard-sphere result holds.
TEST(EarlyEngines, MixedChannelSpinPairsCancelTheNuclearSum) {
  // Target spin 1/2 gives the two channel spins 0 and 1, the smallest case with a mixed pair. The
  // test asks only for a difference of more than 0.1 percent at the fifth energy, 3.0.
  EarlyDeck deck;
  deck.npw = 3;
  deck.spin = 0.5f;
  EngineConfig mixed = RmatrixProtonEngine3Config();
  mixed.single.mixedPairs = true;
  const auto with = RunDeck(mixed, deck);
  const auto without = RunDeck(RmatrixProtonEngine3Config(), deck);
  ASSERT_EQ(with.size(), without.size());
  EXPECT_GT(std::fabs(with[4] - without[4]), 1e-3 * without[4]);
}

// One level in one channel: the single-level collision element of that (L, j), from the
// collision elements and from the level sums alike.
TEST(EarlyEngines, IsolatedLevelAgainstTheSingleLevelForm) {
  const float er = 3.1f, width = 0.06f;
  for (const EngineConfig& config : {RmatrixProtonEngine3Config(), RmatrixProtonEngine4Config()})
    for (int L : {0, 1}) {
      EarlyDeck deck;
      deck.estep = 0.05f;
      deck.emin = 2.9f;
      // (3.31 - 2.90) / 0.05 = 8.2 gives eight energies, 2.90 to 3.25, and stays clear of a whole
      // number, where rounding could change the count.
      deck.emax = 3.31f;
      deck.levels = {{static_cast<float>(L), static_cast<float>(L), L + 0.5f, width, 0, 1.0f, er}};
      const auto values = RunDeck(config, deck);
      ASSERT_EQ(values.size(), 8u);
      const EarlyConstants run =
          MakeEarlyConstants(RmatrixProtonEngine3Config(), 12.0f, 6.0f, 1.3f);
      rmatrix::test::SpinHalfCase ref;
      ref.radius = run.a;
      const rmatrix::test::SpinHalfChannel at = rmatrix::test::SpinHalfKinematics(ref, er);
      // Turns the width at the level energy into a reduced width through width = 2 P g2. The
      // penetrability is then taken again at each energy in U. Width and energies are in the same
      // frame, so the frame factor cancels in the quotient.
      const double g2 = width / (2.0 * at.P(L));
      for (std::size_t i = 0; i < values.size(); ++i) {
        const double e = 2.9 + 0.05 * static_cast<double>(i);
        auto U = [&](const rmatrix::test::SpinHalfChannel& ch, int l, int j2) {
          const std::complex<double> i1(0.0, 1.0);
          const std::complex<double> hard =
              std::exp(2.0 * i1 * (ch.sigma[l] - std::atan(ch.F[l] / ch.G[l])));
          // Only the channel with the level's L and j = L + 1/2 resonates; the others keep their
          // hard-sphere phase.
          if (l != L || j2 != 1) return hard;
          // At the fifth point e is 3.1 while er is the float 3.1f, about 1e-7 lower. The divisor
          // is thus tiny but not zero, and the element comes out as minus the hard-sphere one.
          const double pr = ch.P(l) * g2 / (er - e);
          return hard * (1.0 + i1 * pr) / (1.0 - i1 * pr);
        };
        const double expected = 1000.0 * rmatrix::test::SpinHalfSigma(ref, e, U);
        EXPECT_NEAR(values[i], expected, 5e-4 * expected)
            << config.program << " L=" << L << " E=" << e;
      }
    }
}

TEST(EarlyEngines, OpticalModelModes) {
  EarlyDeck deck;
  deck.emin = 3.0f;
  deck.emax = 5.0f;
  deck.npw = 5;
  deck.mode = 2;
  // Mode 2: the optical-model cross-section at the angle plus the hard-sphere terms.
  const auto mode2 = RunDeck(RmatrixAlphaEngine4Config(), deck);
  deck.mode = 0;
  const auto hard = RunDeck(RmatrixAlphaEngine4Config(), deck);
  ASSERT_EQ(mode2.size(), 8u);
  const EarlyConstants run = MakeEarlyConstants(RmatrixAlphaEngine4Config(), 12.0f, 6.0f, 1.3f);
  std::array<float, 21> file{};
  const std::string omp = rmatrix::test::FixtureText("ac12.omp");
  std::istringstream in(omp);
  int code = 0;
  in >> code;
  for (int i = 1; i <= 20; ++i) in >> file[I(i)];
  for (std::size_t i = 0; i < mode2.size(); ++i) {
    const float e = 3.0f + 0.25f * static_cast<float>(i);
    auto om = std::make_unique<OmStore>();
    // OMSCAT leaves the cross-section for table angle 2 in outSigma[2], so the angle has to be set
    // before the call.
    om->angles.angleTable[2] = 150.0f;
    OMSCAT(*om, -e, 6, 12.0f, code, ArgumentsFromFile(file));
    const EarlyKinematics kin = EarlyAt(run, run.c * e);
    // Half of 150 degrees in radians. s2 is sin^2(theta / 2), and squaring it again below gives
    // the sin^4 of the Rutherford formula eta^2 / (4 k^2 sin^4(theta / 2)).
    const float s2 = std::pow(std::sin(75.0f * 0.017453292f), 2.0f);
    const double ruth = 1000.0 * kin.eta * kin.eta / (4.0 * s2 * s2) / kin.k2 / 100.0;
    // Mode 0 without levels holds Rutherford plus the hard-sphere terms, and the optical-model
    // result has its own Rutherford part. Subtracting it from the mode 0 value keeps it from being
    // counted twice.
    EXPECT_NEAR(mode2[i], om->outSigma[2] + (hard[i] - ruth), 2e-3 * mode2[i]) << e;
  }
  // Mode 1 of both single-channel engines: optical-model phases, results differ from mode 0.
  for (const EngineConfig& config :
       {RmatrixAlphaEngine4Config(), RmatrixProtonEngine3Config(), RmatrixProtonEngine4Config()}) {
    deck.npw = 3;
    deck.mode = 0;
    const auto m0 = RunDeck(config, deck);
    deck.mode = 1;
    const auto m1 = RunDeck(config, deck);
    ASSERT_EQ(m0.size(), m1.size());
    double largest = 0.0;
    for (std::size_t i = 0; i < m0.size(); ++i) {
      EXPECT_TRUE(std::isfinite(m1[i]) && m1[i] > 0.0) << config.program;
      largest = std::max(largest, std::fabs(m1[i] - m0[i]) / m0[i]);
    }
    // One energy with a change above 0.1 percent is enough, since the two sets of phases may give
    // close results at some energies.
    EXPECT_GT(largest, 1e-3) << config.program;
  }
}

// Each refusal must end with status 1, name the deck and leave an earlier output file as it was.
TEST(EarlyEngines, LimitsStopAfterTheParameterFile) {
  struct Case {
    EngineConfig config;
    int npw;
    float spin;
    std::string message;
  };
  // A count of 11 would also overrun the matrix, but the partial-wave limit is reported first. Six
  // waves on spin 0 give number 6 + 5 + 1 = 12 and three waves on spin 1 give 9 + 2 + 1 = 12. In
  // the last case N + I = 6 + 1.5 = 7.5 is above 7.
  const Case cases[] = {
      {RmatrixProtonEngine3Config(), 11, 0.0f,
       "deck    .dat: partial-wave count 11 is not 0 to 10"},
      {RmatrixProtonEngine3Config(), 6, 0.0f,
       "deck    .dat: channel number 12 is beyond the matrix order 11"},
      {RmatrixProtonEngine3Config(), 3, 1.0f,
       "deck    .dat: channel number 12 is beyond the matrix order 11"},
      {RmatrixAlphaEngine4Config(), 16, 0.0f, "deck    .dat: partial-wave count 16 is not 0 to 15"},
      {RmatrixProtonEngine4Config(), 6, 1.5f,
       "deck    .dat: partial-wave count 6 and target spin 1.5 exceed the coupling table (N + I "
       "<= 7)"},
  };
  for (const Case& c : cases) {
    EarlyDeck deck;
    deck.npw = c.npw;
    deck.spin = c.spin;
    WorkingFolder dir;
    dir.Write("deck    .dat", deck.Text());
    dir.Write("out.txt", "previous\n");
    const auto r = RunEngine(c.config, {"x", "deck", "150", "out.txt"});
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_THAT(r.console, ::testing::HasSubstr(c.message));
    EXPECT_EQ(dir.Read("out.txt"), "previous\n");
  }
}

// The output starts at the deck's 2.0 and not at the 7.0 of the point file, so the grid wins. An
// unreadable point file still stops the run, although its energies would not be used. The file may
// be absent altogether, as in RunDeck.
TEST(EarlyEngines, PointFileIsReadEvenWithTheEvenGrid) {
  EarlyDeck deck;
  WorkingFolder dir;
  dir.Write("deck    .dat", deck.Text());
  dir.Write("deck    .pnt", "       7.000       0.000\n");
  auto r = RunEngine(RmatrixProtonEngine4Config(), {"x", "deck", "150", "out.txt"});
  ASSERT_EQ(r.status, 0) << r.console;
  const auto lines = Lines(dir.Read("out.txt"));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0].substr(0, 12), "      2.0000");
  dir.Write("deck    .pnt", "  seven     \n");
  r = RunEngine(RmatrixProtonEngine4Config(), {"x", "deck", "150", "out.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.console, ::testing::HasSubstr("deck    .pnt"));
}

// A broad check of complete decks: the run succeeds, gives 20 energies and no cross-section is
// zero or negative. The numbers themselves are not compared with a reference.
TEST(EarlyEngines, FixtureDecks) {
  struct Case {
    EngineConfig config;
    std::string fixture;
  };
  for (const Case& c :
       {Case{RmatrixProtonEngine3Config(), "pc12e"}, Case{RmatrixProtonEngine4Config(), "pc12e"},
        Case{RmatrixAlphaEngine4Config(), "ac12e"}}) {
    for (int mode : {0, 1}) {
      WorkingFolder dir;
      CopyDeck(dir, c.fixture, "deck", {".dat"}, mode);
      CopyDeck(dir, c.config.projectile.spin == 0.0f ? "ac12" : "pc12e", "deck", {".omp"});
      const auto r = RunEngine(c.config, {"x", "deck", "150", "out.txt"});
      ASSERT_EQ(r.status, 0) << c.config.program << r.console;
      const auto values = Values(dir.Read("out.txt"));
      EXPECT_EQ(values.size(), 20u);
      for (double v : values) EXPECT_GT(v, 0.0) << c.config.program;
    }
  }
}

// P_n(1) = 1 and P_n(-1) = (-1)^n for each degree, and P_2(cos 60) = (3 * 0.25 - 1) / 2 = -0.125.
// The index is the degree.
TEST(Legp20, EndAngles) {
  const auto zero = LEGP20(0.0f);
  const auto back = LEGP20(180.0f);
  for (int n = 0; n < 20; ++n) {
    EXPECT_NEAR(zero[I(n)], 1.0f, 1e-5f) << n;
    EXPECT_NEAR(back[I(n)], n % 2 == 0 ? 1.0f : -1.0f, 1e-4f) << n;
  }
  EXPECT_NEAR(LEGP20(60.0f)[2], -0.125f, 1e-6f);
}

// XSANG terms at one energy with the Coulomb functions of the energy.
struct Xsang {
  EarlyConstants run = MakeEarlyConstants(RmatrixProtonEngine4Config(), 12.0f, 6.0f, 1.3f);
  EarlyKinematics kin;
  std::array<float, 31> sigma{}, phi{};
  LevelSumTerms t;
  std::unique_ptr<XsangStore> store = std::make_unique<XsangStore>();
  Xsang(float elab, int npw, int mode, float spin, bool hardSphere) {
    // kin must be filled before the pointers below are taken. t then points into kin, sigma and
    // phi of this same object, so an Xsang must not be copied or moved: the copy's terms would
    // still refer to the source.
    kin = EarlyAt(run, run.c * elab);
    // Coulomb phases by the recurrence sigma_L = sigma_(L-1) + atan(eta / L), starting from
    // sigma_0 = 0. The start is a common phase that drops out of the cross-section.
    for (int L = 1; L < npw; ++L)
      sigma[I(L)] = sigma[I(L - 1)] + std::atan(kin.eta / static_cast<float>(L));
    if (hardSphere)
      for (int L = 0; L < npw; ++L)
        phi[I(L)] = static_cast<float>(std::atan(kin.F[I(L)] / kin.G[I(L)]));
    t.npw = npw;
    t.mode = mode;
    t.ecm = kin.ecm;
    t.angle = 150.0f;
    t.spin = spin;
    t.mp = run.mp;
    t.mt = run.mt;
    t.rho = kin.rho;
    t.F = kin.F.data();
    t.G = kin.G.data();
    t.sigma = sigma.data();
    t.phi = phi.data();
  }
  // The levels come by value because ConvertWidths rewrites the widths in place. The caller's list
  // stays unconverted and can be passed again, as the last check of WhichTermsEnter does. The
  // conversion has to come before XSANG.
  float operator()(std::vector<EarlyLevel> levels) {
    ConvertWidths(run, t.npw, false, levels, "x.dat");
    return XSANG(*store, t, levels);
  }
};

TEST(Xsang, IsolatedSWaveLevelIsABreitWigner) {
  const float er = 3.0f, width = 0.05f;
  for (float elab : {2.9f, 2.98f, 3.0f, 3.03f, 3.2f}) {
    Xsang x(elab, 2, 2, 0.0f, false);  // mode 2, phases 0: the resonance term alone
    const float sigma = x({{0, 0, 0.5f, width, 0, 1.0f, er}});
    // Gamma(E) = 2 P(E) gamma^2 in the c.m. frame, gamma^2 from the width at E_lambda.
    const EarlyKinematics at = x.run.c > 0 ? EarlyAt(x.run, x.run.c * er) : x.kin;
    // The penetrability is rho / (F^2 + G^2), so this is width / (2 P) at the level energy.
    const double g2 = width * (at.F[0] * at.F[0] + at.G[0] * at.G[0]) / (2.0 * at.rho);
    const double gamma = 2.0 * x.kin.Penetrability(0) * x.run.c * g2;
    const double d = x.run.c * (er - elab);
    // For J = 1/2 on a spin-0 target the spin factor is 1. At elab = 3.0 the distance d is zero,
    // the quotient becomes 1 and the cross-section reaches its limit 1 / k^2.
    const double expected =
        (gamma * gamma / 4.0) / (d * d + gamma * gamma / 4.0) / x.kin.k2 / 100.0;
    EXPECT_NEAR(sigma, expected, 1e-4 * expected) << elab;
  }
}

TEST(Xsang, WhichTermsEnter) {
  // A level whose J differs by more than 0.01 from every channel adds nothing.
  Xsang off(3.0f, 2, 2, 0.0f, false);
  // This window is ten times narrower than the 0.1 of LevelSum: 0.52 misses J = 1/2 by 0.02 and is
  // left out here, though LevelSum would accept it.
  EXPECT_EQ(off({{0, 0, 0.52f, 0.05f, 0, 1.0f, 3.1f}}), 0.0f);
  // f = 0 puts the width in channel spin I - 1/2, which does not exist for I = 0.
  Xsang noSpin(3.0f, 2, 2, 0.0f, false);
  EXPECT_EQ(noSpin({{0, 0, 0.5f, 0.05f, 0, 0.0f, 3.1f}}), 0.0f);
  // Mode 2 drops the potential term and keeps the level terms.
  Xsang pot0(3.0f, 3, 0, 0.0f, true), pot2(3.0f, 3, 2, 0.0f, true);
  EXPECT_GT(pot0({}), 0.0f);
  EXPECT_EQ(pot2({}), 0.0f);
  Xsang lv2(3.0f, 3, 2, 0.0f, true);
  EXPECT_NE(lv2({{1, 1, 1.5f, 0.05f, 0, 1.0f, 3.1f}}), 0.0f);
  // A level with L = 0, L' = 2 feeds only the pair (0, 2): nothing while L = 2 is absent.
  Xsang two(3.0f, 2, 2, 1.0f, false), three(3.0f, 3, 2, 1.0f, false);
  // With target spin 1 both partners of the pair can reach J = 3/2. Two partial waves stop at L =
  // 1, so L' = 2 first appears with three.
  const std::vector<EarlyLevel> mixed = {{0, 2, 1.5f, 0.05f, 0, 0.5f, 3.1f}};
  EXPECT_EQ(two(mixed), 0.0f);
  EXPECT_NE(three(mixed), 0.0f);
  // The coupling table of the first energy serves the later ones.
  Xsang first(3.0f, 3, 0, 1.0f, true);
  const std::vector<EarlyLevel> levels = {{1, 1, 1.5f, 0.05f, 0, 0.4f, 3.1f}};
  const float a = first(levels);
  // Both calls go through the same object and so the same store. Any energy index after the first
  // relies on the table that the first call left there.
  first.t.energyIndex = 2;
  EXPECT_FLOAT_EQ(first(levels), a);
}

}  // namespace
