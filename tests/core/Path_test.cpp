#include "core/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/CmdLineUtils.h"
#include "platform/ProgramIdentity.h"
#include "tests/common/TestEnvironment.h"

using namespace zorvik::platform;
namespace fs = std::filesystem;

namespace {

constexpr const char* kVersionKey = "SOFTWARE\\Halvern Vodaduvo\\ZORVIK\\7.03";

std::string ProgramFolder() { return fs::path(ExecutablePath()).parent_path().string() + "/"; }

// Stored value of the version key in a scope; "<none>" when missing.
std::string Stored(TSettingsScope scope, const char* name) {
  TSettings s(scope);
  std::string value = "<none>";
  if (s.OpenKeyReadOnly(kVersionKey)) s.ReadString(name, value);
  return value;
}

void Store(TSettingsScope scope, const char* name, const std::string& value) {
  TSettings s(scope);
  ASSERT_TRUE(s.OpenKey(kVersionKey, true));
  ASSERT_TRUE(s.WriteString(name, value));
}

// The all-users scope cannot be written (nor read): a plain file stands
// where its folder belongs.
void BlockAllUsers(const zorvik::test::TIsolatedSettings& env) {
  std::ofstream(env.SettingsFolder().Path() / "all-users") << "no access";
}

class PathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramArguments({ExecutablePath()});
    DeclareMainProgram(true);
  }
  void TearDown() override {
    SetProgramArguments({});
    DeclareMainProgram(false);
  }
  zorvik::test::TIsolatedSettings Env;
  zorvik::test::TTestFolder Temp{"tmp"};
  zorvik::test::TScopedEnv TmpDir{"TMPDIR", Temp.Str()};
  TPath P;
};

TEST_F(PathTest, DefaultsLieBelowTheProgramFolder) {
  P.SetDefault();
  const std::string prog = ProgramFolder();
  EXPECT_EQ(prog, std::string(ZORVIK_PROGRAM_DIR) + "/");
  const struct {
    const std::string& field;
    std::string expected;
  } cases[] = {
      {P.ProgramPath, prog},
      {P.AtomDataPath, prog + "Atom/"},
      {P.CrSecDataPath, prog + "Crsec/"},
      {P.StopDataPath, prog + "Stop/"},
      {P.DLLPath, prog + "DLL/"},
      {P.UserDllPath, prog + "UserDLL/"},
      {P.DefaultPath, prog + "Default/"},
      {P.ManualPath, prog},
      {P.LogFilePath, fs::canonical(Temp.Path()).string() + "/"},
      {P.SRIM2003Path, ""},
      {P.XMLPath, prog + "XML/"},
      {P.MorvantisPath, prog + "Morvantis/"},
      {P.ToolsPath, prog + "Tools/"},
      {P.PernaltoPath, prog + "Pernalto/"},
      {P.DPASSPath, prog + "DPASS/"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.field, c.expected);
  EXPECT_FALSE(P.SRIM2003PathAllUsers);
  // The installed data lie where the defaults point.
  EXPECT_TRUE(fs::exists(P.AtomDataPath + "ATOMDATA.DAT"));

  P.SRIM2003Path = "/opt/srim/";
  EXPECT_EQ(P.SRIM2003ModulePath(), "/opt/srim/SR Module/");
  EXPECT_EQ(P.SRIM2003ModuleName(), "/opt/srim/SR Module/SRModule.exe");
  EXPECT_EQ(P.IDFTemplateFileName(), prog + "XML/IDF_Template.xml");

  // Without a temporary folder the log goes to the program folder.
  zorvik::test::TScopedEnv noTemp("TMPDIR", Temp.Str() + "/missing");
  P.SetDefault();
  EXPECT_EQ(P.LogFilePath, prog);
}

TEST_F(PathTest, TheSettingsKeyNamesTheProgramVersion) {
  EXPECT_EQ(ZORVIK_VersionKey(), kVersionKey);
}

TEST_F(PathTest, TheFirstStartWritesTheThreeDataPathsForAllUsers) {
  P.ReadData();
  EXPECT_EQ(Stored(TSettingsScope::AllUsers, "AtomDataPath"), P.AtomDataPath);
  EXPECT_EQ(Stored(TSettingsScope::AllUsers, "CrSecDataPath"), P.CrSecDataPath);
  EXPECT_EQ(Stored(TSettingsScope::AllUsers, "StopDataPath"), P.StopDataPath);
  EXPECT_EQ(P.AtomDataPath, ProgramFolder() + "Atom/");
  EXPECT_EQ(Stored(TSettingsScope::AllUsers, "SRIM2003Path"), "<none>");
  EXPECT_EQ(P.SRIM2003Path, "");
  EXPECT_FALSE(P.SRIM2003PathAllUsers);
  EXPECT_FALSE(TSettings(TSettingsScope::CurrentUser).KeyExists(kVersionKey));
}

TEST_F(PathTest, StoredPathsAreReadAndEmptyOrMissingOnesKeepTheDefault) {
  Store(TSettingsScope::AllUsers, "AtomDataPath", "");
  Store(TSettingsScope::AllUsers, "CrSecDataPath", "/data/crsec/");
  P.ReadData();
  EXPECT_EQ(P.AtomDataPath, ProgramFolder() + "Atom/");
  EXPECT_EQ(P.CrSecDataPath, "/data/crsec/");
  EXPECT_EQ(P.StopDataPath, ProgramFolder() + "Stop/");
  // Neither the empty value nor the missing one is rewritten.
  EXPECT_EQ(Stored(TSettingsScope::AllUsers, "AtomDataPath"), "");
  EXPECT_EQ(Stored(TSettingsScope::AllUsers, "StopDataPath"), "<none>");
}

TEST_F(PathTest, AValueOfAnotherTypeIsAReadErrorAndTheDefaultIsWrittenBack) {
  TSettings s(TSettingsScope::AllUsers);
  ASSERT_TRUE(s.OpenKey(kVersionKey, true));
  ASSERT_TRUE(s.WriteInteger("StopDataPath", 3));
  P.SetDefault();
  EXPECT_FALSE(P.ReadStopDataPath());
  EXPECT_EQ(P.StopDataPath, ProgramFolder() + "Stop/");
  P.ReadData();
  EXPECT_EQ(Stored(TSettingsScope::AllUsers, "StopDataPath"), ProgramFolder() + "Stop/");
}

TEST_F(PathTest, TheUserSrimPathCountsOnlyWithoutAllUsersSettings) {
  Store(TSettingsScope::CurrentUser, "SRIM2003Path", "/home/u/srim/");
  P.ReadData();  // no all-users key yet: the user's value
  EXPECT_EQ(P.SRIM2003Path, "/home/u/srim/");
  EXPECT_FALSE(P.SRIM2003PathAllUsers);

  // ReadData created the all-users key (without SRIM value): it now rules.
  P.ReadData();
  EXPECT_EQ(P.SRIM2003Path, "");
  EXPECT_TRUE(P.SRIM2003PathAllUsers);

  Store(TSettingsScope::AllUsers, "SRIM2003Path", "/opt/srim/");
  P.ReadData();
  EXPECT_EQ(P.SRIM2003Path, "/opt/srim/");
  EXPECT_TRUE(P.SRIM2003PathAllUsers);
}

TEST_F(PathTest, WithoutAllUsersAccessOnlyTheSrimPathIsStoredForTheUser) {
  BlockAllUsers(Env);
  EXPECT_FALSE(HasWriteAccessToAllUsers());
  P.SetDefault();
  P.SRIM2003Path = "/home/u/srim/";
  EXPECT_FALSE(P.WriteAtomDataPath());
  EXPECT_TRUE(P.WriteSRIM2003Path());
  EXPECT_EQ(Stored(TSettingsScope::CurrentUser, "SRIM2003Path"), "/home/u/srim/");
  EXPECT_EQ(Stored(TSettingsScope::CurrentUser, "AtomDataPath"), "<none>");
}

TEST_F(PathTest, InstallationSwitchesSuppressEveryWrite) {
  for (const char* sw : {"/REGSERVER", "-unregserver", "/UnRegister", "-UNREGISTER"}) {
    SetProgramArguments({ExecutablePath(), sw});
    EXPECT_FALSE(WriteRegistryAllowed()) << sw;
    P.SetDefault();
    P.SRIM2003Path = "/opt/srim/";
    EXPECT_TRUE(P.WriteAtomDataPath()) << sw;
    EXPECT_TRUE(P.WriteCrSecDataPath()) << sw;
    EXPECT_TRUE(P.WriteStopDataPath()) << sw;
    EXPECT_TRUE(P.WriteSRIM2003Path()) << sw;
    P.ReadData();
    P.WriteData();
    EXPECT_FALSE(TSettings(TSettingsScope::AllUsers).KeyExists("SOFTWARE")) << sw;
    EXPECT_FALSE(TSettings(TSettingsScope::CurrentUser).KeyExists("SOFTWARE")) << sw;
  }
  for (const char* sw : {"REGSERVER", "/REGISTER", "--unregister"}) {
    SetProgramArguments({ExecutablePath(), sw});
    EXPECT_TRUE(WriteRegistryAllowed()) << sw;
  }
}

TEST_F(PathTest, OtherProgramsUseTheDefaultsAndLeaveTheSettingsAlone) {
  DeclareMainProgram(false);
  Store(TSettingsScope::AllUsers, "AtomDataPath", "/data/atom/");
  P.ReadData();
  EXPECT_EQ(P.AtomDataPath, ProgramFolder() + "Atom/");
  P.WriteData();
  EXPECT_EQ(Stored(TSettingsScope::AllUsers, "AtomDataPath"), "/data/atom/");
  EXPECT_EQ(Stored(TSettingsScope::AllUsers, "CrSecDataPath"), "<none>");
}

TEST_F(PathTest, WriteDataStoresTheFourPaths) {
  P.SetDefault();
  P.AtomDataPath = "/a/";
  P.SRIM2003Path = "/s/";
  P.WriteData();
  EXPECT_EQ(Stored(TSettingsScope::AllUsers, "AtomDataPath"), "/a/");
  EXPECT_EQ(Stored(TSettingsScope::AllUsers, "CrSecDataPath"), P.CrSecDataPath);
  EXPECT_EQ(Stored(TSettingsScope::AllUsers, "StopDataPath"), P.StopDataPath);
  EXPECT_EQ(Stored(TSettingsScope::AllUsers, "SRIM2003Path"), "/s/");
}

TEST_F(PathTest, DeleteVersionKeyRemovesThisVersionFromBothScopes) {
  Store(TSettingsScope::AllUsers, "AtomDataPath", "/a/");
  Store(TSettingsScope::CurrentUser, "SRIM2003Path", "/s/");
  TSettings other(TSettingsScope::CurrentUser);
  ASSERT_TRUE(other.OpenKey("SOFTWARE\\Halvern Vodaduvo\\ZORVIK\\6.52", true));
  DeleteVersionKey();
  EXPECT_FALSE(TSettings(TSettingsScope::AllUsers).KeyExists(kVersionKey));
  EXPECT_FALSE(TSettings(TSettingsScope::CurrentUser).KeyExists(kVersionKey));
  EXPECT_TRUE(other.KeyExists("SOFTWARE\\Halvern Vodaduvo\\ZORVIK\\6.52"));
  DeleteVersionKey();  // nothing left to delete: no effect, no error
}

TEST_F(PathTest, InitializationCreatesAndReadsTheGlobal) {
  Store(TSettingsScope::AllUsers, "StopDataPath", "/data/stop/");
  PathInitialization();
  ASSERT_NE(Path, nullptr);
  EXPECT_EQ(Path->StopDataPath, "/data/stop/");
  PathFinalization();
  EXPECT_EQ(Path, nullptr);
}

TEST(CmdLineUtilsTest, SwitchesAndMainProgram) {
  struct Case {
    const char* arg;
    bool reg, unreg, regServer, unregServer;
  } cases[] = {
      {"/register", true, false, false, false},    {"-REGISTER", true, false, false, false},
      {"/Register", true, false, false, false},    {"register", false, false, false, false},
      {"-UnRegister", false, true, false, false},  {"/regserver", false, false, true, false},
      {"-UNREGSERVER", false, false, false, true}, {"UNREGSERVER", false, false, false, false},
  };
  for (const auto& c : cases) {
    SetProgramArguments({"zorvik", c.arg});
    EXPECT_EQ(DoRegister(), c.reg) << c.arg;
    EXPECT_EQ(DoUnregister(), c.unreg) << c.arg;
    EXPECT_EQ(DoRegServer(), c.regServer) << c.arg;
    EXPECT_EQ(DoUnregServer(), c.unregServer) << c.arg;
  }
  SetProgramArguments({});
  DeclareMainProgram(true);
  EXPECT_TRUE(IsZORVIK());
  DeclareMainProgram(false);
  EXPECT_FALSE(IsZORVIK());
}

}  // namespace
