#include "core/Modes.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/StoppingModels.h"

namespace {

// Every stored number of a mode comes back as itself; the numbers beside the
// range name no mode.
template <typename TMode>
void ExpectRange(int First, int Last) {
  for (int n = First; n <= Last; ++n) {
    const std::optional<TMode> m = ModeFromNumber<TMode>(n);
    ASSERT_TRUE(m.has_value()) << n;
    EXPECT_EQ(ModeNumber(*m), n);
  }
  EXPECT_FALSE(ModeFromNumber<TMode>(First - 1).has_value());
  EXPECT_FALSE(ModeFromNumber<TMode>(Last + 1).has_value());
}

TEST(Modes, StoredNumbersRoundTripAndTheirNeighboursAreRefused) {
  ExpectRange<TPileupModel>(0, 1);
  ExpectRange<TMSModel>(-1, 1);
  ExpectRange<TSubstrateRoughness>(0, 2);
  ExpectRange<TElectronicStoppingModel>(0, 7);
  ExpectRange<TNuclearStoppingModel>(0, 1);
  ExpectRange<TStragglingShape>(0, 1);
  ExpectRange<TElectronicStragglingModel>(0, 3);
}

TEST(Modes, ARefusedNumberLeavesTheMode) {
  TPileupModel m = TPileupModel::Fast;
  EXPECT_FALSE(ModeFromNumber(2, m));
  EXPECT_EQ(m, TPileupModel::Fast);
  EXPECT_TRUE(ModeFromNumber(0, m));
  EXPECT_EQ(m, TPileupModel::Accurate);
}

}  // namespace
