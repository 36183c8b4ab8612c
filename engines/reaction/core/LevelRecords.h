#pragma once

// Level records of the compound nucleus: the angular-momentum pairs of a level in a
// channel, and the reader of the level-record file (unit 28) that also prepares the
// channel energies, wave numbers, phases and reaction kinematics over the energy grid.

namespace reaction {

struct ReactionEngine;

// Pairs (2l, 2j) allowed for a level 2J, parity piJ formed from a particle 2s on a
// nucleus 2I, parity piI, with nlm partial waves; all quantities doubled, parity
// indices 1 "+", 2 "-". l advances in steps of 2 from the start value whose parity
// matches the parity change. The lists need room for every pair found.
void LPAIRS(int& npair, int ts, int nlm, int tI, int piI, int tJ, int piJ, int* l2list,
            int* j2list);

// Reads (nlev > 0) or generates (nlev < 0, headers only) the level records, at most
// 200 levels; nlev becomes positive. emaxab is the largest laboratory grid energy.
// A channel with more than 11 pairs of one level ends the run. The profile's
// resonance rules choose the header layout, the phase routine and the precision of
// the c.m. angles.
void READLEV(ReactionEngine& eng, int& nlev, float emaxab);

// Number of level-selection (direct-level) records the deck holds: a negative count
// is a count of records in the builds that read |count| of them, none otherwise.
int DirectLevelCount(const ReactionEngine& eng);

}  // namespace reaction
