/*
 * Checks that startup leaves both global lists set and that shutdown turns them back into null
 * pointers.
 */
#include "formats/Startup.h"

#include <gtest/gtest.h>

#include "formats/idf/IDFAccess.h"
#include "physics/nuclear/Element.h"

TEST(ProgramStartup, WrapsTheSimulationGlobalsWithTheDataFileLayer) {
  ZorvikStartup();
  EXPECT_NE(ListOfElements, nullptr);
  EXPECT_NE(ListOfNS, nullptr);
  ZorvikShutdown();
  EXPECT_EQ(ListOfNS, nullptr);
  EXPECT_EQ(ListOfElements, nullptr);
}
