/*
 * Wraps Qt's stack of override cursors: FActive lets a holder push one entry at most and pop only
 * its own.
 */
#include "gui/main/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

#include "core/Status.h"

namespace zorvik::gui {

void TWaitCursor::Begin() {
  if (FActive) return;
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  FActive = true;
}

void TWaitCursor::End() {
  if (!FActive) return;
  QGuiApplication::restoreOverrideCursor();
  FActive = false;
}

TStatusText::TStatusText(const char* Text) {
  if (::Status) ::Status->Show(Text);
}

TStatusText::~TStatusText() {
  // Blanks the line without bringing back an earlier text.
  if (::Status) ::Status->Show("");
}

}  // namespace zorvik::gui
