#pragma once
// Elements: the element table read at start (symbols, densities, natural
// isotopes, mean masses of Z 0..100) with its symbol hash table, elements as
// table entries and target components, and the names of nuclides and
// reactions.

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "core/Modes.h"
#include "core/StoppingModels.h"
#include "physics/nuclear/CrSecKinds.h"
#include "physics/nuclear/Isotope.h"
#include "physics/nuclear/Nuclides.h"

class TCalc;
class TCrSecData;
class TListOfCrSecs;
class TListOfStops;
class TListOfStraggs;
class TStopData;
class TStraggData;

constexpr int MaxElementIsotopes = 10;
constexpr int MaxTableZ = 100;
constexpr int MaxElementStops = 100;

// Canonical two-character symbol: trimmed, a one-letter name padded with a
// blank, lower case with the first letter raised ("fe" -> "Fe", "o" -> "O ");
// the neutron is "nn"; empty, longer than two characters or "xx" give "XX".
std::string NormalizeElementName(std::string_view Name);
bool IsUnknownElement(std::string_view Name);
// Both names normalise to the same symbol (two unknown names count as equal).
bool SameElementName(std::string_view Name1, std::string_view Name2);

// An element: identity, bulk data, concentration in its layer, its owned
// isotopes and references to the stopping and straggling data of the
// program's lists. Names are two characters; a one-letter symbol carries a
// trailing blank ("H "). The unknown element is "XX" with Z -1, the neutron
// "nn" with Z 0.
//
// Units: masses in u, energies in keV (E0 total, E per mass unit keV/amu),
// angles in rad, stopping in keV per 1e15 atoms/cm^2, straggling in keV^2 per
// 1e15 atoms/cm^2. In the stopping functions the element is the target (Z2 =
// Z, M2 = M) and (Z1, M1) the projectile.
class TElement {
 public:
  TElement();
  TElement(int Z0, bool UseIsotopes);
  // Copy of AElement (isotopes as new objects, data references as
  // references); with none, the empty element.
  explicit TElement(const TElement* AElement);
  virtual ~TElement();

  TElement(const TElement&) = delete;
  TElement& operator=(const TElement&) = delete;

  // Frees the isotopes and makes the element unknown; the stopping
  // references stay.
  void Reset(bool KeepConcentration);
  void SetEqual(const TElement* Element, bool KeepConcentration);
  // A new stopping-data object referenced in the next slot; null at
  // MaxElementStops. The caller owns it (throw-away elements of the table
  // generators).
  std::unique_ptr<TStopData> CreateStopData(int AZ1, double AM1, int AZ2);
  // "n" for the neutron, else Name.
  std::string DisplayName() const;

  // --- Isotopes
  // Appends a copy; false at MaxElementIsotopes.
  bool AddIsotope(const TIsotope* AIsotope);
  // False unless 1 <= iso <= NumIsotopes.
  bool DeleteIsotope(int iso);
  void DeleteIsotopesExceptOne();
  void DeleteAllIsotopes();
  // IsotopeName (unit function) of Z and the mass of isotope iso; for an
  // invalid iso the bare element name.
  std::string IsotopeName(int iso, bool Isotopes) const;
  std::string IsotopeDisplayName(int iso, bool Isotopes) const;
  // Abundances rescaled to sum 1; without a positive sum the natural
  // composition is reloaded.
  void NormaliseIsotopes();
  bool ContainsIsotope(int AZ, double AM) const;
  // First isotope of mass number AM; null when none.
  TIsotope* GetIsotope(int AM) const;
  // (Z, mass) of every isotope with abundance >= cmin and above 0, from slot
  // 1; N counts.
  void MakeListOfIsotopes(int& N, TZandMList& IsotopeList, double cmin) const;
  // One isotope of mass number AM with the table's exact mass (0 when the
  // table has none) and abundance 1.
  void SetToIsotope(int AM);
  // One isotope carrying the mean mass, mass number Round(mean mass).
  void SetToMeanIsotope();
  void SetToAbundantIsotope();
  // Every isotope's abundance equals the table's (within 1e-6) at the same
  // position; an element with more isotopes than the table is not natural.
  bool IsNatural() const;
  // The abundances sum to 1 within 0.001.
  bool IsConcentrationOK() const;
  // Sum of abundance times mass over the isotopes (not normalised).
  double MeanM() const;

  // --- Table data
  // By symbol; "D ", "T " give a hydrogen isotope, "A " helium-4 under that
  // name; an unknown name gives the unknown element. c is kept.
  void GetAtomData(std::string_view ElementName, bool UseIsotopes);
  // By atomic number; outside the table the unknown element (c and the
  // stopping references kept).
  void GetAtomData(int Z0, bool UseIsotopes);
  // Hydrogen reduced to the isotope of mass number Round(M), named "H ",
  // "D " or "T "; other masses give the unknown element with c 0.
  void GetHydrogenIsotopeData(double AM);
  // Fresh table data that keep c and the abundances of the isotopes the
  // element holds; table isotopes it lacks get abundance 0.
  void UpdateAtomData(bool BIsotopes);

  // --- Initialisation before a calculation
  // M := MeanM; every isotope takes the element's Z.
  void InitData();
  // Binds every isotope to its chosen data sets; false when an isotope had to
  // refuse sets beyond its capacity.
  bool InitCrSec(const TListOfCrSecs& ListOfCrSecs);
  // Provides the stopping data of the particles ProjList[1..NumProj] in this
  // element, stopping at the first that fails, then references every entry
  // of the list for this element. False when data are missing, when the
  // element lacks a density but charged particles must cross it, or when
  // the list holds more than MaxElementStops entries for it (the first
  // MaxElementStops are referenced).
  bool InitStop(const TZandMList& ProjList, int NumProj, TListOfStops& StopList, const TCalc& Calc);
  bool InitStragg(const TZandMList& ProjList, int NumProj, TListOfStraggs& StraggList);
  // InitData, InitCrSec, then stopping and straggling data for every
  // incident and outgoing particle of the chosen data sets; false when one
  // of the steps failed.
  bool Init(const TListOfCrSecs& ListOfCrSecs, TListOfStops& StopList, TListOfStraggs& StraggList,
            const TCalc& Calc);

  // --- Cross-sections and kinematics on the isotopes or the mean mass
  // Rutherford data sets of projectile (Z1, M1) on every isotope (RBSTyp RBS
  // first, RBS2 second kinematic solution), each isotope bound to them; false
  // when an isotope had to refuse sets.
  bool AddRBSRutherford(int Z1, double M1, TCrSecKind RBSTyp, TListOfCrSecs& ListOfCrSecs);
  bool AddERDRutherford(int Z1, double M1, TListOfCrSecs& ListOfCrSecs);
  // Atoms per cm^3; 0 without a mass.
  double ARho() const;
  // Rutherford backscattering (first solution) on the mean mass with the
  // screening model of the calculation, mb/sr.
  double CrossSecRutherford(int Z1, double M1, double E0, double Theta,
                            TScreeningModel ScreeningModel) const;
  // Elastic kinematic factor (first solution) and recoil factor on the mean mass.
  double K_Projectile(double M1, double Theta) const;
  double K_Recoil(double M1, double Theta) const;

  // --- Multiple-scattering units of projectile Z0 in this element
  // D in 1e15 atoms/cm^2; tau reduced thickness; PhiRed reduced angle.
  double ScreeningRadius_LS(int Z0) const;  // cm
  double Mu(int Z0, double E0) const;
  double DToTau(int Z0, double D) const;
  double TauToD(int Z0, double Tau) const;
  double PhiToPhiRed(int Z0, double E0, double Phi) const;
  double PhiRedToPhi(int Z0, double E0, double PhiRed) const;
  // Half width of the angular distribution after thickness D (MSModel 0
  // Szilagyi, 1 Amsel).
  double MS_DeltaPhi(int Z0, double E0, double D, TMSModel MSModel) const;

  // --- Stopping
  // Fractional effective charge of a heavy ion (E in keV/amu) and of helium.
  double Qeff(int Z1, double E) const;
  double QeffHe(double E0) const;
  // Stopping with the models of Calc from the element's stopping data.
  double Stopping(int Z1, double M1, double E0, const TCalc& Calc) const;
  // Nuclear stopping in the universal potential (E0 in keV).
  double Stopping_Nuclear(double E0, double Z0, double M0) const;
  // Andersen-Ziegler: hydrogen (E keV/amu), helium (E0 keV), heavy ions.
  double Stopping_H_AZ(const TStopData& SData, double E, bool HighEStopping) const;
  double Stopping_He_AZ(const TStopData& SData, double E0, double M0) const;
  double Stopping_HI_AZ(const TStopData& SData, double E0, double M0, bool HighEStopping) const;
  // Ziegler-Biersack of the entry's projectile (E0 keV), and by kind (keV/amu).
  double Stopping_ZB(const TStopData& SData, double E0) const;
  double Stopping_H_ZB(const TStopData& SData, double E) const;
  double Stopping_He_ZB(const TStopData& SData, double E, double M0) const;
  double Stopping_HI_ZB(const TStopData& SData, double E, double M0) const;
  // KKKNS of H or He in C or Si; 0 for other pairs.
  double Stopping_H_He_KKKNS(const TStopData& SData, double E0, double M0) const;
  // Interpolation in the entry's table; 0 outside it.
  double Stopping_All_XY(const TStopData& SData, double E0) const;
  // Neutrons and photons lose no energy.
  double Stopping_n(const TStopData& SData, double E0) const;
  double Stopping_Gamma(const TStopData& SData, double E0) const;

  // --- Straggling
  // Chu correction of the Bohr straggling at E (keV/amu); 1 without data.
  double Factor_Chu(double E) const;
  double ElStraggling_Bohr(int Z1) const;
  double ElStraggling_Chu(int Z1, double M1, double E0) const;
  double ElStraggling_Yang(int Z1, double M1, double E0) const;
  // By StragglingModel; 0 without straggling.
  double ElStraggling(int Z1, double M1, double E0,
                      TElectronicStragglingModel StragglingModel) const;

  // Report: name and concentration, then every isotope with its abundance.
  void WriteFile(std::ostream& F) const;

  std::int16_t NumStops = 0;
  // References into the stopping list; never freed here.
  TArray1<TStopData*, MaxElementStops> StopData{};
  // Reference into the straggling list, or null; never freed here.
  TStraggData* StraggData = nullptr;
  std::string Name = "XX";
  double M = 0.0;    // mean atomic mass, u
  int Z = -1;        // -1 unknown, 0 neutron
  double Rho = 0.0;  // g/cm3
  double c = 0.0;    // atomic fraction in the layer
  int NumIsotopes = 0;
  TArray1<std::unique_ptr<TIsotope>, MaxElementIsotopes> Isotope;

  // The element's stopping data of projectile (Z1, mass number of M1).
  const TStopData* FindStopData(int Z1, double M1) const;

 private:
  // Isotopes freed, unknown identity, no straggling data; c and the
  // stopping references kept.
  void MakeUnknown();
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

  // The entry of Z, null outside the table.
  const TElement* Entry(int Z) const;

  int NumberOfElements = 0;
  std::array<std::unique_ptr<TElement>, MaxTableZ + 1> Element;

 private:
  THashTable HashTable;
};

// The element table; null outside Initialization .. Finalization.
extern TListOfElements* ListOfElements;

// Mass a stopping table file of a pair is made for: the file is named by the
// mass number alone, so its content must not depend on which mass of that
// number asked first. The mass of the isotope with that mass number in the
// element table to 1e-6 u (helium-4: 4.002603), the mass number where the
// table has no such isotope or is not read.
double StoppingTableMass(int Z1, double M1);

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
