#pragma once
// The main window's part in the window tests of the dialogs: a receiver
// that records the messages the dialogs post or send, and the typing of a
// number into an edit as a user confirms it.

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QTest>
#include <vector>

#include "gui/main/Messages.h"

namespace zorvik::test {

class TPostedMessageRecorder : public QObject {
 public:
  std::vector<zorvik::gui::TMessage> Received;
  TPostedMessageRecorder() { zorvik::gui::SetMainFormHandle(this); }
  ~TPostedMessageRecorder() override { zorvik::gui::SetMainFormHandle(nullptr); }

  // The messages posted so far, delivered and taken.
  std::vector<zorvik::gui::TMessage> Take() {
    QCoreApplication::sendPostedEvents(this);
    std::vector<zorvik::gui::TMessage> taken;
    taken.swap(Received);
    return taken;
  }

 protected:
  bool event(QEvent* Event) override {
    if (Event->type() != zorvik::gui::TAppMessageEvent::EventType()) return QObject::event(Event);
    Received.push_back(static_cast<zorvik::gui::TAppMessageEvent*>(Event)->Message());
    return true;
  }
};

// Replaces the edit's text by Text, as typed, and presses Enter.
inline void EnterText(QLineEdit* Edit, const char* Text) {
  Edit->setFocus();
  Edit->selectAll();
  QTest::keyClick(Edit, Qt::Key_Backspace);
  QTest::keyClicks(Edit, Text);
  QTest::keyClick(Edit, Qt::Key_Return);
}

}  // namespace zorvik::test
