#pragma once
// Per-test folders and environment for tests that touch the settings store,
// the lock folder or files: each test gets folders of its own, so that tests
// running in parallel processes never meet.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zorvik::test {

// A fresh, empty folder named after the running test, removed afterwards.
class TTestFolder {
 public:
  explicit TTestFolder(const std::string& tag) {
    const char* base = std::getenv("ZORVIK_SETTINGS_DIR");
    std::filesystem::path root =
        (base && *base) ? std::filesystem::path(base).parent_path() / "test-folders"
                        : std::filesystem::temp_directory_path() / "zorvik-test-folders";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    for (char& c : name)
      if (c == '/') c = '_';
    FPath = root / (name + "." + tag + "." + std::to_string(::getpid()));
    std::filesystem::remove_all(FPath);
    std::filesystem::create_directories(FPath);
  }
  ~TTestFolder() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  TTestFolder(const TTestFolder&) = delete;
  TTestFolder& operator=(const TTestFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  std::string Str() const { return FPath.string(); }
  // The folder with a trailing "/", as the program's directory names are written.
  std::string Dir() const { return FPath.string() + "/"; }

 private:
  std::filesystem::path FPath;
};

// Sets an environment variable for the life of the object, then restores it.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const std::string& value) : FName(name) {
    const char* old = std::getenv(name);
    FHad = old != nullptr;
    if (FHad) FOld = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~TScopedEnv() {
    if (FHad)
      ::setenv(FName.c_str(), FOld.c_str(), 1);
    else
      ::unsetenv(FName.c_str());
  }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  std::string FName;
  std::string FOld;
  bool FHad = false;
};

// Settings store and lock folder of this test only.
class TIsolatedSettings {
 public:
  TIsolatedSettings()
      : FSettings("settings"),
        FLocks("locks"),
        FSettingsEnv("ZORVIK_SETTINGS_DIR", FSettings.Str()),
        FLockEnv("ZORVIK_LOCK_DIR", FLocks.Str()) {}
  const TTestFolder& SettingsFolder() const { return FSettings; }
  const TTestFolder& LockFolder() const { return FLocks; }

 private:
  TTestFolder FSettings;
  TTestFolder FLocks;
  TScopedEnv FSettingsEnv;
  TScopedEnv FLockEnv;
};

}  // namespace zorvik::test
