/*
 * Holds the experimental setup and derives from it what a simulation needs: the geometry type,
 * angular spreads, detector resolution, the conversion between energy and channel, and a text
 * report. Angles are in radians and have to be changed through their setters, which keep the
 * stored sines and cosines and the dependent angle Phi in step. The geometry tests read these
 * angles, Geometry turns the tests into one code, and the spreads and derivatives choose their
 * formulas by that code. Energy and RChannel are inverse to each other and share the calibration
 * picked by CalibrationOf.
 */
#include "simulation/Setup.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/Constants.h"
#include "core/Distribution.h"
#include "core/StringUtils.h"
#include "core/Vector.h"

namespace {

// Tolerance of the geometry tests, 0.1 degree.
constexpr double kGeometryTolerance = 0.001745329251994;

// Rounding can push a cosine or sine slightly past 1, for which acos and asin return NaN.
double Clamp1(double x) { return std::clamp(x, -1.0, 1.0); }

double Dot(const TVector3& a, const TVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool IsIBMCode(int code) {
  return code == Geometry_IBM1 || code == Geometry_IBM2 || code == Geometry_IBM3 ||
         code == Geometry_IBM4;
}

const char* YesNo(bool b) { return b ? "Yes" : "No"; }

}  // namespace

// ---------------------------------------------------------------------------
// Construction and copying

TSetup::TSetup() { Reset(); }

TSetup::TSetup(const TSetup* ASetup) { SetEqual(ASetup); }

void TSetup::Reset() {
  // Each setter recomputes Phi from the three angles as they are at that moment; the last of these
  // calls sees the new values of all three. The result, Alpha = Beta = 0 and Theta = 180 degrees,
  // fits both IBM1 and Cornell, so ForcedGeometry below decides between them.
  SetTheta(kPi);
  SetAlpha(0);
  SetBeta(0);
  E0 = 0;
  NdO = 0;
  DetectorType = Detector_SolidState;
  TOFLength = 1;
  TOFTimeResolution.SetFWHM(3e-10);
  ESDRatio = 0;
  BeamSpread.SetDelta(0);
  TReal = 0;
  TLive = 0;
  PulseRiseTime = 0;
  PUROn = false;
  PURTime = 4e-7;
  FastTime = 4e-7;
  CalculateLiveTimeCorrection = false;
  CalculatePileup = false;
  DS_PsiIntervals = 10;
  DS_PhiIntervals = 12;
  DS_ThetaCutOffLength = 1.5;
  DS_ThetaCutOffMin = 0.00017453292519943296;
  // 20 degrees as the single-precision value the program has always used.
  DS_ThetaCutOffMax = 0.3490658402442932;
  SSDEnergyResolution.Reset();
  DetectorGeometry.Reset();
  ForcedGeometry = Geometry_IBM1;
  ResetDetectorLayer();
  DetectorSensitivity.Reset();
  Calibration.Reset();
}

void TSetup::ResetDetectorLayer() {
  DetectorLayer.Reset();
  if (DetectorLayer.NumElements < MaxLayerElements) {
    TElement silicon(14, true);
    silicon.c = 1;
    DetectorLayer.AddElement(&silicon);
  }
  // The infinite thickness makes IsThickDetector true.
  DetectorLayer.D = std::numeric_limits<double>::infinity();
  DetectorLayer.x0 = 0;
  DetectorLayer.x1 = std::numeric_limits<double>::infinity();
}

// Copies member by member, so a new member must be added here as well as in Reset. The sines and
// cosines are copied along with the angles instead of being computed again.
void TSetup::SetEqual(const TSetup* ASetup) {
  if (ASetup == nullptr || ASetup == this) return;
  F_Alpha = ASetup->F_Alpha;
  F_Beta = ASetup->F_Beta;
  F_Theta = ASetup->F_Theta;
  F_Phi = ASetup->F_Phi;
  sinAlpha = ASetup->sinAlpha;
  cosAlpha = ASetup->cosAlpha;
  tanAlpha = ASetup->tanAlpha;
  sinBeta = ASetup->sinBeta;
  cosBeta = ASetup->cosBeta;
  sinTheta = ASetup->sinTheta;
  cosTheta = ASetup->cosTheta;
  sinPhi = ASetup->sinPhi;
  cosPhi = ASetup->cosPhi;
  E0 = ASetup->E0;
  NdO = ASetup->NdO;
  DetectorType = ASetup->DetectorType;
  TOFLength = ASetup->TOFLength;
  ESDRatio = ASetup->ESDRatio;
  CalculateLiveTimeCorrection = ASetup->CalculateLiveTimeCorrection;
  CalculatePileup = ASetup->CalculatePileup;
  TReal = ASetup->TReal;
  TLive = ASetup->TLive;
  PulseRiseTime = ASetup->PulseRiseTime;
  PUROn = ASetup->PUROn;
  PURTime = ASetup->PURTime;
  FastTime = ASetup->FastTime;
  DS_PsiIntervals = ASetup->DS_PsiIntervals;
  DS_PhiIntervals = ASetup->DS_PhiIntervals;
  DS_ThetaCutOffLength = ASetup->DS_ThetaCutOffLength;
  DS_ThetaCutOffMin = ASetup->DS_ThetaCutOffMin;
  DS_ThetaCutOffMax = ASetup->DS_ThetaCutOffMax;
  TOFTimeResolution.SetFWHM(ASetup->TOFTimeResolution.FWHM());
  BeamSpread.SetEqual(ASetup->BeamSpread.E0, ASetup->BeamSpread.slow, ASetup->BeamSpread.sup);
  SSDEnergyResolution.SetEqual(&ASetup->SSDEnergyResolution);
  DetectorGeometry.SetEqual(&ASetup->DetectorGeometry);
  ForcedGeometry = ASetup->ForcedGeometry;
  DetectorLayer.SetEqual(&ASetup->DetectorLayer);
  DetectorSensitivity.SetEqual(&ASetup->DetectorSensitivity);
  Calibration.SetEqual(&ASetup->Calibration);
}

// ---------------------------------------------------------------------------
// Angles

void TSetup::SetAlpha(double x) {
  F_Alpha = x;
  sinAlpha = std::sin(x);
  cosAlpha = std::cos(x);
  // Near 90 degrees the quotient would grow without bound. It is capped at 1e6, about the value it
  // has at the limit 1e-6, with the sign of the cosine.
  if (std::fabs(cosAlpha) > 1e-6)
    tanAlpha = sinAlpha / cosAlpha;
  else if (cosAlpha > 0)
    tanAlpha = 1e6;
  else if (cosAlpha < 0)
    tanAlpha = -1e6;
  else
    tanAlpha = 0;
  // Phi depends on Alpha, Beta and Theta, so each of their setters ends with this step. After a
  // series of calls the last one leaves the value that fits all three, whatever their order.
  SetPhi(PhiFunc(F_Alpha, F_Beta, F_Theta));
}

void TSetup::SetBeta(double x) {
  F_Beta = x;
  sinBeta = std::sin(x);
  cosBeta = std::cos(x);
  SetPhi(PhiFunc(F_Alpha, F_Beta, F_Theta));
}

void TSetup::SetTheta(double x) {
  F_Theta = x;
  sinTheta = std::sin(x);
  cosTheta = std::cos(x);
  SetPhi(PhiFunc(F_Alpha, F_Beta, F_Theta));
}

void TSetup::SetPhi(double x) {
  F_Phi = x;
  sinPhi = std::sin(x);
  cosPhi = std::cos(x);
}

// ---------------------------------------------------------------------------
// Geometry classification

bool TSetup::IsIBM1Geometry() const {
  // Phi is +90 degrees and the three angles add up to 180, for example Alpha 0, Beta 15, Theta
  // 165. Theta near 0 is left to IBM4, whose condition then is the same.
  const double t = kGeometryTolerance;
  return std::fabs(F_Phi - kHalfPi) <= t && std::fabs(F_Alpha + F_Beta + F_Theta - kPi) < t &&
         std::fabs(F_Theta) >= t;
}

bool TSetup::IsIBM2Geometry() const {
  // Phi is -90 degrees, for example Alpha 30, Beta 15, Theta 165.
  const double t = kGeometryTolerance;
  return std::fabs(F_Phi + kHalfPi) <= t && std::fabs(F_Alpha - F_Beta + F_Theta - kPi) < t;
}

bool TSetup::IsIBM3Geometry() const {
  // The mirror case of IBM2 with Beta the larger angle, for example Alpha 15, Beta 30, Theta 165.
  // At Theta = 180 degrees both conditions reduce to Alpha = Beta, and the last test leaves that
  // case to IBM2.
  const double t = kGeometryTolerance;
  return std::fabs(F_Phi + kHalfPi) <= t && std::fabs(F_Beta - F_Alpha + F_Theta - kPi) < t &&
         std::fabs(F_Theta - kPi) >= t;
}

bool TSetup::IsIBM4Geometry() const {
  // Example: Alpha 60, Beta 150, Theta 30 degrees.
  const double t = kGeometryTolerance;
  return std::fabs(F_Phi - kHalfPi) <= t && std::fabs(F_Alpha + F_Beta - F_Theta - kPi) < t;
}

bool TSetup::IsIBMGeometry() const {
  return IsIBM1Geometry() || IsIBM2Geometry() || IsIBM3Geometry() || IsIBM4Geometry();
}

bool TSetup::IsCornellGeometry() const {
  // The tolerance applies here to a difference of cosines and not to an angle. At Theta = 180
  // degrees the condition becomes Beta = Alpha, which also fits an IBM geometry.
  return std::fabs(cosBeta + cosTheta * cosAlpha) < kGeometryTolerance;
}

bool TSetup::IsAmbiguousGeometry() const { return IsCornellGeometry() && IsIBMGeometry(); }

int TSetup::Geometry() const {
  // Later tests override earlier ones, so their order matters. ForcedGeometry has a say just when
  // Cornell and an IBM geometry both fit, and a value outside 0..5 then falls back to Cornell.
  int result = Geometry_General;
  if (IsIBM1Geometry()) result = Geometry_IBM1;
  if (IsIBM2Geometry()) result = Geometry_IBM2;
  if (IsIBM3Geometry()) result = Geometry_IBM3;
  if (IsIBM4Geometry()) result = Geometry_IBM4;
  if (IsCornellGeometry()) result = Geometry_Cornell;
  if (IsAmbiguousGeometry())
    result = (ForcedGeometry >= 0 && ForcedGeometry <= 5) ? ForcedGeometry : Geometry_Cornell;
  return result;
}

bool TSetup::IsTransmissionGeometry() const { return F_Beta > kHalfPi; }

bool TSetup::IsThickDetector() const {
  // The negated comparison counts an infinite thickness, and also NaN, as thick.
  return DetectorType != Detector_SolidState || !(DetectorLayer.D < 1e10);
}

// ---------------------------------------------------------------------------
// Angular derivatives and spreads

double TSetup::PhiAlphaBeta() const {
  // With Alpha or Theta near 0 the quotient below would divide by almost zero; 90 degrees is
  // returned instead.
  if (std::min(sinAlpha, sinTheta) < 1e-6) return std::asin(1.0);
  return std::asin(Clamp1((cosBeta + cosTheta * cosAlpha) / (sinTheta * sinAlpha)));
}

double TSetup::DeltaThetaDeltaAlphaParallel(double dAlpha) const {
  const double a = F_Alpha + dAlpha;
  // Recomputes Theta from cos(Theta) = sin(Alpha) sin(Beta) sin(Phi) - cos(Alpha) cos(Beta), the
  // relation PhiFunc solves for Phi, with Alpha shifted and Phi held. With Alpha 0, Beta 15, Phi
  // 90 degrees, a shift of +1 degree changes Theta by -1.
  return std::acos(Clamp1(std::sin(a) * sinBeta * sinPhi - std::cos(a) * cosBeta)) - F_Theta;
}

double TSetup::DeltaThetaDeltaBetaParallel(double dBeta) const {
  const double b = F_Beta + dBeta;
  return std::acos(Clamp1(sinAlpha * std::sin(b) * sinPhi - cosAlpha * std::cos(b))) - F_Theta;
}

double TSetup::DeltaThetaDeltaAlphaPerpendicular(double dAlpha) const {
  const double a = F_Alpha + dAlpha;
  const TVector3 n{0, sinAlpha, -cosAlpha};
  const TVector3 v{0, std::sin(a), -std::cos(a)};
  // v is the beam direction n tilted by dAlpha within its plane. The quarter turn about n carries
  // that tilt out of the plane, and the angle to the exit direction o then gives the new Theta.
  const TVector3 r = Rotate(v, n, kHalfPi);
  const TVector3 o{sinBeta * cosPhi, sinBeta * sinPhi, cosBeta};
  const double d = std::sqrt(Dot(r, r) * Dot(o, o));
  if (!(d > 0)) return -F_Theta;
  return std::acos(Clamp1(Dot(r, o) / d)) - F_Theta;
}

double TSetup::DeltaThetaDeltaBetaPerpendicular(double dBeta) const {
  const double b = F_Beta + dBeta;
  const TVector3 o{sinBeta * cosPhi, sinBeta * sinPhi, cosBeta};
  const TVector3 v{std::sin(b) * cosPhi, std::sin(b) * sinPhi, std::cos(b)};
  // The same construction as for Alpha, with the exit direction o tilted and the beam direction n
  // held.
  const TVector3 r = Rotate(v, o, kHalfPi);
  const TVector3 n{0, sinAlpha, -cosAlpha};
  const double d = std::sqrt(Dot(n, n) * Dot(r, r));
  if (!(d > 0)) return -F_Theta;
  return std::acos(Clamp1(Dot(n, r) / d)) - F_Theta;
}

double TSetup::ShapeFactor(int Shape) {
  switch (Shape) {
    case 0:
      return 0.59;  // circular
    case 1:
      return 0.68;  // rectangular
    // An unknown shape gives 0, which removes its term from the angular spreads.
    default:
      return 0;
  }
}

double TSetup::DeltaBetaWidth() const {
  const TDetectorGeometry& g = DetectorGeometry;
  // Both exclusions avoid a division by almost zero: by the distance, and by cos(Alpha) in the
  // beam term of the IBM geometries.
  if (g.Distance < 0.001 || std::fabs(F_Alpha - kHalfPi) < kGeometryTolerance) return 0;
  const double fB = ShapeFactor(g.BeamShape);
  const double fA = ShapeFactor(g.ApertureShape);
  const int code = Geometry();
  double aperture = 0, beam = 0;
  if (IsIBMCode(code)) {
    aperture = fA * g.ApertureWidth / g.Distance;
    // The beam spot on the sample is wider than the beam by 1/|cos(Alpha)|, twice as wide at 60
    // degrees, and the detector sees it shortened by |cos(Beta)|.
    beam = fB * g.BeamWidth * std::fabs(cosBeta) / (g.Distance * std::fabs(cosAlpha));
  } else if (code == Geometry_Cornell) {
    aperture = fA * g.ApertureWidth / g.Distance;
    beam = fB * g.BeamWidth / g.Distance;
  }
  // The two contributions add in quadrature: 0.03 and 0.04 give 0.05. In a general geometry both
  // are still 0.
  return std::sqrt(aperture * aperture + beam * beam);
}

double TSetup::DeltaBetaHeight() const {
  const TDetectorGeometry& g = DetectorGeometry;
  if (g.Distance < 0.001) return 0;
  const double fB = ShapeFactor(g.BeamShape);
  const double fA = ShapeFactor(g.ApertureShape);
  const int code = Geometry();
  double aperture = 0, beam = 0;
  if (IsIBMCode(code)) {
    aperture = fA * g.ApertureHeight / g.Distance;
    beam = fB * g.BeamHeight / g.Distance;
  } else if (code == Geometry_Cornell) {
    aperture = fA * g.ApertureHeight / g.Distance;
    // cos(Theta) is negative in backscattering, but the sign vanishes in the square below.
    beam = fB * g.BeamHeight * cosTheta / g.Distance;
  }
  return std::sqrt(aperture * aperture + beam * beam);
}

double TSetup::BetaDerivBetaWidth() const {
  const int code = Geometry();
  if (IsIBMCode(code)) return 1;
  if (code != Geometry_Cornell) return 0;
  // For Beta near 0 the ratio sin(Alpha)/sin(Beta) of the next line is taken as 1 to avoid the
  // division.
  if (sinBeta < 0.0017453292519943296) return -cosTheta;
  return -sinAlpha * cosTheta / sinBeta;
}

double TSetup::BetaDerivBetaHeight() const {
  if (Geometry() != Geometry_Cornell) return 0;
  // Here the ratio sin(Theta)/sin(Beta) is taken as 1 for the same reason.
  if (sinBeta < 0.0017453292519943296) return cosAlpha;
  return sinTheta * cosAlpha / sinBeta;
}

double TSetup::ThetaDerivBetaWidth() const {
  // The signs follow from the angle sums of the geometry tests: Theta is 180 - Alpha - Beta for
  // IBM1 and 180 + Alpha - Beta for IBM3, falling with Beta, but 180 - Alpha + Beta for IBM2 and
  // Alpha + Beta - 180 for IBM4, rising with it.
  switch (Geometry()) {
    case Geometry_IBM1:
    case Geometry_IBM3:
      return -BetaDerivBetaWidth();
    case Geometry_IBM2:
    case Geometry_IBM4:
      return BetaDerivBetaWidth();
    default:
      return 0;
  }
}

double TSetup::ThetaDerivBetaHeight() const { return Geometry() == Geometry_Cornell ? -1 : 0; }

double TSetup::DS_ThetaCutOff() const {
  // The change of direction that makes the path 1/cos longer by the factor DS_ThetaCutOffLength.
  // With a factor of 1.5, Alpha = 60 degrees gives acos(0.333) - 60 = 10.5 degrees, while Alpha =
  // 0 gives 48.2, which the limits of Reset cut to 20. The minimum must not exceed the maximum, as
  // std::clamp requires.
  const double angle = std::fabs(std::acos(Clamp1(cosAlpha / DS_ThetaCutOffLength)) - F_Alpha);
  return std::clamp(angle, DS_ThetaCutOffMin, DS_ThetaCutOffMax);
}

// ---------------------------------------------------------------------------
// Detector

double TSetup::DetectorResolution2(double E, int Z, double M) const {
  switch (DetectorType) {
    case Detector_SolidState:
      // Elements outside the table use the general resolution. Each detector type returns a
      // variance and not a width.
      if (Z < 0 || Z > MaxCalibrationZ) return SSDEnergyResolution.GetSigma2();
      return SSDEnergyResolution.ElementResolution[static_cast<std::size_t>(Z)].Sigma2();
    case Detector_TOF: {
      if (!(M > 0) || !(TOFLength > 0)) return 0;
      // dE/E = 2 dt/t, t = L/v: var(E) = 4 (E/L)^2 v^2 var(t).
      const double ratio = E / TOFLength;
      // The bracket is the squared velocity, so the variance grows with the cube of the energy:
      // twice the energy gives eight times the variance.
      return 4 * ratio * ratio * (E * kVelocity2PerKeVPerU / M) * TOFTimeResolution.Sigma2();
    }
    case Detector_ESD: {
      const double fwhm = ESDRatio * E;
      return fwhm * fwhm * kVariancePerFWHM2;
    }
    default:
      return 0;
  }
}

double TSetup::PulseLength(TPileupModel PUModel) const {
  switch (PUModel) {
    case TPileupModel::Accurate:
      return PulseRiseTime;
    case TPileupModel::Fast:
      return FastTime;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Energy and channel

const TCalibrationData& TSetup::CalibrationOf(int Z) const {
  // Elements without an entry of their own in the table fall back to the default calibration.
  if (Z < 0 || Z > MaxCalibrationZ) return Calibration.DefaultCalibration();
  return Calibration.ElementCalibration[static_cast<std::size_t>(Z)];
}

double TSetup::Energy(double Channel, int Z) const {
  const TCalibrationData& cal = CalibrationOf(Z);
  return (cal.c * Channel + cal.a) * Channel + cal.b;
}

double TSetup::EnergyMean(double Channel, int Z) const {
  return (EnergyMin(Channel, Z) + EnergyMax(Channel, Z)) / 2;
}

double TSetup::RChannel(double Energy, int Z) const {
  const TCalibrationData& cal = CalibrationOf(Z);
  // A slope that is zero (its reciprocal then is stale), negative or not
  // finite maps no energy onto the channel axis.
  if (!(cal.a > 0) || !std::isfinite(cal.a) || !(cal.a_1 > 0) || !std::isfinite(cal.a_1)) return 0;
  // The linear solution is the result when cal.c is 0 and otherwise serves to choose between the
  // two roots of the quadratic.
  double x = (Energy - cal.b) * cal.a_1;
  if (cal.c != 0) {
    const double D = cal.a * cal.a + 4 * cal.c * (Energy - cal.b);
    // The parabola never reaches this energy.
    if (D < 0) return 0;
    const double r1 = (-std::sqrt(D) - cal.a) / (2 * cal.c);
    const double r2 = (std::sqrt(D) - cal.a) / (2 * cal.c);
    // Example: a = 2, b = 0, c = 0.001 and 210 keV give a linear estimate of 105 and the roots
    // -2100 and 100; the nearer one, 100, is the channel.
    x = std::fabs(r1 - x) > std::fabs(r2 - x) ? r2 : r1;
  }
  if (!std::isfinite(x)) return 0;
  return x > 0 ? x : 0;
}

int TSetup::Channel(double Energy, int Z) const {
  const double x = RChannel(Energy, Z);
  // The cast cuts off the fraction, so 99.9 lies in channel 99. The result is not limited to the
  // spectrum's last channel; callers have to check that before using it as an index.
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(x);
}

// ---------------------------------------------------------------------------
// Tilt distribution of a rough substrate

void TSetup::AlphaDistribution(int i, int Num, double FWHM, double& Psi, double& Portion) const {
  if (Num < 2) {
    Psi = 0;
    Portion = 1;
    return;
  }
  // The tilts from -90 degrees to 90 - Alpha are divided into Num equal intervals, with i running
  // from 1 to Num. For Alpha = 30 and Num = 5 each is 30 degrees wide, the first -90..-60 and the
  // last 30..60.
  const double w = (kPi - F_Alpha) / Num;
  const double lo = (i - 1) * w - kHalfPi;
  const double hi = lo + w;
  const double total = LorentzCosDistributionInt(F_Alpha, FWHM, -kHalfPi, kHalfPi - F_Alpha);
  const double weight = LorentzCosDistributionInt(F_Alpha, FWHM, lo, hi);
  Portion = total != 0 ? weight / total : 0;
  // Psi is the weighted mean tilt of the interval and not its middle, and Portion is the
  // interval's share of the whole distribution.
  Psi = weight != 0 ? xLorentzCosDistributionInt(F_Alpha, FWHM, lo, hi) / weight : 0;
}

// ---------------------------------------------------------------------------
// Report

void TSetup::WriteFile(std::ostream& F, bool Geometry) const {
  const auto line = [&F](const std::string& s) { WriteReportLine(F, s); };
  line("Experimental Setup");
  line("Energy of incident ion (keV): " + FormatFixedWidth(E0, 8, 2));
  line("Geometry: Alpha (deg): " + FormatFixedWidth(F_Alpha * kRadToDeg, 6, 2) +
       "   Beta (deg): " + FormatFixedWidth(F_Beta * kRadToDeg, 6, 2) +
       "   Theta (deg): " + FormatFixedWidth(F_Theta * kRadToDeg, 6, 2));
  if (DetectorType == Detector_SolidState) {
    line("Detector: Solid state");
    Calibration.WriteFile(F);
  }
  if (DetectorType == Detector_TOF) {
    line("Detector: Time-of-flight");
    line("Flight path (m): " + FormatFixedWidth(TOFLength, 7, 3));
    line("Time resolution (FWHM ps): " + FormatFixedWidth(TOFTimeResolution.FWHM() * 1e12, 7, 3));
  }
  DetectorSensitivity.WriteFile(F);
  // slow and sup are the widths of the two sides of the distribution, each contributing its own
  // half width at half maximum: 10 and 10 give about 23.5.
  line("Energy spread of incident beam (FWHM, keV): " +
       FormatFixedWidth((BeamSpread.slow + BeamSpread.sup) * kSqrt2Ln2, 7, 3));
  line("Particles*sr: " + FormatReal23(NdO));
  SSDEnergyResolution.WriteFile(F);
  // Geometry is the parameter here and hides the method of the same name.
  if (Geometry) DetectorGeometry.WriteFile(F);
  line(ConcatWords("Live time correction:", YesNo(CalculateLiveTimeCorrection)));
  if (CalculateLiveTimeCorrection) {
    line("Real time (s): " + FormatFixedWidth(TReal, 7, 3));
    line("Live time (s): " + FormatFixedWidth(TLive, 7, 3));
  }
  line(ConcatWords("Pile-up calculation:", YesNo(CalculatePileup)));
  if (CalculatePileup) {
    line("Fudge parameter for Fast model (\u00b5s): " + FormatFixedWidth(FastTime * 1e6, 6, 3));
    line("Pulse rise time for Accurate model (\u00b5s): " +
         FormatFixedWidth(PulseRiseTime * 1e6, 6, 3));
    line(std::string("Pile-up rejector (Accurate model): ") + (PUROn ? "On" : "Off"));
    if (PUROn)
      line("\u00b4PUR pair resolution time (Accurate model) (\u00b5s): " +
           FormatReal23(PURTime * 1e6));
  }
  line("");
}

// ---------------------------------------------------------------------------
// Free functions

double PhiFunc(double Alpha, double Beta, double Theta) {
  const double sa = std::sin(Alpha), sb = std::sin(Beta);
  // With Alpha or Beta near 0 Phi is undetermined, and 90 degrees is the convention the IBM1 test
  // relies on at normal incidence. Otherwise asin gives -90 to 90 degrees, and angles that cannot
  // occur together end at one of these limits through Clamp1.
  if (std::min(sa, sb) < 1e-6) return kHalfPi;
  return std::asin(Clamp1((std::cos(Theta) + std::cos(Alpha) * std::cos(Beta)) / (sa * sb)));
}

double LocalAlpha(double Alpha, double PhiT, double Psi) {
  // Angle between the beam and the normal of a surface tilted by Psi in the azimuth PhiT. For
  // Alpha = 30 and Psi = 10 degrees, PhiT = 0 gives 20 and PhiT = 180 gives 40.
  return std::acos(
      Clamp1(std::sin(Alpha) * std::sin(Psi) * std::cos(PhiT) + std::cos(Alpha) * std::cos(Psi)));
}

double LocalBeta(double Alpha, double Beta, double Theta, double PhiT, double Psi) {
  const double P = PhiFunc(Alpha, Beta, Theta);
  const double sb = std::sin(Beta), sp = std::sin(Psi);
  // For Phi = 90 degrees and PhiT = 0 this reduces to Beta + Psi: the tilt that lowers Alpha from
  // 30 to 20 raises Beta from 15 to 25, and their sum is kept.
  return std::acos(Clamp1(sb * std::cos(P) * sp * std::sin(PhiT) -
                          sb * std::sin(P) * sp * std::cos(PhiT) + std::cos(Beta) * std::cos(Psi)));
}

void AdjustBeta(double& x) {
  // Folds an angle of up to one full turn into 0..180 degrees: -30 becomes 30 and 200 becomes 160.
  x = std::fabs(x);
  if (x > kPi) x = 2 * kPi - x;
}

void AdjustTheta(double& x) {
  AdjustBeta(x);
  // Keeps Theta above 0 after the folding.
  x = std::max(x, 0.00017453278);
}
