#pragma once
// The four calculations of the Calculate menu: the run dialog (made on
// first use and kept), then one run as a function of depth, or a series
// over angle, energy or both, shown in new result windows. The main
// program's energy and angles are back at their values from before the
// dialog afterwards; the geometry chosen last carries over to the next
// dialog.

#include <QPointer>
#include <QWidget>
#include <memory>

#include "apps/drevolta/ResolData.h"
#include "apps/drevolta/dialogs/RunForm.h"
#include "apps/drevolta/model/DepthResolutionRun.h"
#include "apps/drevolta/model/RunSeries.h"

namespace zorvik::drevolta {

// Where the result windows come from: the main window's lists.
class IResultWindows {
 public:
  virtual ~IResultWindows() = default;
  virtual TDataWindow* CreateDataWindow(TDataType DataType) = 0;
  virtual TContourDataWindow* CreateContourDataWindow(TDataType DataType) = 0;
  virtual void FreeDataWindow(TDataWindow* DataWindow) = 0;
};

inline constexpr const char* NoFileTitle = "Cannot calculate depth resolution";
inline constexpr const char* NoFileText =
    "Cannot calculate the depth resolution.\r\nPlease open a ZORVIK data file using "
    "File:Open... before performing depth-resolution calculations.";

class TCalculations {
 public:
  // Run null: no connection; the commands then do nothing.
  TCalculations(IDepthResolutionRun* Run, IResultWindows& Windows, QWidget* DialogOwner);
  ~TCalculations();
  TCalculations(const TCalculations&) = delete;
  TCalculations& operator=(const TCalculations&) = delete;

  void SetRun(IDepthResolutionRun* Run) { FRun = Run; }
  // Last chosen geometry: 0 IBM, 1 Cornell, 2 General.
  int Geometry = Geometry_Cornell;

  // The menu commands.
  void CalculateDepthResolutionClick();
  void CalculateAngleDistributionClick();
  void CalculateEnergyDistributionClick();
  void CalculateAngleEnergyDistributionClick();

  // The calculations after their dialogs.
  void CalculateFunctionOfDepth();
  void CalculateFunctionOfAngle(const TIntervalStep& Interval, int AGeometry, double Depth);
  void CalculateFunctionOfEnergy(const TIntervalStep& Interval, double Depth);
  void CalculateFunctionOfAngleAndEnergy(const TIntervalStep& EnergyInterval,
                                         const TIntervalStep& AlphaInterval, int AGeometry,
                                         double Depth);

  // The dialogs, made on first use.
  TDepthForm& DepthForm();
  TAngleForm& AngleForm();
  TEnergyForm& EnergyForm();
  TAngleEnergyForm& AngleEnergyForm();

 private:
  // The common steps of a menu command around Calculate; false when no
  // calculation is to run.
  bool RunDialog(TRunForm& Form);

  IDepthResolutionRun* FRun;
  IResultWindows& FWindows;
  QPointer<QWidget> FDialogOwner;
  QPointer<TDepthForm> FDepthForm;
  QPointer<TAngleForm> FAngleForm;
  QPointer<TEnergyForm> FEnergyForm;
  QPointer<TAngleEnergyForm> FAngleEnergyForm;
};

}  // namespace zorvik::drevolta
