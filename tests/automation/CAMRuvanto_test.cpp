// The CAM reader through its automation client against the scripted CAM
// reading server (zorvik-test-cam), registered as "Brisolt.CAMRuvanto" in
// the test's own settings store.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "automation/CAMRuvantoClient.h"
#include "core/DateTime.h"
#include "core/MessageDlgX.h"
#include "platform/MessagePresenter.h"
#include "tests/automation/AutomationFixture.h"

namespace {

using zorvik::test::RunServerProgram;
using zorvik::test::TScopedEnv;

constexpr char kTitle[] = "Problem calling Genie-2000 library|";

class CamRuvantoAutomation : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    zorvik::platform::InstallMessagePresenter(&Boxes);
    ASSERT_EQ(RunServerProgram(ZORVIK_TEST_CAM, {"-RegServerPerUser"}), 0);
    RegisterCAMRuvantoAutomation();
    SetCAMRuvantoTimeoutMs(20000);  // a fault fails the test instead of hanging it
  }
  void TearDown() override {
    SetCAMRuvantoTimeoutMs(30000);
    RegisterCAMRuvantoCreator({});
    zorvik::platform::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }

  // Writes the script as the CAM file and reads it.
  TSpectrum Read(const nlohmann::json& Script) {
    FileName = Folder.Dir() + "run.cnf";
    std::ofstream(FileName, std::ios::binary) << Script.dump();
    TSpectrum s(FileName);
    Error = false;
    ReadCAMFile(s, RealTime, LiveTime, PulseRiseTime, PUROn, Error);
    return s;
  }
  // The calls the server received after the open, one line each.
  std::vector<std::string> ServerCalls() const {
    std::ifstream in(FileName + ".calls");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> shown;
    for (const auto& box : Boxes.Boxes()) shown.push_back(box.Title + "|" + box.Text);
    return shown;
  }

  zorvik::test::TIsolatedSettings FSettings;
  zorvik::test::TRuntimeFolder FRuntime;  // after the settings: ended before they go
  zorvik::test::TTestFolder Folder{"cam"};
  zorvik::platform::RecordingMessagePresenter Boxes;
  std::string FileName;
  // The start of the box of a failed read of the file.
  std::string ReadError() const {
    return "Unable to read file|Unable to read file \"" + FileName + "\".\r\n";
  }
  double RealTime = -1, LiveTime = -1, PulseRiseTime = -1;
  bool PUROn = false, Error = false;
};

using nlohmann::json;

// A script with every parameter and a spectrum.
json Script() {
  return json::parse(R"({"params": {"0x20000016": 3600.5, "0x20000017": 3512.25,
                                    "0x20000015": 4453401600.0,
                                    "0x20000185": {"vt":"r4","v":1.0},
                                    "0x20000186": {"vt":"r4","v":0.8},
                                    "0x20000038": {"vt":"r4","v":0.0}, "0x2000007B": 0},
                         "spectrum": {"lbound":0,"vt":"i4","data":[0,17,4,2147483647]},
                         "error": "Routine SadGetSpectrum, return code -7"})");
}

json With(json Script, const std::string& Key, json Value) {
  if (Value.is_null())
    Script.erase(Key);
  else
    Script[Key] = std::move(Value);
  return Script;
}

TEST_F(CamRuvantoAutomation, ReadsCodesValuesAndTheArrayOverTheTransport) {
  const TSpectrum s = Read(Script());
  EXPECT_FALSE(Error);
  EXPECT_TRUE(Shown().empty());
  // Codes arrive as integers, the values by reference in the types of
  // their calls.
  EXPECT_EQ(ServerCalls(),
            (std::vector<std::string>{
                "OpenFileDataSource", "GetParam_Double 0x20000016 i4 r8",
                "GetParam_Double 0x20000017 i4 r8", "GetParam_Double 0x20000015 i4 r8",
                "GetParam_Float 0x20000185 i4 r4", "GetParam_Float 0x20000186 i4 r4",
                "GetParam_Float 0x20000038 i4 r4", "GetParam_Long 0x2000007B i4 i4",
                "GetSpectrum empty", "CloseFileDataSource"}));
  EXPECT_EQ(RealTime, 3600.5);
  EXPECT_EQ(LiveTime, 3512.25);
  EXPECT_NEAR(PulseRiseTime, 1.12e-6, 1e-14);
  EXPECT_TRUE(PUROn);
  EXPECT_EQ(s.HighChannel(), 3);
  EXPECT_EQ(s.GetVarArray(), (std::vector<double>{0, 17, 4, 2147483647}));
  TDateTime start = 0, end = 0;
  ASSERT_TRUE(TryEncodeDateTime(2000, 1, 1, 0, 0, 0, 0, start));
  EXPECT_EQ(s.StartAcquisition, start);
  ASSERT_TRUE(TryEncodeDateTime(2000, 1, 1, 1, 0, 0, 500, end));
  EXPECT_EQ(s.EndAcquisition, end);
}

TEST_F(CamRuvantoAutomation, ServerFailuresEndTheReadWithTheirText) {
  struct TCase {
    const char* Name;
    json Script;
    std::string Shown;
    std::string LastCall;
  } cases[] = {
      {"open refused",
       With(With(Script(), "open", false), "error", "Routine iUtlCreateFileDSC, return code -3"),
       "Routine iUtlCreateFileDSC, return code -3", "OpenFileDataSource"},
      {"spectrum refused", With(Script(), "spectrum", nullptr),
       "Routine SadGetSpectrum, return code -7", "CloseFileDataSource"},
      {"no array", With(Script(), "spectrum", 12),
       "The spectrum of the CAM reading server is no array of counts.", "CloseFileDataSource"},
      {"server ended", With(Script(), "exit", "GetSpectrum"),
       "The automation server of 'Brisolt.CAMRuvanto' ended during the call of 'GetSpectrum'.",
       "GetSpectrum empty"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Boxes.Clear();
    Read(c.Script);
    EXPECT_TRUE(Error);
    // The read of the file failed: the box names the file and the cause.
    EXPECT_EQ(Shown(), std::vector<std::string>{ReadError() + c.Shown});
    ASSERT_FALSE(ServerCalls().empty());
    EXPECT_EQ(ServerCalls().back(), c.LastCall);
  }
}

TEST_F(CamRuvantoAutomation, AClassThatIsNotRegisteredIsReportedAsTheCreationError) {
  ASSERT_EQ(RunServerProgram(ZORVIK_TEST_CAM, {"-UnRegServerPerUser"}), 0);
  Read(Script());
  EXPECT_TRUE(Error);
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         std::string(kTitle) +
                         "CAMRuvanto could not be created.\r\nThe class 'Brisolt.CAMRuvanto' is "
                         "not registered."}));
}

TEST_F(CamRuvantoAutomation, AServerThatDoesNotAnswerInTimeEndsTheRead) {
  const std::string created = std::string(kTitle) + "CAMRuvanto could not be created.\r\n";
  struct TCase {
    const char* Name;
    std::string Stall;  // of the server program
    json Script;
    std::string Shown;
    std::vector<std::string> Calls;  // the server received
    double RealTime;                 // -1: not read
    bool File = false;               // the read of the file failed: the box names it
  } cases[] = {
      {"no socket",
       "listen:6000",
       Script(),
       created + "The automation server of 'Brisolt.CAMRuvanto' did not start within 3 s.",
       {},
       -1},
      {"no object",
       "create:6000",
       Script(),
       created +
           "The automation server of 'Brisolt.CAMRuvanto' did not answer the call of 'Create' "
           "within 3 s.",
       {},
       -1},
      {"no open",
       "",
       With(Script(), "stall", {{"OpenFileDataSource", 6000}}),
       "The automation server of 'Brisolt.CAMRuvanto' did not answer the call of "
       "'OpenFileDataSource' within 3 s.",
       {"OpenFileDataSource"},
       -1,
       true},
      // A server that has not answered is called no more: every later call
      // fails at once, the spectrum call with the time-out's text.
      {"no real time",
       "",
       With(Script(), "stall", {{"GetParam_Double", 6000}}),
       "The automation server of 'Brisolt.CAMRuvanto' did not answer the call of "
       "'GetParam_Double' within 3 s.",
       {"OpenFileDataSource", "GetParam_Double 0x20000016 i4 r8"},
       0,
       true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Boxes.Clear();
    TScopedEnv stall("ZORVIK_TEST_CAM_STALL", c.Stall);
    SetCAMRuvantoTimeoutMs(3000);  // room for a slow start on a loaded machine
    RealTime = -1;
    Read(c.Script);
    EXPECT_TRUE(Error);
    EXPECT_EQ(Shown(), std::vector<std::string>{c.File ? ReadError() + c.Shown : c.Shown});
    EXPECT_EQ(ServerCalls(), c.Calls);
    EXPECT_EQ(RealTime, c.RealTime);
    FRuntime.EndServers();  // the stalled server ends once it sees its client gone
    std::remove((FileName + ".calls").c_str());
  }
}

}  // namespace
