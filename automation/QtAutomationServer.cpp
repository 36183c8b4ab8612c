#include "automation/QtAutomationServer.h"

#include <poll.h>

#include <QSocketNotifier>
#include <vector>

#include "platform/automation/Server.h"

namespace zorvik::automation {

namespace pa = platform::automation;

TQtAutomationServer::TQtAutomationServer(pa::TAutomationServer& Server, QObject* Parent)
    : QObject(Parent), FServer(Server) {
  FTimer.setSingleShot(true);
  connect(&FTimer, &QTimer::timeout, this, [this] {
    FServer.HandleTimeout();
    Serve();
  });
  FBusyTimer.setInterval(100);
  connect(&FBusyTimer, &QTimer::timeout, this, [this] { Serve(); });
  // A notifier must go before its descriptor closes: afterwards the number
  // is invalid, or already another file's.
  FServer.OnClosing = [this](int Fd) {
    auto it = FWatches.find(Fd);
    if (it == FWatches.end()) return;
    Drop(it->second.Read);
    Drop(it->second.Write);
    FWatches.erase(it);
  };
  Sync();
}

void TQtAutomationServer::SetBusyTest(std::function<bool()> Busy) { FBusy = std::move(Busy); }

void TQtAutomationServer::CheckBusy() {
  const bool busy = FBusy && FBusy();
  if (busy != FServer.DeferCalls()) FServer.SetDeferCalls(busy);
  if (busy && !FBusyTimer.isActive())
    FBusyTimer.start();
  else if (!busy)
    FBusyTimer.stop();
}

TQtAutomationServer::~TQtAutomationServer() {
  FServer.OnClosing = nullptr;
  for (auto& [fd, watch] : FWatches) {
    delete watch.Read;
    delete watch.Write;
  }
}

void TQtAutomationServer::Drop(QSocketNotifier*& Notifier) {
  if (!Notifier) return;
  // It may be the one whose signal is being delivered.
  Notifier->setEnabled(false);
  Notifier->deleteLater();
  Notifier = nullptr;
}

void TQtAutomationServer::Poke() { Serve(); }

void TQtAutomationServer::Serve() {
  // The readiness of every descriptor, without waiting; a member that runs
  // long may pump the loop and come back here nested.
  CheckBusy();
  std::vector<pollfd> fds = FServer.Descriptors();
  if (!fds.empty() && ::poll(fds.data(), fds.size(), 0) > 0) {
    ++FNesting;
    FServer.HandleEvents(fds);
    --FNesting;
  }
  CheckBusy();
  if (FNesting == 0 && !FServer.DeferCalls()) FServer.RunDeferred();
  Sync();
}

void TQtAutomationServer::Sync() {
  const std::vector<pollfd> fds = FServer.Descriptors();
  std::map<int, short> wanted;
  for (const pollfd& p : fds) wanted[p.fd] |= p.events;
  for (auto it = FWatches.begin(); it != FWatches.end();) {
    if (wanted.count(it->first) == 0) {
      Drop(it->second.Read);
      Drop(it->second.Write);
      it = FWatches.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& [fd, events] : wanted) {
    TWatch& watch = FWatches[fd];
    const bool read = (events & POLLIN) != 0, write = (events & POLLOUT) != 0;
    // A notifier that Qt disabled (its descriptor closed while the core was
    // served outside this loop, and the number since reused) is made anew.
    if (watch.Read && !watch.Read->isEnabled()) Drop(watch.Read);
    if (watch.Write && !watch.Write->isEnabled()) Drop(watch.Write);
    if (read && !watch.Read) {
      watch.Read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
      connect(watch.Read, &QSocketNotifier::activated, this, [this] { Serve(); });
    } else if (!read) {
      Drop(watch.Read);
    }
    if (write && !watch.Write) {
      watch.Write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
      connect(watch.Write, &QSocketNotifier::activated, this, [this] { Serve(); });
    } else if (!write) {
      Drop(watch.Write);
    }
  }
  const int ms = FServer.TimeoutMs();
  if (ms >= 0)
    FTimer.start(ms);
  else
    FTimer.stop();
}

}  // namespace zorvik::automation
