#pragma once
// Starting outside programs: a program file with its arguments and working
// directory, started directly (no shell, so no argument is ever interpreted),
// with no handles inherited besides standard input, output and error.

#include <sys/types.h>

#include <string>
#include <vector>

namespace zorvik::platform {

enum class TProcessWaitResult {
  Exited,    // the process ended; ExitCode holds its code
  TimedOut,  // still running after the time-out
  Failed,    // nothing started, or the system could not wait
};

class TProcess {
 public:
  TProcess() = default;
  // A process still running is left to run; it is reaped by a later start.
  ~TProcess();
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;

  // Starts Program (a path; no search of PATH) with Args (argument 0 is
  // Program itself) in WorkDir (empty: the current directory). False when it
  // cannot be started: missing program, not executable, missing folder;
  // ErrorCode then holds the system's error number. With ownGroup the process
  // leads a process group of its own, and Kill ends that whole group (the
  // program and whatever it started, e.g. a launcher's child).
  bool Start(const std::string& program, const std::vector<std::string>& args,
             const std::string& workDir = "", bool ownGroup = false);

  // Waits at most TimeoutMs (negative: no limit) for the end of the process.
  TProcessWaitResult Wait(int timeoutMs = -1);

  bool Running() const { return FPid > 0 && !FEnded; }
  pid_t Pid() const { return FPid; }
  // Exit code of an ended process; 128 + the signal number when a signal
  // ended it (as a shell reports it).
  int ExitCode() const { return FExitCode; }
  bool Signalled() const { return FSignalled; }
  int ErrorCode() const { return FError; }

  // Ends a running process (with its group when started with ownGroup) at
  // once (SIGKILL) and reaps it.
  void Kill();

  // Lets a running process go on alone: it is reaped as soon as it ends
  // (no zombie stays), and this handle no longer refers to it.
  void Detach();

 private:
  pid_t FPid = -1;
  bool FEnded = false;
  bool FSignalled = false;
  bool FOwnGroup = false;
  int FExitCode = 0;
  int FError = 0;
};

// Starts a program in a process group of its own and returns at once; the
// program runs on independently and is reaped when it ends. False (with
// ErrorCode) when it cannot be started.
bool StartDetachedProcess(const std::string& program, const std::vector<std::string>& args,
                          const std::string& workDir, int& errorCode);

// Starts a program and waits for it without time limit. True when it ran to
// its end; ExitCode holds its code, ErrorCode the error number of a failed start.
bool RunProcessAndWait(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workDir, int& exitCode, int& errorCode);

}  // namespace zorvik::platform
