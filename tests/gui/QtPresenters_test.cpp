// The message object's boxes as windows, and a grab of the main window and
// of a box for review (PNG files in the build's screenshots folder).

#include "gui/main/QtPresenters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/MessageDlgX.h"
#include "gui/main/MainForm.h"
#include "gui/main/Messages.h"
#include "tests/gui/Screenshot.h"

namespace {

using namespace zorvik::gui;
namespace pf = zorvik::platform;
using zorvik::test::SaveScreenshot;

// Shows the message boxes as real windows and answers them, then checks the main window's title
// and the choice of the document argument. Showing a box blocks the caller until it is closed, so
// a test first queues its reaction with OnBox and only then asks for the box, either through
// MessageDlgX or directly from the presenter. The reaction inspects the box and presses a button,
// and the blocked call returns the matching modal result. Each OnBox serves a single box and has
// to be repeated for the next.
class QtPresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    // The message object is created first and the presenter installed after it; TearDown undoes
    // this in reverse.
    pf::InstallMessagePresenter(&Presenter);
  }
  void TearDown() override {
    pf::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }
  // Runs Act on the box once it is up; Act presses one of its buttons.
  void OnBox(std::function<void(QMessageBox&)> Act) {
    // A zero timer fires only when an event loop runs, which here is the loop of the box itself.
    // Act is captured by value because OnBox has returned by then.
    QTimer::singleShot(0, [Act] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) {
        // Reached when another modal widget, or none, is active; Act would have nothing to press.
        ADD_FAILURE() << "no box";
        return;
      }
      Act(*box);
    });
  }

  // A member, so it lives until TearDown has removed the installed pointer.
  TQtMessagePresenter Presenter;
};

TEST_F(QtPresenterTest, ABoxShowsCaptionTitleAndTextAndGivesTheButtonsResult) {
  QString title, text, informative;
  // Capturing locals by reference works because ShowWarning does not return before the box is
  // closed.
  OnBox([&](QMessageBox& box) {
    title = box.windowTitle();
    text = box.text();
    informative = box.informativeText();
    EXPECT_EQ(box.icon(), QMessageBox::Warning);
    SaveScreenshot(box, "message-box-warning");
    box.button(QMessageBox::Close)->click();
  });
  const int result = MessageDlgX->ShowWarning("Default setup file not found",
                                              "The default setup file could not be found.\r\n"
                                              "A new default setup was created.");
  EXPECT_EQ(result, pf::mrClose);
  EXPECT_EQ(title, "Zorvik");
  // With a title, the title becomes the bold main text and the message moves to the informative
  // text, where the line break \r\n turns into <br>.
  EXPECT_EQ(text, "<b>Default setup file not found</b>");
  EXPECT_EQ(informative,
            "The default setup file could not be found.<br>A new default setup was created.");
}

TEST_F(QtPresenterTest, ABoxWithoutTitleShowsItsTextAsWritten) {
  QString text;
  OnBox([&](QMessageBox& box) {
    text = box.text();
    // Without a title the message takes the main text itself, and plain format keeps characters
    // such as < from being read as markup.
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    SaveScreenshot(box, "message-box-input-error");
    box.button(QMessageBox::Close)->click();
  });
  EXPECT_EQ(MessageDlgX->ShowInputError("The input is not valid: A number is required"),
            pf::mrClose);
  EXPECT_EQ(text, "The input is not valid: A number is required");
}

TEST_F(QtPresenterTest, EveryButtonGivesItsModalResult) {
  // The first three cases share one set of buttons and differ only in the one pressed, so the
  // result must follow the button and not the set.
  struct {
    pf::MessageButtons buttons;
    QMessageBox::StandardButton press;
    int result;
  } cases[] = {
      {pf::mbYes | pf::mbNo | pf::mbCancel, QMessageBox::Yes, pf::mrYes},
      {pf::mbYes | pf::mbNo | pf::mbCancel, QMessageBox::No, pf::mrNo},
      {pf::mbYes | pf::mbNo | pf::mbCancel, QMessageBox::Cancel, pf::mrCancel},
      {pf::mbOK, QMessageBox::Ok, pf::mrOk},
      {pf::mbRetry | pf::mbCancel, QMessageBox::Retry, pf::mrRetry},
  };
  for (const auto& c : cases) {
    OnBox([&](QMessageBox& box) {
      // A null here means that the presenter did not translate the requested button into its Qt
      // counterpart.
      ASSERT_NE(box.button(c.press), nullptr);
      box.button(c.press)->click();
    });
    EXPECT_EQ(Presenter.Present(
                  {"Zorvik", "", "Save changes to <a.xzvk>?", pf::MessageIcon::None, c.buttons}),
              c.result);
  }
}

TEST_F(QtPresenterTest, EscapeOrClosingGivesCancelOrClose) {
  // Offers Cancel, so Escape and closing both have to give mrCancel.
  const pf::MessageBoxContent save{"Zorvik", "Save", "Save?", pf::MessageIcon::None,
                                   pf::mbYes | pf::mbNo | pf::mbCancel};
  OnBox([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
  EXPECT_EQ(Presenter.Present(save), pf::mrCancel);
  OnBox([](QMessageBox& box) { box.reject(); });
  EXPECT_EQ(Presenter.Present(save), pf::mrCancel);
  OnBox([](QMessageBox& box) { box.reject(); });
  // Close is the only button here, so the same way of closing gives mrClose instead.
  EXPECT_EQ(Presenter.Present({"Zorvik", "Error", "Failed.", pf::MessageIcon::Error, pf::mbClose}),
            pf::mrClose);
}

TEST(MainForm, TheFrameIsTitledAfterTheDocumentAndReceivesTheMessages) {
  TMainForm form;
  EXPECT_EQ(form.windowTitle(), "ZORVIK");
  // Constructing the form is enough to make it the main form's handle; it need not be shown.
  EXPECT_EQ(MainFormHandle(), &form);
  form.SetZVKFileName("/data/AuOnSi.xzvk");
  EXPECT_EQ(form.windowTitle(), "ZORVIK - /data/AuOnSi.xzvk");
  form.show();
  SaveScreenshot(form, "main-window");
}

TEST(MainForm, TheLastArgumentIsTheDocumentUnlessItIsASwitch) {
  // Only the last argument counts: "AuOnSi.xzvk /Timing" gives no document although one is named
  // earlier. A leading slash does not settle it, since "/home/user/AuOnSi.xzvk" is a document
  // while "/pige" is a switch.
  struct {
    std::vector<std::string> args;
    const char* document;
  } cases[] = {
      {{"zorvik", "AuOnSi.xzvk"}, "AuOnSi.xzvk"},
      {{"zorvik", "-PIGE", "/home/user/AuOnSi.xzvk"}, "/home/user/AuOnSi.xzvk"},
      {{"zorvik", "AuOnSi.xzvk", "/Timing"}, ""},
      {{"zorvik", "AuOnSi.xzvk", "-Timing"}, ""},
      {{"zorvik", "/pige"}, ""},
      {{"zorvik", "/embedding"}, ""},
      {{"zorvik"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DocumentArgument(c.args), c.document) << c.args.back();
}

}  // namespace
