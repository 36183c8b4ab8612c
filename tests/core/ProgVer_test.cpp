#include "core/ProgVer.h"

#include <gtest/gtest.h>

#include "platform/ProgramIdentity.h"

namespace {

namespace pf = zorvik::platform;

TEST(ProgVer, VersionFields) {
  struct {
    const char* version;
    const char* major;
    const char* minor;
    const char* release;
    const char* build;
  } cases[] = {
      {"7.0.3.9", "7", "0", "3", "9"}, {"10.2", "10", "", "", ""},
      {"10.2.5", "10", "2", "", ""},   {"1.2.3", "1", "2", "", ""},
      {"1.2.3.4", "1", "2", "3", "4"}, {"1.2.3.4.5", "1", "2", "3", "4.5"},
      {"10", "", "", "", ""},          {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MajorVersion(c.version), c.major) << c.version;
    EXPECT_EQ(MinorVersion(c.version), c.minor) << c.version;
    EXPECT_EQ(ReleaseVersion(c.version), c.release) << c.version;
    EXPECT_EQ(BuildVersion(c.version), c.build) << c.version;
  }
}

TEST(ProgVer, VersionText) {
  struct {
    const char* version;
    const char* text;
  } cases[] = {
      {"7.0.3.9", "7.03"},     {"6.52.0.1", "6.52"},   {"9.4.1.0", "9.4"},
      {"10.0.12.3", "10.012"}, {"10.00.1.0", "10.00"}, {"", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(VersionText(c.version), c.text) << c.version;
}

TEST(ProgVer, CopyrightLines) {
  struct {
    const char* text;
    const char* line1;
    const char* line2;
  } cases[] = {
      {"Copyright (C) 2026 Beispiel-Labor f\u00fcr Ionenstrahlen",
       "Copyright (C) 2026 Beispiel-Labor f\u00fcr ", "Ionenstrahlen"},
      {"Copyright (C) 2026 the Zorvik developers", "Copyright (C) 2026 the Zorvik developers", ""},
      {"Beispiel-Labor f\u00fcr", "Beispiel-Labor f\u00fcr", ""},
      {"f\u00fcr\u00e4x", "f\u00fcr\u00e4", "x"},  // the following character is taken whole
      {"", "", ""},
  };
  for (const auto& c : cases) {
    std::string l1 = "?", l2 = "?";
    SplitCopyright(c.text, l1, l2);
    EXPECT_EQ(l1, c.line1) << c.text;
    EXPECT_EQ(l2, c.line2) << c.text;
  }
}

class ProgVerFileTest : public ::testing::Test {
 protected:
  void TearDown() override {
    pf::DeclareMainProgram(false);
    pf::DeclareVersionRecord(std::nullopt);
  }
};

TEST_F(ProgVerFileTest, TheMainProgramReadsItsOwnRecord) {
  pf::DeclareMainProgram(true);
  const std::string exe = pf::ExecutablePath();
  const pf::VersionRecord& record = pf::MainProgramVersionRecord();
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(GetFileInfo(exe, i), record.Strings[i]) << i;
  EXPECT_EQ(GetFileInfo(exe, 0), "");
  EXPECT_EQ(GetFileInfo(exe, 11), "");

  // The build writes the record from the project's version numbers.
  const std::string version = GetFileInfo(exe, 3);
  EXPECT_EQ(version, std::to_string(record.Major) + "." + std::to_string(record.Minor) + "." +
                         std::to_string(record.Release) + "." + std::to_string(record.Build));
  std::string major, minor, release, build;
  ProgramVersionEx(exe, major, minor, release, build);
  EXPECT_EQ(major, std::to_string(record.Major));
  EXPECT_EQ(build, std::to_string(record.Build));
  EXPECT_EQ(ProgramVersion(exe), VersionText(version));
  EXPECT_NE(ProgramVersion(exe), ".");
  EXPECT_EQ(CopyRightString(exe), record.Strings[5]);
  std::string l1, l2;
  CopyrightStringEx(exe, l1, l2);
  EXPECT_EQ(l1 + l2, record.Strings[5]);
}

TEST_F(ProgVerFileTest, OtherFilesHaveNoVersionInformation) {
  pf::DeclareMainProgram(true);
  for (const std::string file : {"/bin/sh", "/no/such/file", ""}) {
    EXPECT_EQ(GetFileInfo(file, 3), "") << file;
    EXPECT_EQ(ProgramVersion(file), ".") << file;
    std::string major = "?", minor = "?", release = "?", build = "?";
    ProgramVersionEx(file, major, minor, release, build);
    EXPECT_EQ(major + minor + release + build, "");
    std::string l1 = "?", l2 = "?";
    CopyrightStringEx(file, l1, l2);
    EXPECT_EQ(l1 + l2, "");
  }
  // A program that is not the main program carries no main-program record.
  pf::DeclareMainProgram(false);
  EXPECT_EQ(ProgramVersion(pf::ExecutablePath()), ".");
}

TEST_F(ProgVerFileTest, ACompanionReadsTheRecordItDeclared) {
  const std::string exe = pf::ExecutablePath();
  pf::DeclareVersionRecord(pf::CompanionVersionRecord("Drevolta", "Depth resolution", "drevolta"));
  const pf::VersionRecord& main = pf::MainProgramVersionRecord();
  EXPECT_EQ(ProgramVersion(exe), VersionText(main.Strings[3]));
  EXPECT_EQ(GetFileInfo(exe, 8), "Drevolta");
  EXPECT_EQ(GetFileInfo(exe, 4), "Drevolta");
  EXPECT_EQ(GetFileInfo(exe, 7), "drevolta");
  EXPECT_EQ(CopyRightString(exe), main.Strings[5]);
  // Only its own executable carries it.
  EXPECT_EQ(ProgramVersion("/bin/sh"), ".");
  pf::DeclareVersionRecord(std::nullopt);
  EXPECT_EQ(ProgramVersion(exe), ".");
}

}  // namespace
