#pragma once
// A small element table held in memory for the tests of elements: the
// neutron, H, He, C, O, Si and Cu with their natural isotopes (the slots in
// between stay empty), installed as the global ListOfElements.

#include <initializer_list>
#include <memory>
#include <utility>

#include "physics/nuclear/Element.h"

namespace zorvik::test {

class TSmallElementTable {
 public:
  TSmallElementTable() {
    Add(0, "nn", 0.0, {{1.00866491597, 1.0}});
    Add(1, "H ", 0.0708, {{1.0078250321, 0.999885}, {2.0141017780, 0.000115}, {3.0160492675, 0}});
    Add(2, "He", 0.122, {{3.0160293097, 1.37e-06}, {4.0026032497, 0.99999863}});
    Add(6, "C ", 2.2, {{12.0, 0.9893}, {13.0033548378, 0.0107}});
    Add(8, "O ", 1.14, {{15.9949146221, 0.99757}, {16.99913150, 0.00038}, {17.9991604, 0.00205}});
    Add(14, "Si", 2.33,
        {{27.9769265327, 0.922297}, {28.9764947, 0.046832}, {29.97377022, 0.030872}});
    Add(29, "Cu", 8.96, {{62.9296011, 0.6917}, {64.9277937, 0.3083}});
    Table.NumberOfElements = 30;
    Table.MakeHashTable();
    ListOfElements = &Table;
  }
  ~TSmallElementTable() { ListOfElements = nullptr; }
  TSmallElementTable(const TSmallElementTable&) = delete;
  TSmallElementTable& operator=(const TSmallElementTable&) = delete;

  const TElement& operator[](int Z) const { return *Table.Element[static_cast<std::size_t>(Z)]; }

  TListOfElements Table;

 private:
  void Add(int Z, const char* Name, double Rho,
           std::initializer_list<std::pair<double, double>> Isotopes) {
    auto e = std::make_unique<TElement>();
    e->Z = Z;
    e->Name = Name;
    e->Rho = Rho;
    for (const auto& [mass, abundance] : Isotopes) {
      TIsotope isotope(Z, mass);
      isotope.c = abundance;
      e->AddIsotope(&isotope);
    }
    e->M = e->MeanM();
    Table.Element[static_cast<std::size_t>(Z)] = std::move(e);
  }
};

}  // namespace zorvik::test
