#pragma once

// DWBA input of a run: the control words, the list of angular-momentum transfers, the
// numerical parameters, the final levels and the particle-hole states with their radial
// functions. Tables are 1-based as documented (entry 0 unused).

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace reaction {

// The 14-entry record of a single-particle state, 1-based (index 0 unused).
struct StateRecord {
  std::array<double, 15> e = {};
  double& operator[](int i) { return e[static_cast<std::size_t>(i)]; }
  double operator[](int i) const { return e[static_cast<std::size_t>(i)]; }
  double* tail() { return &e[11]; }  // entries 11..14
};

struct ParticleHoleState {
  static constexpr int kTable = 400;
  double EB = 0, step = 0;  // MeV, fm
  int twoJx = 0;
  std::string parity = "+   ";
  int iza2 = 0, iza1 = 0, npot = 0, Nb = 0, Lb = 0, twoJb = 0, Nra = 0, nom = 0;
  std::vector<double> kLocal = std::vector<double>(kTable);
  std::vector<double> wave = std::vector<double>(kTable);
  StateRecord record;
  int status = 0;  // 0 bound, 2 unbound
};

struct DwbaLevel {
  float ex = 0, J = 0;
  std::string parity = "    ";
  int twoJ = 0;
  std::array<float, 9> T = {};  // T1..T8
};

struct DwbaInput {
  static constexpr int kLevels = 50, kStates = 20, kTransfers = 50, kStatePoints = 200;
  int itype = 0, ndwl = 0, LPLUS = 0, nmult = 0, NRA = 0, nph = 0, iffang = 0, icoul = 0;
  std::array<int, kTransfers + 1> twoL = {}, twoJ = {}, twoS = {};
  // 1 pnla, 2 pnlb, 3 pnlx, 4 fnrng, 5 dnorm, 6 hdw; 0 the step used.
  std::array<float, 7> params = {};
  std::vector<DwbaLevel> levels = std::vector<DwbaLevel>(kLevels + 1);  // level index 1..50
  std::vector<ParticleHoleState> states = std::vector<ParticleHoleState>(kStates + 1);
  int stateCount = 0;
  float step() const { return params[0]; }
};

}  // namespace reaction
