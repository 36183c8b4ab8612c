/*
 * Compares particles by atomic number and by mass number, so 4.0026 and 4 are one isotope.
 */
#include "physics/nuclear/Nuclides.h"

#include <cmath>

bool SameIsotopeMass(double M1, double M2) { return std::nearbyint(M1) == std::nearbyint(M2); }

bool SameIsotopeMass(int AM, double M) { return std::nearbyint(M) == static_cast<double>(AM); }

bool SameElement(int Z1, int Z2) { return Z1 == Z2; }

bool IsIon(int Z) { return Z > 0; }
