#pragma once
// An isotope of an element as a scattering centre: atomic number, mass,
// abundance within its element, the chosen cross-section data sets, the
// kinematics of elastic scattering, recoils and reactions, and the analytic
// Rutherford cross-sections with electron screening.
// Masses in u, energies and Q values in keV (lab), angles in rad (lab unless
// said otherwise), cross-sections in mb/sr.

#include <array>
#include <cstdint>

#include "core/ScreeningRoughnessModes.h"
#include "physics/nuclear/CrSecKinds.h"
#include "physics/nuclear/Nuclides.h"

class TCalc;
class TCrSecData;
class TIonState;
class TListOfCrSecs;
class TIsotope;

constexpr int MaxIsotopeCrSecs = 20;

// A Rutherford cross-section of an isotope: (Z1, M1, E, Theta) -> mb/sr.
using TFunc4 = double (TIsotope::*)(int Z1, double M1, double E, double Theta) const;

// Moments 0..3 of a cross-section weighted by an energy distribution:
// element k is the integral of sigma(E') g(E') E'^k dE' (mb/sr keV^k).
using TArray4 = std::array<double, 4>;

// How the moments of a Rutherford cross-section over an asymmetric Gaussian
// are evaluated.
enum class TMomentRule {
  // Gauss-Legendre pieces within four widths of either side, the weight
  // beyond four widths added to the pieces between two and four: the
  // earlier numerics, 30 evaluations of the cross-section and the density.
  PiecewiseLegendre,
  // The half-normal Gauss rule on either side (HalfGaussRule): 12
  // evaluations of the cross-section and none of the density, wherever
  // eight widths of either side stay within the data set's window and above
  // a tenth of the energy; the pieces elsewhere.
  HalfGauss,
  // As HalfGauss, with three nodes a side where both sides are at most 2 %
  // of the energy wide (SmallHalfGaussRule): 6 evaluations, within 1e-5 of
  // the six nodes in the averaged cross-section and the reshaped
  // distribution.
  NarrowHalfGauss,
};

// Angle terms of a Rutherford form for the key (Z1, M1, Theta) of one
// target nucleus. sinTheta_CM2 holds 1/sin(theta_cm/2), G the solid-angle
// ratio dOmega_cm/dOmega_lab, V1LJ the Andersen screening energy (keV).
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
  // Slots of the angle terms of the Rutherford evaluations.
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
  void Set_Z(int Value);
  void Set_M(double Value);
  void SetZAndM(int AZ, double AM);

  // Takes, in list order, the chosen data sets whose target is this isotope
  // (same Z and mass number, or any mass number with AllIsotopes). At most
  // MaxIsotopeCrSecs are taken; false when further matching sets had to be
  // refused.
  bool Init(const TListOfCrSecs& AListOfCrSecs);
  // Adds a Rutherford set of projectile (Z1, M1) on this isotope to the list
  // (RBSTyp RBS first, RBS2 second kinematic solution), then Init; Init's
  // result.
  bool AddRBSRutherford(int Z1, double M1, TCrSecKind RBSTyp, TListOfCrSecs& ListOfCrSecs);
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

  // --- Cross-section of a data set (CrSecEval.cpp) --------------------------
  // CrSecNumber is 1..NumCrSecs (not tested). E is the lab energy of the
  // projectile, Theta (Angle) the lab angle of the detected particle.

  // i with E[i] <= E0 < E[i+1]; 0 below the first point, n from the last on.
  int CrSecPoints_Index(double E0, int CrSecNumber) const;
  // Linear interpolation of the points, converted to mb/sr; 0 outside them.
  double CrSecPoints(double E0, double Theta, int CrSecNumber) const;
  // A value in the unit of the points (differential, total, ratio to the
  // unscreened Rutherford cross-section) as mb/sr at E and Theta.
  double CrSecPointToDiff(double CS, double E, double Theta, int CrSecNumber) const;
  // Total (mb) to differential (mb/sr): isotropic in the centre-of-mass
  // frame for particles (forward branch), isotropic for gamma rays.
  double CrSecTotalToDiff(double CS, double E, double Angle, int CrSecNumber) const;
  double CrSecTotalToDiff_NRA(double CS, double E, double Angle, int CrSecNumber) const;
  static double CrSecTotalToDiff_PIGE(double CS);
  // Trapezoid over the segment from point i to point i + 1 (mb/sr keV).
  double CrSec2Points_Integral(int i, double Angle, int CrSecNumber) const;
  // Integral of the tabulated cross-section over [Elow, Eup] (mb/sr keV).
  double CrSecPoints_Integral(double Elow, double Eup, double Angle, int CrSecNumber) const;
  // Differential cross-section of the data set (mb/sr): the Rutherford
  // formula of the screening model, or the points for tabulated kinds.
  double CrossSec(double E0, double Theta, int CrSecNumber, TScreeningModel ScreeningModel) const;

  // --- Averages over energy distributions (CrSecEval.cpp) -------------------
  // The asymmetric Gaussian has its maximum at E and the standard deviations
  // slow below and sup above it; nothing beyond four of them is integrated.

  // Integral of the cross-section over [Elow, Eup] within the data set's
  // window (mb/sr keV).
  double CrossSec_Integral(double Elow, double Eup, double Theta, int CrSecNumber,
                           TScreeningModel ScreeningModel) const;
  // Moments of F weighted by the distribution within [EMin, EMax].
  TArray4 Rutherford_aGauss4(int Z1, double M1, double E, double Theta, TFunc4 F, double slow,
                             double sup, double EMin, double EMax,
                             TMomentRule Rule = TMomentRule::PiecewiseLegendre) const;
  // Moments of the straight line between points i and i + 1.
  TArray4 CrSec2Points_aGauss4(int i, double Angle, int CrSecNumber, double E, double slow,
                               double sup) const;
  // Moments of the tabulated cross-section.
  TArray4 CrSecPoints_aGauss4(double Angle, int CrSecNumber, double E, double slow,
                              double sup) const;
  // Moments of the data set's cross-section; element 0 is its average.
  TArray4 CrossSec_aGauss4(double Theta, int CrSecNumber, TScreeningModel ScreeningModel, double E,
                           double slow, double sup,
                           TMomentRule Rule = TMomentRule::PiecewiseLegendre) const;
  // Element p (0..3) of the forms above; 0 for any other p.
  double Rutherford_aGauss(int Z1, double M1, double E, double Theta, TFunc4 F, double slow,
                           double sup, double EMin, double EMax, int p) const;
  double CrSec2Points_aGauss(int i, double Angle, int CrSecNumber, double E, double slow,
                             double sup, int p) const;
  double CrSecPoints_aGauss(double Angle, int CrSecNumber, double E, double slow, double sup,
                            int p) const;
  double CrossSec_aGauss(double Theta, int CrSecNumber, TScreeningModel ScreeningModel, double E,
                         double slow, double sup, int p) const;
  // Integral over [E1, E2] of CrossSec_aGauss(..., p), the variances (keV^2)
  // of both sides running linearly from (Vlow1, Vup1) at E1 to (Vlow2, Vup2)
  // at E2, by the 5-point Gauss-Legendre rule; with the half-normal rule a
  // Rutherford set, smooth over such an interval, by the 2-point rule.
  double CrossSec_aGauss_Integral(double E1, double Vlow1, double Vup1, double E2, double Vlow2,
                                  double Vup2, double Theta, int CrSecNumber,
                                  TScreeningModel ScreeningModel, int p,
                                  TMomentRule Rule = TMomentRule::PiecewiseLegendre) const;

  // --- Scattering event (IsotopeScatter.cpp) --------------------------------
  // The cross-section seen by the particle's energy distribution at Theta;
  // with Calc.AccuracyCrSecStragg 2 the electronic straggling is reshaped by
  // the cross-section's weight. Any other accuracy than 1 and 2 does nothing.
  void StragglingByCrossSec(TIonState& Ion, double Theta, double& CrSec, int CrSecNumber,
                            const TCalc& Calc) const;
  // Turns Ion into the particle detected at the lab angle Theta for data set
  // CrSecNumber: scattered projectile, recoil, reaction product or photon.
  void Scatter(TIonState& Ion, double Theta, int CrSecNumber) const;

  // Abundance within the element, 0..1.
  double c = 0.0;
  // Data sets of the list of loaded cross-sections that apply to this
  // isotope; owned by that list, never freed here.
  int NumCrSecs = 0;
  TArray1<TCrSecData*, MaxIsotopeCrSecs> CrSecData{};
  // The angle terms of slot Slot for (Z1, M1, Theta) on this nucleus as
  // the calling thread keeps them; null when it keeps none. The terms are
  // kept per thread and per nucleus (Z, M), not in the isotope: evaluations
  // on several threads share no cache, and isotopes of the same nucleus
  // share one.
  const TRBSCache* KeptAngleTerms(int Slot, int Z1, double M1, double Theta) const;

 private:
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

// The moment rule of a run: the earlier one where the run asks for the
// earlier numerics.
TMomentRule MomentRule(const TCalc& Calc);

// Whether the data set's detected particle can leave at the lab angle Theta.
bool ReactionPossible(const TCrSecData& CrSecData, double Theta);
