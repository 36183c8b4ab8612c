/*
 * Pins the settings that the engine configurations carry, so that a changed value shows up as a
 * failed comparison. The first test takes one configuration apart field by field. The second walks
 * a table of seven more, compares the fields that tell them apart, and then looks at the
 * single-channel settings. Each configuration is fetched by a plain function call and only read;
 * no engine runs, so the tests do not depend on each other's order.
 */
#include "engines/rmatrix/EngineConfig.h"

#include <gtest/gtest.h>

namespace {

// The prescribed rules of rmatrix-alpha-engine that look like slips but are its
// definition: the radius adds the projectile mass itself, the even grid never reaches
// Emax, and the callers' Coulomb accuracy 1e-14 runs at the forced 1e-6.
TEST(EngineConfig, RowOfTheAlphaEngine) {
  const rmatrix::EngineConfig c = rmatrix::RmatrixAlphaEngineConfig();
  EXPECT_EQ(c.program, "rmatrix-alpha-engine");
  // EXPECT_EQ compares exactly, so the f suffix matters: 4.0026 as a double is not equal to the
  // nearest float. The Coulomb accuracies below are compared with double literals for the same
  // reason.
  EXPECT_EQ(c.projectile.mass, 4.0026f);
  EXPECT_EQ(c.projectile.charge, 2.0f);
  EXPECT_EQ(c.projectile.spin, 0.0f);
  EXPECT_TRUE(c.radius.addProjectileMass);
  EXPECT_EQ(c.radius.exponent, 0.333333f);
  EXPECT_TRUE(c.grid.lastEnergyOmitted);
  EXPECT_EQ(c.grid.trimAbove, 0.01f);
  EXPECT_EQ(c.grid.evenAbove, 0.00001f);
  EXPECT_EQ(c.coulomb.accuracy, 1e-14);
  EXPECT_EQ(c.coulomb.steps, 999.0);
  // The requested 1e-14 lies below this lower bound, while the forced value equals the upper
  // bound.
  EXPECT_EQ(c.coulomb.lowestAccuracy, 1e-12);
  EXPECT_EQ(c.coulomb.highestAccuracy, 1e-6);
  EXPECT_EQ(c.coulomb.forced, 1e-6);
  EXPECT_EQ(c.limits.points, 2000);
  EXPECT_EQ(c.limits.partialWaves, 6);
  EXPECT_EQ(c.limits.levelTable, 1000);
  EXPECT_EQ(c.files.baseLength, 8u);
  EXPECT_EQ(c.resultFormat, "(2F12.4)");
  EXPECT_EQ(c.optical, rmatrix::DepthModel::Standard);
  EXPECT_EQ(c.strategy, rmatrix::CollisionStrategy::MatrixInverse);
}

// What each further row prescribes besides the radius and slot rules tested with the
// cross-sections.
TEST(EngineConfig, RowsOfTheOtherEngines) {
  using namespace rmatrix;
  // Rows are filled by position, and points, slots and values are all int, so a swapped pair would
  // compile and only show up as a failed comparison.
  struct Row {
    EngineConfig c;
    DepthModel depth;
    OpticalArguments arguments;
    CollisionStrategy strategy;
    BackgroundRule background;
    int points, slots, values;
    bool boundaries;
    std::string result;
  };
  const Row rows[] = {
      {RmatrixAlphaEngine2Config(), DepthModel::Revised, OpticalArguments::TwentyFour,
       CollisionStrategy::MatrixInverse, BackgroundRule::SingleElement, 2000, 12, 20, true,
       "(2F12.4)"},
      {RmatrixAlphaEngine3Config(), DepthModel::Standard, OpticalArguments::TwentyFour,
       CollisionStrategy::MatrixInverse, BackgroundRule::SingleElement, 2000, 12, 20, true,
       "(2F12.4)"},
      {RmatrixProtonEngineConfig(), DepthModel::Standard, OpticalArguments::TwentyFour,
       CollisionStrategy::MatrixInverse, BackgroundRule::SpinWeighted, 3000, 10, 20, true,
       "(2F12.4)"},
      {RmatrixProtonEngine2Config(), DepthModel::Revised, OpticalArguments::TwentyFour,
       CollisionStrategy::MatrixInverse, BackgroundRule::PerSlot, 3000, 10, 20, true, "(2F15.4)"},
      {RmatrixProtonEngine3Config(), DepthModel::SingleDepth, OpticalArguments::Nineteen,
       CollisionStrategy::SingleChannel, BackgroundRule::SingleElement, 2000, 12, 15, false,
       "(2F12.4)"},
      {RmatrixAlphaEngine4Config(), DepthModel::Standard, OpticalArguments::TwentyFour,
       CollisionStrategy::SingleChannel, BackgroundRule::SingleElement, 2000, 12, 20, false,
       "(2F12.4)"},
      {RmatrixProtonEngine4Config(), DepthModel::SingleDepth, OpticalArguments::Nineteen,
       CollisionStrategy::LevelSum, BackgroundRule::SingleElement, 2000, 12, 15, false, "(2F12.4)"},
  };
  // All rows share these lines, so the program name is streamed to tell which one failed.
  for (const Row& r : rows) {
    EXPECT_EQ(r.c.optical, r.depth) << r.c.program;
    EXPECT_EQ(r.c.opticalArguments, r.arguments) << r.c.program;
    EXPECT_EQ(r.c.strategy, r.strategy) << r.c.program;
    EXPECT_EQ(r.c.background, r.background) << r.c.program;
    EXPECT_EQ(r.c.limits.points, r.points) << r.c.program;
    EXPECT_EQ(r.c.slots.slots, r.slots) << r.c.program;
    EXPECT_EQ(r.c.formats.opticalValues, r.values) << r.c.program;
    // The flag is negated because it says that a boundaries entry is present, whereas empty()
    // reports that it is absent.
    EXPECT_EQ(r.c.files.boundaries.empty(), !r.boundaries) << r.c.program;
    EXPECT_EQ(r.c.resultFormat, r.result) << r.c.program;
  }
  // The single-channel choices, each with the earlier rule as its other value.
  const SingleChannelRules p = RmatrixProtonEngine3Config().single;
  EXPECT_TRUE(p.fullLegendreSum && p.ownElement && p.fullSpinRange && !p.mixedPairs);
  EXPECT_EQ(p.matrixOrder, 11);
  EXPECT_EQ(p.spinWeight, 0.5f);
  EXPECT_EQ(RmatrixAlphaEngine4Config().single.matrixOrder, 15);
  EXPECT_EQ(RmatrixAlphaEngine4Config().single.spinWeight, 1.0f);
  EXPECT_EQ(RmatrixAlphaEngine4Config().projectile.mass, 4.0f);
  // Decides whether a half-integer or negative target spin is refused; the engine runs with spins
  // 0.5 and -1 show both outcomes.
  EXPECT_TRUE(RmatrixProtonEngineConfig().wholeTargetSpinOnly);
  EXPECT_FALSE(RmatrixProtonEngine2Config().wholeTargetSpinOnly);
}

}  // namespace
