/*
 * Delivers the program's change messages to a single receiver as Qt events. The public functions
 * pack message number, What, sender and text into a TAppMessageEvent; most go through Post, which
 * queues it, and two through Send, which waits for the handler. Until SetMainFormHandle has named
 * a receiver, messages are dropped.
 */
#include "gui/main/Messages.h"

#include <QCoreApplication>
#include <QPointer>
#include <utility>

namespace zorvik::gui {

namespace {

// QPointer turns null when the receiver is destroyed, so late messages are dropped instead of
// reaching a dead object.
QPointer<QObject>& Receiver() {
  static QPointer<QObject> receiver;
  return receiver;
}

// The bits as the message parameter carries them: negative values keep
// their pattern, as a window message's parameter does.
std::uintptr_t Bits(int What) {
  return static_cast<std::uintptr_t>(static_cast<std::intptr_t>(What));
}

// The event must be on the heap, because Qt's queue takes ownership. Sender is a bare pointer that
// the event does not keep alive.
void Post(unsigned Msg, int What, const void* Sender, std::string Text = {}) {
  QObject* to = Receiver();
  if (to == nullptr) return;
  QCoreApplication::postEvent(to, new TAppMessageEvent({Msg, Bits(What), Sender, std::move(Text)}));
}

// The event can stay on the stack, since sendEvent returns only after it was handled.
void Send(unsigned Msg, int What, const void* Sender) {
  QObject* to = Receiver();
  if (to == nullptr) return;
  TAppMessageEvent event({Msg, Bits(What), Sender, {}});
  QCoreApplication::sendEvent(to, &event);
}

}  // namespace

TAppMessageEvent::TAppMessageEvent(TMessage Message)
    : QEvent(EventType()), FMessage(std::move(Message)) {}

// The number is registered on the first call and then stays the same.
QEvent::Type TAppMessageEvent::EventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void SetMainFormHandle(QObject* Receiver_) { Receiver() = Receiver_; }
QObject* MainFormHandle() { return Receiver(); }

void SendMessageTargetChange(const void* Sender, int What) { Post(WM_TARGETCHANGE, What, Sender); }
void SendMessageTargetChange(int What) { Post(WM_TARGETCHANGE, What, nullptr); }
void SendMessageFoilChange(const void* Sender, int What) { Post(WM_FOILCHANGE, What, Sender); }
void SendMessageWindowChange(const void* Sender, int What) { Post(WM_WINDOWCHANGE, What, Sender); }
void SendMessageSetupChange(const void* Sender, int What) { Post(WM_SETUPCHANGE, What, Sender); }
void SendMessageSetupChange(int What) { Post(WM_SETUPCHANGE, What, nullptr); }
void SendMessageCalcChange(const void* Sender, int What) { Post(WM_CALCCHANGE, What, Sender); }
void SendMessageFitPerform(int What) { Post(WM_FITPERFORM, What, nullptr); }
void SendMessagePileupCalculate(int What) { Post(WM_PILEUPCALCULATE, What, nullptr); }
// Sent, not posted: the receiver has reacted before the caller goes on.
void SendMessageSmoothChange(const void* Sender, int What) { Send(WM_SMOOTHCHANGE, What, Sender); }
void SendMessageChi2Change(const void* Sender, int What) { Post(WM_CHI2CHANGE, What, Sender); }
void SendMessageListOfCrossSectionsChange(const void* Sender, int What) {
  Post(WM_LISTOFCROSSSECTIONSCHANGE, What, Sender);
}
void SendMessageListOfCrossSectionsChange(int What) {
  Post(WM_LISTOFCROSSSECTIONSCHANGE, What, nullptr);
}
void SendMessageTargetSummaryClose(const void* Sender, int What) {
  Send(WM_TARGETSUMMARYCLOSE, What, Sender);
}
// Each message holds its own copy of the text, so a second click before the
// first is handled changes nothing of the first.
void SendMessageMenuNameClick(const std::string& Text) { Post(WM_MENUNAMECLICK, 0, nullptr, Text); }

}  // namespace zorvik::gui
