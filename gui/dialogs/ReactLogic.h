#pragma once
// What the Reactions dialog decides without a widget: the elements of the
// target, the rows of one element (one per data set of the list whose target
// nucleus is that element), which rows the angle filter shows, the order of
// the rows by kind of reaction and reaction partners, their colour groups
// and their stacking.

#include <cstdint>
#include <vector>

#include "physics/nuclear/CrSecKinds.h"

class TListOfCrSecs;

namespace zorvik::gui {

// One row: the data set's number in the list and the fields that order,
// filter and colour it.
struct TReactRow {
  int CrSecNr = 0;  // 1-based
  TCrSecKind Typ = TCrSecKind::RBS;
  int CrSecDataTyp = 0;
  bool AllIsotopes = false;
  double MAA = 0, MB = 0, Q = 0, DataAngle = 0, EGamma = 0;
  bool Chosen = false;
  bool Visible = true;
  std::uint32_t Color = 0;
  int Top = 0;
};

inline constexpr double DefaultAngleRange = 0.0872664600610733;  // 5 degrees
inline constexpr std::uint32_t GroupColorStep = 526344;          // 8 on each of R, G, B
inline constexpr int ReactRowHeight = 88;

// The rows of element Z in list order.
std::vector<TReactRow> ReactRowsOf(const TListOfCrSecs& List, int Z);

inline bool PrevElementEnabled(int Active, int NumElements) {
  return NumElements > 0 && Active != 1;
}
inline bool NextElementEnabled(int Active, int NumElements) {
  return NumElements > 0 && Active != NumElements;
}
// The active element kept within 1..NumElements (0 without elements).
int ClampElement(int Active, int NumElements);

// Whether the angle filter keeps a row: chosen, Rutherford, a total
// cross-section, no angle, or measured within AngleRange (+1e-6) of Angle.
bool FilterShows(const TReactRow& Row, double Angle, double AngleRange);

// The six stable passes: kind, target nucleus, ejectile, Q (reactions),
// angle (data) and gamma energy (gamma emission).
void SortReactRows(std::vector<TReactRow>& Rows);
// Colour groups over the visible rows: ButtonFace and ButtonFace + 526344
// (kept within 0..16777215) take turns at every new group.
void ColourReactRows(std::vector<TReactRow>& Rows, std::uint32_t ButtonFace);
// The visible rows one below the other from top 4.
void StackReactRows(std::vector<TReactRow>& Rows, int RowHeight = ReactRowHeight);

}  // namespace zorvik::gui
