#pragma once

// Angular distributions of an elastic channel or a direct transition: the amplitude
// matrix Z between spin projections from partial-wave amplitudes, its values at the
// angles with the Coulomb amplitude of elastic scattering, cross-sections, Rutherford
// cross-sections and ratios, polarisations and tensors, and the Legendre coefficients of
// the cross-section.
//
// Spins are doubled integers; a projection index i = 1..n stands for the doubled
// projection n - 2i + 1. Z holds complex values (real, imaginary) with the partial wave
// L = 0..NLM-1 fastest, then the projections of the target before (MTI), the
// projectile (NSI), the ejectile (NSF) and the target after (MTF); entries in sqrt(mb).
// The amplitudes at the angles F have the angle fastest, then the same four projections.

#include <cstddef>
#include <vector>

#include "engines/reaction/core/FixedArray.h"

namespace reaction {

struct ReactionEngine;
struct ReactionProfile;

// Work arrays of the angular step, allocated once per run from the profile's limits.
struct AngularWorkspace {
  explicit AngularWorkspace(const ReactionProfile& profile);
  FixedArray<double> Z;         // elastic amplitude matrix of ELSCAT
  FixedArray<double> F;         // amplitudes at the angles
  FixedArray<double> legendre;  // P_L^M at one angle
  FixedArray<double> S;         // sum of |F|^2 per angle
  FixedArray<double> re, im;    // spin observables of one rank and projection
};

// Per-angle results (nth values each).
struct AngularOutputs {
  double* rutherford;
  double* sigma;  // mb/sr
  double* ratio;  // to Rutherford
  double* polarization;
  double* vector2;  // the incoming particle's vector quantity
  double* T22;
  double* T21;
  double* T20;
};

// Where amplitudes go while the resonance sum runs: the compound-calculation flag, the
// shared energy index, the sum's partial-wave count and its direct amplitude array, the
// element (ie, L, mI, ms, mb, mB) at the 1-based position
// 2 ie - 1 + L S1 + (mI - 1) S2 + (ms - 1) S3 + (mb - 1) S4 + (mB - 1) S5.
struct CompoundStore {
  int flag = 0;
  int* energyIndex = nullptr;
  int partialWaves = 0;
  double* direct = nullptr;
  std::size_t S1 = 0, S2 = 0, S3 = 0, S4 = 0, S5 = 0;
  // The layout of the resonance sum: S1 = 2 nener, S2 = nlwave S1, S3 = (2I+1) S2,
  // S4 = (2s+1) S3, S5 = (2sb+1) S4.
  static CompoundStore ResonanceSum(int nener, int nlwave, int twoI1, int twoS1, int twoSb1,
                                    double* direct, int* energyIndex);
  std::size_t Position(int ie, int L, int mI, int ms, int mb, int mB) const;
};

// Elastic channel of projectile spin 2s on a spin-0 target: Z from the partial
// amplitudes `amp` (complex, entry (m, L) at 2((m - 1) NLM + L)), then RESUME with
// kind 1. Returns the integrated cross-section signuc (mb).
void ELSCAT(ReactionEngine& eng, AngularWorkspace& ws, const CompoundStore* store, int twoS,
            int NLM, int nth, double k, double eta, const double* amp, double& signuc,
            const float* angles, const AngularOutputs& out);

// Observables of the amplitude matrix Z at the nth c.m. angles (degrees); kind 1 adds
// the Coulomb amplitude. Z holds at most lezmatr elements. With the store's flag set
// the amplitudes go to the store instead and nothing else is computed.
void RESUME(ReactionEngine& eng, AngularWorkspace& ws, const CompoundStore* store, int kind,
            int twoSa, int twoJa, int twoSb, int twoJb, int NLM, double k, double eta,
            const double* Z, int lezmatr, double& signuc, int nth, const float* angles,
            const AngularOutputs& out);

// Spin observables of rank k and projection q of the outgoing (POLCF1) and incoming
// (POLCF2) particle from the amplitudes F at nth angles and their sums S.
void POLCF1(ReactionEngine& eng, int k, int q, const double* F, const double* S, double* re,
            double* im, int nth, int twoSa, int twoJa, int twoSb, int twoJb);
void POLCF2(ReactionEngine& eng, int k, int q, const double* F, const double* S, double* re,
            double* im, int nth, int twoSa, int twoJa, int twoSb, int twoJb);

// The later builds' forms of POLCF1 and POLCF2, with the angle amplitudes A, the sums B
// and the outputs C (real parts) and D (imaginary parts): LEGCF1 clears results below
// the single-precision 1e-10, LEGCF2 keeps them. Negative doubled spins and amplitudes
// beyond the profile's angle-amplitude limit stop the run.
void LEGCF1(ReactionEngine& eng, int k, int q, const double* A, const double* B, double* C,
            double* D, int nth, int twoSin, int twoIin, int twoSout, int twoIout);
void LEGCF2(ReactionEngine& eng, int k, int q, const double* A, const double* B, double* C,
            double* D, int nth, int twoSin, int twoIin, int twoSout, int twoIout);

// Legendre coefficients B[0..2 NLM - 2] of the cross-section of Z.
void LEGCF3(ReactionEngine& eng, int twoSa, int twoJa, int twoSb, int twoJb, int NLM,
            const double* Z, double* B, int& nB);

}  // namespace reaction
