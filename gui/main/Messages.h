#pragma once
// The private messages by which dialogs and tool windows report a change of
// the model to the main window. Each routine delivers exactly one message to
// the receiver the main window registers: most are posted (queued, handled
// after the routine returns, in the order posted); the smoothing change and
// the closing of the target summary are sent (handled before the routine
// returns). Without a receiver nothing happens. A message carries its values
// by value: the bits of what changed, the sender's identity (compared with a
// form's address, never used to reach it) and, for a menu-path link, its own
// copy of the text.

#include <QEvent>
#include <cstdint>
#include <string>

class QObject;

namespace zorvik::gui {

// The message numbers, WM_USER + 1 .. 12; kept for the automation and tests.
enum TMessageNumber : unsigned {
  WM_USER = 0x0400,
  WM_TARGETCHANGE = WM_USER + 1,
  WM_FOILCHANGE = WM_USER + 2,
  WM_WINDOWCHANGE = WM_USER + 3,
  WM_SETUPCHANGE = WM_USER + 4,
  WM_CALCCHANGE = WM_USER + 5,
  WM_FITPERFORM = WM_USER + 6,
  WM_PILEUPCALCULATE = WM_USER + 7,
  WM_SMOOTHCHANGE = WM_USER + 8,
  WM_CHI2CHANGE = WM_USER + 9,
  WM_LISTOFCROSSSECTIONSCHANGE = WM_USER + 10,
  WM_TARGETSUMMARYCLOSE = WM_USER + 11,
  WM_MENUNAMECLICK = WM_USER + 12,
};

struct TMessage {
  unsigned Msg = 0;
  std::uintptr_t WParam = 0;     // what changed, as the sender's bits
  const void* Sender = nullptr;  // the sending form, or null
  std::string Text;              // WM_MENUNAMECLICK: the menu path
};

// The Qt event that carries a message.
class TAppMessageEvent : public QEvent {
 public:
  explicit TAppMessageEvent(TMessage Message);
  static QEvent::Type EventType();
  const TMessage& Message() const { return FMessage; }

 private:
  TMessage FMessage;
};

// The receiver of every message (the main window registers itself); null
// when there is none. A destroyed receiver counts as none.
void SetMainFormHandle(QObject* Receiver);
QObject* MainFormHandle();

void SendMessageTargetChange(const void* Sender, int What);
void SendMessageTargetChange(int What);
void SendMessageFoilChange(const void* Sender, int What);
void SendMessageWindowChange(const void* Sender, int What);
void SendMessageSetupChange(const void* Sender, int What);
void SendMessageSetupChange(int What);
void SendMessageCalcChange(const void* Sender, int What);
void SendMessageFitPerform(int What);
void SendMessagePileupCalculate(int What);
void SendMessageSmoothChange(const void* Sender, int What);  // sent
void SendMessageChi2Change(const void* Sender, int What);
void SendMessageListOfCrossSectionsChange(const void* Sender, int What);
void SendMessageListOfCrossSectionsChange(int What);
void SendMessageTargetSummaryClose(const void* Sender, int What);  // sent
void SendMessageMenuNameClick(const std::string& Text);

}  // namespace zorvik::gui
