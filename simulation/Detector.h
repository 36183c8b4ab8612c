#pragma once
// The detector side of an experiment: energy calibration (default and per
// element of the detected particle), energy resolution of a solid-state
// detector, time resolution of a time-of-flight detector, the geometry of
// beam spot and aperture, and the detection efficiency versus energy.
//
// Tables indexed by Z run from 0 to 100. An element whose flag is clear
// carries the default values; the setters keep it so.

#include <array>
#include <ostream>
#include <span>
#include <string>

#include "physics/nuclear/Nuclides.h"

constexpr int MaxCalibrationZ = 100;

// E = b + a * channel + c * channel^2 (keV).
class TCalibrationData {
 public:
  double a = 1;    // keV/channel
  double b = 0;    // keV, energy of channel 0
  double c = 0;    // keV/channel^2
  double a_1 = 1;  // channel/keV, 1/a; keeps its value when a is set to 0

  void Reset();
  void SetEqual(const TCalibrationData* ACalibrationData);  // null is ignored
};

class TCalibration {
 public:
  TCalibration();
  explicit TCalibration(const TCalibration* ACalibration);
  TCalibration(const TCalibration&) = default;
  TCalibration& operator=(const TCalibration&) = default;

  void Reset();
  void SetEqual(const TCalibration* ACalibration);  // null is ignored

  double Geta() const { return Calibration.a; }
  double Getb() const { return Calibration.b; }
  double Getc() const { return Calibration.c; }
  double Geta_1() const { return Calibration.a_1; }
  const TCalibrationData& DefaultCalibration() const { return Calibration; }
  // Set the default and every element whose flag is clear.
  void Seta(double x);
  void Setb(double x);
  void Setc(double x);

  // Smallest a among the default and the flagged elements.
  double Min_a() const;
  int NumCalibration() const;
  // A flagged element's a, b or c differs from the default's.
  bool MultipleCalibration() const;
  // c != 0 in the default or in any element calibration, flagged or not.
  bool NonLinearCalibration() const;

  // "Default energy calibration:" and the individual calibrations. A failed
  // write throws std::ios_base::failure.
  void WriteFile(std::ostream& F) const;

  std::array<TCalibrationData, MaxCalibrationZ + 1> ElementCalibration;
  std::array<bool, MaxCalibrationZ + 1> UseElementCalibration{};

 private:
  TCalibrationData Calibration;  // the default
};

// A Gaussian width kept as FWHM and as variance, Sigma2 = FWHM^2 / (8 ln 2).
// keV for an energy resolution.
class TResolution {
 public:
  TResolution() = default;
  explicit TResolution(const TResolution* AResolution) { SetEqual(AResolution); }

  void SetEqual(const TResolution* AResolution);

  double FWHM() const { return F_FWHM; }
  double Sigma2() const { return F_Sigma2; }
  void SetFWHM(double x);
  // A variance <= 0 gives FWHM 0.
  void SetSigma2(double x);

 private:
  double F_FWHM = 0;
  double F_Sigma2 = 0;
};

// Time resolution of a time-of-flight detector, s and s^2.
class TTOFTimeResolution : public TResolution {};

class TDetectorResolution {
 public:
  TDetectorResolution();
  explicit TDetectorResolution(const TDetectorResolution* ADetectorResolution);
  TDetectorResolution(const TDetectorResolution&) = default;
  TDetectorResolution& operator=(const TDetectorResolution&) = default;

  // No individual resolutions, 15 keV FWHM everywhere.
  void Reset();
  void SetEqual(const TDetectorResolution* ADetectorResolution);  // null is ignored

  double GetFWHM() const { return Resolution.FWHM(); }
  double GetSigma2() const { return Resolution.Sigma2(); }
  // Set the default and every element whose flag is clear.
  void SetFWHM(double x);
  void SetSigma2(double x);

  // Smallest and largest FWHM among the default and the flagged elements.
  double MinResolution() const;
  double MaxResolution() const;
  int NumResolution() const;

  void WriteFile(std::ostream& F) const;

  std::array<TResolution, MaxCalibrationZ + 1> ElementResolution;
  std::array<bool, MaxCalibrationZ + 1> UseElementResolution{};

 private:
  TResolution Resolution;  // the default
};

// Beam spot, detector aperture (mm) and their distance from the sample (mm).
// Shapes: 0 circular (width is the diameter), 1 rectangular.
class TDetectorGeometry {
 public:
  double BeamWidth = 0;
  double BeamHeight = 0;
  int BeamShape = 1;
  double ApertureWidth = 0;
  double ApertureHeight = 0;
  int ApertureShape = 1;
  double Distance = 0;

  TDetectorGeometry() = default;
  explicit TDetectorGeometry(const TDetectorGeometry* ADetectorGeometry) {
    SetEqual(ADetectorGeometry);
  }

  void Reset();
  void SetEqual(const TDetectorGeometry* ADetectorGeometry);  // null is ignored

  // "Circular", "Rectangular", else "Unknown".
  static std::string ShapeName(int Shape);

  void WriteFile(std::ostream& F) const;
};

// Detection efficiency versus energy: at most 1000 points, energies (keV)
// ascending. Without points the sensitivity is 1 everywhere.
constexpr int MaxSensitivityPoints = 1000;

class TSensitivity {
 public:
  TSensitivity() = default;
  explicit TSensitivity(const TSensitivity* ASensitivity) { SetEqual(ASensitivity); }

  void Reset();
  void SetEqual(const TSensitivity* ASensitivity);  // null is ignored

  int NumPoints() const { return FNumPoints; }
  // False when 1000 points are held. The caller supplies ascending energies.
  bool AddPoint(double E0, double S0);
  // The pairs up to the shorter array's end; stops at the first refusal.
  // True when all were added.
  bool AddArray(std::span<const double> E0, std::span<const double> S0);

  // Linear interpolation in the table; 1 without points and outside it.
  double Sensitivity(double E0) const;

  // Reads energy-sensitivity pairs from an ASCII table and sorts them by
  // energy. False, without points, when the file cannot be read (the message
  // comes from the reader). FileName is kept in either case.
  bool ReadData(const std::string& AFileName);

  void WriteFile(std::ostream& F) const;

  TArray1<double, MaxSensitivityPoints> E;  // keV
  TArray1<double, MaxSensitivityPoints> S;
  std::string FileName;

 private:
  int FNumPoints = 0;
};

// Writes one report line and its line end; throws std::ios_base::failure
// when the stream fails.
void WriteReportLine(std::ostream& F, const std::string& Line);
