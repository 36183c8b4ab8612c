#pragma once

// Tables of Legendre coefficients of angular distributions: the reader and the
// distributions of one state at given energies, with the Coulomb correction of the
// elastic state of a charged projectile.

#include <string>
#include <vector>

namespace engine {
class RunTime;
}

namespace reaction {

struct LegendreTable {
  static constexpr int kEnergies = 200, kStates = 20, kCoefficients = 250, kAngles = 180;
  int targetZA = 0, projectileZA = 0;
  int states = 0;                                                                // states listed
  int energies = 0;                                                              // energies read
  std::vector<std::string> parity = std::vector<std::string>(kStates + 1, " ");  // 1-based
  std::vector<float> J = std::vector<float>(kStates + 1, 0.0f);
  std::vector<float> Ex = std::vector<float>(kStates + 1, 0.0f);
  std::vector<double> E = std::vector<double>(kEnergies, 0.0);    // energy i at E[i - 1]
  std::vector<double> k = std::vector<double>(kEnergies, 0.0);    // of state 1
  std::vector<double> eta = std::vector<double>(kEnergies, 0.0);  // of state 1
  // Coefficient l (0-based) of state s at energy i: a[Index(s, l) + i - 1].
  std::vector<double> a =
      std::vector<double>(static_cast<std::size_t>(kStates) * kCoefficients * kEnergies, 0.0);
  std::vector<int> count = std::vector<int>(kStates + 1, 0);  // coefficients per state
  // The last distribution of each state, theta = 1..180 degrees at [s][theta - 1].
  std::vector<std::vector<double>> sigma =
      std::vector<std::vector<double>>(kStates + 1, std::vector<double>(kAngles, 0.0));
  static std::size_t Index(int s, int l) {
    return (static_cast<std::size_t>(s - 1) * kCoefficients + static_cast<std::size_t>(l)) *
           kEnergies;
  }
};

// Reads a table from `unit` into `table`: the header, the states, then records of one
// state at one energy until the end of the file. A projectile outside the particle
// table, more states or energies than the table holds, and a record of an unlisted
// state (return code 30) stop the run.
void LEGTAB(engine::RunTime& rt, int unit, LegendreTable& table);

// Distributions of the state (parity, J, Ex) at the nen energies into the state's
// per-angle table, written to `unit` when iprint is not 0.
void ANGLEOUT(engine::RunTime& rt, LegendreTable& table, int iprint, int unit, int iza2, int iza1,
              const std::string& parity, float J, float Ex, int nen, const double* energies);

}  // namespace reaction
