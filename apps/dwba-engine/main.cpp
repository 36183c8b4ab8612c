// dwba-engine <base> <angle> <result>: reads the deck <base>.inp and computes the
// reaction cross-sections it asks for.
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "engines/reaction/dwba/DwbaDriver.h"
#include "engines/reaction/main/Rxnmain.h"
#include "engines/reaction/runtime/Program.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (const int usage = engine::UsageStatus(args, "dwba-engine <base> <angle> <result>");
      usage >= 0)
    return usage;
  engine::RunTime rt(std::cout);
  return engine::RunProgram(rt, [&] {
    reaction::ReactionProfile profile = reaction::DwbaEngineProfile();
    reaction::AddDwbaSteps(profile);
    reaction::ReactionEngine eng(rt, std::move(profile));
    reaction::RXNMAIN(eng, args);
  });
}
