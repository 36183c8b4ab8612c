// rmatrix-proton-engine-4 <base> <angle> <result>: elastic proton cross-sections at one
// angle from level sums and a Legendre series, without matrix inversion.
#include <iostream>
#include <string>
#include <vector>

#include "engines/reaction/runtime/Program.h"
#include "engines/rmatrix/Rmtrmain.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (const int usage =
          engine::UsageStatus(args, "rmatrix-proton-engine-4 <base> <angle> <result>");
      usage >= 0)
    return usage;
  engine::RunTime rt(std::cout);
  const rmatrix::EngineConfig config = rmatrix::RmatrixProtonEngine4Config();
  return engine::RunProgram(rt, [&] { rmatrix::RMTRMAIN(rt, config, args); });
}
