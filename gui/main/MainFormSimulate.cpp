// What the main window shows and asks around a run: the reactions and the
// cross-section list, the evaluated cross-sections of the outside
// calculator, the dual-scattering background's series, chi-square and the
// largest difference, and the check of the whole input.

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/Status.h"
#include "core/StringUtils.h"
#include "formats/CrSecIO.h"
#include "formats/CrSecListIO.h"
#include "formats/Morvantis.h"
#include "formats/MorvantisProgress.h"
#include "gui/main/Commands.h"
#include "gui/main/DialogMakers.h"
#include "gui/main/MainForm.h"
#include "gui/main/Messages.h"
#include "gui/main/RBSChart.h"
#include "gui/main/SpectrumSeries.h"
#include "gui/main/WaitCursor.h"
#include "gui/main/WarningsForm.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Isotope.h"
#include "physics/nuclear/Nuclides.h"
#include "physics/transport/Target.h"
#include "platform/MessagePresenter.h"
#include "platform/StatusSink.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/ProgramFit.h"
#include "simulation/Regions.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "validation/ExpertSystem.h"
#include "validation/ValidateCrossSec.h"

namespace zorvik::gui {

namespace pf = zorvik::platform;

namespace {

// Series points are counted from 0, so element i of the result is point i of the series. A null
// series gives an empty vector.
std::vector<double> CountsOf(const TSpectrumSeries* Series) {
  std::vector<double> v;
  if (!Series) return v;
  v.reserve(static_cast<std::size_t>(Series->Count()));
  for (int i = 0; i < Series->Count(); ++i) v.push_back(Series->Counts(i));
  return v;
}

// Sets a flag for a scope and clears it on every path out.
class TFlagScope {
 public:
  // The end of the scope writes false and not the earlier value, so two scopes on the same flag
  // must not be nested: the inner one would clear it too early.
  explicit TFlagScope(bool& Flag) : FFlag(Flag) { FFlag = true; }
  ~TFlagScope() { FFlag = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& FFlag;
};

// The lock was not obtained: Esc gives nothing more, a failure its box.
bool LockObtained(TPumpedWait Result, const char* LockName) {
  // Callers simply return on false, because a failed lock has already been reported here and an
  // abort by the user needs no message.
  if (Result == TPumpedWait::Obtained) return true;
  if (Result == TPumpedWait::Failed && MessageDlgX)
    MessageDlgX->ShowError("Unable to obtain a lock",
                           ConcatWords("The lock", LockName,
                                       "shared by the instances of the program cannot be "
                                       "obtained."));
  return false;
}

// Releases an obtained named lock on every path out of a scope.
class TLockRelease {
 public:
  // A null lock is accepted and then nothing is released. Create this only after the lock was
  // obtained, since the destructor releases without asking.
  explicit TLockRelease(pf::TNamedLock* Lock) : FLock(Lock) {}
  ~TLockRelease() {
    if (FLock) FLock->Release();
  }
  TLockRelease(const TLockRelease&) = delete;
  TLockRelease& operator=(const TLockRelease&) = delete;

 private:
  pf::TNamedLock* FLock;
};

}  // namespace

TLockWaitHooks TMainForm::LockWaitHooks() {
  // The wait calls these hooks while the lock is held elsewhere. Pump handles pending window
  // messages, so menu clicks can arrive in the middle of a method that waits; the methods below
  // guard against being entered again for that reason.
  TLockWaitHooks h;
  h.Pump = [] { pf::ProcessPendingMessages(); };
  h.Aborted = [] {
    if (!Status || !Status->AbortCalculation) return false;
    // The abort request is used up here, so one Esc ends one wait and does not also cancel the
    // next wait or run.
    Status->AbortCalculation = false;
    return true;
  };
  h.Status = [](const std::string& Text) {
    if (Status) Status->Show(Text);
  };
  return h;
}

void TMainForm::CalculateSpectrumFastClick() {
  if (Busy() || !Calc) return;
  // The window is shown and its pending events are handled before the simulation starts.
  show();
  QCoreApplication::processEvents();
  Calc->Accuracy = 1;
  SimulateSpectrum();
  RBSChart()->replot();
}

// ------------------------------------------------------------ dual scattering

void TMainForm::ShowDSBackground(const TSpectrum& Background, bool AddToSpectrum) {
  TRBSChart& chart = *RBSChart();
  // The earlier setting is kept and put back, so a caller that had already suspended repainting
  // does not find it switched on afterwards.
  const bool repaint = chart.AutoRepaint();
  chart.SetAutoRepaint(false);
  SpectrumToSeries(&Background, chart.DSBackgroundSeries);
  if (AddToSpectrum) {
    TSpectrum sum;
    // The sum is formed in a separate spectrum and written back to the simulated series. The
    // background is added to what is shown, so a second call with AddToSpectrum adds it a second
    // time.
    SeriesToSpectrum(chart.SimSeries, &sum);
    sum.Add(Background);
    SpectrumToSeries(&sum, chart.SimSeries);
    SetSimSpectrumEnabled();
  }
  chart.SetAutoRepaint(repaint);
  chart.Repaint();
}

// ------------------------------------------------------------ reactions

void TMainForm::ReactionsMenuClick() {
  if (Busy() || !MessageDlgX) return;
  // A click can get here while the list is being rebuilt, because waiting for a lock pumps
  // messages. Going on would read a list that is about to be replaced.
  if (CreatingListOfCrossSections) {
    MessageDlgX->ShowInformation(
        "List of cross-sections is being created",
        "The list of cross-sections is currently being created.\r\nReactions currently cannot "
        "be accessed and simulations currently cannot be performed.\r\nPlease try again after "
        "the list of cross-sections has been created.");
    return;
  }
  bool ready = false;
  try {
    ready = CreateAndSelectCrSecs();
  } catch (const EMorvantisError&) {
    // Its box was shown.
  } catch (const std::exception& e) {
    MessageDlgX->ShowError("Unable to select reactions", e.what());
  }
  // The flag is set only when the dialog ends with OK; a cancelled dialog leaves the earlier
  // value, and so the earlier choice, standing.
  if (ready && RunReactionsDialog(this) == pf::mrOk) ReactionsChoosen = true;
  UpdateCommandStates();
}

bool TMainForm::CreateAndSelectCrSecs() {
  // The order matters: the second step searches the list that the first one fills, and the
  // selection works on the entries both have left. The default selection is skipped once reactions
  // were chosen, so that it does not replace the user's choice, while the update for the present
  // angle runs in either case.
  if (!CreateListOfCrSecs()) return false;
  if (!CreateMorvantisCrSecs()) return false;
  if (!ReactionsChoosen) ::ListOfCrSecs->SelectMorvantis(::Setup->Theta(), false);
  ::ListOfCrSecs->UpdateMorvantis(::Setup->Theta());
  return true;
}

bool TMainForm::CreateListOfCrSecs() {
  if (!::ListOfCrSecs || !MessageDlgX) return false;
  // With reactions already chosen the list in memory is kept, since rebuilding it from the file
  // would put the choice at risk; only the count is checked again below.
  if (!ReactionsChoosen) {
    TWaitCursor cursor(true);
    const std::string file = Path->CrSecDataPath + CrSecListFileName(::SimulationMode);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
      MessageDlgX->ShowInformation(
          "List with available nuclear reactions",
          "A list with available nuclear reactions does not exist. It will be created now.");
      OptionsCreateReactionListClick();
    }
    MakeListOfCrSecs(*::Projectile, *::Target, *::Setup, *::Calc, ::SimulationMode,
                     *::ListOfCrSecs);
  }
  // The text of the box comes from the shared warning item, so it has to be read directly after
  // the check, before another check can overwrite it.
  if (!TValidateListOfCrSecs::IsValidNumberOfCrSecs(::ListOfCrSecs->NumberOfCrSecs)) {
    MessageDlgX->ShowError("Unable to select reactions", TValidate::WarningItem.Text());
    return false;
  }
  return true;
}

void TMainForm::OptionsCreateReactionListClick() {
  if (CreatingListOfCrossSections) return;
  if (!LockObtained(WaitForLockPumped(ZORVIKCrSecListMutex, LockWaitHooks()),
                    "Global\\ZORVIKCrSecListMutex"))
    return;
  {
    // Locals are destroyed in reverse order: the flag is cleared first, then the lock is released.
    // The message below is sent after both, so its receivers no longer find the list marked as
    // being created.
    TLockRelease release(ZORVIKCrSecListMutex);
    TFlagScope creating(CreatingListOfCrossSections);
    WriteCrSecList(::SimulationMode);
  }
  SendMessageListOfCrossSectionsChange(0);
}

bool TMainForm::CreateMorvantisCrSecs() {
  // True here means that there is nothing to calculate, not that something was done. False is kept
  // for a lock that was not obtained and stops the caller.
  if (::SimulationMode != 0 || !MorvantisInstalled() || !ListOfMorvantisCrSecs) return true;
  const double theta = ::Setup->Theta();
  int count = 0;
  for (int i = 1; i <= ListOfMorvantisCrSecs->NumberOfCrSecs; ++i) {
    const TCrSecData& e = *ListOfMorvantisCrSecs->CrSecData[i];
    // Masses are compared as whole numbers, so a projectile of 4.0026 matches an entry of 4; an
    // exact comparison would miss it.
    if (!SameElement(e.ZA, ::Projectile->Z) ||
        std::nearbyint(e.MA) != std::nearbyint(::Projectile->M))
      continue;
    // An entry for all isotopes needs just the element in the target, any other entry its
    // particular isotope.
    if (e.AllIsotopes ? !::Target->ContainsElement(e.ZAA)
                      : !::Target->ContainsIsotope(e.ZAA, e.MAA))
      continue;
    if (!ReactionPossible(e, theta)) continue;
    const int j = ::ListOfCrSecs->FindHighestVersionMorvantis(
        e.ZAA, e.ZA, e.ZB, e.ZBB, e.MAA, e.MA, e.MB, e.MBB, e.Q, e.AllIsotopes, theta);
    // A reaction is skipped when the list already holds it in the current version or a newer one.
    // With no entry found, or an older one, it is calculated.
    if (j > 0 && !(::ListOfCrSecs->CrSecData[j]->MorvantisVersionNr() < MorvantisVersionNr))
      continue;
    TWaitCursor cursor(true);
    std::unique_ptr<TMorvantisProgressForm> progress = CreateMorvantisProgressForm();
    progress->SetReaction(MorvantisReactionStr(e));
    progress->Show();
    // Closes the progress window on every way out of this pass, the return after a missed lock
    // included. It is declared before the lock's guard, so the lock is released first.
    struct TClose {
      TMorvantisProgressForm& F;
      ~TClose() { F.Close(); }
    } close{*progress};
    if (!LockObtained(WaitForLockPumped(ZORVIKMorvantisMutex, LockWaitHooks()),
                      "Global\\ZORVIKMorvantisMutex"))
      return false;
    // The lock is held for one reaction at a time, which lets another instance in between two of
    // them. Moving the output file belongs inside it, before another run can start.
    TLockRelease release(ZORVIKMorvantisMutex);
    if (RunMorvantis(MorvantisParameterStr(e, theta))) {
      // Failed runs are not counted; if none succeeded, the list on disk and in memory stays as it
      // is.
      ++count;
      MoveMorvantisOutFile(e, theta);
    }
  }
  if (count == 0) return true;
  {
    // The flag is set before the wait, which pumps messages, so a click on the reactions menu
    // meanwhile gets the information box. It stays set until the list in memory has been made
    // anew.
    TFlagScope creating(CreatingListOfCrossSections);
    if (!LockObtained(WaitForLockPumped(ZORVIKCrSecListMutex, LockWaitHooks()),
                      "Global\\ZORVIKCrSecListMutex"))
      return false;
    {
      TLockRelease release(ZORVIKCrSecListMutex);
      UpdateCrSecList(::SimulationMode);
    }
    MakeListOfCrSecs(*::Projectile, *::Target, *::Setup, *::Calc, ::SimulationMode,
                     *::ListOfCrSecs);
  }
  SendMessageListOfCrossSectionsChange(0);
  return true;
}

// ------------------------------------------------------------ chi-square

void TMainForm::Chi2(double& Chi2Value, double& Chi2Norm) {
  // The qualified name is needed: inside the class the member Chi2 hides the free function of the
  // same name.
  zorvik::gui::Chi2(CountsOf(RBSChart()->ExpSeries), CountsOf(RBSChart()->SimSeries), *::Regions,
                    Chi2Value, Chi2Norm, FittedParameters());
}

void TMainForm::ShowChi2() {
  const TRBSChart& chart = *RBSChart();
  if (::Regions && chart.ExpSeriesExists() && chart.SimSeriesExists()) {
    Chi2(::Regions->Chi2, ::Regions->Chi2Red);
    StatusBarPanel(3)->setText(
        QString::fromStdString(Chi2Text(::Regions->Chi2, ::Regions->Chi2Red)));
    StatusBarPanel(3)->setToolTip(StatusBarPanel(3)->text());
  } else {
    // Without both spectra the stored values are zeroed too, so that no result of an earlier pair
    // of spectra remains.
    if (::Regions) ::Regions->Chi2 = ::Regions->Chi2Red = 0;
    StatusBarPanel(3)->clear();
    StatusBarPanel(3)->setToolTip({});
  }
}

void TMainForm::MaxDifference(double& Difference, int& Channel) {
  const TRBSChart& chart = *RBSChart();
  // The fourth argument follows the height of the chart: for a MaxYValue of 10000 it is 50.
  zorvik::gui::MaxDifference(CountsOf(chart.ExpSeries), CountsOf(chart.SimSeries), *::Regions,
                             0.005 * chart.MaxYValue(), Difference, Channel);
}

void TMainForm::ShowMaxDifference() {
  const TRBSChart& chart = *RBSChart();
  if (::Regions && chart.ExpSeriesExists() && chart.SimSeriesExists()) {
    double d = 0;
    int c = 0;
    MaxDifference(d, c);
    StatusBarPanel(2)->setText(QString::fromStdString(MaxDifferenceText(d, c)));
  } else {
    StatusBarPanel(2)->clear();
  }
}

// ------------------------------------------------------------ check input

void TMainForm::CheckInputClick() {
  if (Busy() || !MessageDlgX) return;
  const TRBSChart& chart = *RBSChart();
  const bool exp = chart.ExpSeriesExists();
  double maxCounts = 0;
  // Testing exp in the loop condition keeps the series from being read when there is no measured
  // spectrum; the maximum and the sum then stay 0.
  for (int i = 0; exp && i < chart.ExpSeries->Count(); ++i)
    maxCounts = std::max(maxCounts, chart.ExpSeries->Counts(i));
  // Both limits are point numbers counted from 0 and the last point is Count() - 1.
  const double counts = exp ? IntegrateSeries(chart.ExpSeries, 0, chart.ExpSeries->Count() - 1) : 0;
  TWarningItems items;
  try {
    ProcessAll(exp, maxCounts, counts, ReactionsChoosen, items);
  } catch (const std::exception& e) {
    MessageDlgX->ShowError("Problem checking input", e.what());
  } catch (...) {
    MessageDlgX->ShowError("Problem checking input", "An unknown problem occured.");
  }
  // The window opens after an exception as well, with whatever items holds by then. Its old items
  // are cleared before the new ones are moved in.
  TWarningsForm* w = WarningsFormInstance();
  w->Clear();
  w->WarningItems = std::move(items);
  w->UpdateDisplay();
  w->show();
  w->raise();
}

}  // namespace zorvik::gui
