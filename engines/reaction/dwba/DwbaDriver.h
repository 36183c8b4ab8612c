#pragma once

// The DWBA driver: for every energy the optical model of the entrance channel, then for
// every final level the exit channel at the energy left after the Q value and the level's
// excitation, its transition amplitudes and angular distribution. Elastic and per-level
// distributions go to ".lv1" .. ".l10" (levels beyond to units 61 and up), the ratios to
// Rutherford of a charged projectile to ".rut", the integral cross-sections of all
// energies to unit 49. The resonance sum asks it for one level's amplitudes per energy.

#include <vector>

#include "engines/reaction/core/DwbaInput.h"
#include "engines/reaction/dwba/DwbaAmplitudes.h"
#include "engines/reaction/optical/IntegralTables.h"
#include "engines/reaction/optical/OpticalModel.h"

namespace reaction {

struct ReactionEngine;
struct ReactionProfile;

// Workspaces and tables of the DWBA calculations of a run.
struct DwbaRun {
  explicit DwbaRun(const ReactionEngine& eng);
  OpticalWorkspace ws;
  // Angles, the elastic table (state 1), the ratio to Rutherford (state 0), the level
  // rows (state i = level index), the Rutherford table and the integral tables.
  IntegralTables tables;
  DwbaWork work;
  int ie = 0;                  // current energy index
  float E = 0;                 // current energy (MeV, laboratory)
  std::vector<float> ecm;      // c.m. energy per energy index
  std::vector<double> direct;  // one level's amplitudes in the resonance sum's order
  // Angle-integrated cross-section (mb) per level index at the current energy.
  std::vector<double> integrated = std::vector<double>(DwbaInput::kLevels + 1, 0.0);
};

// All energies of the grid; iflag the output switch of the objective function.
void CALCDW(ReactionEngine& eng, DwbaRun& run, int iflag);
// One energy E: the entrance channel and DWCHAN. ione not 0 calculates DWBA level ilev
// only, up to its amplitudes.
void DWENER(ReactionEngine& eng, DwbaRun& run, int iprint, float E, int ilev, int ione);
// The exit levels of one energy.
void DWCHAN(ReactionEngine& eng, DwbaRun& run, int iprint, double E, int ilev, int ione);

// Cross-section factor c of the amplitude by the transition type: c0 the kinematic factor,
// T1 the level's first parameter, D = 10000 dnorm, ha / hb the channel steps, fiv the
// isovector factor; the isovector product in single precision unless inDouble.
double DwbaNormalisation(int itype, double c0, float T1, double D, double ha, double hb, double fiv,
                         bool inDouble = false);

// DWBA level number whose 2J is twoJ and whose excitation energy is within 0.00001 MeV of
// ex; 0 when there is none.
int DwbaLevelOf(const ReactionEngine& eng, int twoJ, float ex);
// Amplitudes of DWBA level k at the laboratory energy E in the order of the resonance
// sum's direct array (l' fastest over its partial waves, then mI, ms, mb, mB); 0 for
// partial waves the DWBA does not have and at an energy where the level is closed.
const double* DwbaDirectAmplitudes(ReactionEngine& eng, DwbaRun& run, float E, int k);

// Puts the DWBA steps of this folder (the DWBA records, the energy loop, the final-state
// search and the direct amplitudes of the resonance sum) into a build's profile.
void AddDwbaSteps(ReactionProfile& profile);
// The same for the later builds (dwba-engine-2, dwba-engine-3): the steps are shared, and
// their profiles' rules give the later records, form factors and energy step.
void AddLaterDwbaSteps(ReactionProfile& profile);

}  // namespace reaction
