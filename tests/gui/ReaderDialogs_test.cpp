// The readers' two questions as windows: the choice of one spectrum and the
// channel width for re-binning, driven while they are shown modally.

#include "gui/main/MultipleSelectForm.h"
#include "gui/main/ReaderDialogs.h"
#include "gui/main/RebinForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "gui/main/Edits.h"
#include "platform/MessagePresenter.h"
#include "tests/gui/Screenshot.h"

namespace {

namespace pf = zorvik::platform;
using zorvik::gui::TMultipleSelectForm;
using zorvik::gui::TRebinForm;

// Drives two modal windows from inside their own event loop: a step is queued before ShowModal is
// called, runs once the window is up, and closes it by a button, a key or a double click. The
// fixture swaps the message boxes for a recorder and the help opener for a function that appends
// to this list, so a test reads what was asked for. Result codes and the forms' values are checked
// after ShowModal has returned.
std::vector<std::string> HelpRequests;

class ReaderDialogsTest : public ::testing::Test {
 protected:
  // Boxes is a member of the fixture, so the presenter pointing at it has to be taken out again
  // before the fixture dies. TearDown undoes these steps in reverse order.
  void SetUp() override {
    SetUserDecimalSeparator(".");
    MessageDlgXInitialization();
    pf::InstallMessagePresenter(&Boxes);
    // Set for each test, because the test of automation switches it off; with false the choice
    // window answers without being shown, and a step queued by WhileShown would miss its window.
    MessageDlgX->ShowMessage = true;
    // The list lives at namespace scope and would otherwise carry entries from one test into the
    // next.
    HelpRequests.clear();
    RegisterHelpOpener([](const std::string& Form, int Number) {
      HelpRequests.push_back(Form + " " + std::to_string(Number));
    });
  }
  void TearDown() override {
    RegisterHelpOpener(nullptr);
    pf::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
    SetUserDecimalSeparator("");
  }
  // Runs Step inside the modal showing of a window (once it is visible).
  static void WhileShown(zorvik::gui::TZorvikForm& W, std::function<void()> Step) {
    // Counts the showings of the whole run. The inner check compares its own number with the
    // latest one, so a check left over from showing 1 does not close the same form during showing
    // 2.
    static int showings = 0;
    const int showing = ++showings;
    // A zero timer fires only when an event loop runs, here the one inside ShowModal, so
    // WhileShown has to be called first. Step is copied into the timer, but what it captures by
    // reference must live until ShowModal returns.
    QTimer::singleShot(0, &W, [&W, Step, showing] {
      EXPECT_TRUE(W.isVisible());
      // Keyboard focus belongs to the active window; steps that check hasFocus or wait for an edit
      // to be left depend on it.
      QApplication::setActiveWindow(&W);
      Step();
      // A step that did not close the window fails without hanging the run.
      QTimer::singleShot(0, &W, [&W, showing] {
        // Acts only when this is still the latest showing and no result has been set; closing the
        // window then lets ShowModal return.
        if (showing == showings && W.isVisible() && W.ModalResult() == pf::mrNone) {
          ADD_FAILURE() << "the window stayed open";
          W.close();
        }
      });
    });
  }

  pf::RecordingMessagePresenter Boxes;
};

TEST_F(ReaderDialogsTest, TheChoiceShowsTheFirstLineAndADoubleClickTakesOne) {
  TMultipleSelectForm form;
  form.SetFileText("/data/runs/Au on Si, two detectors.xml");
  form.SetMultipleItemText("spectra");
  form.AddItems({"Detector A (165\u00b0)", "Detector B (120\u00b0)", "Sum of both"});
  // Neither a row nor Qt's -1 for no current row, so a step that never ran cannot pass for a
  // selection.
  int selectedOnShow = -2;
  WhileShown(form, [&] {
    selectedOnShow = form.ListBox->currentRow();
    EXPECT_EQ(form.windowTitle(), "Select items");
    EXPECT_EQ(form.ItemsLabel->toolTip().toStdString(),
              "The file \"/data/runs/Au on Si, two detectors.xml\" contains multiple spectra.");
    EXPECT_EQ(form.SelectLabel->text(),
              "ZORVIK can read only one of these. Select which one to read:");
    EXPECT_EQ(form.SelectLabel->toolTip(),
              "Select one spectrum from the listbox below which should be read.");
    zorvik::test::SaveScreenshot(form, "multiple-select-form");
    // visualItemRect is in viewport coordinates, which is why the events below go to the viewport
    // and not to the list itself.
    const QPoint at = form.ListBox->visualItemRect(form.ListBox->item(1)).center();
    QWidget* view = form.ListBox->viewport();
    // A double click reaches a widget as press, release, double click, release. On a release the
    // set of buttons still held is empty, hence NoButton there.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
      QMouseEvent click(type, at, view->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                        Qt::NoModifier);
      QApplication::sendEvent(view, &click);
    }
  });
  EXPECT_EQ(form.ShowModal(), TMultipleSelectForm::mrOK);
  EXPECT_EQ(selectedOnShow, 0);
  EXPECT_EQ(form.ItemIndex(), 1);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(ReaderDialogsTest, EscTakesTheSelectedLineAndCancelRefuses) {
  TMultipleSelectForm form;
  form.SetFileText("two.xml");
  form.SetMultipleItemText("spectra");
  form.AddItems({"first", "second", "third"});
  // Index 5 lies beyond the three items, 0 to 2, and the index reads 0 afterwards.
  form.SetItemIndex(5);
  EXPECT_EQ(form.ItemIndex(), 0);

  WhileShown(form, [&] {
    form.ListBox->setCurrentRow(2);
    // Esc ends this window with mrOK and the row current at that moment, here 2, while the Cancel
    // button below gives mrCancel.
    QTest::keyClick(form.ListBox, Qt::Key_Escape);
  });
  EXPECT_EQ(form.ShowModal(), TMultipleSelectForm::mrOK);
  EXPECT_EQ(form.ItemIndex(), 2);

  WhileShown(form, [&] { form.CancelButton->click(); });
  EXPECT_EQ(form.ShowModal(), TMultipleSelectForm::mrCancel);
  // The list is filled once per showing.
  EXPECT_EQ(form.ListBox->count(), 3);

  // Recording messages only (automation): never shown, the first line.
  MessageDlgX->ShowMessage = false;
  bool shown = false;
  // Queued directly, since WhileShown expects a visible window. If ShowModal did open a loop, this
  // would run in it, note the fact and close the form.
  QTimer::singleShot(0, &form, [&] {
    shown = form.isVisible();
    if (shown) form.close();
  });
  EXPECT_EQ(form.ShowModal(), TMultipleSelectForm::mrOK);
  // ShowModal returned without running the timer, so it is served here, while the captured
  // variable still exists.
  QCoreApplication::processEvents();
  EXPECT_FALSE(shown);
  EXPECT_EQ(form.ItemIndex(), 0);
}

TEST_F(ReaderDialogsTest, ALongNameIsShortenedInItsMiddleAndLongItemsScroll) {
  TMultipleSelectForm form;
  const std::string folder = "/home/analysis/beamtime 2026/very long folder name of the campaign";
  form.SetFileText(folder + "/sample 17/run 0042 with both detectors.xml");
  form.SetMultipleItemText("spectra");
  const std::string wide(120, 'W');
  form.AddItems({"short", wide});
  WhileShown(form, [&] {
    const QString shown = form.ItemsLabel->text();
    EXPECT_TRUE(shown.startsWith("The file \"/h")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("ml\" contains multiple spectra.")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_LE(form.ItemsLabel->fontMetrics().horizontalAdvance(shown), form.ItemsLabel->width());
    // The scroll width is that of the widest item in the form's font plus 10 pixels.
    EXPECT_EQ(form.ScrollWidth(),
              QFontMetrics(form.font()).horizontalAdvance(QString::fromStdString(wide)) + 10);
    EXPECT_GT(form.ListBox->horizontalScrollBar()->maximum(), 0);
    zorvik::test::SaveScreenshot(form, "multiple-select-form-long");
    form.OKButton->click();
  });
  EXPECT_EQ(form.ShowModal(), TMultipleSelectForm::mrOK);
}

TEST_F(ReaderDialogsTest, TheWidthEditShowsFourDecimalsAndRefusesLetters) {
  TRebinForm form;
  form.BinWidth = 1.25;
  WhileShown(form, [&] {
    zorvik::gui::TNumEdit* edit = form.BinWidthEdit;
    EXPECT_EQ(form.windowTitle(), "Re-bin channels");
    EXPECT_EQ(edit->text(), "1.2500");
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_TRUE(edit->alignment() & Qt::AlignRight);
    EXPECT_EQ(form.BinWidthLabel->text(), "Channel width (keV)");
    EXPECT_EQ(form.BinWidthLabel->toolTip(),
              "Enter the desired new channel width for re-binnig, in keV.");
    zorvik::test::SaveScreenshot(form, "rebin-form");

    edit->selectAll();
    QTest::keyClicks(edit, "2.5");
    // Typing alone does not finish the entry: losing the focus turns "2.5" into "2.5000" and
    // stores 2.5 in BinWidth.
    form.HelpButton->setFocus(Qt::TabFocusReason);  // leaving the edit
    EXPECT_EQ(edit->text(), "2.5000");
    EXPECT_DOUBLE_EQ(form.BinWidth, 2.5);

    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "abc");
    QTest::keyClick(edit, Qt::Key_Return);
    // A failed ASSERT leaves only this lambda; the check in WhileShown then closes the window and
    // ShowModal still returns.
    ASSERT_EQ(Boxes.Boxes().size(), 1u);
    EXPECT_EQ(Boxes.Boxes()[0].Text, "The input is not valid: A number is required");
    EXPECT_EQ(edit->text(), "2.5000");

    form.HelpButton->click();
    // One entry in the list also shows that merely focusing the help button above asked for
    // nothing.
    EXPECT_EQ(HelpRequests, std::vector<std::string>{"RebinForm 1"});
    form.OKButton->click();
  });
  EXPECT_EQ(form.ShowModal(), TRebinForm::mrOK);
  EXPECT_DOUBLE_EQ(form.BinWidth, 2.5);

  // Esc cancels; a width typed before stays with the form, the caller
  // takes it only on OK.
  WhileShown(form, [&] {
    EXPECT_EQ(form.BinWidthEdit->text(), "2.5000");
    QTest::keyClick(form.BinWidthEdit, Qt::Key_Escape);
  });
  EXPECT_EQ(form.ShowModal(), TRebinForm::mrCancel);
}

TEST_F(ReaderDialogsTest, TheReadersCreateTheWindowsOnceRegistered) {
  zorvik::gui::RegisterReaderDialogs();
  EXPECT_NE(dynamic_cast<TMultipleSelectForm*>(CreateMultipleSelectForm().get()), nullptr);
  EXPECT_NE(dynamic_cast<TRebinForm*>(CreateRebinForm().get()), nullptr);
  zorvik::gui::UnregisterReaderDialogs();
  // A dynamic_cast of a null pointer gives null, so this holds whether the call now yields nothing
  // or some other kind of object.
  EXPECT_EQ(dynamic_cast<TMultipleSelectForm*>(CreateMultipleSelectForm().get()), nullptr);
  EXPECT_EQ(dynamic_cast<TRebinForm*>(CreateRebinForm().get()), nullptr);
}

}  // namespace
