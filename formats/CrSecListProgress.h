#pragma once
// Progress and ignored-files reports of a cross-section list build. They hold
// what the two windows show (captions, labels, progress position, the list of
// ignored files) and the Stop flag; a window derives from them and draws that
// state in its hooks. Used headless, they only keep the state.

#include <memory>
#include <string>
#include <vector>

#include "core/Modes.h"

class TReactListProgressForm {
 public:
  static constexpr const char* DesignCaption = "Creating List of Cross-section Data Files...";

  virtual ~TReactListProgressForm() = default;

  // Resets the counters and the Stop flag, then shows the window (not modal).
  void Show();
  // Hides the window at the end of the build.
  virtual void Close() {}

  void FormShow();
  // The Stop button, and the window being destroyed: the scan stops early.
  void StopButtonClick() { Abort = true; }
  void FormDestroy() { Abort = true; }

  int MaxFileNames() const { return FMaxFileNames; }
  void Set_MaxFileNames(int Value);
  // Counts the R33 files below BaseDirName as the expected number.
  void SetBaseDirNameLabel(const std::string& BaseDirName);
  // One more file processed; the texts change for the first and every 50th.
  void SetFileNameLabel(const std::string& Value, TSimulationMode SimulationMode);

  std::string Caption = DesignCaption;
  std::string BaseDirNameLabel = "Base directory:";
  std::string FileNameLabel;
  int ProgressBarPosition = 0;  // 0 to 100

  int NumFileNames = 0;
  double MaxFileNames1 = 0.0;
  bool Abort = false;

 protected:
  // Window hooks: show the window, and draw the changed texts at once.
  virtual void ShowWindow() {}
  virtual void Repaint() {}

 private:
  int FMaxFileNames = 0;
};

class TReactIgnoredForm {
 public:
  virtual ~TReactIgnoredForm() = default;

  // Shows the ignored files and waits for OK. Without a window they go to the
  // message object as one warning titled "Files Ignored".
  virtual void ShowModal();

  std::vector<std::string> ListBox;
};

// The windowing layer registers the makers of its two windows, through
// which WriteCrSecList(Mode) and UpdateCrSecList(Mode) create them; null
// restores the headless forms.
using TReactListProgressFormFactory = std::unique_ptr<TReactListProgressForm> (*)();
using TReactIgnoredFormFactory = std::unique_ptr<TReactIgnoredForm> (*)();
void RegisterCrSecListForms(TReactListProgressFormFactory Progress,
                            TReactIgnoredFormFactory Ignored);
std::unique_ptr<TReactListProgressForm> CreateReactListProgressForm();
std::unique_ptr<TReactIgnoredForm> CreateReactIgnoredForm();
