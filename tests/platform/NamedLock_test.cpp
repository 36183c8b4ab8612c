/*
 * Checks a named lock that processes share through files in a lock folder: how names become file
 * names, how waits end and when the lock is given up. The rival is a separate process, since a
 * second wait on the same handle nests instead of blocking. TOtherHolder keeps the lock until it
 * is told to release it or is killed, while WaitInOtherProcess tries one wait and yields 0 if it
 * got the lock and 1 if it did not.
 */
#include "platform/NamedLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/ProcessRunner.h"
#include "tests/common/OtherProcess.h"
#include "tests/common/TestEnvironment.h"

using namespace zorvik::platform;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using zorvik::test::TOtherHolder;
using zorvik::test::WaitInOtherProcess;

namespace {

constexpr const char* kName = "Global\\ZORVIKTestMutex";

class NamedLockTest : public ::testing::Test {
 protected:
  zorvik::test::TIsolatedSettings Env;
  zorvik::test::TTestFolder Work{"work"};
};

TEST_F(NamedLockTest, NamesMapToDistinctSafeFilesInTheLockFolder) {
  const std::string dir = Env.LockFolder().Str();
  EXPECT_EQ(LockFileName("Global\\ZORVIKZBMutex"), dir + "/Global%5CZORVIKZBMutex.lock");
  // Slashes and dots are escaped as well, so a name holding "/../" stays a single file inside the
  // folder.
  EXPECT_EQ(LockFileName("a/../b"), dir + "/a%2F%2E%2E%2Fb.lock");
  // The percent sign must be escaped too, or both names would become a%5Cb.lock and share one
  // lock.
  EXPECT_NE(LockFileName("a\\b"), LockFileName("a%5Cb"));
  auto lock = TNamedLock::Create("Global\\ZORVIKZBMutex");
  EXPECT_FALSE(lock->IsEmpty());
  EXPECT_TRUE(fs::exists(dir + "/Global%5CZORVIKZBMutex.lock"));
}

TEST_F(NamedLockTest, EveryWaitOnAnEmptyHandleFails) {
  TNamedLock empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.Wait(0), TLockWaitResult::Failed);
  EXPECT_EQ(empty.Wait(kInfiniteWait), TLockWaitResult::Failed);
  EXPECT_FALSE(empty.Release());
  EXPECT_EQ(WaitForLock(nullptr, 100), TLockWaitResult::Failed);
  EXPECT_TRUE(TNamedLock::Create("")->IsEmpty());

  // A lock folder that cannot be created leaves the handle empty.
  std::ofstream(Work.Path() / "file") << "x";
  // "file" is a regular file, so no folder can be made below it, whatever rights the user has.
  zorvik::test::TScopedEnv env("ZORVIK_LOCK_DIR", (Work.Path() / "file" / "locks").string());
  auto lock = TNamedLock::Create(kName);
  EXPECT_TRUE(lock->IsEmpty());
  EXPECT_NE(lock->ErrorCode(), 0);
  TNamedLockGuard guard(lock.get(), 10);
  EXPECT_FALSE(guard.Obtained());
  EXPECT_EQ(guard.Result(), TLockWaitResult::Failed);
}

TEST_F(NamedLockTest, AWaitTimesOutWhileAnotherProcessHoldsTheLock) {
  TOtherHolder holder(kName, Work.Path());
  // Without this the wait below could get the lock before the other process has it.
  ASSERT_TRUE(holder.WaitUntilHeld());
  auto lock = TNamedLock::Create(kName);
  const auto start = Clock::now();
  EXPECT_EQ(lock->Wait(300), TLockWaitResult::TimedOut);
  // Only the lower bound is checked, as a busy machine may return later.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_FALSE(lock->Held());

  holder.Release();
  EXPECT_EQ(lock->Wait(10000), TLockWaitResult::Obtained);
  EXPECT_TRUE(lock->Release());
  EXPECT_EQ(holder.Process().Wait(10000), TProcessWaitResult::Exited);
  EXPECT_EQ(holder.Process().ExitCode(), 0);
}

TEST_F(NamedLockTest, AHolderThatDiesReleasesTheLock) {
  TOtherHolder holder(kName, Work.Path());
  ASSERT_TRUE(holder.WaitUntilHeld());
  auto lock = TNamedLock::Create(kName);
  EXPECT_EQ(lock->Wait(0), TLockWaitResult::TimedOut);
  // The holder ends by a signal without calling Release, so the end of its process alone must free
  // the lock.
  holder.Process().Kill();
  EXPECT_TRUE(holder.Process().Signalled());
  EXPECT_EQ(lock->Wait(1000), TLockWaitResult::Obtained);
  lock->Release();
}

TEST_F(NamedLockTest, TheGuardReleasesOnEveryPath) {
  auto lock = TNamedLock::Create(kName);
  {
    TNamedLockGuard guard(lock.get(), 1000);
    ASSERT_TRUE(guard.Obtained());
    EXPECT_EQ(WaitInOtherProcess(kName, 100), 1) << "held here";
  }
  EXPECT_EQ(WaitInOtherProcess(kName, 0), 0) << "released at the end of the scope";

  try {
    TNamedLockGuard guard(lock.get(), 1000);
    ASSERT_TRUE(guard.Obtained());
    // Unwinding destroys the guard before the handler is entered, so the lock is already free
    // after the catch.
    throw std::runtime_error("generation failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(lock->Held());
  EXPECT_EQ(WaitInOtherProcess(kName, 0), 0) << "released when an error left the scope";
}

TEST_F(NamedLockTest, WaitsNestAndClosingAHandleReleasesIt) {
  auto lock = TNamedLock::Create(kName);
  ASSERT_EQ(lock->Wait(0), TLockWaitResult::Obtained);
  // Each successful wait needs its own Release: two waits, two releases, and a third returns
  // false.
  ASSERT_EQ(lock->Wait(0), TLockWaitResult::Obtained);
  EXPECT_TRUE(lock->Release());
  EXPECT_EQ(WaitInOtherProcess(kName, 0), 1) << "one wait still holds it";
  EXPECT_TRUE(lock->Release());
  EXPECT_FALSE(lock->Release());
  EXPECT_EQ(WaitInOtherProcess(kName, 0), 0);

  ASSERT_EQ(lock->Wait(0), TLockWaitResult::Obtained);
  // One wait is still open here; destroying the handle must end it.
  lock.reset();
  EXPECT_EQ(WaitInOtherProcess(kName, 0), 0);
}

}  // namespace
