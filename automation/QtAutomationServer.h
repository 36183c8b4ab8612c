#pragma once
// The automation server core driven by the Qt event loop: one socket
// notifier per descriptor the core waits on and a timer for its time-outs.
// Calls therefore run on the GUI thread, also while a long member lets the
// loop run (the core serves them nested).

#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;

namespace zorvik::platform::automation {
class TAutomationServer;
}

namespace zorvik::automation {

class TQtAutomationServer : public QObject {
  Q_OBJECT

 public:
  // Server must outlive the adapter; it should listen already.
  explicit TQtAutomationServer(platform::automation::TAutomationServer& Server,
                               QObject* Parent = nullptr);
  ~TQtAutomationServer() override;

  platform::automation::TAutomationServer& Server() const { return FServer; }

  // While Busy gives true (a simulation, fit or pile-up runs) puts and calls
  // are held and gets served; the held ones run once it gives false.
  void SetBusyTest(std::function<bool()> Busy);
  // Serves what is ready and follows the core's present descriptors: for an
  // owner whose own client served the core outside the loop (while it waited
  // for another server) and so opened or closed connections unseen.
  void Poke();

 private:
  struct TWatch {
    QSocketNotifier* Read = nullptr;
    QSocketNotifier* Write = nullptr;
  };
  void Serve();
  // The notifiers and the timer follow the core's present descriptors.
  void Sync();
  void Drop(QSocketNotifier*& Notifier);
  // Follows the busy state: holds requests, or lets the held ones run.
  void CheckBusy();

  platform::automation::TAutomationServer& FServer;
  std::map<int, TWatch> FWatches;
  QTimer FTimer;
  QTimer FBusyTimer;  // looks again for the end of a run while requests are held
  std::function<bool()> FBusy;
  int FNesting = 0;
};

}  // namespace zorvik::automation
