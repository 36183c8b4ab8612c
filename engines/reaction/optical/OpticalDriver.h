#pragma once

// The optical-model driver: every entrance channel of the deck over its energy grid,
// with the elastic angular distributions to ".lv1", the ratios to Rutherford of charged
// projectiles to ".rut" and the integral tables to unit 49.

#include <string>

#include "engines/reaction/optical/IntegralTables.h"
#include "engines/reaction/optical/OpticalModel.h"

namespace reaction {

struct ReactionEngine;

// Workspace and tables of the optical-model calculations of a run.
struct OpticalRun {
  explicit OpticalRun(const ReactionEngine& eng);
  OpticalWorkspace ws;
  IntegralTables tables;
};

void CALCOPT(ReactionEngine& eng, OpticalRun& run, int iprint);

// Name of a driver's output file: the base-name prefix of the run and the extension.
std::string OutputFileName(const ReactionEngine& eng, const char* extension);

}  // namespace reaction
