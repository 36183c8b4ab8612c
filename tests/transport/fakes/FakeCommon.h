#pragma once
// Shared parts of the stand-ins for the outside stopping programs in the
// tests. Each records its arguments and working folder in "fake.args" (one
// per line, the folder first) and follows ZORVIK_FAKE_MODE:
//   (unset)  normal run, exit code 0
//   exit=N   normal run, exit code N
//   none     writes no output, exit code 0
//   hang     sleeps for a minute without writing anything
//   hang-child  starts a child that writes "fake.late" after 2 s, then
//            sleeps for a minute
//   comma    (SRIM module only) numbers with "," as decimal separator

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fake {

inline std::string Mode() {
  const char* mode = std::getenv("ZORVIK_FAKE_MODE");
  return mode ? mode : "";
}

inline int ExitCode() {
  const std::string mode = Mode();
  return mode.rfind("exit=", 0) == 0 ? std::atoi(mode.c_str() + 5) : 0;
}

inline void RecordArguments(int argc, char** argv) {
  std::ofstream f("fake.args");
  char cwd[4096];
  f << (::getcwd(cwd, sizeof cwd) ? cwd : "?") << "\n";
  for (int i = 0; i < argc; ++i) f << argv[i] << "\n";
}

// Hangs for "hang" and "hang-child"; true when an output is to be written.
inline bool WritesOutput() {
  if (Mode() == "hang-child" && ::fork() == 0) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::ofstream("fake.late") << "written after the parent was to be ended\n";
    std::_Exit(0);
  }
  const bool hangs = Mode() == "hang" || Mode() == "hang-child";
  if (hangs) std::this_thread::sleep_for(std::chrono::seconds(60));
  return Mode() != "none" && !hangs;
}

// Lines of a text file without their line ends.
inline std::vector<std::string> ReadLines(const std::string& name) {
  std::ifstream f(name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(f, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace fake
