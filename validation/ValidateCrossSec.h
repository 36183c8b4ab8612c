#pragma once
// Checks of the nuclear data: one cross-section data set (the masses and
// atomic numbers of the reaction partners against the reaction type, the
// Q-value, the gamma energy, the excited level, the energy range, the type
// codes, the data points, and whether the Rutherford cross-section holds at
// the incident energy) and the list of cross-sections with its selection.
//
// Every IsValid function fills TValidate::WarningItem and returns a Boolean.
// Energies in keV, angles in rad, masses in u.

#include <string>

#include "core/Warning.h"
#include "physics/nuclear/CrSecKinds.h"

class TCrSecData;
class TListOfCrSecs;

class TValidateCrSecData : public TValidate {
 public:
  TValidateCrSecData() = delete;

  // Names of the reaction type, the origin and the kind of the data.
  static std::string TypName(TCrSecKind Typ);
  static std::string DataTypName(int DataTyp);
  static std::string CrSecDataTypName(int CrSecDataTyp);
  // A known kind; for Unknown the item says the set cannot be validated
  // (wlDisregard) and the result is false.
  static bool CheckTyp(TCrSecKind Typ);

  static bool IsValidMasses(const TCrSecData& CrSecData);
  static bool IsValidZeds(const TCrSecData& CrSecData);
  static bool IsValidQ(const TCrSecData& CrSecData);
  static bool IsValidEGamma(const TCrSecData& CrSecData);
  static bool IsValidn(const TCrSecData& CrSecData);
  static bool IsValidEnergyRange(const TCrSecData& CrSecData);
  // Rates the Rutherford cross-section at E0 against the Coulomb barrier of
  // the incident particle on the target nucleus; always true.
  static bool IsValidCoulombBarrier(double E0, double Theta, const TCrSecData& CrSecData);
  static bool IsValidTyp(const TCrSecData& CrSecData);
  static bool IsValidDataTyp(const TCrSecData& CrSecData);
  static bool IsValidCrSecDataTyp(const TCrSecData& CrSecData);
  static bool IsValidAllIsotopes(const TCrSecData& CrSecData);
  static bool IsValidDataPoints(const TCrSecData& CrSecData);
  static bool IsValidSortedDataPoints(const TCrSecData& CrSecData);
};

class TValidateListOfCrSecs : public TValidate {
 public:
  TValidateListOfCrSecs() = delete;

  static bool IsValidReactionsChoosen(bool ReactionsChoosen);
  static bool IsValidNumberOfCrSecs(int NumberOfCrSecs);
  static bool IsValidNumberOfChoosenCrSecs(int NumberOfChoosenCrSecs);
  // Whether the chosen data of isotope (Z, M) cover EMin..EMax without a gap
  // of more than 1 keV.
  static bool IsValidScatteringChoosen(int Z, double M, double EMin, double EMax,
                                       const TListOfCrSecs& ListOfCrSecs);
  static bool IsValidScattering2Choosen(int Z, double M, double EMin, double EMax,
                                        const TListOfCrSecs& ListOfCrSecs);
  static bool IsValidRecoilChoosen(int Z, double M, double EMin, double EMax,
                                   const TListOfCrSecs& ListOfCrSecs);
  // No chosen data of identical reactions meet in energy.
  static bool IsValidOverlap(const TListOfCrSecs& ListOfCrSecs);
  // False only when both are true.
  static bool IsValidDualScatteringNonRBS(bool DualScattering, bool NonRBSChoosen);
};
