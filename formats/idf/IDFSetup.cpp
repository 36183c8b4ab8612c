/*
 * Moves a measurement setup between TSetup and the IDF elements of one spectrum. IDFGetSetup
 * resets the setup and then reads element by element, usually passing the present value as the
 * default, so that a missing element changes nothing and a later source wins over an earlier one.
 * IDFWriteSetup goes the other way. Both sides must agree on position as well as units:
 * calibration parameters are told apart by their order, and the first calibration or resolution
 * entry is the general one. Solid angle, aperture, distance and NdO depend on each other, which
 * fixes the order in which they are read.
 */
#include "formats/idf/IDFSetup.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/Constants.h"
#include "core/StringUtils.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFNodes.h"
#include "formats/idf/IDFQuantities.h"
#include "formats/idf/IDFTarget.h"
#include "physics/nuclear/Element.h"
#include "simulation/ValidateSetup.h"

namespace {

constexpr double kQuarterPi = 0.7853981633974483;
// Half width at half maximum per standard deviation, and the FWHM of two
// half-Gaussians per sum of their standard deviations.
constexpr double kPulseRisePerShaping = 1.9;
// Default for a conversion that may fail: unlike 0 or -1, NaN cannot be mistaken for a converted
// number, and std::isnan finds it.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

std::string AsciiLower(std::string S) {
  for (char& c : S)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return S;
}

// A length in mm from an element in any length unit.
double ReadMillimetres(xmlNodePtr Node, double Current) {
  // The current value goes in as metres and comes back as millimetres, so a missing element keeps
  // it: 5 mm becomes 0.005 m and then 5 mm again.
  return IDFGetLength(Node, Current * 0.001) * 1000;
}

// The shape rule of beam spot and aperture, applied after both lengths.
void ReadShape(xmlNodePtr Node, int& Shape, double Width, double& Height) {
  // The words are compared exactly, case included. An unknown or missing word changes neither
  // shape nor height; "square" and "circular" overwrite the height that was read.
  const std::string word = IDFGetContent(Node);
  if (word == "square") {
    Shape = 1;
    Height = Width;
  } else if (word == "rectangular" || word == "other") {
    Shape = 1;
  } else if (word == "circular") {
    Shape = 0;
    Height = Width;
  } else if (word == "elliptical") {
    Shape = 0;
  }
}

void ReadSpot(xmlNodePtr Spot, int& Shape, double& Width, double& Height) {
  // Both lengths come first because the shape may copy the width into the height: l1 = 2 mm, l2 =
  // 3 mm and "circular" give a height of 2 mm.
  Width = ReadMillimetres(IDFGetFirstChild(Spot, "l1"), Width);
  Height = ReadMillimetres(IDFGetFirstChild(Spot, "l2"), Height);
  ReadShape(IDFGetFirstChild(Spot, "shape"), Shape, Width, Height);
}

// A round shape whose height differs from its width is an ellipse: written
// "circular", the reader would make the height the width.
void WriteSpot(xmlNodePtr Spot, int Shape, double Width, double Height) {
  if (Shape == 1)
    IDFWriteContent(IDFGetFirstChild(Spot, "shape"), std::string("rectangular"));
  else if (Shape == 0)
    IDFWriteContent(IDFGetFirstChild(Spot, "shape"),
                    std::string(Height == Width ? "circular" : "elliptical"));
  IDFWriteContentAndUnits(IDFGetFirstChild(Spot, "l1"), Width, "mm");
  IDFWriteContentAndUnits(IDFGetFirstChild(Spot, "l2"), Height, "mm");
}

// Aperture area in mm^2: rectangle or ellipse, 0 for another shape.
double ApertureArea(const TDetectorGeometry& G) {
  if (G.ApertureShape == 1) return G.ApertureWidth * G.ApertureHeight;
  if (G.ApertureShape == 0) return G.ApertureWidth * kQuarterPi * G.ApertureHeight;
  return 0;
}

// Solid angle (sr) written for the aperture and distance; 1 msr when they
// give none.
double WrittenSolidAngle(const TDetectorGeometry& G) {
  const double area = ApertureArea(G);
  // An aperture of 50 mm² at 100 mm gives 50 / 10000 = 0.005 sr. The result is above 0 in either
  // branch, which IDFWriteSetup needs when it divides by it.
  if (area > 0 && G.Distance > 0) return area / (G.Distance * G.Distance);
  return 0.001;
}

// Atomic number of an ion element; -1 when absent or unknown.
int IonZ(xmlNodePtr Ion) {
  if (!Ion) return -1;
  TElement element;
  IDFGetElement(Ion, element);
  return element.Z;
}

std::string IonName(int Z) { return ListOfElements ? Trim(ListOfElements->ElementName(Z)) : ""; }

// A value in keV from a converter that works in eV (or eV per channel).
template <class TGetter>
double ReadkeV(TGetter Getter, xmlNodePtr Node, double CurrentkeV) {
  // Getter must take and return eV. The default is scaled up and the result scaled down, so a
  // current 2000 keV goes in as 2000000 eV and comes back as 2000 keV when the element is missing.
  return Getter(Node, CurrentkeV * 1000) * 0.001;
}

// The n-th child named Name (from 1), or null.
xmlNodePtr NthIDFChild(xmlNodePtr Parent, const std::string& Name, int n) {
  xmlNodePtr child = IDFGetFirstChild(Parent, Name);
  for (int i = 1; child && i < n; ++i) child = IDFGetNextChild(child, Name);
  return child;
}

void ReadCalibrations(xmlDocPtr Doc, xmlNodePtr Spectrum, TCalibration& Calibration) {
  for (int n = 1;; ++n) {
    xmlNodePtr entry = IDFEnergyCalibrationPtr(Doc, Spectrum, n);
    if (!entry) break;
    const int Z = IonZ(IDFGetFirstChild(entry, "calibrationion"));
    xmlNodePtr parameters = IDFGetFirstChild(entry, "calibrationparameters");
    // The parameters are known only by position: offset, gain, quadratic term, in the order
    // IDFWriteEnergyCalibration writes them.
    xmlNodePtr pb = NthIDFChild(parameters, "calibrationparameter", 1);
    xmlNodePtr pa = NthIDFChild(parameters, "calibrationparameter", 2);
    xmlNodePtr pc = NthIDFChild(parameters, "calibrationparameter", 3);
    // The first entry sets the general calibration even when it names an ion; with an ion it fills
    // that element's own calibration as well.
    if (n == 1) {
      Calibration.Setb(ReadkeV(IDFGetEnergy, pb, Calibration.Getb()));
      Calibration.Seta(ReadkeV(IDFGetEnergyChannel, pa, Calibration.Geta()));
      Calibration.Setc(ReadkeV(IDFGetEnergyChannel2, pc, Calibration.Getc()));
    }
    if (Z >= 0 && Z <= MaxCalibrationZ) {
      Calibration.UseElementCalibration[Z] = true;
      TCalibrationData& e = Calibration.ElementCalibration[Z];
      e.b = ReadkeV(IDFGetEnergy, pb, e.b);
      e.a = ReadkeV(IDFGetEnergyChannel, pa, e.a);
      e.c = ReadkeV(IDFGetEnergyChannel2, pc, e.c);
      // a_1 is the reciprocal of the gain and has to follow each new gain: 2 keV per channel gives
      // 0.5. A gain of 0 has no reciprocal and leaves a_1 as it was.
      if (e.a != 0) e.a_1 = 1 / e.a;
    }
  }
}

void ReadResolutions(xmlDocPtr Doc, xmlNodePtr Spectrum, TDetectorResolution& Resolution) {
  for (int n = 1;; ++n) {
    xmlNodePtr entry = IDFDetectorResolutionPtr(Doc, Spectrum, n);
    if (!entry) break;
    const int Z = IonZ(IDFGetFirstChild(entry, "resolutionion"));
    xmlNodePtr fwhm =
        IDFGetFirstChild(IDFGetFirstChild(entry, "resolutionparameters"), "resolutionparameter");
    // Same scheme as the calibrations: entry 1 is the general resolution. The range test below
    // keeps the -1 of an absent ion out of the arrays.
    if (n == 1) Resolution.SetFWHM(ReadkeV(IDFGetEnergy, fwhm, Resolution.GetFWHM()));
    if (Z >= 0 && Z <= MaxCalibrationZ) {
      Resolution.UseElementResolution[Z] = true;
      TResolution& e = Resolution.ElementResolution[Z];
      e.SetFWHM(ReadkeV(IDFGetEnergy, fwhm, e.FWHM()));
    }
  }
}

// The pulse rule: the amplifier's pulse rise time from its shape.
void ReadPulseRiseTime(xmlNodePtr Amplifier, double& PulseRiseTime) {
  const std::string shape = IDFGetContent(IDFGetFirstChild(Amplifier, "pulseshape"));
  const double rise = IDFGetTime(IDFGetFirstChild(Amplifier, "risetime"), 0);
  // A Gaussian shaping time of 1 us gives 1.9 us; a trapezoid rising in 2 us with a flat top of 1
  // us gives 0.8 * (2 + 0.5) = 2 us; a triangle rising in 2 us gives 1.6 us. Another shape keeps
  // the rise time. The Gaussian default is divided by the factor first, so that a missing shaping
  // time keeps it too.
  if (shape == "Gaussian" || shape == "gaussian") {
    PulseRiseTime = kPulseRisePerShaping * IDFGetTime(IDFGetFirstChild(Amplifier, "shapingtime"),
                                                      PulseRiseTime / kPulseRisePerShaping);
  } else if (shape == "trapezoidal") {
    const double flattop = IDFGetTime(IDFGetFirstChild(Amplifier, "flattoptime"), 0);
    PulseRiseTime = 0.8 * (rise + 0.5 * flattop);
  } else if (shape == "triangular") {
    PulseRiseTime = 0.8 * rise;
  }
}

void ReadLiveTimeGroup(xmlNodePtr Group, TSetup& Setup) {
  // The current flag is the default, so when this is called for the defaults and then for the
  // overrides, an override wins only where it is present.
  Setup.CalculateLiveTimeCorrection =
      IDFGetBoolean(ZORVIKGetFirstChild(Group, "livetime"), Setup.CalculateLiveTimeCorrection);
}

void ReadPileupGroup(xmlNodePtr Group, TSetup& Setup) {
  Setup.CalculatePileup =
      IDFGetBoolean(ZORVIKGetFirstChild(Group, "pileup"), Setup.CalculatePileup);
  Setup.FastTime = IDFGetTime(ZORVIKGetFirstChild(Group, "fastmodeltime"), Setup.FastTime);
}

// A time element written only when the time is valid with a measured spectrum.
void WriteTimeOrDelete(xmlNodePtr Node, bool Valid, double Value) {
  if (Valid)
    IDFWriteContentAndUnits(Node, Value, "s");
  else
    DeleteNode(Node);
}

}  // namespace

void ZORVIKGetDualScattering(xmlNodePtr Group, TSetup& Setup) {
  if (!Group) return;
  // Each value defaults to the current one, so a group may hold just some of them. The cut-off
  // length is a plain number, while the angles are converted from their unit to radians.
  Setup.DS_PsiIntervals =
      IDFGetInteger(ZORVIKGetFirstChild(Group, "psiintervals"), Setup.DS_PsiIntervals);
  Setup.DS_PhiIntervals =
      IDFGetInteger(ZORVIKGetFirstChild(Group, "phiintervals"), Setup.DS_PhiIntervals);
  Setup.DS_ThetaCutOffLength =
      IDFGetDouble(ZORVIKGetFirstChild(Group, "cutofflength"), Setup.DS_ThetaCutOffLength);
  Setup.DS_ThetaCutOffMin =
      IDFGetAngle(ZORVIKGetFirstChild(Group, "cutoffminangle"), Setup.DS_ThetaCutOffMin);
  Setup.DS_ThetaCutOffMax =
      IDFGetAngle(ZORVIKGetFirstChild(Group, "cutoffmaxangle"), Setup.DS_ThetaCutOffMax);
}

void IDFGetDetectorEfficiency(xmlNodePtr Efficiencies, const std::string& DocFileName,
                              TSensitivity& Sensitivity) {
  xmlNodePtr entry = IDFGetFirstChild(Efficiencies, "detectorefficiency");
  if (!entry) return;
  if (AsciiLower(IDFGetContent(IDFGetFirstChild(entry, "efficiencymode"))) != "energy") return;
  xmlNodePtr curve = IDFGetFirstChild(entry, "efficiency");
  const std::string unit = IDFGetContent(IDFPathPtr(curve, "i:xaxis/i:axisunit"));
  std::vector<double> E = IDFGetDoubleArray(IDFGetFirstChild(curve, "x"));
  const std::vector<double> S = IDFGetDoubleArray(IDFGetFirstChild(curve, "y"));
  // IDFConvertEnergy gives eV but the curve is kept in keV: 1500 with the unit "keV" becomes 1.5e6
  // eV and then 1500, while 1500 with an unknown unit becomes 1.5.
  for (double& e : E) {
    // An energy unit that is not known counts as eV.
    const double eV = IDFConvertEnergy(e, unit, kNoValue);
    e = (std::isnan(eV) ? e : eV) * 0.001;
  }
  Sensitivity.AddArray(E, S);
  if (Sensitivity.NumPoints() > 0) Sensitivity.FileName = DocFileName;
}

void IDFGetSetup(xmlDocPtr Doc, const std::string& DocFileName, xmlNodePtr Node, TSetup& Setup) {
  Setup.Reset();
  xmlNodePtr spectrum = IDFSpectrumPtrForNode(Node);
  xmlNodePtr geometry = IDFGeometryPtr(Doc, spectrum);
  xmlNodePtr beam = IDFBeamPtr(Doc, spectrum);
  xmlNodePtr detection = IDFDetectionPtr(Doc, spectrum);
  TDetectorGeometry& G = Setup.DetectorGeometry;

  // Each angle setter recomputes phi from the three angles.
  Setup.SetAlpha(IDFGetAngle(IDFGetFirstChild(geometry, "incidenceangle"), Setup.Alpha()));
  Setup.SetBeta(IDFGetAngle(IDFGetFirstChild(geometry, "exitangle"), Setup.Beta()));
  Setup.SetTheta(IDFGetAngle(IDFGetFirstChild(geometry, "scatteringangle"), Setup.Theta()));
  // The words of the geometry type and the detector type are taken without
  // regard to case: other programs write "ibm" or "Ibm" as well.
  const std::string type = AsciiLower(Trim(IDFGetContent(IDFGetFirstChild(geometry, "geometrytype"))));
  if (type == "ibm" && IDFGetContent(IDFGetFirstChild(geometry, "exitangle")).empty()) {
    // Other programs leave the exit angle out in IBM geometry: incident beam,
    // exit beam and sample normal lie in one plane.
    const double beta = std::numbers::pi - Setup.Alpha() - Setup.Theta();
    // Alpha and theta must be set by now. Alpha 0° and theta 170° give beta 10°; alpha 30° and
    // theta 170° give -20°, of which only the size, 20°, is used.
    Setup.SetBeta(beta >= 0 ? beta : -beta);
  }
  if (type == "ibm") {
    // Geometry() is asked after beta has been filled in, and its answer is forced only when it is
    // one of the IBM cases; "ibm" with other angles leaves ForcedGeometry as Reset set it.
    const int g = Setup.Geometry();
    if (g == Geometry_IBM1 || g == Geometry_IBM2 || g == Geometry_IBM3 || g == Geometry_IBM4)
      Setup.ForcedGeometry = g;
  } else if (type == "cornell") {
    Setup.ForcedGeometry = Geometry_Cornell;
  } else if (type == "general") {
    Setup.ForcedGeometry = Geometry_General;
  }
  ReadSpot(IDFGetFirstChild(geometry, "spot"), G.BeamShape, G.BeamWidth, G.BeamHeight);

  xmlNodePtr detector = IDFGetFirstChild(detection, "detector");
  // 0 stands for no solid angle. Both later uses, the distance and NdO, test for omega > 0, so a
  // value refused below is skipped in both places.
  double omega = IDFGetSolidAngle(IDFGetFirstChild(detector, "solidangle"), 0);
  // A solid angle beyond the whole sphere is no measurement: refused.
  if (omega > 4 * std::numbers::pi) {
    if (TIDFRefusedValues* record = TIDFRefusedValues::Current())
      record->Add(IDFElementPath(IDFGetFirstChild(detector, "solidangle")),
                  FloatToStrGeneral(omega * 1000) + " msr", "none, the fluence and solid angle kept");
    omega = 0;
  }
  const std::string detectorType =
      AsciiLower(Trim(IDFGetContent(IDFGetFirstChild(detector, "detectortype"))));
  if (detectorType == "ssb" || detectorType == "sdd")
    Setup.DetectorType = Detector_SolidState;
  else if (detectorType == "tof")
    Setup.DetectorType = Detector_TOF;
  else if (detectorType == "elspec")
    Setup.DetectorType = Detector_ESD;
  xmlNodePtr tof = IDFGetFirstChild(detector, "tof");
  Setup.TOFLength = IDFGetLength(IDFGetFirstChild(tof, "toflength"), Setup.TOFLength);
  Setup.TOFTimeResolution.SetFWHM(
      IDFGetTimeSpread(IDFGetFirstChild(tof, "toftimeresolution"), Setup.TOFTimeResolution.FWHM()));
  ReadSpot(IDFGetFirstChild(detector, "detectorshape"), G.ApertureShape, G.ApertureWidth,
           G.ApertureHeight);
  // The aperture has to be read before this line. The distance follows from omega = area /
  // distance²: 50 mm² and 0.005 sr give sqrt(10000) = 100 mm. A distance stored in the document
  // then replaces it, since the derived one is only the default of the next call.
  if (omega > 0) G.Distance = std::sqrt(ApertureArea(G) / omega);
  G.Distance = ReadMillimetres(IDFGetFirstChild(detector, "distancedetectortosample"), G.Distance);
  xmlNodePtr layer = IDFGetFirstChild(IDFGetFirstChild(detector, "detectorlayers"), "layer");
  // Only the first layer is taken, and it is placed to start at 0, so that x1 - x0 equals its D.
  if (layer && IDFGetLayer(layer, Setup.DetectorLayer, DocFileName)) {
    Setup.DetectorLayer.x0 = 0;
    Setup.DetectorLayer.x1 = Setup.DetectorLayer.D;
  }
  Setup.ESDRatio = IDFGetDouble(IDFPathPtr(detector, "z:elspec/z:resolution"), Setup.ESDRatio);

  Setup.E0 = ReadkeV(IDFGetEnergy, IDFGetFirstChild(beam, "beamenergy"), Setup.E0);
  const double charge = IDFGetChargeState(IDFGetFirstChild(beam, "beamchargestate"), 1);
  const double fluence = IDFGetFluence(IDFGetFirstChild(beam, "beamfluence"), charge, 0);
  // NdO is particles times solid angle: 2e14 particles and 0.005 sr give 1e12. If either is
  // missing the reset value stays, because a product with 0 would wipe it out.
  if (omega > 0 && fluence > 0) Setup.NdO = fluence * omega;
  TaGauss& spread = Setup.BeamSpread;
  double fwhm = IDFGetEnergySpread(IDFGetFirstChild(beam, "beamenergyspread"),
                                   (spread.slow + spread.sup) * kSqrt2Ln2 * 1000);
  // The factor 5e-4 halves the full width and turns eV into keV: 20000 eV give a half width of 10
  // keV, which kHWHMToSigma makes a standard deviation. Both sides get the same value, so any
  // asymmetry has to come from the program's own elements read next.
  spread.slow = fwhm * 5e-4 * kHWHMToSigma;
  spread.sup = spread.slow;
  // The own elements hold each side as the full width of a symmetric Gaussian with that side's
  // standard deviation. Without them both sides keep the value taken from the total width.
  fwhm = IDFGetEnergySpread(ZORVIKGetFirstChild(beam, "beamenergyspreadlow"),
                            spread.slow * kIDFSigmaToFWHM * 1000);
  spread.slow = fwhm * 5e-4 * kHWHMToSigma;
  fwhm = IDFGetEnergySpread(ZORVIKGetFirstChild(beam, "beamenergyspreadhigh"),
                            spread.sup * kIDFSigmaToFWHM * 1000);
  spread.sup = fwhm * 5e-4 * kHWHMToSigma;

  xmlNodePtr log = IDFGetFirstChild(spectrum, "log");
  Setup.TReal = IDFGetTime(IDFGetFirstChild(log, "realtime"), Setup.TReal);
  Setup.TLive = IDFGetTime(IDFGetFirstChild(log, "livetime"), Setup.TLive);
  // Valid times switch the correction on, but this is not final: the livetime elements read near
  // the end replace it when present.
  if (TValidateSetup::IsValidDeadTime(true, Setup.TReal, Setup.TLive))
    Setup.CalculateLiveTimeCorrection = true;

  xmlNodePtr amplifier = IDFPathPtr(detection, "i:electronics/i:amplifier");
  ReadPulseRiseTime(amplifier, Setup.PulseRiseTime);
  const std::string pur = IDFGetContent(IDFGetFirstChild(amplifier, "pur"));
  if (pur == "on")
    Setup.PUROn = true;
  else if (pur == "off" || pur == "none")
    Setup.PUROn = false;
  Setup.PURTime = IDFGetTime(IDFGetFirstChild(amplifier, "purtime"), Setup.PURTime);

  ReadCalibrations(Doc, spectrum, Setup.Calibration);
  ReadResolutions(Doc, spectrum, Setup.SSDEnergyResolution);
  IDFGetDetectorEfficiency(IDFDetectorEfficienciesPtr(Doc, spectrum), DocFileName,
                           Setup.DetectorSensitivity);

  xmlNodePtr D = IDFPhysicsDefaultsPtr(spectrum);
  xmlNodePtr O = IDFPhysicsOverridesPtr(Node);
  // Defaults of the spectrum come first, overrides of Node second. Each reader starts from the
  // current value, so a default of true followed by an override of false ends as false; in the
  // other order the defaults would win.
  ReadLiveTimeGroup(ZORVIKGetFirstChild(D, "livetimecalculationdefault"), Setup);
  ReadLiveTimeGroup(ZORVIKGetFirstChild(O, "livetimecalculationoverride"), Setup);
  ReadPileupGroup(ZORVIKGetFirstChild(D, "pileupcalculationdefault"), Setup);
  ReadPileupGroup(ZORVIKGetFirstChild(O, "pileupcalculationoverride"), Setup);
  ZORVIKGetDualScattering(ZORVIKGetFirstChild(D, "dualscatteringdefault"), Setup);
  ZORVIKGetDualScattering(ZORVIKGetFirstChild(O, "dualscatteringoverride"), Setup);
}

void IDFWriteEnergyCalibration(xmlNodePtr Calibrations, const std::string& Ion, double Offset,
                               double Gain, double Quadratic) {
  if (!Calibrations) return;
  xmlNodePtr entry = IDFNewChildNode(Calibrations, "energycalibration");
  if (!Ion.empty()) IDFWriteContent(IDFNewChildNode(entry, "calibrationion"), Ion);
  IDFWriteContent(IDFNewChildNode(entry, "calibrationmode"), std::string("energy"));
  xmlNodePtr parameters = IDFNewChildNode(entry, "calibrationparameters");
  // ReadCalibrations finds these three by position, so all of them are written, even when the
  // quadratic term is 0.
  IDFWriteContentAndUnits(IDFNewChildNode(parameters, "calibrationparameter"), Offset, "keV");
  IDFWriteContentAndUnits(IDFNewChildNode(parameters, "calibrationparameter"), Gain, "keV/channel");
  IDFWriteContentAndUnits(IDFNewChildNode(parameters, "calibrationparameter"), Quadratic,
                          "keV/channel^2");
}

void IDFWriteDetectorResolution(xmlNodePtr Resolutions, const std::string& Ion, double FWHM) {
  if (!Resolutions) return;
  xmlNodePtr entry = IDFNewChildNode(Resolutions, "detectorresolution");
  if (!Ion.empty()) IDFWriteContent(IDFNewChildNode(entry, "resolutionion"), Ion);
  xmlNodePtr parameters = IDFNewChildNode(entry, "resolutionparameters");
  IDFWriteContentAndUnitsAndMode(IDFNewChildNode(parameters, "resolutionparameter"), FWHM, "keV",
                                 "FWHM");
}

void IDFWriteDetectorEfficiency(xmlNodePtr Efficiencies, const TSensitivity& Sensitivity) {
  if (!Efficiencies) return;
  // Without points the passed element itself is removed, so the caller must not use its pointer
  // after the call.
  if (Sensitivity.NumPoints() <= 0) {
    DeleteNode(Efficiencies);
    return;
  }
  xmlNodePtr entry = IDFNewChildNode(Efficiencies, "detectorefficiency");
  IDFWriteContent(IDFNewChildNode(entry, "efficiencymode"), std::string("energy"));
  xmlNodePtr curve = IDFNewChildNode(entry, "efficiency");
  xmlNodePtr xaxis = IDFNewChildNode(curve, "xaxis");
  IDFWriteContent(IDFNewChildNode(xaxis, "axisname"), std::string("energy"));
  IDFWriteContent(IDFNewChildNode(xaxis, "axisunit"), std::string("keV"));
  xmlNodePtr yaxis = IDFNewChildNode(curve, "yaxis");
  IDFWriteContent(IDFNewChildNode(yaxis, "axisname"), std::string("efficiency"));
  IDFWriteContent(IDFNewChildNode(yaxis, "axisunit"), std::string("fraction"));
  std::vector<double> E, S;
  // E and S are read from index 1 up to and including NumPoints().
  for (int i = 1; i <= Sensitivity.NumPoints(); ++i) {
    E.push_back(Sensitivity.E[i]);
    S.push_back(Sensitivity.S[i]);
  }
  IDFWriteContent(IDFNewChildNode(curve, "x"), IDFFloatArrayToStr(E));
  IDFWriteContent(IDFNewChildNode(curve, "y"), IDFFloatArrayToStr(S));
}

void IDFWriteSetup(xmlDocPtr Doc, xmlNodePtr Spectrum, const std::string& DocFileName,
                   const TSetup& Setup) {
  xmlNodePtr geometry = IDFGeometryPtr(Doc, Spectrum);
  xmlNodePtr beam = IDFBeamPtr(Doc, Spectrum);
  xmlNodePtr detection = IDFDetectionPtr(Doc, Spectrum);
  const TDetectorGeometry& G = Setup.DetectorGeometry;

  IDFWriteContentAndUnits(IDFGetFirstChild(geometry, "incidenceangle"), Setup.Alpha() * kRadToDeg,
                          "degree");
  IDFWriteContentAndUnits(IDFGetFirstChild(geometry, "exitangle"), Setup.Beta() * kRadToDeg,
                          "degree");
  IDFWriteContentAndUnits(IDFGetFirstChild(geometry, "scatteringangle"), Setup.Theta() * kRadToDeg,
                          "degree");
  // All IBM geometries share one word; on reading, the angles tell again which of them it is.
  const int g = Setup.Geometry();
  xmlNodePtr type = IDFGetFirstChild(geometry, "geometrytype");
  if (g == Geometry_Cornell)
    IDFWriteContent(type, std::string("Cornell"));
  else if (g == Geometry_General)
    IDFWriteContent(type, std::string("general"));
  else
    IDFWriteContent(type, std::string("IBM"));
  WriteSpot(IDFGetFirstChild(geometry, "spot"), G.BeamShape, G.BeamWidth, G.BeamHeight);

  xmlNodePtr detector = IDFGetFirstChild(detection, "detector");
  // The same omega goes into the solid angle and, further down, into the fluence: NdO 1e12 with
  // 0.005 sr is written as 2e14 particles, and the reader multiplies back to 1e12. Two different
  // values here would change NdO with each save and load.
  const double omega = WrittenSolidAngle(G);
  IDFWriteContentAndUnits(IDFGetFirstChild(detector, "solidangle"), omega * 1000, "msr");
  // The table is indexed by DetectorType, so its order must follow the values of the Detector_
  // constants. The range test keeps another value from indexing past the table; the element then
  // stays as it is.
  static const char* const kDetectorTypes[] = {"SSB", "ToF", "ElSpec"};
  if (Setup.DetectorType >= 0 && Setup.DetectorType <= 2)
    IDFWriteContent(IDFGetFirstChild(detector, "detectortype"),
                    std::string(kDetectorTypes[Setup.DetectorType]));
  xmlNodePtr tof = IDFGetFirstChild(detector, "tof");
  if (Setup.DetectorType == Detector_TOF) {
    IDFWriteContentAndUnits(IDFGetFirstChild(tof, "toflength"), Setup.TOFLength, "m");
    IDFWriteContentAndUnitsAndMode(IDFGetFirstChild(tof, "toftimeresolution"),
                                   Setup.TOFTimeResolution.FWHM() * 1e9, "ns", "FWHM");
  } else {
    DeleteNode(tof);
  }
  xmlNodePtr elspec = ZORVIKGetFirstChild(detector, "elspec");
  if (Setup.DetectorType == Detector_ESD)
    IDFWriteContent(ZORVIKGetFirstChild(elspec, "resolution"), Setup.ESDRatio);
  else
    DeleteNode(elspec);
  WriteSpot(IDFGetFirstChild(detector, "detectorshape"), G.ApertureShape, G.ApertureWidth,
            G.ApertureHeight);
  IDFWriteContentAndUnits(IDFGetFirstChild(detector, "distancedetectortosample"), G.Distance, "mm");
  xmlNodePtr layers = IDFGetFirstChild(detector, "detectorlayers");
  // An infinite or NaN D could not be read back as a quantity, so the layers are removed and the
  // reader keeps the layer that Reset gives.
  if (std::isfinite(Setup.DetectorLayer.D))
    IDFWriteLayer(Doc, layers, DocFileName, &Setup.DetectorLayer);
  else
    DeleteNode(layers);

  IDFWriteContentAndUnits(IDFGetFirstChild(beam, "beamenergy"), Setup.E0, "keV");
  IDFWriteContentAndUnits(IDFGetFirstChild(beam, "beamfluence"), Setup.NdO / omega, "#particles");
  const TaGauss& spread = Setup.BeamSpread;
  // The total width alone would come back as two equal sides, so each side follows in an element
  // of its own: a low side of 2 keV is written as 2 * 2.35482 = 4.70964 keV.
  IDFWriteContentAndUnitsAndMode(IDFGetFirstChild(beam, "beamenergyspread"),
                                 (spread.slow + spread.sup) * kSqrt2Ln2, "keV", "FWHM");
  IDFWriteContentAndUnitsAndMode(ZORVIKGetFirstChild(beam, "beamenergyspreadlow"),
                                 spread.slow * kIDFSigmaToFWHM, "keV", "FWHM");
  IDFWriteContentAndUnitsAndMode(ZORVIKGetFirstChild(beam, "beamenergyspreadhigh"),
                                 spread.sup * kIDFSigmaToFWHM, "keV", "FWHM");

  xmlNodePtr log = IDFGetFirstChild(Spectrum, "log");
  // An invalid time is removed rather than written, so that on reading the value from Reset stays.
  WriteTimeOrDelete(IDFGetFirstChild(log, "realtime"),
                    TValidateSetup::IsValidRealTime(true, Setup.TReal), Setup.TReal);
  WriteTimeOrDelete(IDFGetFirstChild(log, "livetime"),
                    TValidateSetup::IsValidLiveTime(true, Setup.TLive), Setup.TLive);

  xmlNodePtr amplifier = IDFPathPtr(detection, "i:electronics/i:amplifier");
  // Setup holds only the rise time, not the shape it came from, so it is written as a Gaussian
  // that gives the same rise time: 2 us from a trapezoid get a shaping time of 2 / 1.9 = 1.0526
  // us, which reads back as 2 us.
  IDFWriteContent(IDFGetFirstChild(amplifier, "pulseshape"), std::string("Gaussian"));
  IDFWriteContentAndUnits(IDFGetFirstChild(amplifier, "shapingtime"),
                          Setup.PulseRiseTime * 1e6 / kPulseRisePerShaping, "us");
  IDFWriteContent(IDFGetFirstChild(amplifier, "pur"), std::string(Setup.PUROn ? "on" : "off"));
  IDFWriteContentAndUnits(IDFGetFirstChild(amplifier, "purtime"), Setup.PURTime * 1e6, "us");

  xmlNodePtr calibrations = IDFGetFirstChild(Spectrum, "calibrations");
  const TCalibration& cal = Setup.Calibration;
  xmlNodePtr energy = IDFGetFirstChild(calibrations, "energycalibrations");
  // The general calibration must come first, because ReadCalibrations takes it from entry 1. The
  // element entries follow in order of Z, only for those in use. The resolutions below keep the
  // same order.
  IDFWriteEnergyCalibration(energy, "", cal.Getb(), cal.Geta(), cal.Getc());
  for (int Z = 0; Z <= MaxCalibrationZ; ++Z)
    if (cal.UseElementCalibration[Z]) {
      const TCalibrationData& e = cal.ElementCalibration[Z];
      IDFWriteEnergyCalibration(energy, IonName(Z), e.b, e.a, e.c);
    }
  const TDetectorResolution& res = Setup.SSDEnergyResolution;
  xmlNodePtr resolutions = IDFGetFirstChild(calibrations, "detectorresolutions");
  IDFWriteDetectorResolution(resolutions, "", res.GetFWHM());
  for (int Z = 0; Z <= MaxCalibrationZ; ++Z)
    if (res.UseElementResolution[Z])
      IDFWriteDetectorResolution(resolutions, IonName(Z), res.ElementResolution[Z].FWHM());
  IDFWriteDetectorEfficiency(IDFGetFirstChild(calibrations, "detectorefficiencies"),
                             Setup.DetectorSensitivity);

  // The values go to the spectrum's defaults; an override element, where the document holds one,
  // still wins when the setup is read.
  xmlNodePtr D = IDFPhysicsDefaultsPtr(Spectrum);
  IDFWriteBoolean(IDFPathPtr(D, "z:livetimecalculationdefault/z:livetime"),
                  Setup.CalculateLiveTimeCorrection);
  xmlNodePtr pileup = ZORVIKGetFirstChild(D, "pileupcalculationdefault");
  IDFWriteBoolean(ZORVIKGetFirstChild(pileup, "pileup"), Setup.CalculatePileup);
  IDFWriteContentAndUnits(ZORVIKGetFirstChild(pileup, "fastmodeltime"), Setup.FastTime, "s");
  xmlNodePtr dual = ZORVIKGetFirstChild(D, "dualscatteringdefault");
  IDFWriteContent(ZORVIKGetFirstChild(dual, "psiintervals"), Setup.DS_PsiIntervals);
  IDFWriteContent(ZORVIKGetFirstChild(dual, "phiintervals"), Setup.DS_PhiIntervals);
  IDFWriteContent(ZORVIKGetFirstChild(dual, "cutofflength"), Setup.DS_ThetaCutOffLength);
  IDFWriteContentAndUnits(ZORVIKGetFirstChild(dual, "cutoffminangle"),
                          Setup.DS_ThetaCutOffMin * kRadToDeg, "degree");
  IDFWriteContentAndUnits(ZORVIKGetFirstChild(dual, "cutoffmaxangle"),
                          Setup.DS_ThetaCutOffMax * kRadToDeg, "degree");
}
