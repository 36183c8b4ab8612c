// rmatrix-proton-engine <base> <angle> <result>: elastic proton cross-sections at one
// angle on targets of whole spin, spin-1/2 channels in ten J^pi slots.
#include <iostream>
#include <string>
#include <vector>

#include "engines/reaction/runtime/Program.h"
#include "engines/rmatrix/Rmtrmain.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (const int usage = engine::UsageStatus(args, "rmatrix-proton-engine <base> <angle> <result>");
      usage >= 0)
    return usage;
  engine::RunTime rt(std::cout);
  const rmatrix::EngineConfig config = rmatrix::RmatrixProtonEngineConfig();
  return engine::RunProgram(rt, [&] { rmatrix::RMTRMAIN(rt, config, args); });
}
