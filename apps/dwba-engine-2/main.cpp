// dwba-engine-2 <base> <angle> <result>: the later build of the reaction engine; reads
// the deck <base>.inp with its direct levels and their background coefficients and its
// DWBA records with the single-particle states, and computes the resonance and
// direct-reaction sums or the DWBA energy loop.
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
  if (const int usage = engine::UsageStatus(args, "dwba-engine-2 <base> <angle> <result>");
      usage >= 0)
    return usage;
  engine::RunTime rt(std::cout);
  return engine::RunProgram(rt, [&] {
    reaction::ReactionProfile profile = reaction::DwbaEngine2Profile();
    reaction::AddLaterDwbaSteps(profile);
    reaction::AddLaterPotentials(profile);
    reaction::ReactionEngine eng(rt, std::move(profile));
    reaction::RXNMAIN(eng, args);
  });
}
