#pragma once
// The file dialogs of the program: a filter in its written form
// ("text|patterns|text|patterns...", patterns separated by ";") becomes Qt's
// name filters, and the chosen filter comes back as its 1-based index. The
// dialog itself is a seam: tests install a chooser that answers in its place.

#include <QString>
#include <QStringList>
#include <functional>
#include <string>

class QWidget;

namespace zorvik::gui {

// Qt's name filters of a written filter: "text (patterns separated by
// blanks)" per entry. An entry whose text already ends with its patterns in
// parentheses keeps the text as the user reads it.
QStringList NameFilters(const std::string& Filter);
// The 1-based index of a name filter in the list; 1 when it is not there.
int FilterIndexOf(const QStringList& Filters, const QString& Chosen);

struct TFileDialogRequest {
  bool Save = false;     // a save dialog (else an open dialog)
  QString Title;         // empty: the platform's title
  std::string Filter;    // written form
  std::string FileName;  // proposed name in, chosen name out
  int FilterIndex = 1;   // proposed filter in, chosen filter out (1-based)
};

// Shows the dialog (or asks the installed chooser); true when confirmed.
using TFileChooser = std::function<bool(QWidget* Parent, TFileDialogRequest& Request)>;
bool ChooseFile(QWidget* Parent, TFileDialogRequest& Request);
// Null restores the real dialog.
void SetFileChooser(TFileChooser Chooser);

}  // namespace zorvik::gui
