#pragma once
// An isotope of an element as a scattering centre: atomic number, mass,
// abundance within its element, the chosen cross-section data sets, the
// kinematics of elastic scattering, recoils and reactions, and the analytic
// Rutherford cross-sections with electron screening.
// Masses in u, energies and Q values in keV (lab), angles in rad (lab unless
// said otherwise), cross-sections in mb/sr.

#include <array>
#include <cstdint>

#include "physics/nuclear/Constants.h"

class TCrSecData;
class TListOfCrSecs;
class TIsotope;

constexpr int MaxIsotopeCrSecs = 20;

// A Rutherford cross-section of an isotope: (Z1, M1, E, Theta) -> mb/sr.
using TFunc4 = double (TIsotope::*)(int Z1, double M1, double E, double Theta) const;

// Angle terms of the last evaluation for the key (Z1, M1, Theta).
// sinTheta_CM2 holds 1/sin(theta_cm/2), G the solid-angle ratio
// dOmega_cm/dOmega_lab, V1LJ the Andersen screening energy (keV).
class TRBSCache {
 public:
  void Reset();
  bool InCache(int AZ1, double AM1, double ATheta) const {
    return AZ1 == Z1 && AM1 == M1 && ATheta == Theta;
  }
  void GetValues(double& AsinTheta, double& AcosTheta, double& AsinTheta_CM2, double& AG) const;
  void GetValues(double& AsinTheta, double& AcosTheta, double& AsinTheta_CM2, double& AG,
                 double& AV1LJ) const;
  void SetValues(int AZ1, double AM1, double ATheta, double AcosTheta);
  void SetValues(int AZ1, double AM1, double ATheta, double AsinTheta, double AcosTheta,
                 double AsinTheta_CM2, double AG);
  void SetValues(int AZ1, double AM1, double ATheta, double AsinTheta, double AcosTheta,
                 double AsinTheta_CM2, double AG, double AV1LJ);

  std::int32_t Z1 = 0;
  double M1 = 0.0;
  double Theta = 0.0;
  double sinTheta = 0.0;
  double cosTheta = 0.0;
  double sinTheta_CM2 = 0.0;
  double G = 0.0;
  double V1LJ = 0.0;
};

class TIsotope {
 public:
  // Cache slots of the Rutherford evaluations.
  enum : int {
    RBSSlot1 = 0,          // first solution: none, L'Ecuyer, universal
    RBSSlot1Andersen = 1,  // first solution, Andersen
    RBSSlot2Andersen = 2,  // second solution, Andersen
    RBSSlot2 = 3,          // second solution: none, universal
    ERDSlot = 4,           // recoils without screening (cos Theta only)
    ERDSlotAndersen = 5,   // recoils, Andersen
    NumRBSCaches = 6
  };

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
  // Every change of Z or M empties the six caches.
  void Set_Z(int Value);
  void Set_M(double Value);
  void SetZAndM(int AZ, double AM);

  // Takes, in list order, the chosen data sets whose target is this isotope
  // (same Z and mass number, or any mass number with AllIsotopes). At most
  // MaxIsotopeCrSecs are taken; false when further matching sets had to be
  // refused.
  bool Init(const TListOfCrSecs& AListOfCrSecs);
  // Adds a Rutherford set of projectile (Z1, M1) on this isotope to the list
  // (RBSTyp 0 first, 5 second kinematic solution), then Init; Init's result.
  bool AddRBSRutherford(int Z1, double M1, int RBSTyp, TListOfCrSecs& ListOfCrSecs);
  bool AddERDRutherford(int Z1, double M1, TListOfCrSecs& ListOfCrSecs);

  // Elastic kinematics: E'/E of the projectile (first and second solution),
  // dK/dTheta, recoil energy over projectile energy and its derivative.
  double K_Projectile1(double M1, double Theta) const;
  double K_Projectile2(double M1, double Theta) const;
  double K_Projectile_Deriv(double M1, double Theta) const;
  double K_Recoil(double M1, double Theta) const;
  double K_Recoil_Deriv(double M1, double Theta) const;
  // Reaction AA(A,B)BB of data set CrSecNumber: energy of the lighter and of
  // the heavier product emitted at Theta (non-relativistic, with Q); 0 where
  // the product cannot reach the angle.
  double E_Light(double E, double Theta, int CrSecNumber) const;
  double E_Heavy(double E, double Theta, int CrSecNumber) const;
  // dE/dTheta of the outgoing particle B of data set CrSecNumber.
  double K_NRA_Deriv(double E, double Theta, int CrSecNumber) const;

  // Rutherford cross-sections of projectile (Z1, M1) at lab energy E and lab
  // angle Theta. Backscattering: first solution without screening (0), with
  // the Andersen (1), L'Ecuyer (4) and universal corrections; second
  // solution of a projectile heavier than the target, Andersen (2), none (3),
  // universal. Recoils of this nucleus: none, Andersen, universal.
  double RBSRutherford0(int Z1, double M1, double E, double Theta) const;
  double RBSRutherford1(int Z1, double M1, double E, double Theta) const;
  double RBSRutherford2(int Z1, double M1, double E, double Theta) const;
  double RBSRutherford3(int Z1, double M1, double E, double Theta) const;
  double RBSRutherford4(int Z1, double M1, double E, double Theta) const;
  double RBSRutherfordUniversal(int Z1, double M1, double E, double Theta) const;
  double RBSRutherford2Universal(int Z1, double M1, double E, double Theta) const;
  double ERDRutherford0(int Z1, double M1, double E, double Theta) const;
  double ERDRutherford1(int Z1, double M1, double E, double Theta) const;
  double ERDRutherfordUniversal(int Z1, double M1, double E, double Theta) const;
  // Constant 1: spectra proportional to the number of atoms.
  double TestRutherford(int Z1, double M1, double E, double Theta) const;
  // Closed lab-frame formula of backscattering, first solution, unscreened.
  double RBSRutherfordTesmer(int Z1, double M1, double E, double Theta) const;
  // 5-point Gauss-Legendre integral of F over E from Elow to Eup.
  double Rutherford_Integral(double Elow, double Eup, int Z1, double M1, double Theta,
                             TFunc4 F) const;

  // Abundance within the element, 0..1.
  double c = 0.0;
  // Data sets of the list of loaded cross-sections that apply to this
  // isotope; owned by that list, never freed here.
  int NumCrSecs = 0;
  TArray1<TCrSecData*, MaxIsotopeCrSecs> CrSecData{};
  // Angle terms of the last evaluation per slot; valid for the current Z and M.
  mutable std::array<TRBSCache, NumRBSCaches> RBSCache{};

 private:
  void ResetCaches();
  // 1/Ecm = (M1 + M2)/(M2 E).
  double InvECM(double M1, double E) const;
  // Backscattering with the angle terms of a slot: unscreened for slots 0
  // and 3, with the Andersen factor for 1 and 2; second solution in 2 and 3.
  double RBSValue(int Slot, int Z1, double M1, double E, double Theta) const;
  // Beyond 0.999999 of the largest scattering angle arcsin(M2/M1).
  bool BeyondLargestAngle(double M1, double Theta) const;
  // The universal correction bridged to the Andersen one above UniversalEMax.
  double UniversalBridge(int Z1, double M1, double E, double Theta, bool Second) const;

  int F_Z = 0;
  double F_M = 0.0;
};
