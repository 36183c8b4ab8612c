#pragma once
// Pellwyn's about box ("Info"): the program's icon sized for the monitor's
// resolution, its name and version, the author and the address, and the
// two lines of its legal notice. It says nothing about the main program.

#include "gui/main/ZorvikForm.h"

class QLabel;
class QPushButton;

namespace zorvik::pellwyn {

// The program's icon: a small chart with two curves over depth, Size
// pixels square.
QPixmap ProgramIcon(int Size);

class TAboutBox : public gui::TZorvikForm {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* AOwner = nullptr);

  // The icon at round(0.4 * PPI) pixels square.
  void SetImages(int PPI) override;

  QLabel* Image1 = nullptr;
  QLabel* ProductName = nullptr;
  QLabel* Version = nullptr;
  QLabel* AuthorLabel = nullptr;
  QLabel* AddressLabel = nullptr;
  QLabel* CopyrightLabel1 = nullptr;
  QLabel* CopyrightLabel2 = nullptr;
  QPushButton* OKButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
};

}  // namespace zorvik::pellwyn
