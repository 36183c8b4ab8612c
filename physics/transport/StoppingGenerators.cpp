#include "physics/transport/StoppingGenerators.h"

#include "physics/nuclear/Stopping.h"
#include "physics/transport/SRIM2003.h"

void StoppingGeneratorsInitialization() {
  TStoppingFileCreators creators;
  creators.SRIM2003 = CreateSRIM2003Stopping;
  SetStoppingFileCreators(std::move(creators));
}

void StoppingGeneratorsFinalization() { SetStoppingFileCreators({}); }
