/*
 * Fills warning items and words the sentences they hold. The setters all end in the five-field
 * item's one assigning SetLevel, and Text later puts the link between apostrophes. The sentence
 * builders leave the blanks to ConcatWords, which puts none before a full stop or next to an empty
 * part, so an empty unit leaves no gap.
 */
#include "core/Warning.h"

#include <cmath>

#include "core/StringUtils.h"

namespace {

// Text in apostrophes, or nothing for an empty text.
std::string Quoted(std::string_view S) { return DQuotedStr("", S, ""); }

// The first occurrence of Link put between apostrophes; trailing blanks go.
std::string QuoteLink(std::string_view Part, std::string_view Link) {
  // When Link does not occur, left takes all of Part and middle is empty, so no apostrophes
  // appear. With Part "Click Setup, then" and Link "Setup" the result is "Click 'Setup', then":
  // the joining rule restores the blank before the quote and adds none before the comma.
  std::string left, middle, right;
  SplitString(Link, Part, left, middle, right);
  return DQuotedStr(left, middle, right);
}

}  // namespace

void TWarningItem::SetLevel(TWarningLevel AWarningLevel, std::string_view ADetails,
                            std::string_view AAction, std::string_view ALink) {
  // All fields but the title are overwritten, so a reused item, such as the shared one of
  // TValidate, keeps no text from an earlier check.
  WarningLevel = AWarningLevel;
  Details = std::string(ADetails);
  Action = std::string(AAction);
  Link = std::string(ALink);
}

// ADetails is stored in both cases, so the caller must word it for the outcome; level, action and
// link are ignored when IsValid is true.
void TWarningItem::SetLevel(bool IsValid, TWarningLevel AWarningLevel, std::string_view ADetails,
                            std::string_view AAction, std::string_view ALink) {
  if (IsValid)
    SetLevelOk(ADetails);
  else
    SetLevel(AWarningLevel, ADetails, AAction, ALink);
}

void TWarningItem::SetLevelOk(std::string_view ADetails) { SetLevel(wlOk, ADetails, "", ""); }

void TWarningItem::SetStandardItem(bool IsValid, TWarningLevel AWarningLevel,
                                   std::string_view AName, std::string_view AAction,
                                   std::string_view ALink) {
  SetLevel(IsValid, AWarningLevel, ValidString(AName, IsValid, true), AAction, ALink);
}

std::string TWarningItem::Text() const {
  // The CR LF is added even when Action is empty.
  return QuoteLink(Details, Link) + "\r\n" + QuoteLink(Action, Link);
}

int TWarningItems::NumberOfItems(TWarningLevel AWarningLevel) const {
  int n = 0;
  for (const TWarningItem& item : *this)
    if (item.WarningLevel == AWarningLevel) ++n;
  return n;
}

TWarningLevel GetWarningLevel(double A, double B) {
  const double m = (A + B) * 0.5;
  // The difference is taken relative to the mean, but absolute when the mean is almost 0, which
  // avoids dividing by it. 100 and 101 give 1 / 100.5, about 0.00995, hence wlHint; 1 and -1 have
  // mean 0 and give 2, hence wlWarning.
  const double r = std::fabs(m) > 1E-20 ? std::fabs(A - B) / std::fabs(m) : std::fabs(A - B);
  if (r >= 0.001 && r <= 0.02) return wlHint;
  if (r < 0.001) return wlOk;
  return wlWarning;  // r > 0.02 or not a number
}

// The limits in these sentences are those of GetWarningLevel in percent (0.001 is 0.1 %, 0.02 is 2
// %), so both functions must change together. The leading blank survives because ConcatWords trims
// its first part only on the right.
std::string WarningLevelEffect(TWarningLevel AWarningLevel) {
  switch (AWarningLevel) {
    case wlOk:
      return ConcatWords(" The expected effect is smaller than", FloatToStrX(1, 0.1), "%.");
    case wlWarning:
      return ConcatWords(" The expected effect is larger than", FloatToStrX(1, 2), "%.");
    case wlHint:
      return ConcatWords(" The expected effect is in the range", FloatToStrX(1, 0.1), "to",
                         FloatToStrX(1, 2), "%.");
    default:
      return {};
  }
}

std::string ValidString(std::string_view AName, bool IsValid, bool AddDot) {
  std::string s = ConcatWords(AName, IsValid ? "is valid" : "is not valid");
  if (AddDot) s += '.';
  return s;
}

std::string MustBeLargerString(std::string_view AValue, std::string_view AUnit) {
  return ConcatWords("It must be larger than", AValue, AUnit, ".");
}

std::string MustBeLargerEqString(std::string_view AValue, std::string_view AUnit) {
  return ConcatWords("It must be larger or equal than", AValue, AUnit, ".");
}

std::string LargerString(std::string_view AValue, std::string_view AUnit) {
  return ConcatWords("It is larger than", AValue, AUnit, ".");
}

std::string LargerEqString(std::string_view AValue, std::string_view AUnit) {
  return ConcatWords("It is larger or equal than", AValue, AUnit, ".");
}

// The same limit is worded either as a fact, "It is larger than 5 keV.", or as a demand, "It must
// be larger than 5 keV."
std::string LargerStateString(bool IsState, std::string_view AValue, std::string_view AUnit) {
  return IsState ? LargerString(AValue, AUnit) : MustBeLargerString(AValue, AUnit);
}

std::string RangeString(std::string_view AMin, std::string_view AMax, std::string_view AUnit) {
  return ConcatWords("from", AMin, "to", AMax, AUnit);
}

std::string MustBeInRange(std::string_view AMin, std::string_view AMax, std::string_view AUnit) {
  // RangeString brings its own "from", giving for example "It must be in the range from 1 to 5
  // keV."
  return ConcatWords("It must be in the range", RangeString(AMin, AMax, AUnit), ".");
}

std::string ActionItemString(std::string_view AMenu, std::string_view AField,
                             std::string_view AItem) {
  // Without an item the field itself is what the user has to select, so it takes the quoted place
  // after "select a valid".
  if (AItem.empty()) return ConcatWords("Click", AMenu, "and select a valid", Quoted(AField), ".");
  return ConcatWords("Click", AMenu, "and select", Quoted(AItem), "in", Quoted(AField), ".");
}

std::string ActionClickString(std::string_view AMenu, std::string_view AButton,
                              std::string_view AField, std::string_view AItem) {
  if (AItem.empty())
    return ConcatWords("Click", AMenu, "and then click", Quoted(AButton), ". Select a valid",
                       Quoted(AField), ".");
  // "in " is followed directly by the quoted field and the full stop.
  return ConcatWords("Click", AMenu, "and then click", Quoted(AButton), ". Select", Quoted(AItem),
                     "in " + ConcatWords(Quoted(AField), "."));
}

std::string ActionValueString(std::string_view AMenu, std::string_view AField) {
  return ConcatWords("Click", AMenu, "and enter a valid", Quoted(AField), ".");
}

std::string ActionCheckString(std::string_view AMenu, std::string_view AField) {
  return ConcatWords("Click", AMenu, "and check", Quoted(AField), ".");
}
