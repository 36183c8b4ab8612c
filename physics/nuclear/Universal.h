#pragma once
// Universal screening table: the ratio of the cross-section in the universal
// interatomic potential to the unscreened Rutherford cross-section, in
// reduced units (reduced energy C = a * E_CM / (Z1 Z2 e^2), a the screening
// length), so that one table serves every projectile-target pair.
// 17 tables of ascending reduced energy, each with 81 centre-of-mass angles.
// Energies in keV, angles in rad, masses in u, lengths in cm,
// cross-sections in mb/sr.

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "core/Constants.h"

class TFreeFormatReader;

// Screening length of a pair, cm: 0.8853 Bohr radii / (Z1^0.23 + Z2^0.23).
double ScreeningLength(int Z1, int Z2);

// Highest laboratory energy covered by the table for (Z1, M1) on (Z2, M2);
// 0 without a table.
double UniversalEMax(int Z1, double M1, int Z2, double M2);
// Screening factor at the laboratory energy E and angle Theta of the
// scattered projectile, first kinematic solution; 0 outside the table.
double UniversalScreeningFactor(int Z1, double M1, int Z2, double M2, double E, double Theta);
// The same for the second solution of a projectile heavier than the target.
double UniversalScreeningFactor2(int Z1, double M1, int Z2, double M2, double E, double Theta);

// A damaged table file: a text where a number is expected. Carries the
// file name and the details of the read-error message.
class EUniversalFileError : public std::runtime_error {
 public:
  EUniversalFileError(std::string AFileName, const std::string& ADetails)
      : std::runtime_error(AFileName + ": " + ADetails),
        FileName(std::move(AFileName)),
        Details(ADetails) {}
  std::string FileName;
  std::string Details;
};

// One table at one reduced energy.
class TUniversalData {
 public:
  static constexpr int NumAngles = 81;

  // Reads one block from F: the reduced energy, then 81 lines of angle
  // (degrees) and reduced cross-section; a number missing at the end of the
  // file reads as 0. False when a text is not a number.
  bool ReadData(TFreeFormatReader& F);

  // Unscreened Rutherford cross-section in the centre-of-mass frame, mb/sr;
  // 0 below 1e-6 keV or 0.01 degree.
  static double Rutherford_CM(int Z1, int Z2, double E_CM, double Theta_CM);
  // The table's ratio to Rutherford at a centre-of-mass angle, linear in the
  // angle between nodes, extrapolated beyond the last node.
  double Screening(int Z1, int Z2, double Theta_CM) const;

  double C() const { return FC; }
  double lnC() const { return FlnC; }

 private:
  double FC = 0.0;
  double FlnC = 0.0;
  std::array<double, NumAngles> T{};   // rad, ascending
  std::array<double, NumAngles> CS{};  // cross-section per sr over a^2
};

// All 17 tables.
class TUniversal {
 public:
  static constexpr int NumTables = 17;
  static constexpr const char* CSFileName = "Universal_CS.dat";

  // Reads FileName. A missing file leaves every table zero (EMax 0 and every
  // factor 0) without a message; a damaged one throws EUniversalFileError.
  explicit TUniversal(const std::string& FileName);

  double ECMToC(int Z1, int Z2, double E_CM) const;
  double EToC(int Z1, double M1, int Z2, double M2, double E) const;
  double CToE(int Z1, double M1, int Z2, double M2, double C) const;
  double EMax(int Z1, double M1, int Z2, double M2) const;
  double ScreeningFactorCM(int Z1, int Z2, double E_CM, double Theta_CM) const;
  double ScreeningFactor(int Z1, double M1, int Z2, double M2, double E, double Theta) const;
  double ScreeningFactor2(int Z1, double M1, int Z2, double M2, double E, double Theta) const;

  const TUniversalData& Table(int k) const {
    return UniversalData[static_cast<std::size_t>(k - 1)];
  }

 private:
  void ReadData(const std::string& FileName);

  std::array<double, NumTables> C{};
  std::array<double, NumTables> lnC{};
  std::array<TUniversalData, NumTables> UniversalData{};
};

// The program's table, read from Path->CrSecDataPath + "Universal/" +
// "Universal_CS.dat"; null outside Initialization .. Finalization. A damaged
// file is reported through the message object and the exception is passed on,
// so that the start-up ends.
void UniversalInitialization();
void UniversalFinalization();
