#pragma once
// The about box ("Info"): the program's name, version, word size and legal
// notice, the maker, the sources of outside data and programs, and the
// program's icon sized for the monitor's resolution.

#include <string>

#include "gui/main/ZorvikForm.h"

class QLabel;
class QPushButton;

namespace zorvik::gui {

class TAboutBox : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* AOwner = nullptr);

  // The icon at round(0.4 * PPI) pixels square.
  void SetImages(int PPI) override;

  QLabel* ProgramIcon = nullptr;
  QLabel* ProductName = nullptr;
  QLabel* VersionLabel = nullptr;
  QLabel* BitNumberLabel = nullptr;
  QLabel* CopyrightLabel = nullptr;
  QLabel* MakerLabel = nullptr;
  QLabel* AcknowledgementLabel = nullptr;
  QPushButton* OKButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
};

// "Version " and the version text of the running program.
std::string AboutVersionText();
// The two lines of the legal notice, joined by a line end (the second left
// out when empty).
std::string AboutCopyrightText();

}  // namespace zorvik::gui
