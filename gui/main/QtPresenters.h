#pragma once
// The windowed forms of the platform's message presenter and event pump:
// the message object's boxes as modal message boxes, and the pump that runs
// the waiting window events during a long computation.

#include "platform/MessagePresenter.h"
#include "platform/StatusSink.h"

namespace zorvik::gui {

// Shows a box modally over the active window and returns the modal result
// of the button pressed (closing the box: Cancel or Close when offered, else
// the unattended answer).
class TQtMessagePresenter : public zorvik::platform::MessagePresenter {
 public:
  int Present(const zorvik::platform::MessageBoxContent& Box) override;
};

class TQtEventPump : public zorvik::platform::EventPump {
 public:
  void ProcessMessages() override;
};

}  // namespace zorvik::gui
