// The fit as the user runs it: the example opened, the fit window's Fit
// pressed, the main window fits, simulates the fitted state and shows the
// fit results; a fit with nothing to fit or with invalid input.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "formats/Startup.h"
#include "formats/idf/IDFAccess.h"
#include "gui/dialogs/FitForm.h"
#include "gui/dialogs/Registration.h"
#include "gui/main/DialogMakers.h"
#include "gui/main/FitResultForm.h"
#include "gui/main/MainForm.h"
#include "gui/main/Messages.h"
#include "gui/main/Preferences.h"
#include "gui/main/RBSChart.h"
#include "physics/transport/Layer.h"
#include "physics/transport/Target.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramIdentity.h"
#include "platform/StatusSink.h"
#include "simulation/FitResults.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"
#include "tests/common/TestEnvironment.h"
#include "tests/gui/Screenshot.h"

namespace {

namespace pf = zorvik::platform;
using namespace zorvik::gui;

const std::string kExample = std::string(ZORVIK_FIXTURES_DIR) + "/../../examples/AuOnSi.xzvk";

// The private messages that reach the main window, in order.
class TPostedMessages : public QObject {
 public:
  // The watched object has to outlive the recorder, whose destructor calls it again to remove the
  // filter. The tests keep the recorder as a local, so it goes before the main window does.
  explicit TPostedMessages(QObject* Watched) : FTarget(Watched) {
    Watched->installEventFilter(this);
  }
  ~TPostedMessages() override { FTarget->removeEventFilter(this); }
  std::vector<TMessage> Seen;
  bool Contains(unsigned Msg, std::uintptr_t WParam) const {
    for (const TMessage& m : Seen)
      if (m.Msg == Msg && m.WParam == WParam) return true;
    return false;
  }

 protected:
  // Returns false in all cases, so the window still receives what is recorded here.
  bool eventFilter(QObject* Object, QEvent* Event) override {
    // The type is compared before the cast, for the window gets many other events that are not of
    // this class.
    if (Object == FTarget && Event->type() == TAppMessageEvent::EventType())
      Seen.push_back(static_cast<TAppMessageEvent*>(Event)->Message());
    return false;
  }

 private:
  QObject* FTarget;
};

// Builds the main window, the fit window and the results window around the opened example, with
// the message boxes recorded. Tests then tick parameters in FitForm, move the model away from the
// file's values and start a fit, either directly through FitSpectrum() or by the posted message
// that the Fit button sends.
class MainFormFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::SetProgramArguments({pf::ExecutablePath()});
    pf::DeclareMainProgram(true);
    ZorvikStartup();
    MessageDlgX->GetLastMessage();
    PreferencesInitialization();
    // Installed before anything can show a box, so that boxes land in the recorder, which also
    // supplies the answers.
    pf::InstallMessagePresenter(&Presenter);
    MessageDlgX->ShowMessage = true;
    RegisterDialogs();
    Form = std::make_unique<TMainForm>();
    MainForm = Form.get();
    // The fixture owns the window through its interface, while the tests reach the same window
    // through the global FitForm, which is checked for null below.
    Settings = MakeFitForm(nullptr);
    Results = std::make_unique<TFitResultForm>();
    Form->resize(900, 560);
    Form->show();
    ASSERT_TRUE(Form->OpenZVKFile(kExample, -1));
    // The example must open without a box, since the tests count boxes from zero.
    ASSERT_TRUE(Presenter.Boxes().empty());
    ASSERT_NE(FitForm, nullptr);
    // A small fit.
    FitForm->SetMaxIterations(20);
    for (QCheckBox* c : {FitForm->CalibCheck, FitForm->NdOCheck, FitForm->CompositionCheck,
                         FitForm->RoughnessCheck, FitForm->ShowErrorCheck})
      c->setChecked(false);
  }
  void TearDown() override {
    // Comes first because a failed ASSERT leaves a test before it has removed its own pump. That
    // pump is a local of the test, so the installed pointer would outlive it.
    pf::InstallEventPump(nullptr);
    Results.reset();
    Settings.reset();
    UnregisterDialogs();
    // The global pointer is cleared before the window is destroyed, so nothing can reach it half
    // gone.
    MainForm = nullptr;
    Form.reset();
    pf::InstallMessagePresenter(nullptr);
    PreferencesFinalization();
    ZorvikShutdown();
    // Set up again after the shutdown, for the tests that follow in the same program.
    IDFAccessInitialization();
    pf::SetProgramArguments({});
    pf::DeclareMainProgram(false);
  }

  // Joins title and text for the failure messages. GoogleTest evaluates the streamed part just
  // when a check fails, so taking element 0 after a check for no boxes finds at least one.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const pf::MessageBoxContent& b : Presenter.Boxes())
      texts.push_back(b.Title + ": " + b.Text);
    return texts;
  }

  // Declared first, hence built before the other members and destroyed after them, so the windows
  // live entirely within the isolated settings.
  zorvik::test::TIsolatedSettings Env;
  pf::RecordingMessagePresenter Presenter;
  std::unique_ptr<TMainForm> Form;
  std::unique_ptr<IFitSettings> Settings;
  std::unique_ptr<TFitResultForm> Results;
};

// Starts 20 % above the file's value and expects the fit to come back to within 1 %, with the
// whole path used: click, posted message, fit, final simulation and change messages.
TEST_F(MainFormFitTest, TheUserFitsParticlesTimesSolidAngleFromTheFitWindow) {
  const double fileNdO = ::Setup->NdO;
  ASSERT_GT(fileNdO, 0);
  ::Setup->NdO = 1.2 * fileNdO;
  // Set to true so that the fit's own marking of the document as unsaved can be seen below.
  DataSaved = true;
  // The fit window as the user sees it: only "Particles*sr" and the errors ticked.
  Form->FitToolButton->trigger();
  ASSERT_TRUE(FitForm->isVisible());
  QApplication::setActiveWindow(FitForm);
  ASSERT_TRUE(QTest::qWaitForWindowActive(FitForm));
  // On the box, where the user clicks.
  for (QCheckBox* c : {FitForm->NdOCheck, FitForm->ShowErrorCheck})
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(8, c->height() / 2));
  // Confirms that the clicks hit their boxes; otherwise a missed click would look like a failure
  // of the fit.
  ASSERT_TRUE(FitForm->NdOChecked());
  ASSERT_TRUE(FitForm->ShowErrorChecked());
  ASSERT_FALSE(FitForm->CalibChecked());
  // While the fit runs the document commands wait.
  pf::RecordingEventPump pump;
  // Starts as true, the bad outcome, so the test cannot pass if the pump is not called during the
  // fit.
  bool busySeen = false, openDuringFit = true;
  pump.OnProcessMessages = [&] {
    // The pump is also called outside the fit; just the first call made while a fit runs is looked
    // at.
    if (busySeen || !Form->FittingSpectrum) return;
    busySeen = true;
    openDuringFit = Form->FileOpen->isEnabled() || Form->FitToolButton->isEnabled();
  };
  pf::InstallEventPump(&pump);
  TPostedMessages posted(Form.get());
  // The click merely posts the request; the fit runs when the posted events are delivered in the
  // next line.
  QTest::mouseClick(FitForm->OKButton, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(Form.get());
  // The changes the fit posts.
  QCoreApplication::sendPostedEvents(Form.get());
  pf::InstallEventPump(nullptr);
  EXPECT_TRUE(Presenter.Boxes().empty()) << BoxTexts()[0];
  EXPECT_TRUE(busySeen);
  EXPECT_FALSE(openDuringFit);
  EXPECT_NEAR(::Setup->NdO, fileNdO, 0.01 * fileNdO);
  EXPECT_TRUE(posted.Contains(WM_FITPERFORM, 0));
  // The fitted value belongs to the setup, so a setup change is posted and no target change. The
  // composition fit below expects the reverse.
  EXPECT_TRUE(posted.Contains(WM_SETUPCHANGE, 0));
  EXPECT_FALSE(posted.Contains(WM_SETUPCHANGE, 4));
  EXPECT_FALSE(posted.Contains(WM_TARGETCHANGE, 0));
  EXPECT_FALSE(DataSaved);
  EXPECT_FALSE(Form->FittingSpectrum);
  EXPECT_TRUE(Form->FileOpen->isEnabled());
  // The chart shows the final simulation: a simulation of the fitted model
  // gives the same series.
  const TRBSChart& chart = *Form->RBSChart();
  ASSERT_GT(chart.SimSeries->Count(), 100);
  std::vector<double> fitted;
  // Copied out because the simulation that follows overwrites the series.
  for (int i = 0; i < chart.SimSeries->Count(); ++i) fitted.push_back(chart.SimSeries->Counts(i));
  ASSERT_TRUE(Form->SimulateSpectrum());
  ASSERT_EQ(chart.SimSeries->Count(), static_cast<int>(fitted.size()));
  for (int i = 0; i < chart.SimSeries->Count(); i += 50)
    EXPECT_DOUBLE_EQ(chart.SimSeries->Counts(i), fitted[static_cast<std::size_t>(i)]) << i;
  // Particles*sr alone is scaled to the counts: no simplex, no error
  // estimate and no results window.
  ASSERT_NE(FitResultForm, nullptr);
  EXPECT_FALSE(FitResultForm->isVisible());
  Form->RBSChart()->replot();
  zorvik::test::SaveScreenshot(*Form, "MainFormFitted");
}

TEST_F(MainFormFitTest, ACompositionFitWithErrorsShowsTheFitResults) {
  TLayer& gold = *::Target->Layer[1];
  // With a single element the layer's composition is one free parameter, which the headline of the
  // results repeats.
  ASSERT_EQ(gold.NumElements, 1);
  const double amount = gold.GetElementAmount(1);
  // The start is 5 % off and the result may be 2 % off, so an amount left untouched would not
  // pass.
  gold.SetElementAmount(1, 1.05 * amount);
  FitForm->CompositionCheck->setChecked(true);
  FitForm->ShowErrorCheck->setChecked(true);
  FitForm->SetLayerNr(1);
  FitForm->SetMaxIterations(40);
  FitForm->SetMaxError(0.02);
  TPostedMessages posted(Form.get());
  SendMessageFitPerform(0);
  QCoreApplication::sendPostedEvents(Form.get());
  QCoreApplication::sendPostedEvents(Form.get());
  ASSERT_TRUE(Presenter.Boxes().empty()) << BoxTexts()[0];
  // Read through ::Target again instead of through gold, so the check does not depend on the layer
  // object surviving the fit.
  EXPECT_NEAR(::Target->Layer[1]->GetElementAmount(1), amount, 0.02 * amount);
  EXPECT_TRUE(posted.Contains(WM_TARGETCHANGE, 0));
  EXPECT_FALSE(posted.Contains(WM_SETUPCHANGE, 0));
  // The results window with its headline for one parameter of layer 1.
  ASSERT_NE(FitResultForm, nullptr);
  EXPECT_TRUE(FitResultForm->isVisible());
  EXPECT_EQ(FitResultForm->Label1->text().toStdString(), "Number of fit parameters: 1   Layer: 1");
  // Opened over the main window, not in a corner of the screen.
  EXPECT_LE((FitResultForm->frameGeometry().center() - Form->frameGeometry().center())
                .manhattanLength(),
            2);
  EXPECT_TRUE(FitResultForm->ResultLabel[1]->text().endsWith(
      QString::fromUtf8(" 10\u00B9\u2075 atoms/cm\u00B2")))
      << FitResultForm->ResultLabel[1]->text().toStdString();
  Form->RBSChart()->replot();
  zorvik::test::SaveScreenshot(*Form, "MainFormFittedComposition");
  zorvik::test::SaveScreenshot(*FitResultForm, "FitResultsAfterFit");
}

TEST_F(MainFormFitTest, AFitStoppedAtItsIterationLimitSaysSoAndKeepsItsValues) {
  TLayer& gold = *::Target->Layer[1];
  const double amount = gold.GetElementAmount(1);
  gold.SetElementAmount(1, 1.2 * amount);
  // Simulated with the altered amount first, so that the chi-square remembered below belongs to
  // the state the fit starts from.
  ASSERT_TRUE(Form->SimulateSpectrum());
  ASSERT_GT(::Regions->Chi2Red, 0);
  const double before = ::Regions->Chi2Red;
  FitForm->CalibCheck->setChecked(true);
  FitForm->CompositionCheck->setChecked(true);
  FitForm->SetLayerNr(1);
  FitForm->SetMaxIterations(3);
  // An error limit this small together with 3 iterations makes the iteration count end the fit.
  FitForm->SetMaxError(1e-9);
  EXPECT_FALSE(Form->FitSpectrum());
  ASSERT_EQ(Presenter.Boxes().size(), 1u) << BoxTexts()[0];
  const pf::MessageBoxContent& box = Presenter.Boxes()[0];
  EXPECT_EQ(box.Title, "Fit failed");
  const std::string head =
      "Fit failed to reach desired accuracy\r\n\r\nThe fit stopped after 3 of 3 iterations";
  // rfind with start 0 can match at the beginning alone, so this tests for a prefix; the rest of
  // the text is checked piece by piece.
  EXPECT_EQ(box.Text.rfind(head, 0), 0u) << box.Text;
  EXPECT_NE(box.Text.find("are kept"), std::string::npos) << box.Text;
  EXPECT_NE(box.Text.find("\u03a7\u00b2\u1d63: " + FloatToStrX(3, before) + " \u2192 " +
                          FloatToStrX(3, ::Regions->Chi2Red)),
            std::string::npos)
      << box.Text;
  // The values found stay in the model.
  EXPECT_NE(::Target->Layer[1]->GetElementAmount(1), 1.2 * amount);
  EXPECT_LT(::Regions->Chi2Red, before);
}

TEST_F(MainFormFitTest, NothingToFitAndInvalidInputEndWithTheirBoxes) {
  // Nothing ticked: the fit fails after the final simulation.
  const double ndo = ::Setup->NdO;
  // No simulated series exists yet, so finding one after the failed fit proves that the final
  // simulation ran.
  ASSERT_FALSE(Form->RBSChart()->SimSeriesExists());
  EXPECT_FALSE(Form->FitSpectrum());
  EXPECT_TRUE(Form->RBSChart()->SimSeriesExists());
  ASSERT_EQ(Presenter.Boxes().size(), 1u);
  EXPECT_EQ(Presenter.Boxes()[0].Title, "Fit failed");
  EXPECT_EQ(Presenter.Boxes()[0].Text, "Nothing to fit. All parameters are fixed.");
  EXPECT_EQ(::Setup->NdO, ndo);

  // Invalid input: without reactions (their dialog cannot be shown here)
  // the fit stops before it starts.
  Presenter.Clear();
  // One parameter is ticked this time, so the fit has work to do and the missing reactions are
  // what stops it.
  FitForm->NdOCheck->setChecked(true);
  ::Setup->NdO = 2 * ndo;
  ReactionsChoosen = false;
  EXPECT_FALSE(Form->FitSpectrum());
  ASSERT_FALSE(Presenter.Boxes().empty());
  EXPECT_EQ(Presenter.Boxes().back().Title, "Unable to calculate a spectrum");
  // The refused fit leaves the doubled value alone: it neither fits nor resets it.
  EXPECT_EQ(::Setup->NdO, 2 * ndo);
  EXPECT_FALSE(Form->FittingSpectrum);
}

TEST_F(MainFormFitTest, AFitThatRaisesEndsWithTheFinalSimulation) {
  // The calibration is ticked because particles times solid angle alone is scaled directly and
  // would not enter the simplex.
  FitForm->CalibCheck->setChecked(true);
  const double a = ::Setup->Calibration.Geta();
  pf::RecordingEventPump pump;
  bool raised = false;
  pump.OnProcessMessages = [&] {
    // Throws once, and during a fit. Later calls, such as those of the final simulation, pass
    // through undisturbed.
    if (raised || !Form->FittingSpectrum) return;
    raised = true;
    throw std::runtime_error("no memory for the simplex");
  };
  pf::InstallEventPump(&pump);
  // Called directly, the exception reaches the caller after the final run.
  ASSERT_FALSE(Form->RBSChart()->SimSeriesExists());
  EXPECT_THROW(Form->FitSpectrum(), std::runtime_error);
  ASSERT_TRUE(raised);
  EXPECT_FALSE(Form->FittingSpectrum);
  EXPECT_TRUE(Form->RBSChart()->SimSeriesExists());
  EXPECT_DOUBLE_EQ(::Setup->Calibration.Geta(), a) << "the fit restores the model";
  // From the fit window, the message loop gets the fit's warning instead.
  raised = false;
  Presenter.Clear();
  // Started by message, the exception would have to pass through Qt's event delivery, which does
  // not support that. It is therefore expected to end as a box with the exception's text.
  SendMessageFitPerform(0);
  QCoreApplication::sendPostedEvents(Form.get());
  QCoreApplication::sendPostedEvents(Form.get());
  pf::InstallEventPump(nullptr);
  ASSERT_TRUE(raised);
  ASSERT_FALSE(Presenter.Boxes().empty());
  EXPECT_EQ(Presenter.Boxes().back().Title, "Fit failed");
  EXPECT_EQ(Presenter.Boxes().back().Text, "no memory for the simplex");
  EXPECT_FALSE(Form->FittingSpectrum);
}

TEST_F(MainFormFitTest, AFitAskedForWhileOneRunsIsRefusedAndTheRunningOneGoesOn) {
  FitForm->NdOCheck->setChecked(true);
  ::Setup->NdO *= 1.1;
  pf::RecordingEventPump pump;
  // -1 means not tried yet, 0 refused and 1 accepted, so a pump that was not called during the fit
  // is told apart from a refusal.
  int nested = -1;
  pump.OnProcessMessages = [&] {
    if (nested != -1 || !Form->FittingSpectrum) return;
    // Called from inside the running fit, whose frames are still on the stack; it must return
    // false without disturbing them.
    nested = Form->FitSpectrum() ? 1 : 0;
  };
  pf::InstallEventPump(&pump);
  // A fit can fail without a box, so the text is taken just when there is one.
  EXPECT_TRUE(Form->FitSpectrum()) << (BoxTexts().empty() ? "" : BoxTexts()[0]);
  pf::InstallEventPump(nullptr);
  EXPECT_EQ(nested, 0);
  EXPECT_FALSE(Form->FittingSpectrum);
}

}  // namespace
