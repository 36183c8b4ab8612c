#pragma once
// Environment of the stopping-table generators in the tests: the message
// object with a recording presenter, the program paths pointed at folders of
// the test, the element table, settings and lock folder of the test alone,
// the three stopping-file mutexes and the registered creators.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/OutsidePrograms.h"
#include "physics/transport/StoppingMutexes.h"
#include "platform/MessagePresenter.h"
#include "platform/NamedLock.h"
#include "platform/SettingsStore.h"
#include "tests/common/TestEnvironment.h"

namespace zorvik::test {

namespace fs = std::filesystem;

inline const std::string kTransportFixtures = std::string(ZORVIK_FIXTURES_DIR) + "/transport/";
inline const std::string kInstalledDir = std::string(ZORVIK_PROGRAM_DIR) + "/";

inline std::string ReadFileText(const fs::path& Name) {
  std::ifstream f(Name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void WriteFileText(const fs::path& Name, const std::string& Text) {
  std::ofstream(Name, std::ios::binary) << Text;
}

// Lines of a text, split at CR LF; false in Ok when a line ends otherwise.
inline std::vector<std::string> CrLfLines(const std::string& Text, bool& Ok) {
  std::vector<std::string> lines;
  Ok = true;
  std::size_t at = 0;
  while (at < Text.size()) {
    const std::size_t lf = Text.find('\n', at);
    if (lf == std::string::npos || lf == at || Text[lf - 1] != '\r') {
      Ok = false;
      break;
    }
    lines.push_back(Text.substr(at, lf - 1 - at));
    at = lf + 1;
  }
  return lines;
}

// Numbers of a line separated by blanks.
inline std::vector<double> Numbers(const std::string& Line) {
  std::istringstream s(Line);
  std::vector<double> values;
  for (double x; s >> x;) values.push_back(x);
  return values;
}

class GeneratorTest : public ::testing::Test {
 protected:
  // AtomFolder: where ATOMDATA.DAT is read from (the small fixture by default).
  explicit GeneratorTest(std::string AtomFolder = kTransportFixtures)
      : FAtomFolder(std::move(AtomFolder)) {}

  void SetUp() override {
    MessageDlgXInitialization();
    zorvik::platform::InstallMessagePresenter(&Boxes);
    PathInitialization();
    Path->StopDataPath = Stop.Dir();
    Path->SRIM2003Path = Srim.Dir();
    Path->DPASSPath = Dpass.Dir();
    Path->AtomDataPath = FAtomFolder;
    fs::create_directories(ModuleFolder());
    ElementInitialization();
    ASSERT_GT(ListOfElements->NumberOfElements, 14);
    for (const char* name :
         {"Global\\ZORVIKSRIMMutex", "Global\\ZORVIKZBMutex", "Global\\ZORVIKDPASSMutex"})
      FMutexes.push_back(zorvik::platform::TNamedLock::Create(name));
    RegisterStoppingMutexes({FMutexes[0].get(), FMutexes[1].get(), FMutexes[2].get()});
    SetUserDecimalSeparator(".");
  }

  void TearDown() override {
    SetUserDecimalSeparator("");
    RegisterStoppingMutexes({});
    FMutexes.clear();
    ElementFinalization();
    PathFinalization();
    zorvik::platform::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }

  fs::path ModuleFolder() const { return Srim.Path() / "SR Module"; }

  // The fake program under the name the program starts.
  static void InstallFake(const std::string& Fake, const fs::path& As) {
    fs::create_directories(As.parent_path());
    fs::create_symlink(Fake, As);
  }

  static void WriteSetting(const char* Name, const std::string& Value) {
    zorvik::platform::TSettings settings(zorvik::platform::TSettingsScope::CurrentUser);
    ASSERT_TRUE(settings.OpenKey(ZORVIK_VersionKey(), true));
    ASSERT_TRUE(settings.WriteString(Name, Value));
  }

  // Arguments a fake recorded: its working folder, then argv.
  static std::vector<std::string> RecordedArguments(const fs::path& Folder) {
    std::ifstream f(Folder / "fake.args");
    std::vector<std::string> lines;
    for (std::string line; std::getline(f, line);) lines.push_back(line);
    return lines;
  }

  int NumberOfBoxes() const { return static_cast<int>(Boxes.Boxes().size()); }
  const zorvik::platform::MessageBoxContent& LastBox() const { return Boxes.Boxes().back(); }
  std::string BoxTitles() const {
    std::string titles;
    for (const auto& box : Boxes.Boxes()) titles += box.Title + "\n";
    return titles;
  }

  zorvik::platform::RecordingMessagePresenter Boxes;
  TIsolatedSettings Env;
  TTestFolder Stop{"stop"};
  TTestFolder Srim{"srim"};
  TTestFolder Dpass{"dpass"};

 private:
  std::string FAtomFolder;
  std::vector<std::unique_ptr<zorvik::platform::TNamedLock>> FMutexes;
};

}  // namespace zorvik::test
