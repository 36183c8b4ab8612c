/*
 * SetUp starts the program inside the test process as a launch with -Automation would, then makes
 * one App and one Fit object; TearDown releases them first and takes the program down after them.
 * Tests act through Get, Call and Put, which report a failed call as a test failure naming the
 * member, and they look at the real window through Form. The program's state sits in globals, so a
 * test depends on the TearDown before it having put them back. Document is a copy of the example
 * in a test folder, so saving or removing it leaves the source tree alone.
 */
#pragma once
// The program as an automation server in the test's own process: the model
// and settings of the test's own, the windows of an automation start (the
// main window hidden, boxes recorded), and App and Fit objects reached
// through the client's references, as a client of this process calls them.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "automation/ObjectKit.h"
#include "automation/OleAuto.h"
#include "core/MessageDlgX.h"
#include "core/Modes.h"
#include "core/Path.h"
#include "formats/Startup.h"
#include "gui/dialogs/Registration.h"
#include "gui/main/MainForm.h"
#include "gui/main/MainFormLogic.h"
#include "gui/main/Preferences.h"
#include "gui/main/ProgramEntry.h"
#include "gui/main/ReaderDialogs.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramIdentity.h"
#include "platform/automation/Client.h"
#include "simulation/Globals.h"
#include "tests/common/TestEnvironment.h"

namespace zorvik::test {

namespace pa = platform::automation;

inline const std::string kExample = std::string(ZORVIK_SOURCE_DIR) + "/examples/AuOnSi.xzvk";

// Binary mode keeps the bytes as they are in the file; a file that cannot be opened gives an empty
// string, not an error.
inline std::string FileText(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TAppInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace pf = platform;
    // Has to come before TProgramEntry is built, which takes these arguments; the first one is the
    // executable's path, as in argv.
    pf::SetProgramArguments({pf::ExecutablePath(), "-Automation"});
    pf::DeclareMainProgram(true);
    ZorvikStartup();
    MessageDlgX->GetLastMessage();
    gui::PreferencesInitialization();
    // The presenter is installed as a plain pointer to a fixture member, so TearDown installs
    // nullptr before that member is destroyed.
    pf::InstallMessagePresenter(&Presenter);
    gui::RegisterReaderDialogs();
    gui::RegisterDialogs();
    Path->LogFilePath = Folder.Dir();
    Entry = std::make_unique<gui::TProgramEntry>(pf::ProgramArguments());
    Entry->CreateWindows();
    // A failure here leaves SetUp with App and Fit still empty, and gtest runs TearDown all the
    // same.
    ASSERT_NE(gui::MainForm, nullptr);
    App = Object("App");
    Fit = Object("Fit");
    Document = Folder.Dir() + "AuOnSi.xzvk";
    std::filesystem::copy_file(kExample, Document);
  }
  void TearDown() override {
    // The client's references go before the windows and the program state that their objects work
    // on.
    App.Clear();
    Fit.Clear();
    Entry.reset();
    gui::UnregisterDialogs();
    gui::UnregisterReaderDialogs();
    platform::InstallMessagePresenter(nullptr);
    gui::PreferencesFinalization();
    ZorvikShutdown();
    ::SimulationMode = TSimulationMode::Particles;
    platform::SetProgramArguments({});
    platform::DeclareMainProgram(false);
  }

  // A new object of the class, referred to as the client refers to the
  // objects of its own process.
  static pa::TAutoObject Object(const std::string& Coclass) {
    // Any name other than "App" gives the Fit class.
    const automation::TClassParts parts =
        Coclass == "App" ? automation::AppClass() : automation::FitClass();
    // The number is raised before use, so the first object gets 1, and being static it goes on
    // counting from one test to the next.
    return pa::TAutoObject(std::make_shared<pa::TLocalHandle>(parts.Create(), "", ++ObjectNumber,
                                                              std::string("Zorvik.") + Coclass));
  }

  static pa::TVariant Get(const pa::TAutoObject& O, const char* Member,
                          std::vector<pa::TVariant> Args = {}) {
    const pa::TCallResult r = O.Get(Member, std::move(Args));
    // EXPECT, not ASSERT: after a failed call the test goes on with whatever Value the result
    // holds.
    EXPECT_TRUE(r.Ok) << Member << ": " << r.Error.Description;
    return r.Value;
  }
  static pa::TVariant Call(const pa::TAutoObject& O, const char* Member,
                           std::vector<pa::TVariant> Args = {}) {
    const pa::TCallResult r = O.Call(Member, std::move(Args));
    EXPECT_TRUE(r.Ok) << Member << ": " << r.Error.Description;
    return r.Value;
  }
  static void Put(const pa::TAutoObject& O, const char* Member, pa::TVariant Value) {
    const pa::TCallResult r = O.Put(Member, {std::move(Value)});
    EXPECT_TRUE(r.Ok) << Member << ": " << r.Error.Description;
  }
  std::string LastMessage() const { return Get(App, "LastMessage").AsString(); }
  // The example open, as a client opens it.
  void OpenExample() {
    // A failed ASSERT leaves just this function, so the test that called it goes on.
    ASSERT_TRUE(Call(App, "OpenAs", {pa::TVariant(Document)}).AsBool()) << LastMessage();
  }
  void CalculateExample() {
    OpenExample();
    ASSERT_TRUE(Call(App, "CalculateSpectrumFast").AsBool()) << LastMessage();
  }
  static gui::TMainForm& Form() { return *gui::MainForm; }

  // Members are destroyed in reverse order, so the settings and the folder outlast the presenter,
  // the windows and the objects declared after them.
  TIsolatedSettings Env;
  TTestFolder Folder{"app-in-process"};
  platform::RecordingMessagePresenter Presenter;
  std::unique_ptr<gui::TProgramEntry> Entry;
  pa::TAutoObject App, Fit;
  std::string Document;
  static inline std::int64_t ObjectNumber = 0;
};

}  // namespace zorvik::test
