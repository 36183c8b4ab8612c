// rmatrix-alpha-engine-4 <base> <angle> <result>: elastic alpha cross-sections at one
// angle from single-channel collision elements per (L, J).
#include <iostream>
#include <string>
#include <vector>

#include "engines/reaction/runtime/Program.h"
#include "engines/rmatrix/Rmtrmain.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (const int usage = engine::UsageStatus(args, "rmatrix-alpha-engine-4 <base> <angle> <result>");
      usage >= 0)
    return usage;
  engine::RunTime rt(std::cout);
  const rmatrix::EngineConfig config = rmatrix::RmatrixAlphaEngine4Config();
  return engine::RunProgram(rt, [&] { rmatrix::RMTRMAIN(rt, config, args); });
}
