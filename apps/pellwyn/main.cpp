// pellwyn [file]
// The log viewer: the message object with the windowed presenter, the main
// window, and the event loop. The first argument, whatever it begins with,
// is opened as the document (a calculation log or a data file of the main
// program). SIGTERM and SIGINT end the loop through a pipe (the handler only
// writes one byte): the program closes normally with exit code 0.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <memory>

#include "apps/pellwyn/LogViewForm.h"
#include "core/MessageDlgX.h"
#include "gui/main/OLEUtils.h"
#include "gui/main/QtPresenters.h"
#include "gui/main/SystemLeakSuppressions.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramIdentity.h"
#include "platform/StatusSink.h"

namespace {

int SignalPipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int) {
  const char byte = 1;
  const ssize_t written = ::write(SignalPipe[1], &byte, 1);
  (void)written;
}

bool CatchTerminationSignals() {
  if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  namespace pf = zorvik::platform;
  namespace gui = zorvik::gui;
  pf::SetProgramArguments(argc, argv);
  pf::DeclareVersionRecord(
      pf::CompanionVersionRecord("Pellwyn", "Viewer of calculation logs", "pellwyn"));
  QApplication application(argc, argv);
  QApplication::setApplicationName("Pellwyn");

  std::unique_ptr<QSocketNotifier> termination;
  if (CatchTerminationSignals()) {
    termination = std::make_unique<QSocketNotifier>(SignalPipe[0], QSocketNotifier::Read);
    QObject::connect(termination.get(), &QSocketNotifier::activated, [] {
      char bytes[16];
      while (::read(SignalPipe[0], bytes, sizeof bytes) > 0) {
      }
      QCoreApplication::quit();
    });
  } else {
    std::perror("pellwyn: termination signals");
  }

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
