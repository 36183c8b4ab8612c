// azure-converter <base> <angle> <result>: the excitation function at one laboratory
// angle from cross-sections tabulated over c.m. angle per energy.
#include <iostream>
#include <string>
#include <vector>

#include "engines/reaction/runtime/Program.h"
#include "engines/rmatrix/AzureConverter.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (const int usage = engine::UsageStatus(args, "azure-converter <base> <angle> <result>");
      usage >= 0)
    return usage;
  engine::RunTime rt(std::cout);
  return engine::RunProgram(rt, [&] { rmatrix::AZRCONV(rt, args); });
}
