#pragma once
// "Setup: Calculation": the global calculation settings Calc on five pages
// (parameter, options, step widths, pile-up, roughness). Every change is
// written into Calc at once and reported to the main window with the bits
// of what to recompute; Cancel restores the settings of the showing. The
// window also reads and writes calculation files and texts and saves the
// program's default calculation settings.

#include <array>
#include <functional>
#include <string>

#include "core/Calc.h"
#include "gui/dialogs/SetupCalculation.h"
#include "gui/main/ZorvikForm.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenuBar;
class QPushButton;
class QTabWidget;

namespace zorvik::gui {

class TNumEdit;

class TSetupCalculationForm : public TZorvikForm {
  Q_OBJECT

 public:
  // The pages, in order.
  enum TPage : int { pgParameter, pgOptions, pgStepwidths, pgPileUp, pgRoughness };

  explicit TSetupCalculationForm(QWidget* AOwner = nullptr);
  ~TSetupCalculationForm() override;

  // Fills the controls from Calc, Projectile and SimulationMode.
  void SetValues() override;

  // Reads Calc from a file of the type (-1: by the extension); a failed
  // read keeps Calc and tells the user. Refreshes and posts 0xFFFF in every
  // case.
  bool OpenCalcFile(const std::string& FileName, int FileType);
  bool SaveCalcFile(const std::string& FileName);
  // Writes the default file and takes Calc as the program default; tells
  // the user the outcome.
  bool SaveCalcDefaultFile();
  // The XML text; neither refreshes nor posts.
  bool OpenCalcString(const std::string& S);
  bool SaveCalcString(std::string& S);

  // The handlers of the controls.
  void GroupClick(TCalcGroup Group, int Item);
  void CheckClick(TCalcCheck Check);
  void dEinEditExit();
  void dEoutEditExit();
  void EminEditExit();
  void NumDVariationEditExit();
  void NumAngleVariationEditExit();
  void OKButtonClick();
  void CancelButtonClick();
  void HelpButtonClick();
  void SaveAsDefaultClick();
  void SaveSetupAsClick();
  void ReadSetupClick();

  // The file dialogs: Save chooses a file to write, else one to read;
  // FilterIndex (1-based) in and out; false when the user cancels. Null
  // restores the program's dialogs.
  using TFileChooser =
      std::function<bool(bool Save, const std::string& Title, const std::string& Filter,
                         int& FilterIndex, std::string& FileName)>;
  static void SetFileChooser(TFileChooser Chooser);

  QMenuBar* MainMenu = nullptr;
  QAction* SaveAsDefaultItem = nullptr;
  QAction* SaveSetupAsItem = nullptr;
  QAction* ReadSetupItem = nullptr;
  QTabWidget* PageControl = nullptr;
  std::array<QGroupBox*, cgCount> Group{};
  std::array<QButtonGroup*, cgCount> GroupButtons{};
  std::array<QCheckBox*, ccCount> Check{};
  QCheckBox* LogStragglingCheck = nullptr;
  TNumEdit* dEinEdit = nullptr;
  TNumEdit* dEoutEdit = nullptr;
  TNumEdit* EminEdit = nullptr;
  QLabel* EminLabel = nullptr;
  TNumEdit* EnergyLossAccuracyEdit = nullptr;
  TNumEdit* StragglingWidthAccuracyEdit = nullptr;
  TNumEdit* NumDVariationEdit = nullptr;
  TNumEdit* NumAngleVariationEdit = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  // Checks the item of the group (-1: none stays checked as it is).
  void SelectItem(TCalcGroup Group, int Item);
  int SelectedItem(TCalcGroup Group) const;
  // Commits the focused edit and refreshes, before a file command.
  void Commit();

  TCalc OldCalc;
};

// The program's calculation setup window; null outside its life.
extern TSetupCalculationForm* SetupCalculationForm;

}  // namespace zorvik::gui
