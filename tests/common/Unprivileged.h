#pragma once
// Tests of file permissions need a process that the permissions bind: as
// root the body runs in a child process that has dropped to the user
// "nobody"; otherwise it runs as it is.

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace zorvik::test {

constexpr int kNotRunUnprivileged = 125;

// Body's result, or kNotRunUnprivileged when the privileges could not be
// dropped (a test then skips).
inline int RunUnprivileged(const std::function<int()>& Body) {
  if (::geteuid() != 0) return Body();
  const pid_t child = ::fork();
  if (child < 0) return kNotRunUnprivileged;
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
      ::_exit(kNotRunUnprivileged);
    ::_exit(Body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A folder below the system's temporary folder that every user may write,
// removed with its content.
class TSharedFolder {
 public:
  TSharedFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "zorvik-shared-XXXXXX").string();
    if (::mkdtemp(name.data())) FPath = name;
    ::chmod(FPath.c_str(), 0777);
  }
  ~TSharedFolder() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  TSharedFolder(const TSharedFolder&) = delete;
  TSharedFolder& operator=(const TSharedFolder&) = delete;
  const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

}  // namespace zorvik::test
