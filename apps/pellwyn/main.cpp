// pellwyn [file]
// The log viewer: the message object with the windowed presenter, the main
// window, and the event loop. The first argument, whatever it begins with,
// is opened as the document (a calculation log or a data file of the main
// program). SIGTERM and SIGINT end the loop through a pipe (the handler only
// writes one byte): the program closes normally with exit code 0.

#include <signal.h>

#include <QApplication>
#include <cstdio>
#include <memory>

#include "apps/pellwyn/LogViewForm.h"
#include "core/MessageDlgX.h"
#include "gui/main/OLEUtils.h"
#include "gui/main/QtPresenters.h"
#include "gui/main/SystemLeakSuppressions.h"
#include "gui/main/TerminationSignals.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramIdentity.h"
#include "platform/StatusSink.h"

int main(int argc, char** argv) {
  namespace pf = zorvik::platform;
  namespace gui = zorvik::gui;
  pf::SetProgramArguments(argc, argv);
  pf::DeclareVersionRecord(
      pf::CompanionVersionRecord("Pellwyn", "Viewer of calculation logs", "pellwyn"));
  QApplication application(argc, argv);
  QApplication::setApplicationName("Pellwyn");

  const gui::TTerminationSignals termination({SIGTERM, SIGINT}, "pellwyn",
                                             [] { QCoreApplication::quit(); });

  gui::TQtMessagePresenter presenter;
  if (!gui::RunningAsOLEServer()) pf::InstallMessagePresenter(&presenter);
  gui::TQtEventPump pump;
  pf::InstallEventPump(&pump);
  MessageDlgXInitialization();
  int result = 0;
  {
    zorvik::pellwyn::TLogViewForm window;
    window.show();
    result = QApplication::exec();
  }
  MessageDlgXFinalization();
  pf::InstallEventPump(nullptr);
  pf::InstallMessagePresenter(nullptr);
  return result;
}
