#pragma once
// A fresh working folder for tests of engine runs: the engines open their files
// relative to the working directory.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/common/TestEnvironment.h"

namespace reaction::test {

class WorkingFolder {
 public:
  WorkingFolder() : folder_("work"), previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder_.Path());
  }
  ~WorkingFolder() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(folder_.Path() / name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(folder_.Path() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& name) const {
    return std::filesystem::exists(folder_.Path() / name);
  }
  const std::filesystem::path& Path() const { return folder_.Path(); }

 private:
  zorvik::test::TTestFolder folder_;
  std::filesystem::path previous_;
};

}  // namespace reaction::test
