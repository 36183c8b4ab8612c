#pragma once
// The modal question of the resize command: the new number of channels of
// the measured spectrum, with the switch that adjusts the energy
// calibration.

#include "gui/main/ZorvikForm.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace zorvik::gui {

class TNumEdit;

class TResizeForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TResizeForm(QWidget* AOwner = nullptr);

  void SetValues() override;

  int NumChannels = 0;     // of the spectrum now
  int NumChannelsNew = 0;  // asked for
  QLabel* SpectrumSizeLabel = nullptr;
  TNumEdit* ChannelEdit = nullptr;
  QCheckBox* ResizeCalibrationCheck = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
};

}  // namespace zorvik::gui
