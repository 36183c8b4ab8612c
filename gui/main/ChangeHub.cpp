/*
 * Maps each change message to its consequences and carries out those that concern the model.
 * ChangeEffects only describes them, as flags and names of windows to refresh; ApplyModelEffects
 * acts on the flags for reactions, atom data, stopping and straggling. TDeferredEffects gathers
 * the last three kinds over several messages so that they run once. The registries let windows be
 * reached by name, without this code knowing their classes.
 */
#include "gui/main/ChangeHub.h"

#include <map>
#include <utility>

#include "core/Calc.h"
#include "gui/main/MainFormLogic.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/Target.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Simulate.h"

namespace zorvik::gui {

namespace {

bool Has(std::uintptr_t What, unsigned Bit) { return (What & Bit) != 0; }

void Append(std::vector<std::string>& List, std::initializer_list<const char*> Names) {
  for (const char* n : Names) List.emplace_back(n);
}

// Created at the first call, so a registration made during static initialization elsewhere finds a
// constructed map. The two functions below work the same way.
std::map<std::string, TFormGetter>& Forms() {
  static std::map<std::string, TFormGetter> forms;
  return forms;
}

std::map<std::string, std::function<void(const TMessage&)>>& SummaryHandlers() {
  static std::map<std::string, std::function<void(const TMessage&)>> handlers;
  return handlers;
}

std::function<bool()>& OldElementsTest() {
  static std::function<bool()> test;
  return test;
}

}  // namespace

// Changes nothing itself. WParam is a set of bits that add up: WM_CALCCHANGE with 5 (1 + 4) sets
// ReloadAtomData, ReactionsStale and ResetStops and lists the windows of both bits, then
// SetupCalculationForm. A name can appear twice in Refresh, as CalculationStoppingForm does with
// 20 (4 + 16). An unknown message gives empty effects.
TChangeEffects ChangeEffects(const TMessage& Msg) {
  TChangeEffects e;
  const std::uintptr_t w = Msg.WParam;
  switch (Msg.Msg) {
    case WM_TARGETCHANGE:
      if (Has(w, 1)) {
        e.ReactionsStaleUnlessOldElements = true;
        Append(e.Refresh, {"IsotopeForm"});
      }
      Append(e.Refresh,
             {"CalculationStoppingForm", "TargetForm", "TargetRoughnessForm", "FitForm"});
      break;
    case WM_FOILCHANGE:
      Append(e.Refresh, {"CalculationStoppingForm", "FoilForm", "FoilRoughnessForm", "FitForm"});
      break;
    case WM_WINDOWCHANGE:
      Append(e.Refresh,
             {"CalculationStoppingForm", "WindowForm", "WindowRoughnessForm", "FitForm"});
      break;
    case WM_SETUPCHANGE:
      if (Has(w, 1)) {
        e.ReactionsStale = true;
        Append(e.Refresh, {"SetupCalculationForm"});
      }
      // Unlike bit 1, this bit makes the reactions stale without refreshing SetupCalculationForm.
      if (Has(w, 2)) e.ReactionsStale = true;
      if (Has(w, 4)) e.RedrawEnergyAxis = true;
      if (Has(w, 8) || Has(w, 32)) Append(e.Refresh, {"DeadTimeForm", "PileupSubtractForm"});
      Append(e.Refresh, {"SetupExperimentForm", "ESpreadForm"});
      break;
    case WM_CALCCHANGE:
      if (Has(w, 1)) {
        e.ReloadAtomData = true;
        e.ReactionsStale = true;
        Append(e.Refresh, {"TargetForm", "FoilForm", "WindowForm", "IsotopeForm"});
      }
      if (Has(w, 2)) Append(e.Refresh, {"DeadTimeForm", "PileupSubtractForm"});
      if (Has(w, 4)) {
        e.ResetStops = true;
        Append(e.Refresh, {"CalculationStoppingForm"});
      }
      if (Has(w, 16)) {
        e.ResetStraggs = true;
        Append(e.Refresh, {"CalculationStoppingForm"});
      }
      if (Has(w, 8)) Append(e.Refresh, {"CrossSecForm"});
      Append(e.Refresh, {"SetupCalculationForm"});
      break;
    case WM_CHI2CHANGE:
      e.ShowChi2 = true;
      Append(e.Refresh, {"FitForm", "Chi2Form"});
      break;
    case WM_LISTOFCROSSSECTIONSCHANGE:
      Append(e.Refresh, {"KinematikForm"});
      break;
    case WM_TARGETSUMMARYCLOSE:
      e.TargetSummaryClose = true;
      break;
    default:
      break;
  }
  return e;
}

// Can only clear ReactionsChoosen, never set it. With the conditional flag, a choice made earlier
// survives just when the target editor still has its old elements.
void ApplyModelEffects(const TChangeEffects& Effects, bool TargetEditorHasOldElements) {
  if (Effects.ReactionsStale) ReactionsChoosen = false;
  if (Effects.ReactionsStaleUnlessOldElements)
    ReactionsChoosen = ReactionsChoosen && TargetEditorHasOldElements;
  // The stacks take their atom data from the isotopes of Calc, so nothing is reloaded before Calc
  // exists. Stacks and lists that are null are skipped.
  if (Effects.ReloadAtomData && Calc) {
    for (TTarget* t : {Target, Foil, Window})
      if (t) t->GetAtomData(Calc->Isotopes);
    if (ListOfCrSecs) ListOfCrSecs->Reset();
  }
  if (Effects.ResetStops && ListOfStops) ListOfStops->Reset();
  if (Effects.ResetStraggs && ListOfStraggs) ListOfStraggs->Reset();
}

// Merges by OR, so ten requests to reset the stopping list lead to one reset. The other effects,
// among them stale reactions and window refreshes, are not kept here and must be handled when the
// message arrives.
void TDeferredEffects::Add(const TChangeEffects& Effects) {
  FEffects.ReloadAtomData |= Effects.ReloadAtomData;
  FEffects.ResetStops |= Effects.ResetStops;
  FEffects.ResetStraggs |= Effects.ResetStraggs;
}

void TDeferredEffects::Apply() {
  // The store is emptied before the work starts, so a second Apply with nothing added in between
  // does nothing.
  const TChangeEffects e = std::exchange(FEffects, TChangeEffects{});
  // The argument has no influence here, since Add never takes over the flag that depends on it.
  ApplyModelEffects(e, false);
}

// A second registration under the same name replaces the first.
void RegisterAppForm(const std::string& Name, TFormGetter Get) { Forms()[Name] = std::move(Get); }

void UnregisterAppForm(const std::string& Name) { Forms().erase(Name); }

// Null for an unregistered name or an empty getter; the getter's own result may be null too, so
// callers must check.
TZorvikForm* AppForm(const std::string& Name) {
  const auto it = Forms().find(Name);
  return it != Forms().end() && it->second ? it->second() : nullptr;
}

void SetTargetEditorHasOldElements(std::function<bool()> Test) {
  OldElementsTest() = std::move(Test);
}

// With no test installed the answer is false, and a target change with bit 1 then drops the chosen
// reactions.
bool TargetEditorHasOldElements() { return OldElementsTest() && OldElementsTest()(); }

// An empty function removes the entry, so there is no separate call to unregister.
void RegisterTargetSummaryClose(const std::string& Name, std::function<void(const TMessage&)> F) {
  if (F)
    SummaryHandlers()[Name] = std::move(F);
  else
    SummaryHandlers().erase(Name);
}

// Each registered editor among the three gets the message, in this order; a handler under another
// name is not called.
void ForwardTargetSummaryClose(const TMessage& Msg) {
  for (const char* name : {"TargetForm", "FoilForm", "WindowForm"}) {
    const auto it = SummaryHandlers().find(name);
    if (it != SummaryHandlers().end() && it->second) it->second(Msg);
  }
}

}  // namespace zorvik::gui
