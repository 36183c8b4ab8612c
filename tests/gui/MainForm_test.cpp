// The main window on the offscreen platform with the program's model and
// installed data: the start of the program by its switches, the caption,
// closing with unsaved changes, opening and saving documents, and the main
// road: the example opened, calculated and grabbed for review.

#include "gui/main/MainForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/Status.h"
#include "formats/Startup.h"
#include "formats/idf/IDFFile.h"
#include "gui/main/FileDialogs.h"
#include "gui/main/Help.h"
#include "gui/main/Preferences.h"
#include "gui/main/ProgramEntry.h"
#include "gui/main/QtPresenters.h"
#include "gui/main/RBSChart.h"
#include "gui/main/RBSColors.h"
#include "gui/main/SpectrumSeries.h"
#include "gui/main/StartUpForm.h"
#include "gui/main/WarningsForm.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/Target.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramIdentity.h"
#include "platform/SettingsStore.h"
#include "platform/StatusSink.h"
#include "simulation/Globals.h"
#include "simulation/PIGEList.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "tests/common/TestEnvironment.h"
#include "tests/gui/Screenshot.h"

namespace {

namespace fs = std::filesystem;
namespace pf = zorvik::platform;
using namespace zorvik::gui;
using zorvik::test::TTestFolder;

// Paths come from build macros, so the tests do not depend on the working directory. Tests that
// save over a document take a copy first, while tests that read the example in place must not save
// to it.
const std::string kExample = std::string(ZORVIK_SOURCE_DIR) + "/examples/AuOnSi.xzvk";
const std::string kLegacy = std::string(ZORVIK_FIXTURES_DIR) + "/zvk/AuOnSi_684.zvk";

// Read in binary so that a comparison before and after a save sees the bytes on disk without
// newline translation. A file that cannot be opened gives an empty string, so two missing files
// would compare equal.
std::string FileText(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program's model and preferences with settings of the test's own,
// boxes recorded and answered, file dialogs answered from a queue.
class MainFormTest : public ::testing::Test {
 protected:
  // The order matters: arguments and the main program flag stand before the startup, and the
  // recording presenter goes in after it, so the boxes a test counts are those raised after this
  // point.
  void SetUp() override {
    Arguments({});
    pf::DeclareMainProgram(true);
    ZorvikStartup();
    // A first start of a fresh build announces the default files it wrote.
    MessageDlgX->GetLastMessage();
    PreferencesInitialization();
    pf::InstallMessagePresenter(&Presenter);
    MessageDlgX->ShowMessage = true;
    Path->LogFilePath = Folder.Dir();
    // Answers a file dialog without showing it. The request is stored before the answer is filled
    // in, so Requests keeps the name the program proposed, not the chosen one. An empty queue acts
    // like a cancelled dialog.
    SetFileChooser([this](QWidget*, TFileDialogRequest& R) {
      Requests.push_back(R);
      if (Choices.empty()) return false;
      R.FileName = Choices.front().first;
      R.FilterIndex = Choices.front().second;
      Choices.pop_front();
      return true;
    });
    // Records the wait instead of taking it, so a test can check the milliseconds asked for
    // without being slowed down.
    TStartUpForm::Sleep = [this](std::uint32_t ms) { Sleeps.push_back(ms); };
  }
  // Windows go first, while the presenter, the preferences and the model still exist. The hooks
  // are replaced because they capture this fixture, which is about to be destroyed.
  void TearDown() override {
    Form.reset();
    // A test that already freed the windows leaves a null pointer here, and deleting null does
    // nothing.
    delete MainForm;
    MainForm = nullptr;
    TStartUpForm::Sleep = [](std::uint32_t) {};
    SetFileChooser(nullptr);
    pf::InstallMessagePresenter(nullptr);
    // Globals outlive a test, so the busy flag and the simulation mode that single tests set are
    // put back by hand.
    CreatingListOfCrossSections = false;
    PreferencesFinalization();
    ZorvikShutdown();
    ::SimulationMode = 0;
    Arguments({});
    pf::DeclareMainProgram(false);
  }

  // Puts the executable path in front, as in argv: {"-PIGE", "a.xzvk"} becomes {path, "-PIGE",
  // "a.xzvk"}. The list is taken by value, so the caller's vector stays as it is.
  static void Arguments(std::vector<std::string> More) {
    More.insert(More.begin(), pf::ExecutablePath());
    pf::SetProgramArguments(More);
  }
  // Builds the window directly, without TProgramEntry, so no switches are handled and the test
  // itself has to call show(). The reference is valid until Form is reset.
  TMainForm& NewForm() {
    Form = std::make_unique<TMainForm>();
    return *Form;
  }
  // A copy of a file in the test's folder.
  std::string Copy(const std::string& From, const std::string& Name) {
    // The name is appended without a separator, so this relies on Dir() ending in one.
    const std::string to = Folder.Dir() + Name;
    fs::copy_file(From, to, fs::copy_options::overwrite_existing);
    return to;
  }
  // Titles in the order the boxes were recorded. Comparing the whole vector also proves that no
  // other box appeared since the last Clear().
  std::vector<std::string> BoxTitles() const {
    std::vector<std::string> titles;
    for (const pf::MessageBoxContent& b : Presenter.Boxes()) titles.push_back(b.Title);
    return titles;
  }

  // Declared first, so it is constructed before the other members and destroyed after them; the
  // isolated settings cover the whole life of the fixture.
  zorvik::test::TIsolatedSettings Env;
  TTestFolder Folder{"mainform"};
  pf::RecordingMessagePresenter Presenter;
  // File name and filter index of the dialog answers to come, used from the front.
  std::deque<std::pair<std::string, int>> Choices;
  std::vector<TFileDialogRequest> Requests;
  std::vector<std::uint32_t> Sleeps;
  std::unique_ptr<TMainForm> Form;
};

// ---------------------------------------------------------------- start

TEST_F(MainFormTest, AnAutomationServerStartsHiddenAndSilent) {
  // This is the switch COM passes when it launches a local server for a client.
  Arguments({"-Embedding"});
  TProgramEntry entry(pf::ProgramArguments());
  entry.CreateWindows();
  EXPECT_FALSE(entry.StartUpShown());
  ASSERT_NE(MainForm, nullptr);
  EXPECT_FALSE(MainForm->isVisible());
  EXPECT_FALSE(MessageDlgX->ShowMessage);
  EXPECT_EQ(OLEUser, "");
  // No recorded sleep means that the start went through without the wait of the start-up window.
  EXPECT_TRUE(Sleeps.empty());
  // FreeWindows also clears the global pointer, which keeps TearDown from deleting the window a
  // second time.
  entry.FreeWindows();
  EXPECT_EQ(MainForm, nullptr);
}

TEST_F(MainFormTest, RegisterWritesTheSettingsAndEnds) {
  Arguments({"/REGISTER"});
  TProgramEntry entry(pf::ProgramArguments());
  entry.CreateWindows();
  EXPECT_FALSE(entry.StartUpShown());
  ASSERT_NE(MainForm, nullptr);
  EXPECT_TRUE(MainForm->TerminateRequested());
  EXPECT_TRUE(MainForm->isMinimized());
  EXPECT_EQ(OLEUser, "User");
  // Registration writes to two scopes: the data path goes to the settings of all users, the view
  // and backup options to those of the current user. Both are opened read-only, so the check
  // itself cannot create the key.
  pf::TSettings all(pf::TSettingsScope::AllUsers);
  std::string atom;
  ASSERT_TRUE(all.OpenKeyReadOnly(ZORVIK_VersionKey()));
  EXPECT_TRUE(all.ReadString("AtomDataPath", atom));
  EXPECT_EQ(atom, Path->AtomDataPath);
  pf::TSettings user(pf::TSettingsScope::CurrentUser);
  ASSERT_TRUE(user.OpenKeyReadOnly(ZORVIK_VersionKey()));
  for (const char* name : {"White Background", "Create Backup", "ASCII Visible"})
    EXPECT_TRUE(user.ValueExists(name)) << name;
  // The event loop's first turn ends the program with 0 (the timer only
  // keeps a broken test from hanging).
  QTimer guard;
  guard.setSingleShot(true);
  // Exit code 3 differs from the expected 0, so a run that ends by the timeout fails the
  // comparison below instead of passing unnoticed.
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
  guard.start(20000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST_F(MainFormTest, UnregisterDeletesTheVersionKeyOfBothScopesAndEnds) {
  // Puts a value under the version key in both scopes first. Without it the key might not exist,
  // and the check for its deletion would prove nothing.
  for (pf::TSettingsScope scope : {pf::TSettingsScope::AllUsers, pf::TSettingsScope::CurrentUser}) {
    pf::TSettings s(scope);
    ASSERT_TRUE(s.OpenKey(ZORVIK_VersionKey(), true));
    ASSERT_TRUE(s.WriteString("Probe", "1"));
  }
  // Lower case with a dash here, upper case with a slash in the register test: between them the
  // two tests cover both spellings of a switch.
  Arguments({"-unregister"});
  TProgramEntry entry(pf::ProgramArguments());
  entry.CreateWindows();
  EXPECT_TRUE(MainForm->TerminateRequested());
  for (pf::TSettingsScope scope : {pf::TSettingsScope::AllUsers, pf::TSettingsScope::CurrentUser})
    EXPECT_FALSE(pf::TSettings(scope).KeyExists(ZORVIK_VersionKey()));
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
  guard.start(20000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST_F(MainFormTest, PIGEComesBeforeTheDocumentWhichSetsItsOwnMode) {
  // A document that cannot be opened leaves the mode of the switch.
  Arguments({"-PIGE", Folder.Dir() + "missing.xzvk"});
  {
    // The block ends the first entry before the second one is built with new arguments.
    TProgramEntry entry(pf::ProgramArguments());
    entry.CreateWindows();
    EXPECT_TRUE(entry.StartUpShown());
    // Mode 1 set by the switch survives the failed opening, and the caption shows no file name.
    EXPECT_EQ(MainForm->GetSimulationMode(), 1);
    EXPECT_EQ(MainForm->windowTitle(), "ZORVIK/PIGE");
    EXPECT_EQ(BoxTitles(), std::vector<std::string>{"Unable to read file"});
  }
  // A particle document switches back to mode 0.
  Presenter.Clear();
  Arguments({"-PIGE", Copy(kExample, "AuOnSi.xzvk")});
  TProgramEntry entry(pf::ProgramArguments());
  entry.CreateWindows();
  // The switch has set mode 1 before the document is read, so the 0 found here comes from the
  // document.
  EXPECT_EQ(MainForm->GetSimulationMode(), 0);
  EXPECT_EQ(MainForm->ZVKFileName(), Folder.Dir() + "AuOnSi.xzvk");
  EXPECT_TRUE(Presenter.Boxes().empty());
  EXPECT_TRUE(MainForm->RBSChart()->ExpSeriesExists());
}

TEST_F(MainFormTest, ASwitchLastOpensNothing) {
  // The document stands before the switch. The switch still takes effect, but the file is not
  // opened, because the last argument is not a file name; in the test above the document comes
  // last and is opened.
  Arguments({Copy(kExample, "AuOnSi.xzvk"), "/Timing"});
  TProgramEntry entry(pf::ProgramArguments());
  entry.CreateWindows();
  EXPECT_TRUE(MainForm->isVisible());
  EXPECT_TRUE(MainForm->ShowTiming);
  EXPECT_EQ(MainForm->ZVKFileName(), "");
  EXPECT_FALSE(MainForm->RBSChart()->ExpSeriesExists());
}

TEST_F(MainFormTest, StartUpWindowWaitsForItsTwoSeconds) {
  struct Case {
    std::uint32_t Shown;
    bool Server;
    std::vector<std::uint32_t> Sleeps;
  };
  // The wait fills up to 2000 ms: shown for 300 ms leaves 1700 to sleep, shown for 2500 ms leaves
  // nothing. An automation server does not wait, even after 300 ms.
  for (const Case& c : {Case{300, false, {1700}}, Case{2500, false, {}}, Case{300, true, {}}}) {
    Arguments(c.Server ? std::vector<std::string>{"-Automation"} : std::vector<std::string>{});
    Sleeps.clear();
    std::uint32_t now = 5000;
    // The real clock is kept and put back after the form is gone, since the replacement refers to
    // a local variable of this loop.
    const auto clock = TStartUpForm::TickCount;
    TStartUpForm::TickCount = [&now] { return now; };
    {
      TStartUpForm form;
      form.show();
      // Moves the fake clock between show and hide, so the measured time is exactly c.Shown and
      // does not depend on the speed of the machine.
      now += c.Shown;
      form.hide();
      EXPECT_EQ(form.ShowTime, c.Shown);
      EXPECT_EQ(form.size(), QSize(164, 113));
      // Compares the fixed prefix alone, so a new version number does not break the test.
      EXPECT_EQ(form.VersionLabel->text().left(8), "Version ");
      if (!c.Server) zorvik::test::SaveScreenshot(form, "startup");
    }
    TStartUpForm::TickCount = clock;
    EXPECT_EQ(Sleeps, c.Sleeps) << c.Shown << " " << c.Server;
  }
}

// ---------------------------------------------------------------- frame

TEST_F(MainFormTest, MenusToolBarAndStatusBarOfTheFrame) {
  TMainForm& form = NewForm();
  // The tree of menus by path, with shortcuts; unbuilt commands disabled.
  struct Item {
    // The caption path is written without the ampersands that mark the keyboard mnemonics in the
    // menu titles. An empty Key means that the command has no shortcut.
    const char* Path;
    QKeySequence Key;
    bool Enabled;
  };
  const Item items[] = {
      {"File > New", QKeySequence("Ctrl+N"), true},
      {"File > Open...", QKeySequence("Ctrl+O"), true},
      {"File > Save", QKeySequence("Ctrl+S"), true},
      {"File > Save as...", {}, true},
      {"File > Exit", QKeySequence("Ctrl+Q"), true},
      {"File > Read spectrum data > XZVK and IDF...", {}, true},
      {"File > RUMP > Read Sample Description File...", {}, true},
      {"File > Print...", QKeySequence("Ctrl+P"), true},
      {"Edit > Copy page", QKeySequence("Ctrl+J"), true},
      {"Setup > Experiment: More options > Live time and pile-up...", {}, false},
      {"Reactions", {}, true},
      {"Calculate > Calculate spectrum", QKeySequence("F9"), true},
      {"Calculate > Calculate spectrum fast", QKeySequence("F10"), true},
      {"Calculate > Abort calculation", QKeySequence("Esc"), true},
      {"Tools > Data reader...", QKeySequence("Ctrl+D"), true},
      {"Plot > Rescale x-axis", QKeySequence("Ctrl+Alt+X"), true},
      {"Plot > Auto scaling", {}, true},
      {"Plot > y-Axis...", QKeySequence("Ctrl+Y"), true},
      {"Options > Preferences...", {}, true},
      {"Help > User's guide", QKeySequence("F1"), true},
      {"Help > Home page", {}, true},
      {"Help > Mott cross-sections", {}, true},
      {"Help > About", {}, true},
  };
  for (const Item& i : items) {
    QAction* a = form.MenuAction(i.Path);
    ASSERT_NE(a, nullptr) << i.Path;
    EXPECT_EQ(a->shortcut(), i.Key) << i.Path;
    EXPECT_EQ(a->isEnabled(), i.Enabled) << i.Path;
  }
  // The table above is a selection. The total catches commands that were added or lost outside it
  // and has to be adjusted together with the menus.
  EXPECT_EQ(form.MenuPaths().size(), 76);
  // A hidden command can still be found by its path.
  EXPECT_FALSE(form.MenuAction("Target > TargetOut...")->isVisible());
  QStringList titles;
  for (QAction* a : form.MainMenu1()->actions()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Setup", "&Target", "&Reactions", "&Calculate",
                                 "T&ools", "&Plot", "&Options", "&Help"}));
  EXPECT_TRUE(form.AutoScaling());
  EXPECT_TRUE(form.ShowExpSpectrumItem->isChecked());
  EXPECT_TRUE(form.ShowSimSpectrumItem->isChecked());
  EXPECT_FALSE(form.ShowElementSpectraItem->isChecked());
  // Checked but disabled: without a measured spectrum there is nothing to show or hide, yet the
  // choice is kept for the next document.
  EXPECT_FALSE(form.ShowExpSpectrumItem->isEnabled());

  // Twelve buttons of 34 x 30 with their hints, sharing the menu commands.
  QStringList hints;
  int buttons = 0;
  for (QAction* a : form.ToolBar()->actions()) {
    // Separators are actions of the tool bar too and would spoil the count, the hints and the size
    // check.
    if (a->isSeparator()) continue;
    ++buttons;
    hints << a->toolTip();
    EXPECT_EQ(form.ToolBar()->widgetForAction(a)->size(), QSize(34, 30));
  }
  EXPECT_EQ(buttons, 11);
  EXPECT_EQ(hints, (QStringList{"New (Ctrl+N)", "Open (Ctrl+O)", "Save (Ctrl+S)",
                                "Read Spectrum Data: ASCII", "Read Spectrum Data: Canberra",
                                "Read Spectrum Data: User", "Setup: Experiment", "Target",
                                "Calculate Spectrum", "Calculate Spectrum Fast", "Fit Spectrum"}));
  EXPECT_EQ(form.ToolBar()->windowTitle(), "ZORVIK Toolbar");
  EXPECT_EQ(form.ToolBar()->iconSize(), QSize(24, 24));

  // Status panels 280, 350, 350 and the rest of the bar; the status object
  // writes into 0 to 2.
  const int widths[] = {280, 350, 350};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(form.StatusBarPanel(i)->sizeHint().width(), widths[i]) << i;
  // Layout requests are posted events. They are delivered here so that the geometry read next is
  // up to date, though the window was not shown.
  QCoreApplication::sendPostedEvents();
  const QLabel* last = form.StatusBarPanel(3);
  // Allows up to 12 pixels at the right edge of the bar.
  EXPECT_GE(last->geometry().right(), last->parentWidget()->width() - 12);
  EXPECT_EQ(form.StatusBarPanel(0)->text(), "Ready");
  Status->Show("Opening file...");
  Status->ShowMinor("E = 1");
  Status->ShowAuxiliary("Psi");
  EXPECT_EQ(form.StatusBarPanel(0)->text(), "Opening file...");
  EXPECT_EQ(form.StatusBarPanel(1)->text(), "E = 1");
  EXPECT_EQ(form.StatusBarPanel(2)->text(), "Psi");
  // An empty text brings back the idle text instead of leaving the panel blank.
  Status->Show("");
  EXPECT_EQ(form.StatusBarPanel(0)->text(), "Ready");
  EXPECT_TRUE(form.StatusBarPanel(3)->alignment() & Qt::AlignRight);
  EXPECT_TRUE(form.PIGEMemo()->isReadOnly());
  // The status object outlives the window, so the window has to detach its panels when it goes;
  // otherwise the next Show would write to a deleted label.
  Form.reset();
  EXPECT_EQ(Status->StatusPanel, nullptr);
}

TEST_F(MainFormTest, CaptionByModeAndDocument) {
  TMainForm& form = NewForm();
  EXPECT_EQ(form.windowTitle(), "ZORVIK");
  form.SetSimulationMode(1);
  EXPECT_EQ(form.windowTitle(), "ZORVIK/PIGE");
  EXPECT_FALSE(form.RBSChart()->isEnabled());
  // The mode reaches the calculation settings as well as the window: mode 1 turns the creation of
  // a spectrum off and mode 0 turns it on again.
  EXPECT_FALSE(Calc->CreateSpectrum);
  EXPECT_FALSE(form.MenuAction("Calculate > Fit spectrum...")->isVisible());
  EXPECT_FALSE(form.Menu("Plot")->menuAction()->isVisible());
  EXPECT_FALSE(form.ASCIIToolButton->isVisible());
  form.SetSimulationMode(0);
  EXPECT_TRUE(form.Menu("Plot")->menuAction()->isVisible());
  EXPECT_TRUE(Calc->CreateSpectrum);
  EXPECT_TRUE(form.ASCIIToolButton->isVisible());
  const std::string path = "/data/measurements/2026/december/gold on silicon/run 0007.xzvk";
  form.show();
  form.resize(1200, 600);
  // Sets the name and the caption without opening a file, so the path does not need to exist. The
  // window was made wide first, so that the whole path fits.
  form.SetZVKFileName(path);
  EXPECT_EQ(form.windowTitle().toStdString(), "ZORVIK - " + path);
  // A narrow window shortens the path in its middle.
  form.resize(300, 400);
  // Resizing alone renews the caption; the name is not set again.
  const QString narrow = form.windowTitle();
  EXPECT_TRUE(narrow.startsWith("ZORVIK - /d")) << narrow.toStdString();
  EXPECT_TRUE(narrow.endsWith("xzvk")) << narrow.toStdString();
  // 0x2026 is the ellipsis character that replaces the middle of the path.
  EXPECT_TRUE(narrow.contains(QChar(0x2026))) << narrow.toStdString();
  // The caption is shorter than the bare path even though it carries the program name in front.
  EXPECT_LT(narrow.size(), static_cast<int>(path.size()));

  // Reset keeps the mode.
  form.SetSimulationMode(1);
  // The document name set above is gone from the caption afterwards, while the mode stays.
  form.Reset();
  EXPECT_EQ(::SimulationMode, 1);
  EXPECT_EQ(form.windowTitle(), "ZORVIK/PIGE");
  // The gamma lines as text.
  PIGEList->AddCounts(440, 20);
  // A value with one decimal, to show that the text is padded to three: 12.5 appears as 12.500.
  PIGEList->AddCounts(1779, 12.5);
  form.UpdatePIGEMemo();
  EXPECT_EQ(form.PIGEMemo()->toPlainText().toStdString(),
            "Number of Gamma lines: 2\n\nEnergy       Counts\n (keV)\n440.000   20.000\n"
            "1779.000   12.500");
}

// ---------------------------------------------------------------- closing

TEST_F(MainFormTest, ClosingWithUnsavedChangesAsks) {
  // A copy, because the Yes case below writes to the document.
  const std::string doc = Copy(kExample, "AuOnSi.xzvk");
  TMainForm& form = NewForm();
  form.show();
  ASSERT_TRUE(form.OpenZVKFile(doc, -1));
  const std::string before = FileText(doc);

  // DataSaved is the global flag for unsaved changes. Clearing it by hand stands in for an edit.
  DataSaved = false;
  // The answer has to be queued beforehand, since close() raises the box and takes the answer
  // before it returns.
  Presenter.QueueAnswer(pf::mrCancel);
  EXPECT_FALSE(form.close());
  EXPECT_TRUE(form.isVisible());
  ASSERT_EQ(Presenter.Boxes().size(), 1u);
  EXPECT_EQ(Presenter.Boxes()[0].Text, "Save changes to document " + doc + "?");

  Presenter.QueueAnswer(pf::mrNo);
  EXPECT_TRUE(form.close());
  EXPECT_EQ(FileText(doc), before);

  // Closing only hides the window here; the object still belongs to Form and can be shown again
  // for the next case.
  form.show();
  DataSaved = false;
  // A changed axis range makes the saved file differ from the old one, so the comparison after Yes
  // shows that a write took place.
  form.RBSChart()->SetXMinMax(100, 900);
  Presenter.QueueAnswer(pf::mrYes);
  EXPECT_TRUE(form.close());
  EXPECT_TRUE(DataSaved);
  EXPECT_NE(FileText(doc), before);

  // Yes with a save that fails keeps the window and the changes.
  form.show();
  DataSaved = false;
  // Without a name, Yes has to ask for one through the file dialog. The queued answer points into
  // a folder that does not exist, which makes the write fail.
  form.SetZVKFileName("");
  Presenter.QueueAnswer(pf::mrYes);
  Choices.push_back({Folder.Dir() + "no folder/x.xzvk", 1});
  EXPECT_FALSE(form.close());
  EXPECT_FALSE(DataSaved);
  EXPECT_TRUE(form.isVisible());
}

// ---------------------------------------------------------------- opening

TEST_F(MainFormTest, OpeningChoosesTheReaderByContent) {
  TMainForm& form = NewForm();
  // A ".zvk" that holds XML: the legacy reader fails quietly, XML reads it.
  const std::string xmlAsZvk = Copy(kExample, "AuOnSi.zvk");
  // With -1 no dialog filter is given, so the reader is found from the file itself.
  EXPECT_TRUE(form.OpenZVKFile(xmlAsZvk, -1));
  // The streamed text is evaluated only when the expectation fails, so element 0 is read only if
  // there is a box.
  EXPECT_TRUE(Presenter.Boxes().empty()) << Presenter.Boxes()[0].Text;
  EXPECT_EQ(form.ZVKFileName(), xmlAsZvk);
  EXPECT_EQ(Target->NumLayers, 2);
  EXPECT_TRUE(form.RBSChart()->ExpSeriesExists());
  EXPECT_TRUE(ReactionsChoosen);
  EXPECT_TRUE(DataSaved);
  EXPECT_TRUE(form.CalculateSpectrumItem->isEnabled());

  // An unknown extension: a legacy file is read by the legacy reader ...
  const std::string legacy = Copy(kLegacy, "old run.dat");
  EXPECT_TRUE(form.OpenZVKFile(legacy, -1));
  EXPECT_TRUE(Presenter.Boxes().empty());
  EXPECT_TRUE(form.RBSChart()->ExpSeriesExists());
  EXPECT_EQ(form.ZVKFileName(), legacy);
  // ... and an XML file by the XML reader after it.
  const std::string xml = Copy(kExample, "AuOnSi.data");
  EXPECT_TRUE(form.OpenZVKFile(xml, -1));
  EXPECT_TRUE(Presenter.Boxes().empty());
  EXPECT_EQ(form.ZVKFileName(), xml);

  // Neither: the reader's box; the open document and its name stay.
  const QString title = form.windowTitle();
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // file is opened.
  std::ofstream(Folder.Dir() + "noise.dat") << "no data here\n";
  EXPECT_FALSE(form.OpenZVKFile(Folder.Dir() + "noise.dat", -1));
  // Exactly one box, although more than one reader has tried the file.
  EXPECT_EQ(BoxTitles(), std::vector<std::string>{"Unable to read file"});
  EXPECT_EQ(form.ZVKFileName(), xml);
  EXPECT_EQ(form.windowTitle(), title);
  EXPECT_TRUE(form.RBSChart()->ExpSeriesExists());
  // An empty name is refused even when a filter index is given.
  EXPECT_FALSE(form.OpenZVKFile("", 2));
}

// Tools > Check input on what the program starts with and on the shipped
// example: no error in the setup that the program gives itself (an empty
// target and no cross-sections chosen are the user's to fill), none at all
// in the example.
TEST_F(MainFormTest, CheckInputFindsNoErrorInTheDefaultSetupOrTheExample) {
  TMainForm& form = NewForm();
  // The empty string stands for the default setup and has to come first, because the same window
  // then loads the example over it.
  for (const std::string& document : {std::string(), kExample}) {
    SCOPED_TRACE(document.empty() ? "default setup" : document);
    if (!document.empty()) {
      ASSERT_TRUE(form.OpenZVKFile(document, -1));
    }
    form.MenuAction("Tools > Check input")->trigger();
    ASSERT_NE(WarningsForm, nullptr);
    const TWarningItems& items = WarningsForm->WarningItems;
    // Guards the error check below, which would pass trivially on an empty list.
    EXPECT_GT(items.size(), 60u);
    // Gathers the errors into one text, so a failure prints them together instead of stopping at
    // the first.
    std::string errors;
    for (const TWarningItem& item : items) {
      const bool filledByTheUser =
          item.Title.starts_with("Target:") || item.Title.starts_with("List of cross-sections:");
      // With a document loaded an error counts whatever its title. For the default setup, those of
      // the target and of the list of cross-sections are left out.
      if (item.WarningLevel == wlError && (!document.empty() || !filledByTheUser))
        errors += item.Title + ": " + item.Details + "\n";
    }
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(Presenter.Boxes().empty()) << Presenter.Boxes()[0].Text;
  }
}

TEST_F(MainFormTest, AxisRangesBelowZeroOpenScaledToTheData) {
  TMainForm& form = NewForm();
  ASSERT_TRUE(form.OpenZVKFile(kExample, 2));
  const std::string doc = Folder.Dir() + "scaled.xzvk";
  TListOfSpectra spectra;
  TSpectrumGraphic graphic;
  // Takes over what the chart shows, so the written file has the spectra of the example and
  // differs in its axis ranges.
  RBSChartToListOfSpectra(*form.RBSChart(), spectra);
  RBSChartToSpectrumGraphic(*form.RBSChart(), graphic);
  TIDFParameters p;
  PointAtGlobalModel(p);
  // Set after PointAtGlobalModel, so that these two fields refer to the local copies. The copies
  // have to live until the file is written.
  p.Spectra = &spectra;
  p.Graphic = &graphic;
  // Upper limits of 0 over lower limits of -1 leave no part of the range above zero, so the file
  // gives no usable scale.
  p.XMin = -1;
  p.XMax = 0;
  p.YMin = -1;
  p.YMax = 0;
  ASSERT_TRUE(WriteIDFToFile(Path->IDFTemplateFileName(), doc, p, false));
  // Moves the x-axis to a range that fits neither the file nor the data. If opening left the axis
  // alone, the check below would find 20.
  form.RBSChart()->SetXMinMax(10, 20);
  ASSERT_TRUE(form.OpenZVKFile(doc, -1));
  TRBSChart& chart = *form.RBSChart();
  EXPECT_DOUBLE_EQ(chart.xAxis->range().upper, chart.MaxXValue());
  // The y-axis leaves 2 % of room above the highest value: a maximum of 1000 gives an upper end of
  // 1020.
  EXPECT_DOUBLE_EQ(chart.yAxis->range().upper, 1.02 * chart.MaxYValue());
}

TEST_F(MainFormTest, OpenCommandDialogMissingFileAndTheBusyList) {
  TMainForm& form = NewForm();
  // The chosen filter decides the reader: IBA data format for an ".xzvk".
  Choices.push_back({Copy(kExample, "AuOnSi.xzvk"), 4});
  form.FileOpen->trigger();
  ASSERT_EQ(Requests.size(), 1u);
  EXPECT_FALSE(Requests[0].Save);
  EXPECT_EQ(Requests[0].Filter, OpenDocumentFilter);
  EXPECT_EQ(form.ZVKFileName(), Folder.Dir() + "AuOnSi.xzvk");
  EXPECT_TRUE(Presenter.Boxes().empty());

  // The dialog is accepted, but the file is not there. The error box appears and the open document
  // keeps its name.
  Choices.push_back({Folder.Dir() + "gone.xzvk", 2});
  form.FileOpen->trigger();
  ASSERT_EQ(Presenter.Boxes().size(), 1u);
  EXPECT_EQ(Presenter.Boxes()[0].Title, "Unable to read file");
  EXPECT_NE(Presenter.Boxes()[0].Text.find(
                "The file could not be found.\r\nPlease check the file name and try again."),
            std::string::npos);
  EXPECT_EQ(form.ZVKFileName(), Folder.Dir() + "AuOnSi.xzvk");

  // Unsaved changes: Cancel keeps the document, no dialog.
  Presenter.Clear();
  DataSaved = false;
  Presenter.QueueAnswer(pf::mrCancel);
  MessageDlgX->ShowMessage = false;  // the question is shown all the same
  form.FileOpen->trigger();
  MessageDlgX->ShowMessage = true;
  EXPECT_EQ(Presenter.Boxes().size(), 1u);
  // Still two requests, so the question about unsaved changes comes before the file dialog.
  EXPECT_EQ(Requests.size(), 2u);
  EXPECT_EQ(form.StatusBarPanel(0)->text(), "Ready");

  Presenter.Clear();
  // Simulates a list under construction; TearDown resets the flag.
  CreatingListOfCrossSections = true;
  form.FileOpen->trigger();
  EXPECT_EQ(BoxTitles(), std::vector<std::string>{"List of cross-sections is being created"});
  EXPECT_EQ(Presenter.Boxes()[0].Text,
            "The list of cross-sections is currently being created.\r\nOpening of a file is "
            "currently not possible.\r\nPlease try again after the list of cross-sections has "
            "been created.");
  // The refusal comes before the dialog. As DataSaved was cleared above and only one box appeared,
  // it comes before the question about unsaved changes too.
  EXPECT_EQ(Requests.size(), 2u);
}

TEST_F(MainFormTest, NewEmptiesTheDocumentAfterAsking) {
  TMainForm& form = NewForm();
  ASSERT_TRUE(form.OpenZVKFile(kExample, -1));
  DataSaved = false;
  Presenter.QueueAnswer(pf::mrCancel);
  form.FileNew->trigger();
  EXPECT_EQ(form.ZVKFileName(), kExample);
  // The document is the shipped example itself, so the answer must be No: Yes would write into the
  // source tree.
  Presenter.QueueAnswer(pf::mrNo);
  form.FileNew->trigger();
  EXPECT_EQ(form.ZVKFileName(), "");
  EXPECT_TRUE(DataSaved);
  // An emptied document has no chosen reactions, so this flag falls together with the spectra.
  EXPECT_FALSE(ReactionsChoosen);
  EXPECT_FALSE(form.RBSChart()->ExpSeriesExists());
  // Without reactions a run asks for them first.
  EXPECT_TRUE(form.CalculateSpectrumItem->isEnabled());
}

// ---------------------------------------------------------------- saving

TEST_F(MainFormTest, SavingALegacyDocumentWritesTheXMLFileBesideIt) {
  TMainForm& form = NewForm();
  const std::string legacy = Copy(kLegacy, "run.zvk");
  ASSERT_TRUE(form.OpenZVKFile(legacy, -1));
  const std::string before = FileText(legacy);
  DataSaved = false;
  // The legacy file is not overwritten: the same base name gets the new extension, run.zvk becomes
  // run.xzvk, and the window goes on with the new name.
  form.FileSave->trigger();
  EXPECT_TRUE(Presenter.Boxes().empty());
  EXPECT_EQ(form.ZVKFileName(), Folder.Dir() + "run.xzvk");
  EXPECT_TRUE(fs::exists(Folder.Dir() + "run.xzvk"));
  EXPECT_EQ(FileText(legacy), before);
  EXPECT_TRUE(DataSaved);
  // The caption may be shortened in its middle if the folder path is long, so only its start and
  // end are compared.
  EXPECT_TRUE(form.windowTitle().startsWith("ZORVIK - /"));
  EXPECT_TRUE(form.windowTitle().endsWith("/run.xzvk"));
}

TEST_F(MainFormTest, AFailedSaveLosesNothingAndSaysSo) {
  TMainForm& form = NewForm();
  const std::string doc = Copy(kExample, "AuOnSi.xzvk");
  ASSERT_TRUE(form.OpenZVKFile(doc, -1));
  const std::string before = FileText(doc);
  DataSaved = false;
  // A folder in the way of the file.
  fs::create_directories(Folder.Dir() + "taken.xzvk/inside");
  // The folder in the way is not empty, so it cannot simply be replaced by a file.
  EXPECT_FALSE(form.SaveZVKFile(Folder.Dir() + "taken.xzvk"));
  EXPECT_FALSE(DataSaved);
  // The name changes only with a successful save, so a later Save still goes to the old document.
  EXPECT_EQ(form.ZVKFileName(), doc);
  EXPECT_EQ(FileText(doc), before);
  EXPECT_EQ(BoxTitles(), std::vector<std::string>{"Unable to write file"});
  EXPECT_TRUE(fs::is_directory(Folder.Dir() + "taken.xzvk/inside"));

  // Save as: the IBA filter's extension; an existing file is overwritten
  // only on Yes.
  Presenter.Clear();
  // The name has no extension; filter 2 adds one, which makes it copy.xml.
  Choices.push_back({Folder.Dir() + "copy", 2});
  form.FileSaveAs->trigger();
  ASSERT_EQ(Requests.size(), 1u);
  EXPECT_TRUE(Requests[0].Save);
  EXPECT_EQ(Requests[0].Filter, SaveDocumentFilter);
  // The dialog proposes the current document. This can be checked because the request is recorded
  // before the queued answer replaces the name.
  EXPECT_EQ(Requests[0].FileName, doc);
  EXPECT_EQ(form.ZVKFileName(), Folder.Dir() + "copy.xml");
  EXPECT_TRUE(DataSaved);
  DataSaved = false;
  Choices.push_back({doc, 1});
  Presenter.QueueAnswer(pf::mrNo);
  form.FileSaveAs->trigger();
  // The question has an empty title. As the boxes were not cleared after the first Save as, a
  // single entry also shows that writing the new file raised no question.
  EXPECT_EQ(BoxTitles(), std::vector<std::string>{""});
  EXPECT_EQ(FileText(doc), before);
  EXPECT_FALSE(DataSaved);
}

TEST_F(MainFormTest, ASaveRoundTripKeepsSpectraAxesAndAppearance) {
  TMainForm& form = NewForm();
  ASSERT_TRUE(form.OpenZVKFile(kExample, -1));
  TRBSChart& chart = *form.RBSChart();
  chart.SetXMinMax(120, 1700);
  chart.SetYLog(true);
  // The lower limit is above zero because a logarithmic axis cannot show zero.
  chart.SetYMinMax(2, 5000);
  chart.ExpSeries->SetColor(RBSColor(5));
  form.SetAutoScaling(false);
  // Copies the counts out of the series, because Reset() below empties it.
  const std::vector<double> counts = [&] {
    std::vector<double> c;
    for (int i = 0; i < chart.ExpSeries->Count(); ++i) c.push_back(chart.ExpSeries->Counts(i));
    return c;
  }();
  const std::string doc = Folder.Dir() + "round trip.xzvk";
  ASSERT_TRUE(form.SaveZVKFile(doc));

  // Clears the chart between save and load, so what is found afterwards can only come from the
  // file.
  form.Reset();
  ASSERT_FALSE(chart.ExpSeriesExists());
  ASSERT_TRUE(form.OpenZVKFile(doc, -1));
  // Has to hold before the loop, which uses the same index for both lists.
  ASSERT_EQ(chart.ExpSeries->Count(), static_cast<int>(counts.size()));
  for (int i = 0; i < chart.ExpSeries->Count(); ++i)
    ASSERT_DOUBLE_EQ(chart.ExpSeries->Counts(i), counts[static_cast<std::size_t>(i)]) << i;
  EXPECT_DOUBLE_EQ(chart.xAxis->range().lower, 120);
  EXPECT_DOUBLE_EQ(chart.xAxis->range().upper, 1700);
  EXPECT_TRUE(chart.YLog());
  EXPECT_DOUBLE_EQ(chart.yAxis->range().lower, 2);
  EXPECT_DOUBLE_EQ(chart.yAxis->range().upper, 5000);
  EXPECT_EQ(chart.ExpSeries->Color(), RBSColor(5));
  EXPECT_FALSE(form.AutoScaling());
}

// ---------------------------------------------------------------- main road

// Pixels of a colour inside the plot area of the chart in a grab of the window.
int PixelsOf(const QImage& Image, const QRect& Plot, const QColor& Colour) {
  // Limits the plot to the image, so pixel() is not asked for a point outside. Without an overlap
  // the rectangle is empty and the result is 0. The bounds of a QRect are inclusive, hence the <=
  // in the loops.
  const QRect area = Plot & Image.rect();
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (QColor(Image.pixel(x, y)) == Colour) ++n;
  return n;
}

TEST_F(MainFormTest, TheExampleCalculatedAndGrabbed) {
  // Processes real events during the run, so the window stays responsive as it does in the
  // program.
  TQtEventPump pump;
  pf::InstallEventPump(&pump);
  TMainForm& form = NewForm();
  // The whole offscreen screen.
  form.resize(800, 600);
  form.show();
  // Qt gives shortcuts to the active window, so the F9 below would have no effect before the
  // window is active.
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ASSERT_TRUE(form.OpenZVKFile(kExample, -1));
  ASSERT_TRUE(Presenter.Boxes().empty());
  TRBSChart& chart = *form.RBSChart();
  // The example has no simulated spectrum, so the one found later comes from this run.
  ASSERT_FALSE(chart.SimSeriesExists());
  // Zoomed in: Auto scaling brings the whole simulated spectrum back.
  chart.SetXMinMax(10, 20);
  EXPECT_TRUE(form.CalculateSpectrumItem->isEnabled());
  // The run takes place inside this call; when it returns, the spectrum is finished and can be
  // checked.
  QTest::keyClick(&form, Qt::Key_F9);
  EXPECT_TRUE(Presenter.Boxes().empty()) << Presenter.Boxes()[0].Text;
  ASSERT_GT(chart.SimSeries->Count(), 100);
  // A calculated spectrum counts as an unsaved change.
  EXPECT_FALSE(DataSaved);
  EXPECT_TRUE(form.SpectrumChanged);
  EXPECT_FALSE(form.CalculatingSpectrum);
  std::vector<int> elements;
  // Element series are counted from 1. Series with at most one point are skipped as empty, and
  // those that IsElementSeries rejects are left out.
  for (int i = 1; i <= kNumElementSeries; ++i)
    if (chart.ElementSeries[static_cast<std::size_t>(i)]->Count() > 1 &&
        TRBSChart::IsElementSeries(chart.ElementSeries[static_cast<std::size_t>(i)]))
      elements.push_back(chart.ElementSeries[static_cast<std::size_t>(i)]->Z);
  // Sorted because the order of the series is not part of the test; 14 is silicon and 79 is gold.
  std::sort(elements.begin(), elements.end());
  EXPECT_EQ(elements, (std::vector<int>{14, 79}));
  EXPECT_TRUE(form.ShowSimSpectrumItem->isEnabled());
  EXPECT_TRUE(form.ShowElementSpectraItem->isEnabled());
  // Channels count from 0, so 1024 points would end the axis at 1023.
  EXPECT_DOUBLE_EQ(chart.xAxis->range().upper, chart.SimSeries->Count() - 1);
  EXPECT_EQ(form.StatusBarPanel(0)->text(), "Ready");

  // The example keeps its smoothed spectrum hidden, as a new document does:
  // the red found is the measured spectrum, the blue the simulated one.
  EXPECT_FALSE(chart.ExpSmoothSeries->Active());
  EXPECT_FALSE(form.ShowSmoothedSpectrumItem->isChecked());
  chart.replot();
  zorvik::test::SaveScreenshot(form, "mainform-AuOnSi");
  const QImage image = form.grab().toImage();
  // The axis rectangle is in chart coordinates and the grab in those of the window, so it is moved
  // by the position of the chart in the window.
  const QRect plot = chart.axisRect()->rect().translated(chart.mapTo(&form, QPoint(0, 0)));
  // One pixel is cut off at each side to leave out the frame of the plot. Only exact colour
  // matches count, so blended pixels at line edges do not add to the number.
  EXPECT_GT(PixelsOf(image, plot.adjusted(1, 1, -1, -1), chart.ExpSeries->Color()), 200);
  EXPECT_GT(PixelsOf(image, plot.adjusted(1, 1, -1, -1), chart.SimSeries->Color()), 200);
  // The pump is a local object, so it is taken out before it is destroyed.
  pf::InstallEventPump(nullptr);
}

TEST_F(MainFormTest, EscDuringTheRunAbortsAndKeepsTheSeries) {
  TMainForm& form = NewForm();
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ASSERT_TRUE(form.OpenZVKFile(kExample, -1));
  TRBSChart& chart = *form.RBSChart();
  // Four made-up points stand for an earlier result; finding four again after the abort shows that
  // the series was not replaced.
  chart.SimSeries->SetPoints({1, 2, 3, 4});
  // The event pump of the run: the user presses Esc on the window. While
  // the run goes on the document commands wait.
  pf::RecordingEventPump pump;
  bool sent = false;
  // Both start with the value the test does not want, so a run that calls no pump cannot pass.
  bool openDuringRun = true, abortDuringRun = false;
  pump.OnProcessMessages = [&] {
    if (sent) return;
    // Set before the key is sent, because the handler can be entered again while the key is
    // processed.
    sent = true;
    // One enabled command is enough to make this true, so the later check demands that these four
    // are disabled.
    openDuringRun = form.FileOpen->isEnabled() || form.FileNew->isEnabled() ||
                    form.FileExit->isEnabled() || form.CalculateSpectrumItem->isEnabled();
    abortDuringRun = form.AbortCalculationItem->isEnabled();
    QTest::keyClick(&form, Qt::Key_Escape);
  };
  pf::InstallEventPump(&pump);
  form.CalculateSpectrumClick();
  pf::InstallEventPump(nullptr);
  ASSERT_TRUE(sent);
  EXPECT_FALSE(openDuringRun);
  EXPECT_TRUE(abortDuringRun);
  EXPECT_EQ(BoxTitles().size(), 1u);
  EXPECT_NE(Presenter.Boxes().at(0).Text.find("Calculation of spectrum was aborted."),
            std::string::npos);
  EXPECT_EQ(chart.SimSeries->Count(), 4);
  // An aborted run leaves the document marked as changed, though the old series is still there.
  EXPECT_FALSE(DataSaved);
  EXPECT_TRUE(form.FileOpen->isEnabled());
  EXPECT_TRUE(form.CalculateSpectrumItem->isEnabled());
}

TEST_F(MainFormTest, ClosingDuringTheRunStopsItFirst) {
  TMainForm& form = NewForm();
  form.show();
  ASSERT_TRUE(form.OpenZVKFile(kExample, -1));
  pf::RecordingEventPump pump;
  bool closedDuringRun = true;
  pump.OnProcessMessages = [&] {
    // Tries to close on the first call of the pump only. Closing is refused while the run is on,
    // but it makes the run stop.
    if (pump.Count() == 1) closedDuringRun = form.close();
  };
  pf::InstallEventPump(&pump);
  form.CalculateSpectrumClick();
  pf::InstallEventPump(nullptr);
  EXPECT_FALSE(closedDuringRun);
  // Closing is not done inside the run. The window is still there when the call returns, and the
  // wish to close waits as a posted event.
  EXPECT_TRUE(form.isVisible());
  // After the run the window closes, asking about the unsaved spectra.
  Presenter.QueueAnswer(pf::mrNo);
  // Delivers the postponed close, which raises the question answered by the No queued just before.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(BoxTitles().size(), 2u);
}

// ---------------------------------------------------------------- hubs

TEST_F(MainFormTest, ToolWindowsAndEditorsJoinTheHubs) {
  TMainForm& form = NewForm();
  int refreshed = 0, closed = 0;
  // The refresh function is held in a static registry under the name of the tool window, not in
  // this one form.
  TMainForm::SetSpectrumForm("DataReaderForm", [&](TRBSChart& Chart) {
    EXPECT_EQ(&Chart, form.RBSChart());
    ++refreshed;
  });
  TMainForm::SetDocumentEditorCloser("TargetForm", [&] { ++closed; });
  ASSERT_TRUE(form.OpenZVKFile(kExample, -1));
  EXPECT_EQ(refreshed, 1);
  // Plot > Show experimental spectrum hides it and refreshes the tools.
  ASSERT_TRUE(form.ShowExpSpectrumItem->isEnabled());
  form.ShowExpSpectrumItem->trigger();
  EXPECT_FALSE(form.RBSChart()->ExpSeries->Active());
  EXPECT_EQ(refreshed, 2);
  // New closes the document editors and refreshes the tool windows, and it makes the hidden
  // measured series active again.
  form.FileNew->trigger();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(refreshed, 3);
  EXPECT_TRUE(form.RBSChart()->ExpSeries->Active());
  // The registered functions refer to local counters, so they have to be removed before the test
  // ends. The second New shows that they are no longer called.
  TMainForm::SetSpectrumForm("DataReaderForm", nullptr);
  TMainForm::SetDocumentEditorCloser("TargetForm", nullptr);
  form.FileNew->trigger();
  EXPECT_EQ(refreshed, 3);
  EXPECT_EQ(closed, 1);

  // Help > User's guide opens the guide of the program folder at its start.
  std::vector<std::vector<std::string>> starts;
  // Takes the place of starting an external viewer: it keeps the arguments and reports success.
  SetViewerStarter([&starts](const std::string&, const std::vector<std::string>& Args, int& Error) {
    starts.push_back(Args);
    Error = 0;
    return true;
  });
  form.MenuAction("Help > User's guide")->trigger();
  SetViewerStarter(nullptr);
  ASSERT_EQ(starts.size(), 1u);
  // The guide is the last argument; whatever precedes it is left open.
  EXPECT_EQ(starts[0].back(), UsersGuideFileName());

  // The window state the automation interface sets.
  form.SetCloseButtonEnabled(false);
  EXPECT_FALSE(form.CloseButtonEnabled());
  EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
  form.SetCloseButtonEnabled(true);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
  form.BringToRear();
  EXPECT_EQ(form.BroughtToRear(), 1);
}

// ---------------------------------------------------------------- change hub

TEST_F(MainFormTest, ChangeMessagesReachTheModelAndWaitForARun) {
  TMainForm& form = NewForm();
  ASSERT_TRUE(form.OpenZVKFile(kExample, -1));
  ASSERT_TRUE(ReactionsChoosen);
  ASSERT_GT(ListOfCrSecs->NumberOfCrSecs, 0);
  // A posted change of the scattering angle.
  SendMessageSetupChange(2);
  // The change was posted, not handled at once. This delivers the events waiting for this form
  // only.
  QCoreApplication::sendPostedEvents(&form);
  EXPECT_FALSE(ReactionsChoosen);
  EXPECT_TRUE(form.CalculateSpectrumItem->isEnabled());

  // The isotope switch: the atom data reloaded and the chosen
  // cross-sections cleared, but not while a run uses them.
  ReactionsChoosen = true;
  Calc->Isotopes = !Calc->Isotopes;
  // Pretends that a run is going on. The list must stay because a run may be reading it, while the
  // choice of reactions is dropped at once.
  form.CalculatingSpectrum = true;
  form.ProcessChange({WM_CALCCHANGE, 1, nullptr, {}});
  EXPECT_GT(ListOfCrSecs->NumberOfCrSecs, 0);
  EXPECT_FALSE(ReactionsChoosen);
  form.CalculatingSpectrum = false;
  // The flag was changed directly, so the commands have to be told to follow it.
  form.UpdateCommandStates();
  // The next run asks for the reactions anew and builds the list of the
  // new setting; without a display the dialog is not shown and the run
  // stops at the reactions.
  form.SimulateSpectrum();
  EXPECT_GT(ListOfCrSecs->NumberOfCrSecs, 0);
  EXPECT_FALSE(ReactionsChoosen);
  // On a fresh installation the first run creates the list of reactions
  // and says so first.
  std::vector<std::string> titles = BoxTitles();
  // This box depends on whether the list already exists on the machine, so it is removed before
  // the comparison if present.
  std::erase(titles, std::string("List with available nuclear reactions"));
  EXPECT_EQ(titles, (std::vector<std::string>{"Unable to calculate a spectrum"}));
  Presenter.Clear();

  // The windows registered under their globals' names are refreshed, those
  // that exist.
  struct TProbe : TZorvikForm {
    std::vector<unsigned> Messages;
    // Keeps the message number, which is enough to tell who was reached and how often.
    void ProcessAppMessage(const TMessage& Msg) override { Messages.push_back(Msg.Msg); }
  } editor, spread;
  RegisterAppForm("SetupExperimentForm", [&editor] { return &editor; });
  // A window that is registered but does not exist yet gives null and must be passed over.
  RegisterAppForm("ESpreadForm", [] { return nullptr; });
  // Registered and existing, but not concerned by a change of the setup: its list has to stay
  // empty.
  RegisterAppForm("TargetForm", [&spread] { return &spread; });
  form.ProcessChange({WM_SETUPCHANGE, 0, nullptr, {}});
  // The probes are local objects, so their names are taken out of the registry before they go.
  UnregisterAppForm("SetupExperimentForm");
  UnregisterAppForm("ESpreadForm");
  UnregisterAppForm("TargetForm");
  EXPECT_EQ(editor.Messages, std::vector<unsigned>{WM_SETUPCHANGE});
  EXPECT_TRUE(spread.Messages.empty());
}

}  // namespace
