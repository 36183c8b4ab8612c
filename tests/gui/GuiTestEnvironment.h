#pragma once
// The environment of the tests of the preferences, the user's guide and the
// about box: settings and folders of the test's own, the running test
// program declared as the main program (settings key "...\7.03"), the path
// object with its defaults, the message object with a recording presenter,
// and the viewer starter replaced by a recorder of argument vectors.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "gui/main/Help.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramIdentity.h"
#include "platform/SettingsStore.h"
#include "tests/common/TestEnvironment.h"

namespace zorvik::test {

inline constexpr const char* kVersionKey = "SOFTWARE\\Halvern Vodaduvo\\ZORVIK\\7.03";

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zorvik::platform::SetProgramArguments({zorvik::platform::ExecutablePath()});
    zorvik::platform::DeclareMainProgram(true);
    Path = new TPath;
    Path->SetDefault();
    Path->ManualPath = Manual.Dir();
    MessageDlgXInitialization();
    zorvik::platform::InstallMessagePresenter(&Presenter);
    zorvik::gui::HelpInitialization();
    zorvik::gui::SetViewerStarter(
        [this](const std::string& Program, const std::vector<std::string>& Args, int& Error) {
          Starts.push_back(Args);
          EXPECT_EQ(Program, Args.at(0));
          Error = StartError;
          return StartError == 0;
        });
  }
  void TearDown() override {
    zorvik::gui::SetViewerStarter(nullptr);
    zorvik::gui::HelpFinalization();
    zorvik::platform::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
    delete Path;
    Path = nullptr;
    zorvik::platform::SetProgramArguments({});
    zorvik::platform::DeclareMainProgram(false);
  }

  // A value of the version key of the user's settings; "<none>" when missing.
  static std::string UserValue(const char* Name) {
    zorvik::platform::TSettings s(zorvik::platform::TSettingsScope::CurrentUser);
    std::int32_t n = 0;
    std::string text = "<none>";
    if (!s.OpenKeyReadOnly(kVersionKey)) return text;
    if (s.ReadInteger(Name, n)) return std::to_string(n);
    s.ReadString(Name, text);
    return text;
  }
  static void StoreUserString(const char* Name, const std::string& Value) {
    zorvik::platform::TSettings s(zorvik::platform::TSettingsScope::CurrentUser);
    ASSERT_TRUE(s.OpenKey(kVersionKey, true));
    ASSERT_TRUE(s.WriteString(Name, Value));
  }
  static std::string FileText(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The all-users scope cannot be written (nor read): a plain file stands
  // where its folder belongs.
  void BlockAllUsers() {
    std::filesystem::remove_all(Env.SettingsFolder().Path() / "all-users");
    std::ofstream(Env.SettingsFolder().Path() / "all-users") << "no access";
  }

  TIsolatedSettings Env;
  TTestFolder Manual{"manual"};
  zorvik::platform::RecordingMessagePresenter Presenter;
  std::vector<std::vector<std::string>> Starts;
  int StartError = 0;
};

}  // namespace zorvik::test
