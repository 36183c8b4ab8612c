#pragma once
// Running the outside stopping programs (SRIM's stopping module, DPASS).
// They are Windows programs; the launcher setting names the command that
// starts them here (a compatibility layer, for instance). Program, launcher
// and arguments are passed as separate arguments, never through a shell.
//
// Settings, under the program's settings key (all users first, then the
// user's own):
//   "OutsideProgramLauncher"  the launcher and its own arguments, separated by
//                             blanks ("..." groups a word with blanks); empty
//                             (the default): the program is started directly.
//                             A launcher without "/" is looked up in PATH.
//   "OutsideProgramTimeout"   seconds an outside program may run before it is
//                             ended; an integer above 0, default 1800.

#include <string>
#include <vector>

inline constexpr const char* kLauncherValue = "OutsideProgramLauncher";
inline constexpr const char* kTimeoutValue = "OutsideProgramTimeout";
inline constexpr int kDefaultOutsideProgramTimeout = 1800;  // s

// The launcher's words; empty without a launcher.
std::vector<std::string> OutsideProgramLauncher();
// Splits a launcher command into words at blanks and tabs; double quotes
// group a word (and are dropped).
std::vector<std::string> SplitLauncherCommand(const std::string& Command);
int OutsideProgramTimeout();

enum class TOutsideRun {
  Ended,       // ran to its end; ExitCode holds its code
  NotStarted,  // ErrorCode holds the system's error number
  TimedOut,    // ended by us after the time-out
};

struct TOutsideRunResult {
  TOutsideRun Status = TOutsideRun::NotStarted;
  int ExitCode = 0;
  int ErrorCode = 0;
  int TimeoutSeconds = 0;
};

// Starts Program with Args in WorkDir, through the launcher when one is set,
// and waits at most the time-out; a program still running then is ended
// together with every process it started.
TOutsideRunResult RunOutsideProgram(const std::string& Program,
                                    const std::vector<std::string>& Args,
                                    const std::string& WorkDir);

// The box shown when an outside program was ended after the time-out.
void ShowOutsideProgramTimeout(const std::string& Title, const std::string& ProgramName,
                               int TimeoutSeconds);
