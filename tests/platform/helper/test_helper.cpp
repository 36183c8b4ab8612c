// Second process for the platform tests (named locks across processes, the
// process runner). Usage:
//   zorvik-test-helper lock-hold <name> <ready file> <release file>
//       takes the lock, creates <ready file>, holds the lock until <release
//       file> exists, releases it and ends with 0
//   zorvik-test-helper lock-wait <name> <timeout ms>
//       ends with 0 when the lock was obtained, 1 on time-out, 2 on failure
//   zorvik-test-helper exit <code>
//   zorvik-test-helper report <file> [args...]
//       writes the working folder, the arguments and the number of open
//       descriptors above 2 into <file>, one per line
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/NamedLock.h"

using namespace zorvik::platform;

namespace {

int OpenDescriptorsAbove2() {
  int count = 0;
  DIR* d = ::opendir("/proc/self/fd");
  if (!d) return -1;
  const int own = ::dirfd(d);
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const int fd = std::atoi(e->d_name);
    if (fd > 2 && fd != own) ++count;
  }
  ::closedir(d);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 64;
  const std::string mode = argv[1];
  if (mode == "lock-hold" && argc == 5) {
    auto lock = TNamedLock::Create(argv[2]);
    if (lock->Wait(kInfiniteWait) != TLockWaitResult::Obtained) return 2;
    std::ofstream(argv[3]) << "held\n";
    while (!std::filesystem::exists(argv[4]))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    lock->Release();
    return 0;
  }
  if (mode == "lock-wait" && argc == 4) {
    auto lock = TNamedLock::Create(argv[2]);
    switch (lock->Wait(std::atoi(argv[3]))) {
      case TLockWaitResult::Obtained:
        lock->Release();
        return 0;
      case TLockWaitResult::TimedOut:
        return 1;
      case TLockWaitResult::Failed:
        return 2;
    }
  }
  if (mode == "exit" && argc == 3) return std::atoi(argv[2]);
  if (mode == "report" && argc >= 3) {
    const int fds = OpenDescriptorsAbove2();  // before the report opens its own
    std::ofstream out(argv[2]);
    out << std::filesystem::current_path().string() << "\n";
    for (int i = 3; i < argc; ++i) out << argv[i] << "\n";
    out << "fds=" << fds << "\n";
    return 0;
  }
  return 64;
}
