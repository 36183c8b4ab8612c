// The main program as automation server under requests of a same-user
// program that are too deep, too many, too long, malformed or refused: each
// is answered, the program goes on serving new connections, its document
// stays as it was and its memory bounded; errors say what went wrong.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "tests/automation/ZorvikServerFixture.h"

namespace zorvik::test {
namespace {

using nlohmann::json;
using pa::TAutoObject;
using pa::TSafeArray;
using pa::TVariant;
using pa::TVarType;

class ZorvikServerRobust : public TZorvikServerTest {
 protected:
  // The whole document as text, without its time of creation.
  static std::string Document(const TAutoObject& app) {
    const pa::TCallResult r = app.Call("SaveMemory", {TVariant()});
    EXPECT_TRUE(r.Ok && r.Value.AsBool()) << r.Error.Description;
    std::string text = r.Args.empty() ? std::string() : r.Args[0].AsString();
    const auto from = text.find("<createtime>"), to = text.find("</createtime>");
    if (from != std::string::npos && to != std::string::npos) text.erase(from, to - from);
    return text;
  }
  // A new connection is answered.
  static void ExpectServed(const std::string& endpoint) {
    TRawConnection fresh(endpoint);
    ASSERT_TRUE(fresh.Send(R"({"id":"fresh","object":0,"member":"Classes"})" "\n"));
    const json reply = fresh.Receive(120000);
    EXPECT_EQ(reply.value("id", json()), "fresh");
    EXPECT_TRUE(reply.contains("result"));
  }
  // Peak resident memory of the process in MB.
  static double PeakMB(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
  }
  // Starts the peak anew from the present resident memory; that in MB.
  static double RestartPeak(int pid) {
    std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
    return PeakMB(pid);
  }
  static std::string ErrorText(const json& reply) {
    return reply.is_object() && reply.contains("error") && reply["error"].is_object()
               ? reply["error"].value("description", std::string())
               : std::string();
  }
  // Memory freed is given back at once: the sanitizers' quarantine would
  // count as the program's own.
  static std::string LeanSanitizer() {
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::string(options && *options ? std::string(options) + ":" : "") +
           "quarantine_size_mb=1";
  }
  TScopedEnv FAsanOptions{"ASAN_OPTIONS", LeanSanitizer()};

  TAutoObject OpenExample() {
    TAutoObject app = Create("Zorvik.App");
    if (app.Empty()) return app;
    EXPECT_TRUE(Call(app, "OpenAs", {TVariant(ZORVIK_EXAMPLE)}).AsBool());
    return app;
  }
};

std::string Nested(int levels, const std::string& inner) {
  return std::string(static_cast<std::size_t>(levels), '[') + inner +
         std::string(static_cast<std::size_t>(levels), ']');
}

std::string Numbers(std::size_t n, const char* number) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    if (i) s += ',';
    s += number;
  }
  return s;
}

// A 2-D typed array of Rows x Cols numbers alternating between the bounds
// of a 32-bit integer.
TVariant HugeArray(int rows, int cols) {
  TSafeArray a(TVarType::R8, {{1, rows}, {1, cols}});
  for (std::size_t k = 0; k < a.Size(); ++k) a.Elements()[k] = TVariant(k % 2 ? -2147483648.0 : 2147483647.0);
  return TVariant(std::move(a));
}

TEST_F(ZorvikServerRobust, NoRequestEndsStallsOrChangesTheProgram) {
  TAutoObject app = OpenExample();
  ASSERT_FALSE(app.Empty());
  const std::string endpoint = Endpoint(app);
  const int pid = PidOf(endpoint);
  const std::string before = Document(app);
  ASSERT_FALSE(before.empty());
  // What any request adds to the memory the program holds before it stays
  // below 300 MB (under the sanitizers the process holds more beside it).
  double startMB = RestartPeak(pid);

  // The wire: a raw client of the App object.
  TRawConnection raw(endpoint);
  const std::shared_ptr<pa::TObjectHandle> handle = app.AsVariant().Object();
  const std::string call = R"({"id":1,"object":)" + std::to_string(handle->ObjectId()) +
                           R"(,"key":")" + handle->Key() +
                           R"(","member":"CalculateSpectrumFromTargets","args":)";
  const std::string deep = "The request is nested deeper than 64 levels.";
  const std::string many = "The request holds more than 2097152 values.";
  std::string limitRows;  // 2-D typed data just below the limit of values
  for (int i = 0; i < 2000; ++i) limitRows += (i ? ",[" : "[") + Numbers(1040, "2147483647") + "]";
  const struct {
    const char* Label;
    std::string Args;
    std::string Error;  // empty: the member's own answer
  } rows[] = {
      {"lists 30000 deep", "[" + Nested(30000, "1") + "]", deep},
      {"lists 100000 deep", "[" + Nested(100000, "") + "]", deep},
      {"typed array data 30000 deep",
       R"([{"lbound":[1,1],"vt":"r8","data":)" + Nested(30000, "1") + "}]", deep},
      {"64 levels", "[" + Nested(62, "1") + "]", ""},
      {"65 levels", "[" + Nested(63, "1") + "]", deep},
      {"5,000,000 numbers", "[[" + Numbers(5000000, "1") + "]]", many},
      {"64 MiB of numbers", "[[" + Numbers((pa::kMaxLineBytes - 300) / 2, "1") + "]]", many},
      {"2-D array at the limit of values",
       R"([{"lbound":[1,1],"vt":"r8","data":[)" + limitRows + "]}]", ""},
      {"bounds beyond 32 bits",
       R"([{"lbound":[2147483647,-2147483648],"vt":"r8","data":[[1,2],[3,4]]}])",
       "The bounds of an array lie beyond integers of 32 bits."},
      {"bounds up to the largest integer",
       R"([{"lbound":[2147483646,2147483646],"vt":"r8","data":[[1,1],[79,1]]}])", ""},
      {"malformed", "[{\"lbound\":[1,1],\"vt\":\"r8\",\"data\":[[1,2],[3]]}]",
       "Rows of a 2-D array must have one length."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Label);
    ASSERT_TRUE(raw.Send(call + row.Args + "}\n"));
    const json reply = raw.Receive(300000);
    ASSERT_TRUE(reply.is_object());
    if (row.Error.empty()) {
      EXPECT_TRUE(reply.contains("result") || reply.contains("error")) << reply.dump();
    } else {
      EXPECT_EQ(ErrorText(reply), row.Error);
    }
    if (reply.contains("result")) {
      EXPECT_EQ(reply["result"], false);
    }
    ExpectServed(endpoint);
    EXPECT_EQ(Document(app), before);
    EXPECT_LT(PeakMB(pid) - startMB, 300.0) << "peak resident memory above " << startMB << " MB";
    startMB = RestartPeak(pid);
  }
  ASSERT_TRUE(raw.Send(std::string(100'000'000, '7') + "\n"));
  EXPECT_EQ(ErrorText(raw.Receive(300000)), "The request is longer than 64 MiB.");
  ASSERT_TRUE(raw.Send("no request at all\n"));
  EXPECT_EQ(ErrorText(raw.Receive()), "The request is no JSON object.");

  // Calls that fail change nothing: arrays up to 1000 x 1000 with the
  // bounds of 32-bit integers, a good first column with a bad second one,
  // a stream of noise.
  TSafeArray mixed(TVarType::Variant, {{1, 6}, {1, 2}});
  const double good[] = {1, 1, 79, 1, 100, 0}, bad[] = {-3, 0, 0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) {
    *mixed.At(i + 1, 1) = TVariant(good[i]);
    *mixed.At(i + 1, 2) = TVariant(bad[i]);
  }
  std::vector<std::uint8_t> noise(30'000'000);
  std::mt19937 random(20261217);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  const struct {
    const char* Label;
    const char* Member;
    std::vector<TVariant> Args;
  } calls[] = {
      {"1000 x 1000", "CalculateSpectrumFromTargets", {HugeArray(1000, 1000)}},
      {"1 x 1000", "CalculateSpectrumFromTargetsFast", {HugeArray(1, 1000)}},
      {"1000 x 2", "CalculateSpectrumFromTargets", {HugeArray(1000, 2)}},
      {"a bad second column", "CalculateSpectrumFromTargets", {TVariant(mixed)}},
      {"noise", "OpenStream", {TVariant::Stream(noise), TVariant(2)}},
      {"noise, legacy",
       "OpenStream",
       {TVariant::Stream(std::vector<std::uint8_t>(noise.begin(), noise.begin() + 3'000'000)),
        TVariant(0)}},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.Label);
    const pa::TCallResult r = app.Call(c.Member, c.Args);
    EXPECT_TRUE(!r.Ok || !r.Value.AsBool()) << "false or an error";
    EXPECT_LT(PeakMB(pid) - startMB, 300.0) << "peak resident memory above " << startMB << " MB";
    startMB = RestartPeak(pid);
    EXPECT_EQ(Document(app), before);
    Get(app, "LastMessage");
  }

  // Objects of another connection need their key.
  TRawConnection stranger(endpoint);
  ASSERT_TRUE(stranger.Send(R"({"id":2,"object":)" + std::to_string(handle->ObjectId()) +
                            R"(,"member":"FileName","kind":"get"})" "\n"));
  EXPECT_EQ(ErrorText(stranger.Receive()), "The object invoked has disconnected from its clients.");

  ExpectServed(endpoint);
}

// The folder and the socket are private as made, the program has no socket
// but Unix ones, and a hang-up ends it cleanly.
TEST_F(ZorvikServerRobust, OnlyPrivateUnixSocketsAreOpen) {
  TAutoObject app = Create("Zorvik.App");
  ASSERT_FALSE(app.Empty());
  const std::string endpoint = Endpoint(app);
  struct stat st {};
  ASSERT_EQ(::lstat(FRuntime.Folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ASSERT_EQ(::lstat(endpoint.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));

  // The socket inodes of the process, against the TCP and UDP tables.
  const std::string fdDir = "/proc/" + std::to_string(PidOf(endpoint)) + "/fd";
  std::set<std::string> inodes;
  if (DIR* d = ::opendir(fdDir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      char target[256] = {};
      const std::string link = fdDir + "/" + e->d_name;
      if (::readlink(link.c_str(), target, sizeof target - 1) > 0 &&
          std::string(target).rfind("socket:[", 0) == 0)
        inodes.insert(std::string(target).substr(8, std::strlen(target) - 9));
    }
    ::closedir(d);
  }
  EXPECT_FALSE(inodes.empty()) << "the automation socket";
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6", "/proc/net/udp", "/proc/net/udp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string field, inode;
      for (int i = 0; i < 10 && fields >> field; ++i) inode = field;
      EXPECT_EQ(inodes.count(inode), 0u) << table << ": " << line;
    }
  }
  // A hang-up ends the program as a termination does: its socket goes.
  ::kill(PidOf(endpoint), SIGHUP);
  EXPECT_TRUE(WaitForProcessEnd(PidOf(endpoint), 120000));
  EXPECT_FALSE(std::filesystem::exists(endpoint));
}

// Errors give the documented code and text first, then the member, the
// argument and what came; refused values name the value and change nothing.
TEST_F(ZorvikServerRobust, ErrorsAndRefusalsSayWhatWentWrong) {
  TAutoObject app = OpenExample();
  TAutoObject setup = Create("Zorvik.Setup");
  TAutoObject spectrum = Create("Zorvik.Spectrum");
  ASSERT_FALSE(app.Empty() || setup.Empty() || spectrum.Empty());
  const std::string before = Document(app);
  const struct {
    const char* Label;
    pa::TCallResult Result;
    std::int32_t Code;
    const char* Description;
    const char* Member;
    int Argument;
    const char* Expected;
  } errors[] = {
      {"text for the energy", setup.Put("Energy", {TVariant("abc")}), pa::kErrTypeMismatch,
       "Type mismatch. Argument 1 of 'Energy' (put) takes r8, not the text \"abc\".", "Energy", 1,
       "r8"},
      {"one argument of two", spectrum.Call("Data", {TVariant(1)}), pa::kErrBadParamCount,
       "Invalid number of parameters. 'Data' takes 2 (spID, chan), 1 given.", "Data", 0, ""},
      {"a misspelt member", app.Call("CalculateSpectrumm"), pa::kErrUnknownName,
       "Unknown name. 'CalculateSpectrumm' is no member of Zorvik.App.", "CalculateSpectrumm", 0,
       ""},
      {"a read-only property", app.Put("Version", {TVariant("9")}), pa::kErrMemberNotFound,
       "Member not found. 'Version' is read only.", "Version", 0, ""},
      {"channel beyond 32 bits", spectrum.Call("Data", {TVariant(1), TVariant(1e10)}),
       pa::kErrOverflow, "Overflow. Argument 2 of 'Data' takes i4, not the number 10000000000.",
       "Data", 2, "i4"},
  };
  for (const auto& e : errors) {
    SCOPED_TRACE(e.Label);
    EXPECT_FALSE(e.Result.Ok);
    EXPECT_EQ(e.Result.Error.Code, e.Code);
    EXPECT_EQ(e.Result.Error.Description, e.Description);
    EXPECT_EQ(e.Result.Error.Member, e.Member);
    EXPECT_EQ(e.Result.Error.Argument, e.Argument);
    EXPECT_EQ(e.Result.Error.Expected, e.Expected);
  }
  EXPECT_EQ(Document(app), before);

  const double nan = std::nan("");
  const std::string missing = (FWork.Path() / "12345").string();
  const struct {
    const char* Label;
    std::function<pa::TCallResult()> Run;
    std::string Message;
  } refused[] = {
      {"priority 5", [&] { return app.Put("Priority", {TVariant::UI4(5)}); },
       "Problem setting priority class Unknown priority class. 5 is none of 64 (idle), 16384 "
       "(below normal), 32 (normal), 32768 (above normal) and 128 (high)."},
      {"resize to -5", [&] { return app.Call("ResizeSpectrum", {TVariant(-5), TVariant(true)}); },
       "Problem resizing spectrum The spectrum cannot be resized to -5 channels: the number of "
       "channels lies from 1 to 8193."},
      {"resize to 2147483647",
       [&] { return app.Call("ResizeSpectrum", {TVariant(2147483647), TVariant(false)}); },
       "Problem resizing spectrum The spectrum cannot be resized to 2147483647 channels: the "
       "number of channels lies from 1 to 8193."},
      {"depth NaN", [&] { return app.Call("CalculateSpectrumToDepth", {TVariant(nan)}); },
       "Problem calculating spectrum to depth The depth NAN is no number of 0 or more."},
      {"a missing file", [&] { return app.Call("ReadSpectrumData", {TVariant(missing), TVariant(0)}); },
       ""},
      {"format 99", [&] { return app.Call("ReadSpectrumData", {TVariant(missing), TVariant(99)}); },
       "Unable to read file \"" + missing +
           "\". The spectrum data format 99 is unknown: the formats are 0 to 14."},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.Label);
    const std::string was = Document(app);
    const pa::TCallResult result = r.Run();
    EXPECT_TRUE(result.Ok) << result.Error.Description;
    EXPECT_FALSE(result.Value.AsBool());
    const std::string message = Get(app, "LastMessage").AsString();
    if (!r.Message.empty()) {
      EXPECT_EQ(message, r.Message);
    }
    EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << message;
    EXPECT_EQ(message.find("Unable to read file Unable to read file"), std::string::npos);
    EXPECT_NE(message, "");
    // The live-time switch follows the times after a read, also a failed one.
    if (std::string(r.Label) != "a missing file") {
      EXPECT_EQ(Document(app), was);
    }
  }
}

}  // namespace
}  // namespace zorvik::test
