#pragma once
// The two lists of the data-selection dialogs without widgets: the available
// data as a tree (reaction, category, data type; or reaction, data type for
// the depth resolutions) and the selected titles as a flat list. The caller
// reads the selected titles and matches them against its data by exact
// title.

#include <memory>
#include <string>
#include <vector>

#include "apps/drevolta/model/DataMatrix.h"
#include "apps/drevolta/model/SimData.h"

struct TSelectNode {
  std::string Text;
  int Level = 0;
  TSelectNode* Parent = nullptr;
  std::vector<std::unique_ptr<TSelectNode>> Children;
  bool Selected = false;  // selected in the view
};

struct TSelectedEntry {
  std::string Text;
  bool Selected = false;  // selected in the view
};

class TDataSelectModel {
 public:
  // With categories: three levels; without: reaction and data type only.
  explicit TDataSelectModel(bool WithCategories = true) : FWithCategories(WithCategories) {}
  virtual ~TDataSelectModel() = default;

  std::vector<std::unique_ptr<TSelectNode>> Available;  // the reaction nodes
  std::vector<TSelectedEntry> SelectedData;

  bool WithCategories() const { return FWithCategories; }
  // Both lists rebuilt: a leaf per column in column order, then the titles of
  // the flagged columns (matrices) in order, as they come.
  void SetValues(const TSimData& Data, const std::vector<bool>& DataSelected);
  void SetValues(const TSimMatrixData& Data, const std::vector<bool>& DataSelected);

  // The reaction node of exactly this text, appended when there is none.
  TSelectNode* AddReaction(const std::string& Reaction);
  // Appends Text unless an entry of exactly this text is there.
  void AddSelected(const std::string& Text);
  // Every selected available node, in tree order: a reaction adds all its
  // leaves, a category all of its own, a leaf its title.
  void ProcessAddButtonClick();
  // Removes the selected entries of the selection, nothing else.
  void DelButtonClick();

  // The full title of a leaf: its reaction, " : " and its own text.
  std::string NodeTitle(const TSelectNode& Node) const;
  std::vector<std::string> SelectedTitles() const;
  // Every node in tree order (pre-order).
  std::vector<TSelectNode*> Nodes() const;

 private:
  TSelectNode* AddCategory(TSelectNode& Reaction, const std::string& Category);
  void AddDataItem(TSelectNode& Parent, const std::string& DataType);
  void AddLeavesSelected(const TSelectNode& Node);
  bool IsLeaf(const TSelectNode& Node) const { return Node.Level == (FWithCategories ? 2 : 1); }

  bool FWithCategories;
};
