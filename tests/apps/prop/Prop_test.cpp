// prop run as a process on a settings store of the test's own: the command
// lines and their output lines, the record in the store; in-process the
// store failure and the line of a caught exception.

#include "apps/prop/Prop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/prop/PropertySchemaRegistry.h"
#include "platform/SettingsStore.h"
#include "tests/common/CapturedRun.h"
#include "tests/common/TestEnvironment.h"

namespace {

using zorvik::platform::TSettings;
using zorvik::platform::TSettingsScope;
using zorvik::test::RunCaptured;
using zorvik::test::TCapturedRun;

// Checks prop at two levels. Most tests start it as a child process in the fixture folder and then
// read the settings key from the test process, so both sides must see the same isolated store. The
// last two tests call RunProp directly, because a blocked store and a throwing registry have to be
// set up inside the process. The usage text below is compared in full, blank line included.
const char kUsage[] =
    "ERROR - Not enough parameters.\n"
    "\n"
    "Supported commands:\n"
    "register <filename>        Register a property schema file.\n"
    "unregister <filename>      Unregister a property schema file.\n";

class Prop : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(Folder.Path() / "x.propdesc")
        << "<?xml version=\"1.0\"?>\n<schema><propertyDescriptionList/></schema>\n";
    std::ofstream(Folder.Path() / "bad.propdesc") << "<schema><unclosed></schema>\n";
  }
  // The fixture folder goes along as the place to run in, which lets the cases name files relative
  // to it.
  TCapturedRun Run(const std::vector<std::string>& Args) {
    return RunCaptured(std::string(ZORVIK_PROGRAM_DIR) + "/prop", Args, Folder.Path());
  }
  // The recorded files, or nothing when the key is missing.
  std::vector<std::string> Records() const {
    // A new settings object per call reads what a finished child process has written. A missing
    // key and a key without values both give an empty list, so key removal needs a KeyExists
    // check.
    TSettings settings(TSettingsScope::CurrentUser);
    if (!settings.OpenKeyReadOnly(PropertySchemasKey)) return {};
    return settings.GetValueNames();
  }
  // The normalising works on the text alone: "./x.propdesc" and "x.propdesc" give the same path.
  std::string Full(const std::string& Name) const {
    return (Folder.Path() / Name).lexically_normal().string();
  }

  zorvik::test::TIsolatedSettings Isolated;
  zorvik::test::TTestFolder Folder{"schemas"};
};

TEST_F(Prop, CommandLines) {
  struct TCase {
    std::vector<std::string> Args;
    std::string Out;
    int ExitCode;
  } cases[] = {
      {{}, kUsage, 1},
      {{"register"}, kUsage, 1},
      {{"install", "x.propdesc"}, "", 1},
      {{"Register", "x.propdesc"}, "Successfully registered schema file x.propdesc.\n", 0},
      {{"REGISTER", "missing.propdesc"},
       "Error registering schema file missing.propdesc.\nError code: 80070002\n",
       1},
      {{"register", "bad.propdesc"},
       "Error registering schema file bad.propdesc.\nError code: 8007000D\n",
       1},
      {{"unregister", "other.propdesc", "ignored"},
       "Error unregistering schema file other.propdesc.\nError code: 80070002\n",
       1},
      {{"unRegister", "x.propdesc"}, "Successfully unregistered schema file x.propdesc.\n", 0},
      {{"unregister", "x.propdesc"},
       "Error unregistering schema file x.propdesc.\nError code: 80070002\n",
       1},
  };
  // The rows share one store and depend on their order: "Register" leaves the record that
  // "unRegister" removes, and the repeated unregister then fails with 80070002.
  for (const TCase& c : cases) {
    const TCapturedRun run = Run(c.Args);
    EXPECT_EQ(run.Out, c.Out) << ::testing::PrintToString(c.Args);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << ::testing::PrintToString(c.Args);
    EXPECT_EQ(run.Err, "") << ::testing::PrintToString(c.Args);
  }
}

TEST_F(Prop, RegisterRecordsTheAbsolutePathAndUnregisterRemovesIt) {
  std::ofstream(Folder.Path() / "y.propdesc") << "<schema/>\n";
  ASSERT_EQ(Run({"register", "y.propdesc"}).ExitCode, 0);
  // This snapshot with y alone is what the store must return to once x is registered and removed
  // again.
  const std::vector<std::string> before = Records();
  ASSERT_EQ(before, std::vector<std::string>{Full("y.propdesc")});

  ASSERT_EQ(Run({"register", "x.propdesc"}).ExitCode, 0);
  ASSERT_EQ(Run({"register", "./x.propdesc"}).ExitCode, 0) << "one record per file";
  EXPECT_THAT(Records(), ::testing::UnorderedElementsAre(Full("x.propdesc"), Full("y.propdesc")));
  ASSERT_EQ(Run({"unregister", "x.propdesc"}).ExitCode, 0);
  EXPECT_EQ(Records(), before);

  // The last record takes the key with it: the store is as before the first.
  ASSERT_EQ(Run({"unregister", "y.propdesc"}).ExitCode, 0);
  EXPECT_FALSE(TSettings(TSettingsScope::CurrentUser).KeyExists(PropertySchemasKey));
}

TEST_F(Prop, AStoreThatCannotBeWrittenFails) {
  // The settings folder lies below a plain file: nothing can be created.
  std::ofstream(Folder.Path() / "plain") << "not a folder";
  // The override must be in place before the registry is used, and it acts on this process, hence
  // the direct RunProp call. Code 80004005 instead of 80070002 tells the store failure from a
  // missing schema file.
  zorvik::test::TScopedEnv env("ZORVIK_SETTINGS_DIR", (Folder.Path() / "plain" / "s").string());
  TPropertySchemaRegistry registry;
  std::ostringstream out;
  EXPECT_EQ(RunProp({"register", (Folder.Path() / "x.propdesc").string()}, registry, out), 1);
  EXPECT_THAT(out.str(), ::testing::EndsWith("\nError code: 80004005\n"));
}

// Replaces only the registration step; RunProp must reach it by virtual call through the base
// class.
class TThrowingRegistry : public TPropertySchemaRegistry {
 public:
  TResultCode RegisterSchema(const std::string&) override {
    throw std::runtime_error("the property system is gone");
  }
};

TEST_F(Prop, ACaughtExceptionIsOneLine) {
  TThrowingRegistry registry;
  std::ostringstream out;
  EXPECT_EQ(RunProp({"register", "x.propdesc"}, registry, out), 1);
  EXPECT_EQ(out.str(), "std::runtime_error: the property system is gone\n");
}

}  // namespace
