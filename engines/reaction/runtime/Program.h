#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engines/reaction/runtime/RunTime.h"

namespace engine {

// Runs an engine's main program and returns the process exit status. A normal end
// commits the written files, writes "Stop - Program terminated." and returns 0. An
// EngineStop writes its message lines, keeps the previous result files, then writes
// "Stop - Program terminated." and returns 1 (a fatal stop), or "Return code <n>" and
// returns n (the parent sees n modulo 256).
int RunProgram(RunTime& rt, const std::function<void()>& main);

// The usage line of a program. With no arguments, or -h or --help as the first one,
// writes "usage: <usage>" (to standard output when asked for, to standard error when
// the arguments are missing) and returns 2; otherwise returns -1 and the run goes on.
int UsageStatus(const std::vector<std::string>& args, const std::string& usage);

}  // namespace engine
