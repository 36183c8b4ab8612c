/*
 * Runs the test helper as a real child process and checks what comes back: exit codes, the
 * arguments and working folder the child saw, errno values when a start fails, and the result of a
 * time-out and a kill. TProcess works in steps, Start before Wait, with ExitCode or ErrorCode read
 * afterwards, while RunProcessAndWait does the same in one call.
 */
#include "platform/ProcessRunner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/common/TestEnvironment.h"

using namespace zorvik::platform;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(ProcessRunnerTest, ExitCodesComeBack) {
  for (int code : {0, 3, 42, 255}) {
    int exitCode = -1, err = -1;
    // The first list entry becomes the child's argv[0], so the helper finds its mode "exit" in
    // argv[1].
    EXPECT_TRUE(RunProcessAndWait(
        ZORVIK_TEST_HELPER, {ZORVIK_TEST_HELPER, "exit", std::to_string(code)}, "", exitCode, err));
    EXPECT_EQ(exitCode, code);
    EXPECT_EQ(err, 0);
  }
}

TEST(ProcessRunnerTest, ArgumentsReachTheProgramUninterpretedInItsWorkingFolder) {
  zorvik::test::TTestFolder dir("run");
  const fs::path report = dir.Path() / "report.txt";
  // An open descriptor without close-on-exec must not reach the child.
  int fd = ::open(report.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // A shell would change these words: split "a b", expand $HOME and *, end the command at the
  // semicolon, strip the quotes and drop the empty word.
  const std::vector<std::string> words = {"a b", "$HOME", "; rm -rf x", "*", "\"q\"", ""};
  std::vector<std::string> args = {ZORVIK_TEST_HELPER, "report", report.string()};
  args.insert(args.end(), words.begin(), words.end());
  TProcess p;
  ASSERT_TRUE(p.Start(ZORVIK_TEST_HELPER, args, dir.Str()));
  ASSERT_EQ(p.Wait(), TProcessWaitResult::Exited);
  ::close(fd);
  EXPECT_EQ(p.ExitCode(), 0);

  const auto lines = Lines(report);
  ASSERT_EQ(lines.size(), words.size() + 2);
  // The child reports its folder with symbolic links resolved, so the expected path is made
  // canonical too.
  EXPECT_EQ(fs::path(lines[0]), fs::canonical(dir.Path()));
  for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(lines[i + 1], words[i]);
  // The helper counts descriptors above 2 without the one it lists them with; an inherited fd
  // would give "fds=1".
  EXPECT_EQ(lines.back(), "fds=0");
}

TEST(ProcessRunnerTest, AProgramThatCannotStartReportsTheSystemError) {
  zorvik::test::TTestFolder dir("run");
  // The file is created without execute permission, which is what yields EACCES below.
  std::ofstream(dir.Path() / "plain.txt") << "not a program";
  struct Case {
    std::string program, workDir;
    int error;
  } cases[] = {
      {(dir.Path() / "missing.exe").string(), "", ENOENT},
      {(dir.Path() / "plain.txt").string(), "", EACCES},
      {ZORVIK_TEST_HELPER, (dir.Path() / "no-folder").string(), ENOENT},
      {"", "", ENOENT},
  };
  for (const auto& c : cases) {
    TProcess p;
    EXPECT_FALSE(p.Start(c.program, {c.program, "exit", "0"}, c.workDir)) << c.program;
    EXPECT_EQ(p.ErrorCode(), c.error) << c.program;
    EXPECT_EQ(p.Wait(), TProcessWaitResult::Failed);
    int exitCode = 0, err = 0;
    EXPECT_FALSE(RunProcessAndWait(c.program, {}, c.workDir, exitCode, err));
    EXPECT_EQ(err, c.error);
  }
}

TEST(ProcessRunnerTest, AWaitCanTimeOutAndARunningProcessCanBeKilled) {
  zorvik::test::TIsolatedSettings env;
  zorvik::test::TTestFolder dir("run");
  TProcess p;
  ASSERT_TRUE(p.Start(ZORVIK_TEST_HELPER,
                      {ZORVIK_TEST_HELPER, "lock-hold", "Hold", (dir.Path() / "ready").string(),
                       (dir.Path() / "never").string()}));
  // Nobody creates the file "never", so the helper stays in its loop until it is killed and the
  // wait has to time out.
  EXPECT_EQ(p.Wait(100), TProcessWaitResult::TimedOut);
  EXPECT_TRUE(p.Running());
  p.Kill();
  EXPECT_FALSE(p.Running());
  EXPECT_TRUE(p.Signalled());
  // A child ended by a signal reports 128 plus the signal number; SIGKILL is 9, which gives 137.
  EXPECT_EQ(p.ExitCode(), 128 + 9);
  EXPECT_EQ(p.Wait(0), TProcessWaitResult::Exited);
}

}  // namespace
