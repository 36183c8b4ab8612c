// The alpha and proton engines that are rows over the collision-matrix code: radius
// rules, revised optical-model depths, proton slots and channel spins, background rules,
// and their cross-sections against independent spin-1/2 amplitudes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engines/reaction/runtime/FormatIO.h"
#include "engines/rmatrix/CollisionMatrix.h"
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

// Indices are 1-based ints in most loops here, while the containers take std::size_t. A negative
// argument would wrap to a huge index.
std::size_t I(int i) { return static_cast<std::size_t>(i); }

// One run's constants and workspace of an engine row, levels given directly.
struct Calc {
  RunConstants run;
  // Each Calc owns its workspace, so several calculations can be alive at once without overwriting
  // each other's matrices.
  std::unique_ptr<Workspace> w = std::make_unique<Workspace>();
  std::vector<LevelChannels> levels;
  ChannelKinematics kin;

  // The order is fixed by what each step reads: the constants come first, the slots must exist
  // before PrepareLevels assigns levels to them, and the shifts need the constants. One boundary
  // energy fills the whole table. With the default empty level list only Coulomb and hard-sphere
  // scattering remain.
  Calc(const EngineConfig& config, float spin, int npw, float mt, float zt, float r0, float angle,
       const std::vector<Level>& lv = {}, float boundary = 3.0f) {
    run = MakeRunConstants(config, spin, npw, mt, zt, r0, angle);
    FACTAB(w->factorials);
    BuildSlots(config.slots, spin, npw, w->slots, nullptr);
    levels = PrepareLevels(run, w->slots, lv, "case.dat");
    std::array<std::array<float, 13>, 13> ebl{};
    for (auto& row : ebl) row.fill(boundary);
    BoundaryShifts(run, ebl, *w);
  }
  // Runs the chain for one energy: kinematics, hard-sphere terms, R-matrix, collision matrices,
  // cross-section. Each step reads what the one before left in the workspace. Afterwards kin and
  // w->U still belong to this energy, which several tests rely on; the next call overwrites both.
  float Sigma(float e) {
    kin = Kinematics(run, e);
    const WaveTerms waves = HardSphereTerms(run, kin);
    RMATRX(levels, e, *w);
    CollisionMatrices(run, waves, e, *w);
    return CrossSection(run, kin, *w);
  }
};

TEST(EngineRows, ChannelRadiusByRow) {
  struct Case {
    EngineConfig config;
    float a;
  };
  // Uses the same six-digit exponent as the configurations. For the proton rows the radius is 1.4
  // * (2.2894 + 1.007825) = 4.616, the projectile mass itself being added.
  const float mt13 = std::pow(12.0f, 0.333333f);
  // The two alpha radii differ by what is added to 2.2894, the cube root of 12. The mass 4.0026
  // gives 1.4 * 6.2920 = 8.809, and its cube root 1.5877 gives 1.4 * 3.8772 = 5.428.
  const Case cases[] = {
      {RmatrixAlphaEngineConfig(), 8.809f},
      {RmatrixAlphaEngine2Config(), 5.428f},
      {RmatrixAlphaEngine3Config(), 5.428f},
      {RmatrixProtonEngineConfig(), 1.4f * (mt13 + 1.007825f)},
      {RmatrixProtonEngine2Config(), 1.4f * (mt13 + 1.007825f)},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(MakeRunConstants(c.config, 0.0f, 2, 12.0f, 6.0f, 1.4f, 90.0f).a, c.a, 1e-3f)
        << c.config.program;
  EXPECT_EQ(RmatrixProtonEngineConfig().limits.points, 3000);
  EXPECT_EQ(RmatrixProtonEngine2Config().slots.slots, 10);
  EXPECT_EQ(RmatrixProtonEngine2Config().resultFormat, "(2F15.4)");
}

TEST(RevisedDepths, FermiSurfaceDepthWithoutLinearTerms) {
  PotentialStore p;
  p.c0[2] = 8.0f;   // p11: depth
  p.c1[2] = 10.0f;  // p20: midpoint
  p.c1[1] = 2.0f;   // p19: width
  p.c0[3] = 3.0f;
  p.c1[3] = 0.5f;
  p.ecap = 100.0f;
  p.D = {40, 41, 42, 43, 44, 45};
  // The revised surface depth is 8 / (1 + exp((10 - E) / 2)). At the midpoint E = 10 the
  // exponential is 1, which leaves half the depth, 4.
  EXPECT_NEAR(DepthTerm(p, DepthModel::Revised, 2, 10.0f), 4.0f, 1e-5f);
  EXPECT_NEAR(DepthTerm(p, DepthModel::Revised, 2, 60.0f), 8.0f, 1e-4f);
  // Three widths below the midpoint: 8 / (1 + e^3) = 8 / 21.09 = 0.38.
  EXPECT_LT(DepthTerm(p, DepthModel::Revised, 2, 4.0f), 0.4f);
  // Above the cap: the polynomial with its linear term, at the cap.
  EXPECT_NEAR(DepthTerm(p, DepthModel::Revised, 2, 150.0f), 8.0f + 10.0f * 100.0f, 1e-2f);
  // The standard model reads the same entry of c1 as a slope: 8 + 10 * 10 = 108.
  EXPECT_NEAR(DepthTerm(p, DepthModel::Standard, 2, 10.0f), 8.0f + 100.0f, 1e-4f);
  // Term 3 has no Fermi form in the revised model; it just loses its slope. The standard value is
  // 3 + 0.5 * 10 = 8.
  EXPECT_NEAR(DepthTerm(p, DepthModel::Revised, 3, 10.0f), 3.0f, 1e-6f);
  EXPECT_NEAR(DepthTerm(p, DepthModel::Standard, 3, 10.0f), 8.0f, 1e-6f);
  // No slope of the real volume depth; l >= 6 takes D_0.
  EXPECT_EQ(RealVolumeDepth(p, DepthModel::Revised, 3, 10.0f), 43.0f);
  EXPECT_EQ(RealVolumeDepth(p, DepthModel::Revised, 7, 10.0f), 40.0f);
  // The slope c1[1] = 2 adds 2 * 10 to D[3] here, whereas the revised surface term takes that same
  // entry as its width.
  EXPECT_EQ(RealVolumeDepth(p, DepthModel::Standard, 3, 10.0f), 43.0f + 20.0f);
}

// Orbital entries (l + 1) of a slot and the channel-spin indices marked there.
struct SlotExpect {
  int slot;
  // The sign carries the parity. J = 0 is written as 0.1 or -0.1, since a zero could not tell 0+
  // from 0-.
  float signedJ;
  // Entries are l + 1, so 3 means l = 2, and 0 means that the slot has no such entry.
  int first, second;
};

void ExpectSlot(const SlotTable& t, const SlotExpect& e, const std::string& what) {
  const Slot& s = t[I(e.slot)];
  EXPECT_FLOAT_EQ(s.signedJ, e.signedJ) << what << " slot " << e.slot;
  EXPECT_EQ(s.orbital[0], e.first) << what << " slot " << e.slot;
  EXPECT_EQ(s.orbital[1], e.second) << what << " slot " << e.slot;
}

TEST(ProtonSlots, ChannelSpinsAndSlotsByEngine) {
  const SlotScheme proton = RmatrixProtonEngineConfig().slots;
  const SlotScheme proton2 = RmatrixProtonEngine2Config().slots;
  EXPECT_LT(ChannelSpin(proton, 0.0f, 1), 0.0f);
  EXPECT_EQ(ChannelSpin(proton, 0.0f, 2), 0.5f);
  EXPECT_EQ(ChannelSpin(proton, 1.0f, 1), 0.5f);
  EXPECT_EQ(ChannelSpin(proton, 1.0f, 2), 1.5f);
  EXPECT_EQ(ChannelSpin(proton2, 0.5f, 1), 0.0f);
  EXPECT_EQ(ChannelSpin(proton2, -1.5f, 2), 2.0f);

  // One table serves every build below, so the checks also need BuildSlots to clear earlier
  // contents: slot 3 is filled by the first call and must be empty after the last.
  SlotTable t;
  // 0+ target, npw = 3: channel spin 1/2 only, one orbital entry each, index 2 marked.
  BuildSlots(proton, 0.0f, 3, t, nullptr);
  for (const SlotExpect& e :
       {SlotExpect{1, 0.5f, 1, 0}, SlotExpect{2, -0.5f, 2, 0}, SlotExpect{4, -1.5f, 2, 0},
        SlotExpect{3, 1.5f, 3, 0}, SlotExpect{5, 2.5f, 3, 0}}) {
    ExpectSlot(t, e, "0+");
    // A mark holds the channel-spin index itself, not a flag: position 0 holds 1 or 0, position 1
    // holds 2 or 0.
    EXPECT_EQ(t[I(e.slot)].mark[0][0], 0);
    EXPECT_EQ(t[I(e.slot)].mark[0][1], 2);
  }
  // Three partial waves reach l = 2, and with s = 1/2 that couples to at most J = 5/2, so nothing
  // can fill the higher slots.
  for (int n : {6, 7, 8, 9, 10}) EXPECT_FALSE(t[I(n)].Filled()) << n;

  // I = 1: J = 1/2+ from l = 0 (s = 1/2, index 1) and l = 2 (s = 3/2, index 2).
  BuildSlots(proton, 1.0f, 3, t, nullptr);
  ExpectSlot(t, {1, 0.5f, 1, 3}, "I=1");
  EXPECT_EQ(t[1].mark[0][0], 1);
  // An s wave has J = s, so s = 3/2 cannot contribute to J = 1/2 through l = 0.
  EXPECT_EQ(t[1].mark[0][1], 0);
  EXPECT_EQ(t[1].mark[1][1], 2);

  // proton-2 on 1/2+: l = 0, s = 0 gives 0+ (slot 1, +0.1); l = 1, s = 1 gives 0-, 1-, 2-.
  BuildSlots(proton2, 0.5f, 2, t, nullptr);
  ExpectSlot(t, {1, 0.1f, 1, 0}, "1/2+");
  for (const SlotExpect& e :
       {SlotExpect{2, -0.1f, 2, 0}, SlotExpect{4, -1.0f, 2, 0}, SlotExpect{6, -2.0f, 2, 0}})
    ExpectSlot(t, e, "1/2+");
  EXPECT_EQ(t[2].mark[0][1], 2);  // 0- only from s = 1

  // proton-2 on 3/2-: l = 0 with s = 1 gives 1- (slot 4), not 1+.
  BuildSlots(proton2, -1.5f, 1, t, nullptr);
  ExpectSlot(t, {4, -1.0f, 1, 0}, "3/2-");
  EXPECT_FALSE(t[3].Filled());
}

TEST(ProtonSlots, WhichLevelsFeedWhichSlots) {
  // The third field is signedJ, the fourth the width, the sixth f and the last the level energy.
  // Only signedJ is varied below.
  const Level base{0, 0, 0.0f, 0.05f, 0, 1.0f, 3.0f};
  // Builds a complete calculation around one level and returns the slots of the prepared entries.
  // A level that matches no filled slot leaves the list empty.
  auto feeds = [&](const EngineConfig& config, float spin, float signedJ) {
    Level lv = base;
    lv.signedJ = signedJ;
    Calc c(config, spin, 2, 12.0f, 6.0f, 1.3f, 150.0f, {lv});
    std::vector<int> slots;
    for (const LevelChannels& l : c.levels) slots.push_back(l.slot);
    return slots;
  };
  using ::testing::ElementsAre;
  EXPECT_THAT(feeds(RmatrixProtonEngineConfig(), 0.0f, -0.5f), ElementsAre(2));
  EXPECT_THAT(feeds(RmatrixProtonEngineConfig(), 0.0f, 0.5f), ElementsAre(1));
  EXPECT_THAT(feeds(RmatrixProtonEngine2Config(), 0.5f, -0.1f), ElementsAre(2));
  // The J = 0 slots carry 0.1 and -0.1, so a level given with a bare 0 matches neither.
  EXPECT_THAT(feeds(RmatrixProtonEngine2Config(), 0.5f, 0.0f), ElementsAre());
  EXPECT_THAT(feeds(RmatrixProtonEngine2Config(), 0.5f, 0.1f), ElementsAre(1));
}

TEST(ProtonBackground, ElementChosenPerSlotOrWeighted) {
  // The arrays are indexed by l and hold X = 1 - Re S and Y = Im S. Set 1 belongs to j = l - 1/2
  // and set 2 to j = l + 1/2, so entry 0 of set 1 has no physical state and stays 0.
  float X1[6] = {0.0f, 0.3f, 0.2f}, Y1[6] = {0.0f, 0.4f, 0.1f};
  float X2[6] = {0.5f, 0.6f, 0.25f}, Y2[6] = {0.7f, 0.2f, 0.3f};
  const EngineConfig config = RmatrixProtonEngine2Config();
  const RunConstants run = MakeRunConstants(config, 0.0f, 3, 12.0f, 6.0f, 1.3f, 150.0f);
  SlotTable t;
  BuildSlots(config.slots, 0.0f, 3, t, nullptr);
  const WaveTerms hard = HardSphereTerms(run, Kinematics(run, 3.0f));
  const SlotWaves per = SlotBackground(hard, t, 10, 3, X1, Y1, X2, Y2);
  // Puts one chosen element through OpticalBackground, starting from the same hard-sphere terms
  // and Coulomb phases. Because both sides then follow the same arithmetic, the exact comparisons
  // below test which element was picked, not the formula.
  auto single = [&](float x, float y, int l) {
    WaveTerms one = hard;
    float X[6] = {}, Y[6] = {};
    X[l] = x;
    Y[l] = y;
    OpticalBackground(one, 3, X, Y);
    return one.omega[I(l)];
  };
  // 1/2+ takes j = 1/2 (index 2) for l = 0; 1/2- takes j = 1/2 (index 1) for l = 1;
  // 3/2- takes j = 3/2 (index 2) for l = 1.
  EXPECT_EQ(per[1].omega[0], single(X2[0], Y2[0], 0));
  EXPECT_EQ(per[2].omega[1], single(X1[1], Y1[1], 1));
  EXPECT_EQ(per[4].omega[1], single(X2[1], Y2[1], 1));
  EXPECT_EQ(per[7].omega[1], hard.omega[1]);  // an empty slot keeps the hard sphere

  WaveTerms weighted = hard;
  SpinWeightedBackground(weighted, 3, X1, Y1, X2, Y2);
  // The weights are l and l + 1 over 2l + 1. For l = 1 this gives X = (0.3 + 1.2) / 3 = 0.5 and Y
  // = (0.4 + 0.4) / 3 = 0.267.
  EXPECT_EQ(weighted.omega[1], single((0.3f + 2.0f * 0.6f) / 3.0f, (0.4f + 2.0f * 0.2f) / 3.0f, 1));
  // For l = 0 the first set has weight 0, so the second set comes through unchanged.
  EXPECT_EQ(weighted.omega[0], single(0.5f, 0.7f, 0));
}

// Without levels the proton engines give the Coulomb plus hard-sphere cross-section of
// the textbook amplitudes for every target spin, the J = 0 slots with weight 1.
TEST(ProtonPhysics, NoLevelEqualsTheSpinHalfHardSphereCrossSection) {
  struct Case {
    EngineConfig config;
    float spin;
    int npw;
  };
  // A negative spin means negative target parity. The half-integer and negative ones appear only
  // with the second proton engine, as the first takes whole, non-negative spins.
  const Case cases[] = {
      {RmatrixProtonEngineConfig(), 0.0f, 3},   {RmatrixProtonEngineConfig(), 1.0f, 3},
      {RmatrixProtonEngineConfig(), 2.0f, 3},   {RmatrixProtonEngine2Config(), 0.0f, 3},
      {RmatrixProtonEngine2Config(), 0.5f, 3},  {RmatrixProtonEngine2Config(), -1.5f, 3},
      {RmatrixProtonEngine2Config(), -1.0f, 2},
  };
  for (const Case& c : cases)
    for (float angle : {60.0f, 150.0f})
      for (float e : {1.5f, 3.0f, 5.0f}) {
        Calc calc(c.config, c.spin, c.npw, 12.0f, 6.0f, 1.3f, angle);
        const float sigma = calc.Sigma(e);
        // The radius comes from the run, so the radius rule is not tested again here. The target
        // spin is not handed over: without levels the result must not depend on it. The masses and
        // charges given to Calc have to agree with those the reference assumes.
        rmatrix::test::SpinHalfCase ref;
        ref.radius = calc.run.a;
        ref.angle = angle;
        ref.npw = c.npw;
        const double expected = rmatrix::test::SpinHalfSigma(ref, e);
        EXPECT_NEAR(sigma, expected, 1e-4 * expected)
            << c.config.program << " I=" << c.spin << " angle " << angle << " E=" << e;
      }
}

// One 1/2+ level on a 0+ target: the single-level R-matrix element of the s wave.
TEST(ProtonPhysics, IsolatedLevelAgainstTheSingleLevelForm) {
  const float er = 3.0f, width = 0.08f, boundary = 2.5f;
  for (const EngineConfig& config : {RmatrixProtonEngineConfig(), RmatrixProtonEngine2Config()}) {
    Calc calc(config, 0.0f, 3, 12.0f, 6.0f, 1.3f, 150.0f, {{0, 0, 0.5f, width, 0, 1.0f, er}},
              boundary);
    // Only the radius is set, so the angle of 150 degrees and the three partial waves given to
    // Calc must equal the reference's defaults.
    rmatrix::test::SpinHalfCase ref;
    ref.radius = calc.run.a;
    // Two energies lie within half a width (0.04) of the level and two lie several widths away,
    // one on each side in both pairs.
    for (float e : {2.8f, 2.97f, 3.02f, 3.3f}) {
      const float sigma = calc.Sigma(e);
      auto U = [&](const rmatrix::test::SpinHalfChannel& ch, int l, int) {
        const std::complex<double> i(0.0, 1.0);
        const std::complex<double> hard =
            std::exp(2.0 * i * (ch.sigma[l] - std::atan(ch.F[l] / ch.G[l])));
        // On a 0+ target a 1/2+ level is formed by l = 0 alone, so the other waves keep their
        // hard-sphere element.
        if (l != 0) return hard;
        const rmatrix::test::SpinHalfChannel at = rmatrix::test::SpinHalfKinematics(ref, er);
        const rmatrix::test::SpinHalfChannel b = rmatrix::test::SpinHalfKinematics(ref, boundary);
        // The reduced width follows from width = 2 * P * g2, with the penetrability taken at the
        // level energy, not at e.
        const double g2 = width / (2.0 * at.P(0));
        // The shift is measured from its value at the boundary energy 2.5, so it does not vanish
        // at the level and moves the resonance. Dropping b.S(0) would put the peak elsewhere.
        const std::complex<double> L0(ch.S(0) - b.S(0), ch.P(0));
        return hard * (1.0 + 2.0 * i * ch.P(0) * g2 / (static_cast<double>(er - e) - g2 * L0));
      };
      const double expected = rmatrix::test::SpinHalfSigma(ref, e, U);
      EXPECT_NEAR(sigma, expected, 2e-4 * expected) << config.program << " E=" << e;
    }
  }
}

TEST(ProtonPhysics, CollisionMatrixIsUnitaryAndSymmetric) {
  const std::vector<Level> levels = {{20, 10, 0.5f, 0.06f, 0, 0.4f, 3.1f},
                                     {0, 30, 1.5f, 0.09f, 0, 0.7f, 3.6f},
                                     {0, 0, -1.5f, 0.05f, 0, 0.5f, 2.7f}};
  for (const EngineConfig& config : {RmatrixProtonEngineConfig(), RmatrixProtonEngine2Config()}) {
    Calc c(config, 1.0f, 3, 14.0f, 7.0f, 1.3f, 150.0f, levels);
    // With a dropped level the checks below could still hold, but they would cover fewer
    // resonances.
    ASSERT_EQ(c.levels.size(), 3u);
    for (float e : {2.5f, 3.05f, 3.5f}) {
      // Called for its side effect: it refills w->U for this energy, and the cross-section itself
      // is not needed.
      c.Sigma(e);
      for (int s = 1; s <= 10; ++s) {
        const auto& U = c.w->U[I(s)];
        // All six channels of all ten slots are checked, including those that no level or orbital
        // entry uses, so an unused channel must still have a diagonal element of modulus 1.
        for (int a = 1; a <= 6; ++a)
          for (int b = 1; b <= 6; ++b) {
            Complex sum(0.0f);
            for (int k = 1; k <= 6; ++k)
              sum += U[I(Element(a, k))] * std::conj(U[I(Element(b, k))]);
            EXPECT_NEAR(std::abs(sum - Complex(a == b ? 1.0f : 0.0f)), 0.0f, 2e-5f)
                << config.program << " slot " << s << " " << a << "," << b;
            // Symmetry is a separate condition; a unitary matrix need not be symmetric.
            EXPECT_NEAR(std::abs(U[I(Element(a, b))] - U[I(Element(b, a))]), 0.0f, 1e-5f);
          }
      }
    }
  }
}

// Every row over the collision-matrix code, with a grid energy on a level: the value there
// is the limit from both sides and the collision matrix stays unitary. The proton rows on
// 0+ and 1+ targets (one and two channel spins), the alpha rows on a 0+ target.
TEST(EngineRows, AtALevelEnergyTheLimitFromBothSides) {
  struct Case {
    EngineConfig config;
    float spin;
    std::vector<Level> levels;
    float at;
    int steps;
    double tolerance;
  };
  // The sides are `steps` single-precision steps away. A few steps from the pole the
  // single-precision sides scatter by about 1e-6 of the value with one channel spin, and by
  // up to 4e-3 with two (near-singular inverse), so those are compared from further away.
  const Case cases[] = {
      {RmatrixProtonEngineConfig(), 0.0f, {{0, 0, 0.5f, 0.08f, 0, 1.0f, 3.0f}}, 3.0f, 8, 3e-6},
      {RmatrixProtonEngine2Config(), 0.0f, {{0, 0, -1.5f, 0.02f, 0, 1.0f, 3.5f}}, 3.5f, 8, 3e-6},
      {RmatrixProtonEngineConfig(), 1.0f, {{20, 10, 0.5f, 0.06f, 0, 0.4f, 3.1f}}, 3.1f, 256, 1e-5},
      {RmatrixProtonEngine2Config(), 1.0f, {{0, 30, 1.5f, 0.09f, 0, 0.7f, 3.6f}}, 3.6f, 1024, 1e-5},
      {RmatrixAlphaEngine2Config(), 0.0f, {{0, 0, 2.0f, 0.05f, 0, 0.0f, 4.23f}}, 4.23f, 8, 3e-6},
      {RmatrixAlphaEngine3Config(), 0.0f, {{0, 0, -1.0f, 0.01f, 0, 0.0f, 3.3f}}, 3.3f, 8, 3e-6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.config.program + " I=" + std::to_string(k.spin));
    Calc c(k.config, k.spin, 3, 14.0f, 7.0f, 1.3f, 150.0f, k.levels);
    // Without a level in a slot there would be no pole at k.at and the comparison would prove
    // nothing.
    ASSERT_EQ(c.levels.empty(), false);
    const float at = c.Sigma(k.at);
    ASSERT_TRUE(std::isfinite(at));
    // Spacing of single-precision numbers just above the level energy, 2.4e-7 between 2 and 4.
    // Eight steps from 3.0 are therefore 1.9e-6.
    const float ulp = std::nextafter(k.at, 1e9f) - k.at;
    // Averaging both sides cancels the terms odd in h, so the error that is left starts with h
    // squared.
    auto mean = [&](int steps) {
      const float h = static_cast<float>(steps) * ulp;
      return 0.5 * (static_cast<double>(c.Sigma(k.at - h)) + c.Sigma(k.at + h));
    };
    // Removes the h squared term as well: with mean(h) = L + c h^2 and mean(4h) = L + 16 c h^2,
    // the combination is (16 L - L) / 15 = L.
    const double limit = (16.0 * mean(k.steps) - mean(4 * k.steps)) / 15.0;
    EXPECT_NEAR(at / limit, 1.0, k.tolerance) << at << " vs " << limit;
    // The side energies have overwritten the workspace, so the matrices at the level must be
    // computed again before they are inspected.
    c.Sigma(k.at);
    for (int s = 1; s <= 10; ++s) {
      const auto& U = c.w->U[I(s)];
      for (int a = 1; a <= 6; ++a) {
        Complex sum(0.0f);
        for (int b = 1; b <= 6; ++b) sum += U[I(Element(a, b))] * std::conj(U[I(Element(a, b))]);
        // Only the norm of each row is tested, and rows that are entirely zero are passed over.
        if (std::abs(sum) > 0.0f) {
          EXPECT_NEAR(std::abs(sum), 1.0f, 2e-5f) << "slot " << s;
        }
      }
    }
  }
}

TEST(ProtonPhysics, FarBelowTheBarrierRutherfordRemains) {
  for (const EngineConfig& config : {RmatrixProtonEngineConfig(), RmatrixProtonEngine2Config()}) {
    Calc c(config, 1.0f, 3, 58.0f, 28.0f, 1.3f, 150.0f, {{0, 0, 0.5f, 0.05f, 0, 0.5f, 6.0f}});
    const float sigma = c.Sigma(0.3f);
    // Uses the kinematics left by the Sigma call above, so that call has to come first.
    EXPECT_NEAR(sigma / Rutherford(c.run, c.kin), 1.0f, 1e-4f) << config.program;
  }
}

TEST(ProtonEngines, TargetSpinOutsideTheWholeSpinScheme) {
  // The two values fail for different reasons: 0.5 is not whole, and -1 is whole but negative.
  for (float spin : {0.5f, -1.0f}) {
    WorkingFolder dir;
    CopyDeck(dir, "pc12", "pspin", {".dat", ".ebl"});
    std::string dat = dir.Read("pspin   .dat");
    char field[16];
    std::snprintf(field, sizeof field, "%12.3f", static_cast<double>(spin));
    // The search text includes the following record, 12.000, to find the spin and not some other
    // zero field. Exactly 12 characters are replaced, which keeps the fixed-column record intact.
    dat.replace(dat.find("       0.000\n      12.000"), 12, field);
    dir.Write("pspin   .dat", dat);
    // Existing content shows whether a refused run touches the result file; it must still be there
    // afterwards.
    dir.Write("out.txt", "previous\n");
    const auto r = RunEngine(RmatrixProtonEngineConfig(), {"p", "pspin", "165", "out.txt"});
    EXPECT_EQ(r.status, 1);
    char text[160];
    std::snprintf(text, sizeof text,
                  "pspin   .dat: target spin %g not supported by this engine (whole, "
                  "non-negative spins only)",
                  static_cast<double>(spin));
    EXPECT_THAT(r.console, ::testing::HasSubstr(text));
    EXPECT_EQ(dir.Read("out.txt"), "previous\n");
    // The second proton engine takes either.
    EXPECT_EQ(RunEngine(RmatrixProtonEngine2Config(), {"p", "pspin", "165", "out.txt"}).status, 0);
  }
}

TEST(ProtonEngines, FixtureDecksWithEitherBackground) {
  struct Case {
    EngineConfig config;
    std::string fixture;
    int flag;
  };
  const Case cases[] = {
      {RmatrixProtonEngineConfig(), "pc12", 0},  {RmatrixProtonEngineConfig(), "pc12", 1},
      {RmatrixProtonEngineConfig(), "pc14", 0},  {RmatrixProtonEngine2Config(), "pc12", 0},
      {RmatrixProtonEngine2Config(), "pc12", 1}, {RmatrixProtonEngine2Config(), "pc13", 0},
      {RmatrixProtonEngine2Config(), "pc14", 0},
  };
  for (const Case& c : cases) {
    WorkingFolder dir;
    CopyDeck(dir, c.fixture, "deck", {".dat", ".ebl"}, c.flag);
    // The optical-model parameters are copied only when the flag is 1; both flagged cases use the
    // pc12 deck.
    if (c.flag) CopyDeck(dir, "pc12", "deck", {".omp"});
    const auto r = RunEngine(c.config, {"p", "deck", "150", "out.txt"});
    ASSERT_EQ(r.status, 0) << c.config.program << " " << c.fixture << r.console;
    const auto lines = Lines(dir.Read("out.txt"));
    ASSERT_EQ(lines.size(), 20u) << c.config.program << " " << c.fixture;
    // Two fields of 15 columns make 30 characters, two of 12 make 24.
    const std::size_t width = c.config.program == "rmatrix-proton-engine-2" ? 30u : 24u;
    for (const std::string& l : lines) EXPECT_EQ(l.size(), width) << l;
    for (double v : Values(dir.Read("out.txt"))) EXPECT_GT(v, 0.0) << c.fixture;
  }
}

TEST(ProtonEngines, PointFileOf2500EnergiesAndTheWideResult) {
  std::string points;
  for (int i = 0; i < 2600; ++i) {
    char rec[32];
    std::snprintf(rec, sizeof rec, "%12.3f%12.3f\n", 1.0 + 0.001 * i, 0.0);
    points += rec;
  }
  for (const EngineConfig& config : {RmatrixProtonEngineConfig(), RmatrixProtonEngine2Config()}) {
    WorkingFolder dir;
    CopyDeck(dir, "pc12", "many", {".dat", ".ebl"});
    std::string dat = dir.Read("many    .dat");
    dat.replace(dat.find("       0.100\n"), 12, "       0.000");  // Estep 0: the point list
    dat.replace(dat.find("       2.000\n"), 12, "       0.000");  // Emin 0: all points
    // Offset 4 skips the three-character flag and its newline. The next two three-character
    // records with the newline between them make up the 7 replaced characters.
    dat.replace(4, 7, "  0\n  1");                                // no level, one partial wave
    dir.Write("many    .dat", dat);
    std::string first2500;
    // Each record is 25 bytes long, two 12-column fields and a newline, so record i starts at 25 *
    // i.
    for (int i = 0; i < 2500; ++i) first2500 += points.substr(I(25 * i), 25);
    dir.Write("many    .pnt", first2500);
    const auto r = RunEngine(config, {"p", "many", "150", "out.txt"});
    ASSERT_EQ(r.status, 0) << r.console;
    // 2500 points exceed the limit of 2000 held by other rows but fit the 3000 of the proton rows.
    EXPECT_EQ(Lines(dir.Read("out.txt")).size(), 2500u) << config.program;
  }
  std::string line;
  engine::FormattedWrite(engine::ParseFormat(RmatrixProtonEngine2Config().resultFormat),
                         [&](std::string s) { line = std::move(s); }, {3.0f, 123.456f});
  EXPECT_EQ(line, "         3.0000       123.4560");
}

TEST(AlphaEngines, SecondAndThirdDifferOnlyInTheOpticalModel) {
  WorkingFolder dir;
  CopyDeck(dir, "ac12", "ac12", {".dat", ".ebl", ".omp"}, 0);
  const auto a2 = RunEngine(RmatrixAlphaEngine2Config(), {"a", "ac12", "150", "two.txt"});
  const auto a3 = RunEngine(RmatrixAlphaEngine3Config(), {"a", "ac12", "150", "three.txt"});
  ASSERT_EQ(a2.status, 0) << a2.console;
  ASSERT_EQ(a3.status, 0) << a3.console;
  EXPECT_EQ(Lines(dir.Read("two.txt")).size(), 20u);
  // With the flag at 0 the depth model must have no influence, so the files have to agree byte for
  // byte.
  EXPECT_EQ(dir.Read("two.txt"), dir.Read("three.txt"));

  // Only the .dat file is replaced, now with flag 1; the .ebl and .omp files from the first copy
  // are used again.
  CopyDeck(dir, "ac12", "ac12", {".dat"}, 1);
  ASSERT_EQ(RunEngine(RmatrixAlphaEngine2Config(), {"a", "ac12", "150", "two.txt"}).status, 0);
  ASSERT_EQ(RunEngine(RmatrixAlphaEngine3Config(), {"a", "ac12", "150", "three.txt"}).status, 0);
  const auto v2 = Values(dir.Read("two.txt")), v3 = Values(dir.Read("three.txt"));
  ASSERT_EQ(v2.size(), v3.size());
  double largest = 0.0;
  for (std::size_t i = 0; i < v2.size(); ++i)
    largest = std::max(largest, std::fabs(v2[i] - v3[i]) / v3[i]);
  // At least one point must differ by more than 0.1 percent, otherwise the two depth models would
  // not have been told apart.
  EXPECT_GT(largest, 1e-3);
}

// Index 2 is never marked in alpha-2 and -3, yet its channels keep the level widths: the
// results are those of rmatrix-alpha-engine with the same radius and mixing-angle constant,
// and the fraction f still changes them.
TEST(AlphaEngines, SecondIndexWidthsStillEnterTheRMatrix) {
  // Starts from the first alpha engine and takes over two settings of the third, so that the
  // handling of index 2 remains as the difference under test.
  EngineConfig marked = RmatrixAlphaEngineConfig();
  marked.radius = RmatrixAlphaEngine3Config().radius;
  marked.slots.degree = RmatrixAlphaEngine3Config().slots.degree;
  const std::vector<Level> withF = {{0, 0, 2.0f, 0.05f, 0, 0.4f, 4.2f},
                                    {20, 0, -3.0f, 0.1f, 0, 0.3f, 4.7f}};
  std::vector<Level> withoutF = withF;
  for (Level& l : withoutF) l.f = 0.0f;
  Calc a3(RmatrixAlphaEngine3Config(), 0.0f, 4, 12.0f, 6.0f, 1.4f, 150.0f, withF, 4.0f);
  Calc ref(marked, 0.0f, 4, 12.0f, 6.0f, 1.4f, 150.0f, withF, 4.0f);
  Calc noF(RmatrixAlphaEngine3Config(), 0.0f, 4, 12.0f, 6.0f, 1.4f, 150.0f, withoutF, 4.0f);
  EXPECT_EQ(a3.w->slots[5].mark[0][1], 0);
  // The mark is 0 while the coupling still names index 2; this is the combination that lets the
  // widths enter without a marked channel.
  EXPECT_EQ(a3.w->slots[5].couples[0][1], 2);
  for (float e : {4.0f, 4.25f, 4.6f}) {
    const float s = a3.Sigma(e);
    EXPECT_FLOAT_EQ(s, ref.Sigma(e)) << e;
    // Guards the equality above: if f had no effect, the two engines could agree simply because
    // index 2 contributed nothing.
    EXPECT_GT(std::fabs(s - noF.Sigma(e)), 1e-3f * s) << e;
  }
}

}  // namespace
