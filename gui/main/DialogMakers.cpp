/*
 * Keeps the function pointers through which this layer reaches windows implemented elsewhere.
 * Registration overwrites the stored pointer or record, and the wrappers test it on each call,
 * giving null or doing nothing while it is unset. Calculation openers and target editor hooks are
 * instead handed out as whole records. The reactions dialog adds a modal run that a stored answer
 * can end without a user.
 */
#include "gui/main/DialogMakers.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include "core/MessageDlgX.h"
#include "gui/main/ZorvikForm.h"
#include "platform/MessagePresenter.h"

namespace zorvik::gui {

namespace {

TFitFormMaker FitFormMaker = nullptr;
TCalculatorFormGetter KinematikFormGetter = nullptr;
TCalculatorFormGetter CrossSecFormGetter = nullptr;
TSetupExperimentAccess SetupExperiment;
TTargetEditorHooks TargetEditorHooks;

}  // namespace

void RegisterFitFormMaker(TFitFormMaker Maker) { FitFormMaker = Maker; }

std::unique_ptr<IFitSettings> MakeFitForm(QWidget* Owner) {
  return FitFormMaker ? FitFormMaker(Owner) : nullptr;
}

void RegisterCalculatorFormGetters(TCalculatorFormGetter Kinematik,
                                   TCalculatorFormGetter CrossSec) {
  KinematikFormGetter = Kinematik;
  CrossSecFormGetter = CrossSec;
}

TZorvikForm* KinematikFormWindow(QWidget* Owner, bool Create) {
  return KinematikFormGetter ? KinematikFormGetter(Owner, Create) : nullptr;
}

TZorvikForm* CrossSecFormWindow(QWidget* Owner, bool Create) {
  return CrossSecFormGetter ? CrossSecFormGetter(Owner, Create) : nullptr;
}

void RegisterSetupExperimentAccess(const TSetupExperimentAccess& Access) {
  SetupExperiment = Access;
}

// Both getters are needed; one alone counts as unregistered.
bool CalculatorFormsRegistered() { return KinematikFormGetter && CrossSecFormGetter; }

// Show alone decides this, although CloseForms and Window are each tested separately when used.
bool SetupExperimentRegistered() { return SetupExperiment.Show != nullptr; }

void ShowSetupExperiment() {
  if (SetupExperiment.Show) SetupExperiment.Show();
}

void CloseSetupExperimentForms() {
  if (SetupExperiment.CloseForms) SetupExperiment.CloseForms();
}

TZorvikForm* SetupExperimentWindow() {
  return SetupExperiment.Window ? SetupExperiment.Window() : nullptr;
}

}  // namespace zorvik::gui

namespace zorvik::gui {

namespace {

TCalcWindowOpeners TheCalcWindowOpeners;

}  // namespace

void RegisterCalcWindowOpeners(const TCalcWindowOpeners& Openers) {
  TheCalcWindowOpeners = Openers;
}

// Callers get the record itself and must test a pointer before calling through it.
const TCalcWindowOpeners& CalcWindowOpeners() { return TheCalcWindowOpeners; }
void RegisterTargetEditors(const TTargetEditorHooks& Hooks) { TargetEditorHooks = Hooks; }

const TTargetEditorHooks& TargetEditors() { return TargetEditorHooks; }

}  // namespace zorvik::gui

namespace zorvik::gui {

namespace {

TReactFormGetter ReactFormGetter = nullptr;

TModalDialogAnswer& ReactionsAnswer() {
  static TModalDialogAnswer Answer;
  return Answer;
}

}  // namespace

void RegisterReactFormGetter(TReactFormGetter Getter) { ReactFormGetter = Getter; }

void SetReactionsDialogAnswer(TModalDialogAnswer Answer) { ReactionsAnswer() = std::move(Answer); }

// The getter runs before the display check, so the window may be created even when the result is
// mrCancel. A stored answer lifts the display check but not the need for a form.
int RunReactionsDialog(QWidget* Owner) {
  const QString platform = QGuiApplication::platformName();
  const bool noDisplay =
      platform == "offscreen" || platform == "minimal" || (Owner && !Owner->isVisible());
  TZorvikForm* form = ReactFormGetter ? ReactFormGetter(Owner) : nullptr;
  if (!form || (noDisplay && !ReactionsAnswer())) {
    if (MessageDlgX) MessageDlgX->SetLastMessage(ReactionsWithoutDisplayText);
    return zorvik::platform::mrCancel;
  }
  if (ReactionsAnswer()) {
    // A copy, so replacing the stored answer later does not affect this run. The stored one stays
    // in force for further runs until it is replaced.
    TModalDialogAnswer answer = ReactionsAnswer();
    QPointer<TZorvikForm> shown(form);
    // ShowModal blocks, so the answer is queued first and runs once the event loop is processing
    // events. The timer's context object and the QPointer both keep it from reaching a destroyed
    // form.
    QTimer::singleShot(0, form, [answer, shown] {
      if (shown) answer(*shown);
    });
  }
  return form->ShowModal();
}

}  // namespace zorvik::gui
