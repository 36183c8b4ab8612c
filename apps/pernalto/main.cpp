// pernalto
// The Mott cross-section calculator: one window; no arguments are used.
// SIGTERM and SIGINT end the event loop through a pipe (the handler only
// writes one byte), so the program closes normally with exit code 0.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <memory>

#include "apps/pernalto/Window.h"
#include "gui/main/SystemLeakSuppressions.h"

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
  QApplication application(argc, argv);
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
    std::perror("pernalto: termination signals");
  }
  Window window;
  window.show();
  return application.exec();
}
