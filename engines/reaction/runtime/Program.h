#pragma once

#include <functional>

#include "engines/reaction/runtime/RunTime.h"

namespace engine {

// Runs an engine's main program and returns the process exit status. A normal end
// commits the written files, writes "Stop - Program terminated." and returns 0. An
// EngineStop writes its message lines, keeps the previous result files, then writes
// "Stop - Program terminated." and returns 1 (a fatal stop), or "Return code <n>" and
// returns n (the parent sees n modulo 256).
int RunProgram(RunTime& rt, const std::function<void()>& main);

}  // namespace engine
