#pragma once

// The form-factor tables of a collective transition, built from the entrance channel's
// optical potential at the energy of the step.

#include <vector>

#include "engines/reaction/dwba/FormFactors.h"

namespace reaction {

struct ReactionEngine;

// Radial form-factor tables of one multipole (step: element 0 of the DWBA parameters).
struct FormFactorTables {
  static constexpr int lpdubl = 48000;
  static constexpr int kAngularPoints = 1024;
  static constexpr int kFormFactorPoints = 2000;
  // Nuclear derivatives, four columns of NRA values: real volume, imaginary volume, real
  // surface, imaginary surface.
  std::vector<double> nuclear = std::vector<double>(lpdubl);
  std::vector<double> angular = std::vector<double>(2 * kAngularPoints);  // complex
  std::vector<double> coulomb = std::vector<double>(lpdubl);
  GaussRule fftypeRule, ffmultRule;
};

// The form factors of multipole L for DWBA level index i at the laboratory energy E
// (MeV). Table sizes and undefined shapes stop the run.
void loadfm(ReactionEngine& eng, FormFactorTables& tables, int iprint, int L, int i, double E);

}  // namespace reaction
