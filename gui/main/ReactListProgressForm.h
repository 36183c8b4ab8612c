#pragma once
// The progress of a cross-section list build with its Stop button: the
// data layer's state of the window, which the build fills, drawn; the
// hourglass shows while the window is shown.

#include "formats/CrSecListProgress.h"
#include "gui/main/WaitCursor.h"
#include "gui/main/ZorvikForm.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace zorvik::gui {

class TReactListProgressForm : public TZorvikForm, public ::TReactListProgressForm {
  Q_OBJECT

 public:
  explicit TReactListProgressForm(QWidget* AOwner = nullptr);
  // Sets Abort: a scan still running stops.
  ~TReactListProgressForm() override;

  // Hides the window at the end of the build and restores the cursor.
  void Close() override;

  QLabel* BaseDirNameText = nullptr;
  QWidget* Panel = nullptr;  // white, holds the file label
  QLabel* FileNameText = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QPushButton* StopButton = nullptr;

 protected:
  // Modeless, centred, with the hourglass.
  void ShowWindow() override;
  // Draws the texts and the position at once.
  void Repaint() override;
  // Closed by the user: the scan stops.
  void closeEvent(QCloseEvent* Event) override;

 private:
  TWaitCursor FCursor;
};

// The window during one build; null otherwise.
extern TReactListProgressForm* ReactListProgressForm;

}  // namespace zorvik::gui
