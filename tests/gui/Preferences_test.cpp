// The preference objects over the settings store, and the decisions of the
// preferences window that need no widget.

#include "gui/main/Preferences.h"

#include <gtest/gtest.h>

#include "gui/main/PreferencesLogic.h"
#include "tests/gui/GuiTestEnvironment.h"

namespace {

using namespace zorvik::gui;
namespace pf = zorvik::platform;

// Checks the preference objects against the settings store and then, without a fixture, the pure
// decision functions behind the preferences window. The fixture's helpers write and list values
// directly under the version key, so a test can prepare the store before the objects are created
// and inspect it afterwards. Creation is the moment that matters: the objects read their values
// then, and fall back to defaults that are written out when something is missing. The order of
// storing, setting program arguments and calling PreferencesInitialization is therefore part of
// each test.
class PreferencesTest : public zorvik::test::GuiTest {
 protected:
  void TearDown() override {
    // Runs after every test of the fixture, including the one that builds its objects locally and
    // never calls PreferencesInitialization.
    PreferencesFinalization();
    GuiTest::TearDown();
  }
  // Stores a flag as an earlier session would have. The ASSERTs leave only this helper; the test
  // itself goes on.
  static void StoreBool(const char* Name, bool Value) {
    pf::TSettings s(pf::TSettingsScope::CurrentUser);
    ASSERT_TRUE(s.OpenKey(zorvik::test::kVersionKey, true));
    ASSERT_TRUE(s.WriteBool(Name, Value));
  }
  // A version key that does not exist yet counts as having no values.
  static std::vector<std::string> StoredNames() {
    pf::TSettings s(pf::TSettingsScope::CurrentUser);
    if (!s.OpenKeyReadOnly(zorvik::test::kVersionKey)) return {};
    return s.GetValueNames();
  }
};

TEST_F(PreferencesTest, TheFirstStartTakesAndStoresAllDefaults) {
  // Precondition: a value left in the store would hide whether the defaults were really written.
  ASSERT_TRUE(StoredNames().empty());
  PreferencesInitialization();
  ASSERT_TRUE(PrintPreferences && DataPreferences && SavePreferences);
  EXPECT_TRUE(PrintPreferences->WhiteBackground);
  EXPECT_TRUE(PrintPreferences->PrintWhatVisible);
  EXPECT_TRUE(SavePreferences->CreateBackup);
  for (const TDataFormatFlag& f : kDataFormatFlags) {
    // Field is a pointer to member, so one table serves the object's field, the stored name and
    // the default together.
    EXPECT_EQ(DataPreferences->*f.Field, f.Default) << f.ValueName;
    EXPECT_EQ(UserValue(f.ValueName), f.Default ? "1" : "0") << f.ValueName;
  }
  // Two print values, fourteen formats and the backup flag.
  EXPECT_EQ(StoredNames().size(), 17u);
  EXPECT_EQ(UserValue("White Background"), "1");
  EXPECT_EQ(UserValue("Print What Visible"), "1");
  EXPECT_EQ(UserValue("ASCII One Column Visible"), "0");
  EXPECT_EQ(UserValue("User Visible"), "1");
  EXPECT_EQ(UserValue("Create Backup"), "1");
  // The documented defaults, value by value.
  const TDataPreferences d;
  // The loop above takes its expectations from the table itself. Naming the eight formats that are
  // on and the six that are off also catches a wrong default in the table.
  EXPECT_TRUE(d.ASCIIVisible && d.AVAVisible && d.CAMVisible && d.EnergyVisible && d.IDFVisible &&
              d.MPAVisible && d.RUMPSpectrumVisible && d.UserVisible);
  EXPECT_FALSE(d.ASCIIOneColumnVisible || d.IAEAVisible || d.QuomVisible || d.ISIVisible ||
               d.MCERDVisible || d.SwallowVisible);
}

TEST_F(PreferencesTest, StoredValuesAreReadBack) {
  StoreBool("White Background", false);
  StoreBool("Print What Visible", false);
  StoreBool("Create Backup", false);
  // Each flag is stored as the opposite of its default, so an object that merely kept its defaults
  // would fail.
  for (const TDataFormatFlag& f : kDataFormatFlags) StoreBool(f.ValueName, !f.Default);
  PreferencesInitialization();
  EXPECT_FALSE(PrintPreferences->WhiteBackground);
  EXPECT_FALSE(PrintPreferences->PrintWhatVisible);
  EXPECT_FALSE(SavePreferences->CreateBackup);
  for (const TDataFormatFlag& f : kDataFormatFlags)
    EXPECT_EQ(DataPreferences->*f.Field, !f.Default) << f.ValueName;
}

TEST_F(PreferencesTest, AMissingValueRestoresEveryFlagOfTheObjectAndWritesThemAgain) {
  // Thirteen formats get the opposite of their default and one is left out. That single gap must
  // discard the others too: "MCERD Visible" is stored as 1 and has to end as 0.
  for (const TDataFormatFlag& f : kDataFormatFlags)
    if (std::string(f.ValueName) != "User Visible") StoreBool(f.ValueName, !f.Default);
  StoreBool("ASCII Visible", false);
  // The constructor alone reads the store, restores the defaults and writes them back; no other
  // call is made.
  const TDataPreferences d;
  for (const TDataFormatFlag& f : kDataFormatFlags) {
    EXPECT_EQ(d.*f.Field, f.Default) << f.ValueName;
    EXPECT_EQ(UserValue(f.ValueName), f.Default ? "1" : "0") << f.ValueName;
  }
  EXPECT_TRUE(d.ASCIIVisible);

  // A value of another type fails the read the same way; the fields keep
  // what they held.
  TSavePreferences s;
  StoreUserString("Create Backup", "yes");
  // False differs from the default, so the check after the failed read shows that ReadRegistry
  // itself restores nothing.
  s.CreateBackup = false;
  EXPECT_FALSE(s.ReadRegistry());
  EXPECT_FALSE(s.CreateBackup);
}

TEST_F(PreferencesTest, RegisteringReadsButWritesNothing) {
  StoreBool("Create Backup", false);
  StoreBool("White Background", true);
  StoreBool("Print What Visible", false);
  // The switch must be in place before the objects are created, because creating them would
  // otherwise write the missing format values.
  pf::SetProgramArguments({pf::ExecutablePath(), "-REGSERVER"});
  const std::string file = pf::SettingsFileName(pf::TSettingsScope::CurrentUser);
  // Taken after the three StoreBool calls, so it already contains what the test itself wrote.
  const std::string before = FileText(file);
  PreferencesInitialization();
  EXPECT_FALSE(SavePreferences->CreateBackup);
  EXPECT_FALSE(PrintPreferences->PrintWhatVisible);
  EXPECT_TRUE(DataPreferences->ASCIIVisible);  // missing: the default
  SavePreferences->CreateBackup = true;
  // With the switch set, writing reports success although the file stays as it was; callers see no
  // error.
  EXPECT_TRUE(SavePreferences->WriteRegistry());
  EXPECT_TRUE(DataPreferences->WriteRegistry());
  EXPECT_EQ(FileText(file), before);
  EXPECT_EQ(UserValue("ASCII Visible"), "<none>");
}

TEST(PreferencesLogic, DirectoryAccessFollowsTheAllUsersRight) {
  const std::string hint = "Base path where the SRIM program is installed.";
  const std::string adminHint =
      "Base path where the SRIM program is installed. ZORVIK must be run as Administrator in "
      "order to change this path.";
  // With the right, srimAllUsers makes no difference. Without it, the data directories are locked
  // and srimAllUsers alone decides about SRIM.
  const struct {
    bool access, srimAllUsers, data, srim;
    std::string hint;
  } cases[] = {
      {true, false, true, true, hint},
      {true, true, true, true, hint},
      {false, false, false, true, hint},
      {false, true, false, false, adminHint},
  };
  for (const auto& c : cases) {
    const TDirectoryAccess a = DirectoryAccess(c.access, c.srimAllUsers);
    EXPECT_EQ(a.DataDirectoriesEnabled, c.data) << c.access << c.srimAllUsers;
    EXPECT_EQ(a.SRIMEnabled, c.srim) << c.access << c.srimAllUsers;
    EXPECT_EQ(a.SRIMHint, c.hint) << c.access << c.srimAllUsers;
  }
}

TEST(PreferencesLogic, ALeftDirectoryEndsWithADelimiter) {
  // An existing delimiter is not doubled. Empty text is the one input where the flag matters: it
  // stays empty for SRIM but becomes "/" for a data directory.
  const struct {
    const char* text;
    bool srim;
    const char* result;
  } cases[] = {
      {"/data/atom", false, "/data/atom/"},
      {"/data/atom/", false, "/data/atom/"},
      {"", true, ""},
      {"/opt/srim", true, "/opt/srim/"},
      {"", false, "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(DirectoryOnExit(c.text, c.srim), c.result) << c.text;
}

TEST(PreferencesLogic, TheSpectrumDataNoteQuotesTheMenu) {
  EXPECT_EQ(SpectrumDataNote(),
            "The following spectrum data file formats can be read. Checked items are available "
            "in the 'File > Read spectrum data' menu.");
}

}  // namespace
