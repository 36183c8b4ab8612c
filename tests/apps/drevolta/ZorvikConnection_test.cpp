// The depth-resolution run end to end with the real main program as
// automation server: claiming a free process (passing over one that a user
// started), opening the example, switching off roughness, calculating with
// only the log and reading the depth resolutions.
#include "apps/drevolta/model/ZorvikConnection.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <filesystem>
#include <limits>
#include <string>

#include "apps/drevolta/model/ReadLogFile.h"
#include "core/MessageDlgX.h"
#include "platform/MessagePresenter.h"
#include "platform/ProcessRunner.h"
#include "simulation/CalcLog.h"
#include "tests/automation/ZorvikServerFixture.h"

namespace zorvik::test {
namespace {

namespace mp = zorvik::platform;
namespace fs = std::filesystem;
constexpr double kWhole = std::numeric_limits<double>::max();

class ZorvikConnectionReal : public TZorvikServerTest {
 protected:
  void SetUp() override {
    TZorvikServerTest::SetUp();
    MessageDlgXInitialization();
    mp::InstallMessagePresenter(&Boxes);
    fs::copy_file(ZORVIK_EXAMPLE, File);
  }
  void TearDown() override {
    mp::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
    TZorvikServerTest::TearDown();
  }
  // Connects; the objects' calls get a limit, so that a fault fails the test
  // instead of hanging it, and the process must end after the test.
  bool Connect(TZorvikConnection& z) {
    if (!z.Connect()) return false;
    for (TAutoObject* o : {&z.ZORVIK, &z.Setup, &z.Calc, &z.Target, &z.Foil, &z.Window})
      if (!o->Empty()) {
        o->SetCallTimeout(300000);
        EXPECT_EQ(Endpoint(*o), Endpoint(z.ZORVIK)) << "one process";
      }
    FPids.insert(PidOf(Endpoint(z.ZORVIK)));
    return true;
  }
  int Count(mp::MessageIcon icon, const std::string& title) const {
    int n = 0;
    for (const auto& b : Boxes.Boxes()) n += b.Icon == icon && b.Title == title;
    return n;
  }
  using TAutoObject = pa::TAutoObject;

  mp::RecordingMessagePresenter Boxes;
  std::string File = FWork.Dir() + "AuOnSi.xzvk";
};

TEST_F(ZorvikConnectionReal, DepthResolutionsOfTheExample) {
  TZorvikConnection z;
  mp::RecordingStatusPanel status;
  z.StatusPanel = &status;
  ASSERT_TRUE(Connect(z));
  EXPECT_EQ(Get(z.ZORVIK, "OLEUser").AsString(), "Drevolta");
  EXPECT_GT(z.ZORVIKVersionNr, 6.52);
  EXPECT_FALSE(z.Window.Empty());
  ASSERT_TRUE(z.OpenDataFile(File)) << Boxes.Boxes().size();
  EXPECT_EQ(z.ActiveFileName, File);
  Put(z.Calc, "LogFile", {pa::TVariant(false)});
  Put(z.Calc, "CreateSpectrum", {pa::TVariant(true)});

  TSimData d;
  ASSERT_TRUE(z.CalculateDepthResolution(d, kWhole))
      << (Boxes.Boxes().empty() ? "" : Boxes.Boxes().back().Text);
  EXPECT_FALSE(Get(z.Calc, "LogFile").AsBool());
  EXPECT_TRUE(Get(z.Calc, "CreateSpectrum").AsBool());
  EXPECT_TRUE(fs::exists(FWork.Path() / LogFileName)) << "the log beside the data file";
  EXPECT_EQ(d.Energy, 2000);
  EXPECT_EQ(d.Angle, 0);
  EXPECT_EQ(d.Depth, -1);
  EXPECT_EQ(status.Text(), "Ready");
  // The example weights cross-sections accurately: set to fast, and it stays so.
  EXPECT_EQ(
      Count(mp::MessageIcon::Information, "Weighting of cross-sections by straggling changed"), 1);
  EXPECT_EQ(Boxes.Boxes().size(), 1u);
  EXPECT_EQ(Get(z.Calc, "CrossSecStraggling").AsInteger(), 1);

  int gold = 0, silicon = 0;
  for (int i = 0; i < d.NumberOfColums(); ++i) {
    EXPECT_EQ(d.Get_Category(i), cat_DepthResolution) << d.GetTitle(i);
    const TDataColumn& c = *d.Column[i];
    EXPECT_GT(c.NumPoints, 0) << c.Title;
    if (!d.ColumnIsFinalResolution(i) || d.Get_DataType(i) != FinalResolutionTitle) continue;
    if (d.Get_Reaction(i).find("Au") != std::string::npos) {
      ++gold;
      EXPECT_EQ(c.MinX(), 0);
      EXPECT_NEAR(c.MaxX(), 590, 1e-6);
    } else {
      ++silicon;
      EXPECT_NEAR(c.MinX(), 590, 1e-6) << c.Title;
    }
  }
  EXPECT_EQ(gold, 1);
  EXPECT_GE(silicon, 1);
  EXPECT_EQ(gold + silicon, d.NumberOfFinalResolutionColums());
}

TEST_F(ZorvikConnectionReal, RoughnessOffDepthLimitAbortAndMissingFile) {
  TZorvikConnection z;
  ASSERT_TRUE(Connect(z));
  int runs = 0;
  z.OnFileOpened = [&] { ++runs; };
  ASSERT_TRUE(z.OpenDataFile(File));
  EXPECT_EQ(runs, 1);

  // Substrate roughness alone: switched off with one warning.
  Put(z.Target, "HasSubstrateRoughness", {pa::TVariant(true)});
  ASSERT_TRUE(Get(z.Target, "HasSubstrateRoughness").AsBool());
  EXPECT_FALSE(z.HasRoughness(z.Target));
  TSimData d;
  ASSERT_TRUE(z.CalculateDepthResolution(d, 250))
      << (Boxes.Boxes().empty() ? "" : Boxes.Boxes().back().Text);
  EXPECT_FALSE(Get(z.Target, "HasSubstrateRoughness").AsBool());
  EXPECT_EQ(Count(mp::MessageIcon::Warning, "Target roughness not supported"), 1);
  EXPECT_EQ(Boxes.Boxes().size(), 2u) << "and the weighting of cross-sections";
  // The log's rows end near the depth asked for.
  TSimData all;
  ReadLogFile(FWork.Dir() + LogFileName, all);
  const double last = all.Column[0]->MaxX();
  EXPECT_GE(last, 250 - 1e-6);
  EXPECT_LT(last, 300);
  ASSERT_GT(d.NumberOfColums(), 0);
  EXPECT_LT(d.Column[0]->MaxX(), 300);

  // An abort request: nothing is run, Data stays as it was.
  fs::remove(FWork.Path() / LogFileName);
  z.AbortCalculation = true;
  TSimData untouched;
  untouched.Column[untouched.CreateColumn()]->Title = "kept";
  EXPECT_TRUE(z.CalculateDepthResolution(untouched, kWhole));
  EXPECT_EQ(untouched.NumberOfColums(), 1);
  EXPECT_FALSE(fs::exists(FWork.Path() / LogFileName)) << "no calculation";
  z.AbortCalculation = false;

  // A file that does not exist: the box, and no run.
  Boxes.Clear();
  EXPECT_FALSE(z.OpenDataFile(FWork.Dir() + "missing.xzvk"));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(Count(mp::MessageIcon::Error, "Problem opening file"), 1);
}

// Waits at most Ms for the socket of process Pid in Folder, on the folder's
// change notices.
bool WaitForEndpoint(const std::string& folder, int pid, int ms) {
  const std::string suffix = "-" + std::to_string(pid) + ".sock";
  const auto present = [&] {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
      const std::string n = e.path().filename().string();
      if (n.size() > suffix.size() &&
          n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
        return true;
    }
    return false;
  };
  const int fd = ::inotify_init1(IN_CLOEXEC);
  if (fd < 0) return false;
  ::inotify_add_watch(fd, folder.c_str(), IN_CREATE | IN_MOVED_TO);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  bool found = present();
  while (!found && std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0))) == 1) {
      char events[4096];
      (void)!::read(fd, events, sizeof events);
    }
    found = present();
  }
  ::close(fd);
  return found;
}

TEST_F(ZorvikConnectionReal, ProcessOfAUserIsPassedOver) {
  // Zorvik started as a user starts it, after its default files exist.
  ASSERT_EQ(RunServerProgram(ZORVIK_SMOKE_DEFAULTS, {}), 0);
  ASSERT_EQ(::mkdir(FRuntime.Folder().c_str(), 0700), 0);
  mp::TProcess user;
  ASSERT_TRUE(user.Start(ZORVIK_PROGRAM, {ZORVIK_PROGRAM}));
  struct TEnd {
    mp::TProcess& P;
    ~TEnd() {
      if (!P.Running()) return;
      ::kill(P.Pid(), SIGTERM);
      if (P.Wait(60000) != mp::TProcessWaitResult::Exited) P.Kill();
    }
  } end{user};
  ASSERT_TRUE(WaitForEndpoint(FRuntime.Folder(), user.Pid(), 120000));

  TZorvikConnection first, second;
  ASSERT_TRUE(Connect(first));
  const int claimed = PidOf(Endpoint(first.ZORVIK));
  EXPECT_NE(claimed, user.Pid()) << "the user's process is not taken";
  EXPECT_EQ(Get(first.ZORVIK, "OLEUser").AsString(), "Drevolta");
  ASSERT_TRUE(Connect(second));
  const int third = PidOf(Endpoint(second.ZORVIK));
  EXPECT_NE(third, claimed);
  EXPECT_NE(third, user.Pid());
  EXPECT_EQ(Get(second.ZORVIK, "OLEUser").AsString(), "Drevolta");
  EXPECT_TRUE(user.Running());
  EXPECT_TRUE(Boxes.Boxes().empty());
}

}  // namespace
}  // namespace zorvik::test
