#pragma once
// The rows of individual energy calibrations and detector resolutions per
// ion species, without a widget: the rows that the model's flags give, the
// apply routine that rebuilds every flag from the visible rows, and the
// tests of OK.

#include <string>
#include <vector>

class TCalibration;
class TDetectorResolution;

namespace zorvik::gui {

// The rows of the two dialogs.
inline constexpr int MaxSpeciesRows = 100;

// A number of species typed by the user: rounded (halves to even) and
// clamped to 0..MaxSpeciesRows.
int ClampNumSpecies(double Value);

// One row of the calibration dialog: element name, offset b (keV), energy
// per channel a (keV/ch), quadratic term c (keV/ch²).
struct TCalibrationRow {
  std::string Element;
  double b = 0;
  double a = 1;
  double c = 0;
};

// The individual calibrations of Calibration in the order of Z, each named
// by the element table.
std::vector<TCalibrationRow> CalibrationRowsOf(const TCalibration& Calibration);
// Clears every flag and copies the default calibration into every element,
// then takes the rows in order: each row's element is looked up in the table
// (its name becomes the table's, "XX" when it has none) and a known element
// gets its flag and the row's a, b and c (a_1 = 1/a unless a is 0). A later
// row of the same element wins.
void ApplyCalibrationRows(TCalibration& Calibration, std::vector<TCalibrationRow>& Rows);
// Empty when OK may close, else the text to show: an unknown element among
// the rows or a negative energy per channel of a flagged element (the later
// test's text wins).
std::string CalibrationOKMessage(const TCalibration& Calibration,
                                 const std::vector<TCalibrationRow>& Rows);

// One row of the resolution dialog: element name and FWHM (keV).
struct TResolutionRow {
  std::string Element;
  double FWHM = 0;
};

std::vector<TResolutionRow> ResolutionRowsOf(const TDetectorResolution& Resolution);
// As ApplyCalibrationRows, with the default FWHM.
void ApplyResolutionRows(TDetectorResolution& Resolution, std::vector<TResolutionRow>& Rows);
std::string ResolutionOKMessage(const TDetectorResolution& Resolution,
                                const std::vector<TResolutionRow>& Rows);

}  // namespace zorvik::gui
