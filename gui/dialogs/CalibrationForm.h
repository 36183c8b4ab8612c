#pragma once
// The window "Energy Calibration": individual energy calibrations for up to
// 100 ion species, used instead of the default calibration for particles of
// those elements. Leaving any edit rebuilds every individual calibration of
// the global Setup from the visible rows; OK tests the rows, Cancel restores
// the calibrations the window showed.

#include <array>
#include <memory>

#include "gui/dialogs/CalibrationRows.h"
#include "gui/main/ZorvikForm.h"

class QLabel;
class QPushButton;
class QScrollArea;
class TCalibration;

namespace zorvik::gui {

class TElEdit;
class TNumEdit;

// One row: element, offset b, energy per channel a, quadratic term c. Its
// edits are children of the row's parent, which owns them.
class TCalibrationInput {
 public:
  explicit TCalibrationInput(QWidget* Parent);

  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  int Top() const { return FTop; }
  void SetTop(int Value);
  int Height() const;
  // Element edit n, then b n + 1, a n + 2, c n + 3.
  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int Value) { FTabOrder = Value; }
  // Centres the element, b, a and c edits under the four column labels,
  // which lie XOffset to the right of the row's parent.
  void SetLeft(QLabel* L1, QLabel* L2, QLabel* L3, QLabel* L4, int XOffset);
  void SetParent(QWidget* Parent);

  TElEdit* ElementEdit = nullptr;
  TNumEdit* CalibbEdit = nullptr;
  TNumEdit* CalibaEdit = nullptr;
  TNumEdit* CalibcEdit = nullptr;

 private:
  bool FVisible = true;
  int FTop = 0;
  int FTabOrder = 0;
};

class TCalibrationForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TCalibrationForm(QWidget* AOwner = nullptr);
  ~TCalibrationForm() override;

  // The apply routine: the visible rows into the model and back.
  void SetValues() override;

  void NumIonsEditExit();
  void OKButtonClick();
  void CancelButtonClick();
  void HelpButtonClick();

  int NumElements = 0;
  std::array<std::unique_ptr<TCalibrationInput>, MaxSpeciesRows + 1> CalibrationInput{};  // 1..100
  std::unique_ptr<TCalibration> OldCalibration;

  TNumEdit* NumIonsEdit = nullptr;
  QScrollArea* CalibrationScrollBox = nullptr;
  QLabel* IonNameLabel = nullptr;
  QLabel* OffsetLabel = nullptr;
  QLabel* EnergyPerChannelLabel = nullptr;
  QLabel* QuadraticLabel = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  std::vector<TCalibrationRow> VisibleRows();
  void ShowRow(TCalibrationInput& Row, const TCalibrationRow& Values);
};

// The program's calibration dialog; null before its first use.
extern TCalibrationForm* CalibrationForm;

}  // namespace zorvik::gui
