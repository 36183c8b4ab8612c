// Start of the Mott calculator: detached, in the user's cross-section folder,
// reaped when it ends; the boxes when it cannot start or is not installed.

#include "formats/Pernalto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "platform/MessagePresenter.h"
#include "tests/common/TestEnvironment.h"
#include "tests/formats/MorvantisTestSupport.h"

namespace fs = std::filesystem;
using zorvik::test::ReadFakeText;
using zorvik::test::TTestFolder;

namespace {

// Waits at most 20 s for Done to hold.
template <class Condition>
bool Eventually(Condition Done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!Done() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return Done();
}

class PernaltoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    zorvik::platform::InstallMessagePresenter(&Boxes);
    Paths.PernaltoPath = Program.Dir();
    Paths.CrSecDataPath = Data.Dir();
    Path = &Paths;
    fs::create_directories(Data.Path() / "User");
  }
  void TearDown() override {
    std::ofstream(Program.Path() / "go") << "go";  // a fake still waiting ends now
    Path = nullptr;
    zorvik::platform::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }

  zorvik::platform::RecordingMessagePresenter Boxes;
  TTestFolder Program{"pernalto"};
  TTestFolder Data{"crsec"};
  TPath Paths;
};

TEST_F(PernaltoTest, StartsDetachedInTheUsersFolderAndLeavesNoZombie) {
  zorvik::test::InstallFakePernalto(Program.Path(), PernaltoExeName);
  ASSERT_TRUE(PernaltoInstalled());
  ASSERT_TRUE(MottCrossSections());
  // Returned while the program still runs: it waits for a file made only now.
  EXPECT_FALSE(fs::exists(Program.Path() / "fake.done"));
  std::ofstream(Program.Path() / "go") << "go";
  ASSERT_TRUE(Eventually([&] { return fs::exists(Program.Path() / "fake.done"); }));
  EXPECT_EQ(ReadFakeText(Program.Path() / "fake.done"), "ok\n");
  EXPECT_EQ(ReadFakeText(Program.Path() / "fake.args"),
            fs::canonical(Data.Path() / "User").string() + "\n");
  EXPECT_TRUE(Boxes.Boxes().empty());

  // Once it has ended it is reaped: its process entry goes away.
  const std::string pid = ReadFakeText(Program.Path() / "fake.pid");
  ASSERT_FALSE(pid.empty());
  const fs::path entry = fs::path("/proc") / pid.substr(0, pid.find('\n'));
  EXPECT_TRUE(Eventually([&] { return !fs::exists(entry); })) << "a zombie stayed behind";
}

TEST_F(PernaltoTest, AProgramThatCannotStartShowsItsErrorCode) {
  EXPECT_FALSE(RunPernalto());
  ASSERT_EQ(Boxes.Boxes().size(), 1u);
  EXPECT_EQ(Boxes.Boxes()[0].Title, "Unable to run Pernalto");
  EXPECT_EQ(Boxes.Boxes()[0].Text,
            "Unable to start Pernalto. Error code: 2.\r\nPlease make sure that Pernalto is "
            "installed on your computer.");
}

TEST_F(PernaltoTest, TheCommandWithoutPernaltoSaysSo) {
  EXPECT_FALSE(PernaltoInstalled());
  EXPECT_FALSE(MottCrossSections());
  ASSERT_EQ(Boxes.Boxes().size(), 1u);
  EXPECT_EQ(Boxes.Boxes()[0].Title, "Pernalto is not installed");
  EXPECT_EQ(Boxes.Boxes()[0].Text,
            "The program Pernalto must be installed to be able to calculate Mott scattering "
            "cross-sections.");
}

}  // namespace
