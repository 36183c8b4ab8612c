/*
 * Lets the user give separate energy calibrations for several ion species and works directly on
 * Setup->Calibration. On showing, the form saves a copy in OldCalibration and fills the rows;
 * leaving an edit runs SetValues, which passes the visible rows to ApplyCalibrationRows and shows
 * them again. OK therefore only checks the ion names and closes, while Cancel puts the saved copy
 * back. NumElements says how many of the ready-made rows are in use.
 */
#include "gui/dialogs/CalibrationForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "core/MessageDlgX.h"
#include "gui/dialogs/HelpHook.h"
#include "gui/main/Edits.h"
#include "gui/main/Messages.h"
#include "simulation/Detector.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"

namespace zorvik::gui {

// Set by the constructor and cleared by the destructor, there only if it still points to the form
// being destroyed.
TCalibrationForm* CalibrationForm = nullptr;

namespace {

// Rows shown without scrolling.
constexpr int ShownRows = 6;

// An edit wide enough for Sample within its frame and margins.
int EditWidth(const QWidget& W, const char* Sample) {
  return W.fontMetrics().horizontalAdvance(QString::fromLatin1(Sample)) + 14;
}

// Halves round to even: a label at x 4, 80 wide, over an edit 61 wide gives 9.5, rounded to 10, so
// the edit starts at 14 when XOffset is 0.
int CentredLeft(const QLabel* Label, int EditWidth, int XOffset) {
  return Label->x() + static_cast<int>(std::nearbyint((Label->width() - EditWidth) / 2.0)) -
         XOffset;
}

}  // namespace

// --- TCalibrationInput

TCalibrationInput::TCalibrationInput(QWidget* Parent) {
  // The edits are children of Parent, which deletes them; the row only keeps pointers. In column
  // order b is the offset, a the energy per channel and c the quadratic term.
  ElementEdit = new TElEdit(Parent);
  CalibbEdit = new TNumEdit(Parent);
  CalibaEdit = new TNumEdit(Parent);
  CalibcEdit = new TNumEdit(Parent);
  ElementEdit->setFixedWidth(EditWidth(*ElementEdit, "MMM"));
  CalibbEdit->setFixedWidth(EditWidth(*CalibbEdit, "-1000.000"));
  CalibaEdit->setFixedWidth(EditWidth(*CalibaEdit, "-1000.000"));
  CalibcEdit->setFixedWidth(EditWidth(*CalibcEdit, "-1.0000E-06"));
  CalibbEdit->setText(QStringLiteral("0"));
  CalibaEdit->setText(QStringLiteral("1"));
  CalibcEdit->setText(QStringLiteral("0"));
}

void TCalibrationInput::SetVisible(bool Value) {
  FVisible = Value;
  for (QWidget* w :
       std::initializer_list<QWidget*>{ElementEdit, CalibbEdit, CalibaEdit, CalibcEdit})
    w->setVisible(Value);
}

void TCalibrationInput::SetTop(int Value) {
  FTop = Value;
  for (QWidget* w :
       std::initializer_list<QWidget*>{ElementEdit, CalibbEdit, CalibaEdit, CalibcEdit})
    w->move(w->x(), Value);
}

// Taken from the size hint, so it is usable before the edits have been laid out. One height serves
// all four edits.
int TCalibrationInput::Height() const { return ElementEdit->sizeHint().height(); }

// The labels need their final position and width before this call, since each edit is centred
// under its label. The vertical position is the one last given to SetTop.
void TCalibrationInput::SetLeft(QLabel* L1, QLabel* L2, QLabel* L3, QLabel* L4, int XOffset) {
  const std::initializer_list<std::pair<QWidget*, QLabel*>> pairs{
      {ElementEdit, L1}, {CalibbEdit, L2}, {CalibaEdit, L3}, {CalibcEdit, L4}};
  for (const auto& [edit, label] : pairs) {
    edit->resize(edit->width(), Height());
    edit->move(CentredLeft(label, edit->width(), XOffset), FTop);
  }
}

// Qt hides a widget that gets a new parent, so the row has to be made visible again afterwards.
void TCalibrationInput::SetParent(QWidget* Parent) {
  for (QWidget* w :
       std::initializer_list<QWidget*>{ElementEdit, CalibbEdit, CalibaEdit, CalibcEdit})
    w->setParent(Parent);
}

// --- TCalibrationForm

TCalibrationForm::TCalibrationForm(QWidget* AOwner)
    : TZorvikForm(AOwner), OldCalibration(std::make_unique<TCalibration>()) {
  CalibrationForm = this;
  setWindowTitle(QStringLiteral("Energy Calibration"));
  setWindowFlag(Qt::Tool);

  NumIonsEdit = new TNumEdit(Client());
  NumIonsEdit->setFixedWidth(EditWidth(*NumIonsEdit, "1000"));
  NumIonsEdit->setToolTip(
      QStringLiteral("Number of ion species with diffent energy calibration from default."));

  CalibrationScrollBox = new QScrollArea(Client());
  CalibrationScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  CalibrationScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* rows = new QWidget;
  CalibrationScrollBox->setWidget(rows);

  // The column labels head the rows.
  IonNameLabel = new QLabel(QStringLiteral("Ion"), rows);
  OffsetLabel = new QLabel(QStringLiteral("Offset\n(keV)"), rows);
  EnergyPerChannelLabel = new QLabel(QStringLiteral("Energy/channel\n(keV/ch)"), rows);
  QuadraticLabel = new QLabel(QStringLiteral("Quadratic\n(keV/ch\u00B2)"), rows);
  // The first row is built before the labels are placed because its edit widths help to set the
  // column widths. The loop below takes it over as row 1.
  auto* first = new TCalibrationInput(rows);
  const std::array<QWidget*, 4> firstEdits{first->ElementEdit, first->CalibbEdit, first->CalibaEdit,
                                           first->CalibcEdit};
  const std::array<QLabel*, 4> labels{IonNameLabel, OffsetLabel, EnergyPerChannelLabel,
                                      QuadraticLabel};
  int x = 4;
  int labelHeight = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    labels[i]->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    labels[i]->adjustSize();
    // A column is as wide as the wider of label and edit: 90 and 75 give 90, and the next column
    // starts at 4 + 90 + 8 = 102.
    const int width = std::max(labels[i]->width(), firstEdits[i]->width());
    labels[i]->setGeometry(x, 4, width, labels[i]->height());
    labelHeight = std::max(labelHeight, labels[i]->height());
    x += width + 8;
  }
  // With one common height the bottom-aligned captions all end on the same line.
  for (QLabel* label : labels) label->setFixedHeight(labelHeight);
  const int rowsTop = 4 + labelHeight + 4;

  for (int i = 1; i <= MaxSpeciesRows; ++i) {
    auto& row = CalibrationInput[i];
    row.reset(i == 1 ? first : new TCalibrationInput(rows));
    // With labels 30 high and edits 22 high, rowsTop is 38 and row 2 lies at 38 + 26 + 4 = 68.
    row->SetTop(rowsTop + (i - 1) * (row->Height() + 4) + 4);
    row->SetLeft(IonNameLabel, OffsetLabel, EnergyPerChannelLabel, QuadraticLabel, 0);
    row->SetVisible(false);
    // Rows start at 1, 5, 9 and so on, which leaves four places for the four edits of each.
    row->SetTabOrder(4 * i - 3);
    for (TEdit* edit : std::initializer_list<TEdit*>{row->ElementEdit, row->CalibbEdit,
                                                     row->CalibaEdit, row->CalibcEdit})
      edit->OnExit = [this](TEdit&) { SetValues(); };
  }
  const int rowHeight = CalibrationInput[1]->Height() + 4;
  rows->resize(x, rowsTop + MaxSpeciesRows * rowHeight + 4);
  const int bar = CalibrationScrollBox->verticalScrollBar()->sizeHint().width();
  const int frame = 2 * CalibrationScrollBox->frameWidth();
  // The bar is always on, so its width is added to that of the columns. The height fits the labels
  // and ShownRows rows; further rows are reached by scrolling.
  CalibrationScrollBox->setFixedSize(x + bar + frame, rowsTop + ShownRows * rowHeight + 4 + frame);

  auto* note = new QVBoxLayout;
  note->setSpacing(0);
  for (const char* line :
       {"Different energy calibrations for different ion ", "species may be used.",
        "If no energy calibration is given here the default ",
        "calibration from the previous form is used."})
    note->addWidget(new QLabel(QString::fromLatin1(line).trimmed(), Client()));

  const TButtonRow closing = AddButtonRow();
  OKButton = closing.OK;
  CancelButton = closing.Cancel;
  HelpButton = closing.Help;
  QHBoxLayout* buttons = closing.Layout;

  QHBoxLayout* number = AddNumberRow(QStringLiteral("Number of ion species:"), NumIonsEdit);
  auto* form = new QVBoxLayout(Client());
  form->addLayout(number);
  form->addWidget(CalibrationScrollBox);
  form->addLayout(note);
  form->addLayout(buttons);

  NumIonsEdit->OnExit = [this](TEdit&) { NumIonsEditExit(); };
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
  resize(Client()->sizeHint());
}

TCalibrationForm::~TCalibrationForm() {
  // The rows' edits belong to the scroll box's content, which goes with the form.
  if (CalibrationForm == this) CalibrationForm = nullptr;
}

void TCalibrationForm::ShowRow(TCalibrationInput& Row, const TCalibrationRow& Values) {
  Row.ElementEdit->setText(QString::fromStdString(Values.Element));
  Row.CalibaEdit->SetNumber(4, Values.a);
  Row.CalibbEdit->SetNumber(3, Values.b);
  Row.CalibcEdit->SetNumber(4, Values.c);
}

// Row i of the form becomes element i - 1 of the vector. The values go in as name, b, a, c, the
// order in which TCalibrationRow is filled here and in showEvent.
std::vector<TCalibrationRow> TCalibrationForm::VisibleRows() {
  std::vector<TCalibrationRow> rows;
  for (int i = 1; i <= NumElements; ++i) {
    TCalibrationInput& row = *CalibrationInput[i];
    rows.push_back({row.ElementEdit->text().toStdString(), row.CalibbEdit->GetNumber(),
                    row.CalibaEdit->GetNumber(), row.CalibcEdit->GetNumber()});
  }
  return rows;
}

// Does more than show: it reads the visible rows back from their edits and passes them on with the
// live calibration. The edits must therefore hold the wanted values before the call, as showEvent
// ensures.
void TCalibrationForm::SetValues() {
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard || Setup == nullptr) return;
  NumIonsEdit->SetNumber(0, NumElements);
  for (int i = 1; i <= MaxSpeciesRows; ++i) {
    TCalibrationInput& row = *CalibrationInput[i];
    row.SetVisible(i <= NumElements);
    // Unused rows lose their ion name, so a row that comes into use later starts as "XX" and not
    // with an earlier ion.
    if (i > NumElements) row.ElementEdit->setText(QStringLiteral("XX"));
  }
  // The scroll range ends below the last visible row.
  QWidget* content = CalibrationScrollBox->widget();
  // The max keeps the index valid when there are no rows; the content then ends at the top of row
  // 1, below the labels.
  const TCalibrationInput& last = *CalibrationInput[std::max(NumElements, 1)];
  content->resize(content->width(), NumElements > 0 ? last.Top() + last.Height() + 4 : last.Top());
  std::vector<TCalibrationRow> rows = VisibleRows();
  ApplyCalibrationRows(Setup->Calibration, rows);
  // Shown from the vector after the call, so the edits follow whatever the call left in it.
  for (int i = 1; i <= NumElements; ++i) ShowRow(*CalibrationInput[i], rows[i - 1]);
}

void TCalibrationForm::showEvent(QShowEvent* Event) {
  // Restoring a minimised window must not get in here, or the saved copy would be overwritten with
  // values already edited and Cancel could no longer undo them.
  if (!Event->spontaneous() && Setup != nullptr) {
    OldCalibration->SetEqual(&Setup->Calibration);
    const std::vector<TCalibrationRow> rows = CalibrationRowsOf(Setup->Calibration);
    // Needed before the rows are filled and before SetValues, which both go by this count.
    NumElements = static_cast<int>(rows.size());
    const TCalibrationData& d = Setup->Calibration.DefaultCalibration();
    // Rows not in use receive the default calibration, so raising the number of species offers its
    // values as a start. Their name text is kept.
    for (int i = 1; i <= MaxSpeciesRows; ++i)
      ShowRow(*CalibrationInput[i],
              i <= NumElements
                  ? rows[i - 1]
                  : TCalibrationRow{CalibrationInput[i]->ElementEdit->text().toStdString(), d.b,
                                    d.a, d.c});
    SetValues();
  }
  TZorvikForm::showEvent(Event);
}

void TCalibrationForm::NumIonsEditExit() {
  // SetValues writes the clamped number back into the edit.
  NumElements = ClampNumSpecies(NumIonsEdit->GetNumber());
  SetValues();
}

void TCalibrationForm::OKButtonClick() {
  if (Setup == nullptr) return;
  std::vector<TCalibrationRow> rows;
  // Only the names are handed over for the check; the numbers already went through SetValues when
  // their edits were left. Any message keeps the window open.
  for (int i = 1; i <= NumElements; ++i)
    rows.push_back({CalibrationInput[i]->ElementEdit->text().toStdString()});
  const std::string message = CalibrationOKMessage(Setup->Calibration, rows);
  if (message.empty())
    close();
  else if (MessageDlgX)
    MessageDlgX->ShowInputError(message);
}

void TCalibrationForm::CancelButtonClick() {
  // The saved values go back before the message is sent, so that a receiver reading Setup finds
  // the restored calibration.
  if (Setup != nullptr) Setup->Calibration.SetEqual(OldCalibration.get());
  SendMessageSetupChange(this, 0);
  close();
}

void TCalibrationForm::HelpButtonClick() { OpenHelp("CalibrationForm", 1); }

}  // namespace zorvik::gui
