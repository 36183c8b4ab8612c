// The main window with the dialogs registered, as the program runs it:
// every menu command opens its window with the right caption, modality,
// unsaved mark and page; the hints' menu-path links open their dialogs;
// the change messages reach the open windows; the plot commands.

#include "gui/main/MainFormWindows.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "formats/Startup.h"
#include "formats/idf/IDFAccess.h"
#include "gui/dialogs/Registration.h"
#include "gui/dialogs/SetupExperimentForm.h"
#include "gui/main/ChartDialogs.h"
#include "gui/main/LegendDialog.h"
#include "gui/main/SeriesDialogForm.h"
#include "gui/main/Chi2Form.h"
#include "gui/main/Edits.h"
#include "gui/main/Help.h"
#include "gui/main/InspectionForms.h"
#include "gui/main/MainForm.h"
#include "gui/main/Messages.h"
#include "gui/main/Preferences.h"
#include "gui/main/RBSChart.h"
#include "gui/main/SmoothForm.h"
#include "gui/main/WarningsForm.h"
#include "gui/main/WebPage.h"
#include "gui/main/ZorvikForm.h"
#include "physics/nuclear/Element.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramIdentity.h"
#include "simulation/Globals.h"
#include "simulation/Regions.h"
#include "simulation/Setup.h"
#include "tests/common/TestEnvironment.h"
#include "tests/gui/Screenshot.h"

namespace {

namespace pf = zorvik::platform;
using namespace zorvik::gui;

const std::string kExample = std::string(ZORVIK_FIXTURES_DIR) + "/../../examples/AuOnSi.xzvk";

// What a command showed: the caption, whether modally, and the page of its
// tab control (empty without one).
struct TShown {
  std::string Caption;
  bool Modal = false;
  std::string Page;
  // Lets a whole result be compared at once, also inside std::optional, where an empty value
  // equals another empty one and no filled one.
  bool operator==(const TShown& O) const {
    return Caption == O.Caption && Modal == O.Modal && Page == O.Page;
  }
};

// GoogleTest prints a mismatch with this, for example "Foil" modeless page "". It finds the
// operator by argument lookup, so it has to stay in the namespace of TShown.
std::ostream& operator<<(std::ostream& Out, const TShown& S) {
  return Out << '"' << S.Caption << "\" " << (S.Modal ? "modal" : "modeless") << " page \""
             << S.Page << '"';
}

// Looks through all levels of children and takes the first tab control found; the page is
// identified by its tab text.
std::string PageOf(const QWidget& W) {
  const auto* tabs = W.findChild<QTabWidget*>();
  return tabs ? tabs->tabText(tabs->currentIndex()).toStdString() : "";
}

// The captions of the windows shown while it lives, in order.
class TShowRecorder : public QObject {
 public:
  // A filter on the application sees the events of all its widgets, including windows created
  // after the recorder.
  TShowRecorder() { qApp->installEventFilter(this); }
  ~TShowRecorder() override { qApp->removeEventFilter(this); }
  std::vector<std::string> Shown;

 protected:
  bool eventFilter(QObject* Object, QEvent* Event) override {
    auto* w = qobject_cast<QWidget*>(Object);
    // Child widgets get show events as well, so the event must belong to a window, and one without
    // a caption is skipped because it could not be named.
    if (Event->type() == QEvent::Show && w && w->isWindow() && !w->windowTitle().isEmpty())
      Shown.push_back(w->windowTitle().toStdString());
    return false;
  }
};

// Runs the main window with the dialogs registered but no document open. Tests trigger a menu
// action or post a message inside Run(), which reports the window that came up. Boxes go to
// Presenter, which records them and gives the queued answers.
class MainFormWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::SetProgramArguments({pf::ExecutablePath()});
    pf::DeclareMainProgram(true);
    ZorvikStartup();
    MessageDlgX->GetLastMessage();
    PreferencesInitialization();
    pf::InstallMessagePresenter(&Presenter);
    MessageDlgX->ShowMessage = true;
    // The dialogs are registered before the main window is made and unregistered before it is
    // destroyed.
    RegisterDialogs();
    Form = std::make_unique<TMainForm>();
    MainForm = Form.get();
    Form->show();
  }
  void TearDown() override {
    // The dialogs' windows go before the model they show.
    UnregisterDialogs();
    MainForm = nullptr;
    Form.reset();
    pf::InstallMessagePresenter(nullptr);
    PreferencesFinalization();
    ZorvikShutdown();
    // The data-file layer of the whole test program.
    IDFAccessInitialization();
    pf::SetProgramArguments({});
    pf::DeclareMainProgram(false);
  }

  // The visible windows besides the main window, by caption.
  static std::set<std::string> OpenWindows() {
    // A set of captions, so two visible windows with the same caption count as one. Code that
    // cares about a second copy has to compare the window pointers.
    std::set<std::string> open;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w != MainForm && !w->windowTitle().isEmpty())
        open.insert(w->windowTitle().toStdString());
    return open;
  }
  // Finds visible windows alone; a hidden one gives null, which the tests also use to check that a
  // window was closed.
  static QWidget* Window(const std::string& Caption) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle().toStdString() == Caption) return w;
    return nullptr;
  }
  // Hides the windows without destroying them, so a later command can show the same object again
  // and Run() sees it as newly appeared.
  static void HideAll() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != MainForm) w->hide();
  }

  // Runs Command; a modal window it opens is recorded and cancelled, else
  // the one modeless window that appeared is recorded.
  std::optional<TShown> Run(const std::function<void()>& Command) {
    std::optional<TShown> modal;
    // Queued before the command runs, because a modal dialog keeps the command from returning. The
    // timer fires inside the dialog's own event loop, notes what is shown and cancels it. Without
    // this the test would hang.
    QTimer::singleShot(0, [&modal] {
      if (auto* w = qobject_cast<TZorvikForm*>(QApplication::activeModalWidget())) {
        // The caption and page are read before the cancel, while the dialog is still up.
        modal = TShown{w->windowTitle().toStdString(), true, PageOf(*w)};
        w->SetModalResult(pf::mrCancel);
      }
    });
    // Taken before the command, so windows that were already open are not reported. A command that
    // merely raises an open window therefore gives an empty result, and callers that reuse windows
    // hide them first.
    const std::set<std::string> before = OpenWindows();
    Command();
    // Shows what the command left in the queue. If no modal window came up, the timer is handled
    // here too, while the variable it refers to still exists.
    QApplication::processEvents();
    if (modal) return modal;
    std::vector<std::string> appeared;
    for (const std::string& c : OpenWindows())
      if (!before.count(c)) appeared.push_back(c);
    // None or several new windows are both reported as empty, so a command that opens one window
    // too many does not pass.
    if (appeared.size() != 1) return std::nullopt;
    return TShown{appeared[0], false, PageOf(*Window(appeared[0]))};
  }

  zorvik::test::TIsolatedSettings Env;
  pf::RecordingMessagePresenter Presenter;
  std::unique_ptr<TMainForm> Form;
};

// The commands that open a window, and the other commands of the menus
// that run: together with the waiting ones they are the whole menu.
struct TWindowCommand {
  // The menu titles joined by " > ", the form in which MenuPaths() lists them and MenuAction()
  // looks them up.
  const char* Path;
  TShown Shown;
  // Whether opening the window already marks the document as unsaved, before anything in it is
  // edited.
  bool Unsaved;
};
// The rows are run in this order against one main window, and the modeless windows stay open
// meanwhile. Their captions must differ from each other, because Run() recognises a new window by
// a caption that was not there before.
const TWindowCommand kWindowCommands[] = {
    {"Setup > Experiment...", {"Setup: Experiment", false, ""}, true},
    {"Setup > Experiment: More options > Detector type...", {"Detector Type", false, ""}, false},
    {"Setup > Experiment: More options > Detector geometry...",
     {"Detector Geometry", false, ""},
     false},
    {"Setup > Experiment: More options > Live time and pile-up...",
     {"Live Time and Pile-up", false, ""},
     false},
    {"Setup > Calculation...", {"Setup: Calculation", false, "Parameter"}, true},
    {"Target > Target...", {"Creation of a Target", false, ""}, true},
    {"Target > TargetOut...", {"Targetout", false, ""}, false},
    {"Target > Foil...", {"Foil", false, ""}, true},
    {"Target > Window...", {"Window", false, ""}, true},
    {"Calculate > Kinematics...", {"Calculation of Kinematics", false, ""}, false},
    {"Calculate > Stopping...", {"Calculation of Stopping", false, ""}, false},
    {"Calculate > Cross-section...", {"Calculation of Cross-sections", false, ""}, false},
    {"Calculate > Particles*sr...", {"Calculation of Particles*sr", false, ""}, false},
    {"Calculate > Exit angle beta...", {"Calculation of Beta", false, ""}, false},
    {"Calculate > Subtract pile-up...", {"Subtraction of Pile-up", false, ""}, false},
    {"Calculate > Density...", {"Density Conversions", false, ""}, false},
    {"Tools > Data reader...", {"Data Reader", false, ""}, false},
    {"Tools > Integrate spectrum...", {"Integrate Spectrum", false, ""}, false},
    {"Tools > Nearest elements...", {"Nearest Elements", false, ""}, false},
    {"Tools > Smoothed experimental spectrum...",
     {"Smoothing of Experimental Data", false, ""},
     false},
    {"Tools > \u03a7\u00b2 evaluation...", {"\u03a7\u00b2 evaluation", false, ""}, false},
    {"Plot > x-Axis...", {"x-Axis Scale", true, ""}, false},
    {"Plot > y-Axis...", {"y-Axis Scale", true, ""}, false},
    {"Plot > Legend...", {"Change Legend", true, ""}, false},
    {"Options > Preferences...", {"Preferences", true, "Print"}, false},
    {"Help > About", {"Info", true, ""}, false},
};
// Commands without a window of their own (tested elsewhere or below).
const char* const kOtherCommands[] = {
    "File > New", "File > Open...", "File > Save", "File > Save as...", "File > Exit",
    "File > Read spectrum data > ASCII...", "File > Read spectrum data > ASCII (one column)...",
    "File > Read spectrum data > Canberra AVA...", "File > Read spectrum data > Canberra CAM...",
    "File > Read spectrum data > Energy/Counts...", "File > Read spectrum data > FAST MPA...",
    "File > Read spectrum data > IAEA SPE...", "File > Read spectrum data > Quom...",
    "File > Read spectrum data > ISI...", "File > Read spectrum data > MCERD....",
    "File > Read spectrum data > RUMP spectrum...", "File > Read spectrum data > Swallow...",
    "File > Read spectrum data > User...", "File > Read spectrum data > XZVK and IDF...",
    "File > RUMP > Read RBS File...", "File > RUMP > Read Sample Description File...",
    "File > RUMP > Write Sample Description File...", "Calculate > Abort calculation",
    "Plot > Auto scaling", "Plot > Rescale x-axis", "Plot > Rescale y-axis", "Plot > Unzoom",
    "Plot > Delete experimental data", "Plot > Delete simulated data", "Plot > Spectrum...",
    "Help > User's guide", "Help > Home page", "Help > IBANDL cross-sections",
    "Help > Mott cross-sections",
    // the simulate commands
    "Reactions", "Calculate > Calculate spectrum", "Calculate > Calculate spectrum fast",
    "Tools > Check input", "Options > Create list of cross-sections",
    // the fit, resize and output commands
    "Calculate > Fit spectrum...", "Tools > Resize experimental spectrum...",
    "File > Write spectrum data...", "File > Print...", "Edit > Copy data", "Edit > Copy page"};
// The show items depend on the spectra, not on a window.
const char* const kShowItems[] = {"Plot > Show spectrum > Show experimental spectrum",
                                  "Plot > Show spectrum > Show smoothed experimental spectrum",
                                  "Plot > Show spectrum > Show simulated spectrum",
                                  "Plot > Show spectrum > Show simulated element spectra",
                                  "Plot > Show spectrum > Show simulated isotope spectra"};

// Compares the menu with the three tables in both directions: an entry missing from the menu
// fails, and so does a menu item that no table lists. A new menu item therefore needs a row in one
// of them.
TEST_F(MainFormWindowsTest, EveryMenuItemIsWired) {
  std::set<std::string> listed, enabled;
  for (const TWindowCommand& c : kWindowCommands) enabled.insert(c.Path);
  for (const char* p : kOtherCommands) enabled.insert(p);
  // The show items are added to this set alone. They must exist, but may be disabled as long as
  // there is no spectrum.
  listed = enabled;
  for (const char* p : kShowItems) listed.insert(p);
  std::set<std::string> menu;
  for (const QString& p : Form->MenuPaths()) menu.insert(p.toStdString());
  EXPECT_EQ(menu, listed);
  // A hidden item (TargetOut) counts as disabled in Qt; it still runs.
  for (const std::string& p : enabled) {
    QAction* a = Form->MenuAction(QString::fromStdString(p));
    EXPECT_TRUE(a->isEnabled() || !a->isVisible()) << p;
  }
  // One set of import items: the File menu holds each sub-menu once.
  QStringList fileItems;
  for (QAction* a : Form->Menu("File")->actions()) fileItems << a->text();
  EXPECT_EQ(fileItems.count("&Read spectrum data"), 1);
  EXPECT_EQ(fileItems.count("R&UMP"), 1);
}

TEST_F(MainFormWindowsTest, EachWindowCommandShowsItsWindow) {
  for (const TWindowCommand& c : kWindowCommands) {
    SCOPED_TRACE(c.Path);
    QAction* a = Form->MenuAction(c.Path);
    ASSERT_NE(a, nullptr);
    // Reset for each row, since an earlier window may have marked the document as unsaved.
    DataSaved = true;
    const std::optional<TShown> shown = Run([a] { a->trigger(); });
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, c.Shown);
    EXPECT_EQ(DataSaved, !c.Unsaved);
    // Run() has already cancelled a modal window, so the check for a second copy applies to the
    // modeless ones.
    if (c.Shown.Modal) continue;
    // A second trigger shows the same window, not a second one.
    QWidget* first = Window(c.Shown.Caption);
    // Hidden first, so that the trigger has to show it again; the pointer comparison then tells
    // the same window from a new one with the same caption.
    first->hide();
    a->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Window(c.Shown.Caption), first);
    EXPECT_TRUE(first->isVisible());
  }
  // The tool buttons share the actions.
  EXPECT_EQ(Form->FitToolButton, Form->MenuAction("Calculate > Fit spectrum..."));
}

TEST_F(MainFormWindowsTest, TheLinksOfTheHintsOpenTheirDialogsOnTheirPages) {
  struct TLink {
    const char* Text;
    // Empty means that the link must not open anything.
    std::optional<TShown> Shown;
  };
  const auto calcOn = [](const char* Page) { return TShown{"Setup: Calculation", false, Page}; };
  const auto prefsOn = [](const char* Page) { return TShown{"Preferences", true, Page}; };
  // The rows depend on their order: the link without a page expects Roughness because the row
  // before it left the window there. The preferences start on Print when no page is named, and the
  // exact spelling of a path counts, down to case and spaces.
  const TLink links[] = {
      {"Setup > Experiment", TShown{"Setup: Experiment", false, ""}},
      {"Setup > Experiment > Energy spread of incident beam",
       TShown{"Setup: Experiment", false, ""}},
      {"Experiment: More options > Live time and pile-up",
       TShown{"Live Time and Pile-up", false, ""}},
      {"Experiment: More options > Detector type", TShown{"Detector Type", false, ""}},
      {"Experiment: More options > Detector geometry", TShown{"Detector Geometry", false, ""}},
      {"Setup > Calculation : Parameter", calcOn("Parameter")},
      {"Setup > Calculation : Options", calcOn("Options")},
      {"Setup > Calculation : Stepwidths", calcOn("Stepwidths")},
      {"Setup > Calculation : Pile-up", calcOn("Pile-up")},
      {"Setup > Calculation : Roughness", calcOn("Roughness")},
      // Keeps the page it was on.
      {"Setup > Calculation", calcOn("Roughness")},
      {"Target > Target", TShown{"Creation of a Target", false, ""}},
      {"Target > Foil", TShown{"Foil", false, ""}},
      {"Target > Window", TShown{"Window", false, ""}},
      {"Options > Preferences", prefsOn("Print")},
      {"Options > Preferences : Print", prefsOn("Print")},
      {"Options > Preferences : Spectrum data", prefsOn("Spectrum data")},
      {"Options > Preferences : Saving", prefsOn("Saving")},
      {"Options > Preferences : Directories", prefsOn("Directories")},
      // No such path, or one of another case or spacing: nothing.
      {"Target > Targets", std::nullopt},
      {"setup > calculation", std::nullopt},
      {"Setup >  Calculation", std::nullopt},
      {"", std::nullopt},
  };
  for (const TLink& l : links) {
    SCOPED_TRACE(l.Text);
    // Several rows open the same window, which Run() reports again only if it was hidden in
    // between.
    HideAll();
    // The link is merely posted, so it has to be delivered inside the command for Run() to see its
    // window.
    const std::optional<TShown> shown = Run([&l] {
      SendMessageMenuNameClick(l.Text);
      QCoreApplication::sendPostedEvents(MainForm);
    });
    EXPECT_EQ(shown, l.Shown);
  }
  // "Reactions" runs the Reactions command; without a display (and without
  // a test's answer) its dialog is not shown.
  HideAll();
  // Makes sure the command could run, so that the empty result below means a dialog not shown and
  // not a disabled action.
  EXPECT_TRUE(Form->MenuAction("Reactions")->isEnabled());
  EXPECT_EQ(Run([] {
              SendMessageMenuNameClick("Reactions");
              QCoreApplication::sendPostedEvents(MainForm);
            }),
            std::nullopt);

  // Two links posted before the first is handled open both, in order.
  HideAll();
  // Run() reports a single window, so the recorder is used here to get both captions and their
  // order.
  TShowRecorder shows;
  SendMessageMenuNameClick("Experiment: More options > Detector type");
  SendMessageMenuNameClick("Setup > Calculation : Pile-up");
  // Nothing opens while the messages wait; the windows come with the delivery in the next line.
  EXPECT_TRUE(OpenWindows().empty());
  QCoreApplication::sendPostedEvents(MainForm);
  EXPECT_EQ(shows.Shown, (std::vector<std::string>{"Detector Type", "Setup: Calculation"}));
  // Each message keeps its own path: the page belongs to the second link although both were posted
  // before either was handled.
  EXPECT_EQ(PageOf(*Window("Setup: Calculation")), "Pile-up");
}

TEST_F(MainFormWindowsTest, AClickOnALinkOfTheHintsWindowOpensTheDialog) {
  HideAll();
  TWarningsForm hints;
  // Shown before Run() starts, so the hints window itself is not counted as the one that appeared.
  hints.show();
  const std::optional<TShown> shown = Run([&hints] {
    // Emits the signal that a click on the link causes, with an address built by the window's own
    // function, so the test does not repeat its format.
    emit hints.RichEdit->anchorClicked(
        QUrl(TWarningsForm::LinkHref("Setup > Calculation : Roughness")));
    QCoreApplication::sendPostedEvents(MainForm);
  });
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(*shown, (TShown{"Setup: Calculation", false, "Roughness"}));
}

// Doubles the energy behind the window's back and sends the change in three ways: from the window
// itself, while it is hidden, and from elsewhere. Just the last may alter the text.
TEST_F(MainFormWindowsTest, ChangesReachTheOpenWindowsButNotTheSenderOrHiddenOnes) {
  Form->MenuAction("Setup > Experiment...")->trigger();
  ASSERT_NE(SetupExperimentForm, nullptr);
  zorvik::gui::TNumEdit* energy = SetupExperimentForm->EnergyEdit;
  const std::string shown = energy->Text();
  ::Setup->E0 *= 2;
  // From the window itself: it keeps its text.
  SendMessageSetupChange(SetupExperimentForm, 0);
  QCoreApplication::sendPostedEvents(MainForm);
  // A window that sent the change is left out, or a refresh would overwrite what its user is
  // typing.
  EXPECT_EQ(energy->Text(), shown);
  // Hidden: not refreshed.
  SetupExperimentForm->hide();
  SendMessageSetupChange(0);
  QCoreApplication::sendPostedEvents(MainForm);
  EXPECT_EQ(energy->Text(), shown);
  SetupExperimentForm->show();
  // Read anew after showing, since the showing itself may refresh the text; the comparison below
  // then covers the message alone.
  const std::string reshown = energy->Text();
  // From elsewhere: refreshed.
  ::Setup->E0 *= 2;
  SendMessageSetupChange(0);
  QCoreApplication::sendPostedEvents(MainForm);
  EXPECT_NE(energy->Text(), reshown);

  // A target change while the open editor holds no new element keeps the
  // reactions: the editor's verdict reaches the hub.
  Form->MenuAction("Target > Target...")->trigger();
  // Set to true so that a reset by the handling of the target change would be noticed.
  ReactionsChoosen = true;
  SendMessageTargetChange(1);
  QCoreApplication::sendPostedEvents(MainForm);
  EXPECT_TRUE(ReactionsChoosen);
  // A document's replacement closes the editors.
  Form->CloseForms();
  // The window is hidden and not destroyed, so the pointer can still be used.
  EXPECT_FALSE(SetupExperimentForm->isVisible());
  EXPECT_EQ(Window("Creation of a Target"), nullptr);
}

TEST_F(MainFormWindowsTest, PlotCommandsAndThePopupShareTheirActions) {
  ASSERT_TRUE(Form->OpenZVKFile(kExample, -1));
  TRBSChart& chart = *Form->RBSChart();
  // The popup is found by its object name, so renaming it in the chart breaks this lookup.
  auto* popup = chart.findChild<QMenu*>("RBSChartPopupMenu");
  ASSERT_NE(popup, nullptr);
  std::vector<QAction*> shows;
  for (QAction* a : popup->actions())
    if (a->menu())
      for (QAction* s : a->menu()->actions()) shows.push_back(s);
  ASSERT_EQ(shows.size(), 5u);
  // Popup and menu hold the same action object, not a copy, so the check mark and the enabled
  // state cannot drift apart. The lines below switch the series off from one and on from the
  // other.
  EXPECT_EQ(shows[0], Form->ShowExpSpectrumItem);
  shows[0]->trigger();
  EXPECT_FALSE(chart.ExpSeries->Active());
  EXPECT_FALSE(Form->ShowExpSpectrumItem->isChecked());
  Form->ShowExpSpectrumItem->trigger();
  EXPECT_TRUE(chart.ExpSeries->Active());
  EXPECT_TRUE(shows[0]->isChecked());

  // Delete simulated data: No and Cancel keep it, Yes empties it and keeps
  // a shown pile-up series shown.
  ASSERT_TRUE(chart.SimSeriesExists() || chart.ExpSeriesExists());
  Form->SetPileupSpectrumActive(true);
  // Four points put in by hand give the command something to delete without running a simulation.
  chart.SimSeries->SetPoints({1, 2, 3, 4});
  for (int answer : {pf::mrNo, pf::mrCancel}) {
    // One answer per trigger, queued beforehand because the question is answered while the command
    // runs.
    Presenter.QueueAnswer(answer);
    Form->MenuAction("Plot > Delete simulated data")->trigger();
    EXPECT_TRUE(chart.SimSeriesExists());
  }
  Presenter.QueueAnswer(pf::mrYes);
  Form->MenuAction("Plot > Delete simulated data")->trigger();
  EXPECT_FALSE(chart.SimSeriesExists());
  // The emptied series has its default name again, so a later simulation does not carry an old
  // one.
  EXPECT_EQ(chart.SimSeries->SpectrumName(), "Simulated");
  EXPECT_TRUE(chart.PileupSeries->Active());
  EXPECT_FALSE(Form->ShowSimSpectrumItem->isEnabled());
  EXPECT_EQ(Presenter.Boxes().back().Text, "Do you really want to delete all simulated data?");

  Presenter.QueueAnswer(pf::mrYes);
  Form->MenuAction("Plot > Delete experimental data")->trigger();
  EXPECT_FALSE(chart.ExpSeriesExists());
  // The smoothed spectrum is derived from the measured one and goes with it.
  EXPECT_FALSE(chart.ExpSmoothSeriesExists());
  EXPECT_FALSE(Form->ShowExpSpectrumItem->isEnabled());
}

TEST_F(MainFormWindowsTest, ToolWindowsFollowTheSpectraAndTheChiSquarePanelOpensItsWindow) {
  // Spectrum... without a spectrum: the box, no dialog.
  Presenter.Clear();
  // The message goes to the recorder and no window appears, hence the empty result.
  EXPECT_EQ(Run([this] { Form->MenuAction("Plot > Spectrum...")->trigger(); }), std::nullopt);
  ASSERT_EQ(Presenter.Boxes().size(), 1u);
  EXPECT_EQ(Presenter.Boxes()[0].Title, "No spectrum");
  EXPECT_EQ(Presenter.Boxes()[0].Text,
            "Problem dispaying spectrum parameters.\r\nThe graph does not contain any spectra.");

  ASSERT_TRUE(Form->OpenZVKFile(kExample, -1));
  TRBSChart& chart = *Form->RBSChart();
  ASSERT_TRUE(chart.ExpSeriesExists());
  // With the measured spectrum shown the series dialog opens on it.
  std::string chosen;
  // The hook is handed each chart dialog while it exists, and this one notes which series it has
  // selected. Run() then cancels the dialog as usual.
  SetChartDialogHook([&chosen](TZorvikForm& D) {
    if (auto* s = dynamic_cast<TSeriesDialogForm*>(&D))
      if (s->SelectedSeries()) chosen = s->SelectedSeries()->Title().toStdString();
  });
  EXPECT_EQ(Run([this] { Form->MenuAction("Plot > Spectrum...")->trigger(); }),
            (TShown{"Spectrum", true, ""}));
  // Taken off before the variable it refers to goes away, and so that the next dialogs are not
  // affected.
  SetChartDialogHook(nullptr);
  EXPECT_EQ(chosen, chart.ExpSeries->Title().toStdString());

  // The data reader follows a change of the chart's spectra.
  Form->MenuAction("Tools > Data reader...")->trigger();
  ASSERT_NE(DataReaderForm, nullptr);
  EXPECT_EQ(DataReaderForm->RBSChart, &chart);
  const int spectra = DataReaderForm->SpectrumCombo->count();
  ASSERT_GE(spectra, 1);
  zorvik::test::SaveScreenshot(*DataReaderForm, "DataReaderFromTheMenu");
  // A legend text changed through Plot > Legend... or a double click on the
  // legend reaches the window.
  std::string legend;
  // The hook refers to the variable and not to a copy, so assigning a new legend before each
  // opening is enough to enter another text.
  SetChartDialogHook([&legend](TZorvikForm& D) {
    auto* l = dynamic_cast<TLegendDialog*>(&D);
    if (!l) return;
    l->ExpLegendEdit->setText(QString::fromStdString(legend));
    // OK is clicked by a timer because the dialog is not yet running when the hook is called. With
    // the button as context, the click is dropped if the button is gone by then.
    QTimer::singleShot(0, l->OKButton, [l] { l->OKButton->click(); });
  });
  legend = "Gold on silicon";
  Form->MenuAction("Plot > Legend...")->trigger();
  EXPECT_EQ(DataReaderForm->SpectrumCombo->itemText(0).toStdString(), legend);
  legend = "Au on Si";
  // The replot lays out the legend with its new text, so that the rectangle used for the click is
  // the current one.
  chart.replot();
  QTest::mouseDClick(&chart, Qt::LeftButton, {}, chart.legend->outerRect().center());
  EXPECT_EQ(DataReaderForm->SpectrumCombo->itemText(0).toStdString(), legend);
  SetChartDialogHook(nullptr);
  Form->ShowExpSpectrumItem->trigger();
  EXPECT_FALSE(chart.ExpSeries->Active());
  // The list holds shown spectra, so hiding the measured one takes away one entry and showing it
  // brings the entry back.
  EXPECT_EQ(DataReaderForm->SpectrumCombo->count(), spectra - 1);
  Form->ShowExpSpectrumItem->trigger();
  EXPECT_EQ(DataReaderForm->SpectrumCombo->count(), spectra);

  // The smoothed spectrum's switch and the smoothing window's check box.
  Form->SetSmoothedSpectrumActive(true);
  ASSERT_NE(SmoothForm, nullptr);
  EXPECT_TRUE(SmoothForm->ShowSmoothedSpectrumCheck->isChecked());
  Form->SetSmoothedSpectrumActive(false);
  EXPECT_FALSE(SmoothForm->ShowSmoothedSpectrumCheck->isChecked());

  // A double click on the status bar: right of the last panel it opens the
  // chi-square window, on the first panel nothing.
  HideAll();
  // Wide enough to leave free space to the right of the four panels, which the click below needs.
  Form->resize(1300, 600);
  // Lets the new size reach the layout before the panel widths are added up.
  QApplication::processEvents();
  QStatusBar* bar = Form->StatusBar();
  int panels = 0;
  for (int i = 0; i < 4; ++i) panels += Form->StatusBarPanel(i)->width();
  // The click goes 5 pixels beyond the last panel, so with panels of, say, 900 pixels in all it
  // lands at 905, which must still be on the bar.
  ASSERT_GT(bar->width(), panels + 10);
  const int y = bar->height() / 2;
  // Ten pixels from the left is on the first panel, where a double click opens nothing.
  EXPECT_EQ(Run([bar, y] { QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(10, y)); }),
            std::nullopt);
  EXPECT_EQ(
      Run([bar, y, panels] { QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(panels + 5, y)); }),
      (TShown{"\u03a7\u00b2 evaluation", false, ""}));
  // The chi-square window refreshes on a chi-square change from elsewhere.
  ASSERT_NE(Chi2Form, nullptr);
  zorvik::test::SaveScreenshot(*Chi2Form, "Chi2FormFromTheStatusBar");
  // Changed in the model alone, so the window can learn of the 3 regions just through the message
  // sent next.
  Regions->SetNumRegions(3);
  SendMessageChi2Change(nullptr, 1);
  QCoreApplication::sendPostedEvents(MainForm);
  EXPECT_EQ(Chi2Form->NumRegionsEdit->Text(), "3");
  // And goes with the document's editors.
  Form->CloseForms();
  EXPECT_FALSE(Chi2Form->isVisible());
  // A double click on the chi-square panel itself.
  QLabel* chi2 = Form->StatusBarPanel(3);
  EXPECT_EQ(Run([chi2] { QTest::mouseDClick(chi2, Qt::LeftButton, {}, QPoint(5, 5)); }),
            (TShown{"\u03a7\u00b2 evaluation", false, ""}));
}

// Takes the addresses the desktop would open.
class TUrlRecorder : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> Urls;

 public slots:
  // Found by its name through the meta-object, which is why the class needs Q_OBJECT and the file
  // includes its moc output at the end. The parameter must stay a single QUrl.
  void Open(const QUrl& Url) { Urls.push_back(Url); }
};

TEST_F(MainFormWindowsTest, HelpOpensTheSettingsAddressesAndSaysWhenPernaltoIsMissing) {
  TUrlRecorder recorder;
  for (const char* scheme : {"http", "https", "file"})
    QDesktopServices::setUrlHandler(scheme, &recorder, "Open");
  Form->MenuAction("Help > IBANDL cross-sections")->trigger();
  Form->MenuAction("Help > Home page")->trigger();
  // Removed before the recorder goes out of scope, and before any check can leave the test early,
  // so the desktop services do not keep a pointer to it.
  for (const char* scheme : {"http", "https", "file"}) QDesktopServices::unsetUrlHandler(scheme);
  ASSERT_EQ(recorder.Urls.size(), 2);
  EXPECT_EQ(recorder.Urls[0].toString().toStdString(), "https://www-nds.iaea.org/ibandl/");
  EXPECT_EQ(recorder.Urls[1].toString().toStdString(), HomePageURL());

  // A folder that does not exist makes the program missing even on a machine where it is
  // installed.
  Path->PernaltoPath = "/nonexistent/";
  Presenter.Clear();
  Form->MenuAction("Help > Mott cross-sections")->trigger();
  ASSERT_FALSE(Presenter.Boxes().empty());
  EXPECT_EQ(Presenter.Boxes().back().Title, "Pernalto is not installed");
  EXPECT_EQ(Presenter.Boxes().back().Text,
            "The program Pernalto must be installed to be able to calculate Mott scattering "
            "cross-sections.");
}

TEST_F(MainFormWindowsTest, TheMainWindowWithItsWindowsGrabbed) {
  ASSERT_TRUE(Form->OpenZVKFile(kExample, -1));
  Form->resize(1000, 600);
  Form->MenuAction("Calculate > Kinematics...")->trigger();
  Form->MenuAction("Setup > Calculation...")->trigger();
  QApplication::processEvents();
  zorvik::test::SaveScreenshot(*Form, "MainFormWithWindows");
  QMenu* plot = Form->Menu("Plot");
  // popup() returns at once, unlike exec(), so the test can go on and take the picture while the
  // menu is open.
  plot->popup(Form->mapToGlobal(QPoint(300, 30)));
  QApplication::processEvents();
  // A grab holds the main window's own widgets. The open menu is a window of its own, so it is
  // grabbed apart and painted in.
  QPixmap shot = Form->grab();
  QPainter p(&shot);
  // The menu's position is in screen coordinates and has to be turned into the main window's to
  // land in the right place.
  p.drawPixmap(Form->mapFromGlobal(plot->pos()), plot->grab());
  // The painter must be finished before the picture it draws on is saved.
  p.end();
  const std::string dir = ZORVIK_SCREENSHOT_DIR;
  // Saving a picture does not create missing folders.
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(shot.save(QString::fromStdString(dir + "/MainFormPlotMenu.png")));
  plot->hide();
}

}  // namespace

#include "MainFormWindows_test.moc"
