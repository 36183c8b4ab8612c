/*
 * Holds one element and shows its densities as text. Leaving either edit writes the entry into
 * Element, and SetValues then rewrites both edits and the derived values from it, so Element is
 * the single source of what the window shows. PerformingSetValues is shared by SetValues and the
 * exit handlers to keep that refresh from feeding back into Element. One instance is created on
 * demand and reused.
 */
#include "gui/main/ConversionForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "gui/main/Edits.h"
#include "gui/main/ToolFormsLogic.h"
#include "physics/nuclear/Element.h"

namespace zorvik::gui {

TConversionForm* ConversionForm = nullptr;

namespace {
QString Q(const std::string& S) { return QString::fromStdString(S); }
}  // namespace

TConversionForm::TConversionForm(QWidget* AOwner)
    : TZorvikForm(AOwner), Element(std::make_unique<TElement>()) {
  // With an owner the window becomes a tool window, which stays above that owner; without one it
  // keeps its ordinary flags.
  if (AOwner) setWindowFlags(Qt::Tool);
  setObjectName("ConversionForm");
  setWindowTitle("Density Conversions");
  auto* grid = new QGridLayout(Client());
  grid->addWidget(new QLabel("Element:"), 0, 0);
  ElementEdit = new TElEdit;
  ElementEdit->setFixedWidth(50);
  grid->addWidget(ElementEdit, 0, 1, Qt::AlignLeft);
  grid->addWidget(new QLabel(QString::fromUtf8("Mass density (g/cm\u00B3):")), 1, 0);
  DensityEdit = new TNumEdit;
  DensityEdit->setFixedWidth(120);
  grid->addWidget(DensityEdit, 1, 1, Qt::AlignLeft);
  grid->addWidget(new QLabel(QString::fromUtf8("Atomic density (at/cm\u00B3):")), 2, 0);
  RhoAtomValue = new QLineEdit;
  RhoAtomValue->setReadOnly(true);
  RhoAtomValue->setAlignment(Qt::AlignRight);
  RhoAtomValue->setFixedWidth(120);
  grid->addWidget(RhoAtomValue, 2, 1, Qt::AlignLeft);
  ConversionLabel1 = new QLabel(QString::fromUtf8("10\u00B9\u2075 atoms/cm\u00B2"));
  ConversionLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ConversionLabel1b = new QLabel;
  ConversionLabel2 = new QLabel;
  grid->addWidget(ConversionLabel1, 3, 0);
  grid->addWidget(ConversionLabel1b, 3, 1);
  grid->addWidget(ConversionLabel2, 4, 1);
  grid->setColumnMinimumWidth(1, 160);
  grid->setRowStretch(5, 1);
  resize(sizeHint());

  ElementEdit->OnExit = [this](TEdit&) {
    // An exit during a refresh is ignored, as the edits may then hold a mix of old and new values.
    if (PerformingSetValues) return;
    // The name by value: the element is reset before it reads the table.
    const std::string name = ElementEdit->text().toStdString();
    Element->Name = name;
    Element->GetAtomData(name, true);
    SetValues();
  };
  DensityEdit->OnExit = [this](TEdit&) {
    if (PerformingSetValues) return;
    Element->Rho = DensityEdit->GetNumber();
    SetValues();
  };
}

TConversionForm::~TConversionForm() = default;

// The guard turns a nested call into a no-op. The results come from Element and not from the
// edits' text, so Element must be up to date before the call.
void TConversionForm::SetValues() {
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  ElementEdit->setText(Q(Element->Name));
  DensityEdit->SetNumber(3, Element->Rho);
  const TDensityConversion c = DensityConversion(*Element);
  RhoAtomValue->setText(Q(c.AtomicDensityText));
  ConversionLabel1b->setText(Q(c.ThicknessText));
  ConversionLabel2->setText(Q(c.MassText));
}

// Changes made to Element while the window was hidden appear on the next show.
void TConversionForm::showEvent(QShowEvent* Event) {
  TZorvikForm::showEvent(Event);
  SetValues();
}

// Owner counts only for the call that creates the window; later calls return the existing one
// whatever they pass.
TConversionForm& GetConversionForm(QWidget* Owner) {
  if (!ConversionForm) ConversionForm = new TConversionForm(Owner);
  return *ConversionForm;
}

void ShowConversionForm(QWidget* Owner) {
  TConversionForm& form = GetConversionForm(Owner);
  form.show();
  form.raise();
}

}  // namespace zorvik::gui
