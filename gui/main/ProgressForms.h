#pragma once
// The windows of the long jobs of the data layer: the progress of a
// cross-section list build with its Stop button, the files the build
// ignored, and the progress of the outside cross-section calculator. Each
// derives from the data layer's state of its window, which the job fills,
// and draws that state; the job creates them through the factories that
// RegisterProgressForms installs. The hourglass shows while a list build's
// progress window is shown and while a calculator's window exists.

// The windows themselves: ReactListProgressForm.h, ReactIgnoredForm.h and
// MorvantisProgressForm.h.

namespace zorvik::gui {

// Makes the data layer's jobs create these windows; Unregister restores
// the headless forms.
void RegisterProgressForms();
void UnregisterProgressForms();

}  // namespace zorvik::gui
