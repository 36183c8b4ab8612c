#pragma once
// The main window as the hub of the change messages: what each message and
// its bits do to the model (stale reactions, atom data reloaded with or
// without isotopes, chosen cross-sections cleared, stopping and straggling
// caches dropped, the energy scale redrawn, chi-square shown) and which open
// windows then refresh themselves, in order. Decided and applied without a
// widget; the main window forwards the message to the windows.
//
// Windows are found by the names of their globals ("TargetForm", ...):
// each window's unit registers how to reach its global, so the hub knows
// no window class. An effect that frees data a running engine uses waits
// until the run has ended.

#include <functional>
#include <string>
#include <vector>

#include "gui/main/Messages.h"

namespace zorvik::gui {

class TZorvikForm;

struct TChangeEffects {
  // ReactionsChoosen := false.
  bool ReactionsStale = false;
  // ReactionsChoosen stays true only when the target editor exists and
  // reports no new element (a target change with bit 1).
  bool ReactionsStaleUnlessOldElements = false;
  // Target, foil and window reload their elements' atom data as
  // Calc.Isotopes says; the chosen cross-sections are cleared.
  bool ReloadAtomData = false;
  bool ResetStops = false;
  bool ResetStraggs = false;
  // The channel axis takes its range again (energy scale of the top axis).
  bool RedrawEnergyAxis = false;
  bool ShowChi2 = false;
  // Handed to ProcessTargetSummaryClose of the target, foil and window editors.
  bool TargetSummaryClose = false;
  // The windows to refresh, by the names of their globals.
  std::vector<std::string> Refresh;

  // The effects that free data an engine run uses.
  bool FreesDataInUse() const { return ReloadAtomData || ResetStops || ResetStraggs; }
};

// The effects of one message; an unknown message has none. WM_FITPERFORM,
// WM_PILEUPCALCULATE and WM_SMOOTHCHANGE run commands of their own and
// carry no effects here.
TChangeEffects ChangeEffects(const TMessage& Msg);

// Applies the model effects to the global model. TargetEditorHasOldElements:
// the target editor exists and its target holds no new element.
void ApplyModelEffects(const TChangeEffects& Effects, bool TargetEditorHasOldElements);

// The model effects that wait for the end of a run, collected.
class TDeferredEffects {
 public:
  void Add(const TChangeEffects& Effects);
  bool Empty() const { return !FEffects.FreesDataInUse(); }
  // Applies and forgets what was collected.
  void Apply();

 private:
  TChangeEffects FEffects;
};

// The windows the hub can reach. Get gives the window's global (null while
// it does not exist).
using TFormGetter = std::function<TZorvikForm*()>;
void RegisterAppForm(const std::string& Name, TFormGetter Get);
void UnregisterAppForm(const std::string& Name);
TZorvikForm* AppForm(const std::string& Name);

// Whether the target editor exists and its target holds no element that
// was not there before; without a registered test, false (no editor).
void SetTargetEditorHasOldElements(std::function<bool()> Test);
bool TargetEditorHasOldElements();

// The target-summary handlers of the target, foil and window editors.
void RegisterTargetSummaryClose(const std::string& Name, std::function<void(const TMessage&)> F);
void ForwardTargetSummaryClose(const TMessage& Msg);

}  // namespace zorvik::gui
