/*
 * Shows the summary of a layer stack as read-only text in a small window that stays on top of the
 * others. UpdateMemo replaces the whole text, so the window shows the stack as it was at the last
 * call and does not follow later edits by itself. An accepted close is reported by message.
 */
#include "gui/dialogs/TargetSummaryForm.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/dialogs/TargetEditor.h"
#include "gui/main/Messages.h"
#include "physics/transport/Target.h"

namespace zorvik::gui {

namespace {

QString Q(const std::string& S) { return QString::fromStdString(S); }

}  // namespace

TTargetSummaryForm::TTargetSummaryForm(QWidget* AOwner) : TZorvikForm(AOwner) {
  setObjectName(QStringLiteral("TargetSummaryForm"));
  setWindowTitle(QStringLiteral("Target Summary"));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  Memo = new QPlainTextEdit(Client());
  Memo->setReadOnly(true);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The amounts stand in a column.
  QFont mono(QStringLiteral("Monospace"));
  mono.setStyleHint(QFont::TypeWriter);
  mono.setFixedPitch(true);
  Memo->setFont(mono);
  auto* layout = new QVBoxLayout(Client());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Memo);
  // Measured after setFont, so the width fits 38 characters of the fixed-pitch font, but is at
  // least 311 pixels.
  resize(std::max(311, Memo->fontMetrics().horizontalAdvance(QString(38, 'x'))), 169);
}

void TTargetSummaryForm::UpdateMemo(const TTarget& Target) {
  Memo->clear();
  for (const std::string& line : TargetSummaryLines(Target)) Memo->appendPlainText(Q(line));
}

// The base class decides first; a refused close sends no message.
void TTargetSummaryForm::closeEvent(QCloseEvent* Event) {
  TZorvikForm::closeEvent(Event);
  if (Event->isAccepted()) SendMessageTargetSummaryClose(this, 0);
}

}  // namespace zorvik::gui
