#pragma once
// The results of the depth-resolution program, each with the window that
// shows it: TDataWindow holds curves over depth, angle or energy and its x-y
// chart window; TContourDataWindow holds matrices over angle and energy and
// its contour chart window. Freeing a result object closes and frees its
// window; a window closed by the user tells its owner, which then frees the
// result object.

#include <QPointer>
#include <memory>
#include <vector>

#include "apps/drevolta/charts/ContourChartForm.h"
#include "apps/drevolta/charts/XYChartForm.h"
#include "apps/drevolta/model/DataMatrix.h"
#include "apps/drevolta/model/DataType.h"
#include "apps/drevolta/model/SimData.h"

namespace zorvik::drevolta {

class TDataSelectResolutionForm;

// The selection dialog of the result windows: one per owner, made on first
// use and kept as long as the owner (a window of its own without one).
TDataSelectResolutionForm& ResolutionSelectForm(QWidget* Owner);

// The contour levels of a final depth resolution.
inline constexpr int FinalResolutionContours = 25;

class TDataWindow {
 public:
  explicit TDataWindow(QWidget* AOwner);
  ~TDataWindow();
  TDataWindow(const TDataWindow&) = delete;
  TDataWindow& operator=(const TDataWindow&) = delete;

  TDataType DataType = Type_Depth;
  TSimData Data;
  // The chart window; null once it is gone.
  TXYChartForm* Window() const { return FWindow.data(); }

  // A copy of another result: its data, the curves it shows, its caption and axis titles.
  void SetEqual(const TDataWindow& DataWindow);
  // Per column: whether a curve of the chart has a title within the column's title.
  std::vector<bool> MarkSelected() const;
  void SetWindowCaption();
  // The curves chosen by the user; "No data available." without data.
  void SelectDataToWindow();
  // Every final depth resolution as a curve, then the y axis rescaled.
  void PutFinalToWindow();

 private:
  void AddColumn(int i);
  QPointer<QWidget> FOwner;
  QPointer<TXYChartForm> FWindow;
};

class TContourDataWindow {
 public:
  explicit TContourDataWindow(QWidget* AOwner);
  ~TContourDataWindow();
  TContourDataWindow(const TContourDataWindow&) = delete;
  TContourDataWindow& operator=(const TContourDataWindow&) = delete;

  TDataType DataType = Type_Angle_Energy;
  TSimMatrixData Data;
  TContourChartForm* Window() const { return FWindow.data(); }

  // Per matrix: whether the chart's title lies within the matrix title.
  std::vector<bool> MarkSelected() const;
  void SetWindowCaption();
  void SelectDataToWindow();
  // The contours of the first final depth resolution, 25 levels over its range.
  void PutFinalToWindow();

 private:
  void Draw(const TDataMatrix& M, int Levels);
  QPointer<QWidget> FOwner;
  QPointer<TContourChartForm> FWindow;
};

// Frees a chart window and the frame around it, if it lies in one.
void FreeChartWindow(QWidget* Window);

}  // namespace zorvik::drevolta
