/*
 * Tests the fit settings and returns a message for each failed test, in the order of the tests; an
 * empty list means that the fit may start. The regions passed in are modified on the way.
 */
#include "gui/dialogs/FitSettings.h"

#include "core/StringUtils.h"
#include "simulation/Regions.h"

std::vector<std::string> FitSettingsErrors(TRegions& Regions, const TFitWhat& What, int LayerNr,
                                           int NumLayers, int MaxIterations) {
  std::vector<std::string> errors;
  for (int i = 1; i <= Regions.NumRegions(); ++i) {
    TRegion& region = Regions.Region[i];
    // Puts the bounds in order within the caller's region, so the caller has to refresh what it
    // displays.
    region.Normalize();
    // The region setters clamp to 0..8192, so these hold unless that changes.
    const std::string invalid =
        ConcatWords("The fitting range for region", std::to_string(i), "is not valid.");
    // Two separate tests, so a region failing both adds the same message twice.
    if (region.MinChannel() < 0) errors.push_back(invalid);
    if (region.MaxChannel() > 8192) errors.push_back(invalid);
  }
  if (What.Composition && (LayerNr < 1 || LayerNr > NumLayers))
    errors.push_back(ConcatWords("The selected layer", std::to_string(LayerNr), "does not exist."));
  if (!What.Calibration && !What.NdO && !What.Roughness && !What.Composition)
    errors.push_back("Nothing to fit. Please check what to fit.");
  if (MaxIterations <= 0)
    errors.push_back("The maximum number of iterations must be larger than 0.");
  return errors;
}
