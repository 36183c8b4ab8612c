#pragma once
// The two questions of the file readers as windows: the choice of one of
// several spectra of a file ("Select items") and the channel width for
// re-binning an energy/counts file whose energies are not equidistant
// ("Re-bin channels"). Each derives from the data layer's state of its
// dialog; the readers create them through the factories that
// RegisterReaderDialogs installs.

#include <string>

#include "formats/MultipleSelect.h"
#include "formats/spectra/Rebin.h"
#include "gui/main/ZorvikForm.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace zorvik::gui {

class TNumEdit;

class TMultipleSelectForm : public TZorvikForm, public ::TMultipleSelectForm {
  Q_OBJECT

 public:
  explicit TMultipleSelectForm(QWidget* AOwner = nullptr);

  // The state's: shown only while the message object shows messages.
  using ::TMultipleSelectForm::ShowModal;

  // The list's horizontal extent: the widest item's text in the form's
  // font plus 10 pixels.
  int ScrollWidth() const { return FScrollWidth; }

  QLabel* ItemsLabel = nullptr;
  QLabel* SelectLabel = nullptr;
  QListWidget* ListBox = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

 protected:
  // The labels and the list from the state, line 0 selected; the line
  // selected at the close goes back into ItemIndex.
  int ShowWindow() override;

 private:
  void AddListItem(const std::string& Item);
  void ListBoxDblClick();
  int FScrollWidth = 0;
};

class TRebinForm : public TZorvikForm, public ::TRebinForm {
  Q_OBJECT

 public:
  explicit TRebinForm(QWidget* AOwner = nullptr);

  using ::TRebinForm::ShowModal;
  // BinWidth into the edit with four decimals, the unit of the energies
  // into the check box.
  void SetValues() override;

  QGroupBox* GroupBox = nullptr;
  // Ticked: the energies of the file are in MeV, else in keV.
  QCheckBox* MeVCheckBox = nullptr;
  QLabel* Line1Label = nullptr;
  QLabel* Line2Label = nullptr;
  QLabel* BinWidthLabel = nullptr;
  // The state's numeric edit as a control of the window.
  TNumEdit* BinWidthEdit = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

 protected:
  int ShowWindow() override;
};

// The readers' dialogs become these windows; Unregister restores the
// headless forms.
void RegisterReaderDialogs();
void UnregisterReaderDialogs();

}  // namespace zorvik::gui
