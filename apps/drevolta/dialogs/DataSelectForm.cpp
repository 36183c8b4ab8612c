/*
 * Shows the model's available data as a tree and its chosen entries as a list, and lets two arrow
 * buttons change the choice. A button click runs in a fixed order: TakeSelection copies the views'
 * selection into the model, the model changes its list, and ShowSelected rebuilds the right view.
 * The views hold no data of their own: tree items carry addresses of model nodes, and list rows
 * match model entries by index. So a view has to be refilled whenever its part of the model
 * changes.
 */
#include "apps/drevolta/dialogs/DataSelectForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QStyle>

#include "platform/MessagePresenter.h"

namespace zorvik::drevolta {

namespace {

// The item data slot for the address of the model node, above the roles Qt uses itself.
constexpr int NodeRole = Qt::UserRole + 1;

// With Expandable false the tree widget looks and behaves like a flat list.
void SetUpTree(QTreeWidget* T, bool Expandable) {
  T->setHeaderHidden(true);
  T->setSelectionMode(QAbstractItemView::ExtendedSelection);
  T->setEditTriggers(QAbstractItemView::NoEditTriggers);
  T->setMouseTracking(true);  // hot tracking
  T->setRootIsDecorated(Expandable);
  T->setItemsExpandable(Expandable);
}

// Adds the node and, by recursion, everything below it. The stored address is valid only as long
// as the model keeps the node.
void AddItems(QTreeWidgetItem* Parent, const TSelectNode& Node) {
  auto* item = new QTreeWidgetItem(Parent, {QString::fromStdString(Node.Text)});
  item->setData(0, NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&Node)));
  for (const auto& child : Node.Children) AddItems(item, *child);
}

}  // namespace

TDataSelectForm::TDataSelectForm(bool WithCategories, QWidget* AOwner)
    : TZorvikForm(AOwner), Model(WithCategories) {
  setObjectName(WithCategories ? "DataSelectForm" : "DataSelectResolutionForm");
  setWindowTitle(QStringLiteral("Select data for plot"));
  setWindowFlag(Qt::Dialog);
  QFont f("Segoe UI");
  f.setPointSize(9);
  setFont(f);
  setFixedSize(894, 362);

  auto* grid = new QGridLayout(Client());
  grid->addWidget(new QLabel(QStringLiteral("Available data"), Client()), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Selected data"), Client()), 0, 2);
  AvailableTreeView = new QTreeWidget(Client());
  SetUpTree(AvailableTreeView, true);
  SelectedTreeView = new QTreeWidget(Client());
  SetUpTree(SelectedTreeView, false);
  // Both views span rows 1 to 3. Rows 1 and 2 stretch equally, with one arrow at the bottom of the
  // first and the other at the top of the second, so the pair stays together.
  grid->addWidget(AvailableTreeView, 1, 0, 3, 1);
  grid->addWidget(SelectedTreeView, 1, 2, 3, 1);

  AddButton = new QPushButton(Client());
  AddButton->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
  AddButton->setIconSize(QSize(24, 24));
  AddButton->setToolTip(QStringLiteral("Move the selected data to the plot"));
  DelButton = new QPushButton(Client());
  DelButton->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
  DelButton->setIconSize(QSize(24, 24));
  DelButton->setToolTip(QStringLiteral("Remove the selected data from the plot"));
  grid->addWidget(AddButton, 1, 1, Qt::AlignBottom);
  grid->addWidget(DelButton, 2, 1, Qt::AlignTop);
  OKButton = new QPushButton(QStringLiteral("&OK"), Client());
  grid->addWidget(OKButton, 4, 2, Qt::AlignRight);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(1, 1);
  grid->setRowStretch(2, 1);
  SetDefaultButton(OKButton);

  connect(AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(); });
  connect(DelButton, &QPushButton::clicked, this, [this] { DelButtonClick(); });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
}

void TDataSelectForm::SetValues(const TSimData& Data, const std::vector<bool>& DataSelected) {
  gui::TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  // The model comes first, as the items made next point to its new nodes.
  Model.SetValues(Data, DataSelected);
  ShowAvailable();
  ShowSelected();
}

// The same steps for matrices; the model picks its own overload by the type of Data.
void TDataSelectResolutionForm::SetValues(const TSimMatrixData& Data,
                                          const std::vector<bool>& DataSelected) {
  gui::TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  Model.SetValues(Data, DataSelected);
  ShowAvailable();
  ShowSelected();
}

// The returned node belongs to the model. Children added to it later appear only after another
// ShowAvailable.
TSelectNode* TDataSelectForm::AddReaction(const std::string& Reaction) {
  TSelectNode* n = Model.AddReaction(Reaction);
  ShowAvailable();
  return n;
}

void TDataSelectForm::AddSelected(const std::string& Text) {
  Model.AddSelected(Text);
  ShowSelected();
}

void TDataSelectForm::ShowAvailable() {
  AvailableTreeView->clear();
  for (const auto& reaction : Model.Available)
    AddItems(AvailableTreeView->invisibleRootItem(), *reaction);
  // Has to follow the filling, since it opens only items that exist.
  AvailableTreeView->expandAll();
}

// Keeps row i equal to entry i, which TakeSelection relies on. The new rows start unselected.
void TDataSelectForm::ShowSelected() {
  SelectedTreeView->clear();
  for (const TSelectedEntry& e : Model.SelectedData)
    new QTreeWidgetItem(SelectedTreeView, {QString::fromStdString(e.Text)});
}

// Clears the flags of all nodes before setting those of the selected items, so no earlier
// selection lingers. In the list each row overwrites its entry's flag: rows 0 and 2 selected out
// of three give true, false, true.
void TDataSelectForm::TakeSelection() {
  for (TSelectNode* n : Model.Nodes()) n->Selected = false;
  for (QTreeWidgetItem* item : AvailableTreeView->selectedItems())
    reinterpret_cast<TSelectNode*>(item->data(0, NodeRole).value<quintptr>())->Selected = true;
  for (int i = 0; i < SelectedTreeView->topLevelItemCount(); ++i)
    Model.SelectedData[static_cast<std::size_t>(i)].Selected =
        SelectedTreeView->topLevelItem(i)->isSelected();
}

// The replaceable step of AddButtonClick; it works on the flags last taken from the views.
void TDataSelectForm::ProcessAddButtonClick() { Model.ProcessAddButtonClick(); }

void TDataSelectForm::AddButtonClick() {
  TakeSelection();
  ProcessAddButtonClick();
  ShowSelected();
}

void TDataSelectForm::DelButtonClick() {
  if (Model.SelectedData.empty()) return;
  TakeSelection();
  Model.DelButtonClick();
  ShowSelected();
}

// Nothing is copied here, as SelectedData() reads the titles from the model.
void TDataSelectForm::OKButtonClick() { SetModalResult(platform::mrOk); }

}  // namespace zorvik::drevolta
