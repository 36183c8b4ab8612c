#include "platform/NamedLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace zorvik::platform {
namespace {

constexpr const char* kSharedLockFolder = "/tmp/zorvik-locks";
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// The shared folder is world-writable with the sticky bit, as /tmp itself,
// so that every user's instances can create their lock files there.
bool EnsureLockFolder(const std::string& folder, bool shared) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (shared) {
    if (::mkdir(folder.c_str(), 01777) != 0) return errno == EEXIST;
    ::chmod(folder.c_str(), 01777);  // mkdir is limited by the umask
    return true;
  }
  // A test folder given by the environment: create it with its parents.
  std::string partial;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = folder.find('/', pos + 1);
    partial = folder.substr(0, pos);
    if (::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool PlainByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

}  // namespace

std::string LockFolder() {
  const char* dir = std::getenv("ZORVIK_LOCK_DIR");
  return (dir && *dir) ? std::string(dir) : std::string(kSharedLockFolder);
}

std::string LockFileName(const std::string& lockName) {
  static const char hex[] = "0123456789ABCDEF";
  std::string file;
  for (unsigned char c : lockName) {
    if (PlainByte(c)) {
      file += static_cast<char>(c);
    } else {
      file += '%';
      file += hex[c >> 4];
      file += hex[c & 15];
    }
  }
  return LockFolder() + "/" + file + ".lock";
}

TNamedLock::~TNamedLock() {
  if (FFd >= 0) ::close(FFd);  // closing drops a held lock
}

std::unique_ptr<TNamedLock> TNamedLock::Create(const std::string& name) {
  auto lock = std::unique_ptr<TNamedLock>(new TNamedLock());
  lock->FName = name;
  if (name.empty()) {
    lock->FError = EINVAL;
    return lock;
  }
  const char* dir = std::getenv("ZORVIK_LOCK_DIR");
  if (!EnsureLockFolder(LockFolder(), !(dir && *dir))) {
    lock->FError = errno ? errno : ENOTDIR;
    return lock;
  }
  // Read access suffices for flock, so a lock file created by another user
  // serves as well. Symbolic links in the shared folder are not followed.
  int fd = ::open(LockFileName(name).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    lock->FError = errno;
    return lock;
  }
  lock->FFd = fd;
  return lock;
}

TLockWaitResult TNamedLock::Wait(int timeoutMs) {
  if (FFd < 0) return TLockWaitResult::Failed;
  if (FCount > 0) {
    ++FCount;
    return TLockWaitResult::Obtained;
  }
  if (timeoutMs < 0) {
    while (::flock(FFd, LOCK_EX) != 0) {
      if (errno != EINTR) return TLockWaitResult::Failed;
    }
    FCount = 1;
    return TLockWaitResult::Obtained;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (::flock(FFd, LOCK_EX | LOCK_NB) == 0) {
      FCount = 1;
      return TLockWaitResult::Obtained;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return TLockWaitResult::Failed;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return TLockWaitResult::TimedOut;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(kPollInterval, deadline - now));
  }
}

bool TNamedLock::Release() {
  if (FFd < 0 || FCount == 0) return false;
  if (--FCount == 0) ::flock(FFd, LOCK_UN);
  return true;
}

TLockWaitResult WaitForLock(TNamedLock* lock, int timeoutMs) {
  return lock ? lock->Wait(timeoutMs) : TLockWaitResult::Failed;
}

}  // namespace zorvik::platform
