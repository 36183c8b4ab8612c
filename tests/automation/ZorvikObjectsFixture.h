#pragma once
// Tests of the main program's automation objects: the real program started
// as automation server on Qt's offscreen platform, driven through the C++
// client. Every server the test started ends on its own once its objects
// are released.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/automation/AutomationFixture.h"

namespace zorvik::test {

class TZorvikObjectsTest : public ::testing::Test {
 protected:
  using TAutoObject = pa::TAutoObject;
  using TVariant = pa::TVariant;

  void SetUp() override {
    ASSERT_EQ(RunServerProgram(ZORVIK_PROGRAM, {"-RegServerPerUser"}), 0);
    // The machine may be loaded: the start of the program has a generous limit.
    pa::SetServerStartTimeoutMs(120000);
  }
  void TearDown() override {
    for (int pid : FPids) EXPECT_TRUE(WaitForProcessEnd(pid, 120000)) << "server " << pid;
  }

  TAutoObject Create(const std::string& progId) {
    pa::TAutomationError error;
    TAutoObject o = pa::CreateOleObject(progId, error);
    EXPECT_FALSE(o.Empty()) << progId << ": " << error.Description;
    if (!o.Empty()) {
      o.SetCallTimeout(300000);  // a fault fails the test instead of hanging it
      FPids.insert(PidOf(Endpoint(o)));
    }
    return o;
  }
  static std::string Endpoint(const TAutoObject& o) {
    return o.AsVariant().Object() ? o.AsVariant().Object()->Endpoint() : std::string();
  }
  static int PidOf(const std::string& endpoint) {
    const auto dash = endpoint.rfind('-'), dot = endpoint.rfind(".sock");
    return std::atoi(endpoint.substr(dash + 1, dot - dash - 1).c_str());
  }

  static TVariant Get(const TAutoObject& o, const std::string& member,
                      std::vector<TVariant> args = {}) {
    const pa::TCallResult r = o.Get(member, std::move(args));
    EXPECT_TRUE(r.Ok) << member << ": " << r.Error.Description;
    return r.Value;
  }
  static TVariant Call(const TAutoObject& o, const std::string& member,
                       std::vector<TVariant> args = {}) {
    const pa::TCallResult r = o.Call(member, std::move(args));
    EXPECT_TRUE(r.Ok) << member << ": " << r.Error.Description;
    return r.Value;
  }
  static void Put(const TAutoObject& o, const std::string& member, std::vector<TVariant> args) {
    const pa::TCallResult r = o.Put(member, std::move(args));
    EXPECT_TRUE(r.Ok) << member << ": " << r.Error.Description;
  }
  // The error text of a call that must fail.
  static std::string Failure(const pa::TCallResult& r) {
    EXPECT_FALSE(r.Ok);
    return r.Error.Description;
  }

  static TVariant Vector(pa::TVarType type, int lower, std::vector<TVariant> data) {
    return TVariant(pa::TSafeArray::Vector(type, lower, std::move(data)));
  }
  static TVariant Reals(int lower, const std::vector<double>& values) {
    std::vector<TVariant> data(values.begin(), values.end());
    return Vector(pa::TVarType::R8, lower, std::move(data));
  }

  std::set<int> FPids;
  TIsolatedSettings FSettings;
  TRuntimeFolder FRuntime;  // after the settings: ended before they go
  TScopedEnv FPlatform{"QT_QPA_PLATFORM", "offscreen"};
};

}  // namespace zorvik::test
