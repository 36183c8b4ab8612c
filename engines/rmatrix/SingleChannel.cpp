/*
 * Computes the elastic cross-section at one angle for each grid energy in one of two ways: from
 * the collision elements of uncoupled channels (SingleChannelRun), or as an explicit sum over
 * levels (LevelSumRun with XSANG). Both begin with Setup, which checks the limits, turns level
 * widths into reduced widths and builds the grid; the first run needs the reduced width as an
 * amplitude, the second as its square. At each energy EarlyAt supplies the Coulomb functions, and
 * interference and nuclear terms are added to a Rutherford or optical-model start value. Level
 * energies and widths stay in the laboratory frame until a formula converts them.
 */
#include "engines/rmatrix/SingleChannel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "engines/reaction/runtime/EngineStop.h"
#include "engines/rmatrix/Cmat.h"
#include "engines/rmatrix/CoulombWave.h"
#include "engines/rmatrix/EngineText.h"
#include "engines/rmatrix/OpticalModel.h"
#include "engines/rmatrix/Rmtrmain.h"

namespace rmatrix {

namespace {

constexpr float kEtaFactor = 0.15748604f;
constexpr float kWaveNumber = 0.04784468f;
constexpr float kDegree = 0.017453292f;
constexpr int kLevelFields = 7;
constexpr int kFirstLevelPosition = 11;
constexpr int kResultUnit = 1;

// Coupling table of XSANG: L1, L2 = 0..6, J index trunc(J + 1.001) = 0..7, two channel
// spins, Legendre orders 0..12.
constexpr int kZL = 7, kZJ = 8, kZOrders = 13;

std::size_t Index(int i) { return static_cast<std::size_t>(i); }

// The Legendre order L runs fastest, and d is 1 or 2. J = 0.5 has index 1 and J = 1.5 index 2; the
// J values of one run differ by whole numbers, so no two share an index. L1 = 0, J1 = 0.5, L2 = 1,
// J2 = 1.5, d = 1, L = 1 gives 132 * 13 + 1 = 1717.
std::size_t ZIndex(int L1, float J1, int L2, float J2, int d, int L) {
  const int j1 = static_cast<int>(J1 + 1.001f), j2 = static_cast<int>(J2 + 1.001f);
  return Index(((((L1 * kZJ + j1) * kZL + L2) * kZJ + j2) * 2 + (d - 1)) * kZOrders + L);
}

// The Clebsch-Gordan coefficient with zero projections vanishes for odd L1 + L2 + L, which is why
// the callers skip such combinations before calling.
float ZCoefficient(const FactorialTable& f, int L1, float J1, int L2, float J2, float S, int L) {
  const float l1 = static_cast<float>(L1), l2 = static_cast<float>(L2);
  return std::sqrt((2.0f * J2 + 1.0f) * (2.0f * l1 + 1.0f) * (2.0f * J1 + 1.0f) *
                   (2.0f * l2 + 1.0f)) *
         CLEBSH(f, l1, l2, static_cast<float>(L), 0.0f, 0.0f, 0.0f) *
         RACAHC(f, l1, J1, l2, J2, S, static_cast<float>(L));
}

// The argument is already sin^2 of half the angle and is squared again here. Division by 100 turns
// fm^2 into barns: eta = 2, k2 = 1 and sinHalf2 = 0.5 give 4 / 1 / 100 = 0.04 b/sr.
float Rutherford(float eta, float k2, float sinHalf2) {
  return eta * eta / (4.0f * sinHalf2 * sinHalf2) / k2 / 100.0f;
}

// Checks of the tables the run indexes: partial waves, channel numbers, coupling table.
void CheckLimits(const EngineConfig& config, const RunInput& in) {
  const RunParameters& p = in.parameters;
  const std::string& dat = in.names.parameters;
  if (p.partialWaves < 0 || p.partialWaves > config.limits.partialWaves)
    StopWith(dat, ": partial-wave count %.0f is not 0 to %.0f", p.partialWaves,
             config.limits.partialWaves);
  if (p.spin < 0.0f) StopWith(dat, ": target spin %g is negative", p.spin);
  if (config.strategy == CollisionStrategy::SingleChannel) {
    // The channel number is a row of the matrix in CollisionElements, so the largest one must fit
    // the matrix order.
    const int largest = LargestChannel(config, p.spin, p.partialWaves);
    if (largest > config.single.matrixOrder)
      StopWith(dat, ": channel number %.0f is beyond the matrix order %.0f", largest,
               config.single.matrixOrder);
  } else if (static_cast<float>(p.partialWaves) + p.spin > 7.0f + 1e-4f) {
    StopWith(dat,
             ": partial-wave count %.0f and target spin %g exceed the coupling table (N + I <= 7)",
             p.partialWaves, p.spin);
  }
}

// Optical-model call of one energy by the engine's argument form.
void CallOptical(const EngineConfig& config, const RunInput& in, OmStore& om, float elab) {
  const RunParameters& p = in.parameters;
  // The two argument forms differ only in the order and number of potential values; in both, the
  // minus sign marks elab as a laboratory energy.
  if (config.opticalArguments == OpticalArguments::Nineteen)
    OMSCAT(om, -elab, static_cast<int>(p.zt), p.mt, in.opticalCode,
           NineteenArgumentsFromFile(in.optical));
  else
    OMSCAT(om, -elab, static_cast<int>(p.zt), p.mt, in.opticalCode, ArgumentsFromFile(in.optical));
}

struct RunSetup {
  EarlyConstants run;
  std::vector<float> grid;
  std::vector<EarlyLevel> levels;
  float angle = 0.0f, sinHalf = 0.0f, sinHalf2 = 0.0f;
  std::unique_ptr<OmStore> om = std::make_unique<OmStore>();
};

// The limits are checked first because the later steps index by the partial-wave count, and
// ConvertWidths needs the finished run constants. The angle must be in entry 2 of the angle table
// before the first optical call, since the runs read outSigma[2] as the value at this angle.
RunSetup Setup(const EngineConfig& config, const RunInput& in, bool amplitude) {
  const RunParameters& p = in.parameters;
  CheckLimits(config, in);
  RunSetup s;
  s.run = MakeEarlyConstants(config, p.mt, p.zt, p.r0);
  s.angle = p.angle;
  s.sinHalf = std::sin(p.angle * kDegree / 2.0f);
  s.sinHalf2 = s.sinHalf * s.sinHalf;
  s.om->angles.angleTable[2] = p.angle;
  s.om->depth = config.optical;
  s.levels = EarlyLevelsOf(in.levelTable.data(), kFirstLevelPosition,
                           kFirstLevelPosition + kLevelFields * p.levelCount);
  ConvertWidths(s.run, p.partialWaves, amplitude, s.levels, in.names.parameters);
  s.grid = RunGrid(config, in);
  return s;
}

// Optical-model element of partial wave L for a channel of total spin J (protons): the
// element of j = J when J is L -+ 1/2, else the spin-weighted mean; the first stored
// element by the earlier rule.
Complex ElementOf(const EngineConfig& config, const OmStore& om, int L, float J) {
  const auto i = Index(L + 1);
  // The store holds 1 - Re S and Im S, so S is rebuilt as (1 - X) + iY.
  auto element = [&](int jj) { return Complex(1.0f - om.X[Index(jj)][i], om.Y[Index(jj)][i]); };
  if (config.projectile.spin == 0.0f || !config.single.ownElement) return element(1);
  const float l = static_cast<float>(L);
  if (std::fabs(J - (l + 0.5f)) < 0.01f) return element(2);
  if (std::fabs(J - (l - 0.5f)) < 0.01f) return element(1);
  // Weights are the 2j + 1 of the two states: 2/3 and 1/3 for l = 1, and the j = l + 1/2 element
  // alone for l = 0.
  return ((l + 1.0f) * element(2) + l * element(1)) / (2.0f * l + 1.0f);
}

}  // namespace

std::vector<EarlyLevel> EarlyLevelsOf(const float* table, int first, int last) {
  std::vector<EarlyLevel> levels;
  // Only complete groups of seven are taken: with last = 25 the levels start at 12 and 19, and a
  // start at 26 is refused.
  for (int p = first + 1; p + kLevelFields - 1 <= last; p += kLevelFields) {
    const float* v = table + p;
    levels.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
  }
  return levels;
}

// The offset absorbs small rounding errors: 2.0 and 1.9995 both give 2. A value of -1 stays -1,
// which the L >= 0 test in ConvertWidths then skips.
int LevelL(float L) { return static_cast<int>(L + 1.001f) - 1; }

EarlyConstants MakeEarlyConstants(const EngineConfig& config, float mt, float zt, float r0) {
  EarlyConstants r;
  r.mp = config.projectile.mass;
  r.mt = mt;
  // Factor from laboratory to centre-of-mass energy: for mt = 12 and mp = 4 it is 0.75, with a
  // reduced mass of 3.
  r.c = mt / (mt + r.mp);
  r.mu = mt * r.mp / (mt + r.mp);
  r.kPerMeV = r.mu * kWaveNumber;
  r.zz = zt * config.projectile.charge;
  r.a = r0 * (std::pow(mt, config.radius.exponent) + r.mp);
  r.lmax = config.coulomb.lmax;
  r.coulomb = config.coulomb;
  return r;
}

float EarlyKinematics::Penetrability(int L) const {
  const auto i = Index(L);
  return static_cast<float>(rho / (F[i] * F[i] + G[i] * G[i]));
}

// The energy must be above 0, because it is divided by and its root is taken. RunGrid and
// ConvertWidths test this before they lead here.
EarlyKinematics EarlyAt(const EarlyConstants& run, float ecm) {
  EarlyKinematics k;
  k.ecm = ecm;
  k.k2 = ecm * run.kPerMeV;
  k.k = std::sqrt(k.k2);
  k.eta = kEtaFactor * run.zz * std::sqrt(run.mu / ecm);
  k.rho = run.a * k.k;
  if (!COULWF(k.rho, k.eta, 0, run.lmax, k.F.data(), k.Fp.data(), k.G.data(), k.Gp.data(),
              static_cast<float>(run.coulomb.accuracy), static_cast<float>(run.coulomb.steps),
              run.coulomb))
    StopWith("", "Stop in COULWF: no convergence for eta=%g rho=%g", k.eta, k.rho);
  return k;
}

// Replaces each width by the reduced width, or its root, in place, so it may run only once on a
// list of levels. The Coulomb functions are taken at the level's own energy, not at a grid energy.
void ConvertWidths(const EarlyConstants& run, int npw, bool amplitude,
                   std::vector<EarlyLevel>& levels, const std::string& source) {
  for (std::size_t n = 0; n < levels.size(); ++n) {
    EarlyLevel& lv = levels[n];
    const int L = LevelL(lv.L);
    // A level outside the partial waves of the run keeps its width as read, and its energy and
    // width are not checked.
    if (L < 0 || L >= npw) continue;
    if (!(lv.energy > 0.0f))
      StopWith(source, ": level %.0f energy %g MeV is not positive", static_cast<double>(n + 1),
               lv.energy);
    if (lv.width < 0.0f)
      StopWith(source, ": level %.0f has a negative width %g", static_cast<double>(n + 1),
               lv.width);
    const EarlyKinematics at = EarlyAt(run, run.c * lv.energy);
    const auto i = Index(L);
    // Inverts width = 2 P g2 with P = rho / (F^2 + G^2): a width of 0.02 with F^2 + G^2 = 10 and
    // rho = 2 has P = 0.2 and g2 = 0.05.
    const float g2 =
        static_cast<float>(lv.width * (at.F[i] * at.F[i] + at.G[i] * at.G[i]) / (2.0 * at.rho));
    lv.width = amplitude ? std::sqrt(g2) : g2;
  }
}

std::vector<float> LegendreTable(float angleDegrees, int n) {
  // The table has at least two entries while it is filled, so that P[1] can be written even for n
  // = 1; the resize at the end cuts it back.
  std::vector<float> P(Index(std::max(n, 2)), 0.0f);
  const float x = std::cos(angleDegrees * kDegree);
  P[0] = 1.0f;
  P[1] = x;
  for (int k = 2; k < n; ++k) {
    const float fk = static_cast<float>(k);
    // Upward recurrence from the two orders before: x = 0.5 gives P2 = (3 * 0.5 * 0.5 - 1) / 2 =
    // -0.125.
    P[Index(k)] = ((2.0f * fk - 1.0f) * x * P[Index(k - 1)] - (fk - 1.0f) * P[Index(k - 2)]) / fk;
  }
  P.resize(Index(n));
  return P;
}

std::vector<float> EarlyChannelSpins(const EngineConfig& config, float I) {
  // A projectile without spin has the target spin as its only channel spin. Otherwise I = 1 gives
  // 0.5 and 1.5, while I = 0 gives 0.5 alone because the negative value is dropped.
  if (config.projectile.spin == 0.0f) return {I};
  std::vector<float> spins;
  for (float s : {I - 0.5f, I + 0.5f})
    if (s >= 0.0f) spins.push_back(s);
  return spins;
}

std::vector<EarlyChannel> ChannelsOf(const EngineConfig& config, float S, float I, int npw) {
  std::vector<EarlyChannel> channels;
  for (int L = 0; L < npw; ++L) {
    const float l = static_cast<float>(L);
    std::vector<float> Js;
    if (config.projectile.spin == 0.0f && I == 0.0f) {
      Js = {l};
    } else if (config.projectile.spin == 0.0f && !config.single.fullSpinRange) {
      // The earlier window: from L - I, 1 value for L = 0, 2 for L = 1, 3 otherwise.
      const int count = L == 0 ? 1 : (L == 1 ? 2 : 3);
      // For I = 1 and L = 1 this yields J = 0 and 1, where the full range would also have 2.
      // Values below |L - I| are dropped.
      for (int k = 0; k < count; ++k) {
        const float J = l - I + static_cast<float>(k);
        if (J >= std::fabs(l - I) - 1e-4f && J >= 0.0f) Js.push_back(J);
      }
    } else {
      // The small margin keeps the upper limit L + S in the list when rounding leaves the sum
      // slightly short.
      for (float J = std::fabs(l - S); J <= l + S + 1e-4f; J += 1.0f) Js.push_back(J);
    }
    // The number is 1-based and unique, since L stays below npw: with npw = 3 the second J of L =
    // 1 gets 1 * 3 + 1 + 1 = 5. Numbers may have gaps where a wave has fewer J values.
    for (std::size_t j = 0; j < Js.size(); ++j)
      channels.push_back({L, Js[j], static_cast<int>(j) * npw + L + 1});
  }
  return channels;
}

int LargestChannel(const EngineConfig& config, float I, int npw) {
  int largest = 0;
  for (float S : EarlyChannelSpins(config, I))
    for (const EarlyChannel& c : ChannelsOf(config, S, I, npw))
      largest = std::max(largest, c.number);
  return largest;
}

// Sums g^2 / (E_level - E) over the levels with the channel's L and J. Numerator and denominator
// are both laboratory values, so the frame factor cancels. The widths must be amplitudes, as they
// are squared here.
float LevelSum(const std::vector<EarlyLevel>& amplitudes, const EarlyChannel& c, float elab) {
  float R = 0.0f;
  for (const EarlyLevel& lv : amplitudes)
    if (std::fabs(lv.L - static_cast<float>(c.L)) < 0.1f && std::fabs(lv.J - c.J) < 0.1f) {
      // Skipped before the energy test, so that a level of zero width at exactly this energy does
      // not count as a pole.
      if (lv.width == 0.0f) continue;
      // Infinity signals the pole to CollisionElements, which uses the limit instead of the value;
      // the other levels no longer matter then.
      if (lv.energy == elab) return std::numeric_limits<float>::infinity();
      R += lv.width * lv.width / (lv.energy - elab);
    }
  return R;
}

std::vector<Complex> CollisionElements(const std::vector<EarlyChannel>& channels,
                                       const std::vector<float>& R,
                                       const std::vector<Complex>& omega, const float* P, int order,
                                       float elab) {
  const Complex i1(0.0f, 1.0f);
  const auto n = Index(order);
  std::vector<Complex> M(n * n, Complex(0.0f)), Rm(n * n, Complex(0.0f)), X(n * n);
  // Starting from the unit matrix keeps the rows of unused channel numbers and of channels at a
  // pole invertible.
  for (std::size_t c = 0; c < n; ++c) M[c + n * c] = 1.0f;
  for (std::size_t k = 0; k < channels.size(); ++k) {
    if (std::isinf(R[k])) continue;  // its limit is taken below
    const auto c = Index(channels[k].number - 1);
    // Channels are uncoupled, so only the diagonal is filled. With P = 0.5 and R = 2 this is 1 -
    // i, X becomes 2 / (1 - i) = 1 + i, and U is 1 + i (1 + i) = i times Omega^2, of modulus 1 as
    // long as Omega has modulus 1.
    M[c + n * c] = 1.0f - R[k] * i1 * P[Index(channels[k].L)];
    Rm[c + n * c] = R[k];
  }
  if (!cmat::Invert(order, M.data(), order))
    StopWith("", "singular collision matrix at E=%g", elab);
  cmat::Multiply(order, order, M.data(), order, order, Rm.data(), order, X.data(), order);
  std::vector<Complex> U;
  for (std::size_t k = 0; k < channels.size(); ++k) {
    const EarlyChannel& ch = channels[k];
    const auto c = Index(ch.number - 1);
    const Complex w = omega[k];
    const float p = P[Index(ch.L)];
    // At a level's energy R is infinite and X = R / (1 - iPR) tends to i / P: U = -Omega^2.
    if (std::isinf(R[k]))
      U.push_back(-w * w);
    else
      U.push_back(w * (1.0f + 2.0f * i1 * std::sqrt(p) * X[c + n * c] * std::sqrt(p)) * w);
  }
  return U;
}

// T must be in the order of channels. The sum runs over ordered pairs, so a pair of different
// channels enters twice, and the caller applies the spin and wave-number factors.
float NuclearSum(const FactorialTable& f, const std::vector<EarlyChannel>& channels,
                 const std::vector<Complex>& T, float S, int orders, const float* legendre) {
  float sum = 0.0f;
  for (int L = 0; L < orders; ++L)
    for (std::size_t a = 0; a < channels.size(); ++a)
      for (std::size_t b = 0; b < channels.size(); ++b) {
        const EarlyChannel& c1 = channels[a];
        const EarlyChannel& c2 = channels[b];
        if ((c1.L + c2.L + L) % 2 != 0) continue;
        const float z = ZCoefficient(f, c1.L, c1.J, c2.L, c2.J, S, L);
        if (z == 0.0f) continue;
        sum += z * z * (std::conj(T[a]) * T[b]).real() * legendre[Index(L)];
      }
  return sum;
}

// Same recurrence as LegendreTable with a fixed length of 20; XSANG reads it up to order 2 npw -
// 2.
std::array<float, 20> LEGP20(float angle) {
  std::array<float, 20> P{};
  const float x = std::cos(angle / 57.295776f);
  P[0] = 1.0f;
  P[1] = x;
  for (int n = 2; n < 20; ++n) {
    const float fn = static_cast<float>(n);
    P[Index(n)] = ((2.0f * fn - 1.0f) * x * P[Index(n - 1)] - (fn - 1.0f) * P[Index(n - 2)]) / fn;
  }
  return P;
}

float XSANG(XsangStore& store, const LevelSumTerms& t, const std::vector<EarlyLevel>& levels) {
  const float mu = t.mp * t.mt / (t.mp + t.mt);
  // This is 100 k^2 with k in 1/fm, so dividing by it leads to barns.
  const float K = 4.784468f * mu * t.ecm;
  const float c = t.mt / (t.mp + t.mt);
  store.P = LEGP20(t.angle);
  const int N = t.npw;
  std::array<float, 2> S{t.spin - 0.5f, t.spin + 0.5f};
  // The coupling table does not depend on energy and is built on the first energy only. The store
  // must therefore be kept between calls, and the first call needs energyIndex 1.
  if (t.energyIndex == 1) {
    // Every entry the sums read, for the J ranges of either channel spin, before any use.
    FACTAB(store.factorials);
    store.Z.assign(Index(kZL * kZJ * kZL * kZJ * 2 * kZOrders), 0.0f);
    // The sums below read Z2 for spin d2 over the J range of S1, so each spin d is tabulated for
    // the J ranges of both spins.
    for (float range : S) {
      if (range < 0.0f) continue;
      for (int d = 1; d <= 2; ++d) {
        if (S[Index(d - 1)] < 0.0f) continue;
        for (int L = 0; L <= 2 * N - 2; ++L)
          for (int L1 = 0; L1 < N; ++L1)
            for (int L2 = 0; L2 < N; ++L2) {
              if ((L1 + L2 + L) % 2 != 0) continue;
              const float l1 = static_cast<float>(L1), l2 = static_cast<float>(L2);
              for (float J1 = std::fabs(l1 - range); J1 <= l1 + range + 1e-4f; J1 += 1.0f)
                for (float J2 = std::fabs(l2 - range); J2 <= l2 + range + 1e-4f; J2 += 1.0f)
                  store.Z[ZIndex(L1, J1, L2, J2, d, L)] =
                      ZCoefficient(store.factorials, L1, J1, L2, J2, S[Index(d - 1)], L);
            }
      }
    }
  }
  auto g2 = [](double F, double G) { return F * F + G * G; };
  float X = 0.0f;
  for (int d1 = 1; d1 <= 2; ++d1) {
    const float S1 = S[Index(d1 - 1)];
    if (S1 < 0.0f) continue;
    for (int d2 = 1; d2 <= 2; ++d2) {
      const float S2 = S[Index(d2 - 1)];
      if (S2 < 0.0f) continue;
      // Equal channel spins give +1; different ones are 1 apart and give -1.
      const float sign = static_cast<int>(S2 - S1) % 2 == 0 ? 1.0f : -1.0f;
      for (int L = 0; L <= 2 * N - 2; ++L)
        for (int L1 = 0; L1 < N; ++L1)
          for (int L2 = 0; L2 < N; ++L2) {
            if ((L1 + L2 + L) % 2 != 0) continue;
            const float l1 = static_cast<float>(L1), l2 = static_cast<float>(L2);
            for (float J1 = std::fabs(l1 - S1); J1 <= l1 + S1 + 1e-4f; J1 += 1.0f)
              for (float J2 = std::fabs(l2 - S1); J2 <= l2 + S1 + 1e-4f; J2 += 1.0f) {
                const float Z1 = store.Z[ZIndex(L1, J1, L2, J2, d1, L)];
                const float Z2 = store.Z[ZIndex(L1, J1, L2, J2, d2, L)];
                const float PL = store.P[Index(L)];
                for (const EarlyLevel& lv : levels) {
                  const float Gb = c * lv.constWidth, ER = c * lv.energy;
                  // The fraction f of the level's width belongs to channel spin I + 1/2, the rest
                  // to I - 1/2.
                  const float share[2] = {1.0f - lv.f, lv.f};
                  // Resonance term: one level connects L1 and L2 and needs both J equal to its
                  // own. With Ga = 0.2, Gb = 0, f = 0.5 and E at the resonance, the partial widths
                  // are 0.1 each, half is 0.1 and the factor before the couplings is 0.01 / 0.01 =
                  // 1 in size.
                  if (LevelL(lv.L) == L1 && LevelL(lv.Lp) == L2 && std::fabs(lv.J - J1) <= 0.01f &&
                      std::fabs(lv.J - J2) <= 0.01f) {
                    const float Ga = static_cast<float>(2.0f * t.rho * c * lv.width /
                                                        g2(t.F[Index(L1)], t.G[Index(L1)]));
                    const float half = (Ga + Gb) / 2.0f;
                    const float a1 = share[Index(d1 - 1)] * Ga, a2 = share[Index(d2 - 1)] * Ga;
                    X +=
                        a1 * sign * a2 / (half * half + (ER - t.ecm) * (ER - t.ecm)) * PL * Z2 * Z1;
                  }
                  // Interference of the level with the potential scattering of wave L1. It needs
                  // equal channel spins and ties only L2 and J2 to the level, leaving L1 and J1
                  // free.
                  if (d1 == d2 && std::fabs(lv.J - J2) <= 0.01f && std::fabs(lv.Lp - l2) <= 0.01f) {
                    const float Ga = static_cast<float>(2.0f * t.rho * c * lv.width /
                                                        g2(t.F[Index(L2)], t.G[Index(L2)]));
                    const float half = (Ga + Gb) / 2.0f;
                    const float a1 = share[Index(d1 - 1)] * Ga, a2 = share[Index(d2 - 1)] * Ga;
                    const float psi = 2.0f * (t.sigma[Index(L2)] - t.sigma[Index(L1)]) +
                                      t.phi[Index(L1)] - 2.0f * t.phi[Index(L2)];
                    X -= 4.0f * std::sin(t.phi[Index(L1)]) * std::sqrt(a1 * a2) *
                         (std::cos(psi) * (ER - t.ecm) - half * std::sin(psi)) /
                         (half * half + (ER - t.ecm) * (ER - t.ecm)) * PL * Z1 * Z1;
                  }
                }
                // Potential scattering of both waves; the bracket equals cos(a2 - a1). In mode 2
                // it is left out because LevelSumRun then starts from the optical-model
                // cross-section instead of Rutherford.
                if (t.mode != 2 && d1 == d2) {
                  const float a1 = 2.0f * t.sigma[Index(L1)] - t.phi[Index(L1)];
                  const float a2 = 2.0f * t.sigma[Index(L2)] - t.phi[Index(L2)];
                  X += 4.0f * (std::cos(a2) * std::cos(a1) + std::sin(a2) * std::sin(a1)) * PL *
                       std::sin(t.phi[Index(L2)]) * std::sin(t.phi[Index(L1)]) * Z1 * Z1;
                }
              }
          }
    }
  }
  // The 8 combines the 2 of the spin average 2 (2I + 1) with the factor 4 by which
  // SingleChannelRun also divides its nuclear sum.
  return X / (8.0f * (2.0f * t.spin + 1.0f) * K);
}

void SingleChannelRun(engine::RunTime& rt, const EngineConfig& config, const RunInput& in) {
  const RunParameters& p = in.parameters;
  RunSetup s = Setup(config, in, true);
  const int N = p.partialWaves;
  const SingleChannelRules& rules = config.single;
  // Two waves up to N - 1 couple to orders up to 2N - 2: N = 3 needs the five orders 0 to 4. The
  // shorter sum stops at N or at the configured number of orders.
  const int orders =
      rules.fullLegendreSum ? std::max(2 * N - 1, 1) : std::min(N, rules.legendreOrders);
  const std::vector<float> P = LegendreTable(s.angle, std::max(orders, 1));
  FactorialTable factorials;
  FACTAB(factorials);
  const float I = p.spin;
  const std::vector<float> spins = EarlyChannelSpins(config, I);
  // Flag 1 takes the phases of each channel from the optical model. Flag 2 takes only the start
  // value from it, and only for a projectile without spin.
  const bool opticalPhases = p.opticalFlag == 1;
  const bool opticalBackground = p.opticalFlag == 2 && config.projectile.spin == 0.0f;
  const Complex i1(0.0f, 1.0f);

  for (float elab : s.grid) {
    const EarlyKinematics kin = EarlyAt(s.run, s.run.c * elab);
    float sigma = Rutherford(kin.eta, kin.k2, s.sinHalf2);
    if (opticalPhases || opticalBackground) CallOptical(config, in, *s.om, elab);
    // The optical value replaces Rutherford and is converted from mb to barns.
    if (opticalBackground) sigma = s.om->outSigma[2] / 1000.0f;
    const float alpha = -2.0f * kin.eta * std::log(s.sinHalf);
    std::vector<float> coulombPhase(Index(std::max(N, 1)), 0.0f), pen(Index(std::max(N, 1)));
    // Coulomb phases relative to L = 0: eta = 1 gives 0, then atan(1) = 0.785, then 0.785 +
    // atan(0.5) = 1.249.
    for (int L = 1; L < N; ++L)
      coulombPhase[Index(L)] =
          coulombPhase[Index(L - 1)] + std::atan(kin.eta / static_cast<float>(L));
    for (int L = 0; L < N; ++L) pen[Index(L)] = kin.Penetrability(L);

    for (float S1 : spins)
      for (float S2 : spins) {
        if (S1 != S2 && !rules.mixedPairs) continue;
        const std::vector<EarlyChannel> channels = ChannelsOf(config, S1, I, N);
        std::vector<float> R;
        std::vector<Complex> perChannelOmega;
        for (const EarlyChannel& ch : channels) {
          const auto L = Index(ch.L);
          // Without an optical model the hard-sphere phase atan(F / G) is subtracted from the
          // Coulomb phase.
          Complex w =
              std::exp(i1 * (coulombPhase[L] - static_cast<float>(std::atan(kin.F[L] / kin.G[L]))));
          if (opticalPhases) {
            const Complex S = ElementOf(config, *s.om, ch.L, ch.J);
            // Half the argument of S is the phase shift, and the root of |S| carries the
            // absorption. Omega^2 is then S times the Coulomb factor, so a channel without levels
            // returns the optical element.
            const float delta = 0.5f * std::atan2(S.imag(), S.real());
            w = std::sqrt(std::abs(S)) * std::exp(i1 * (coulombPhase[L] + delta));
          }
          perChannelOmega.push_back(w);
          R.push_back(LevelSum(s.levels, ch, elab));
        }
        const std::vector<Complex> U =
            CollisionElements(channels, R, perChannelOmega, pen.data(), rules.matrixOrder, elab);
        std::vector<Complex> T;
        // Only the departure from pure Coulomb scattering remains: T is 0 when U equals the
        // Coulomb factor.
        for (std::size_t k = 0; k < channels.size(); ++k)
          T.push_back(std::exp(2.0f * i1 * coulombPhase[Index(channels[k].L)]) - U[k]);
        const float norm = (2.0f * I + 1.0f) * kin.k2 * 100.0f;
        // Interference with the Coulomb amplitude is added only for equal channel spins; a mixed
        // pair contributes just the nuclear sum, with a minus sign.
        if (S1 == S2) {
          float interference = 0.0f;
          for (std::size_t k = 0; k < channels.size(); ++k)
            interference += (2.0f * channels[k].J + 1.0f) *
                            (std::exp(i1 * alpha) * i1 * std::conj(T[k])).real() *
                            P[Index(channels[k].L)] * kin.eta / (2.0f * s.sinHalf2);
          sigma += interference * rules.spinWeight / norm;
        }
        const float sign = S1 == S2 ? 1.0f : -1.0f;
        sigma += sign * NuclearSum(factorials, channels, T, S1, orders, P.data()) *
                 rules.spinWeight / (4.0f * norm);
      }
    rt.Write(kResultUnit, config.resultFormat, {elab, config.resultScale * sigma});
  }
}

void LevelSumRun(engine::RunTime& rt, const EngineConfig& config, const RunInput& in) {
  const RunParameters& p = in.parameters;
  // The false asks for squared reduced widths, which the formulas below and in XSANG multiply by 2
  // P directly.
  RunSetup s = Setup(config, in, false);
  const int N = p.partialWaves;
  const std::vector<float> P = LegendreTable(s.angle, 10);
  const float I = p.spin;
  auto store = std::make_unique<XsangStore>();
  int index = 0;
  for (float elab : s.grid) {
    // Counts from 1 because XSANG builds its coupling table at index 1.
    ++index;
    const EarlyKinematics kin = EarlyAt(s.run, s.run.c * elab);
    const float E = kin.ecm;
    if (p.opticalFlag == 1) CallOptical(config, in, *s.om, elab);
    std::array<float, kEarlyCoulombL + 1> sigmaL{}, phi{};
    for (int L = 1; L < N; ++L)
      sigmaL[Index(L)] = sigmaL[Index(L - 1)] + std::atan(kin.eta / static_cast<float>(L));
    for (int L = 0; L < N; ++L) {
      const auto i = Index(L);
      phi[i] = static_cast<float>(std::atan(kin.F[i] / kin.G[i]));
      if (p.opticalFlag == 1) {
        const float l = static_cast<float>(L);
        const Complex up(1.0f - s.om->X[2][i + 1], s.om->Y[2][i + 1]);
        const Complex down(1.0f - s.om->X[1][i + 1], s.om->Y[1][i + 1]);
        const Complex mean = ((l + 1.0f) * up + l * down) / (2.0f * l + 1.0f);
        // The sign follows the hard-sphere convention, in which S is exp(-2 i phi). The mean
        // weights the states j = l + 1/2 and l - 1/2 by l + 1 and l.
        phi[i] = -0.5f * std::atan2(mean.imag(), mean.real());
      }
    }
    const float alpha = -2.0f * kin.eta * std::log(s.sinHalf);
    float sigma = Rutherford(kin.eta, kin.k2, s.sinHalf2);
    // The optical value already contains the potential scattering, so the matching terms are
    // skipped for flag 2 both below and in XSANG.
    if (p.opticalFlag == 2) {
      CallOptical(config, in, *s.om, elab);
      sigma = s.om->outSigma[2] / 1000.0f;
    }
    const float c = s.run.c;
    for (int L = 0; L < N; ++L) {
      const auto i = Index(L);
      const float fg = static_cast<float>(kin.F[i] * kin.F[i] + kin.G[i] * kin.G[i]);
      for (const EarlyLevel& lv : s.levels) {
        if (LevelL(lv.L) != L) continue;
        // The squared reduced width becomes a width at the present energy, in the centre-of-mass
        // frame: 2 P times c times g^2.
        const float Ga = 2.0f * kin.rho * c * lv.width / fg;
        const float Gb = c * lv.constWidth, ER = c * lv.energy;
        // Phase between the resonance and the Coulomb amplitude; the level then adds its
        // Breit-Wigner interference term, weighted by 2J + 1 over 2 (2I + 1).
        const float beta = 2.0f * (sigmaL[i] - phi[i]) - alpha;
        sigma += ((2.0f * lv.J + 1.0f) / (2.0f * (2.0f * I + 1.0f))) * P[i] *
                 (kin.eta * Ga / (2.0f * s.sinHalf2)) *
                 (0.5f * (Ga + Gb) * std::sin(beta) - (ER - E) * std::cos(beta)) /
                 ((ER - E) * (ER - E) + (Ga + Gb) * (Ga + Gb) / 4.0f) / kin.k2 / 100.0f;
      }
      if (p.opticalFlag != 2) {
        for (float S : {I - 0.5f, I + 0.5f}) {
          if (S < 0.0f) continue;
          const float l = static_cast<float>(L);
          // M is the number of J values for l and S, and W the sum of their 2J + 1. For l = 1 and
          // S = 1.5, J is 0.5, 1.5 and 2.5: M = 3 and W = (0.5 + 2.5 + 1) * 3 = 12 = 2 + 4 + 6.
          const float M =
              std::min(static_cast<float>(static_cast<int>(2.0f * S + 1.001f)), 2.0f * l + 1.0f);
          const float W = (std::fabs(l - S) + l + S + 1.0f) * M;
          sigma += std::cos(2.0f * sigmaL[i] - phi[i] - alpha) * std::sin(phi[i]) * P[i] * W *
                   kin.eta / s.sinHalf2 / kin.k2 / 100.0f / (2.0f * I + 1.0f) / 2.0f;
        }
      }
    }
    LevelSumTerms t;
    t.npw = N;
    t.mode = p.opticalFlag;
    t.ecm = E;
    t.angle = s.angle;
    t.spin = I;
    t.mp = s.run.mp;
    t.mt = s.run.mt;
    t.rho = kin.rho;
    t.energyIndex = index;
    // These pointers lead into arrays of the present loop pass, so the terms must not be kept
    // beyond the XSANG call.
    t.F = kin.F.data();
    t.G = kin.G.data();
    t.sigma = sigmaL.data();
    t.phi = phi.data();
    sigma += XSANG(*store, t, s.levels);
    rt.Write(kResultUnit, config.resultFormat, {elab, config.resultScale * sigma});
  }
}

}  // namespace rmatrix
