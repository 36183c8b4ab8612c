/*
 * The main window owns the result windows, the status panels and the TCalculations object, and it
 * reaches the main program through an IZorvikLink that may be null. Commands that need the program
 * pass through NotConnected, which makes the connection on first need, and hold a TBusy while they
 * work. TCalculations calls back into this form to create or free result windows. A chart's Number
 * is its index in one of the two lists, so closed windows leave null entries until
 * FreeAllDataWindows empties the lists. Plot and edit commands act on whichever chart is the
 * current child.
 */
#include "apps/drevolta/LogViewForm.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "apps/drevolta/charts/ChartWindowKit.h"
#include "core/MessageDlgX.h"
#include "core/ProgVer.h"
#include "gui/main/FileDialogs.h"
#include "gui/main/Help.h"
#include "gui/main/OLEUtils.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramIdentity.h"

// The resources of the library must be registered by name, outside any namespace.
static void InitDrevoltaResources() { Q_INIT_RESOURCE(drevolta); }

namespace zorvik::drevolta {

namespace pf = zorvik::platform;

std::string& OLEUser() {
  // Decided once, on the first call. The reference lets a caller replace the name for the rest of
  // the process.
  static std::string user = gui::RunningAsOLEServer() ? "" : "User";
  return user;
}

// A status panel over a label of the status bar.
class TLogViewForm::TPanel : public pf::StatusPanel {
 public:
  // The label is not owned, so the panel must not be used after the status bar is gone.
  explicit TPanel(QLabel* Label) : FLabel(Label) {}
  void SetText(std::string_view Text) override {
    // The length is passed along because a string_view need not end with a null character.
    FLabel->setText(QString::fromUtf8(Text.data(), static_cast<int>(Text.size())));
  }
  std::string Text() const override { return FLabel->text().toStdString(); }

 private:
  QLabel* FLabel;
};

// A run or series under way.
class TLogViewForm::TBusy {
 public:
  explicit TBusy(TLogViewForm& Form) : F(Form) {
    // Busy periods nest, and only the outermost one is announced: a file opening takes the count
    // from 0 to 1 and reports true, while a calculation inside it goes from 1 to 2 silently.
    if (F.FBusy++ == 0 && F.OnBusyChanged) F.OnBusyChanged(true);
  }
  ~TBusy() {
    // Runs on exceptions too, so a failed command cannot leave the form marked busy.
    if (--F.FBusy == 0 && F.OnBusyChanged) F.OnBusyChanged(false);
  }
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;

 private:
  TLogViewForm& F;
};

TLogViewForm::TLogViewForm(IZorvikLink* Link, QWidget* AOwner) : TZorvikForm(AOwner), FLink(Link) {
  // Must come before the first use of a ":/drevolta" path, or the icon below would not be found.
  InitDrevoltaResources();
  setObjectName("LogViewForm");
  setWindowTitle(QStringLiteral("Drevolta"));
  setWindowIcon(QIcon(QStringLiteral(":/drevolta/MAINICON")));
  setAcceptDrops(true);
  // A server process records its boxes instead of showing them.
  if (gui::RunningAsOLEServer() && MessageDlgX) MessageDlgX->ShowMessage = false;

  FFrame = new QMainWindow(Client());
  // A QMainWindow is a top-level window by default. As a plain widget it sits inside this form and
  // supplies the menu bar, the status bar and the central area.
  FFrame->setWindowFlags(Qt::Widget);
  auto* layout = new QVBoxLayout(Client());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FFrame);
  FMdi = new QMdiArea(FFrame);
  FMdi->setBackground(palette().brush(QPalette::Dark));  // the workspace colour
  // The workspace may shrink below what its child windows need: they scroll.
  FMdi->setMinimumSize(100, 100);
  FMdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FMdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FFrame->setCentralWidget(FMdi);

  auto* bar = new QStatusBar(FFrame);
  FPanel0 = new QLabel(bar);
  FPanel0->setFixedWidth(500);
  FPanel1 = new QLabel(bar);
  FPanel1->setFixedWidth(250);
  FPanel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  bar->addWidget(FPanel0);
  bar->addWidget(FPanel1);
  FFrame->setStatusBar(bar);
  FStatus0 = std::make_unique<TPanel>(FPanel0);
  FStatus1 = std::make_unique<TPanel>(FPanel1);

  // The form passes itself twice: as the source of result windows and as the owner of the dialogs.
  // Without a link the run is null and the calculations return at once.
  FCalculations = std::make_unique<TCalculations>(Link ? &Link->Run() : nullptr, *this, this);
  CreateMenus();
  if (FLink) {
    // The link receives plain pointers to panels owned here; the destructor takes them back.
    FLink->SetStatusPanels(FStatus0.get(), FStatus1.get());
    FLink->Run().SetAbortRequested(false);
    // Opening a file calculates its depth resolutions at once.
    FLink->SetOnFileOpened([this] {
      TBusy busy(*this);
      FCalculations->CalculateFunctionOfDepth();
    });
  }
  // The reference for the chart fonts, which SetCustomScaling computes from this value.
  InitialDPI = logicalDpiY();
  // The window takes 80 % of the free screen area in each direction: 1920 x 1040 gives 1536 x 832.
  // Without a screen it keeps its default size.
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect r = s->availableGeometry();
    resize(static_cast<int>(std::lround(0.8 * r.width())),
           static_cast<int>(std::lround(0.8 * r.height())));
  }
  ShowReady();
  // The claim of a main program waits for the event loop, so that the
  // window shows (and reports a failure) first.
  QMetaObject::invokeMethod(
      this, [this] { EnsureConnected(); }, Qt::QueuedConnection);
}

TLogViewForm::~TLogViewForm() {
  // The result windows go first, while the lists and the handlers they may call still exist.
  FreeAllDataWindows();
  FCalculations.reset();
  if (FLink) {
    // The callback captures this form, so it is removed before Disconnect, as are the panels.
    // ShowStatus below still works because it writes to the form's own panels.
    FLink->SetOnFileOpened(nullptr);
    FLink->SetStatusPanels(nullptr, nullptr);
    if (FLink->Connected()) {
      ShowStatus("Closing connection to ZORVIK...", "");
      FLink->Disconnect();
    }
  }
}

void TLogViewForm::CreateMenus() {
  QMenuBar* bar = FFrame->menuBar();
  // Adds an entry whose handler is bound to this form, so Qt drops the connection when the form is
  // destroyed. The action is returned for callers that keep it.
  auto item = [this](QMenu* Menu, const char* Caption, auto Handler) {
    QAction* a = Menu->addAction(QString::fromUtf8(Caption));
    connect(a, &QAction::triggered, this, Handler);
    return a;
  };
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  item(file, "&New", [this] { NewItemClick(); });
  item(file, "&Open...", [this] { OpenItemClick(); });
  item(file, "&Write data...", [this] { WriteDataItemClick(); });
  file->addSeparator();
  item(file, "&Exit", [this] { ExitItemClick(); });

  QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
  item(edit, "&Copy data", [this] { CopyDataItemClick(); });
  item(edit, "Copy &page", [this] { CopyPageItemClick(); });

  QMenu* calc = bar->addMenu(QStringLiteral("&Calculate"));
  CalculateItems.push_back(item(calc, "Resolution as function of &depth...", [this] {
    CalculateClick(&TCalculations::CalculateDepthResolutionClick);
  }));
  CalculateItems.push_back(item(calc, "Resolution as function of &angle...", [this] {
    CalculateClick(&TCalculations::CalculateAngleDistributionClick);
  }));
  CalculateItems.push_back(item(calc, "Resolution as function of &energy...", [this] {
    CalculateClick(&TCalculations::CalculateEnergyDistributionClick);
  }));
  CalculateItems.push_back(item(calc, "Resolution as &function of energy and angle...", [this] {
    CalculateClick(&TCalculations::CalculateAngleEnergyDistributionClick);
  }));
  // These two entries have no handler and stay disabled.
  for (const char* never : {"Resolution as Function of Depth and Angle...",
                            "Resolution as Function of Depth and Energy..."}) {
    QAction* a = calc->addAction(QString::fromUtf8(never));
    a->setEnabled(false);
    CalculateItems.push_back(a);
  }
  calc->addSeparator();
  AbortCalculationItem = item(calc, "Abort calculation", [this] { AbortCalculationItemClick(); });
  AbortCalculationItem->setShortcut(QKeySequence(Qt::Key_Escape));
  // The form itself also holds the action, so that Escape does not depend on the menu being open.
  addAction(AbortCalculationItem);

  PlotMenu = bar->addMenu(QStringLiteral("&Plot"));
  // The marks entry is brought up to date just before the menu appears, as the current chart may
  // have changed since.
  connect(PlotMenu, &QMenu::aboutToShow, this, [this] { Plot1Click(); });
  item(PlotMenu, "&Select data...", [this] { SelectDataClick(); });
  PlotMenu->addSeparator();
  item(PlotMenu, "Rescale &x-axis", [this] { RescalexAxisClick(); });
  item(PlotMenu, "Rescale &y-axis", [this] { RescaleYAxisClick(); });
  item(PlotMenu, "Rescale &z-axis", [this] { RescalezAxisClick(); });
  PlotMenu->addSeparator();
  item(PlotMenu, "x-axis...", [this] { xAxisClick(); });
  item(PlotMenu, "y-axis...", [this] { yAxisClick(); });
  item(PlotMenu, "z-axis...", [this] { zAxisClick(); });
  PlotMenu->addSeparator();
  ShowMarksItem = item(PlotMenu, "Show &marks", [this] { ShowMarksClick(); });
  ShowMarksItem->setCheckable(true);

  QMenu* window = bar->addMenu(QStringLiteral("&Window"));
  item(window, "&Duplicate window", [this] { DuplicateWindowClick(); });
  item(window, "&Close all windows", [this] { CloseAllWindowsItemClick(); });

  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  item(help, "&User's guide", [this] { UsersGuideClick(); });
  item(help, "&About", [this] { AboutClick(); });
}

std::string TLogViewForm::ActiveFileName() const {
  return FLink ? FLink->ActiveFileName() : std::string();
}

void TLogViewForm::ShowStatus(const std::string& Text, const std::string& Hint) {
  FStatus0->SetText(Text);
  // The second panel is right-aligned; the blanks keep the hint off its edge. StatusText returns
  // them as well.
  FStatus1->SetText(Hint + "     ");
  // Shows the text at once even if long work follows. It also lets clicks and calls in, so callers
  // must be ready to be re-entered here.
  pf::ProcessPendingMessages();
}

std::string TLogViewForm::StatusText(int Panel) const {
  return (Panel == 0 ? FStatus0 : FStatus1)->Text();
}

// FConnectState is 0 before the first attempt, 2 during it, 1 when connected and -1 after a
// failure. Only 0 starts an attempt, so a failed one is not repeated. Without a link the state
// stays 0 and the result is false.
bool TLogViewForm::EnsureConnected() {
  // While the claim waits, the status line lets window messages and client
  // calls in: the calls are held (busy), and a command that comes through
  // finds no connection yet rather than claiming a second process.
  if (FConnectState == 0 && FLink) {
    TBusy busy(*this);
    // Set before ShowStatus, which handles pending messages: a command arriving there would
    // otherwise still see 0 and connect a second time.
    FConnectState = 2;
    ShowStatus("Creating connection to ZORVIK...", "");
    FConnectState = FLink->Connect() ? 1 : -1;
    ShowReady();
  }
  return FConnectState == 1;
}

// True means the caller must give up. After a failed attempt each command shows the reason again;
// during an attempt it ends without a box.
bool TLogViewForm::NotConnected() {
  if (EnsureConnected()) return false;
  if (FConnectState == 2) return true;  // the claim is under way
  if (MessageDlgX)
    MessageDlgX->ShowError(ConnectProblemTitle,
                           FLink ? FLink->ConnectProblem() : "No connection to ZORVIK.");
  return true;
}

void TLogViewForm::showEvent(QShowEvent* Event) {
  TZorvikForm::showEvent(Event);
  // The command line is looked at once, on the first real show, and not when the window is hidden
  // and shown again.
  if (FShown || Event->spontaneous()) return;
  FShown = true;
  const std::vector<std::string>& args = pf::ProgramArguments();
  // Entry 0 is the program itself. A first argument that starts with '-' is taken as a switch and
  // not as a file name.
  if (args.size() >= 2 && !args[1].empty() && args[1][0] != '-') {
    const std::string file = args[1];
    // Opening waits for the event loop so that the show event can finish. The lambda holds its own
    // copy of the name.
    QMetaObject::invokeMethod(
        this, [this, file] { OpenFile(file); }, Qt::QueuedConnection);
  }
}

bool TLogViewForm::OpenFile(const std::string& FileName) {
  // Old results go before the connection is checked, so they are gone even if the file cannot be
  // opened.
  FreeAllDataWindows();
  if (NotConnected()) return false;
  // The calculation started by opening a file shows no dialog, so RunDialog does not clear an
  // earlier abort for it; left set, the flag would discard the new result.
  FLink->Run().SetAbortRequested(false);
  TBusy busy(*this);
  ShowStatus("Reading file " + FileName, "");
  bool opened = false;
  try {
    opened = FLink->OpenDataFile(FileName);
    // The title uses the name reported by the link rather than FileName, and it is set whether or
    // not opening succeeded.
    setWindowTitle(QString::fromStdString("Drevolta - " + FLink->ActiveFileName()));
  } catch (...) {
    // Puts the status line back before the exception goes on; otherwise it would keep saying that
    // the file is being read.
    ShowReady();
    throw;
  }
  ShowReady();
  return opened;
}

void TLogViewForm::OpenItemClick() {
  gui::TFileDialogRequest request;
  request.Filter = OpenFilter;
  if (gui::ChooseFile(this, request)) OpenFile(request.FileName);
}

void TLogViewForm::dragEnterEvent(QDragEnterEvent* Event) {
  if (Event->mimeData()->hasUrls()) Event->acceptProposedAction();
}

void TLogViewForm::dropEvent(QDropEvent* Event) {
  std::vector<std::string> files;
  // Only local files are kept; a dropped web address is left out, and FilesDropped ignores an
  // empty list.
  for (const QUrl& url : Event->mimeData()->urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  Event->acceptProposedAction();
  FilesDropped(files);
}

void TLogViewForm::FilesDropped(const std::vector<std::string>& Files) {
  if (Files.empty()) return;
  // The drop ends first; the first file opens from the event loop.
  const std::string file = Files.front();
  QMetaObject::invokeMethod(
      this, [this, file] { OpenFile(file); }, Qt::QueuedConnection);
}

// --- result lists ------------------------------------------------------------

void TLogViewForm::AddChild(QWidget* Chart) {
  QMdiSubWindow* sub = FMdi->addSubWindow(Chart);
  // The entry in the result list decides how long a chart lives. If Qt deleted the subwindow on
  // closing, the chart inside it would go too while the entry still pointed to it.
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  sub->show();
  FMdi->setActiveSubWindow(sub);
}

// Returns a pointer that stays owned by the list. It is valid until FreeDataWindow, the closing of
// the chart or FreeAllDataWindows resets the entry.
TDataWindow* TLogViewForm::CreateDataWindow(TDataType DataType) {
  DataWindow.push_back(std::make_unique<TDataWindow>(this));
  TDataWindow* w = DataWindow.back().get();
  w->DataType = DataType;
  TXYChartForm* chart = w->Window();
  // The number is the index of the entry, while the name counts from 1. With three windows open,
  // closing Data2 leaves a null entry at index 1, and the next window becomes Data4 with number 3.
  chart->Number = static_cast<int>(DataWindow.size()) - 1;
  const QString name = QStringLiteral("Data%1").arg(DataWindow.size());
  chart->setObjectName(name);
  chart->setWindowTitle(name);
  // Angles may be negative, so only plots over an angle allow negative x values.
  chart->NegativeXAllowed = DataType == Type_Angle || DataType == Type_Angle_Energy;
  chart->NegativeYAllowed = false;
  connect(chart, &TXYChartForm::chartClosed, this,
          [this](int WParam, int Number) { XYChartClosed(WParam, Number); });
  AddChild(chart);
  return w;
}

TContourDataWindow* TLogViewForm::CreateContourDataWindow(TDataType DataType) {
  ContourDataWindow.push_back(std::make_unique<TContourDataWindow>(this));
  TContourDataWindow* w = ContourDataWindow.back().get();
  w->DataType = DataType;
  TContourChartForm* chart = w->Window();
  // Contour windows are numbered in their own list, so a contour chart and a curve chart can carry
  // the same number and name.
  chart->Number = static_cast<int>(ContourDataWindow.size()) - 1;
  const QString name = QStringLiteral("Data%1").arg(ContourDataWindow.size());
  chart->setObjectName(name);
  chart->setWindowTitle(name);
  chart->NegativeXAllowed = false;
  chart->NegativeYAllowed = false;
  connect(chart, &TContourChartForm::chartClosed, this,
          [this](int WParam, int Number) { ContourChartClosed(WParam, Number); });
  AddChild(chart);
  return w;
}

// The entry is emptied, not erased: erasing would shift the later ones and make their chart
// numbers wrong.
void TLogViewForm::FreeDataWindow(TDataWindow* W) {
  for (auto& entry : DataWindow)
    if (entry.get() == W) entry.reset();
}

void TLogViewForm::FreeAllDataWindows() {
  // The windows are destroyed while both lists keep their length, so a chart number that arrives
  // meanwhile still falls inside the list.
  for (auto& entry : DataWindow) entry.reset();
  for (auto& entry : ContourDataWindow) entry.reset();
  DataWindow.clear();
  ContourDataWindow.clear();
}

void TLogViewForm::XYChartClosed(int WParam, int Number) {
  // Only a WParam of 0 frees the window. The range check covers a number whose list has been
  // emptied since.
  if (WParam != 0 || Number < 0 || Number >= static_cast<int>(DataWindow.size())) return;
  DataWindow[static_cast<std::size_t>(Number)].reset();
}

void TLogViewForm::ContourChartClosed(int WParam, int Number) {
  if (WParam != 0 || Number < 0 || Number >= static_cast<int>(ContourDataWindow.size())) return;
  ContourDataWindow[static_cast<std::size_t>(Number)].reset();
}

// --- commands on the active child ------------------------------------------

QWidget* TLogViewForm::ActiveChild() const {
  // The current subwindow stays set when the application loses the focus, which the active one
  // does not, so commands still find their chart.
  QMdiSubWindow* sub = FMdi->currentSubWindow();
  return sub ? sub->widget() : nullptr;
}

// The cast gives null for no child or one of the other kind. Commands can therefore ask for both
// kinds in turn, and at most one of them acts.
TXYChartForm* TLogViewForm::ActiveXY() const { return qobject_cast<TXYChartForm*>(ActiveChild()); }
TContourChartForm* TLogViewForm::ActiveContour() const {
  return qobject_cast<TContourChartForm*>(ActiveChild());
}

// Closed windows are null entries and are skipped. A null chart finds no owner, so the result of
// ActiveXY can be passed in unchecked.
TDataWindow* TLogViewForm::OwnerOf(const TXYChartForm* Chart) const {
  for (const auto& w : DataWindow)
    if (w && Chart && w->Window() == Chart) return w.get();
  return nullptr;
}

TContourDataWindow* TLogViewForm::OwnerOf(const TContourChartForm* Chart) const {
  for (const auto& w : ContourDataWindow)
    if (w && Chart && w->Window() == Chart) return w.get();
  return nullptr;
}

void TLogViewForm::WriteDataItemClick() {
  // Without a chart there is nothing to write, so the file dialog is not shown.
  if (!ActiveChild()) return;
  gui::TFileDialogRequest request;
  request.Save = true;
  request.Filter = SaveFilter;
  if (gui::ChooseFile(this, request)) WriteDataTo(request.FileName);
}

void TLogViewForm::WriteDataTo(const std::string& FileName) {
  if (TXYChartForm* c = ActiveXY()) c->WriteDataToFile(FileName);
  if (TContourChartForm* c = ActiveContour()) c->WriteDataToFile(FileName);
}

void TLogViewForm::CopyDataItemClick() {
  if (TXYChartForm* c = ActiveXY()) c->WriteDataToClipboard();
  if (TContourChartForm* c = ActiveContour()) c->WriteDataToClipboard();
}

void TLogViewForm::CopyPageItemClick() {
  if (TXYChartForm* c = ActiveXY()) c->CopyPageToClipboard();
  if (TContourChartForm* c = ActiveContour()) c->CopyPageToClipboard();
}

void TLogViewForm::SelectDataClick() {
  if (TDataWindow* w = OwnerOf(ActiveXY())) w->SelectDataToWindow();
  if (TContourDataWindow* w = OwnerOf(ActiveContour())) w->SelectDataToWindow();
}

void TLogViewForm::RescalexAxisClick() {
  if (TXYChartForm* c = ActiveXY()) c->ScaleX();
  if (TContourChartForm* c = ActiveContour()) c->ScaleX();
}

void TLogViewForm::RescaleYAxisClick() {
  if (TXYChartForm* c = ActiveXY()) c->ScaleY();
  if (TContourChartForm* c = ActiveContour()) c->ScaleY();
}

void TLogViewForm::RescalezAxisClick() {
  if (TContourChartForm* c = ActiveContour()) c->ScaleZ();
}

void TLogViewForm::xAxisClick() {
  if (TXYChartForm* c = ActiveXY()) c->ChartClickAxis(c->Chart->xAxis);
  if (TContourChartForm* c = ActiveContour()) c->ChartClickAxis(c->Chart->xAxis);
}

void TLogViewForm::yAxisClick() {
  if (TXYChartForm* c = ActiveXY()) c->ChartClickAxis(c->Chart->yAxis);
  if (TContourChartForm* c = ActiveContour()) c->ChartClickAxis(c->Chart->yAxis);
}

void TLogViewForm::zAxisClick() {
  // A curve plot gets an explanation; with no child window nothing happens at all.
  if (ActiveXY() && MessageDlgX)
    MessageDlgX->ShowInformation("Z-axis not available",
                                 "A z-axis is not available for this plot.");
  if (TContourChartForm* c = ActiveContour()) c->ChartClickLegend();
}

void TLogViewForm::Plot1Click() {
  if (TXYChartForm* c = ActiveXY()) ShowMarksItem->setChecked(c->MarksVisible());
}

void TLogViewForm::ShowMarksClick() {
  TXYChartForm* c = ActiveXY();
  if (!c) return;
  // The check mark shows the state before the click.
  if (c->MarksVisible())
    c->HideAllMarks();
  else
    c->ShowAllMarks();
  // A checkable entry flips by itself when clicked, so its state is set again from what the chart
  // really shows.
  ShowMarksItem->setChecked(c->MarksVisible());
}

void TLogViewForm::DuplicateWindowClick() {
  const TDataWindow* source = OwnerOf(ActiveXY());
  if (!source) return;
  // Adding to the list may move its entries, but they are pointers to separately allocated
  // windows, so source stays valid. Contour windows are not duplicated, as OwnerOf finds none for
  // them above.
  TDataWindow* copy = CreateDataWindow(source->DataType);
  copy->SetEqual(*source);
}

void TLogViewForm::AbortCalculationItemClick() {
  // This only sets a flag; TCalculations discards the result when the run returns. If nothing is
  // running, the next dialog or file opening clears it.
  if (FLink) FLink->Run().SetAbortRequested(true);
}

void TLogViewForm::CalculateClick(void (TCalculations::*Command)()) {
  if (NotConnected()) return;
  // The busy state covers the run dialog as well as the calculation.
  TBusy busy(*this);
  (FCalculations.get()->*Command)();
  ShowReady();
}

void TLogViewForm::UsersGuideClick() {
  // The guide is looked for beside the executable, so the current folder does not matter.
  const std::filesystem::path folder = std::filesystem::path(pf::ExecutablePath()).parent_path();
  gui::OpenPDF((folder / UsersGuideName).string(), -1, "");
}

void TLogViewForm::AboutClick() {
  TDrevoltaAboutBox box(this);
  std::string version;
  // The version is asked for only over an existing connection: showing this box never starts one.
  // Otherwise the placeholder is displayed.
  box.ZORVIKVersion =
      FLink && FConnectState == 1 && FLink->ZorvikVersion(version) ? version : "x.xx";
  box.ShowModal();
}

void TLogViewForm::SetCustomScaling(int OldDPI, int NewDPI) {
  TZorvikForm::SetCustomScaling(OldDPI, NewDPI);
  // The charts take fonts for 120 dpi at the starting resolution and in proportion after that:
  // with a start at 96 dpi, a move to 144 dpi gives 180.
  const int fontDPI = static_cast<int>(std::lround(120.0 / InitialDPI * NewDPI));
  for (const auto& w : DataWindow)
    if (w && w->Window()) {
      w->Window()->SetFonts(fontDPI);
      w->Window()->SetPixelsPerInch(NewDPI);
    }
  for (const auto& w : ContourDataWindow)
    if (w && w->Window()) {
      w->Window()->SetFonts(fontDPI);
      w->Window()->SetPixelsPerInch(NewDPI);
    }
}

void TLogViewForm::BringToRear() { lower(); }

// --- accessors ---------------------------------------------------------------

int TLogViewForm::NumberOfDepthResolutions() const {
  int n = 0;
  for (const auto& w : DataWindow)
    if (w && w->DataType == Type_Depth) n += w->Data.NumberOfColums();
  return n;
}

// k counts from 1 through the columns of all depth windows in list order; a k out of range gives
// an empty title.
std::string TLogViewForm::DepthResolutionTitle(int k) const {
  for (const auto& w : DataWindow) {
    if (!w || w->DataType != Type_Depth) continue;
    if (k >= 1 && k <= w->Data.NumberOfColums()) return w->Data.GetTitle(k - 1);
    // Makes k relative to the next window: with 3 and 2 columns, k = 4 becomes 1 and selects the
    // first column of the second window.
    k -= w->Data.NumberOfColums();
  }
  return {};
}

int TLogViewForm::NumberOfFinalDepthResolutions() const {
  int n = 0;
  for (const auto& w : DataWindow)
    if (w && w->DataType == Type_Depth) n += w->Data.NumberOfFinalResolutionColums();
  return n;
}

// Counts only the columns that hold a final resolution, from 1 and across the depth windows. The
// column still belongs to its window, so the pointer must not be kept once that window can be
// freed.
const TDataColumn* TLogViewForm::FinalColumn(int k) const {
  if (k < 1) return nullptr;
  for (const auto& w : DataWindow) {
    if (!w || w->DataType != Type_Depth) continue;
    // k falls only on a final column, because the test before it fails first for the others. If
    // columns 1 and 3 of a window are final, k = 2 reaches 0 at the third.
    for (int i = 0; i < w->Data.NumberOfColums(); ++i)
      if (w->Data.ColumnIsFinalResolution(i) && --k == 0)
        return w->Data.Column[static_cast<std::size_t>(i)].get();
  }
  return nullptr;
}

std::string TLogViewForm::FinalDepthResolutionTitle(int k) const {
  const TDataColumn* c = FinalColumn(k);
  return c ? c->Title : std::string();
}

double TLogViewForm::FinalDepthResolution(int k, double Depth) const {
  const TDataColumn* c = FinalColumn(k);
  // 0 also stands for a missing column, so callers should stay within
  // NumberOfFinalDepthResolutions.
  return c ? c->Interpolate(Depth) : 0;
}

int TLogViewForm::NumberOfFinalDepthResolutionNodes(int k) const {
  const TDataColumn* c = FinalColumn(k);
  return c ? c->NumPoints : 0;
}

double TLogViewForm::FinalDepthResolutionNodeX(int k, int n) const {
  const TDataColumn* c = FinalColumn(k);
  // Nodes count from 1, the array from 0. An n out of range gives 0, which can also be a real
  // depth, so the node count has to be asked first.
  return c && n >= 1 && n <= c->NumPoints ? c->x[static_cast<std::size_t>(n - 1)] : 0;
}

double TLogViewForm::FinalDepthResolutionNodeY(int k, int n) const {
  const TDataColumn* c = FinalColumn(k);
  return c && n >= 1 && n <= c->NumPoints ? c->y[static_cast<std::size_t>(n - 1)] : 0;
}

bool TLogViewForm::FinalDepthResolutionNodeBreak(int k, int n) const {
  const TDataColumn* c = FinalColumn(k);
  // A missing column or node counts as having no break.
  return c && n >= 1 && n <= c->NumPoints && c->Break[static_cast<std::size_t>(n - 1)];
}

}  // namespace zorvik::drevolta
