#pragma once
// Helpers of the cross-section file tests: a data folder of the test's own,
// the fixture element table, and the R33 fixtures copied into the folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "physics/nuclear/Element.h"
#include "tests/common/TestEnvironment.h"

namespace zorvik::test {

inline std::string R33Fixture(const std::string& Name) {
  return std::string(ZORVIK_FIXTURES_DIR) + "/r33/" + Name;
}

inline std::string ReadText(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Path->CrSecDataPath is a fresh folder; the element table is the fixture's;
// messages are recorded, not shown.
class TCrSecFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    MessageDlgX->ShowMessage = false;
    ASSERT_TRUE(Elements.ReadData(R33Fixture("ATOMDATA.DAT")));
    ListOfElements = &Elements;
    Paths.CrSecDataPath = Folder.Dir();
    Path = &Paths;
  }
  void TearDown() override {
    Path = nullptr;
    ListOfElements = nullptr;
    MessageDlgXFinalization();
  }

  // Writes Text to the data folder under the relative name Name.
  void Write(const std::string& Name, const std::string& Text) {
    const std::filesystem::path file = Folder.Path() / Name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << Text;
  }
  // Copies a fixture into the data folder under the relative name Dest.
  void Copy(const std::string& Fixture, const std::string& Dest) {
    Write(Dest, ReadText(R33Fixture(Fixture)));
  }
  std::string Read(const std::string& Name) const { return ReadText(Folder.Path() / Name); }

  TTestFolder Folder{"crsec"};
  TPath Paths;
  TListOfElements Elements;
};

}  // namespace zorvik::test
