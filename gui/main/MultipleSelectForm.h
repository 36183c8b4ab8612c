#pragma once
// The choice of one of several spectra of a file ("Select items"), a
// question of the file readers: the data layer's state of the dialog,
// drawn.

#include <string>

#include "formats/MultipleSelect.h"
#include "gui/main/ZorvikForm.h"

class QCheckBox;
class QListWidget;
class QPushButton;

namespace zorvik::gui {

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

}  // namespace zorvik::gui
