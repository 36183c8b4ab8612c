// zorvik [switches] [data file]
// The main program: the model's start-up, the windowed presenters of the
// message object and the event pump, the windows of the start and the
// event loop.
// SIGTERM, SIGINT and SIGHUP end the loop through a pipe (the handler only
// writes one byte): the program shuts down normally, asks nothing and exits
// with 0.

#include <signal.h>

#include <QApplication>
#include <cstdio>
#include <memory>

#include "automation/CAMRuvantoClient.h"
#include "automation/OleAuto.h"
#include "automation/QtAutomationServer.h"
#include "core/Status.h"
#include "formats/Startup.h"
#include "gui/dialogs/Registration.h"
#include "gui/main/Help.h"
#include "gui/main/MainForm.h"
#include "gui/main/OLEUtils.h"
#include "gui/main/Preferences.h"
#include "gui/main/ProgramEntry.h"
#include "gui/main/ProgressForms.h"
#include "gui/main/QtPresenters.h"
#include "gui/main/ReaderDialogs.h"
#include "gui/main/SystemLeakSuppressions.h"
#include "gui/main/TerminationSignals.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramIdentity.h"
#include "platform/StatusSink.h"
#include "platform/automation/Server.h"

int main(int argc, char** argv) {
  namespace pf = zorvik::platform;
  namespace gui = zorvik::gui;
  pf::SetProgramArguments(argc, argv);
  pf::DeclareMainProgram();
  // The automation classes; the registration switches write or delete their
  // keys and end without a window or settings of the program's own.
  namespace pa = zorvik::platform::automation;
  namespace za = zorvik::automation;
  const pa::TStartMode startMode = pa::StartModeFromCommandLine();
  pa::TAutomationServer server(za::TypeLibraryName);
  za::AddZorvikClasses(server);
  if (startMode != pa::TStartMode::Normal && startMode != pa::TStartMode::Automation) {
    std::string message;
    const int code = server.RunRegistration(startMode, message);
    if (code != 0) std::fprintf(stderr, "zorvik: %s\n", message.c_str());
    return code;
  }
  QApplication application(argc, argv);

  // From here on a termination signal ends the program normally, also while
  // a box of the start-up or of the opening of the document is up.
  bool terminating = false;
  const gui::TTerminationSignals termination({SIGTERM, SIGINT, SIGHUP}, "zorvik", [&terminating] {
    terminating = true;
    // A running calculation stops first; the loop then ends.
    if (Status) Status->AbortCalculation = true;
    QCoreApplication::quit();
  });

  // Boxes of the start-up (a default file written anew) are shown too; an
  // automation server shows none.
  gui::TQtMessagePresenter presenter;
  if (!gui::RunningAsOLEServer()) pf::InstallMessagePresenter(&presenter);
  ZorvikStartup();
  RegisterCAMRuvantoAutomation();  // CAM spectra through the CAM reading server
  gui::PreferencesInitialization();
  gui::HelpInitialization();
  gui::TQtEventPump pump;
  pf::InstallEventPump(&pump);
  // The windows of the long jobs and the makers of the dialogs' windows.
  gui::RegisterProgressForms();
  gui::RegisterReaderDialogs();
  gui::RegisterDialogs();

  // The start-up window, the main window and the windows that exist from
  // the start; an installer run (REGISTER, UNREGISTER) ends in its first turn.
  gui::TProgramEntry entry(pf::ProgramArguments());
  if (!terminating) entry.CreateWindows();
  // The class objects serve in both start modes; an automation run ends at
  // the last release.
  std::unique_ptr<za::TQtAutomationServer> serving;
  if (!terminating && !entry.Options().Register && !entry.Options().Unregister) {
    server.SetAutomationMode(startMode == pa::TStartMode::Automation);
    std::string error;
    if (server.Listen(error)) {
      za::SetAutomationServer(&server);
      gui::AutomationObjectsInUse = za::AutomationObjectsInUse;
      server.OnFinished = [] { QCoreApplication::quit(); };
      serving = std::make_unique<za::TQtAutomationServer>(server);
      serving->SetBusyTest([] { return gui::MainForm && gui::MainForm->Busy(); });
    } else {
      std::fprintf(stderr, "zorvik: automation: %s\n", error.c_str());
      if (startMode == pa::TStartMode::Automation) terminating = true;
    }
  }
  // A quit before the loop runs would be lost.
  const int result = terminating ? 0 : QApplication::exec();

  serving.reset();
  gui::AutomationObjectsInUse = nullptr;
  za::SetAutomationServer(nullptr);
  entry.FreeWindows();
  gui::UnregisterDialogs();
  gui::UnregisterReaderDialogs();
  gui::UnregisterProgressForms();
  pf::InstallEventPump(nullptr);
  pf::InstallMessagePresenter(nullptr);
  gui::HelpFinalization();
  gui::PreferencesFinalization();
  ZorvikShutdown();
  return result;
}
