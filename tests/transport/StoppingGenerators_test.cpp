/*
 * Checks that start-up fills the ZB, KKKNS, SRIM2003 and DPASS creators and shut-down empties
 * them; the set is shared state, so the former one is put back.
 */
#include "physics/transport/StoppingGenerators.h"

#include <gtest/gtest.h>

#include "physics/nuclear/Stopping.h"

TEST(StoppingGenerators, StartUpRegistersTheCreatorsAndShutDownRemovesThem) {
  const TStoppingFileCreators former = SetStoppingFileCreators({});
  StoppingGeneratorsInitialization();
  // Held by reference so that the second loop sees the removal.
  const TStoppingFileCreators& creators = StoppingFileCreators();
  for (const auto* creator : {&creators.ZB, &creators.KKKNS, &creators.SRIM2003, &creators.DPASS})
    EXPECT_TRUE(static_cast<bool>(*creator));
  StoppingGeneratorsFinalization();
  for (const auto* creator : {&creators.ZB, &creators.KKKNS, &creators.SRIM2003, &creators.DPASS})
    EXPECT_FALSE(static_cast<bool>(*creator));
  SetStoppingFileCreators(former);
}
