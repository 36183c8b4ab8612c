#pragma once

// Optical-potential data of the channel being calculated: the 26-word parameter block
// that every consumer of an optical potential reads, the channel quantities that the
// potentials and the kinematics share, and the energy-dependent parameter set of the
// potential shapes.

#include <array>

namespace reaction {

// Parameter block in its documented word order; depths in MeV, radius parameters and
// diffusenesses in fm. Every word a potential set does not name is 0.
struct PotentialBlock {
  float Vv = 0, rvv = 0, avv = 0;      // real volume
  float Vd = 0, rvd = 0, avd = 0;      // real surface
  float Wv = 0, rwv = 0, awv = 0;      // imaginary volume
  float Wd = 0, rwd = 0, awd = 0;      // imaginary surface
  float Vsor = 0, rsor = 0, asor = 0;  // real spin-orbit
  float Wsoi = 0, rsoi = 0, asoi = 0;  // imaginary spin-orbit
  float rcou = 0, wcou = 0, acou = 0;  // Coulomb
  std::array<float, 5> further = {};   // the five further words
};
static_assert(sizeof(PotentialBlock) == 26 * sizeof(float), "26 single-precision words");

// Channel quantities of the channel being set up.
struct ChannelQuantities {
  int nopt = 0, irad = 0, irel = 0, ires9 = 0, ispo = 0;  // channel options
  float Z1 = 0, Z2 = 0;                                   // projectile and target charge
  float A = 0;                                            // target mass number
  float asymmetry = 0;                                    // (N - Z) / A of the target
  float coulombTerm = 0;                                  // Z2 / R13 for a charged projectile
  float coulombCorrection = 0;                            // 0.4 x the Coulomb term
  float fermiEnergy = 0;                                  // MeV
  float radiusScale = 0;     // R13: target mass^(1/3) of the channel set-up
  float twoMuOverHbar2 = 0;  // MeV^-1 fm^-2
  float etaSqrtEcm = 0;      // eta sqrt(Ecm), MeV^1/2
  int projectileZA = 0;      // of the channel set-up
  int targetZA = 0;
};

// Energy-dependent parameter set of the real volume depth, the imaginary depths and the
// two correction depths. No input fills it; it stays zero unless a caller sets it.
struct EnergyDependentSet {
  static constexpr int kTablePoints = 100;
  struct Table {
    int n = 0;  // points used, at most kTablePoints
    std::array<float, kTablePoints> E = {};
    std::array<float, kTablePoints> value = {};
  };
  float E0 = 0, V0 = 0, b = 0;   // reference energy, strength and slope of the real depth
  float rv = 0, av = 0;          // real volume geometry
  float sv = 0, rw = 0, aw = 0;  // imaginary volume scale and geometry
  float sd = 0, rd = 0, ad = 0;  // imaginary surface scale and geometry
  // 1 imaginary volume depth, 2 its correction, 3 imaginary surface depth, 4 its correction
  std::array<Table, 4> tables = {};
  float dVv = 0, dVs = 0;  // correction depths
  float lastVv = 0;        // copy of the last real volume depth
};

}  // namespace reaction
