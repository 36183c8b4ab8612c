#pragma once

// Tables of Legendre coefficients of angular distributions: the reader and the
// distributions of one state at given energies, with the Coulomb correction of the
// elastic state of a charged projectile.

#include <string>
#include <vector>

namespace reaction {

struct ReactionEngine;

struct LegendreTable {
  static constexpr int kEnergies = 200, kStates = 20, kCoefficients = 250, kAngles = 180;
  static constexpr int kAngleTable = 500;  // entries of the per-angle tables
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
  // Coefficients of state s at energy i: countAt[(s - 1) kEnergies + i - 1].
  std::vector<int> countAt = std::vector<int>(static_cast<std::size_t>(kStates) * kEnergies, 0);
  // The angles theta = 1..180 degrees of the last distribution and the last distribution
  // of each state, angle t at [t - 1] and [s][t - 1].
  std::vector<double> angle = std::vector<double>(kAngleTable, 0.0);
  std::vector<std::vector<double>> sigma =
      std::vector<std::vector<double>>(kStates + 1, std::vector<double>(kAngleTable, 0.0));
  static std::size_t Index(int s, int l) {
    return (static_cast<std::size_t>(s - 1) * kCoefficients + static_cast<std::size_t>(l)) *
           kEnergies;
  }
  int CountAt(int s, int i) const {
    return countAt[static_cast<std::size_t>(s - 1) * kEnergies + static_cast<std::size_t>(i - 1)];
  }
};

// Reads a table from `unit` into `table`: the header, the states, then records of one
// state at one energy until the end of the file. A projectile outside the particle
// table, more states or energies than the table holds, and a record of an unlisted
// state (return code 30) stop the run.
void LEGTAB(ReactionEngine& eng, int unit, LegendreTable& table);

// Distributions of the state (parity, J, Ex) at the nen energies into the state's
// per-angle table, written to `unit` when iprint is not 0. The first build writes a
// heading per energy and the Coulomb-corrected lines of a charged projectile's elastic
// state, and stops at an energy outside the table; the later builds write the plain
// lines only, interpolate the coefficients the two bracketing energies hold and skip
// energies outside the table.
void ANGLEOUT(ReactionEngine& eng, LegendreTable& table, int iprint, int unit, int iza2, int iza1,
              const std::string& parity, float J, float Ex, int nen, const double* energies);

// Coded tables of TABVAL: for each light particle (n, p, d, t, h, a, g) a grid of up to
// 200 points and, per order, values and slopes on it. Nothing in the engines fills them.
struct CodedTables {
  static constexpr int kParticles = 7, kPoints = 200, kOrders = 20;
  struct Particle {
    int points = 0;  // grid points
    int orders = 0;  // orders tabulated
    std::vector<float> grid = std::vector<float>(kPoints, 0.0f);
    // Values and slopes of order j (1-based) at [(j - 1) kPoints + point].
    std::vector<float> value = std::vector<float>(static_cast<std::size_t>(kOrders) * kPoints);
    std::vector<float> slope = std::vector<float>(static_cast<std::size_t>(kOrders) * kPoints);
  };
  std::vector<Particle> particle = std::vector<Particle>(kParticles);
};

// The highest order whose interpolated value at x is above 0 for the particle of ZA
// `code` (scanning stops at the first order above 1 that is not); 0 for empty tables. A
// code outside the particle table stops the run.
int TABVAL(const CodedTables& tables, int code, float x);

}  // namespace reaction
