#pragma once
// The system's print dialog as a seam, as the file dialogs are one: tests
// install an answer that sets up the printer (a PDF file, say) in place of
// the dialog, and an observer of each finished print job.

#include <functional>

class QPrinter;
class QWidget;

namespace zorvik::gui {

// Shows the print dialog for Printer (or asks the installed answer); true
// when the user chose to print.
using TPrintDialogAnswer = std::function<bool(QWidget* Parent, QPrinter& Printer)>;
bool RunPrintDialog(QWidget* Parent, QPrinter& Printer);
// Null restores the real dialog.
void SetPrintDialogAnswer(TPrintDialogAnswer Answer);

// Called after each print job has been closed; null removes it.
using TPrintJobObserver = std::function<void(const QPrinter& Printer)>;
void SetPrintJobObserver(TPrintJobObserver Observer);
void PrintJobEnded(const QPrinter& Printer);

}  // namespace zorvik::gui
