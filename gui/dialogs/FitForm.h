#pragma once
// The "Fit" window: what to fit (energy calibration, particles*sr, the
// composition and thickness or the roughness of one layer), which layer,
// the 20 chi-square regions of the global Regions, the chi-square method,
// the maximum number of simplex iterations and the accuracy. "&Fit" runs
// the tests of the settings and, when they pass, asks the main window to
// fit; the fit reads the settings from here. Created at start-up and kept
// for the whole run.

#include "gui/main/DialogMakers.h"
#include "gui/main/ZorvikForm.h"
#include "physics/nuclear/Nuclides.h"
#include "simulation/Regions.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace zorvik::gui {

class TNumEdit;
class TRegionInput;

class TFitForm : public TZorvikForm, public IFitSettings {
  Q_OBJECT

 public:
  explicit TFitForm(QWidget* AOwner = nullptr);
  ~TFitForm() override;

  // Refills the controls from Regions, Target and the window's fields.
  void SetValues() override;

  // IFitSettings
  TZorvikForm& Form() override { return *this; }
  int LayerNr() const override { return FLayerNr; }
  int MaxIterations() const override { return FMaxIterations; }
  double MaxError() const override { return FMaxError; }
  bool CalibChecked() const override;
  bool NdOChecked() const override;
  bool CompositionChecked() const override;
  bool RoughnessChecked() const override;
  bool ShowErrorChecked() const override;
  void SetShowErrorChecked(bool Value) override;

  // Stored without a check.
  void SetLayerNr(int Value) { FLayerNr = Value; }
  void SetMaxIterations(int Value) { FMaxIterations = Value; }
  void SetMaxError(double Value) { FMaxError = Value; }

  // The handlers of the controls.
  void RegionInputExit(TRegionInput& Sender);
  void NumRegionsEditExit();
  // Index 0 "Channels", 1 "Integrals".
  void Chi2MethodGroupClick(int Index);
  void LayerComboChange(int Index);
  void MaxIterationEditExit();
  void MaxErrorEditExit();
  void OKButtonClick();
  void CancelButtonClick();
  void HelpButtonClick();

  TArray1<TRegionInput*, MaxRegions> RegionInput{};

  QGroupBox* FitWhatGroup = nullptr;
  QCheckBox* CalibCheck = nullptr;
  QCheckBox* NdOCheck = nullptr;
  QCheckBox* CompositionCheck = nullptr;
  QCheckBox* RoughnessCheck = nullptr;
  QComboBox* LayerCombo = nullptr;
  QGroupBox* RangeGroup = nullptr;
  TNumEdit* NumRegionsEdit = nullptr;
  QScrollArea* RangeScrollBox = nullptr;
  QGroupBox* ParameterGroup = nullptr;
  QGroupBox* Chi2MethodGroup = nullptr;
  QButtonGroup* Chi2MethodButtons = nullptr;
  TNumEdit* MaxIterationEdit = nullptr;
  TNumEdit* MaxErrorEdit = nullptr;
  QCheckBox* ShowErrorCheck = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  // Rows 1..NumRegions show their regions, the others are hidden; the
  // scroll range follows the visible rows.
  void ShowRegions();

  int FLayerNr = 1;
  int FMaxIterations = 50;
  double FMaxError = 0.01;
};

// The program's fit window; null outside its life.
extern TFitForm* FitForm;

// The maker that the dialogs register: a new fit window.
std::unique_ptr<IFitSettings> MakeTFitForm(QWidget* Owner);

}  // namespace zorvik::gui
