#pragma once
// The files a cross-section list build ignored, listed until "&OK".

#include "formats/CrSecListProgress.h"
#include "gui/main/ZorvikForm.h"

class QListWidget;
class QPushButton;

namespace zorvik::gui {

class TReactIgnoredForm : public TZorvikForm, public ::TReactIgnoredForm {
  Q_OBJECT

 public:
  explicit TReactIgnoredForm(QWidget* AOwner = nullptr);
  ~TReactIgnoredForm() override;

  // Lists the ignored files and waits for "&OK".
  void ShowModal() override;

  QListWidget* FileList = nullptr;
  QPushButton* OKBtn = nullptr;
};

// The window during one build; null otherwise.
extern TReactIgnoredForm* ReactIgnoredForm;

}  // namespace zorvik::gui
