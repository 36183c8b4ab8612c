#include "engines/rmatrix/CollisionMatrix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "engines/reaction/runtime/EngineStop.h"
#include "tests/engines/rmatrix/ReferenceCrossSection.h"

namespace {

using namespace rmatrix;

// One run's constants and workspace with levels given directly.
struct Calc {
  RunConstants run;
  std::unique_ptr<Workspace> w = std::make_unique<Workspace>();
  std::vector<LevelChannels> levels;

  Calc(float spin, int npw, float mt, float zt, float r0, float angle,
       const std::vector<Level>& lv = {}, float boundary = 3.0f) {
    run = MakeRunConstants(RmatrixAlphaEngineConfig(), spin, npw, mt, zt, r0, angle);
    FACTAB(w->factorials);
    BuildSlots(spin, npw, w->slots, nullptr);
    levels = PrepareLevels(run, w->slots, lv, "case.dat");
    std::array<std::array<float, 13>, 13> ebl{};
    for (auto& row : ebl) row.fill(boundary);
    BoundaryShifts(run, ebl, *w);
  }
  // Runs one energy; returns sigma in b/sr.
  float Sigma(float e) {
    kin = Kinematics(run, e);
    waves = HardSphereTerms(run, kin);
    RMATRX(levels, e, *w);
    CollisionMatrices(run, waves, e, *w);
    return CrossSection(run, kin, *w);
  }
  Complex U(int slot, int c, int cp) const {
    return w->U[static_cast<std::size_t>(slot)][static_cast<std::size_t>(Element(c, cp))];
  }
  ChannelKinematics kin;
  WaveTerms waves;
};

std::size_t I(int i) { return static_cast<std::size_t>(i); }

TEST(Slots, ZeroPlusTargetWithThreePartialWaves) {
  SlotTable t;
  BuildSlots(0.0f, 3, t, nullptr);
  // Whole target spin: slots 0+, 0-, 1+, 1-, 2+, ...
  struct Expect {
    int slot;
    float signedJ;
    int orbital;
  };
  for (const Expect& e : {Expect{1, 0.1f, 1}, Expect{4, -1.0f, 2}, Expect{5, 2.0f, 3}}) {
    const Slot& s = t[I(e.slot)];
    EXPECT_FLOAT_EQ(s.signedJ, e.signedJ) << e.slot;
    EXPECT_EQ(s.orbital[0], e.orbital) << e.slot;
    EXPECT_EQ(s.orbital[1], 0) << e.slot;
    EXPECT_EQ(s.mark[0][0], 1);
    EXPECT_EQ(s.mark[0][1], 2);
  }
  for (int n : {2, 3, 6, 7, 8, 9, 10, 11, 12}) EXPECT_FALSE(t[I(n)].Filled()) << n;
}

TEST(Slots, NumberingAndOrbitalEntriesByTargetSpin) {
  struct Case {
    float spin;
    int npw;
    int slot;
    float signedJ;
    int first, second;  // l + 1 of the entries
  };
  const Case cases[] = {
      {0.5f, 2, 1, 0.5f, 1, 0},    // 1/2+: s-wave only
      {0.5f, 2, 2, -0.5f, 2, 0},   // 1/2-: p-wave
      {0.5f, 2, 4, -1.5f, 2, 0},   // 3/2-
      {1.0f, 3, 3, 1.0f, 1, 3},    // 1+: l = 0 and 2
      {1.0f, 3, 2, -0.1f, 2, 0},   // 0-: l = 1
      {-1.0f, 2, 4, -1.0f, 1, 0},  // 1- target: the s-wave is 1-
      {-1.0f, 2, 3, 1.0f, 2, 0},   // and the p-wave 1+ among others
      {1.5f, 3, 3, 1.5f, 1, 3},    // 3/2+: l = 0 and 2
  };
  for (const Case& c : cases) {
    SlotTable t;
    BuildSlots(c.spin, c.npw, t, nullptr);
    const Slot& s = t[I(c.slot)];
    EXPECT_FLOAT_EQ(s.signedJ, c.signedJ) << c.spin << " slot " << c.slot;
    EXPECT_EQ(s.orbital[0], c.first) << c.spin << " slot " << c.slot;
    EXPECT_EQ(s.orbital[1], c.second) << c.spin << " slot " << c.slot;
  }
}

TEST(Slots, ThirdOrbitalMomentumReplacesTheSecondAndIsListed) {
  SlotTable t;
  std::vector<DroppedChannel> dropped;
  BuildSlots(2.0f, 5, t, &dropped);
  // 2+ (slot 5) is reached by l = 0, 2, 4: the smallest and the last one stay.
  EXPECT_EQ(t[5].orbital[0], 1);
  EXPECT_EQ(t[5].orbital[1], 5);
  bool found[2] = {false, false};
  for (const DroppedChannel& d : dropped)
    if (d.slot == 5 && d.l == 2) found[d.m - 1] = true;
  EXPECT_TRUE(found[0]);
  EXPECT_TRUE(found[1]);
  for (const DroppedChannel& d : dropped) {
    const Slot& slot = t[I(d.slot)];
    for (std::size_t i = 0; i < 2; ++i)
      EXPECT_FALSE(slot.orbital[i] == d.l + 1 && slot.mark[i][I(d.m - 1)] != 0);
  }
  BuildSlots(1.0f, 5, t, &dropped);
  EXPECT_TRUE(dropped.empty());
}

TEST(Levels, WhichLevelsFeedWhichChannels) {
  Calc c(0.0f, 3, 12.0f, 6.0f, 1.4f, 150.0f,
         {{0, 0, 0.1f, 0.05f, 0, 0.0f, 4.0f},    // 0+: feeds slot 1, f = 0
          {0, 0, 0.0f, 0.05f, 0, 0.3f, 4.0f},    // J^pi 0 feeds no slot
          {0, 0, -1.0f, 0.05f, 0, 0.3f, 5.0f},   // 1-: slot 4, split 0.7 / 0.3
          {30, 0, 2.0f, 0.05f, 0, 0.0f, 6.0f},   // single entry: only cos^2 30 reaches it
          {0, 0, 3.0f, 0.05f, 0, 0.0f, 6.0f}});  // 3+ has no slot with npw = 3
  ASSERT_EQ(c.levels.size(), 3u);
  EXPECT_EQ(c.levels[0].slot, 1);
  EXPECT_GT(c.levels[0].gamma[0][0], 0.0f);
  EXPECT_EQ(c.levels[0].gamma[0][1], 0.0f);  // f = 0: index 2 without width
  EXPECT_EQ(c.levels[0].gamma[1][0], 0.0f);  // no second entry
  EXPECT_EQ(c.levels[1].slot, 4);
  const float ratio = c.levels[1].gamma[0][1] / c.levels[1].gamma[0][0];
  EXPECT_NEAR(ratio * ratio, 0.3f / 0.7f, 1e-5f);
  // gamma^2 = share * Gamma / (2 P(E_lambda)).
  const ChannelKinematics at = Kinematics(c.run, 6.0f);
  const float g = c.levels[2].gamma[0][0];
  EXPECT_NEAR(g * g, 0.75f * 0.05f / (2.0f * at.Penetrability(2)), 1e-6f * g * g + 1e-9f);
}

TEST(Levels, BadLevelsStopWithTheirNumber) {
  const RunConstants run = MakeRunConstants(RmatrixAlphaEngineConfig(), 0.0f, 2, 12, 6, 1.4f, 90);
  SlotTable t;
  BuildSlots(0.0f, 2, t, nullptr);
  struct Case {
    Level level;
    const char* message;
  };
  const Case cases[] = {
      {{0, 0, 0.1f, 0.05f, 0, 0, 0.0f}, "case.dat: level 1 energy 0 MeV is not positive"},
      {{0, 0, 0.1f, -0.05f, 0, 0, 3.0f},
       "case.dat: level 1 has a negative partial width (width -0.05, fraction 0)"},
      {{0, 0, 0.1f, 0.05f, 0, 1.5f, 3.0f},
       "case.dat: level 1 has a negative partial width (width 0.05, fraction 1.5)"},
  };
  for (const Case& c : cases) {
    try {
      PrepareLevels(run, t, {c.level}, "case.dat");
      ADD_FAILURE() << c.message;
    } catch (const engine::EngineStop& e) {
      EXPECT_EQ(e.Lines().front(), c.message);
    }
  }
}

TEST(CrossSection, NoLevelIsCoulombPlusHardSphereScattering) {
  // A spin-0 target, and targets of spin 1/2, 1, 3/2 and 1-: without levels the
  // spin sums must give back the spin-independent partial-wave sum.
  struct Case {
    float spin;
    float mt, zt, r0, angle, e;
    int npw;
  };
  const Case cases[] = {
      {0.0f, 12.0f, 6.0f, 1.4f, 150.0f, 5.0f, 6},  {0.0f, 16.0f, 8.0f, 1.3f, 90.0f, 9.0f, 6},
      {0.0f, 12.0f, 6.0f, 1.4f, 60.0f, 3.0f, 4},   {0.5f, 13.0f, 6.0f, 1.4f, 150.0f, 5.0f, 5},
      {1.0f, 14.0f, 7.0f, 1.4f, 120.0f, 6.0f, 5},  {1.5f, 11.0f, 5.0f, 1.4f, 165.0f, 4.0f, 5},
      {-1.0f, 14.0f, 7.0f, 1.4f, 120.0f, 6.0f, 5},
  };
  for (const Case& k : cases) {
    Calc c(k.spin, k.npw, k.mt, k.zt, k.r0, k.angle);
    test::RefCase ref;
    ref.mt = k.mt;
    ref.zt = k.zt;
    ref.r0 = k.r0;
    ref.angle = k.angle;
    ref.npw = k.npw;
    const double expected = test::RefSigma(ref, k.e);
    EXPECT_NEAR(c.Sigma(k.e) / expected, 1.0, 1e-4) << "spin " << k.spin << " E " << k.e;
    // The hard sphere changes the cross-section noticeably at these energies.
    EXPECT_GT(std::fabs(expected / test::RefRutherford(ref, k.e) - 1.0), 1e-2);
  }
}

TEST(CrossSection, FarBelowTheBarrierIsRutherford) {
  for (float e : {0.5f, 1.0f, 2.0f}) {
    Calc c(0.0f, 4, 120.0f, 50.0f, 1.4f, 150.0f);
    const float sigma = c.Sigma(e);
    EXPECT_NEAR(sigma / Rutherford(c.run, c.kin), 1.0f, 1e-4f) << e;
  }
}

TEST(CollisionMatrix, SymmetricAndUnitaryInEverySlot) {
  std::mt19937 gen(42);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (float spin : {0.0f, 1.0f, 1.5f, -0.5f}) {
    std::vector<Level> levels;
    for (int n = 0; n < 20; ++n) {
      Level lv;
      lv.phi1 = 90.0f * u(gen);
      lv.phi2 = 90.0f * u(gen);
      // Random J^pi among the slots of the target.
      const float J =
          std::floor(6.0f * u(gen)) + (std::fmod(std::fabs(spin), 1.0f) == 0.5f ? 0.5f : 0.0f);
      lv.signedJ = (J == 0.0f ? 0.1f : J) * (u(gen) < 0.5f ? -1.0f : 1.0f);
      lv.width = 0.5f * u(gen);
      lv.f = u(gen);
      lv.energy = 2.0f + 6.0f * u(gen);
      levels.push_back(lv);
    }
    Calc c(spin, 4, 14.0f, 7.0f, 1.4f, 150.0f, levels, 4.0f);
    for (float e : {2.5f, 4.1f, 6.7f}) {
      c.Sigma(e);
      const int n = 8;
      for (int s = 1; s <= kSlots; ++s) {
        float worst = 0.0f, asym = 0.0f;
        for (int a = 1; a <= n; ++a)
          for (int b = 1; b <= n; ++b) {
            Complex sum(0.0f);
            for (int k = 1; k <= n; ++k) sum += c.U(s, a, k) * std::conj(c.U(s, b, k));
            worst = std::max(worst, std::abs(sum - Complex(a == b ? 1.0f : 0.0f)));
            asym = std::max(asym, std::abs(c.U(s, a, b) - c.U(s, b, a)));
          }
        EXPECT_LT(worst, 1e-5f) << "spin " << spin << " E " << e << " slot " << s;
        EXPECT_LT(asym, 1e-5f) << "spin " << spin << " E " << e << " slot " << s;
      }
    }
  }
}

TEST(CollisionMatrix, IsolatedLevelGivesTheBreitWignerPhase) {
  // One s-wave level whose boundary energy is its own energy: the nuclear phase of its
  // channel passes 90 degrees at E_lambda and 45 / 135 degrees at E_lambda -/+ Gamma/2.
  const float el = 3.0f, width = 0.002f;
  Calc c(0.0f, 1, 12.0f, 6.0f, 1.4f, 150.0f, {{0, 0, 0.1f, width, 0, 0.0f, el}}, el);
  auto phase = [&](float e) {
    c.Sigma(e);
    const Complex i1(0.0f, 1.0f);
    const Complex background = std::exp(2.0f * i1 * (c.waves.sigma[0] - c.waves.phi[0]));
    float d = 0.5f * std::arg(c.U(1, 1, 1) / background) * 57.29578f;
    return d < 0.0f ? d + 180.0f : d;
  };
  EXPECT_NEAR(phase(el - width / 2), 45.0f, 0.5f);
  EXPECT_NEAR(phase(el + width / 2), 135.0f, 0.5f);
  EXPECT_LT(phase(el - 1e-5f), 90.0f);
  EXPECT_GT(phase(el + 1e-5f), 90.0f);
  EXPECT_NEAR(phase(el - 1e-5f), 90.0f, 1.0f);
  // Far from the level the phase returns to the background.
  EXPECT_LT(phase(el - 50 * width), 3.0f);
}

TEST(CollisionMatrix, LevelAgreesWithTheSingleLevelReference) {
  test::RefCase ref;
  ref.npw = 3;
  ref.boundary = 4.0;
  ref.levels = {{1, 0.08, 0.0, 4.2}, {2, 0.15, 0.3, 5.1}};
  Calc c(0.0f, 3, 12.0f, 6.0f, 1.4f, 150.0f,
         {{0, 0, -1.0f, 0.08f, 0, 0.0f, 4.2f}, {0, 0, 2.0f, 0.15f, 0, 0.3f, 5.1f}}, 4.0f);
  for (float e : {3.0f, 4.0f, 4.19f, 4.3f, 5.0f, 5.2f, 6.0f})
    EXPECT_NEAR(c.Sigma(e) / test::RefSigma(ref, e), 1.0, 2e-4) << e;
}

// At a level's energy the R-matrix has a pole but the collision matrix is finite: the
// value there is the limit from both sides. Single levels of several widths and
// partial waves, a level with two orbital entries and two channel spins, and two levels
// of one slot at the same energy. The sides are `steps` single-precision steps away; in
// coupled channels the single-precision inverse so near a pole carries about 1e-5 of
// noise itself, so they are compared from further away.
TEST(CollisionMatrix, AtALevelEnergyTheLimitFromBothSides) {
  struct Case {
    const char* what;
    float spin;
    int npw;
    std::vector<Level> levels;
    float at;
    int steps = 8;
    double tolerance = 1e-6;
  };
  const Case cases[] = {
      {"s-wave level", 0.0f, 2, {{0, 0, 0.1f, 0.01f, 0, 0.0f, 3.0f}}, 3.0f},
      {"narrow p-wave level", 0.0f, 3, {{0, 0, -1.0f, 0.001f, 0, 0.0f, 4.23f}}, 4.23f},
      {"beside a broad level",
       0.0f,
       3,
       {{0, 0, 2.0f, 0.05f, 0, 0.0f, 4.23f}, {0, 0, 2.0f, 0.4f, 0, 0.0f, 4.6f}},
       4.23f,
       8,
       1e-5},  // the interference leaves a small cross-section: 4e-6 of single-precision noise
      {"two orbital entries, two channel spins",
       1.0f,
       3,
       {{30.0f, 60.0f, 1.0f, 0.02f, 0, 0.4f, 3.5f}},
       3.5f,
       256,
       1e-5},
      {"two levels at one energy",
       1.0f,
       3,
       {{20.0f, 50.0f, 1.0f, 0.02f, 0, 0.4f, 3.5f}, {70.0f, 10.0f, 1.0f, 0.03f, 0, 0.7f, 3.5f}},
       3.5f,
       256,
       1e-5},
  };
  for (const Case& k : cases) {
    Calc c(k.spin, k.npw, 12.0f, 6.0f, 1.4f, 150.0f, k.levels, 3.0f);
    const float at = c.Sigma(k.at);
    ASSERT_TRUE(std::isfinite(at)) << k.what;
    // Both sides a few single-precision steps away, far below the widths: the mean of
    // the two sides, extrapolated in the square of the distance to zero distance.
    const float ulp = std::nextafter(k.at, 1e9f) - k.at;
    auto mean = [&](int steps) {
      const float h = static_cast<float>(steps) * ulp;
      return 0.5 * (static_cast<double>(c.Sigma(k.at - h)) + c.Sigma(k.at + h));
    };
    const double limit = (16.0 * mean(k.steps) - mean(4 * k.steps)) / 15.0;
    EXPECT_NEAR(at / limit, 1.0, k.tolerance) << k.what << ": " << at << " vs " << limit;
    // The collision matrix stays unitary at the pole.
    c.Sigma(k.at);
    for (int s = 1; s <= kSlots; ++s)
      for (int a = 1; a <= 2 * k.npw; ++a) {
        Complex sum(0.0f);
        for (int b = 1; b <= 2 * k.npw; ++b) sum += c.U(s, a, b) * std::conj(c.U(s, a, b));
        if (std::abs(sum) > 0.0f) {
          EXPECT_NEAR(std::abs(sum), 1.0f, 1e-5f) << k.what << " slot " << s;
        }
      }
  }
}

TEST(Kinematics, CoulombFailureStopsWithItsValues) {
  const RunConstants run = MakeRunConstants(RmatrixAlphaEngineConfig(), 0.0f, 2, 208, 82, 1.4f, 90);
  try {
    Kinematics(run, 0.01f);
    ADD_FAILURE();
  } catch (const engine::EngineStop& e) {
    EXPECT_THAT(e.Lines().front(),
                ::testing::StartsWith("Stop in COULWF: no convergence for eta="));
    EXPECT_THAT(e.Lines().front(), ::testing::HasSubstr(" rho="));
  }
}

TEST(RunConstants, DerivedValuesOfTheRun) {
  const RunConstants run = MakeRunConstants(RmatrixAlphaEngineConfig(), 0.0f, 3, 12, 6, 1.5f, 90);
  EXPECT_NEAR(run.mu, 12.0f * 4.0026f / 16.0026f, 1e-6f);
  EXPECT_NEAR(run.kappa, run.mu * 0.04784468f, 1e-7f);
  // The projectile mass itself, not its cube root, is added to the radius.
  EXPECT_NEAR(run.a, 1.5f * (std::pow(12.0f, 0.333333f) + 4.0026f), 1e-5f);
  EXPECT_NEAR(run.legendre[2], -0.5f, 1e-6f);
  EXPECT_NEAR(run.legendre[4], 0.375f, 1e-6f);
  EXPECT_NEAR(run.sinHalf2, 0.5f, 1e-6f);
}

}  // namespace
