/*
 * Runs an open or save dialog on one request that carries the proposals in and the choice out.
 * ChooseFile hands it to the installed chooser if there is one, else to RealDialog, which leaves
 * the request unchanged when the user cancels.
 */
#include "gui/main/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <utility>

namespace zorvik::gui {

namespace {

TFileChooser& InstalledChooser() {
  static TFileChooser chooser;
  return chooser;
}

bool RealDialog(QWidget* Parent, TFileDialogRequest& R) {
  const QStringList filters = NameFilters(R.Filter);
  QFileDialog dialog(Parent, R.Title);
  dialog.setAcceptMode(R.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(R.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The overwrite question is the caller's.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setNameFilters(filters);
  // An index out of range leaves the dialog's own preselection.
  if (R.FilterIndex >= 1 && R.FilterIndex <= filters.size())
    dialog.selectNameFilter(filters.at(R.FilterIndex - 1));
  if (!R.FileName.empty()) {
    // The directory is set first because the bare name is then looked up in it. A name without a
    // folder resolves against the current directory.
    const QFileInfo proposed(QString::fromStdString(R.FileName));
    dialog.setDirectory(proposed.absolutePath());
    dialog.selectFile(proposed.fileName());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  R.FileName = dialog.selectedFiles().constFirst().toStdString();
  R.FilterIndex = FilterIndexOf(filters, dialog.selectedNameFilter());
  return true;
}

}  // namespace

QStringList NameFilters(const std::string& Filter) {
  const QStringList parts = QString::fromStdString(Filter).split('|');
  QStringList filters;
  // A last part without a partner is dropped: "a|*.x|" splits into three parts and gives one
  // entry, and an empty filter gives none.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts.at(i + 1).split(';', Qt::SkipEmptyParts);
    for (QString& p : patterns) p = p.trimmed();
    const QString list = patterns.join(' ');
    QString text = parts.at(i).trimmed();
    // "Zorvik data files (*.xzvk)": Qt reads the patterns from the
    // parentheses, so the written ones replace them.
    const int open = text.lastIndexOf('(');
    // With "> 0", a text that consists of the parentheses alone is kept, so that the entry still
    // has a text.
    if (open > 0 && text.endsWith(')')) text = text.left(open).trimmed();
    filters << text + " (" + list + ")";
  }
  return filters;
}

int FilterIndexOf(const QStringList& Filters, const QString& Chosen) {
  const int i = Filters.indexOf(Chosen);
  return i < 0 ? 1 : i + 1;
}

bool ChooseFile(QWidget* Parent, TFileDialogRequest& Request) {
  if (InstalledChooser()) return InstalledChooser()(Parent, Request);
  return RealDialog(Parent, Request);
}

void SetFileChooser(TFileChooser Chooser) { InstalledChooser() = std::move(Chooser); }

}  // namespace zorvik::gui
