// The windows of Setup > Experiment: More options: detector type, detector
// geometry, live time and pile-up. Their decisions without widgets first
// (items, enabling, units, checks, Cancel), then the real windows driven as
// a user does, their registration with the main window's library, and a
// picture of each.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "formats/idf/IDFAccess.h"
#include "gui/dialogs/DeadTimeForm.h"
#include "gui/dialogs/DetectorForm.h"
#include "gui/dialogs/ExperimentOptionsLogic.h"
#include "gui/dialogs/GeometryForm.h"
#include "gui/dialogs/HelpHook.h"
#include "gui/dialogs/Registration.h"
#include "gui/main/Edits.h"
#include "gui/main/ExperimentForms.h"
#include "gui/main/FileDialogs.h"
#include "gui/main/Messages.h"
#include "gui/main/SpectrumImport.h"
#include "physics/nuclear/Element.h"
#include "platform/MessagePresenter.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"
#include "tests/common/TestEnvironment.h"
#include "tests/gui/MessageReceiver.h"
#include "tests/gui/Screenshot.h"

namespace {

using namespace zorvik::gui;
using zorvik::gui::TNumEdit;
namespace pf = zorvik::platform;

// Each test puts a logic object or a real window over a setup and calculation settings of its own,
// changes values through the handlers, and looks for the result in the setup, in the view or
// widgets, and in what was reported. Boxes keeps the message boxes, while Receiver collects the
// setup changes posted to the main window. Posted() empties that collection, so every check of it
// covers just the steps since the last call. The Cancel tests of the logic need TakeCopies()
// before the edits, because that call fixes the state to return to.
constexpr double Degree = std::numbers::pi / 180;

// Setup and calculation settings of the test's own as the globals.
class ExperimentOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests compare texts such as "100.000", so the decimal separator must not depend on the
    // user's locale.
    SetUserDecimalSeparator(".");
    MessageDlgXInitialization();
    pf::InstallMessagePresenter(&Boxes);
    ASSERT_TRUE(Elements.ReadData(std::string(ZORVIK_FIXTURES_DIR) + "/layer/ATOMDATA.DAT"));
    ListOfElements = &Elements;
    IDFAccessInitialization();
    // A plain member would be constructed before SetUp runs. The pointer lets the setup be built
    // after the element table is installed and the data file access is initialized.
    TheSetup = std::make_unique<TSetup>();
    OldSetup = ::Setup;
    OldCalc = ::Calc;
    ::Setup = TheSetup.get();
    ::Calc = &TheCalc;
  }
  void TearDown() override {
    // The chooser a test installs refers to local variables of that test, which no longer exist
    // here, so it must not stay installed.
    SetFileChooser(nullptr);
    // Takes the changes still queued, so that none arrives after the setup is gone.
    Receiver.Take();
    ::Setup = OldSetup;
    ::Calc = OldCalc;
    // The global pointer has been put back before this, so it does not point to a destroyed setup.
    TheSetup.reset();
    IDFAccessFinalization();
    ListOfElements = nullptr;
    pf::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
    SetUserDecimalSeparator("");
  }

  TSetup& S() { return *TheSetup; }
  std::vector<std::string> BoxTexts() const {
    // The texts are printed when a check that expects no box fails.
    std::vector<std::string> texts;
    for (const pf::MessageBoxContent& box : Boxes.Boxes()) texts.push_back(box.Text);
    return texts;
  }
  // The setup changes posted so far: (bits, sender).
  std::vector<std::pair<std::uintptr_t, const void*>> Posted() {
    // Taking empties the receiver. A bare Posted() in a test therefore discards the changes of the
    // preparation, and the next check sees only what follows.
    std::vector<std::pair<std::uintptr_t, const void*>> posted;
    for (const TMessage& m : Receiver.Take()) {
      // A message of another kind fails the test, but its entry is still returned.
      EXPECT_EQ(m.Msg, WM_SETUPCHANGE);
      posted.emplace_back(m.WParam, m.Sender);
    }
    return posted;
  }
  std::string Write(const std::string& Name, const std::string& Content) const {
    const std::string name = Folder.Dir() + Name;
    // Binary mode keeps the line ends exactly as the test wrote them. The temporary stream closes
    // at the end of the statement, so the file is complete when the name is returned.
    std::ofstream(name, std::ios::binary) << Content;
    return name;
  }
  static void Enter(TNumEdit* Edit, const char* Text) {
    Edit->setFocus();
    // With the whole text selected, the first typed key replaces it, and Return commits the new
    // value. The edit keeps the focus, so going on to another control can commit the same value
    // again, which the message counts of the window tests include.
    Edit->selectAll();
    QTest::keyClicks(Edit, Text);
    QTest::keyClick(Edit, Qt::Key_Return);
  }
  static void Click(QButtonGroup* Group, int Id) {
    QAbstractButton* b = Group->button(Id);
    // A failed assertion leaves only this helper, not the calling test.
    ASSERT_NE(b, nullptr);
    // The click goes near the left edge, on the indicator. A radio button reacts only on its
    // indicator and label, so the default position in the middle of a wide button could miss both.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
  }
  void SetAngles(double Alpha, double Beta, double Theta) {
    // The angles are given in degrees here, while the setup holds radians.
    S().SetAlpha(Alpha * Degree);
    S().SetBeta(Beta * Degree);
    S().SetTheta(Theta * Degree);
  }

  pf::RecordingMessagePresenter Boxes;
  TListOfElements Elements;
  std::unique_ptr<TSetup> TheSetup;
  TCalc TheCalc;
  TSetup* OldSetup = nullptr;
  TCalc* OldCalc = nullptr;
  zorvik::test::TMessageReceiver Receiver;
  zorvik::test::TTestFolder Folder{"options"};
  // An arbitrary value to recognise in the posted changes. No object lives at this address, so it
  // may be compared but not dereferenced.
  const void* const Sender = reinterpret_cast<const void*>(0x1234);
};

// --- Without widgets -----------------------------------------------------------

TEST_F(ExperimentOptionsTest, DetectorThicknessFromTheGroupAndTheEdit) {
  TDetectorLogic d(S(), Sender);
  struct TStep {
    const char* What;
    int Click;       // thickness item clicked first, -1 none
    double Entered;  // µm typed into the edit afterwards, NaN none
    double Expected;
    bool Box;
  };
  const double none = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The steps share one logic object and build on each other. The finite item gives 100 after
  // Infinity, but keeps 42.5 once that was typed; 0 and -5 are both replaced by 100 with a box.
  // Reordering the steps changes the expected values.
  const TStep steps[] = {
      {"Infinity", TDetectorLogic::ThicknessInfinity, none, inf, false},
      {"then the finite item", TDetectorLogic::ThicknessFinite, none, 100, false},
      {"a finite thickness typed", -1, 42.5, 42.5, false},
      {"the finite item again keeps it", TDetectorLogic::ThicknessFinite, none, 42.5, false},
      {"0 is replaced", -1, 0, 100, true},
      {"-5 is replaced", -1, -5, 100, true},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.What);
    Boxes.Clear();
    if (step.Click >= 0) d.ThicknessClick(step.Click);
    if (!std::isnan(step.Entered)) d.ThicknessExit(step.Entered);
    // Infinity is tested apart because the difference of two infinities is NaN, which lies within
    // no tolerance.
    if (std::isinf(step.Expected))
      EXPECT_TRUE(std::isinf(S().DetectorLayer.D));
    else
      EXPECT_NEAR(S().DetectorLayer.Thickness(), step.Expected, 1e-9);
    if (step.Box) {
      ASSERT_EQ(Boxes.Boxes().size(), 1u);
      EXPECT_NE(Boxes.Boxes()[0].Text.find("Detector thickness"), std::string::npos)
          << Boxes.Boxes()[0].Text;
    } else {
      EXPECT_TRUE(Boxes.Boxes().empty()) << testing::PrintToString(BoxTexts());
    }
    const TDetectorLogic::TView& v = d.View();
    EXPECT_EQ(v.ThicknessItem, std::isinf(step.Expected) ? TDetectorLogic::ThicknessInfinity
                                                         : TDetectorLogic::ThicknessFinite);
    EXPECT_EQ(v.ThicknessEditEnabled, !std::isinf(step.Expected));
  }
  // Thickness changes post nothing, unlike a change of the detector type.
  EXPECT_TRUE(Posted().empty());
}

TEST_F(ExperimentOptionsTest, DetectorTypeEnablesItsGroupAndConvertsUnits) {
  TDetectorLogic d(S(), Sender);
  d.TypeClick(Detector_TOF);
  // The detector logic posts its changes with 16; the geometry logic below uses 0 and the
  // live-time logic 8.
  EXPECT_EQ(Posted(), (std::vector<std::pair<std::uintptr_t, const void*>>{{16, Sender}}));
  TDetectorLogic::TView v = d.View();
  EXPECT_EQ(v.TypeItem, 1);
  EXPECT_FALSE(v.SSDEnabled);
  EXPECT_TRUE(v.TOFEnabled);
  EXPECT_FALSE(v.ESDEnabled);
  EXPECT_FALSE(v.ThicknessEditEnabled);

  d.TOFResolutionExit(300);
  // The edit is in picoseconds and the setup in seconds: 300 * 1e-12 = 3e-10. The view converts
  // back to 300.
  EXPECT_DOUBLE_EQ(S().TOFTimeResolution.FWHM(), 3e-10);
  EXPECT_DOUBLE_EQ(d.View().TOFResolution, 300);
  d.TOFLengthExit(-2);  // replaced by 1 m after the box
  EXPECT_EQ(S().TOFLength, 1);
  EXPECT_EQ(Boxes.Boxes().size(), 1u);

  // A type outside 0..2 keeps the enabling.
  S().DetectorType = 7;
  // The type was changed directly in the setup. 7 matches no item, so the selection is -1, while
  // the enabling stays as the time-of-flight type left it. The view thus depends on earlier calls,
  // not on the setup alone.
  v = d.View();
  EXPECT_EQ(v.TypeItem, -1);
  EXPECT_TRUE(v.TOFEnabled);
  EXPECT_FALSE(v.SSDEnabled);
  EXPECT_TRUE(Posted().empty());
}

TEST_F(ExperimentOptionsTest, DetectorSensitivityFromFilesOfEachType) {
  TDetectorLogic d(S(), Sender);
  const std::string points = Write("points.dat", "100 0.5\r\n300 0.9\r\n200 0.7\r\n");
  // The second argument is the index of the file dialog's filter: 3 reads text points, 1 and 2
  // read XML, 4 goes by the extension, and the values 0 and 5 tried below are refused.
  ASSERT_TRUE(d.ReadSensitivityFile(points, 3));
  d.SensitivityClick(TDetectorLogic::SensitivityFromFile);
  TDetectorLogic::TView v = d.View();
  EXPECT_EQ(v.SensitivityText, "File contains 3 data points.");
  EXPECT_EQ(v.SensitivityItem, TDetectorLogic::SensitivityFromFile);
  EXPECT_TRUE(v.SensitivityFileEnabled);
  EXPECT_EQ(v.SensitivityFileName, points);
  // The points count from index 1, and the smallest of 100, 300 and 200 comes first.
  EXPECT_EQ(S().DetectorSensitivity.E[1], 100);  // sorted
  // "All files" decides by the extension: a text file of points here.
  S().DetectorSensitivity.Reset();
  EXPECT_TRUE(d.ReadSensitivityFile(points, 4));
  EXPECT_EQ(S().DetectorSensitivity.NumPoints(), 3);
  EXPECT_TRUE(Boxes.Boxes().empty()) << testing::PrintToString(BoxTexts());

  // Types 1 and 2, and "All files" with an XML extension, take the XML reader:
  // a data file without a sensitivity gives unity.
  const std::string xml = std::string(ZORVIK_FIXTURES_DIR) + "/idf/own_file.xml";
  for (int typ : {1, 2, 4}) {
    // Three points are loaded first, so that the 0 points afterwards show that the XML file
    // replaced them and did not merely find an empty curve.
    ASSERT_TRUE(d.ReadSensitivityFile(points, 3));
    EXPECT_TRUE(d.ReadSensitivityFile(xml, typ)) << typ;
    EXPECT_EQ(S().DetectorSensitivity.NumPoints(), 0) << typ;
  }
  EXPECT_TRUE(Boxes.Boxes().empty()) << testing::PrintToString(BoxTexts());

  const std::string message = "The file does not exist, or it is not a valid sensitivity file.";
  const std::string bad = Write("bad.xml", "no xml at all");
  struct TCase {
    std::string File;
    int Typ;
  };
  // The cases are a missing file, a file without XML read as XML by filter and by extension, and a
  // good file under a filter index with no reader.
  for (const TCase& c : {TCase{Folder.Dir() + "missing.txt", 3}, TCase{bad, 1}, TCase{bad, 4},
                         TCase{points, 5}, TCase{points, 0}}) {
    SCOPED_TRACE(c.File + " " + std::to_string(c.Typ));
    // A valid curve is in place before each failure, because a failed reading must also remove the
    // old points and the old file name.
    ASSERT_TRUE(d.ReadSensitivityFile(points, 3));
    Boxes.Clear();
    EXPECT_FALSE(d.ReadSensitivityFile(c.File, c.Typ));
    EXPECT_EQ(S().DetectorSensitivity.NumPoints(), 0);
    EXPECT_EQ(S().DetectorSensitivity.FileName, "");
    ASSERT_FALSE(Boxes.Boxes().empty());
    // Other boxes may come before it, so only the last one is checked.
    EXPECT_EQ(Boxes.Boxes().back().Title, "Unable to read file");
    EXPECT_NE(Boxes.Boxes().back().Text.find(c.File), std::string::npos);
    EXPECT_NE(Boxes.Boxes().back().Text.find(message), std::string::npos);
  }
  // "From file" stays selected until OK finds no file name.
  EXPECT_EQ(d.View().SensitivityItem, TDetectorLogic::SensitivityFromFile);
  d.OK();
  EXPECT_EQ(d.View().SensitivityItem, TDetectorLogic::SensitivityUnity);
  EXPECT_FALSE(d.View().SensitivityFileEnabled);
  EXPECT_TRUE(Posted().empty());
}

TEST_F(ExperimentOptionsTest, DetectorCancelRestoresAllButTheElectrostaticRatio) {
  const std::string points = Write("points.dat", "100 0.5\n200 0.7\n");
  TDetectorLogic d(S(), Sender);
  S().DetectorType = Detector_SolidState;
  S().DetectorLayer.Set_Thickness(300);
  S().TOFLength = 2;
  S().TOFTimeResolution.SetFWHM(2e-10);
  // Everything set above is what Cancel must bring back; the steps below change each of these
  // values through its handler.
  d.TakeCopies();

  d.TypeClick(Detector_ESD);
  d.ThicknessClick(TDetectorLogic::ThicknessInfinity);
  d.TOFLengthExit(5);
  d.TOFResolutionExit(700);
  d.ESDRatioExit(0.02);
  ASSERT_TRUE(d.ReadSensitivityFile(points, 3));
  // Drops the change posted by the type click, so that the last check sees the one from Cancel
  // alone.
  Posted();

  d.Cancel();
  EXPECT_EQ(S().DetectorType, Detector_SolidState);
  EXPECT_NEAR(S().DetectorLayer.Thickness(), 300, 1e-9);
  EXPECT_EQ(S().TOFLength, 2);
  EXPECT_DOUBLE_EQ(S().TOFTimeResolution.FWHM(), 2e-10);
  EXPECT_EQ(S().DetectorSensitivity.NumPoints(), 0);
  // The ratio is not among the restored values and keeps the 0.02 entered after the copies were
  // taken.
  EXPECT_EQ(S().ESDRatio, 0.02);
  EXPECT_EQ(d.View().SensitivityItem, TDetectorLogic::SensitivityUnity);
  EXPECT_EQ(Posted(), (std::vector<std::pair<std::uintptr_t, const void*>>{{16, Sender}}));
}

TEST_F(ExperimentOptionsTest, GeometryShapesSizesAndTheAmbiguousPosition) {
  TGeometryLogic g(S(), TheCalc, Sender);
  TDetectorGeometry& dg = S().DetectorGeometry;
  // Width and height differ, so that the copying done by the circular shape can be seen.
  dg.BeamWidth = 3;
  dg.BeamHeight = 1;
  g.BeamShapeClick(TGeometryLogic::ShapeCircular);
  // A circle has one size: the width serves as diameter and is copied into the height, on choosing
  // the shape and on each later width change.
  EXPECT_EQ(dg.BeamHeight, 3);
  g.BeamWidthExit(4);
  EXPECT_EQ(dg.BeamHeight, 4);
  TGeometryLogic::TView v = g.View();
  EXPECT_EQ(v.BeamWidthLabel, "Diameter of incident beam (mm)");
  EXPECT_FALSE(v.BeamHeightVisible);
  g.BeamShapeClick(TGeometryLogic::ShapeRectangular);
  g.BeamWidthExit(6);
  // A rectangle has independent sides again. The height keeps the 4 of the former circle while the
  // width goes to 6.
  EXPECT_EQ(dg.BeamHeight, 4);
  v = g.View();
  EXPECT_EQ(v.BeamWidthLabel, "Width of incident beam (mm)");
  EXPECT_EQ(v.BeamHeightLabel, "Height of incident beam (mm)");
  EXPECT_TRUE(v.BeamHeightVisible);
  dg.ApertureWidth = 2;
  g.ApertureShapeClick(TGeometryLogic::ShapeCircular);
  EXPECT_EQ(dg.ApertureHeight, 2);
  EXPECT_EQ(g.View().ApertureWidthLabel, "Diameter of detector aperture (mm)");
  // Two beam shape clicks, two beam widths and one aperture shape click make five.
  EXPECT_EQ(Posted().size(), 5u);  // every shape and size change posts 0

  // The distance must be above 0 with geometrical straggling only.
  g.DistanceExit(0);
  EXPECT_TRUE(Boxes.Boxes().empty());
  g.GeometricalStragglingClick(true);
  EXPECT_TRUE(TheCalc.GeometricalStraggling);
  g.DistanceExit(0);
  EXPECT_EQ(Boxes.Boxes().size(), 1u);
  g.DistanceExit(-3);
  EXPECT_EQ(dg.Distance, 0);
  // The three distance entries post one change each; the click on geometrical straggling posts
  // none.
  EXPECT_EQ(Posted().size(), 3u);

  // IBM and Cornell at once: the group decides, "IBM" by the IBM tests.
  SetAngles(0, 15, 165);
  ASSERT_TRUE(S().IsAmbiguousGeometry());
  S().ForcedGeometry = Geometry_General;
  v = g.View();
  EXPECT_TRUE(v.PositionEnabled);
  EXPECT_EQ(v.PositionItem, TGeometryLogic::PositionGeneral);
  g.PositionClick(TGeometryLogic::PositionIBM);
  // The tests are not exclusive, so the last one that holds decides. The window test below expects
  // Geometry_IBM1 for the same angles.
  int expected = -1;
  if (S().IsIBM1Geometry()) expected = Geometry_IBM1;
  if (S().IsIBM2Geometry()) expected = Geometry_IBM2;
  if (S().IsIBM3Geometry()) expected = Geometry_IBM3;
  if (S().IsIBM4Geometry()) expected = Geometry_IBM4;
  EXPECT_EQ(S().ForcedGeometry, expected);
  EXPECT_EQ(g.View().PositionItem, TGeometryLogic::PositionIBM);
  g.PositionClick(TGeometryLogic::PositionCornell);
  EXPECT_EQ(S().ForcedGeometry, Geometry_Cornell);
  // Choosing a position changes ForcedGeometry without posting a setup change.
  EXPECT_TRUE(Posted().empty());

  // Unambiguous angles: the group shows the geometry and cannot be changed.
  SetAngles(10, 20, 150);
  v = g.View();
  EXPECT_FALSE(v.PositionEnabled);
  EXPECT_EQ(v.PositionItem, TGeometryLogic::PositionItemOf(S().Geometry()));

  // Codes 0, 3, 4 and 5 share item 0, so an item cannot be turned back into a code without the
  // angles. 6 and -1 select no item.
  const int codes[] = {0, 1, 2, 3, 4, 5, 6, -1};
  const int items[] = {0, 1, 2, 0, 0, 0, -1, -1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(TGeometryLogic::PositionItemOf(codes[i]), items[i]);
}

TEST_F(ExperimentOptionsTest, GeometryCancelKeepsTheForcedPosition) {
  TGeometryLogic g(S(), TheCalc, Sender);
  S().DetectorGeometry.BeamWidth = 1.5;
  TheCalc.GeometricalStraggling = false;
  S().ForcedGeometry = Geometry_IBM1;
  // ForcedGeometry is Geometry_IBM1 at this point and General is clicked later. Cancel leaves the
  // clicked value, while beam, aperture and straggling return to the state of this call.
  g.TakeCopies();
  g.BeamWidthExit(9);
  g.ApertureShapeClick(TGeometryLogic::ShapeCircular);
  g.GeometricalStragglingClick(true);
  g.PositionClick(TGeometryLogic::PositionGeneral);
  Posted();
  g.Cancel();
  EXPECT_EQ(S().DetectorGeometry.BeamWidth, 1.5);
  EXPECT_EQ(S().DetectorGeometry.ApertureShape, TGeometryLogic::ShapeRectangular);
  EXPECT_FALSE(TheCalc.GeometricalStraggling);
  EXPECT_EQ(S().ForcedGeometry, Geometry_General);
  EXPECT_EQ(Posted(), (std::vector<std::pair<std::uintptr_t, const void*>>{{0, Sender}}));
}

TEST_F(ExperimentOptionsTest, LiveTimeAndPileUpEnablingUnitsAndCancel) {
  TDeadTimeLogic t(S(), TheCalc, Sender);
  // The controls depend on each other in steps: pile-up needs the live-time correction, the rise
  // time needs pile-up, the rejector also needs the accurate model, and its time needs the
  // rejector on. All conditions are met here, so everything is enabled.
  S().CalculateLiveTimeCorrection = true;
  S().CalculatePileup = true;
  S().PUROn = true;
  TheCalc.PUModel = TPileupModel::Accurate;
  TDeadTimeLogic::TView v = t.View();
  EXPECT_TRUE(v.TimesEnabled);
  EXPECT_TRUE(v.RiseTimeEnabled);
  EXPECT_TRUE(v.RejectorEnabled);
  EXPECT_TRUE(v.PURTimeEnabled);
  EXPECT_EQ(v.RejectorItem, TDeadTimeLogic::RejectorOn);
  EXPECT_EQ(v.RiseTimeLabel, "Pulse rise time (\u00b5s)");

  t.RiseTimeExit(0.5);
  // The edits are in microseconds and the setup in seconds: 0.5 * 1e-6 = 5e-7.
  EXPECT_DOUBLE_EQ(S().PulseRiseTime, 5e-7);
  t.PURTimeExit(0.3);
  EXPECT_DOUBLE_EQ(S().PURTime, 3e-7);
  EXPECT_DOUBLE_EQ(t.View().RiseTime, 0.5);

  // The fast model: the edit holds the fudge time; no rejector controls.
  TheCalc.PUModel = TPileupModel::Fast;
  v = t.View();
  EXPECT_EQ(v.RiseTimeLabel, "Fudge time parameter (\u00b5s)");
  EXPECT_EQ(v.RiseTimeHint,
            "Fudge time parameter of the Fast pile-up model (in microseconds). Typical values "
            "are in the range 0.3 - 0.5 \u00b5s");
  EXPECT_TRUE(v.RiseTimeEnabled);
  EXPECT_FALSE(v.RejectorEnabled);
  EXPECT_FALSE(v.PURTimeEnabled);
  // One handler serves two fields and picks by the model in force. With the fast model 0.45 goes
  // to FastTime as 4.5e-7, and PulseRiseTime keeps its value.
  t.RiseTimeExit(0.45);
  EXPECT_DOUBLE_EQ(S().FastTime, 4.5e-7);
  EXPECT_DOUBLE_EQ(S().PulseRiseTime, 5e-7);
  TheCalc.PUModel = TPileupModel::Accurate;

  // Rejector off: no pair-resolution time.
  t.RejectorClick(TDeadTimeLogic::RejectorOff);
  EXPECT_FALSE(S().PUROn);
  EXPECT_FALSE(t.View().PURTimeEnabled);
  // The rejector group stays enabled, or it could not be switched on again.
  EXPECT_TRUE(t.View().RejectorEnabled);

  // The live-time correction off takes pile-up with it.
  t.LiveTimeClick(false);
  // The flag in the setup itself is cleared, not just the check mark in the view.
  EXPECT_FALSE(S().CalculatePileup);
  v = t.View();
  EXPECT_FALSE(v.TimesEnabled);
  EXPECT_FALSE(v.PileUpChecked);
  EXPECT_FALSE(v.RiseTimeEnabled);
  EXPECT_FALSE(v.RejectorEnabled);
  EXPECT_FALSE(v.PURTimeEnabled);
  const auto posted = Posted();
  // Two rise times, the pair-resolution time, the rejector click and the live-time click make
  // five. The values assigned directly to the setup or the settings post nothing.
  EXPECT_EQ(posted.size(), 5u);
  for (const auto& p : posted) EXPECT_EQ(p, std::make_pair(std::uintptr_t{8}, Sender));

  // Cancel restores the eight values.
  S().CalculateLiveTimeCorrection = true;
  S().CalculatePileup = true;
  S().TReal = 100;
  S().TLive = 90;
  S().PulseRiseTime = 1e-6;
  S().FastTime = 2e-7;
  S().PUROn = true;
  S().PURTime = 6e-7;
  t.TakeCopies();
  // This one click clears two of the saved flags, the correction and pile-up.
  t.LiveTimeClick(false);
  t.RealTimeExit(50);
  t.LiveTimeExit(-1);  // a warning, then 0
  EXPECT_EQ(S().TLive, 0);
  t.RiseTimeExit(3);
  t.PURTimeExit(9);
  t.RejectorClick(TDeadTimeLogic::RejectorOff);
  // Set directly, because under the accurate model the rise time handler writes PulseRiseTime and
  // would not reach this field.
  S().FastTime = 1e-7;
  Posted();
  t.Cancel();
  EXPECT_TRUE(S().CalculateLiveTimeCorrection);
  EXPECT_TRUE(S().CalculatePileup);
  EXPECT_EQ(S().TReal, 100);
  EXPECT_EQ(S().TLive, 90);
  // Exact equality is meant: Cancel puts back the saved seconds without a conversion through
  // microseconds, which could round.
  EXPECT_EQ(S().PulseRiseTime, 1e-6);
  EXPECT_EQ(S().FastTime, 2e-7);
  EXPECT_TRUE(S().PUROn);
  EXPECT_EQ(S().PURTime, 6e-7);
  EXPECT_EQ(Posted(), (std::vector<std::pair<std::uintptr_t, const void*>>{{8, Sender}}));
}

// --- The windows ---------------------------------------------------------------

TEST_F(ExperimentOptionsTest, DetectorWindowAsTheUserDrivesIt) {
  TDetectorForm form;
  form.show();
  QApplication::setActiveWindow(&form);
  // Edits gain and lose the focus properly only in an active window, and the steps below depend on
  // that, so the test ends here if activation fails.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // A window gives its own address as sender of the changes it posts.
  const void* id = static_cast<const void*>(&form);
  // The untouched setup shows a solid state detector of infinite thickness with unity sensitivity,
  // so the controls that depend on other choices start disabled.
  EXPECT_TRUE(form.DetectorTypeButtons->button(0)->isChecked());
  EXPECT_TRUE(form.SSDThicknessButtons->button(TDetectorLogic::ThicknessInfinity)->isChecked());
  EXPECT_FALSE(form.SSDThicknessEdit->isEnabled());
  EXPECT_FALSE(form.TOFGroupBox->isEnabled());
  EXPECT_TRUE(form.SensitivityButtons->button(TDetectorLogic::SensitivityUnity)->isChecked());
  EXPECT_FALSE(form.SensitivityFileButton->isEnabled());
  zorvik::test::SaveScreenshot(form, "DetectorForm");

  Click(form.SSDThicknessButtons, TDetectorLogic::ThicknessFinite);
  EXPECT_TRUE(form.SSDThicknessEdit->isEnabled());
  EXPECT_EQ(form.SSDThicknessEdit->text().toStdString(), "100.000");
  Enter(form.SSDThicknessEdit, "250");
  EXPECT_NEAR(S().DetectorLayer.Thickness(), 250, 1e-9);
  EXPECT_TRUE(Posted().empty());

  Click(form.DetectorTypeButtons, Detector_TOF);
  EXPECT_EQ(S().DetectorType, Detector_TOF);
  EXPECT_TRUE(form.TOFGroupBox->isEnabled());
  EXPECT_FALSE(form.SSDGroupBox->isEnabled());
  EXPECT_EQ(Posted(), (std::vector<std::pair<std::uintptr_t, const void*>>{{16, id}}));
  Enter(form.TOFResolutionEdit, "300");
  EXPECT_DOUBLE_EQ(S().TOFTimeResolution.FWHM(), 3e-10);
  EXPECT_EQ(form.TOFResolutionEdit->text().toStdString(), "300.000");

  // A selection made by SetValues runs no handler.
  S().DetectorType = Detector_ESD;
  form.SetValues();
  EXPECT_TRUE(form.DetectorTypeButtons->button(Detector_ESD)->isChecked());
  EXPECT_TRUE(Posted().empty());
  Enter(form.ESDRatioEdit, "0.015");
  EXPECT_EQ(S().ESDRatio, 0.015);
  EXPECT_EQ(form.ESDRatioEdit->text().toStdString(), "0.0150000");  // 5 decimals, 2 more below 0.1

  // The sensitivity file through the open dialog, its third filter.
  const std::string points = Write("points.txt", "100 0.5\n200 0.7\n300 0.9\n");
  std::string answer = points;
  int answerIndex = 3;
  std::vector<std::string> filters;
  // Answers like a user who confirms the dialog. The answer is captured by reference, so a later
  // step can name another file without installing a new chooser.
  SetFileChooser([&](QWidget*, TFileDialogRequest& Request) {
    filters.push_back(Request.Filter);
    Request.FileName = answer;
    Request.FilterIndex = answerIndex;
    return true;
  });
  Click(form.SensitivityButtons, TDetectorLogic::SensitivityFromFile);
  EXPECT_TRUE(form.SensitivityFileButton->isEnabled());
  QTest::mouseClick(form.SensitivityFileButton, Qt::LeftButton);
  // One click asks exactly once, with the filter text of the sensitivity files.
  EXPECT_EQ(filters, (std::vector<std::string>{SensitivityFileFilter}));
  EXPECT_EQ(form.SensitivityLabel->text().toStdString(), "File contains 3 data points.");
  EXPECT_EQ(form.SensitivityFileEdit->text().toStdString(), points);
  zorvik::test::SaveScreenshot(form, "DetectorFormSensitivity");

  // Cancel takes everything back but the ratio.
  QTest::mouseClick(form.CancelButton, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  // The values return to those the setup had when the window was shown: type 0, infinite thickness
  // and no sensitivity points.
  EXPECT_EQ(S().DetectorType, Detector_SolidState);
  EXPECT_TRUE(std::isinf(S().DetectorLayer.D));
  EXPECT_EQ(S().DetectorSensitivity.NumPoints(), 0);
  EXPECT_EQ(S().ESDRatio, 0.015);
  EXPECT_EQ(Posted(), (std::vector<std::pair<std::uintptr_t, const void*>>{{16, id}}));

  // An unreadable file: the message, then OK selects "Unity".
  form.show();
  Click(form.SensitivityButtons, TDetectorLogic::SensitivityFromFile);
  // This file is never written. The filter index is still 3, so the reading fails in the text
  // reader.
  answer = Folder.Dir() + "nothing.txt";
  Boxes.Clear();
  QTest::mouseClick(form.SensitivityFileButton, Qt::LeftButton);
  ASSERT_FALSE(Boxes.Boxes().empty());
  EXPECT_NE(Boxes.Boxes().back().Text.find(
                "The file does not exist, or it is not a valid sensitivity file."),
            std::string::npos);
  EXPECT_EQ(form.SensitivityLabel->text().toStdString(), "File contains 0 data points.");
  QTest::mouseClick(form.OKButton, Qt::LeftButton);
  EXPECT_TRUE(form.SensitivityButtons->button(TDetectorLogic::SensitivityUnity)->isChecked());
  EXPECT_FALSE(form.isVisible());
}

TEST_F(ExperimentOptionsTest, GeometryWindowAsTheUserDrivesIt) {
  // A rectangular beam with different sides shows the height edit, and the angles below satisfy
  // IBM and Cornell at once, which enables the position group.
  S().DetectorGeometry.BeamShape = 1;
  S().DetectorGeometry.BeamWidth = 2;
  S().DetectorGeometry.BeamHeight = 1;
  SetAngles(0, 15, 165);
  TGeometryForm form;
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  const void* id = static_cast<const void*>(&form);
  EXPECT_TRUE(form.DetectorPositionGroup->isEnabled());
  EXPECT_TRUE(form.BeamHeightEdit->isVisible());
  EXPECT_EQ(form.BeamWidthEdit->text().toStdString(), "2.00");
  zorvik::test::SaveScreenshot(form, "GeometryForm");

  Click(form.BeamShapeButtons, TGeometryLogic::ShapeCircular);
  EXPECT_FALSE(form.BeamHeightEdit->isVisible());
  EXPECT_FALSE(form.BeamHeightLabel->isVisible());
  EXPECT_EQ(form.BeamWidthLabel->text().toStdString(), "Diameter of incident beam (mm)");
  Enter(form.BeamWidthEdit, "3.5");
  EXPECT_EQ(S().DetectorGeometry.BeamHeight, 3.5);
  // One change comes from the shape click and one from the confirmed width.
  EXPECT_EQ(Posted(), (std::vector<std::pair<std::uintptr_t, const void*>>{{0, id}, {0, id}}));
  zorvik::test::SaveScreenshot(form, "GeometryFormCircular");

  // Starts from the other position, so that the click on IBM has something to change.
  S().ForcedGeometry = Geometry_Cornell;
  Click(form.DetectorPositionButtons, TGeometryLogic::PositionIBM);
  EXPECT_EQ(S().ForcedGeometry, Geometry_IBM1);
  // Leaving the width edit took its value once more.
  EXPECT_EQ(Posted(), (std::vector<std::pair<std::uintptr_t, const void*>>{{0, id}}));
  QTest::mouseClick(form.GeometricalStragglingCheck, Qt::LeftButton, {},
                    QPoint(6, form.GeometricalStragglingCheck->height() / 2));
  EXPECT_TRUE(TheCalc.GeometricalStraggling);
  EXPECT_TRUE(Posted().empty());

  QTest::mouseClick(form.CancelButton, Qt::LeftButton);
  EXPECT_EQ(S().DetectorGeometry.BeamShape, 1);
  EXPECT_EQ(S().DetectorGeometry.BeamHeight, 1);
  EXPECT_FALSE(TheCalc.GeometricalStraggling);
  // The position survives Cancel here too, while shape, height and straggling go back.
  EXPECT_EQ(S().ForcedGeometry, Geometry_IBM1);
  EXPECT_EQ(Posted(), (std::vector<std::pair<std::uintptr_t, const void*>>{{0, id}}));
}

TEST_F(ExperimentOptionsTest, LiveTimeWindowShowsTheTimesOfAnImportedSpectrum) {
  TheCalc.PUModel = TPileupModel::Accurate;
  TDeadTimeForm form;
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // Passes the setup changes on to the window, so that it can refresh itself when something else
  // changes the setup.
  Receiver.Forward = &form;
  EXPECT_FALSE(form.RealTimeEdit->isEnabled());

  const std::string name =
      Write("run.spe", "$MEAS_TIM:\r\n90 100\r\n$DATA:\r\n0 2\r\n5\r\n6\r\n7\r\n");
  TSpectrumImport import;
  TElement projectile;
  import.Projectile = &projectile;
  ASSERT_TRUE(import.ReadDataFile(name, SpectrumDataFormat_IAEA));
  // Not before the posted change arrives.
  EXPECT_EQ(form.RealTimeEdit->text().toStdString(), "0.000");
  // Taking the messages is what delivers the queued change; the window still shows the old times
  // until then.
  Receiver.Take();
  EXPECT_EQ(form.RealTimeEdit->text().toStdString(), "100.000");
  EXPECT_EQ(form.LiveTimeEdit->text().toStdString(), "90.000");
  // The import also switched the live-time correction on, which enables the time edits. Pile-up is
  // still off, so the rise time stays disabled.
  EXPECT_TRUE(form.DeadTimeCheck->isChecked());
  EXPECT_TRUE(form.RealTimeEdit->isEnabled());
  EXPECT_FALSE(form.RiseTimeEdit->isEnabled());
  // From here on the window's own changes are only recorded and not sent back to it.
  Receiver.Forward = nullptr;

  const void* id = static_cast<const void*>(&form);
  QTest::mouseClick(form.PileUpCheck, Qt::LeftButton, {},
                    QPoint(6, form.PileUpCheck->height() / 2));
  EXPECT_TRUE(S().CalculatePileup);
  EXPECT_TRUE(form.RiseTimeEdit->isEnabled());
  Enter(form.RiseTimeEdit, "0.5");
  EXPECT_DOUBLE_EQ(S().PulseRiseTime, 5e-7);
  EXPECT_EQ(form.RiseTimeEdit->text().toStdString(), "0.5000");  // one more decimal below 1
  Click(form.PUROnButtons, TDeadTimeLogic::RejectorOn);
  EXPECT_TRUE(S().PUROn);
  EXPECT_TRUE(form.PURTimeEdit->isEnabled());
  zorvik::test::SaveScreenshot(form, "DeadTimeForm");
  // Pile-up, the rise time, once more on leaving its edit, the rejector.
  EXPECT_EQ(Posted().size(), 4u);

  QTest::mouseClick(form.DeadTimeCheck, Qt::LeftButton, {},
                    QPoint(6, form.DeadTimeCheck->height() / 2));
  EXPECT_FALSE(S().CalculatePileup);
  // The casts give the list a single element type, which the loop needs for widgets of different
  // classes.
  for (QWidget* w :
       {static_cast<QWidget*>(form.PileUpCheck), static_cast<QWidget*>(form.RiseTimeEdit),
        static_cast<QWidget*>(form.PUROnRadioGroup), static_cast<QWidget*>(form.PURTimeEdit)})
    EXPECT_FALSE(w->isEnabled());
  // Two flags changed, but the click posts one change.
  EXPECT_EQ(Posted(), (std::vector<std::pair<std::uintptr_t, const void*>>{{8, id}}));

  TheCalc.PUModel = TPileupModel::Fast;
  S().CalculatePileup = true;
  // Values assigned directly to the setup and the settings appear in the controls only when
  // SetValues reads them again.
  form.SetValues();
  EXPECT_EQ(form.RiseTimeLabel->text().toStdString(), "Fudge time parameter (\u00b5s)");
  EXPECT_FALSE(form.PUROnRadioGroup->isEnabled());
  zorvik::test::SaveScreenshot(form, "DeadTimeFormFast");
}

TEST_F(ExperimentOptionsTest, TheMainWindowReachesTheWindowsThroughTheRegistration) {
  // Before the registration nobody can create the window, and the caller gets null.
  EXPECT_EQ(ExperimentForm(TExperimentForm::DetectorType), nullptr);
  RegisterDialogs();
  // ExistingExperimentForm only looks and never creates. ExperimentForm creates the window on the
  // first request and returns the same one afterwards.
  EXPECT_EQ(ExistingExperimentForm(TExperimentForm::LiveTime), nullptr);
  TZorvikForm* live = ExperimentForm(TExperimentForm::LiveTime);
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(ExperimentForm(TExperimentForm::LiveTime), live);
  EXPECT_EQ(live->windowTitle().toStdString(), "Live Time and Pile-up");
  EXPECT_EQ(ExperimentForm(TExperimentForm::DetectorGeometry)->windowTitle().toStdString(),
            "Detector Geometry");

  // The automation's reading of a sensitivity creates the detector window.
  const std::string points = Write("p.txt", "1 1\n2 1\n");
  EXPECT_EQ(ExistingExperimentForm(TExperimentForm::DetectorType), nullptr);
  // This free function takes the same file and filter index as the logic's method, and works
  // without the window having been opened.
  EXPECT_TRUE(ReadSensitivityFile(points, 3));
  ASSERT_NE(DetectorForm, nullptr);
  EXPECT_EQ(DetectorForm->SensitivityFileEdit->text().toStdString(), points);
  EXPECT_EQ(S().DetectorSensitivity.NumPoints(), 2);
  // Each Help button opens the guide at its window's first destination.
  std::vector<std::pair<std::string, int>> opened;
  SetHelpOpener([&](const std::string& Name, int Number) { opened.emplace_back(Name, Number); });
  // All three pointers are set by now: the live-time and geometry windows were requested above,
  // and the sensitivity reading created the detector window.
  QTest::mouseClick(DetectorForm->HelpButton, Qt::LeftButton);
  QTest::mouseClick(GeometryForm->HelpButton, Qt::LeftButton);
  QTest::mouseClick(DeadTimeForm->HelpButton, Qt::LeftButton);
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, int>>{
                        {"DetectorForm", 1}, {"GeometryForm", 1}, {"DeadTimeForm", 1}}));
  // Clears the global window pointers. Reading a sensitivity is then refused even for the valid
  // file, because the window can no longer be created.
  UnregisterDialogs();
  EXPECT_EQ(DetectorForm, nullptr);
  EXPECT_EQ(DeadTimeForm, nullptr);
  EXPECT_EQ(GeometryForm, nullptr);
  EXPECT_FALSE(ReadSensitivityFile(points, 3));
}

}  // namespace
