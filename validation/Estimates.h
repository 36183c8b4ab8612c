#pragma once
// Physics estimates for the advice of the checks and for the calculators,
// computed without a simulation: the Coulomb barrier of a projectile-target
// pair, the energy of the largest electronic stopping of hydrogen and helium
// ions, stopping powers of an element or a layer, the energy loss and its
// straggling across one layer or a whole stack (also restricted to the heavy
// elements), the energy spread by multiple scattering, and the kinematic
// factors of elastic scattering and recoil.
//
// Units: energies keV, masses u, angles rad, areal densities 1e15 atoms/cm^2,
// stopping keV per 1e15 atoms/cm^2, variances keV^2.
//
// The energy-loss estimates change the stack they are given: its layer
// boundaries are set and its surface-reach cache is cleared, and its
// elements are prepared for the projectile from temporary stopping lists,
// whose references are cleared again when the lists are freed (the next
// simulation initialises its objects anew). They must not run while a
// simulation uses the same objects; the engine hands control to the event
// loop during a run, so a caller of the main loop must not start an
// estimate while a calculation is under way.

#include <array>
#include <map>
#include <memory>
#include <string>

class TCalc;
class TTarget;

// Key of the Coulomb-barrier table: projectile atomic and mass number,
// target atomic number.
struct TZMZ {
  int Z1 = 0;
  int M1 = 0;
  int Z2 = 0;

  friend bool operator<(const TZMZ& A, const TZMZ& B) {
    if (A.Z1 != B.Z1) return A.Z1 < B.Z1;
    if (A.M1 != B.M1) return A.M1 < B.M1;
    return A.Z2 < B.Z2;
  }
};

// Coefficients of the barrier fit of one projectile: barrier in MeV =
// Slope * Z2 + Intercept.
struct TCBFitCoefficients {
  int Z1 = 0;
  int M1 = 0;  // mass number
  double Slope = 0;
  double Intercept = 0;
};

// The fit's table; row 0 stands for every other projectile.
extern const std::array<TCBFitCoefficients, 14> CBFitTable;

// The Coulomb barriers in the centre-of-mass frame (keV) read from
// Path->AtomDataPath + "CoulombBarriers.dat"; pairs without a record take
// the fit.
class TCBData {
 public:
  // Creates the table and reads the file (ReadTable).
  TCBData();
  virtual ~TCBData() = default;
  TCBData(const TCBData&) = delete;
  TCBData& operator=(const TCBData&) = delete;

  // Two header lines, then records "Z1 M1 Z2 B" (B in MeV; the rest of a line
  // is ignored). A repeated key keeps its first record; a line that does not
  // hold three integers and a number is skipped. False (after the read-file
  // error box) when the file cannot be opened; the table is then empty.
  bool ReadTable();
  // The table value, else the fit.
  double CoulombBarrier(const TZMZ& ZMZ) const;
  // (Slope * Z2 + Intercept) * 1000 of the projectile's row; 0 for a
  // projectile outside the fit.
  static double CBFit(const TZMZ& ZMZ);

  std::map<TZMZ, double> CBTable;
};

// Barrier (keV, laboratory frame) of projectile (Z1, M1) on a nucleus (Z2, M2):
// the centre-of-mass barrier times (M1 + M2) / M2; 0 when |M2| <= 1e-20.
double CoulombBarrier(int Z1, double M1, int Z2, double M2);

// Energy of the stopping maximum (keV/amu) of hydrogen (ZProjectile 1) or
// helium (2) in the target elements 1..92.
class TStoppingMaximum {
 public:
  static constexpr int MaxZ2 = 92;

  TStoppingMaximum() = default;
  virtual ~TStoppingMaximum() = default;

  int ZProjectile = 0;
  // Entries 1..92 (index 0 unused); entries the file does not set stay 0.
  std::array<double, MaxZ2 + 1> FStoppingMaximum{};

  // Reads "StopMax_H.dat" (Z 1) or "StopMax_He.dat" (Z 2) from
  // Path->StopDataPath: rows of target atomic number and keV/amu. A missing
  // file sets every entry to 150 (hydrogen) or 250 (helium) keV/amu and gives
  // false; another Z reads nothing and gives false.
  bool ReadStoppingMaximum(int Z);
  // Table value of Z2 (limited to 1..92) times M1; 0 unless Z1 = ZProjectile.
  double StoppingMaximum(int Z1, double M1, int Z2) const;
};

// Both tables, read on creation.
class TStoppingMaxima {
 public:
  TStoppingMaxima();
  virtual ~TStoppingMaxima() = default;
  TStoppingMaxima(const TStoppingMaxima&) = delete;
  TStoppingMaxima& operator=(const TStoppingMaxima&) = delete;

  // Energy (keV) of the stopping maximum of (Z1, M1) in Z2; 0 for Z1 other
  // than 1 or 2.
  double StoppingMaximum(int Z1, double M1, int Z2) const;

  std::array<std::unique_ptr<TStoppingMaximum>, 3> Maximum;  // 1 hydrogen, 2 helium
};

// Stopping of (Z1, M1) at E in element Z2 with the models of Calc: the
// Andersen-Ziegler formulas (with nuclear stopping when chosen), or the
// tabulated models 1, 2, 3, 4 and 7 (0 outside their tables); 0 for E <= 0,
// neutrons, photons and models without implementation.
double StoppingInElement(int Z1, double M1, double E, int Z2, const TCalc& Calc);
// Stopping in layer LayerNr (1-based) of Target; 0 for an invalid number.
double StoppingInLayer(int Z1, double M1, double E, TTarget& Target, int LayerNr,
                       const TCalc& Calc);
// Mean energy loss and variance of the energy distribution of (Z1, M1),
// entering with E at normal incidence, across layer LayerNr; both 0 for an
// invalid number.
void EnergyLossInLayer(int Z1, double M1, double E, TTarget& Target, int LayerNr, const TCalc& Calc,
                       double& ELoss, double& ELossVariance);
// The same across the whole stack: a foil from its back to its front, the
// other kinds from the front to the back; both 0 without layers.
void EnergyLossInTarget(int Z1, double M1, double E, TTarget& Target, const TCalc& Calc,
                        double& ELoss, double& ELossVariance);
// EnergyLossInTarget in a copy of Target that keeps, in every layer, only
// the elements with c >= cmin and Z >= Zmin (renormalised); Target is not
// changed.
void EnergyLossInTargetHeavy(int Z1, double M1, double E, const TTarget& Target, const TCalc& Calc,
                             double cmin, int Zmin, double& ELoss, double& ELossVariance);
// FWHM (keV) that multiple scattering adds to the energy distribution after
// the stack; Calc is not changed.
double EnergySpreadByMSInTarget(int Z1, double M1, double E, TTarget& Target, const TCalc& Calc);

// Kinematic factors (E'/E) of projectile mass M1 on target mass M2 at the
// scattering angle Theta: elastic first solution, second solution (M1 > M2
// only), recoil of the target atom (0 beyond 1.570795 rad).
double ElasticKinematicFactor(double M1, double M2, double Theta);
double SecondKinematicFactor(double M1, double M2, double Theta);
double RecoilKinematicFactor(double M1, double M2, double Theta);

// The barrier table of the program; null outside Initialization ..
// Finalization, when CoulombBarrier takes the fit.
void EstimatesInitialization();
void EstimatesFinalization();
