#pragma once
// Writers of the estimate tables that the program computes itself: the
// Coulomb barriers of the barrier fit ("CoulombBarriers.dat") and the
// energies of the electronic stopping maximum of hydrogen and helium
// ("StopMax_H.dat", "StopMax_He.dat") from the Andersen-Ziegler stopping.
// They need Path (the stopping folder with "STOPH.DAT" and "STOPHE.DAT"),
// the message object and the element table. Files are replaced in one step
// and lines end with CR LF; a failed write shows the write-file error.

#include <string>

// Energy per mass unit (keV/amu) at which the Andersen-Ziegler electronic
// stopping of hydrogen (Z1 1) or helium-4 (Z1 2) in element Z2 is largest:
// the best point of a logarithmic grid from 1 to 10000 keV/amu, refined by a
// golden-section search between its neighbours. 0 when the coefficients of
// the pair cannot be read or Z1 is neither 1 nor 2.
double AndersenZieglerStoppingMaximum(int Z1, int Z2);

// Two header lines, then "Z2 E" (keV/amu) for Z2 = 1..92.
bool WriteStoppingMaximumTable(const std::string& FileName, int Z1);
// Two header lines, then "Z1 M1 Z2 B" (B in MeV) of the fit for every
// projectile of the fit and every target element 1..100 of the element
// table (the barrier key holds the target's atomic number only).
bool WriteCoulombBarrierTable(const std::string& FileName);
