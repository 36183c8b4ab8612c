#pragma once
// The program's model, main window and dialogs in the test process under
// Qt's offscreen platform, with the automation server of the program's
// classes listening in a runtime folder of the test's own. The test's client
// calls run on the GUI thread: the client serves the process's own server
// while it waits, so the members run on the GUI thread as in the program.
// The real program is registered for the classes: a second creation of a
// class starts it as a second server process.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "automation/OleAuto.h"
#include "core/MessageDlgX.h"
#include "formats/Startup.h"
#include "formats/idf/IDFAccess.h"
#include "gui/dialogs/Registration.h"
#include "gui/main/MainForm.h"
#include "gui/main/Preferences.h"
#include "platform/ProgramIdentity.h"
#include "platform/automation/Client.h"
#include "platform/automation/Server.h"
#include "tests/automation/AutomationFixture.h"

namespace zorvik::test {

class TModelServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (QCoreApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_automation";
    static char* argv[] = {name, nullptr};
    // One application for the rest of the run, reachable through qApp.
    new QApplication(argc, argv);
  }

  void SetUp() override {
    ASSERT_EQ(RunServerProgram(ZORVIK_PROGRAM, {"-RegServerPerUser"}), 0);
    pa::SetServerStartTimeoutMs(120000);
    platform::SetProgramArguments({platform::ExecutablePath()});
    platform::DeclareMainProgram(true);
    ZorvikStartup();
    // Boxes are recorded, as for a client of a server.
    MessageDlgX->ShowMessage = false;
    MessageDlgX->GetLastMessage();
    gui::PreferencesInitialization();
    gui::RegisterDialogs();
    FForm = std::make_unique<gui::TMainForm>();
    gui::MainForm = FForm.get();
    FServer = std::make_unique<pa::TAutomationServer>(automation::TypeLibraryName);
    automation::AddZorvikClasses(*FServer);
    std::string error;
    ASSERT_TRUE(FServer->Listen(error)) << error;
  }

  void TearDown() override {
    FObjects.clear();
    FServer.reset();
    // The dialogs' windows go before the model they show.
    gui::UnregisterDialogs();
    gui::MainForm = nullptr;
    FForm.reset();
    gui::PreferencesFinalization();
    ZorvikShutdown();
    IDFAccessInitialization();
    platform::SetProgramArguments({});
    platform::DeclareMainProgram(false);
  }

  // An object of this process's server; a second one of the same class
  // comes from a further server process.
  pa::TAutoObject Create(const std::string& ProgId) {
    pa::TAutomationError error;
    pa::TAutoObject o = pa::CreateOleObject(ProgId, error);
    EXPECT_FALSE(o.Empty()) << ProgId << ": " << error.Description;
    if (!o.Empty()) o.SetCallTimeout(300000);  // a fault fails the test instead of hanging it
    FObjects.push_back(o);
    return o;
  }
  bool Local(const pa::TAutoObject& O) const {
    return O.AsVariant().Object() && O.AsVariant().Object()->Endpoint() == FServer->Endpoint();
  }

  static pa::TVariant Get(const pa::TAutoObject& O, const std::string& Member,
                          std::vector<pa::TVariant> Args = {}) {
    const pa::TCallResult r = O.Get(Member, std::move(Args));
    EXPECT_TRUE(r.Ok) << Member << ": " << r.Error.Description;
    return r.Value;
  }
  static void Put(const pa::TAutoObject& O, const std::string& Member,
                  std::vector<pa::TVariant> Args) {
    const pa::TCallResult r = O.Put(Member, std::move(Args));
    EXPECT_TRUE(r.Ok) << Member << ": " << r.Error.Description;
  }
  static pa::TCallResult Call(const pa::TAutoObject& O, const std::string& Member,
                              std::vector<pa::TVariant> Args = {}) {
    pa::TCallResult r = O.Call(Member, std::move(Args));
    EXPECT_TRUE(r.Ok) << Member << ": " << r.Error.Description;
    return r;
  }
  // The recorded box (title, blank, text), emptied.
  static std::string LastMessage() { return MessageDlgX->GetLastMessage(); }
  // The change messages posted so far reach the main window.
  static void DeliverMessages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  static QWidget* VisibleWindow(const std::string& Caption) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle().toStdString() == Caption) return w;
    return nullptr;
  }

  TIsolatedSettings FSettings;
  TRuntimeFolder FRuntime;  // after the settings: ended before they go
  TTestFolder FWork{"model-server"};
  std::unique_ptr<gui::TMainForm> FForm;
  std::unique_ptr<pa::TAutomationServer> FServer;
  std::vector<pa::TAutoObject> FObjects;
};

}  // namespace zorvik::test
