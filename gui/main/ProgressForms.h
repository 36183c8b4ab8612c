#pragma once
// The windows of the long jobs of the data layer: the progress of a
// cross-section list build with its Stop button, the files the build
// ignored, and the progress of the outside cross-section calculator. Each
// derives from the data layer's state of its window, which the job fills,
// and draws that state; the job creates them through the factories that
// RegisterProgressForms installs. The hourglass shows while a list build's
// progress window is shown and while a calculator's window exists.

#include <QPointer>

#include "formats/CrSecListProgress.h"
#include "formats/MorvantisProgress.h"
#include "gui/main/WaitCursor.h"
#include "gui/main/ZorvikForm.h"

class QLabel;
class QListWidget;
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

class TReactIgnoredForm : public TZorvikForm, public ::TReactIgnoredForm {
  Q_OBJECT

 public:
  explicit TReactIgnoredForm(QWidget* AOwner = nullptr);
  ~TReactIgnoredForm() override;

  // Lists the ignored files and waits for "&OK".
  void ShowModal() override;

  QListWidget* FileList = nullptr;
  QPushButton* OKBtn = nullptr;
};

class TMorvantisProgressForm : public TZorvikForm, public ::TMorvantisProgressForm {
  Q_OBJECT

 public:
  // Over the main window when there is one; the hourglass shows from here
  // to the destruction.
  explicit TMorvantisProgressForm(QWidget* AOwner = nullptr);
  ~TMorvantisProgressForm() override;

  void Close() override { hide(); }

  QLabel* CrossSectionText = nullptr;

 protected:
  void ShowWindow() override;
  void Repaint() override;

 private:
  TWaitCursor FCursor{true};
};

// The windows during one build or run; null otherwise.
extern TReactListProgressForm* ReactListProgressForm;
extern TReactIgnoredForm* ReactIgnoredForm;
extern TMorvantisProgressForm* MorvantisProgressForm;

// Makes the data layer's jobs create these windows; Unregister restores
// the headless forms.
void RegisterProgressForms();
void UnregisterProgressForms();

}  // namespace zorvik::gui
