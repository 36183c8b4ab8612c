/*
 * Turns a list of warning items into a sequence of text runs with colour, weight and optional
 * link, plus a one-line caption. UpdateDisplay drives it: it discards the old runs, adds the
 * items, then the totals and a closing sentence. The two Show switches hide items from the text
 * but not from the counts.
 */
#include "validation/WarningsDisplay.h"

#include <array>
#include <string>

#include "core/StringUtils.h"

namespace {

struct TLevelStyle {
  const char* Name;
  TRGBColor Color;
};

// Indexed by TWarningLevel.
constexpr std::array<TLevelStyle, 5> kLevels = {{
    {"Ok: ", {0, 128, 0}},
    {"Error: ", {255, 0, 0}},
    {"Warning: ", {128, 0, 0}},
    {"Hint: ", {0, 0, 255}},
    {"Disregard: ", {128, 128, 128}},
}};

// Returns null for a level outside the table, and the callers then fall back to an empty name and
// to black. A new level needs an entry in the table.
const TLevelStyle* Style(TWarningLevel Level) {
  const int i = static_cast<int>(Level);
  return i >= 0 && i < static_cast<int>(kLevels.size()) ? &kLevels[static_cast<std::size_t>(i)]
                                                        : nullptr;
}

// CR LF and a lone CR become LF.
std::string WithLineFeeds(std::string_view S) {
  std::string out;
  out.reserve(S.size());
  for (std::size_t i = 0; i < S.size(); ++i) {
    if (S[i] != '\r') {
      out += S[i];
      continue;
    }
    out += '\n';
    // Skips the LF of a CR LF pair, so "a\r\nb" gives one line feed and "a\r\rb" gives two.
    if (i + 1 < S.size() && S[i + 1] == '\n') ++i;
  }
  return out;
}

}  // namespace

std::string WarningLevelName(TWarningLevel Level) {
  const TLevelStyle* s = Style(Level);
  return s != nullptr ? s->Name : "";
}

TRGBColor WarningLevelColor(TWarningLevel Level) {
  const TLevelStyle* s = Style(Level);
  return s != nullptr ? s->Color : ColorBlack;
}

// Empty text creates no run, so callers may pass optional parts unchecked. The empty last field
// marks a run without a link.
void TWarningsDisplay::AddText(std::string_view Value, TRGBColor Color, bool Bold) {
  if (Value.empty()) return;
  FRuns.push_back({WithLineFeeds(Value), Color, Bold, {}});
}

void TWarningsDisplay::AddLineBreak() { AddText("\n", ColorBlack, false); }

// The visible text is also the link target. The space is a separate run, so that it does not
// become part of the link. Empty text is not filtered here.
void TWarningsDisplay::AddLink(std::string_view Value) {
  const std::string text = WithLineFeeds(Value);
  FRuns.push_back({text, ColorBlack, false, text});
  AddText(" ", ColorBlack, false);
}

void TWarningsDisplay::AddTextLink(std::string_view Value, TRGBColor Color, bool Bold,
                                   std::string_view Link) {
  std::string before, link, after;
  SplitString(Link, Value, before, link, after);
  AddText(before, Color, Bold);
  if (!link.empty()) AddLink(link);
  // AddLink has already written a space, so the leading blanks of the rest are removed to avoid a
  // double gap.
  AddText(TrimLeft(after), Color, Bold);
}

void TWarningsDisplay::AddItem(const TWarningItem& Item) {
  if (Item.WarningLevel == wlOk && !ShowSuccessful) return;
  if (Item.WarningLevel == wlDisregard && !ShowDisregarded) return;
  AddText(Item.Title, ColorBlack, true);
  AddLineBreak();
  AddText(WarningLevelName(Item.WarningLevel), WarningLevelColor(Item.WarningLevel), false);
  AddTextLink(Item.Details, ColorBlack, false, Item.Link);
  AddLineBreak();
  AddTextLink(Item.Action, ColorBlack, false, Item.Link);
  // Without an action its line is left out, and the last break still leaves one blank line after
  // the item.
  if (!Item.Action.empty()) AddLineBreak();
  AddLineBreak();
}

// Counts the whole list, hidden items included, so the number of tests can exceed the items shown.
void TWarningsDisplay::ShowSummary(const TWarningItems& Items) {
  AddText("Tests: " + std::to_string(Items.size()), ColorBlack, false);
  for (const auto& [label, level] :
       {std::pair{"   Errors: ", wlError}, {"   Warnings: ", wlWarning}, {"   Hints: ", wlHint}}) {
    AddText(label, ColorBlack, false);
    AddText(std::to_string(Items.NumberOfItems(level)), WarningLevelColor(level), false);
  }
  AddLineBreak();
  AddLineBreak();
}

// Writes at most one sentence, for the worst level present: with one error and five hints only the
// errors are mentioned. Without any of the three levels nothing is added.
void TWarningsDisplay::ShowMostSevere(const TWarningItems& Items) {
  const char* sentence = nullptr;
  if (Items.NumberOfItems(wlError) > 0)
    sentence = "There are errors";
  else if (Items.NumberOfItems(wlWarning) > 0)
    sentence = "There are warnings";
  else if (Items.NumberOfItems(wlHint) > 0)
    sentence = "There are hints";
  if (sentence != nullptr) AddText(sentence, ColorBlack, true);
}

std::string TWarningsDisplay::MakeCaption(const TWarningItems& Items) {
  return "Errors: " + std::to_string(Items.NumberOfItems(wlError)) +
         "   Warnings: " + std::to_string(Items.NumberOfItems(wlWarning)) +
         "   Hints: " + std::to_string(Items.NumberOfItems(wlHint));
}

void TWarningsDisplay::UpdateDisplay(const TWarningItems& Items) {
  // Without this the runs of the previous list would stay in front of the new ones.
  FRuns.clear();
  for (const TWarningItem& item : Items) AddItem(item);
  ShowSummary(Items);
  ShowMostSevere(Items);
  FCaption = MakeCaption(Items);
}
