/*
 * Refuses deck values outside the usable range by throwing EngineStop with a one-line message
 * built in DeckError.
 */
#include "engines/reaction/core/InputChecks.h"

#include <cmath>
#include <cstdio>

#include "engines/reaction/runtime/EngineStop.h"

namespace reaction {

void DeckError(const std::string& file, std::size_t record, const std::string& field,
               const std::string& problem) {
  std::string where = "Input error in " + file;
  // Record 0 means that no record number applies, so that part is left out.
  if (record > 0) where += ", record " + std::to_string(record);
  throw engine::EngineStop({where + ", " + field + ": " + problem});
}

std::string Shown(double v) {
  char text[32];
  // %g keeps six significant digits, so 1000.0001 is shown as 1000.
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

void CheckEnergy(const std::string& file, std::size_t record, const std::string& field, double e) {
  // Negating the whole condition also refuses a NaN, for which each comparison is false.
  if (!(e > 0.0 && e <= kLargestEnergy))
    DeckError(file, record, field,
              Shown(e) + " MeV is not a laboratory energy above 0 and up to " +
                  Shown(kLargestEnergy) + " MeV");
}

void CheckAngle(const std::string& file, std::size_t record, const std::string& field, double a,
                bool zeroAllowed) {
  if (!((zeroAllowed ? a >= 0.0 : a > 0.0) && a <= 180.0))
    DeckError(file, record, field,
              Shown(a) + " degrees is not " + (zeroAllowed ? "0" : "above 0") + " to 180 degrees");
}

}  // namespace reaction
