#pragma once
// Multiple small-angle scattering in reduced units: the reduced half width
// dPhi~ of the angular distribution and its shape exponent nu as functions of
// the reduced thickness tau, after Szilagyi (1995, MSModel 0) and Amsel
// (2003, Thomas-Fermi, MSModel 1). dPhi~(tau) of both models is tabulated on
// a fixed grid of 2048 points (file "MS_Tau_DPhi.dat" in the atomic-data
// folder); closed formulas serve above the table and write it.

#include <string>

#include "core/Modes.h"
#include "physics/nuclear/Nuclides.h"

class TMSData {
 public:
  static constexpr int NumPoints = 2048;
  // tau of point i: TauFirst * TauFactor^(i-1).
  static constexpr double TauFirst = 1e-6;
  static constexpr double TauFactor = 1.025;

  TArray1<double, NumPoints> TauData;                // reduced thickness, ascending
  TArray1<double, NumPoints> DeltaPhiData_Szilagyi;  // dPhi~ after Szilagyi
  TArray1<double, NumPoints> DeltaPhiData_Amsel;     // dPhi~ after Amsel
  std::string FileName;

  // Empty tables: every positive tau lies above them, so the closed forms apply.
  TMSData() = default;
  // The program's table: FileName := AtomDataPath + "MS_Tau_DPhi.dat", then
  // ReadDataFile (whose result is not used; a failure has shown its box).
  explicit TMSData(const std::string& AtomDataPath);

  void Reset() {}

  // Loads the three columns; a missing or malformed file shows the read-error
  // box and gives false, the points read so far being kept.
  bool ReadDataFile(const std::string& AFileName);
  // Writes the table from the closed formulas (temporary file, then rename).
  static bool WriteDataFile(const std::string& AFileName);
  // Writes tau, Nu_Szilagyi, Nu_Amsel on the same grid (a listing only).
  static bool WriteNuFile(const std::string& AFileName);

  // Shape exponents.
  static double Nu_Szilagyi(double Tau);
  static double Nu_Amsel(double Tau);
  static double Nu(TMSModel MSModel, double Tau);

  // Closed formulas of the reduced half width.
  static double DeltaPhi_Szilagyi_Full(double Tau);
  static double DeltaPhi_Amsel_Full(double Tau);

  // From the table, closed forms above it, 0 below it.
  double DeltaPhi_Szilagyi(double Tau) const;
  double DeltaPhi_Amsel(double Tau) const;
  double DeltaPhi(TMSModel MSModel, double Tau) const;

  // Inverse look-ups dPhi~ -> tau; power law above the table, 0 below it.
  double Tau_Szilagyi(double dPhi) const;
  double Tau_Amsel(double dPhi) const;
  double Tau(TMSModel MSModel, double dPhi) const;

  static double m(double Tau);
  // Chord width DeltaPhi / (nu + 1)^(1/nu) for model 0 or 1.
  static double DeltaEpsilon(TMSModel MSModel, double DeltaPhi, double Tau);
  // (Phi1^Nu + Phi2^Nu)^(1/Nu).
  static double AddPhi(double Phi1, double Phi2, double Nu);
  // Combination of two contributions a and b for the shape exponent Nu.
  static double ScalingFactor(double a, double b, double Nu);
};

// The program's multiple-scattering tables; null outside Initialization .. Finalization.
extern TMSData* MSData;

// Reads the table from Path->AtomDataPath; Path and MessageDlgX must exist.
void MSInitialization();
void MSFinalization();
