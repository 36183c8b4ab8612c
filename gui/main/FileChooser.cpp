/*
 * Answers a file request through an installed function or, without one, through a Qt dialog.
 * ChooseFile makes that choice; ShowFileDialog then turns the written filter into Qt's name
 * filters, runs the dialog modally and maps the selected filter string back to its index.
 */
#include "gui/main/FileChooser.h"

#include <QFileDialog>
#include <utility>

namespace zorvik::gui {

namespace {

TFileChooser& InstalledChooser() {
  // Constructed on the first call, so a chooser can be installed even while other static objects
  // are still being set up.
  static TFileChooser chooser;
  return chooser;
}

QString Trimmed(std::string_view S) {
  return QString::fromUtf8(S.data(), static_cast<int>(S.size())).trimmed();
}

bool ShowFileDialog(const TFileDialogRequest& Request, std::string& FileName, int& FilterIndex) {
  const QStringList filters = QtNameFilters(Request.Filter);
  QFileDialog dialog(Request.Parent, QString::fromStdString(Request.Title),
                     QString::fromStdString(Request.FileName));
  dialog.setAcceptMode(Request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(Request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (Request.Save) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // An index outside 1 .. size falls back to the first entry; the list itself counts from 0.
    const int index =
        Request.FilterIndex >= 1 && Request.FilterIndex <= filters.size() ? Request.FilterIndex : 1;
    dialog.selectNameFilter(filters.at(index - 1));
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  FileName = dialog.selectedFiles().constFirst().toStdString();
  FilterIndex = NameFilterIndex(filters, dialog.selectedNameFilter());
  return true;
}

}  // namespace

QStringList QtNameFilters(std::string_view Filter) {
  QStringList parts;
  std::size_t start = 0;
  // The "<=" lets a trailing "|" yield one last empty part, which the loop below recognises.
  while (start <= Filter.size()) {
    const std::size_t bar = Filter.find('|', start);
    const std::size_t end = bar == std::string_view::npos ? Filter.size() : bar;
    parts.push_back(Trimmed(Filter.substr(start, end - start)));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  QStringList filters;
  for (int i = 0; i < parts.size(); i += 2) {
    QString text = parts.at(i);
    if (text.isEmpty() && i + 1 >= parts.size()) break;  // a trailing "|"
    QStringList patterns;
    if (i + 1 < parts.size())
      for (const QString& p : parts.at(i + 1).split(';', Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty()) patterns.push_back(p.trimmed());
    if (patterns.isEmpty()) patterns.push_back(QStringLiteral("*"));
    // Only the last parentheses are replaced: "Raw (old) (*.dat)" with "*.dat;*.txt" becomes "Raw
    // (old) (*.dat *.txt)".
    const int open = text.lastIndexOf('(');
    if (text.endsWith(')') && open >= 0) text = text.left(open).trimmed();
    filters.push_back(text + QStringLiteral(" (") + patterns.join(' ') + QStringLiteral(")"));
  }
  return filters;
}

int NameFilterIndex(const QStringList& Filters, const QString& NameFilter) {
  const int i = Filters.indexOf(NameFilter);
  return i < 0 ? 1 : i + 1;
}

void SetFileChooser(TFileChooser Chooser) { InstalledChooser() = std::move(Chooser); }

bool ChooseFile(const TFileDialogRequest& Request, std::string& FileName, int& FilterIndex) {
  // Preset so that a cancelled dialog, or a chooser that leaves the index alone, reports the
  // requested entry.
  FilterIndex = Request.FilterIndex;
  if (InstalledChooser()) return InstalledChooser()(Request, FileName, FilterIndex);
  return ShowFileDialog(Request, FileName, FilterIndex);
}

}  // namespace zorvik::gui
