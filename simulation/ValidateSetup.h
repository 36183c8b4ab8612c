#pragma once
// Checks of the experimental setup. Every IsValid function tests one value,
// fills the shared item TValidate::WarningItem (title, level, details,
// action and the menu path of the dialog that fixes it) and returns whether
// the value is valid; its GetValid partner returns a value the model can
// use: the value itself when it passes, else the nearest acceptable one.
//
// Units of the arguments: angles rad (shown in degrees), energies, detector
// resolution and beam spread keV, energy per channel keV/channel, quadratic
// term keV/channel², detector thickness µm, flight path m, every time s
// (time-of-flight resolution shown in ps, pile-up times in µs), beam,
// aperture and distance mm.

#include <string>
#include <string_view>

#include "core/Modes.h"
#include "core/Warning.h"

class TElement;
class TSetup;
class TCalc;

// Menu paths of the dialogs that the setup checks lead to.
inline constexpr std::string_view MenuSetupExperiment = "Setup > Experiment";
inline constexpr std::string_view MenuBeamSpread =
    "Setup > Experiment > Energy spread of incident beam";
inline constexpr std::string_view MenuLiveTimePileup =
    "Experiment: More options > Live time and pile-up";
inline constexpr std::string_view MenuDetectorType = "Experiment: More options > Detector type";
inline constexpr std::string_view MenuDetectorGeometry =
    "Experiment: More options > Detector geometry";

class TValidateSetup : public TValidate {
 public:
  TValidateSetup() = delete;

  // Incident particle and energy, angles and geometry.
  static bool IsValidProjectile(const TElement& Projectile);
  // Highest incident energy, keV: the top of the program's stopping data
  // (the generated tables end near 4e5 keV, the coefficient models hold to
  // a few MeV per nucleon); an energy above it fails, and GetValidE0 gives
  // this bound.
  static constexpr double E0Max = 1e6;
  static bool IsValidE0(double E, int Z);
  static double GetValidE0(double E, int Z);
  static bool IsValidAlpha(double Alpha);
  static double GetValidAlpha(double Alpha);
  static bool IsValidBeta(double Beta);
  static double GetValidBeta(double Beta);
  static bool IsValidTheta(int Z, double Theta);
  static double GetValidTheta(int Z, double Theta);
  // Whether the exit angle can occur for the incident and scattering angle.
  static bool IsValidGeometry(double Alpha, double Beta, double Theta);

  // Calibration, particles*sr, detector resolution, beam spread.
  static bool IsValidOffset(double Offset);
  static double GetValidOffset(double Offset);
  static bool IsValidEnergyPerChannel(double EnergyPerChannel);
  static double GetValidEnergyPerChannel(double EnergyPerChannel);
  static bool IsValidQuadraticTerm(double QuadraticTerm);
  static double GetValidQuadraticTerm(double QuadraticTerm);
  static bool IsValidNdO(double NdO);
  static double GetValidNdO(double NdO);
  static bool IsValidSSDResolution(double Resolution);
  static double GetValidSSDResolution(double Resolution);
  // Full width at half maximum; the low and high parts are half widths.
  static bool IsValidBeamSpread(double BeamSpread);
  static double GetValidBeamSpread(double BeamSpread);
  static bool IsValidBeamSpreadLow(double BeamSpreadLow);
  static double GetValidBeamSpreadLow(double BeamSpreadLow);
  static bool IsValidBeamSpreadUp(double BeamSpreadUp);
  static double GetValidBeamSpreadUp(double BeamSpreadUp);

  // Detector type and its type-specific values, sensitivity.
  static bool IsValidDetectorType(int DetectorType);
  static bool IsValidDetectorThickness(double D);
  static double GetValidDetectorThickness(double D);
  static bool IsValidTOFLength(double TOFLength);
  static double GetValidTOFLength(double TOFLength);
  static bool IsValidTOFTimeResolution(double TOFTimeResolution);
  static double GetValidTOFTimeResolution(double TOFTimeResolution);
  static bool IsValidESDRatio(double ESDRatio);
  static double GetValidESDRatio(double ESDRatio);
  // FileName: where the data were read from, empty for none.
  static bool IsValidSensitivity(const std::string& FileName, int NumPoints);

  // Beam and aperture geometry.
  static bool IsValidBeamShape(int BeamShape);
  static bool IsValidBeamWidth(int BeamShape, double BeamWidth);
  static double GetValidBeamWidth(double BeamWidth);
  static bool IsValidBeamHeight(double BeamHeight);
  static double GetValidBeamHeight(double BeamHeight);
  static bool IsValidApertureShape(int ApertureShape);
  static bool IsValidApertureWidth(int ApertureShape, double ApertureWidth);
  static double GetValidApertureWidth(double ApertureWidth);
  static bool IsValidApertureHeight(double ApertureHeight);
  static double GetValidApertureHeight(double ApertureHeight);
  // With geometrical straggling the distance must be above 0.
  static bool IsValidDistance(bool GeometricalStraggling, double Distance);
  static bool IsValidDistance(double Distance) { return IsValidDistance(true, Distance); }
  static double GetValidDistance(double Distance);

  // Acquisition times. With a measured spectrum a time must exceed 1e-6 s,
  // otherwise it must not be negative.
  static bool IsValidRealTime(bool ExpSpectrumExists, double TReal);
  static bool IsValidRealTime(double TReal) { return IsValidRealTime(false, TReal); }
  static double GetValidRealTime(double TReal);
  static bool IsValidLiveTime(bool ExpSpectrumExists, double TLive);
  static bool IsValidLiveTime(double TLive) { return IsValidLiveTime(false, TLive); }
  static double GetValidLiveTime(double TLive);
  // Both times valid and the live time at most 1 ms above the real time.
  static bool IsValidDeadTime(bool ExpSpectrumExists, double TReal, double TLive);
  static bool IsValidDeadTime(double TReal, double TLive) {
    return IsValidDeadTime(true, TReal, TLive);
  }

  // Live-time correction: the switch alone (always valid) and the switch
  // rated against the times.
  static bool IsValidCalculateLiveTimeCorrection(bool CalculateLiveTimeCorrection);
  static bool IsValidCalculateLiveTimeCorrection(double TReal, double TLive,
                                                 bool CalculateLiveTimeCorrection);

  // Pile-up parameters.
  static bool IsValidPulseRiseTime(double PulseRiseTime);
  static double GetValidPulseRiseTime(double PulseRiseTime);
  static bool IsValidFastTime(double FastTime);
  static double GetValidFastTime(double FastTime);
  static bool IsValidPUROn(bool PUROn);
  static bool IsValidPURTime(double PURTime);
  static double GetValidPURTime(double PURTime);
  // Dead time and the parameters of the model PUModel (0 accurate, 1 fast).
  static bool IsValidPileUpParams(double TReal, double TLive, TPileupModel PUModel,
                                  double PulseRiseTime, double FastTime, bool PUROn,
                                  double PURTime);
  // The pile-up switch alone (always valid) and rated against the parameters;
  // Counts is the integral of the measured spectrum.
  static bool IsValidCalculatePileUp(bool CalculatePileup);
  static bool IsValidCalculatePileUp(double Counts, double TReal, double TLive,
                                     TPileupModel PUModel, double PulseRiseTime, double FastTime,
                                     bool PUROn, double PURTime, bool CalculatePileup);

  // "Accurate", "Fast", else "Unknown".
  static std::string PUModelName(int PUModel);
  // "On" or "Off".
  static std::string CalculateLiveTimeCorrectionName(bool Value);
  static std::string CalculatePileupName(bool Value);
  static std::string PUROnName(bool Value);

  // Runs every setup check in the order of the hints window and appends a
  // copy of the item after each; a check whose quantity does not apply to
  // this setup (another detector type, geometrical straggling off,
  // live-time correction or pile-up calculation off, the pile-up parameters
  // of the other model, the height of a circular beam or aperture) is
  // appended with level wlDisregard. ExpSpectrumExists: a measured spectrum
  // is shown; Counts: its integral.
  static void CheckSetup(TWarningItems& Items, const TElement& Projectile, const TSetup& Setup,
                         const TCalc& Calc, bool ExpSpectrumExists, double Counts);

 private:
  static std::string DetectorTypeName(int DetectorType);
  static std::string ShapeName(int Shape);
  static bool IsValidShape(std::string_view Name, int Shape);
  static bool IsValidWidth(std::string_view Name, double Width);
  static bool IsValidHeight(std::string_view Name, double Height);
  static double GetValidWidth(double Width);
  static double GetValidHeight(double Height);
  static bool IsValidPileUpTime(std::string_view Name, std::string_view Model, double Value);
  static bool IsValidSwitch(std::string_view Name, bool Value);
};
