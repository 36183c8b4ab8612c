/*
 * Checks the life cycle of the simulation globals: GlobalsInitialization creates the model objects
 * and the named mutexes, and GlobalsFinalization frees the objects and clears their pointers. The
 * globals outlive a single test, so each fixture test pairs the two calls. Mutex names are probed
 * from a second process, where 0 means the mutex could be taken there and 1 that this process
 * holds it. The other tests cover the time-out, a failed creation and the outgoing-side target,
 * which is either an alias of the main one or a separate object.
 */
#include "simulation/Globals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "core/Calc.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/StoppingMutexes.h"
#include "physics/transport/Target.h"
#include "simulation/Regions.h"
#include "simulation/Setup.h"
#include "tests/common/OtherProcess.h"
#include "tests/common/TestEnvironment.h"

using namespace zorvik::platform;
using Clock = std::chrono::steady_clock;

namespace {

class GlobalsTest : public ::testing::Test {
 protected:
  zorvik::test::TIsolatedSettings Env;
  zorvik::test::TTestFolder Work{"work"};
};

TEST_F(GlobalsTest, StartUpOpensTheThreeNamedMutexesForTheGenerators) {
  GlobalsInitialization();
  const struct {
    TNamedLock* handle;
    TStoppingMutex which;
    const char* name;
  } cases[] = {
      {ZORVIKSRIMMutex, TStoppingMutex::SRIM, "Global\\ZORVIKSRIMMutex"},
      {ZORVIKZBMutex, TStoppingMutex::ZB, "Global\\ZORVIKZBMutex"},
      {ZORVIKDPASSMutex, TStoppingMutex::DPASS, "Global\\ZORVIKDPASSMutex"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.handle, nullptr) << c.name;
    EXPECT_FALSE(c.handle->IsEmpty()) << c.name;
    EXPECT_EQ(c.handle->Name(), c.name);
    EXPECT_EQ(StoppingMutex(c.which), c.handle);
    EXPECT_FALSE(c.handle->Held()) << "not owned until waited on";
    {
      // The inner block limits the guard's life: its destructor gives the mutex back before the
      // second probe, which expects 0.
      TStoppingMutexLock lock(c.which);
      EXPECT_TRUE(lock.Obtained());
      EXPECT_EQ(zorvik::test::WaitInOtherProcess(c.name, 0), 1) << c.name << " held here";
    }
    EXPECT_EQ(zorvik::test::WaitInOtherProcess(c.name, 0), 0) << c.name << " released";
  }
  GlobalsFinalization();
}

TEST_F(GlobalsTest, TwoProcessesShareTheSixNamedMutexesAndNeitherOwnsThemAtStart) {
  GlobalsInitialization();
  const struct {
    TNamedLock* handle;
    const char* name;
  } cases[] = {
      {ZORVIKMutex, "Global\\ZORVIKMutex"},
      {ZORVIKSRIMMutex, "Global\\ZORVIKSRIMMutex"},
      {ZORVIKZBMutex, "Global\\ZORVIKZBMutex"},
      {ZORVIKDPASSMutex, "Global\\ZORVIKDPASSMutex"},
      {ZORVIKCrSecListMutex, "Global\\ZORVIKCrSecListMutex"},
      {ZORVIKMorvantisMutex, "Global\\ZORVIKMorvantisMutex"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.handle, nullptr) << c.name;
    EXPECT_FALSE(c.handle->IsEmpty()) << c.name;
    EXPECT_EQ(c.handle->Name(), c.name);
    EXPECT_FALSE(c.handle->Held()) << c.name;
    EXPECT_EQ(zorvik::test::WaitInOtherProcess(c.name, 0), 0) << c.name << " free at start";
    // Taken by hand, so it needs the explicit Release below; a mutex still held here would keep
    // the holder process in the next loop from getting it.
    ASSERT_EQ(c.handle->Wait(kInfiniteWait), TLockWaitResult::Obtained) << c.name;
    EXPECT_EQ(zorvik::test::WaitInOtherProcess(c.name, 0), 1) << c.name << " held here";
    EXPECT_TRUE(c.handle->Release());
  }
  // Held by the other process, each of them keeps this one waiting.
  for (const auto& c : cases) {
    zorvik::test::TOtherHolder holder(c.name, Work.Path());
    // Without this the zero wait below could run before the other process has the mutex and obtain
    // it.
    ASSERT_TRUE(holder.WaitUntilHeld()) << c.name;
    EXPECT_EQ(c.handle->Wait(0), TLockWaitResult::TimedOut) << c.name;
  }
  GlobalsFinalization();
}

TEST_F(GlobalsTest, AGeneratorInASecondInstanceGivesUpAfter10000Ms) {
  GlobalsInitialization();
  zorvik::test::TOtherHolder holder("Global\\ZORVIKSRIMMutex", Work.Path());
  ASSERT_TRUE(holder.WaitUntilHeld());
  // Started only once the other process holds the mutex, so its launch time does not count towards
  // the measured wait.
  const auto start = Clock::now();
  {
    TStoppingMutexLock lock(TStoppingMutex::SRIM);
    EXPECT_FALSE(lock.Obtained());
    EXPECT_EQ(lock.Result(), TLockWaitResult::TimedOut);
  }
  // Only a lower bound: it shows that the guard waited out the full time-out, while a slow machine
  // may take longer.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(StoppingMutexTimeout));
  // The other mutexes are independent of it.
  {
    TStoppingMutexLock zb(TStoppingMutex::ZB);
    EXPECT_TRUE(zb.Obtained());
  }
  GlobalsFinalization();
}

TEST_F(GlobalsTest, AFailedCreationLeavesEmptyHandlesOnWhichEveryWaitFails) {
  // A regular file stands where the lock path needs a folder, so "file/locks" cannot be created.
  // The variable must be set before the start-up, which creates the mutexes.
  std::ofstream(Work.Path() / "file") << "x";
  zorvik::test::TScopedEnv env("ZORVIK_LOCK_DIR", (Work.Path() / "file" / "locks").string());
  GlobalsInitialization();
  for (TStoppingMutex which : {TStoppingMutex::SRIM, TStoppingMutex::ZB, TStoppingMutex::DPASS}) {
    ASSERT_NE(StoppingMutex(which), nullptr);
    EXPECT_TRUE(StoppingMutex(which)->IsEmpty());
    const auto start = Clock::now();
    TStoppingMutexLock lock(which);
    EXPECT_EQ(lock.Result(), TLockWaitResult::Failed);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000)) << "fails at once";
  }
  GlobalsFinalization();
}

TEST_F(GlobalsTest, StartUpCreatesTheModelObjectsAndShutDownFreesThem) {
  // The values differ from what the start-up assigns, so an overwritten setting shows: 9 becomes 5
  // and true becomes false, while the mode stays.
  SimulationMode = TSimulationMode::GammaLines;
  SmoothWindowWidth = 9;
  CreatingListOfCrossSections = true;
  GlobalsInitialization();
  EXPECT_EQ(SmoothWindowWidth, 5);
  EXPECT_FALSE(CreatingListOfCrossSections);
  EXPECT_EQ(SimulationMode, TSimulationMode::GammaLines) << "not set by the start-up";
  ASSERT_NE(Projectile, nullptr);
  // The :: is needed because testing::Test declares a member named Setup, which would hide the
  // global inside a fixture test.
  ASSERT_NE(::Setup, nullptr);
  ASSERT_NE(Calc, nullptr);
  ASSERT_NE(Regions, nullptr);
  EXPECT_EQ(Calc->EMin, TCalc().EMin);
  const struct {
    TTarget* stack;
    TTargetType type;
  } stacks[] = {{Target, ttTarget}, {Foil, ttFoil}, {Window, ttWindow}};
  for (const auto& s : stacks) {
    ASSERT_NE(s.stack, nullptr);
    EXPECT_EQ(s.stack->TargetType(), s.type);
  }
  EXPECT_EQ(TargetOut, Target);
  EXPECT_EQ(ProjectilePreset, nullptr);
  EXPECT_EQ(SetupPreset, nullptr);
  EXPECT_EQ(CalcPreset, nullptr);
  GlobalsFinalization();
  for (const void* p : {static_cast<const void*>(Projectile), static_cast<const void*>(::Setup),
                        static_cast<const void*>(Calc), static_cast<const void*>(Target),
                        static_cast<const void*>(TargetOut), static_cast<const void*>(Foil),
                        static_cast<const void*>(Window), static_cast<const void*>(Regions)})
    EXPECT_EQ(p, nullptr);
  // The start-up does not reset the mode, so it would otherwise carry over into later tests of the
  // same process.
  SimulationMode = TSimulationMode::Particles;
}

// The leak checker of the sanitizer build sees a separate stack that is left behind.
TEST_F(GlobalsTest, TheOutgoingSideSampleIsTheSampleExceptBetweenCreateAndDestroy) {
  GlobalsInitialization();
  // While TargetOut is only an alias, destroying it must do nothing; freeing it would take Target
  // along.
  DestroyTargetOut();
  EXPECT_EQ(TargetOut, Target) << "nothing to destroy";
  CreateTargetOut();
  ASSERT_NE(TargetOut, Target);
  EXPECT_EQ(TargetOut->TargetType(), ttTargetOut);
  EXPECT_EQ(TargetOut->NumberOfLayers(), 0);
  // A second create while a separate stack already exists must neither leak the first one nor fall
  // back to the alias.
  CreateTargetOut();
  EXPECT_NE(TargetOut, Target);
  DestroyTargetOut();
  EXPECT_EQ(TargetOut, Target);
  // A separate one at shut-down is freed as well.
  CreateTargetOut();
  GlobalsFinalization();
  EXPECT_EQ(TargetOut, nullptr);
  EXPECT_EQ(Target, nullptr);
}

TEST(StoppingMutexRegistration, BeforeStartUpEveryWaitFails) {
  // An empty registration brings back the state before start-up, so the result does not depend on
  // tests that ran earlier in this process.
  RegisterStoppingMutexes({});
  TStoppingMutexLock lock(TStoppingMutex::ZB);
  EXPECT_EQ(lock.Result(), TLockWaitResult::Failed);
}

}  // namespace
