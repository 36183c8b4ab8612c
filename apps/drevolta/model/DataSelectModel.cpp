/*
 * Builds a tree of available data from the titles of columns or matrices and keeps a flat list of
 * chosen titles beside it. Adding walks from the selected nodes down to their leaves and turns
 * each leaf back into a full title, which enters the list once. Nodes are held by unique_ptr, so
 * parent pointers stay valid while the vectors grow, but rebuilding the tree with SetValues ends
 * the life of all earlier nodes.
 */
#include "apps/drevolta/model/DataSelectModel.h"

#include "apps/drevolta/model/Categories.h"

namespace {

void CollectNodes(const std::vector<std::unique_ptr<TSelectNode>>& Nodes,
                  std::vector<TSelectNode*>& All) {
  for (const auto& n : Nodes) {
    // The node goes in before its children, which gives the pre-order that ProcessAddButtonClick
    // adds titles in.
    All.push_back(n.get());
    CollectNodes(n->Children, All);
  }
}

}  // namespace

void TDataSelectModel::SetValues(const TSimData& Data, const std::vector<bool>& DataSelected) {
  Available.clear();
  SelectedData.clear();
  for (int i = 0; i < Data.NumberOfColums(); ++i) {
    // Columns of one reaction share a node even when they are not adjacent: reactions A, B, A give
    // node A with two data items, then node B.
    TSelectNode* parent = AddReaction(Data.Get_Reaction(i));
    if (FWithCategories) parent = AddCategory(*parent, CategoryName(Data.Get_Category(i)));
    AddDataItem(*parent, Data.Get_DataType(i));
  }
  // Flags beyond the last column are ignored. Titles are pushed directly, so equal titles of two
  // flagged columns both appear, unlike with AddSelected.
  for (std::size_t j = 0; j < DataSelected.size(); ++j)
    if (DataSelected[j] && static_cast<int>(j) < Data.NumberOfColums())
      SelectedData.push_back({Data.GetTitle(static_cast<int>(j)), false});
}

void TDataSelectModel::SetValues(const TSimMatrixData& Data, const std::vector<bool>& DataSelected) {
  Available.clear();
  SelectedData.clear();
  for (int i = 0; i < Data.Count(); ++i) {
    TSelectNode* parent = AddReaction(Data.Get_Reaction(i));
    // Matrices carry no category: their leaves hang under the reaction.
    if (FWithCategories) parent = AddCategory(*parent, CategoryName(cat_DepthResolution));
    AddDataItem(*parent, Data.Get_DataType(i));
  }
  for (std::size_t j = 0; j < DataSelected.size(); ++j)
    if (DataSelected[j] && static_cast<int>(j) < Data.Count())
      SelectedData.push_back({Data.GetTitle(static_cast<int>(j)), false});
}

TSelectNode* TDataSelectModel::AddReaction(const std::string& Reaction) {
  for (const auto& n : Available)
    if (n->Text == Reaction) return n.get();
  auto node = std::make_unique<TSelectNode>();
  node->Text = Reaction;
  node->Level = 0;
  Available.push_back(std::move(node));
  return Available.back().get();
}

TSelectNode* TDataSelectModel::AddCategory(TSelectNode& Reaction, const std::string& Category) {
  // Searches this reaction alone, so the same category text can occur once under each reaction.
  for (const auto& n : Reaction.Children)
    if (n->Text == Category) return n.get();
  auto node = std::make_unique<TSelectNode>();
  node->Text = Category;
  node->Level = 1;
  node->Parent = &Reaction;
  Reaction.Children.push_back(std::move(node));
  return Reaction.Children.back().get();
}

void TDataSelectModel::AddDataItem(TSelectNode& Parent, const std::string& DataType) {
  auto node = std::make_unique<TSelectNode>();
  node->Text = DataType;
  // Gives 2 below a category and 1 directly below a reaction, the levels IsLeaf expects for the
  // two settings of FWithCategories.
  node->Level = Parent.Level + 1;
  node->Parent = &Parent;
  Parent.Children.push_back(std::move(node));
}

void TDataSelectModel::AddSelected(const std::string& Text) {
  for (const TSelectedEntry& e : SelectedData)
    if (e.Text == Text) return;
  SelectedData.push_back({Text, false});
}

std::string TDataSelectModel::NodeTitle(const TSelectNode& Node) const {
  const TSelectNode* reaction = &Node;
  while (reaction->Parent) reaction = reaction->Parent;
  // The category is left out: leaf "Q" in category "C" of reaction "R" gives "R : Q", the form of
  // a data title.
  return reaction->Text + TitleSeparator + Node.Text;
}

void TDataSelectModel::AddLeavesSelected(const TSelectNode& Node) {
  if (IsLeaf(Node)) {
    AddSelected(NodeTitle(Node));
    return;
  }
  for (const auto& child : Node.Children) AddLeavesSelected(*child);
}

void TDataSelectModel::ProcessAddButtonClick() {
  // If a reaction and one of its leaves are both selected, the leaf is reached twice, and
  // AddSelected drops the repeat.
  for (TSelectNode* n : Nodes())
    if (n->Selected) AddLeavesSelected(*n);
}

void TDataSelectModel::DelButtonClick() {
  // The test comes before the decrement, so 3 entries are visited as 2, 1, 0 and an empty list not
  // at all, without the unsigned index wrapping. Going backwards, an erase shifts only entries
  // already checked.
  for (std::size_t k = SelectedData.size(); k-- > 0;)
    if (SelectedData[k].Selected) SelectedData.erase(SelectedData.begin() + static_cast<long>(k));
}

std::vector<std::string> TDataSelectModel::SelectedTitles() const {
  std::vector<std::string> titles;
  for (const TSelectedEntry& e : SelectedData) titles.push_back(e.Text);
  return titles;
}

std::vector<TSelectNode*> TDataSelectModel::Nodes() const {
  std::vector<TSelectNode*> all;
  CollectNodes(Available, all);
  return all;
}
