#pragma once
// The dialogs "Select data for plot": the available data as a tree on the
// left, the chosen titles as a list on the right, arrow buttons between
// them. TDataSelectForm groups the columns by reaction and category (the log
// viewer); TDataSelectResolutionForm by reaction only and takes matrices
// too (the depth-resolution windows). There is no cancel: what the list
// holds when the dialog closes, by OK or by its close box, is the result.

#include <QPushButton>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "apps/drevolta/model/DataSelectModel.h"
#include "gui/main/ZorvikForm.h"

namespace zorvik::drevolta {

class TDataSelectForm : public gui::TZorvikForm {
  Q_OBJECT

 public:
  explicit TDataSelectForm(QWidget* AOwner = nullptr) : TDataSelectForm(true, AOwner) {}

  // Both lists rebuilt from the data and the flags of what is plotted now.
  void SetValues(const TSimData& Data, const std::vector<bool>& DataSelected);
  using gui::TZorvikForm::SetValues;

  TSelectNode* AddReaction(const std::string& Reaction);
  void AddSelected(const std::string& Text);
  // The items selected in the tree added to the list.
  virtual void ProcessAddButtonClick();
  void AddButtonClick();
  void DelButtonClick();
  void OKButtonClick();

  // The texts of the list, in order.
  std::vector<std::string> SelectedData() const { return Model.SelectedTitles(); }

  TDataSelectModel Model;
  QTreeWidget* AvailableTreeView = nullptr;
  QTreeWidget* SelectedTreeView = nullptr;
  QPushButton* AddButton = nullptr;
  QPushButton* DelButton = nullptr;
  QPushButton* OKButton = nullptr;

 protected:
  TDataSelectForm(bool WithCategories, QWidget* AOwner);
  // The views filled from the model.
  void ShowAvailable();
  void ShowSelected();
  // The views' selection handed to the model.
  void TakeSelection();
};

class TDataSelectResolutionForm : public TDataSelectForm {
  Q_OBJECT

 public:
  explicit TDataSelectResolutionForm(QWidget* AOwner = nullptr) : TDataSelectForm(false, AOwner) {}

  using TDataSelectForm::SetValues;
  // One leaf per matrix under its reaction; flags one per matrix.
  void SetValues(const TSimMatrixData& Data, const std::vector<bool>& DataSelected);
};

}  // namespace zorvik::drevolta
