#pragma once
// The windowed part of the program's entry, after the model's start-up:
// the switches decide about the start-up window, a minimised installer run
// and a hidden automation server; then the main window, the fit-settings
// window and the fit-result window are created in this order, the start-up
// window is freed (after its minimum time) and the main window is shown
// unless the program serves automation. The event loop is the caller's.

#include <memory>
#include <string>
#include <vector>

#include "gui/main/MainFormLogic.h"

namespace zorvik::gui {

class IFitSettings;
class TFitResultForm;
class TMainForm;

class TProgramEntry {
 public:
  // Reads the switches of Args (the program's arguments) and sets OLEUser.
  explicit TProgramEntry(const std::vector<std::string>& Args);
  // Frees the windows in the reverse order.
  ~TProgramEntry();
  TProgramEntry(const TProgramEntry&) = delete;
  TProgramEntry& operator=(const TProgramEntry&) = delete;

  // The windows of the start, as the program's entry creates them.
  void CreateWindows();
  void FreeWindows();

  const TStartOptions& Options() const { return FOptions; }
  // Whether a start-up window was shown, and how long its hide waited.
  bool StartUpShown() const { return FStartUpShown; }
  std::uint32_t StartUpShowTime() const { return FStartUpShowTime; }

 private:
  TStartOptions FOptions;
  bool FStartUpShown = false;
  std::uint32_t FStartUpShowTime = 0;
  std::unique_ptr<IFitSettings> FFitForm;
  std::unique_ptr<TFitResultForm> FFitResultForm;
};

}  // namespace zorvik::gui
