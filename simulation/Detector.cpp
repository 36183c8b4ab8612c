/*
 * Keeps the settings of a detector (energy calibration, energy resolution, beam and aperture
 * geometry, sensitivity curve) and prints them as report text. Calibration and resolution each
 * hold a default plus one entry per atomic number with a flag: setting the default also overwrites
 * the entries without the flag, so an entry can be read directly without asking whether it is
 * individual. Flagged entries keep their own values until a Reset or a copy. The SetEqual methods
 * copy from a pointer and leave the object unchanged when it is null. The reports go line by line
 * through one function that throws as soon as the stream has failed.
 */
#include "simulation/Detector.h"

#include <algorithm>
#include <cmath>
#include <ios>

#include "core/Constants.h"
#include "core/FileUtils.h"
#include "core/SimMath.h"
#include "core/StringUtils.h"
#include "physics/nuclear/Element.h"

namespace {

std::string DisplayName(int Z) {
  // Without a loaded element list the name becomes "XX", so a report can still be written.
  return ListOfElements != nullptr ? ListOfElements->DisplayName(Z) : std::string("XX");
}

}  // namespace

void WriteReportLine(std::ostream& F, const std::string& Line) {
  F << Line << '\n';
  // The failure state of a stream persists, so an error from an earlier output to the same stream
  // is noticed here as well.
  if (!F) throw std::ios_base::failure("Write error in the report");
}

// ---------------------------------------------------------------------------
// TCalibrationData

void TCalibrationData::Reset() {
  // The neutral calibration: one keV per channel, no offset, no quadratic term. a_1 is the
  // reciprocal of a and has to be set along with it.
  a = 1;
  a_1 = 1;
  b = 0;
  c = 0;
}

void TCalibrationData::SetEqual(const TCalibrationData* ACalibrationData) {
  if (ACalibrationData == nullptr) return;
  a = ACalibrationData->a;
  b = ACalibrationData->b;
  c = ACalibrationData->c;
  // The reciprocal is copied with a instead of being computed again, so the pair stays as it was
  // in the source.
  a_1 = ACalibrationData->a_1;
}

// ---------------------------------------------------------------------------
// TCalibration

TCalibration::TCalibration() { Reset(); }

TCalibration::TCalibration(const TCalibration* ACalibration) { SetEqual(ACalibration); }

void TCalibration::Reset() {
  Calibration.Reset();
  for (auto& e : ElementCalibration) e.Reset();
  // With all flags cleared, later calls of Seta, Setb and Setc reach every element.
  UseElementCalibration.fill(false);
}

void TCalibration::SetEqual(const TCalibration* ACalibration) {
  if (ACalibration == nullptr || ACalibration == this) return;
  ElementCalibration = ACalibration->ElementCalibration;
  UseElementCalibration = ACalibration->UseElementCalibration;
  Calibration.SetEqual(&ACalibration->Calibration);
}

void TCalibration::Seta(double x) {
  Calibration.a = x;
  // Keeps the reciprocal in step: a = 2 gives a_1 = 0.5. For x = 0 there is no reciprocal, and a_1
  // keeps its previous value.
  if (x != 0) Calibration.a_1 = 1 / x;
  for (int z = 0; z <= MaxCalibrationZ; ++z)
    if (!UseElementCalibration[z]) {
      // Elements without their own calibration follow the default, including its reciprocal. The
      // flag must be set before the default changes if an element is to keep its value.
      ElementCalibration[z].a = Calibration.a;
      ElementCalibration[z].a_1 = Calibration.a_1;
    }
}

void TCalibration::Setb(double x) {
  Calibration.b = x;
  for (int z = 0; z <= MaxCalibrationZ; ++z)
    if (!UseElementCalibration[z]) ElementCalibration[z].b = x;
}

void TCalibration::Setc(double x) {
  Calibration.c = x;
  for (int z = 0; z <= MaxCalibrationZ; ++z)
    if (!UseElementCalibration[z]) ElementCalibration[z].c = x;
}

double TCalibration::Min_a() const {
  double result = Calibration.a;
  // Starts from the default and looks only at flagged elements: a default of 2.0 with a flagged
  // 1.8 gives 1.8.
  for (int z = 0; z <= MaxCalibrationZ; ++z)
    if (UseElementCalibration[z]) result = std::min(result, ElementCalibration[z].a);
  return result;
}

int TCalibration::NumCalibration() const {
  return static_cast<int>(
      std::count(UseElementCalibration.begin(), UseElementCalibration.end(), true));
}

bool TCalibration::MultipleCalibration() const {
  for (int z = 0; z <= MaxCalibrationZ; ++z) {
    if (!UseElementCalibration[z]) continue;
    const TCalibrationData& e = ElementCalibration[z];
    // A flagged element counts only if a coefficient really differs, compared exactly. The result
    // can therefore be false although NumCalibration is above zero.
    if (e.a != Calibration.a || e.b != Calibration.b || e.c != Calibration.c) return true;
  }
  return false;
}

bool TCalibration::NonLinearCalibration() const {
  if (Calibration.c != 0) return true;
  // Looks at all entries whatever their flag; those without one normally carry the default's
  // quadratic term through Setc.
  return std::any_of(ElementCalibration.begin(), ElementCalibration.end(),
                     [](const TCalibrationData& e) { return e.c != 0; });
}

void TCalibration::WriteFile(std::ostream& F) const {
  WriteReportLine(F, "Default energy calibration:");
  WriteReportLine(F, "Offset (keV): " + FormatFixedWidth(Calibration.b, 7, 3) +
                         " Energy per channel (keV/ch): " + FormatFixedWidth(Calibration.a, 7, 3) +
                         " Quadratic term: (keV/ch^2)" + FormatReal23(Calibration.c));
  // Without flagged elements a single line says so, and the list is left out.
  if (NumCalibration() == 0) {
    WriteReportLine(F, "Individual energy calibration(s): None");
    return;
  }
  WriteReportLine(F, "Individual energy calibration(s): ");
  for (int z = 0; z <= MaxCalibrationZ; ++z) {
    if (!UseElementCalibration[z]) continue;
    const TCalibrationData& e = ElementCalibration[z];
    WriteReportLine(F, DisplayName(z) + " Offset " + FormatFixedWidth(e.b, 7, 3) +
                           " Energy per channel " + FormatFixedWidth(e.a, 7, 3) +
                           " Quadratic term " + FormatReal23(e.c));
  }
}

// ---------------------------------------------------------------------------
// TResolution

void TResolution::SetEqual(const TResolution* AResolution) {
  if (AResolution == nullptr) return;
  F_FWHM = AResolution->F_FWHM;
  F_Sigma2 = AResolution->F_Sigma2;
}

// Width and variance are stored side by side, so both setters must update both. For a Gaussian, 15
// keV FWHM corresponds to a variance of about 40.6 keV^2.
void TResolution::SetFWHM(double x) {
  F_FWHM = x;
  F_Sigma2 = x * x * kVariancePerFWHM2;
}

void TResolution::SetSigma2(double x) {
  F_Sigma2 = x;
  // The reverse direction: the root of the variance is sigma, which the factor turns into FWHM.
  F_FWHM = sqrtX(x) * kSigmaToFWHM;
}

// ---------------------------------------------------------------------------
// TDetectorResolution

TDetectorResolution::TDetectorResolution() { Reset(); }

TDetectorResolution::TDetectorResolution(const TDetectorResolution* ADetectorResolution) {
  SetEqual(ADetectorResolution);
}

void TDetectorResolution::Reset() {
  // The flags have to be cleared before the default of 15 keV is set, because SetFWHM skips
  // flagged elements; in the other order those would keep their old widths.
  UseElementResolution.fill(false);
  SetFWHM(15);
}

void TDetectorResolution::SetEqual(const TDetectorResolution* ADetectorResolution) {
  if (ADetectorResolution == nullptr || ADetectorResolution == this) return;
  Resolution.SetEqual(&ADetectorResolution->Resolution);
  UseElementResolution = ADetectorResolution->UseElementResolution;
  ElementResolution = ADetectorResolution->ElementResolution;
}

void TDetectorResolution::SetFWHM(double x) {
  Resolution.SetFWHM(x);
  // Only elements without their own resolution take over the new default.
  for (int z = 0; z <= MaxCalibrationZ; ++z)
    if (!UseElementResolution[z]) ElementResolution[z].SetFWHM(x);
}

void TDetectorResolution::SetSigma2(double x) {
  Resolution.SetSigma2(x);
  for (int z = 0; z <= MaxCalibrationZ; ++z)
    if (!UseElementResolution[z]) ElementResolution[z].SetSigma2(x);
}

double TDetectorResolution::MinResolution() const {
  double result = Resolution.FWHM();
  for (int z = 0; z <= MaxCalibrationZ; ++z)
    if (UseElementResolution[z]) result = std::min(result, ElementResolution[z].FWHM());
  return result;
}

double TDetectorResolution::MaxResolution() const {
  double result = Resolution.FWHM();
  for (int z = 0; z <= MaxCalibrationZ; ++z)
    if (UseElementResolution[z]) result = std::max(result, ElementResolution[z].FWHM());
  return result;
}

int TDetectorResolution::NumResolution() const {
  return static_cast<int>(
      std::count(UseElementResolution.begin(), UseElementResolution.end(), true));
}

void TDetectorResolution::WriteFile(std::ostream& F) const {
  WriteReportLine(F, "Detector resolution (FWHM, keV): " + FormatFixedWidth(GetFWHM(), 7, 3));
  // Flagged elements add one line each; without any, the default line stands alone.
  for (int z = 0; z <= MaxCalibrationZ; ++z)
    if (UseElementResolution[z])
      WriteReportLine(F, ConcatWords("Detector resolution (FWHM, keV) for", DisplayName(z), ": ") +
                             FormatFixedWidth(ElementResolution[z].FWHM(), 7, 3));
}

// ---------------------------------------------------------------------------
// TDetectorGeometry

void TDetectorGeometry::Reset() { *this = TDetectorGeometry(); }

void TDetectorGeometry::SetEqual(const TDetectorGeometry* ADetectorGeometry) {
  if (ADetectorGeometry != nullptr) *this = *ADetectorGeometry;
}

std::string TDetectorGeometry::ShapeName(int Shape) {
  switch (Shape) {
    case 0:
      return "Circular";
    case 1:
      return "Rectangular";
    // Any other shape code is reported by name instead of being treated as an error.
    default:
      return "Unknown";
  }
}

void TDetectorGeometry::WriteFile(std::ostream& F) const {
  WriteReportLine(F, "Detector Geometry:");
  WriteReportLine(F, "Width of incident beam (mm): " + FormatFixedWidth(BeamWidth, 6, 3));
  WriteReportLine(F, "Height of incident beam (mm): " + FormatFixedWidth(BeamHeight, 6, 3));
  WriteReportLine(F, ConcatWords("Shape of incident beam:", ShapeName(BeamShape)));
  WriteReportLine(F, "Width of detector aperture (mm): " + FormatFixedWidth(ApertureWidth, 6, 3));
  WriteReportLine(F, "Height of detector aperture (mm): " + FormatFixedWidth(ApertureHeight, 6, 3));
  WriteReportLine(F, ConcatWords("Shape of detector aperture:", ShapeName(ApertureShape)));
  WriteReportLine(F, "Distance sample-aperture (mm): " + FormatFixedWidth(Distance, 6, 3));
}

// ---------------------------------------------------------------------------
// TSensitivity

void TSensitivity::Reset() {
  // Only the count and the name are reset. Old points stay in the arrays but are ignored, since
  // every reader stops at FNumPoints.
  FNumPoints = 0;
  FileName.clear();
}

void TSensitivity::SetEqual(const TSensitivity* ASensitivity) {
  if (ASensitivity == nullptr || ASensitivity == this) return;
  FNumPoints = ASensitivity->FNumPoints;
  FileName = ASensitivity->FileName;
  // Copies just the valid points; what lies behind them in the target has no meaning.
  std::copy_n(ASensitivity->E.Items.begin(), FNumPoints, E.Items.begin());
  std::copy_n(ASensitivity->S.Items.begin(), FNumPoints, S.Items.begin());
}

bool TSensitivity::AddPoint(double E0, double S0) {
  // A full table refuses the point and stays unchanged.
  if (FNumPoints >= MaxSensitivityPoints) return false;
  // The count is raised first, so the first point gets index 1. Points stay in the order in which
  // they are added, as sorting happens only in ReadData.
  ++FNumPoints;
  E[FNumPoints] = E0;
  S[FNumPoints] = S0;
  return true;
}

bool TSensitivity::AddArray(std::span<const double> E0, std::span<const double> S0) {
  // Surplus values of the longer span are ignored. If the table fills up midway the result is
  // false, but the points added until then remain.
  const std::size_t n = std::min(E0.size(), S0.size());
  for (std::size_t k = 0; k < n; ++k)
    if (!AddPoint(E0[k], S0[k])) return false;
  return true;
}

double TSensitivity::Sensitivity(double E0) const {
  // Without a curve the detector counts everything with the same weight, so the factor is 1.
  if (FNumPoints == 0) return 1;
  const auto n = static_cast<std::size_t>(FNumPoints);
  return ArrayInterpolate1(std::span(E.Items).first(n), std::span(S.Items).first(n), E0, 1);
}

bool TSensitivity::ReadData(const std::string& AFileName) {
  // The name is stored before reading and remains after a failure; the count then drops to zero,
  // and Sensitivity returns 1 for every energy.
  FileName = AFileName;
  int n = 0;
  const bool ok = ReadASCIIFileXY(AFileName, E.Items, S.Items, n);
  if (!ok) {
    FNumPoints = 0;
    return false;
  }
  // Limits the count to the capacity of the arrays, which keeps the spans below within their
  // bounds.
  FNumPoints = std::clamp(n, 0, MaxSensitivityPoints);
  const auto count = static_cast<std::size_t>(FNumPoints);
  // Both columns go into one call, limited to the points just read, so leftovers of an earlier
  // curve stay out of the sorting.
  Sort2(std::span(E.Items).first(count), std::span(S.Items).first(count), true);
  return true;
}

void TSensitivity::WriteFile(std::ostream& F) const {
  if (FNumPoints == 0)
    WriteReportLine(F, "Detector sensitivity: Unity");
  else
    WriteReportLine(F, ConcatWords("Detector sensitivity from file", FileName));
}
