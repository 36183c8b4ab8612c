#pragma once

// The R-matrix engines of the earlier design: no boundary energies, the level record
// (L, L', J, width, constant width, channel-spin fraction, energy), and either one
// collision element per channel (L, J) of a channel spin (rmatrix-proton-engine-3,
// rmatrix-alpha-engine-4) or level sums with a Legendre series and no matrix at all
// (rmatrix-proton-engine-4).

#include <array>
#include <complex>
#include <vector>

#include "engines/rmatrix/AngularMomentum.h"
#include "engines/rmatrix/EngineConfig.h"

namespace rmatrix {

using Complex = std::complex<float>;

constexpr int kEarlyCoulombL = 30;  // Coulomb functions L = 0..30

// Level record of the earlier design, in file order.
struct EarlyLevel {
  float L = 0.0f, Lp = 0.0f, J = 0.0f, width = 0.0f, constWidth = 0.0f, f = 0.0f, energy = 0.0f;
};
// Levels lambda = 1..n of the level table (positions first+1 .. last, 1-based table).
std::vector<EarlyLevel> EarlyLevelsOf(const float* table, int first, int last);
// Orbital momentum of a level: the truncation of L + 1.001, less 1.
int LevelL(float L);

// Values of the run: laboratory-to-c.m. factor c = mT / (mT + mp), reduced mass, k^2
// per MeV, charge product, channel radius r0 (mT^0.333333 + mp), Coulomb settings.
struct EarlyConstants {
  float c = 0.0f, mu = 0.0f, kPerMeV = 0.0f, zz = 0.0f, a = 0.0f, mp = 0.0f, mt = 0.0f;
  int lmax = 10;
  CoulombSettings coulomb;
};
EarlyConstants MakeEarlyConstants(const EngineConfig& config, float mt, float zt, float r0);

// Kinematics and Coulomb functions at a c.m. energy. A failure of the Coulomb functions
// ends the run with "Stop in COULWF: no convergence for eta=<eta> rho=<rho>".
struct EarlyKinematics {
  float ecm = 0.0f, k2 = 0.0f, k = 0.0f, eta = 0.0f, rho = 0.0f;
  std::array<double, kEarlyCoulombL + 1> F{}, Fp{}, G{}, Gp{};
  float Penetrability(int L) const;
};
EarlyKinematics EarlyAt(const EarlyConstants& run, float ecm);

// The one-time width conversion of the levels with L < npw at their own energies:
// gamma^2 = width (F^2 + G^2) / (2 rho) into `width`, or its square root when
// `amplitude` holds. A level energy that is not positive ends the run naming `source`.
void ConvertWidths(const EarlyConstants& run, int npw, bool amplitude,
                   std::vector<EarlyLevel>& levels, const std::string& source);

// Legendre polynomials P_0 .. P_(n-1) of cos(angle in degrees).
std::vector<float> LegendreTable(float angleDegrees, int n);

// One channel (L, J) of a channel-spin pass; number c = (j - 1) N + L + 1.
struct EarlyChannel {
  int L = 0;
  float J = 0.0f;
  int number = 0;
};
// Channels of channel spin S for L = 0..npw-1 by the engine's rules (target spin I).
std::vector<EarlyChannel> ChannelsOf(const EngineConfig& config, float S, float I, int npw);
// Channel spins of the engine: I for a spin-0 projectile, I -+ 1/2 (non-negative) for a
// spin-1/2 one.
std::vector<float> EarlyChannelSpins(const EngineConfig& config, float I);
// Largest channel number of the run's passes.
int LargestChannel(const EngineConfig& config, float I, int npw);

// Level sum R_c = sum gamma^2 / (E_lambda - E_lab) of the levels within 0.1 in L and J;
// infinite when such a level of non-zero width lies at E_lab itself.
float LevelSum(const std::vector<EarlyLevel>& amplitudes, const EarlyChannel& c, float elab);
// Collision elements of the channels through the diagonal matrix M = 1 - R i P inverted
// and multiplied with R (matrix order `order`): U_c = Omega_c (1 + 2i sqrt(P) X sqrt(P))
// Omega_c. R and omega are per channel, P per L; an infinite R (a level at the energy)
// gives the limit U_c = -Omega_c^2. A singular matrix ends the run with
// "singular collision matrix at E=<E>".
std::vector<Complex> CollisionElements(const std::vector<EarlyChannel>& channels,
                                       const std::vector<float>& R,
                                       const std::vector<Complex>& omega, const float* P, int order,
                                       float elab);
// The Blatt-Biedenharn nuclear sum of one channel-spin pass over the Legendre orders
// 0..orders-1: sum Z^2 Re[conj(T_c1) T_c2] P_L (without the sign and the factors).
float NuclearSum(const FactorialTable& f, const std::vector<EarlyChannel>& channels,
                 const std::vector<Complex>& T, float S, int orders, const float* legendre);

// Legendre polynomials P_0..P_19 at the angle in degrees (x = cos(angle / 57.295776)).
std::array<float, 20> LEGP20(float angle);

// The resonance sums of rmatrix-proton-engine-4 at one energy.
struct LevelSumTerms {
  int npw = 0, mode = 0;
  float ecm = 0.0f, angle = 0.0f, spin = 0.0f, mp = 0.0f, mt = 0.0f, rho = 0.0f;
  int energyIndex = 1;
  const double* F = nullptr;  // F_L, G_L at rho, indexed by L
  const double* G = nullptr;
  const float* sigma = nullptr;  // Coulomb phases sigma_L (sigma_0 = 0)
  const float* phi = nullptr;    // potential phases phi_L
};
// Coupling table Z(L1, J1, L2, J2, d, L) and the log-factorial table, filled at the first
// energy (energyIndex 1) and read afterwards.
struct XsangStore {
  FactorialTable factorials;
  std::vector<float> Z;
  std::array<float, 20> P{};
};
// Returns the resonance, interference and potential terms in b/sr:
// X / (8 (2I + 1) K) with K = 4.784468 mu E.
float XSANG(XsangStore& store, const LevelSumTerms& t, const std::vector<EarlyLevel>& levels);

}  // namespace rmatrix
