/*
 * Turns a "|"-separated filter into Qt's form, runs a modal file dialog with it, and hands back
 * the chosen name, with the chosen filter returned through the request. An installed asker takes
 * precedence, and then no dialog is built.
 */
#include "gui/dialogs/FileNameAsker.h"

#include <QFileDialog>
#include <QStringList>
#include <utility>

namespace zorvik::gui {

namespace {

// Function-local, so the asker exists at its first use, even if one is installed during static
// initialisation.
TFileNameAsker& Asker() {
  static TFileNameAsker asker;
  return asker;
}

}  // namespace

void SetFileNameAsker(TFileNameAsker AAsker) { Asker() = std::move(AAsker); }

std::string QtFileFilter(const std::string& Filter) {
  const QStringList parts = QString::fromStdString(Filter).split(QLatin1Char('|'));
  QStringList filters;
  // Takes whole pairs only: a part without a partner, such as the empty one after a closing "|",
  // is dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    // The description without its own pattern list, then the patterns
    // separated by blanks, as the file dialog reads them.
    QString description = parts[i];
    // Searches for the last parenthesis, so "Data (old) (*.a)" keeps "Data (old)".
    const int open = description.lastIndexOf(QLatin1Char('('));
    if (open >= 0) description = description.left(open).trimmed();
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) p = p.trimmed();
    filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;")).toStdString();
}

std::string AskFileName(QWidget* Parent, TFileNameRequest& Request) {
  if (Asker()) return Asker()(Request);
  const QStringList filters =
      QString::fromStdString(QtFileFilter(Request.Filter)).split(QStringLiteral(";;"));
  QFileDialog dialog(Parent, QString::fromStdString(Request.Title));
  dialog.setAcceptMode(Request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(Request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The overwrite question is the program's own.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setNameFilters(filters);
  if (Request.FilterIndex >= 1 && Request.FilterIndex <= filters.size())
    dialog.selectNameFilter(filters[Request.FilterIndex - 1]);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  // Back to 1-based, with 0 if the filter is not in the list. A cancel has returned above, leaving
  // the request's index as it was.
  Request.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace zorvik::gui
