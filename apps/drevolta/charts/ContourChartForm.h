#pragma once
// The contour window: a depth resolution over a grid of incident angle and
// beam energy as contour lines. The window keeps its own copy of the matrix,
// places evenly spaced levels strictly inside the chosen range, traces them,
// highlights every fifth level in colour with a legend entry, and redraws
// over a range and number of levels chosen by a double click on the legend.
// The segments of one level are drawn as one curve with gaps between them.

#include <qcustomplot.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/drevolta/charts/ChartForm.h"
#include "apps/drevolta/model/ChartData.h"
#include "apps/drevolta/model/ConRec.h"
#include "apps/drevolta/model/DataMatrix.h"

namespace zorvik::drevolta {

class TContourChartForm : public TChartForm, public IContourReceiver {
  Q_OBJECT

 public:
  explicit TContourChartForm(QWidget* AOwner = nullptr);
  ~TContourChartForm() override;

  // Number of levels of the last drawing.
  int NumContours = 0;

  // Replaces the picture by the contours of D over AMin..AMax with nc
  // levels; D, x0 and y0 may be the window's own matrix (a redraw).
  void DrawContours(const TMatrix& D, int ilb, int iub, int jlb, int jub, const TVector& x0,
                    const TVector& y0, double AMin, double AMax, int nc);
  // One segment, from the tracer.
  void AddLine(double x1, double y1, double x2, double y2, int LineThickness, int LineColor,
               double Level) override;
  void ClearAllSeries();
  void DeleteMatrix();
  void DeleteMatrixSeries();

  double MinX() const;
  double MaxX() const;
  double MinY() const;
  double MaxY() const;
  double MinZ() const;
  double MaxZ() const;
  void ScaleX();
  void ScaleY();
  void ScaleZ();

  std::string Title() const;
  void SetTitle(const std::string& Value);
  std::string GetDataText() const override;

  const TDataMatrix* Matrix() const { return M.get(); }

  // The levels drawn, ascending; the curve of level k and its segments.
  struct TLevel {
    double Value = 0;
    TContourLevelStyle Style;
    QCPCurve* Curve = nullptr;
    int Segments = 0;
  };
  const std::vector<TLevel>& Levels() const { return FLevels; }
  const std::vector<QCPGraph*>& LegendSeries() const { return FLegendSeries; }

  // The handlers of double clicks on the legend and on a segment.
  void ChartClickLegend();
  void ChartClickSeries(QCPAbstractPlottable* Series);

 private:
  std::unique_ptr<TDataMatrix> M;
  std::vector<TLevel> FLevels;
  std::vector<QCPGraph*> FLegendSeries;
  // Segment ends, for the extremes.
  double FMinX = 0, FMaxX = 0, FMinY = 0, FMaxY = 0;
  bool FAnySegment = false;
  // The points of each level's curve, filled by AddLine, handed over at the end.
  std::vector<QVector<QCPCurveData>> FPoints;
};

}  // namespace zorvik::drevolta
