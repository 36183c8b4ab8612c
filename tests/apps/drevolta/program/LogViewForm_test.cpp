// Drevolta's main window as a user drives it, with the real main program as
// automation server on the gold-on-silicon example: a file from the command
// line or a drop, the result windows' numbers when one closes, the commands
// on the active child, the abort, the user's guide and the about box; and
// the window without a main program.
#include "apps/drevolta/LogViewForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "apps/drevolta/charts/ChartWindowKit.h"
#include "core/MessageDlgX.h"
#include "core/ProgVer.h"
#include "gui/main/Help.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramIdentity.h"
#include "tests/apps/drevolta/ScriptedRun.h"
#include "tests/automation/ZorvikServerFixture.h"
#include "tests/gui/Screenshot.h"

namespace zorvik::test {
namespace {

using namespace zorvik::drevolta;
namespace mp = zorvik::platform;
namespace fs = std::filesystem;

// A main program that cannot be claimed or does not answer.
class TScriptedLink : public IZorvikLink {
 public:
  TScriptedRun Scripted;
  // Set it to false before the window is made: the window claims a process in its queued start,
  // not when a command is given.
  bool CanConnect = true;
  bool IsConnected = false;
  IDepthResolutionRun& Run() override { return Scripted; }
  // The result is also the new state, so a refused claim leaves the link unconnected even if it
  // was connected before. The error box appears only while MessageDlgX exists.
  bool Connect() override {
    if (!CanConnect && MessageDlgX)
      MessageDlgX->ShowError(ConnectProblemTitle, "No process answered.");
    return IsConnected = CanConnect;
  }
  void Disconnect() override { IsConnected = false; }
  bool Connected() const override { return IsConnected; }
  std::string ConnectProblem() const override { return "No process answered."; }
  // The name is stored before the hook runs, so a calculation started by the hook already sees it
  // as ActiveFileName. No file is looked for, which lets the scripted tests open paths that do not
  // exist.
  bool OpenDataFile(const std::string& FileName) override {
    Scripted.FileName = FileName;
    if (Hook) Hook();
    return true;
  }
  void SetOnFileOpened(std::function<void()> H) override { Hook = std::move(H); }
  std::string ActiveFileName() const override { return Scripted.FileName; }
  // False leaves the caller's string untouched, and the about box then shows "x.xx" in place of a
  // number.
  bool ZorvikVersion(std::string&) override { return false; }
  void SetStatusPanels(mp::StatusPanel*, mp::StatusPanel*) override {}
  std::function<void()> Hook;
};

// Runs the window against a real claimed process. The tests hold the window in a local variable,
// so it is gone before TearDown and before Link, whose address it was given.
class DrevoltaWindow : public TZorvikServerTest {
 protected:
  void SetUp() override {
    TZorvikServerTest::SetUp();
    MessageDlgXInitialization();
    mp::InstallMessagePresenter(&Boxes);
    fs::copy_file(ZORVIK_EXAMPLE, File);
    fs::copy_file(ZORVIK_EXAMPLE, Other);
    // The arguments belong to the whole test process. With the program name alone, the window's
    // start finds no file to open.
    mp::SetProgramArguments({"drevolta"});
  }
  // Puts back what is shared by the whole process. The presenter has to be uninstalled here
  // because it points to Boxes, which dies with the fixture.
  void TearDown() override {
    mp::SetProgramArguments({"drevolta"});
    mp::DeclareVersionRecord(std::nullopt);
    gui::SetViewerStarter({});
    mp::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
    TZorvikServerTest::TearDown();
  }
  // The window's queued start (the claim, the file of the command line).
  static void Settle() {
    // One handled event may queue the next, such as the claim followed by the opening of a file,
    // so several rounds are run.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // A window connected to a claimed process that must end after the test.
  std::unique_ptr<TLogViewForm> Window() {
    auto w = std::make_unique<TLogViewForm>(&Link);
    w->resize(780, 560);  // inside the offscreen screen of 800 x 600
    w->show();
    Settle();
    EXPECT_TRUE(Link.Connected()) << (Boxes.Boxes().empty() ? "" : Boxes.Boxes().back().Text);
    // After a failed claim there is no process to limit or to register; the expectation above has
    // already recorded the failure.
    if (Link.Connected()) {
      TZorvikConnection& z = Link.Connection();
      // Objects the process did not supply are empty and are skipped. The limit makes a call that
      // gets no answer fail the test instead of hanging it.
      for (pa::TAutoObject* o : {&z.ZORVIK, &z.Setup, &z.Calc, &z.Target, &z.Foil, &z.Window})
        if (!o->Empty()) o->SetCallTimeout(300000);
      FPids.insert(PidOf(Endpoint(z.ZORVIK)));
    }
    return w;
  }
  // A closed window leaves a null slot in DataWindow, so size() is not the number of open windows.
  // After the first of two is closed, size() is 2 and this gives 1.
  static int Live(const TLogViewForm& W) {
    int n = 0;
    for (const auto& d : W.DataWindow) n += d != nullptr;
    return n;
  }
  // Gives null when the chart's parent is not an MDI frame. Chart itself must not be null.
  static QMdiSubWindow* Frame(QWidget* Chart) {
    return qobject_cast<QMdiSubWindow*>(Chart->parentWidget());
  }

  mp::RecordingMessagePresenter Boxes;
  TZorvikLink Link;
  std::string File = FWork.Dir() + "AuOnSi.xzvk";
  std::string Other = FWork.Dir() + "Second.xzvk";
};

TEST_F(DrevoltaWindow, FileOfTheCommandLineIsOpenedAndCalculated) {
  // Must come before Window(), which already runs the queued start that reads the arguments.
  mp::SetProgramArguments({"drevolta", File});
  auto w = Window();
  ASSERT_EQ(w->DataWindow.size(), 1u);
  const TDataWindow& d = *w->DataWindow[0];
  EXPECT_EQ(d.Window()->objectName().toStdString(), "Data1");
  EXPECT_EQ(d.DataType, Type_Depth);
  // Only the final resolutions become curves; the result's other columns stay in Data.
  EXPECT_EQ(d.Window()->Data().Count(), d.Data.NumberOfFinalResolutionColums());
  EXPECT_GE(d.Window()->Data().Count(), 2);
  EXPECT_EQ(w->windowTitle().toStdString(), "Drevolta - " + File);
  EXPECT_EQ(w->StatusText(0), "Ready");
  EXPECT_EQ(w->NumberOfFinalDepthResolutions(), d.Window()->Data().Count());
  EXPECT_FALSE(w->Busy());
}

TEST_F(DrevoltaWindow, DepthChartOfTheExample) {
  auto w = Window();
  ASSERT_TRUE(w->OpenFile(File));
  TXYChartForm* chart = w->DataWindow[0]->Window();
  // The frame is resized, not the chart, because the chart sits inside its MDI frame.
  Frame(chart)->resize(760, 480);
  // The axes reach the deepest point of the curves.
  EXPECT_GT(chart->MaxX(), 590);
  // Scaling leaves 3 percent above the largest value: a MaxX of 600 would give an upper end of
  // 618. The tolerance is relative, so it suits any depth.
  EXPECT_NEAR(chart->Chart->xAxis->range().upper, 1.03 * chart->MaxX(), 1e-6 * chart->MaxX());
  EXPECT_NEAR(chart->Chart->yAxis->range().upper, 1.03 * chart->MaxY(), 1e-6 * chart->MaxY());
  zorvik::test::SaveScreenshot(*chart, "drevolta-depth-result");
}

TEST_F(DrevoltaWindow, SwitchArgumentOpensNothingAndADropOpensTheFirstFile) {
  mp::SetProgramArguments({"drevolta", "-x"});
  auto w = Window();
  EXPECT_TRUE(w->DataWindow.empty());
  EXPECT_EQ(w->windowTitle().toStdString(), "Drevolta");

  w->FilesDropped({File, Other});
  Settle();
  EXPECT_EQ(w->ActiveFileName(), File);
  EXPECT_EQ(Live(*w), 1);
}

TEST_F(DrevoltaWindow, ClosingOneWindowFreesExactlyItsResult) {
  auto w = Window();
  ASSERT_TRUE(w->OpenFile(File));
  // Taken as the measure for the later checks, so the test does not depend on how many reactions
  // the example has.
  const int perWindow = w->NumberOfFinalDepthResolutions();
  ASSERT_GT(perWindow, 0);
  // Calculates again for the file already open, which adds a second window instead of replacing
  // the first.
  w->Calculations().CalculateFunctionOfDepth();
  ASSERT_EQ(Live(*w), 2);
  EXPECT_EQ(w->NumberOfFinalDepthResolutions(), 2 * perWindow);
  EXPECT_EQ(w->DataWindow[1]->Window()->objectName().toStdString(), "Data2");
  TXYChartForm* second = w->DataWindow[1]->Window();

  ASSERT_NE(Frame(w->DataWindow[0]->Window()), nullptr);
  // The chart's notice to its owner is queued, so the slot is still filled when close() returns
  // and is checked only after Settle.
  Frame(w->DataWindow[0]->Window())->close();
  Settle();
  ASSERT_EQ(w->DataWindow.size(), 2u);
  // The slot is emptied, not erased. Number is the index into DataWindow, so erasing would make
  // the second window's 1 point past the end. Its caption name "Data2" counts from 1 instead.
  EXPECT_EQ(w->DataWindow[0], nullptr);
  ASSERT_NE(w->DataWindow[1], nullptr);
  EXPECT_EQ(w->DataWindow[1]->Window(), second);
  EXPECT_EQ(second->Number, 1);
  EXPECT_EQ(w->NumberOfFinalDepthResolutions(), perWindow);
  EXPECT_EQ(w->MdiArea()->subWindowList().size(), 1);
  // A notice with a wrong number or parameter changes nothing.
  w->XYChartClosed(0, 7);
  // Slot 1 holds a live window, so only the first argument, which is 0 in a real notice, keeps it
  // from being freed here.
  w->XYChartClosed(1, 1);
  EXPECT_NE(w->DataWindow[1], nullptr);

  // Unlike the closing of a single window, this empties the lists themselves, so the next result
  // is named "Data1" again.
  w->CloseAllWindowsItemClick();
  EXPECT_TRUE(w->DataWindow.empty());
  EXPECT_TRUE(w->ContourDataWindow.empty());
  EXPECT_EQ(w->NumberOfFinalDepthResolutions(), 0);
  w->Calculations().CalculateFunctionOfDepth();
  ASSERT_EQ(w->DataWindow.size(), 1u);
  EXPECT_EQ(w->DataWindow[0]->Window()->objectName().toStdString(), "Data1");
}

TEST_F(DrevoltaWindow, CommandsOnTheActiveChild) {
  auto w = Window();
  ASSERT_TRUE(w->OpenFile(File));
  // Refers to the window object, not to the slot, so it stays valid when the duplicate makes
  // DataWindow grow.
  TDataWindow& xy = *w->DataWindow[0];
  // z-axis on an x-y chart.
  w->zAxisClick();
  ASSERT_FALSE(Boxes.Boxes().empty());
  EXPECT_EQ(Boxes.Boxes().back().Title, "Z-axis not available");
  EXPECT_EQ(Boxes.Boxes().back().Text, "A z-axis is not available for this plot.");
  // Duplicate of an x-y window: its curves, caption and axis titles.
  w->DuplicateWindowClick();
  ASSERT_EQ(w->DataWindow.size(), 2u);
  const TDataWindow& copy = *w->DataWindow[1];
  EXPECT_EQ(copy.Window()->windowTitle(), xy.Window()->windowTitle());
  EXPECT_EQ(copy.Window()->GetXAxisTitle(), xy.Window()->GetXAxisTitle());
  EXPECT_EQ(copy.Window()->GetYAxisTitle(), xy.Window()->GetYAxisTitle());
  ASSERT_EQ(copy.Window()->Data().Count(), xy.Window()->Data().Count());
  for (int k = 0; k < copy.Window()->Data().Count(); ++k) {
    EXPECT_EQ(copy.Window()->Data().Sets[k].Title, xy.Window()->Data().Sets[k].Title);
    EXPECT_EQ(copy.Window()->Data().Sets[k].y, xy.Window()->Data().Sets[k].y);
  }
  // The copy is no depth result of its own for the accessors? It is: same type.
  EXPECT_EQ(copy.DataType, Type_Depth);

  // A contour window: no duplicate.
  w->Calculations().CalculateFunctionOfAngleAndEnergy(
      [] {
        // SetValues fills an existing object and cannot serve as the argument itself, hence the
        // small lambdas.
        TIntervalStep e;
        e.SetValues(1500, 2000, 2);
        return e;
      }(),
      [] {
        TIntervalStep a;
        a.SetValues(0, 30, 2);
        return a;
      }(),
      Geometry_Cornell, 200);
  ASSERT_FALSE(w->ContourDataWindow.empty());
  TContourChartForm* contour = w->ContourDataWindow[0]->Window();
  // The commands act on the active child, so the contour window is made active explicitly before
  // the duplicate is asked for.
  w->MdiArea()->setActiveSubWindow(Frame(contour));
  ASSERT_EQ(w->ActiveChild(), contour);
  const std::size_t before = w->DataWindow.size();
  w->DuplicateWindowClick();
  EXPECT_EQ(w->DataWindow.size(), before);
  EXPECT_FALSE(contour->Levels().empty());
  // One x-y and the contour child side by side.
  w->MdiArea()->subWindowList()[0]->setGeometry(0, 0, 380, 470);
  // The list is in order of creation: 0 is the first result and 1 its duplicate, which would cover
  // part of the picture. Two frames of 380 with a gap of 5 take 765 of the window's 780.
  w->MdiArea()->subWindowList()[1]->hide();
  Frame(contour)->setGeometry(385, 0, 380, 470);
  w->ShowStatus("Ready", "");
  zorvik::test::SaveScreenshot(*w, "drevolta-main-window");
}

TEST_F(DrevoltaWindow, AfterAnAbortOpeningAFileStillCalculates) {
  auto w = Window();
  // No run is under way to use up the request, so it is still set when the file is opened. A
  // calculation that found it set would return without running, leaving no results to count.
  w->AbortCalculationItemClick();
  EXPECT_TRUE(Link.Run().AbortRequested());
  ASSERT_TRUE(w->OpenFile(File));
  EXPECT_EQ(Live(*w), 1);
  EXPECT_GT(w->NumberOfFinalDepthResolutions(), 0);
}

TEST_F(DrevoltaWindow, UsersGuideAndAboutBox) {
  mp::DeclareVersionRecord(
      mp::CompanionVersionRecord("Drevolta", "Depth resolution of ion beam analysis", "drevolta"));
  auto w = Window();
  std::vector<std::string> started;
  // Replaces the start of a real viewer and keeps its arguments. The lambda refers to a local
  // variable, so TearDown has to remove it before another test asks for a guide.
  gui::SetViewerStarter([&started](const std::string&, const std::vector<std::string>& Args, int&) {
    started = Args;
    return true;
  });
  w->UsersGuideClick();
  const std::string guide =
      (fs::path(mp::ExecutablePath()).parent_path() / "DREVOLTA-Users-Guide.pdf").string();
  ASSERT_FALSE(started.empty());
  // Only the last argument is compared, because options of the viewer may stand before the file.
  EXPECT_EQ(started.back(), guide);

  // Queued before AboutClick, which does not return while the box is open; the timer fires inside
  // the box's own event loop.
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<TDrevoltaAboutBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle().toStdString(), "Info");
    EXPECT_EQ(box->ProductName->text().toStdString(), "DREVOLTA");
    EXPECT_EQ(box->Version->text().toStdString(),
              "Version " + VersionText(mp::MainProgramVersionRecord().Strings[3]));
    EXPECT_EQ(box->ZORVIKLabel->text().toStdString(), "Calculations by ZORVIK 7.03");
    zorvik::test::SaveScreenshot(*box, "drevolta-about");
    // Ends the modal loop, so that AboutClick below can return.
    box->OKButton->click();
  });
  w->AboutClick();
}

TEST(DrevoltaWindowScripted, AboutBoxWithoutAnAnswerAndNoMainProgram) {
  MessageDlgXInitialization();
  mp::RecordingMessagePresenter boxes;
  mp::InstallMessagePresenter(&boxes);
  {
    // Declared before the window and therefore destroyed after it, since the window keeps the
    // pointer. The inner blocks also end each window before the message dialog is finalized.
    TScriptedLink link;
    TLogViewForm w(&link);
    w.show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QTimer::singleShot(0, [] {
      auto* box = qobject_cast<TDrevoltaAboutBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->ZORVIKLabel->text().toStdString(), "Calculations by ZORVIK x.xx");
      box->SetModalResult(mp::mrOk);
    });
    w.AboutClick();
  }
  {
    // The window shows; Open and Calculate answer with the connection's problem.
    TScriptedLink link;
    link.CanConnect = false;
    TLogViewForm w(&link);
    w.show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(w.isVisible());
    // Drops whatever the failed claim at the start showed, so the two boxes counted below come
    // from the two commands alone.
    boxes.Clear();
    EXPECT_FALSE(w.OpenFile("/data/AuOnSi.xzvk"));
    // The calculation is passed as a member pointer, and the connection is tried before it is
    // called. That is why RunsCalled stays 0.
    w.CalculateClick(&TCalculations::CalculateAngleDistributionClick);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    for (const auto& b : boxes.Boxes()) {
      EXPECT_EQ(b.Title, ConnectProblemTitle);
      EXPECT_EQ(b.Text, "No process answered.");
    }
    EXPECT_EQ(link.Scripted.RunsCalled, 0);
    // The menu: Esc aborts; the two calculations over depth and another
    // quantity are there, never enabled.
    EXPECT_EQ(w.AbortCalculationItem->shortcut(), QKeySequence(Qt::Key_Escape));
    ASSERT_EQ(w.CalculateItems.size(), 6u);
    EXPECT_EQ(w.CalculateItems[4]->text().toStdString(),
              "Resolution as Function of Depth and Angle...");
    EXPECT_FALSE(w.CalculateItems[4]->isEnabled());
    EXPECT_FALSE(w.CalculateItems[5]->isEnabled());
    EXPECT_TRUE(w.CalculateItems[1]->isEnabled());
    // File, Edit and Plot still work.
    w.NewItemClick();
    // Nothing is checked after these commands: they only have to return although no file could be
    // opened.
    w.zAxisClick();
    w.CopyDataItemClick();
  }
  mp::InstallMessagePresenter(nullptr);
  MessageDlgXFinalization();
}

TEST(DrevoltaWindowScripted, AccessorsOverTheDepthResults) {
  MessageDlgXInitialization();
  {
    TScriptedLink link;
    link.Scripted.HasReaction = [](const std::string&, double, double) { return true; };
    TLogViewForm w(&link);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(w.OpenFile("/data/AuOnSi.xzvk"));
    // An angle result between: not a depth type, not counted.
    TDataWindow* angle = w.CreateDataWindow(Type_Angle);
    // Filled by the same scripted run as the depth windows, so only its type can keep it out of
    // the counts.
    link.Scripted.CalculateDepthResolution(angle->Data, 1e300);
    w.Calculations().CalculateFunctionOfDepth();
    // Two depth windows with four columns each, two of them final. If the angle window counted
    // too, these would be 12 and 6.
    EXPECT_EQ(w.NumberOfDepthResolutions(), 8);
    EXPECT_EQ(w.NumberOfFinalDepthResolutions(), 4);
    EXPECT_EQ(w.FinalDepthResolutionTitle(2), FinalTitle("Si"));
    // Numbers start at 1 and run on through the windows: 1 and 2 are Au and Si of the first, 3 and
    // 4 those of the second. Number 3 therefore has to step over the angle window.
    EXPECT_EQ(w.FinalDepthResolutionTitle(3), FinalTitle("Au"));
    EXPECT_EQ(w.DepthResolutionTitle(2),
              "Au : Depth resolution due to energy straggling [1E15 at./cm2]");
    EXPECT_EQ(w.NumberOfFinalDepthResolutionNodes(1), 21);
    EXPECT_DOUBLE_EQ(w.FinalDepthResolutionNodeX(1, 11), 500);
    EXPECT_TRUE(w.FinalDepthResolutionNodeBreak(1, 11));
    // The last node ends the curve but is no break; a break marks a layer that another one
    // follows.
    EXPECT_FALSE(w.FinalDepthResolutionNodeBreak(1, 21));
    EXPECT_NEAR(w.FinalDepthResolution(1, 125), ScriptedResolution(2000, 10, 125), 1e-9);
    // Valid numbers are 1 to 4, so these lie just below, just above and on the negative side. Each
    // accessor answers with empty text, zero or false.
    for (int k : {0, 5, -1}) {
      EXPECT_EQ(w.FinalDepthResolutionTitle(k), "");
      EXPECT_EQ(w.FinalDepthResolution(k, 100), 0);
      EXPECT_EQ(w.NumberOfFinalDepthResolutionNodes(k), 0);
      EXPECT_EQ(w.FinalDepthResolutionNodeX(k, 1), 0);
      EXPECT_FALSE(w.FinalDepthResolutionNodeBreak(k, 1));
    }
    // The curve has nodes 1 to 21, so 22 and 0 are the nearest numbers outside it.
    EXPECT_EQ(w.FinalDepthResolutionNodeY(1, 22), 0);
    EXPECT_EQ(w.FinalDepthResolutionNodeY(1, 0), 0);

    // The commands act on the active child: the last depth window.
    TXYChartForm* active = w.DataWindow[2]->Window();
    ASSERT_EQ(w.ActiveChild(), active);
    EXPECT_FALSE(active->MarksVisible());
    w.ShowMarksClick();
    EXPECT_TRUE(active->MarksVisible());
    // The menu's check mark is compared only after this call, which brings it in line with the
    // active chart.
    w.Plot1Click();
    EXPECT_TRUE(w.ShowMarksItem->isChecked());
    w.ShowMarksClick();
    EXPECT_FALSE(active->MarksVisible());
    const std::string text = (fs::temp_directory_path() / "drevolta-window-data.txt").string();
    w.WriteDataTo(text);
    std::ifstream in(text);
    std::string first;
    std::getline(in, first);
    // Lines end in CR LF and getline removes only the LF, so both texts are cut before the CR.
    EXPECT_EQ(first.substr(0, active->GetDataText().find('\r')),
              active->GetDataText().substr(0, active->GetDataText().find('\r')));
    fs::remove(text);
    // A new resolution of the screen: the charts' fonts follow.
    w.SetCustomScaling(w.InitialDPI, 2 * w.InitialDPI);
    // Twice InitialDPI is expected to match the sizes for 240, so the test relies on an initial
    // value of 120.
    EXPECT_EQ(active->Chart->xAxis->tickLabelFont().pointSize(), ChartFontSizes(240).Label);
    EXPECT_EQ(OLEUser(), "User") << "started by a user";
  }
  MessageDlgXFinalization();
}

}  // namespace
}  // namespace zorvik::test
