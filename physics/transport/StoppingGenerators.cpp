#include "physics/transport/StoppingGenerators.h"

#include "physics/nuclear/Stopping.h"
#include "physics/transport/DPASS.h"
#include "physics/transport/KKKNS.h"
#include "physics/transport/SRIM2003.h"
#include "physics/transport/ZB.h"

void StoppingGeneratorsInitialization() {
  SetStoppingFileCreators(
      {CreateZBStopping, CreateKKKNSStopping, CreateSRIM2003Stopping, CreateDPASSStopping});
}

void StoppingGeneratorsFinalization() { SetStoppingFileCreators({}); }
