// The two lists of the data-selection dialogs: the tree of the available
// data, adding by level without duplicates, deleting exactly the selected
// entries.
#include "apps/drevolta/model/DataSelectModel.h"

#include <gtest/gtest.h>

namespace {

// The reaction is the part of a title before the separator, while the category is set apart from
// it for each column. A title therefore does not decide where its leaf hangs in the tree.
TSimData Columns(const std::vector<std::pair<std::string, TCategory>>& Titles) {
  TSimData d;
  for (const auto& [title, category] : Titles) {
    const int k = d.CreateColumn();
    d.SetTitle(k, title);
    d.Set_Category(k, category);
  }
  return d;
}

// The last A column comes after the B column, so grouping has to find an existing reaction again
// and not just compare neighbours. The flags given to SetValues follow this column order.
const TSimData& Sample() {
  static const TSimData d = Columns({{"A : x [keV]", cat_Energy},
                                     {"A : y [keV]", cat_Energy},
                                     {"B : z [mb/sr]", cat_CrossSection},
                                     {"A : w [mb/sr]", cat_CrossSection}});
  return d;
}

TEST(DataSelectModel, TreeGroupsByReactionAndCategory) {
  TDataSelectModel m;
  // A true flag puts the column into the selected list at once, here the third one. It stays in
  // the available tree all the same, as the B node below shows.
  m.SetValues(Sample(), {false, false, true, false});
  ASSERT_EQ(m.Available.size(), 2u);
  const TSelectNode& a = *m.Available[0];
  EXPECT_EQ(a.Text, "A");
  ASSERT_EQ(a.Children.size(), 2u);
  EXPECT_EQ(a.Children[0]->Text, CategoryName(cat_Energy));
  ASSERT_EQ(a.Children[0]->Children.size(), 2u);
  EXPECT_EQ(a.Children[0]->Children[0]->Text, "x [keV]");
  EXPECT_EQ(a.Children[0]->Children[1]->Text, "y [keV]");
  EXPECT_EQ(m.Available[1]->Text, "B");
  EXPECT_EQ(m.SelectedTitles(), std::vector<std::string>{"B : z [mb/sr]"});
}

TEST(DataSelectModel, AddingByLevel) {
  struct Case {
    const char* name;
    bool categories;
    // The first index picks the reaction and each further one a child. Without categories the
    // second index is already a leaf, so {0, 2} means w of reaction A.
    std::vector<std::vector<int>> paths;  // indices from the reaction down
    std::vector<std::string> added;
  } cases[] = {
      {"reaction", true, {{0}}, {"A : x [keV]", "A : y [keV]", "A : w [mb/sr]"}},
      {"category", true, {{0, 0}}, {"A : x [keV]", "A : y [keV]"}},
      {"leaf", true, {{0, 1, 0}}, {"A : w [mb/sr]"}},
      {"leaf and its reaction", true, {{0}, {0, 0, 1}}, {"A : x [keV]", "A : y [keV]", "A : w [mb/sr]"}},
      {"resolution reaction", false, {{1}}, {"B : z [mb/sr]"}},
      {"resolution leaf", false, {{0, 2}}, {"A : w [mb/sr]"}},
  };
  for (const Case& c : cases) {
    TDataSelectModel m(c.categories);
    // An empty flag list preselects nothing, so what is selected later comes from the button
    // alone.
    m.SetValues(Sample(), {});
    for (const auto& path : c.paths) {
      TSelectNode* n = m.Available[path[0]].get();
      for (std::size_t i = 1; i < path.size(); ++i) n = n->Children[path[i]].get();
      n->Selected = true;
    }
    m.ProcessAddButtonClick();
    EXPECT_EQ(m.SelectedTitles(), c.added) << c.name;
    // The available tree stays; adding again adds nothing.
    m.ProcessAddButtonClick();
    EXPECT_EQ(m.SelectedTitles(), c.added) << c.name;
  }
}

TEST(DataSelectModel, ResolutionTreeHasNoCategoryLevel) {
  TDataSelectModel m(false);
  m.SetValues(Sample(), {});
  ASSERT_EQ(m.Available[0]->Children.size(), 3u);
  EXPECT_EQ(m.Available[0]->Children[2]->Text, "w [mb/sr]");
  // A node at this depth is a leaf here but a category in the default tree, so adding by level
  // depends on which kind of tree was built.
  EXPECT_EQ(m.Available[0]->Children[2]->Level, 1);
}

TEST(DataSelectModel, MatricesByTitle) {
  TSimMatrixData md;
  for (const char* t : {"Au : Final depth resolution [1E15 at./cm2]", "Si : Final depth resolution [1E15 at./cm2]"}) {
    // The tree is built from the titles, so one cell per matrix is enough.
    const int k = md.CreateMatrix(1, 1, 0);
    md.SetTitle(k, t);
  }
  TDataSelectModel m(false);
  m.SetValues(md, {false, true});
  ASSERT_EQ(m.Available.size(), 2u);
  EXPECT_EQ(m.Available[1]->Children[0]->Text, "Final depth resolution [1E15 at./cm2]");
  EXPECT_EQ(m.SelectedTitles(), std::vector<std::string>{"Si : Final depth resolution [1E15 at./cm2]"});
}

TEST(DataSelectModel, DeletingRemovesExactlyTheSelectedEntries) {
  TDataSelectModel m;
  m.SetValues(Sample(), {true, true, true, true});
  m.SelectedData[0].Selected = true;
  m.SelectedData[2].Selected = true;
  // Once entry 0 is gone, the old entry 2 sits at 1. Deletion has to allow for this shift, or it
  // would remove the wrong entry.
  m.DelButtonClick();
  EXPECT_EQ(m.SelectedTitles(), (std::vector<std::string>{"A : y [keV]", "A : w [mb/sr]"}));
  m.DelButtonClick();  // nothing selected: nothing removed
  EXPECT_EQ(m.SelectedData.size(), 2u);
  // Adding a title directly obeys the same rule against duplicates as the button, so the count
  // stays at 2.
  m.AddSelected("A : y [keV]");
  EXPECT_EQ(m.SelectedData.size(), 2u);
}

}  // namespace
