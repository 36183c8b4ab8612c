#pragma once
// The main program as automation server in processes of its own, started
// hidden on Qt's offscreen platform with a runtime folder and settings of
// the test's own; every process a test created must end after the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/automation/AutomationFixture.h"

namespace zorvik::test {

class TZorvikServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunServerProgram(ZORVIK_PROGRAM, {"-RegServerPerUser"}), 0);
    // The machine may be loaded: the start of the program has a generous limit.
    pa::SetServerStartTimeoutMs(120000);
  }
  // The objects of the test are released: each server ends on its own, with
  // a generous limit for a loaded machine.
  void TearDown() override {
    for (int pid : FPids) EXPECT_TRUE(WaitForProcessEnd(pid, 120000)) << "server " << pid;
  }

  pa::TAutoObject Create(const std::string& progId) {
    pa::TAutomationError error;
    pa::TAutoObject o = pa::CreateOleObject(progId, error);
    EXPECT_FALSE(o.Empty()) << progId << ": " << error.Description;
    // A fault fails the test instead of hanging it; a simulation may be slow.
    if (!o.Empty()) {
      o.SetCallTimeout(300000);
      FPids.insert(PidOf(Endpoint(o)));
    }
    return o;
  }
  static std::string Endpoint(const pa::TAutoObject& o) {
    return o.AsVariant().Object() ? o.AsVariant().Object()->Endpoint() : std::string();
  }
  static int PidOf(const std::string& endpoint) {
    const auto dash = endpoint.rfind('-'), dot = endpoint.rfind(".sock");
    return std::atoi(endpoint.substr(dash + 1, dot - dash - 1).c_str());
  }
  static pa::TVariant Get(const pa::TAutoObject& o, const char* member,
                          std::vector<pa::TVariant> args = {}) {
    const pa::TCallResult r = o.Get(member, std::move(args));
    EXPECT_TRUE(r.Ok) << member << ": " << r.Error.Description;
    return r.Value;
  }
  static pa::TVariant Call(const pa::TAutoObject& o, const char* member,
                           std::vector<pa::TVariant> args = {}) {
    const pa::TCallResult r = o.Call(member, std::move(args));
    EXPECT_TRUE(r.Ok) << member << ": " << r.Error.Description;
    return r.Value;
  }
  static void Put(const pa::TAutoObject& o, const char* member, std::vector<pa::TVariant> args) {
    const pa::TCallResult r = o.Put(member, std::move(args));
    EXPECT_TRUE(r.Ok) << member << ": " << r.Error.Description;
  }

  std::set<int> FPids;
  TIsolatedSettings FSettings;
  TRuntimeFolder FRuntime;  // after the settings: ended before they go
  TScopedEnv FPlatform{"QT_QPA_PLATFORM", "offscreen"};
  TTestFolder FWork{"zorvik-server"};
};

}  // namespace zorvik::test
