// hydrogen-table-tool <base> <angle> <result> <quantity>: proton-helium-4 elastic
// cross-sections for the energies of <base>.pnt.
#include <iostream>
#include <string>
#include <vector>

#include "engines/reaction/runtime/Program.h"
#include "engines/rmatrix/HydrogenTable.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (const int usage =
          engine::UsageStatus(args, "hydrogen-table-tool <base> <angle> <result> <quantity>");
      usage >= 0)
    return usage;
  engine::RunTime rt(std::cout);
  return engine::RunProgram(rt, [&] { rmatrix::HTABMAIN(rt, args); });
}
