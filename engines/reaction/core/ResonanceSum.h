#pragma once

// Resonance sum: adds the compound-nucleus resonance amplitudes of the level records to
// the direct (DWBA) amplitude of the matching final state in the magnetic-substate
// representation, expanded in exit partial waves, and turns the sum into the
// differential cross-section at each reaction's c.m. angle over the energy grid, block
// by block. The excitation functions go to the result file (unit 77). The profile's
// resonance rules hold what the builds do differently.

#include <vector>

namespace reaction {

struct ReactionEngine;
struct LevelSelection;

// Grid energies first..last of one block of the sums (empty when last < first).
struct EnergyBlock {
  int first = 1, last = 0;
};
// Block size for nen grid energies: the largest nb <= start with nen mod nb below 10
// (start 0: the whole grid).
int BlockSize(int nen, int start);
// The blocks over nen energies: one when the block size covers the grid, else
// nen / nb + 1, the last holding the remainder (and empty when there is none).
std::vector<EnergyBlock> EnergyBlocks(int nen, int start);

// Runs the whole calculation of one objective evaluation. With the profile's elastic
// sums: for each direct level, the optical-model amplitudes of the channel at every grid
// energy (the profile's optical step), the resonance amplitudes with the
// Coulomb-amplitude switch set, the cross-sections of the elastic reactions with the
// Coulomb amplitude over the whole grid, and their result tables.
void CALCSUM(ReactionEngine& eng, int& iprnt);
// Resonance amplitudes of all levels for exit channel jsel at grid energies
// jfirst..jlast, added to the total array. With the Coulomb-amplitude switch the exit
// pairs are the level's entrance pairs (phase 0), no energy is closed and the Coulomb
// phases of the two channels cancel.
void ANGCOEF(ReactionEngine& eng, int iprnt, int jsel, int jfirst, int jlast);
// Copies the direct amplitudes the DWBA step left into the direct array at block
// position ie.
void MATIDX(ReactionEngine& eng, int ie);
// Cross-sections of the group members group[0..ngroup-1] at grid energies
// jfirst..jlast from the amplitude array amp; with the Coulomb-amplitude switch the
// Coulomb amplitude (sqrt(10)/2) eta / (k s^2) exp(-i eta ln s^2) times -1, s the sine of
// half the c.m. angle (0 for |s| <= 1e-35), joins the amplitudes that keep the
// projections. False when the angular work array is
// beyond its limit (after the message; the later builds stop there).
bool RESFUNE(ReactionEngine& eng, int& ncount, int iprnt, int jsel, int ngroup, const int* group,
             const double* amp, int jfirst, int jlast);

// Result tables of the elastic sums: for each listed reaction, rewinding the result
// file (unit 77) before each, one line "(2F12.4)" per grid energy with the energy and
// the cross-section (mb/sr); values below 0.00005 read 0.0000, 10^7 and more fill the
// field with asterisks.
void WriteElasticTables(ReactionEngine& eng, const std::vector<int>& list);

// Smooth background of a direct-level record at the laboratory energy E and the angle
// theta (degrees): max(0, B1 (1 + B2 E + B3 E^2)(1 + B4 theta + B5 theta^2)).
float Background(const LevelSelection& level, float E, float theta);

}  // namespace reaction
