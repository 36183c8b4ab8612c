#include "gui/main/Edits.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace zorvik::gui {

TEdit::TEdit(QWidget* Parent) : QLineEdit(Parent) {}

bool TEdit::DoExit() {
  if (!OnExit) return false;
  // A box shown by the handler takes the focus; that runs no second exit.
  if (FInExit) return true;
  FInExit = true;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{FInExit};
  try {
    OnExit(*this);
  } catch (...) {
    // The handler reports what it has to; nothing may leave an event of the
    // window toolkit.
  }
  return true;
}

void TEdit::focusOutEvent(QFocusEvent* Event) {
  QLineEdit::focusOutEvent(Event);
  // Losing the window's activation is the form's matter (its Deactivate);
  // a popup menu over the control leaves it in use.
  const Qt::FocusReason reason = Event->reason();
  if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) DoExit();
}

bool TEdit::TakeEnter(QKeyEvent* Event) {
  if (Event->key() != Qt::Key_Return && Event->key() != Qt::Key_Enter) return false;
  DoExit();
  Event->accept();
  return true;
}

void TElEdit::keyPressEvent(QKeyEvent* Event) {
  if (!TakeEnter(Event)) TEdit::keyPressEvent(Event);
}

TNumEdit::TNumEdit(QWidget* Parent) : TEdit(Parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setText(QString::fromStdString(OldText()));
}

std::string TNumEdit::Text() const { return text().toStdString(); }

void TNumEdit::SetText(std::string_view AText) {
  setText(QString::fromUtf8(AText.data(), static_cast<int>(AText.size())));
}

void TNumEdit::keyPressEvent(QKeyEvent* Event) {
  if (!TakeEnter(Event)) TEdit::keyPressEvent(Event);
}

}  // namespace zorvik::gui
