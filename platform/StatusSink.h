#pragma once
// Status sink: the panels of the main window's status bar and the event pump
// that lets pending window messages run while a long computation goes on.
// The status object writes into panels it is given and pumps through the
// installed pump. Headless, panels keep their text and a history of every
// text written, and the recording pump counts its turns and calls a callback
// in place of the window messages (a test's stand-in for the abort command).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::platform {

// One panel of a status bar.
class StatusPanel {
 public:
  virtual ~StatusPanel() = default;
  virtual void SetText(std::string_view Text) = 0;
  virtual std::string Text() const = 0;
};

// Holds its text and every text written into it, in order.
class RecordingStatusPanel : public StatusPanel {
 public:
  void SetText(std::string_view Text) override;
  std::string Text() const override { return FText; }
  const std::vector<std::string>& History() const { return FHistory; }

 private:
  std::string FText;
  std::vector<std::string> FHistory;
};

// Runs the window messages that are waiting, then returns.
class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void ProcessMessages() = 0;
};

// Counts its turns; each turn calls OnProcessMessages when one is set.
class RecordingEventPump : public EventPump {
 public:
  void ProcessMessages() override;
  int Count() const { return FCount; }
  std::function<void()> OnProcessMessages;

 private:
  int FCount = 0;
};

// The pump of the program; null (the default) means there are no window
// messages to run. Not owned.
void InstallEventPump(EventPump* Pump);
EventPump* InstalledEventPump();

// One turn of the installed pump; nothing without one.
void ProcessPendingMessages();

}  // namespace zorvik::platform
