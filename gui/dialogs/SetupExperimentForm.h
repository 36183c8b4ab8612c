#pragma once
// The window "Setup: Experiment": the incident particle, its energy, the
// three angles, the default energy calibration, particles times solid angle,
// the default detector resolution and the beam's energy spread of the
// global Setup and Projectile. Each edit is stored, checked and announced
// when its control is left; OK tests the particle and its energy; Cancel
// restores what the window showed. Its "File" menu reads and saves setup
// files and the program's default setup; the file and string operations
// also serve the automation with the window never shown. One global
// window, created on first use and kept to the end of the run; it owns the
// three sub-dialogs of calibration, resolution and energy spread.

#include <array>
#include <memory>
#include <string>

#include "gui/dialogs/SetupExperiment.h"
#include "gui/main/ZorvikForm.h"

class QAction;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QToolButton;
class TElement;
class TSetup;

namespace zorvik::gui {

class TElEdit;
class TNumEdit;

class TSetupExperimentForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TSetupExperimentForm(QWidget* AOwner = nullptr);
  ~TSetupExperimentForm() override;

  void SetValues() override;

  bool OpenSetupFile(const std::string& FileName, int FileType);
  bool SaveSetupFile(const std::string& FileName);
  bool SaveSetupDefaultFile();
  bool OpenSetupString(const std::string& S);
  bool SaveSetupString(std::string& S);
  // Closes the calibration and resolution dialogs, then this window.
  void CloseForms();

  // The handlers of the controls.
  void FieldExit(TSetupField Field);
  void IncIonRadioGroupClick(int Index);
  void ElementOtherEditExit();
  void ComboBox1Change(int Index);
  void OKButtonClick();
  void CancelButtonClick();
  void HelpButtonClick();
  void CalibrationButtonClick();
  void ResolutionButtonClick();
  void ESpreadButtonClick();
  void SaveAsDefaultClick();
  void SaveSetupAsClick();
  void ReadSetupClick();

  // The item of the incident-particle group now selected.
  int IncIonItemIndex() const;

  std::unique_ptr<TSetup> OldSetup;
  std::unique_ptr<TElement> OldProjectile;

  QMenuBar* MainMenu = nullptr;
  QMenu* FileMenu = nullptr;
  QAction* SaveAsDefaultItem = nullptr;
  QAction* SaveSetupAsItem = nullptr;
  QAction* ReadSetupItem = nullptr;
  QGroupBox* IncIonRadioGroup = nullptr;
  QButtonGroup* IncIonButtons = nullptr;
  QGroupBox* OtherGroupBox = nullptr;
  QLabel* ElementOtherLabel = nullptr;
  TElEdit* ElementOtherEdit = nullptr;
  QLabel* MassLabel = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QLabel* EnergyLabel = nullptr;
  std::array<TNumEdit*, NumSetupFields> Edits{};  // by TSetupField
  TNumEdit* EnergyEdit = nullptr;
  TNumEdit* AlphaEdit = nullptr;
  TNumEdit* BetaEdit = nullptr;
  TNumEdit* ThetaEdit = nullptr;
  TNumEdit* OffsetEdit = nullptr;
  TNumEdit* EpChEdit = nullptr;
  TNumEdit* QuadEdit = nullptr;
  TNumEdit* NdOEdit = nullptr;
  TNumEdit* ResolutionEdit = nullptr;
  TNumEdit* ESpreadEdit = nullptr;
  QGroupBox* GeometryGroup = nullptr;
  QGroupBox* CalibrationGroup = nullptr;
  QLabel* OffsetLabel = nullptr;
  QLabel* EpCHLabel = nullptr;
  QLabel* QuadLabel = nullptr;
  QLabel* CalibrationLabel = nullptr;
  QToolButton* CalibrationButton = nullptr;
  QGroupBox* ResolutionGroup = nullptr;
  QLabel* ResolutionLabel = nullptr;
  QToolButton* ResolutionButton = nullptr;
  QLabel* ESpreadLabel = nullptr;
  QToolButton* ESpreadButton = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  // Selects the item of the projectile without running the click behaviour.
  void SetIncIonRadioGroupItemIndex();
  // Commits the focused edit and refreshes, before a file command.
  void CommitFocusedEdit();
};

// The program's experiment dialog; null before its first use.
extern TSetupExperimentForm* SetupExperimentForm;

// The experiment dialog, created hidden on first use with the application
// as owner.
TSetupExperimentForm& GetSetupExperimentForm();
// "Setup > Experiment": shows the dialog over the global model and brings
// it to the front.
void ShowSetupExperimentForm();
// Frees the dialog and its sub-dialogs (the program's shut-down).
void FreeSetupExperimentForm();

}  // namespace zorvik::gui
