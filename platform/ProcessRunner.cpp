/*
 * Starts child processes with posix_spawn and makes sure each one is reaped. A TProcess is
 * started, then waited for, killed or detached; a handle destroyed while its child runs passes the
 * pid to a mutex-guarded list, which the next Start clears of ended children. The two free
 * functions wrap this cycle for starting and forgetting, and for running to the end.
 */
#include "platform/ProcessRunner.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

extern char** environ;

namespace zorvik::platform {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(5);

// Processes whose handle went away while they ran; reaped without blocking
// at the next start so that they leave no zombies behind.
std::mutex& OrphanMutex() {
  static std::mutex m;
  return m;
}
std::vector<pid_t>& Orphans() {
  static std::vector<pid_t> pids;
  return pids;
}

void ReapOrphans() {
  std::lock_guard<std::mutex> guard(OrphanMutex());
  auto& pids = Orphans();
  // waitpid gives 0 only while the child still runs, and that pid stays listed for a later start.
  std::erase_if(pids, [](pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) != 0;  // ended, or no longer ours
  });
}

}  // namespace

// Destroying the handle neither blocks nor kills: the child runs on and only the duty to reap it
// moves to the list.
TProcess::~TProcess() {
  if (!Running()) return;
  std::lock_guard<std::mutex> guard(OrphanMutex());
  Orphans().push_back(FPid);
}

bool TProcess::Start(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workDir, bool ownGroup) {
  ReapOrphans();
  if (Running()) {
    FError = EBUSY;
    return false;
  }
  // The old result is cleared before anything can fail, so after a failed start Wait reports
  // Failed rather than the previous child's exit.
  FPid = -1;
  FEnded = false;
  FSignalled = false;
  FExitCode = 0;
  FError = 0;
  if (program.empty()) {
    FError = ENOENT;
    return false;
  }
  // A relative program name means the caller's folder, not the new working one.
  std::error_code ec;
  const std::string file = std::filesystem::absolute(program, ec).string();
  if (ec) {
    FError = ec.value();
    return false;
  }

  std::vector<std::string> argStore = args;
  // The caller's list includes argv[0]; the program name stands in only when the list is empty.
  // argv points into these strings, so argStore must stay unchanged until the spawn.
  if (argStore.empty()) argStore.push_back(program);
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int err = 0;
  if (!workDir.empty()) err = posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  // The child keeps only descriptors 0 to 2, so it cannot hold the caller's open files or locks.
  if (err == 0) err = posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with the default signal dispositions and an empty mask.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (ownGroup) {
    posix_spawnattr_setpgroup(&attr, 0);  // a group led by the new process
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attr, flags);

  pid_t pid = -1;
  // posix_spawn returns its error code instead of setting errno. An earlier error skips the spawn
  // but still passes through the cleanup below.
  if (err == 0) err = ::posix_spawn(&pid, file.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    FError = err;
    return false;
  }
  FPid = pid;
  FOwnGroup = ownGroup;
  return true;
}

TProcessWaitResult TProcess::Wait(int timeoutMs) {
  if (FPid <= 0) return TProcessWaitResult::Failed;
  if (FEnded) return TProcessWaitResult::Exited;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    // A negative timeout blocks in waitpid and never reaches the deadline check; a timeout of 0
    // polls once and then reports TimedOut.
    pid_t r = ::waitpid(FPid, &status, timeoutMs < 0 ? 0 : WNOHANG);
    if (r == FPid) {
      FEnded = true;
      if (WIFSIGNALED(status)) {
        FSignalled = true;
        // Follows the shell convention: a child ended by SIGKILL (9) gives 137.
        FExitCode = 128 + WTERMSIG(status);
      } else {
        FExitCode = WEXITSTATUS(status);
      }
      return TProcessWaitResult::Exited;
    }
    if (r < 0) {
      if (errno == EINTR) continue;
      FError = errno;
      return TProcessWaitResult::Failed;
    }
    if (std::chrono::steady_clock::now() >= deadline) return TProcessWaitResult::TimedOut;
    std::this_thread::sleep_for(kPollInterval);
  }
}

void TProcess::Kill() {
  if (!Running()) return;
  ::kill(FOwnGroup ? -FPid : FPid, SIGKILL);
  Wait();
}

void TProcess::Detach() {
  if (!Running()) return;
  // A thread of its own waits for the end, however long the program runs.
  std::thread([pid = FPid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  // The thread now owns the reaping, so the pid is dropped here to keep the destructor from
  // listing it as well.
  FPid = -1;
  FEnded = false;
}

bool StartDetachedProcess(const std::string& program, const std::vector<std::string>& args,
                          const std::string& workDir, int& errorCode) {
  TProcess p;
  errorCode = 0;
  // With its own group the program is not hit by signals sent to the caller's group, such as
  // Ctrl+C in a terminal.
  if (!p.Start(program, args, workDir, true)) {
    errorCode = p.ErrorCode();
    return false;
  }
  p.Detach();
  return true;
}

bool RunProcessAndWait(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workDir, int& exitCode, int& errorCode) {
  TProcess p;
  exitCode = 0;
  errorCode = 0;
  if (!p.Start(program, args, workDir)) {
    errorCode = p.ErrorCode();
    return false;
  }
  if (p.Wait() != TProcessWaitResult::Exited) {
    errorCode = p.ErrorCode();
    return false;
  }
  // A nonzero exit code still counts as success here; false means that starting or waiting failed.
  exitCode = p.ExitCode();
  return true;
}

}  // namespace zorvik::platform
