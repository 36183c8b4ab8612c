#pragma once
// The preferences window ("Preferences"): print, spectrum-data and saving
// preferences and the four data directories, on four pages that the caller
// chooses between. OK stores everything; Cancel stores nothing.

#include <QString>
#include <array>
#include <functional>

#include "gui/main/PreferencesLogic.h"
#include "gui/main/ZorvikForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace zorvik::gui {

// Asks for a folder (folders of the file system only, existing ones) starting
// at Folder; true with the chosen folder in Folder. Tests replace it.
using TFolderChooser = std::function<bool(QWidget* Parent, const QString& Title, QString& Folder)>;

class TPreferencesForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TPreferencesForm(QWidget* AOwner = nullptr);

  void SetValues() override;

  // Empty: the file dialog of the desktop.
  static void SetFolderChooser(TFolderChooser Chooser);

  QTabWidget* PageControl = nullptr;
  QWidget* PrintSheet = nullptr;
  QWidget* SpectrumDataSheet = nullptr;
  QWidget* SavingSheet = nullptr;
  QWidget* DirectoriesSheet = nullptr;

  QCheckBox* WhiteBackCheck = nullptr;
  QCheckBox* PrintWhatCheck = nullptr;
  QLabel* SpectrumDataNoteLabel = nullptr;
  std::array<QCheckBox*, 14> FormatChecks{};
  QCheckBox* BackupCheck = nullptr;

  // Atomic data, cross-sections, stopping, SRIM.
  QLineEdit* AtomDataPathEdit = nullptr;
  QLineEdit* CrSecDataPathEdit = nullptr;
  QLineEdit* StopDataPathEdit = nullptr;
  QLineEdit* SRIM2003Edit = nullptr;
  std::array<QPushButton*, 4> DirectoryButtons{};
  QLabel* SRIM2003Label = nullptr;

  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

  // The values of the controls.
  TPreferencesValues Values() const;

  void DirectoryEditExit(int Index);
  void DirectoryButtonClick(int Index);
  void OKButtonClick();
  void CancelButtonClick();
  void HelpButtonClick();

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  std::array<QLineEdit*, 4> DirectoryEdits() const;
};

}  // namespace zorvik::gui
