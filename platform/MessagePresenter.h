#pragma once
// Presenter of message boxes: the message object hands every box it shows
// to the installed presenter, which displays it modally and returns the
// modal result. The recording presenter shows nothing: it keeps every box
// and answers as an unattended program must (Yes when offered, else OK).

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace zorvik::platform {

// Main icon of a box.
enum class MessageIcon : int { None = 0, Warning = 1, Error = 2, Information = 3 };

// Common buttons, combined as a set of bits.
enum MessageButton : std::uint32_t {
  mbOK = 1u << 0,
  mbYes = 1u << 1,
  mbNo = 1u << 2,
  mbCancel = 1u << 3,
  mbRetry = 1u << 4,
  mbClose = 1u << 5,
};
using MessageButtons = std::uint32_t;

// Modal results.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrRetry = 4;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrClose = 8;

struct MessageBoxContent {
  std::string Caption;  // window caption
  std::string Title;    // main instruction (may be empty)
  std::string Text;
  MessageIcon Icon = MessageIcon::None;
  MessageButtons Buttons = 0;
};

// The answer of a box that nobody sees: Yes when Yes is offered, else OK.
int UnattendedAnswer(MessageButtons Buttons);

class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // Shows the box modally and returns the modal result.
  virtual int Present(const MessageBoxContent& Box) = 0;
};

// Keeps every box; answers with the queued answers first, then unattended.
class RecordingMessagePresenter : public MessagePresenter {
 public:
  int Present(const MessageBoxContent& Box) override;

  // Answers to give to the next boxes, in order (tests of a user's choice).
  void QueueAnswer(int ModalResult) { FAnswers.push_back(ModalResult); }

  const std::vector<MessageBoxContent>& Boxes() const { return FBoxes; }
  void Clear() {
    FBoxes.clear();
    FAnswers.clear();
  }

 private:
  std::vector<MessageBoxContent> FBoxes;
  std::deque<int> FAnswers;
};

// The presenter the message object uses; null (the default) means that
// boxes are answered unattended and not shown. Not owned.
void InstallMessagePresenter(MessagePresenter* Presenter);
MessagePresenter* InstalledMessagePresenter();

}  // namespace zorvik::platform
