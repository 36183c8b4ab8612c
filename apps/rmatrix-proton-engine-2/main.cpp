// rmatrix-proton-engine-2 <base> <angle> <result>: elastic proton cross-sections at one
// angle on targets of any spin-parity, background phases chosen per slot.
#include <iostream>
#include <string>
#include <vector>

#include "engines/reaction/runtime/Program.h"
#include "engines/rmatrix/Rmtrmain.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (const int usage =
          engine::UsageStatus(args, "rmatrix-proton-engine-2 <base> <angle> <result>");
      usage >= 0)
    return usage;
  engine::RunTime rt(std::cout);
  const rmatrix::EngineConfig config = rmatrix::RmatrixProtonEngine2Config();
  return engine::RunProgram(rt, [&] { rmatrix::RMTRMAIN(rt, config, args); });
}
