// Gamma-line list and the spectrum display settings.

#include "simulation/PIGEList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "simulation/SpectrumGraphic.h"
#include "tests/common/TestEnvironment.h"

namespace {

// Binary mode keeps line ends as written, so the comparisons see the exact bytes. A file that
// cannot be opened gives an empty string.
std::string ReadText(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  std::ostringstream text;
  text << f.rdbuf();
  return text.str();
}

TEST(PIGEList, CountsAccumulatePerEnergy) {
  TPIGEList list;
  list.AddCounts(440, 10);
  list.AddCounts(440, 10);
  list.AddCounts(1369, 2.5);
  // Entries are numbered from 1. The two additions at 440 share entry 1 (10 + 10 = 20), and 1369
  // becomes entry 2.
  ASSERT_EQ(list.NumGammas, 2);
  EXPECT_EQ(list.EGamma[1], 440);
  EXPECT_EQ(list.CountsGamma[1], 20);
  // AddEGamma returns the index of an energy already listed; a new one is appended with zero
  // counts.
  EXPECT_EQ(list.AddEGamma(1369), 2);
  EXPECT_EQ(list.AddEGamma(1369.0000001), 3);  // compared exactly
  EXPECT_EQ(list.CountsGamma[3], 0);
}

TEST(PIGEList, AHundredLinesAtMost) {
  TPIGEList list;
  for (int i = 1; i <= MaxPIGEGammas; ++i) ASSERT_EQ(list.AddEGamma(i * 10.0), i);
  // The list is full with 10, 20, 30 and so on, and 5 is not among them, so -1 comes back.
  // AddCounts must then drop the counts instead of using -1 as an index.
  EXPECT_EQ(list.AddEGamma(5), -1);
  list.AddCounts(5, 100);
  EXPECT_EQ(list.NumGammas, MaxPIGEGammas);
  for (int i = 1; i <= MaxPIGEGammas; ++i) ASSERT_EQ(list.CountsGamma[i], 0);
  list.AddCounts(1000, 3);  // an existing line still takes counts
  EXPECT_EQ(list.CountsGamma[100], 3);
}

TEST(PIGEList, CopiesAndSorting) {
  TPIGEList list;
  list.AddCounts(1000, 1);
  list.AddCounts(500, 2);
  list.AddCounts(750, 3);
  TPIGEList copy(&list);
  // A null source leaves the copy as it was.
  copy.SetEqual(nullptr);
  ASSERT_EQ(copy.NumGammas, 3);
  // Counts must move with their energies: 500 goes from entry 2 to 1 with its 2 counts, 1000 from
  // entry 1 to 3 with its 1.
  copy.Sort();
  EXPECT_EQ(copy.EGamma[1], 500);
  EXPECT_EQ(copy.CountsGamma[1], 2);
  EXPECT_EQ(copy.EGamma[3], 1000);
  EXPECT_EQ(copy.CountsGamma[3], 1);
  EXPECT_EQ(list.EGamma[1], 1000) << "the original keeps its order";
  copy.Reset();
  EXPECT_EQ(copy.NumGammas, 0);
}

TEST(PIGEList, ReportLines) {
  TPIGEList list;
  std::ostringstream empty;
  list.WriteFile(empty);
  EXPECT_EQ(empty.str(), "Energy (keV)\tCounts\n");

  list.AddCounts(1000, 12.5);
  // A negative value puts its sign where positive ones have a blank, so the columns keep their
  // width.
  list.AddCounts(500, -0.001);
  std::ostringstream out;
  list.WriteFile(out);  // the stream form keeps the list order
  EXPECT_EQ(out.str(),
            "Energy (keV)\tCounts\n"
            " 1.00000000000000E+0003\t 1.25000000000000E+0001\n"
            " 5.00000000000000E+0002\t-1.00000000000000E-0003\n");
}

TEST(PIGEList, WritesASortedFileInOneStep) {
  zorvik::test::TTestFolder folder("pige");
  const std::string name = folder.Dir() + "gammas.txt";
  TPIGEList list;
  list.AddCounts(1000, 1);
  list.AddCounts(500, 2);
  list.AddCounts(750, 3);
  // Writing by name sorts the list itself, not just the output, as the check of EGamma[1] below
  // shows.
  list.WriteFile(name);
  EXPECT_EQ(ReadText(name),
            "Energy (keV)\tCounts\n"
            " 5.00000000000000E+0002\t 2.00000000000000E+0000\n"
            " 7.50000000000000E+0002\t 3.00000000000000E+0000\n"
            " 1.00000000000000E+0003\t 1.00000000000000E+0000\n");
  EXPECT_EQ(list.EGamma[1], 500);

  // Overwriting replaces the old file completely.
  TPIGEList empty;
  empty.WriteFile(name);
  EXPECT_EQ(ReadText(name), "Energy (keV)\tCounts\n");

  // A folder that does not exist: the error is raised, nothing is left behind.
  EXPECT_THROW(list.WriteFile(folder.Dir() + "missing/gammas.txt"), std::ios_base::failure);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));
}

TEST(SpectrumGraphic, ResetAndElementEntries) {
  TSpectrumGraphic g;
  EXPECT_TRUE(g.ExpActive && g.SmoothActive && g.SimActive && g.PileupActive);
  EXPECT_FALSE(g.ExpSymbolVisible || g.SmoothSymbolVisible || g.SimSymbolVisible ||
               g.PileupSymbolVisible);
  EXPECT_EQ(g.ExpColor + g.ExpSymbol + g.SmoothColor + g.SimSymbol + g.PileupColor, 0);
  EXPECT_TRUE(g.ElementColor.empty());
  // Each pass appends one entry to all four vectors, so an index means the same element in each.
  // Only the second is visible and only the third inactive.
  for (int i = 1; i <= 3; ++i) {
    g.AddElementColor(i);
    g.AddElementSymbol(10 + i);
    g.AddElementSymbolVisible(i == 2);
    g.AddElementActive(i != 3);
  }
  EXPECT_EQ(g.ElementColor, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(g.ElementSymbol, (std::vector<int>{11, 12, 13}));
  EXPECT_EQ(g.ElementSymbolVisible, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(g.ElementActive, (std::vector<bool>{true, true, false}));
  // Moved off their defaults first, so that Reset has something to restore besides emptying the
  // vectors.
  g.SimColor = 4;
  g.PileupActive = false;
  g.Reset();
  EXPECT_EQ(g.SimColor, 0);
  EXPECT_TRUE(g.PileupActive);
  EXPECT_TRUE(g.ElementColor.empty() && g.ElementSymbol.empty() && g.ElementSymbolVisible.empty() &&
              g.ElementActive.empty());
}

}  // namespace
