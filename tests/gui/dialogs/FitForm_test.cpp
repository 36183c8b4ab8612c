// The "Fit" window over the global regions and target: its design, the
// change handlers with their messages, the refresh, the tests of "&Fit" and
// the maker through which the main window creates it.

#include "gui/dialogs/FitForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "gui/dialogs/HelpHook.h"
#include "gui/dialogs/Registration.h"
#include "gui/main/Edits.h"
#include "gui/main/Messages.h"
#include "gui/main/RegionInput.h"
#include "physics/transport/Target.h"
#include "platform/MessagePresenter.h"
#include "simulation/Globals.h"
#include "tests/gui/Screenshot.h"

namespace {

using namespace zorvik::gui;
using zorvik::gui::TNumEdit;
namespace pf = zorvik::platform;

// The main window's part: records every message it receives.
class TReceiver : public QObject {
 public:
  // Posted messages wait in Qt's event queue and land here when they are delivered, so read them
  // through Take.
  std::vector<TMessage> Received;
  // Registering as the main form makes the receiver the destination of the windows' messages. The
  // destructor withdraws the handle so that it does not dangle.
  TReceiver() { SetMainFormHandle(this); }
  ~TReceiver() override { SetMainFormHandle(nullptr); }

  // The messages posted so far, delivered and taken.
  std::vector<TMessage> Take() {
    // Delivers the queued events at once, without an event loop; otherwise messages already posted
    // would be missing from the result.
    QCoreApplication::sendPostedEvents(this);
    std::vector<TMessage> taken;
    // The swap leaves Received empty, so the next Take returns just the messages that came after
    // this one.
    taken.swap(Received);
    return taken;
  }

 protected:
  bool event(QEvent* Event) override {
    // This type test is what permits the static_cast below; other events keep QObject's normal
    // handling.
    if (Event->type() != TAppMessageEvent::EventType()) return QObject::event(Event);
    Received.push_back(static_cast<TAppMessageEvent*>(Event)->Message());
    return true;
  }
};

// The control that Tab moves to from W.
QWidget* NextTabStop(QWidget* W) {
  // The focus chain is a ring, so the walk ends at W itself if nothing else accepts Tab.
  // Visibility is ignored, which lets the test follow the order through hidden rows too.
  QWidget* next = W->nextInFocusChain();
  while (next != W && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
  return next;
}

int Count(const std::vector<TMessage>& Messages, unsigned Msg) {
  int n = 0;
  for (const TMessage& m : Messages) n += m.Msg == Msg ? 1 : 0;
  return n;
}

// A target of three layers and regions of the test's own as the globals.
class FitFormTest : public ::testing::Test {
 protected:
  // The globals are redirected before the form is made, because the form reads them. Fixing the
  // decimal separator keeps typed and expected texts such as "2.5" independent of the user's
  // setting.
  void SetUp() override {
    SetUserDecimalSeparator(".");
    MessageDlgXInitialization();
    pf::InstallMessagePresenter(&Boxes);
    // Saved before the first ASSERT: if SetUp stops there, TearDown still runs and must have the
    // right pointers to restore.
    OldTarget = Target;
    OldRegions = Regions;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(TheTarget.AddLayer(nullptr));
    Target = &TheTarget;
    Regions = &TheRegions;
    Form = std::make_unique<TFitForm>();
    Form->show();
    QApplication::setActiveWindow(Form.get());
    // Typed keys and focus changes need an active window, so nothing may be typed before this wait
    // succeeds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    // Discards whatever creation and showing posted, so that a test counts just the messages it
    // causes itself.
    Receiver.Take();
  }
  void TearDown() override {
    // The form goes first, while the globals still point to the fixture's target and regions.
    Form.reset();
    Target = OldTarget;
    Regions = OldRegions;
    pf::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
    SetUserDecimalSeparator("");
  }

  // Types Text into the edit and presses Enter, as a user confirms it.
  static void Enter(TNumEdit* Edit, const char* Text) {
    // Selecting everything makes the typed text replace the old value instead of being inserted
    // into it. Focus stays in the edit afterwards, so a later click elsewhere still makes it lose
    // focus.
    Edit->setFocus();
    Edit->selectAll();
    QTest::keyClicks(Edit, Text);
    QTest::keyClick(Edit, Qt::Key_Return);
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const pf::MessageBoxContent& box : Boxes.Boxes()) texts.push_back(box.Text);
    return texts;
  }
  // A dynamic_cast to const void* yields the address of the complete object, whichever base class
  // a pointer refers to. Sender is compared with this address.
  const void* FormId() const { return dynamic_cast<const void*>(Form.get()); }

 public:  // the cases of a table reach them
  // Records the boxes in place of showing them, so no test has to wait for somebody to close one.
  pf::RecordingMessagePresenter Boxes;
  TReceiver Receiver;
  TTarget TheTarget{ttTarget};
  TRegions TheRegions;
  TTarget* OldTarget = nullptr;
  TRegions* OldRegions = nullptr;
  std::unique_ptr<TFitForm> Form;
};

// SetUp has already created and shown the form, so this test just reads its state.
TEST_F(FitFormTest, CreationSetsTheDefaultsAndTwentyRows) {
  EXPECT_EQ(FitForm, Form.get());
  EXPECT_EQ(Form->windowTitle(), "Fit");
  EXPECT_EQ(Form->LayerNr(), 1);
  EXPECT_EQ(Form->MaxIterations(), 50);
  EXPECT_EQ(Form->MaxError(), 0.01);
  EXPECT_FALSE(Form->ShowErrorChecked());
  EXPECT_EQ(Form->MaxIterationEdit->text(), "50");
  EXPECT_EQ(Form->MaxErrorEdit->text().toStdString(), FloatToStrX(5, 0.01));
  EXPECT_EQ(Form->NumRegionsEdit->text(), "1");

  // An empty text or hint means "not compared", not "must be empty"; see the two conditions in the
  // loop.
  const struct {
    QWidget* control;
    const char* text;
    const char* hint;
  } captions[] = {
      {Form->FitWhatGroup, "Fit what?", ""},
      {Form->CalibCheck, "Energy calibration", ""},
      {Form->NdOCheck, "Particles*sr", ""},
      {Form->CompositionCheck, "Layer composition and thickness", ""},
      {Form->RoughnessCheck, "Layer roughness", ""},
      {Form->RangeGroup, "Fitting range", ""},
      {Form->NumRegionsEdit, "",
       "Up to 10 different fitting regions may be used. \u03A7\u00B2 "
       "is calculated only in these regions."},
      {Form->ParameterGroup, "Fitting parameter", ""},
      {Form->Chi2MethodGroup, "\u03A7\u00B2 evaluation",
       "Method of \u03A7\u00B2 evaluation: Channel by channel, or from integral values in fit "
       "regions."},
      {Form->MaxIterationEdit, "", "Maximum number of Simplex iterations"},
      {Form->MaxErrorEdit, "", "Desired accuracy of fit"},
      {Form->ShowErrorCheck, "Calculate fit error",
       "Check to calculate error estimates for fitted parameters"},
      {Form->OKButton, "&Fit", ""},
      {Form->CancelButton, "&Close", ""},
      {Form->HelpButton, "&Help", ""},
  };
  for (const auto& c : captions) {
    QString text;
    // A control is a button, a group box or neither, so at most one cast succeeds. For an edit the
    // text stays empty, which is why its row gives no caption.
    if (auto* b = qobject_cast<QAbstractButton*>(c.control)) text = b->text();
    if (auto* g = qobject_cast<QGroupBox*>(c.control)) text = g->title();
    if (*c.text) {
      EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.text;
    }
    if (*c.hint) {
      EXPECT_EQ(c.control->toolTip(), QString::fromUtf8(c.hint)) << c.hint;
    }
  }
  const QList<QAbstractButton*> methods = Form->Chi2MethodButtons->buttons();
  ASSERT_EQ(methods.size(), 2);
  EXPECT_EQ(methods[0]->text(), "Channels");
  EXPECT_EQ(methods[1]->text(), "Integrals");
  EXPECT_TRUE(methods[0]->isChecked());

  std::vector<TRegionInput*> rows;
  // RegionInput is indexed from 1, like the region numbers.
  for (int i = 1; i <= MaxRegions; ++i) {
    TRegionInput* row = Form->RegionInput[i];
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->RegionNumber(), i);
    // Rows start 4 pixels down with gaps of 4: at a height of 20, row 3 would be at 2 * 24 + 4 =
    // 52.
    EXPECT_EQ(row->Top(), (i - 1) * (row->Height() + 4) + 4);
    // The rows take the odd tab orders: 1, 3, 5 and so on.
    EXPECT_EQ(row->TabOrder(), 2 * i - 1);
    EXPECT_EQ(row->Parent(), Form->RangeScrollBox->widget());
    EXPECT_EQ(row->Visible(), i == 1);
    if (i > 1) {
      // Tab leads from the upper bound of one row to the lower bound of the next, even where the
      // rows are still hidden.
      EXPECT_EQ(NextTabStop(Form->RegionInput[i - 1]->ChanMaxEdit), row->ChanMinEdit);
    }
  }
  EXPECT_EQ(Form->LayerCombo->count(), 3);
  EXPECT_EQ(Form->LayerCombo->itemText(2), "Layer 3");
}

TEST_F(FitFormTest, NumberOfRegionsIsClampedAndRowsBeyondItHidden) {
  // The cases run on one form, so the rows must both appear and vanish: the count goes from 1 to
  // 1, 20, 3 and 2. The first case leaves the count unchanged and still expects a message. 2.5
  // becomes 2 because halves round to even.
  const struct {
    const char* typed;
    int stored;
  } cases[] = {{"0", 1}, {"25", 20}, {"3", 3}, {"2.5", 2}};
  for (const auto& c : cases) {
    Enter(Form->NumRegionsEdit, c.typed);
    EXPECT_EQ(TheRegions.NumRegions(), c.stored) << c.typed;
    EXPECT_EQ(Form->NumRegionsEdit->text(), QString::number(c.stored)) << c.typed;
    for (int i = 1; i <= MaxRegions; ++i) {
      EXPECT_EQ(Form->RegionInput[i]->Visible(), i <= c.stored) << c.typed << " row " << i;
      // isVisible also depends on the parents, so this proves that the edit really appears with
      // its row.
      EXPECT_EQ(Form->RegionInput[i]->ChanMinEdit->isVisible(), i <= c.stored);
    }
    const std::vector<TMessage> posted = Receiver.Take();
    // An ASSERT, because posted[0] must not be read from an empty list.
    ASSERT_EQ(posted.size(), 1u) << c.typed;
    EXPECT_EQ(posted[0].Msg, WM_CHI2CHANGE);
    EXPECT_EQ(posted[0].WParam, 1u);
    EXPECT_EQ(posted[0].Sender, FormId());
  }
  // Values out of range are corrected silently, without a message box.
  EXPECT_TRUE(Boxes.Boxes().empty());
}

TEST_F(FitFormTest, ALeftRegionEditPostsAChangeThatDoesNotRefillTheSender) {
  // Row 2 must be visible before its edits can take the focus.
  Enter(Form->NumRegionsEdit, "2");
  TRegionInput* row = Form->RegionInput[2];
  row->ChanMinEdit->setFocus();
  // Taken after the focus has moved, so nothing caused by leaving the previous edit is counted
  // below.
  Receiver.Take();
  row->ChanMinEdit->selectAll();
  QTest::keyClicks(row->ChanMinEdit, "120.5");
  // No Enter is pressed here: losing the focus alone must store the value.
  row->ChanMaxEdit->setFocus(Qt::TabFocusReason);  // leaves the lower edit
  EXPECT_EQ(TheRegions.Region[2].MinChannel(), 120) << "rounded, halves to even";
  EXPECT_EQ(row->ChanMinEdit->text(), "120");
  std::vector<TMessage> posted = Receiver.Take();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].Msg, WM_CHI2CHANGE);
  EXPECT_EQ(posted[0].WParam, 1u);
  EXPECT_EQ(posted[0].Sender, FormId());

  // The main window forwards the change to the open windows.
  TheRegions.Region[2].SetMinChannel(300);
  // The stored bound is now 300 while the edit shows 120, so the text reveals whether a refill
  // took place.
  Form->ProcessAppMessage(posted[0]);
  EXPECT_EQ(row->ChanMinEdit->text(), "120") << "its own message";
  TMessage other = posted[0];
  // Any address other than the form's will do as a foreign sender; the message's own address is
  // simply at hand.
  other.Sender = &other;
  Form->ProcessAppMessage(other);
  EXPECT_EQ(row->ChanMinEdit->text(), "300") << "another window's message";

  // Bounds beyond the channels are clamped by the regions.
  Enter(row->ChanMaxEdit, "9000");
  EXPECT_EQ(TheRegions.Region[2].MaxChannel(), 8192);
  EXPECT_EQ(row->ChanMaxEdit->text(), "8192");
}

TEST_F(FitFormTest, RefreshLowersTheLayerToTheTargetsLayers) {
  // SetLayerNr accepts a number beyond the three layers; it is the refresh that lowers it.
  Form->SetLayerNr(5);
  Form->SetValues();
  EXPECT_EQ(Form->LayerNr(), 3);
  EXPECT_EQ(Form->LayerCombo->currentText(), "Layer 3");
  // Choosing a layer sets the number and nothing else.
  Form->LayerCombo->setFocus();
  // Up in the closed list selects the entry before the current one, here Layer 2 after Layer 3.
  QTest::keyClick(Form->LayerCombo, Qt::Key_Up);
  EXPECT_EQ(Form->LayerNr(), 2);
  EXPECT_TRUE(Receiver.Take().empty());
  // A target without layers keeps layer 1, valid again once layers come.
  ASSERT_TRUE(TheTarget.DeleteAllLayers());
  Form->SetValues();
  // Lowering to the number of layers must stop at 1, although the list is empty and has no entry
  // for it.
  EXPECT_EQ(Form->LayerNr(), 1);
  EXPECT_EQ(Form->LayerCombo->count(), 0);
}

TEST_F(FitFormTest, MethodIntegralsClickedPostsAChangeOfTheMethod) {
  QAbstractButton* integrals = Form->Chi2MethodButtons->button(1);
  // The click goes near the left edge, onto the button's circle, because the middle of a wide
  // radio button may lie outside the area that reacts.
  QTest::mouseClick(integrals, Qt::LeftButton, {}, QPoint(6, integrals->height() / 2));
  EXPECT_EQ(TheRegions.Chi2Evaluation, Chi2Evaluation_Integrals);
  std::vector<TMessage> posted = Receiver.Take();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].Msg, WM_CHI2CHANGE);
  // The change of method carries 2, where changes of the regions carry 1.
  EXPECT_EQ(posted[0].WParam, 2u);
  EXPECT_EQ(posted[0].Sender, FormId());
  // A refresh selects the stored method and reports nothing.
  TheRegions.Chi2Evaluation = Chi2Evaluation_Channels;
  // The refresh checks the button from code. If that counted as a user's choice, each refresh
  // could post a new change.
  Form->SetValues();
  EXPECT_TRUE(Form->Chi2MethodButtons->button(0)->isChecked());
  EXPECT_TRUE(Receiver.Take().empty());
}

TEST_F(FitFormTest, IterationsAndAccuracyAreStoredWithoutTestsOrMessages) {
  Enter(Form->MaxIterationEdit, "120.5");
  Enter(Form->MaxErrorEdit, "0.002");
  EXPECT_EQ(Form->MaxIterations(), 120);
  EXPECT_EQ(Form->MaxError(), 0.002);
  EXPECT_EQ(Form->MaxErrorEdit->text().toStdString(), FloatToStrX(5, 0.002));
  Enter(Form->MaxIterationEdit, "-3");
  EXPECT_EQ(Form->MaxIterations(), -3) << "tested by \"&Fit\"";
  EXPECT_TRUE(Receiver.Take().empty());
  EXPECT_TRUE(Boxes.Boxes().empty());
}

// "&Fit" refuses bad settings, one box per failure in order, or asks the
// main window to fit; the window stays open.
TEST_F(FitFormTest, FitRefusesBadSettingsOrAsksTheMainWindowToFit) {
  // The boxes also decide the outcome: an empty list means that a fit must be requested, any other
  // that nothing may be posted.
  const struct {
    const char* name;
    std::function<void(FitFormTest&)> set;
    std::vector<std::string> boxes;
  } cases[] = {
      {"calibration, region 2 entered as 900 to 300",
       [](FitFormTest& t) {
         t.Form->CalibCheck->setChecked(true);
         Enter(t.Form->NumRegionsEdit, "2");
         Enter(t.Form->RegionInput[2]->ChanMinEdit, "900");
         Enter(t.Form->RegionInput[2]->ChanMaxEdit, "300");
         // Reversed bounds are stored as typed. Ordering them waits for "&Fit", since either edit
         // may be filled in first.
         EXPECT_EQ(t.TheRegions.Region[2].MinChannel(), 900);
         EXPECT_EQ(t.TheRegions.Region[2].MaxChannel(), 300);
       },
       {}},
      {"only roughness, layer 7 beyond the layers",
       [](FitFormTest& t) {
         // The layer number matters to the composition alone, so layer 7 of 3 is accepted here.
         t.Form->RoughnessCheck->setChecked(true);
         t.Form->SetLayerNr(7);
       },
       {}},
      {"composition of layer 4 of 3",
       [](FitFormTest& t) {
         t.Form->CompositionCheck->setChecked(true);
         t.Form->SetLayerNr(4);
       },
       {"The selected layer 4 does not exist."}},
      {"nothing ticked and 0 iterations",
       [](FitFormTest& t) { Enter(t.Form->MaxIterationEdit, "0"); },
       {"Nothing to fit. Please check what to fit.",
        "The maximum number of iterations must be larger than 0."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new form starts with nothing ticked, layer 1 and 50 iterations. It is built before the
    // assignment destroys the old one, so two forms exist for a moment.
    Form = std::make_unique<TFitForm>();
    // The regions still hold the previous case's values; show() then fills the edits from the
    // reset ones.
    TheRegions.Reset();
    Form->show();
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    c.set(*this);
    // Messages and boxes from the preparation are dropped, so what follows comes from the click.
    Receiver.Take();
    Boxes.Clear();
    QTest::mouseClick(Form->OKButton, Qt::LeftButton);
    EXPECT_EQ(BoxTexts(), c.boxes);
    // Leaving an edit for the button may report its value first.
    const std::vector<TMessage> posted = Receiver.Take();
    // Counts the fit requests instead of all messages, because an edit losing focus may add a
    // WM_CHI2CHANGE.
    if (c.boxes.empty())
      EXPECT_EQ(Count(posted, WM_FITPERFORM), 1);
    else
      EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(Form->isVisible());
  }
  // The first case's region after "&Fit": ordered, and shown so.
  Form = std::make_unique<TFitForm>();
  TheRegions.Reset();
  Form->CalibCheck->setChecked(true);
  TheRegions.SetNumRegions(2);
  TheRegions.Region[2].SetMinChannel(900);
  TheRegions.Region[2].SetMaxChannel(300);
  // The regions were changed directly and this form is not shown, so it must be filled by hand.
  // For the same reason the click handler is called directly below.
  Form->SetValues();
  Form->OKButtonClick();
  EXPECT_EQ(TheRegions.Region[2].MinChannel(), 300);
  EXPECT_EQ(TheRegions.Region[2].MaxChannel(), 900);
  EXPECT_EQ(Form->RegionInput[2]->ChanMinEdit->text(), "300");
  EXPECT_EQ(Form->LayerNr(), 1);
}

TEST_F(FitFormTest, CloseHidesTheWindowAndHelpOpensItsDestination) {
  std::vector<std::pair<std::string, int>> opened;
  // The opener holds a reference to the local list, so it must be removed before the test ends.
  SetHelpOpener([&](const std::string& Name, int Number) { opened.emplace_back(Name, Number); });
  QTest::mouseClick(Form->HelpButton, Qt::LeftButton);
  SetHelpOpener(nullptr);
  QTest::mouseClick(Form->HelpButton, Qt::LeftButton);  // no opener: nothing
  // One entry after two clicks shows that the second click reached no opener.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], std::make_pair(std::string("FitForm"), 1));

  QTest::mouseClick(Form->CancelButton, Qt::LeftButton);
  EXPECT_FALSE(Form->isVisible());
  EXPECT_EQ(FitForm, Form.get()) << "kept for the whole run";
  // Shown again, it refills itself.
  TheRegions.SetNumRegions(4);
  // The number of regions changed while the window was hidden; show() alone must bring it in,
  // without a call of SetValues.
  Form->show();
  EXPECT_EQ(Form->NumRegionsEdit->text(), "4");
  EXPECT_TRUE(Form->RegionInput[4]->Visible());
}

TEST_F(FitFormTest, TheMainWindowMakesItThroughTheRegisteredMaker) {
  // Destroying the form must clear the global pointer, or it would dangle.
  Form.reset();
  EXPECT_EQ(FitForm, nullptr);
  EXPECT_EQ(MakeFitForm(), nullptr) << "nothing registered";
  RegisterDialogs();
  std::unique_ptr<IFitSettings> settings = MakeFitForm();
  // Unregistering removes the maker, not the form already made, which the caller owns through
  // settings.
  UnregisterDialogs();
  ASSERT_NE(settings, nullptr);
  ASSERT_NE(FitForm, nullptr);
  // Both names refer to one object, so what is set through FitForm below must be readable through
  // the interface.
  EXPECT_EQ(&settings->Form(), FitForm);
  FitForm->NdOCheck->setChecked(true);
  FitForm->ShowErrorCheck->setChecked(true);
  FitForm->SetMaxError(0.005);
  EXPECT_TRUE(settings->NdOChecked());
  EXPECT_TRUE(settings->ShowErrorChecked());
  // The three boxes left unticked show that each getter reads its own box.
  EXPECT_FALSE(settings->CalibChecked());
  EXPECT_FALSE(settings->CompositionChecked());
  EXPECT_FALSE(settings->RoughnessChecked());
  EXPECT_EQ(settings->MaxError(), 0.005);
  EXPECT_EQ(settings->MaxIterations(), 50);
  EXPECT_EQ(settings->LayerNr(), 1);
  // Deleting through the interface must destroy the whole form, which the cleared global confirms.
  settings.reset();
  EXPECT_EQ(FitForm, nullptr);
  EXPECT_EQ(MakeFitForm(), nullptr);
}

TEST_F(FitFormTest, Screenshot) {
  TheRegions.SetNumRegions(12);
  for (int i = 1; i <= 12; ++i) {
    // Region 3, for example, runs from 300 to 380.
    TheRegions.Region[i].SetMinChannel(100 * i);
    TheRegions.Region[i].SetMaxChannel(100 * i + 80);
  }
  // The highest channel gives the edit a four-digit number to show.
  TheRegions.Region[8].SetMaxChannel(8192);
  Form->CalibCheck->setChecked(true);
  Form->CompositionCheck->setChecked(true);
  Form->SetValues();
  zorvik::test::SaveScreenshot(*Form, "FitForm");
  // Nothing is cut: every control lies inside the window.
  for (QWidget* w : Form->findChildren<QWidget*>()) {
    // Skips hidden rows and children that are windows of their own, such as a list's popup.
    if (!w->isVisible() || w->window() != Form.get()) continue;
    if (Form->RangeScrollBox->viewport()->isAncestorOf(w)) continue;  // scrolled
    // A widget's position is relative to its parent, so its corner is mapped to the form before
    // the comparison.
    const QRect r(w->mapTo(Form.get(), QPoint(0, 0)), w->size());
    EXPECT_TRUE(Form->rect().contains(r)) << w->metaObject()->className();
  }
}

}  // namespace
