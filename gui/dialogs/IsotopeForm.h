#pragma once
// The isotope dialog of the layer-stack editor: the abundances of one
// element's isotopes, edited in place.

#include <array>

#include "gui/main/ZorvikForm.h"

class QGroupBox;
class QLabel;
class QPushButton;
class TElement;

namespace zorvik::gui {

class TNumEdit;

// The isotopes of one element, edited in place; Cancel restores them.
class TIsotopeForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TIsotopeForm(QWidget* AOwner = nullptr);
  ~TIsotopeForm() override;
  void SetValues() override;

  void ConcentrationEditExit(int i);
  void OKButtonClick();
  void CancelButtonClick();

  // The edited element, not owned; null when none.
  TElement* Element = nullptr;

  QGroupBox* GroupBox = nullptr;
  std::array<QLabel*, 11> MassLabel{};            // 1..10
  std::array<TNumEdit*, 11> ConcentrationEdit{};  // 1..10
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  TElement* OldElement = nullptr;  // owned
};

// The program's isotope dialog, created on first use; null before.
extern TIsotopeForm* IsotopeForm;
TIsotopeForm& MakeIsotopeForm();

}  // namespace zorvik::gui
