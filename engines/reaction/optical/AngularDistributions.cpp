/*
 * Turns partial-wave amplitudes into cross-sections and spin observables at a list of angles.
 * ELSCAT couples elastic amplitudes into the matrix Z and hands it to RESUME, which sums Z over
 * partial waves into the angle amplitudes F, adds the Coulomb part, and forms the cross-sections
 * and then the spin observables from F. The work arrays of AngularWorkspace are shared by
 * successive calls, so results last only until the next call overwrites them. A CompoundStore can
 * divert the amplitudes of Z and end RESUME early. LEGCF3 works from Z alone and needs no angles.
 */
#include "engines/reaction/optical/AngularDistributions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engines/reaction/core/CoulombFunctions.h"
#include "engines/reaction/core/Coupling.h"
#include "engines/reaction/core/NumericUtils.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/runtime/EngineStop.h"
#include "engines/reaction/runtime/FormatIO.h"

namespace reaction {

namespace {

constexpr double kZeroAmplitude = 1e-60;  // smaller parts of Z count as 0
constexpr double kZeroAngle = 1e-35;      // |sin(theta/2)| and |F| parts below are 0
constexpr double kSpinCleanUp = 1e-10;    // spin observables below are 0

// Spin multiplicities and the storage of Z and F.
struct Layout {
  // Only Z() uses NLM and only F() uses nth, so a caller that needs one offset passes 0 for the
  // other: ELSCAT gives nth 0 and SpinObservable gives NLM 0.
  int NSI, MTI, NSF, MTF, NLM, nth;
  Layout(int twoSa, int twoJa, int twoSb, int twoJb, int nlm, int n)
      : NSI(twoSa + 1), MTI(twoJa + 1), NSF(twoSb + 1), MTF(twoJb + 1), NLM(nlm), nth(n) {}
  // Spin combination number (target before fastest, then projectile, ejectile, target
  // after), all indices 1-based.
  std::size_t Combination(int iTa, int ia, int ib, int iTb) const {
    // With MTI=2 and NSI=3, the indices iTa=2, ia=3, ib=1, iTb=1 give 1 + 2*2 = 5. The result is
    // 0-based although the indices start at 1.
    return static_cast<std::size_t>((iTa - 1) +
                                    MTI * ((ia - 1) + NSI * ((ib - 1) + NSF * (iTb - 1))));
  }
  // Offset of the real part, with the imaginary part in the next element. L is 0-based here,
  // unlike the projection indices.
  std::size_t Z(int L, std::size_t combination) const {
    return 2 * (static_cast<std::size_t>(L) + static_cast<std::size_t>(NLM) * combination);
  }
  std::size_t F(int t, std::size_t combination) const {
    return 2 * (static_cast<std::size_t>(t) + static_cast<std::size_t>(nth) * combination);
  }
  int Combinations() const { return MTI * NSI * NSF * MTF; }
};

// Doubled projection of index i of a multiplicity n.
int Projection(int n, int i) { return n - 2 * i + 1; }
// Index of the doubled projection mu of a multiplicity n.
int Index(int n, int mu) { return (n + 1 - mu) / 2; }

// Collects the formatted text in memory instead of sending it to a unit, so that it can travel
// inside an EngineStop.
std::vector<std::string> Lines(const std::string& format, const engine::OutList& values) {
  std::vector<std::string> lines;
  engine::FormattedWrite(
      engine::ParseFormat(format), [&](std::string s) { lines.push_back(s); }, values);
  return lines;
}

// Puts the common heading before the caller's detail lines and throws, so code after a call can
// rely on the tested condition.
[[noreturn]] void Interrupted(const std::string& format, const engine::OutList& values) {
  std::vector<std::string> lines =
      Lines("(/,/,/,/,5X,'CALCULATIONS INTERRUPTED IN [RESUME] BECAUSE:')", {});
  for (auto& l : Lines(format, values)) lines.push_back(l);
  throw engine::EngineStop(lines);
}

// The size comes in as a 64-bit product, so it is compared before it could overflow an int. A
// matrix that exactly fills lezmatr passes.
void CheckMatrix(long long lzmat, int lezmatr) {
  if (lzmat > lezmatr) Interrupted("(5X,'lzmat= ',I6,'  > lezmatr= ',I6)", {lzmat, lezmatr});
}

// sqrt((L - M)! / (L + M)!) as a product of 2M factors.
double FactorialRatio(int L, int M) {
  // For L=2, M=1 the product is 2*3 = 6 and the result 1/sqrt(6) = 0.408. M=0 runs no factor and
  // gives 1. Multiplying only the factors that do not cancel avoids forming two large factorials.
  double p = 1.0;
  for (int j = L - M + 1; j <= L + M; ++j) p *= j;
  return 1.0 / std::sqrt(p);
}

double Cut(double v, double limit) { return std::fabs(v) < limit ? 0.0 : v; }

// Accumulates -w (conj(F') F) / S into re and im over the angles, for amplitude pairs at
// offsets a (F) and b (F').
void Accumulate(double w, const double* F, std::size_t a, std::size_t b, const double* S,
                double* re, double* im, int nth) {
  // An angle whose sum S is 0 has no amplitude to normalise by. Skipping it avoids a division by
  // zero and leaves re and im as they were, which is 0 after SpinObservable's clearing.
  for (int t = 0; t < nth; ++t) {
    if (S[t] == 0.0) continue;
    const double fr = F[a + 2 * t], fi = F[a + 2 * t + 1];
    const double gr = F[b + 2 * t], gi = F[b + 2 * t + 1];
    // With F = fr + i fi and F' = gr + i gi, conj(F') F has the real part gr fr + gi fi and the
    // imaginary part gr fi - gi fr. Both are subtracted, which carries the minus sign of the
    // definition.
    re[t] -= w * (gr * fr + gi * fi) / S[t];
    im[t] -= w * (gr * fi - gi * fr) / S[t];
  }
}

// Applied to finished sums only, since cutting single contributions could lose small terms that
// add up.
void CleanUp(double* re, double* im, int nth, double limit) {
  for (int t = 0; t < nth; ++t) {
    re[t] = Cut(re[t], limit);
    im[t] = Cut(im[t], limit);
  }
}

}  // namespace

namespace {
// Negative limits become 0 before the conversion to an unsigned size, where they would turn into
// huge counts.
std::size_t Count(long long n) { return static_cast<std::size_t>(std::max(n, 0LL)); }
// nth is bounded by the angle amplitudes too: 2 nth <= LEAMAT.
std::size_t AngleCount(const ReactionProfile& p) {
  return Count(std::max(p.limits.angles, p.angular.angleAmplitudes / 2));
}
}  // namespace

AngularWorkspace::AngularWorkspace(const ReactionProfile& profile)
    : Z(Count(profile.angular.elasticAmplitudes)),
      F(Count(profile.angular.angleAmplitudes)),
      legendre(Count(profile.angular.legendreValues)),
      S(AngleCount(profile)),
      re(AngleCount(profile)),
      im(AngleCount(profile)) {}

// The multiplicities 2I+1, 2s+1 and 2sb+1 are expected here, not doubled spins, because they
// multiply the strides directly. The flag keeps its default 0, with which RESUME files nothing
// until a caller sets it. The store only points to the amplitude array and the energy index, so
// both must outlive it.
CompoundStore CompoundStore::ResonanceSum(int nener, int nlwave, int twoI1, int twoS1, int twoSb1,
                                          double* direct, int* energyIndex) {
  CompoundStore s;
  s.energyIndex = energyIndex;
  s.partialWaves = nlwave;
  s.direct = direct;
  s.S1 = 2 * static_cast<std::size_t>(nener);
  s.S2 = static_cast<std::size_t>(nlwave) * s.S1;
  s.S3 = static_cast<std::size_t>(twoI1) * s.S2;
  s.S4 = static_cast<std::size_t>(twoS1) * s.S3;
  s.S5 = static_cast<std::size_t>(twoSb1) * s.S4;
  return s;
}

std::size_t CompoundStore::Position(int ie, int L, int mI, int ms, int mb, int mB) const {
  // The first element (ie=1, L=0, all projection indices 1) is at position 1, and ie=2 moves to 3
  // because each energy takes a real and an imaginary value. ie must be at least 1, or the
  // unsigned arithmetic can wrap.
  return 2 * static_cast<std::size_t>(ie) - 1 + static_cast<std::size_t>(L) * S1 +
         static_cast<std::size_t>(mI - 1) * S2 + static_cast<std::size_t>(ms - 1) * S3 +
         static_cast<std::size_t>(mb - 1) * S4 + static_cast<std::size_t>(mB - 1) * S5;
}

// Every nonzero partial amplitude of total spin j is spread over the projectile projections before
// (mu) and after (mup) with two Clebsch-Gordan coefficients. The result accumulates in ws.Z, which
// RESUME then reads.
void ELSCAT(ReactionEngine& eng, AngularWorkspace& ws, const CompoundStore* store, int twoS,
            int NLM, int nth, double k, double eta, const double* amp, double& signuc,
            const float* angles, const AngularOutputs& out) {
  const int lezmatr = eng.profile.angular.elasticAmplitudes;
  const int M = twoS + 1;
  // The matrix is filled before RESUME sees its size.
  CheckMatrix(2LL * NLM * M * M, std::min<long long>(lezmatr, static_cast<long long>(ws.Z.size())));
  // The zero target spins give MTI = MTF = 1, so the target indices below are fixed at 1.
  const Layout lay(twoS, 0, twoS, 0, NLM, 0);
  double* Z = ws.Z.data();
  // Needed because the loops below only add to Z, and the workspace still holds the previous
  // call's matrix.
  std::fill(Z, Z + 2 * static_cast<std::size_t>(NLM) * M * M, 0.0);
  const LogFactorials& F = eng.faclog;
  for (int L = 0; L < NLM; ++L) {
    for (int m = 1; m <= M; ++m) {
      // m counts j upwards from L - s. For spin 1/2 and L=1, m=1 gives twoj=1 and m=2 gives
      // twoj=3; at L=0, m=1 gives -1, which is no state and is skipped.
      const int twoj = 2 * L + 2 * (m - 1) - twoS;
      if (twoj < 0 || twoj > twoS + 2 * L) continue;
      const std::size_t at = 2 * (static_cast<std::size_t>(m - 1) * NLM + L);
      const double ar = amp[at], ai = amp[at + 1];
      if (ar == 0.0 && ai == 0.0) continue;
      for (int ia = 1; ia <= M; ++ia) {
        const int mu = Projection(M, ia);
        if (std::abs(mu) > twoj) continue;
        // The beam defines the axis, so the incoming orbital projection is 0 and the total
        // projection equals mu.
        const double C = std::sqrt(2.0 * L + 1.0) * CLEBG(F, 2 * L, twoS, twoj, 0, mu, mu);
        if (C == 0.0) continue;
        for (int ib = 1; ib <= M; ++ib) {
          const int mup = Projection(M, ib);
          // The outgoing wave carries the orbital projection mu - mup, which cannot exceed L; both
          // sides are doubled.
          if (std::abs(mu - mup) > 2 * L) continue;
          const double w = C * CLEBG(F, 2 * L, twoS, twoj, mu - mup, mup, mu);
          if (w == 0.0) continue;
          const std::size_t z = lay.Z(L, lay.Combination(1, ia, ib, 1));
          Z[z] += ar * w;
          Z[z + 1] += ai * w;
        }
      }
    }
  }
  RESUME(eng, ws, store, 1, twoS, 0, twoS, 0, NLM, k, eta, Z, lezmatr, signuc, nth, angles, out);
}

// Runs in a fixed order: one pass over Z for the summed strength and the store, then the angle
// loop that fills F and ws.S, then the spin observables, which need both complete for all angles.
// A null store means that nothing is filed.
void RESUME(ReactionEngine& eng, AngularWorkspace& ws, const CompoundStore* store, int kind,
            int twoSa, int twoJa, int twoSb, int twoJb, int NLM, double k, double eta,
            const double* Z, int lezmatr, double& signuc, int nth, const float* angles,
            const AngularOutputs& out) {
  const AngularLimits& lim = eng.profile.angular;
  // Written through the pointer, so the owner of the shared index sees the raised value too.
  // Position needs an energy number of at least 1.
  if (store && store->energyIndex && *store->energyIndex < 1) *store->energyIndex = 1;
  const Layout lay(twoSa, twoJa, twoSb, twoJb, NLM, nth);
  CheckMatrix(2LL * NLM * lay.MTI * lay.NSI * lay.NSF * lay.MTF, lezmatr);

  // A flag of either sign files the amplitudes, provided that both the array and the energy index
  // are present.
  const bool filing = store && store->flag != 0 && store->direct && store->energyIndex;
  // With storeWhileSwitchNonZero set, a negative flag files the amplitudes and still goes on to
  // the cross-sections, and only a positive one ends the call early. Without it any nonzero flag
  // ends the call.
  const bool skip = store && (lim.storeWhileSwitchNonZero ? store->flag > 0 : store->flag != 0);
  double sum = 0.0;
  for (int iTb = 1; iTb <= lay.MTF; ++iTb)
    for (int ib = 1; ib <= lay.NSF; ++ib)
      for (int ia = 1; ia <= lay.NSI; ++ia)
        for (int iTa = 1; iTa <= lay.MTI; ++iTa) {
          const std::size_t c = lay.Combination(iTa, ia, ib, iTb);
          for (int L = 0; L < NLM; ++L) {
            const double zr = Z[lay.Z(L, c)], zi = Z[lay.Z(L, c) + 1];
            sum += zr * zr + zi * zi;
            // Waves beyond the store's own count are not filed, as they would run into the next
            // projection's elements, but they still count in sum.
            if (filing && L + 1 <= store->partialWaves) {
              const std::size_t p = store->Position(*store->energyIndex, L, iTa, ia, ib, iTb);
              store->direct[p - 1] = zr;
              store->direct[p] = zi;
            }
          }
        }
  // Leaves before signuc or an output array is touched, so the caller's earlier values remain.
  if (skip) return;
  // Each wave's angular factor integrates to 4 pi over the sphere, so the integral needs no
  // angles. Dividing by MTI*NSI averages over the initial spins. The Coulomb amplitude is not
  // included, because it enters F and never Z.
  signuc = 4.0 * DPI() * sum / (lay.MTI * lay.NSI);
  if (nth < 1) return;

  // For 181 angles and a spin-1/2 particle on a spin-0 target this is 2*181*2*1*2*1 = 1448 values.
  const long long leamat = 2LL * nth * lay.NSF * lay.MTI * lay.NSI * lay.MTF;
  if (leamat > lim.angleAmplitudes)
    Interrupted(
        "(5X,'MTI= ',I5,4X,'MTF= ',I5,4X,'NSI= ',I5,4X,'NSF=',I5,4X,' NTH=',I5,4X,/,5X,"
        "'LIMA=',I5,4X,'  LISA=',I5,4X,'  LEAMAT=',I6,'  > " +
            std::to_string(lim.angleAmplitudes) + "')",
        {lay.MTI, lay.MTF, lay.NSI, lay.NSF, nth, 2 * nth, lay.MTI * 2 * nth, leamat});
  // The orbital projection cannot exceed the sum of all four spins nor the largest L. Spin 1/2 on
  // spin 0 with several waves gives (1+0+1+0)/2 = 1.
  const int mmax = std::min(NLM - 1, (twoSb + twoJa + twoSa + twoJb) / 2);
  const long long nsvl = static_cast<long long>(mmax + 1) * NLM;
  if (nsvl > lim.legendreValues)
    Interrupted(
        "(5X,'ITI= ',I5,4X,'ITF= ',I5,4X,'ISI= ',I5,4X,'ISF=',I5,4X,' NLM=',I5,4X,' MMA=',"
        "I5,4X,'NLM*MMA=',I5,' > NSVL=',I5)",
        {twoJa, twoJb, twoSa, twoSb, NLM, mmax, nsvl, lim.legendreValues});

  // Some entries are never set later: rutherford and ratio where no Coulomb amplitude applies, and
  // the tensors unless twoSa is 2. They must read as 0 and not as an earlier call's values.
  for (double* o : {out.rutherford, out.sigma, out.ratio, out.polarization, out.vector2, out.T22,
                    out.T21, out.T20})
    std::fill(o, o + nth, 0.0);
  // AC = 0 is the switch that turns the whole Coulomb step off, for kind 0 as well as for eta = 0.
  const double AC = kind != 0 && eta != 0.0 ? std::sqrt(10.0) * eta / (2.0 * k) : 0.0;
  double* F = ws.F.data();
  std::fill(F, F + leamat, 0.0);
  double* P = ws.legendre.data();
  const int combinations = lay.Combinations();

  for (int t = 0; t < nth; ++t) {
    const double theta = angles[t];
    // P is refilled for each angle and read as P[L + NLM*M], so it serves only the current t.
    if (NLM >= 1) LEGEND(NLM - 1, mmax, theta, P);
    for (int iTb = 1; iTb <= lay.MTF; ++iTb)
      for (int ib = 1; ib <= lay.NSF; ++ib)
        for (int ia = 1; ia <= lay.NSI; ++ia)
          for (int iTa = 1; iTa <= lay.MTI; ++iTa) {
            // The projection lost by the spins goes into orbital motion. A case with |M| = NLM
            // passes the test below, but its sum over L is then empty.
            const int twoM = (Projection(lay.NSI, ia) + Projection(lay.MTI, iTa)) -
                             (Projection(lay.NSF, ib) + Projection(lay.MTF, iTb));
            if (std::abs(twoM) > 2 * NLM) continue;
            const int M = std::abs(twoM) / 2;
            const std::size_t c = lay.Combination(iTa, ia, ib, iTb);
            double fr = 0.0, fi = 0.0;
            for (int L = M; L < NLM; ++L) {
              double w = std::sqrt(2.0 * L + 1.0) * P[L + static_cast<std::size_t>(NLM) * M];
              // The table is indexed by |M|, so the two signs of M share a value; an odd positive
              // M takes the opposite sign.
              if (twoM > 0 && (M & 1)) w = -w;
              if (L != 0 && M != 0) w *= FactorialRatio(L, M);
              const std::size_t z = lay.Z(L, c);
              fr += Cut(Z[z], kZeroAmplitude) * w;
              fi += Cut(Z[z + 1], kZeroAmplitude) * w;
            }
            F[lay.F(t, c)] += fr;
            F[lay.F(t, c) + 1] += fi;
          }

    // Coulomb amplitude on the amplitudes that keep every projection.
    const double s = std::sin(theta / RADDEG() / 2.0);
    // The Coulomb amplitude diverges as 1/sin^2(theta/2). At 0 degrees it is left out, so sigma
    // holds the nuclear part alone and rutherford and ratio stay 0.
    if (AC != 0.0 && std::fabs(s) > kZeroAngle) {
      // The amplitude is -(AC/s2) exp(-i phi). At 180 degrees s2 = 1 and phi = 0, so it is -AC
      // with no imaginary part.
      const double s2 = s * s, phi = eta * std::log(s2);
      const double cr = -(AC / s2) * std::cos(phi), ci = (AC / s2) * std::sin(phi);
      out.rutherford[t] = cr * cr + ci * ci;
      for (int iTb = 1; iTb <= lay.MTF; ++iTb)
        for (int ib = 1; ib <= lay.NSF; ++ib)
          for (int ia = 1; ia <= lay.NSI; ++ia)
            for (int iTa = 1; iTa <= lay.MTI; ++iTa) {
              // The Coulomb force used here flips no spin, so the amplitude is added only where
              // both particles keep their projections.
              if (Projection(lay.NSF, ib) != Projection(lay.NSI, ia) ||
                  Projection(lay.MTF, iTb) != Projection(lay.MTI, iTa))
                continue;
              const std::size_t f = lay.F(t, lay.Combination(iTa, ia, ib, iTb));
              F[f] += cr;
              F[f + 1] += ci;
            }
    }

    double S = 0.0;
    for (int c = 0; c < combinations; ++c) {
      const std::size_t f = lay.F(t, static_cast<std::size_t>(c));
      const double fr = Cut(F[f], kZeroAngle), fi = Cut(F[f + 1], kZeroAngle);
      S += fr * fr + fi * fi;
    }
    // The undivided sum is kept because the spin observables normalise by it; only sigma is
    // averaged over the initial spins.
    ws.S[static_cast<std::size_t>(t)] = S;
    out.sigma[t] = S / (lay.MTI * lay.NSI);
    if (out.rutherford[t] != 0.0) out.ratio[t] = out.sigma[t] / out.rutherford[t];
  }

  double* re = ws.re.data();
  double* im = ws.im.data();
  // Both pairs share one signature, so the profile decides once and the calls below are the same
  // for either. The LEGCF pair can stop the run on its input checks.
  const bool later = eng.profile.optical.laterSpinObservables;
  const auto outgoing = later ? LEGCF1 : POLCF1;
  const auto incoming = later ? LEGCF2 : POLCF2;
  // Each call overwrites re and im, so a result must be copied out before the next call.
  outgoing(eng, 1, 1, F, ws.S.data(), re, im, nth, twoSa, twoJa, twoSb, twoJb);
  std::copy(im, im + nth, out.polarization);
  incoming(eng, 1, 1, F, ws.S.data(), re, im, nth, twoSa, twoJa, twoSb, twoJb);
  std::copy(im, im + nth, out.vector2);
  if (twoSa == 2) {
    double* tensors[] = {out.T20, out.T21, out.T22};
    // q also selects the array: 2 fills T22, 1 fills T21 and 0 fills T20. The outgoing particle's
    // spin space is used, so an outgoing spin below 1 leaves them 0.
    for (int q = 2; q >= 0; --q) {
      outgoing(eng, 2, q, F, ws.S.data(), re, im, nth, twoSa, twoJa, twoSb, twoJb);
      std::copy(re, re + nth, tensors[q]);
    }
  }
}

namespace {

// The spin observable of rank k and projection q in the spin space of the outgoing
// (`outgoing`) or the incoming particle; results below `cleanUp` in magnitude become 0.
void SpinObservable(ReactionEngine& eng, bool outgoing, int k, int q, const double* F,
                    const double* S, double* re, double* im, int nth, int twoSa, int twoJa,
                    int twoSb, int twoJb, double cleanUp) {
  // Cleared before the range test, so a rank the spin cannot carry, such as rank 2 for spin 1/2,
  // returns zeros.
  std::fill(re, re + nth, 0.0);
  std::fill(im, im + nth, 0.0);
  const int twoSpin = outgoing ? twoSb : twoSa;
  if (k > twoSpin || std::abs(q) > k) return;
  const Layout lay(twoSa, twoJa, twoSb, twoJb, 0, nth);
  const double twice = twoSa == 1 ? 2.0 : 1.0;
  // For twoSa=1 and rank 1 the root is sqrt(2*3) for the outgoing particle and sqrt(2*2) = 2 for
  // the incoming one. The extra factor 2 depends on twoSa in both cases.
  const double norm = IPHASE(k + 1) * std::sqrt(twice * (outgoing ? 2 * k + 1 : twoSa + 1));
  const int n = twoSpin + 1;
  for (int i = 1; i <= n; ++i) {
    // The partner projection is shifted by q. For an outgoing spin 1/2 with q=1, mu=1 would need 3
    // and is skipped, while mu=-1 pairs with 1, so i=2 and ip=1.
    const int mu = Projection(n, i), mup = outgoing ? mu + 2 * q : mu - 2 * q;
    if (std::abs(mup) > twoSpin) continue;
    const double w = outgoing ? norm * CLEBG(eng.faclog, twoSpin, 2 * k, twoSpin, mu, 2 * q, mup)
                              : norm * CLEBG(eng.faclog, twoSpin, twoSpin, 2 * k, mu, -mup, 2 * q) *
                                    IPHASE((twoSpin - mup) / 2);
    if (w == 0.0) continue;
    const int ip = Index(n, mup);
    // Every combination of the other three projections.
    for (int iTb = 1; iTb <= lay.MTF; ++iTb)
      for (int j = 1; j <= (outgoing ? lay.NSI : lay.NSF); ++j)
        for (int iTa = 1; iTa <= lay.MTI; ++iTa) {
          const std::size_t c1 =
              outgoing ? lay.Combination(iTa, j, i, iTb) : lay.Combination(iTa, i, j, iTb);
          const std::size_t c2 =
              outgoing ? lay.Combination(iTa, j, ip, iTb) : lay.Combination(iTa, ip, j, iTb);
          // Only the observed particle's projection differs between c1 and c2; the others are
          // summed with equal values in both amplitudes.
          Accumulate(w, F, lay.F(0, c1), lay.F(0, c2), S, re, im, nth);
        }
  }
  // A limit of 0 skips the clearing, which is how LEGCF2 keeps its small values.
  if (cleanUp > 0.0) CleanUp(re, im, nth, cleanUp);
}

// The later builds' observables check their spins and the size of the amplitudes first.
void CheckObservableInput(const ReactionEngine& eng, const char* routine, int nth, int twoSa,
                          int twoJa, int twoSb, int twoJb) {
  const auto stop = [&](const std::string& what) {
    throw engine::EngineStop({"", "", std::string("Stop in ") + routine + " because " + what});
  };
  const std::pair<const char*, int> spins[] = {
      {"2s_in", twoSa}, {"2I_in", twoJa}, {"2s_out", twoSb}, {"2I_out", twoJb}};
  for (const auto& [name, v] : spins)
    if (v < 0) stop(std::string(name) + "=" + std::to_string(v) + " < 0");
  // Same size as in RESUME, taken in 64 bits; a negative nth counts as no angles.
  const long long leamat =
      2LL * std::max(nth, 0) * (twoSa + 1LL) * (twoJb + 1LL) * (twoSb + 1LL) * (twoJa + 1LL);
  const int limit = eng.profile.angular.angleAmplitudes;
  if (leamat > limit) stop("LEAMAT=" + std::to_string(leamat) + " > " + std::to_string(limit));
}

}  // namespace

void POLCF1(ReactionEngine& eng, int k, int q, const double* F, const double* S, double* re,
            double* im, int nth, int twoSa, int twoJa, int twoSb, int twoJb) {
  SpinObservable(eng, true, k, q, F, S, re, im, nth, twoSa, twoJa, twoSb, twoJb, kSpinCleanUp);
}

void POLCF2(ReactionEngine& eng, int k, int q, const double* F, const double* S, double* re,
            double* im, int nth, int twoSa, int twoJa, int twoSb, int twoJb) {
  SpinObservable(eng, false, k, q, F, S, re, im, nth, twoSa, twoJa, twoSb, twoJb, kSpinCleanUp);
}

void LEGCF1(ReactionEngine& eng, int k, int q, const double* A, const double* B, double* C,
            double* D, int nth, int twoSin, int twoIin, int twoSout, int twoIout) {
  CheckObservableInput(eng, "LEGCF1", nth, twoSin, twoIin, twoSout, twoIout);
  // Passing the limit through float gives the nearest single-precision value to 1e-10, which can
  // decide a result lying right at the limit.
  SpinObservable(eng, true, k, q, A, B, C, D, nth, twoSin, twoIin, twoSout, twoIout,
                 static_cast<double>(static_cast<float>(kSpinCleanUp)));
}

void LEGCF2(ReactionEngine& eng, int k, int q, const double* A, const double* B, double* C,
            double* D, int nth, int twoSin, int twoIin, int twoSout, int twoIout) {
  CheckObservableInput(eng, "LEGCF2", nth, twoSin, twoIin, twoSout, twoIout);
  SpinObservable(eng, false, k, q, A, B, C, D, nth, twoSin, twoIin, twoSout, twoIout, 0.0);
}

// Multiplies every pair of partial waves within one spin combination and expands the product in
// Legendre polynomials, so the cross-section is the sum of B[lam] P_lam(cos theta) without the
// Coulomb part. B[0] times 4 pi is the signuc of RESUME.
void LEGCF3(ReactionEngine& eng, int twoSa, int twoJa, int twoSb, int twoJb, int NLM,
            const double* Z, double* B, int& nB) {
  // NLM=3 gives 5 coefficients, lam = 0 to 4. B must have room for them, since no size is passed.
  nB = 2 * NLM - 1;
  std::fill(B, B + std::max(nB, 0), 0.0);
  const Layout lay(twoSa, twoJa, twoSb, twoJb, NLM, 0);
  const double c0 = 1.0 / ((twoSa + 1) * (twoJa + 1));
  const LogFactorials& F = eng.faclog;
  for (int iTb = 1; iTb <= lay.MTF; ++iTb)
    for (int ib = 1; ib <= lay.NSF; ++ib)
      for (int ia = 1; ia <= lay.NSI; ++ia)
        for (int iTa = 1; iTa <= lay.MTI; ++iTa) {
          const int twoM = (Projection(lay.NSI, ia) + Projection(lay.MTI, iTa)) -
                           (Projection(lay.NSF, ib) + Projection(lay.MTF, iTb));
          const int M = twoM / 2, absM = std::abs(M);
          const std::size_t c = lay.Combination(iTa, ia, ib, iTb);
          for (int L = absM; L < NLM; ++L)
            for (int Lp = absM; Lp < NLM; ++Lp) {
              const std::size_t z = lay.Z(L, c), zp = lay.Z(Lp, c);
              // The real part is enough: the pairs (L, Lp) and (Lp, L) are complex conjugates, so
              // their imaginary parts cancel in the sum.
              const double re = Z[z] * Z[zp] + Z[z + 1] * Z[zp + 1];
              if (re == 0.0) continue;
              const double w = IPHASE(M) * std::sqrt((2.0 * L + 1.0) * (2.0 * Lp + 1.0)) * c0;
              // Steps of 2 keep L + Lp + lam even, as the coefficient with three zero projections
              // vanishes otherwise. L=1 with Lp=2 gives lam = 1 and 3.
              for (int lam = std::abs(L - Lp); lam <= L + Lp; lam += 2) {
                const double cg = L == 0 || Lp == 0
                                      ? 1.0
                                      : CLEBG(F, 2 * L, 2 * Lp, 2 * lam, 0, 0, 0) *
                                            CLEBG(F, 2 * L, 2 * Lp, 2 * lam, twoM, -twoM, 0);
                B[lam] += cg * w * re;
              }
            }
        }
}

}  // namespace reaction
