#pragma once
// "Calculation of Particles*sr": particles times solid angle from the
// collected charge, the charge state of the beam and the detector's solid
// angle, with the user's list of solid angles in "SolidAngles.dat"; Update
// hands the result to the experimental setup.

#include <string>
#include <vector>

#include "gui/main/ZorvikForm.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zorvik::gui {

class TNumEdit;

class TParticlesSrForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TParticlesSrForm(QWidget* AOwner = nullptr);
  ~TParticlesSrForm() override;

  void SetValues() override;
  // The last result.
  double ParticlesSr() const { return FParticlesSr; }
  // The solid angles of the list, msr.
  const std::vector<double>& SolidAngles() const { return FSolidAngles; }

  // Fills the list from the file.
  void ReadData();
  void AddButtonClick();
  void DeleteButtonClick();
  void UpdateButtonClick();

  QComboBox* ChargeStateCombo = nullptr;
  TNumEdit* ChargeEdit = nullptr;
  QComboBox* SolidAngleCombo = nullptr;
  QPushButton* AddButton = nullptr;
  QPushButton* DeleteButton = nullptr;
  QLineEdit* ResultEdit = nullptr;
  QPushButton* UpdateButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  double FParticlesSr = 0;
  std::string FSolidAngleComboOldText = "1";
  double FSolidAngle = 1;  // msr, as last accepted
  std::vector<double> FSolidAngles;
};

// The program's particles*sr calculator; null outside its life.
extern TParticlesSrForm* ParticlesSrForm;

}  // namespace zorvik::gui
