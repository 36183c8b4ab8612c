#pragma once
// Pellwyn's main window: a frame of chart windows over the columns of one
// calculation log. The document is either a log (".log", read directly) or
// a data file of the main program, which a claimed Zorvik opens and
// calculates once with its log switched on; the log beside the file is then
// read. Each chart window shows the columns the user chose for it.

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "apps/drevolta/charts/XYChartForm.h"
#include "apps/drevolta/model/SimData.h"
#include "apps/drevolta/model/ZorvikConnection.h"

class QAction;
class QMdiArea;
class QMenu;

namespace zorvik::pellwyn {

class TAboutBox;

class TLogViewForm : public QMainWindow {
  Q_OBJECT

 public:
  using TAutoObject = zorvik::platform::automation::TAutoObject;

  // Connects to a free Zorvik (bounded; a failure is shown and the window
  // works on without one), switches the message object to recording when
  // started for automation, and sizes the window to 80 % of the screen.
  explicit TLogViewForm(QWidget* Parent = nullptr);
  ~TLogViewForm() override;

  int InitialDPI = 96;
  std::string FActiveFileName;
  // The claimed Zorvik: ZORVIK, Calc, Target, Foil, Window and
  // ZORVIKVersionNr; no setup object.
  TZorvikConnection Connection;
  TSimData Data;
  // Chart windows by number; an entry is empty after its window was freed.
  std::vector<QPointer<drevolta::TXYChartForm>> DataWindow;

  // Clear, load the file, open an empty chart window.
  void OpenFile(const std::string& FileName);
  // Fills Data from a log, or through a calculation of the main program
  // (opening the file there first when OpenFirst). Boxes on failure; the
  // document is then closed.
  void LoadData(const std::string& FileName, bool OpenFirst);
  // Whether Zorvik's current input can be logged as Pellwyn needs it: no
  // roughness of target, foil or window, no dual scattering. Nothing is
  // switched off.
  bool CheckInput(const std::string& FileName, std::string& Msg);
  bool OpenInMainProgram(const std::string& FileName, std::string& Msg);

  drevolta::TXYChartForm* CreateChartWindow();
  void FreeAllChartWindows();
  void UpdateChartWindows();
  void Clear();
  void SetActiveFileName(const std::string& FileName);
  std::string CaptionText() const;
  // The active child window (none without a child).
  drevolta::TXYChartForm* ActiveChart() const;
  // The column marks of what the active chart shows now.
  std::vector<bool> MarkSelected() const;
  bool HasRoughness(const TAutoObject& Obj) { return Connection.HasRoughness(Obj); }
  double GetVersionNumber() { return Connection.GetVersionNumber(); }
  // A chart window closed (first parameter 0, second its number).
  void WMXYChartClosed(int WParam, int Number);
  // Fonts and margins of every chart for a new screen resolution.
  void SetCustomScaling(int OldDPI, int NewDPI);

  // Menu commands.
  void NewItemClick();
  void OpenItemClick();
  void WriteDataItemClick();
  void ExitItemClick();
  void CopyDataItemClick();
  void CopyPageItemClick();
  void PlotItemClick();
  void Selectdata1Click();
  void UpdateDataClick();
  void RescalexAxisClick();
  void RescaleyAxisClick();
  void xAxisClick();
  void yAxisClick();
  void ShowMarksClick();
  void WindowNewItemClick();
  void CloseAllWindowsItemClick();
  void UsersGuideClick();
  void AboutClick();

  QMdiArea* MdiArea = nullptr;
  QMenu* PlotMenu = nullptr;
  QAction *NewItem = nullptr, *OpenItem = nullptr, *WriteDataItem = nullptr, *ExitItem = nullptr;
  QAction *CopyDataItem = nullptr, *CopyPageItem = nullptr;
  QAction *SelectDataItem = nullptr, *UpdateDataItem = nullptr, *RescalexAxisItem = nullptr,
          *RescaleyAxisItem = nullptr, *xAxisItem = nullptr, *yAxisItem = nullptr,
          *ShowMarksItem = nullptr;
  QAction *WindowNewItem = nullptr, *CloseAllWindowsItem = nullptr;
  QAction *UsersGuideItem = nullptr, *AboutItem = nullptr;
  // Created on first use and kept.
  TAboutBox* AboutBox() const { return FAboutBox.get(); }

 protected:
  void showEvent(QShowEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

 private:
  void CreateMenus();
  void FreeChartWindow(int Number);
  // The columns named by the data-selection dialog's choice as curves of Chart.
  void ShowColumns(drevolta::TXYChartForm& Chart, const std::vector<std::string>& Chosen);
  void LoadDataOrFail(const std::string& FileName, bool OpenFirst);
  bool EnsureConnected();
  void ScreenDpiChanged();

  std::unique_ptr<TAboutBox> FAboutBox;
  bool FShown = false;
  int FDPI = 96;
  QMetaObject::Connection FScreenConnection;
};

}  // namespace zorvik::pellwyn
