#include "simulation/Globals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "physics/transport/StoppingMutexes.h"
#include "tests/common/OtherProcess.h"
#include "tests/common/TestEnvironment.h"

using namespace zorvik::platform;
using Clock = std::chrono::steady_clock;

namespace {

class StoppingMutexTest : public ::testing::Test {
 protected:
  zorvik::test::TIsolatedSettings Env;
  zorvik::test::TTestFolder Work{"work"};
};

TEST_F(StoppingMutexTest, StartUpOpensTheThreeNamedMutexesForTheGenerators) {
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
      TStoppingMutexLock lock(c.which);
      EXPECT_TRUE(lock.Obtained());
      EXPECT_EQ(zorvik::test::WaitInOtherProcess(c.name, 0), 1) << c.name << " held here";
    }
    EXPECT_EQ(zorvik::test::WaitInOtherProcess(c.name, 0), 0) << c.name << " released";
  }
  GlobalsFinalization();
}

TEST_F(StoppingMutexTest, AGeneratorInASecondInstanceGivesUpAfter10000Ms) {
  GlobalsInitialization();
  zorvik::test::TOtherHolder holder("Global\\ZORVIKSRIMMutex", Work.Path());
  ASSERT_TRUE(holder.WaitUntilHeld());
  const auto start = Clock::now();
  {
    TStoppingMutexLock lock(TStoppingMutex::SRIM);
    EXPECT_FALSE(lock.Obtained());
    EXPECT_EQ(lock.Result(), TLockWaitResult::TimedOut);
  }
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(StoppingMutexTimeout));
  // The other mutexes are independent of it.
  TStoppingMutexLock zb(TStoppingMutex::ZB);
  EXPECT_TRUE(zb.Obtained());
}

TEST_F(StoppingMutexTest, AFailedCreationLeavesEmptyHandlesOnWhichEveryWaitFails) {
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
}

TEST(StoppingMutexRegistration, BeforeStartUpEveryWaitFails) {
  RegisterStoppingMutexes({});
  TStoppingMutexLock lock(TStoppingMutex::ZB);
  EXPECT_EQ(lock.Result(), TLockWaitResult::Failed);
}

}  // namespace
