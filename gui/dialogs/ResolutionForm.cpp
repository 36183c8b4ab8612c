/*
 * Edits the individual detector resolutions of the global Setup directly, one row of two edits per
 * ion species. Showing the window saves a copy of the resolutions and fills the rows; leaving an
 * edit runs SetValues, which reads the visible rows, applies them to Setup and writes them back to
 * the edits. OK therefore only tests the rows, while Cancel has to copy the saved state back. All
 * rows are created once in the constructor, and NumElements decides how many of them are visible
 * and count.
 */
#include "gui/dialogs/ResolutionForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/MessageDlgX.h"
#include "gui/dialogs/HelpHook.h"
#include "gui/main/Edits.h"
#include "gui/main/Messages.h"
#include "simulation/Detector.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"

namespace zorvik::gui {

TResolutionForm* ResolutionForm = nullptr;

namespace {

constexpr int ShownRows = 6;

// The sample text stands for the widest expected input; the 14 extra pixels leave room around it.
int EditWidth(const QWidget& W, const char* Sample) {
  return W.fontMetrics().horizontalAdvance(QString::fromLatin1(Sample)) + 14;
}

}  // namespace

// --- TResolutionInput

TResolutionInput::TResolutionInput(QWidget* Parent) {
  ElementEdit = new TElEdit(Parent);
  ResolutionEdit = new TNumEdit(Parent);
  ElementEdit->setFixedWidth(EditWidth(*ElementEdit, "MMM"));
  ResolutionEdit->setFixedWidth(EditWidth(*ResolutionEdit, "-1000.000"));
  ResolutionEdit->setText(QStringLiteral("0"));
  // This position is provisional: SetLeft and SetTop place the edits once the labels have their
  // final size.
  ElementEdit->move(4, 0);
}

// The flag is kept separately because Qt reports a widget as not visible while its window is
// hidden, whatever was asked of the row itself.
void TResolutionInput::SetVisible(bool Value) {
  FVisible = Value;
  ElementEdit->setVisible(Value);
  ResolutionEdit->setVisible(Value);
}

void TResolutionInput::SetTop(int Value) {
  FTop = Value;
  ElementEdit->move(ElementEdit->x(), Value);
  ResolutionEdit->move(ResolutionEdit->x(), Value);
}

// Size hints are used, not the present heights, so rows can be stacked before the edits have been
// laid out.
int TResolutionInput::Height() const {
  return std::max(ElementEdit->sizeHint().height(), ResolutionEdit->sizeHint().height());
}

void TResolutionInput::SetLeft(QLabel* L1, QLabel* L2, int XOffset) {
  for (const auto& [edit, label] : std::initializer_list<std::pair<QWidget*, QLabel*>>{
           {ElementEdit, L1}, {ResolutionEdit, L2}}) {
    edit->resize(edit->width(), Height());
    // nearbyint rounds halves to the even number in the default rounding mode: a label of 101 and
    // an edit of 60 give 20.5 and so 20, while a label of 103 gives 21.5 and so 22.
    edit->move(label->x() +
                   static_cast<int>(std::nearbyint((label->width() - edit->width()) / 2.0)) -
                   XOffset,
               FTop);
  }
}

// Qt hides a widget when its parent changes, and FVisible isn't touched here, so SetVisible has to
// follow for the row to appear.
void TResolutionInput::SetParent(QWidget* Parent) {
  ElementEdit->setParent(Parent);
  ResolutionEdit->setParent(Parent);
}

// --- TResolutionForm

TResolutionForm::TResolutionForm(QWidget* AOwner)
    : TZorvikForm(AOwner), OldDetectorResolution(std::make_unique<TDetectorResolution>()) {
  ResolutionForm = this;
  setWindowTitle(QStringLiteral("Detector Resolution"));
  setWindowFlag(Qt::Tool);

  NumIonsEdit = new TNumEdit(Client());
  NumIonsEdit->setFixedWidth(EditWidth(*NumIonsEdit, "1000"));

  ResolutionScrollBox = new QScrollArea(Client());
  ResolutionScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ResolutionScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* rows = new QWidget;
  ResolutionScrollBox->setWidget(rows);
  IonLabel = new QLabel(QStringLiteral("Ion"), rows);
  ResolutionLabel = new QLabel(QStringLiteral("Resolution\n(keV FWHM)"), rows);
  // The first row is made ahead of the loop because its edits are needed to measure the columns.
  // The loop then takes it over as row 1.
  auto* first = new TResolutionInput(rows);
  int x = 4;
  int labelHeight = 0;
  const std::array<std::pair<QLabel*, QWidget*>, 2> columns{
      {{IonLabel, first->ElementEdit}, {ResolutionLabel, first->ResolutionEdit}}};
  for (const auto& [label, edit] : columns) {
    label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    label->adjustSize();
    const int width = std::max(label->width(), edit->width()) + 16;
    label->setGeometry(x, 4, width, label->height());
    labelHeight = std::max(labelHeight, label->height());
    x += width + 8;
  }
  // A common height lines up the bottom-aligned texts, although one label has two lines and the
  // other has one.
  for (const auto& column : columns) column.first->setFixedHeight(labelHeight);
  const int rowsTop = 4 + labelHeight + 4;

  for (int i = 1; i <= MaxSpeciesRows; ++i) {
    auto& row = ResolutionInput[i];
    // Entry 0 stays null, as rows count from 1. The array owns the row objects, while their edits
    // belong to the scrolled widget.
    row.reset(i == 1 ? first : new TResolutionInput(rows));
    // SetTop must come before SetLeft, which moves the edits to the stored FTop.
    row->SetTop(rowsTop + (i - 1) * (row->Height() + 4) + 4);
    row->SetLeft(IonLabel, ResolutionLabel, 0);
    row->SetVisible(false);
    row->SetTabOrder(2 * i - 1);
    row->ElementEdit->OnExit = [this](TEdit&) { SetValues(); };
    row->ResolutionEdit->OnExit = [this](TEdit&) { SetValues(); };
  }
  const int rowHeight = ResolutionInput[1]->Height() + 4;
  rows->resize(x, rowsTop + MaxSpeciesRows * rowHeight + 4);
  const int bar = ResolutionScrollBox->verticalScrollBar()->sizeHint().width();
  const int frame = 2 * ResolutionScrollBox->frameWidth();
  // The box has room for ShownRows rows; the others are reached by scrolling. The width includes
  // the scroll bar, which is always on, so it doesn't cover the edits.
  ResolutionScrollBox->setFixedSize(x + bar + frame, rowsTop + ShownRows * rowHeight + 4 + frame);

  auto* note = new QVBoxLayout;
  note->setSpacing(0);
  for (const char* line : {"Different detector resolutions for different ion species",
                           "may be used. If no detector resolution is given here the",
                           "default resolution from the previous form is used."})
    note->addWidget(new QLabel(QString::fromLatin1(line), Client()));

  const TButtonRow closing = AddButtonRow();
  OKButton = closing.OK;
  CancelButton = closing.Cancel;
  HelpButton = closing.Help;
  QHBoxLayout* buttons = closing.Layout;

  QHBoxLayout* number = AddNumberRow(QStringLiteral("Number of ion species:"), NumIonsEdit);
  auto* form = new QVBoxLayout(Client());
  form->addLayout(number);
  form->addWidget(ResolutionScrollBox);
  form->addLayout(note);
  form->addLayout(buttons);

  NumIonsEdit->OnExit = [this](TEdit&) { NumIonsEditExit(); };
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
  resize(Client()->sizeHint());
}

TResolutionForm::~TResolutionForm() {
  // The global is cleared only if it still points to this window, since a later instance would
  // have replaced it.
  if (ResolutionForm == this) ResolutionForm = nullptr;
}

void TResolutionForm::ShowRow(TResolutionInput& Row, const TResolutionRow& Values) {
  Row.ElementEdit->setText(QString::fromStdString(Values.Element));
  Row.ResolutionEdit->SetNumber(3, Values.FWHM);
}

// Works in both directions: Setup is rebuilt from the rows, then the rows are shown again. If the
// guard refuses the call or there is no Setup, nothing changes.
void TResolutionForm::SetValues() {
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard || Setup == nullptr) return;
  NumIonsEdit->SetNumber(0, NumElements);
  for (int i = 1; i <= MaxSpeciesRows; ++i) {
    TResolutionInput& row = *ResolutionInput[i];
    row.SetVisible(i <= NumElements);
    // Only the element is reset in a hidden row. Its resolution stays and reappears when the
    // number of species is raised again.
    if (i > NumElements) row.ElementEdit->setText(QStringLiteral("XX"));
  }
  // The scroll range ends below the last visible row.
  QWidget* content = ResolutionScrollBox->widget();
  const TResolutionInput& last = *ResolutionInput[std::max(NumElements, 1)];
  // Without species the content ends at the top of row 1, so just the labels remain.
  content->resize(content->width(), NumElements > 0 ? last.Top() + last.Height() + 4 : last.Top());
  std::vector<TResolutionRow> rows;
  for (int i = 1; i <= NumElements; ++i)
    rows.push_back({ResolutionInput[i]->ElementEdit->text().toStdString(),
                    ResolutionInput[i]->ResolutionEdit->GetNumber()});
  ApplyResolutionRows(Setup->SSDEnergyResolution, rows);
  // The rows are written back after the call, so the edits show them as ApplyResolutionRows leaves
  // them.
  for (int i = 1; i <= NumElements; ++i) ShowRow(*ResolutionInput[i], rows[i - 1]);
}

void TResolutionForm::showEvent(QShowEvent* Event) {
  // Spontaneous events come from the window system, for example when a minimised window is
  // restored. They are skipped, or the copy for Cancel would be overwritten with values already
  // edited.
  if (!Event->spontaneous() && Setup != nullptr) {
    OldDetectorResolution->SetEqual(&Setup->SSDEnergyResolution);
    const std::vector<TResolutionRow> rows = ResolutionRowsOf(Setup->SSDEnergyResolution);
    NumElements = static_cast<int>(rows.size());
    const double fwhm = Setup->SSDEnergyResolution.GetFWHM();
    // Rows beyond NumElements are preloaded with the default FWHM. If two species are raised to
    // four, rows 3 and 4 start with that value.
    for (int i = 1; i <= MaxSpeciesRows; ++i)
      ShowRow(*ResolutionInput[i],
              i <= NumElements
                  ? rows[i - 1]
                  : TResolutionRow{ResolutionInput[i]->ElementEdit->text().toStdString(), fwhm});
    SetValues();
  }
  TZorvikForm::showEvent(Event);
}

void TResolutionForm::NumIonsEditExit() {
  // The number indexes ResolutionInput, so it must be limited to 0..MaxSpeciesRows before
  // SetValues uses it.
  NumElements = ClampNumSpecies(NumIonsEdit->GetNumber());
  SetValues();
}

// Only the element names go into the test. A message keeps the window open, even if there is no
// MessageDlgX to show it.
void TResolutionForm::OKButtonClick() {
  if (Setup == nullptr) return;
  std::vector<TResolutionRow> rows;
  for (int i = 1; i <= NumElements; ++i)
    rows.push_back({ResolutionInput[i]->ElementEdit->text().toStdString()});
  const std::string message = ResolutionOKMessage(Setup->SSDEnergyResolution, rows);
  if (message.empty())
    close();
  else if (MessageDlgX)
    MessageDlgX->ShowInputError(message);
}

void TResolutionForm::CancelButtonClick() {
  // The edits have already changed Setup, so closing alone would keep them. The message goes out
  // after the copy, so that receivers find the restored values.
  if (Setup != nullptr) Setup->SSDEnergyResolution.SetEqual(OldDetectorResolution.get());
  SendMessageSetupChange(this, 0);
  close();
}

void TResolutionForm::HelpButtonClick() { OpenHelp("ResolutionForm", 1); }

}  // namespace zorvik::gui
