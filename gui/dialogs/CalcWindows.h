#pragma once
// The main window's commands that open the calculation setup and the small
// calculators. Each window is created on first use with the application as
// owner and kept until FreeCalcWindows at the end of the program.

#include <string>

namespace zorvik::gui {

class TBetaForm;
class TCalculationStoppingForm;
class TParticlesSrForm;
class TPileupSubtractForm;
class TSetupCalculationForm;

// The windows, created hidden when missing (the automation's file and
// string operations use the calculation setup without showing it).
TSetupCalculationForm& GetSetupCalculationForm();
TCalculationStoppingForm& GetCalculationStoppingForm();
TParticlesSrForm& GetParticlesSrForm();
TBetaForm& GetBetaForm();
TPileupSubtractForm& GetPileupSubtractForm();

// The page of a name "Parameter" .. "Roughness"; -1 for another name.
int SetupCalculationPage(const std::string& PageName);
// Setup > Calculation, on page Page (0-based; -1 keeps the current page).
void ShowSetupCalculation(int Page = -1);
// Calculate > Stopping: the calculator takes the setup's ion and energy.
void ShowCalculationStopping();
// The particles*sr calculator.
void ShowParticlesSr();
// "Exit angle β": the calculator takes the setup's α and θ.
void ShowBeta();
// Calculate > Subtract pile-up...
void ShowPileupSubtract();

void FreeCalcWindows();

}  // namespace zorvik::gui
