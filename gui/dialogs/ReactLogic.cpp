/*
 * Turns the data sets of one target element into an ordered list of rows and works out their
 * colours and positions, without a widget. ReactRowsOf copies the fields it needs out of the list,
 * and FilterShows answers whether a row belongs in Visible, which the caller has to set. Sorting
 * and setting Visible come before ColourReactRows and StackReactRows, because both walk the vector
 * in its present order and pass over hidden rows.
 */
#include "gui/dialogs/ReactLogic.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "physics/nuclear/CrossSec.h"

namespace zorvik::gui {

namespace {

bool IsDataTyp(TCrSecKind Typ) {
  return Typ == TCrSecKind::EBS || Typ == TCrSecKind::ERDNonRutherford || Typ == TCrSecKind::NRA ||
         Typ == TCrSecKind::PIGE;
}

// A kind not listed here gets -1 and so sorts ahead of the ranked ones.
int TypRank(TCrSecKind Typ) {
  switch (Typ) {
    case TCrSecKind::RBS:
      return 1;
    case TCrSecKind::EBS:
      return 2;
    case TCrSecKind::RBS2:
      return 3;
    case TCrSecKind::ERD:
      return 4;
    case TCrSecKind::ERDNonRutherford:
      return 5;
    case TCrSecKind::NRA:
      return 6;
    case TCrSecKind::PIGE:
      return 7;
    default:
      return -1;
  }
}

// The keys that hold a run together after pass p (exact equality).
bool SameRun(const TReactRow& A, const TReactRow& B, int Pass) {
  if (Pass >= 2 && A.Typ != B.Typ) return false;
  if (Pass >= 3 && A.MAA != B.MAA) return false;
  if (Pass >= 4 && A.MB != B.MB) return false;
  if (Pass >= 5 && A.Typ == TCrSecKind::NRA && A.Q != B.Q) return false;
  if (Pass >= 6 && IsDataTyp(A.Typ) && A.DataAngle != B.DataAngle) return false;
  return true;
}

bool PassApplies(int Pass, TCrSecKind Typ) {
  switch (Pass) {
    case 4:
      return Typ == TCrSecKind::NRA;
    case 5:
      return IsDataTyp(Typ);
    case 6:
      return Typ == TCrSecKind::PIGE;
    default:
      return true;
  }
}

// The smaller key comes first. Subtracting Q turns the order round: Q = 2000 gives 98000 and Q =
// -500 gives 100500, so the higher Q leads.
double PassKey(int Pass, const TReactRow& R) {
  switch (Pass) {
    case 1:
      return TypRank(R.Typ);
    case 2:
      return R.AllIsotopes ? -1.0 : R.MAA;
    case 3:
      return R.MB;
    case 4:
      return 100000.0 - R.Q;
    case 5:
      return R.CrSecDataTyp == 1 ? -1.0 : std::numbers::pi / 2 - R.DataAngle;
    default:
      return R.CrSecDataTyp == 1 ? -1.0 : R.EGamma;
  }
}

}  // namespace

// List slots count from 1 and may be empty. CrSecNr keeps the slot number, so a row can still be
// traced to its data set after sorting.
std::vector<TReactRow> ReactRowsOf(const TListOfCrSecs& List, int Z) {
  std::vector<TReactRow> rows;
  for (int i = 1; i <= List.NumberOfCrSecs; ++i) {
    const TCrSecData* d = List.CrSecData[i].get();
    if (!d || d->ZAA != Z) continue;
    TReactRow r;
    r.CrSecNr = i;
    r.Typ = d->Typ;
    r.CrSecDataTyp = d->CrSecDataTyp;
    r.AllIsotopes = d->AllIsotopes;
    r.MAA = d->MAA;
    r.MB = d->MB;
    r.Q = d->Q;
    r.DataAngle = d->DataAngle;
    r.EGamma = d->EGamma;
    r.Chosen = List.Choose[i];
    rows.push_back(r);
  }
  return rows;
}

int ClampElement(int Active, int NumElements) {
  // std::clamp requires a lower bound no greater than the upper one, so a target without elements
  // is answered first.
  if (NumElements < 1) return 0;
  return std::clamp(Active, 1, NumElements);
}

// Angles are in radians. With a range of 5 degrees around 165, sets at 160 and 170 degrees stay;
// the small margin keeps rounding from dropping them.
bool FilterShows(const TReactRow& Row, double Angle, double AngleRange) {
  return Row.Chosen || Row.Typ == TCrSecKind::RBS || Row.Typ == TCrSecKind::ERD ||
         Row.Typ == TCrSecKind::RBS2 || Row.CrSecDataTyp == 1 || Row.DataAngle == 0 ||
         std::fabs(Row.DataAngle - Angle) <= AngleRange + 1e-6;
}

// Pass 1 orders the whole list; later passes reorder only inside the runs that SameRun holds
// together, so a later key can't undo an earlier one.
void SortReactRows(std::vector<TReactRow>& Rows) {
  for (int pass = 1; pass <= 6; ++pass) {
    auto key = [pass](const TReactRow& A, const TReactRow& B) {
      return PassKey(pass, A) < PassKey(pass, B);
    };
    auto begin = Rows.begin();
    while (begin != Rows.end()) {
      auto end = begin + 1;
      while (end != Rows.end() && SameRun(*begin, *end, pass)) ++end;
      if (end - begin > 1 && PassApplies(pass, begin->Typ) && !std::is_sorted(begin, end, key))
        std::stable_sort(begin, end, key);
      begin = end;
    }
  }
}

void ColourReactRows(std::vector<TReactRow>& Rows, std::uint32_t ButtonFace) {
  const std::uint32_t other = std::min<std::uint32_t>(ButtonFace + GroupColorStep, 16777215u);
  const TReactRow* previous = nullptr;
  std::uint32_t colour = ButtonFace;
  for (TReactRow& r : Rows) {
    if (!r.Visible) continue;
    if (previous) {
      // Rutherford rows with different target nuclei share a colour; a change of Q or angle alone
      // starts no group.
      const bool newGroup = r.Typ != previous->Typ ||
                            (IsDataTyp(r.Typ) && r.MAA != previous->MAA) ||
                            (r.Typ == TCrSecKind::NRA && r.MB != previous->MB);
      if (newGroup) colour = colour == ButtonFace ? other : ButtonFace;
    }
    r.Color = colour;
    previous = &r;
  }
}

// Hidden rows keep their old Top and leave no gap: with a height of 88 the visible rows lie at 4,
// 92 and 180.
void StackReactRows(std::vector<TReactRow>& Rows, int RowHeight) {
  int top = 4;
  for (TReactRow& r : Rows) {
    if (!r.Visible) continue;
    r.Top = top;
    top += RowHeight;
  }
}

}  // namespace zorvik::gui
