#pragma once
// Result of a gamma-emission simulation: up to 100 gamma lines, each an
// energy (keV, unique within the list) with its accumulated counts.

#include <ostream>
#include <string>

#include "physics/nuclear/Nuclides.h"

constexpr int MaxPIGEGammas = 100;

class TPIGEList {
 public:
  TPIGEList() = default;
  explicit TPIGEList(const TPIGEList* APIGEList) { SetEqual(APIGEList); }
  TPIGEList(const TPIGEList&) = default;
  TPIGEList& operator=(const TPIGEList&) = default;

  void Reset() { NumGammas = 0; }
  void SetEqual(const TPIGEList* APIGEList);  // null is ignored

  // 1-based index of the line of energy E (exact match), appended with 0
  // counts when new; -1 when the list is full.
  int AddEGamma(double E);
  // Counts for a 101st distinct energy are dropped.
  void AddCounts(double E, double Counts);
  // Ascending energy, counts carried along (stable).
  void Sort();

  // Sorts, then writes the list to FileName through a temporary file in the
  // same folder, so that a failed write leaves an existing file intact.
  // Throws std::ios_base::failure when the file cannot be written.
  void WriteFile(const std::string& FileName);
  // Header "Energy (keV)<tab>Counts", then one line per gamma line in list
  // order. Throws std::ios_base::failure when the stream fails.
  void WriteFile(std::ostream& F) const;

  int NumGammas = 0;
  TArray1<double, MaxPIGEGammas> EGamma;       // keV
  TArray1<double, MaxPIGEGammas> CountsGamma;  // counts
};
