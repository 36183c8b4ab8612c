#include "engines/rmatrix/Rmtrmain.h"

namespace rmatrix {

void SingleChannelRun(engine::RunTime&, const EngineConfig&, const RunInput&) {}
void LevelSumRun(engine::RunTime&, const EngineConfig&, const RunInput&) {}

}  // namespace rmatrix
