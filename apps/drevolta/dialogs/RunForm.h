#pragma once
// The four run dialogs of the Calculate menu: the depth resolution as a
// function of depth, of the incident angle, of the beam energy, or of
// energy and angle together. Each keeps its grids and depth from its first
// use to the end of the program; its edits of energy and angles go to the
// main program's setup at once, and the values from before the dialog are
// written back when it is left by Cancel or its close box.

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <functional>

#include "apps/drevolta/model/RunDialogModel.h"
#include "gui/main/Edits.h"
#include "gui/main/ZorvikForm.h"

namespace zorvik::drevolta {

class TRunForm : public gui::TZorvikForm {
  Q_OBJECT

 public:
  TRunDialogModel Model;

  // The setup of the main program the dialog edits (not owned).
  void SetSetup(IZorvikSetup* Setup) { Model.Setup = Setup; }
  // The geometry to show for the main window's remembered one, and the one chosen.
  void SetGeometry(int Remembered);
  int Geometry() const { return Model.Geometry; }
  void RestoreInitial() { Model.RestoreInitial(); }

  QGroupBox* GeometryGroup = nullptr;
  QButtonGroup* GeometryButtons = nullptr;
  QPushButton* CalculateButton = nullptr;
  QPushButton* CancelButton = nullptr;

 protected:
  TRunForm(TRunKind Kind, const char* Caption, QWidget* AOwner);
  // The geometry radio group with the dialog's choices in Columns columns.
  QGroupBox* MakeGeometryGroup(QWidget* Parent);
  // A numeric edit whose exit runs Exit with its value and fills the controls again.
  gui::TNumEdit* MakeEdit(QWidget* Parent, std::function<void(double)> Exit);
  // The buttons below the dialog's controls.
  QWidget* MakeButtons();
  void ShowGeometryOf();

  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
};

class TDepthForm : public TRunForm {
  Q_OBJECT

 public:
  explicit TDepthForm(QWidget* AOwner = nullptr);
  void SetValues() override;

  gui::TNumEdit* EnergyEdit = nullptr;
  gui::TNumEdit* AlphaEdit = nullptr;
  gui::TNumEdit* BetaEdit = nullptr;
};

class TAngleForm : public TRunForm {
  Q_OBJECT

 public:
  explicit TAngleForm(QWidget* AOwner = nullptr);
  void SetValues() override;

  double& D = Model.D;
  TIntervalStep& AlphaInterval = Model.AlphaInterval;

  gui::TNumEdit* EnergyEdit = nullptr;
  gui::TNumEdit* AlphaMinEdit = nullptr;
  gui::TNumEdit* AlphaMaxEdit = nullptr;
  gui::TNumEdit* AlphaStepEdit = nullptr;
  gui::TNumEdit* DepthEdit = nullptr;
};

class TEnergyForm : public TRunForm {
  Q_OBJECT

 public:
  explicit TEnergyForm(QWidget* AOwner = nullptr);
  void SetValues() override;

  double& D = Model.D;
  TIntervalStep& EnergyInterval = Model.EnergyInterval;

  gui::TNumEdit* EMinEdit = nullptr;
  gui::TNumEdit* EMaxEdit = nullptr;
  gui::TNumEdit* EStepEdit = nullptr;
  gui::TNumEdit* AlphaEdit = nullptr;
  gui::TNumEdit* BetaEdit = nullptr;
  gui::TNumEdit* DepthEdit = nullptr;
};

class TAngleEnergyForm : public TRunForm {
  Q_OBJECT

 public:
  explicit TAngleEnergyForm(QWidget* AOwner = nullptr);
  void SetValues() override;

  double& D = Model.D;
  TIntervalStep& EnergyInterval = Model.EnergyInterval;
  TIntervalStep& AlphaInterval = Model.AlphaInterval;

  gui::TNumEdit* EMinEdit = nullptr;
  gui::TNumEdit* EMaxEdit = nullptr;
  gui::TNumEdit* EStepEdit = nullptr;
  gui::TNumEdit* AlphaMinEdit = nullptr;
  gui::TNumEdit* AlphaMaxEdit = nullptr;
  gui::TNumEdit* AlphaStepEdit = nullptr;
  gui::TNumEdit* DepthEdit = nullptr;
};

}  // namespace zorvik::drevolta
