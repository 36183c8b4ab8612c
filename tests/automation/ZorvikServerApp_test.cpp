// App through the wire as a client script drives it: the window members of
// a hidden server, and documents, data and thumbnails between two server
// processes.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/ProcessRunner.h"
#include "platform/automation/Wire.h"
#include "tests/automation/ZorvikServerFixture.h"

namespace zorvik::test {
namespace {

namespace fs = std::filesystem;
using pa::TAutoObject;
using pa::TVariant;

// Compares server processes by what their clients can read back: process ids taken from endpoints,
// property values and whole documents as text. Objects come from the fixture's Create, which notes
// each server's process id so that TearDown can wait for its end. A test therefore has to release
// its objects, and end any program it started itself, before it returns. Saved makes documents of
// two processes comparable, and WaitForFile holds a test back until a program started by hand has
// its socket.
class ZorvikServerApp : public TZorvikServerTest {
 protected:
  // SaveMemory hands the text back through its argument, so it is read from r.Args[0] and not from
  // the result, which only tells success. The creation time is cut out because it may differ
  // between documents that are otherwise equal.
  static std::string Saved(const TAutoObject& App) {
    const pa::TCallResult r = App.Call("SaveMemory", {TVariant()});
    EXPECT_TRUE(r.Ok && r.Value.AsBool()) << r.Error.Description;
    std::string text = r.Args.empty() ? std::string() : r.Args[0].AsString();
    const std::size_t from = text.find("<createtime>"), to = text.find("</createtime>");
    // The closing tag stays: "<createtime>X</createtime>" becomes "</createtime>". A text lacking
    // either tag is left whole.
    if (from != std::string::npos && to != std::string::npos) text.erase(from, to - from);
    return text;
  }
};

// Waits at most Ms for File to appear in its folder (created or moved there).
bool WaitForFile(const std::string& File, int Ms) {
  const fs::path path(File);
  const int fd = ::inotify_init1(IN_CLOEXEC);
  if (fd < 0) return false;
  // The folder must exist already, or the watch fails and only the single check below decides.
  const bool watched =
      ::inotify_add_watch(fd, path.parent_path().c_str(), IN_CREATE | IN_MOVED_TO) >= 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
  // Checked after the watch is set: a file made before it is seen here, a later one raises an
  // event. The other way round, a file made in between would be missed until the time runs out.
  bool found = fs::exists(path);
  while (watched && !found) {
    // Worked out anew each round, since other files in the folder also wake the poll and must not
    // extend the limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char events[4096];
    // The events are taken out only so that the next poll blocks again; their names are not looked
    // at, the file itself is checked instead.
    if (::read(fd, events, sizeof events) < 0) break;
    found = fs::exists(path);
  }
  ::close(fd);
  return found;
}

TEST_F(ZorvikServerApp, AClaimPassesOverAProcessStartedByAUser) {
  // The user's program, started normally: it serves the first creation too.
  ASSERT_EQ(::mkdir(FRuntime.Folder().c_str(), 0700), 0);
  platform::TProcess user;
  ASSERT_TRUE(user.Start(ZORVIK_PROGRAM, {ZORVIK_PROGRAM}));
  // The test made the runtime folder beforehand because the watch needs it in place.
  ASSERT_TRUE(WaitForFile(pa::SocketPath("Zorvik", user.Pid()), 120000));
  {
    // This block bounds the life of both objects; the checks after it need them released.
    TAutoObject users = Create("Zorvik.App");
    ASSERT_FALSE(users.Empty());
    EXPECT_EQ(PidOf(Endpoint(users)), user.Pid());
    EXPECT_EQ(Get(users, "OLEUser").AsString(), "User");
    EXPECT_TRUE(Call(users, "Standalone").AsBool());
    // Held, so that the next creation goes elsewhere: a server of our own.
    TAutoObject own = Create("Zorvik.App");
    ASSERT_FALSE(own.Empty());
    EXPECT_NE(PidOf(Endpoint(own)), user.Pid());
    EXPECT_EQ(Get(own, "OLEUser").AsString(), "");
    Put(own, "OLEUser", {TVariant("ZorvikServerApp test")});
    EXPECT_EQ(Get(users, "OLEUser").AsString(), "User");
  }
  // The user's program stays after the release; it ends when told to.
  EXPECT_EQ(user.Wait(0), platform::TProcessWaitResult::TimedOut);
  ::kill(user.Pid(), SIGTERM);
  // Create noted this process id too, so TearDown would wait in vain for a program left running.
  EXPECT_EQ(user.Wait(120000), platform::TProcessWaitResult::Exited);
  EXPECT_EQ(user.ExitCode(), 0);
}

TEST_F(ZorvikServerApp, WindowMembersOfAHiddenServer) {
  TAutoObject app = Create("Zorvik.App");
  ASSERT_FALSE(app.Empty());
  ASSERT_TRUE(Call(app, "OpenAs", {TVariant(ZORVIK_EXAMPLE)}).AsBool());
  EXPECT_FALSE(Get(app, "Visible").AsBool());

  struct TCase {
    const char* Member;
    TVariant Value;
  };
  for (const TCase& c :
       {TCase{"Left", TVariant(100)}, TCase{"Top", TVariant(50)}, TCase{"Width", TVariant(900)},
        TCase{"Height", TVariant(620)}, TCase{"LegendVisible", TVariant(false)},
        TCase{"LegendOutsideOfChart", TVariant(true)},
        TCase{"TopAxisCaption", TVariant("Energie [keV]")},
        TCase{"ToolbarVisible", TVariant(false)}, TCase{"MenuVisible", TVariant(false)},
        TCase{"StatusbarVisible", TVariant(false)}, TCase{"TargetOutItemVisible", TVariant(true)},
        TCase{"BorderStyle", TVariant(1)}}) {
    // Value is both what is put and what is expected back; comparing as text lets one loop serve
    // numbers, booleans and captions.
    Put(app, c.Member, {c.Value});
    EXPECT_EQ(Get(app, c.Member).AsString(), c.Value.AsString()) << c.Member;
  }
  EXPECT_FALSE(Get(app, "Visible").AsBool()) << "puts do not show the window";
  // BorderStyle: only 0 and 1 are frames.
  Put(app, "BorderStyle", {TVariant(2)});
  // The put of 2 succeeds without an error and leaves the 1 set by the table above.
  EXPECT_EQ(Get(app, "BorderStyle").AsInteger(), 1);
  Put(app, "BorderStyle", {TVariant(0)});
  EXPECT_EQ(Get(app, "BorderStyle").AsInteger(), 0);

  Put(app, "ControlsVisible", {TVariant(true)});
  for (const char* bar : {"ToolbarVisible", "MenuVisible", "StatusbarVisible"})
    EXPECT_TRUE(Get(app, bar).AsBool()) << bar;
  Put(app, "ControlsVisible", {TVariant(false)});
  for (const char* bar : {"ToolbarVisible", "MenuVisible", "StatusbarVisible"})
    EXPECT_FALSE(Get(app, bar).AsBool()) << bar;
  // Called on the object directly, since the fixture's Get would count the expected error as a
  // test failure.
  const pa::TCallResult noGet = app.Get("ControlsVisible");
  EXPECT_FALSE(noGet.Ok);
  EXPECT_EQ(noGet.Error.Description, "Member not found. 'ControlsVisible' is write only.");

  Call(app, "Show");
  EXPECT_TRUE(Get(app, "Visible").AsBool());
  // The position put while the window was hidden survives showing it.
  EXPECT_EQ(Get(app, "Left").AsInteger(), 100);
  Put(app, "CloseButtonEnabled", {TVariant(false)});
  Call(app, "Minimize");
  Call(app, "Restore");
  Call(app, "Maximize");
  Call(app, "BringToRear");
  Call(app, "BringToFront");
  Call(app, "Hide");
  EXPECT_FALSE(Get(app, "Visible").AsBool());
  EXPECT_EQ(Get(app, "FileName").AsString(), ZORVIK_EXAMPLE);
}

TEST_F(ZorvikServerApp, DocumentsDataAndThumbnailsBetweenTwoServers) {
  TAutoObject first = Create("Zorvik.App");
  TAutoObject second = Create("Zorvik.App");
  ASSERT_FALSE(first.Empty());
  ASSERT_FALSE(second.Empty());
  // Holding first while second is created is what makes the two processes differ.
  ASSERT_NE(Endpoint(first), Endpoint(second)) << "each App creation starts a process";
  ASSERT_TRUE(Call(first, "OpenAs", {TVariant(ZORVIK_EXAMPLE)}).AsBool());
  ASSERT_TRUE(Call(first, "CalculateSpectrumFast").AsBool())
      << Get(first, "LastMessage").AsString();

  // The second server takes the first one's document through its memory.
  EXPECT_TRUE(Call(second, "Copy", {first.AsVariant()}).AsBool())
      << Get(second, "LastMessage").AsString();
  EXPECT_EQ(Get(second, "FileName").AsString(), ZORVIK_EXAMPLE);
  EXPECT_EQ(Saved(second), Saved(first));

  const std::string data = (FWork.Path() / "example.dat").string();
  EXPECT_TRUE(Call(second, "WriteSpectrumData", {TVariant(data)}).AsBool())
      << Get(second, "LastMessage").AsString();
  std::ifstream in(data, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // rfind with position 0 tests for a prefix. The literal is split after the byte order mark
  // because the C of "Channel" is a hex digit and would be read as part of \xBF.
  EXPECT_EQ(text.rfind("\xEF\xBB\xBF"
                       "Channel\tMean_Energy_(keV)\tExperimental",
                       0),
            0u);

  const TVariant thumbnail = Call(first, "GetThumbnailAsVariant", {TVariant(400)});
  ASSERT_EQ(thumbnail.Type(), pa::TVarType::Array);
  const auto& bytes = thumbnail.Array().Elements();
  // A bitmap's file header of 14 bytes and info header of 40 make 54, so more means there is pixel
  // data.
  ASSERT_GT(bytes.size(), 54u);
  EXPECT_EQ(bytes[0].IntValue(), 'B');
  EXPECT_EQ(bytes[1].IntValue(), 'M');
  // The width is stored low byte first from offset 18: 400 is 144 and 1, and 144 | 1 << 8 gives
  // 400. The two low bytes suffice for widths up to 65535.
  EXPECT_EQ(bytes[18].IntValue() | bytes[19].IntValue() << 8, 400) << "the asked width";
}

}  // namespace
}  // namespace zorvik::test
