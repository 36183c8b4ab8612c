#pragma once
// The layer dialogs of the layer-stack editor: the roughness, stopping
// correction and porosity of the shown layer, each for the target, the foil
// and the window. They write every edit into the layer at once and post the
// kind's change message; their Cancel only closes the window.

#include <array>

#include "core/TransportKinds.h"
#include "gui/main/ZorvikForm.h"
#include "physics/transport/LayerComponents.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QToolButton;
class TElement;
class TLayer;
class TTarget;

namespace zorvik::gui {

class TEdit;
class TElEdit;
class TNumEdit;

// What the three layer dialogs share: the kind's stack and layer, the
// change message of the kind, OK, Cancel and Help.
class TLayerPropertyForm : public TZorvikForm {
  Q_OBJECT

 public:
  TTargetType Kind() const { return FKind; }
  // The edited stack: the kind's global now.
  TTarget* Target() const;
  // The layer ActiveLayer, null when the stack has no such layer.
  TLayer* Layer() const;
  int ActiveLayer = 1;

  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

 protected:
  TLayerPropertyForm(TTargetType AKind, const char* Name, QWidget* AOwner);
  void SendChangeMessage(int What);
  // The row of the three buttons, handed over once to be placed; Cancel
  // closes the window.
  QLayout* MakeButtons();
  void showEvent(QShowEvent* Event) override;

 private:
  TTargetType FKind;
  QLayout* FButtons = nullptr;
};

class TTargetRoughnessForm : public TLayerPropertyForm {
  Q_OBJECT

 public:
  explicit TTargetRoughnessForm(QWidget* AOwner = nullptr)
      : TTargetRoughnessForm(ttTarget, AOwner) {}
  void SetValues() override;

  void LayerRoughnessTypeClick(int Item);
  void S2EditExit();
  void FileButtonClick();
  void FileNameEditExit();
  void SubstrateTypeClick(int Item);
  void SubstrateFWHMEditExit();
  void OKButtonClick();

  QGroupBox* GroupBox1 = nullptr;
  QGroupBox* LayerRoughnessTypeRadioGroup = nullptr;
  QButtonGroup* LayerRoughnessButtons = nullptr;
  QLabel* S2Label1 = nullptr;
  QLabel* S2Label2 = nullptr;
  TNumEdit* S2Edit = nullptr;
  TEdit* FileNameEdit = nullptr;
  QToolButton* FileButton = nullptr;
  QGroupBox* RoughnessTypeRadioGroup = nullptr;
  QButtonGroup* SubstrateButtons = nullptr;
  QLabel* FWHMLabel1 = nullptr;
  QLabel* FWHMLabel2 = nullptr;
  TNumEdit* SubstrateRoughnessFWHMEdit = nullptr;

 protected:
  TTargetRoughnessForm(TTargetType AKind, QWidget* AOwner);
};

class TFoilRoughnessForm : public TTargetRoughnessForm {
  Q_OBJECT
 public:
  explicit TFoilRoughnessForm(QWidget* AOwner = nullptr) : TTargetRoughnessForm(ttFoil, AOwner) {}
};

class TWindowRoughnessForm : public TTargetRoughnessForm {
  Q_OBJECT
 public:
  explicit TWindowRoughnessForm(QWidget* AOwner = nullptr)
      : TTargetRoughnessForm(ttWindow, AOwner) {}
};

// One row of the stopping-correction dialog: the ion's name and its factor.
struct TStopFactorInput {
  TElEdit* ElementEdit = nullptr;
  TNumEdit* FactorEdit = nullptr;
  void SetVisible(bool Visible);
};

class TTargetStopCorrectionForm : public TLayerPropertyForm {
  Q_OBJECT

 public:
  explicit TTargetStopCorrectionForm(QWidget* AOwner = nullptr)
      : TTargetStopCorrectionForm(ttTarget, AOwner) {}
  void SetValues() override;

  void FactorEditExit(int Z);
  void OKButtonClick();

  QLabel* IonLabel = nullptr;
  QLabel* FactorLabel = nullptr;
  QScrollArea* RowBox = nullptr;
  std::array<TStopFactorInput, TStopFactor::HighBoundary + 1> StopFactorInput{};  // 1..100

 protected:
  TTargetStopCorrectionForm(TTargetType AKind, QWidget* AOwner);
};

class TFoilStopCorrectionForm : public TTargetStopCorrectionForm {
  Q_OBJECT
 public:
  explicit TFoilStopCorrectionForm(QWidget* AOwner = nullptr)
      : TTargetStopCorrectionForm(ttFoil, AOwner) {}
};

class TWindowStopCorrectionForm : public TTargetStopCorrectionForm {
  Q_OBJECT
 public:
  explicit TWindowStopCorrectionForm(QWidget* AOwner = nullptr)
      : TTargetStopCorrectionForm(ttWindow, AOwner) {}
};

class TTargetPorosityForm : public TLayerPropertyForm {
  Q_OBJECT

 public:
  explicit TTargetPorosityForm(QWidget* AOwner = nullptr) : TTargetPorosityForm(ttTarget, AOwner) {}
  void SetValues() override;

  void HasPorosityClick(bool Checked);
  void cVEditExit();
  void DEditExit();

  QCheckBox* HasPorosityCheck = nullptr;
  QLabel* cVLabel = nullptr;
  TNumEdit* cVEdit = nullptr;
  QLabel* DLabel1 = nullptr;
  QLabel* DLabel2 = nullptr;
  TNumEdit* DEdit = nullptr;
  QLabel* VCaptionLabel1 = nullptr;
  QLabel* VCaptionLabel2 = nullptr;
  QLabel* VLabel = nullptr;

 protected:
  TTargetPorosityForm(TTargetType AKind, QWidget* AOwner);
};

class TFoilPorosityForm : public TTargetPorosityForm {
  Q_OBJECT
 public:
  explicit TFoilPorosityForm(QWidget* AOwner = nullptr) : TTargetPorosityForm(ttFoil, AOwner) {}
};

class TWindowPorosityForm : public TTargetPorosityForm {
  Q_OBJECT
 public:
  explicit TWindowPorosityForm(QWidget* AOwner = nullptr) : TTargetPorosityForm(ttWindow, AOwner) {}
};

// The program's layer dialogs, created on first use; null before.
extern TTargetRoughnessForm* TargetRoughnessForm;
extern TFoilRoughnessForm* FoilRoughnessForm;
extern TWindowRoughnessForm* WindowRoughnessForm;
extern TTargetStopCorrectionForm* TargetStopCorrectionForm;
extern TFoilStopCorrectionForm* FoilStopCorrectionForm;
extern TWindowStopCorrectionForm* WindowStopCorrectionForm;
extern TTargetPorosityForm* TargetPorosityForm;
extern TFoilPorosityForm* FoilPorosityForm;
extern TWindowPorosityForm* WindowPorosityForm;

// The kind's dialogs (none for the target of the outgoing path): the one
// that exists, or null; Make creates it on first use.
TTargetRoughnessForm* RoughnessFormOf(TTargetType Kind, bool Make);
TTargetStopCorrectionForm* StopCorrectionFormOf(TTargetType Kind, bool Make);
TTargetPorosityForm* PorosityFormOf(TTargetType Kind, bool Make);
// Frees every layer dialog and the isotope dialog (IsotopeForm.h).
void DestroyLayerForms();

}  // namespace zorvik::gui
