// Pieces of the run that are built in units of their own: dual scattering
// in the slab calculation, the sub-runs of thickness distributions and
// substrate roughness and the dual-scattering background of rough samples.
// Until a unit replaces its entries here, each entry fails explicitly, so
// that no run pretends to have simulated.

#include <stdexcept>

#include "core/Calc.h"
#include "physics/transport/Target.h"
#include "simulation/Globals.h"
#include "simulation/Simulate.h"

namespace {

[[noreturn]] void NotAvailable(const char* What) {
  throw std::logic_error(std::string(What) + " is not available in this build.");
}

}  // namespace

void TSimulate::CreateDualScattering() { NotAvailable("Dual scattering"); }

// Nothing was created.
void TSimulate::FreeDualScattering() { DualScattering = nullptr; }

void TSimulate::CalculateDualScattering(int, int, double, double, double, double, double, double) {
  NotAvailable("Dual scattering");
}

void TSimulate::CalculateSpectrumDDistribution() {
  NotAvailable("The calculation of thickness distributions");
}

void TSimulate::CalculateSpectrumAlphaDistribution() {
  NotAvailable("The calculation of substrate roughness");
}

bool TSimulate::CalculateDSBackgroundRough() {
  // Nothing to compute without dual scattering or for a smooth sample.
  if (!Calc->DualScattering) return false;
  if (!Target->HasDDistribution() && !Foil->HasDDistribution() && !Window->HasDDistribution() &&
      Target->SubstrateRoughness == 0)
    return false;
  NotAvailable("The dual-scattering background of rough samples");
}
