/*
 * Keeps the global SmoothWindowWidth and the two width controls in step and tells the main window
 * when the user changes something. A typed width or a click on the up-down goes through
 * GetWindowWidth, is stored in the global, shown again by SetValues and then sent as a change bit.
 * One form, created on first use, serves all callers.
 */
#include "gui/main/SmoothForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "gui/main/Edits.h"
#include "gui/main/Messages.h"
#include "gui/main/ToolFormsLogic.h"
#include "gui/main/ToolWidgets.h"
#include "simulation/Globals.h"

namespace zorvik::gui {

TSmoothForm* SmoothForm = nullptr;

namespace {
constexpr int kShowChanged = 1, kWidthChanged = 2;
}

TSmoothForm::TSmoothForm(QWidget* AOwner) : TZorvikForm(AOwner) {
  if (AOwner) setWindowFlags(Qt::Tool);
  setObjectName("SmoothForm");
  setWindowTitle("Smoothing of Experimental Data");
  auto* grid = new QGridLayout(Client());
  ShowSmoothedSpectrumCheck = new QCheckBox("Show smoothed experimental spectrum");
  grid->addWidget(ShowSmoothedSpectrumCheck, 0, 0, 1, 2);
  grid->addWidget(new QLabel("Window width (channels):"), 1, 0);
  auto* row = new QHBoxLayout;
  row->setSpacing(1);
  WindowWidthEdit = new TNumEdit;
  WindowWidthEdit->setFixedWidth(70);
  UpDown = new TUpDown;
  UpDown->SetRange(kMinSmoothWidth, kMaxSmoothWidth);
  row->addWidget(WindowWidthEdit);
  row->addWidget(UpDown);
  row->addStretch();
  grid->addLayout(row, 1, 1);
  OKButton = new QPushButton("OK");
  grid->addLayout(ButtonRow({OKButton}), 2, 0, 1, 2);
  SetDefaultButton(OKButton);
  // Creating the form also sets the shared width to 5, whatever it held before.
  Reset();

  WindowWidthEdit->OnExit = [this](TEdit&) {
    // An exit that happens while SetValues fills the controls is not an entry by the user and must
    // not be stored or sent.
    if (PerformingSetValues) return;
    SmoothWindowWidth = GetWindowWidth();
    SetValues();
    SendMessageSmoothChange(this, kWidthChanged);
  };
  UpDown->OnClick = [this](bool Up) {
    // The step starts from the number now in the edit, so an entry not yet stored counts too.
    SmoothWindowWidth = StepSmoothWidth(GetWindowWidth(), Up);
    SetValues();
    SendMessageSmoothChange(this, kWidthChanged);
  };
  connect(ShowSmoothedSpectrumCheck, &QCheckBox::clicked, this, [this] {
    SetValues();
    SendMessageSmoothChange(this, kShowChanged);
  });
  connect(OKButton, &QPushButton::clicked, this, [this] { close(); });
}

void TSmoothForm::Reset() { SmoothWindowWidth = 5; }

void TSmoothForm::SetValues() {
  TPerformingSetValues guard(PerformingSetValues);
  // A nested call ends here, so filling the controls cannot start another round of filling.
  if (!guard) return;
  WindowWidthEdit->SetNumber(0, SmoothWindowWidth);
  UpDown->SetPosition(SmoothWindowWidth);
}

// The entry is read before SetValues puts the stored width back into the edit. The result is not
// stored here: a caller has to assign it to SmoothWindowWidth and call SetValues again to show it.
int TSmoothForm::GetWindowWidth() {
  const int width = SmoothWidthFromEntry(WindowWidthEdit->GetNumber());
  SetValues();
  return width;
}

void TSmoothForm::showEvent(QShowEvent* Event) {
  TZorvikForm::showEvent(Event);
  SetValues();
}

TSmoothForm& GetSmoothForm(QWidget* Owner) {
  // Owner matters only in the call that creates the form; later calls get the existing one.
  if (!SmoothForm) SmoothForm = new TSmoothForm(Owner);
  return *SmoothForm;
}

void ShowSmoothForm(QWidget* Owner) {
  TSmoothForm& form = GetSmoothForm(Owner);
  form.show();
  form.raise();
}

}  // namespace zorvik::gui
