#include "physics/transport/StoppingGenerators.h"

#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/DPASS.h"
#include "physics/transport/KKKNS.h"
#include "physics/transport/SRIM2003.h"
#include "physics/transport/ZB.h"

namespace {

// A generator that makes the table of a pair for the table mass of the
// projectile mass that asked.
TStoppingFileCreator ForTableMass(bool (*Create)(int Z1, double M1, int Z2)) {
  return [Create](int Z1, double M1, int Z2) { return Create(Z1, StoppingTableMass(Z1, M1), Z2); };
}

}  // namespace

void StoppingGeneratorsInitialization() {
  SetStoppingFileCreators({ForTableMass(CreateZBStopping), ForTableMass(CreateKKKNSStopping),
                           ForTableMass(CreateSRIM2003Stopping),
                           ForTableMass(CreateDPASSStopping)});
}

void StoppingGeneratorsFinalization() { SetStoppingFileCreators({}); }
