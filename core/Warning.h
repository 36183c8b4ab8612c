#pragma once
// Warning items: the result of every check of the user's input (level,
// title, details, action and the menu path of the dialog that fixes it),
// the list that collects them, the base of the validator classes with the
// one shared item they fill, and the builders that word the findings.

#include <string>
#include <string_view>
#include <vector>

enum TWarningLevel { wlOk = 0, wlError = 1, wlWarning = 2, wlHint = 3, wlDisregard = 4 };

struct TWarningItem {
  TWarningLevel WarningLevel = wlOk;
  std::string Title;
  std::string Details;
  std::string Action;
  std::string Link;  // menu path of the dialog; it occurs in Details or Action

  // Level and the three texts; the title stays.
  void SetLevel(TWarningLevel AWarningLevel, std::string_view ADetails, std::string_view AAction,
                std::string_view ALink);
  // SetLevelOk(ADetails) when IsValid, else the four-argument SetLevel.
  void SetLevel(bool IsValid, TWarningLevel AWarningLevel, std::string_view ADetails,
                std::string_view AAction, std::string_view ALink);
  void SetLevelOk(std::string_view ADetails);
  // Details "<name> is valid." or "<name> is not valid."; action and link
  // only for an invalid quantity.
  void SetStandardItem(bool IsValid, TWarningLevel AWarningLevel, std::string_view AName,
                       std::string_view AAction, std::string_view ALink);

  // Details and Action, each with the first occurrence of Link between
  // apostrophes and trailing blanks removed, joined by CR LF.
  std::string Text() const;
};

class TWarningItems : public std::vector<TWarningItem> {
 public:
  // Number of items of the given level.
  int NumberOfItems(TWarningLevel AWarningLevel) const;
};

// Base of every validator class; validators offer class functions only and
// report through the one shared item, which the caller reads right after
// the check.
class TValidate {
 public:
  TValidate() = delete;
  static inline TWarningItem WarningItem{};
};

// Level of the relative difference of A and B: below 0.001 wlOk, 0.001 to
// 0.02 wlHint, above (or not a number) wlWarning.
TWarningLevel GetWarningLevel(double A, double B);
// The sentence on the size of the effect that belongs to a level; each
// begins with a blank; empty for wlError and wlDisregard.
std::string WarningLevelEffect(TWarningLevel AWarningLevel);

std::string ValidString(std::string_view AName, bool IsValid, bool AddDot);
std::string MustBeLargerString(std::string_view AValue, std::string_view AUnit);
std::string MustBeLargerEqString(std::string_view AValue, std::string_view AUnit);
std::string LargerString(std::string_view AValue, std::string_view AUnit);
std::string LargerEqString(std::string_view AValue, std::string_view AUnit);
std::string LargerStateString(bool IsState, std::string_view AValue, std::string_view AUnit);
std::string RangeString(std::string_view AMin, std::string_view AMax, std::string_view AUnit);
std::string MustBeInRange(std::string_view AMin, std::string_view AMax, std::string_view AUnit);
std::string ActionItemString(std::string_view AMenu, std::string_view AField,
                             std::string_view AItem = {});
std::string ActionClickString(std::string_view AMenu, std::string_view AButton,
                              std::string_view AField, std::string_view AItem = {});
std::string ActionValueString(std::string_view AMenu, std::string_view AField);
std::string ActionCheckString(std::string_view AMenu, std::string_view AField);
