// The depth-resolution run against a scripted stand-in of the main
// program's automation classes: what the real program cannot be made to
// do (old or odd versions, failed and lost calculations, a file reported in
// another folder, a slow creation, processes that are all claimed).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "apps/drevolta/model/ZorvikConnection.h"
#include "core/MessageDlgX.h"
#include "platform/MessagePresenter.h"
#include "tests/apps/drevolta/LogTestSupport.h"
#include "tests/automation/AutomationFixture.h"

namespace zorvik::test {
namespace {

namespace mp = zorvik::platform;
namespace fs = std::filesystem;
// Depth for a run without a limit. Such a run goes through CalculateSpectrum, whereas a finite
// depth such as 250 goes through CalculateSpectrumToDepth.
constexpr double kWhole = std::numeric_limits<double>::max();

// A test writes a JSON script, connects, and then compares three records: the calls logged by the
// server processes, the message boxes and the status texts. The script has to be written before
// the server that should follow it is started.
class ZorvikConnectionScripted : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunServerProgram(ZORVIK_SCRIPTED, {"-RegServerPerUser"}), 0);
    pa::SetServerStartTimeoutMs(30000);
    MessageDlgXInitialization();
    mp::InstallMessagePresenter(&Boxes);
  }
  // Boxes is a member and is destroyed after this method, so the presenter must be taken out here
  // or a dangling pointer would stay installed.
  void TearDown() override {
    mp::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }
  // Writes the script for the next server processes.
  void Script(const std::string& json) { std::ofstream(ScriptFile) << json; }
  // The calls the servers received, "<Class>.<Member> <kind> <args>", without
  // the process ids and the creations.
  std::vector<std::string> Calls() const {
    // A line holds the process id, a blank and the call. Reading the id with >> leaves the blank
    // at the start of the rest, hence the comparison at position 1 and substr(1). A missing file
    // gives an empty list.
    std::ifstream in(ScriptFile + ".calls");
    std::vector<std::string> calls;
    std::string pid, rest;
    while (in >> pid && std::getline(in, rest))
      if (rest.compare(1, 6, "create") != 0) calls.push_back(rest.substr(1));
    return calls;
  }
  // Compares the complete line, arguments included, so "App.CalculateSpectrum call" does not match
  // a call to "App.CalculateSpectrumToDepth".
  bool Called(const std::string& call) const {
    for (const std::string& c : Calls())
      if (c == call) return true;
    return false;
  }
  // Title and text are joined by "|" so that one comparison covers both. Boxes with another icon
  // are left out.
  std::vector<std::string> Errors() const {
    std::vector<std::string> e;
    for (const auto& b : Boxes.Boxes())
      if (b.Icon == mp::MessageIcon::Error) e.push_back(b.Title + "|" + b.Text);
    return e;
  }

  TIsolatedSettings FSettings;
  TRuntimeFolder FRuntime;  // after the settings: ended before they go
  TTestFolder Work{"scripted"};
  // The order of the members matters: the path is built from Work, and the environment variable
  // below from this path.
  std::string ScriptFile = Work.Dir() + "script.json";
  TScopedEnv ScriptEnv{"ZORVIK_TEST_ZORVIK_SCRIPT", ScriptFile};
  mp::RecordingMessagePresenter Boxes;
};

// The window object is expected from 6.53 on and not at 6.52. A version that is no number counts
// as 1 and is therefore treated as an old one.
TEST_F(ZorvikConnectionScripted, VersionDecidesTheWindowObject) {
  struct Case {
    const char* version;
    double number;
    bool window;
  } cases[] = {
      {"6.52", 6.52, false}, {"abc", 1, false}, {"6.53", 6.53, true}, {"7.03", 7.03, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Script(std::string(R"({"Version": ")") + c.version + R"("})");
    {
      // The inner block destroys the connection before its server is ended below.
      TZorvikConnection z;
      ASSERT_TRUE(z.Connect());
      EXPECT_DOUBLE_EQ(z.ZORVIKVersionNr, c.number);
      EXPECT_EQ(!z.Window.Empty(), c.window);
      EXPECT_FALSE(z.Setup.Empty());
      // Holds for all four versions, so the question must also be answered when the window object
      // is empty.
      EXPECT_FALSE(z.HasRoughness(z.Window));
      EXPECT_TRUE(Called("App.OLEUser put \"Drevolta\""));
      z.Disconnect();
      EXPECT_TRUE(z.ZORVIK.Empty());
    }
    // The next case needs a new process that reads the new script, and an empty call log, or
    // Called could find a line of the previous case.
    FRuntime.EndServers();
    fs::remove(ScriptFile + ".calls");
  }
  // The log viewer claims with its own name and without the setup object.
  Script("{}");
  // The name given in the options replaces "Drevolta" as the claim written to OLEUser.
  TZorvikConnection viewer({.Name = "Pellwyn", .CreateSetup = false});
  ASSERT_TRUE(viewer.Connect());
  EXPECT_TRUE(viewer.Setup.Empty());
  EXPECT_TRUE(Called("App.OLEUser put \"Pellwyn\""));
}

// Each process reports that it already has a user, so none can be claimed. The search has to end
// by itself, with one box and all objects empty.
TEST_F(ZorvikConnectionScripted, ClaimedProcessesArePassedOverAtMostTenTimes) {
  Script(R"({"OLEUser": "User"})");
  TZorvikConnection z;
  mp::RecordingStatusPanel status;
  z.StatusPanel = &status;
  EXPECT_FALSE(z.Connect());
  EXPECT_TRUE(z.ZORVIK.Empty());
  EXPECT_TRUE(z.Calc.Empty());
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].substr(0, 29), "Problem connecting to ZORVIK|");
  // Adds 1 for each line that reads OLEUser. Ten reads and no write of the own name show that the
  // claimed processes were left as they were.
  int passes = 0;
  for (const std::string& c : Calls()) passes += c == "App.OLEUser get";
  EXPECT_EQ(passes, 10);
  EXPECT_FALSE(Called("App.OLEUser put \"Drevolta\""));
  EXPECT_EQ(status.History().front(), "Creating connection to ZORVIK...");
}

// The creation stalls for 2000 ms against a limit of 1000 ms, so the client gives up first. The
// limit appears in the box in seconds, as "within 1 s".
TEST_F(ZorvikConnectionScripted, SlowCreationIsAConnectionError) {
  Script(R"({"create_stall_ms": 2000})");
  TZorvikConnection z({.CreateTimeoutMs = 1000});
  EXPECT_FALSE(z.Connect());
  EXPECT_TRUE(z.ZORVIK.Empty());
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("Problem connecting to ZORVIK|"), std::string::npos);
  EXPECT_NE(Errors()[0].find("did not answer the call of 'Create' within 1 s"), std::string::npos)
      << Errors()[0];
}

TEST_F(ZorvikConnectionScripted, FailedAndLostRunsRestoreWhatTheyCan) {
  const std::string file = Work.Dir() + "sample.xzvk";
  struct Case {
    const char* name;
    std::string script;
    std::string reason;  // the end of the box's text
    bool restored;       // the switches written back
  } cases[] = {
      {"failed run", R"({"calculate": false, "LastMessage": "Unable to read file \"x.r33\"."})",
       "\r\nUnable to read file \"x.r33\".", true},
      {"server ends", R"({"exit": "CalculateSpectrum"})", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boxes.Clear();
    // The case's script loses its opening brace through substr(1) and so continues the object
    // begun here. The starting states are the opposite of what a run sets, log off and spectrum
    // on; otherwise switching and restoring could not be told apart in the log.
    Script(R"({"state": {"Calc.LogFile": false, "Calc.CreateSpectrum": true},)" +
           c.script.substr(1));
    TZorvikConnection z;
    ASSERT_TRUE(z.Connect());
    ASSERT_TRUE(z.OpenDataFile(file));
    TSimData data;
    // A marker column: a failed run must not have reset or filled the caller's data.
    data.Column[data.CreateColumn()]->Title = "kept";
    EXPECT_FALSE(z.CalculateDepthResolution(data, kWhole));
    EXPECT_EQ(data.GetTitle(0), "kept") << "Data unchanged";
    ASSERT_EQ(Errors().size(), 1u);
    const std::string prefix =
        "Problem calculating depth resolution|Problem calculating the "
        "depth resolution from file " +
        file + "\r\n";
    EXPECT_EQ(Errors()[0].substr(0, prefix.size()), prefix);
    // The prefix ends in a line break of two characters. Stepping back by 2 includes it in the
    // comparison, as the expected reason starts with the same break.
    if (!c.reason.empty())
      EXPECT_EQ(Errors()[0].substr(prefix.size() - 2), c.reason);
    else
      EXPECT_GT(Errors()[0].size(), prefix.size()) << "the client's reason";
    EXPECT_TRUE(Called("Calc.LogFile put true"));
    EXPECT_TRUE(Called("Calc.CreateSpectrum put false"));
    // After a failed calculation the server still answers and gets its old switches back. When the
    // process has ended, there is nothing left to write to, and the absence of these calls is
    // expected.
    EXPECT_EQ(Called("Calc.LogFile put false"), c.restored);
    EXPECT_EQ(Called("Calc.CreateSpectrum put true"), c.restored);
    EXPECT_EQ(Called("App.SpectrumChanged put false"), c.restored);
    z.Disconnect();
    FRuntime.EndServers();
    fs::remove(ScriptFile + ".calls");
  }
}

TEST_F(ZorvikConnectionScripted, LogReadInTheFolderZorvikReports) {
  // The user typed a name in one folder; Zorvik reports its document in
  // another, where it writes its log (in this case under a name that
  // differs in case only).
  fs::create_directories(Work.Path() / "typed");
  fs::create_directories(Work.Path() / "real");
  const std::string typed = Work.Dir() + "typed/sample.xzvk";
  const std::string real = Work.Dir() + "real/Sample.xzvk";
  TTestLog log;
  log.Layer(1, {"Au-197"});
  // In rows with r >= 0 the three energy columns fall by 0.5 keV per unit of depth, from 1000 to
  // 995 and 990; other values are a constant 10. This makes the resolution checked below easy to
  // work out.
  for (double x : {0.0, 10.0, 20.0})
    log.Row(x, [](int r, int k, double x) {
      const bool energy =
          k == colEnergyAtSurfaceTotal || k == colEnergyAfterFoil || k == colDetectedEnergy;
      return r >= 0 && energy ? 1000 - 0.5 * x : 10.0;
    });
  log.End();
  log.Write(Work.Dir() + "real/ZORVIK.LOG");
  // The reported name differs from the typed one in folder and case. Energy and angle have more
  // digits than the status line shows, so rounding in the stored data would be noticed.
  Script(R"({"FileName": ")" + real + R"(", "Version": "6.52",
             "state": {"Setup.Energy": 1500.25, "Setup.Alpha": 7.123456}})");
  TZorvikConnection z;
  mp::RecordingStatusPanel status, status2;
  z.StatusPanel = &status;
  z.StatusPanel2 = &status2;
  // Records each change of the busy state, so that the order can be checked as well as the final
  // state.
  struct TCursor : TCursorSink {
    std::vector<bool> Seen;
    void SetBusy(bool Busy) override { Seen.push_back(Busy); }
  } cursor;
  z.Cursor = &cursor;
  int opened = 0;
  // The callback runs inside OpenDataFile, after the cursor has been set back.
  z.OnFileOpened = [&] {
    ++opened;
    EXPECT_FALSE(cursor.Seen.back()) << "the run after the open starts with the default cursor";
  };
  ASSERT_TRUE(z.Connect());
  ASSERT_TRUE(z.OpenDataFile(typed));
  EXPECT_EQ(opened, 1);
  // Zorvik is asked to open the typed name, but from then on the name it reports counts. The log
  // is looked for beside that file; the typed folder holds none.
  EXPECT_EQ(z.ActiveFileName, real);
  EXPECT_TRUE(Called("App.OpenAs call \"" + typed + "\" -1"));

  TSimData data;
  ASSERT_TRUE(z.CalculateDepthResolution(data, 250)) << (Errors().empty() ? "" : Errors()[0]);
  EXPECT_TRUE(Called("App.CalculateSpectrumToDepth call 250"));
  EXPECT_FALSE(Called("App.CalculateSpectrum call"));
  ASSERT_EQ(data.NumberOfColums(), 9);
  for (int i = 0; i < data.NumberOfColums(); ++i)
    EXPECT_EQ(data.Get_Category(i), cat_DepthResolution);
  EXPECT_EQ(data.NumberOfFinalResolutionColums(), 1);
  // Both values are those of the setup, unrounded, while the status line shows the angle as 7.12.
  EXPECT_DOUBLE_EQ(data.Energy, 1500.25);
  EXPECT_DOUBLE_EQ(data.Angle, 7.123456);
  // The limit of 250 is not stored as the depth of the set: -1 still marks it as a set over depth.
  EXPECT_EQ(data.Depth, -1);
  // A spread of 10 keV divided by the slope of 0.5 keV per unit of depth gives 20.
  EXPECT_EQ(data.Column[0]->y[0], 20) << "10 keV over 0.5 keV per 1E15 at/cm2";
  const std::vector<std::string> expected = {"Calculating 1500.25 keV   7.12°", "Ready"};
  // Compares the last two entries, since connecting and opening have already written to the same
  // panel.
  EXPECT_EQ(std::vector<std::string>(status.History().end() - 2, status.History().end()), expected);
  EXPECT_EQ(status2.Text(), "Press ESC to abort calculation");
  // The hourglass while Zorvik opens, calculates and the log is read.
  EXPECT_EQ(cursor.Seen, (std::vector<bool>{true, false, true, false, true, false}));
  z.Disconnect();
  EXPECT_EQ(status.Text(), "Closing connection to ZORVIK...");

  // A file that cannot be opened: the box and no run.
  Script(R"({"open": false})");
  TZorvikConnection other;
  // Connecting still succeeds with this script; it is the opening that fails.
  ASSERT_TRUE(other.Connect());
  other.OnFileOpened = [&] { ++opened; };
  EXPECT_FALSE(other.OpenDataFile(Work.Dir() + "missing.xzvk"));
  // The count is still 1 from the first connection, so the callback was not run for the file that
  // failed.
  EXPECT_EQ(opened, 1);
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), "Problem opening file|A problem occured opening file " + Work.Dir() +
                                 "missing.xzvk.\r\nThe file could not be opened.");
}

}  // namespace
}  // namespace zorvik::test
