// dwba-engine <base> <angle> <result>: reads the deck <base>.inp and computes the
// reaction cross-sections it asks for.
#include <iostream>
#include <string>
#include <vector>

#include "engines/reaction/main/Rxnmain.h"
#include "engines/reaction/runtime/Program.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  engine::RunTime rt(std::cout);
  return engine::RunProgram(rt, [&] {
    reaction::ReactionEngine eng(rt, reaction::DwbaEngineProfile());
    reaction::RXNMAIN(eng, args);
  });
}
