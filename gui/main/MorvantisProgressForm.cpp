/*
 * Draws the progress state inherited from the data layer as one centred label in a white window.
 * ShowWindow puts in the texts before the window appears, and the global pointer names the most
 * recently built form until that form is destroyed.
 */
#include "gui/main/MorvantisProgressForm.h"

#include <QLabel>
#include <QVBoxLayout>

#include "gui/main/DialogFrame.h"

namespace zorvik::gui {

TMorvantisProgressForm* MorvantisProgressForm = nullptr;

namespace {

QString Q(const std::string& S) { return QString::fromStdString(S); }

}  // namespace

TMorvantisProgressForm::TMorvantisProgressForm(QWidget* AOwner) : TZorvikForm(AOwner) {
  MorvantisProgressForm = this;
  FixDialogBorder(*this, AOwner ? Qt::WindowFlags() : Qt::WindowStaysOnTopHint);
  setWindowTitle(Q(Caption));
  MakeWhite(*this);
  MakeWhite(*Client());
  auto* layout = new QVBoxLayout(Client());
  layout->setContentsMargins(16, 16, 16, 16);
  CrossSectionText = new QLabel(Client());
  CrossSectionText->setAlignment(Qt::AlignCenter);
  CrossSectionText->setMinimumWidth(320);
  layout->addWidget(CrossSectionText);
}

TMorvantisProgressForm::~TMorvantisProgressForm() {
  // The test keeps the pointer to a newer form when an older one is destroyed after it.
  if (MorvantisProgressForm == this) MorvantisProgressForm = nullptr;
}

void TMorvantisProgressForm::ShowWindow() {
  Repaint();
  CentreOnScreen(*this);
  show();
  raise();
}

void TMorvantisProgressForm::Repaint() {
  setWindowTitle(Q(Caption));
  CrossSectionText->setText(Q(CrossSectionLabel));
  // repaint() draws at once instead of queueing an update, so the text changes without a return to
  // the event loop.
  if (isVisible()) repaint();
}

}  // namespace zorvik::gui
