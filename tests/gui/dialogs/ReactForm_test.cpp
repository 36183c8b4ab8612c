// The Reactions dialog over the program's model and installed data, shown
// by the main window's commands: chosen, cancelled, filtered and restored;
// the run that follows with its chi-square, and the check of the input.

#include "gui/dialogs/ReactForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "formats/Startup.h"
#include "formats/idf/IDFAccess.h"
#include "gui/dialogs/Registration.h"
#include "gui/dialogs/TargetForm.h"
#include "gui/main/DialogMakers.h"
#include "gui/main/Edits.h"
#include "gui/main/MainForm.h"
#include "gui/main/Preferences.h"
#include "gui/main/RBSChart.h"
#include "gui/main/Commands.h"
#include "gui/main/WarningsForm.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Isotope.h"
#include "physics/transport/Layer.h"
#include "physics/transport/Target.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramIdentity.h"
#include "platform/StatusSink.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Regions.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "tests/common/TestEnvironment.h"
#include "tests/gui/Screenshot.h"
#include "validation/ExpertSystem.h"

namespace {

namespace pf = zorvik::platform;
using namespace zorvik::gui;

// The path climbs two levels from the fixtures directory, so the examples folder has to stay
// beside the fixtures' parent. SetUp opens this project for each test, and the tests rely on its
// content: two elements, Si and Au, with gold in the first layer.
const std::string kExample = std::string(ZORVIK_FIXTURES_DIR) + "/../../examples/AuOnSi.xzvk";

// State of one data set: its two flags and its energy window. The defaulted comparison is exact
// for the doubles too, so a restored window must be identical to the old one, not merely close.
struct TChoice {
  bool Choose;
  bool UserSelected;
  double EMin, EMax;
  bool operator==(const TChoice&) const = default;
};

// Copies the state of the global list, whose entries count from 1, into a vector counting from 0:
// entry 1 lands in v[0]. As the values are copied, a snapshot taken before an edit stays as it
// was, and comparing two of them also notices a changed number of data sets.
std::vector<TChoice> Choices() {
  std::vector<TChoice> v;
  for (int i = 1; i <= ListOfCrSecs->NumberOfCrSecs; ++i)
    v.push_back({ListOfCrSecs->Choose[i], ListOfCrSecs->UserSelected[i],
                 ListOfCrSecs->CrSecData[i]->EMin, ListOfCrSecs->CrSecData[i]->EMax});
  return v;
}

// The program's model with the example opened and its reactions cleared,
// as a change of the target leaves them; boxes recorded.
class ReactFormTest : public ::testing::Test {
 protected:
  // Builds the state the tests start from, in order: program start-up, preferences, recorder for
  // message boxes, dialogs, main window, example file. A fatal assertion here skips the test body,
  // while TearDown still runs.
  void SetUp() override {
    pf::SetProgramArguments({pf::ExecutablePath()});
    pf::DeclareMainProgram(true);
    ZorvikStartup();
    MessageDlgX->GetLastMessage();
    PreferencesInitialization();
    // Installed before the window exists and the file is read, so a box raised by either is
    // recorded; the assertion after OpenZVKFile then proves there was none.
    pf::InstallMessagePresenter(&Presenter);
    MessageDlgX->ShowMessage = true;
    RegisterDialogs();
    Form = std::make_unique<TMainForm>();
    Form->resize(800, 600);
    Form->show();
    QApplication::setActiveWindow(Form.get());
    // Qt delivers a window's shortcuts such as F9 only while that window is active, so the key
    // clicks of the tests depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    ASSERT_TRUE(Form->OpenZVKFile(kExample, -1));
    ASSERT_TRUE(Presenter.Boxes().empty());
    // With this flag down a calculation has to ask for reactions first. Tests that are not about
    // the question set it to true themselves.
    ReactionsChoosen = false;
  }
  void TearDown() override {
    // The answer goes first: its callback holds the fixture's this pointer or references to locals
    // of a test body that has already ended.
    SetReactionsDialogAnswer(nullptr);
    UnregisterDialogs();
    if (WarningsForm) delete WarningsForm;
    Form.reset();
    delete MainForm;
    MainForm = nullptr;
    // The presenter is a member of the fixture, so the global pointer to it must be gone before
    // the fixture is destroyed. It stays installed until the windows are deleted.
    pf::InstallMessagePresenter(nullptr);
    PreferencesFinalization();
    ZorvikShutdown();
    // The shut-down ends the data-file layer the whole test program shares.
    IDFAccessInitialization();
    pf::SetProgramArguments({});
    pf::DeclareMainProgram(false);
  }
  // The dialog's answer: Act on the shown dialog, then press the button.
  void Answer(std::function<void(TReactForm&)> Act, bool Ok) {
    // Act and Ok are captured by value because the callback runs later, when a command opens the
    // dialog and Answer has long returned. A fatal assertion inside Act leaves only Act, so the
    // button is still pressed and the dialog does not stay open. The callback remains set for
    // further openings, each counted in Shown.
    SetReactionsDialogAnswer([this, Act, Ok](TZorvikForm& F) {
      auto& d = dynamic_cast<TReactForm&>(F);
      ++Shown;
      if (Act) Act(d);
      QTest::mouseClick(Ok ? d.OKButton : d.CancelButton, Qt::LeftButton);
      // A refused OK leaves the dialog open: Cancel ends it.
      if (d.ModalResult() == pf::mrNone) QTest::mouseClick(d.CancelButton, Qt::LeftButton);
    });
  }
  // One comparison with this list checks the number of boxes, their order and their kind together.
  std::vector<std::string> BoxTitles() const {
    std::vector<std::string> t;
    for (const pf::MessageBoxContent& b : Presenter.Boxes()) t.push_back(b.Title);
    return t;
  }

  // Declared first, so the isolated settings exist before the other members are built and outlive
  // them on destruction.
  zorvik::test::TIsolatedSettings Env;
  pf::RecordingMessagePresenter Presenter;
  std::unique_ptr<TMainForm> Form;
  // Counts how often the dialog was opened, which tells a run that asked from one that went
  // straight on.
  int Shown = 0;
};

// Follows the whole path: F9 with no reactions chosen opens the dialog, OK accepts the choice, the
// simulation runs and the status bar shows its chi-square. All this is finished when keyClick
// returns, so the checks need no waiting.
TEST_F(ReactFormTest, CalculateAsksForReactionsThenRunsAndShowsChiSquare) {
  Answer(
      [](TReactForm& d) {
        EXPECT_EQ(d.windowTitle(), "Reactions");
        EXPECT_EQ(d.NumElements, 2);  // Si, Au
        EXPECT_EQ(d.ElNumLabel->text(), "Total number of elements in the target: 2");
        // The dialog opens on the first of two elements, hence nothing to go back to and one to go
        // on to.
        EXPECT_FALSE(d.PrevButton->isEnabled());
        EXPECT_TRUE(d.NextButton->isEnabled());
        EXPECT_FALSE(d.ReactInputs.empty());
        // The energy window's labels and edits stand side by side.
        for (const TReactInput* r : d.ReactInputs) {
          // QRect::right() is the last pixel column inside the rectangle, so a strict comparison
          // suffices: a label at x 0 with width 40 has right() 39 and may be followed by an edit
          // at 40.
          EXPECT_LT(r->EMinLabel->geometry().right(), r->EMinEdit->x());
          EXPECT_LT(r->EMinEdit->geometry().right(), r->EMaxLabel->x());
          EXPECT_LT(r->EMaxLabel->geometry().right(), r->EMaxEdit->x());
          EXPECT_LE(r->EMaxEdit->geometry().right(), r->width());
          for (const zorvik::gui::TNumEdit* e : {r->EMinEdit, r->EMaxEdit})
            EXPECT_LT(e->fontMetrics().horizontalAdvance(e->text()), e->width()) << e->Text();
        }
        d.resize(900, 560);
        zorvik::test::SaveScreenshot(d, "reactform-AuOnSi");
      },
      true);
  QTest::keyClick(Form.get(), Qt::Key_F9);
  EXPECT_EQ(Shown, 1);
  EXPECT_TRUE(ReactionsChoosen);
  // No box is expected; if one came, its text is reported, which says more than a failed count.
  for (const pf::MessageBoxContent& b : Presenter.Boxes())
    ADD_FAILURE() << b.Title << ": " << b.Text;
  TRBSChart& chart = *Form->RBSChart();
  ASSERT_TRUE(chart.SimSeriesExists());
  // After OK every data set is the user's choice.
  for (int i = 1; i <= ListOfCrSecs->NumberOfCrSecs; ++i)
    EXPECT_TRUE(ListOfCrSecs->UserSelected[i]);
  // Panel 3 against chi-square recomputed from the two series.
  std::vector<double> e, s;
  // The counts are read back from the chart, so the figure is computed from the spectra on display
  // and the current fit regions.
  for (int i = 0; i < chart.ExpSeries->Count(); ++i) e.push_back(chart.ExpSeries->Counts(i));
  for (int i = 0; i < chart.SimSeries->Count(); ++i) s.push_back(chart.SimSeries->Counts(i));
  double chi2 = 0, red = 0;
  Chi2(e, s, *Regions, chi2, red);
  // A chi-square of 0 could also come from empty series or regions, and the comparisons below
  // would then prove little.
  EXPECT_GT(chi2, 0);
  EXPECT_EQ(Form->StatusBarPanel(3)->text().toStdString(), Chi2Text(chi2, red));
  EXPECT_EQ(Regions->Chi2, chi2);

  // Check input fills the hints window; its caption counts its items.
  Form->MenuAction("Tools > Check input")->trigger();
  ASSERT_NE(WarningsForm, nullptr);
  EXPECT_TRUE(WarningsForm->isVisible());
  EXPECT_FALSE(WarningsForm->WarningItems.empty());
  const TWarningItems& items = WarningsForm->WarningItems;
  EXPECT_EQ(WarningsForm->windowTitle().toStdString(),
            "Errors: " + std::to_string(items.NumberOfItems(wlError)) +
                "   Warnings: " + std::to_string(items.NumberOfItems(wlWarning)) +
                "   Hints: " + std::to_string(items.NumberOfItems(wlHint)));
  // The same items as the expert system finds on its own.
  TWarningItems again;
  // The expert system is run directly into a separate list, with the highest measured count and
  // the integral over channels 0 to Count() - 1. Only the number of items is compared, not their
  // texts.
  ProcessAll(true, *std::max_element(e.begin(), e.end()),
             IntegrateSeries(chart.ExpSeries, 0, chart.ExpSeries->Count() - 1), true, again);
  EXPECT_EQ(again.size(), items.size());
  zorvik::test::SaveScreenshot(*WarningsForm, "hints-after-check-input");
}

// The calculation is started, the dialog changes the list in several ways, and Cancel must undo
// them all. Since no reactions are then chosen, the calculation ends with its message box instead
// of a spectrum.
TEST_F(ReactFormTest, CancelGivesTheReactionsHeadingAndRestoresEveryChoice) {
  std::vector<TChoice> before;
  Answer(
      [&](TReactForm& d) {
        // Taken with the dialog already open, so it is the state on opening that Cancel must bring
        // back.
        before = Choices();
        ASSERT_FALSE(d.ReactInputs.empty());
        // The target's isotopes point into the list's data sets.
        for (int l = 1; l <= Target->NumberOfLayers(); ++l)
          Target->Layer[l]->InitCrSec(*ListOfCrSecs);
        // Makes sure at least one isotope holds a pointer into the list; otherwise the loop after
        // Cancel could read nothing and still pass.
        ASSERT_GT(Target->Layer[1]->Element[1]->Isotope[1]->NumCrSecs, 0);
        // "&Rutherford", a check box and an energy window.
        d.RutherfordButton->click();
        TReactInput* row = d.ReactInputs.front();
        // QTest clicks the centre of a widget by default, which in a check box wider than its
        // caption can miss the part that reacts. The point near the left edge hits the box itself.
        QTest::mouseClick(row->CheckBox, Qt::LeftButton, {}, QPoint(4, 8));
        row->EMinEdit->setText("123");
        // Setting the text by code does not leave the field; DoExit plays that part, so the entry
        // is handled as a typed one.
        row->EMinEdit->DoExit();
        // Proves that the edits reached the list. Without it, an unchanged list after Cancel would
        // say nothing about restoring.
        EXPECT_NE(Choices(), before);
      },
      false);
  Form->CalculateSpectrumClick();
  EXPECT_EQ(Shown, 1);
  EXPECT_FALSE(ReactionsChoosen);
  EXPECT_EQ(Choices(), before);
  // What the stacks still reference is alive (the sanitizer watches).
  double sum = 0;
  // Reads through every data-set pointer the isotopes were given while the dialog was open. Had
  // Cancel put new objects in place of the old ones, these reads would touch freed memory. The sum
  // only gives the reads a use; its value is not the point.
  for (int l = 1; l <= Target->NumberOfLayers(); ++l)
    for (int e = 1; e <= Target->Layer[l]->NumElements; ++e)
      for (int i = 1; i <= Target->Layer[l]->Element[e]->NumIsotopes; ++i) {
        const TIsotope& iso = *Target->Layer[l]->Element[e]->Isotope[i];
        for (int k = 1; k <= iso.NumCrSecs; ++k) sum += iso.CrSecData[k]->EMax;
      }
  EXPECT_GE(sum, 0);
  ASSERT_EQ(BoxTitles(), (std::vector<std::string>{"Unable to calculate a spectrum"}));
  // Searching backwards from position 0 can match only at the very start, so this is a test for
  // the prefix; the rest of the text is left open.
  EXPECT_EQ(Presenter.Boxes()[0].Text.rfind("Reaction cross-sections are not valid.\r\n", 0), 0u)
      << Presenter.Boxes()[0].Text;
}

TEST_F(ReactFormTest, TheDialogShowsAllItHoldsCentredAndEscapeRestoresTheList) {
  std::vector<TChoice> before;
  // Sets its own callback instead of using Answer, because the dialog is to be closed by the
  // Escape key and not by a button.
  SetReactionsDialogAnswer([&](TZorvikForm& F) {
    auto& d = dynamic_cast<TReactForm&>(F);
    ++Shown;
    // Qt posts layout requests as events; delivering them first means the geometry measured below
    // is the final one.
    QCoreApplication::sendPostedEvents();
    before = Choices();
    // Every button lies inside the window, none scrolled away.
    for (QPushButton* b : d.findChildren<QPushButton*>()) {
      ASSERT_TRUE(b->isVisible()) << b->text().toStdString();
      // A button's position is relative to its parent widget, so it is mapped into the dialog's
      // coordinates before the two rectangles are compared.
      const QRect r(b->mapTo(&d, QPoint(0, 0)), b->size());
      EXPECT_TRUE(d.rect().contains(r)) << b->text().toStdString() << " at " << r.x() << ","
                                        << r.y() << " in " << d.width() << "x" << d.height();
    }
    // Within the work area, centred on it.
    const QRect area = d.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(d.frameGeometry()));
    // Centres are whole pixels, so odd and even sizes can differ by one in each direction; a
    // Manhattan length of 2 allows just that.
    EXPECT_LE((d.frameGeometry().center() - area.center()).manhattanLength(), 2);
    zorvik::test::SaveScreenshot(d, "reactform-as-opened");
    // A change, then Escape where the focus is: the list as before.
    ASSERT_FALSE(d.ReactInputs.empty());
    TReactInput* row = d.ReactInputs.front();
    QTest::mouseClick(row->CheckBox, Qt::LeftButton, {}, QPoint(4, 8));
    d.NoRutherfordButton->click();
    ASSERT_NE(Choices(), before);
    // A real key press goes to the widget with the focus, so an edit that swallowed Escape would
    // be noticed here.
    QWidget* focus = d.focusWidget() ? d.focusWidget() : &d;
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_EQ(d.ModalResult(), pf::mrCancel);
    // If Escape had no effect, Cancel closes the dialog, and the test fails instead of waiting
    // forever.
    if (d.ModalResult() == pf::mrNone) QTest::mouseClick(d.CancelButton, Qt::LeftButton);
  });
  // Opens the dialog from its menu command, with no calculation behind it; cancelling must leave
  // the reactions unchosen here as well.
  Form->ReactionsMenuClick();
  EXPECT_EQ(Shown, 1);
  EXPECT_FALSE(ReactionsChoosen);
  EXPECT_EQ(Choices(), before);
}

TEST_F(ReactFormTest, F9AfterAThicknessChangeCalculatesAndAfterANewElementAsks) {
  // No action on the dialog, just OK. The same answer serves the second question at the end of
  // this test.
  Answer(nullptr, true);
  QTest::keyClick(Form.get(), Qt::Key_F9);
  ASSERT_EQ(Shown, 1);
  ASSERT_TRUE(ReactionsChoosen);
  TRBSChart& chart = *Form->RBSChart();
  ASSERT_TRUE(chart.SimSeriesExists());
  // The target dialog as the user works it: an edit typed into and left, OK.
  const auto editTarget = [this](const std::function<void(TTargetForm&)>& Edit) {
    Form->MenuAction("Target > Target...")->trigger();
    ASSERT_NE(TargetForm, nullptr);
    ASSERT_TRUE(TargetForm->isVisible());
    Edit(*TargetForm);
    TargetForm->OKButton->click();
    EXPECT_FALSE(TargetForm->isVisible());
    QCoreApplication::sendPostedEvents();
    // The main window active again, for its keys.
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  };
  const auto type = [](TEdit* E, const char* Text) {
    E->setText(Text);
    E->DoExit();
  };
  // Kept to prove that the typed thickness really reached the model; an ignored edit would also
  // leave the reactions chosen.
  const double gold = Target->Layer[1]->D;
  editTarget([&](TTargetForm& T) { type(T.DEdit, "500"); });
  ASSERT_NE(Target->Layer[1]->D, gold);
  EXPECT_TRUE(ReactionsChoosen);
  // A copy is needed, as the next run rewrites the same series.
  const std::vector<double> before = [&] {
    std::vector<double> v;
    for (int i = 0; i < chart.SimSeries->Count(); ++i) v.push_back(chart.SimSeries->Counts(i));
    return v;
  }();
  QTest::keyClick(Form.get(), Qt::Key_F9);
  EXPECT_EQ(Shown, 1) << "no new element: no new question";
  ASSERT_TRUE(chart.SimSeriesExists());
  std::vector<double> after;
  for (int i = 0; i < chart.SimSeries->Count(); ++i) after.push_back(chart.SimSeries->Counts(i));
  EXPECT_NE(after, before) << "a thinner gold layer simulated";
  // Silver added to the gold layer: its reactions are to be chosen.
  editTarget([&](TTargetForm& T) {
    // The number of elements is raised first, so that the second input row is in use before it is
    // filled. The concentrations 0.9 and 0.1 sum to 1, as a valid layer requires.
    type(T.NumElEdit, "2");
    type(T.ElementInput[2]->ElementNameEdit, "Ag");
    type(T.ElementInput[1]->ElementConcEdit, "0.9");
    type(T.ElementInput[2]->ElementConcEdit, "0.1");
  });
  // 47 is the atomic number of silver. Unlike the new thickness, the new element must take back
  // the choice of reactions.
  ASSERT_TRUE(Target->ContainsElement(47));
  EXPECT_FALSE(ReactionsChoosen);
  QTest::keyClick(Form.get(), Qt::Key_F9);
  EXPECT_EQ(Shown, 2);
  EXPECT_TRUE(ReactionsChoosen);
  for (const pf::MessageBoxContent& b : Presenter.Boxes())
    ADD_FAILURE() << b.Title << ": " << b.Text;
}

TEST_F(ReactFormTest, FilterAndElementButtons) {
  Answer(
      [](TReactForm& d) {
        // The filter is on when the dialog opens, and the angle range can be edited only while it
        // is on.
        ASSERT_TRUE(d.FilterCheck->isChecked());
        EXPECT_TRUE(d.AngleRangeEdit->isEnabled());
        EXPECT_EQ(d.AngleRangeEdit->text(), "5.0");
        d.FilterCheck->click();
        EXPECT_FALSE(d.AngleRangeEdit->isEnabled());
        // isHidden() reports whether the row itself was hidden, whereas isVisible() would also
        // depend on the widgets around it.
        for (TReactInput* r : d.ReactInputs) EXPECT_FALSE(r->isHidden());
        d.FilterCheck->click();
        d.NextButton->click();
        EXPECT_EQ(d.ActiveElement(), 2);
        EXPECT_TRUE(d.PrevButton->isEnabled());
        EXPECT_FALSE(d.NextButton->isEnabled());
        // A click on a disabled button is ignored by Qt, so the last element stays the active one.
        d.NextButton->click();
        EXPECT_EQ(d.ActiveElement(), 2);
        // Every row of the element shown is a data set of it.
        for (TReactInput* r : d.ReactInputs)
          EXPECT_EQ(ListOfCrSecs->CrSecData[r->CrSecNr]->ZAA, d.Z[2]);
      },
      false);
  Form->ReactionsMenuClick();
  EXPECT_EQ(Shown, 1);
}

TEST_F(ReactFormTest, WithoutADisplayNothingIsShownAndTheRunStops) {
  // No answer of a test on the offscreen platform: as a hidden server.
  EXPECT_EQ(RunReactionsDialog(Form.get()), pf::mrCancel);
  EXPECT_EQ(MessageDlgX->GetLastMessage(), ReactionsWithoutDisplayText);
  EXPECT_TRUE(Presenter.Boxes().empty());
  Form->CalculateSpectrumClick();
  // Both outcomes are accepted: the form was never created, or it exists but is not on screen.
  EXPECT_TRUE(!ReactForm || !ReactForm->isVisible());
  EXPECT_FALSE(ReactionsChoosen);
  ASSERT_EQ(BoxTitles(), (std::vector<std::string>{"Unable to calculate a spectrum"}));
  EXPECT_EQ(Presenter.Boxes()[0].Text.rfind("Reaction cross-sections are not valid.\r\n", 0), 0u);
  EXPECT_FALSE(Form->RBSChart()->SimSeriesExists());
}

TEST_F(ReactFormTest, BadTargetAndFoilGiveOneBoxFoilFirst) {
  // Declares the reactions chosen, so that only target and foil are at fault; the search for
  // "Reaction" below confirms that this part stays silent.
  ReactionsChoosen = true;
  // Concentrations of the target's first layer no longer sum up; the foil
  // gets a layer with an element without atomic data.
  TLayer& layer = *Target->Layer[1];
  // Halving one concentration spoils the sum: a single element with 1 would leave 0.5.
  layer.Element[1]->c *= 0.5;
  ASSERT_TRUE(Foil->AddLayer(nullptr));
  TLayer& foil = *Foil->Layer[1];
  ASSERT_TRUE(foil.AddElement(nullptr));
  foil.Element[1]->Z = -1;
  foil.Element[1]->Name = "Xx";
  foil.Element[1]->c = 1;
  const std::string msg = SimulateInputErrors(true);
  const auto f = msg.find("The 'Foil' is not valid.\r\n");
  const auto t = msg.find("The 'Target' is not valid.\r\n");
  // Both positions must be found before they are compared. npos is the largest value of its type,
  // so a missing target message would otherwise pass as coming after the foil's.
  ASSERT_NE(f, std::string::npos) << msg;
  ASSERT_NE(t, std::string::npos) << msg;
  EXPECT_LT(f, t);
  EXPECT_EQ(msg.find("Reaction"), std::string::npos);
  EXPECT_TRUE(Form->SimulateInputError());
  // A single title shows that collecting the text with SimulateInputErrors raised no box; only the
  // form's own check did.
  EXPECT_EQ(BoxTitles(), (std::vector<std::string>{"Unable to calculate a spectrum"}));
}

}  // namespace

namespace {

// The current target as one column of a targets array, then N.
std::vector<double> TargetColumn(int N) {
  // Layout of a column: number of layers, then for each layer its element count, the pairs of Z
  // and c, and D; after the layers a 0 and, unless N is negative, N. One layer of pure gold with D
  // 500 and N 2 gives 1, 1, 79, 1, 500, 0, 2.
  std::vector<double> v{static_cast<double>(Target->NumberOfLayers())};
  for (int l = 1; l <= Target->NumberOfLayers(); ++l) {
    const TLayer& layer = *Target->Layer[l];
    v.push_back(layer.NumElements);
    for (int e = 1; e <= layer.NumElements; ++e) {
      v.push_back(layer.Element[e]->Z);
      v.push_back(layer.Element[e]->c);
    }
    v.push_back(layer.D);
  }
  v.push_back(0);  // target-out shift
  if (N >= 0) v.push_back(N);
  return v;
}

TTargetsArray Columns(const std::vector<std::vector<double>>& Cols) {
  // The data are stored row by row. Columns 1, 2, 3 and 4 on its own give ColHigh 2, RowHigh 3 and
  // the data 1, 4, 2, 0, 3, 0. A target column built without N, set beside one with N, therefore
  // ends in a 0 in that last row.
  TTargetsArray a;
  a.ColHigh = static_cast<int>(Cols.size());
  for (const auto& c : Cols) a.RowHigh = std::max(a.RowHigh, static_cast<int>(c.size()));
  // Shorter columns end in zeros, as a client's rectangular array.
  for (int r = 0; r < a.RowHigh; ++r)
    for (const auto& c : Cols)
      a.Data.push_back(static_cast<std::size_t>(r) < c.size() ? c[static_cast<std::size_t>(r)] : 0);
  return a;
}

std::vector<double> SimCounts(const TRBSChart& Chart) {
  std::vector<double> v;
  for (int i = 0; i < Chart.SimSeries->Count(); ++i) v.push_back(Chart.SimSeries->Counts(i));
  return v;
}

// Runs two arrays with one numbered column each, then one array with both, and expects the sum.
// This also shows that the leading column adds no counts of its own: they would be in the combined
// run once but in the two single runs twice.
TEST_F(ReactFormTest, TargetsArraysSumTheirColumnsAndRefuseBadShapes) {
  ReactionsChoosen = true;
  const std::vector<double> target = TargetColumn(-1);
  TRBSChart& chart = *Form->RBSChart();
  ASSERT_TRUE(Form->Commands().SimulateSpectrumFromTargetsSafe(Columns({target, TargetColumn(1)})));
  const std::vector<double> one = SimCounts(chart);
  ASSERT_TRUE(Form->Commands().SimulateSpectrumFromTargetsSafe(Columns({target, TargetColumn(2)})));
  const std::vector<double> two = SimCounts(chart);
  ASSERT_TRUE(
      Form->Commands().SimulateSpectrumFromTargetsSafe(Columns({target, TargetColumn(1), TargetColumn(2)})));
  const std::vector<double> both = SimCounts(chart);
  // A series ends at its last channel with counts: beyond it, 0.
  auto at = [](const std::vector<double>& V, std::size_t i) { return i < V.size() ? V[i] : 0.0; };
  // The summed spectrum reaches as far as the longer of the two, since each series stops at its
  // last filled channel.
  ASSERT_EQ(both.size(), std::max(one.size(), two.size()));
  double total = 0;
  for (std::size_t i = 0; i < both.size(); ++i) {
    // The tolerance is relative for large counts and absolute near zero: 1000 counts allow about
    // 1e-6, an empty channel 1e-9.
    EXPECT_NEAR(both[i], at(one, i) + at(two, i), 1e-9 * (1 + both[i])) << i;
    total += both[i];
  }
  EXPECT_GT(total, 0);
  // Summing columns must leave this flag on; with it off, the next ordinary calculation would add
  // to the spectrum instead of replacing it.
  EXPECT_TRUE(Form->DeleteSpectrumOnCalculate);
  EXPECT_TRUE(Presenter.Boxes().empty());

  // Layer number 0: the box and no run.
  chart.SimSeries->SetPoints({1, 2, 3});
  EXPECT_FALSE(Form->Commands().SimulateSpectrumFromTargets(Columns({target, TargetColumn(0)})));
  ASSERT_EQ(Presenter.Boxes().size(), 1u);
  EXPECT_EQ(Presenter.Boxes()[0].Text,
            "The structure of the targets is inconsistent. The calculated spectrum may be "
            "incorrect.");
  // The three points set by hand are still there, so the refused call neither cleared nor
  // recalculated the series.
  EXPECT_EQ(chart.SimSeries->Count(), 3);

  // Not two-dimensional: only the last message.
  TTargetsArray flat = Columns({target});
  flat.Dimensions = 1;
  EXPECT_FALSE(Form->Commands().SimulateSpectrumFromTargets(flat));
  EXPECT_EQ(MessageDlgX->GetLastMessage(), TargetsNot2DText);
  EXPECT_EQ(Presenter.Boxes().size(), 1u);

  // Counts past the end of a column: the reader's box, the target unchanged.
  const int layers = Target->NumberOfLayers();
  std::vector<double> bad = target;
  // Index 0 holds the number of layers, index 1 the element count of the first layer. Thirty
  // elements call for 60 values of Z and c, more than the column has.
  bad[1] = 30;  // elements in the first layer
  EXPECT_FALSE(Form->Commands().SimulateSpectrumFromTargets(Columns({bad, TargetColumn(1)})));
  EXPECT_EQ(Presenter.Boxes().size(), 2u);
  EXPECT_EQ(Target->NumberOfLayers(), layers);
  // The whole target is compared, not just its number of layers, so a column read halfway must not
  // leave traces in the model.
  EXPECT_EQ(TargetColumn(-1), target);
}

std::vector<double> Counts(const TSpectrumSeries& Series) {
  std::vector<double> v;
  for (int i = 0; i < Series.Count(); ++i) v.push_back(Series.Counts(i));
  return v;
}

TEST_F(ReactFormTest, DualScatteringBackgroundFillsItsSeriesAndIsAddedOnRequest) {
  TRBSChart& chart = *Form->RBSChart();
  // A thinner substrate keeps the four runs of the background short.
  Target->Layer[Target->NumberOfLayers()]->D = 3000;
  // D was written straight into the layer and not through the target dialog, so this call is made
  // by hand before anything is calculated.
  Target->SetLayerBoundary();
  // Without chosen reactions: the input box, nothing calculated.
  const std::vector<double> none = Counts(*chart.DSBackgroundSeries);
  EXPECT_FALSE(Form->CalculateDSBackground(false));
  ASSERT_EQ(BoxTitles(), (std::vector<std::string>{"Unable to calculate a spectrum"}));
  EXPECT_EQ(Counts(*chart.DSBackgroundSeries), none);
  // Removes the expected box, so the later checks see only boxes raised after this point.
  Presenter.Clear();

  ReactionsChoosen = true;
  ASSERT_TRUE(Form->SimulateSpectrum());
  const std::vector<double> sim = SimCounts(chart);
  // Set to true on purpose: the false found below can then only come from the calculation of the
  // background.
  DataSaved = true;
  ASSERT_TRUE(Form->CalculateDSBackground(false));
  // The streamed title is evaluated only if the check fails, that is, when there is at least one
  // box to take it from.
  EXPECT_TRUE(Presenter.Boxes().empty()) << BoxTitles().front();
  const std::vector<double> ds = Counts(*chart.DSBackgroundSeries);
  double total = 0;
  for (double d : ds) total += d;
  EXPECT_GT(total, 0);
  // With false as argument the background fills its own series and leaves the simulated one alone.
  EXPECT_EQ(SimCounts(chart), sim);
  EXPECT_FALSE(DataSaved);
  EXPECT_FALSE(Form->CalculatingSpectrum);

  // Added: the simulated series becomes the sum, channel by channel.
  ASSERT_TRUE(Form->CalculateDSBackground(true));
  const std::vector<double> sum = SimCounts(chart);
  auto at = [](const std::vector<double>& V, std::size_t i) { return i < V.size() ? V[i] : 0.0; };
  // The sum may be longer than the simulated spectrum, as the background can reach into channels
  // where that one has ended.
  ASSERT_GE(sum.size(), sim.size());
  for (std::size_t i = 0; i < sum.size(); ++i)
    EXPECT_NEAR(sum[i], at(sim, i) + at(ds, i), 1e-9 * (1 + sum[i])) << i;
  EXPECT_EQ(Counts(*chart.DSBackgroundSeries), ds);

  // Esc during the calculation: its box, both series as they were.
  pf::RecordingEventPump pump;
  // The calculation calls the pump again and again, but one Escape is enough. The flag is set
  // before the key is sent, so a nested call returns at once.
  bool sent = false;
  pump.OnProcessMessages = [&] {
    if (sent) return;
    sent = true;
    QTest::keyClick(Form.get(), Qt::Key_Escape);
  };
  pf::InstallEventPump(&pump);
  // An aborted calculation still returns true; the abort shows in the box and in the unchanged
  // series.
  EXPECT_TRUE(Form->CalculateDSBackground(true));
  // The pump is a local object and has to be uninstalled before the test ends.
  pf::InstallEventPump(nullptr);
  ASSERT_TRUE(sent);
  ASSERT_EQ(BoxTitles().size(), 1u);
  EXPECT_NE(Presenter.Boxes()[0].Text.find("Calculation of spectrum was aborted."),
            std::string::npos);
  EXPECT_EQ(SimCounts(chart), sum);
  EXPECT_EQ(Counts(*chart.DSBackgroundSeries), ds);
  EXPECT_TRUE(Form->CalculateSpectrumItem->isEnabled());
}

TEST_F(ReactFormTest, ElementAndIsotopeSpectraBeyondAHundredAreDroppedWithOneWarning) {
  TRBSChart& chart = *Form->RBSChart();
  Calc->ElementSpectrum = Calc->IsotopeSpectrum = true;
  // The list counts from 1 and holds its own index, so all elements from 1 to 92 get spectra, far
  // more than the chart can show.
  TElementZList z{};
  for (int i = 1; i <= 92; ++i) z[i] = i;
  Simulate->CreateSpectrum(92, z);
  // The first N spectra in the walk's order (Z, then isotope) get counts.
  const auto fill = [](int N) {
    // Gives data to the first N spectra and returns their Z and isotope in the order of the walk,
    // for comparison with the chart's series.
    std::vector<std::pair<int, int>> filled;
    for (int Z = 1; Z <= MaxSpectrumZ; ++Z)
      for (int iso = 0; iso <= MaxSpectrumIsotopes; ++iso) {
        TSpectrum* s = SpectrumElements[Z][iso];
        if (!s) continue;
        s->ResetData();
        // Goes on instead of stopping, so the spectra after the first N are emptied as well and
        // keep nothing from an earlier round.
        if (static_cast<int>(filled.size()) == N) continue;
        s->Set_Data(10, 5);
        filled.emplace_back(Z, iso);
      }
    return filled;
  };
  Form->ShowElementSpectraItem->setChecked(true);
  // The limit itself and one beyond it: 100 spectra fit without a word, the 101st brings the
  // warning.
  for (int n : {100, 101}) {
    SCOPED_TRACE(n);
    Presenter.Clear();
    const std::vector<std::pair<int, int>> filled = fill(n);
    ASSERT_EQ(static_cast<int>(filled.size()), n);
    Form->SimulatedSpectraToSeries(true);
    int ne = 0, ni = 0;
    chart.NumberOfFilledElementAndIsotopeSeries(ne, ni);
    EXPECT_EQ(ne + ni, 100);
    const TSimSeries& last = *chart.ElementSeries[100];
    // Series count from 1 and the vector from 0, so series 100 belongs to filled[99]. In the
    // second round this shows that the last spectrum of the walk is the one dropped.
    EXPECT_EQ(std::make_pair(last.Z, last.iso), filled[99]);
    if (n == 100) {
      EXPECT_TRUE(Presenter.Boxes().empty());
    } else {
      ASSERT_EQ(BoxTitles(), (std::vector<std::string>{"Too many spectra"}));
      EXPECT_EQ(Presenter.Boxes()[0].Text,
                "Too many individual spectra of elements or isotopes. Some spectra are not "
                "displayed.");
    }
  }
  // With element and isotope spectra hidden nothing is said.
  Presenter.Clear();
  Form->ShowElementSpectraItem->setChecked(false);
  Form->ShowIsotopeSpectraItem->setChecked(false);
  Form->SimulatedSpectraToSeries(true);
  EXPECT_TRUE(Presenter.Boxes().empty());
  // Ends what CreateSpectrum began, before TearDown shuts the program down.
  Simulate->DoneSpectrum();
}

TEST_F(ReactFormTest, KeptSpectraAddUpRunByRun) {
  ReactionsChoosen = true;
  TRBSChart& chart = *Form->RBSChart();
  ASSERT_TRUE(Form->SimulateSpectrum());
  const std::vector<double> once = SimCounts(chart);
  // With the flag off, the second run adds to the first spectrum. Both runs have the same input,
  // so each channel must hold twice its count, 500 becoming 1000 within about 5e-7.
  Form->DeleteSpectrumOnCalculate = false;
  ASSERT_TRUE(Form->SimulateSpectrum());
  const std::vector<double> twice = SimCounts(chart);
  ASSERT_EQ(twice.size(), once.size());
  for (std::size_t i = 0; i < once.size(); ++i)
    EXPECT_NEAR(twice[i], 2 * once[i], 1e-9 * (1 + once[i])) << i;
  EXPECT_TRUE(Presenter.Boxes().empty());
}

}  // namespace
