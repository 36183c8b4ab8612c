// What the hints window shows: the runs of the items with their levels,
// links and filters, the summary, the closing sentence and the caption.

#include "validation/WarningsDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// Checks how a list of validation items becomes coloured, bold or linked text runs, counts, a
// closing sentence and a caption. The helpers build an item, join the runs to plain text and look
// up a run by its text, so that layout and formatting can be compared separately. UpdateDisplay
// takes a whole list and adds the counts, while AddItem and AddTextLink append to the runs already
// there, so a test that reuses a display for them calls Clear in between.
TWarningItem Item(TWarningLevel Level, std::string Title, std::string Details = "Details.",
                  std::string Action = "", std::string Link = "") {
  TWarningItem item;
  item.WarningLevel = Level;
  item.Title = std::move(Title);
  item.Details = std::move(Details);
  item.Action = std::move(Action);
  item.Link = std::move(Link);
  return item;
}

// Drops colour, weight and link, so the layout can be compared no matter where the runs are cut.
std::string PlainText(const std::vector<TTextRun>& Runs) {
  std::string s;
  for (const TTextRun& r : Runs) s += r.Text;
  return s;
}

// Compares the complete text of a run, so a text that the display has split is not found; the
// markup test relies on this. The pointer leads into Runs and must not be used after they change.
const TTextRun* FindRun(const std::vector<TTextRun>& Runs, const std::string& Text) {
  for (const TTextRun& r : Runs)
    if (r.Text == Text) return &r;
  return nullptr;
}

constexpr TRGBColor kRed{255, 0, 0}, kMaroon{128, 0, 0}, kBlue{0, 0, 255};

TEST(WarningsDisplay, LevelTables) {
  const std::vector<std::tuple<TWarningLevel, std::string, TRGBColor>> levels = {
      {wlOk, "Ok: ", {0, 128, 0}},
      {wlError, "Error: ", kRed},
      {wlWarning, "Warning: ", kMaroon},
      {wlHint, "Hint: ", kBlue},
      {wlDisregard, "Disregard: ", {128, 128, 128}}};
  for (const auto& [level, name, color] : levels) {
    EXPECT_EQ(WarningLevelName(level), name);
    EXPECT_EQ(WarningLevelColor(level), color) << name;
  }
}

TEST(WarningsDisplay, EmptyListGivesZeroCountsAndNoClosingSentence) {
  TWarningsDisplay d;
  // The caption is neutral until the first update. After it the counts are shown, even for an
  // empty list.
  EXPECT_EQ(d.Caption(), "Hints");
  d.UpdateDisplay({});
  EXPECT_EQ(PlainText(d.Runs()), "Tests: 0   Errors: 0   Warnings: 0   Hints: 0\n\n");
  EXPECT_EQ(d.Caption(), "Errors: 0   Warnings: 0   Hints: 0");
  // The closing sentence is bold, so the absence of bold runs confirms that there is none.
  for (const TTextRun& r : d.Runs()) {
    EXPECT_FALSE(r.Bold) << r.Text;
    EXPECT_TRUE(r.Link.empty()) << r.Text;
  }
}

TEST(WarningsDisplay, SummaryCountsInTheLevelColoursAndMostSevereSentence) {
  TWarningItems items;
  items.push_back(Item(wlHint, "H"));
  EXPECT_EQ(TWarningsDisplay::MakeCaption(items), "Errors: 0   Warnings: 0   Hints: 1");
  struct Case {
    TWarningLevel Added;
    std::string Sentence;
  };
  TWarningsDisplay d;
  // The list grows by one item per case, starting from a single hint. Adding an Ok item leaves the
  // hint as the most severe level, and the warning added after the error does not lower the
  // sentence again.
  for (const Case& c : std::vector<Case>{{wlOk, "There are hints"},
                                         {wlWarning, "There are warnings"},
                                         {wlError, "There are errors"},
                                         {wlWarning, "There are errors"}}) {
    items.push_back(Item(c.Added, "X"));
    d.UpdateDisplay(items);
    ASSERT_FALSE(d.Runs().empty());
    // The reference is only good until the next UpdateDisplay, so it is fetched anew in each pass.
    const TTextRun& last = d.Runs().back();
    EXPECT_EQ(last.Text, c.Sentence);
    EXPECT_TRUE(last.Bold);
    EXPECT_EQ(last.Color, ColorBlack);
  }
  // H, Ok, W, E, W: five tests, the counts coloured by their level.
  const std::string text = PlainText(d.Runs());
  EXPECT_NE(text.find("Tests: 5   Errors: 1   Warnings: 2   Hints: 1\n\nThere are errors"),
            std::string::npos)
      << text;
  const std::vector<TTextRun>& runs = d.Runs();
  // Gives a copy of the run behind the label, which holds the number. Writing the bound as i + 1 <
  // size keeps runs[i + 1] in range and also works for no runs, where size - 1 would wrap around.
  // The three blanks between the counts belong to the label.
  const auto countAfter = [&runs](const std::string& Label) {
    for (std::size_t i = 0; i + 1 < runs.size(); ++i)
      if (runs[i].Text == Label) return runs[i + 1];
    return TTextRun{};
  };
  EXPECT_EQ(countAfter("   Errors: ").Color, kRed);
  EXPECT_EQ(countAfter("   Warnings: ").Color, kMaroon);
  EXPECT_EQ(countAfter("   Hints: ").Color, kBlue);
  EXPECT_EQ(d.Caption(), "Errors: 1   Warnings: 2   Hints: 1");
}

TEST(WarningsDisplay, FiltersHideButCount) {
  TWarningItems items;
  items.push_back(Item(wlOk, "Passed"));
  items.push_back(Item(wlDisregard, "Not applicable"));
  items.push_back(Item(wlWarning, "Warned"));
  struct Case {
    bool Ok, Disregard;
    std::vector<std::string> Shown;
  };
  for (const Case& c : std::vector<Case>{{false, false, {"Warned"}},
                                         {true, false, {"Passed", "Warned"}},
                                         {false, true, {"Not applicable", "Warned"}},
                                         {true, true, {"Passed", "Not applicable", "Warned"}}}) {
    // A new display per case, so no filter setting carries over from the case before.
    TWarningsDisplay d;
    d.ShowSuccessful = c.Ok;
    d.ShowDisregarded = c.Disregard;
    d.UpdateDisplay(items);
    std::vector<std::string> shown;
    // Titles are recognised by being bold. The closing sentence is bold too and is left out by its
    // beginning; rfind with position 0 matches only at the start of the text.
    for (const TTextRun& r : d.Runs())
      if (r.Bold && r.Text.rfind("There are", 0) != 0) shown.push_back(r.Text);
    EXPECT_EQ(shown, c.Shown);
    // Hidden items still count, so the total is 3 in all four cases. The blank behind the 3 keeps
    // a number such as 30 from matching.
    EXPECT_NE(PlainText(d.Runs()).find("Tests: 3 "), std::string::npos);
  }
}

TEST(WarningsDisplay, ItemLayout) {
  TWarningsDisplay d;
  // Without an action: one line break after the details, then the empty line.
  d.AddItem(Item(wlHint, "General: Numerical accuracy", "Line one.\r\nLine two."));
  EXPECT_EQ(PlainText(d.Runs()), "General: Numerical accuracy\nHint: Line one.\nLine two.\n\n");
  ASSERT_GE(d.Runs().size(), 3u);
  EXPECT_TRUE(d.Runs()[0].Bold);
  // Index 2 follows the title and its line break. The level name has the colour of its level and
  // is not bold.
  EXPECT_EQ(d.Runs()[2], (TTextRun{"Hint: ", kBlue, false, ""}));

  // With one: the action on its own line, then the empty line.
  d.Clear();
  d.AddItem(Item(wlError, "T", "D.", "Do it."));
  EXPECT_EQ(PlainText(d.Runs()), "T\nError: D.\nDo it.\n\n");
}

TEST(WarningsDisplay, LinkIsTheFirstOccurrenceOnly) {
  TWarningsDisplay d;
  d.AddTextLink("Click Reactions and select at least one cross-section.", ColorBlack, false,
                "Reactions");
  // Compared run by run, because the cuts matter here: the link is a run of its own, and the blank
  // behind it is separate from the rest of the sentence.
  EXPECT_EQ(d.Runs(), (std::vector<TTextRun>{
                          {"Click ", ColorBlack, false, ""},
                          {"Reactions", ColorBlack, false, "Reactions"},
                          {" ", ColorBlack, false, ""},
                          {"and select at least one cross-section.", ColorBlack, false, ""}}));

  // Only the first occurrence; absent or empty links give plain text.
  struct Case {
    std::string Value, Link;
    std::vector<std::string> Links;
  };
  // The cases cover a repeated path, a path that does not occur, a web address without a given
  // link, which stays plain, and a link with no text behind it.
  for (const Case& c : std::vector<Case>{
           {"Click Target > Target. Target > Target again.",
            "Target > Target",
            {"Target > Target"}},
           {"No path here.", "Setup > Experiment", {}},
           {"Text with https://example.org/x inside.", "", {}},
           {"Link at the end: Setup > Experiment", "Setup > Experiment", {"Setup > Experiment"}}}) {
    d.Clear();
    d.AddTextLink(c.Value, ColorBlack, false, c.Link);
    std::vector<std::string> links;
    for (const TTextRun& r : d.Runs())
      if (!r.Link.empty()) links.push_back(r.Link);
    EXPECT_EQ(links, c.Links) << c.Value;
  }
  // The link of an item in its details and in its action.
  d.Clear();
  d.AddItem(Item(wlError, "List of cross-sections: Selected cross-sections",
                 "No reactions were chosen.", "Click Reactions and select at least one.",
                 "Reactions"));
  // The search is case-sensitive: "No reactions were chosen." in the details does not match, so
  // the link found is the one in the action.
  const TTextRun* link = FindRun(d.Runs(), "Reactions");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->Link, "Reactions");
  EXPECT_EQ(PlainText(d.Runs()),
            "List of cross-sections: Selected cross-sections\nError: No reactions were "
            "chosen.\nClick Reactions and select at least one.\n\n");
}

TEST(WarningsDisplay, MarkupInTheTextsStaysText) {
  TWarningsDisplay d;
  // The text contains a menu path inside a tag, but the item has no link of its own, so nothing in
  // it may become one.
  const std::string file = "<a href=\"zorvik:Target > Target\">x</a> & <b>";
  d.AddItem(Item(wlWarning, "Target: File", file));
  // Finding the complete text as one run shows that it was neither split nor escaped.
  const TTextRun* run = FindRun(d.Runs(), file);
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->Link.empty());
}

}  // namespace
