#pragma once
// What the windows of Setup > Experiment: More options decide without a
// widget: the items of their radio groups, which controls are enabled, the
// texts and numbers they show, the model edits of their controls with the
// checks and replacement values, and the copies that Cancel restores.
// Each class edits a setup (and calculation settings) it is given; the
// changes it reports are posted with the window as sender.
//
// Units at the controls: detector thickness µm, flight path m, time
// resolution ps, beam and aperture sizes mm, real and live time s, pile-up
// times µs; the model keeps times in s.

#include <string>

#include "simulation/Detector.h"

class TCalc;
class TSetup;

namespace zorvik::gui {

// Shows the check's details in an input-error box.
void ShowCheckDetails();

// --- Detector type ----------------------------------------------------------

inline constexpr int DetectorChange = 16;  // setup-change bits of the detector type

class TDetectorLogic {
 public:
  TDetectorLogic(TSetup& ASetup, const void* ASender) : Setup(ASetup), Sender(ASender) {}

  // Items of SSDThicknessGroup and SensitivityGroup.
  static constexpr int ThicknessInfinity = 0, ThicknessFinite = 1;
  static constexpr int SensitivityUnity = 0, SensitivityFromFile = 1;
  static constexpr double DefaultThickness = 100;  // µm, after "Infinity"

  // What SetValues shows.
  struct TView {
    int TypeItem = 0;  // -1: none
    bool SSDEnabled = true, TOFEnabled = false, ESDEnabled = false;
    int ThicknessItem = ThicknessInfinity;
    bool ThicknessEditEnabled = false;
    double Thickness = 0;      // µm
    double TOFLength = 0;      // m
    double TOFResolution = 0;  // ps
    double ESDRatio = 0;
    int SensitivityItem = SensitivityUnity;
    bool SensitivityFileEnabled = false;  // edit, button and label
    std::string SensitivityFileName;
    std::string SensitivityText;  // "File contains n data points."
  };
  // The view of the present values; the group enabling of a type outside
  // 0..2 stays as last decided.
  const TView& View();

  void TakeCopies();
  void TypeClick(int Item);  // posts 16
  void ThicknessClick(int Item);
  void ThicknessExit(double Micrometre);
  void TOFLengthExit(double Metre);
  void TOFResolutionExit(double Picosecond);
  void ESDRatioExit(double Ratio);
  void SensitivityClick(int Item);
  // Typ 1 or 2: IBA data format or the program's XML file; 3: text file of
  // points; 4 ("All files"): decided by the file's extension. An unreadable
  // file, or another Typ, gives the read-file error, an empty sensitivity
  // and false. Nothing is posted.
  bool ReadSensitivityFile(const std::string& FileName, int Typ);
  void OK();
  void Cancel();  // posts 16

  TSetup& Setup;
  const void* Sender;

  int OldDetectorType = 0;
  double OldSSD_D = 0;
  double OldTOF_Length = 0;
  double OldTOF_TimeResolution = 0;
  TSensitivity OldDetectorSensitivity;

 private:
  void SelectUnityWithoutFile();
  TView FView;
  int FSensitivityItem = SensitivityUnity;
};

// --- Detector geometry ------------------------------------------------------

inline constexpr int GeometryChange = 0;

class TGeometryLogic {
 public:
  TGeometryLogic(TSetup& ASetup, TCalc& ACalc, const void* ASender)
      : Setup(ASetup), Calc(ACalc), Sender(ASender) {}

  static constexpr int ShapeCircular = 0, ShapeRectangular = 1;
  static constexpr int PositionIBM = 0, PositionCornell = 1, PositionGeneral = 2;

  struct TView {
    bool GeometricalStraggling = false;
    int BeamShapeItem = ShapeRectangular;
    std::string BeamWidthLabel, BeamHeightLabel;
    bool BeamHeightVisible = true;
    int ApertureShapeItem = ShapeRectangular;
    std::string ApertureWidthLabel, ApertureHeightLabel;
    bool ApertureHeightVisible = true;
    double BeamWidth = 0, BeamHeight = 0, ApertureWidth = 0, ApertureHeight = 0, Distance = 0;
    bool PositionEnabled = false;
    int PositionItem = PositionIBM;
  };
  TView View() const;

  // The detector-position item of a geometry code: the four IBM codes give
  // "IBM", 1 "Cornell", 2 "General"; -1 for other values.
  static int PositionItemOf(int GeometryCode);

  void TakeCopies();
  void BeamWidthExit(double Millimetre);  // each size and shape edit posts 0
  void BeamHeightExit(double Millimetre);
  void ApertureWidthExit(double Millimetre);
  void ApertureHeightExit(double Millimetre);
  void DistanceExit(double Millimetre);
  void BeamShapeClick(int Item);
  void ApertureShapeClick(int Item);
  void GeometricalStragglingClick(bool Checked);
  void PositionClick(int Item);
  void Cancel();  // posts 0

  TSetup& Setup;
  TCalc& Calc;
  const void* Sender;

  TDetectorGeometry OldDetectorGeometry;
  bool OldGeometricalStraggling = false;

 private:
  void Post() const;
};

// --- Live time and pile-up --------------------------------------------------

inline constexpr int LiveTimeChange = 8;

class TDeadTimeLogic {
 public:
  TDeadTimeLogic(TSetup& ASetup, TCalc& ACalc, const void* ASender)
      : Setup(ASetup), Calc(ACalc), Sender(ASender) {}

  static constexpr int RejectorOn = 0, RejectorOff = 1;
  static constexpr double MicrosecondsPerSecond = 1e6;

  struct TView {
    double TReal = 0, TLive = 0;  // s
    std::string RiseTimeLabel, RiseTimeHint;
    double RiseTime = 0;  // µs
    double PURTime = 0;   // µs
    bool LiveTimeChecked = false, PileUpChecked = false;
    bool TimesEnabled = false;     // real and live time labels and edits, PileUpCheck
    bool RiseTimeEnabled = false;  // label and edit
    int RejectorItem = RejectorOff;
    bool RejectorEnabled = false;
    bool PURTimeEnabled = false;  // labels and edit
  };
  TView View() const;

  void TakeCopies();
  // Each change posts 8.
  void LiveTimeClick(bool Checked);
  void PileUpClick(bool Checked);
  void RealTimeExit(double Second);
  void LiveTimeExit(double Second);
  void RiseTimeExit(double Microsecond);
  void PURTimeExit(double Microsecond);
  void RejectorClick(int Item);
  void Cancel();

  TSetup& Setup;
  TCalc& Calc;
  const void* Sender;

  bool OldCalculateliveTimeCorrection = false;
  bool OldCalculatePileup = false;
  double OldTReal = 0, OldTlive = 0, OldPulseRiseTime = 0, OldFastTime = 0;
  bool OldPUROn = false;
  double OldPURTime = 0;

 private:
  void Post() const;
};

}  // namespace zorvik::gui
