/*
 * Keeps the process-wide presenter pointer and answers boxes that nobody sees. Queued answers are
 * used up from the front before the unattended rule applies.
 */
#include "platform/MessagePresenter.h"

namespace zorvik::platform {
namespace {

// A function-local static is ready even when called during another file's static initialisation.
MessagePresenter*& Installed() {
  static MessagePresenter* presenter = nullptr;
  return presenter;
}

}  // namespace

int UnattendedAnswer(MessageButtons Buttons) { return (Buttons & mbYes) ? mrYes : mrOk; }

int RecordingMessagePresenter::Present(const MessageBoxContent& Box) {
  FBoxes.push_back(Box);
  if (FAnswers.empty()) return UnattendedAnswer(Box.Buttons);
  const int answer = FAnswers.front();
  FAnswers.pop_front();
  return answer;
}

void InstallMessagePresenter(MessagePresenter* Presenter) { Installed() = Presenter; }

MessagePresenter* InstalledMessagePresenter() { return Installed(); }

}  // namespace zorvik::platform
