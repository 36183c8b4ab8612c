#pragma once
// A second process for tests of named locks: the test helper program
// (tests/platform/helper), whose path the build passes as ZORVIK_TEST_HELPER.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/ProcessRunner.h"

namespace zorvik::test {

// Result of a wait made by another process: 0 obtained, 1 timed out, 2 failed.
inline int WaitInOtherProcess(const std::string& name, int timeoutMs) {
  int exitCode = -1, err = 0;
  EXPECT_TRUE(platform::RunProcessAndWait(
      ZORVIK_TEST_HELPER, {ZORVIK_TEST_HELPER, "lock-wait", name, std::to_string(timeoutMs)}, "",
      exitCode, err));
  return exitCode;
}

// Another process that takes a lock and holds it until released or killed;
// Dir receives its two signal files.
class TOtherHolder {
 public:
  TOtherHolder(const std::string& name, const std::filesystem::path& dir)
      : FReady(dir / (name.substr(name.find_last_of('\\') + 1) + ".ready")),
        FRelease(dir / (name.substr(name.find_last_of('\\') + 1) + ".release")) {
    EXPECT_TRUE(FProcess.Start(ZORVIK_TEST_HELPER, {ZORVIK_TEST_HELPER, "lock-hold", name,
                                                    FReady.string(), FRelease.string()}));
  }
  ~TOtherHolder() {
    Release();
    FProcess.Wait(10000);
    FProcess.Kill();
  }
  TOtherHolder(const TOtherHolder&) = delete;
  TOtherHolder& operator=(const TOtherHolder&) = delete;

  // True once the other process holds the lock.
  bool WaitUntilHeld() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(FReady) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return std::filesystem::exists(FReady);
  }
  void Release() { std::ofstream(FRelease) << "go"; }
  platform::TProcess& Process() { return FProcess; }

 private:
  std::filesystem::path FReady, FRelease;
  platform::TProcess FProcess;
};

}  // namespace zorvik::test
