/*
 * Looks up an isotope's mass and spin and an element's name by scanning the text tables anew on
 * each call; nothing is cached.
 */
#include "apps/pernalto/IsotopeLibrary.h"

#include <cmath>

#include "core/StringUtils.h"

TIsotopeRecord FindIsotope(const std::string& Folder, int Z, int A) {
  TIsotopeRecord found;
  TFreeFormatReader table;
  if (!table.Open(Folder + "/TableOfIsotopes.txt")) return found;
  for (int i = 0; i < kIsotopeRecords; ++i) {
    int z = 0, a = 0;
    double mass = 0, spin = 0;
    if (!table.ReadInteger(z) || !table.ReadInteger(a) || !table.ReadReal(mass) ||
        !table.ReadReal(spin))
      break;
    // No break on a match, so a later duplicate wins.
    if (z == Z && a == A) found = {mass, spin, z};
  }
  return found;
}

std::string FindElementName(const std::string& Folder, int Z) {
  std::string name;
  TFreeFormatReader table;
  if (!table.Open(Folder + "/NamesOfIsotopes.txt")) return name;
  for (int i = 0; i < kNameRecords; ++i) {
    int key = 0;
    std::string word;
    if (!table.ReadInteger(key) || !table.ReadWord(word)) break;
    if (key == Z) name = word;
  }
  return name;
}

// Integer division: A = 13 gives 6, hence 6000 keV.
double DefaultBeamEnergy(int A) { return (A / 2) * 1000.0; }

bool IsHalfIntegerSpin(double Spin) {
  const double twice = 2 * Spin;
  // 1.5 doubles to 3 and passes; 0.3 doubles to 0.6 and fails.
  return std::isfinite(twice) && std::fabs(twice - std::nearbyint(twice)) < 1e-9;
}
