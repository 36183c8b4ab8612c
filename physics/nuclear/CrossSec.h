#pragma once
// Cross-section data sets (one reaction with its kind, origin, angle, energy
// window and up to 2000 tabulated points) and the list of loaded data sets
// with their choice flags.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/Modes.h"
#include "physics/nuclear/CrSecKinds.h"
#include "physics/nuclear/Nuclides.h"

constexpr int MaxCrSecPoints = 2000;

// Energies E[1..2000] (keV) and values Sigma[1..2000]; the error block uses
// the same layout for the energy and value errors.
struct TDataPoints {
  TArray1<double, MaxCrSecPoints> E;
  TArray1<double, MaxCrSecPoints> Sigma;
};

// Typ: kind of data (TCrSecKind).
// DataTyp: origin of the values: 0 internal (no points), 2 R33 file, 4 data
//   file (IDF or xzvk); 1 and 3 are retired.
// CrSecDataTyp: 0 differential (mb/sr), 1 total (mb), 2 ratio to Rutherford,
//   3 no usable units.
class TCrSecData {
 public:
  explicit TCrSecData(int ADataTyp = 0, bool CreateErrorPoints = false);
  virtual ~TCrSecData();

  TCrSecData(const TCrSecData&) = delete;
  TCrSecData& operator=(const TCrSecData&) = delete;

  void CreateData(bool CreateDataPoints, bool CreateErrorPoints);
  void DestroyData();
  // Clears every field except DataTyp and the point blocks.
  void Reset();
  // Copies every field except EnFactor and SigFactor, and the points;
  // nothing when CrSecData is null.
  virtual void SetEqual(const TCrSecData* CrSecData);

  bool HasData() const { return PDataPoint != nullptr; }
  bool HasErrorData() const { return PDataPointError != nullptr; }
  bool IsXYData() const { return DataTyp == 2 || DataTyp == 4; }
  bool IsRutherford() const {
    return Typ == TCrSecKind::RBS || Typ == TCrSecKind::ERD || Typ == TCrSecKind::RBS2;
  }
  bool IsNonRutherford() const {
    return Typ == TCrSecKind::EBS || Typ == TCrSecKind::ERDNonRutherford || Typ == TCrSecKind::NRA;
  }
  bool IsPhotonic() const { return Typ == TCrSecKind::PIXE || Typ == TCrSecKind::PIGE; }
  bool IsScattering() const { return Typ == TCrSecKind::RBS || Typ == TCrSecKind::EBS; }
  bool IsScattering(double E) const { return IsScattering() && InWindow(E); }
  bool IsRecoil() const { return Typ == TCrSecKind::ERD || Typ == TCrSecKind::ERDNonRutherford; }
  bool IsRecoil(double E) const { return IsRecoil() && InWindow(E); }
  // Mode 0 particle spectra, 1 gamma lines, anything else every set.
  bool UsableData(TSimulationMode SimulationMode) const;
  bool ConsistentData() const;
  double MLight() const;
  double MHeavy() const;
  bool IsDataForLight() const { return MBB >= MB; }
  bool IsSorted() const;
  std::string ReactionString() const;
  std::string DisplayString() const;
  std::string GenericFileName() const;
  bool IsMorvantis() const;
  bool IsMorvantis(double Theta) const;
  bool IsMorvantis(int ZAA0, int ZA0, int ZB0, int ZBB0, double MAA0, double MA0, double MB0,
                   double MBB0, double Q0, bool AllIsotopes0, double Theta) const;
  double MorvantisVersionNr() const;

  void SetRBSRutherford(int Z1, double M1, int Z2, double M2, TCrSecKind RBSTyp);
  void SetERDRutherford(int Z1, double M1, int Z2, double M2);
  void AddDataPoint(double E, double Sigma, double EErr, double SigmaErr, bool AddErrorPoints);
  void DeleteDataPoint(int i);
  void Sort();

  std::string FileName;
  std::uint8_t TagNr = 0;
  std::string Reaction;
  std::string Source;
  double DataAngle = 0.0;       // rad; -1 for total cross-sections
  std::int8_t AngleSystem = 0;  // 0 laboratory, 1 centre of mass
  double MAA = 0.0, MA = 0.0, MB = 0.0, MBB = 0.0;
  std::int32_t ZAA = -1, ZA = -1, ZB = -1, ZBB = -1;
  double Q = 0.0;                 // keV
  double EGamma = -1.0;           // keV; -1 when the set is no gamma line
  std::int32_t n = 0;             // level of the residual nucleus
  double EMin = 0.0, EMax = 0.0;  // incident energy window, keV
  TCrSecKind Typ = TCrSecKind::RBS;
  std::int8_t DataTyp = 0;
  std::int8_t CrSecDataTyp = 0;
  bool AllIsotopes = false;
  double EnFactor = 1.0, SigFactor = 1.0;
  std::int32_t NumPoints = 0;
  std::unique_ptr<TDataPoints> PDataPoint;
  std::unique_ptr<TDataPoints> PDataPointError;

 private:
  bool InWindow(double E) const { return EMin <= E && E <= EMax; }
};

// Whether two sets come from the same data file; in "CRSDA.DAT", which holds
// several sets, the tag numbers must agree as well.
bool SameCrSecDataFile(const std::string& FileName1, std::uint8_t TagNr1,
                       const std::string& FileName2, std::uint8_t TagNr2);
// The same data set of the same reaction.
bool IdenticalCrSecData(const TCrSecData& A, const TCrSecData& B);
// Typ of a set read from a file, from its masses, Q and gamma energy.
TCrSecKind GetReactionTyp(const TCrSecData& CrSecData);

using TFileNames = std::vector<std::string>;

constexpr int MaxCrSecs = 1000;

class TListOfCrSecs {
 public:
  TListOfCrSecs() = default;
  virtual ~TListOfCrSecs() = default;

  TListOfCrSecs(const TListOfCrSecs&) = delete;
  TListOfCrSecs& operator=(const TListOfCrSecs&) = delete;

  void Reset();
  void SetEqual(const TListOfCrSecs& ListOfCrSecs);
  bool ForcedAddCrSec(const TCrSecData& ACrSecData, bool AChoose, bool AUserSelected);
  bool AddCrSec(const TCrSecData& ACrSecData, bool AChoose);
  void AddDummy(int Z1, double M1);
  void AddRBSRutherford(int Z1, double M1, int Z2, double M2, TCrSecKind RBSTyp);
  void AddERDRutherford(int Z1, double M1, int Z2, double M2);
  void DeleteCrSec(int CrSecNr);
  void DeleteIsotope(int Z, double M);
  void DeleteElement(int Z);
  void UpdateProjectile(int Z, double M);
  void UpdateIsotopes(const TZandMList& IsotopeList, int NumIsotopes);
  void UpdateElements(const TElementZList& ElementZList, int NumElements);
  void SetUserSelected(bool Value);

  int CrSecInList(const TCrSecData& ACrSecData) const;
  bool IdenticalReaction(int i, int j) const;
  void DeleteIdenticalReactions();
  int FindCrSec(const std::string& FileName, const std::string& AName) const;
  void DuplicateFileNames(TFileNames& ListOfFiles1, TFileNames& ListOfFiles2) const;
  int ScatteringIndex(int Z, double M, double E) const;
  int Scattering2Index(int Z, double M, double E) const;
  int RecoilIndex(int Z, double M, double E) const;
  bool IsScatteringChoosen(int Z, double M, double EMin, double EMax) const;
  bool IsScattering2Choosen(int Z, double M, double EMin, double EMax) const;
  bool IsRecoilChoosen(int Z, double M, double EMin, double EMax) const;
  bool OverlapRange(int i, int j, double& EMin, double& EMax) const;
  bool Overlap() const;
  // With a list, appends one message per overlapping pair.
  bool Overlap(std::vector<std::string>* ListOfOverlaps) const;

  int NumberOfChoosenCrSecs() const;
  bool NRAChoosen() const;
  bool NRAChoosenLowerEnergy(double E) const;
  bool RBSChoosen() const;
  bool NonRBSChoosen() const;
  bool CrSecSeleced(int Z) const;
  bool CrSecSeleced(int Z, double M) const;
  int MaxOutgoingZ() const;
  double NearestBreakEnergy(double E) const;
  void MakeListOfProjectiles(int& NumProj, TZandMList& ProjList) const;
  void MakeListOfTargetIsotopes(int& NumTargetIsotopes, TZandMList& TargetList) const;
  // The "Reactions in the spectrum" section of the printed report.
  void WriteFile(std::ostream& F) const;

  // --- Selection rules (CrSecSelect.cpp) -----------------------------------
  // They change only the Choose and UserSelected flags and the energy windows.
  // The forms with Z act on the sets whose target ZAA is Z; the forms with Z
  // and M on those whose target is of element Z with the mass number of M
  // (AllIsotopes not consulted). Theta is the laboratory scattering angle (rad).

  // Rutherford sets of the kind chosen with the full window (0.001 keV to
  // 1e6 keV), the tabulated sets they replace unchosen; every set of the
  // element or isotope becomes user-selected.
  void SelectRBSRutherford(int Z);
  void SelectRBSRutherford(int Z, double M);
  void SelectRBS2Rutherford(int Z);  // RBS2 only
  void SelectRBS2Rutherford(int Z, double M);
  void SelectERDRutherford(int Z);
  void SelectERDRutherford(int Z, double M);
  void SelectRutherford(int Z);  // RBS, second solution, ERD
  void SelectRutherford(int Z, double M);
  void SelectRutherfordAll();  // Z = 1 to 100
  // Rutherford sets of the kind unchosen and user-selected.
  void UnselectRBSRutherford(int Z);
  void UnselectRBSRutherford(int Z, double M);
  void UnselectRBS2Rutherford(int Z);
  void UnselectRBS2Rutherford(int Z, double M);
  void UnselectERDRutherford(int Z);
  void UnselectERDRutherford(int Z, double M);
  void UnselectRutherford(int Z);
  void UnselectRutherford(int Z, double M);
  void UnselectRutherfordAll();
  // Rutherford sets of the kind chosen and user-selected; windows and other
  // sets left alone.
  void SelectRBSRutherfordNoUnselect(int Z);
  void SelectRBSRutherfordNoUnselect(int Z, double M);
  void SelectERDRutherfordNoUnselect(int Z);
  void SelectERDRutherfordNoUnselect(int Z, double M);
  // Window cut of the tabulated sets (EBS, resp. ERDNonRutherford): a set that ends at or
  // below EMin is unchosen, a chosen one starts at EMin at the earliest; all
  // become user-selected. Calculator sets are spared when KeepMorvantis.
  void UnselectRBSNoRutherford(int Z, double EMin, bool KeepMorvantis);
  void UnselectRBSNoRutherford(int Z, double M, double EMin, bool KeepMorvantis);
  void UnselectERDNoRutherford(int Z, double EMin, bool KeepMorvantis);
  void UnselectERDNoRutherford(int Z, double M, double EMin, bool KeepMorvantis);
  // Choose false; UserSelected untouched.
  void UnselectAll();
  void UnselectAll(int Z);
  void UnselectAll(int Z, double M);

  // The first set of isotope (Z, M) of Rutherford kind Typ (RBS, ERD or
  // RBS2); -1 when none or for any other Typ.
  int FindRutherford(int Z, double M, TCrSecKind Typ) const;
  // Isotope form: the window end of that first set only. Element form: of
  // every set of element Z whose Typ equals Typ.
  void SetRutherfordEMin(int Z, double M, TCrSecKind Typ, double EMin);
  void SetRutherfordEMin(int Z, TCrSecKind Typ, double EMin);
  void SetRutherfordEMax(int Z, double M, TCrSecKind Typ, double EMax);
  void SetRutherfordEMax(int Z, TCrSecKind Typ, double EMax);
  void SetRBSRutherfordEMin(int Z, double M, double EMin);
  void SetRBSRutherfordEMin(int Z, double EMin);
  void SetRBS2RutherfordEMin(int Z, double M, double EMin);
  void SetRBS2RutherfordEMin(int Z, double EMin);
  void SetERDRutherfordEMin(int Z, double M, double EMin);
  void SetERDRutherfordEMin(int Z, double EMin);
  void SetRBSRutherfordEMax(int Z, double M, double EMax);
  void SetRBSRutherfordEMax(int Z, double EMax);
  void SetRBS2RutherfordEMax(int Z, double M, double EMax);
  void SetRBS2RutherfordEMax(int Z, double EMax);
  void SetERDRutherfordEMax(int Z, double M, double EMax);
  void SetERDRutherfordEMax(int Z, double EMax);

  // Data of the outside calculator. A reaction is given by the target,
  // incident, detected and residual particles, Q and AllIsotopes, as
  // TCrSecData::IsMorvantis matches them. The choice rule (value v) sets
  // Choose := v and UserSelected := true when ForcedSelect, and otherwise
  // only changes Choose of a set the user has not fixed.
  int FindNextMorvantis(int ZAA, int ZA, int ZB, int ZBB, double MAA, double MA, double MB,
                        double MBB, double Q, bool AllIsotopes, double Theta, int iStart) const;
  int FindFirstMorvantis(int ZAA, int ZA, int ZB, int ZBB, double MAA, double MA, double MB,
                         double MBB, double Q, bool AllIsotopes, double Theta) const;
  // The earliest set of the largest version; -1 when none.
  int FindHighestVersionMorvantis(int ZAA, int ZA, int ZB, int ZBB, double MAA, double MA,
                                  double MB, double MBB, double Q, bool AllIsotopes,
                                  double Theta) const;
  // Chooses entry i when it is the newest calculator set of its reaction at
  // Theta, switches off the calculator sets of the other isotope kind and
  // lets Rutherford data take over below its window and other tabulated data
  // above it.
  void SelectMorvantisByIndex(int i, double Theta, bool ForcedSelect);
  // Isotope-specific sets first, natural-element sets second, so that the
  // natural-element data win.
  void SelectMorvantis(int Z, double Theta, bool ForcedSelect);
  void SelectMorvantis(double Theta, bool ForcedSelect);
  // Moves the choice of calculator sets at another angle to the newest set of
  // the same reaction at Theta, when there is one.
  void UpdateMorvantis(double Theta);
  // Choice rule with false on calculator sets of element Z of that Typ
  // without (Isotopes), resp. with (AllIsotopes) AllIsotopes, at any angle.
  void UnselectMorvantisIsotopes(int Z, TCrSecKind Typ, bool ForcedSelect);
  void UnselectMorvantisAllIsotopes(int Z, TCrSecKind Typ, bool ForcedSelect);
  void UnselectMorvantis(int Z, bool ForcedSelect);
  void UnselectMorvantisAll(bool ForcedSelect);

  int NumberOfCrSecs = 0;
  TArray1<std::unique_ptr<TCrSecData>, MaxCrSecs> CrSecData;
  TArray1<bool, MaxCrSecs> Choose{};
  TArray1<bool, MaxCrSecs> UserSelected{};

 private:
  using TIndexOf = int (TListOfCrSecs::*)(int, double, double) const;
  int FirstChosen(int Z, double M, double E, TCrSecKind Typ1, TCrSecKind Typ2) const;
  bool IsCovered(TIndexOf IndexOf, int Z, double M, double EMin, double EMax) const;
  template <class Pred>
  void DeleteWhere(Pred P);
};
