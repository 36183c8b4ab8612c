#pragma once

// Reading the DWBA section of the deck, and the form-factor tables of a collective
// transition built from the entrance channel's optical potential.

#include <vector>

#include "engines/reaction/dwba/FormFactors.h"

namespace reaction {

struct ReactionEngine;
struct ReactionProfile;

// Reads the DWBA section from unit 5 into eng.dwba: control record, transfer lists,
// parameters, level records and the particle-hole states, each turned into its radial
// function by SPWAVE. Channels 1 and 2 must exist.
void READDW(ReactionEngine& eng);

// Puts the DWBA steps that this folder provides into a build's profile.
void AddDwbaSteps(ReactionProfile& profile);
// The same for the later builds (dwba-engine-2, dwba-engine-3): their DWBA records, read by
// the rules of the profile, and the sums' search of a final state in their level table.
void AddLaterDwbaSteps(ReactionProfile& profile);

// Radial form-factor tables of one multipole (step: element 0 of the DWBA parameters).
struct FormFactorTables {
  static constexpr int lpdubl = 48000;
  static constexpr int kAngularPoints = 1024;
  static constexpr int kFormFactorPoints = 2000;
  // Nuclear derivatives, four columns of NRA values: real volume, imaginary volume, real
  // surface, imaginary surface.
  std::vector<double> nuclear = std::vector<double>(lpdubl);
  std::vector<double> angular = std::vector<double>(2 * kAngularPoints);  // complex
  std::vector<double> coulomb = std::vector<double>(lpdubl);
  GaussRule fftypeRule, ffmultRule;
};

// The form factors of multipole L for DWBA level index i at the laboratory energy E
// (MeV). Table sizes and undefined shapes stop the run.
void loadfm(ReactionEngine& eng, FormFactorTables& tables, int iprint, int L, int i, double E);

}  // namespace reaction
