/*
 * Records panel texts and pump turns, and passes ProcessPendingMessages on to one process-wide
 * pump, which must stay alive while it is installed.
 */
#include "platform/StatusSink.h"

namespace zorvik::platform {
namespace {

EventPump*& Installed() {
  static EventPump* pump = nullptr;
  return pump;
}

}  // namespace

void RecordingStatusPanel::SetText(std::string_view Text) {
  FText = std::string(Text);
  FHistory.push_back(FText);
}

void RecordingEventPump::ProcessMessages() {
  ++FCount;
  // The turn is counted first, so the callback already sees it.
  if (OnProcessMessages) OnProcessMessages();
}

void InstallEventPump(EventPump* Pump) { Installed() = Pump; }

EventPump* InstalledEventPump() { return Installed(); }

void ProcessPendingMessages() {
  if (EventPump* pump = Installed()) pump->ProcessMessages();
}

}  // namespace zorvik::platform
