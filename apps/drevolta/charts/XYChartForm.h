#pragma once
// The x-y chart window of the companions: one curve per data set in the
// colour and dash of its number, interrupted where the set breaks (a layer
// boundary), a legend and point marks; the rest is the chart window's.

#include <qcustomplot.h>

#include <string>
#include <vector>

#include "apps/drevolta/charts/ChartForm.h"
#include "apps/drevolta/model/ChartData.h"

namespace zorvik::drevolta {

class TXYChartForm : public TChartForm {
  Q_OBJECT

 public:
  explicit TXYChartForm(QWidget* AOwner = nullptr);

  void AddData(const std::vector<double>& X, const std::vector<double>& Y,
               const std::vector<bool>& Break, const std::string& Title);
  void UpdateData(const std::vector<double>& X, const std::vector<double>& Y,
                  const std::vector<bool>& Break, const std::string& Title);
  void AddXYData(const std::vector<double>& X, const std::vector<double>& Y,
                 const std::vector<bool>& Break, int SeriesNr);
  void ClearAllSeries();

  double MinX() const { return FData.MinX(); }
  double MaxX() const { return FData.MaxX(); }
  double MinY() const { return FData.MinY(); }
  double MaxY() const { return FData.MaxY(); }
  void ScaleX();
  void ScaleY();

  bool MarksVisible() const;
  void ShowAllMarks();
  void HideAllMarks();

  std::string GetDataText() const override;

  const TXYChartData& Data() const { return FData; }
  // The line of data set k (a graph where its x run one way, else a
  // parametric curve) and its legend series; null outside.
  QCPAbstractPlottable* LineSeries(int k) const;
  QCPGraph* LegendSeries(int k) const;

  // The handler of a click on a curve.
  void ChartClickSeries(QCPAbstractPlottable* Series, bool DoubleClick, bool RightButton);

 private:
  // Draws set k anew: its points with a gap before every point that
  // follows a break, its colour and style. Points whose x run one way go
  // into a graph (drawn fast, also with 100 curves of 8192 points), others
  // into a parametric curve that keeps their order.
  void Redraw(int k);
  void SetMarks(int k, bool Visible);

  TXYChartData FData;
  std::vector<QCPAbstractPlottable*> FLineSeries;
  std::vector<QCPGraph*> FLegendSeries;
  std::vector<std::vector<QCPItemText*>> FMarks;
};

}  // namespace zorvik::drevolta
