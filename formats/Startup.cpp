#include "formats/Startup.h"

#include "formats/IDFAccess.h"
#include "simulation/Startup.h"

void ZorvikStartup() {
  SimulationStartup();
  IDFAccessInitialization();
}

void ZorvikShutdown() {
  IDFAccessFinalization();
  SimulationShutdown();
}
