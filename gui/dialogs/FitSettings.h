#pragma once
// The tests of the fit settings before a fit is asked for, without a
// window: every test runs, and each failure adds its own message.

#include <string>
#include <vector>

class TRegions;

// Which quantities are fitted.
struct TFitWhat {
  bool Calibration = false;
  bool NdO = false;  // particles times solid angle
  bool Composition = false;
  bool Roughness = false;
};

// Orders the bounds of regions 1..NumRegions (Normalize) and returns, in
// order: a message for each bound outside 0..8192, the missing layer of a
// composition fit (LayerNr outside 1..NumLayers), nothing ticked, and
// MaxIterations not above 0. Empty: the fit may run.
std::vector<std::string> FitSettingsErrors(TRegions& Regions, const TFitWhat& What, int LayerNr,
                                           int NumLayers, int MaxIterations);
