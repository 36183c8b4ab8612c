#pragma once
// The two modal questions of the spectrum commands: the new number of
// channels of the measured spectrum (with the switch that adjusts the energy
// calibration) and which columns the spectrum data file gets.

#include <array>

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

class TWriteDataForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TWriteDataForm(QWidget* AOwner = nullptr);

  bool WriteChannelNumbers() const;
  void SetWriteChannelNumbers(bool Value);
  bool WriteEnergies() const;
  void SetWriteEnergies(bool Value);
  bool WriteExpData() const;
  void SetWriteExpData(bool Value);
  bool WriteSmoothData() const;
  void SetWriteSmoothData(bool Value);
  bool WriteSimData() const;
  void SetWriteSimData(bool Value);
  bool WriteElementData() const;
  void SetWriteElementData(bool Value);
  bool WritePileupData() const;
  void SetWritePileupData(bool Value);

  // In the order of the properties above.
  std::array<QCheckBox*, 7> Checks{};
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;
};

}  // namespace zorvik::gui
