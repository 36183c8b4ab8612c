/*
 * Builds the settings of eight engine variants. Each function starts from a default EngineConfig
 * or from another variant's result and sets fields on top, so a changed default reaches every
 * variant that does not overwrite it. Two local helpers hold the values that several variants
 * share.
 */
#include "engines/rmatrix/EngineConfig.h"

namespace rmatrix {

namespace {

// The proton projectile with spin-1/2 channels and the 10 slots of the proton engines.
void ProtonRow(EngineConfig& c) {
  c.projectile = {2, 1.007825f, 1.0f, 0.5f};
  c.limits.points = 3000;
  // The slot tables are sized by kSlots, so this count must not exceed that constant.
  c.slots.slots = 10;
  c.slots.projectileSpin = 0.5f;
  c.slots.sums = ChannelSums::BothIndices;
  c.slots.degree = 0.0174532f;
}

// The earlier design: no boundary energies and the level record of L, L', J and widths.
void EarlierDesign(EngineConfig& c) {
  c.files.boundaries.clear();
  c.radius.addProjectileMass = true;
}

}  // namespace

EngineConfig RmatrixAlphaEngineConfig() {
  EngineConfig c;
  c.program = "rmatrix-alpha-engine";
  return c;
}

EngineConfig RmatrixAlphaEngine2Config() {
  EngineConfig c;
  c.program = "rmatrix-alpha-engine-2";
  c.radius.addProjectileMass = false;
  c.slots.markSecondIndex = false;
  c.slots.sums = ChannelSums::BothIndices;
  c.slots.degree = 0.0174532f;
  c.optical = DepthModel::Revised;
  return c;
}

EngineConfig RmatrixAlphaEngine3Config() {
  // Starts from the second alpha engine, so later changes there arrive here too, except for the
  // name and the depth model.
  EngineConfig c = RmatrixAlphaEngine2Config();
  c.program = "rmatrix-alpha-engine-3";
  c.optical = DepthModel::Standard;
  return c;
}

EngineConfig RmatrixProtonEngineConfig() {
  EngineConfig c;
  c.program = "rmatrix-proton-engine";
  ProtonRow(c);
  c.slots.targetParity = false;
  c.slots.zeroSpinMarker = false;
  c.slots.numbering = SlotNumbering::HalfIntegerOnly;
  c.slots.levelSameSign = true;
  // One background serves all slots: for l = 1 it is (X1 + 2 X2) / 3.
  c.background = BackgroundRule::SpinWeighted;
  c.wholeTargetSpinOnly = true;
  return c;
}

EngineConfig RmatrixProtonEngine2Config() {
  EngineConfig c;
  c.program = "rmatrix-proton-engine-2";
  ProtonRow(c);
  // Here each slot takes a single element instead of the mean: l = 1 in a slot of J = 1 uses j =
  // 3/2, l = 2 there also j = 3/2.
  c.background = BackgroundRule::PerSlot;
  c.optical = DepthModel::Revised;
  c.resultFormat = "(2F15.4)";
  return c;
}

EngineConfig RmatrixProtonEngine3Config() {
  EngineConfig c;
  c.program = "rmatrix-proton-engine-3";
  EarlierDesign(c);
  c.projectile = {2, 1.007825f, 1.0f, 0.5f};
  c.strategy = CollisionStrategy::SingleChannel;
  c.optical = DepthModel::SingleDepth;
  c.opticalArguments = OpticalArguments::Nineteen;
  c.formats.opticalValues = 15;
  c.single = SingleChannelRules{};
  c.coulomb.lmax = 10;
  c.limits.partialWaves = 10;
  return c;
}

EngineConfig RmatrixAlphaEngine4Config() {
  EngineConfig c;
  c.program = "rmatrix-alpha-engine-4";
  EarlierDesign(c);
  c.projectile = {6, 4.0f, 2.0f, 0.0f};
  c.strategy = CollisionStrategy::SingleChannel;
  c.single.matrixOrder = 15;
  c.single.legendreOrders = 15;
  c.single.spinWeight = 1.0f;
  // lmax is an l while partialWaves is a count: 15 waves are l = 0..14, so the two must change
  // together.
  c.coulomb.lmax = 14;
  c.limits.partialWaves = 15;
  return c;
}

EngineConfig RmatrixProtonEngine4Config() {
  EngineConfig c;
  c.program = "rmatrix-proton-engine-4";
  EarlierDesign(c);
  c.projectile = {2, 1.007825f, 1.0f, 0.5f};
  // Apart from this strategy and the name, the values set match those of the third proton engine;
  // a change meant for both has to be made twice.
  c.strategy = CollisionStrategy::LevelSum;
  c.optical = DepthModel::SingleDepth;
  c.opticalArguments = OpticalArguments::Nineteen;
  c.formats.opticalValues = 15;
  c.coulomb.lmax = 10;
  c.limits.partialWaves = 10;
  return c;
}

}  // namespace rmatrix
