// drevolta [data file] [switches]
// The depth-resolution program: claims a Zorvik process, opens a data file
// given on the command line, from its menu or by a drop, calculates its
// depth resolutions and serves "Drevolta.App" and "Drevolta.DepthResolutions".
//   -Automation                  started by a client: the window stays hidden
//                                and the program ends at the last release
//   -RegServer | -UnRegServer | -RegServerPerUser | -UnRegServerPerUser
// SIGTERM and SIGINT end the loop through a pipe (the handler only writes
// one byte): the program shuts down normally and exits with 0.

#include <signal.h>

#include <QApplication>
#include <cstdio>
#include <memory>

#include "apps/drevolta/LogViewForm.h"
#include "apps/drevolta/OleAuto.h"
#include "apps/drevolta/ZorvikLink.h"
#include "automation/QtAutomationServer.h"
#include "core/MessageDlgX.h"
#include "gui/main/OLEUtils.h"
#include "gui/main/QtPresenters.h"
#include "gui/main/SystemLeakSuppressions.h"
#include "gui/main/TerminationSignals.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramIdentity.h"
#include "platform/StatusSink.h"
#include "platform/automation/Server.h"

int main(int argc, char** argv) {
  namespace pf = zorvik::platform;
  namespace pa = zorvik::platform::automation;
  namespace gui = zorvik::gui;
  namespace dv = zorvik::drevolta;
  pf::SetProgramArguments(argc, argv);
  pf::DeclareVersionRecord(
      pf::CompanionVersionRecord("Drevolta", "Depth resolution of ion beam analysis", "drevolta"));

  const pa::TStartMode startMode = pa::StartModeFromCommandLine();
  pa::TAutomationServer server(dv::TypeLibraryName);
  dv::TLogViewForm* window = nullptr;
  dv::AddDrevoltaClasses(server, window);
  if (startMode != pa::TStartMode::Normal && startMode != pa::TStartMode::Automation) {
    std::string message;
    const int code = server.RunRegistration(startMode, message);
    if (code != 0) std::fprintf(stderr, "drevolta: %s\n", message.c_str());
    return code;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName("Drevolta");

  bool terminating = false;
  const gui::TTerminationSignals termination({SIGTERM, SIGINT}, "drevolta",
                                             [&terminating, &window] {
                                               terminating = true;
                                               // A running series stops at its next run; the loop
                                               // then ends.
                                               if (window) window->AbortCalculationItemClick();
                                               QCoreApplication::quit();
                                             });

  MessageDlgXInitialization();
  gui::TQtMessagePresenter presenter;
  if (!gui::RunningAsOLEServer()) pf::InstallMessagePresenter(&presenter);
  gui::TQtEventPump pump;
  pf::InstallEventPump(&pump);

  int result = 0;
  {
    dv::TZorvikLink link;
    dv::TLogViewForm form(&link);
    window = &form;
    std::unique_ptr<zorvik::automation::TQtAutomationServer> serving;
    server.SetAutomationMode(startMode == pa::TStartMode::Automation);
    std::string error;
    if (server.Listen(error)) {
      server.OnFinished = [] { QCoreApplication::quit(); };
      serving = std::make_unique<zorvik::automation::TQtAutomationServer>(server);
      // Puts and calls wait while a run or series is under way; gets are served.
      serving->SetBusyTest([&form] { return form.Busy(); });
      zorvik::automation::TQtAutomationServer* adapter = serving.get();
      form.OnBusyChanged = [&server, adapter](bool Busy) {
        server.SetDeferCalls(Busy);
        // The held calls run, and connections made meanwhile are watched.
        if (!Busy)
          QMetaObject::invokeMethod(
              adapter, [adapter] { adapter->Poke(); }, Qt::QueuedConnection);
      };
    } else {
      std::fprintf(stderr, "drevolta: automation: %s\n", error.c_str());
      if (startMode == pa::TStartMode::Automation) terminating = true;
    }
    // Started by a client the window stays hidden until a client shows it.
    if (startMode != pa::TStartMode::Automation) form.show();
    if (!terminating) result = QApplication::exec();
    form.OnBusyChanged = nullptr;
    serving.reset();
    window = nullptr;
  }
  pf::InstallEventPump(nullptr);
  pf::InstallMessagePresenter(nullptr);
  MessageDlgXFinalization();
  return result;
}
