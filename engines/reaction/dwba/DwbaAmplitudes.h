#pragma once

// DWBA transition amplitudes of one level at one energy: the radial form factor of each
// angular-momentum transfer (collective, isovector or single-particle transfer) with the
// finite-range and non-locality corrections, its radial integrals between the distorted
// waves of the two channels, and their recoupling into the amplitudes between magnetic
// substates, expanded in the exit partial waves.

#include <array>
#include <vector>

#include "engines/reaction/dwba/FormFactorTables.h"
#include "engines/reaction/dwba/RadialIntegrals.h"

namespace reaction {

struct ReactionEngine;
struct OpticalWorkspace;

// Zeros z_n(l) of d j_l(x) / dx, n = 1..8 (entry n - 1), l = 0..6, z_1(0) = 0, rounded to
// four decimals: the wave numbers of the free solutions of the finite-range expansion.
const std::array<std::array<float, 8>, 7>& BesselDerivativeZeros();

// Work areas of the amplitude step, sized once per run.
struct DwbaWork {
  static constexpr int kPoints = 2000;  // points of the form factor and local-energy arrays
  explicit DwbaWork(int lezmatr);

  // Spins of the transition, doubled: entrance projectile and target, exit projectile and
  // final level; each also as a multiplicity.
  int twoSa = 0, twoSa1 = 1, twoJA = 0, twoJA1 = 1, twoSb = 0, twoSb1 = 1, twoJB = 0, twoJB1 = 1;
  FormFactorTables tables;
  std::vector<double> Fre, Fim;     // form factor F(r_i) of the current transfer
  std::vector<double> Pa, Qa, K2a;  // local energies of the entrance channel
  std::vector<double> Pb, Qb, K2b;  // and of the exit channel, fm^-2
  std::vector<double> kLocal;       // local k^2 of the level's single-particle state
  TransferState state;              // the state's constants for the radial integrals
  double mux = 0;                   // the state's reduced mass (u)
  int lezmatr = 0;                  // doubles of the amplitude area
  std::vector<double> V;            // amplitudes V(l_b; M_A, mu_a, mu_b, M_B)
  long long Nres = 0;               // doubles of V the level uses
  bool warnedNoMultipole = false;   // the console has been told that a type gets none
  // Grows the radial arrays to NRA points.
  void Size(int NRA);
};

// Amplitudes of DWBA level index i (level number k) at the laboratory energy E (MeV) from
// the solved entrance and exit slots: the transfer list (rebuilt for itype 4), the
// selection of each entry, its form factor and radial integrals, and the recoupling into
// w.V with the amplitude factor (Are, Aim). NLM and NRA are slot 1's, h its step.
void zmatrdw(ReactionEngine& eng, OpticalWorkspace& ws, DwbaWork& w, int iprint, double E, int i,
             int k, int NLM, int NRA, double h, double Are, double Aim);

// Form factor of multipole L2 / 2 for level index i into w.Fre, w.Fim by the transition
// type, then the finite-range and non-locality corrections. kind receives the
// single-particle state's kind for itype 4 (0 otherwise).
void DWRINT(ReactionEngine& eng, OpticalWorkspace& ws, DwbaWork& w, int iprint, int& kind, int i,
            int k, int L2, int NLM, int NRA, double h);

// Finite-range correction of the form factor of multipole L in the local-energy form, in
// place; nothing for equal projectile masses.
void DWRSUB(const ReactionEngine& eng, DwbaWork& w, int L, double fnrng, int NRA);

}  // namespace reaction
