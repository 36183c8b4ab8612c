#pragma once
// The windows of Setup > Experiment: More options, each created on first
// use with the application as owner and kept until the dialogs are
// unregistered.

#include "gui/main/ExperimentForms.h"

namespace zorvik::gui {

class TDetectorForm;

TZorvikForm* MakeExperimentForm(TExperimentForm Kind);
TZorvikForm* FindExperimentForm(TExperimentForm Kind);
TDetectorForm& TheDetectorForm();

// Registers the makers with the main window's library; the unregistering
// frees the windows.
void RegisterExperimentOptionForms();
void UnregisterExperimentOptionForms();

}  // namespace zorvik::gui
