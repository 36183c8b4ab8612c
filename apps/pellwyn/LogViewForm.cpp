/*
 * Main window of a viewer that plots the columns of a calculation log in child chart windows.
 * Opening a file by menu, drop or command line ends in OpenFile, which clears the old document,
 * lets LoadData fill Data and adds an empty chart. A log is read directly; any other file is first
 * calculated by a Zorvik process, whose log is then read. Data and FActiveFileName are the shared
 * state, and an empty name means that no document is open. Curves are identified by their titles,
 * which is how selection and update match them to the columns of Data.
 */
#include "apps/pellwyn/LogViewForm.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <cmath>
#include <filesystem>

#include "apps/drevolta/dialogs/DataSelectForm.h"
#include "apps/drevolta/model/ReadLogFile.h"
#include "apps/pellwyn/AboutBox.h"
#include "apps/pellwyn/LogViewLogic.h"
#include "core/MessageDlgX.h"
#include "gui/main/DocumentLogic.h"
#include "gui/main/FileDialogs.h"
#include "gui/main/Help.h"
#include "gui/main/OLEUtils.h"
#include "gui/main/WaitCursor.h"
#include "platform/ProgramIdentity.h"

namespace zorvik::pellwyn {

namespace pa = zorvik::platform::automation;
using drevolta::TXYChartForm;

namespace {

void ShowError(const std::string& Title, const std::string& Text) {
  if (MessageDlgX) MessageDlgX->ShowError(Title, Text);
}

// A failed or lost call of Zorvik: its reason.
struct TCallFailure {
  std::string Reason;
};

pa::TVariant Checked(const pa::TCallResult& r, const char* Member) {
  if (r.Ok) return r.Value;
  throw TCallFailure{r.Error.Description.empty()
                         ? std::string("The call of '") + Member + "' failed."
                         : r.Error.Description};
}

// The absolute name, so that Zorvik, which runs in a folder of its own,
// opens the file the user means.
std::string AbsoluteFileName(const std::string& FileName) {
  // An empty name stays empty, since it stands for no document; if the path cannot be made
  // absolute, the name is passed on as given.
  if (FileName.empty()) return FileName;
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(FileName, ec);
  return ec ? FileName : p.lexically_normal().string();
}

constexpr const char* SelectFormName = "DataSelectForm";

}  // namespace

// The client claims Zorvik under the name "Pellwyn" and, with false, does without the
// "Zorvik.Setup" object, so Connection.Setup stays empty here.
TLogViewForm::TLogViewForm(QWidget* Parent)
    : QMainWindow(Parent), Connection(TZorvikClient{"Pellwyn", false}) {
  setObjectName("LogViewForm");
  setWindowTitle(ProgramName);
  setWindowIcon(QIcon(ProgramIcon(32)));
  MdiArea = new QMdiArea(this);
  MdiArea->setBackground(palette().brush(QPalette::Dark));
  setCentralWidget(MdiArea);
  CreateMenus();

  // The claim of a free Zorvik; without one, logs still open.
  Connection.Connect();
  if (gui::RunningAsOLEServer() && MessageDlgX) MessageDlgX->ShowMessage = false;

  setAcceptDrops(true);
  Data.Reset();
  const QScreen* screen = QGuiApplication::primaryScreen();
  InitialDPI = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInch())) : 96;
  if (screen) {
    const QRect area = screen->geometry();
    // Four fifths of the screen: 1920 by 1080 gives 1536 by 864. The move uses rect(), so it has
    // to follow the resize for the window to be centred.
    resize(static_cast<int>(std::lround(0.8 * area.width())),
           static_cast<int>(std::lround(0.8 * area.height())));
    move(area.center() - rect().center());
  }
}

TLogViewForm::~TLogViewForm() {
  // The chart windows go before the data and the connection they show.
  FreeAllChartWindows();
}

void TLogViewForm::CreateMenus() {
  const auto add = [this](QMenu* Menu, const char* Caption, const char* Name, auto Handler) {
    QAction* a = Menu->addAction(QString::fromUtf8(Caption));
    a->setObjectName(Name);
    connect(a, &QAction::triggered, this, Handler);
    return a;
  };
  QMenu* file = menuBar()->addMenu("&File");
  NewItem = add(file, "&New", "NewItem", &TLogViewForm::NewItemClick);
  OpenItem = add(file, "&Open...", "OpenItem", &TLogViewForm::OpenItemClick);
  WriteDataItem = add(file, "&Write data...", "WriteDataItem", &TLogViewForm::WriteDataItemClick);
  file->addSeparator();
  ExitItem = add(file, "&Exit", "ExitItem", &TLogViewForm::ExitItemClick);

  QMenu* edit = menuBar()->addMenu("&Edit");
  CopyDataItem = add(edit, "&Copy data", "CopyDataItem", &TLogViewForm::CopyDataItemClick);
  CopyPageItem = add(edit, "Copy &page", "CopyPageItem", &TLogViewForm::CopyPageItemClick);

  PlotMenu = menuBar()->addMenu("&Plot");
  // The check mark of "Show marks" is refreshed just before the menu opens, because another chart
  // may have become active since the last time.
  connect(PlotMenu, &QMenu::aboutToShow, this, &TLogViewForm::PlotItemClick);
  SelectDataItem = add(PlotMenu, "&Select data...", "Selectdata1", &TLogViewForm::Selectdata1Click);
  UpdateDataItem = add(PlotMenu, "&Update data", "UpdateData", &TLogViewForm::UpdateDataClick);
  PlotMenu->addSeparator();
  RescalexAxisItem =
      add(PlotMenu, "Rescale x-axis", "RescalexAxis", &TLogViewForm::RescalexAxisClick);
  RescaleyAxisItem =
      add(PlotMenu, "Rescale y-axis", "RescaleyAxis", &TLogViewForm::RescaleyAxisClick);
  xAxisItem = add(PlotMenu, "x-axis...", "xAxis", &TLogViewForm::xAxisClick);
  yAxisItem = add(PlotMenu, "y-axis...", "yAxis", &TLogViewForm::yAxisClick);
  PlotMenu->addSeparator();
  ShowMarksItem = add(PlotMenu, "Show marks", "ShowMarks", &TLogViewForm::ShowMarksClick);
  ShowMarksItem->setCheckable(true);

  QMenu* window = menuBar()->addMenu("&Window");
  WindowNewItem = add(window, "&New window", "WindowNewItem", &TLogViewForm::WindowNewItemClick);
  CloseAllWindowsItem = add(window, "&Close all windows", "CloseAllWindowsItem",
                            &TLogViewForm::CloseAllWindowsItemClick);

  QMenu* help = menuBar()->addMenu("&Help");
  UsersGuideItem = add(help, "&User's guide", "UsersGuide", &TLogViewForm::UsersGuideClick);
  AboutItem = add(help, "&About", "About", &TLogViewForm::AboutClick);
}

void TLogViewForm::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  // Show events come again, for instance after the window was hidden; watching the screen and
  // opening the command-line document belong to the first one only.
  if (FShown) return;
  FShown = true;
  // A change of the monitor's resolution, or a move to another monitor,
  // rescales the charts.
  if (QWindow* w = windowHandle()) {
    FDPI = InitialDPI;
    const auto watch = [this, w] {
      // The window follows one screen at a time: the connection to the previous screen is dropped
      // before the new one is made. The resolution is then compared at once, since the move itself
      // may have changed it.
      QObject::disconnect(FScreenConnection);
      if (QScreen* s = w->screen())
        FScreenConnection =
            connect(s, &QScreen::logicalDotsPerInchChanged, this, &TLogViewForm::ScreenDpiChanged);
      ScreenDpiChanged();
    };
    connect(w, &QWindow::screenChanged, this, watch);
    watch();
  }
  // The document of the command line, opened once the window is up.
  const std::string name = DocumentArgument(platform::ProgramArguments());
  if (!name.empty())
    QMetaObject::invokeMethod(
        this, [this, name] { OpenFile(name); }, Qt::QueuedConnection);
}

// --- The document -------------------------------------------------------------

void TLogViewForm::OpenFile(const std::string& FileName) {
  // Clear removes the charts of the old document before its data go. A chart window is created
  // even when LoadData fails; it then stays empty and the caption names no document.
  Clear();
  LoadData(AbsoluteFileName(FileName), true);
  setWindowTitle(QString::fromStdString(CaptionText()));
  CreateChartWindow();
}

void TLogViewForm::Clear() {
  SetActiveFileName("");
  FreeAllChartWindows();
  Data.Reset();
}

void TLogViewForm::SetActiveFileName(const std::string& FileName) {
  FActiveFileName = FileName;
  setWindowTitle(QString::fromStdString(CaptionText()));
}

std::string TLogViewForm::CaptionText() const { return pellwyn::CaptionText(FActiveFileName); }

bool TLogViewForm::EnsureConnected() {
  if (Connection.Connected()) return true;
  // Zorvik may have become available since the start; the bounded claim
  // shows its own error when it fails.
  return Connection.Connect();
}

// Returns the failure in Msg instead of showing it, unlike Connection.OpenDataFile, so that
// LoadData can end the wait cursor before the box. A refusal and a failed call give the same text.
bool TLogViewForm::OpenInMainProgram(const std::string& FileName, std::string& Msg) {
  Msg.clear();
  bool opened = false;
  try {
    opened = Checked(Connection.ZORVIK.Call(
                         "OpenAs", {pa::TVariant(FileName), pa::TVariant(std::int32_t{-1})}),
                     "OpenAs")
                 .AsBool();
  } catch (const TCallFailure&) {
    opened = false;
  }
  if (!opened) Msg = OpenProblemText(FileName);
  return opened;
}

// Only inspects and refuses; nothing is switched off in Zorvik, as the connection's
// CheckAndAdjustInput would do. The first unsupported setting found gives the reason, and a failed
// call also counts as a refusal.
bool TLogViewForm::CheckInput(const std::string& FileName, std::string& Msg) {
  Msg.clear();
  std::string reason;
  try {
    if (HasRoughness(Connection.Target) ||
        Checked(Connection.Target.Get("HasSubstrateRoughness"), "HasSubstrateRoughness").AsBool())
      reason = "Pellwyn does not support target roughness.";
    else if (HasRoughness(Connection.Foil))
      reason = "Pellwyn does not support foil roughness.";
    else if (HasRoughness(Connection.Window))
      reason = "Pellwyn does not support window roughness.";
    else if (Checked(Connection.Calc.Get("DualScattering"), "DualScattering").AsBool())
      reason = "Pellwyn does not support dual scattering.";
  } catch (const TCallFailure& e) {
    // Without an answer nothing can be known about the input.
    reason = e.Reason;
  }
  if (reason.empty()) return true;
  Msg = UseProblemText(FileName, reason);
  return false;
}

// Works in two stages. For a file other than a log, Zorvik opens it if OpenFirst is set, its input
// is checked and the spectrum is calculated; then the log is read into Data. A failure that is
// reported here leaves Data empty and the name cleared. An update passes false for OpenFirst, so
// the document is calculated as Zorvik currently holds it.
void TLogViewForm::LoadData(const std::string& FileName, bool OpenFirst) {
  SetActiveFileName(FileName);
  Data.Reset();
  if (!FileHasExtension(FileName, "log")) {
    gui::TWaitCursor cursor(true);
    std::string title, text;
    if (!EnsureConnected()) {
      // The connection's error has been shown.
    } else {
      std::string msg;
      if (OpenFirst && !OpenInMainProgram(FileName, msg)) {
        title = "Problem opening file";
        text = msg;
      } else if (CheckInput(FileName, msg)) {
        bool calculated = false;
        try {
          // The log has to be switched on before the calculation, since the results reach this
          // program only through the log file.
          Checked(Connection.Calc.Put("LogFile", {pa::TVariant(true)}), "LogFile");
          calculated =
              Checked(Connection.ZORVIK.Call("CalculateSpectrum"), "CalculateSpectrum").AsBool();
        } catch (const TCallFailure&) {
          calculated = false;
        }
        if (calculated) {
          cursor.End();
          Connection.ZORVIK.Put("SpectrumChanged", {pa::TVariant(false)});
        } else {
          title = "Problem using file";
          text = CalculationProblemText(FileName);
        }
      } else {
        title = "Problem using file";
        text = msg;
      }
    }
    // No connection together with an empty title means that EnsureConnected has already shown its
    // error, so no second box follows. The wait cursor ends before the box, so that the user does
    // not have to answer it under an hourglass.
    if (!Connection.Connected() || !title.empty()) {
      cursor.End();
      if (!title.empty()) ShowError(title, text);
      SetActiveFileName("");
      if (Connection.Connected()) Connection.ZORVIK.Put("SpectrumChanged", {pa::TVariant(false)});
      return;
    }
  }
  gui::TWaitCursor cursor(true);
  try {
    ReadLogFile(LogFileName(FileName), Data);
  } catch (const std::exception& e) {
    // The reader's reason names the file and the line; the document is closed.
    cursor.End();
    // Data was handed to the reader directly, so whatever it had filled in before the failure is
    // discarded.
    Data.Reset();
    SetActiveFileName("");
    ShowError("Unable to read file", e.what());
  }
}

// --- Chart windows ------------------------------------------------------------

TXYChartForm* TLogViewForm::CreateChartWindow() {
  // A slot is added for each window and not removed or reused when the window closes, so Number
  // stays a valid index. After three windows have been created and closed, the next one has Number
  // 3 and the title "Data4".
  DataWindow.emplace_back();
  const int number = static_cast<int>(DataWindow.size()) - 1;
  auto* chart = new TXYChartForm;
  chart->Number = number;
  chart->setWindowTitle(QString("Data%1").arg(DataWindow.size()));
  chart->SetXAxisTitle(DepthAxisTitle);
  chart->SetYAxisTitle("");
  connect(chart, &TXYChartForm::chartClosed, this, &TLogViewForm::WMXYChartClosed);
  DataWindow.back() = chart;
  QMdiSubWindow* frame = MdiArea->addSubWindow(chart);
  frame->resize(chart->size());
  frame->show();
  MdiArea->setActiveSubWindow(frame);
  return chart;
}

void TLogViewForm::FreeChartWindow(int Number) {
  if (Number < 0 || Number >= static_cast<int>(DataWindow.size())) return;
  TXYChartForm* chart = DataWindow[static_cast<std::size_t>(Number)].data();
  // The slot is emptied before the deletion, so that nothing running meanwhile can reach the dying
  // chart through DataWindow.
  DataWindow[static_cast<std::size_t>(Number)] = nullptr;
  if (!chart) return;
  // The frame holds the chart as a child widget, so deleting the frame deletes both; a chart
  // without a frame is deleted itself.
  if (auto* frame = qobject_cast<QMdiSubWindow*>(chart->parentWidget())) {
    MdiArea->removeSubWindow(frame);
    delete frame;
  } else {
    delete chart;
  }
}

void TLogViewForm::FreeAllChartWindows() {
  for (int i = 0; i < static_cast<int>(DataWindow.size()); ++i) FreeChartWindow(i);
}

void TLogViewForm::WMXYChartClosed(int WParam, int Number) {
  if (WParam != 0 || Number < 0 || Number >= static_cast<int>(DataWindow.size())) return;
  FreeChartWindow(Number);
}

TXYChartForm* TLogViewForm::ActiveChart() const {
  // The current window is still known while the application is inactive, when activeSubWindow may
  // give null; the latter serves only as the fallback.
  QMdiSubWindow* frame = MdiArea->currentSubWindow();
  if (!frame) frame = MdiArea->activeSubWindow();
  return frame ? qobject_cast<TXYChartForm*>(frame->widget()) : nullptr;
}

std::vector<bool> TLogViewForm::MarkSelected() const {
  std::vector<std::string> titles;
  if (const TXYChartForm* chart = ActiveChart())
    for (const auto& set : chart->Data().Sets) titles.push_back(set.Title);
  return pellwyn::MarkSelected(Data, titles);
}

void TLogViewForm::ShowColumns(TXYChartForm& Chart, const std::vector<std::string>& Chosen) {
  // Replaces the whole content of the chart: the old series go first, then the columns at the
  // indices from ChosenColumns are added, and the axes are rescaled last, when the new curves are
  // there to fit.
  Chart.ClearAllSeries();
  for (int i : ChosenColumns(Data, Chosen)) {
    const TDataColumn& c = *Data.Column[static_cast<std::size_t>(i)];
    Chart.AddData(c.x, c.y, c.Break, c.Title);
  }
  Chart.ScaleX();
  Chart.ScaleY();
}

void TLogViewForm::UpdateChartWindows() {
  for (const auto& chart : DataWindow) {
    // Slots of closed windows are null and skipped. If Data has no columns, as after a failed
    // load, the inner loop does nothing and this method leaves the curves alone.
    if (!chart) continue;
    for (const auto& c : Data.Column) chart->UpdateData(c->x, c->y, c->Break, c->Title);
  }
}

void TLogViewForm::ScreenDpiChanged() {
  const QWindow* w = windowHandle();
  const QScreen* s = w ? w->screen() : nullptr;
  if (!s) return;
  const int dpi = static_cast<int>(std::lround(s->logicalDotsPerInch()));
  if (dpi == FDPI || dpi <= 0) return;
  SetCustomScaling(FDPI, dpi);
  FDPI = dpi;
}

void TLogViewForm::SetCustomScaling(int, int NewDPI) {
  // Computed from InitialDPI and not from the previous size, so that rounding does not build up
  // over several changes: 96 at the start and 144 now give 120 / 96 * 144 = 180, and back at 96 it
  // is 120 again.
  const int fonts = static_cast<int>(std::lround(120.0 / InitialDPI * NewDPI));
  for (const auto& chart : DataWindow) {
    if (!chart) continue;
    chart->SetFonts(fonts);
    chart->SetPixelsPerInch(NewDPI);
  }
}

// --- File ---------------------------------------------------------------------

void TLogViewForm::NewItemClick() { Clear(); }

void TLogViewForm::OpenItemClick() {
  gui::TFileDialogRequest request;
  request.Filter = OpenFilter;
  request.FileName = FActiveFileName;
  if (gui::ChooseFile(this, request)) OpenFile(request.FileName);
}

void TLogViewForm::WriteDataItemClick() {
  TXYChartForm* chart = ActiveChart();
  if (!chart) return;
  gui::TFileDialogRequest request;
  request.Save = true;
  request.Filter = SaveFilter;
  if (gui::ChooseFile(this, request)) chart->WriteDataToFile(request.FileName);
}

void TLogViewForm::ExitItemClick() { close(); }

void TLogViewForm::dragEnterEvent(QDragEnterEvent* Event) {
  const QMimeData* data = Event->mimeData();
  // A drop is delivered only if the drag was accepted here, so this test and the one in dropEvent
  // have to agree on what counts as a file.
  if (data && data->hasUrls() && !gui::DroppedFileName(data->urls()).empty())
    Event->acceptProposedAction();
  else
    Event->ignore();
}

void TLogViewForm::dropEvent(QDropEvent* Event) {
  const QMimeData* data = Event->mimeData();
  const std::string name = data && data->hasUrls() ? gui::DroppedFileName(data->urls()) : "";
  if (name.empty()) {
    Event->ignore();
    return;
  }
  Event->acceptProposedAction();
  // Opened after the drop has ended, so that the program the file came from
  // is not kept waiting.
  QMetaObject::invokeMethod(
      this, [this, name] { OpenFile(name); }, Qt::QueuedConnection);
}

// --- Edit and Plot ------------------------------------------------------------

void TLogViewForm::CopyDataItemClick() {
  if (TXYChartForm* chart = ActiveChart()) chart->WriteDataToClipboard();
}

void TLogViewForm::CopyPageItemClick() {
  if (TXYChartForm* chart = ActiveChart()) chart->CopyPageToClipboard();
}

void TLogViewForm::PlotItemClick() {
  const TXYChartForm* chart = ActiveChart();
  ShowMarksItem->setChecked(chart && chart->MarksVisible());
}

void TLogViewForm::Selectdata1Click() {
  if (Data.NumberOfColums() == 0) {
    if (MessageDlgX)
      MessageDlgX->ShowWarning(
          "No data available",
          "No data available. Use File:Open... to open an zvk-, xzvk- or log-file.");
    return;
  }
  if (!ActiveChart()) CreateChartWindow();
  TXYChartForm* chart = ActiveChart();
  if (!chart) return;
  const std::vector<bool> marks = MarkSelected();
  // The dialog is a child of this window and is found by its name, so it is created once and used
  // again; SetValues gives it the current columns and marks each time.
  auto* form = findChild<drevolta::TDataSelectForm*>(SelectFormName, Qt::FindDirectChildrenOnly);
  if (!form) {
    form = new drevolta::TDataSelectForm(this);
    form->setObjectName(SelectFormName);
    form->setWindowFlag(Qt::Dialog);
  }
  form->SetValues(Data, marks);
  form->ShowModal();
  // The chart may have been closed meanwhile.
  chart = ActiveChart();
  if (chart) ShowColumns(*chart, form->SelectedData());
}

void TLogViewForm::UpdateDataClick() {
  // Without a document of its own the viewer takes over the file that is open in Zorvik; if that
  // call fails, the name stays empty and the update ends below.
  if (FActiveFileName.empty() && Connection.Connected()) {
    const pa::TCallResult r = Connection.ZORVIK.Get("FileName");
    if (r.Ok) SetActiveFileName(r.Value.AsString());
  }
  // Nothing is open here or in Zorvik: there is nothing to update.
  if (FActiveFileName.empty()) return;
  LoadData(FActiveFileName, false);
  UpdateChartWindows();
}

void TLogViewForm::RescalexAxisClick() {
  if (TXYChartForm* chart = ActiveChart()) chart->ScaleX();
}

void TLogViewForm::RescaleyAxisClick() {
  if (TXYChartForm* chart = ActiveChart()) chart->ScaleY();
}

void TLogViewForm::xAxisClick() {
  if (TXYChartForm* chart = ActiveChart()) chart->ChartClickAxis(chart->Chart->xAxis);
}

void TLogViewForm::yAxisClick() {
  if (TXYChartForm* chart = ActiveChart()) chart->ChartClickAxis(chart->Chart->yAxis);
}

void TLogViewForm::ShowMarksClick() {
  TXYChartForm* chart = ActiveChart();
  if (!chart) return;
  if (chart->MarksVisible())
    chart->HideAllMarks();
  else
    chart->ShowAllMarks();
  // A click toggles a checkable item by itself, so the mark is set afterwards from what the chart
  // really shows.
  ShowMarksItem->setChecked(chart->MarksVisible());
}

// --- Window and Help ----------------------------------------------------------

void TLogViewForm::WindowNewItemClick() { CreateChartWindow(); }

void TLogViewForm::CloseAllWindowsItemClick() { FreeAllChartWindows(); }

void TLogViewForm::UsersGuideClick() {
  // The guide is looked for beside the executable, whatever the current folder is.
  const std::string folder =
      std::filesystem::path(platform::ExecutablePath()).parent_path().string();
  gui::OpenPDF(folder + "/" + UsersGuideName, -1, "");
}

void TLogViewForm::AboutClick() {
  // Built at first use and kept; later calls show the same box again, and the calls after show
  // bring it forward if it is already open.
  if (!FAboutBox) FAboutBox = std::make_unique<TAboutBox>();
  FAboutBox->show();
  FAboutBox->raise();
  FAboutBox->activateWindow();
}

}  // namespace zorvik::pellwyn
