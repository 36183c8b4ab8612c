#pragma once
// Runs a console program of the build to its end in a given folder and keeps
// what it wrote on standard output and standard error.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zorvik::test {

struct TCapturedRun {
  int ExitCode = -1;  // 128 + the signal number when a signal ended it
  std::string Out;
  std::string Err;
};

inline std::string CapturedText(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Program: a path; Args do not include argument 0.
inline TCapturedRun RunCaptured(const std::string& Program, const std::vector<std::string>& Args,
                                const std::filesystem::path& WorkDir) {
  TCapturedRun run;
  char outName[] = "/tmp/zorvik-run-out-XXXXXX";
  char errName[] = "/tmp/zorvik-run-err-XXXXXX";
  const int outFd = ::mkstemp(outName);
  const int errFd = ::mkstemp(errName);
  if (outFd < 0 || errFd < 0) return run;
  std::vector<std::string> words{Program};
  words.insert(words.end(), Args.begin(), Args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(WorkDir.c_str()) != 0) ::_exit(126);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    ::execv(Program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(outFd);
  ::close(errFd);
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child)
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.Out = CapturedText(outName);
  run.Err = CapturedText(errName);
  ::unlink(outName);
  ::unlink(errName);
  return run;
}

}  // namespace zorvik::test
