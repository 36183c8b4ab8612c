#include "core/NumEdit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"

namespace {

namespace pf = zorvik::platform;

constexpr const char* kInvalid = "The input is not valid: A number is required";
constexpr double kInf = std::numeric_limits<double>::infinity();

class NumEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserDecimalSeparator(".");
    MessageDlgXInitialization();
    pf::InstallMessagePresenter(&presenter);
  }
  void TearDown() override {
    pf::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
    SetUserDecimalSeparator("");
  }
  pf::RecordingMessagePresenter presenter;
};

struct ReadCase {
  const char* separator;
  const char* text;
  bool valid;
  double value;  // when valid
};

TEST_F(NumEditTest, GetNumberXReadsInfinitiesAndLocaleNumbers) {
  const ReadCase cases[] = {
      {".", "+Inf", true, kInf},
      {".", "-Inf", true, -kInf},
      {".", "x+Inf y", true, kInf},
      {".", "1-Inf", true, -kInf},
      {".", "+Inf and -Inf", true, -kInf},  // minus infinity wins
      {".", "+inf", false, 0},              // case as written
      {".", "-INF", false, 0},
      {".", "INF", false, 0},
      {".", " 2.5 ", true, 2.5},
      {".", "-1.5e3", true, -1500},
      {".", ".5", true, 0.5},
      {".", "2,5", false, 0},
      {".", "", false, 0},
      {".", "12 keV", false, 0},
      {".", "1e400", false, 0},  // overflow
      {",", "2,5", true, 2.5},
      {",", "-1,5E-3", true, -0.0015},
      {",", "2.5", false, 0},
  };
  for (const auto& c : cases) {
    SetUserDecimalSeparator(c.separator);
    presenter.Clear();
    std::string text = c.text, old = "7";
    double value = -99;
    GetNumberX(text, old, value);
    if (c.valid) {
      EXPECT_EQ(value, c.value) << c.text;
      EXPECT_EQ(text, c.text);
      EXPECT_EQ(old, c.text);
      EXPECT_TRUE(presenter.Boxes().empty()) << c.text;
    } else {
      EXPECT_EQ(value, 7) << c.text;
      EXPECT_EQ(text, "7") << c.text;
      EXPECT_EQ(old, "7") << c.text;
      ASSERT_EQ(presenter.Boxes().size(), 1u) << c.text;
      EXPECT_EQ(presenter.Boxes()[0].Text, kInvalid);
    }
  }
}

TEST_F(NumEditTest, BoxesOffTheMessageIsOnlyRecordedAndTheTextStillRestored) {
  MessageDlgX->ShowMessage = false;
  std::string text = "abc", old = "1.25";
  double value = 0;
  GetNumberX(text, old, value);
  EXPECT_EQ(value, 1.25);
  EXPECT_EQ(text, "1.25");
  EXPECT_TRUE(presenter.Boxes().empty());
  EXPECT_EQ(MessageDlgX->GetLastMessage(), std::string(" ") + kInvalid);
}

TEST_F(NumEditTest, AnUnconvertibleFallbackTextGivesTheLastValidNumber) {
  std::string text = "abc", old = "n/a";
  double value = 0;
  GetNumberX(text, old, value, 42.5);
  EXPECT_EQ(value, 42.5);
  EXPECT_EQ(text, "n/a");
  EXPECT_EQ(old, "n/a");
  EXPECT_EQ(presenter.Boxes().size(), 1u);  // reported once

  // A fallback text read by the infinity rule keeps its value.
  text = "abc";
  old = "-Inf";
  GetNumberX(text, old, value, 0);
  EXPECT_EQ(value, -kInf);
}

TEST_F(NumEditTest, AFreshControlFallsBackToZero) {
  TNumEdit edit;
  EXPECT_EQ(edit.OldText(), "0");
  edit.SetText("abc");
  EXPECT_EQ(edit.GetNumber(), 0);
  EXPECT_EQ(edit.Text(), "0");
  EXPECT_EQ(edit.OldText(), "0");
  EXPECT_EQ(presenter.Boxes().size(), 1u);
}

TEST_F(NumEditTest, SetNumberTextBecomesTheFallback) {
  TNumEdit edit;
  edit.SetNumber(2, 0.5);
  EXPECT_EQ(edit.Text(), FloatToStrX(2, 0.5));
  EXPECT_EQ(edit.Text(), "0.500");
  EXPECT_EQ(edit.OldText(), "0.500");

  edit.SetText("letters");
  EXPECT_EQ(edit.GetNumber(), 0.5);
  EXPECT_EQ(edit.Text(), "0.500");

  // A valid entry becomes the new fallback.
  edit.SetText("3");
  EXPECT_EQ(edit.GetNumber(), 3);
  EXPECT_EQ(edit.OldText(), "3");
  edit.SetText("3..");
  EXPECT_EQ(edit.GetNumber(), 3);
  EXPECT_EQ(edit.Text(), "3");
  EXPECT_EQ(presenter.Boxes().size(), 2u);

  SetUserDecimalSeparator(",");
  edit.SetNumber(1, 1234.56);
  EXPECT_EQ(edit.Text(), "1234,6");
  EXPECT_DOUBLE_EQ(edit.GetNumber(), 1234.6);
}

TEST_F(NumEditTest, AProgramSetInfinityStaysTheValueOfAnInvalidEntry) {
  // FloatToStrX writes "INF", which no user format reads; the number set
  // with it is the fallback.
  TNumEdit edit;
  edit.SetNumber(2, kInf);
  edit.SetText("x");
  EXPECT_EQ(edit.GetNumber(), kInf);
  EXPECT_EQ(edit.Text(), "INF");
  edit.SetText("+Inf");
  EXPECT_EQ(edit.GetNumber(), kInf);
  EXPECT_EQ(edit.OldText(), "+Inf");
}

}  // namespace
