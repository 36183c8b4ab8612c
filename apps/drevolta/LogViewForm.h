#pragma once
// Drevolta's main window: a frame of result windows (x-y and contour charts
// of the depth resolutions), the File, Edit, Calculate, Plot, Window and
// Help menus, a status line of two panels, the connection to the main
// program, and the accessors through which Drevolta's automation server
// hands out the final depth resolutions.
//
// Every result object has its number: its index in its list, which its
// chart window reports when it closes. Entries are emptied, never removed,
// so numbers stay valid until both lists are cleared.

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/drevolta/Calculations.h"
#include "apps/drevolta/DrevoltaAboutBox.h"
#include "apps/drevolta/ResolData.h"
#include "apps/drevolta/ZorvikLink.h"
#include "gui/main/ZorvikForm.h"
#include "platform/StatusSink.h"

class QAction;

namespace zorvik::drevolta {

// The program-wide mark of a client: "" when started for automation, else "User".
std::string& OLEUser();

inline constexpr const char* OpenFilter =
    "All ZORVIK data files (*.xzvk; *.zvk)|*.xzvk; *.zvk|ZORVIK data files (*.xzvk)|*.xzvk|"
    "ZORVIK data files version 6 and earlier (*.zvk)|*.zvk|IBA data format files (*.xml; "
    "*.idf)|*.xml; *.idf|Log-files (*.log)|*.log";
inline constexpr const char* SaveFilter =
    "Data files (*.dat)|*.dat|Text files (*.txt)|*.txt|All files (*.*)|*.*";
inline constexpr const char* UsersGuideName = "DREVOLTA-Users-Guide.pdf";

class TLogViewForm : public gui::TZorvikForm, public IResultWindows {
  Q_OBJECT

 public:
  // The link is not owned and must outlive the window; null: no main program.
  explicit TLogViewForm(IZorvikLink* Link, QWidget* AOwner = nullptr);
  ~TLogViewForm() override;

  int InitialDPI = 96;
  std::vector<std::unique_ptr<TDataWindow>> DataWindow;
  std::vector<std::unique_ptr<TContourDataWindow>> ContourDataWindow;
  TCalculations& Calculations() { return *FCalculations; }
  int Geometry() const { return FCalculations->Geometry; }
  std::string ActiveFileName() const;

  // Opens the file in the main program and calculates its depth resolutions;
  // true when the main program opened it.
  bool OpenFile(const std::string& FileName);
  // Files dropped on the window: the first is opened, the others ignored.
  void FilesDropped(const std::vector<std::string>& Files);
  // A run or series is under way (automation calls wait).
  bool Busy() const { return FBusy > 0; }
  // Told when a run or series begins and ends, so that the automation server
  // holds calls also while the window waits for the main program (whose
  // client serves this process's server in the meantime).
  std::function<void(bool Busy)> OnBusyChanged;
  // Claims a main program once; the later calls answer with the first's outcome.
  bool EnsureConnected();

  // The final depth resolutions of the depth-type results, 1-based.
  int NumberOfDepthResolutions() const;
  std::string DepthResolutionTitle(int DepthResolutionIndex) const;
  int NumberOfFinalDepthResolutions() const;
  std::string FinalDepthResolutionTitle(int DepthResolutionIndex) const;
  double FinalDepthResolution(int DepthResolutionIndex, double Depth) const;
  int NumberOfFinalDepthResolutionNodes(int DepthResolutionIndex) const;
  double FinalDepthResolutionNodeX(int DepthResolutionIndex, int NodeIndex) const;
  double FinalDepthResolutionNodeY(int DepthResolutionIndex, int NodeIndex) const;
  bool FinalDepthResolutionNodeBreak(int DepthResolutionIndex, int NodeIndex) const;

  // To the bottom of the window order, not moved or sized.
  void BringToRear();

  void ShowStatus(const std::string& Text, const std::string& Hint);
  void ShowReady() { ShowStatus("Ready", ""); }
  std::string StatusText(int Panel) const;

  // The result lists.
  TDataWindow* CreateDataWindow(TDataType DataType) override;
  TContourDataWindow* CreateContourDataWindow(TDataType DataType) override;
  void FreeDataWindow(TDataWindow* W) override;
  void FreeAllDataWindows();
  // A chart window's notice that it closed: WParam 0 and its number.
  void XYChartClosed(int WParam, int Number);
  void ContourChartClosed(int WParam, int Number);

  // The child window that commands act on; null when there is none.
  QWidget* ActiveChild() const;
  QMdiArea* MdiArea() const { return FMdi; }
  QMainWindow* Frame() const { return FFrame; }

  // The menu commands.
  void NewItemClick() { FreeAllDataWindows(); }
  void OpenItemClick();
  void WriteDataItemClick();
  void WriteDataTo(const std::string& FileName);
  void ExitItemClick() { close(); }
  void CopyDataItemClick();
  void CopyPageItemClick();
  void AbortCalculationItemClick();
  void Plot1Click();
  void SelectDataClick();
  void RescalexAxisClick();
  void RescaleYAxisClick();
  void RescalezAxisClick();
  void xAxisClick();
  void yAxisClick();
  void zAxisClick();
  void ShowMarksClick();
  void DuplicateWindowClick();
  void CloseAllWindowsItemClick() { FreeAllDataWindows(); }
  void UsersGuideClick();
  void AboutClick();
  void SetCustomScaling(int OldDPI, int NewDPI) override;

  // The Calculate menu, with the connection's problem when there is none.
  void CalculateClick(void (TCalculations::*Command)());

  QAction* ShowMarksItem = nullptr;
  QAction* AbortCalculationItem = nullptr;
  QMenu* PlotMenu = nullptr;
  std::vector<QAction*> CalculateItems;  // the four, then the two disabled

 protected:
  void showEvent(QShowEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

 private:
  class TPanel;
  class TBusy;
  void CreateMenus();
  // The final-resolution column k (1-based) of the depth-type results.
  const TDataColumn* FinalColumn(int k) const;
  TXYChartForm* ActiveXY() const;
  TContourChartForm* ActiveContour() const;
  TDataWindow* OwnerOf(const TXYChartForm* Chart) const;
  TContourDataWindow* OwnerOf(const TContourChartForm* Chart) const;
  void AddChild(QWidget* Chart);
  bool NotConnected();

  IZorvikLink* FLink;
  std::unique_ptr<TCalculations> FCalculations;
  QMainWindow* FFrame = nullptr;
  QMdiArea* FMdi = nullptr;
  QLabel* FPanel0 = nullptr;
  QLabel* FPanel1 = nullptr;
  std::unique_ptr<TPanel> FStatus0, FStatus1;
  bool FShown = false;
  int FConnectState = 0;  // 0 not tried, 2 under way, 1 connected, -1 failed
  int FBusy = 0;
};

}  // namespace zorvik::drevolta
