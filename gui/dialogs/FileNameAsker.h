#pragma once
// The file dialogs of the dialogs' file menus. A filter is written as the
// design gives it, descriptions and patterns alternating with "|"
// ("Setup description files (*.xsetup)|*.xsetup|..."); the filter index is
// 1-based. Tests install an asker that answers in place of the user.

#include <functional>
#include <string>

class QWidget;

namespace zorvik::gui {

struct TFileNameRequest {
  bool Save = false;  // a save dialog, else an open dialog
  std::string Title;
  std::string Filter;
  int FilterIndex = 1;  // in: the one selected first; out: the one chosen
};

// The chosen file name, empty when the user cancelled.
using TFileNameAsker = std::function<std::string(TFileNameRequest& Request)>;

// Null restores the file dialogs.
void SetFileNameAsker(TFileNameAsker Asker);
std::string AskFileName(QWidget* Parent, TFileNameRequest& Request);

// The filter in the file dialog's form: "Desc (*.a *.b);;...".
std::string QtFileFilter(const std::string& Filter);

}  // namespace zorvik::gui
