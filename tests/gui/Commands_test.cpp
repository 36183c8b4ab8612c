// The decisions of the simulation commands without a window: chi-square by
// both methods with its status text, the largest relative difference, and
// the lock wait that keeps serving events.

#include "gui/main/Commands.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "simulation/Regions.h"
#include "tests/common/TestEnvironment.h"

namespace {

using namespace zorvik::gui;
namespace pf = zorvik::platform;

TRegions OneRegion(int Min, int Max, TChi2Evaluation Method = Chi2Evaluation_Channels) {
  TRegions r;
  r.Reset();
  r.Region[1].SetMinChannel(Min);
  r.Region[1].SetMaxChannel(Max);
  r.Chi2Evaluation = Method;
  return r;
}

TEST(SimulateChi2, ChannelsIntegralsAndTheDataRange) {
  const std::vector<double> e{10, 2, 0, 100}, s{8, 3, 1, 90};
  double chi2 = -1, red = -1;
  Chi2(e, s, OneRegion(0, 3), chi2, red);
  // 4/10 + 1/4 + 1/4 + 100/100.
  EXPECT_DOUBLE_EQ(chi2, 1.9);
  EXPECT_DOUBLE_EQ(red, 1.9 / 4);
  EXPECT_EQ(Chi2Text(chi2, red), "\u03a7\u00b2: 1.9   \u03a7\u00b2\u1d63: 0.4750");

  Chi2(e, s, OneRegion(0, 3, Chi2Evaluation_Integrals), chi2, red);
  EXPECT_DOUBLE_EQ(chi2, 100.0 / 112);
  EXPECT_DOUBLE_EQ(red, 100.0 / 112);

  // Per degree of freedom: channels empty in both spectra (below one
  // count) are not counted, the fitted parameters are taken off.
  struct Case {
    std::vector<double> E, S;
    int Parameters;
    double Reduced;
  } cases[] = {
      {{10, 0, 0, 100}, {8, 0.5, 0, 90}, 0, (0.4 + 0.0625 + 1) / 2},
      {{10, 0, 0, 100}, {8, 0.5, 0, 90}, 1, 0.4 + 0.0625 + 1},
      {{10, 0, 0, 100}, {8, 0.5, 0, 90}, 2, 0},
      {{0, 0}, {0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    Chi2(c.E, c.S, OneRegion(0, 8192), chi2, red, c.Parameters);
    EXPECT_DOUBLE_EQ(red, c.Reduced) << c.Parameters;
  }

  // A region 0..8192 over 512 channels counts channels 0..511.
  const std::vector<double> e512(512, 16), s512(512, 12);
  Chi2(e512, s512, OneRegion(0, 8192), chi2, red);
  EXPECT_DOUBLE_EQ(chi2, 512 * 16.0 / 16);
  EXPECT_DOUBLE_EQ(red, 1.0);
}

// The log of a run ends with its chi-square, the degrees of freedom (the
// channels with counts less the fitted parameters) and chi-square per
// degree of freedom; what the log held stays.
TEST(SimulateChi2, TheLogEndsWithChiSquareAndItsDegreesOfFreedom) {
  zorvik::test::TTestFolder folder{"chi2log"};
  const std::string log = (folder.Path() / "Zorvik.log").string();
  {
    std::ofstream f(log, std::ios::binary);
    f << "ZORVIK 1.0 \r\nEnd data\r\n";
  }
  const std::vector<double> e{10, 0, 0, 100}, s{8, 0.5, 0, 90};
  LogChi2(e, s, OneRegion(0, 8192), 1, log);
  LogChi2(e, s, OneRegion(0, 8192), 2, log);
  std::ifstream f(log, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text,
            "ZORVIK 1.0 \r\nEnd data\r\n"
            "\r\nChi-square: 1.4625\r\nDegrees of freedom: 1\r\nChi-square/dof: 1.4625\r\n"
            "\r\nChi-square: 1.4625\r\nDegrees of freedom: 0\r\nChi-square/dof: unknown\r\n");
  // No log, nothing written and nothing raised.
  LogChi2(e, s, OneRegion(0, 8192), 1, (folder.Path() / "none" / "Zorvik.log").string());
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "none"));
}

TEST(SimulateMaxDifference, ThresholdSignAndRegionsOutside) {
  const std::vector<double> e{100, 50, 1, 200}, s{90, 60, 0, 100};
  double d = 0;
  int c = -1;
  // Threshold 0.005 x the largest count 200: channel 2 (100 %) stays out.
  MaxDifference(e, s, OneRegion(0, 3), 1.0, d, c);
  EXPECT_DOUBLE_EQ(d, 50.0);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(MaxDifferenceText(d, c), "Max. difference 50.000% in channel 3");
  // Without the threshold channel 2 wins.
  MaxDifference(e, s, OneRegion(0, 3), 0.0, d, c);
  EXPECT_DOUBLE_EQ(d, 100.0);
  EXPECT_EQ(c, 2);
  // Negative differences keep their sign.
  MaxDifference(e, s, OneRegion(1, 1), 1.0, d, c);
  EXPECT_DOUBLE_EQ(d, -20.0);
  EXPECT_EQ(c, 1);
  // A region above the last channel adds nothing.
  MaxDifference(e, s, OneRegion(10, 20), 1.0, d, c);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(c, 0);
}

class PumpedLockWait : public ::testing::Test {
 protected:
  zorvik::test::TTestFolder Folder{"pumpedlock"};
  void SetUp() override { setenv("ZORVIK_LOCK_DIR", Folder.Dir().c_str(), 1); }
  void TearDown() override { unsetenv("ZORVIK_LOCK_DIR"); }
};

TEST_F(PumpedLockWait, ServesEventsUntilTheOtherProcessLetsGoOrEscEndsIt) {
  auto lock = pf::TNamedLock::Create("Global\\ZORVIKTestPumpMutex");
  ASSERT_FALSE(lock->IsEmpty());
  // A child holds the lock until it reads a byte from the pipe.
  int toChild[2], fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto held = pf::TNamedLock::Create("Global\\ZORVIKTestPumpMutex");
    const bool ok = held->Wait(0) == pf::TLockWaitResult::Obtained;
    char b = ok ? 1 : 0;
    if (write(fromChild[1], &b, 1) != 1) _exit(2);
    if (read(toChild[0], &b, 1) != 1) _exit(3);
    _exit(ok ? 0 : 1);
  }
  char b = 0;
  ASSERT_EQ(read(fromChild[0], &b, 1), 1);
  ASSERT_EQ(b, 1);

  std::vector<std::string> texts;
  int pumps = 0;
  bool esc = false;
  TLockWaitHooks hooks;
  hooks.Status = [&](const std::string& T) { texts.push_back(T); };
  hooks.Aborted = [&] { return esc; };
  // First wait: Esc after three turns; nothing obtained.
  hooks.Pump = [&] { esc = ++pumps == 3; };
  EXPECT_EQ(WaitForLockPumped(lock.get(), hooks), TPumpedWait::Aborted);
  EXPECT_EQ(pumps, 3);
  EXPECT_FALSE(lock->Held());
  EXPECT_EQ(texts, (std::vector<std::string>{WaitingForInstanceText, ""}));

  // Second wait: the child lets go on the second turn.
  pumps = 0;
  esc = false;
  texts.clear();
  hooks.Pump = [&] {
    if (++pumps == 2) {
      char go = 1;
      ASSERT_EQ(write(toChild[1], &go, 1), 1);
      int status = 0;
      waitpid(child, &status, 0);
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
  };
  EXPECT_EQ(WaitForLockPumped(lock.get(), hooks), TPumpedWait::Obtained);
  EXPECT_GE(pumps, 2);
  EXPECT_TRUE(lock->Held());
  EXPECT_EQ(texts, (std::vector<std::string>{WaitingForInstanceText, ""}));
  lock->Release();

  // A free lock is taken without a turn; an empty handle fails.
  pumps = 0;
  EXPECT_EQ(WaitForLockPumped(lock.get(), hooks), TPumpedWait::Obtained);
  EXPECT_EQ(pumps, 0);
  lock->Release();
  pf::TNamedLock empty;
  EXPECT_EQ(WaitForLockPumped(&empty, hooks), TPumpedWait::Failed);
  for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
}

}  // namespace
