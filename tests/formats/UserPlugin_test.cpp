// Spectra read through the user's import plug-in "user.so".
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Path.h"
#include "formats/spectra/TextSpectra.h"
#include "tests/formats/SpectrumReaderTestSupport.h"

namespace {

// Points the global Path to a TPath of its own, so that UserDllPath decides in which folder
// ReadUserFile finds user.so. A test picks the folder with Use or UseFolder before it calls Read;
// Library and StillLoaded follow the same setting.
class UserPlugin : public zorvik::test::TSpectrumReaderTest {
 protected:
  void SetUp() override {
    TSpectrumReaderTest::SetUp();
    FOldPath = Path;
    Path = &FPath;
  }
  void TearDown() override {
    // FPath dies with the fixture, so the global pointer must go back to the old object first.
    Path = FOldPath;
    TSpectrumReaderTest::TearDown();
  }
  // The plug-in built into PluginFolder of the test build.
  void Use(const std::string& PluginFolder) {
    FPath.UserDllPath = std::string(ZORVIK_TEST_PLUGINS_DIR) + "/" + PluginFolder + "/";
  }
  void UseFolder(const std::string& Folder) { FPath.UserDllPath = Folder; }
  std::string Library() const { return FPath.UserDllPath + "user.so"; }
  bool StillLoaded() const {
    // RTLD_NOLOAD loads nothing and gives a handle only if the library is already in the process.
    // Such a handle raises the reference count, so it has to be closed again or the check itself
    // would keep the library loaded.
    void* handle = ::dlopen(Library().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
  }
  TSpectrum Read(const std::string& FileName, bool& Error) {
    TSpectrum s(FileName);
    // Whatever value the test gave is overwritten here, so a true flag afterwards comes from
    // ReadUserFile.
    Error = false;
    ReadUserFile(s, Error);
    return s;
  }
  // The first line is a comment that the sample plug-in skips, so channel i holds i % 50 and Count
  // lines fill channels 0 to Count - 1.
  static std::string Lines(int Count) {
    std::string s = "# counts\n";
    for (int i = 0; i < Count; ++i) s += std::to_string(i % 50) + "\n";
    return s;
  }

 private:
  TPath FPath;
  TPath* FOldPath = nullptr;
};

TEST_F(UserPlugin, TheSamplePluginReadsCounts) {
  Use("sample");
  // The name reaches the plug-in as UTF-8.
  bool error = true;
  const TSpectrum s = Read(Write("spëktrum 1.txt", "# run 3\n5\n6\r\n7\n"), error);
  EXPECT_FALSE(error);
  EXPECT_EQ(s.HighChannel(), 2);
  // The plug-in skips "# run 3" and strips the CR after 6, which leaves three counts and a highest
  // channel of 3 - 1 = 2.
  EXPECT_EQ(Channels(s, 0, 2), (std::vector<double>{5, 6, 7}));
  EXPECT_TRUE(Shown().empty());
  EXPECT_FALSE(StillLoaded());
}

TEST_F(UserPlugin, AllChannelsFromTheArrayOf8193) {
  Use("sample");
  bool error = true;
  const TSpectrum s = Read(Write("full.txt", Lines(8193)), error);
  EXPECT_FALSE(error);
  EXPECT_EQ(s.HighChannel(), 8192);
  // The last channel holds 8192 % 50 = 42, so a lost last entry would show up as 0.
  EXPECT_EQ(s.Get_Data(8192), 8192 % 50);
}

TEST_F(UserPlugin, ANonZeroReturnCodeIsAnErrorWithAnEmptySpectrum) {
  Use("sample");
  bool error = false;
  const std::string name = Write("toolong.txt", Lines(8194));
  const TSpectrum s = Read(name, error);
  EXPECT_TRUE(error);
  EXPECT_EQ(s.HighChannel(), 0);
  EXPECT_EQ(s.Get_Data(0), 0);
  EXPECT_EQ(Shown(),
            (std::vector<std::string>{"Unable to use library|Unable to use library " + Library() +
                                      "\r\nThe return code of function ReadData for file \"" + name +
                                      "\" is 3."}));
  EXPECT_FALSE(StillLoaded());
}

TEST_F(UserPlugin, ALibraryThatDoesNotLoadGivesTheLoadersReason) {
  // No library in the folder, and a file that is no library.
  const std::string noLibrary = Folder.Dir() + "none/";
  // This folder gets a text file named user.so, while "none/" is never created, so the loader
  // fails for two different reasons.
  const std::string notALibrary = Folder.Dir() + "text/";
  std::filesystem::create_directories(notALibrary);
  Write("text/user.so", "not a shared object\n");
  for (const std::string& folder : {noLibrary, notALibrary}) {
    SCOPED_TRACE(folder);
    // Each pass expects exactly one box, so the one from the previous folder has to go.
    Boxes.Clear();
    UseFolder(folder);
    bool error = false;
    const TSpectrum s = Read(Write("data.txt", "1\n"), error);
    EXPECT_TRUE(error);
    EXPECT_EQ(s.HighChannel(), 0);
    ASSERT_EQ(Boxes.Boxes().size(), 1u);
    EXPECT_EQ(Boxes.Boxes()[0].Title, "Unable to load library");
    const std::string head =
        "Unable to load library " + Library() + ".\r\nThe library was not found.\r\n";
    const std::string& text = Boxes.Boxes()[0].Text;
    EXPECT_EQ(text.substr(0, head.size()), head);
    // The reason names the library.
    EXPECT_NE(text.find(Library(), head.size()), std::string::npos) << text;
  }
}

TEST_F(UserPlugin, ALibraryWithoutReadData) {
  Use("no_export");
  bool error = false;
  const TSpectrum s = Read(Write("data.txt", "1\n"), error);
  EXPECT_TRUE(error);
  EXPECT_EQ(s.HighChannel(), 0);
  ASSERT_EQ(Boxes.Boxes().size(), 1u);
  EXPECT_EQ(Boxes.Boxes()[0].Title, "Unable to use library");
  const std::string head = "Unable to use library " + Library() +
                           "\r\nThe function ReadData was not found in the library.\r\n";
  const std::string& text = Boxes.Boxes()[0].Text;
  EXPECT_EQ(text.substr(0, head.size()), head);
  // The head already names ReadData, so the search begins after it and finds the name only in the
  // loader's own reason.
  EXPECT_NE(text.find("ReadData", head.size()), std::string::npos) << text;
  EXPECT_FALSE(StillLoaded());
}

TEST_F(UserPlugin, TheReturnedHighChannelIsClamped) {
  const struct {
    const char* Folder;
    int HighChannel;
  } cases[] = {{"high_channel", 8192}, {"low_channel", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Folder);
    Use(c.Folder);
    bool error = true;
    const TSpectrum s = Read(Write("data.txt", "1\n"), error);
    EXPECT_FALSE(error);
    EXPECT_EQ(s.HighChannel(), c.HighChannel);
    EXPECT_EQ(s.Get_Data(0), 0);
    // The plug-in writes the numbers 0 to 9 into the first ten channels and nothing beyond, so
    // channel 10 must read 0. With the highest channel clamped to 0 there is nothing more to
    // compare.
    if (c.HighChannel > 0) {
      EXPECT_EQ(s.Get_Data(9), 9);
      EXPECT_EQ(s.Get_Data(10), 0);
    }
    EXPECT_TRUE(Shown().empty());
  }
}

TEST_F(UserPlugin, AnExceptionInThePluginIsAnErrorWithoutMessage) {
  Use("throws");
  bool error = false;
  // The exception must be caught inside ReadUserFile. If it got out, the flag, the empty spectrum
  // and the unloading could not be checked here.
  const TSpectrum s = Read(Write("data.txt", "1\n"), error);
  EXPECT_TRUE(error);
  EXPECT_EQ(s.HighChannel(), 0);
  EXPECT_TRUE(Shown().empty());
  EXPECT_FALSE(StillLoaded());
}

}  // namespace
