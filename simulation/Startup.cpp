/*
 * Runs global set-up and tear-down from one table of function pairs, kUnits. Start-up walks it
 * forwards and shut-down backwards, so a unit can rely on the rows above it at both ends. A new
 * unit needs one row, below those it uses.
 */
#include "simulation/Startup.h"

#include <exception>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/Status.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/MS.h"
#include "physics/nuclear/ReplaceCrSecFiles.h"
#include "physics/nuclear/Stopping.h"
#include "physics/nuclear/Universal.h"
#include "physics/transport/StoppingGenerators.h"
#include "simulation/FitResults.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Simulate.h"

namespace {

// Both pointers are called without a null check, so each row needs two real functions.
struct TUnitStep {
  void (*Initialization)();
  void (*Finalization)();
};

// The order of initialisation; finalisation runs backwards.
constexpr TUnitStep kUnits[] = {
    {MessageDlgXInitialization, MessageDlgXFinalization},
    {PathInitialization, PathFinalization},
    {MSInitialization, MSFinalization},
    {ReplaceCrSecFilesInitialization, ReplaceCrSecFilesFinalization},
    {UniversalInitialization, UniversalFinalization},
    {StoppingInitialization, StoppingFinalization},
    {StoppingGeneratorsInitialization, StoppingGeneratorsFinalization},
    {ElementInitialization, ElementFinalization},
    {GlobalsInitialization, GlobalsFinalization},
    {SimulateInitialization, SimulateFinalization},
    {FitResultsInitialization, FitResultsFinalization},
    {StatusInitialization, StatusFinalization},
};

}  // namespace

void SimulationStartup() {
  // An exception leaves the loop and reaches the caller; units already initialised stay so.
  for (const TUnitStep& unit : kUnits) unit.Initialization();
}

void SimulationShutdown() {
  for (auto it = std::rbegin(kUnits); it != std::rend(kUnits); ++it) {
    // Inside the loop, so that a throw skips only the rest of that unit's finalisation.
    try {
      it->Finalization();
    } catch (const std::exception&) {
      // Free the remaining units regardless.
    }
  }
}
