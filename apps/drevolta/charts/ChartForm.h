#pragma once
// What the companions' x-y and contour windows share: a chart filling the
// window with the companions' look, the owner's number, the zoom and
// scroll limits, axis titles, the axis dialog on a double click, the data
// text to the clipboard or a file, the chart as a picture, margins and
// fonts for a screen density, and the closing notice to the owner
// (chartClosed, queued before the window's deletion).

#include <qcustomplot.h>

#include <string>

#include "gui/main/ZorvikForm.h"

namespace zorvik::drevolta {

class TChartForm : public gui::TZorvikForm {
  Q_OBJECT

 public:
  // The owner's number for this window, sent back when it closes.
  int Number = 0;
  // False: zooming and scrolling never move the axis below 0.
  bool NegativeYAllowed = true;
  bool NegativeXAllowed = true;
  QCustomPlot* Chart = nullptr;

  void SetXAxisTitle(const std::string& Title);
  void SetYAxisTitle(const std::string& Title);
  std::string GetXAxisTitle() const;
  std::string GetYAxisTitle() const;

  // The window's data as text (tab between fields, CR LF after every line).
  virtual std::string GetDataText() const = 0;
  void WriteDataToClipboard();
  bool WriteDataToFile(const std::string& FileName);
  void CopyPageToClipboard();
  void SetPixelsPerInch(int DPI);
  void SetFonts(int DPI);

  // The handler of a double click on an axis.
  void ChartClickAxis(QCPAxis* Axis);

 signals:
  void chartClosed(int WParam, int Number);

 protected:
  // LeftMarginPer120: the left margin in pixels at 120 pixels per inch.
  TChartForm(QWidget* AOwner, const char* Name, int LeftMarginPer120);
  void closeEvent(QCloseEvent* Event) override;

 private:
  int FLeftMarginPer120;
};

}  // namespace zorvik::drevolta
