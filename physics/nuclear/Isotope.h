#pragma once
// An isotope of an element as a scattering centre: atomic number, mass,
// abundance within its element and the chosen cross-section data sets.

#include "physics/nuclear/Constants.h"

class TCrSecData;

constexpr int MaxIsotopeCrSecs = 20;

class TIsotope {
 public:
  // Empty isotope: Z -1, M 0.
  TIsotope();
  TIsotope(int AZ, double AM);
  // Copy of AIsotope; with none, every field stays zero.
  explicit TIsotope(const TIsotope* AIsotope);
  virtual ~TIsotope() = default;

  TIsotope(const TIsotope&) = delete;
  TIsotope& operator=(const TIsotope&) = delete;

  void Reset();
  // Copies Z, M, c and the data-set references; nothing when AIsotope is null.
  void SetEqual(const TIsotope* AIsotope);

  int Z() const { return F_Z; }
  double M() const { return F_M; }
  void Set_Z(int Value);
  void Set_M(double Value);
  void SetZAndM(int AZ, double AM);

  // Abundance within the element, 0..1.
  double c = 0.0;
  // Data sets of the list of loaded cross-sections that apply to this
  // isotope; owned by that list, never freed here.
  int NumCrSecs = 0;
  TArray1<TCrSecData*, MaxIsotopeCrSecs> CrSecData{};

 private:
  int F_Z = 0;
  double F_M = 0.0;
};
