#pragma once
// The channel width for re-binning an energy/counts file whose energies
// are not equidistant ("Re-bin channels"), a question of the file readers:
// the data layer's state of the dialog, drawn.

#include "formats/spectra/Rebin.h"
#include "gui/main/ZorvikForm.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace zorvik::gui {

class TNumEdit;

class TRebinForm : public TZorvikForm, public ::TRebinForm {
  Q_OBJECT

 public:
  explicit TRebinForm(QWidget* AOwner = nullptr);

  using ::TRebinForm::ShowModal;
  // BinWidth into the edit with four decimals, the unit of the energies
  // into the check box.
  void SetValues() override;

  QGroupBox* GroupBox = nullptr;
  // Ticked: the energies of the file are in MeV, else in keV.
  QCheckBox* MeVCheckBox = nullptr;
  QLabel* Line1Label = nullptr;
  QLabel* Line2Label = nullptr;
  QLabel* BinWidthLabel = nullptr;
  // The state's numeric edit as a control of the window.
  TNumEdit* BinWidthEdit = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

 protected:
  int ShowWindow() override;
};

}  // namespace zorvik::gui
