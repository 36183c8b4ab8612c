#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

namespace zorvik::platform {
namespace {

constexpr char kTempPrefix[] = ".zvktmp-";

// The process's file-creation mask, read without changing it.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
  }
  return 022;
}

std::string FolderOf(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  return slash == std::string::npos ? std::string(".")
         : slash == 0               ? std::string("/")
                                    : fileName.substr(0, slash);
}

// The file a chain of symbolic links ends in (the name itself when it is no
// link); a dangling link gives the name it points to, so the save creates
// that file and the link stays.
bool ResolveLinks(std::string& fileName, int& err) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(fileName.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(fileName.c_str(), target, sizeof target - 1);
    if (n < 0) {
      err = errno;
      return false;
    }
    target[n] = '\0';
    fileName = target[0] == '/' ? std::string(target) : FolderOf(fileName) + "/" + target;
  }
  err = ELOOP;
  return false;
}

// Temporary names carry the writer's process id: ".zvktmp-<pid>-XXXXXX".
std::string TempTemplate(const std::string& dir) {
  return dir + "/" + kTempPrefix + std::to_string(::getpid()) + "-XXXXXX";
}

// Temporary files of saves whose process has ended (killed in the middle of
// a save on a file system without anonymous temporary files).
void RemoveStaleTemporaries(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const std::string prefix = kTempPrefix;
  while (const dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    if (name.rfind(prefix, 0) != 0) continue;
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
    if (pid <= 0 || !end || *end != '-') continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    ::unlink((dir + "/" + name).c_str());
  }
  ::closedir(d);
}


}  // namespace

bool WriteFully(int fd, std::string_view content) {
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool IsWriteProtected(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // No write permission bit at all protects the file even from a privileged
  // user; otherwise the permissions of this process decide.
  return (st.st_mode & 0222) == 0 || ::access(fileName.c_str(), W_OK) != 0;
}

std::string AtomicWriteErrorText(const std::string& fileName, int errorCode) {
  std::string target = fileName;
  int err = 0;
  if (errorCode == EACCES && ResolveLinks(target, err) && IsWriteProtected(target))
    return "The file is write-protected.";
  return std::strerror(errorCode);
}

bool WriteFileAtomically(const std::string& name, std::string_view content, int* errorCode) {
  auto fail = [errorCode](int err) {
    if (errorCode) *errorCode = err;
    return false;
  };
  if (name.empty()) return fail(ENOENT);
  std::string fileName = name;
  int err = 0;
  if (!ResolveLinks(fileName, err)) return fail(err);
  if (IsWriteProtected(fileName)) return fail(EACCES);
  struct stat st {};
  const mode_t mode =
      (::stat(fileName.c_str(), &st) == 0) ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
  return ReplaceFileAtomically(
      fileName, mode, [content](int fd) { return WriteFully(fd, content); }, errorCode);
}

bool ReplaceFileAtomically(const std::string& fileName, mode_t mode,
                           const std::function<bool(int fd)>& write, int* errorCode) {
  auto fail = [errorCode](int err) {
    if (errorCode) *errorCode = err;
    return false;
  };
  const std::string dir = FolderOf(fileName);
  const size_t slash = fileName.find_last_of('/');
  const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  if (base.empty()) return fail(EISDIR);
  RemoveStaleTemporaries(dir);
  int err = 0;
  auto fill = [&](int fd) {
    if (!write(fd)) {
      err = errno ? errno : EIO;
      return false;
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) err = errno;
    return err == 0;
  };

  // An anonymous file has no name until it is complete, so a save killed
  // while it writes leaves nothing behind; it gets a temporary name only for
  // the instant between the link and the rename.
  std::string temp;
  bool linked = false;
  int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    errno = 0;
    if (!fill(fd)) {
      ::close(fd);
      return fail(err);
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    std::random_device random;
    for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
      temp = dir + "/" + kTempPrefix + std::to_string(::getpid()) + "-" + std::to_string(random());
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
        linked = true;
      else if (errno != EEXIST)
        break;
    }
    ::close(fd);
  }
  if (!linked) {
    // No anonymous files here (or no way to name one): a named temporary
    // file, which the next save into this folder removes if this process
    // dies before the rename.
    temp = TempTemplate(dir);
    fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fail(errno);
    errno = 0;
    fill(fd);
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
      ::unlink(temp.c_str());
      return fail(err);
    }
  }
  if (::rename(temp.c_str(), fileName.c_str()) != 0) {
    err = errno;
    ::unlink(temp.c_str());
    return fail(err);
  }
  return true;
}

}  // namespace zorvik::platform
