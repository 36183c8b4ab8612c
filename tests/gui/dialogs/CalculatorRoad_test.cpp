// The road of a simulation through the outside calculator of evaluated
// cross-sections, as a user takes it: F9 with a target holding carbon, the
// calculator's lock held by another instance (a separate process) until it
// lets go, the calculator run once, the list file updated, the new set in
// the Reactions dialog, the run and its chi-square. Esc during the lock
// wait, a calculator that fails and the gamma mode leave everything as it
// was.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "formats/CrSecListIO.h"
#include "formats/Morvantis.h"
#include "formats/Startup.h"
#include "formats/idf/IDFAccess.h"
#include "gui/dialogs/ReactForm.h"
#include "gui/dialogs/Registration.h"
#include "gui/main/DialogMakers.h"
#include "gui/main/MainForm.h"
#include "gui/main/Preferences.h"
#include "gui/main/MorvantisProgressForm.h"
#include "gui/main/ProgressForms.h"
#include "gui/main/QtPresenters.h"
#include "gui/main/RBSChart.h"
#include "gui/main/Commands.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Layer.h"
#include "physics/transport/Target.h"
#include "platform/MessagePresenter.h"
#include "platform/NamedLock.h"
#include "platform/ProgramIdentity.h"
#include "platform/StatusSink.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Regions.h"
#include "simulation/Simulate.h"
#include "tests/common/TestEnvironment.h"
#include "tests/formats/MorvantisTestSupport.h"
#include "tests/gui/Screenshot.h"

namespace {

namespace fs = std::filesystem;
namespace pf = zorvik::platform;
using namespace zorvik::gui;

const std::string kExample = std::string(ZORVIK_FIXTURES_DIR) + "/../../examples/AuOnSi.xzvk";
const char kMorvantisLock[] = "Global\\ZORVIKMorvantisMutex";
const char kListLock[] = "Global\\ZORVIKCrSecListMutex";
// What the calculator makes for 4He on 12C at 165 degrees.
const char kOutputName[] = "QM_12C_4He_4He_12C_165.0";

std::string ReadText(const fs::path& File) { return zorvik::test::ReadFakeText(File); }

// Another instance of the program: a separate process holding a named lock
// until it reads a line (at most 60 s, so that a failing test ends).
class TOtherInstance {
 public:
  explicit TOtherInstance(const char* LockName) {
    FProcess.start("timeout", {"60", "flock", QString::fromStdString(pf::LockFileName(LockName)),
                               "sh", "-c", "echo held; read line"});
  }
  ~TOtherInstance() {
    LetGo();
    FProcess.waitForFinished(5000);
  }
  // True once the process holds the lock.
  bool Holds() {
    if (!FProcess.waitForStarted(5000)) return false;
    while (!FProcess.canReadLine())
      if (!FProcess.waitForReadyRead(5000)) return false;
    return FProcess.readLine().trimmed() == "held";
  }
  void LetGo() {
    if (FProcess.state() == QProcess::NotRunning) return;
    FProcess.write("go\n");
    FProcess.closeWriteChannel();
  }
  bool Ended() {
    if (FProcess.state() != QProcess::NotRunning) FProcess.waitForFinished(5000);
    return FProcess.state() == QProcess::NotRunning &&
           FProcess.exitStatus() == QProcess::NormalExit && FProcess.exitCode() == 0;
  }

 private:
  QProcess FProcess;
};

// Whether this process can take the lock now (nobody holds it).
bool LockFree(const char* LockName) {
  auto lock = pf::TNamedLock::Create(LockName);
  if (lock->Wait(0) != pf::TLockWaitResult::Obtained) return false;
  lock->Release();
  return true;
}

// The visible window of that caption.
QWidget* Window(const QString& Caption) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == Caption) return w;
  return nullptr;
}

// The program with the example and a carbon layer on top, its data folder a
// copy of the installed one with the calculator's reaction list, the fake
// calculator installed and the list file written.
class CalculatorRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::SetProgramArguments({pf::ExecutablePath()});
    pf::DeclareMainProgram(true);
    ZorvikStartup();
    MessageDlgX->GetLastMessage();
    PreferencesInitialization();
    pf::InstallMessagePresenter(&Presenter);
    MessageDlgX->ShowMessage = true;
    // The program's own pump: waits serve the window's events.
    pf::InstallEventPump(&Pump);
    RegisterProgressForms();

    fs::copy(std::string(ZORVIK_PROGRAM_DIR) + "/Crsec", Data.Path(), fs::copy_options::recursive);
    fs::create_directories(Data.Path() / "Morvantis");
    std::ofstream(Data.Path() / "QM.lst", std::ios::binary)
        << "Reactions of the evaluated cross-section calculator\r\n"
           "ZAA ZA ZB ZBB MAA MA MB MBB Q n\r\n"
           "6 2 2 6 12 4 4 12 0 0\r\n";
    std::ofstream(Data.Path() / "QMVersion.dat", std::ios::binary) << "2.1\r\n";
    Path->CrSecDataPath = Data.Dir();
    Path->MorvantisPath = Calculator.Dir();
    Path->ProgramPath = Program.Dir();
    MorvantisFinalization();
    MorvantisInitialization();
    Fake.OutputFolder = Program.Dir() + "CrSec/";
    Fake.R33Body =
        "Reaction: 12C(a,a)12C\r\nDistribution: Energy\r\nComposition: Isotopic\r\n"
        "Masses: 4.002603, 12.000000, 4.002603, 12.000000\r\nZeds: 2, 6, 2, 6\r\n"
        "Qvalue: 0.0, 0.0, 0.0, 0.0, 0.0\r\n";
    Fake.R33Data =
        "Units: rr\r\nData:\r\n100.0, 0.0, 1.00, 0.0\r\n1000.0, 0.0, 1.05, 0.0\r\n"
        "2000.0, 0.0, 1.30, 0.0\r\n3000.0, 0.0, 2.10, 0.0\r\nEndData:\r\n";
    zorvik::test::InstallFakeMorvantis(Calculator.Path(), Fake);
    ASSERT_TRUE(WriteCrSecList(0));
    ListFile = Data.Path() / "CRSEC.LST";
    ListBefore = ReadText(ListFile);
    ASSERT_TRUE(fs::exists(ListFile));

    RegisterDialogs();
    Form = std::make_unique<TMainForm>();
    Form->resize(800, 600);
    Form->show();
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    ASSERT_TRUE(Form->OpenZVKFile(kExample, -1));
    ASSERT_TRUE(Presenter.Boxes().empty());
    // 300e15 atoms/cm2 of carbon on the gold, as the target editor adds it;
    // the hub then makes the reactions stale.
    TLayer carbon;
    TElement c;
    c.GetAtomData("C", true);
    c.c = 1;
    ASSERT_TRUE(carbon.AddElement(&c));
    carbon.D = 300;
    ASSERT_TRUE(Target->InsertLayer(1, &carbon));
    Target->SetLayerBoundary();
    ReactionsChoosen = false;
  }
  void TearDown() override {
    SetReactionsDialogAnswer(nullptr);
    UnregisterDialogs();
    Form.reset();
    UnregisterProgressForms();
    pf::InstallEventPump(nullptr);
    pf::InstallMessagePresenter(nullptr);
    PreferencesFinalization();
    ZorvikShutdown();
    // The shut-down ends the data-file layer the whole test program shares.
    IDFAccessInitialization();
    pf::SetProgramArguments({});
    pf::DeclareMainProgram(false);
  }

  // Runs Tick on every turn of the event loop while it lives.
  void EveryTurn(std::function<void()> Tick) {
    Turns = std::make_unique<QTimer>();
    Turns->setInterval(0);
    QObject::connect(Turns.get(), &QTimer::timeout, std::move(Tick));
    Turns->start();
  }
  bool Waiting() const {
    return Form->StatusBarPanel(0)->text().toStdString() == WaitingForInstanceText;
  }
  std::string BoxTexts() const {
    std::string t;
    for (const pf::MessageBoxContent& b : Presenter.Boxes()) t += b.Title + ": " + b.Text + "\n";
    return t;
  }
  bool CalculatorRan() const { return fs::exists(Calculator.Path() / "fake.args"); }

  zorvik::test::TIsolatedSettings Env;
  zorvik::test::TTestFolder Data{"crsec"};
  zorvik::test::TTestFolder Calculator{"calculator"};
  zorvik::test::TTestFolder Program{"program"};
  zorvik::test::TFakeMorvantis Fake;
  pf::RecordingMessagePresenter Presenter;
  TQtEventPump Pump;
  std::unique_ptr<TMainForm> Form;
  std::unique_ptr<QTimer> Turns;
  fs::path ListFile;
  std::string ListBefore;
};

TEST_F(CalculatorRoadTest, F9WaitsForTheOtherInstanceRunsTheCalculatorOnceAndSimulates) {
  TOtherInstance other(kMorvantisLock);
  ASSERT_TRUE(other.Holds());
  // While the run waits, the window serves events: the status says why,
  // the progress window names the reaction, the calculator has not run.
  bool sawWait = false;
  std::string progress;
  EveryTurn([&] {
    if (sawWait || !Waiting()) return;
    sawWait = true;
    if (Window("Calculating Morvantis cross-sections") && MorvantisProgressForm)
      progress = MorvantisProgressForm->CrossSectionText->text().toStdString();
    EXPECT_FALSE(CalculatorRan());
    other.LetGo();
  });
  // The dialog: the carbon rows hold the new evaluated set, chosen.
  bool offered = false, chosen = false;
  int shown = 0;
  SetReactionsDialogAnswer([&](TZorvikForm& F) {
    auto& d = dynamic_cast<TReactForm&>(F);
    ++shown;
    while (d.Z[static_cast<std::size_t>(d.ActiveElement())] != 6 && d.NextButton->isEnabled())
      d.NextButton->click();
    for (TReactInput* r : d.ReactInputs) {
      const TCrSecData& set = *ListOfCrSecs->CrSecData[r->CrSecNr];
      if (set.FileName == std::string("Morvantis\\") + kOutputName + ".r33") {
        offered = !r->isHidden();
        chosen = ListOfCrSecs->Choose[r->CrSecNr];
      }
    }
    QTest::mouseClick(d.OKButton, Qt::LeftButton);
  });
  QTest::keyClick(Form.get(), Qt::Key_F9);
  Turns.reset();
  EXPECT_TRUE(sawWait);
  EXPECT_TRUE(other.Ended());
  EXPECT_EQ(progress, "Calculating C-12 aa cross-section...");
  EXPECT_EQ(Window("Calculating Morvantis cross-sections"), nullptr);

  // One run with the angle, the reaction and the output name.
  const std::vector<std::string> args = zorvik::test::FakeRecord(Calculator.Path());
  ASSERT_EQ(args.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(args.begin() + 1, args.end()),
            (std::vector<std::string>{"165.00", "C-12", "aa", kOutputName}));
  EXPECT_TRUE(fs::exists(Data.Path() / "Morvantis" / (std::string(kOutputName) + ".r33")));
  EXPECT_FALSE(fs::exists(Program.Path() / "CrSec" / (std::string(kOutputName) + ".r33")));
  const std::string list = ReadText(ListFile);
  EXPECT_EQ(ListBefore.find(kOutputName), std::string::npos);
  EXPECT_NE(list.find(kOutputName), std::string::npos);
  EXPECT_TRUE(LockFree(kMorvantisLock));
  EXPECT_TRUE(LockFree(kListLock));
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(offered);
  EXPECT_TRUE(chosen);
  EXPECT_TRUE(ReactionsChoosen);
  EXPECT_TRUE(Presenter.Boxes().empty()) << BoxTexts();

  // The run: panel 3 against chi-square recomputed from the two series.
  TRBSChart& chart = *Form->RBSChart();
  ASSERT_TRUE(chart.SimSeriesExists());
  std::vector<double> e, s;
  for (int i = 0; i < chart.ExpSeries->Count(); ++i) e.push_back(chart.ExpSeries->Counts(i));
  for (int i = 0; i < chart.SimSeries->Count(); ++i) s.push_back(chart.SimSeries->Counts(i));
  double chi2 = 0, red = 0;
  Chi2(e, s, *Regions, chi2, red);
  EXPECT_GT(chi2, 0);
  EXPECT_EQ(Form->StatusBarPanel(3)->text().toStdString(), Chi2Text(chi2, red));

  // A second run needs no calculation: the set is there in its version.
  fs::remove(Calculator.Path() / "fake.args");
  ReactionsChoosen = false;
  // The user comes back to the main window (no window manager does it here).
  QApplication::setActiveWindow(Form.get());
  QTest::keyClick(Form.get(), Qt::Key_F9);
  EXPECT_EQ(shown, 2) << BoxTexts();
  EXPECT_FALSE(CalculatorRan());
  EXPECT_EQ(ReadText(ListFile), list);
}

TEST_F(CalculatorRoadTest, EscDuringTheLockWaitEndsTheCommandWithNothingChanged) {
  TOtherInstance other(kMorvantisLock);
  ASSERT_TRUE(other.Holds());
  bool sawWait = false;
  EveryTurn([&] {
    if (sawWait || !Waiting()) return;
    sawWait = true;
    QTest::keyClick(QApplication::activeWindow(), Qt::Key_Escape);
  });
  int shown = 0;
  SetReactionsDialogAnswer([&](TZorvikForm&) { ++shown; });
  Form->MenuAction("Reactions")->trigger();
  Turns.reset();
  EXPECT_TRUE(sawWait);
  EXPECT_EQ(shown, 0);
  EXPECT_FALSE(ReactionsChoosen);
  EXPECT_FALSE(CalculatorRan());
  EXPECT_EQ(ReadText(ListFile), ListBefore);
  EXPECT_EQ(Window("Calculating Morvantis cross-sections"), nullptr);
  EXPECT_TRUE(Presenter.Boxes().empty()) << BoxTexts();
  EXPECT_NE(Form->StatusBarPanel(0)->text().toStdString(), WaitingForInstanceText);
  // The other instance still holds its lock; ours was never taken.
  EXPECT_FALSE(LockFree(kMorvantisLock));
  other.LetGo();
  EXPECT_TRUE(other.Ended());
  EXPECT_TRUE(LockFree(kMorvantisLock));
}

TEST_F(CalculatorRoadTest, AFailingCalculatorFreesBothLocksAndLeavesTheListFile) {
  Fake.ExitCode = 2;
  zorvik::test::InstallFakeMorvantis(Calculator.Path(), Fake);
  int shown = 0;
  SetReactionsDialogAnswer([&](TZorvikForm&) { ++shown; });
  Form->MenuAction("Reactions")->trigger();
  EXPECT_TRUE(CalculatorRan());
  EXPECT_EQ(shown, 0);
  EXPECT_FALSE(ReactionsChoosen);
  ASSERT_EQ(Presenter.Boxes().size(), 1u) << BoxTexts();
  EXPECT_EQ(Presenter.Boxes()[0].Title, "Unable to run Morvantis");
  EXPECT_EQ(Presenter.Boxes()[0].Text,
            "The program Morvantis was started but indicated a problem. ReturnValue: 2.");
  EXPECT_TRUE(LockFree(kMorvantisLock));
  EXPECT_TRUE(LockFree(kListLock));
  EXPECT_EQ(Window("Calculating Morvantis cross-sections"), nullptr);
  EXPECT_EQ(ReadText(ListFile), ListBefore);
  EXPECT_TRUE(Form->MenuAction("Reactions")->isEnabled());
}

TEST_F(CalculatorRoadTest, TheGammaModeRunsNoCalculator) {
  Form->SetSimulationMode(1);
  EXPECT_TRUE(Form->CreateMorvantisCrSecs());
  EXPECT_FALSE(CalculatorRan());
  EXPECT_EQ(ReadText(ListFile), ListBefore);
  // In mode 0 the same call runs it.
  Form->SetSimulationMode(0);
  EXPECT_TRUE(Form->CreateMorvantisCrSecs());
  EXPECT_TRUE(CalculatorRan());
  EXPECT_NE(ReadText(ListFile), ListBefore);
}

}  // namespace
