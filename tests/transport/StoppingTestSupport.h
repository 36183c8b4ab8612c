#pragma once
// Test environment of the data readers: the message object with a recording
// presenter, the program paths pointed at a folder of the test, a private
// temporary folder, and the stopping-file creators.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "physics/transport/Stopping.h"
#include "platform/MessagePresenter.h"

namespace zorvik::test {

inline const std::string kFixtures = std::string(ZORVIK_FIXTURES_DIR) + "/stopping/";
inline const std::string kInstalledStop = std::string(ZORVIK_PROGRAM_DIR) + "/Stop/";
inline const std::string kInstalledAtom = std::string(ZORVIK_PROGRAM_DIR) + "/Atom/";

// A fresh folder below the system's temporary folder, removed afterwards.
class TTempDir {
 public:
  TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zorvik-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    FPath = pattern + "/";
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  // The folder name ends with "/".
  const std::string& Path() const { return FPath; }
  std::string File(const std::string& Name) const { return FPath + Name; }

  // Writes Text (bytes as given) into the folder.
  void Write(const std::string& Name, const std::string& Text) const {
    std::ofstream f(File(Name), std::ios::binary);
    f << Text;
  }
  void CopyFixture(const std::string& Name) const {
    std::filesystem::copy_file(kFixtures + Name, File(Name),
                               std::filesystem::copy_options::overwrite_existing);
  }

 private:
  std::string FPath;
};

// Message object with a recording presenter and program paths for the test.
class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    zorvik::platform::InstallMessagePresenter(&Boxes);
    PathInitialization();
    SetStopDataPath(Temp.Path());
    Path->AtomDataPath = Temp.Path();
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
  TTempDir Temp;
  TStoppingFileCreators FormerCreators;
};

}  // namespace zorvik::test
