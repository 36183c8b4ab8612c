#pragma once
// A fresh working folder for tests of engine runs: the engines open their files
// relative to the working directory.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/TestEnvironment.h"

extern char** environ;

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

// Runs the engine program `program` of the build in `folder` with the arguments, its
// console going to "console.txt" there; returns its exit status, -1 when it did not run to
// its end.
inline int RunEngineProgram(const std::filesystem::path& folder, const std::string& program,
                            const std::vector<std::string>& arguments) {
  const std::string path = std::string(ZORVIK_PROGRAM_DIR) + "/" + program;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<std::string> args = {path};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace reaction::test
