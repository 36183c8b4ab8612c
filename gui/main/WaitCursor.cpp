#include "gui/main/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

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

}  // namespace zorvik::gui
