/*
 * Checks the settings store through its public calls and through the XML file behind each scope. A
 * TSettings object belongs to one scope and reads or writes values in the key it has open, so a
 * test opens a key first, and a second object on the same scope shows what reached the file. The
 * remaining tests cover damaged files, scopes that cannot be written, replacement of the file and
 * writers in several threads.
 */
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/common/TestEnvironment.h"

using namespace zorvik::platform;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr const char* kKey = "SOFTWARE\\Maker\\Product\\7.03";

class SettingsStoreTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so each test gets its own Env before its
  // body runs.
  zorvik::test::TIsolatedSettings Env;
};

TEST_F(SettingsStoreTest, ScopesAreRedirectedIntoSeparateFiles) {
  const std::string dir = Env.SettingsFolder().Str();
  EXPECT_EQ(SettingsFileName(TSettingsScope::AllUsers), dir + "/all-users/settings.xml");
  EXPECT_EQ(SettingsFileName(TSettingsScope::CurrentUser), dir + "/user/settings.xml");

  TSettings machine(TSettingsScope::AllUsers);
  ASSERT_TRUE(machine.OpenKey(kKey, true));
  ASSERT_TRUE(machine.WriteString("AtomDataPath", "/opt/atom/"));

  TSettings user(TSettingsScope::CurrentUser);
  // The key written for all users must not show up here, and the failed read-only open must not
  // create the user's file either.
  EXPECT_FALSE(user.KeyExists(kKey));
  EXPECT_FALSE(user.OpenKeyReadOnly(kKey));
  EXPECT_TRUE(fs::exists(SettingsFileName(TSettingsScope::AllUsers)));
  EXPECT_FALSE(fs::exists(SettingsFileName(TSettingsScope::CurrentUser)));
}

TEST_F(SettingsStoreTest, ValuesSurviveARoundTripThroughTheFile) {
  // Outer blanks, CR LF, a tab, markup characters and two-byte UTF-8 letters: an XML reader turns
  // a raw CR LF into LF, so the text survives only if the store escapes it.
  const std::string tricky = "  lead and trail  \r\nline 2 <&>\"' f\xC3\xBCr \xC2\xB5m\t";
  {
    // This object is gone before the second one reads, so the values cannot come from its memory.
    TSettings s(TSettingsScope::CurrentUser);
    ASSERT_TRUE(s.OpenKey(kKey, true));
    EXPECT_TRUE(s.WriteString("Text", tricky));
    EXPECT_TRUE(s.WriteString("Empty", ""));
    // The lowest 32-bit integer, written as a difference because 2147483648 does not fit an int.
    EXPECT_TRUE(s.WriteInteger("Number", -2147483647 - 1));
    EXPECT_TRUE(s.WriteBool("Flag", true));
    EXPECT_TRUE(s.WriteBool("Off", false));
  }
  TSettings s(TSettingsScope::CurrentUser);
  // Key and value names ignore the case of letters, as the registry does.
  ASSERT_TRUE(s.OpenKeyReadOnly("software\\MAKER\\product\\7.03\\"));
  std::string text = "x";
  EXPECT_TRUE(s.ReadString("text", text));
  EXPECT_EQ(text, tricky);
  // The variable still holds the long text here, so an empty result proves that the read assigned
  // it.
  EXPECT_TRUE(s.ReadString("EMPTY", text));
  EXPECT_EQ(text, "");
  std::int32_t n = 0;
  EXPECT_TRUE(s.ReadInteger("Number", n));
  EXPECT_EQ(n, -2147483647 - 1);
  bool flag = false;
  EXPECT_TRUE(s.ReadBool("Flag", flag));
  EXPECT_TRUE(flag);
  EXPECT_TRUE(s.ReadBool("Off", flag));
  EXPECT_FALSE(flag);
  EXPECT_EQ(s.GetValueNames().size(), 5u);
}

TEST_F(SettingsStoreTest, ReadsFailOnMissingValuesAndOtherTypes) {
  TSettings s(TSettingsScope::CurrentUser);
  // A failed read leaves the caller's variable alone: text must still be "kept" and n still 11
  // after the failures below.
  std::string text = "kept";
  EXPECT_FALSE(s.ReadString("Text", text)) << "no open key";
  ASSERT_TRUE(s.OpenKey(kKey, true));
  ASSERT_TRUE(s.WriteInteger("Number", 5));
  ASSERT_TRUE(s.WriteString("Text", "7"));

  EXPECT_FALSE(s.ReadString("Number", text));
  EXPECT_FALSE(s.ReadString("Missing", text));
  EXPECT_EQ(text, "kept");
  std::int32_t n = 11;
  // The stored text "7" looks like a number but is not converted; the type of the value has to
  // match.
  EXPECT_FALSE(s.ReadInteger("Text", n));
  bool b = false;
  EXPECT_FALSE(s.ReadBool("Text", b));
  EXPECT_EQ(n, 11);
  EXPECT_TRUE(s.ValueExists("number"));
  EXPECT_FALSE(s.ValueExists("Missing"));
}

TEST_F(SettingsStoreTest, KeysOpenOnlyAsAllowed) {
  TSettings s(TSettingsScope::AllUsers);
  EXPECT_FALSE(s.OpenKey(kKey, false)) << "missing key without create";
  EXPECT_FALSE(s.OpenKeyReadOnly(kKey));
  ASSERT_TRUE(s.OpenKey(kKey, true));
  // Creating the deep key also created the keys above it.
  EXPECT_TRUE(s.KeyExists("SOFTWARE\\Maker"));

  // Reopening read-only without CloseKey takes away the write access that the OpenKey before it
  // gave.
  ASSERT_TRUE(s.OpenKeyReadOnly(kKey));
  EXPECT_FALSE(s.WriteString("Text", "x")) << "read-only key";
  s.CloseKey();
  EXPECT_FALSE(s.WriteString("Text", "x")) << "closed key";
  ASSERT_TRUE(s.OpenKey(kKey, false));
  // XML 1.0 has no way to hold the character 0x01, not even as a character reference, so the write
  // has to be refused. The escape ends before z, which is no hex digit.
  EXPECT_FALSE(s.WriteString("Bad", std::string("a\x01z"))) << "not storable in the file";
  EXPECT_FALSE(s.WriteString("", "x"));
  EXPECT_TRUE(s.WriteString("Text", "x"));
}

TEST_F(SettingsStoreTest, DeleteRemovesKeysWithTheirValuesAndSubkeys) {
  TSettings s(TSettingsScope::CurrentUser);
  // Creating the subkey creates kKey as well, so the later DeleteKey has a nested key to remove.
  ASSERT_TRUE(s.OpenKey(std::string(kKey) + "\\Sub", true));
  ASSERT_TRUE(s.WriteString("A", "1"));
  ASSERT_TRUE(s.OpenKey("SOFTWARE\\Maker\\Product\\6.52", true));
  ASSERT_TRUE(s.WriteString("B", "2"));
  ASSERT_TRUE(s.DeleteValue("b"));
  EXPECT_FALSE(s.ValueExists("B"));
  EXPECT_FALSE(s.DeleteValue("B"));

  // The open key is 6.52 at this point, so the path given to DeleteKey counts from the root and
  // not from the open key.
  EXPECT_TRUE(s.DeleteKey(kKey));
  EXPECT_FALSE(s.KeyExists(kKey));
  EXPECT_FALSE(s.KeyExists(std::string(kKey) + "\\Sub"));
  EXPECT_TRUE(s.KeyExists("SOFTWARE\\Maker\\Product\\6.52"));
  EXPECT_FALSE(s.DeleteKey(kKey)) << "already gone";
}

TEST_F(SettingsStoreTest, ADamagedFileIsNeitherReadNorOverwritten) {
  const fs::path file = SettingsFileName(TSettingsScope::CurrentUser);
  fs::create_directories(file.parent_path());
  // The text breaks off inside a tag, so it cannot be parsed as XML.
  const std::string damaged = "<zorvik-settings><key name=\"SOFTWARE\"><value name=\"A\"";
  std::ofstream(file) << damaged;

  TSettings s(TSettingsScope::CurrentUser);
  EXPECT_FALSE(s.KeyExists("SOFTWARE"));
  EXPECT_FALSE(s.OpenKeyReadOnly("SOFTWARE"));
  EXPECT_FALSE(s.OpenKey(kKey, true));
  EXPECT_FALSE(s.DeleteKey("SOFTWARE"));
  // Neither the open with create nor the delete may replace a file that could not be read, as that
  // would wipe whatever it still holds.
  EXPECT_EQ(ReadAll(file), damaged);
}

TEST_F(SettingsStoreTest, AScopeThatCannotBeWrittenRefusesToOpenForWriting) {
  // A plain file where the scope's folder belongs: nothing can be created.
  std::ofstream(Env.SettingsFolder().Path() / "all-users") << "not a folder";
  TSettings s(TSettingsScope::AllUsers);
  EXPECT_FALSE(s.OpenKey(kKey, true));
  EXPECT_FALSE(s.HasOpenKey());
}

TEST_F(SettingsStoreTest, WritesReplaceTheFileInOneStep) {
  TSettings s(TSettingsScope::CurrentUser);
  ASSERT_TRUE(s.OpenKey(kKey, true));
  ASSERT_TRUE(s.WriteString("A", "old"));
  const fs::path file = SettingsFileName(TSettingsScope::CurrentUser);
  const fs::path before = file.parent_path() / "before.xml";
  // The hard link keeps a second name on the same file data. Rewriting in place would change
  // before.xml too, while putting a new file under the old name leaves it as it was.
  fs::create_hard_link(file, before);
  const std::string oldContent = ReadAll(file);

  ASSERT_TRUE(s.WriteString("A", "new"));
  // The old file was replaced by a new one, not rewritten in place.
  EXPECT_EQ(ReadAll(before), oldContent);
  EXPECT_NE(ReadAll(file), oldContent);
  for (const auto& e : fs::directory_iterator(file.parent_path())) {
    const std::string name = e.path().filename().string();
    // The lock file may stay behind; another name would be a temporary file that was not cleaned
    // up.
    EXPECT_TRUE(name == "settings.xml" || name == "settings.xml.lock" || name == "before.xml")
        << "left behind: " << name;
  }
}

TEST_F(SettingsStoreTest, ConcurrentWritersLoseNoValue) {
  {
    // The key has to exist before the threads start, because they open it without create and
    // return without writing if that fails.
    TSettings s(TSettingsScope::CurrentUser);
    ASSERT_TRUE(s.OpenKey(kKey, true));
  }
  constexpr int kWriters = 4, kValues = 20;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([w] {
      TSettings s(TSettingsScope::CurrentUser);
      if (!s.OpenKey(kKey, false)) return;
      for (int i = 0; i < kValues; ++i)
        s.WriteInteger("W" + std::to_string(w) + "_" + std::to_string(i), i);
    });
  }
  for (auto& t : writers) t.join();
  TSettings s(TSettingsScope::CurrentUser);
  ASSERT_TRUE(s.OpenKeyReadOnly(kKey));
  // The names W0_0 to W3_19 never collide, so 4 x 20 = 80 values must remain. A writer that saved
  // from a stale copy of the file would drop values of the others, and a failed write would also
  // lower the count.
  EXPECT_EQ(s.GetValueNames().size(), static_cast<size_t>(kWriters * kValues));
}

}  // namespace
