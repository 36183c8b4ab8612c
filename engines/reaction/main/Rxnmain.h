#pragma once

// Main program of the reaction engines: builds the file names from the command line,
// connects the units, reads the whole deck into the run data, prepares the reaction
// records and makes the one evaluation of the objective function.

#include <optional>
#include <string>
#include <vector>

#include "engines/reaction/core/RunData.h"

namespace reaction {

// Argument 1 cut or padded with blanks to 7 characters.
std::string BaseName(const std::string& argument);
// Count of a first/last/step grid, cut to the limit: the integer part of
// (last - first) / step + 1.01 formed from the single-precision inputs and constant
// with the wider intermediate precision of the original machine, so that a last
// point at most 0.01 step beyond `last` counts (1.0, 1.999, 0.1 gives 10, not 11).
int GridCount(float first, float last, float step, int limit);
// The command-line angle: one real read list-directed from the argument's field; a
// field that does not read as a number stops the run with the input error.
float CommandAngle(const std::string& field);
// Four-character particle code of a light particle ZA ("n", "p", "d", "t", "h", "a",
// "g"); four blanks for any other nucleus.
std::string ParticleCode(int za);

// Steps of one run, in order; RXNMAIN runs all of them. args holds the program name
// and the command-line arguments; missing arguments count as blank.
void StartUp(ReactionEngine& eng, const std::vector<std::string>& args);
// The end of every engine's start-up: the result file of argument 3 on unit 77 (fort.77
// when it is blank), the ground-state table on unit 13, the physical constants and the
// log factorials.
void StartUpResultAndTables(ReactionEngine& eng, const std::vector<std::string>& args);
void ReadDeck(ReactionEngine& eng);
void Evaluate(ReactionEngine& eng);
void RXNMAIN(ReactionEngine& eng, const std::vector<std::string>& args);

// Replaces the channel table by exactly one channel: target iza2, projectile iza1,
// the optical potential nopt, NRA mesh points, NLM partial waves, the switches irad,
// irel, ispo, ires9 at 0 and a step of 0.1 fm, derived as the channel records are. A
// light projectile outside the particle table ends the run. The main program does
// not call it; the channel records of the deck are the way channels enter the engine.
void ADDCHN(ReactionEngine& eng, int iza2, int iza1, int nopt, int NRA, int NLM);

}  // namespace reaction
