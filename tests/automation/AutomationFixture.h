#pragma once
// Tests that start the automation test server (ZORVIK_TEST_AUTOMATION): a
// settings store and a runtime folder of their own, the server's classes
// registered for the user, and every server that the test started ended
// before the next test begins.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ProcessRunner.h"
#include "platform/automation/Client.h"
#include "platform/automation/Wire.h"
#include "tests/common/TestEnvironment.h"

namespace zorvik::test {

namespace pa = platform::automation;

// Waits at most Ms for the end of process Pid (no child needed).
inline bool WaitForProcessEnd(int pid, int ms) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return true;  // gone already
  pollfd p{fd, POLLIN, 0};
  const bool ended = ::poll(&p, 1, ms) == 1;
  ::close(fd);
  return ended;
}

// Runs a server program to its end (registration); its exit code, -1 when
// it does not start.
inline int RunServerProgram(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  int exitCode = -1, err = 0;
  if (!platform::RunProcessAndWait(program, argv, "", exitCode, err)) return -1;
  return exitCode;
}

inline int RunTestServer(const std::vector<std::string>& args) {
  return RunServerProgram(ZORVIK_TEST_AUTOMATION, args);
}

// A private runtime folder in /tmp (socket paths must stay short).
class TRuntimeFolder {
 public:
  TRuntimeFolder() {
    char name[] = "/tmp/zat-XXXXXX";
    FBase = ::mkdtemp(name);
    FEnv = std::make_unique<TScopedEnv>("XDG_RUNTIME_DIR", FBase);
  }
  ~TRuntimeFolder() {
    EndServers();
    std::error_code ec;
    std::filesystem::remove_all(FBase, ec);
  }
  TRuntimeFolder(const TRuntimeFolder&) = delete;
  TRuntimeFolder& operator=(const TRuntimeFolder&) = delete;

  std::string Folder() const { return FBase + "/zorvik"; }

  // Servers still listening must end on their own (their clients are
  // gone); one that does not is a fault, and is stopped.
  void EndServers() {
    std::error_code ec;
    if (!std::filesystem::exists(Folder(), ec)) return;
    for (const auto& e : std::filesystem::directory_iterator(Folder(), ec)) {
      const std::string name = e.path().filename().string();
      const auto dash = name.rfind('-'), dot = name.rfind(".sock");
      if (dash == std::string::npos || dot == std::string::npos || dot <= dash + 1) continue;
      const int pid = std::atoi(name.substr(dash + 1, dot - dash - 1).c_str());
      if (pid <= 0 || ::kill(pid, 0) != 0) continue;
      if (!WaitForProcessEnd(pid, 10000)) {
        ADD_FAILURE() << "server " << pid << " did not end";
        ::kill(pid, SIGKILL);
      }
    }
  }

 private:
  std::string FBase;
  std::unique_ptr<TScopedEnv> FEnv;
};

class TAutomationProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunTestServer({"-RegServerPerUser"}), 0);
    pa::SetServerStartTimeoutMs(20000);
  }

  pa::TAutoObject Create(const std::string& progId) {
    pa::TAutomationError error;
    pa::TAutoObject o = pa::CreateOleObject(progId, error);
    EXPECT_FALSE(o.Empty()) << progId << ": " << error.Description;
    if (!o.Empty()) o.SetCallTimeout(20000);  // a fault fails the test instead of hanging it
    return o;
  }
  static int Pid(const pa::TAutoObject& o) { return o.Get("ProcessId").Value.AsInteger(); }
  static std::string Endpoint(const pa::TAutoObject& o) {
    return o.AsVariant().Object() ? o.AsVariant().Object()->Endpoint() : std::string();
  }

  TIsolatedSettings FSettings;
  TRuntimeFolder FRuntime;  // after the settings: ended before they go
};

// A raw connection to a server for tests of the wire itself.
class TRawConnection {
 public:
  explicit TRawConnection(const std::string& endpoint) {
    int err = 0;
    FFd = pa::ConnectSocket(endpoint, err);
    EXPECT_GE(FFd, 0) << "connect: " << err;
  }
  ~TRawConnection() {
    if (FFd >= 0) ::close(FFd);
  }
  TRawConnection(const TRawConnection&) = delete;
  TRawConnection& operator=(const TRawConnection&) = delete;

  bool Send(const std::string& text) { return pa::WriteAll(FFd, text, 20000); }
  // The next reply line as JSON; null after Ms without one (or at the end);
  // Ms 0 takes what has come.
  nlohmann::json Receive(int ms = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      std::string line;
      bool overlong = false;
      if (FReader.NextLine(line, overlong)) return nlohmann::json::parse(line, nullptr, false);
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      // Once more without waiting when the time is up.
      pollfd p{FFd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) <= 0)
        return nullptr;
      if (FReader.Read(FFd) == pa::TLineReader::TRead::Closed && !FReader.HasLine()) {
        FClosed = true;
        return nullptr;
      }
    }
  }
  bool Closed() const { return FClosed; }
  int Fd() const { return FFd; }
  // Creates an object through object 0; its number (its key is kept).
  std::int64_t CreateObject(const std::string& progId) {
    Send(R"({"id":"c","object":0,"member":"Create","args":[")" + progId + "\"]}\n");
    const auto r = Receive();
    if (!r.is_object() || !r.contains("result")) return 0;
    FKey = r["result"].value("key", std::string());
    return r["result"].value("object", std::int64_t{0});
  }
  // The key of the object created last.
  const std::string& Key() const { return FKey; }
  // A request line of the object created last (Args a JSON list).
  std::string Request(std::int64_t object, const char* kind, const char* member,
                      const std::string& args, const std::string& id = "1") const {
    return R"({"id":)" + id + R"(,"object":)" + std::to_string(object) + R"(,"key":")" + FKey +
           R"(","kind":")" + kind + R"(","member":")" + member + R"(","args":)" + args + "}\n";
  }

 private:
  std::string FKey;
  int FFd = -1;
  pa::TLineReader FReader;
  bool FClosed = false;
};

}  // namespace zorvik::test
