#pragma once
// Drevolta's about box: "DREVOLTA", its version, the main program's version.

#include <string>

#include "gui/main/ZorvikForm.h"

class QLabel;
class QPushButton;

namespace zorvik::drevolta {

// Drevolta's about box: "DREVOLTA", its version, the main program's version.
class TDrevoltaAboutBox : public gui::TZorvikForm {
  Q_OBJECT

 public:
  explicit TDrevoltaAboutBox(QWidget* AOwner = nullptr);
  std::string ZORVIKVersion;
  void SetImages(int PPI) override;

  QLabel* Image1 = nullptr;
  QLabel* ProductName = nullptr;
  QLabel* Version = nullptr;
  QLabel* ZORVIKLabel = nullptr;
  QLabel* CopyrightLabel1 = nullptr;
  QLabel* CopyrightLabel2 = nullptr;
  QPushButton* OKButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
};

}  // namespace zorvik::drevolta
