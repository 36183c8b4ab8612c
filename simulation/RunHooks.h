#pragma once
// What a run tells the command that started it and asks of it: its
// progress, whether to end, and the messages of its failures. The command
// passes the hooks in; the program's command connects them to the status
// bar, the event pump and the message boxes on the user-interface thread,
// and a worker's hooks drop what they are told and see an abort flag. The
// engine calls them only from the thread that runs it.

#include <atomic>
#include <string>

class TRunHooks {
 public:
  virtual ~TRunHooks() = default;

  // A first-generation calculation starts: an abort command given before
  // it is forgotten.
  virtual void RunStarts() {}
  // Every few slabs of a first-generation calculation: the user's events
  // are served, then the progress told.
  virtual void ServeEvents() {}
  // The incident ion at energy E (keV) and depth x (1e15 at/cm2).
  virtual void Progress(double E, double x) { (void)E, (void)x; }
  // The direction of a dual-scattering cell: Psi and Phi (degrees).
  virtual void DualScatteringProgress(double Psi, double Phi) { (void)Psi, (void)Phi; }
  // The channel the pile-up calculation has reached.
  virtual void PileupProgress(int Channel) { (void)Channel; }
  // True once the run is to end; asked together with the progress.
  virtual bool Aborted() { return false; }
  // A failure's message, told before the failure is thrown.
  virtual void Error(const std::string& Caption, const std::string& Text) {
    (void)Caption, (void)Text;
  }
  // Counts fell beyond the last channel MaxChannel.
  virtual void TooManyPoints(int MaxChannel) { (void)MaxChannel; }
};

// Hooks of a worker: progress and messages are dropped, the run ends once
// Abort is set (from any thread).
class TWorkerRunHooks final : public TRunHooks {
 public:
  explicit TWorkerRunHooks(const std::atomic<bool>& Abort) : FAbort(Abort) {}
  bool Aborted() override { return FAbort.load(std::memory_order_relaxed); }

 private:
  const std::atomic<bool>& FAbort;
};
