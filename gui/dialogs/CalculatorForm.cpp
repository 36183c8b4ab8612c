/*
 * Builds the window shared by the calculators and keeps its widgets in step with the logic object.
 * A control's handler writes the new input into FLogic and then calls SetValues, which refills the
 * energy, angle, target, isotope box and both sets of result lines from FLogic. The
 * incident-particle controls are refreshed apart from that, by IncidentParticleShown and
 * FillMassList. A derived form adds its groups to the layout after the constructor has run and
 * then calls FinishDesign. Each new showing presets FLogic before the controls are matched to it.
 */
#include "gui/dialogs/CalculatorForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "core/StringUtils.h"
#include "gui/main/Edits.h"

namespace zorvik::gui {

namespace {

// Geometry of the result lines in their scroll boxes (pixels): 15 high, or
// as high as the font needs, 4 apart.
constexpr int LineLeft = 16;
constexpr int LineHeight = 15;
constexpr int LineGap = 4;
// Lines a scroll box shows without scrolling.
constexpr int VisibleLines = 5;

QString Q(const std::string& S) { return QString::fromStdString(S); }

}  // namespace

QLineEdit* NewResultLine(QWidget* Parent) {
  auto* line = new QLineEdit(Parent);
  line->setReadOnly(true);
  line->setFrame(false);
  // Tab passes over the result lines, while a click still gives focus so that the text can be
  // selected and copied.
  line->setFocusPolicy(Qt::ClickFocus);
  QPalette palette = Parent->palette();
  // A line edit paints its background with the Base role, so giving it the Window colour makes the
  // line look like plain text on the form.
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  line->setPalette(palette);
  line->setFont(Parent->font());
  return line;
}

// FLogic is bound to *FLogicObject, not to the parameter, which is already empty after the move;
// FLogicObject must therefore stay declared before FLogic. Logic must not be null. FDesign is a
// reference too, so the design has to outlive the form.
TCalculatorForm::TCalculatorForm(std::unique_ptr<TCalculatorLogic> Logic,
                                 const TCalculatorDesign& Design, QWidget* AOwner)
    : TZorvikForm(AOwner), FLogicObject(std::move(Logic)), FLogic(*FLogicObject), FDesign(Design) {
  setWindowTitle(QString::fromUtf8(Design.Caption));
  setWindowFlag(Qt::WindowStaysOnTopHint);

  InputGroup = new QGroupBox(Client());

  // Incident particle: two columns, filled column by column.
  IncIonRadioGroup = new QGroupBox(QStringLiteral("Incident particle"), InputGroup);
  IncIonRadioGroup->setToolTip(QStringLiteral("Select the incident particle"));
  IncIonButtons = new QButtonGroup(this);
  auto* items = new QGridLayout(IncIonRadioGroup);
  const char* names[] = {"n", "H", "D", "\u00B3He", "\u2074He", "Other"};
  // The button id is the TIncidentItem value, and the same value indexes names, so both must keep
  // one order.
  for (int i = iiNeutron; i <= iiOther; ++i) {
    auto* button = new QRadioButton(QString::fromUtf8(names[i]), IncIonRadioGroup);
    IncIonButtons->addButton(button, i);
    // Three rows to a column: item 4 goes to row 4 % 3 = 1, column 4 / 3 = 1.
    items->addWidget(button, i % 3, i / 3);
  }

  OtherGroupBox = new QGroupBox(QStringLiteral("Other"), InputGroup);
  OtherGroupBox->setToolTip(
      QStringLiteral("If other incident ion is selected: Choose the incident ion"));
  ElementOtherEdit = new TElEdit(OtherGroupBox);
  ComboBox1 = new QComboBox(OtherGroupBox);
  const int shortWidth =
      ElementOtherEdit->fontMetrics().horizontalAdvance(QStringLiteral("000000"));
  ElementOtherEdit->setFixedWidth(shortWidth + 12);
  ComboBox1->setMinimumWidth(shortWidth + 30);
  auto* other = new QFormLayout(OtherGroupBox);
  other->addRow(QStringLiteral("Element"), ElementOtherEdit);
  other->addRow(QStringLiteral("Mass"), ComboBox1);

  EnergyNumEdit = new TNumEdit(InputGroup);
  AngleNumEdit = new TNumEdit(InputGroup);
  TargetEdit = new TElEdit(InputGroup);
  const int numberWidth =
      EnergyNumEdit->fontMetrics().horizontalAdvance(QStringLiteral("000000.000"));
  for (QLineEdit* edit :
       {static_cast<QLineEdit*>(EnergyNumEdit), static_cast<QLineEdit*>(AngleNumEdit),
        static_cast<QLineEdit*>(TargetEdit)})
    edit->setFixedWidth(numberWidth + 16);
  IsotopesCheck = new QCheckBox(QStringLiteral("Isotopes"), InputGroup);
  IsotopesCheck->setToolTip(QStringLiteral(
      "Check to calculate all isotopes. If unchecked: Mean mass of element will be used."));
  auto* values = new QFormLayout;
  values->addRow(QStringLiteral("Energy (keV)"), EnergyNumEdit);
  values->addRow(QStringLiteral("Scattering angle (deg)"), AngleNumEdit);
  values->addRow(QStringLiteral("Target element"), TargetEdit);
  values->addRow(QString(), IsotopesCheck);

  auto* input = new QHBoxLayout(InputGroup);
  input->addWidget(IncIonRadioGroup);
  input->addWidget(OtherGroupBox);
  input->addSpacing(8);
  input->addLayout(values);
  input->addStretch();

  // The result lines.
  ResultGroup = new QGroupBox(QString::fromUtf8(Design.ResultCaption), Client());
  auto* results = new QHBoxLayout(ResultGroup);
  const auto twoLines = [](const char* const(&Lines)[2]) {
    return QString::fromUtf8(Lines[0]) + QLatin1Char('\n') + QString::fromUtf8(Lines[1]);
  };
  results->addWidget(LineColumn(ScatterScrollBox, ScatterLabel, twoLines(Design.ScatterName),
                                QString::fromUtf8(Design.ScatterNameHint),
                                twoLines(Design.ScatterValue),
                                QString::fromUtf8(Design.ScatterValueHint)));
  results->addWidget(LineColumn(RecoilScrollBox, RecoilLabel, QString::fromUtf8(Design.RecoilName),
                                QString(), twoLines(Design.RecoilValue),
                                QString::fromUtf8(Design.RecoilValueHint)));
  results->addStretch();

  FFormLayout = new QVBoxLayout(Client());
  FFormLayout->addWidget(InputGroup);
  FFormLayout->addWidget(ResultGroup);

  // Handlers
  connect(IncIonButtons, &QButtonGroup::idClicked, this,
          [this](int Id) { IncIonRadioGroupClick(Id); });
  ElementOtherEdit->OnExit = [this](TEdit&) { ElementOtherEditExit(); };
  // Like idClicked and clicked on the buttons, activated reports only the user's choice. Filling
  // the controls from code therefore does not run these handlers.
  connect(ComboBox1, QOverload<int>::of(&QComboBox::activated), this,
          [this](int Index) { ComboBox1Change(Index); });
  EnergyNumEdit->OnExit = [this](TEdit&) { EnergyNumEditExit(); };
  AngleNumEdit->OnExit = [this](TEdit&) { AngleNumEditExit(); };
  TargetEdit->OnExit = [this](TEdit&) { TargetEditExit(); };
  connect(IsotopesCheck, &QCheckBox::clicked, this,
          [this](bool Checked) { IsotopesCheckClick(Checked); });

  // The group opens up in IncidentParticleShown once "Other" is the shown item.
  OtherGroupBox->setEnabled(false);
}

// Box and Lines are filled for the caller. All the line widgets are created here, hidden, so that
// ShowLines only has to change text, visibility and the content height. ResultGroup must exist
// already, as it becomes the parent.
QWidget* TCalculatorForm::LineColumn(QScrollArea*& Box,
                                     TArray1<QLineEdit*, MaxCalculatorLines>& Lines,
                                     const QString& Name, const QString& NameHint,
                                     const QString& Value, const QString& ValueHint) {
  auto* column = new QWidget(ResultGroup);
  Box = new QScrollArea(column);
  Box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Created without a parent because setWidget hands the content to the scroll area, which then
  // deletes it.
  auto* rows = new QWidget;
  Box->setWidget(rows);
  const int frame = Box->frameWidth();
  // With a font 16 pixels high the step is max(15, 18) + 4 = 22 and a line is 18 high; with one of
  // 12 it is max(15, 14) + 4 = 19. ShowLines uses the same step for both boxes.
  FLineStep = std::max(LineHeight, rows->fontMetrics().height() + 2) + LineGap;
  Box->setFixedSize(FDesign.BoxWidth, VisibleLines * FLineStep + 4 + 2 * frame);
  const int lineWidth = FDesign.BoxWidth - FDesign.LineMargin;
  for (int i = 1; i <= MaxCalculatorLines; ++i) {
    QLineEdit* line = NewResultLine(rows);
    // At a step of 22 the third line starts at 2 * 22 + 4 = 48.
    line->setGeometry(LineLeft, (i - 1) * FLineStep + 4, lineWidth, FLineStep - LineGap);
    line->hide();
    Lines[i] = line;
  }
  // No height yet: ShowLines sets it from the number of lines in use.
  rows->resize(LineLeft + lineWidth, 0);

  // The captions: the name column's at the names, the value column's
  // centred over a value of a usual length.
  auto* header = new QWidget(column);
  auto* nameLabel = new QLabel(Name, header);
  nameLabel->setToolTip(NameHint);
  auto* valueLabel = new QLabel(Value, header);
  valueLabel->setToolTip(ValueHint);
  valueLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  const QFontMetrics metrics = Lines[1]->fontMetrics();
  const std::string value = "1135.048";
  // A sample line in the real format locates the value column. The name has 4 characters and is
  // padded to 5, the value has 8 and so gets 17 - 4 = 13 blanks before it, which leaves 18
  // characters in front of the value.
  const std::string sample = CalculatorLineText("\u00B2\u2078Si", value);
  // The sizes are bytes, not characters, but cutting the value off the end by bytes is exact
  // because the line ends with that very string.
  const int prefix = metrics.horizontalAdvance(Q(sample.substr(0, sample.size() - value.size())));
  const int centre = frame + LineLeft + prefix + metrics.horizontalAdvance(Q(value)) / 2;
  const QSize nameSize = nameLabel->sizeHint();
  const QSize valueSize = valueLabel->sizeHint();
  // Room for two text lines at least, so a one-line caption alone does not make its header lower;
  // both labels are set against the bottom edge.
  const int height = std::max({nameSize.height(), valueSize.height(), 2 * metrics.height() + 2});
  nameLabel->setGeometry(frame + 4, height - nameSize.height(), nameSize.width(),
                         nameSize.height());
  // The value caption is centred over the values but starts no further left than 4 pixels after
  // the name caption. With frame 1, a name 60 wide, a value caption 80 wide, a box of 200 and
  // centre 130, the limits are 69 and 120 and the result is 90. The inner max keeps the upper
  // limit from falling below the lower one, which std::clamp does not allow.
  const int valueLeft =
      std::clamp(centre - valueSize.width() / 2, frame + 8 + nameSize.width(),
                 std::max(frame + 8 + nameSize.width(), FDesign.BoxWidth - valueSize.width()));
  valueLabel->setGeometry(valueLeft, height - valueSize.height(), valueSize.width(),
                          valueSize.height());
  header->setFixedSize(FDesign.BoxWidth, height);

  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(header);
  layout->addWidget(Box);
  return column;
}

// Call it once, after the last group is added: the stretch has to come below all groups, and the
// fixed size is taken from the size hint at this moment.
void TCalculatorForm::FinishDesign() {
  FFormLayout->addStretch();
  SetValues();
  setFixedSize(Client()->sizeHint());
}

// The guard works on PerformingSetValues, the flag that IncIonRadioGroupClick tests before it
// acts. When the guard tests false, the controls are left as they are.
void TCalculatorForm::SetValues() {
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  FillControls();
}

// Values come back from the logic, not from what was typed, so the target edit shows the name of
// the element that was loaded. Theta is kept in radians and shown in degrees: 2.8798 appears as
// 165.
void TCalculatorForm::FillControls() {
  EnergyNumEdit->SetNumber(3, FLogic.E0);
  AngleNumEdit->SetNumber(2, FLogic.Theta * DegPerRad);
  TargetEdit->setText(Q(Trim(FLogic.TargetElement.Name)));
  IsotopesCheck->setChecked(FLogic.Isotopes);
  ShowLines(ScatterLabel, ScatterScrollBox, FLogic.ScatterLines());
  ShowLines(RecoilLabel, RecoilScrollBox, FLogic.RecoilLines());
}

// Texts counts from 0 and Lines from 1. Texts beyond MaxCalculatorLines are dropped, and unused
// lines are hidden with their old text still in them.
void TCalculatorForm::ShowLines(TArray1<QLineEdit*, MaxCalculatorLines>& Lines, QScrollArea* Box,
                                const std::vector<std::string>& Texts) {
  const int n = std::min(static_cast<int>(Texts.size()), MaxCalculatorLines);
  for (int i = 1; i <= MaxCalculatorLines; ++i) {
    QLineEdit* line = Lines[i];
    if (i <= n) {
      line->setText(Q(Texts[static_cast<std::size_t>(i - 1)]));
      // Setting text leaves the cursor at its end, which would scroll a long line away from its
      // name.
      line->setCursorPosition(0);
    }
    line->setVisible(i <= n);
  }
  QWidget* rows = Box->widget();
  // The scroll range ends below the last used line: 3 lines at a step of 22 give 70 pixels, no
  // lines give 0.
  rows->resize(rows->width(), n > 0 ? n * FLineStep + 4 : 0);
}

// Expects FLogic.Projectile to be up to date. It does not refill the result lines, so callers
// follow it with SetValues.
void TCalculatorForm::IncidentParticleShown(int Item) {
  OtherGroupBox->setEnabled(Item == iiOther);
  ElementOtherEdit->setText(Q(FLogic.OtherParticleText()));
  FillMassList();
  ReadReactionList();
}

void TCalculatorForm::FillMassList() {
  int selected = -1;
  const std::vector<std::string> masses = FLogic.MassList(FDesign.RoundedMasses, selected);
  ComboBox1->clear();
  for (const std::string& mass : masses) ComboBox1->addItem(Q(mass));
  // An index of -1, given for an empty list, leaves nothing selected.
  ComboBox1->setCurrentIndex(selected);
}

// For "Other" the load changes nothing, so the previous particle stays and becomes the starting
// point in the opened group.
void TCalculatorForm::IncIonRadioGroupClick(int Item) {
  if (PerformingSetValues) return;
  FLogic.LoadIncidentItem(Item);
  IncidentParticleShown(Item);
  SetValues();
}

void TCalculatorForm::ElementOtherEditExit() {
  FLogic.LoadOtherParticle(ElementOtherEdit->text().toStdString());
  // The typed text is replaced by the name of the particle that the logic took from it.
  ElementOtherEdit->setText(Q(FLogic.OtherParticleText()));
  FillMassList();
  ReadReactionList();
  SetValues();
}

// Only the mass changes, so the list itself need not be filled again.
void TCalculatorForm::ComboBox1Change(int Index) {
  FLogic.ChooseMass(Index);
  ReadReactionList();
  SetValues();
}

void TCalculatorForm::EnergyNumEditExit() {
  FLogic.E0 = EnergyNumEdit->GetNumber();
  SetValues();
}

void TCalculatorForm::AngleNumEditExit() {
  FLogic.Theta = AngleNumEdit->GetNumber() * RadPerDeg;
  SetValues();
}

void TCalculatorForm::TargetEditExit() {
  FLogic.SetTargetName(TargetEdit->text().toStdString());
  ReadReactionList();
  SetValues();
}

// The logic reloads the target element, which can change how many result lines there are.
void TCalculatorForm::IsotopesCheckClick(bool Checked) {
  FLogic.SetIsotopes(Checked);
  SetValues();
}

void TCalculatorForm::showEvent(QShowEvent* Event) {
  // Restoring a minimised window is no new showing.
  if (!Event->spontaneous()) {
    // Must come first, since the item below is derived from the projectile copied here.
    FLogic.Preset();
    // The id is -1 while no button is checked, as on the first showing. A particle of mass 4.0026
    // then gives item 4, which differs, and the click path runs.
    const int current = IncIonButtons->checkedId();
    const int item = IncidentItemOf(FLogic.Projectile, current, FDesign.HydrogenForAnyZ);
    if (item != current && IncIonButtons->button(item) != nullptr) {
      // Selecting the item from code acts as the user's click.
      IncIonButtons->button(item)->setChecked(true);
      // setChecked does not emit idClicked, so the handler is called directly. For items other
      // than "Other" it loads the particle from the element table, which replaces the mass copied
      // by Preset.
      IncIonRadioGroupClick(item);
    } else {
      // The same item: the controls still show the particle just copied.
      IncidentParticleShown(item);
      SetValues();
    }
    // Centred on the first showing only; later showings leave the window where the user put it.
    if (!FCentred) {
      FCentred = true;
      const QRect area = WorkArea();
      if (!area.isEmpty()) move(area.center() - rect().center());
    }
  }
  TZorvikForm::showEvent(Event);
}

}  // namespace zorvik::gui
