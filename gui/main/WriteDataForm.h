#pragma once
// The modal question of the spectrum-data command: which columns the
// spectrum data file gets.

#include <array>

#include "gui/main/ZorvikForm.h"

class QCheckBox;
class QPushButton;

namespace zorvik::gui {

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
