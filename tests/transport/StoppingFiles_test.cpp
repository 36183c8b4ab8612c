/*
 * Checks the helpers behind the writing of stopping tables: the energy grid, the layout of a table
 * line, the wording of write failures, and the settings for running an outside program. Grid and
 * line are tested as pure functions, while the write tests use a test folder and recorded message
 * boxes. The settings tests store values through one helper and read them back through the
 * launcher and time-out functions, so each expectation depends on what was written before it.
 */
#include "physics/transport/StoppingFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>

#include "physics/transport/OutsidePrograms.h"
#include "tests/transport/TransportTestSupport.h"

namespace zorvik::test {
namespace {

TEST(StoppingEnergyGrid, LightIonsStopAt50000KeVHeavyOnesRunToAbout400MeV) {
  const auto light = StoppingEnergyGrid(GeneratedTableFirstEnergy(), 2);
  const auto heavy = StoppingEnergyGrid(GeneratedTableFirstEnergy(), 3);
  ASSERT_EQ(light.size(), 838u);
  ASSERT_EQ(heavy.size(), 1000u);
  EXPECT_EQ(light.front(), 0.9999999999999999) << "1 keV within rounding, not 1.013 keV";
  EXPECT_LE(light.back(), 50000);
  // One more step would pass the limit: the last of the 838 points is about 49557, and 1.013 times
  // that is about 50200.
  EXPECT_GT(light.back() * 1.013, 50000);
  EXPECT_NEAR(heavy.back(), 401639, 1);
  // Exact equality is meant: a grid computed from powers of 1.013 could round differently and
  // change the energies in the tables.
  for (std::size_t k = 1; k < heavy.size(); ++k)
    ASSERT_EQ(heavy[k], heavy[k - 1] * 1.013) << "each point from the one before";
}

// The sign takes the first of the 23 characters and is blank for positive numbers; one more blank
// separates the fields, giving 3 * 23 + 2 = 71 characters before the line end.
TEST(StoppingTableLine, ThreeReals23CharactersWideWithCrLf) {
  EXPECT_EQ(StoppingTableLine(0.9999999999999999, 0.012345, -2.5e-7),
            " 1.00000000000000E+0000  1.23450000000000E-0002 -2.50000000000000E-0007\r\n");
}

class WriteFailureTest : public GeneratorTest {};

TEST_F(WriteFailureTest, ReasonNamesAMissingFolderAFullDiskOrTheRights) {
  const std::string missing = Stop.Dir() + "absent/";
  // The error code is passed in, so no real failure has to be provoked. The last argument adds the
  // hint about the preferences.
  EXPECT_EQ(WriteFailureReason(missing, ENOENT, "Not writable.", true),
            "Directory " + missing +
                " does not exist.\r\nPlease check the stopping power data directory in "
                "Options > Preferences : Directories.");
  EXPECT_EQ(WriteFailureReason(missing, ENOENT, "Not writable.", false),
            "Directory " + missing + " does not exist.");
  EXPECT_EQ(WriteFailureReason(Stop.Dir(), ENOSPC, "Not writable.", true), "Disk is full.");
  // An exhausted quota is reported like a full disk.
  EXPECT_EQ(WriteFailureReason(Stop.Dir(), EDQUOT, "Not writable.", true), "Disk is full.");
  EXPECT_EQ(WriteFailureReason(Stop.Dir(), EACCES, "Not writable.", true), "Not writable.");
}

TEST_F(WriteFailureTest, AFailedWriteShowsItsBoxAndKeepsTheFormerFile) {
  // A folder in the way of the file: nothing can replace it.
  const fs::path blocked = Stop.Path() / "table.dat";
  fs::create_directory(blocked);
  EXPECT_FALSE(WriteModelTable(blocked.string(), "1 2 3\r\n", "Title of the box"));
  // Stops here if no box came, since LastBox needs at least one.
  ASSERT_EQ(NumberOfBoxes(), 1);
  EXPECT_EQ(LastBox().Title, "Title of the box");
  EXPECT_EQ(LastBox().Text, "Unable to write to file " + blocked.string() +
                                ".\r\nThe file or the directory are not writable.");
  EXPECT_TRUE(fs::is_directory(blocked));
  for (const auto& entry : fs::directory_iterator(Stop.Path()))
    EXPECT_EQ(entry.path(), blocked) << "no temporary file left behind";
}

// An empty pair of quotes still yields a word, and shell characters such as ; and $HOME stay plain
// words because nothing is expanded.
TEST(SplitLauncherCommand, BlanksSeparateAndDoubleQuotesGroupWords) {
  const struct {
    const char* Command;
    std::vector<std::string> Words;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"wine", {"wine"}},
      {"  /usr/bin/wine64 \t --debug  ", {"/usr/bin/wine64", "--debug"}},
      {"\"/opt/my tools/run\" -x \"a b\"", {"/opt/my tools/run", "-x", "a b"}},
      {"run \"\"", {"run", ""}},
      {"run ; rm -rf $HOME", {"run", ";", "rm", "-rf", "$HOME"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLauncherCommand(c.Command), c.Words) << c.Command;
}

class OutsideProgramSettingsTest : public ::testing::Test {
 protected:
  // A failed ASSERT leaves just this helper, not the calling test, which then goes on to its own
  // checks.
  static void Write(zorvik::platform::TSettingsScope Scope, const char* Name,
                    const std::string& Value) {
    zorvik::platform::TSettings settings(Scope);
    ASSERT_TRUE(settings.OpenKey(ZORVIK_VersionKey(), true));
    ASSERT_TRUE(settings.WriteString(Name, Value));
  }
  TIsolatedSettings Env;
};

TEST_F(OutsideProgramSettingsTest, EmptyByDefaultAllUsersBeforeTheUsersOwn) {
  using zorvik::platform::TSettingsScope;
  EXPECT_TRUE(OutsideProgramLauncher().empty());
  EXPECT_EQ(OutsideProgramTimeout(), kDefaultOutsideProgramTimeout);
  Write(TSettingsScope::CurrentUser, kLauncherValue, "user-launcher");
  EXPECT_EQ(OutsideProgramLauncher(), std::vector<std::string>{"user-launcher"});
  // The user's value is still stored here, so the result shows precedence and not mere presence.
  Write(TSettingsScope::AllUsers, kLauncherValue, "machine-launcher --x");
  EXPECT_EQ(OutsideProgramLauncher(), (std::vector<std::string>{"machine-launcher", "--x"}));
}

// Surrounding blanks are accepted, but trailing text as in 12s rejects the whole value, and a
// number that is too large gives the default instead of being clamped.
TEST_F(OutsideProgramSettingsTest, TimeOutIsAPositiveNumberOfSecondsElseTheDefault) {
  const struct {
    const char* Stored;
    int Seconds;
  } cases[] = {{"5", 5},
               {" 120 ", 120},
               {"0", kDefaultOutsideProgramTimeout},
               {"-3", kDefaultOutsideProgramTimeout},
               {"abc", kDefaultOutsideProgramTimeout},
               {"12s", kDefaultOutsideProgramTimeout},
               {"99999999", kDefaultOutsideProgramTimeout}};
  for (const auto& c : cases) {
    Write(zorvik::platform::TSettingsScope::CurrentUser, kTimeoutValue, c.Stored);
    EXPECT_EQ(OutsideProgramTimeout(), c.Seconds) << c.Stored;
  }
  zorvik::platform::TSettings settings(zorvik::platform::TSettingsScope::CurrentUser);
  ASSERT_TRUE(settings.OpenKey(ZORVIK_VersionKey(), true));
  // Replaces the text left by the last round of the loop with a value of another type under the
  // same name.
  ASSERT_TRUE(settings.WriteInteger(kTimeoutValue, 42));
  EXPECT_EQ(OutsideProgramTimeout(), 42) << "an integer value";
}

}  // namespace
}  // namespace zorvik::test
