#pragma once
// The main window's conversation with the main program: claiming a process,
// opening a data file (which then runs the hook the window sets), the runs
// of the Calculate menu and the main program's version. TZorvikLink holds
// the real connection; tests script one.

#include <functional>
#include <string>

#include "apps/drevolta/model/DepthResolutionRun.h"
#include "apps/drevolta/model/ZorvikConnection.h"

namespace zorvik::platform {
class StatusPanel;
}

namespace zorvik::drevolta {

inline constexpr const char* ConnectProblemTitle = "Problem connecting to ZORVIK";

class IZorvikLink {
 public:
  virtual ~IZorvikLink() = default;
  // The setup and the runs.
  virtual IDepthResolutionRun& Run() = 0;
  // Claims a process; false (with a box) when none could be claimed.
  virtual bool Connect() = 0;
  virtual void Disconnect() = 0;
  virtual bool Connected() const = 0;
  // Why the last Connect failed, as its box said.
  virtual std::string ConnectProblem() const = 0;
  // Opens the file in the main program; on success runs the hook.
  virtual bool OpenDataFile(const std::string& FileName) = 0;
  virtual void SetOnFileOpened(std::function<void()> Hook) = 0;
  // The data file of the current document as the main program names it.
  virtual std::string ActiveFileName() const = 0;
  // The main program's version text; false when it does not answer.
  virtual bool ZorvikVersion(std::string& Version) = 0;
  // Where the run's status texts go (not owned; null: nowhere).
  virtual void SetStatusPanels(platform::StatusPanel* Panel, platform::StatusPanel* Panel2) = 0;
};

// The connection of the program, with the hourglass over the application.
class TZorvikLink : public IZorvikLink, private TCursorSink {
 public:
  TZorvikLink() { FConnection.Cursor = this; }
  IDepthResolutionRun& Run() override { return FConnection; }
  bool Connect() override;
  void Disconnect() override { FConnection.Disconnect(); }
  bool Connected() const override { return FConnection.Connected(); }
  std::string ConnectProblem() const override { return FProblem; }
  bool OpenDataFile(const std::string& FileName) override {
    return FConnection.OpenDataFile(FileName);
  }
  void SetOnFileOpened(std::function<void()> Hook) override {
    FConnection.OnFileOpened = std::move(Hook);
  }
  std::string ActiveFileName() const override { return FConnection.ActiveFileName; }
  bool ZorvikVersion(std::string& Version) override;
  void SetStatusPanels(platform::StatusPanel* Panel, platform::StatusPanel* Panel2) override {
    FConnection.StatusPanel = Panel;
    FConnection.StatusPanel2 = Panel2;
  }
  TZorvikConnection& Connection() { return FConnection; }

 private:
  void SetBusy(bool Busy) override;
  TZorvikConnection FConnection;
  std::string FProblem;
  bool FCursor = false;
};

}  // namespace zorvik::drevolta
