#pragma once
// The chi-square window: the channel regions (up to 20) and the method over
// which chi-square is computed. Every edit goes into the global Regions at
// once and is posted to the main window (bit 1 regions, bit 2 method); OK
// puts each region's bounds in order, Cancel restores what was shown.

#include <array>
#include <memory>

#include "gui/main/ZorvikForm.h"
#include "simulation/Regions.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QScrollArea;

namespace zorvik::gui {

class TNumEdit;
class TRegionInput;

class TChi2Form : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TChi2Form(QWidget* AOwner = nullptr);
  ~TChi2Form() override;

  void SetValues() override;
  void RegionEditExit(TRegionInput& Sender);

  // The regions as they were when the window was shown.
  std::unique_ptr<TRegions> OldRegions;
  TNumEdit* NumRegionsEdit = nullptr;
  QScrollArea* RegionsScrollBox = nullptr;
  std::array<TRegionInput*, MaxRegions + 1> RegionInput{};  // 1..20
  QGroupBox* Chi2MethodGroup = nullptr;
  QButtonGroup* Chi2MethodButtons = nullptr;  // 0 channels, 1 integrals
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void OK();
  void Cancel();
};

// The window, created with Owner on first use and kept; null before.
extern TChi2Form* Chi2Form;
TChi2Form& GetChi2Form(QWidget* Owner);
// Tools > X² evaluation...
void ShowChi2Form(QWidget* Owner);

}  // namespace zorvik::gui
