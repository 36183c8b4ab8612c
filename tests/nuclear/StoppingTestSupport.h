#pragma once
// Test environment of the data readers: the message object with a recording
// presenter, the program paths pointed at a folder of the test, and the
// stopping-file creators.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "physics/nuclear/Stopping.h"
#include "platform/MessagePresenter.h"
#include "tests/common/TestEnvironment.h"

namespace zorvik::test {

inline const std::string kFixtures = std::string(ZORVIK_FIXTURES_DIR) + "/stopping/";
inline const std::string kInstalledStop = std::string(ZORVIK_PROGRAM_DIR) + "/Stop/";
inline const std::string kInstalledAtom = std::string(ZORVIK_PROGRAM_DIR) + "/Atom/";

// A test's own folder with writers of the data files it reads.
class TDataFolder : public TTestFolder {
 public:
  TDataFolder() : TTestFolder("data") {}

  std::string File(const std::string& Name) const { return Dir() + Name; }
  // Writes Text (bytes as given) into the folder.
  void Write(const std::string& Name, const std::string& Text) const {
    std::ofstream f(File(Name), std::ios::binary);
    f << Text;
  }
  void CopyFixture(const std::string& Name) const {
    std::filesystem::copy_file(kFixtures + Name, File(Name),
                               std::filesystem::copy_options::overwrite_existing);
  }
};

// Message object with a recording presenter and program paths for the test.
class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    zorvik::platform::InstallMessagePresenter(&Boxes);
    PathInitialization();
    SetStopDataPath(Temp.Dir());
    Path->AtomDataPath = Temp.Dir();
    FormerCreators = SetStoppingFileCreators({});
  }
  void TearDown() override {
    SetStoppingFileCreators(std::move(FormerCreators));
    PathFinalization();
    zorvik::platform::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }

  static void SetStopDataPath(const std::string& Folder) { Path->StopDataPath = Folder; }

  int NumberOfBoxes() const { return static_cast<int>(Boxes.Boxes().size()); }
  const zorvik::platform::MessageBoxContent& LastBox() const { return Boxes.Boxes().back(); }

  zorvik::platform::RecordingMessagePresenter Boxes;
  TDataFolder Temp;
  TStoppingFileCreators FormerCreators;
};

}  // namespace zorvik::test
