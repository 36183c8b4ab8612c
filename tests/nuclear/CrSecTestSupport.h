#pragma once
// Data sets of an isotope for the evaluation tests: Rutherford sets and
// tabulated sets built point by point, referenced by the isotope in order.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Isotope.h"

namespace zorvik::test {

constexpr double Pi = 3.141592653589793;
constexpr double Deg = Pi / 180.0;
constexpr double M1H = 1.00783, M2H = 2.0141, M3He = 3.01603, M4He = 4.0026;
constexpr double M12C = 12.0, M28Si = 27.9769;

// An isotope with the data sets it refers to; the sets live as long as it.
class TIsotopeWithSets {
 public:
  TIsotopeWithSets(int Z, double M) : Iso(Z, M) {}

  TIsotope Iso;

  // Rutherford set of projectile (Z1, M1): RBS, ERD or RBS2; returns its number.
  int AddRutherford(TCrSecKind Typ, int Z1, double M1, double EMin = 1.0, double EMax = 1e5) {
    auto s = std::make_unique<TCrSecData>(0, false);
    if (Typ == TCrSecKind::ERD)
      s->SetERDRutherford(Z1, M1, Iso.Z(), Iso.M());
    else
      s->SetRBSRutherford(Z1, M1, Iso.Z(), Iso.M(), Typ);
    s->EMin = EMin;
    s->EMax = EMax;
    return Add(std::move(s));
  }

  // Tabulated set of projectile (Z1, M1) from file data: (E, value) pairs in
  // the unit CrSecDataTyp; the window spans the points unless given.
  TCrSecData& AddTable(TCrSecKind Typ, int CrSecDataTyp, int Z1, double M1,
                       std::initializer_list<std::pair<double, double>> Points, double EMin = -1.0,
                       double EMax = -1.0) {
    auto s = std::make_unique<TCrSecData>(2, false);
    s->Typ = Typ;
    s->CrSecDataTyp = static_cast<std::int8_t>(CrSecDataTyp);
    s->ZA = Z1;
    s->MA = M1;
    s->ZAA = Iso.Z();
    s->MAA = Iso.M();
    const bool recoil = Typ == TCrSecKind::ERD || Typ == TCrSecKind::ERDNonRutherford;
    s->ZB = recoil ? Iso.Z() : Z1;
    s->MB = recoil ? Iso.M() : M1;
    s->ZBB = recoil ? Z1 : Iso.Z();
    s->MBB = recoil ? M1 : Iso.M();
    for (const auto& [E, Sigma] : Points) s->AddDataPoint(E, Sigma, 0.0, 0.0, false);
    s->EMin = EMin >= 0.0 ? EMin : Points.begin()->first;
    s->EMax = EMax >= 0.0 ? EMax : (Points.end() - 1)->first;
    TCrSecData& ref = *s;
    Add(std::move(s));
    return ref;
  }

  // The number of the set last added.
  int Last() const { return Iso.NumCrSecs; }

 private:
  int Add(std::unique_ptr<TCrSecData> s) {
    Iso.CrSecData[++Iso.NumCrSecs] = s.get();
    Sets.push_back(std::move(s));
    return Iso.NumCrSecs;
  }

  std::vector<std::unique_ptr<TCrSecData>> Sets;
};

}  // namespace zorvik::test
