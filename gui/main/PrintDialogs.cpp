/*
 * Runs the print dialog or the answer installed in its place, and passes finished print jobs to an
 * observer.
 */
#include "gui/main/PrintDialogs.h"

#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <utility>

namespace zorvik::gui {

namespace {

// The local static is built on the first call, so an answer can be installed at any time. An empty
// function means the real dialog.
TPrintDialogAnswer& Answer() {
  static TPrintDialogAnswer answer;
  return answer;
}

TPrintJobObserver& Observer() {
  static TPrintJobObserver observer;
  return observer;
}

}  // namespace

bool RunPrintDialog(QWidget* Parent, QPrinter& Printer) {
  if (Answer()) return Answer()(Parent, Printer);
  QPrintDialog dialog(&Printer, Parent);
  return dialog.exec() == QDialog::Accepted;
}

void SetPrintDialogAnswer(TPrintDialogAnswer Answer_) { Answer() = std::move(Answer_); }

void SetPrintJobObserver(TPrintJobObserver Observer_) { Observer() = std::move(Observer_); }

void PrintJobEnded(const QPrinter& Printer) {
  if (Observer()) Observer()(Printer);
}

}  // namespace zorvik::gui
