#pragma once

// Resonance sum: adds the compound-nucleus resonance amplitudes of the level records to
// the direct (DWBA) amplitude of the matching final state in the magnetic-substate
// representation, expanded in exit partial waves, and turns the sum into the
// differential cross-section at each reaction's c.m. angle over the energy grid. The
// excitation functions go to the result file (unit 77).

namespace reaction {

struct ReactionEngine;

// Runs the whole calculation of one objective evaluation.
void CALCSUM(ReactionEngine& eng, int& iprnt);
// Adds the resonance amplitudes of all levels for exit channel jsel to the total array.
void ANGCOEF(ReactionEngine& eng, int iprnt, int jsel);
// Copies the direct amplitudes the DWBA step left into the direct array at energy ie.
void MATIDX(ReactionEngine& eng, int ie);
// Cross-sections of the group members group[0..ngroup-1] from the amplitude array amp,
// written to the result file.
void RESFUNE(ReactionEngine& eng, int& ncount, int iprnt, int jsel, int ngroup, const int* group,
             const double* amp);

}  // namespace reaction
