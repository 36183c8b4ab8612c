// optical-engine <case> <angle> <result>: deuteron elastic scattering on carbon-12
// ("C-12dela"), nitrogen-14 ("N-14dela") or oxygen-16 ("O-16dela") at one c.m. angle over
// 0.6 to 1.98 MeV, from the optical model, the levels of <case>.res and the Coulomb
// amplitude.
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "engines/reaction/core/RunData.h"
#include "engines/reaction/main/OpticalEngine.h"
#include "engines/reaction/runtime/Program.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (const int usage = engine::UsageStatus(args, "optical-engine <case> <angle> <result>");
      usage >= 0)
    return usage;
  engine::RunTime rt(std::cout);
  return engine::RunProgram(rt, [&] {
    reaction::ReactionProfile profile = reaction::OpticalEngineProfile();
    reaction::maincalc::AddSteps(profile);
    reaction::ReactionEngine eng(rt, std::move(profile));
    reaction::maincalc::RXNMAIN(eng, args);
  });
}
