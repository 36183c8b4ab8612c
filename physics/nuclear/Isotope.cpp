#include "physics/nuclear/Isotope.h"

TIsotope::TIsotope() { Reset(); }

TIsotope::TIsotope(int AZ, double AM) : TIsotope() { SetZAndM(AZ, AM); }

TIsotope::TIsotope(const TIsotope* AIsotope) { SetEqual(AIsotope); }

void TIsotope::Reset() {
  F_Z = -1;
  F_M = 0.0;
  c = 0.0;
  NumCrSecs = 0;
}

void TIsotope::SetEqual(const TIsotope* AIsotope) {
  if (AIsotope == nullptr || AIsotope == this) return;
  SetZAndM(AIsotope->F_Z, AIsotope->F_M);
  c = AIsotope->c;
  NumCrSecs = AIsotope->NumCrSecs;
  for (int i = 1; i <= NumCrSecs && i <= MaxIsotopeCrSecs; ++i)
    CrSecData[i] = AIsotope->CrSecData[i];
}

void TIsotope::Set_Z(int Value) { F_Z = Value; }

void TIsotope::Set_M(double Value) { F_M = Value; }

void TIsotope::SetZAndM(int AZ, double AM) {
  F_Z = AZ;
  F_M = AM;
}
