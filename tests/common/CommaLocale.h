#pragma once
// A German locale (decimal comma) built for the test in a folder of its own,
// so that tests do not depend on the locales installed on the machine. Use
// it through LOCPATH; the folder is removed with the object.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zorvik::test {

class TCommaLocale {
 public:
  static constexpr const char* Name = "de_DE.UTF-8";

  TCommaLocale() {
    char dir[] = "/tmp/zorvik-locale-XXXXXX";
    if (::mkdtemp(dir) == nullptr) return;
    const std::string command =
        std::string("localedef -i de_DE -f UTF-8 ") + dir + "/" + Name + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
      std::filesystem::remove_all(dir);
      return;
    }
    FDir = dir;
  }
  ~TCommaLocale() {
    std::error_code ec;
    if (!FDir.empty()) std::filesystem::remove_all(FDir, ec);
  }
  TCommaLocale(const TCommaLocale&) = delete;
  TCommaLocale& operator=(const TCommaLocale&) = delete;

  // False when localedef could not build it (the test is then skipped).
  bool Built() const { return !FDir.empty(); }
  // The value for LOCPATH.
  const std::string& Dir() const { return FDir; }

 private:
  std::string FDir;
};

}  // namespace zorvik::test
