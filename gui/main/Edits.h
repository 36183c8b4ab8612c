#pragma once
// Edit controls of the dialogs. TEdit is the edit box with an exit handler:
// it runs when the focus moves to another control of the window, and the
// form runs it when the window loses activation (TZorvikForm). In the
// element-name edit TElEdit and the numeric edit TNumEdit, Enter runs the
// exit handler too, keeps the focus and goes no further, so that no default
// button fires.

#include <QLineEdit>
#include <functional>
#include <string>
#include <string_view>

#include "core/NumEdit.h"

namespace zorvik::gui {

class TEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TEdit(QWidget* Parent = nullptr);

  // The exit handler, with the control as sender.
  std::function<void(TEdit& Sender)> OnExit;
  // Runs the exit handler; false when there is none. An exception of the
  // handler is dropped.
  bool DoExit();

 protected:
  void focusOutEvent(QFocusEvent* Event) override;
  // Enter and Return run the exit handler and are swallowed.
  bool TakeEnter(QKeyEvent* Event);

 private:
  bool FInExit = false;
};

class TElEdit : public TEdit {
  Q_OBJECT

 public:
  explicit TElEdit(QWidget* Parent = nullptr) : TEdit(Parent) {}

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
};

// The windowed numeric edit: right-aligned, its text that of the value
// logic of the numeric edit control.
class TNumEdit : public TEdit, public ::TNumEdit {
  Q_OBJECT

 public:
  explicit TNumEdit(QWidget* Parent = nullptr);

  std::string Text() const override;
  void SetText(std::string_view AText) override;

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
};

}  // namespace zorvik::gui
