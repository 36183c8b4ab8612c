#pragma once
// Dual scattering: particles that reach the detector after two large-angle
// scatterings. A first scattering in a slab sends the incident ion into an
// intermediate direction (Psi, Phi), a second one further along sends it to
// the detector. The sphere of intermediate directions is cut into cells
// equal in cos Psi and in Phi; every cell runs a second-generation slab
// calculation on a copy of the sample whose elements are one mean isotope
// each, with Rutherford backscattering cross-sections only.
//
// Direction frame of the setup: the surface normal points along -z, Psi is
// the polar angle of a direction against +z (Psi = 0 straight back out of
// the surface), Phi its azimuth. Angles in radians.

#include "physics/nuclear/CrossSec.h"
#include "physics/transport/Target.h"

class TElement;

// The sample and the cross-sections of the second generation, owned by the
// engine for one first-generation run.
class TDualScattering {
 public:
  // An empty sample and an empty list.
  TDualScattering();
  virtual ~TDualScattering();
  TDualScattering(const TDualScattering&) = delete;
  TDualScattering& operator=(const TDualScattering&) = delete;

  // DSTarget := a copy of Target (nothing is copied for null) reduced to mean
  // isotopes, with the Rutherford backscattering cross-sections of the
  // projectile in DSListOfCrSecs.
  void Init(const TElement& Projectile, const TTarget* Target);
  // Exchanges T1 with T2 and L1 with L2; the engine swaps the global sample
  // and cross-section list with the second-generation ones this way.
  static void SwapTarget(TTarget*& T1, TTarget*& T2, TListOfCrSecs*& L1, TListOfCrSecs*& L2);

  // Owned; they change places with the globals only while a second-generation
  // run executes.
  TTarget* DSTarget;
  TListOfCrSecs* DSListOfCrSecs;
  // An empty window, in place of the global one during a dual-scattering
  // step: the second generation starts inside the sample.
  TTarget* DSWindow;
};

// Scattering angle of the first scattering, from the incident direction at
// incidence angle Alpha into the direction (Psi, Phi).
double Theta1(double Alpha, double Psi, double Phi);
// Angle between the direction (Psi, Phi) and the detector direction at exit
// angle Beta and azimuth Phi0.
double Theta2(double Beta, double Phi0, double Psi, double Phi);

// Mean Rutherford cross-section (mb/sr) of the first scattering of a
// projectile (Z1, M1) of energy E (keV) at element El into the cell
// PsiLow..PsiHigh, PhiLow..PhiHigh, and the solid angle (sr) of the part of
// the cell beyond the cut-off angle CutOff. A 10 x 10 grid, borders
// included, equal in cos Psi and in Phi; a point counts when its scattering
// angle exceeds CutOff and the kinematic factor is positive. CrSec is 0
// unless more than one point counts.
void AverageCrSec(const TElement& El, int Z1, double M1, TScreeningModel ScreeningModel,
                  double CutOff, double Alpha, double PsiLow, double PsiHigh, double PhiLow,
                  double PhiHigh, double E, double& CrSec, double& SolidAngle);

// The azimuth cells of the cell loop: First..Last of NumPhi, each counted
// Weight times. In IBM geometry the detector lies in the plane of incidence
// and the cells mirror each other: only the half 90..270 degrees is run,
// twice.
struct TDSPhiRange {
  int First = 0;
  int Last = -1;
  double Weight = 1;
};
TDSPhiRange DSPhiRange(int NumPhi, bool IBMGeometry);

// Borders and centre of polar cell i (1..NumPsi), equal in cos Psi from 0
// to pi.
void DSPsiCell(int i, int NumPsi, double& PsiLow, double& PsiHigh, double& PsiCentre);
// Borders and centre of azimuth cell j (0..NumPhi - 1).
void DSPhiCell(int j, int NumPhi, double& PhiLow, double& PhiHigh, double& PhiCentre);

// Incidence angle of the second generation coming from direction Psi: the
// ion moves back into the sample at pi - Psi. A direction within 0.001 rad
// of the surface plane would run parallel to it; it is run at 0.001 rad.
double DSSecondIncidence(double Psi);
