/*
 * Checks the lookups between the numbers and names of chart colours and symbols in both
 * directions. Numbers count from 1, start again after the last entry, and give the first entry
 * when below 1. Names match without regard to case, and an unknown name gives 0.
 */
#include "core/ChartTables.h"

#include <gtest/gtest.h>

TEST(ChartTables, ColourNamesAndNumbers) {
  const char* const names[] = {"Red",  "Blue", "Green",    "Purple",  "Teal", "Maroon", "Olive",
                               "Navy", "Lime", "Sky Blue", "Fuchsia", "Aqua", "Gray",   "Black"};
  for (int n = 1; n <= NumRBSColors; ++n) {
    EXPECT_EQ(RBSColorName(n), names[n - 1]);
    EXPECT_EQ(RBSColorNumber(names[n - 1]), n);
  }
  struct {
    int n;
    const char* name;
  } const wrapped[] = {{0, "Red"},   {-3, "Red"},   {15, "Red"},
                       {16, "Blue"}, {28, "Black"}, {29, "Red"}};
  // With 14 colours, 16 gives (16 - 1) % 14 + 1 = 2, Blue, and 28 gives 14, Black.
  for (const auto& c : wrapped) EXPECT_EQ(RBSColorName(c.n), c.name) << c.n;
  EXPECT_EQ(RBSColorNumber("SKY BLUE"), 10);
  EXPECT_EQ(RBSColorNumber("sky blue"), 10);
  EXPECT_EQ(RBSColorNumber("Skyblue"), 0);
  EXPECT_EQ(RBSColorNumber(""), 0);
}

TEST(ChartTables, SymbolNamesAndNumbers) {
  const char* const names[] = {"Circle",  "Triangle", "Down Triangle",  "Rectangle",
                               "Diamond", "Cross",    "Diagonal Cross", "Star"};
  for (int n = 1; n <= NumRBSSymbols; ++n) {
    EXPECT_EQ(RBSSymbolName(n), names[n - 1]);
    EXPECT_EQ(RBSSymbolNumber(names[n - 1]), n);
  }
  EXPECT_EQ(RBSSymbolName(0), "Circle");
  EXPECT_EQ(RBSSymbolName(9), "Circle");
  // With 8 symbols, 11 is 3 past the end, hence the third name.
  EXPECT_EQ(RBSSymbolName(11), "Down Triangle");
  EXPECT_EQ(RBSSymbolNumber("diagonal cross"), 7);
  EXPECT_EQ(RBSSymbolNumber("Square"), 0);
}
