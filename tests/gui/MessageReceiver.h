#pragma once
// The main window's part in window tests: the receiver of the private
// messages, which records each one; a form set as Forward also gets the
// setup changes, as the main window passes them on.

#include <QCoreApplication>
#include <QObject>
#include <vector>

#include "gui/main/Messages.h"
#include "gui/main/ZorvikForm.h"

namespace zorvik::test {

class TMessageReceiver : public QObject {
 public:
  std::vector<zorvik::gui::TMessage> Received;
  zorvik::gui::TZorvikForm* Forward = nullptr;

  TMessageReceiver() { zorvik::gui::SetMainFormHandle(this); }
  ~TMessageReceiver() override { zorvik::gui::SetMainFormHandle(nullptr); }

  // The messages posted so far, delivered and taken.
  std::vector<zorvik::gui::TMessage> Take() {
    QCoreApplication::sendPostedEvents(this);
    std::vector<zorvik::gui::TMessage> taken;
    taken.swap(Received);
    return taken;
  }

 protected:
  bool event(QEvent* Event) override {
    using zorvik::gui::TAppMessageEvent;
    if (Event->type() != TAppMessageEvent::EventType()) return QObject::event(Event);
    const zorvik::gui::TMessage& m = static_cast<TAppMessageEvent*>(Event)->Message();
    Received.push_back(m);
    if (Forward && m.Msg == zorvik::gui::WM_SETUPCHANGE) Forward->ProcessAppMessage(m);
    return true;
  }
};

}  // namespace zorvik::test
