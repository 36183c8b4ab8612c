#include "engines/rmatrix/EngineConfig.h"

#include <gtest/gtest.h>

namespace {

// The prescribed rules of rmatrix-alpha-engine that look like slips but are its
// definition: the radius adds the projectile mass itself, the even grid never reaches
// Emax, and the callers' Coulomb accuracy 1e-14 runs at the forced 1e-6.
TEST(EngineConfig, RowOfTheAlphaEngine) {
  const rmatrix::EngineConfig c = rmatrix::RmatrixAlphaEngineConfig();
  EXPECT_EQ(c.program, "rmatrix-alpha-engine");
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

}  // namespace
