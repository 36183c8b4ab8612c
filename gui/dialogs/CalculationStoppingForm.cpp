/*
 * Calculates stopping power, energy loss and straggling for an ion kept in Projectile and E0. The
 * handlers first move the user's input into Projectile, Element or E0 and then call SetValues,
 * which rewrites the edits from those members, refills the lists and shows new results. Input that
 * has not been stored in a member before SetValues is therefore overwritten. The particle buttons
 * follow the projectile's mass through SetIncIonRadioGroupItemIndex, which the constructor and
 * showEvent call before SetValues.
 */
#include "gui/dialogs/CalculationStoppingForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>
#include <string>

#include "core/StringUtils.h"
#include "gui/dialogs/CalculatorLogic.h"
#include "gui/main/Edits.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "simulation/Globals.h"

namespace zorvik::gui {

TCalculationStoppingForm* CalculationStoppingForm = nullptr;

namespace {

QString Q(const std::string& S) { return QString::fromStdString(S); }

// A read-only line edit used as a label: it takes no focus, so tabbing skips it, yet its text can
// still be selected with the mouse. The fixed width keeps the layout steady as numbers change.
QLineEdit* ResultField(QWidget* Parent) {
  auto* field = new QLineEdit(Parent);
  field->setReadOnly(true);
  field->setFrame(false);
  field->setAlignment(Qt::AlignRight);
  field->setFocusPolicy(Qt::NoFocus);
  field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00000.000")) + 8);
  return field;
}

// A missing stack counts as one without layers, so the layer list can be built before the program
// has its targets.
int Layers(const TTarget* T) { return T ? T->NumberOfLayers() : 0; }

}  // namespace

TCalculationStoppingForm::TCalculationStoppingForm(QWidget* AOwner)
    : TZorvikForm(AOwner),
      Projectile(std::make_unique<TElement>()),
      Element(std::make_unique<TElement>()) {
  CalculationStoppingForm = this;
  setObjectName(QStringLiteral("CalculationStoppingForm"));
  setWindowTitle(QStringLiteral("Calculation of Stopping"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  // The calculator starts with helium. Isotopes count from 1, and number 2 of Z = 2 is the 4He
  // that the particle table in IncIonRadioGroupClick also uses. The element data can only be
  // loaded once ListOfElements exists.
  if (ListOfElements) {
    Projectile->GetAtomData(2, true);
    if (Projectile->NumIsotopes >= 2) Projectile->M = Projectile->Isotope[2]->M();
  }

  // The ion
  auto* ion = new QGroupBox(QStringLiteral("Ion"), Client());
  EnergyEdit = new TNumEdit(ion);
  EnergyEdit->setFixedWidth(
      EnergyEdit->fontMetrics().horizontalAdvance(QStringLiteral("000000.000")) + 16);
  IncIonRadioGroup = new QGroupBox(QStringLiteral("Incident particle"), ion);
  IncIonRadioGroup->setToolTip(QStringLiteral("Incident particles"));
  IncIonButtons = new QButtonGroup(this);
  auto* particles = new QGridLayout(IncIonRadioGroup);
  const char* items[] = {"n", "H", "D", "\u00B3He", "\u2074He", "Other"};
  for (int i = 0; i < 6; ++i) {
    auto* button = new QRadioButton(QString::fromUtf8(items[i]), IncIonRadioGroup);
    // The id is the item's index, which IncIonRadioGroupClick uses to pick its table row; 5 means
    // "Other". Three buttons go in a row, so item 4 lands in row 1, column 1.
    IncIonButtons->addButton(button, i);
    particles->addWidget(button, i / 3, i % 3);
  }
  OtherGroupBox = new QGroupBox(QStringLiteral("Other"), ion);
  ElementOtherEdit = new TElEdit(OtherGroupBox);
  ElementOtherEdit->setFixedWidth(48);
  ComboBox1 = new QComboBox(OtherGroupBox);
  auto* other = new QHBoxLayout(OtherGroupBox);
  other->addWidget(new QLabel(QStringLiteral("Element"), OtherGroupBox));
  other->addWidget(ElementOtherEdit);
  other->addWidget(new QLabel(QStringLiteral("Mass"), OtherGroupBox));
  other->addWidget(ComboBox1);
  auto* ionLayout = new QGridLayout(ion);
  ionLayout->addWidget(new QLabel(QStringLiteral("Energy (keV)"), ion), 0, 0);
  ionLayout->addWidget(EnergyEdit, 0, 1, Qt::AlignLeft);
  ionLayout->addWidget(IncIonRadioGroup, 1, 0, 1, 2);
  ionLayout->addWidget(OtherGroupBox, 1, 2);
  ionLayout->setColumnStretch(3, 1);

  // Stopping in an element
  auto* element = new QGroupBox(QStringLiteral("Element"), Client());
  ElementEdit = new TElEdit(element);
  ElementEdit->setFixedWidth(48);
  StoppingPowerLabel = ResultField(element);
  auto* elementLayout = new QHBoxLayout(element);
  elementLayout->addWidget(new QLabel(QStringLiteral("Element"), element));
  elementLayout->addWidget(ElementEdit);
  elementLayout->addSpacing(24);
  elementLayout->addWidget(
      new QLabel(QString::fromUtf8("Stopping power (eV/10\u00B9\u2075 at./cm\u00B2): "), element));
  elementLayout->addWidget(StoppingPowerLabel);
  elementLayout->addStretch();

  // Stopping and energy loss in a layer
  auto* layer = new QGroupBox(QStringLiteral("Layer"), Client());
  LayerCombo = new QComboBox(layer);
  StoppingPowerLabel2 = ResultField(layer);
  EnergyLossLabel = ResultField(layer);
  EnergyStraggLabel = ResultField(layer);
  auto* layerLayout = new QGridLayout(layer);
  layerLayout->addWidget(LayerCombo, 0, 0, 1, 2);
  layerLayout->addWidget(
      new QLabel(QString::fromUtf8("Stopping power (eV/10\u00B9\u2075 at./cm\u00B2): "), layer), 1,
      0);
  layerLayout->addWidget(StoppingPowerLabel2, 1, 1);
  layerLayout->addWidget(new QLabel(QStringLiteral("Energy loss in layer (keV):"), layer), 2, 0);
  layerLayout->addWidget(EnergyLossLabel, 2, 1);
  layerLayout->addWidget(new QLabel(QStringLiteral("Straggling in layer (keV FWHM): "), layer), 3,
                         0);
  layerLayout->addWidget(EnergyStraggLabel, 3, 1);

  // Energy loss in a whole target, foil or window
  auto* whole = new QGroupBox(QStringLiteral("Target, foil or window"), Client());
  FoilWindowCombo = new QComboBox(whole);
  // The order must match the stacks array in SetValues, since the item index selects the stack
  // there. Index 1 preselects the foil.
  FoilWindowCombo->addItems(
      {QStringLiteral("Target"), QStringLiteral("Foil"), QStringLiteral("Window")});
  FoilWindowCombo->setCurrentIndex(1);
  EnergyLossFoilLabel = ResultField(whole);
  StraggFoilLabel = ResultField(whole);
  auto* wholeLayout = new QGridLayout(whole);
  wholeLayout->addWidget(FoilWindowCombo, 0, 0, 1, 2);
  wholeLayout->addWidget(new QLabel(QStringLiteral("Energy loss (keV):"), whole), 1, 0);
  wholeLayout->addWidget(EnergyLossFoilLabel, 1, 1);
  wholeLayout->addWidget(new QLabel(QStringLiteral("Straggling (keV FWHM): "), whole), 2, 0);
  wholeLayout->addWidget(StraggFoilLabel, 2, 1);

  auto* results = new QHBoxLayout;
  results->addWidget(layer);
  results->addWidget(whole);
  auto* form = new QVBoxLayout(Client());
  form->addWidget(ion);
  form->addWidget(element);
  form->addLayout(results);
  form->addStretch();

  EnergyEdit->OnExit = [this](TEdit&) { EnergyEditExit(); };
  ElementEdit->OnExit = [this](TEdit&) { ElementEditExit(); };
  ElementOtherEdit->OnExit = [this](TEdit&) { ElementOtherEditExit(); };
  connect(IncIonButtons, &QButtonGroup::idClicked, this,
          [this](int Id) { IncIonRadioGroupClick(Id); });
  // activated fires only for a choice by the user. SetValues clears and refills these lists, and
  // currentIndexChanged would fire on each of those steps.
  connect(ComboBox1, QOverload<int>::of(&QComboBox::activated), this,
          [this](int Index) { ComboBox1Change(Index); });
  connect(LayerCombo, QOverload<int>::of(&QComboBox::activated), this, [this] { SetValues(); });
  connect(FoilWindowCombo, QOverload<int>::of(&QComboBox::activated), this,
          [this] { SetValues(); });

  // No button is checked yet, so this checks the one for the starting ion and runs its click
  // behaviour, which also sets the state of the "Other" group.
  SetIncIonRadioGroupItemIndex();
  FillLayerCombo();
  SetValues();
  resize(Client()->sizeHint());
}

TCalculationStoppingForm::~TCalculationStoppingForm() {
  if (CalculationStoppingForm == this) CalculationStoppingForm = nullptr;
}

// Reloads the projectile's isotopes and lists their masses without losing the chosen mass: M is
// saved before GetAtomData and put back afterwards.
void TCalculationStoppingForm::FillComboBox1() {
  const double m = Projectile->M;
  // A copy: the reload first empties the element's own name.
  const std::string name = Projectile->Name;
  Projectile->GetAtomData(name, true);
  Projectile->M = m;
  ComboBox1->clear();
  for (int i = 1; i <= Projectile->NumIsotopes; ++i)
    ComboBox1->addItem(Q(FloatToStrX(0, Projectile->Isotope[i]->M())));
  // The first item is the fallback, or no item when there are no isotopes. The loop below then
  // selects the isotope whose mass matches; isotope i stands at item i - 1.
  ComboBox1->setCurrentIndex(Projectile->NumIsotopes > 0 ? 0 : -1);
  for (int i = 1; i <= Projectile->NumIsotopes; ++i)
    if (SameIsotopeMass(Projectile->Isotope[i]->M(), m)) ComboBox1->setCurrentIndex(i - 1);
}

void TCalculationStoppingForm::SetIncIonRadioGroupItemIndex() {
  // Rounding gives the mass number: 4.0026 becomes 4 and selects item 4, while 12 matches no case
  // and leaves item 5, "Other". Z is consulted for mass 1 to tell the neutron from hydrogen; for
  // another Z the current button stays.
  const double rounded = std::nearbyint(Projectile->M);
  int item = 5;
  if (rounded == 1) {
    if (Projectile->Z == 0)
      item = 0;
    else if (Projectile->Z == 1)
      item = 1;
    else
      item = IncIonButtons->checkedId();
  } else if (rounded == 2) {
    item = 2;
  } else if (rounded == 3) {
    item = 3;
  } else if (rounded == 4) {
    item = 4;
  }
  // With the right button already checked, or none to choose, the click behaviour is skipped, so
  // the projectile is not reloaded. Only the "Other" group is brought into line.
  if (item < 0 || item == IncIonButtons->checkedId()) {
    OtherGroupBox->setEnabled(IncIonButtons->checkedId() == 5);
    return;
  }
  IncIonButtons->button(item)->setChecked(true);
  // setChecked does not emit idClicked, so the handler has to be called directly.
  IncIonRadioGroupClick(item);
}

// Rebuilds the list from the current layer counts and keeps the selection by position. If item 4
// was selected and only 3 items remain, the selection returns to 0; an empty list is left without
// one.
void TCalculationStoppingForm::FillLayerCombo() {
  const int previous = LayerCombo->currentIndex();
  LayerCombo->clear();
  for (const std::string& item : StoppingLayerItems(Layers(Target), Layers(Foil), Layers(Window)))
    LayerCombo->addItem(Q(item));
  if (LayerCombo->count() > 0)
    LayerCombo->setCurrentIndex(previous >= 0 && previous < LayerCombo->count() ? previous : 0);
}

void TCalculationStoppingForm::SetValues() {
  // The guard turns nested calls away, and IncIonRadioGroupClick tests the same flag, so writing
  // to the controls below cannot restart the calculation.
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  EnergyEdit->SetNumber(3, E0);
  ElementEdit->setText(Q(Element->Name));
  ElementOtherEdit->setText(Q(Projectile->DisplayName()));
  FillComboBox1();
  // Has to come before the calculation, which takes the layer from the list's current index; the
  // layer stacks may have changed since the last pass.
  FillLayerCombo();
  if (Calc) {
    // Same order as the items of FoilWindowCombo and as the counts passed to StoppingLayerItems.
    // Entries may be null.
    const TTarget* const stacks[3] = {Target, Foil, Window};
    FResults = ComputeStopping(*Projectile, E0, Element->Z, stacks, LayerCombo->currentIndex(),
                               FoilWindowCombo->currentIndex(), *Calc);
  } else {
    // Without calculation parameters the results are reset, so no numbers from an earlier ion or
    // layer stay on display.
    FResults = {};
  }
  StoppingPowerLabel->setText(Q(FloatToStrX(3, FResults.ElementStopping)));
  StoppingPowerLabel2->setText(Q(FloatToStrX(3, FResults.LayerStopping)));
  EnergyLossLabel->setText(Q(FloatToStrX(3, FResults.LayerLoss)));
  EnergyStraggLabel->setText(Q(FloatToStrX(3, FResults.LayerStraggling)));
  EnergyLossFoilLabel->setText(Q(FloatToStrX(3, FResults.StackLoss)));
  StraggFoilLabel->setText(Q(FloatToStrX(3, FResults.StackStraggling)));
}

void TCalculationStoppingForm::EnergyEditExit() {
  // The energy must be stored first, because SetValues writes E0 back into the edit.
  E0 = EnergyEdit->GetNumber();
  SetValues();
}

void TCalculationStoppingForm::ElementEditExit() {
  std::string name = ElementEdit->text().trimmed().toStdString();
  // An empty field is replaced by the name "XX", so GetAtomData is not called with an empty name;
  // SetValues then shows the name the element holds.
  if (name.empty()) name = "XX";
  Element->Name = name;
  Element->GetAtomData(name, true);
  SetValues();
}

void TCalculationStoppingForm::IncIonRadioGroupClick(int Index) {
  if (PerformingSetValues) return;
  // n, H, D, 3He, 4He: element and isotope of the table.
  const struct {
    int Z;
    int Isotope;
  } particles[] = {{0, 1}, {1, 1}, {1, 2}, {2, 1}, {2, 2}};
  // Items 0 to 4 replace the projectile: index 3 loads Z = 2 and takes the mass of isotope 1.
  // Index 5 keeps the present ion and only opens the "Other" group for editing.
  if (Index >= 0 && Index < 5) {
    Projectile->GetAtomData(particles[Index].Z, true);
    const int iso = particles[Index].Isotope;
    // If the table holds fewer isotopes than needed, M stays as GetAtomData left it instead of
    // reading past the list.
    if (iso <= Projectile->NumIsotopes) Projectile->M = Projectile->Isotope[iso]->M();
  }
  OtherGroupBox->setEnabled(Index == 5);
  ElementOtherEdit->setText(Q(Projectile->DisplayName()));
  FillComboBox1();
  SetValues();
}

void TCalculationStoppingForm::ElementOtherEditExit() {
  // The edit names the ion only with "Other" chosen; it also loses the focus
  // when another particle is chosen and the group is disabled.
  if (IncIonButtons->checkedId() != 5) return;
  Projectile->GetAtomData(ElementOtherEdit->text().toStdString(), true);
  ElementOtherEdit->setText(Q(Projectile->DisplayName()));
  // A newly named element gets its own mass from the table, looked up by the Z just loaded. The
  // user can then pick another isotope in ComboBox1.
  if (ListOfElements) Projectile->M = ListOfElements->IsotopeAbundantM(Projectile->Z);
  SetValues();
}

void TCalculationStoppingForm::ComboBox1Change(int Index) {
  // List items count from 0 and isotopes from 1, so item 0 is Isotope[1]. The check also rejects
  // -1, the index of an empty list.
  if (Index >= 0 && Index < Projectile->NumIsotopes)
    Projectile->M = Projectile->Isotope[Index + 1]->M();
  SetValues();
}

void TCalculationStoppingForm::showEvent(QShowEvent* Event) {
  // The first showing starts from the target's first element; later ones
  // keep the user's.
  if (!FElementPreset && !Event->spontaneous()) {
    // Set even if the target has no element yet, so the preset is tried once and a later showing
    // cannot replace the user's element.
    FElementPreset = true;
    if (const std::string name = FirstTargetElementName(); !name.empty()) {
      Element->Name = name;
      Element->GetAtomData(name, true);
    }
  }
  // The ion may have been replaced while the window was hidden, as ShowCalculationStopping does,
  // so the buttons are matched to it again before the results are calculated.
  SetIncIonRadioGroupItemIndex();
  FillLayerCombo();
  // Overrides the position that FillLayerCombo has just kept: each showing starts at the first
  // layer. SetValues keeps this selection when it refills the list.
  if (LayerCombo->count() > 0) LayerCombo->setCurrentIndex(0);
  SetValues();
  TZorvikForm::showEvent(Event);
}

}  // namespace zorvik::gui
