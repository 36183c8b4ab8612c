/*
 * Keeps at most one instance of each calculation window and builds it when first asked for. The
 * Show functions fetch their window, load it with the program's current setup data where it needs
 * them, and bring it to the front. FreeCalcWindows destroys them all.
 */
#include "gui/dialogs/CalcWindows.h"

#include <QTabWidget>
#include <memory>

#include "gui/dialogs/BetaForm.h"
#include "gui/dialogs/CalculationStoppingForm.h"
#include "gui/dialogs/ParticlesSrForm.h"
#include "gui/dialogs/PileupSubtractForm.h"
#include "gui/dialogs/SetupCalculationForm.h"
#include "physics/nuclear/Element.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"

namespace zorvik::gui {

namespace {

std::unique_ptr<TSetupCalculationForm> TheSetupCalculationForm;
std::unique_ptr<TCalculationStoppingForm> TheCalculationStoppingForm;
std::unique_ptr<TParticlesSrForm> TheParticlesSrForm;
std::unique_ptr<TBetaForm> TheBetaForm;
std::unique_ptr<TPileupSubtractForm> ThePileupSubtractForm;

// The unique_ptr owns the window; closing it on screen leaves the pointer set, so the next call
// returns the same object.
template <class TForm>
TForm& Get(std::unique_ptr<TForm>& Form) {
  if (!Form) Form = std::make_unique<TForm>();
  return *Form;
}

// show() alone would leave a window that is already open behind the others, hence raise() and
// activateWindow().
void Present(QWidget& Form) {
  Form.show();
  Form.raise();
  Form.activateWindow();
}

}  // namespace

TSetupCalculationForm& GetSetupCalculationForm() { return Get(TheSetupCalculationForm); }
TCalculationStoppingForm& GetCalculationStoppingForm() { return Get(TheCalculationStoppingForm); }
TParticlesSrForm& GetParticlesSrForm() { return Get(TheParticlesSrForm); }
TBetaForm& GetBetaForm() { return Get(TheBetaForm); }
TPileupSubtractForm& GetPileupSubtractForm() { return Get(ThePileupSubtractForm); }

// The position in the list is the tab index that ShowSetupCalculation expects, so "Stepwidths"
// gives 2. The comparison is exact, including case.
int SetupCalculationPage(const std::string& PageName) {
  const char* names[] = {"Parameter", "Options", "Stepwidths", "Pile-up", "Roughness"};
  for (int i = 0; i < 5; ++i)
    if (PageName == names[i]) return i;
  return -1;
}

void ShowSetupCalculation(int Page) {
  TSetupCalculationForm& form = GetSetupCalculationForm();
  if (Page >= 0 && Page < form.PageControl->count()) form.PageControl->setCurrentIndex(Page);
  Present(form);
}

void ShowCalculationStopping() {
  TCalculationStoppingForm& form = GetCalculationStoppingForm();
  // These writes bypass the form's edits. A visible form has to be refreshed explicitly, while a
  // hidden one recalculates in its showEvent.
  if (Setup) form.E0 = Setup->E0;
  if (Projectile) form.Projectile->SetEqual(Projectile, false);
  if (form.isVisible()) form.SetValues();
  Present(form);
}

void ShowParticlesSr() { Present(GetParticlesSrForm()); }

void ShowBeta() {
  TBetaForm& form = GetBetaForm();
  if (Setup) form.SetAlphaTheta(Setup->Alpha(), Setup->Theta());
  Present(form);
}

void ShowPileupSubtract() { Present(GetPileupSubtractForm()); }

// Qt widgets must be destroyed while the QApplication still exists; left to the static pointers,
// they would be destroyed only after main has returned.
void FreeCalcWindows() {
  ThePileupSubtractForm.reset();
  TheBetaForm.reset();
  TheParticlesSrForm.reset();
  TheCalculationStoppingForm.reset();
  TheSetupCalculationForm.reset();
}

}  // namespace zorvik::gui
