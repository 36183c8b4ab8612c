#pragma once

// Substate amplitude tables of the resonance module that no calculation of this engine
// calls: recoupling of pair-indexed amplitudes to substates, and the set-up and listing
// of a complex Z-matrix. Complex values are stored as real part followed by imaginary
// part; spins and projections are doubled, projection numbers count down from +j.

#include <string>
#include <vector>

#include "engines/reaction/core/NumericUtils.h"

namespace engine {
class RunTime;
}

namespace reaction {

// Recouples amplitudes given per pair (2L', 2j') of the entries of a total spin 2J to
// substates: for every final-state projection M (multiplicity nJR, spin 2JR), every
// entry, every pair of the entry whose label equals `label`, every projection pair
// (mA, mB) of the two other particles with t = mA + mB, |t| <= 2J, mu = t - M,
// |mu| <= 2j', and every ejectile projection me with nu = mu - me, |nu| <= 2L', adds
// in x <j' mu, JR M | J t> <L' nu, se me | j' mu> to out at (energy, L', mA, mB, me, M),
// energy fastest, for the `block` energies of the entry; zero coefficients are skipped.
// Pair table: 2L', 2j', label per pair (three words). Entry table, ten words per entry:
// 2J, position, number of energies, first pair (1-based), first input value (1-based
// complex index), number of pairs, four words unused. Input: per pair the energies'
// complex values. out holds 2 block nL nA nB nSe nJR values and is cleared first.
void ANGCF2(const LogFactorials& F, int nJR, int twoJR, int nSe, int twoSe, int nA, int twoA,
            int nB, int twoB, int nL, int block, int label, int nentry, const int* pairs,
            const int* entries, const double* in, double* out);

// Lists the complex Z-matrix z, element (L, MB, mua, MA, mub) with L = 0..nL-1 fastest,
// on unit 6: " Complex Z-matrix:", then per block (MB, mua, MA, mub) a header line of
// L, MB, mua, MA and mub and the block's nL values, two per line.
void PRZMAT(engine::RunTime& rt, int nL, int nMB, int nMua, int nMA, int nMub, const double* z);

// Sets up the Z-matrix of nL partial waves and the multiplicities nMB, nMua, nMA, nMub:
// z cleared to its 2 nL nMB nMua nMA nMub values, "REQUIRED WORKSPACE FOR Z-MATRIX="
// with that size on unit 6, and the listing when iprnt > 0.
void ZMATR(engine::RunTime& rt, int iprnt, int nL, int nMB, int nMua, int nMA, int nMub,
           std::vector<double>& z);

// Y-matrix of the entries: for every entry (ten words, as for ANGCF2) and pair (2L, 2j,
// label) the complex values Y = sqrt(10) / k x a x exp(i phase) at the entry's energies,
// from the input triples (Re a, Im a, phase) per pair and energy. On unit 6 the index
// tables under "IQUY[", "IMATR[" and "OMATR[" (the start of each entry's values in Y),
// the required workspace, and the complex values when iprnt > 0.
void YMATR(engine::RunTime& rt, int iprnt, double k, int nentry, const int* entries,
           const int* pairs, const double* amplitudes, std::vector<double>& Y);

// The later builds' forms.
struct ReactionEngine;

// Substate amplitudes of the entries: for every entry (ten words, as for ANGCF2), every
// projection pair (ma, mb) of particles a and b (doubled spins twoSa, twoSb) with
// t = ma + mb, |t| <= 2J, and every pair (2L, 2j, label) of the entry with |ma| <= 2j,
// w = sqrt(10) / k sqrt(2L + 1) <j ma, sb mb | J t> <L 0, sa ma | j ma> (the second factor
// 1 for 2sa = 0), and Y(energy, ma, mb) of the entry gains w a exp(i phase) from the input
// triples (Re a, Im a, phase) per pair and energy. Y holds the entries' blocks one after
// the other, each of its energies (fastest), then ma, then mb, complex; it is cleared
// first. At print levels above 6 unit 6 receives the "IQUY[" heading with the entry count
// and the column heading of the entry table, unless the profile's resonance rules have no
// substate headings (optical-engine writes nothing).
void YMATR(ReactionEngine& eng, int iprnt, double k, int twoSa, int twoSb, int nentry,
           const int* entries, const int* pairs, const double* amplitudes, std::vector<double>& Y);

// The number of final-state projections, 2J + 1, into count; at print levels above 4 the
// heading of every block (2MB, 2MUB) on unit 6: 2MB of the final state from 2J down, 2MUB
// over the nMub projections of the ejectile. nMA, nMua and nE size the blocks, which are
// not listed.
void ZMATR(ReactionEngine& eng, int iprnt, int nMub, int nMA, int nMua, int twoJ,
           const std::string& parity, int& count, int nE);

// The later builds walk no Z-matrix: no effect.
void PRZMAT();

}  // namespace reaction
