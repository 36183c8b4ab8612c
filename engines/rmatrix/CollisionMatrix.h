#pragma once

// R-matrix, collision matrix and elastic cross-section at one angle for a spin-0
// projectile: J^pi slots of the target spin, reduced widths of the levels, the boundary
// shifts, the collision matrix of every slot and the Rutherford, interference and
// Blatt-Biedenharn terms.

#include <array>
#include <complex>
#include <string>
#include <vector>

#include "engines/rmatrix/AngularMomentum.h"
#include "engines/rmatrix/EngineConfig.h"

namespace rmatrix {

using Complex = std::complex<float>;

// One total spin and parity. signedJ: |value| = J, sign = parity, J = 0 held as +-0.1.
// orbital[i] holds l + 1 of entry i (0 = empty), ascending in l; mark[i][m - 1] holds m
// when (l, m) couples to the slot and the sums visit it (0 = absent); couples[i][m - 1]
// holds m when (l, m) couples to the slot, marked or not (its channel takes widths).
struct Slot {
  float signedJ = 0.0f;
  std::array<int, 2> orbital{};
  std::array<std::array<int, 2>, 2> mark{};
  std::array<std::array<int, 2>, 2> couples{};
  bool Filled() const { return orbital[0] != 0; }
  // Total spin with values below 0.2 counted as 0.
  float J() const;
};
using SlotTable = std::array<Slot, kSlots + 1>;  // 1-based

// A (slot, l, m) channel that the two orbital entries of its slot could not keep.
struct DroppedChannel {
  int slot = 0;
  float signedJ = 0.0f;
  int l = 0;
  int m = 0;
};

// Slot number of a total spin J (>= 0.1) of a whole or half-integer kind and parity by
// the rule of rmatrix-alpha-engine; above the slot count is dropped by the caller.
int SlotNumber(float J, bool wholeTotalSpin, bool negativeParity);
// Slot number by the scheme's numbering (0: no slot).
int SlotNumber(const SlotScheme& scheme, float J, bool wholeTotalSpin, bool negativeParity);
// Channel spin of index m (1, 2) for target spin-parity `spin`; negative: no channel.
float ChannelSpin(const SlotScheme& scheme, float spin, int m);
// Step A: the slots of target spin-parity `spin` for l = 0..npw-1; the channels a slot
// could not keep are listed in `dropped` when given.
void BuildSlots(const SlotScheme& scheme, float spin, int npw, SlotTable& slots,
                std::vector<DroppedChannel>* dropped);
// The same with the slots of a spin-0 projectile (rmatrix-alpha-engine).
void BuildSlots(float spin, int npw, SlotTable& slots, std::vector<DroppedChannel>* dropped);

// Values of the run that every energy uses.
struct RunConstants {
  float spin = 0.0f;  // target spin-parity
  int npw = 0;
  float mp = 0.0f, mt = 0.0f, zz = 0.0f;
  float mu = 0.0f, kappa = 0.0f, a = 0.0f;
  float cosTheta = 1.0f, sinHalf = 0.0f, sinHalf2 = 0.0f;
  std::array<float, kLegendre> legendre{};  // P_0..P_11(cos theta)
  CoulombSettings coulomb;
  SlotScheme scheme;
};
// Derived values from the run parameters: reduced mass, wave-number factor, channel
// radius by the configuration's rule, the angle terms and the Legendre polynomials.
RunConstants MakeRunConstants(const EngineConfig& config, float spin, int npw, float mt, float zt,
                              float r0, float angleDegrees);

// Kinematics and Coulomb functions at one laboratory energy.
struct ChannelKinematics {
  float e = 0.0f, ecm = 0.0f, k2 = 0.0f, k = 0.0f, eta = 0.0f, rho = 0.0f;
  std::array<double, kCoulombL + 1> F{}, Fp{}, G{}, Gp{};
  float Penetrability(int l) const;
  float Shift(int l) const;
};
// A failure of the Coulomb functions ends the run with
// "Stop in COULWF: no convergence for eta=<eta> rho=<rho>".
ChannelKinematics Kinematics(const RunConstants& run, float elab);

// Level table values of one level, in file order.
struct Level {
  float phi1 = 0.0f, phi2 = 0.0f, signedJ = 0.0f, width = 0.0f, unused = 0.0f, f = 0.0f,
        energy = 0.0f;
};
// Levels lambda = 1..n of the level table (positions first+1 .. last, 1-based table).
std::vector<Level> LevelsOf(const float* table, int first, int last);

// Reduced-width amplitudes of a level that feeds a slot: gamma[i][m - 1] for orbital
// entry i, zero where no channel exists.
struct LevelChannels {
  int slot = 0;
  float energy = 0.0f;
  std::array<std::array<float, 2>, 2> gamma{};
};
// The levels that match a filled slot, with their widths at their own energies. A
// feeding level with a non-positive energy or a negative partial width ends the run
// with a message that names it, prefixed by `source`.
std::vector<LevelChannels> PrepareLevels(const RunConstants& run, const SlotTable& slots,
                                         const std::vector<Level>& levels,
                                         const std::string& source);

// Per-energy matrices of every slot, the boundary shifts and the coefficient cache.
struct Workspace {
  SlotTable slots;
  std::array<std::array<float, kChannels + 1>, kSlots + 1> B{};  // B(slot, c), 1-based
  // R, U, T of a slot: column-major 12 x 12, element (c, c') at (c-1) + 12 (c'-1).
  std::array<std::array<float, kChannels * kChannels>, kSlots + 1> R{};
  std::array<std::array<Complex, kChannels * kChannels>, kSlots + 1> U{};
  std::array<std::array<Complex, kChannels * kChannels>, kSlots + 1> T{};
  // Levels whose energy is exactly the current energy, per slot: their reduced-width
  // amplitudes by channel (1-based); their pole term stays out of R, and the collision
  // matrix takes its finite limit there.
  static constexpr int kMaxPoles = 4;
  std::array<int, kSlots + 1> poles{};
  std::array<std::array<std::array<float, kChannels + 1>, kMaxPoles>, kSlots + 1> poleGamma{};
  FactorialTable factorials;
  std::vector<float> cache;  // Z1 of the nuclear sum
  bool cacheFilled = false;
};
inline int Element(int c, int cp) { return (c - 1) + kChannels * (cp - 1); }

// Shift functions at the boundary energies ebl[s][c] (laboratory MeV, 1-based) of every
// slot s and the channels c = 1..2 npw.
void BoundaryShifts(const RunConstants& run, const std::array<std::array<float, 13>, 13>& ebl,
                    Workspace& w);

// Partial-wave terms at one energy: Coulomb phases relative to l = 0, background phases,
// penetrabilities and shifts for l < npw.
// omega = exp(i (sigma_l - phi_l)) is the channel factor of the collision matrix.
struct WaveTerms {
  std::array<float, kPartialWaves> sigma{}, P{}, S{};
  std::array<Complex, kPartialWaves> phi{}, omega{};
};
// Background of every slot (1-based); slots whose background is the same share one value.
using SlotWaves = std::array<WaveTerms, kSlots + 1>;
// Step C.1, C.2: Coulomb phases and the hard-sphere background.
WaveTerms HardSphereTerms(const RunConstants& run, const ChannelKinematics& kin);
// Step C.3: the background of l < npw from the elastic S-matrix element S_l = 1 - X + iY
// of the optical model (spin state 1): phi_l = -delta_R + (i/2) ln|S_l| and
// omega = sqrt|S_l| exp(i (sigma_l + delta_R)), so a fully absorbed wave gives omega = 0
// (its phi keeps the imaginary part 0: only omega enters the collision matrix).
void OpticalBackground(WaveTerms& t, int npw, const float* X, const float* Y);
// Step C.3 of a spin-1/2 projectile from its elements of j = l - 1/2 (X1, Y1) and
// j = l + 1/2 (X2, Y2), all indexed by l: the spin-weighted mean
// A_l = (l X1 + (l + 1) X2) / (2l + 1), B_l likewise, taken as the single element.
void SpinWeightedBackground(WaveTerms& t, int npw, const float* X1, const float* Y1,
                            const float* X2, const float* Y2);
// Step C.3 per slot: for every filled slot and l < npw the element of j = l + 1/2 when
// l <= |signed J| of the slot, else that of j = l - 1/2; empty slots keep `hard`.
SlotWaves SlotBackground(const WaveTerms& hard, const SlotTable& slots, int slotCount, int npw,
                         const float* X1, const float* Y1, const float* X2, const float* Y2);

// The R-matrix of every slot at laboratory energy e. A level at exactly e is kept apart
// (Workspace::poles); more than kMaxPoles of one slot there end the run with
// "<n> levels of slot <s> at E=<E>".
void RMATRX(const std::vector<LevelChannels>& levels, float e, Workspace& w);
// Step D: U and T of every slot. At the energy of a level the pole term of R is infinite
// but U is finite: with R = A + G G^T / d (d = E_lambda - E, A the other levels),
// N = (1 - A L)^-1, W = N G, Z^T = G^T L N and beta = Z^T G, the limit d -> 0 of
// (1 - R L)^-1 R is N A - W beta^-1 (Z^T A + G^T). A singular M (or beta) ends the run
// with "singular collision matrix at E=<E>".
void CollisionMatrices(const RunConstants& run, const SlotWaves& waves, float e, Workspace& w);
// The same with one background for every slot.
void CollisionMatrices(const RunConstants& run, const WaveTerms& waves, float e, Workspace& w);
// Step E: sigma(theta) in b/sr; the coefficient cache is filled at the first call.
float CrossSection(const RunConstants& run, const ChannelKinematics& kin, Workspace& w);
// Rutherford cross-section in b/sr.
float Rutherford(const RunConstants& run, const ChannelKinematics& kin);

}  // namespace rmatrix
