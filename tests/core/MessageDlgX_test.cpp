#include "core/MessageDlgX.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

namespace pf = zorvik::platform;

class MessageDlgXTest : public ::testing::Test {
 protected:
  void SetUp() override { MessageDlgXInitialization(); }
  void TearDown() override {
    pf::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }
  pf::RecordingMessagePresenter presenter;
};

struct BoxCase {
  const char* name;
  std::function<int()> show;
  int unattended;  // answer when nobody sees the box
  std::string title;
  std::string text;
  pf::MessageIcon icon;
  pf::MessageButtons buttons;
};

std::vector<BoxCase> Cases() {
  using pf::MessageIcon;
  const pf::MessageButtons yesNoCancel = pf::mbYes | pf::mbNo | pf::mbCancel;
  return {
      {"ShowError", [] { return MessageDlgX->ShowError("Problem", "It failed."); }, 1, "Problem",
       "It failed.", MessageIcon::Error, pf::mbClose},
      {"ShowInputError", [] { return MessageDlgX->ShowInputError("x"); }, 1, "", "x",
       MessageIcon::Information, pf::mbClose},
      {"ShowWarning", [] { return MessageDlgX->ShowWarning("Careful", "Check it."); }, 1, "Careful",
       "Check it.", MessageIcon::Warning, pf::mbClose},
      {"ShowInformation", [] { return MessageDlgX->ShowInformation("Note", "Done."); }, 1, "Note",
       "Done.", MessageIcon::Information, pf::mbOK},
      {"ShowConfirmation", [] { return MessageDlgX->ShowConfirmation("Sure", "Go on?"); }, 6,
       "Sure", "Go on?", MessageIcon::None, yesNoCancel},
      {"ShowReadFileError", [] { return MessageDlgX->ShowReadFileError("/d/a b.dat", ""); }, 1,
       "Unable to read file", "Unable to read file \"/d/a b.dat\".", MessageIcon::Error,
       pf::mbClose},
      {"ShowReadFileError details",
       [] {
         return MessageDlgX->ShowReadFileError("x.dat", "Options > Preferences : Directories");
       },
       1, "Unable to read file",
       "Unable to read file \"x.dat\".\r\nOptions > Preferences : Directories", MessageIcon::Error,
       pf::mbClose},
      {"ShowWriteFileError", [] { return MessageDlgX->ShowWriteFileError("out.xzvk"); }, 1,
       "Unable to write file", "Unable to write file \"out.xzvk\".", MessageIcon::Error,
       pf::mbClose},
      {"ShowTooManyPointsWarning",
       [] { return MessageDlgX->ShowTooManyPointsWarning("spec.dat", 8192, ""); }, 1,
       "File contains too many data points",
       "File spec.dat contains too many data points.\r\nPoints > 8192 are ignored.",
       MessageIcon::Warning, pf::mbClose},
      {"ShowTooManyPointsWarning unnamed",
       [] { return MessageDlgX->ShowTooManyPointsWarning("", 2000, "Reduce the points."); }, 1,
       "Too many data points",
       "Too many data points.\r\nPoints > 2000 are ignored.\r\nReduce the points.",
       MessageIcon::Warning, pf::mbClose},
      {"ShowFileOverwriteConfirmation",
       [] { return MessageDlgX->ShowFileOverwriteConfirmation("a.xzvk"); }, 6, "",
       "File a.xzvk already exists. Overwrite?", MessageIcon::None, yesNoCancel},
      {"ShowSaveChangesConfirmation",
       [] { return MessageDlgX->ShowSaveChangesConfirmation("a.xzvk", "Changed: target"); }, 6, "",
       "Save changes to document a.xzvk?\r\nChanged: target", MessageIcon::None, yesNoCancel},
  };
}

TEST_F(MessageDlgXTest, StartsShownEmptyAndCaptioned) {
  ASSERT_NE(MessageDlgX, nullptr);
  EXPECT_TRUE(MessageDlgX->ShowMessage);
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
  EXPECT_EQ(MessageDlgX->Caption(), "Zorvik");
}

TEST_F(MessageDlgXTest, BoxesOffAreRecordedAndAnsweredSoTheOperationGoesOn) {
  pf::InstallMessagePresenter(&presenter);
  MessageDlgX->ShowMessage = false;
  for (const auto& c : Cases()) {
    EXPECT_EQ(c.show(), c.unattended) << c.name;
    EXPECT_EQ(MessageDlgX->GetLastMessage(), c.title + " " + c.text) << c.name;
  }
  EXPECT_TRUE(presenter.Boxes().empty());  // nothing was shown
}

TEST_F(MessageDlgXTest, BoxesOnReachThePresenter) {
  pf::InstallMessagePresenter(&presenter);
  const auto cases = Cases();
  for (const auto& c : cases) EXPECT_EQ(c.show(), c.unattended) << c.name;
  ASSERT_EQ(presenter.Boxes().size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const pf::MessageBoxContent& box = presenter.Boxes()[i];
    EXPECT_EQ(box.Caption, "Zorvik") << cases[i].name;
    EXPECT_EQ(box.Title, cases[i].title) << cases[i].name;
    EXPECT_EQ(box.Text, cases[i].text) << cases[i].name;
    EXPECT_EQ(box.Icon, cases[i].icon) << cases[i].name;
    EXPECT_EQ(box.Buttons, cases[i].buttons) << cases[i].name;
  }
  // The last box is recorded while shown, too.
  EXPECT_EQ(MessageDlgX->GetLastMessage(), cases.back().title + " " + cases.back().text);
}

// The record for automation clients is one line with the title once.
TEST_F(MessageDlgXTest, TheLineOfTheRecordHasNoBreaksAndTheTitleOnce) {
  MessageDlgX->ShowMessage = false;
  const struct {
    const char* Name;
    std::function<void()> Show;
    std::string Line;
  } cases[] = {
      {"read error with details",
       [] { MessageDlgX->ShowReadFileError("12345", "The file could not be opened."); },
       "Unable to read file \"12345\". The file could not be opened."},
      {"breaks in a row", [] { MessageDlgX->ShowError("Problem", "First\r\n\r\nsecond\n"); },
       "Problem First second"},
      {"a longer word is no repeated title",
       [] { MessageDlgX->ShowError("Problem", "Problems remain."); }, "Problem Problems remain."},
      {"untitled", [] { MessageDlgX->ShowInputError("Check\r\nit."); }, " Check it."},
      {"set without a box", [] { MessageDlgX->SetLastMessage("Targets must\r\nbe 2-D"); },
       "Targets must be 2-D"},
  };
  for (const auto& c : cases) {
    c.Show();
    EXPECT_EQ(MessageDlgX->GetLastMessageLine(), c.Line) << c.Name;
    EXPECT_EQ(MessageDlgX->GetLastMessage(), "") << "reading either empties both";
  }
}

TEST_F(MessageDlgXTest, TheUsersAnswerIsReturned) {
  pf::InstallMessagePresenter(&presenter);
  presenter.QueueAnswer(pf::mrNo);
  presenter.QueueAnswer(pf::mrCancel);
  EXPECT_EQ(MessageDlgX->ShowFileOverwriteConfirmation("a.xzvk"), 7);
  EXPECT_EQ(MessageDlgX->ShowSaveChangesConfirmation("a.xzvk"), 2);
  EXPECT_EQ(MessageDlgX->ShowConfirmation("", "Again?"), 6);  // queue used up
}

TEST_F(MessageDlgXTest, WithoutPresenterBoxesAreAnsweredUnattended) {
  EXPECT_EQ(MessageDlgX->ShowConfirmation("Sure", "Go on?"), 6);
  EXPECT_EQ(MessageDlgX->ShowError("Problem", "It failed."), 1);
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "Problem It failed.");
}

TEST_F(MessageDlgXTest, LastMessageIsReplacedAndClearedByReading) {
  MessageDlgX->ShowMessage = false;
  MessageDlgX->ShowWarning("First", "one");
  MessageDlgX->ShowWarning("Second", "two");
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "Second two");
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");

  pf::InstallMessagePresenter(&presenter);
  MessageDlgX->ShowMessage = true;
  MessageDlgX->SetLastMessage("Automation: no spectrum");
  EXPECT_TRUE(presenter.Boxes().empty());
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "Automation: no spectrum");
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

TEST(MessageDlgXLifecycle, GlobalExistsOnlyBetweenInitializationAndFinalization) {
  EXPECT_EQ(MessageDlgX, nullptr);
  MessageDlgXInitialization();
  EXPECT_NE(MessageDlgX, nullptr);
  MessageDlgXFinalization();
  EXPECT_EQ(MessageDlgX, nullptr);
}

}  // namespace
