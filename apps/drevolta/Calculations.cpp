/*
 * A menu command shows its run dialog through RunDialog, calls the matching CalculateFunctionOf
 * method with the values left in the form, and then has the form restore the initial setup. The
 * calculations work on the run given by the caller and put their results into windows obtained
 * from IResultWindows. For the depth, angle and energy curves the window is made first and freed
 * again on an abort. The contour windows are made only after their series has finished.
 */
#include "apps/drevolta/Calculations.h"

#include <limits>

#include "core/MessageDlgX.h"
#include "platform/MessagePresenter.h"

namespace zorvik::drevolta {

namespace {

// The QPointer turns null when the owner destroys the dialog, so the next call makes a new one
// instead of using a dead form.
template <class TForm>
TForm& Made(QPointer<TForm>& Form, QWidget* Owner) {
  if (!Form) {
    Form = new TForm(Owner);
    // A widget with a parent would otherwise be embedded in it; the flag makes it a window of its
    // own.
    Form->setWindowFlag(Qt::Dialog);
  }
  return *Form;
}

}  // namespace

TCalculations::TCalculations(IDepthResolutionRun* Run, IResultWindows& Windows, QWidget* DialogOwner)
    : FRun(Run), FWindows(Windows), FDialogOwner(DialogOwner) {}

TCalculations::~TCalculations() {
  // Forms already destroyed with their owner read as null here, and deleting null does nothing, so
  // none is deleted twice.
  delete FDepthForm.data();
  delete FAngleForm.data();
  delete FEnergyForm.data();
  delete FAngleEnergyForm.data();
}

TDepthForm& TCalculations::DepthForm() { return Made(FDepthForm, FDialogOwner.data()); }
TAngleForm& TCalculations::AngleForm() { return Made(FAngleForm, FDialogOwner.data()); }
TEnergyForm& TCalculations::EnergyForm() { return Made(FEnergyForm, FDialogOwner.data()); }
TAngleEnergyForm& TCalculations::AngleEnergyForm() {
  return Made(FAngleEnergyForm, FDialogOwner.data());
}

// After true the caller must call RestoreInitial once its calculation is done, since the run still
// holds the dialog's setup. After false there is nothing left to restore.
bool TCalculations::RunDialog(TRunForm& Form) {
  if (!FRun) return false;
  if (FRun->DataFileName().empty()) {
    if (MessageDlgX) MessageDlgX->ShowError(NoFileTitle, NoFileText);
    return false;
  }
  Form.SetSetup(FRun);
  Form.SetGeometry(Geometry);
  if (Form.ShowModal() != platform::mrOk) {
    Form.RestoreInitial();
    return false;
  }
  // Taken over only after OK, so a cancelled dialog does not change the geometry offered next
  // time.
  Geometry = Form.Geometry();
  // Clears an abort left from earlier; CalculateFunctionOfDepth would otherwise throw its finished
  // window away.
  FRun->SetAbortRequested(false);
  return true;
}

void TCalculations::CalculateDepthResolutionClick() {
  TDepthForm& form = DepthForm();
  if (!RunDialog(form)) return;
  CalculateFunctionOfDepth();
  form.RestoreInitial();
}

void TCalculations::CalculateAngleDistributionClick() {
  TAngleForm& form = AngleForm();
  if (!RunDialog(form)) return;
  // The form is only hidden, not destroyed, after its dialog ends, so its fields can still be read
  // here.
  CalculateFunctionOfAngle(form.AlphaInterval, form.Geometry(), form.D);
  form.RestoreInitial();
}

void TCalculations::CalculateEnergyDistributionClick() {
  TEnergyForm& form = EnergyForm();
  if (!RunDialog(form)) return;
  CalculateFunctionOfEnergy(form.EnergyInterval, form.D);
  form.RestoreInitial();
}

void TCalculations::CalculateAngleEnergyDistributionClick() {
  TAngleEnergyForm& form = AngleEnergyForm();
  if (!RunDialog(form)) return;
  CalculateFunctionOfAngleAndEnergy(form.EnergyInterval, form.AlphaInterval, form.Geometry(),
                                    form.D);
  form.RestoreInitial();
}

void TCalculations::CalculateFunctionOfDepth() {
  if (!FRun) return;
  TDataWindow* w = FWindows.CreateDataWindow(Type_Depth);
  // The abort flag is tested as well, so a run that reports success after an abort is still
  // discarded.
  if (FRun->CalculateDepthResolution(w->Data, std::numeric_limits<double>::max()) &&
      !FRun->AbortRequested()) {
    w->PutFinalToWindow();
    w->SetWindowCaption();
  } else {
    FWindows.FreeDataWindow(w);
  }
}

void TCalculations::CalculateFunctionOfAngle(const TIntervalStep& Interval, int AGeometry,
                                             double Depth) {
  if (!FRun) return;
  TDataWindow* w = FWindows.CreateDataWindow(Type_Angle);
  if (CalculateAngleSeries(*FRun, Interval, AGeometry, Depth, w->Data).Aborted) {
    FWindows.FreeDataWindow(w);
    return;
  }
  w->PutFinalToWindow();
  w->SetWindowCaption();
}

void TCalculations::CalculateFunctionOfEnergy(const TIntervalStep& Interval, double Depth) {
  if (!FRun) return;
  TDataWindow* w = FWindows.CreateDataWindow(Type_Energy);
  if (CalculateEnergySeries(*FRun, Interval, Depth, w->Data).Aborted) {
    FWindows.FreeDataWindow(w);
    return;
  }
  w->PutFinalToWindow();
  w->SetWindowCaption();
}

void TCalculations::CalculateFunctionOfAngleAndEnergy(const TIntervalStep& EnergyInterval,
                                                      const TIntervalStep& AlphaInterval,
                                                      int AGeometry, double Depth) {
  if (!FRun) return;
  TSimMatrixData matrices;
  // No window exists yet at this point, so an abort needs no clean-up.
  if (CalculateAngleEnergySeries(*FRun, EnergyInterval, AlphaInterval, AGeometry, Depth, matrices)
          .Aborted)
    return;
  // One window per reaction, at least one (empty without any matrix).
  do {
    TContourDataWindow* w = FWindows.CreateContourDataWindow(Type_Angle_Energy);
    if (matrices.Count() > 0) {
      const std::string reaction = matrices.Get_Reaction(0);
      w->Data.AddReaction(reaction, matrices);
      // Removing the reaction just shown moves the next one to index 0 and ends the loop: two
      // reactions give two windows.
      matrices.DeleteReaction(reaction);
    }
    // The three settings belong to the whole series, so each window gets them.
    w->Data.Energy = matrices.Energy;
    w->Data.Angle = matrices.Angle;
    w->Data.Depth = matrices.Depth;
    w->PutFinalToWindow();
    w->SetWindowCaption();
  } while (matrices.Count() > 0);
}

}  // namespace zorvik::drevolta
