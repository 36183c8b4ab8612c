#pragma once
// The isotope tables beside the program: "TableOfIsotopes.txt" (314 records
// Z A mass spin) and "NamesOfIsotopes.txt" (118 records Z name), each read
// as a stream of fields, so line breaks carry no meaning. Records that a
// table lacks or that cannot be read match nothing; a missing table matches
// nothing.

#include <string>

inline constexpr int kIsotopeRecords = 314;
inline constexpr int kNameRecords = 118;
// Masses below this (u) are no nucleus of the library.
inline constexpr double kLightestMass = 1.0078;

struct TIsotopeRecord {
  double Mass = 0;
  double Spin = 0;
  int FoundZ = 0;  // 0 when no record matched
};

// The last record of Z and A in the isotope table of Folder.
TIsotopeRecord FindIsotope(const std::string& Folder, int Z, int A);
// The name of the last record keyed Z in the name table of Folder; empty
// when none.
std::string FindElementName(const std::string& Folder, int Z);

// The beam energy (keV) the setup boxes start at: A div 2 MeV.
double DefaultBeamEnergy(int A);

// Whether a spin is a whole multiple of 1/2 (the interference term needs
// (-1)^(2s)).
bool IsHalfIntegerSpin(double Spin);
