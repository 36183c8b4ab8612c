#pragma once
// Brisolt as automation server in processes of its own, registered per user
// in the test's settings store; every process a test created must end after
// the test.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/apps/readers/CAMTestFile.h"
#include "tests/automation/AutomationFixture.h"

namespace zorvik::test {

inline constexpr char kBrisoltProgId[] = "Brisolt.CAMRuvanto";
inline const std::string kCRLF = "\r\n";

class TBrisoltTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunServerProgram(BRISOLT_PROGRAM, {"-RegServerPerUser"}), 0);
    pa::SetServerStartTimeoutMs(60000);  // a loaded machine starts slowly
  }
  void TearDown() override {
    for (int pid : FPids) EXPECT_TRUE(WaitForProcessEnd(pid, 60000)) << "server " << pid;
  }

  pa::TAutoObject Create(const std::string& progId) {
    pa::TAutomationError error;
    pa::TAutoObject o = pa::CreateOleObject(progId, error);
    EXPECT_FALSE(o.Empty()) << progId << ": " << error.Description;
    if (!o.Empty()) {
      o.SetCallTimeout(120000);  // a fault fails the test instead of hanging it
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
  static pa::TCallResult Call(const pa::TAutoObject& o, const char* member,
                              std::vector<pa::TVariant> args = {}) {
    pa::TCallResult r = o.Call(member, std::move(args));
    EXPECT_TRUE(r.Ok) << member << ": " << r.Error.Description;
    return r;
  }
  static pa::TVariant Code(std::uint32_t code) {
    return pa::TVariant(static_cast<std::int32_t>(code));
  }

  // A CAM file of the generator in the test's folder.
  std::string CAMFile(const std::string& name, const TCAMTestSpectrum& s) {
    const std::string path = FWork.Dir() + name;
    WriteCAMFile(path, s);
    return path;
  }
  static TCAMTestSpectrum Spectrum(std::size_t channels) {
    TCAMTestSpectrum s;
    s.Counts = PatternCounts(channels);
    s.LiveTime = 3540;
    s.RealTime = 3600;
    s.StartTicks = CAMTicks(kMjd2000);
    return s;
  }

  std::set<int> FPids;
  TIsolatedSettings FSettings;
  TRuntimeFolder FRuntime;  // after the settings: ended before they go
  TTestFolder FWork{"brisolt"};
};

}  // namespace zorvik::test
