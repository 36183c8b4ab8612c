/*
 * Runs the program's start-up and shutdown once on the installed data and checks the global
 * objects in between, while they exist, and afterwards, when the pointers tested must be null
 * again.
 */
#include "simulation/Startup.h"

#include <gtest/gtest.h>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/Status.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/MS.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/Target.h"
#include "simulation/FitResults.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Simulate.h"

// The installed data below the program folder (the set-up fills it).
TEST(Startup, CreatesEveryGlobalFromTheInstalledDataAndFreesThem) {
  SimulationStartup();
  // These are assertions because the checks below dereference several of the globals; a failure
  // returns at once, without reaching SimulationShutdown.
  ASSERT_NE(MessageDlgX, nullptr);
  ASSERT_NE(Path, nullptr);
  ASSERT_NE(MSData, nullptr);
  ASSERT_NE(ListOfStops, nullptr);
  ASSERT_NE(ListOfElements, nullptr);
  ASSERT_NE(Status, nullptr);
  ASSERT_NE(ZORVIKZBMutex, nullptr);
  ASSERT_NE(Target, nullptr);
  ASSERT_NE(Simulate, nullptr);
  ASSERT_NE(ListOfCrSecs, nullptr);
  ASSERT_NE(FitResults, nullptr);
  EXPECT_EQ(Projectile->Z, 2) << "the program defaults are installed";
  EXPECT_EQ(Target->NumberOfLayers(), 1);
  EXPECT_EQ(ListOfElements->NumberOfElements, 101);
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "") << "no box while reading the installed data";
  SimulationShutdown();
  // Shutdown has to reset the pointers as well as free the objects, so that later code can tell by
  // a null test that they are gone.
  EXPECT_EQ(ListOfElements, nullptr);
  EXPECT_EQ(Simulate, nullptr);
  EXPECT_EQ(FitResults, nullptr);
  EXPECT_EQ(Target, nullptr);
  EXPECT_EQ(Path, nullptr);
  EXPECT_EQ(MessageDlgX, nullptr);
}
