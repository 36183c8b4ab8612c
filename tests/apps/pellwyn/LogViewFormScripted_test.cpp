// The log viewer's window against a scripted stand-in of the main
// program's automation classes, for what the real program cannot be made
// to do: a failed calculation, each input that cannot be logged, and no
// main program at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apps/pellwyn/LogViewForm.h"
#include "core/MessageDlgX.h"
#include "platform/MessagePresenter.h"
#include "simulation/CalcLog.h"
#include "tests/apps/drevolta/LogTestSupport.h"
#include "tests/automation/AutomationFixture.h"

namespace zorvik::test {
namespace {

namespace mp = zorvik::platform;
namespace fs = std::filesystem;
using pellwyn::TLogViewForm;

// Fixture for the viewer against scripted servers: a test writes a JSON script before it creates a
// form, and reads back the calls the servers noted beside that script. Registration is left to
// each test, because one of them needs a system where no server is registered.
class PellwynScripted : public ::testing::Test {
 protected:
  void SetUp() override {
    pa::SetServerStartTimeoutMs(30000);
    MessageDlgXInitialization();
    // Must come before a form is created, since the constructor connects and may already show a
    // box. Boxes is a member, so it outlives the removal of the presenter in TearDown.
    mp::InstallMessagePresenter(&Boxes);
  }
  void TearDown() override {
    mp::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }
  void Register() { ASSERT_EQ(RunServerProgram(ZORVIK_SCRIPTED, {"-RegServerPerUser"}), 0); }
  // The temporary stream is closed at the end of the statement, so the whole script is on disk
  // before the next one runs. An earlier script is overwritten.
  void Script(const std::string& json) { std::ofstream(ScriptFile) << json; }
  // The calls the servers received, "<Class>.<Member> <kind> <args>".
  std::vector<std::string> Calls() const {
    // Without a calls file the stream fails at once and the list stays empty, so Called gives
    // false.
    std::ifstream in(ScriptFile + ".calls");
    std::vector<std::string> calls;
    std::string pid, rest;
    // The extraction takes the process id and leaves the blank after it in rest, hence the offsets
    // of 1. From "71 App.OpenAs call" it keeps "App.OpenAs call"; a line whose text after the id
    // starts with "create" is dropped.
    while (in >> pid && std::getline(in, rest))
      if (rest.compare(1, 6, "create") != 0) calls.push_back(rest.substr(1));
    return calls;
  }
  bool Called(const std::string& Prefix) const {
    // A match at position 0 only, so this is a prefix test. "App.CalculateSpectrum" would also
    // match "App.CalculateSpectrumToDepth"; a caller that means one member adds the kind, as in
    // "App.CalculateSpectrum call". The file is read anew each time, so calls made since the last
    // check count.
    for (const std::string& c : Calls())
      if (c.rfind(Prefix, 0) == 0) return true;
    return false;
  }
  std::string BoxesText() const {
    std::string t;
    for (const auto& b : Boxes.Boxes()) t += b.Title + "|" + b.Text + "\n";
    return t;
  }
  // A log of one layer and one reaction, as the simulation writes it.
  std::string WriteLog(const std::string& Name) {
    TTestLog log;
    log.Layer(1, {"4He -> 197Au"});
    for (double depth : {0.0, 10.0, 20.0})
      log.Row(depth, [](int, int k, double d) { return 1000 - d + k; });
    log.End();
    std::ofstream(Work.Dir() + Name, std::ios::binary) << log.Text();
    return Work.Dir() + Name;
  }

  TIsolatedSettings FSettings;
  TRuntimeFolder FRuntime;  // after the settings: ended before they go
  // Members are initialised in the order of declaration: the folder, the script path inside it,
  // then the environment variable holding that path. Each needs the one before.
  TTestFolder Work{"pellwyn-scripted"};
  std::string ScriptFile = Work.Dir() + "script.json";
  TScopedEnv ScriptEnv{"ZORVIK_TEST_ZORVIK_SCRIPT", ScriptFile};
  mp::RecordingMessagePresenter Boxes;
};

TEST_F(PellwynScripted, InputThatCannotBeLoggedAndAFailedCalculation) {
  Register();
  const std::string file = Work.Dir() + "sample.xzvk";
  // Two cases set two obstacles at once to pin down which is reported: target roughness wins over
  // foil roughness, and foil roughness over dual scattering.
  struct Case {
    const char* script;
    const char* title;
    std::string text;
  } cases[] = {
      {R"({"state": {"Target.NumberOfLayers": 2, "Target.HasLayerRoughness.2": true}})",
       "Problem using file",
       "A problem occured using file " + file + ".\r\nPellwyn does not support target roughness."},
      {R"({"state": {"Target.HasSubstrateRoughness": true, "Foil.NumberOfLayers": 1,
                     "Foil.HasLayerRoughness.1": true}})",
       "Problem using file",
       "A problem occured using file " + file + ".\r\nPellwyn does not support target roughness."},
      {R"({"state": {"Foil.NumberOfLayers": 1, "Foil.HasLayerRoughness.1": true,
                     "Calc.DualScattering": true}})",
       "Problem using file",
       "A problem occured using file " + file + ".\r\nPellwyn does not support foil roughness."},
      {R"({"state": {"Window.NumberOfLayers": 1, "Window.HasLayerRoughness.1": true}})",
       "Problem using file",
       "A problem occured using file " + file + ".\r\nPellwyn does not support window roughness."},
      {R"({"state": {"Calc.DualScattering": true}})", "Problem using file",
       "A problem occured using file " + file + ".\r\nPellwyn does not support dual scattering."},
      {R"({"calculate": false})", "Problem using file",
       "A problem occured calculating data from file " + file + "."},
      {R"({"open": false})", "Problem opening file",
       "A problem occured while opening file " + file + ".\r\nThe file could not be opened."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Written before the form exists, because its constructor already connects to the server.
    Script(c.script);
    {
      TLogViewForm form;
      ASSERT_TRUE(form.Connection.Connected()) << BoxesText();
      form.OpenFile(file);
      // Exactly one box: a refused input must not also report a failed calculation.
      ASSERT_EQ(Boxes.Boxes().size(), 1u) << BoxesText();
      EXPECT_EQ(Boxes.Boxes()[0].Icon, mp::MessageIcon::Error);
      EXPECT_EQ(Boxes.Boxes()[0].Title, c.title);
      EXPECT_EQ(Boxes.Boxes()[0].Text, c.text);
      EXPECT_EQ(form.windowTitle().toStdString(), "Pellwyn");
      EXPECT_EQ(form.Data.NumberOfColums(), 0);
      // The chart window of the open follows all the same.
      EXPECT_EQ(form.DataWindow.size(), 1u);
    }
    EXPECT_TRUE(Called("App.OpenAs call \"" + file + "\" -1"));
    EXPECT_TRUE(Called("App.SpectrumChanged put false"));
    // Nothing is switched off; a refused input is not calculated.
    for (const char* put : {"Target.HasLayerRoughness put", "Target.HasSubstrateRoughness put",
                            "Foil.HasLayerRoughness put", "Window.HasLayerRoughness put",
                            "Calc.DualScattering put", "Calc.CreateSpectrum put"})
      EXPECT_FALSE(Called(put)) << put;
    // Of the seven cases, the failed open is never checked and five are refused. Only the case
    // with "calculate" false has checked true and refused false, so there alone the log switch and
    // the calculation are expected; in the others their absence is.
    const bool checked = std::string(c.title) != "Problem opening file";
    const bool refused = c.text.find("does not support") != std::string::npos;
    EXPECT_EQ(Called("App.CalculateSpectrum call"), checked && !refused);
    EXPECT_EQ(Called("Calc.LogFile put true"), checked && !refused);
    // Each pass starts afresh: old boxes would break the count of one, and old calls would satisfy
    // Called for the next case. The servers are ended before their calls file is removed.
    Boxes.Clear();
    FRuntime.EndServers();
    fs::remove(ScriptFile + ".calls");
  }
}

TEST_F(PellwynScripted, ClaimsAsPellwynWithoutSetupAndReadsTheLogBesideTheFile) {
  Register();
  Script("{}");
  const std::string file = Work.Dir() + "sample.xzvk";
  // The test supplies the log itself, under the fixed name in the folder of the data file, where
  // the viewer looks after the calculation. The data file is only a path here and is never
  // written.
  WriteLog(LogFileName);
  TLogViewForm form;
  ASSERT_TRUE(form.Connection.Connected()) << BoxesText();
  EXPECT_TRUE(form.Connection.Setup.Empty());
  EXPECT_TRUE(Called("App.OLEUser put \"Pellwyn\""));
  form.OpenFile(file);
  EXPECT_TRUE(Boxes.Boxes().empty()) << BoxesText();
  EXPECT_EQ(form.windowTitle().toStdString(), "Pellwyn - " + file);
  ASSERT_GT(form.Data.NumberOfColums(), 0);
  // One point for each of the three depths that WriteLog puts in the layer.
  EXPECT_EQ(form.Data.Column[0]->NumPoints, 3);
  EXPECT_TRUE(Called("App.CalculateSpectrum call"));
  // Without a kind the prefix covers every form of access to this member.
  EXPECT_FALSE(Called("App.CalculateSpectrumToDepth"));
}

TEST_F(PellwynScripted, WithoutZorvikLogsStillOpenAndDataFilesGetTheConnectionError) {
  // Nothing registered: no Zorvik can be started.
  auto form = std::make_unique<TLogViewForm>();
  EXPECT_FALSE(form->Connection.Connected());
  // This box comes from the constructor alone; no file has been opened yet.
  ASSERT_EQ(Boxes.Boxes().size(), 1u) << BoxesText();
  EXPECT_EQ(Boxes.Boxes()[0].Title, "Problem connecting to ZORVIK");
  Boxes.Clear();

  const std::string log = WriteLog("run.log");
  form->OpenFile(log);
  EXPECT_TRUE(Boxes.Boxes().empty()) << BoxesText();
  EXPECT_EQ(form->windowTitle().toStdString(), "Pellwyn - " + log);
  EXPECT_GT(form->Data.NumberOfColums(), 0);

  // Unlike the log, this file needs the connection. The failed attempt also closes the log opened
  // before, so caption and columns are reset.
  form->OpenFile(Work.Dir() + "sample.xzvk");
  ASSERT_EQ(Boxes.Boxes().size(), 1u) << BoxesText();
  EXPECT_EQ(Boxes.Boxes()[0].Title, "Problem connecting to ZORVIK");
  EXPECT_EQ(form->windowTitle().toStdString(), "Pellwyn");
  EXPECT_EQ(form->Data.NumberOfColums(), 0);
  // "&Update data" with nothing open anywhere does nothing.
  Boxes.Clear();
  form->UpdateDataClick();
  EXPECT_TRUE(Boxes.Boxes().empty()) << BoxesText();
}

}  // namespace
}  // namespace zorvik::test
