/*
 * Adds a group for nuclear reactions to the common calculator window. ReadReactionList fills the
 * combo box from the logic's ReactData in the same order, so a combo index plus 1 is the number of
 * the reaction. Choosing an entry runs SetValues, which lets the base fill its controls and then
 * writes the reaction's Q and product energies.
 */
#include "gui/dialogs/KinematicsForm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "gui/main/Messages.h"

namespace zorvik::gui {

TKinematikForm* KinematikForm = nullptr;

namespace {

const TCalculatorDesign KinematikDesign = {
    "Calculation of Kinematics",
    "Energies after scattering",
    {"Scattered", "from"},
    "",
    {"Energy of", "scattered ions (keV)"},
    "",
    "Recoil",
    {"Energy of", "recoils (keV)"},
    "",
    360,
    60,
    false,
    false,
};

QString Q(const std::string& S) { return QString::fromStdString(S); }

}  // namespace

TKinematikForm::TKinematikForm(QWidget* AOwner)
    : TCalculatorForm(std::make_unique<TKinematikLogic>(), KinematikDesign, AOwner) {
  // The base received the logic by unique_ptr and owns it; FLogic is the same object under its
  // real type and must not be deleted.
  FLogic = &static_cast<TKinematikLogic&>(CalculatorLogic());
  KinematikForm = this;

  ReactionGroup = new QGroupBox(QStringLiteral("Nuclear reactions"), Client());
  ReactComboBox = new QComboBox(ReactionGroup);
  ReactComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  ReactComboBox->setMinimumContentsLength(24);
  QEdit = NewResultLine(ReactionGroup);
  EHeavyEdit = NewResultLine(ReactionGroup);
  ELightEdit = NewResultLine(ReactionGroup);
  auto* reactions = new QVBoxLayout(ReactionGroup);
  reactions->addWidget(ReactComboBox);
  for (QLineEdit* edit : {QEdit, EHeavyEdit, ELightEdit}) reactions->addWidget(edit);
  FormLayout()->addWidget(ReactionGroup);

  // activated fires for a choice by the user, not for changes made in code, so refilling the list
  // does not call the handler.
  connect(ReactComboBox, QOverload<int>::of(&QComboBox::activated), this,
          [this](int Index) { ReactComboBoxChange(Index); });
  ReactComboBox->setCurrentIndex(-1);
  FinishDesign();
}

TKinematikForm::~TKinematikForm() {
  if (KinematikForm == this) KinematikForm = nullptr;
}

void TKinematikForm::SetValues() {
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  FillControls();
  // With nothing selected the index is -1 and the logic gets 0, for which it returns texts with a
  // dash in place of each number.
  const TReactionTexts texts = FLogic->Reaction(ReactComboBox->currentIndex() + 1);
  EHeavyEdit->setText(Q(texts.Heavy));
  ELightEdit->setText(Q(texts.Light));
  QEdit->setText(Q(texts.Q));
  // Moves the view to the start of the line, so that a text too long for the edit shows its
  // beginning.
  for (QLineEdit* edit : {QEdit, EHeavyEdit, ELightEdit}) edit->setCursorPosition(0);
}

void TKinematikForm::ReadReactionList() {
  ReactComboBox->clear();
  FLogic->ReadReactionList();
  const TListOfCrSecs& list = FLogic->ReactData;
  for (int i = 1; i <= list.NumberOfCrSecs; ++i)
    ReactComboBox->addItem(Q(list.CrSecData[i]->DisplayString()));
  // Selects the first reaction, or none in an empty list. The result lines are not touched here;
  // they follow with the next SetValues.
  ReactComboBox->setCurrentIndex(list.NumberOfCrSecs > 0 ? 0 : -1);
}

void TKinematikForm::ReactComboBoxChange(int Index) {
  (void)Index;
  SetValues();
}

void TKinematikForm::ProcessAppMessage(const TMessage& Msg) {
  // The window's own messages are skipped. dynamic_cast to void gives the address of the whole
  // object, which is compared with Sender. The list is read before the base handles the message,
  // so a refresh there already finds the new reactions.
  if (Msg.Sender != dynamic_cast<const void*>(this) && isVisible()) ReadReactionList();
  TCalculatorForm::ProcessAppMessage(Msg);
}

TKinematikForm& KinematikFormInstance(QWidget* Owner) {
  // Owner counts only in the call that creates the window; later calls ignore it.
  if (KinematikForm == nullptr) new TKinematikForm(Owner);
  return *KinematikForm;
}

// Deleting null does nothing, and the destructor clears the pointer, so the next
// KinematikFormInstance call creates a new window.
void FreeKinematikForm() { delete KinematikForm; }

}  // namespace zorvik::gui
