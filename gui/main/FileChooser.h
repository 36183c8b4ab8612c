#pragma once
// The file dialogs of the commands. A filter is written as pairs of a text
// and its patterns, separated by "|" ("Data files (*.dat; *.txt)|*.dat;*.txt|
// All files (*.*)|*.*"), the patterns of one entry separated by ";"; the
// chosen entry is reported by its 1-based index. The dialogs are shown
// through one chooser, which tests replace by their own answer.

#include <QStringList>
#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace zorvik::gui {

struct TFileDialogRequest {
  QWidget* Parent = nullptr;
  std::string Title;     // empty: the dialog's own
  std::string Filter;    // "text|patterns|..."
  int FilterIndex = 1;   // entry selected at the start, 1-based
  std::string FileName;  // proposed name or folder
  bool Save = false;     // a save dialog; it asks no overwrite question
};

// The name filters of a filter, one per entry: the entry's text with its
// patterns, blank-separated, in the closing parentheses ("Data files (*.dat
// *.txt)"); a text without parentheses gets them appended. An entry without
// patterns matches every file.
QStringList QtNameFilters(std::string_view Filter);
// 1-based index of NameFilter in Filters; 1 when it is not there.
int NameFilterIndex(const QStringList& Filters, const QString& NameFilter);

// Answers a request: true with the chosen file and the 1-based filter index,
// false when the dialog was cancelled.
using TFileChooser =
    std::function<bool(const TFileDialogRequest& Request, std::string& FileName, int& FilterIndex)>;
// Replaces the dialogs (tests); an empty chooser restores them.
void SetFileChooser(TFileChooser Chooser);
// Shows the dialog of Request, or asks the installed chooser.
bool ChooseFile(const TFileDialogRequest& Request, std::string& FileName, int& FilterIndex);

}  // namespace zorvik::gui
