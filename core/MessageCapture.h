#pragma once
// Messages of one thread taken aside instead of shown by the message object
// (MessageDlgX.h).

#include <string>
#include <vector>

class TMessageDlgX;

// While it lives, the boxes of its thread are taken instead of shown or
// recorded in the message object, and answered the unattended way: a run
// that binds its stacks to the stopping data, which may be on a worker,
// reports the readers' messages through its hooks on the calling thread
// instead. The innermost capture of a thread takes them.
class TMessageCapture {
 public:
  struct TMessage {
    std::string Title, Text;
  };
  TMessageCapture();
  ~TMessageCapture();
  TMessageCapture(const TMessageCapture&) = delete;
  TMessageCapture& operator=(const TMessageCapture&) = delete;

  const std::vector<TMessage>& Messages() const { return FMessages; }

 private:
  friend class TMessageDlgX;
  TMessageCapture* FOuter;
  std::vector<TMessage> FMessages;
};
