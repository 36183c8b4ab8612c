#pragma once
// Elements: the element table read at start (symbols, densities, natural
// isotopes, mean masses of Z 0..100) with its symbol hash table, elements as
// table entries and target components, and the names of nuclides and
// reactions.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "physics/nuclear/Constants.h"
#include "physics/nuclear/Isotope.h"

class TCrSecData;

constexpr int MaxElementIsotopes = 10;
constexpr int MaxTableZ = 100;

// An element: identity, bulk data, concentration in its layer and its owned
// isotopes. Names are two characters; a one-letter symbol carries a trailing
// blank ("H "). The unknown element is "XX" with Z -1.
class TElement {
 public:
  TElement();
  virtual ~TElement();

  TElement(const TElement&) = delete;
  TElement& operator=(const TElement&) = delete;

  void Reset(bool KeepConcentration);
  void DeleteAllIsotopes();

  // Sum of abundance times mass over the isotopes (not normalised).
  double MeanM() const;
  // IsotopeName (unit function) of Z and the mass of isotope iso; for an
  // invalid iso the bare element name.
  std::string IsotopeName(int iso, bool Isotopes) const;
  std::string IsotopeDisplayName(int iso, bool Isotopes) const;

  std::string Name = "XX";
  double M = 0.0;    // mean atomic mass, u
  int Z = -1;        // -1 unknown, 0 neutron
  double Rho = 0.0;  // g/cm3
  double c = 0.0;    // atomic fraction in the layer
  int NumIsotopes = 0;
  TArray1<std::unique_ptr<TIsotope>, MaxElementIsotopes> Isotope;
};

// Symbol code to atomic number. Slot codes run from -1 (not a symbol) to 701.
class THashTable {
 public:
  static constexpr int NumSlots = 703;

  // Every slot -1: no symbol is known before the table is built.
  THashTable();

  // A character's code minus that of "A".
  static std::uint8_t CharCode(char C);
  // Trimmed and upper-cased: one letter gives 0..25, two letters L1 L2 give
  // (L1 - A) + 26 (L2 - A) + 26, i.e. 26..701; anything else -1.
  static int GetElementHashCode(std::string_view Name);

  void Clear();
  std::int8_t& Slot(int Code) { return HashArray[static_cast<std::size_t>(Code + 1)]; }
  std::int8_t Slot(int Code) const { return HashArray[static_cast<std::size_t>(Code + 1)]; }

  std::array<std::int8_t, NumSlots> HashArray;
};

// The element table, Z 0 (the neutron) to at most 100, read from
// "ATOMDATA.DAT". Owns its entries.
class TListOfElements {
 public:
  TListOfElements() = default;
  virtual ~TListOfElements() = default;

  TListOfElements(const TListOfElements&) = delete;
  TListOfElements& operator=(const TListOfElements&) = delete;

  void Reset();
  // Reads Path.AtomDataPath + "ATOMDATA.DAT"; false after a reported error.
  bool ReadData();
  // Reads the given file; the whole file is checked before the table takes
  // it, so after any error the table is empty.
  bool ReadData(const std::string& FileName);
  void MakeHashTable();

  int HighestElement() const { return NumberOfElements - 1; }
  // Atomic number of a symbol, ignoring case and blanks at the ends; -1 when
  // the table has no such symbol.
  int ElementZ(std::string_view Name) const;
  // Table name; "XX" outside the table.
  std::string ElementName(int Z) const;
  // "n" for the neutron, else the table name; "XX" outside the table.
  std::string DisplayName(int Z) const;
  std::string IsotopeName(int Z, int iso, bool Isotopes) const;
  std::string IsotopeDisplayName(int Z, int iso, bool Isotopes) const;
  // "H ", "D ", "T " for mass numbers 1, 2, 3; else "XX".
  std::string HydrogenIsotopeName(double M) const;
  double ElementM(int Z) const;
  double ElementRho(int Z) const;
  // Exact mass of the first natural isotope with mass number M; 0 when none.
  double IsotopeM(int Z, int M) const;
  // Mass of the most abundant isotope (abundance above 0); 0 when none.
  double IsotopeAbundantM(int Z) const;
  // 1-based position of the isotope with mass number M; 0 when none.
  int IsotopeIso(int Z, int M) const;
  // An optional mass number, a symbol and an optional "nat", blanks anywhere:
  // "28Si", "nat Si", "Si". Name empty, Z -1 and M 0 when S is no such text.
  void ParseIsotope(std::string_view S, std::string& Name, int& Z, double& M) const;

  int NumberOfElements = 0;
  std::array<std::unique_ptr<TElement>, MaxTableZ + 1> Element;

 private:
  // The entry of Z, null outside the table.
  const TElement* Entry(int Z) const;

  THashTable HashTable;
};

// The element table; null outside Initialization .. Finalization.
extern TListOfElements* ListOfElements;

// Creates ListOfElements and reads it; Path and MessageDlgX must exist.
void ElementInitialization();
void ElementFinalization();

// Mass number in front of the display name ("28Si"); the name alone when
// Isotopes is false or the element is unknown.
std::string IsotopeName(int Z, double M, bool Isotopes);
// The mass rounded to the nearest integer (halves to even) as decimal text.
std::string IsotopeMass(double M);
// IsotopeName with the mass number raised.
std::string IsotopeDisplayName(int Z, double M, bool Isotopes);
// Target(projectile,outgoing)residual, e.g. "12C(4He,4He)12C".
std::string ReactionName(const TCrSecData& CrSecData, bool Isotopes);
