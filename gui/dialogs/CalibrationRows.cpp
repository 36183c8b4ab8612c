/*
 * Moves per-element settings between the model's tables, indexed by Z, and the short row lists
 * that the dialogs edit, once for energy calibrations and once for detector resolutions. Reading
 * emits a row per flagged element; applying goes the other way and clears every flag first, so
 * elements without a row fall back to the default. The OK tests belong after applying, because
 * that step turns an unrecognised name into "XX" and puts the row values where the tests read
 * them.
 */
#include "gui/dialogs/CalibrationRows.h"

#include <algorithm>
#include <cmath>

#include "core/StringUtils.h"
#include "physics/nuclear/Element.h"
#include "simulation/Detector.h"

namespace zorvik::gui {

namespace {

// The table's name of a typed element (trimmed) and its Z; "XX" and -1 for
// a name the table lacks.
int LookUp(std::string& Name) {
  TElement element;
  element.GetAtomData(Name, false);
  Name = Trim(element.Name);
  return element.Z;
}

std::string TableName(int Z) {
  return ListOfElements != nullptr ? Trim(ListOfElements->ElementName(Z)) : std::string("XX");
}

// An empty name counts as unknown too, so a row left blank keeps OK from passing.
bool IsUnknownRow(const std::string& Element) {
  const std::string name = NormalizeElementName(Element);
  return name.empty() || name == "XX";
}

std::string UnknownElementText() {
  return ConcatWords("The unknown element", "XX", "may not be used.");
}

}  // namespace

int ClampNumSpecies(double Value) {
  // NaN has to be caught first: clamp would let it through, and converting it to int is undefined.
  // Otherwise 2.5 gives 2, 3.5 gives 4 and 250 gives 100.
  if (std::isnan(Value)) return 0;
  return static_cast<int>(std::nearbyint(std::clamp(Value, 0.0, double(MaxSpeciesRows))));
}

std::vector<TCalibrationRow> CalibrationRowsOf(const TCalibration& Calibration) {
  std::vector<TCalibrationRow> rows;
  for (int z = 0; z <= MaxCalibrationZ && int(rows.size()) < MaxSpeciesRows; ++z) {
    if (!Calibration.UseElementCalibration[z]) continue;
    const TCalibrationData& d = Calibration.ElementCalibration[z];
    // The values follow the field order of the row, b before a, not the order a, b, c.
    rows.push_back({TableName(z), d.b, d.a, d.c});
  }
  return rows;
}

void ApplyCalibrationRows(TCalibration& Calibration, std::vector<TCalibrationRow>& Rows) {
  Calibration.UseElementCalibration.fill(false);
  const TCalibrationData defaults = Calibration.DefaultCalibration();
  Calibration.Seta(defaults.a);
  Calibration.Setb(defaults.b);
  Calibration.Setc(defaults.c);
  for (TCalibrationRow& row : Rows) {
    const int z = LookUp(row.Element);
    // The row is skipped but stays in the list under the name "XX", which is how the OK test finds
    // it.
    if (z < 0 || z > MaxCalibrationZ) continue;
    Calibration.UseElementCalibration[z] = true;
    TCalibrationData& d = Calibration.ElementCalibration[z];
    d.a = row.a;
    d.b = row.b;
    d.c = row.c;
    // With a = 2 the reciprocal becomes 0.5; with a = 0 it keeps its previous value instead of
    // becoming infinite.
    if (row.a != 0) d.a_1 = 1 / row.a;
  }
}

std::string CalibrationOKMessage(const TCalibration& Calibration,
                                 const std::vector<TCalibrationRow>& Rows) {
  const std::string head = "The energy calibration is not valid:\r\n";
  std::string message;
  for (const TCalibrationRow& row : Rows)
    if (IsUnknownRow(row.Element)) message = head + UnknownElementText();
  // This looks at the model, not at the rows, so of two rows for one element only the later value
  // is judged.
  for (int z = 0; z <= MaxCalibrationZ; ++z)
    if (Calibration.UseElementCalibration[z] && Calibration.ElementCalibration[z].a < 0)
      message = head + "The energy per channel for at least one ion species is below 0.";
  return message;
}

std::vector<TResolutionRow> ResolutionRowsOf(const TDetectorResolution& Resolution) {
  std::vector<TResolutionRow> rows;
  for (int z = 0; z <= MaxCalibrationZ && int(rows.size()) < MaxSpeciesRows; ++z)
    if (Resolution.UseElementResolution[z])
      rows.push_back({TableName(z), Resolution.ElementResolution[z].FWHM()});
  return rows;
}

void ApplyResolutionRows(TDetectorResolution& Resolution, std::vector<TResolutionRow>& Rows) {
  Resolution.UseElementResolution.fill(false);
  // Not a null operation: setting the default anew also copies it into every element, so old
  // individual values are gone before the rows are taken.
  Resolution.SetFWHM(Resolution.GetFWHM());
  for (TResolutionRow& row : Rows) {
    const int z = LookUp(row.Element);
    if (z < 0 || z > MaxCalibrationZ) continue;
    Resolution.UseElementResolution[z] = true;
    Resolution.ElementResolution[z].SetFWHM(row.FWHM);
  }
}

std::string ResolutionOKMessage(const TDetectorResolution& Resolution,
                                const std::vector<TResolutionRow>& Rows) {
  std::string message;
  for (const TResolutionRow& row : Rows)
    if (IsUnknownRow(row.Element)) message = UnknownElementText();
  for (int z = 0; z <= MaxCalibrationZ; ++z)
    if (Resolution.UseElementResolution[z] && Resolution.ElementResolution[z].FWHM() < 0)
      message =
          "The detector resolution for at least one ion species is below 0.\r\nThe detector "
          "resolution must be equal or above 0.";
  return message;
}

}  // namespace zorvik::gui
