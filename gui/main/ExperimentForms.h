#pragma once
// The three windows of Setup > Experiment: More options (detector type,
// detector geometry, live time and pile-up) as the main window reaches them.
// They live in the dialogs library, which registers their makers at
// start-up; each window is created on first use with the application as
// owner and kept to the end of the program.

#include <string>

namespace zorvik::gui {

class TZorvikForm;

enum class TExperimentForm { DetectorType, DetectorGeometry, LiveTime };

struct TExperimentFormMakers {
  // The window, created on the first call; null when it cannot be made.
  TZorvikForm* (*Form)(TExperimentForm Kind) = nullptr;
  // The window if it exists, else null.
  TZorvikForm* (*Existing)(TExperimentForm Kind) = nullptr;
  // The detector window's reading of a sensitivity file (creates it).
  bool (*ReadSensitivityFile)(const std::string& FileName, int Typ) = nullptr;
};

// Empty makers unregister.
void RegisterExperimentForms(const TExperimentFormMakers& Makers);

bool ExperimentFormsRegistered();
// Null when no maker is registered.
TZorvikForm* ExperimentForm(TExperimentForm Kind);
TZorvikForm* ExistingExperimentForm(TExperimentForm Kind);
// Shows and raises the window.
void ShowExperimentForm(TExperimentForm Kind);
// Reads the detector sensitivity for the automation server through the
// detector window; false when there is none.
bool ReadSensitivityFile(const std::string& FileName, int Typ);

}  // namespace zorvik::gui
