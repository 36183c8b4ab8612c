// dwba-engine-2 <base> <angle> <result>: the later build of the reaction engine; reads
// the deck <base>.inp with its direct levels and their background coefficients.
#include <iostream>
#include <string>
#include <vector>

#include "engines/reaction/main/Rxnmain.h"
#include "engines/reaction/runtime/Program.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  engine::RunTime rt(std::cout);
  return engine::RunProgram(rt, [&] {
    reaction::ReactionEngine eng(rt, reaction::DwbaEngine2Profile());
    reaction::RXNMAIN(eng, args);
  });
}
