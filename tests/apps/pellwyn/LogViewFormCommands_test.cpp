// The log viewer's window without a main program: the document of the
// command line and of a drop, the recording mode of a start for
// automation, the commands of the Edit and Plot menus on the active chart
// (and on none), the user's guide and the about box.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apps/drevolta/charts/ChartWindowKit.h"
#include "apps/pellwyn/AboutBox.h"
#include "apps/pellwyn/LogViewForm.h"
#include "core/MessageDlgX.h"
#include "core/ProgVer.h"
#include "gui/main/AxisDialog.h"
#include "gui/main/FileDialogs.h"
#include "gui/main/Help.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramIdentity.h"
#include "tests/apps/drevolta/LogTestSupport.h"
#include "tests/automation/AutomationFixture.h"
#include "tests/gui/Screenshot.h"

namespace zorvik::test {
namespace {

namespace mp = zorvik::platform;
namespace fs = std::filesystem;
using pellwyn::TLogViewForm;

class PellwynCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    FArguments = mp::ProgramArguments();
    MessageDlgXInitialization();
    mp::InstallMessagePresenter(&Boxes);
  }
  void TearDown() override {
    Form.reset();
    gui::SetViewerStarter({});
    gui::SetFileChooser({});
    mp::SetProgramArguments(FArguments);
    mp::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }
  // The viewer started with these arguments; no Zorvik can be claimed (none
  // is registered), which its one box says.
  TLogViewForm& NewForm(std::vector<std::string> Args = {"pellwyn"}) {
    mp::SetProgramArguments(std::move(Args));
    Form = std::make_unique<TLogViewForm>();
    Form->resize(1000, 700);
    Boxes.Clear();
    return *Form;
  }
  // A log of two layers with one reaction each, as the simulation writes it.
  std::string WriteLog(const std::string& Name, double Scale = 1) {
    TTestLog log;
    const auto value = [Scale](int, int k, double d) { return Scale * (1000 - d + k); };
    log.Layer(1, {"4He -> 197Au"});
    for (double depth : {0.0, 10.0, 20.0}) log.Row(depth, value);
    log.Layer(2, {"4He -> 197Au"});
    for (double depth : {20.0, 40.0}) log.Row(depth, value);
    log.End();
    std::ofstream(Work.Dir() + Name, std::ios::binary) << log.Text();
    return Work.Dir() + Name;
  }
  static void Settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }
  std::string BoxesText() const {
    std::string t;
    for (const auto& b : Boxes.Boxes()) t += b.Title + "|" + b.Text + "\n";
    return t;
  }

  TIsolatedSettings FSettings;
  TRuntimeFolder FRuntime;
  TTestFolder Work{"pellwyn-commands"};
  mp::RecordingMessagePresenter Boxes;
  std::unique_ptr<TLogViewForm> Form;
  std::vector<std::string> FArguments;
};

TEST_F(PellwynCommands, DocumentOfTheCommandLineAndOfADrop) {
  const std::string first = WriteLog("first.log"), second = WriteLog("second.LOG");
  TLogViewForm& f = NewForm({"pellwyn", first});
  EXPECT_EQ(f.windowTitle().toStdString(), "Pellwyn");
  f.show();
  Settle();
  EXPECT_TRUE(Boxes.Boxes().empty()) << BoxesText();
  EXPECT_EQ(f.windowTitle().toStdString(), "Pellwyn - " + first);
  EXPECT_EQ(f.MdiArea->subWindowList().size(), 1);
  EXPECT_GT(f.Data.NumberOfColums(), 0);
  // Shown again, nothing is opened again.
  f.hide();
  f.show();
  Settle();
  EXPECT_EQ(f.DataWindow.size(), 1u);

  // Of two dropped files only the first is opened.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(second)),
                QUrl::fromLocalFile(QString::fromStdString(first))});
  const QPoint at = f.rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&f, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&f, &drop);
  EXPECT_TRUE(drop.isAccepted());
  Settle();
  EXPECT_EQ(f.windowTitle().toStdString(), "Pellwyn - " + second);
  EXPECT_EQ(f.DataWindow.size(), 2u);
  EXPECT_EQ(f.MdiArea->subWindowList().size(), 1);
}

TEST_F(PellwynCommands, AStartForAutomationRecordsBoxes) {
  struct Case {
    std::vector<std::string> args;
    bool shown;
  } cases[] = {
      {{"pellwyn"}, true}, {{"pellwyn", "-Automation"}, false}, {{"pellwyn", "/embedding"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    MessageDlgX->ShowMessage = true;
    TLogViewForm& f = NewForm(c.args);
    EXPECT_EQ(MessageDlgX->ShowMessage, c.shown);
    // The switch names no document.
    f.show();
    Settle();
    EXPECT_TRUE(f.DataWindow.empty());
    EXPECT_TRUE(Boxes.Boxes().empty()) << BoxesText();
  }
}

TEST_F(PellwynCommands, EditAndPlotCommandsActOnTheActiveChart) {
  TLogViewForm& f = NewForm();
  f.show();
  // Without a chart window every command does nothing.
  using Command = void (TLogViewForm::*)();
  for (Command c :
       {&TLogViewForm::CopyDataItemClick, &TLogViewForm::CopyPageItemClick,
        &TLogViewForm::WriteDataItemClick, &TLogViewForm::RescalexAxisClick,
        &TLogViewForm::RescaleyAxisClick, &TLogViewForm::ShowMarksClick,
        &TLogViewForm::PlotItemClick, &TLogViewForm::xAxisClick, &TLogViewForm::yAxisClick}) {
    (f.*c)();
    EXPECT_TRUE(Boxes.Boxes().empty()) << BoxesText();
  }
  EXPECT_FALSE(f.ShowMarksItem->isChecked());

  f.OpenFile(WriteLog("run.log"));
  drevolta::TXYChartForm* chart = f.ActiveChart();
  ASSERT_NE(chart, nullptr);
  const TDataColumn& c = *f.Data.Column[40];
  chart->AddData(c.x, c.y, c.Break, c.Title);
  // The layers' two pieces joined, broken at the interface.
  EXPECT_EQ(c.NumPoints, 5);
  EXPECT_TRUE(c.HasBreak());

  // Marks: the check mark follows the chart when the menu opens.
  f.ShowMarksClick();
  EXPECT_TRUE(chart->MarksVisible());
  f.PlotItemClick();
  EXPECT_TRUE(f.ShowMarksItem->isChecked());
  f.ShowMarksClick();
  EXPECT_FALSE(chart->MarksVisible());
  f.PlotItemClick();
  EXPECT_FALSE(f.ShowMarksItem->isChecked());

  // Rescaling fits the axes to the curve.
  chart->Chart->xAxis->setRange(500, 600);
  chart->Chart->yAxis->setRange(-5, -1);
  f.RescalexAxisClick();
  f.RescaleyAxisClick();
  EXPECT_LE(chart->Chart->xAxis->range().lower, 0);
  EXPECT_GE(chart->Chart->xAxis->range().upper, 40);
  EXPECT_LE(chart->Chart->yAxis->range().lower, c.MinY());
  EXPECT_GE(chart->Chart->yAxis->range().upper, c.MaxY());

  // "x-axis..." and "y-axis..." open the axis dialog of the bottom and the
  // left axis; OK applies it.
  struct AxisCase {
    void (TLogViewForm::*command)();
    QCPAxis* axis;
    const char* caption;
  } axes[] = {{&TLogViewForm::xAxisClick, chart->Chart->xAxis, "x-Axis Scale"},
              {&TLogViewForm::yAxisClick, chart->Chart->yAxis, "y-Axis Scale"}};
  for (const AxisCase& a : axes) {
    SCOPED_TRACE(a.caption);
    bool answered = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = chart->Chart->findChild<gui::TAxisDialog*>();
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle().toStdString(), a.caption);
      dialog->MinValue = 2;
      dialog->MaxValue = 30;
      dialog->IncValue = 4;
      dialog->GridCheckBox->setChecked(true);
      dialog->OKButton->click();
      answered = true;
    });
    (f.*a.command)();
    EXPECT_TRUE(answered);
    EXPECT_EQ(a.axis->range().lower, 2);
    EXPECT_EQ(a.axis->range().upper, 30);
    EXPECT_TRUE(a.axis->grid()->visible());
  }

  // Write data: the chart's text in the chosen file.
  const std::string out = Work.Dir() + "curves.dat";
  gui::SetFileChooser([&](QWidget*, gui::TFileDialogRequest& r) {
    EXPECT_TRUE(r.Save);
    r.FileName = out;
    return true;
  });
  f.WriteDataItemClick();
  std::ifstream in(out, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), chart->GetDataText());
  EXPECT_FALSE(text.str().empty());

  // A new screen resolution: fonts and margins of every chart.
  f.SetCustomScaling(f.InitialDPI, 2 * f.InitialDPI);
  EXPECT_EQ(chart->Chart->axisRect()->minimumMargins(),
            drevolta::ChartMargins(2 * f.InitialDPI, 26));
  EXPECT_EQ(chart->Chart->xAxis->tickLabelFont().pointSize(), drevolta::ChartFontSizes(240).Label);

  // A second window becomes the active one; the commands follow it.
  f.WindowNewItemClick();
  ASSERT_NE(f.ActiveChart(), chart);
  EXPECT_EQ(f.ActiveChart()->windowTitle().toStdString(), "Data2");
  f.ShowMarksClick();
  EXPECT_FALSE(chart->MarksVisible());
}

TEST_F(PellwynCommands, UsersGuideAndAboutBox) {
  TLogViewForm& f = NewForm();
  f.show();
  std::vector<std::string> started;
  gui::SetViewerStarter([&](const std::string&, const std::vector<std::string>& Args, int&) {
    started = Args;
    return true;
  });
  f.UsersGuideClick();
  const std::string guide =
      (fs::path(mp::ExecutablePath()).parent_path() / "PELLWYN-Users-Guide.pdf").string();
  ASSERT_FALSE(started.empty());
  EXPECT_EQ(started.back(), guide);
  EXPECT_TRUE(Boxes.Boxes().empty()) << BoxesText();

  // The about box: created once, not modal, the program's own version and
  // no line about the main program's.
  mp::DeclareVersionRecord(
      mp::CompanionVersionRecord("Pellwyn", "Viewer of calculation logs", "pellwyn"));
  f.AboutClick();
  pellwyn::TAboutBox* box = f.AboutBox();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_FALSE(box->isModal());
  EXPECT_EQ(box->windowTitle().toStdString(), "Info");
  EXPECT_EQ(box->Version->text().toStdString(), "Version " + ProgramVersion(mp::ExecutablePath()));
  EXPECT_NE(box->Version->text().toStdString(), "Version .");
  std::string line1, line2;
  CopyrightStringEx(mp::ExecutablePath(), line1, line2);
  EXPECT_EQ(box->CopyrightLabel1->text().toStdString(), line1);
  for (const QLabel* l : box->findChildren<QLabel*>())
    EXPECT_FALSE(l->text().contains("Calculations by", Qt::CaseInsensitive))
        << l->text().toStdString();
  EXPECT_EQ(box->Image1->pixmap(Qt::ReturnByValue).width(),
            static_cast<int>(std::lround(0.4 * box->screen()->logicalDotsPerInch())));
  SaveScreenshot(*box, "pellwyn-about");
  box->OKButton->click();
  EXPECT_FALSE(box->isVisible());
  f.AboutClick();
  EXPECT_EQ(f.AboutBox(), box);
  EXPECT_TRUE(box->isVisible());
  mp::DeclareVersionRecord(std::nullopt);
}

}  // namespace
}  // namespace zorvik::test
