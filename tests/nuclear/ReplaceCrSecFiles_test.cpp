// Replacement lists of cross-section files: line layout, matching of old
// names and tags, and lists that are missing or empty.

#include "physics/nuclear/ReplaceCrSecFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "tests/common/TestEnvironment.h"

namespace {

// Gives each test an empty cross-section folder and points the global Path at a member of the
// fixture, so that lists are read from there.
class ReplaceLists : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    // Messages are still recorded but open no dialog; tests read them through GetLastMessage.
    MessageDlgX->ShowMessage = false;
    Paths.CrSecDataPath = Folder.Dir();
    Path = &Paths;
  }
  void TearDown() override {
    // Paths dies with the fixture, so the global pointer must not outlive it.
    Path = nullptr;
    MessageDlgXFinalization();
  }
  void Write(const std::string& Name, const std::string& Text) {
    // Binary mode keeps the line ends exactly as given, and the temporary stream closes at the end
    // of the statement, so the file is complete before a test reads it.
    std::ofstream(Folder.Path() / Name, std::ios::binary) << Text;
  }

  zorvik::test::TTestFolder Folder{"crsec"};
  TPath Paths;
};

TEST_F(ReplaceLists, LinesMapOldNamesToNewOnes) {
  Write("Replace.lst",
        "a.r33, b.r33, 0\r\n"
        "x,y.r33, z.r33, 2\r\n"
        "CRSDA.DAT, new.r33, 5\r\n"
        "dup.r33, first.r33, 0\r\n"
        "dup.r33, second.r33, 0\r\n"
        "  old.r33 ,  renamed.r33 , 7a\r\n"
        "b.r33, c.r33,\r\n"
        "lonely.r33, x\r\n"
        "wrap.r33, w.r33, 263\n"
        "neg.r33, n.r33, -1");
  TReplaceCrSecFiles list;
  list.ReadData("Replace.lst");
  // The last line has no line end and still counts. Entries are numbered from 0.
  ASSERT_EQ(list.NumberOfFiles, 10);
  // The last two commas of a line separate its fields, so an old name may itself contain a comma.
  EXPECT_EQ(list.FileName1[1], "x,y.r33");
  EXPECT_EQ(list.FileName2[1], "z.r33");
  // Blanks around both names are dropped.
  EXPECT_EQ(list.FileName1[5], "old.r33");
  EXPECT_EQ(list.FileName2[5], "renamed.r33");
  // The tag is read from its leading digits, so "7a" gives 7, and an empty field gives 0.
  EXPECT_EQ(list.TagNr[5], 7);
  EXPECT_EQ(list.TagNr[6], 0);
  EXPECT_EQ(list.FileName1[7], "");  // fewer than two commas
  // 263 - 256 = 7; in the same way -1 becomes 255.
  EXPECT_EQ(list.TagNr[8], 7);       // low eight bits
  EXPECT_EQ(list.TagNr[9], 255);

  struct Case {
    const char* name;
    int tag;
    bool replaced;
    const char* result;
  } const cases[] = {
      {"a.r33", 0, true, "b.r33"},  // once: b.r33 stands as an old name too
      {"A.R33", 9, true, "b.r33"},  // only CRSDA.DAT compares tags
      {"x,y.r33", 0, true, "z.r33"},
      {"CRSDA.DAT", 5, true, "new.r33"},
      {"crsda.dat", 5, true, "new.r33"},
      {"CRSDA.DAT", 4, false, "CRSDA.DAT"},
      {"dup.r33", 0, true, "second.r33"},  // the later line wins
      {"old.r33", 0, true, "renamed.r33"},
      {"b.r33", 3, true, "c.r33"},
      {"lonely.r33", 0, false, "lonely.r33"},
      {"unknown.r33", 0, false, "unknown.r33"},
      {"", 0, false, ""},
  };
  for (const auto& c : cases) {
    std::string name = c.name;
    EXPECT_EQ(list.Replace(name, static_cast<std::uint8_t>(c.tag)), c.replaced) << c.name;
    // The name is changed in place, and must be left as it was when Replace returns false.
    EXPECT_EQ(name, c.result) << c.name;
  }
  EXPECT_EQ(list.InList("a.r33", 0), 0);
  // Of the entries 3 and 4 with the same old name, the later one is found.
  EXPECT_EQ(list.InList("dup.r33", 0), 4);
  // Entry 7 has an empty old name, but an empty name must never match it.
  EXPECT_EQ(list.InList("", 0), -1);
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

TEST_F(ReplaceLists, EveryLineMakesOneEntry) {
  // A line end closes an entry without opening another, while a blank line is an entry of its own:
  // "1\n\n" gives 2. Completely empty text still gives one.
  struct Case {
    const char* text;
    int entries;
  } const cases[] = {
      {"", 1},  // one entry with empty names
      {"a.r33, b.r33, 1", 1},
      {"a.r33, b.r33, 1\r\n", 1},
      {"a.r33, b.r33, 1\r\n\r\nc.r33, d.r33, 2\r\n", 3},
      {"a.r33, b.r33, 1\n\n", 2},
  };
  for (const auto& c : cases) {
    Write("Replace.lst", c.text);
    TReplaceCrSecFiles list;
    list.ReadData("Replace.lst");
    EXPECT_EQ(list.NumberOfFiles, c.entries) << c.text;
    EXPECT_EQ(list.FileName1.size(), static_cast<std::size_t>(c.entries));
  }
  TReplaceCrSecFiles empty;
  Write("Replace.lst", "");
  empty.ReadData("Replace.lst");
  std::string name = "a.r33";
  // The single entry with empty names counts in NumberOfFiles but replaces nothing.
  EXPECT_FALSE(empty.Replace(name, 0));
  EXPECT_EQ(empty.InList("", 0), -1);
}

TEST_F(ReplaceLists, AMissingListIsEmptyAndSilent) {
  Write("Replace.lst", "a.r33, b.r33, 0\r\n");
  TReplaceCrSecFiles list;
  list.ReadData("Replace.lst");
  ASSERT_EQ(list.NumberOfFiles, 1);
  list.ReadData("Missing.lst");  // a second read starts afresh
  // Unlike an empty file, which leaves one entry, a missing file leaves none, and the entry of the
  // first read is gone.
  EXPECT_EQ(list.NumberOfFiles, 0);
  EXPECT_TRUE(list.FileName1.empty());
  std::string name = "a.r33";
  EXPECT_FALSE(list.Replace(name, 0));
  EXPECT_EQ(name, "a.r33");
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

TEST_F(ReplaceLists, StartUpReadsBothListsFromTheCrossSectionDirectory) {
  Write("Replace.lst", "a.r33, b.r33, 0\r\n");
  Write("Replace640.lst", "old.r33, a.r33, 0\r\nx.r33, y.r33, 0\r\n");
  // Both files must exist by now, since the lists are read here, from the directory that SetUp put
  // into Path.
  ReplaceCrSecFilesInitialization();
  ASSERT_NE(ReplaceCrSecFiles, nullptr);
  ASSERT_NE(ReplaceCrSecFiles640, nullptr);
  EXPECT_EQ(ReplaceCrSecFiles->NumberOfFiles, 1);
  EXPECT_EQ(ReplaceCrSecFiles640->NumberOfFiles, 2);
  // A file of an old version: the 640 list first, then the current one.
  std::string name = "old.r33";
  // The order matters: old.r33 becomes a.r33 through the 640 list, and the current list then turns
  // that into b.r33. The other way round, the current list would not know old.r33 and the name
  // would end as a.r33.
  EXPECT_TRUE(ReplaceCrSecFiles640->Replace(name, 0));
  EXPECT_TRUE(ReplaceCrSecFiles->Replace(name, 0));
  EXPECT_EQ(name, "b.r33");
  ReplaceCrSecFilesFinalization();
  EXPECT_EQ(ReplaceCrSecFiles, nullptr);
  EXPECT_EQ(ReplaceCrSecFiles640, nullptr);
}

}  // namespace
