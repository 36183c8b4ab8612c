#include "formats/Startup.h"

#include "formats/Morvantis.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFPartial.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Simulate.h"
#include "simulation/Startup.h"

namespace {

// The default files of the program defaults are partial data files.
const TDefaultFileIO kDefaultFileIO{
    [](const std::string& FileName, TElement& Projectile, TSetup& Setup) {
      return ReadIDFSetupFromFile(FileName, Setup, Projectile);
    },
    [](const std::string& FileName, const std::string& TemplateName, const TElement& Projectile,
       const TSetup& Setup) {
      return WriteIDFSetupToFile(TemplateName, FileName, Setup, Projectile);
    },
    [](const std::string& FileName, TCalc& Calc) { return ReadIDFCalcFromFile(FileName, Calc); },
    [](const std::string& FileName, const std::string& TemplateName, const TCalc& Calc) {
      return WriteIDFCalcToFile(TemplateName, FileName, Calc);
    },
};

}  // namespace

void RegisterIDFDefaultFiles() { RegisterDefaultFileIO(kDefaultFileIO); }

void ZorvikStartup() {
  // The simulation's start-up reads the default files through the data-file
  // layer, so that layer comes first.
  IDFAccessInitialization();
  RegisterIDFDefaultFiles();
  SimulationStartup();
  // The calculator's reactions need the paths and the element table.
  MorvantisInitialization();
}

void ZorvikShutdown() {
  MorvantisFinalization();
  SimulationShutdown();
  RegisterDefaultFileIO(TDefaultFileIO{});
  IDFAccessFinalization();
}
