// App's members that move, show, hide and shape the main window: each put
// or call is checked against what the window shows.

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QWindow>

#include "gui/dialogs/FitForm.h"
#include "gui/main/RBSChart.h"
#include "tests/automation/app/AppFixture.h"
#include "tests/gui/Screenshot.h"

namespace zorvik::test {
namespace {

using pa::TVariant;

class AppWindowInProcess : public TAppInProcess {};

// Runs both kinds of start in one test, with the same App object reading the state after each.
TEST_F(AppWindowInProcess, AnAutomationStartIsSilentAndUnclaimedANormalStartIsTheUsers) {
  EXPECT_FALSE(Get(App, "ShowMessages").AsBool());
  EXPECT_EQ(Get(App, "OLEUser").AsString(), "");
  EXPECT_FALSE(Call(App, "Standalone").AsBool());
  EXPECT_FALSE(Get(App, "Visible").AsBool());

  // The first windows must be gone before the second entry creates its own. App is kept, which
  // shows that it looks up the current main window and holds none of its own.
  Entry.reset();
  // ShowMessage belongs to MessageDlgX and not to Entry, so the test sets it itself before the
  // second start.
  MessageDlgX->ShowMessage = true;
  // Without "-Automation" behind the path this is a normal start, which shows the window and names
  // "User" as the owner.
  platform::SetProgramArguments({platform::ExecutablePath()});
  Entry = std::make_unique<gui::TProgramEntry>(platform::ProgramArguments());
  Entry->CreateWindows();
  EXPECT_TRUE(Get(App, "ShowMessages").AsBool());
  EXPECT_EQ(Get(App, "OLEUser").AsString(), "User");
  EXPECT_TRUE(Call(App, "Standalone").AsBool());
  EXPECT_TRUE(Get(App, "Visible").AsBool());
}

TEST_F(AppWindowInProcess, HiddenUntilShownAndHiddenAgainWithTheDocumentKept) {
  OpenExample();
  EXPECT_FALSE(Get(App, "Visible").AsBool());
  EXPECT_FALSE(Form().isVisible());
  Call(App, "Show");
  EXPECT_TRUE(Form().isVisible());
  EXPECT_TRUE(Get(App, "Visible").AsBool());
  Call(App, "Hide");
  EXPECT_FALSE(Form().isVisible());
  EXPECT_FALSE(Get(App, "Visible").AsBool());
  // Hiding must not close the document: both the file name and the measured series in the chart
  // are still there.
  EXPECT_EQ(Get(App, "FileName").AsString(), Document);
  EXPECT_TRUE(Form().RBSChart()->ExpSeriesExists());
}

TEST_F(AppWindowInProcess, GeometryPutsMoveAndSizeTheOuterFrameOfAHiddenWindow) {
  struct TCase {
    const char* Member;
    int Value;
    // Picks the one coordinate of the frame that the member stands for; the lambdas below capture
    // nothing, so they convert to this plain pointer.
    int (*Read)(const QRect&);
  };
  const TCase cases[] = {
      {"Left", 100, [](const QRect& r) { return r.x(); }},
      {"Top", 50, [](const QRect& r) { return r.y(); }},
      {"Width", 900, [](const QRect& r) { return r.width(); }},
      {"Height", 640, [](const QRect& r) { return r.height(); }},
  };
  for (const TCase& c : cases) {
    Put(App, c.Member, TVariant(c.Value));
    // Checked twice per put: the window itself must have the value, and App's own get must report
    // the same.
    EXPECT_EQ(c.Read(Form().frameGeometry()), c.Value) << c.Member;
    EXPECT_EQ(Get(App, c.Member).AsInteger(), c.Value) << c.Member;
  }
  EXPECT_FALSE(Form().isVisible()) << "the puts do not show the window";
  // Each put keeps the other three.
  const QRect f = Form().frameGeometry();
  // The puts add up: after the fourth, Left 100, Top 50 and Width 900 from the earlier rounds must
  // still hold beside Height 640.
  EXPECT_EQ(f, QRect(100, 50, 900, 640));
  Call(App, "Show");
  // A window system may adjust the frame when the window is shown, so the gets are compared with
  // the actual frame and not with 100 and 900.
  EXPECT_EQ(Get(App, "Left").AsInteger(), Form().frameGeometry().x());
  EXPECT_EQ(Get(App, "Width").AsInteger(), Form().frameGeometry().width());
}

TEST_F(AppWindowInProcess, MaximizeMinimizeRestoreFrontAndRear) {
  // A hidden window takes the state without being shown.
  Call(App, "Maximize");
  // This maximised state is set on purpose before the rest: the check after Restore depends on it.
  EXPECT_TRUE(Form().windowState().testFlag(Qt::WindowMaximized));
  EXPECT_FALSE(Form().isVisible());

  Call(App, "Show");
  // The application's tool windows go and come with the main window.
  gui::FitForm->show();
  Call(App, "Minimize");
  EXPECT_TRUE(Form().windowState().testFlag(Qt::WindowMinimized));
  // FitForm was shown just before, so this proves that the main window takes an open tool window
  // along.
  EXPECT_TRUE(gui::FitForm->windowState().testFlag(Qt::WindowMinimized));
  Call(App, "Restore");
  EXPECT_FALSE(Form().windowState().testFlag(Qt::WindowMinimized));
  EXPECT_FALSE(gui::FitForm->windowState().testFlag(Qt::WindowMinimized));
  // Minimize adds its flag to the maximised one and Restore takes only that flag off, so the
  // window goes back to maximised and not to its normal size.
  EXPECT_TRUE(Form().windowState().testFlag(Qt::WindowMaximized)) << "restored to maximised";

  // The window's count of lowerings stands in for the stacking order, which the test does not
  // read. Comparing with the count from before keeps the check independent of earlier calls.
  const int rear = Form().BroughtToRear();
  const QRect before = Form().frameGeometry();
  Call(App, "BringToRear");
  EXPECT_EQ(Form().BroughtToRear(), rear + 1);
  EXPECT_EQ(Form().frameGeometry(), before) << "lowered without moving or sizing";

  Call(App, "BringToFront");
  // Activation arrives as an event, so Active is read only after the queue has been worked off.
  QCoreApplication::processEvents();
  EXPECT_EQ(Get(App, "Active").AsBool(), QApplication::activeWindow() != nullptr);
  // The line above would also hold with both sides false; this one demands that a window is in
  // fact active.
  EXPECT_TRUE(Get(App, "Active").AsBool());
}

TEST_F(AppWindowInProcess, BarsMenuAndControls) {
  // The menu bar counts as shown only if it is both set in its parent's layout and not hidden,
  // since taking it off the layout would not show in isHidden alone.
  const auto menuAttached = [] {
    QMenuBar* menu = Form().MainMenu1();
    return menu->parentWidget()->layout()->menuBar() == menu && !menu->isHidden();
  };
  struct TCase {
    const char* Member;
    // The checks use isHidden because the main window is not shown in this test: isVisible would
    // be false for its children whatever their own setting.
    std::function<bool()> Shown;
  };
  const TCase cases[] = {
      {"ToolbarVisible", [] { return !Form().ToolBar()->isHidden(); }},
      {"MenuVisible", menuAttached},
      {"StatusbarVisible", [] { return !Form().StatusBar()->isHidden(); }},
  };
  // Each round ends with the bar shown again, the state in which the later checks expect to find
  // it.
  for (const TCase& c : cases) {
    EXPECT_TRUE(Get(App, c.Member).AsBool()) << c.Member;
    Put(App, c.Member, TVariant(false));
    EXPECT_FALSE(c.Shown()) << c.Member;
    EXPECT_FALSE(Get(App, c.Member).AsBool()) << c.Member;
    Put(App, c.Member, TVariant(true));
    EXPECT_TRUE(c.Shown()) << c.Member;
    EXPECT_TRUE(Get(App, c.Member).AsBool()) << c.Member;
  }
  // The menu bar taken off is kept: it comes back with its items.
  Put(App, "MenuVisible", TVariant(false));
  // The action must be found by its path even while the menu bar is off.
  EXPECT_NE(Form().MenuAction("File > Open..."), nullptr);
  Put(App, "MenuVisible", TVariant(true));
  EXPECT_EQ(Form().MainMenu1()->actions().first()->text(),
            Form().Menu("File")->menuAction()->text());

  // One put switches the three bars together, and the single gets have to follow it.
  Put(App, "ControlsVisible", TVariant(false));
  for (const TCase& c : cases) {
    EXPECT_FALSE(c.Shown()) << c.Member;
    EXPECT_FALSE(Get(App, c.Member).AsBool()) << c.Member;
  }
  Put(App, "ControlsVisible", TVariant(true));
  for (const TCase& c : cases) EXPECT_TRUE(c.Shown()) << c.Member;

  // Put-only members have no get.
  for (const char* member : {"ControlsVisible", "CloseButtonEnabled"}) {
    // Calls App.Get directly because the fixture's Get would count the expected error as a test
    // failure.
    const pa::TCallResult r = App.Get(member);
    EXPECT_FALSE(r.Ok) << member;
    EXPECT_EQ(r.Error.Description, "Member not found. '" + std::string(member) + "' is write only.")
        << member;
  }
}

TEST_F(AppWindowInProcess, LegendAndTopAxisOfTheChart) {
  gui::TRBSChart& chart = *Form().RBSChart();
  EXPECT_TRUE(Get(App, "LegendVisible").AsBool());
  Put(App, "LegendVisible", TVariant(false));
  EXPECT_FALSE(chart.legend->visible());
  EXPECT_FALSE(Get(App, "LegendVisible").AsBool());
  Put(App, "LegendVisible", TVariant(true));
  EXPECT_TRUE(chart.legend->visible());

  Put(App, "LegendOutsideOfChart", TVariant(true));
  EXPECT_TRUE(chart.LegendOutsideOfChart());
  // Inside the chart the legend lies in the inset layout of the axis rectangle; outside it must
  // belong to another layout, and the next put has to bring it back.
  EXPECT_NE(chart.legend->layout(), chart.axisRect()->insetLayout());
  EXPECT_TRUE(Get(App, "LegendOutsideOfChart").AsBool());
  Put(App, "LegendOutsideOfChart", TVariant(false));
  EXPECT_EQ(chart.legend->layout(), chart.axisRect()->insetLayout());

  EXPECT_EQ(Get(App, "TopAxisCaption").AsString(), "Energy [keV]");
  // The new text differs from the default, so an ignored put would be noticed.
  Put(App, "TopAxisCaption", TVariant("Energie [keV]"));
  EXPECT_EQ(chart.xAxis2->label(), "Energie [keV]");
  EXPECT_EQ(Get(App, "TopAxisCaption").AsString(), "Energie [keV]");
}

TEST_F(AppWindowInProcess, BorderStyleFrameAndMargin) {
  EXPECT_EQ(Get(App, "BorderStyle").AsInteger(), 0);
  const Qt::WindowFlags flags = Form().windowFlags();
  Put(App, "BorderStyle", TVariant(2));
  // The value 2 is ignored: neither the window flags nor the reported style change.
  EXPECT_EQ(Form().windowFlags(), flags);
  EXPECT_EQ(Get(App, "BorderStyle").AsInteger(), 0);

  Call(App, "Show");
  Put(App, "BorderStyle", TVariant(1));
  EXPECT_TRUE(Form().windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(Form().contentsMargins(), QMargins(1, 1, 1, 1));
  // Qt hides a window when its flags are changed, so the put has to show it again.
  EXPECT_TRUE(Form().isVisible()) << "a shown window stays shown";
  EXPECT_EQ(Get(App, "BorderStyle").AsInteger(), 1);
  Put(App, "BorderStyle", TVariant(-1));
  // With style 1 in force, -1 leaves 1 standing, which shows that an unknown value keeps the
  // current style and does not fall back to 0.
  EXPECT_EQ(Get(App, "BorderStyle").AsInteger(), 1);

  Put(App, "BorderStyle", TVariant(0));
  EXPECT_FALSE(Form().windowFlags().testFlag(Qt::FramelessWindowHint));
  // The margin of one pixel belongs to the frameless style and must go with it.
  EXPECT_EQ(Form().contentsMargins(), QMargins(0, 0, 0, 0));
  EXPECT_EQ(Get(App, "BorderStyle").AsInteger(), 0);
}

// The item starts hidden, so the test goes from hidden to shown and back, comparing the menu
// action with App's get at each step.
TEST_F(AppWindowInProcess, TargetOutItemHiddenAtStartFollowsThePut) {
  QAction* item = Form().MenuAction("Target > TargetOut...");
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->isVisible());
  EXPECT_FALSE(Get(App, "TargetOutItemVisible").AsBool());
  Put(App, "TargetOutItemVisible", TVariant(true));
  EXPECT_TRUE(item->isVisible());
  EXPECT_TRUE(Get(App, "TargetOutItemVisible").AsBool());
  Put(App, "TargetOutItemVisible", TVariant(false));
  EXPECT_FALSE(item->isVisible());
  EXPECT_FALSE(Get(App, "TargetOutItemVisible").AsBool());
}

TEST_F(AppWindowInProcess, WithoutCloseButtonTheWindowManagerCannotClose) {
  OpenExample();
  Call(App, "Show");
  Put(App, "CloseButtonEnabled", TVariant(false));
  EXPECT_FALSE(Form().windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(Form().isVisible());
  // The window manager's close.
  gui::DataSaved = true;
  // Closing the QWindow takes the route of a close from outside, not that of an App call.
  // DataSaved is true at this point, so no question about unsaved changes can be what keeps the
  // window open.
  Form().windowHandle()->close();
  QCoreApplication::processEvents();
  EXPECT_TRUE(Form().isVisible());
  EXPECT_EQ(gui::MainForm, &Form());

  Put(App, "CloseButtonEnabled", TVariant(true));
  EXPECT_TRUE(Form().windowFlags().testFlag(Qt::WindowCloseButtonHint));
  // Unsaved changes: the question comes first (answered Yes without boxes,
  // which saves the document).
  gui::DataSaved = false;
  // With the file removed first, finding it again after the close proves that the document was
  // saved.
  std::filesystem::remove(Document);
  // The handle is fetched anew since a change of window flags can give the widget another native
  // window.
  ASSERT_TRUE(Form().windowHandle());
  Form().windowHandle()->close();
  QCoreApplication::processEvents();
  EXPECT_FALSE(Form().isVisible());
  EXPECT_TRUE(std::filesystem::exists(Document)) << "saved after the question";
}

TEST_F(AppWindowInProcess, ReviewPictureWithoutControlsAndTheLegendOutside) {
  CalculateExample();
  // Within the offscreen screen of 800 x 600 pixels.
  Put(App, "Width", TVariant(780));
  Put(App, "Height", TVariant(560));
  Call(App, "Show");
  Put(App, "ControlsVisible", TVariant(false));
  Put(App, "LegendOutsideOfChart", TVariant(true));
  EXPECT_TRUE(Form().ToolBar()->isHidden());
  // The picture is saved under this name and not compared with anything here; the test itself
  // checks only the calls and the hidden toolbar.
  SaveScreenshot(Form(), "AppControlsHiddenLegendOutside");
}

}  // namespace
}  // namespace zorvik::test
