// The edit controls in a dialog: the exit handler on Enter and when the
// window loses activation, and the numeric edit's check of its text.

#include "gui/main/Edits.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "gui/main/ZorvikForm.h"
#include "platform/MessagePresenter.h"
#include "tests/gui/Screenshot.h"

namespace {

using namespace zorvik::gui;
using zorvik::gui::TNumEdit;  // the windowed one, not the value logic of core
namespace pf = zorvik::platform;

// A dialog over one model value, with a numeric edit, an element-name edit
// and OK as its default button.
class TValueDialog : public TZorvikForm {
 public:
  double Value = 0;
  std::string Element;
  int NumExits = 0, ElExits = 0, OkClicks = 0;
  TNumEdit* Num;
  TElEdit* El;
  QPushButton* Ok;

  TValueDialog() {
    auto* layout = new QVBoxLayout(Client());
    Num = new TNumEdit(Client());
    El = new TElEdit(Client());
    Ok = new QPushButton("OK", Client());
    layout->addWidget(Num);
    layout->addWidget(El);
    layout->addWidget(Ok);
    Num->SetNumber(2, 1.5);
    Num->OnExit = [this](TEdit&) {
      ++NumExits;
      Value = Num->GetNumber();
    };
    El->OnExit = [this](TEdit&) {
      ++ElExits;
      Element = El->text().toStdString();
    };
    connect(Ok, &QPushButton::clicked, this, [this] {
      ++OkClicks;
      SetModalResult(pf::mrOk);
    });
    SetDefaultButton(Ok);
  }
};

class EditsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserDecimalSeparator(".");
    MessageDlgXInitialization();
    pf::InstallMessagePresenter(&Boxes);
    Dialog.show();
    // Focus moves between the controls only in the active window.
    QApplication::setActiveWindow(&Dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog));
  }
  void TearDown() override {
    pf::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
    SetUserDecimalSeparator("");
  }
  // Types Text into the edit as a user does (the edit has the focus).
  static void Type(QLineEdit* Edit, const char* Text) {
    Edit->setFocus();
    Edit->selectAll();
    QTest::keyClicks(Edit, Text);
  }

  pf::RecordingMessagePresenter Boxes;
  TValueDialog Dialog;
};

TEST_F(EditsTest, ATypedNumberIsTakenWhenTheWindowLosesActivation) {
  Type(Dialog.Num, "12.5");
  EXPECT_EQ(Dialog.Value, 0);  // not confirmed yet
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(&Dialog, &deactivate);
  EXPECT_EQ(Dialog.Value, 12.5);
  EXPECT_EQ(Dialog.NumExits, 1);
  EXPECT_EQ(Dialog.ElExits, 0);
  EXPECT_TRUE(Boxes.Boxes().empty());
}

TEST_F(EditsTest, EnterRunsTheExitHandlerOnceAndFiresNoDefaultButton) {
  Type(Dialog.Num, "7.25");
  QTest::keyClick(Dialog.Num, Qt::Key_Return);
  EXPECT_EQ(Dialog.NumExits, 1);
  EXPECT_EQ(Dialog.Value, 7.25);
  EXPECT_TRUE(Dialog.Num->hasFocus());

  Type(Dialog.El, "Au");
  QTest::keyClick(Dialog.El, Qt::Key_Enter);
  EXPECT_EQ(Dialog.ElExits, 1);
  EXPECT_EQ(Dialog.Element, "Au");
  EXPECT_TRUE(Dialog.El->hasFocus());

  EXPECT_EQ(Dialog.OkClicks, 0);
  EXPECT_TRUE(Dialog.isVisible());
  EXPECT_EQ(Dialog.ModalResult(), pf::mrNone);
  // Enter elsewhere in the dialog does fire the default button.
  QTest::keyClick(Dialog.Ok, Qt::Key_Return);
  EXPECT_EQ(Dialog.OkClicks, 1);
}

TEST_F(EditsTest, LeavingTheEditForAnotherControlRunsTheHandler) {
  Type(Dialog.El, "Si");
  Dialog.Num->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(Dialog.ElExits, 1);
  EXPECT_EQ(Dialog.Element, "Si");
}

TEST_F(EditsTest, AnInvalidNumberIsReportedAndTheLastValidTextReturns) {
  Type(Dialog.Num, "3.75");
  QTest::keyClick(Dialog.Num, Qt::Key_Return);
  Type(Dialog.Num, "abc");
  QTest::keyClick(Dialog.Num, Qt::Key_Return);
  ASSERT_EQ(Boxes.Boxes().size(), 1u);
  EXPECT_EQ(Boxes.Boxes()[0].Text, "The input is not valid: A number is required");
  EXPECT_EQ(Dialog.Num->text(), "3.75");
  EXPECT_EQ(Dialog.Value, 3.75);
}

TEST_F(EditsTest, TheNumericEditIsRightAligned) {
  EXPECT_TRUE(Dialog.Num->alignment() & Qt::AlignRight);
  EXPECT_EQ(Dialog.Num->text(), "1.50");
  Dialog.El->setText("Au");
  zorvik::test::SaveScreenshot(Dialog, "dialog-with-edits");
}

TEST_F(EditsTest, AnExceptionOfTheHandlerIsDroppedOnDeactivation) {
  Dialog.El->OnExit = [](TEdit&) { throw std::runtime_error("handler failed"); };
  Dialog.El->setFocus();
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(&Dialog, &deactivate);
  EXPECT_TRUE(Boxes.Boxes().empty());
}

}  // namespace
