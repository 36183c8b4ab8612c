// The question for the channel width of re-binned energy spectra.
#include "formats/spectra/Rebin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "platform/MessagePresenter.h"

namespace {

// Drives the form for the bin width without a real window: the tests set BinWidth, let FormShow or
// SetValues write it into the edit, type another text and call the change handler by hand. The
// recorder of boxes shows whether an input was refused. The fixture sets the decimal separator to
// a point, so that texts such as "2.5000" can be compared exactly. The registered window is global
// state, which is why TearDown withdraws it after each test.
class RebinForm : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    zorvik::platform::InstallMessagePresenter(&Boxes);
    SetUserDecimalSeparator(".");
  }
  void TearDown() override {
    RegisterRebinForm(nullptr);
    SetUserDecimalSeparator("");
    zorvik::platform::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }
  zorvik::platform::RecordingMessagePresenter Boxes;
};

TEST_F(RebinForm, TheWidthIsShownWithFourDecimals) {
  TRebinForm form;
  form.BinWidth = 2.5;
  form.FormShow();
  EXPECT_EQ(form.BinWidthEdit().Text(), "2.5000");
}

TEST_F(RebinForm, LeavingTheEditTakesATypedWidth) {
  TRebinForm form;
  form.BinWidth = 12.5;
  form.FormShow();
  form.BinWidthEdit().SetText("2.5");
  form.BinWidthEditChange();
  EXPECT_EQ(form.BinWidth, 2.5);
  EXPECT_EQ(form.BinWidthEdit().Text(), "2.5000");
  EXPECT_TRUE(Boxes.Boxes().empty());
}

TEST_F(RebinForm, LettersRestoreTheLastValidText) {
  TRebinForm form;
  form.BinWidth = 12.5;
  form.FormShow();
  form.BinWidthEdit().SetText("abc");
  form.BinWidthEditChange();
  EXPECT_EQ(form.BinWidth, 12.5);
  EXPECT_EQ(form.BinWidthEdit().Text(), "12.5000");
  ASSERT_EQ(Boxes.Boxes().size(), 1u);
  EXPECT_EQ(Boxes.Boxes()[0].Text, "The input is not valid: A number is required");
}

// An edit whose change of text calls back into the form, as a window's
// change notification does.
class TEchoEdit : public TNumEdit {
 public:
  void SetText(std::string_view AText) override {
    TNumEdit::SetText(AText);
    // Counted before the form is called back. Without the form's guard, SetValues and SetText
    // would call each other without end; with it the count grows by one for each outer call.
    ++Sets;
    if (Form) Form->SetValues();
  }
  TRebinForm* Form = nullptr;
  int Sets = 0;
};

TEST_F(RebinForm, SetValuesIsNotReentered) {
  auto edit = std::make_unique<TEchoEdit>();
  // The form takes over the edit, so a plain pointer is kept to reach the counter after the move.
  // It is valid as long as form lives.
  TEchoEdit* echo = edit.get();
  TRebinForm form(std::move(edit));
  echo->Form = &form;
  form.BinWidth = 1;
  form.SetValues();
  EXPECT_EQ(echo->Sets, 1);
  // The guard is cleared again afterwards.
  form.BinWidth = 7.25;
  form.SetValues();
  EXPECT_EQ(echo->Sets, 2);
  EXPECT_EQ(form.BinWidthEdit().Text(), "7.2500");
}

int WindowShown = 0;

class TCancellingRebinForm : public TRebinForm {
 protected:
  int ShowWindow() override {
    ++WindowShown;
    // A changed width that must not show up in the edit: the text "12.5000" proves that the edit
    // was filled before the window was shown.
    BinWidth = 99;
    return mrCancel;
  }
};

std::unique_ptr<TRebinForm> MakeCancellingRebinForm() {
  return std::make_unique<TCancellingRebinForm>();
}

TEST_F(RebinForm, TheRegisteredWindowIsAskedOnlyWhenMessagesAreShown) {
  RegisterRebinForm(MakeCancellingRebinForm);
  WindowShown = 0;
  {
    std::unique_ptr<TRebinForm> form = CreateRebinForm();
    form->BinWidth = 12.5;
    EXPECT_EQ(form->ShowModal(), TRebinForm::mrCancel);
    EXPECT_EQ(WindowShown, 1);
    // The window opens with the proposal in the edit.
    EXPECT_EQ(form->BinWidthEdit().Text(), "12.5000");
  }
  // With messages off, ShowModal answers mrOK by itself: the count stays at 1 and the width at
  // 12.5 instead of 99.
  MessageDlgX->ShowMessage = false;
  std::unique_ptr<TRebinForm> form = CreateRebinForm();
  form->BinWidth = 12.5;
  EXPECT_EQ(form->ShowModal(), TRebinForm::mrOK);
  EXPECT_EQ(WindowShown, 1);
  EXPECT_EQ(form->BinWidth, 12.5);
}

TEST_F(RebinForm, WithoutARegisteredWindowTheProposalIsTaken) {
  // Registered first and then withdrawn, so the test also covers that nullptr removes an earlier
  // window.
  RegisterRebinForm(MakeCancellingRebinForm);
  RegisterRebinForm(nullptr);
  WindowShown = 0;
  std::unique_ptr<TRebinForm> form = CreateRebinForm();
  form->BinWidth = 3;
  EXPECT_EQ(form->ShowModal(), TRebinForm::mrOK);
  EXPECT_EQ(form->BinWidth, 3);
  EXPECT_EQ(WindowShown, 0);
}

}  // namespace
