#pragma once

// Integral quantities of a solved channel (strength functions, potential radius,
// volume integrals and rms radii) and the engine's text tables: the per-energy angular
// sections of the level and summary files and the integral cross-sections of a channel
// as functions of energy. Tables are 1-based: entry 0 is unused.

#include <string>
#include <vector>

namespace reaction {

struct ReactionEngine;

// Spin, parity and excitation energy (MeV) of a state; state 1 is the ground state.
struct StateData {
  float J = 0;
  std::string parity = "+";
  float Ex = 0;
};

struct IntegralTables {
  static constexpr int kEnergies = 3000;
  static constexpr int kAngles = 500;
  static constexpr int kStates = 51;  // states 0..50 of the per-angle tables
  IntegralTables();

  // Per energy.
  std::vector<float> total, reaction, shapeElastic, absorption, s0, s1, s2, Rprime, limit;
  // VOLRMS: volume integral (MeV fm^3) and rms radius (fm) of the real volume, imaginary
  // volume and imaginary surface terms, combined rms radii of the real and imaginary parts.
  std::vector<float> Jv, rmsV, Jwv, rmsWv, Jwd, rmsWd, rmsReal, rmsImag;
  // Per angle: angles, Rutherford; per level I: cross-section (I = 0 the elastic ratio
  // to Rutherford, I = 1 the elastic cross-section), compound and direct parts.
  std::vector<float> angle, rutherford;
  std::vector<std::vector<float>> xs, compound, direct;
  std::vector<StateData> state;  // 1..kStates - 1
  std::vector<float> levelSum;   // per angle: the last sum over levels EXCOUT formed
  std::vector<double> coulomb;   // Coulomb functions of STRFUN

  // Clears the nine per-energy tables of a channel.
  void ClearEnergyTables();
};

// Strength functions s0, s1, s2 and the potential radius R' at energy ie from the
// channel's transmission coefficients T (entry (m - 1) NLM + L for spin index m).
// irad 1..4 chooses the channel radius, iform 1..3 the function of T.
void STRFUN(ReactionEngine& eng, IntegralTables& tab, int irad, int iform, int ie, int NLM,
            double Ecm, double k, double eta, double sigse, double sigR, const double* T);

// Volume integrals and rms radii of the current potential at energy ie.
void VOLRMS(ReactionEngine& eng, IntegralTables& tab, int ie);

// Integral tables of one channel over the run's energies to `unit`.
void INTOUT(ReactionEngine& eng, const IntegralTables& tab, int unit, int istr, int Z,
            const std::string& psym, const std::string& tsym, int A, int iabs);

// Angular sections of one energy E to units 51, 47, 50 + I for level I, 49 and 18.
// nlev counts the levels beyond the ground state (those past level 50 of the tables are
// not written), or in a profile whose level tables start at the ground state all levels
// (at most 50, like nsum; nth at most 500, larger counts stop the run).
void EXCOUT(ReactionEngine& eng, IntegralTables& tab, float E, float Exlim, int iel, int nlev,
            int icomp, int nsum, int nth, int Z, const std::string& psym, const std::string& tsym,
            int A);

}  // namespace reaction
