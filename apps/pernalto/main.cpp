// pernalto
// The Mott cross-section calculator: one window; no arguments are used.
// SIGTERM and SIGINT end the event loop through a pipe (the handler only
// writes one byte), so the program closes normally with exit code 0.

#include <signal.h>

#include <QApplication>
#include <cstdio>
#include <memory>

#include "apps/pernalto/Window.h"
#include "gui/main/SystemLeakSuppressions.h"
#include "gui/main/TerminationSignals.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const zorvik::gui::TTerminationSignals termination({SIGTERM, SIGINT}, "pernalto",
                                                     [] { QCoreApplication::quit(); });
  Window window;
  window.show();
  return application.exec();
}
