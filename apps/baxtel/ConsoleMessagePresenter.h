#pragma once
// The message boxes of a console program: each box becomes lines on
// standard error (its title, then its text) and is answered as nobody can
// answer it (Yes when offered, else OK).

#include "platform/MessagePresenter.h"

class TConsoleMessagePresenter : public zorvik::platform::MessagePresenter {
 public:
  int Present(const zorvik::platform::MessageBoxContent& Box) override;
};
