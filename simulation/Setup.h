#pragma once
// One ion-beam experiment: incident energy and spread, the three angles of
// the scattering geometry, particles times solid angle, the detector (type,
// calibration, resolution, geometry, sensitivity), live time and pile-up, and
// the settings of the dual-scattering calculation. Besides the values it
// answers the geometric questions of the simulation and converts between
// energy and channel.
//
// Angles are radians, energies keV, times s, detector-geometry lengths mm,
// the flight path m.
//
// Scattering frame: the surface normal is -z (the beam enters along
// (0, sin a, -cos a)), the direction to the detector is
// (sin b cos phi, sin b sin phi, cos b); theta is the angle between them.

#include <cmath>
#include <ostream>

#include "core/IonState.h"
#include "core/Modes.h"
#include "physics/transport/Layer.h"
#include "simulation/Detector.h"

// Geometry codes of TSetup::Geometry and ForcedGeometry.
enum TGeometryCode {
  Geometry_IBM1 = 0,
  Geometry_Cornell = 1,
  Geometry_General = 2,
  Geometry_IBM2 = 3,
  Geometry_IBM3 = 4,
  Geometry_IBM4 = 5
};

// Detector types.
enum TDetectorTypeCode { Detector_SolidState = 0, Detector_TOF = 1, Detector_ESD = 2 };

// Acquisition times (real and live), s. A measured spectrum's time is a
// finite number above 1 µs; without a measured spectrum any finite time
// from 0 is possible (0: not given). The setup checks and the pile-up and
// live-time corrections ask the same two questions.
inline bool IsMeasuredTime(double T) { return std::isfinite(T) && T > 1e-6; }
inline bool IsPossibleTime(double T) { return std::isfinite(T) && T >= 0; }

class TSetup {
 public:
  TSetup();
  explicit TSetup(const TSetup* ASetup);
  TSetup(const TSetup&) = delete;
  TSetup& operator=(const TSetup&) = delete;

  void Reset();
  // The default detector layer: silicon of natural composition, infinitely
  // thick, so that the detector stops every particle.
  void ResetDetectorLayer();
  // Copies every value into this setup's own objects; null is ignored.
  void SetEqual(const TSetup* ASetup);

  double Alpha() const { return F_Alpha; }
  double Beta() const { return F_Beta; }
  double Theta() const { return F_Theta; }
  double Phi() const { return F_Phi; }
  // Each stores the angle with its sine and cosine, then sets phi from the
  // three angles (PhiFunc). tanAlpha is limited to +-1e6.
  void SetAlpha(double x);
  void SetBeta(double x);
  void SetTheta(double x);
  void SetPhi(double x);

  // Geometry tests on the stored angles, tolerance 0.1 degree.
  bool IsIBM1Geometry() const;
  bool IsIBM2Geometry() const;
  bool IsIBM3Geometry() const;
  bool IsIBM4Geometry() const;
  bool IsIBMGeometry() const;
  bool IsCornellGeometry() const;
  // Cornell and an IBM geometry at once.
  bool IsAmbiguousGeometry() const;
  // The geometry code; Cornell wins over the IBM geometries, IBM4 over IBM3
  // over IBM2 over IBM1. Ambiguous angles give ForcedGeometry when that is a
  // code, else Cornell.
  int Geometry() const;
  bool IsTransmissionGeometry() const;
  // False only for a solid-state detector whose layer is thinner than
  // 1e10 x 1e15 atoms/cm^2; time-of-flight and electrostatic detectors are thick.
  bool IsThickDetector() const;

  // PhiFunc with the roles of beta and theta exchanged, from the cached
  // values; pi/2 when alpha or theta has a sine below 1e-6.
  double PhiAlphaBeta() const;
  // Change of theta when the incident (exit) direction turns by dAlpha
  // (dBeta) within (perpendicular to) its plane.
  double DeltaThetaDeltaAlphaParallel(double dAlpha) const;
  double DeltaThetaDeltaBetaParallel(double dBeta) const;
  double DeltaThetaDeltaAlphaPerpendicular(double dAlpha) const;
  double DeltaThetaDeltaBetaPerpendicular(double dBeta) const;
  // 0.59 circular, 0.68 rectangular, 0 otherwise.
  static double ShapeFactor(int Shape);
  // Spread of exit angles caused by beam spot and aperture, in width and height.
  double DeltaBetaWidth() const;
  double DeltaBetaHeight() const;
  double BetaDerivBetaWidth() const;
  double BetaDerivBetaHeight() const;
  double ThetaDerivBetaWidth() const;
  double ThetaDerivBetaHeight() const;
  // Cut-off angle of the dual-scattering calculation.
  double DS_ThetaCutOff() const;

  // Variance (keV^2) of the detector's energy resolution for a particle of
  // energy E (keV), atomic number Z and mass M (u).
  double DetectorResolution2(double E, int Z, double M) const;
  // PulseRiseTime for the accurate model 0, FastTime for the fast model 1.
  double PulseLength(TPileupModel PUModel) const;

  // Calibration of the detected particle's element Z (0..100): energy at
  // the start, end and middle of a real channel, channel k covering [k, k+1).
  double Energy(double Channel, int Z) const;
  double EnergyMin(double Channel, int Z) const { return Energy(Channel, Z); }
  double EnergyMax(double Channel, int Z) const { return Energy(Channel + 1, Z); }
  double EnergyMean(double Channel, int Z) const;
  // Real channel of an energy, never negative. 0 ("no channel") where there
  // is none: below channel 0, a negative discriminant of a quadratic
  // calibration, a slope that is not positive and finite, or an energy that
  // gives no finite channel.
  double RChannel(double Energy, int Z) const;
  // RChannel truncated; channels beyond the integer range saturate.
  int Channel(double Energy, int Z) const;

  // Tilt Psi and weight Portion of sub-interval i of Num of a rough
  // substrate's tilt distribution (Lorentz of full width FWHM).
  void AlphaDistribution(int i, int Num, double FWHM, double& Psi, double& Portion) const;

  // The "Experimental Setup" section of the printed report; the detector
  // geometry only when Geometry is set. A failed write throws
  // std::ios_base::failure.
  void WriteFile(std::ostream& F, bool Geometry) const;

  double sinAlpha = 0, cosAlpha = 1, tanAlpha = 0;
  double sinBeta = 0, cosBeta = 1;
  double sinTheta = 0, cosTheta = 1;
  double sinPhi = 0, cosPhi = 1;

  double E0 = 0;   // keV
  double NdO = 0;  // particles * sr
  TCalibration Calibration;
  TaGauss BeamSpread;  // slow, sup: keV
  int DetectorType = Detector_SolidState;
  double TOFLength = 1;  // m
  TTOFTimeResolution TOFTimeResolution;
  double ESDRatio = 0;  // FWHM / E of the electrostatic detector
  TDetectorResolution SSDEnergyResolution;
  TDetectorGeometry DetectorGeometry;
  int ForcedGeometry = Geometry_IBM1;
  // Active layer of a solid-state detector; a particle that passes through a
  // thin one deposits only part of its energy.
  TLayer DetectorLayer;
  TSensitivity DetectorSensitivity;
  bool CalculateLiveTimeCorrection = false;
  bool CalculatePileup = false;
  double TReal = 0;
  double TLive = 0;
  double PulseRiseTime = 0;
  bool PUROn = false;
  double PURTime = 4e-7;
  double FastTime = 4e-7;
  int DS_PsiIntervals = 10;
  int DS_PhiIntervals = 12;
  double DS_ThetaCutOffLength = 1.5;
  double DS_ThetaCutOffMin = 0.00017453292519943296;
  double DS_ThetaCutOffMax = 0.3490658402442932;

 private:
  // Entry Z of the element calibrations; the default outside 0..100.
  const TCalibrationData& CalibrationOf(int Z) const;

  double F_Alpha = 0;
  double F_Beta = 0;
  double F_Theta = 0;
  double F_Phi = 0;
};

// Azimuth phi of the exit direction for which the angle between incident and
// exit direction is theta; pi/2 when alpha or beta has a sine below 1e-6.
double PhiFunc(double Alpha, double Beta, double Theta);
// Incident angle on a surface element tilted by Psi about an axis at azimuth PhiT.
double LocalAlpha(double Alpha, double PhiT, double Psi);
// Exit angle on that element.
double LocalBeta(double Alpha, double Beta, double Theta, double PhiT, double Psi);
// Folds an angle into 0..pi.
void AdjustBeta(double& x);
// Folds into 0..pi and keeps it above 0.00017453278 (just below 0.01 degree).
void AdjustTheta(double& x);
