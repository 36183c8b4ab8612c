#pragma once

// Main module of optical-engine: a case word selects one of three built-in cases of
// deuteron elastic scattering (on carbon-12, nitrogen-14 or oxygen-16). The run builds
// its case in memory (energy and angle grids, the elastic reaction, one channel with
// potential 6101, the ground state as direct level), reads the case's level file and
// evaluates the objective once; its sums write the excitation function at the
// command-line c.m. angle.

#include <string>
#include <vector>

namespace reaction {
struct ReactionEngine;
struct ReactionProfile;
}  // namespace reaction

namespace reaction::maincalc {

struct Case {
  const char* word;  // eight characters
  int targetZA;
  int levels;  // levels of the level file
};

// Argument 1 cut or padded with blanks to 8 characters.
std::string CaseWord(const std::string& argument);
// The case of an eight-character case word, compared over all eight characters, upper
// and lower case distinct; nullptr for any other word.
const Case* FindCase(const std::string& word);

// The run up to the level file: the case word (an unknown one stops: "Unknown case
// word '<word>': expected C-12dela, N-14dela or O-16dela"), the files (unit 28
// "<case>.res", 77 the result path, 13 "tape1300.txt"), the angle from the first 8
// characters of argument 2, constants, the built-in controls, the grids (0.6 to 1.98 MeV
// in steps of 0.002, 1 to 180 degrees), the elastic reaction, the channel of ADDCHN and
// the direct level of the ground state. args holds the program name and the arguments.
void StartUp(ReactionEngine& eng, const std::vector<std::string>& args);
// StartUp, the level file and the one evaluation of the objective.
void RXNMAIN(ReactionEngine& eng, const std::vector<std::string>& args);

// optical-engine's steps: potential 6101 and the optical-model amplitudes of the sums
// (the driver over the grid, filing them while the amplitude-store switch is set).
void AddSteps(ReactionProfile& profile);

}  // namespace reaction::maincalc
