#pragma once
// The program's message object taken away for a scope, as it is before the
// program's start-up and in a run or fit on a plain model.

#include <utility>

#include "core/MessageDlgX.h"

namespace zorvik::test {

class TNoMessageObject {
 public:
  TNoMessageObject() : FProgram(std::exchange(MessageDlgX, nullptr)) {}
  ~TNoMessageObject() { MessageDlgX = FProgram; }
  TNoMessageObject(const TNoMessageObject&) = delete;
  TNoMessageObject& operator=(const TNoMessageObject&) = delete;

 private:
  TMessageDlgX* FProgram;
};

}  // namespace zorvik::test
