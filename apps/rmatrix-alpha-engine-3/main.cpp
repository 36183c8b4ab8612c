// rmatrix-alpha-engine-3 <base> <angle> <result>: elastic alpha cross-sections at one
// angle with the revised channel radius and the standard optical-model module.
#include <iostream>
#include <string>
#include <vector>

#include "engines/reaction/runtime/Program.h"
#include "engines/rmatrix/Rmtrmain.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (const int usage = engine::UsageStatus(args, "rmatrix-alpha-engine-3 <base> <angle> <result>");
      usage >= 0)
    return usage;
  engine::RunTime rt(std::cout);
  const rmatrix::EngineConfig config = rmatrix::RmatrixAlphaEngine3Config();
  return engine::RunProgram(rt, [&] { rmatrix::RMTRMAIN(rt, config, args); });
}
