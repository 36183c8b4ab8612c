#pragma once
// What the hints window shows for a list of warning items, without a
// widget: a sequence of text runs (text, colour, bold, and for a link the
// menu path it opens) and the window caption. Each shown item has its title
// in bold, its level word in the level's colour, its details and its action,
// where the first occurrence of the item's link becomes a link; a summary
// with the counts per level and a sentence on the most severe level close
// the text. Passed checks and checks that do not apply are left out unless
// their filter asks for them; the counts include them.
//
// Line breaks are runs of "\n"; line ends inside the items' texts (CR LF,
// LF, CR) are given as "\n" too. The texts are plain text: nothing in them
// is markup.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Warning.h"

struct TRGBColor {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;

  friend bool operator==(const TRGBColor&, const TRGBColor&) = default;
};

inline constexpr TRGBColor ColorBlack{0, 0, 0};

// "Ok: ", "Error: ", "Warning: ", "Hint: ", "Disregard: ".
std::string WarningLevelName(TWarningLevel Level);
// Green (0, 128, 0), red (255, 0, 0), maroon (128, 0, 0), blue (0, 0, 255),
// grey (128, 128, 128).
TRGBColor WarningLevelColor(TWarningLevel Level);

struct TTextRun {
  std::string Text;
  TRGBColor Color = ColorBlack;
  bool Bold = false;
  std::string Link;  // menu path of a link run, else empty

  friend bool operator==(const TTextRun&, const TTextRun&) = default;
};

class TWarningsDisplay {
 public:
  // Filters: show wlOk items, show wlDisregard items.
  bool ShowSuccessful = false;
  bool ShowDisregarded = false;

  // Empties the runs and renders every item of Items in order, then the
  // summary and the closing sentence; the caption is made anew.
  void UpdateDisplay(const TWarningItems& Items);
  // Empties the runs; the caption stays.
  void Clear() { FRuns.clear(); }

  const std::vector<TTextRun>& Runs() const { return FRuns; }
  const std::string& Caption() const { return FCaption; }

  // The building steps, each appending runs.
  void AddText(std::string_view Value, TRGBColor Color, bool Bold);
  void AddLineBreak();
  // The link text, then one blank.
  void AddLink(std::string_view Value);
  // Value split at the first occurrence of Link: the text before it, the
  // link, and the rest without its leading blanks; with an empty Link or one
  // that does not occur the whole Value is plain text.
  void AddTextLink(std::string_view Value, TRGBColor Color, bool Bold, std::string_view Link);
  // Nothing for a filtered item.
  void AddItem(const TWarningItem& Item);
  void ShowSummary(const TWarningItems& Items);
  void ShowMostSevere(const TWarningItems& Items);
  // "Errors: <n>   Warnings: <n>   Hints: <n>".
  static std::string MakeCaption(const TWarningItems& Items);

 private:
  std::vector<TTextRun> FRuns;
  std::string FCaption = "Hints";
};
