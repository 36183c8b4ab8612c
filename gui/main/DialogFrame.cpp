/*
 * Sets the frame, size, position and background of small dialogs.
 */
#include "gui/main/DialogFrame.h"

#include <QGuiApplication>
#include <QScreen>

#include "gui/main/ZorvikForm.h"

namespace zorvik::gui {

// Replaces all earlier window flags. Qt hides a visible widget when its flags change, so call this
// before showing it.
void FixDialogBorder(QWidget& W, Qt::WindowFlags Extra) {
  W.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Extra);
}

void CentreOnScreen(TZorvikForm& W) {
  W.resize(W.Client()->sizeHint());
  W.setFixedSize(W.size());
  const QScreen* s = W.screen() ? W.screen() : QGuiApplication::primaryScreen();
  if (s == nullptr) return;
  // The frame includes title bar and border, matching what move() positions.
  QRect frame = W.frameGeometry();
  frame.moveCenter(s->availableGeometry().center());
  W.move(frame.topLeft());
}

void MakeWhite(QWidget& W) {
  QPalette p = W.palette();
  p.setColor(QPalette::Window, Qt::white);
  W.setPalette(p);
  W.setAutoFillBackground(true);
}

}  // namespace zorvik::gui
