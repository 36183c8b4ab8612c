#pragma once
// The density window: for one element of its own (independent of the
// target) the atomic density from the mass density, and the thickness and
// mass of an areal density of 1e15 atoms/cm2.

#include <memory>

#include "gui/main/ZorvikForm.h"

class QLabel;
class QLineEdit;
class TElement;

namespace zorvik::gui {

class TElEdit;
class TNumEdit;

class TConversionForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TConversionForm(QWidget* AOwner = nullptr);
  ~TConversionForm() override;

  void SetValues() override;

  std::unique_ptr<TElement> Element;
  TElEdit* ElementEdit = nullptr;
  TNumEdit* DensityEdit = nullptr;  // g/cm3
  QLineEdit* RhoAtomValue = nullptr;
  QLabel* ConversionLabel1 = nullptr;  // "10^15 atoms/cm2"
  QLabel* ConversionLabel1b = nullptr;
  QLabel* ConversionLabel2 = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
};

// The window, created with Owner on first use and kept; null before.
extern TConversionForm* ConversionForm;
TConversionForm& GetConversionForm(QWidget* Owner);
// Calculate > Density...
void ShowConversionForm(QWidget* Owner);

}  // namespace zorvik::gui
