// dwba-engine-3 <base> <angle> <result>: the third build of the reaction engine; reads
// the deck <base>.inp of dwba-engine-2 with direct levels without background, computes the
// resonance and direct-reaction sums or the DWBA energy loop with the DWBA module of
// dwba-engine-2, and writes the table of the last reaction group it sums.
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "engines/reaction/core/BuiltinPotentials.h"
#include "engines/reaction/dwba/DwbaDriver.h"
#include "engines/reaction/main/Rxnmain.h"
#include "engines/reaction/runtime/Program.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (const int usage = engine::UsageStatus(args, "dwba-engine-3 <base> <angle> <result>");
      usage >= 0)
    return usage;
  engine::RunTime rt(std::cout);
  return engine::RunProgram(rt, [&] {
    reaction::ReactionProfile profile = reaction::DwbaEngine3Profile();
    reaction::AddLaterDwbaSteps(profile);
    reaction::AddLaterPotentials(profile);
    reaction::ReactionEngine eng(rt, std::move(profile));
    reaction::RXNMAIN(eng, args);
  });
}
