#include "physics/transport/StoppingGenerators.h"

#include <gtest/gtest.h>

#include "physics/nuclear/Stopping.h"

TEST(StoppingGenerators, StartUpRegistersTheCreatorsAndShutDownRemovesThem) {
  const TStoppingFileCreators former = SetStoppingFileCreators({});
  StoppingGeneratorsInitialization();
  EXPECT_TRUE(static_cast<bool>(StoppingFileCreators().SRIM2003));
  StoppingGeneratorsFinalization();
  EXPECT_FALSE(static_cast<bool>(StoppingFileCreators().SRIM2003));
  SetStoppingFileCreators(former);
}
