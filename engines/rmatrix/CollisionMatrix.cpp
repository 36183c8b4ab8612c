/*
 * Computes a scattering cross-section from resonance levels, with the channels sorted into slots
 * of one J and parity each. BuildSlots assigns the channels and PrepareLevels turns level widths
 * into amplitudes. For an energy, Kinematics and HardSphereTerms supply the waves, which an
 * optical background may replace in part, RMATRX sums the levels, CollisionMatrices derives U and
 * T, and CrossSection adds everything up. The Workspace carries slots, boundary shifts, R, T and
 * the coefficient cache from step to step, so the order matters, and its factorial table has to be
 * filled before CrossSection.
 */
#include "engines/rmatrix/CollisionMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engines/reaction/runtime/EngineStop.h"
#include "engines/rmatrix/Cmat.h"
#include "engines/rmatrix/CoulombWave.h"
#include "engines/rmatrix/EngineText.h"

namespace rmatrix {

namespace {

constexpr float kEtaFactor = 0.15748604f;
constexpr float kWaveNumberFactor = 4.784468f;
constexpr float kDegree = 0.017453292f;
constexpr int kLevelFields = 7;
constexpr int kMaxL = 2 * kPartialWaves - 1;  // L = 0..10 of the nuclear sum

std::size_t Index(int i) { return static_cast<std::size_t>(i); }

// Cache index of Z1(l1, s1, l2, s2, m, L).
std::size_t CacheIndex(int l1, int s1, int l2, int s2, int m, int L) {
  return Index(
      ((((l1 * kSlots + (s1 - 1)) * kPartialWaves + l2) * kSlots + (s2 - 1)) * 2 + (m - 1)) *
          kMaxL +
      L);
}
constexpr std::size_t kCacheSize =
    static_cast<std::size_t>(kPartialWaves * kSlots * kPartialWaves * kSlots * 2 * kMaxL);

// Records channel (l, m) in a slot by the orbital-entry rules.
void Record(Slot& s, int l, int m) {
  const int lp = l + 1;
  const auto mi = Index(m - 1);
  if (s.orbital[0] == lp) {
    s.mark[0][mi] = m;
  } else if (s.orbital[0] == 0) {
    s.orbital[0] = lp;
    s.mark[0][mi] = m;
  } else if (s.orbital[0] > lp) {
    s.orbital[1] = s.orbital[0];
    s.mark[1][0] = s.mark[0][0];
    s.orbital[0] = lp;
    s.mark[0][0] = 0;
    s.mark[0][1] = m;
  } else {
    s.orbital[1] = lp;
    s.mark[1][mi] = m;
  }
}

// Reads couples and not mark, so the answer is only valid once BuildSlots has copied the marks
// over.
bool Holds(const Slot& s, int l, int m) {
  for (std::size_t i = 0; i < 2; ++i)
    if (s.orbital[i] == l + 1 && s.couples[i][Index(m - 1)] != 0) return true;
  return false;
}

// The Clebsch-Gordan factor makes this zero for an odd l1 + l2 + L, which is why CrossSection can
// skip those sets when it fills the cache.
float Z(const FactorialTable& t, int l1, float J1, int l2, float J2, float s, int L) {
  const float f1 = static_cast<float>(l1), f2 = static_cast<float>(l2);
  return CLEBSH(t, f1, f2, static_cast<float>(L), 0.0f, 0.0f, 0.0f) *
         std::sqrt((2.0f * J2 + 1.0f) * (2.0f * J1 + 1.0f) * (2.0f * f2 + 1.0f) *
                   (2.0f * f1 + 1.0f)) *
         RACAHC(t, f1, J1, f2, J2, s, static_cast<float>(L));
}

}  // namespace

// BuildSlots may store J = 0 as 0.1 or -0.1 so that the sign can still show the parity; this
// undoes that marker.
float Slot::J() const {
  const float j = std::fabs(signedJ);
  return j < 0.2f ? 0.0f : j;
}

// Each J takes two consecutive numbers, positive parity first. Whole J start at 0, so J = 0 gives
// 1 and 2 and J = 1 gives 3 and 4; half-integer J = 1/2 gives 1 and 2 without the extra 1.
int SlotNumber(float J, bool wholeTotalSpin, bool negativeParity) {
  const int n =
      wholeTotalSpin ? static_cast<int>(2.0f * J + 1.001f) : static_cast<int>(2.0f * J + 0.001f);
  return negativeParity ? n + 1 : n;
}

int SlotNumber(const SlotScheme& scheme, float J, bool wholeTotalSpin, bool negativeParity) {
  if (scheme.numbering == SlotNumbering::ByTotalSpin)
    return SlotNumber(J, wholeTotalSpin, negativeParity);
  // In this numbering J = 0 has no slot of its own and returns 0, which BuildSlots skips; J = 1
  // gives 2 and 3.
  const int n = static_cast<int>(2.0f * J + 0.001f);
  return n == 0 ? 0 : (negativeParity ? n + 1 : n);
}

float ChannelSpin(const SlotScheme& scheme, float spin, int m) {
  const float s = std::fabs(spin);
  if (scheme.projectileSpin == 0.0f) return s;
  // For a target spin below the projectile spin, m = 1 comes out negative, such as 0 - 1/2. The
  // callers treat a negative result as a channel spin that does not exist.
  return m == 1 ? s - scheme.projectileSpin : s + scheme.projectileSpin;
}

void BuildSlots(const SlotScheme& scheme, float spin, int npw, SlotTable& slots,
                std::vector<DroppedChannel>* dropped) {
  slots = SlotTable();
  struct Offer {
    int slot, l, m;
  };
  std::vector<Offer> offered;
  // The outer loop over m and the ascending loop over l are the order Record depends on.
  for (int m = 1; m <= 2; ++m) {
    const float s = ChannelSpin(scheme, spin, m);
    if (s < 0.0f) continue;
    const bool wholeJ = static_cast<int>(2.0f * s + 0.001f) % 2 == 0;
    for (int l = 0; l < npw; ++l) {
      // J runs from l + s down to |l - s| in steps of 1, which makes 2 min(l, s) + 1 values: l = 1
      // and s = 3/2 give 5/2, 3/2 and 1/2.
      const float fl = static_cast<float>(l);
      const int count =
          s > fl ? static_cast<int>(2.0f * fl + 1.001f) : static_cast<int>(2.0f * s + 1.001f);
      float J = fl + s;
      for (int k = 0; k < count; ++k, J -= 1.0f) {
        if (J < std::fabs(fl - s)) continue;
        // The marker has to be set before the sign, since a negated zero does not compare below
        // zero and the parity of a J = 0 state would be lost.
        const float j = J < 0.1f && scheme.zeroSpinMarker ? 0.1f : J;
        float signedJ = l % 2 == 0 ? j : -j;
        // The sign of spin carries the target parity, so a negative value flips the parity that l
        // alone would give.
        if (scheme.targetParity && spin < 0.0f) signedJ = -signedJ;
        const int n = SlotNumber(scheme, j, wholeJ, signedJ < 0.0f);
        // A channel outside the scheme's slots is passed over before it is noted in offered, so it
        // is not reported as dropped either.
        if (n < 1 || n > scheme.slots) continue;
        slots[Index(n)].signedJ = signedJ;
        Record(slots[Index(n)], l, m);
        offered.push_back({n, l, m});
      }
    }
  }
  // couples keeps the full set of channels for the level widths and for Holds, while mark, which
  // steers the Coulomb phase and the interference, may lose its second index. The copy must
  // therefore come before the clearing.
  for (Slot& slot : slots) {
    slot.couples = slot.mark;
    if (!scheme.markSecondIndex)
      for (auto& mark : slot.mark) mark[1] = 0;
  }
  if (!dropped) return;
  dropped->clear();
  // A slot has room for two orbital entries, so a later channel can push out an earlier one; only
  // the final state of the slots tells which channels were lost.
  for (const Offer& o : offered) {
    if (Holds(slots[Index(o.slot)], o.l, o.m)) continue;
    const bool listed = std::any_of(dropped->begin(), dropped->end(), [&](const DroppedChannel& d) {
      return d.slot == o.slot && d.l == o.l && d.m == o.m;
    });
    if (!listed) dropped->push_back({o.slot, slots[Index(o.slot)].signedJ, o.l, o.m});
  }
}

void BuildSlots(float spin, int npw, SlotTable& slots, std::vector<DroppedChannel>* dropped) {
  BuildSlots(SlotScheme(), spin, npw, slots, dropped);
}

RunConstants MakeRunConstants(const EngineConfig& config, float spin, int npw, float mt, float zt,
                              float r0, float angleDegrees) {
  RunConstants run;
  run.spin = spin;
  run.npw = npw;
  run.mp = config.projectile.mass;
  run.mt = mt;
  run.zz = zt * config.projectile.charge;
  run.mu = mt * run.mp / (mt + run.mp);
  run.kappa = run.mu * kWaveNumberFactor / 100.0f;
  const float mpTerm =
      config.radius.addProjectileMass ? run.mp : std::pow(run.mp, config.radius.projectileExponent);
  run.a = r0 * (std::pow(mt, config.radius.exponent) + mpTerm);
  // The angle must not be zero: the Rutherford and interference terms divide by sinHalf2, and
  // CrossSection takes the logarithm of sinHalf.
  const float theta = angleDegrees * kDegree;
  run.cosTheta = std::cos(theta);
  run.sinHalf = std::sin(theta / 2.0f);
  run.sinHalf2 = run.sinHalf * run.sinHalf;
  auto& P = run.legendre;
  P[0] = 1.0f;
  P[1] = run.cosTheta;
  // Upward recurrence in n; for cosTheta = 0.5 the first step gives P[2] = (3 * 0.25 - 1) / 2 =
  // -0.125.
  for (std::size_t n = 2; n < P.size(); ++n) {
    const float fn = static_cast<float>(n);
    P[n] = ((2.0f * fn - 1.0f) * run.cosTheta * P[n - 1] - (fn - 1.0f) * P[n - 2]) / fn;
  }
  run.coulomb = config.coulomb;
  run.scheme = config.slots;
  return run;
}

// Uses the waves at the channel radius as Kinematics left them. PrepareLevels writes the
// reciprocal of this same expression out in full to turn a width into an amplitude.
float ChannelKinematics::Penetrability(int l) const {
  return static_cast<float>(rho / (F[Index(l)] * F[Index(l)] + G[Index(l)] * G[Index(l)]));
}

float ChannelKinematics::Shift(int l) const {
  const auto i = Index(l);
  return static_cast<float>(rho * (F[i] * Fp[i] + G[i] * Gp[i]) / (F[i] * F[i] + G[i] * G[i]));
}

// elab must be positive, because ecm is a divisor under the root of eta. Level energies are
// checked before they get here; the boundary energies passed to BoundaryShifts are not.
ChannelKinematics Kinematics(const RunConstants& run, float elab) {
  ChannelKinematics k;
  k.e = elab;
  k.ecm = elab * run.mt / (run.mt + run.mp);
  k.k2 = run.kappa * k.ecm;
  k.k = std::sqrt(k.k2);
  k.eta = std::sqrt(run.mu / k.ecm) * run.zz * kEtaFactor;
  k.rho = run.a * k.k;
  if (!COULWF(k.rho, k.eta, 0, run.coulomb.lmax, k.F.data(), k.Fp.data(), k.G.data(), k.Gp.data(),
              static_cast<float>(run.coulomb.accuracy), static_cast<float>(run.coulomb.steps),
              run.coulomb))
    StopWith("", "Stop in COULWF: no convergence for eta=%g rho=%g", k.eta, k.rho);
  return k;
}

std::vector<Level> LevelsOf(const float* table, int first, int last) {
  std::vector<Level> levels;
  // table[first] itself is skipped, and a tail too short for seven values is ignored: first = 0
  // and last = 15 give two levels, from entries 1..7 and 8..14.
  for (int p = first + 1; p + kLevelFields - 1 <= last; p += kLevelFields) {
    const float* v = table + p;
    levels.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
  }
  return levels;
}

std::vector<LevelChannels> PrepareLevels(const RunConstants& run, const SlotTable& slots,
                                         const std::vector<Level>& levels,
                                         const std::string& source) {
  std::vector<LevelChannels> out;
  for (std::size_t n = 0; n < levels.size(); ++n) {
    const Level& lv = levels[n];
    const int number = static_cast<int>(n) + 1;
    for (int s = 1; s <= run.scheme.slots; ++s) {
      const Slot& slot = slots[Index(s)];
      // A level is matched to slots by J and parity together, within 0.1. One that fits no slot is
      // left out without a message, and its energy is not checked.
      if (!slot.Filled() || !(std::fabs(lv.signedJ - slot.signedJ) < 0.1f)) continue;
      // The tolerance alone would let values of opposite sign match near zero, for instance -0.05
      // and 0.
      if (run.scheme.levelSameSign && (lv.signedJ < 0.0f) != (slot.signedJ < 0.0f)) continue;
      if (!(lv.energy > 0.0f))
        StopWith(source, ": level %.0f energy %g MeV is not positive", number, lv.energy);
      LevelChannels lc;
      lc.slot = s;
      lc.energy = lv.energy;
      const ChannelKinematics kin = Kinematics(run, lv.energy);
      // f divides the width between the two channel-spin indices, and phi divides each part
      // between the two orbitals as cos^2 and sin^2. A share that falls on an empty orbital or an
      // uncoupled index is left out, not given to the others.
      const float weight[2] = {1.0f - lv.f, lv.f};
      const float phi[2] = {lv.phi1 * run.scheme.degree, lv.phi2 * run.scheme.degree};
      for (std::size_t i = 0; i < 2; ++i) {
        if (slot.orbital[i] == 0) continue;
        const int l = slot.orbital[i] - 1;
        for (std::size_t m = 0; m < 2; ++m) {
          if (slot.couples[i][m] == 0) continue;
          const float c = std::cos(phi[m]), sn = std::sin(phi[m]);
          const float share = i == 0 ? c * c : sn * sn;
          const float partial = lv.width * weight[m] * share;
          if (partial < 0.0f)
            StopWith(source, ": level %.0f has a negative partial width (width %g, fraction %g)",
                     number, lv.width, lv.f);
          const auto li = Index(l);
          // This is sqrt(width / (2 P)) with P taken at the level energy. With width 0.02, f =
          // 0.25 and phi1 = 0, the part for m = 1 is 0.015, and P = 0.5 gives gamma^2 = 0.015. The
          // root is positive, so amplitudes carry no relative sign.
          lc.gamma[i][m] = static_cast<float>(
              std::sqrt(static_cast<double>(partial / 2.0f) *
                        (kin.F[li] * kin.F[li] + kin.G[li] * kin.G[li]) / kin.rho));
        }
      }
      out.push_back(lc);
    }
  }
  return out;
}

// Stores the shift function at a chosen energy for each channel c = 2l + m. CollisionMatrices
// subtracts it, so the real part of L0 vanishes at that energy; this has to run before it.
void BoundaryShifts(const RunConstants& run, const std::array<std::array<float, 13>, 13>& ebl,
                    Workspace& w) {
  for (int s = 1; s <= run.scheme.slots; ++s)
    for (int l = 0; l < run.npw; ++l)
      for (int c = 2 * l + 1; c <= 2 * l + 2; ++c)
        w.B[Index(s)][Index(c)] = Kinematics(run, ebl[Index(s)][Index(c)]).Shift(l);
}

WaveTerms HardSphereTerms(const RunConstants& run, const ChannelKinematics& kin) {
  WaveTerms t;
  // Coulomb phases are counted from that of l = 0, which is why the Coulomb phase in CrossSection
  // has no such term either. For eta = 1 they run 0, 0.785, 1.249.
  t.sigma[0] = 0.0f;
  for (int l = 1; l < kPartialWaves; ++l)
    t.sigma[Index(l)] = t.sigma[Index(l - 1)] + std::atan(kin.eta / static_cast<float>(l));
  for (int l = 0; l < run.npw; ++l) {
    const auto i = Index(l);
    t.P[i] = kin.Penetrability(l);
    t.S[i] = kin.Shift(l);
    t.phi[i] = Complex(static_cast<float>(std::atan(kin.F[i] / kin.G[i])), 0.0f);
    t.omega[i] = std::exp(Complex(0.0f, 1.0f) * (t.sigma[i] - t.phi[i]));
  }
  return t;
}

void OpticalBackground(WaveTerms& t, int npw, const float* X, const float* Y) {
  for (int l = 0; l < npw; ++l) {
    const auto i = Index(l);
    // S is written as |S| exp(2i deltaR), and half of that phase and the root of the modulus go
    // into omega, which enters U twice. X = Y = 0 leaves the pure Coulomb phase, and X = 1 with Y
    // = 0 makes omega zero. sigma must already be set by HardSphereTerms, whose P and S stay in
    // force.
    const Complex S(1.0f - X[i], Y[i]);
    const float deltaR = 0.5f * std::atan2(S.imag(), S.real());
    const float modulus = std::abs(S);
    // A zero modulus has no logarithm, so the imaginary part is set to 0 there; omega is zero in
    // that case anyway.
    t.phi[i] = Complex(-deltaR, modulus > 0.0f ? 0.5f * std::log(modulus) : 0.0f);
    t.omega[i] = std::sqrt(modulus) * std::exp(Complex(0.0f, t.sigma[i] + deltaR));
  }
}

void SpinWeightedBackground(WaveTerms& t, int npw, const float* X1, const float* Y1,
                            const float* X2, const float* Y2) {
  std::array<float, kPartialWaves> X{}, Y{};
  for (int l = 0; l < npw; ++l) {
    const auto i = Index(l);
    const float fl = static_cast<float>(l);
    // The weights are the shares of j = l - 1/2 and j = l + 1/2 among the states of l: 1/3 and 2/3
    // for l = 1, while l = 0 takes the second set alone.
    X[i] = (fl * X1[i] + (fl + 1.0f) * X2[i]) / (2.0f * fl + 1.0f);
    Y[i] = (fl * Y1[i] + (fl + 1.0f) * Y2[i]) / (2.0f * fl + 1.0f);
  }
  OpticalBackground(t, npw, X.data(), Y.data());
}

SlotWaves SlotBackground(const WaveTerms& hard, const SlotTable& slots, int slotCount, int npw,
                         const float* X1, const float* Y1, const float* X2, const float* Y2) {
  SlotWaves out;
  // Empty slots and those above slotCount keep the hard-sphere terms, because CollisionMatrices
  // reads the waves of every slot up to kSlots.
  out.fill(hard);
  for (int s = 1; s <= slotCount; ++s) {
    const Slot& slot = slots[Index(s)];
    if (!slot.Filled()) continue;
    std::array<float, kPartialWaves> X{}, Y{};
    for (int l = 0; l < npw; ++l) {
      // The second set belongs to J at or above l: for l = 1, J = 3/2 takes it and J = 1/2 takes
      // the first. In a whole-J slot, l = J counts as upper.
      const bool upper = static_cast<float>(l) <= std::fabs(slot.signedJ);
      X[Index(l)] = upper ? X2[Index(l)] : X1[Index(l)];
      Y[Index(l)] = upper ? Y2[Index(l)] : Y1[Index(l)];
    }
    OpticalBackground(out[Index(s)], npw, X.data(), Y.data());
  }
  return out;
}

namespace {

// X := X - W beta^-1 (Z^T A + G^T), the limit of the collision matrix's X at the energy
// of k levels with amplitudes G (n x k): N = (1 - A L)^-1, X = N A on entry,
// W = N G, Z^T = G^T L N, beta = Z^T G. False when beta is singular.
bool PoleLimit(int n, int k,
               const std::array<std::array<float, kChannels + 1>, Workspace::kMaxPoles>& gamma,
               const std::array<Complex, kChannels + 1>& L0, const Complex* N, const Complex* A,
               Complex* X) {
  constexpr int kP = Workspace::kMaxPoles;
  auto G = [&](int c, int j) { return Complex(gamma[Index(j)][Index(c + 1)]); };
  std::array<Complex, kChannels * kP> W{}, Zt{};  // W(c, j) at c + 12 j; Zt(j, c) at j + kP c
  for (int j = 0; j < k; ++j)
    for (int c = 0; c < n; ++c) {
      Complex w(0.0f), z(0.0f);
      for (int q = 0; q < n; ++q) {
        w += N[Index(c + kChannels * q)] * G(q, j);
        z += G(q, j) * L0[Index(q + 1)] * N[Index(q + kChannels * c)];
      }
      W[Index(c + kChannels * j)] = w;
      Zt[Index(j + kP * c)] = z;
    }
  std::array<Complex, kP * kP> beta{};
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j) {
      Complex b(0.0f);
      for (int c = 0; c < n; ++c) b += Zt[Index(i + kP * c)] * G(c, j);
      beta[Index(i + kP * j)] = b;
    }
  // One channel and one level with A = 0 show the limit: N = 1, W = g, beta = g^2 L and H = g, so
  // X becomes -g g / (g^2 L) = -1/L, which is what R / (1 - R L) tends to for infinite R. Levels
  // whose amplitudes are all zero make beta zero and end here.
  if (!cmat::Invert(k, beta.data(), kP)) return false;
  // H = Z^T A + G^T (k x n), then X -= W (beta^-1 H).
  std::array<Complex, kP * kChannels> H{}, BH{};
  for (int j = 0; j < k; ++j)
    for (int c = 0; c < n; ++c) {
      Complex h = G(c, j);
      for (int q = 0; q < n; ++q) h += Zt[Index(j + kP * q)] * A[Index(q + kChannels * c)];
      H[Index(j + kP * c)] = h;
    }
  for (int i = 0; i < k; ++i)
    for (int c = 0; c < n; ++c) {
      Complex v(0.0f);
      for (int j = 0; j < k; ++j) v += beta[Index(i + kP * j)] * H[Index(j + kP * c)];
      BH[Index(i + kP * c)] = v;
    }
  for (int c = 0; c < n; ++c)
    for (int cp = 0; cp < n; ++cp) {
      Complex v(0.0f);
      for (int j = 0; j < k; ++j) v += W[Index(c + kChannels * j)] * BH[Index(j + kP * cp)];
      X[Index(c + kChannels * cp)] -= v;
    }
  return true;
}

}  // namespace

void RMATRX(const std::vector<LevelChannels>& levels, float e, Workspace& w) {
  for (auto& r : w.R) r.fill(0.0f);
  // Only the counts are reset; older amplitudes stay in poleGamma, so nothing beyond poles[slot]
  // entries may be read from it.
  w.poles.fill(0);
  for (const LevelChannels& lc : levels) {
    const Slot& slot = w.slots[Index(lc.slot)];
    auto& R = w.R[Index(lc.slot)];
    const float d = lc.energy - e;
    // A level exactly at e would divide by zero. It is kept out of R, and its amplitudes are
    // stored for PoleLimit. e is on the laboratory scale of the level energies, since
    // PrepareLevels passes those to Kinematics as elab.
    if (d == 0.0f) {
      int& n = w.poles[Index(lc.slot)];
      if (n == Workspace::kMaxPoles)
        StopWith("", "%.0f levels of slot %.0f at E=%g", n + 1, lc.slot, e);
      auto& g = w.poleGamma[Index(lc.slot)][Index(n)];
      g.fill(0.0f);
      for (std::size_t i = 0; i < 2; ++i) {
        if (slot.orbital[i] == 0) continue;
        for (int m = 1; m <= 2; ++m)
          g[Index(2 * (slot.orbital[i] - 1) + m)] += lc.gamma[i][Index(m - 1)];
      }
      ++n;
      continue;
    }
    for (std::size_t i1 = 0; i1 < 2; ++i1) {
      if (slot.orbital[i1] == 0) continue;
      for (std::size_t i2 = 0; i2 < 2; ++i2) {
        if (slot.orbital[i2] == 0) continue;
        for (int m1 = 1; m1 <= 2; ++m1)
          for (int m2 = 1; m2 <= 2; ++m2) {
            // Channels are numbered c = 2l + m from 1, so orbital entry 3 (l = 2) with m = 1 is
            // channel 5.
            const int c1 = 2 * (slot.orbital[i1] - 1) + m1;
            const int c2 = 2 * (slot.orbital[i2] - 1) + m2;
            // Levels of one slot add up in the same elements, which is how they interfere. The
            // product over both channels makes R symmetric.
            R[Index(Element(c1, c2))] +=
                lc.gamma[i1][Index(m1 - 1)] * lc.gamma[i2][Index(m2 - 1)] / d;
          }
      }
    }
  }
}

void CollisionMatrices(const RunConstants& run, const WaveTerms& waves, float e, Workspace& w) {
  SlotWaves all;
  all.fill(waves);
  CollisionMatrices(run, all, e, w);
}

void CollisionMatrices(const RunConstants& run, const SlotWaves& slotWaves, float e, Workspace& w) {
  const Complex i1(0.0f, 1.0f);
  const int n = 2 * run.npw;
  const int lastIndex = run.scheme.sums == ChannelSums::BothIndices ? 2 : 1;
  // Runs over all slots, not just those of the scheme. In a slot without levels R is zero, so M is
  // the unit matrix and U holds only the background.
  for (int s = 1; s <= kSlots; ++s) {
    const WaveTerms& waves = slotWaves[Index(s)];
    std::array<Complex, kChannels + 1> L0{}, sqrtP{}, omega{};
    for (int l = 0; l < run.npw; ++l)
      for (int m = 1; m <= 2; ++m) {
        const int c = 2 * l + m;
        const auto li = Index(l);
        L0[Index(c)] = Complex(waves.S[li] - w.B[Index(s)][Index(c)], waves.P[li]);
        sqrtP[Index(c)] = std::sqrt(waves.P[li]);
        omega[Index(c)] = waves.omega[li];
      }
    const auto& R = w.R[Index(s)];
    std::array<Complex, kChannels * kChannels> M{}, Rc{}, X{};
    for (int c = 1; c <= kChannels; ++c)
      for (int cp = 1; cp <= kChannels; ++cp) {
        const auto el = Index(Element(c, cp));
        Rc[el] = R[el];
        // M = 1 - R L0, with L0 belonging to the column channel. It is built for all kChannels,
        // but only the leading n x n block is inverted, hence the leading dimension of kChannels
        // in the calls below.
        M[el] = (c == cp ? 1.0f : 0.0f) - R[el] * L0[Index(cp)];
      }
    if (n > 0) {
      if (!cmat::Invert(n, M.data(), kChannels))
        StopWith("", "singular collision matrix at E=%g", e);
      // After Invert, M holds the inverse, so X = M R. PoleLimit needs that inverse, the untouched
      // R and this X together, which is why R was copied to Rc and X has its own array.
      cmat::Multiply(n, n, M.data(), kChannels, n, Rc.data(), kChannels, X.data(), kChannels);
      const int k = w.poles[Index(s)];
      if (k > 0 && !PoleLimit(n, k, w.poleGamma[Index(s)], L0, M.data(), Rc.data(), X.data()))
        StopWith("", "singular collision matrix at E=%g", e);
    }
    auto& U = w.U[Index(s)];
    auto& T = w.T[Index(s)];
    U.fill(Complex(0.0f));
    for (int c = 1; c <= n; ++c)
      for (int cp = 1; cp <= n; ++cp) {
        const auto el = Index(Element(c, cp));
        const Complex d(c == cp ? 1.0f : 0.0f);
        U[el] = omega[Index(c)] * (d + 2.0f * i1 * sqrtP[Index(c)] * X[el] * sqrtP[Index(cp)]) *
                omega[Index(cp)];
      }
    // T starts as -U, and only the diagonal elements of marked channels gain the Coulomb phase.
    // With no levels, such an element is exp(2i sigma) - omega^2, the background alone.
    for (std::size_t k = 0; k < T.size(); ++k) T[k] = -U[k];
    const Slot& slot = w.slots[Index(s)];
    for (std::size_t i = 0; i < 2; ++i)
      for (int m = 1; m <= lastIndex; ++m) {
        if (slot.orbital[i] == 0 || slot.mark[i][Index(m - 1)] == 0) continue;
        const int l = slot.orbital[i] - 1;
        const auto el = Index(Element(2 * l + m, 2 * l + m));
        T[el] = std::exp(2.0f * i1 * waves.sigma[Index(l)]) - U[el];
      }
    for (const Complex& u : U)
      if (!std::isfinite(u.real()) || !std::isfinite(u.imag()))
        StopWith("", "singular collision matrix at E=%g", e);
  }
}

float Rutherford(const RunConstants& run, const ChannelKinematics& kin) {
  return kin.eta * kin.eta / (4.0f * kin.k2 * run.sinHalf2 * run.sinHalf2) / 100.0f;
}

float CrossSection(const RunConstants& run, const ChannelKinematics& kin, Workspace& w) {
  const Complex i1(0.0f, 1.0f);
  const SlotScheme& scheme = run.scheme;
  const float s = std::fabs(run.spin);
  const int Lmax = 2 * run.npw - 2;
  const int slotCount = scheme.slots;
  // Channel-spin indices of the interference (by marks) and of the nuclear sum: a spin-0
  // projectile's two indices carry one channel spin, so its nuclear sum takes index 1.
  const int lastMarked = scheme.sums == ChannelSums::BothIndices ? 2 : 1;
  // The channel spins may also switch an index off: a spin-0 target with a spin-1/2 projectile has
  // no channel spin for m = 1.
  std::array<bool, 2> nuclearIndex{true, scheme.projectileSpin != 0.0f};
  std::array<float, 2> channelSpin{};
  for (int m = 1; m <= 2; ++m) {
    channelSpin[Index(m - 1)] = ChannelSpin(scheme, run.spin, m);
    if (channelSpin[Index(m - 1)] < 0.0f) nuclearIndex[Index(m - 1)] = false;
  }

  // The cached values depend on the slots, the spin, npw and the factorial table, but not on
  // energy or angle, so they serve a whole run. If one of those inputs changes, cacheFilled has to
  // be set back to false.
  if (!w.cacheFilled) {
    w.cache.assign(kCacheSize, 0.0f);
    for (int m = 1; m <= 2; ++m) {
      if (!nuclearIndex[Index(m - 1)]) continue;
      for (int L = 0; L <= Lmax; ++L)
        for (int s1 = 1; s1 <= slotCount; ++s1)
          for (int s2 = 1; s2 <= slotCount; ++s2) {
            const Slot& a = w.slots[Index(s1)];
            const Slot& b = w.slots[Index(s2)];
            for (int la : a.orbital)
              for (int lb : b.orbital) {
                // Sets skipped here keep the zero from assign, and the nuclear sum passes over
                // zeros.
                if (la == 0 || lb == 0 || (la + lb + L) % 2 != 0) continue;
                w.cache[CacheIndex(la - 1, s1, lb - 1, s2, m, L)] =
                    Z(w.factorials, la - 1, a.J(), lb - 1, b.J(), channelSpin[Index(m - 1)], L);
              }
          }
    }
    w.cacheFilled = true;
  }

  // Coulomb-nuclear interference.
  const float alpha = -2.0f * kin.eta * std::log(run.sinHalf);
  const Complex coulomb = std::exp(i1 * alpha);
  float interference = 0.0f;
  for (int sl = 1; sl <= slotCount; ++sl) {
    const Slot& slot = w.slots[Index(sl)];
    for (int m = 1; m <= lastMarked; ++m)
      for (std::size_t i = 0; i < 2; ++i) {
        if (slot.orbital[i] == 0 || slot.mark[i][Index(m - 1)] == 0) continue;
        const int l = slot.orbital[i] - 1;
        const Complex t = w.T[Index(sl)][Index(Element(2 * l + m, 2 * l + m))];
        // The 1/k^2 and the spin weight are left to the return statement. The term can be
        // negative, so the total may fall below the Rutherford value.
        interference += (2.0f * slot.J() + 1.0f) * (coulomb * i1 * std::conj(t)).real() *
                        run.legendre[Index(l)] * kin.eta / (2.0f * run.sinHalf2);
      }
  }

  // Nuclear terms of the Blatt-Biedenharn expansion over the channel-spin indices.
  float nuclear = 0.0f;
  for (int m = 1; m <= 2; ++m)
    for (int mp = 1; mp <= 2; ++mp) {
      if (!nuclearIndex[Index(m - 1)] || !nuclearIndex[Index(mp - 1)]) continue;
      // Changing the channel spin between entrance and exit (m differs from mp) makes the product
      // negative.
      const float sign = (mp - m) % 2 == 0 ? 1.0f : -1.0f;
      for (int L = 0; L <= Lmax; ++L)
        for (int s1 = 1; s1 <= slotCount; ++s1) {
          const Slot& a = w.slots[Index(s1)];
          if (!a.Filled()) continue;
          for (int s2 = 1; s2 <= slotCount; ++s2) {
            const Slot& b = w.slots[Index(s2)];
            if (!b.Filled()) continue;
            // Unprimed orbitals go with m and primed ones with mp, both in the cached coefficients
            // and in the rows and columns of T; mixing them up would pair a coefficient with the
            // wrong channel.
            for (int l1 : a.orbital)
              for (int l1p : a.orbital)
                for (int l2 : b.orbital)
                  for (int l2p : b.orbital) {
                    if (l1 == 0 || l1p == 0 || l2 == 0 || l2p == 0) continue;
                    if ((l1 + l2 + L) % 2 != 0 || (l1p + l2p + L) % 2 != 0) continue;
                    const float z1 = w.cache[CacheIndex(l1 - 1, s1, l2 - 1, s2, m, L)];
                    const float z2 = w.cache[CacheIndex(l1p - 1, s1, l2p - 1, s2, mp, L)];
                    if (z1 == 0.0f || z2 == 0.0f) continue;
                    const Complex t1 =
                        w.T[Index(s1)][Index(Element(2 * (l1 - 1) + m, 2 * (l1p - 1) + mp))];
                    const Complex t2 =
                        w.T[Index(s2)][Index(Element(2 * (l2 - 1) + m, 2 * (l2p - 1) + mp))];
                    // Both orders of a slot pair are summed, so the interference of two different
                    // slots enters twice; restricting s2 to s1 and above would need a factor of 2
                    // for unequal slots.
                    nuclear += sign * (z1 * z2 * std::conj(t1) * t2).real() *
                               run.legendre[Index(L)] / 4.0f;
                  }
          }
        }
    }

  // The average over initial spin states: target spin 1/2 and projectile spin 1/2 give 2 * 2 = 4.
  // The absolute value s is used because the sign of spin may stand for parity.
  const float weight = (2.0f * s + 1.0f) * (2.0f * scheme.projectileSpin + 1.0f);
  return Rutherford(run, kin) + (interference + nuclear) / (weight * kin.k2) / 100.0f;
}

}  // namespace rmatrix
