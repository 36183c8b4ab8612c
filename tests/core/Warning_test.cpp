/*
 * Checks warning items, the list that counts them by level, the grading of two numbers by their
 * difference, and the builders of message sentences. An item is filled by its setters and then
 * turned into display text, where the link gets its quotes. The validation item is one shared
 * object, and the effect texts depend on the process-wide decimal separator, so that test pins it
 * and hands it back.
 */
#include "core/Warning.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/StringUtils.h"

namespace {

TEST(WarningItem, SettersKeepTheTitle) {
  TWarningItem item;
  item.Title = "Experimental setup: Incident energy";
  item.SetLevel(wlError, "d", "a", "l");
  EXPECT_EQ(item.WarningLevel, wlError);
  EXPECT_EQ(item.Details, "d");
  EXPECT_EQ(item.Action, "a");
  EXPECT_EQ(item.Link, "l");
  // With true, the given level is replaced by wlOk, and action and link are emptied, since a
  // passed check needs no remedy. The details are kept.
  item.SetLevel(true, wlWarning, "fine", "a", "l");
  EXPECT_EQ(item.WarningLevel, wlOk);
  EXPECT_EQ(item.Details, "fine");
  EXPECT_EQ(item.Action, "");
  EXPECT_EQ(item.Link, "");
  item.SetLevel(false, wlWarning, "bad", "a", "l");
  EXPECT_EQ(item.WarningLevel, wlWarning);
  EXPECT_EQ(item.Action, "a");
  EXPECT_EQ(item.Title, "Experimental setup: Incident energy");
}

TEST(WarningItem, StandardItem) {
  TWarningItem item;
  item.SetStandardItem(true, wlError, "Incident energy", "Click ...", "Setup > Experiment");
  EXPECT_EQ(item.WarningLevel, wlOk);
  EXPECT_EQ(item.Details, "Incident energy is valid.");
  EXPECT_EQ(item.Action, "");  // cleared although passed
  EXPECT_EQ(item.Link, "");
  // With false, the given level, action and link are taken over; only the details sentence is
  // built from the name.
  item.SetStandardItem(false, wlError, "Incident energy",
                       ActionValueString("Setup > Experiment", "Incident energy"),
                       "Setup > Experiment");
  EXPECT_EQ(item.WarningLevel, wlError);
  EXPECT_EQ(item.Details, "Incident energy is not valid.");
  EXPECT_EQ(item.Action, "Click Setup > Experiment and enter a valid 'Incident energy'.");
  EXPECT_EQ(item.Link, "Setup > Experiment");
  // The stored action has no quotes around the link; Text adds them when it joins details and
  // action with a line break.
  EXPECT_EQ(item.Text(),
            "Incident energy is not valid.\r\n"
            "Click 'Setup > Experiment' and enter a valid 'Incident energy'.");
}

TEST(WarningItem, TextQuotesOnlyTheFirstOccurrenceOfTheLink) {
  TWarningItem item;
  item.SetLevel(wlHint, "See Setup > Calculation for Setup > Calculation  ",
                "Open Setup > Calculation ", "Setup > Calculation");
  // A part with the link keeps what follows it; one without loses its trailing blanks.
  EXPECT_EQ(item.Text(),
            "See 'Setup > Calculation' for Setup > Calculation  \r\nOpen 'Setup > Calculation'");
  // The link occurs in neither part, so nothing is quoted and both lose their trailing blanks, tab
  // included.
  item.SetLevel(wlHint, "No link here.  ", "Nor here. \t", "Setup > Target");
  EXPECT_EQ(item.Text(), "No link here.\r\nNor here.");
  // An empty link matches nowhere, so no quotes appear. The line break stays even though the
  // action is empty.
  item.SetLevel(wlHint, "Empty link ", "", "");
  EXPECT_EQ(item.Text(), "Empty link\r\n");
}

TEST(WarningItems, NumberOfItems) {
  TWarningItems items;
  // An empty list must give 0 for a level instead of failing.
  for (TWarningLevel l : {wlOk, wlError, wlWarning, wlHint, wlDisregard})
    EXPECT_EQ(items.NumberOfItems(l), 0);
  // One level appears twice and wlWarning is left out, so the counts below tell 2, 1 and 0 apart.
  for (TWarningLevel l : {wlError, wlHint, wlError, wlOk}) {
    TWarningItem item;
    item.WarningLevel = l;
    items.push_back(item);
  }
  EXPECT_EQ(items.NumberOfItems(wlError), 2);
  EXPECT_EQ(items.NumberOfItems(wlHint), 1);
  EXPECT_EQ(items.NumberOfItems(wlOk), 1);
  EXPECT_EQ(items.NumberOfItems(wlWarning), 0);
}

TEST(Validate, SharedItemIsOverwrittenByEachCheck) {
  // The item is shared, so a caller must use its result before the next check replaces it. Only
  // the title survives, because the setters leave it alone.
  TValidate::WarningItem.Title = "Target:";
  TValidate::WarningItem.SetStandardItem(false, wlWarning, "Layer 1", "a", "b");
  EXPECT_EQ(TValidate::WarningItem.Details, "Layer 1 is not valid.");
  TValidate::WarningItem.SetStandardItem(true, wlWarning, "Layer 2", "a", "b");
  EXPECT_EQ(TValidate::WarningItem.Details, "Layer 2 is valid.");
  EXPECT_EQ(TValidate::WarningItem.Title, "Target:");
}

TEST(WarningLevel, Bands) {
  // The difference is divided by the mean m: 100 and 102 give 2 / 101 = 0.0198, still a hint,
  // while 100 and 110 give 10 / 105 = 0.095, a warning. Near m = 0 the plain difference is used
  // instead; otherwise 0 and 1e-21 would have a relative difference of 2 and raise a warning. A
  // NaN on either side is graded as a warning, not as ok.
  struct {
    double a, b;
    TWarningLevel level;
  } cases[] = {
      {1, 1, wlOk},
      {100, 100.05, wlOk},  // r = 0.0005
      {100, 101, wlHint},   // r just under 0.01
      {100, 100.1001, wlHint},
      {100, 102, wlHint},  // r = 0.0198
      {100, 110, wlWarning},
      {0, 1e-30, wlOk},  // |m| <= 1e-20: plain difference
      {0, 1e-21, wlOk},
      {0, 0.01, wlWarning},       // m = 0.005: relative difference 2
      {1e-19, 1.01e-19, wlHint},  // small values: still relative
      {-1, 1, wlWarning},         // m = 0: plain difference 2
      {std::nan(""), 1, wlWarning},
      {1, std::nan(""), wlWarning},
  };
  for (const auto& c : cases) EXPECT_EQ(GetWarningLevel(c.a, c.b), c.level) << c.a << " " << c.b;
}

TEST(WarningLevel, EffectTexts) {
  // The percentages are written with the user's separator, so it must be fixed before exact texts
  // can be compared.
  SetUserDecimalSeparator(".");
  EXPECT_EQ(WarningLevelEffect(wlOk), " The expected effect is smaller than 0.10%.");
  EXPECT_EQ(WarningLevelEffect(wlWarning), " The expected effect is larger than 2.0%.");
  EXPECT_EQ(WarningLevelEffect(wlHint), " The expected effect is in the range 0.10 to 2.0%.");
  // An error or a disregarded item has no estimated effect, hence the empty text.
  EXPECT_EQ(WarningLevelEffect(wlError), "");
  EXPECT_EQ(WarningLevelEffect(wlDisregard), "");
  SetUserDecimalSeparator(",");
  EXPECT_EQ(WarningLevelEffect(wlHint), " The expected effect is in the range 0,10 to 2,0%.");
  // There is no fixture here to do this. The checks above do not stop the test when they fail, so
  // this line is still reached.
  SetUserDecimalSeparator("");
}

TEST(TextBuilders, ExactTexts) {
  // Units follow the joining rule for words: "keV" gets a blank before it, "°" and "%" do not, and
  // an empty unit leaves none before the full stop. ValidString takes the verdict first and the
  // wish for a full stop second. Without a given choice, the action texts ask for "a valid" item
  // instead of naming one, and an empty name leaves out its quotes.
  struct {
    std::string actual, expected;
  } cases[] = {
      {ValidString("Energy", true, false), "Energy is valid"},
      {ValidString("Energy", false, true), "Energy is not valid."},
      {ValidString("", true, true), "is valid."},
      {MustBeLargerString("1", "keV"), "It must be larger than 1 keV."},
      {MustBeLargerString("0", ""), "It must be larger than 0."},
      {MustBeLargerEqString("0.0", ""), "It must be larger or equal than 0.0."},
      {LargerString("90", "°"), "It is larger than 90°."},
      {LargerEqString("5", "%"), "It is larger or equal than 5%."},
      {LargerStateString(true, "2", "mm"), "It is larger than 2 mm."},
      {LargerStateString(false, "2", "mm"), "It must be larger than 2 mm."},
      {RangeString("100", "2000", "keV"), "from 100 to 2000 keV"},
      {MustBeInRange("0", "180", "°"), "It must be in the range from 0 to 180°."},
      {ActionValueString("Setup > Experiment", "Incident energy"),
       "Click Setup > Experiment and enter a valid 'Incident energy'."},
      {ActionItemString("Setup > Calculation : Parameter", "Electronic stopping power model",
                        "SRIM"),
       "Click Setup > Calculation : Parameter and select 'SRIM' in "
       "'Electronic stopping power model'."},
      {ActionItemString("Setup > Experiment", " Incident ion "),
       "Click Setup > Experiment and select a valid 'Incident ion'."},
      {ActionClickString("Setup > Reactions", "Select", "Cross section"),
       "Click Setup > Reactions and then click 'Select'. Select a valid 'Cross section'."},
      {ActionClickString("Setup > Reactions", "Select", "Cross section", "Au-197"),
       "Click Setup > Reactions and then click 'Select'. Select 'Au-197' in 'Cross section'."},
      {ActionClickString("Setup > Reactions", "", "Cross section", "Au-197"),
       "Click Setup > Reactions and then click. Select 'Au-197' in 'Cross section'."},
      {ActionCheckString("Target > Edit", "Layer 2"), "Click Target > Edit and check 'Layer 2'."},
      {ActionValueString("Setup > Experiment", ""), "Click Setup > Experiment and enter a valid."},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

}  // namespace
