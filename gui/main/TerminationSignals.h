#pragma once
// Termination signals as events of the program's loop. The handler only
// writes one byte to a pipe; a notifier on the pipe's other end calls the
// program's reaction on the loop's thread, where it may end the loop, abort
// a calculation or close windows. Header only: the companion programs that
// link no window library of the main program use it too.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace zorvik::gui {

namespace termination_detail {
inline int SignalPipe[2] = {-1, -1};
extern "C" inline void OnTerminationSignal(int) {
  const char byte = 1;
  const ssize_t written = ::write(SignalPipe[1], &byte, 1);
  (void)written;
}
}  // namespace termination_detail

class TTerminationSignals {
 public:
  // Catches Signals for the lifetime of the object, which the program
  // creates once, after its QApplication. When they cannot be caught they
  // keep their default action and the reason goes to standard error under
  // the program's name.
  TTerminationSignals(std::initializer_list<int> Signals, const char* Program,
                      std::function<void()> OnSignal)
      : FOnSignal(std::move(OnSignal)) {
    namespace d = termination_detail;
    bool caught = d::SignalPipe[0] >= 0 || ::pipe2(d::SignalPipe, O_CLOEXEC | O_NONBLOCK) == 0;
    struct sigaction action = {};
    action.sa_handler = d::OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : Signals) caught = caught && ::sigaction(s, &action, nullptr) == 0;
    if (!caught) {
      std::perror((std::string(Program) + ": termination signals").c_str());
      return;
    }
    FNotifier = std::make_unique<QSocketNotifier>(d::SignalPipe[0], QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] {
      char bytes[16];
      while (::read(d::SignalPipe[0], bytes, sizeof bytes) > 0) {
      }
      if (FOnSignal) FOnSignal();
    });
  }

 private:
  std::function<void()> FOnSignal;
  std::unique_ptr<QSocketNotifier> FNotifier;
};

}  // namespace zorvik::gui
