/*
 * Turns tables of partial-wave amplitudes into complex matrices, and recouples amplitudes from
 * total spin to magnetic substates with Clebsch-Gordan coefficients. YMATR and ZMATR exist in two
 * forms: with a RunTime, YMATR keeps the pairs of an entry apart; with a ReactionEngine, it sums
 * them into one block per substate combination. Complex numbers lie as adjacent real and imaginary
 * doubles. Spins and projections are doubled integers, so half-integer values stay exact, and the
 * indices stored in the tables are 1-based.
 */
#include "engines/reaction/core/AmplitudeRecoupling.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engines/reaction/core/Coupling.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/runtime/RunTime.h"

namespace reaction {

namespace {
// Words per row of the entry table. Word 0 is 2J, word 2 the number of values per pair, word 3 the
// first pair, word 4 the first value and word 5 the number of pairs; the calculations here read no
// others.
constexpr int kEntryWords = 10;
// Words per row of the pair table: 2L, 2j and a label, by which ANGCF2 selects pairs.
constexpr int kPairWords = 3;
constexpr const char* kPairFormat = "(' (',1P,D11.4,1P,D12.4,')   (',1P,D11.4,1P,D12.4,')')";
}  // namespace

// Undoes two couplings in turn: j with JR to J, then L with the spin Se to j. Contributions of
// different J and j to the same L and substates are added as complex numbers, so their
// interference is kept.
void ANGCF2(const LogFactorials& F, int nJR, int twoJR, int nSe, int twoSe, int nA, int twoA,
            int nB, int twoB, int nL, int block, int label, int nentry, const int* pairs,
            const int* entries, const double* in, double* out) {
  // Number of doubles in out, which the caller must provide. The block values run fastest, then L,
  // mA, mB, me and M.
  const long long length = 2LL * block * nL * nA * nB * nSe * nJR;
  std::fill(out, out + length, 0.0);
  for (int M = 1; M <= nJR; ++M) {
    // Projection number M counts down from the top: for twoJR = 3 the values are 3, 1, -1, -3.
    const int tM = twoJR - 2 * (M - 1);
    for (int e = 0; e < nentry; ++e) {
      const int* entry = entries + kEntryWords * e;
      // An entry longer than block is cut off; for a shorter one the rest of the block stays 0.
      const int twoJ = entry[0], nE = std::min(entry[2], block);
      for (int p = 0; p < entry[5]; ++p) {
        const int* pair = pairs + kPairWords * (entry[3] - 1 + p);
        const int twoL = pair[0], twoj = pair[1];
        if (pair[2] != label || twoL / 2 >= nL) continue;
        // The stride between pairs is the full entry[2], not the limited nE, because the input
        // rows keep their whole length.
        const double* value = in + 2LL * (entry[4] - 1 + static_cast<long long>(p) * entry[2]);
        for (int mA = 1; mA <= nA; ++mA)
          for (int mB = 1; mB <= nB; ++mB) {
            const int t = (twoA - 2 * (mA - 1)) + (twoB - 2 * (mB - 1));
            // Projections must add up, so t and tM fix mu, and further down mu and tme fix nu.
            // Combinations beyond the spin's range are skipped before CLEBG is called.
            const int mu = t - tM;
            if (std::abs(t) > twoJ || std::abs(mu) > twoj) continue;
            const double c1 = CLEBG(F, twoj, twoJR, twoJ, mu, tM, t);
            if (c1 == 0.0) continue;
            for (int me = 1; me <= nSe; ++me) {
              const int tme = twoSe - 2 * (me - 1);
              const int nu = mu - tme;
              if (std::abs(nu) > twoL) continue;
              const double c = c1 * CLEBG(F, twoL, twoSe, twoj, nu, tme, mu);
              if (c == 0.0) continue;
              // Start of the block for this L and these substates, in doubles; it must follow the
              // same index order as the length computed at the top.
              const long long at =
                  2LL * block *
                  (twoL / 2 + static_cast<long long>(nL) *
                                  ((mA - 1) + nA * ((mB - 1) + nB * ((me - 1) + nSe * (M - 1)))));
              for (int i = 0; i < nE; ++i) {
                out[at + 2 * i] += c * value[2 * i];
                out[at + 2 * i + 1] += c * value[2 * i + 1];
              }
            }
          }
      }
    }
  }
}

// Walks z in storage order, so the loop nesting is the layout: L fastest, then MB, mua, MA and
// mub.
void PRZMAT(engine::RunTime& rt, int nL, int nMB, int nMua, int nMA, int nMub, const double* z) {
  rt.Write(engine::kConsole, "(' Complex Z-matrix:')", {});
  long long at = 0;
  for (int mub = 1; mub <= nMub; ++mub)
    for (int MA = 1; MA <= nMA; ++MA)
      for (int mua = 1; mua <= nMua; ++mua)
        for (int MB = 1; MB <= nMB; ++MB) {
          rt.Write(engine::kConsole, "(' L=0..',I3,'  MB=',I3,'  mua=',I3,'  MA=',I3,'  mub=',I3)",
                   {nL - 1, MB, mua, MA, mub});
          for (int L = 0; L < nL; L += 2, at += 4) {
            engine::OutList v = {z[at], z[at + 1]};
            if (L + 1 < nL) {
              v.emplace_back(z[at + 2]);
              v.emplace_back(z[at + 3]);
            }
            rt.Write(engine::kConsole, kPairFormat, v);
          }
          // Each printed row advances by two complex values. With nL = 3 two rows advance 8
          // doubles, and taking back 2 leaves the 6 that were used.
          at -= 2 * (nL % 2);  // an odd count ends on one value
        }
}

void ZMATR(engine::RunTime& rt, int iprnt, int nL, int nMB, int nMua, int nMA, int nMub,
           std::vector<double>& z) {
  // Counted in doubles, two per complex value. The product is formed in 64 bits, and a negative
  // one gives an empty matrix.
  const long long required = 2LL * nL * nMB * nMua * nMA * nMub;
  z.assign(static_cast<std::size_t>(std::max(required, 0LL)), 0.0);
  rt.Write(engine::kConsole, "(1X,'REQUIRED WORKSPACE FOR Z-MATRIX=',I10)", {required});
  if (iprnt > 0) PRZMAT(rt, nL, nMB, nMua, nMA, nMub, z.data());
}

// Multiplies the amplitudes, stored as triples of real part, imaginary part and phase, by f and by
// exp(i*phase). Results are packed in entry order with the pairs kept apart; k must not be 0.
void YMATR(engine::RunTime& rt, int iprnt, double k, int nentry, const int* entries,
           const int* pairs, const double* amplitudes, std::vector<double>& Y) {
  const double f = std::sqrt(10.0) / k;
  // Running offsets in doubles, with the total in the last element. Two entries of 100 values and
  // 3 pairs start at 0 and 600, and the printed table shows them 1-based as 1 and 601.
  std::vector<long long> start(static_cast<std::size_t>(nentry) + 1, 0);
  int npairs = 0;
  for (int e = 0; e < nentry; ++e) {
    const int* entry = entries + kEntryWords * e;
    start[static_cast<std::size_t>(e) + 1] =
        start[static_cast<std::size_t>(e)] + 2LL * entry[2] * entry[5];
    // The pair table comes without a length, so the highest pair that an entry refers to sets how
    // many rows are printed.
    npairs = std::max(npairs, entry[3] - 1 + entry[5]);
  }
  const long long required = start.back();
  Y.assign(static_cast<std::size_t>(required), 0.0);
  for (int e = 0; e < nentry; ++e) {
    const int* entry = entries + kEntryWords * e;
    double* y = Y.data() + start[static_cast<std::size_t>(e)];
    const double* a = amplitudes + 3LL * (entry[4] - 1);
    for (long long i = 0; i < static_cast<long long>(entry[2]) * entry[5]; ++i) {
      const double re = a[3 * i], im = a[3 * i + 1], ph = a[3 * i + 2];
      y[2 * i] = f * (re * std::cos(ph) - im * std::sin(ph));
      y[2 * i + 1] = f * (re * std::sin(ph) + im * std::cos(ph));
    }
  }

  rt.Write(engine::kConsole, "(/,30X,'IQUY[',I4,' *10]-MATRIX:')", {nentry});
  for (int e = 0; e < nentry; ++e) {
    engine::OutList row;
    for (int w = 0; w < kEntryWords; ++w) row.emplace_back(entries[kEntryWords * e + w]);
    rt.Write(engine::kConsole, "(1X,10I6)", row);
  }
  rt.Write(engine::kConsole, "(/,30X,'IMATR[',I4,' *3]-MATRIX:')", {npairs});
  for (int p = 0; p < npairs; ++p)
    rt.Write(engine::kConsole, "(1X,3I6)",
             {pairs[kPairWords * p], pairs[kPairWords * p + 1], pairs[kPairWords * p + 2]});
  rt.Write(engine::kConsole, "(/,30X,'OMATR[',I4,']-MATRIX:')", {nentry});
  for (int e = 0; e < nentry; ++e)
    rt.Write(engine::kConsole, "(1X,I6,I10)", {e + 1, start[static_cast<std::size_t>(e)] + 1});
  rt.Write(engine::kConsole, "(1X,'REQUIRED WORKSPACE ','FOR Y-MATRIX=',I10)", {required});
  if (iprnt <= 0) return;
  // Two complex values per row; required is even, so a last row holds either two or four doubles.
  for (long long i = 0; i < required; i += 4) {
    engine::OutList v = {Y[static_cast<std::size_t>(i)], Y[static_cast<std::size_t>(i) + 1]};
    if (i + 2 < required) {
      v.emplace_back(Y[static_cast<std::size_t>(i) + 2]);
      v.emplace_back(Y[static_cast<std::size_t>(i) + 3]);
    }
    rt.Write(engine::kConsole, kPairFormat, v);
  }
}

namespace {
// The parity letter of the headings (the module's text had it in its own code page).
constexpr const char* kParity = "\u041f";
}  // namespace

// Gives one block per entry with N values for each pair of projections ma and mb, with the
// amplitudes of the entry's pairs summed in it. The size therefore does not depend on the number
// of pairs, unlike in the form above.
void YMATR(ReactionEngine& eng, int iprnt, double k, int twoSa, int twoSb, int nentry,
           const int* entries, const int* pairs, const double* amplitudes, std::vector<double>& Y) {
  engine::RunTime& rt = eng.rt;
  const LogFactorials& F = eng.faclog;
  const double f = std::sqrt(10.0) / k;
  if (iprnt > 6 && eng.profile.resonance.substateHeadings) {
    rt.Write(engine::kConsole, "(/,30X,'IQUY[',I4,' *10]-MATRIX:')", {nentry});
    const std::string rule = "(1X," + std::string("'") + std::string(62, '-') + "')";
    rt.Write(engine::kConsole, rule, {});
    rt.Write(engine::kConsole,
             std::string("(1X,'   2J(") + kParity +
                 ")    IPOS     NEN   IPAIR    IAMP  NPAIRS              (unused)')",
             {});
    rt.Write(engine::kConsole, rule, {});
  }
  const int na = twoSa + 1, nb = twoSb + 1;
  long long used = 0;
  for (int e = 0; e < nentry; ++e) used += static_cast<long long>(entries[kEntryWords * e + 2]);
  // Zeroing matters: the loops below add to Y, and substates that are skipped must read as 0. One
  // entry with N = 100, twoSa = 0 and twoSb = 1 needs 2 * 100 * 1 * 2 = 400 doubles.
  Y.assign(static_cast<std::size_t>(2 * std::max(used, 0LL) * na * nb), 0.0);
  long long start = 0;  // complex index of the entry's block
  for (int e = 0; e < nentry; ++e) {
    const int* entry = entries + kEntryWords * e;
    const int twoJ = entry[0], N = entry[2];
    for (int ia = 1; ia <= na; ++ia) {
      const int ma = twoSa - 2 * (ia - 1);
      for (int ib = 1; ib <= nb; ++ib) {
        const int mb = twoSb - 2 * (ib - 1), t = ma + mb;
        if (std::abs(t) > twoJ) continue;
        double* y = Y.data() + 2 * (start + static_cast<long long>(N) * ((ia - 1) + na * (ib - 1)));
        for (int p = 0; p < entry[5]; ++p) {
          const int* pair = pairs + kPairWords * (entry[3] - 1 + p);
          const int twoL = pair[0], twoj = pair[1];
          if (std::abs(ma) > twoj) continue;
          // The orbital projection is 0, as for motion along the quantisation axis, so ma alone is
          // the projection of j. As twoL is 2L, the root is that of 2L + 1. For spin 0 the second
          // coefficient is 1, which supposes j = L.
          const double w = f * std::sqrt(twoL + 1.0) * CLEBG(F, twoj, twoSb, twoJ, ma, mb, t) *
                           (twoSa == 0 ? 1.0 : CLEBG(F, twoL, twoSa, twoj, 0, ma, ma));
          if (w == 0.0) continue;
          const double* in = amplitudes + 3LL * (entry[4] - 1 + static_cast<long long>(p) * N);
          for (int i = 0; i < N; ++i) {
            const double a = in[3 * i], b = in[3 * i + 1], phi = in[3 * i + 2];
            const double c = std::cos(phi), s = std::sin(phi);
            y[2 * i] += w * (a * c - b * s);
            y[2 * i + 1] += w * (b * c + a * s);
          }
        }
      }
    }
    // Moves on by the whole block, skipped substates included, so the offsets depend only on the N
    // of the earlier entries.
    start += static_cast<long long>(N) * na * nb;
  }
}

void ZMATR(ReactionEngine& eng, int iprnt, int nMub, int /*nMA*/, int /*nMua*/, int twoJ,
           const std::string& parity, int& count, int /*nE*/) {
  // Set before the print test, so the caller gets the number of projections, 2J + 1, at any print
  // level.
  count = twoJ + 1;
  if (iprnt <= 4) return;
  const std::string heading = std::string("(/,2X,' COMPLEX MATRIX Z[2JB(") + kParity +
                              ")=',I3,A1,', 2MB=',I3,',2MUB=',I3,',2LB,2MA,2MUA]:',/,2X,'2MA "
                              "2MUA  IZ   2LB     ','      REAL(Z)     IMAG(Z)')";
  // Prints a heading for each combination of projections, from the highest down. The second spin
  // is taken from its number of substates: nMub = 2 gives 1 and -1.
  for (int MB = 1; MB <= count; ++MB)
    for (int mub = 1; mub <= nMub; ++mub)
      eng.rt.Write(engine::kConsole, heading,
                   {twoJ, parity, twoJ - 2 * (MB - 1), (nMub - 1) - 2 * (mub - 1)});
}

void PRZMAT() {}

}  // namespace reaction
