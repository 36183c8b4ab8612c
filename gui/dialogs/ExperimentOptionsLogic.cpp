/*
 * Holds the widget-free behaviour of three dialogs: detector type, detector geometry, and live
 * time with pile-up. In each class View turns the settings into what the controls show, the click
 * and exit methods write entries into Setup or Calc at once, and TakeCopies has to run before
 * editing so that Cancel can restore the former values. Typed numbers pass through Checked, which
 * reports a failed check and yields the replacement to store. Many changes are announced with a
 * setup-change message after the new value is in place.
 */
#include "gui/dialogs/ExperimentOptionsLogic.h"

#include <cmath>
#include <limits>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "core/Warning.h"
#include "formats/ZVKUtils.h"
#include "formats/idf/IDFPartial.h"
#include "gui/main/Messages.h"
#include "simulation/Setup.h"
#include "simulation/ValidateSetup.h"

namespace zorvik::gui {

namespace {

// The time resolution is stored in seconds and shown in picoseconds: 1.5e-10 s appears as 150.
constexpr double PicosecondsPerSecond = 1e12;

// Stores the replacement of a value that failed its check, after the box.
double Checked(bool Valid, double Replacement) {
  // The replacement is returned for a valid value too, so the GetValid functions have to hand a
  // valid value back unchanged.
  if (!Valid) ShowCheckDetails();
  return Replacement;
}

}  // namespace

// Shows the details left in the shared WarningItem, so it has to be called before a further check
// overwrites them. Without a message dialog it does nothing.
void ShowCheckDetails() {
  if (MessageDlgX) MessageDlgX->ShowInputError(TValidate::WarningItem.Details);
}

// --- Detector type ----------------------------------------------------------

const TDetectorLogic::TView& TDetectorLogic::View() {
  // The view is a member returned by reference; the next call overwrites what an earlier caller
  // still holds.
  const int type = Setup.DetectorType;
  if (type >= Detector_SolidState && type <= Detector_ESD) {
    FView.TypeItem = type;
    FView.SSDEnabled = type == Detector_SolidState;
    FView.TOFEnabled = type == Detector_TOF;
    FView.ESDEnabled = type == Detector_ESD;
  } else {
    // An unknown type selects no item, and the three enabled flags keep their values from the
    // previous call.
    FView.TypeItem = -1;
  }
  FView.ThicknessItem = Setup.IsThickDetector() ? ThicknessInfinity : ThicknessFinite;
  // Has to follow the type branch above, as it uses SSDEnabled.
  FView.ThicknessEditEnabled = FView.ThicknessItem == ThicknessFinite && FView.SSDEnabled;
  FView.Thickness = Setup.DetectorLayer.Thickness();
  FView.TOFLength = Setup.TOFLength;
  FView.TOFResolution = Setup.TOFTimeResolution.FWHM() * PicosecondsPerSecond;
  FView.ESDRatio = Setup.ESDRatio;

  const TSensitivity& s = Setup.DetectorSensitivity;
  // "From file" is sticky: once chosen it stays selected although no file has been read yet, which
  // keeps the file controls enabled for picking one. A file name in Setup selects it as well.
  if (FSensitivityItem == SensitivityFromFile || !s.FileName.empty())
    FSensitivityItem = SensitivityFromFile;
  else
    FSensitivityItem = SensitivityUnity;
  FView.SensitivityItem = FSensitivityItem;
  FView.SensitivityFileEnabled = FSensitivityItem == SensitivityFromFile;
  FView.SensitivityFileName = s.FileName;
  FView.SensitivityText =
      ConcatWords("File contains", std::to_string(s.NumPoints()), "data points.");
  return FView;
}

void TDetectorLogic::TakeCopies() {
  OldDetectorType = Setup.DetectorType;
  // D is copied rather than the thickness in micrometres, so an infinite detector is restored as
  // infinite.
  OldSSD_D = Setup.DetectorLayer.D;
  OldTOF_Length = Setup.TOFLength;
  OldTOF_TimeResolution = Setup.TOFTimeResolution.FWHM();
  OldDetectorSensitivity.SetEqual(&Setup.DetectorSensitivity);
}

void TDetectorLogic::TypeClick(int Item) {
  if (Item < Detector_SolidState || Item > Detector_ESD) return;
  Setup.DetectorType = Item;
  SendMessageSetupChange(Sender, DetectorChange);
}

// Infinity is stored in D itself. Going back to finite sets the default thickness only if D is
// infinite; a click on "finite" with a finite layer keeps its thickness.
void TDetectorLogic::ThicknessClick(int Item) {
  TLayer& layer = Setup.DetectorLayer;
  if (Item == ThicknessInfinity)
    layer.D = std::numeric_limits<double>::infinity();
  else if (Item == ThicknessFinite && std::isinf(layer.D))
    layer.Set_Thickness(DefaultThickness);
}

void TDetectorLogic::ThicknessExit(double Micrometre) {
  Setup.DetectorLayer.Set_Thickness(Checked(TValidateSetup::IsValidDetectorThickness(Micrometre),
                                            TValidateSetup::GetValidDetectorThickness(Micrometre)));
}

void TDetectorLogic::TOFLengthExit(double Metre) {
  Setup.TOFLength =
      Checked(TValidateSetup::IsValidTOFLength(Metre), TValidateSetup::GetValidTOFLength(Metre));
}

// Takes picoseconds and checks in seconds: an entry of 150 is tested and stored as 1.5e-10.
void TDetectorLogic::TOFResolutionExit(double Picosecond) {
  const double fwhm = Picosecond / PicosecondsPerSecond;
  Setup.TOFTimeResolution.SetFWHM(fwhm);
  Setup.TOFTimeResolution.SetFWHM(Checked(TValidateSetup::IsValidTOFTimeResolution(fwhm),
                                          TValidateSetup::GetValidTOFTimeResolution(fwhm)));
}

void TDetectorLogic::ESDRatioExit(double Ratio) {
  Setup.ESDRatio =
      Checked(TValidateSetup::IsValidESDRatio(Ratio), TValidateSetup::GetValidESDRatio(Ratio));
}

// Unity resets the sensitivity at once, whereas "from file" only records the choice; the data
// change later, in ReadSensitivityFile.
void TDetectorLogic::SensitivityClick(int Item) {
  if (Item != SensitivityUnity && Item != SensitivityFromFile) return;
  FSensitivityItem = Item;
  if (Item == SensitivityUnity) Setup.DetectorSensitivity.Reset();
}

// Typ is the 1-based position in SensitivityFileFilter: 1 and 2 are read as IDF, 3 as plain data.
// For 4, all files, the detected file type decides, so an IDF file becomes 1 and an unrecognised
// one 3. Any other number counts as a failed read.
bool TDetectorLogic::ReadSensitivityFile(const std::string& FileName, int Typ) {
  TSensitivity& sensitivity = Setup.DetectorSensitivity;
  if (Typ == 4) {
    const TZVKFileType type = ZVKFileType(FileName);
    Typ = type == ZVKFileType_IDF || type == ZVKFileType_XZVK ? 1 : 3;
  }
  bool ok = false;
  if (Typ == 1 || Typ == 2)
    ok = ReadIDFSensitivityFile(FileName, sensitivity);
  else if (Typ == 3)
    ok = sensitivity.ReadData(FileName);
  if (!ok) {
    // A failed read does not keep the former sensitivity; it is reset before the error is shown.
    sensitivity.Reset();
    if (MessageDlgX)
      MessageDlgX->ShowReadFileError(
          FileName, "The file does not exist, or it is not a valid sensitivity file.");
  }
  return ok;
}

// Ends the sticky "from file" choice when no file stands behind it. Called on closing by OK and
// Cancel, not from View, where it would undo the choice before a file could be picked.
void TDetectorLogic::SelectUnityWithoutFile() {
  if (Setup.DetectorSensitivity.FileName.empty()) FSensitivityItem = SensitivityUnity;
}

void TDetectorLogic::OK() { SelectUnityWithoutFile(); }

void TDetectorLogic::Cancel() {
  Setup.DetectorType = OldDetectorType;
  Setup.DetectorLayer.D = OldSSD_D;
  Setup.TOFLength = OldTOF_Length;
  Setup.TOFTimeResolution.SetFWHM(OldTOF_TimeResolution);
  Setup.DetectorSensitivity.SetEqual(&OldDetectorSensitivity);
  // Tests the file name, so it has to come after the sensitivity has been restored.
  SelectUnityWithoutFile();
  SendMessageSetupChange(Sender, DetectorChange);
}

// --- Detector geometry ------------------------------------------------------

int TGeometryLogic::PositionItemOf(int GeometryCode) {
  // The four IBM variants share one item; an unlisted code gives -1, no selection.
  switch (GeometryCode) {
    case Geometry_IBM1:
    case Geometry_IBM2:
    case Geometry_IBM3:
    case Geometry_IBM4:
      return PositionIBM;
    case Geometry_Cornell:
      return PositionCornell;
    case Geometry_General:
      return PositionGeneral;
    default:
      return -1;
  }
}

TGeometryLogic::TView TGeometryLogic::View() const {
  const TDetectorGeometry& g = Setup.DetectorGeometry;
  TView v;
  v.GeometricalStraggling = Calc.GeometricalStraggling;
  v.BeamShapeItem = g.BeamShape;
  v.BeamHeightVisible = g.BeamShape == ShapeRectangular;
  v.BeamWidthLabel =
      v.BeamHeightVisible ? "Width of incident beam (mm)" : "Diameter of incident beam (mm)";
  v.BeamHeightLabel = "Height of incident beam (mm)";
  v.ApertureShapeItem = g.ApertureShape;
  v.ApertureHeightVisible = g.ApertureShape == ShapeRectangular;
  v.ApertureWidthLabel = v.ApertureHeightVisible ? "Width of detector aperture (mm)"
                                                 : "Diameter of detector aperture (mm)";
  v.ApertureHeightLabel = "Height of detector aperture (mm)";
  v.BeamWidth = g.BeamWidth;
  v.BeamHeight = g.BeamHeight;
  v.ApertureWidth = g.ApertureWidth;
  v.ApertureHeight = g.ApertureHeight;
  v.Distance = g.Distance;
  v.PositionEnabled = Setup.IsAmbiguousGeometry();
  // The user's choice counts only where the angles allow more than one geometry; otherwise the
  // item shows the geometry Setup determines itself.
  v.PositionItem = PositionItemOf(v.PositionEnabled ? Setup.ForcedGeometry : Setup.Geometry());
  return v;
}

void TGeometryLogic::TakeCopies() {
  OldDetectorGeometry.SetEqual(&Setup.DetectorGeometry);
  // This switch lives in Calc, not in the detector geometry, and needs its own copy.
  OldGeometricalStraggling = Calc.GeometricalStraggling;
}

void TGeometryLogic::Post() const { SendMessageSetupChange(Sender, GeometryChange); }

void TGeometryLogic::BeamWidthExit(double Millimetre) {
  TDetectorGeometry& g = Setup.DetectorGeometry;
  g.BeamWidth = Checked(TValidateSetup::IsValidBeamWidth(g.BeamShape, Millimetre),
                        TValidateSetup::GetValidBeamWidth(Millimetre));
  // A circular beam keeps its diameter in both fields: an entry of 2 mm sets width and height to
  // 2. Code that changes the width has to keep them equal.
  if (g.BeamShape == ShapeCircular) g.BeamHeight = g.BeamWidth;
  Post();
}

void TGeometryLogic::BeamHeightExit(double Millimetre) {
  Setup.DetectorGeometry.BeamHeight = Checked(TValidateSetup::IsValidBeamHeight(Millimetre),
                                              TValidateSetup::GetValidBeamHeight(Millimetre));
  Post();
}

void TGeometryLogic::ApertureWidthExit(double Millimetre) {
  TDetectorGeometry& g = Setup.DetectorGeometry;
  g.ApertureWidth = Checked(TValidateSetup::IsValidApertureWidth(g.ApertureShape, Millimetre),
                            TValidateSetup::GetValidApertureWidth(Millimetre));
  // Same rule as for the beam: the height of a circular aperture follows its diameter.
  if (g.ApertureShape == ShapeCircular) g.ApertureHeight = g.ApertureWidth;
  Post();
}

void TGeometryLogic::ApertureHeightExit(double Millimetre) {
  Setup.DetectorGeometry.ApertureHeight =
      Checked(TValidateSetup::IsValidApertureHeight(Millimetre),
              TValidateSetup::GetValidApertureHeight(Millimetre));
  Post();
}

void TGeometryLogic::DistanceExit(double Millimetre) {
  Setup.DetectorGeometry.Distance =
      Checked(TValidateSetup::IsValidDistance(Calc.GeometricalStraggling, Millimetre),
              TValidateSetup::GetValidDistance(Millimetre));
  Post();
}

void TGeometryLogic::BeamShapeClick(int Item) {
  TDetectorGeometry& g = Setup.DetectorGeometry;
  if (Item == ShapeCircular) {
    g.BeamShape = ShapeCircular;
    // The separate height is lost here: a 1 x 3 mm beam made circular and then rectangular again
    // is 1 x 1 mm.
    g.BeamHeight = g.BeamWidth;
  } else if (Item == ShapeRectangular) {
    g.BeamShape = ShapeRectangular;
  } else {
    return;
  }
  Post();
}

void TGeometryLogic::ApertureShapeClick(int Item) {
  TDetectorGeometry& g = Setup.DetectorGeometry;
  if (Item == ShapeCircular) {
    g.ApertureShape = ShapeCircular;
    g.ApertureHeight = g.ApertureWidth;
  } else if (Item == ShapeRectangular) {
    g.ApertureShape = ShapeRectangular;
  } else {
    // An unknown item changes nothing and therefore sends no message.
    return;
  }
  Post();
}

void TGeometryLogic::GeometricalStragglingClick(bool Checked) {
  // The parameter Checked hides the helper function of the same name in this method.
  Calc.GeometricalStraggling = Checked;
}

void TGeometryLogic::PositionClick(int Item) {
  // The single IBM item has to be resolved to one of four codes by testing the present geometry.
  // If no test is true, ForcedGeometry stays as it was.
  if (Item == PositionIBM) {
    // A later true test overwrites an earlier one.
    if (Setup.IsIBM1Geometry()) Setup.ForcedGeometry = Geometry_IBM1;
    if (Setup.IsIBM2Geometry()) Setup.ForcedGeometry = Geometry_IBM2;
    if (Setup.IsIBM3Geometry()) Setup.ForcedGeometry = Geometry_IBM3;
    if (Setup.IsIBM4Geometry()) Setup.ForcedGeometry = Geometry_IBM4;
  } else if (Item == PositionCornell) {
    Setup.ForcedGeometry = Geometry_Cornell;
  } else if (Item == PositionGeneral) {
    Setup.ForcedGeometry = Geometry_General;
  }
}

void TGeometryLogic::Cancel() {
  Setup.DetectorGeometry.SetEqual(&OldDetectorGeometry);
  Calc.GeometricalStraggling = OldGeometricalStraggling;
  Post();
}

// --- Live time and pile-up --------------------------------------------------

TDeadTimeLogic::TView TDeadTimeLogic::View() const {
  TView v;
  v.TReal = Setup.TReal;
  v.TLive = Setup.TLive;
  // One row serves two settings: the Fast model shows FastTime, the others PulseRiseTime. Both are
  // stored in seconds and shown in microseconds, so 4e-7 s reads 0.4.
  if (Calc.PUModel == TPileupModel::Fast) {
    v.RiseTimeLabel = "Fudge time parameter (\u00b5s)";
    v.RiseTimeHint =
        "Fudge time parameter of the Fast pile-up model (in microseconds). Typical values are in "
        "the range 0.3 - 0.5 \u00b5s";
    v.RiseTime = Setup.FastTime * MicrosecondsPerSecond;
  } else {
    v.RiseTimeLabel = "Pulse rise time (\u00b5s)";
    v.RiseTimeHint = "Rise time of the amplified pulse (from onset to maximum) in microseconds.";
    v.RiseTime = Setup.PulseRiseTime * MicrosecondsPerSecond;
  }
  v.PURTime = Setup.PURTime * MicrosecondsPerSecond;
  v.LiveTimeChecked = Setup.CalculateLiveTimeCorrection;
  v.PileUpChecked = Setup.CalculatePileup;
  v.TimesEnabled = Setup.CalculateLiveTimeCorrection;
  v.RiseTimeEnabled = Setup.CalculatePileup;
  v.RejectorItem = Setup.PUROn ? RejectorOn : RejectorOff;
  v.RejectorEnabled = Setup.CalculatePileup && Calc.PUModel == TPileupModel::Accurate;
  // The rejector needs pile-up and the Accurate model; its time additionally needs the rejector
  // switched on.
  v.PURTimeEnabled = Setup.CalculatePileup && Setup.PUROn && Calc.PUModel == TPileupModel::Accurate;
  return v;
}

void TDeadTimeLogic::TakeCopies() {
  OldCalculateliveTimeCorrection = Setup.CalculateLiveTimeCorrection;
  OldCalculatePileup = Setup.CalculatePileup;
  OldTReal = Setup.TReal;
  OldTlive = Setup.TLive;
  // Both times behind the shared row are copied, since the pile-up model decides which of them an
  // edit changes.
  OldPulseRiseTime = Setup.PulseRiseTime;
  OldFastTime = Setup.FastTime;
  OldPUROn = Setup.PUROn;
  OldPURTime = Setup.PURTime;
}

void TDeadTimeLogic::Post() const { SendMessageSetupChange(Sender, LiveTimeChange); }

void TDeadTimeLogic::LiveTimeClick(bool Checked) {
  Setup.CalculateLiveTimeCorrection = Checked;
  // Pile-up is not calculated without the live time correction, so switching the correction off
  // clears it too. Switching the correction on again does not bring it back.
  if (!Checked) Setup.CalculatePileup = false;
  Post();
}

void TDeadTimeLogic::PileUpClick(bool Checked) {
  Setup.CalculatePileup = Checked;
  Post();
}

void TDeadTimeLogic::RealTimeExit(double Second) {
  Setup.TReal =
      Checked(TValidateSetup::IsValidRealTime(Second), TValidateSetup::GetValidRealTime(Second));
  Post();
}

void TDeadTimeLogic::LiveTimeExit(double Second) {
  Setup.TLive =
      Checked(TValidateSetup::IsValidLiveTime(Second), TValidateSetup::GetValidLiveTime(Second));
  Post();
}

void TDeadTimeLogic::RiseTimeExit(double Microsecond) {
  const double t = Microsecond / MicrosecondsPerSecond;
  // Stores into the setting that belongs to the active model and leaves the other alone. Under any
  // further model the entry is dropped, though the message is still sent.
  if (Calc.PUModel == TPileupModel::Accurate)
    Setup.PulseRiseTime =
        Checked(TValidateSetup::IsValidPulseRiseTime(t), TValidateSetup::GetValidPulseRiseTime(t));
  else if (Calc.PUModel == TPileupModel::Fast)
    Setup.FastTime =
        Checked(TValidateSetup::IsValidFastTime(t), TValidateSetup::GetValidFastTime(t));
  Post();
}

void TDeadTimeLogic::PURTimeExit(double Microsecond) {
  const double t = Microsecond / MicrosecondsPerSecond;
  Setup.PURTime = Checked(TValidateSetup::IsValidPURTime(t), TValidateSetup::GetValidPURTime(t));
  Post();
}

void TDeadTimeLogic::RejectorClick(int Item) {
  // Other ids, such as -1 for no button, must not be taken for "off".
  if (Item != RejectorOn && Item != RejectorOff) return;
  Setup.PUROn = Item == RejectorOn;
  Post();
}

void TDeadTimeLogic::Cancel() {
  // The flags are assigned directly; going through LiveTimeClick could clear pile-up and would
  // send a message for a half-restored Setup. One message follows after all eight values are back.
  Setup.CalculateLiveTimeCorrection = OldCalculateliveTimeCorrection;
  Setup.CalculatePileup = OldCalculatePileup;
  Setup.TReal = OldTReal;
  Setup.TLive = OldTlive;
  Setup.PulseRiseTime = OldPulseRiseTime;
  Setup.FastTime = OldFastTime;
  Setup.PUROn = OldPUROn;
  Setup.PURTime = OldPURTime;
  Post();
}

}  // namespace zorvik::gui
