/*
 * Keeps each result's data and its chart window in step: columns become curves of an x-y chart,
 * matrices go one at a time into a contour chart. A selection runs in a fixed order: the titles
 * now shown are marked and handed to the owner's dialog, the chart is cleared, and the chosen
 * titles are looked up in the data and drawn. The charts are held by QPointer, so one that Qt has
 * already deleted reads as null and the public methods then do without it.
 */
#include "apps/drevolta/ResolData.h"

#include <QMdiSubWindow>

#include "apps/drevolta/dialogs/DataSelectForm.h"
#include "core/MessageDlgX.h"

namespace zorvik::drevolta {

namespace {

constexpr const char* SelectFormName = "ResolutionSelectForm";

// The answer does not depend on the box: without a message object the caller still gets true and
// stops.
bool NoData(bool Empty) {
  if (!Empty) return false;
  if (MessageDlgX) MessageDlgX->ShowWarning("No data available.", "No data available.");
  return true;
}

}  // namespace

// With an owner, the dialog is found by object name among the owner's direct children, so no
// pointer is kept and it dies with the owner. Without one, the static QPointer remembers it and
// turns null if it is deleted, after which the next call makes a new one.
TDataSelectResolutionForm& ResolutionSelectForm(QWidget* Owner) {
  static QPointer<TDataSelectResolutionForm> Lone;
  TDataSelectResolutionForm* form =
      Owner ? Owner->findChild<TDataSelectResolutionForm*>(SelectFormName, Qt::FindDirectChildrenOnly)
            : Lone.data();
  if (!form) {
    form = new TDataSelectResolutionForm(Owner);
    // The search above depends on this name; without it each call with an owner would add another
    // dialog.
    form->setObjectName(SelectFormName);
    form->setWindowFlag(Qt::Dialog);
    if (!Owner) Lone = form;
  }
  return *form;
}

// The frame deletes the chart as its child, so a second delete would hit freed memory. Null, as
// from a chart already gone, does nothing.
void FreeChartWindow(QWidget* Window) {
  if (!Window) return;
  if (auto* frame = qobject_cast<QMdiSubWindow*>(Window->parentWidget())) {
    delete frame;
    return;
  }
  delete Window;
}

// --- x-y results -------------------------------------------------------------

TDataWindow::TDataWindow(QWidget* AOwner) : FOwner(AOwner) {
  FWindow = new TXYChartForm(AOwner);
  FWindow->SetYAxisTitle(DataTypeYAxisTitle(DataType));
}

TDataWindow::~TDataWindow() { FreeChartWindow(FWindow.data()); }

// A curve titled "A" marks a column titled "A B" as well as "A". Without a chart nothing is
// marked, yet the vector still has one entry per column.
std::vector<bool> TDataWindow::MarkSelected() const {
  std::vector<bool> selected(static_cast<std::size_t>(Data.NumberOfColums()), false);
  if (!FWindow) return selected;
  for (int i = 0; i < Data.NumberOfColums(); ++i)
    for (const TXYChartData::TSet& set : FWindow->Data().Sets)
      if (Data.GetTitle(i).find(set.Title) != std::string::npos) selected[i] = true;
  return selected;
}

void TDataWindow::SetWindowCaption() {
  if (!FWindow) return;
  FWindow->setWindowTitle(
      QString::fromStdString(DataTypeCaption(DataType, Data.Energy, Data.Angle, Data.Depth)));
  FWindow->SetXAxisTitle(DataTypeXAxisTitle(DataType));
  FWindow->SetYAxisTitle(DataTypeYAxisTitle(DataType));
}

// Uses FWindow unchecked, so callers test it first; i must be a valid column index.
void TDataWindow::AddColumn(int i) {
  const TDataColumn& c = *Data.Column[static_cast<std::size_t>(i)];
  FWindow->AddData(c.x, c.y, c.Break, c.Title);
}

// Adds to the curves already shown; nothing is cleared first.
void TDataWindow::PutFinalToWindow() {
  if (!FWindow) return;
  for (int i = 0; i < Data.NumberOfColums(); ++i)
    if (Data.ColumnIsFinalResolution(i)) AddColumn(i);
  FWindow->ScaleY();
}

void TDataWindow::SelectDataToWindow() {
  if (!FWindow || NoData(Data.NumberOfColums() == 0)) return;
  TDataSelectResolutionForm& form = ResolutionSelectForm(FOwner.data());
  // The marks are read from the chart, so this has to come before ClearAllSeries.
  form.SetValues(Data, MarkSelected());
  form.ShowModal();
  const std::vector<std::string> chosen = form.SelectedData();
  FWindow->ClearAllSeries();
  // Curves follow the order of the chosen titles, not that of the columns; columns with equal
  // titles are all added.
  for (const std::string& title : chosen)
    for (int i = 0; i < Data.NumberOfColums(); ++i)
      if (Data.GetTitle(i) == title) AddColumn(i);
  FWindow->ScaleY();
}

void TDataWindow::SetEqual(const TDataWindow& Other) {
  DataType = Other.DataType;
  Data.SetEqual(Other.Data);
  // Type and data are taken over even if a chart is gone; the display part needs both charts.
  if (!FWindow || !Other.FWindow) return;
  // Marks are by column index and fit this object because its data was made equal above.
  const std::vector<bool> shown = Other.MarkSelected();
  FWindow->setWindowTitle(Other.FWindow->windowTitle());
  FWindow->SetXAxisTitle(Other.FWindow->GetXAxisTitle());
  FWindow->SetYAxisTitle(Other.FWindow->GetYAxisTitle());
  FWindow->ClearAllSeries();
  for (int i = 0; i < Data.NumberOfColums(); ++i)
    if (shown[static_cast<std::size_t>(i)]) AddColumn(i);
  FWindow->ScaleY();
}

// --- contour results ---------------------------------------------------------

TContourDataWindow::TContourDataWindow(QWidget* AOwner) : FOwner(AOwner) {
  FWindow = new TContourChartForm(AOwner);
}

TContourDataWindow::~TContourDataWindow() { FreeChartWindow(FWindow.data()); }

std::vector<bool> TContourDataWindow::MarkSelected() const {
  std::vector<bool> selected(static_cast<std::size_t>(Data.Count()), false);
  if (!FWindow) return selected;
  const std::string title = FWindow->Title();
  // An empty title is ruled out first, since find reports position 0 for an empty string and would
  // mark every matrix.
  for (int i = 0; i < Data.Count(); ++i)
    selected[static_cast<std::size_t>(i)] = !title.empty() && Data.GetTitle(i).find(title) != std::string::npos;
  return selected;
}

// The caption's reaction comes from the chart's title, so this belongs after Draw has set it.
void TContourDataWindow::SetWindowCaption() {
  if (!FWindow) return;
  FWindow->setWindowTitle(QString::fromStdString(DataTypeCaption(
      DataType, TitleReaction(FWindow->Title()), Data.Energy, Data.Angle, Data.Depth)));
  FWindow->SetXAxisTitle(DataTypeXAxisTitle(DataType));
  FWindow->SetYAxisTitle(DataTypeYAxisTitle(DataType));
}

// The title comes last: DrawContours creates the matrix that stores it, and SetTitle does nothing
// without one. The index bounds are inclusive, hence nx - 1 and ny - 1.
void TContourDataWindow::Draw(const TDataMatrix& M, int Levels) {
  const int nx = static_cast<int>(M.x.size());
  const int ny = static_cast<int>(M.y.size());
  FWindow->DrawContours(M.z, 0, nx - 1, 0, ny - 1, M.x, M.y, M.MinZ(), M.MaxZ(), Levels);
  FWindow->SetTitle(M.Title);
}

void TContourDataWindow::PutFinalToWindow() {
  if (!FWindow) return;
  for (int i = 0; i < Data.Count(); ++i)
    if (Data.MatrixIsFinalResolution(i)) {
      Draw(Data.Matrix[static_cast<std::size_t>(i)], FinalResolutionContours);
      return;
    }
}

void TContourDataWindow::SelectDataToWindow() {
  if (!FWindow || NoData(Data.Count() == 0)) return;
  TDataSelectResolutionForm& form = ResolutionSelectForm(FOwner.data());
  form.SetValues(Data, MarkSelected());
  form.ShowModal();
  const std::vector<std::string> chosen = form.SelectedData();
  // Keeps the level count of the last drawing, or takes 25 if there was none.
  const int levels = FWindow->NumContours > 0 ? FWindow->NumContours : FinalResolutionContours;
  FWindow->DeleteMatrixSeries();
  // Each Draw replaces the contours before it, so with several matches the last one stays.
  for (const std::string& title : chosen)
    for (const TDataMatrix& m : Data.Matrix)
      if (m.Title == title) {
        Draw(m, levels);
        SetWindowCaption();
      }
}

}  // namespace zorvik::drevolta
