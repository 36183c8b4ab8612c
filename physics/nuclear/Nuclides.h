#pragma once
// Nuclides as (Z, M) pairs, fixed lists of them, and the identity tests of
// elements and isotopes shared by every list of particles.

#include <array>
#include <cassert>
#include <cstddef>

// Fixed array indexed 1..N, as the documented collections are numbered.
template <typename T, std::size_t N>
struct TArray1 {
  static constexpr int Capacity = static_cast<int>(N);
  std::array<T, N> Items{};

  T& operator[](int i) {
    assert(i >= 1 && i <= Capacity);
    return Items[static_cast<std::size_t>(i - 1)];
  }
  const T& operator[](int i) const {
    assert(i >= 1 && i <= Capacity);
    return Items[static_cast<std::size_t>(i - 1)];
  }
};

// A nuclide: atomic number (0 for neutron and photon) and mass in u (about 1
// for the neutron, 0 for the photon).
struct TZandM {
  int Z = 0;
  double M = 0.0;

  TZandM() = default;
  TZandM(int AZ, double AM) : Z(AZ), M(AM) {}
};

constexpr int MaxZandM = 1000;
constexpr int MaxElementZ = 100;

// Filled from index 1; the user keeps the count.
using TZandMList = TArray1<TZandM, MaxZandM>;
using TElementZList = TArray1<int, MaxElementZ>;

// Mass numbers are masses rounded to the nearest integer, halves to the even
// neighbour.

// Both masses give the same mass number.
bool SameIsotopeMass(double M1, double M2);
// M has the mass number AM.
bool SameIsotopeMass(int AM, double M);

bool SameElement(int Z1, int Z2);

// Neutrons and photons (Z 0) are no ions.
bool IsIon(int Z);
