#pragma once
// The window "Detector Resolution": individual detector resolutions (keV
// FWHM) for up to 100 ion species. Leaving any edit rebuilds every
// individual resolution of the global Setup from the visible rows; OK tests
// the rows, Cancel restores the resolutions the window showed.

#include <array>
#include <memory>

#include "gui/dialogs/CalibrationRows.h"
#include "gui/main/ZorvikForm.h"

class QLabel;
class QPushButton;
class QScrollArea;
class TDetectorResolution;

namespace zorvik::gui {

class TElEdit;
class TNumEdit;

// One row: element and resolution; the edits are children of the row's
// parent, which owns them.
class TResolutionInput {
 public:
  explicit TResolutionInput(QWidget* Parent);

  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  int Top() const { return FTop; }
  void SetTop(int Value);
  // The larger of the two edits' heights.
  int Height() const;
  // Element edit n, resolution n + 1.
  void SetTabOrder(int Value) { FTabOrder = Value; }
  int TabOrder() const { return FTabOrder; }
  // Centres each edit under its label: label left + (label width - edit
  // width) / 2 - XOffset.
  void SetLeft(QLabel* L1, QLabel* L2, int XOffset);
  void SetParent(QWidget* Parent);

  TElEdit* ElementEdit = nullptr;
  TNumEdit* ResolutionEdit = nullptr;

 private:
  bool FVisible = true;
  int FTop = 0;
  int FTabOrder = 0;
};

class TResolutionForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TResolutionForm(QWidget* AOwner = nullptr);
  ~TResolutionForm() override;

  void SetValues() override;

  void NumIonsEditExit();
  void OKButtonClick();
  void CancelButtonClick();
  void HelpButtonClick();

  int NumElements = 0;
  std::unique_ptr<TDetectorResolution> OldDetectorResolution;
  std::array<std::unique_ptr<TResolutionInput>, MaxSpeciesRows + 1> ResolutionInput{};  // 1..100

  TNumEdit* NumIonsEdit = nullptr;
  QScrollArea* ResolutionScrollBox = nullptr;
  QLabel* IonLabel = nullptr;
  QLabel* ResolutionLabel = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void ShowRow(TResolutionInput& Row, const TResolutionRow& Values);
};

// The program's resolution dialog; null before its first use.
extern TResolutionForm* ResolutionForm;

}  // namespace zorvik::gui
