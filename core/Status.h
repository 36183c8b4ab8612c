#pragma once
// The status object: progress texts in the three panels of the main window's
// status bar and the flag with which the abort command (Esc) stops a long
// computation. The progress routines ShowInfo1/2/3 let the pending window
// messages run after writing, which keeps the window responsive and lets the
// abort command set AbortCalculation during a simulation, fit or pile-up run.

#include <string_view>

#include "platform/StatusSink.h"

class TStatus {
 public:
  TStatus() = default;
  TStatus(const TStatus&) = delete;
  TStatus& operator=(const TStatus&) = delete;

  // Set by the abort command; polled and cleared by the long computations.
  bool AbortCalculation = false;
  // Panels 0, 1 and 2 of the main window's status bar; null until the main
  // window assigns them. Not owned.
  zorvik::platform::StatusPanel* StatusPanel = nullptr;       // what the program does
  zorvik::platform::StatusPanel* StatusMinorPanel = nullptr;  // progress details
  zorvik::platform::StatusPanel* AuxiliaryPanel = nullptr;    // dual-scattering progress

  // Main panel; an empty text shows "Ready" and clears the other two panels.
  void Show(std::string_view Text);
  // Minor panel; an empty text clears it and the auxiliary panel.
  void ShowMinor(std::string_view Text);
  void ShowAuxiliary(std::string_view Text);

  // Incident ion energy E (keV) and depth x (1e15 atoms/cm²) in the minor panel.
  void ShowInfo1(double E, double x);
  // Dual-scattering angles Psi and Phi (degrees) in the auxiliary panel.
  void ShowInfo2(double Psi, double Phi);
  // Channel number in the minor panel.
  void ShowInfo3(int Channel);
};

// The program's status object; null outside Initialization .. Finalization.
extern TStatus* Status;

void StatusInitialization();
void StatusFinalization();
