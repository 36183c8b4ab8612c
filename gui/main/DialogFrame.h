#pragma once
// The frame of the small fixed dialogs: a dialog border without resizing,
// the laid-out size centred on the screen, and a white background.

#include <QWidget>

namespace zorvik::gui {

class TZorvikForm;

// A fixed dialog border: title and close button, no resizing.
void FixDialogBorder(QWidget& W, Qt::WindowFlags Extra = {});
// Fixes the window at its laid-out size and moves it to the centre of the
// screen.
void CentreOnScreen(TZorvikForm& W);
// A white background filled behind the widget's children.
void MakeWhite(QWidget& W);

}  // namespace zorvik::gui
