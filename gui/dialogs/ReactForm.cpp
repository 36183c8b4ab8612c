/*
 * Lets the user choose, element by element of the target, which cross-section data sets to use and
 * over which energy window. FormShow backs up the global list and collects the elements; SetValues
 * then rebuilds the rows of the active element from that list. Check boxes, energy fields and the
 * selection buttons change the global list at once. OK therefore only checks for overlaps and
 * marks the list as chosen by the user, while Cancel copies the backup back. The backup is reset
 * when the window is hidden, so it serves only between show and hide.
 */
#include "gui/dialogs/ReactForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "gui/dialogs/HelpHook.h"
#include "gui/dialogs/ReactLogic.h"
#include "gui/main/Edits.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Isotope.h"
#include "physics/transport/Layer.h"
#include "physics/transport/Target.h"
#include "platform/MessagePresenter.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "validation/ValidateCrossSec.h"

namespace zorvik::gui {

TReactForm* ReactForm = nullptr;

namespace {

// AngleRange is kept in radians and shown in degrees; 5 degrees are about 0.0873 rad.
constexpr double DegToRad = 0.017453292519943295;
constexpr double RadToDeg = 57.29577951308232;

// The isotopes of a stack point into the list's data sets until the next
// Init; a list restored by Cancel frees those sets, so the pointers go.
void DropCrSecReferences(TTarget* T) {
  if (!T) return;
  // Layers, elements and isotopes are numbered from 1, so the loops include the count itself.
  // Empty slots are skipped.
  for (int l = 1; l <= T->Layer.Count(); ++l) {
    TLayer* layer = T->Layer[l].get();
    if (!layer) continue;
    for (int e = 1; e <= layer->NumElements; ++e) {
      TElement* el = layer->Element[e].get();
      if (!el) continue;
      for (int i = 1; i <= el->NumIsotopes; ++i)
        if (TIsotope* iso = el->Isotope[i].get()) {
          // The count goes to zero together with the pointers, so a loop over the data sets does
          // not reach a cleared entry.
          iso->NumCrSecs = 0;
          iso->CrSecData = {};
        }
    }
  }
}

QColor FromColorRef(std::uint32_t C) {
  // Red sits in the lowest byte, then green, then blue: 0x0000FF is pure red and 0xFF0000 pure
  // blue. The top byte is ignored.
  return QColor(static_cast<int>(C & 0xff), static_cast<int>((C >> 8) & 0xff),
                static_cast<int>((C >> 16) & 0xff));
}

std::uint32_t ToColorRef(const QColor& C) {
  // The reverse of FromColorRef; an alpha value is lost.
  return static_cast<std::uint32_t>(C.red()) | (static_cast<std::uint32_t>(C.green()) << 8) |
         (static_cast<std::uint32_t>(C.blue()) << 16);
}

}  // namespace

// ------------------------------------------------------------ row

TReactInput::TReactInput(QWidget* Parent) : QFrame(Parent) {
  setFrameShape(QFrame::NoFrame);
  CheckBox = new QCheckBox(this);
  Name2Label = new QLabel(this);
  EMinLabel = new QLabel(QStringLiteral("from Emin (keV)"), this);
  EMinEdit = new TNumEdit(this);
  EMaxLabel = new QLabel(QStringLiteral("to Emax (keV)"), this);
  EMaxEdit = new TNumEdit(this);
  SetPositions();
}

void TReactInput::SetPositions() {
  CheckBox->setGeometry(4, 6, 600, 16);
  Name2Label->move(4, 30);
  Name2Label->adjustSize();
  // The energy window's labels and edits on one line: each edit after its
  // label, however wide the font makes the label.
  constexpr int top = 51, height = 23, gap = 6;
  // Room for an energy of 3 decimals in exponent form ("1.000E+06").
  const int editWidth = std::max(90, EMinEdit->fontMetrics().horizontalAdvance("8.888E+088") + 12);
  // The labels must have their final size before the lines below read their geometry.
  EMinLabel->adjustSize();
  EMaxLabel->adjustSize();
  // Centres a label on the height of the edits: a label 15 pixels high starts at 51 + (23 - 15) /
  // 2 = 55.
  const auto centred = [](const QLabel* L) { return top + (height - L->height()) / 2; };
  EMinLabel->move(4, centred(EMinLabel));
  // 124 is the usual start, and a wide label pushes the edit further right: if the label ends at
  // 100 the edit starts at 124, if it ends at 130 at 136. The next label and edit follow the same
  // pattern, so they must be placed from left to right.
  EMinEdit->setGeometry(std::max(124, EMinLabel->geometry().right() + gap), top, editWidth, height);
  EMaxLabel->move(std::max(264, EMinEdit->geometry().right() + 4 * gap), centred(EMaxLabel));
  EMaxEdit->setGeometry(std::max(374, EMaxLabel->geometry().right() + gap), top, editWidth, height);
  resize(width(), ReactRowHeight);
}

void TReactInput::SetValues(int ACrsecNr, const std::string& Name, const std::string& Name2,
                            bool Selected, double EMin, double EMax) {
  // The number of the data set in the global list, by which the row is tied to its entry.
  CrSecNr = ACrsecNr;
  CheckBox->setText(QString::fromStdString(Name));
  CheckBox->setChecked(Selected);
  Name2Label->setText(QString::fromStdString(Name2));
  Name2Label->adjustSize();
  EMinEdit->SetNumber(3, EMin);
  EMaxEdit->SetNumber(3, EMax);
  // Called last because the width depends on the label just resized; 0 asks for the smallest width
  // that fits.
  SetWidth(0);
}

void TReactInput::SetWidth(int Value) {
  int w = Value;
  if (parentWidget())
    w = std::max(w, parentWidget()->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  w = std::max(w, 2 * CheckBox->x() + CheckBox->width());
  w = std::max(w, 2 * Name2Label->x() + Name2Label->width());
  // right() in Qt is the last pixel inside the rectangle, hence the + 1.
  w = std::max(w, EMaxEdit->geometry().right() + 1 + Name2Label->x());
  resize(w, ReactRowHeight);
}

void TReactInput::SetColor(std::uint32_t Color) {
  // A child widget does not paint its palette's window colour unless it fills its own background.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, FromColorRef(Color));
  setPalette(p);
}

bool TReactInput::Checked() const { return CheckBox->isChecked(); }

// ------------------------------------------------------------ form

TReactForm::TReactForm(QWidget* AOwner)
    : TZorvikForm(AOwner),
      AngleRange(DefaultAngleRange),
      OldListOfCrSecs(std::make_unique<TListOfCrSecs>()) {
  ReactForm = this;
  setObjectName(QStringLiteral("ReactForm"));
  setWindowTitle(QStringLiteral("Reactions"));

  auto* top = new QGroupBox(Client());
  ElNumLabel = new QLabel(top);
  QFont bold = ElNumLabel->font();
  bold.setBold(true);
  ElNumLabel->setFont(bold);
  PrevButton = new QPushButton(style()->standardIcon(QStyle::SP_ArrowLeft),
                               QStringLiteral("Prev. element"), top);
  NextButton = new QPushButton(style()->standardIcon(QStyle::SP_ArrowRight),
                               QStringLiteral("Next element"), top);
  auto* topRow = new QHBoxLayout(top);
  topRow->addWidget(ElNumLabel, 1);
  topRow->addWidget(PrevButton);
  topRow->addWidget(NextButton);

  auto* group = new QGroupBox(Client());
  auto* heading = new QLabel(QStringLiteral("Scattering and reactions with "), group);
  heading->setFont(bold);
  ElLabel = new QLabel(group);
  ElLabel->setFont(bold);
  ScrollBox = new QScrollArea(group);
  // Created without a parent because setWidget hands it over to the scroll area.
  RowBox = new QWidget;
  ScrollBox->setWidget(RowBox);
  // SetValues sets the size of RowBox itself; the scroll range follows from that size.
  ScrollBox->setWidgetResizable(false);
  ScrollBox->setMinimumSize(640, 300);
  RutherfordButton = new QPushButton(QStringLiteral("&Rutherford"), group);
  RutherfordButton->setToolTip(QStringLiteral("Select Rutherford cross-sections for this element"));
  NoRutherfordButton = new QPushButton(QStringLiteral("&No Rutherford"), group);
  NoRutherfordButton->setToolTip(
      QStringLiteral("Unselect Rutherford cross-sections for this element"));
  MorvantisButton = new QPushButton(QStringLiteral("&Morvantis"), group);
  MorvantisButton->setToolTip(QStringLiteral("Select Morvantis cross-sections for this element"));
  NoMorvantisButton = new QPushButton(QStringLiteral("No M&orvantis"), group);
  NoMorvantisButton->setToolTip(
      QStringLiteral("Unselect Morvantis cross-sections for this element"));
  FilterCheck = new QCheckBox(QStringLiteral("Filter angles (Range +-deg)"), group);
  FilterCheck->setChecked(true);
  FilterCheck->setToolTip(QString::fromUtf8(
      "If checked only cross-section data for reaction angles within +-5\u00b0 of scattering "
      "angles are shown."));
  AngleRangeEdit = new TNumEdit(group);
  AngleRangeEdit->setFixedWidth(60);
  auto* headRow = new QHBoxLayout;
  headRow->setSpacing(0);
  headRow->addWidget(heading);
  headRow->addWidget(ElLabel);
  headRow->addStretch(1);
  // The angle filter beside the heading, the four choice buttons below the
  // rows: the window stays narrow enough for a small screen.
  headRow->addWidget(FilterCheck);
  headRow->addSpacing(6);
  headRow->addWidget(AngleRangeEdit);
  auto* buttons = new QHBoxLayout;
  for (QWidget* w :
       {static_cast<QWidget*>(RutherfordButton), static_cast<QWidget*>(NoRutherfordButton),
        static_cast<QWidget*>(MorvantisButton), static_cast<QWidget*>(NoMorvantisButton)})
    buttons->addWidget(w);
  buttons->addStretch(1);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addLayout(headRow);
  groupLayout->addWidget(ScrollBox, 1);
  groupLayout->addLayout(buttons);

  OKButton = new QPushButton(QStringLiteral("&OK"), Client());
  OKButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("&Cancel"), Client());
  HelpButton = new QPushButton(QStringLiteral("&Help"), Client());
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(OKButton);
  bottom->addWidget(CancelButton);
  bottom->addWidget(HelpButton);
  auto* layout = new QVBoxLayout(Client());
  layout->addWidget(top);
  layout->addWidget(group, 1);
  layout->addLayout(bottom);
  SetDefaultButton(OKButton);
  SetCancelButton(CancelButton);
  SetCentredOnScreen(true);

  connect(PrevButton, &QPushButton::clicked, this, [this] { PrevButtonClick(); });
  connect(NextButton, &QPushButton::clicked, this, [this] { NextButtonClick(); });
  connect(RutherfordButton, &QPushButton::clicked, this, [this] { RutherfordButtonClick(); });
  connect(NoRutherfordButton, &QPushButton::clicked, this, [this] { NoRutherfordButtonClick(); });
  connect(MorvantisButton, &QPushButton::clicked, this, [this] { MorvantisButtonClick(); });
  connect(NoMorvantisButton, &QPushButton::clicked, this, [this] { NoMorvantisButtonClick(); });
  // The clicked signal comes from the user only, not from setChecked in the code.
  connect(FilterCheck, &QCheckBox::clicked, this, [this] { SetValues(); });
  AngleRangeEdit->OnExit = [this](TEdit&) {
    // Typed in degrees, kept in radians; SetValues writes the range back to the field in degrees.
    AngleRange = AngleRangeEdit->GetNumber() * DegToRad;
    SetValues();
  };
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  connect(HelpButton, &QPushButton::clicked, this, [] { OpenHelp("ReactForm", 1); });
}

TReactForm::~TReactForm() {
  if (ReactForm == this) ReactForm = nullptr;
}

void TReactForm::showEvent(QShowEvent* Event) {
  TZorvikForm::showEvent(Event);
  // The window system sends spontaneous show events, for instance when a minimised window returns.
  // Running FormShow then would overwrite the backup with the edited list and jump back to the
  // first element.
  if (!Event->spontaneous()) FormShow();
}

void TReactForm::hideEvent(QHideEvent* Event) {
  TZorvikForm::hideEvent(Event);
  OldListOfCrSecs->Reset();
}

void TReactForm::FormShow() {
  // Must happen before any row can change the list, as Cancel restores exactly this copy.
  if (::ListOfCrSecs) OldListOfCrSecs->SetEqual(*::ListOfCrSecs);
  // Emptied first, so that no elements of an earlier target remain when there is no target now.
  NumElements = 0;
  Z = {};
  if (::Target) ::Target->MakeListOfElements(NumElements, Z, 0.0);
  ElNumLabel->setText(QString::fromStdString(
      ConcatWords("Total number of elements in the target:", std::to_string(NumElements))));
  FActiveElement = ClampElement(1, NumElements);
  // Back to the top before SetValues, which keeps the scroll position it finds.
  ScrollBox->verticalScrollBar()->setValue(0);
  SetValues();
}

void TReactForm::SetActiveElement(int Value) {
  // Values outside the range are brought back into it, so callers may pass the neighbouring number
  // without checking.
  FActiveElement = ClampElement(Value, NumElements);
  ScrollBox->verticalScrollBar()->setValue(0);
  SetValues();
}

void TReactForm::SetValues() {
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  // The rebuild below replaces all rows and may move the scroll bar, so its position is saved now
  // and put back at the end.
  const int scroll = ScrollBox->verticalScrollBar()->value();
  // False for an empty target or a missing list. Z is then not indexed, the buttons are disabled
  // and no rows are made.
  const bool any = NumElements > 0 && FActiveElement >= 1 && ::ListOfCrSecs;
  PrevButton->setEnabled(any && PrevElementEnabled(FActiveElement, NumElements));
  NextButton->setEnabled(any && NextElementEnabled(FActiveElement, NumElements));
  for (QPushButton* b : {RutherfordButton, NoRutherfordButton, MorvantisButton, NoMorvantisButton})
    b->setEnabled(any);
  const int z = any ? Z[FActiveElement] : 0;
  ElLabel->setText(any && ListOfElements ? QString::fromStdString(ListOfElements->ElementName(z))
                                         : QString());
  RowBox->hide();
  // The rows are deleted directly, not later through the event loop. Handlers of a row must
  // therefore not call SetValues, or the row would be destroyed while its own handler is running.
  for (TReactInput* r : ReactInputs) delete r;
  ReactInputs.clear();

  std::vector<TReactRow> rows = any ? ReactRowsOf(*::ListOfCrSecs, z) : std::vector<TReactRow>{};
  const double theta = ::Setup ? ::Setup->Theta() : 0.0;
  for (TReactRow& r : rows)
    r.Visible = !FilterCheck->isChecked() || FilterShows(r, theta, AngleRange);
  // The order has to be final before StackReactRows, since Top is where each row is placed below.
  SortReactRows(rows);
  ColourReactRows(rows, ToColorRef(palette().color(QPalette::Button)));
  StackReactRows(rows);

  AngleRangeEdit->setEnabled(FilterCheck->isChecked());
  AngleRangeEdit->SetNumber(1, AngleRange * RadToDeg);

  int maxWidth = 0, bottom = 4;
  QWidget* previous = nullptr;
  for (const TReactRow& row : rows) {
    const TCrSecData& d = *::ListOfCrSecs->CrSecData[row.CrSecNr];
    auto* input = new TReactInput(RowBox);
    input->SetValues(row.CrSecNr, d.Reaction, d.Source, ::ListOfCrSecs->Choose[row.CrSecNr], d.EMin,
                     d.EMax);
    input->setVisible(row.Visible);
    input->SetColor(row.Color);
    input->move(4, row.Top);
    // Only visible rows extend the box and join the tab chain, which leads from the last energy
    // field of one row to the check box of the next. Counting hidden rows would leave blank space
    // at the end.
    if (row.Visible) {
      bottom = row.Top + ReactRowHeight;
      if (previous) setTabOrder(previous, input->CheckBox);
      previous = input->EMaxEdit;
    }
    maxWidth = std::max(maxWidth, input->width());
    // Copied for the handlers, because rows is a local vector and is gone when they run.
    const int nr = row.CrSecNr;
    connect(input->CheckBox, &QCheckBox::clicked, this, [nr](bool Checked) {
      if (::ListOfCrSecs) ::ListOfCrSecs->Choose[nr] = Checked;
    });
    // Stores the entry in the global list at once and shows it again in the usual number format.
    // The handler belongs to the edit it refers to through input, so both end together.
    input->EMinEdit->OnExit = [nr, input](TEdit&) {
      ::ListOfCrSecs->CrSecData[nr]->EMin = input->EMinEdit->GetNumber();
      input->EMinEdit->SetNumber(3, ::ListOfCrSecs->CrSecData[nr]->EMin);
    };
    input->EMaxEdit->OnExit = [nr, input](TEdit&) {
      ::ListOfCrSecs->CrSecData[nr]->EMax = input->EMaxEdit->GetNumber();
      input->EMaxEdit->SetNumber(3, ::ListOfCrSecs->CrSecData[nr]->EMax);
    };
    ReactInputs.push_back(input);
  }
  // A second pass, because the largest width is known only when all rows exist: rows of 608 and
  // 650 pixels both become 650, and their colours end at the same edge.
  for (TReactInput* r : ReactInputs) r->SetWidth(maxWidth);
  // Allows 4 pixels on either side of the rows, but is never narrower than the visible area.
  RowBox->resize(std::max(maxWidth + 8, ScrollBox->viewport()->width()), bottom + 4);
  RowBox->show();
  QScrollBar* bar = ScrollBox->verticalScrollBar();
  // The new element list or filter may give a shorter box, so the old position is limited to the
  // new maximum. RowBox must have its new size by now.
  bar->setValue(std::min(scroll, bar->maximum()));
}

void TReactForm::PrevButtonClick() { SetActiveElement(FActiveElement - 1); }
void TReactForm::NextButtonClick() { SetActiveElement(FActiveElement + 1); }

void TReactForm::RutherfordButtonClick() {
  // FActiveElement is below 1 when the target has no elements, and Z must not be read then. After
  // the change SetValues rebuilds the rows, so the check boxes show the new choice.
  if (FActiveElement < 1 || !::ListOfCrSecs) return;
  ::ListOfCrSecs->SelectRutherford(Z[FActiveElement]);
  SetValues();
}

void TReactForm::NoRutherfordButtonClick() {
  if (FActiveElement < 1 || !::ListOfCrSecs) return;
  ::ListOfCrSecs->UnselectRutherford(Z[FActiveElement]);
  SetValues();
}

void TReactForm::MorvantisButtonClick() {
  // Setup is required as well, because this selection depends on the scattering angle.
  if (FActiveElement < 1 || !::ListOfCrSecs || !::Setup) return;
  ::ListOfCrSecs->SelectMorvantis(Z[FActiveElement], ::Setup->Theta(), true);
  SetValues();
}

void TReactForm::NoMorvantisButtonClick() {
  if (FActiveElement < 1 || !::ListOfCrSecs) return;
  ::ListOfCrSecs->UnselectMorvantis(Z[FActiveElement], true);
  SetValues();
}

void TReactForm::OKButtonClick() {
  if (!::ListOfCrSecs) return;
  // Only a list without invalid overlaps closes the window. Otherwise the window stays open and
  // the message explains what to change.
  if (TValidateListOfCrSecs::IsValidOverlap(*::ListOfCrSecs)) {
    ::ListOfCrSecs->SetUserSelected(true);
    SetModalResult(zorvik::platform::mrOk);
    return;
  }
  // Filled by the check that has just failed, so it must be read before another validation runs.
  const TWarningItem& w = TValidate::WarningItem;
  if (MessageDlgX) MessageDlgX->ShowInformation(w.Title, w.Details + "\r\n\r\n" + w.Action);
}

void TReactForm::CancelButtonClick() {
  if (::ListOfCrSecs) {
    ::ListOfCrSecs->SetEqual(*OldListOfCrSecs);
    // All four stacks can hold isotopes that point into the replaced data sets, not only the
    // target. Null stacks are skipped by the function.
    for (TTarget* t : {::Target, ::TargetOut, ::Foil, ::Window}) DropCrSecReferences(t);
  }
  SetModalResult(zorvik::platform::mrCancel);
}

TReactForm& ReactFormInstance(QWidget* Owner) {
  // The constructor enters the new form in ReactForm, so the result of new needs no variable.
  if (!ReactForm) new TReactForm(Owner);
  return *ReactForm;
}

// Deleting a null pointer does nothing, and the destructor clears ReactForm, so a later
// ReactFormInstance creates a fresh form.
void FreeReactForm() { delete ReactForm; }

}  // namespace zorvik::gui
