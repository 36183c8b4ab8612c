/*
 * Runs the program's main window: it builds menus, tool bar, chart and status bar, opens and saves
 * documents, and carries simulation results into the chart and back. Menu actions are stored under
 * their path, and the tool bar and the mode switch find them there. Changes made elsewhere arrive
 * as messages in event and pass through ProcessChange, which applies their effects to the model
 * and refreshes the forms concerned. While a run is going on, effects that would free its data,
 * and a request to close, wait until RunEnded.
 */
#include "gui/main/MainForm.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>
#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/Status.h"
#include "core/StringUtils.h"
#include "formats/SimIO.h"
#include "formats/ZVKUtils.h"
#include "formats/idf/IDFFile.h"
#include "gui/main/AboutBox.h"
#include "gui/main/FileDialogs.h"
#include "gui/main/Help.h"
#include "gui/main/MainFormWindows.h"
#include "gui/main/Messages.h"
#include "gui/main/OLEUtils.h"
#include "gui/main/Preferences.h"
#include "gui/main/PreferencesForm.h"
#include "gui/main/RBSChart.h"
#include "gui/main/SmoothForm.h"
#include "gui/main/SpectrumSeries.h"
#include "gui/main/ToolForms.h"
#include "gui/main/WaitCursor.h"
#include "gui/main/WebPage.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/Target.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramIdentity.h"
#include "platform/StatusSink.h"
#include "simulation/Globals.h"
#include "simulation/PIGEList.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Regions.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "simulation/SpectrumGraphic.h"

namespace zorvik::gui {

namespace pf = zorvik::platform;

TMainForm* MainForm = nullptr;
// A hook, null until one is installed; closeEvent asks through it whether to warn before closing.
bool (*AutomationObjectsInUse)() = nullptr;

namespace {

// The map is made at the first call, so a form can register its refresh function whatever the
// order in which the program's globals are initialised.
std::map<std::string, std::function<void(TRBSChart&)>>& SpectrumForms() {
  static std::map<std::string, std::function<void(TRBSChart&)>> forms;
  return forms;
}

std::map<std::string, std::function<void()>>& EditorClosers() {
  static std::map<std::string, std::function<void()>> closers;
  return closers;
}

// Registers Function under Name, replacing an earlier one of that name. An empty Function takes
// the name off, so the maps hold callable entries and the loops over them need no test.
template <typename F>
void Join(std::map<std::string, F>& Map, const std::string& Name, F Function) {
  if (Function)
    Map[Name] = std::move(Function);
  else
    Map.erase(Name);
}

// The folder of a file with "/" at the end.
std::string FolderOf(const std::string& FileName) {
  // A relative name is completed with the current directory: "a.txt" opened in /data gives
  // "/data/". For a file in the root folder the path is "/" already and gets no second slash.
  std::string folder = std::filesystem::absolute(FileName).parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

QString StripAmpersands(QString Caption) {
  // A doubled ampersand stands for a real one in a caption, so it is parked as character 1 while
  // the single ones, which mark shortcut letters, are removed: "R&&D &plan" becomes "R&D plan".
  Caption.replace("&&", QChar(0x1));
  Caption.remove('&');
  Caption.replace(QChar(0x1), "&");
  return Caption;
}

// Forces the message object to show its boxes for one command.
class TShowMessages {
 public:
  // The old setting is put back in the destructor, so it returns on every way out of the block, an
  // early return or an exception included.
  TShowMessages() {
    if (MessageDlgX) {
      FOld = MessageDlgX->ShowMessage;
      MessageDlgX->ShowMessage = true;
    }
  }
  ~TShowMessages() {
    if (MessageDlgX) MessageDlgX->ShowMessage = FOld;
  }
  TShowMessages(const TShowMessages&) = delete;
  TShowMessages& operator=(const TShowMessages&) = delete;

 private:
  bool FOld = true;
};

// The 24-pixel images of the tool bar, drawn: a page, a folder, a disk, a
// page with a letter, the beam on a sample, a layer stack, a spectrum.
enum class TGlyph { New, Open, Save, Page, Setup, Target, Spectrum, Fast, Fit };

QIcon ToolIcon(TGlyph Glyph, const QString& Letter = {}) {
  QPixmap pm(24, 24);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(40, 40, 40);
  p.setPen(QPen(ink, 1));
  auto page = [&p](const QColor& Fill) {
    QPainterPath path;
    path.moveTo(5, 2);
    path.lineTo(15, 2);
    path.lineTo(20, 7);
    path.lineTo(20, 22);
    path.lineTo(5, 22);
    path.closeSubpath();
    p.setBrush(Fill);
    p.drawPath(path);
    p.drawLine(QPointF(15, 2), QPointF(15, 7));
    p.drawLine(QPointF(15, 7), QPointF(20, 7));
  };
  auto spectrum = [&p](const QColor& Colour) {
    p.setBrush(Qt::white);
    // Rectangles begin at half pixels so that the antialiased outline, one pixel wide, falls on
    // whole pixels and does not blur over two.
    p.drawRect(QRectF(2.5, 2.5, 19, 19));
    QPainterPath curve;
    curve.moveTo(4, 19);
    curve.cubicTo(8, 19, 9, 8, 11, 8);
    curve.cubicTo(13, 8, 13, 14, 15, 14);
    curve.cubicTo(17, 14, 17, 5, 20, 5);
    p.setBrush(Qt::NoBrush);
    // This pen stays set after the lambda returns, so the cases that draw over the curve choose
    // their own pen first.
    p.setPen(QPen(Colour, 2));
    p.drawPath(curve);
  };
  switch (Glyph) {
    case TGlyph::New:
      page(Qt::white);
      break;
    case TGlyph::Open:
      p.setBrush(QColor(240, 200, 90));
      p.drawRect(QRectF(2.5, 6.5, 19, 14));
      p.drawRect(QRectF(2.5, 4.5, 8, 3));
      break;
    case TGlyph::Save:
      p.setBrush(QColor(70, 110, 180));
      p.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 2, 2);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(6.5, 2.5, 11, 7));
      p.drawRect(QRectF(5.5, 13.5, 13, 8));
      break;
    case TGlyph::Page: {
      page(QColor(235, 245, 255));
      QFont f = p.font();
      f.setPixelSize(10);
      f.setBold(true);
      p.setFont(f);
      p.drawText(QRectF(5, 9, 15, 12), Qt::AlignCenter, Letter);
      break;
    }
    case TGlyph::Setup:
      p.setBrush(QColor(200, 200, 200));
      p.drawRect(QRectF(15.5, 3.5, 5, 17));
      p.setPen(QPen(QColor(200, 30, 30), 2));
      p.drawLine(QPointF(2, 12), QPointF(14, 12));
      p.drawLine(QPointF(10, 9), QPointF(14, 12));
      p.drawLine(QPointF(10, 15), QPointF(14, 12));
      break;
    case TGlyph::Target:
      p.setBrush(QColor(230, 190, 60));
      p.drawRect(QRectF(3.5, 4.5, 17, 4));
      p.setBrush(QColor(120, 160, 210));
      p.drawRect(QRectF(3.5, 8.5, 17, 5));
      p.setBrush(QColor(150, 150, 150));
      p.drawRect(QRectF(3.5, 13.5, 17, 7));
      break;
    case TGlyph::Spectrum:
      spectrum(QColor(200, 30, 30));
      break;
    case TGlyph::Fast:
      spectrum(QColor(200, 30, 30));
      p.setPen(QPen(QColor(230, 160, 0), 2));
      p.drawLine(QPointF(6, 4), QPointF(9, 10));
      p.drawLine(QPointF(9, 10), QPointF(6, 10));
      p.drawLine(QPointF(6, 10), QPointF(9, 16));
      break;
    case TGlyph::Fit:
      spectrum(QColor(30, 30, 200));
      p.setPen(QPen(QColor(30, 150, 30), 2.5));
      p.drawLine(QPointF(12, 17), QPointF(15, 20));
      p.drawLine(QPointF(15, 20), QPointF(21, 12));
      break;
  }
  return QIcon(pm);
}

}  // namespace

// A panel of the status bar: its design width, narrower when the window is.
class TPanelLabel : public QLabel {
 public:
  // Width 0: the panel takes the rest of the bar, never less than its text.
  TPanelLabel(int Width, QWidget* Parent) : QLabel(Parent), FWidth(Width) {
    setSizePolicy(Width > 0 ? QSizePolicy::Preferred : QSizePolicy::Expanding,
                  QSizePolicy::Preferred);
  }
  QSize sizeHint() const override {
    // A panel with a design width reports that width whatever its text, so a long message does not
    // push its neighbours aside.
    return {FWidth > 0 ? FWidth : QLabel::sizeHint().width(), QLabel::sizeHint().height()};
  }
  QSize minimumSizeHint() const override {
    // A minimum of 0 lets the panels with a design width shrink. Otherwise 280 + 350 + 350 = 980
    // pixels would be a lower limit for the width of the whole window.
    return {FWidth > 0 ? 0 : QLabel::sizeHint().width(), QLabel::minimumSizeHint().height()};
  }

 private:
  int FWidth;
};

// A status panel of the status bar, for the status object.
class TMainForm::TPanel : public pf::StatusPanel {
 public:
  explicit TPanel(QLabel* Label) : FLabel(Label) {}
  void SetText(std::string_view Text) override {
    // The view need not end in a zero byte, so its length is passed along with the pointer.
    if (FLabel) FLabel->setText(QString::fromUtf8(Text.data(), static_cast<int>(Text.size())));
  }
  std::string Text() const override { return FLabel ? FLabel->text().toStdString() : ""; }

 private:
  // The label belongs to the status bar and can be destroyed before this object. The guarded
  // pointer then turns null; SetText does nothing and Text returns an empty string.
  QPointer<QLabel> FLabel;
};

// ------------------------------------------------------------ FormCreate

TMainForm::TMainForm(QWidget* AOwner)
    : TZorvikForm(AOwner),
      FCommands(std::make_unique<TCommands>(static_cast<TCommandView&>(*this))) {
  setObjectName("MainForm");
  // Other code reaches this window's commands through the global pointer; the destructor takes it
  // back.
  ProgramCommands = FCommands.get();
  // Hints stay 10 s, on white.
  QPalette hint = QToolTip::palette();
  hint.setColor(QPalette::ToolTipBase, Qt::white);
  hint.setColor(QPalette::ToolTipText, Qt::black);
  QToolTip::setPalette(hint);

  // The frame inside the form: menus, the dockable tool bar, the chart or
  // the gamma lines, the status bar.
  FFrame = new QMainWindow(Client());
  // A QMainWindow is made a window of its own; this one is a child.
  FFrame->setWindowFlags(Qt::Widget);
  auto* layout = new QVBoxLayout(Client());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FFrame);
  FMainMenu = new QMenuBar(Client());
  layout->setMenuBar(FMainMenu);
  auto* centre = new QWidget(FFrame);
  FClientStack = new QStackedLayout(centre);
  FRBSChart = new TRBSChart(centre);
  FPIGEMemo = new QPlainTextEdit(centre);
  FPIGEMemo->setObjectName("PIGEMemo");
  FPIGEMemo->setReadOnly(true);
  FClientStack->addWidget(FRBSChart);
  FClientStack->addWidget(FPIGEMemo);
  FFrame->setCentralWidget(centre);
  // The order matters: the tool bar uses the actions made by BuildMenus and looks some of them up
  // by path, and the connecting calls below need the finished menus.
  BuildMenus();
  BuildToolBar();
  BuildStatusBar();
  ConnectWindowCommands(*this);
  ConnectSpectrumCommands();

  // Esc aborts a calculation.
  AbortCalculationItem->setShortcut(QKeySequence(Qt::Key_Escape));
  // The mode's captions and views.
  SetSimulationMode(::SimulationMode);
  // The chart's series, fonts and distances for the screen's resolution.
  FRBSChart->CreateRBSObjects();
  // Without a screen 96 dots per inch are assumed. The value is kept as the base to which
  // SetCustomScaling relates later resolutions.
  const QScreen* screen = QGuiApplication::primaryScreen();
  InitialDPI = screen ? qRound(screen->logicalDotsPerInch()) : 96;
  FRBSChart->SetFonts(120);
  FRBSChart->SetDistances(InitialDPI);
  // An empty document, no run going on.
  FZVKFileName.clear();
  ResetDocumentFlags();
  ShowTiming = false;
  AutoScalingItem->setChecked(true);
  DeleteSpectrumOnCalculate = true;
  CalculatingSpectrum = FittingSpectrum = PileupRunning = SpectrumChanged = false;
  // Every kind of spectrum shown.
  ResetShowSpectra();
  // An automation server shows no boxes.
  if (RunningAsOLEServer() && MessageDlgX) MessageDlgX->ShowMessage = false;
  // The design size, then 0.8 of the screen, centred.
  resize(1006, 578);
  // A screen of 1920 by 1080 gives a window of 1536 by 864, whose corner is moved to the screen's
  // centre less half that size, near 191, 107.
  if (screen) {
    const QRect s = screen->geometry();
    resize(qRound(0.8 * s.width()), qRound(0.8 * s.height()));
    move(s.center() - QPoint(width() / 2, height() / 2));
  }
  // The status bar's panels receive the status texts.
  for (std::size_t i = 0; i < FPanels.size(); ++i)
    FPanels[i] = std::make_unique<TPanel>(FPanelLabels[i]);
  // Status gets plain pointers to the first three panels; the destructor has to clear them before
  // the panels go.
  if (Status) {
    Status->StatusPanel = FPanels[0].get();
    Status->StatusMinorPanel = FPanels[1].get();
    Status->AuxiliaryPanel = FPanels[2].get();
  }
  // CreateWnd: the receiver of the private messages.
  SetMainFormHandle(this);
  // Files dropped on the window are opened.
  setAcceptDrops(true);
  // Last, because the caption depends on the mode, the file name and the final width.
  SetCaption();
  UpdateCommandStates();
}

TMainForm::~TMainForm() {
  // The global pointers are cleared only while they still refer to this window, so a window that
  // has taken its place keeps its registration.
  if (MainFormHandle() == this) SetMainFormHandle(nullptr);
  if (ProgramCommands == FCommands.get()) ProgramCommands = nullptr;
  if (Status) {
    // Status can outlive this window, and its panel pointers would then dangle. Each is compared
    // with the window's own panels, so a panel set by someone else stays.
    for (pf::StatusPanel** p :
         {&Status->StatusPanel, &Status->StatusMinorPanel, &Status->AuxiliaryPanel})
      for (const auto& own : FPanels)
        if (*p == own.get()) *p = nullptr;
  }
  // An exception leaving a destructor would end the program, hence the catch around the clean-up.
  try {
    // The tool windows mark the chart; they go first.
    FreeSpectrumToolForms();
    FRBSChart->FreeRBSObjects();
  } catch (...) {
  }
}

// ------------------------------------------------------------ controls

QAction* TMainForm::AddItem(QMenu* Menu, const QString& Path, const QString& Caption,
                            const QKeySequence& Shortcut) {
  QAction* a = Menu->addAction(Caption);
  a->setObjectName(StripAmpersands(Caption));
  if (!Shortcut.isEmpty()) a->setShortcut(Shortcut);
  // Shortcuts work while the window is active, menus closed or not.
  addAction(a);
  // Until its command is connected.
  a->setEnabled(false);
  // The key is the path with the caption stripped of its shortcut marks but not of its dots:
  // "&Open..." under "File" is found as "File > Open...".
  FActions[Path + " > " + StripAmpersands(Caption)] = a;
  return a;
}

QMenu* TMainForm::AddMenu(QMenu* Parent, const QString& Path, const QString& Caption) {
  QMenu* m = Parent ? Parent->addMenu(Caption) : FMainMenu->addMenu(Caption);
  // A menu on the bar has an empty Path and is stored under its own caption; a submenu gets its
  // parent's path in front, as in "File > Read spectrum data".
  const QString path = (Path.isEmpty() ? QString() : Path + " > ") + StripAmpersands(Caption);
  FMenus[path] = m;
  return m;
}

// Creates the menus first and connects this window's own commands at the end. Items not connected
// here stay disabled when it returns, as AddItem left them.
void TMainForm::BuildMenus() {
  using K = QKeySequence;
  QMenu* file = AddMenu(nullptr, {}, "&File");
  FileNew = AddItem(file, "File", "&New", K("Ctrl+N"));
  FileOpen = AddItem(file, "File", "&Open...", K("Ctrl+O"));
  FileSave = AddItem(file, "File", "&Save", K("Ctrl+S"));
  FileSaveAs = AddItem(file, "File", "Save &as...");
  file->addSeparator();
  QMenu* read = AddMenu(file, "File", "&Read spectrum data");
  // The captions double as lookup keys. BuildToolBar asks for "ASCII...", "Canberra CAM..." and
  // "User..." under this menu, so changing one of these texts means changing the path there too.
  for (const char* c :
       {"&ASCII...", "ASCII (&one column)...", "Canberra A&VA...", "Canberra &CAM...",
        "&Energy/Counts...", "&FAST MPA...", "IAEA S&PE...", "&Quom...", "I&SI...", "&MCERD....",
        "RUMP spectrum...", "&Swallow...", "&User...", "&XZVK and IDF..."})
    AddItem(read, "File > Read spectrum data", c);
  AddItem(file, "File", "&Write spectrum data...");
  QMenu* rump = AddMenu(file, "File", "R&UMP");
  for (const char* c : {"&Read RBS File...", "Read &Sample Description File...",
                        "&Write Sample Description File..."})
    AddItem(rump, "File > RUMP", c);
  file->addSeparator();
  AddItem(file, "File", "&Print...", K("Ctrl+P"));
  file->addSeparator();
  FileExit = AddItem(file, "File", "&Exit", K("Ctrl+Q"));

  QMenu* edit = AddMenu(nullptr, {}, "&Edit");
  AddItem(edit, "Edit", "&Copy data", K("Ctrl+K"));
  AddItem(edit, "Edit", "Copy &page", K("Ctrl+J"));

  QMenu* setup = AddMenu(nullptr, {}, "&Setup");
  AddItem(setup, "Setup", "&Experiment...");
  QMenu* more = AddMenu(setup, "Setup", "Experiment: More options");
  for (const char* c : {"Detector type...", "Detector geometry...", "Live time and pile-up..."})
    AddItem(more, "Setup > Experiment: More options", c);
  AddItem(setup, "Setup", "&Calculation...");

  QMenu* target = AddMenu(nullptr, {}, "&Target");
  AddItem(target, "Target", "&Target...");
  // Hidden, yet still found by MenuAction under its path.
  AddItem(target, "Target", "TargetOut...")->setVisible(false);
  AddItem(target, "Target", "&Foil...");
  AddItem(target, "Target", "&Window...");

  // The menu title itself is the command.
  QAction* reactions = FMainMenu->addAction("&Reactions");
  reactions->setObjectName("Reactions");
  // Entered by hand because the action sits on the menu bar itself; its key has no menu in front.
  FActions["Reactions"] = reactions;

  QMenu* calculate = AddMenu(nullptr, {}, "&Calculate");
  CalculateSpectrumItem = AddItem(calculate, "Calculate", "&Calculate spectrum", K(Qt::Key_F9));
  CalculateSpectrumFastItem =
      AddItem(calculate, "Calculate", "Calculate spectrum &fast", K(Qt::Key_F10));
  AddItem(calculate, "Calculate", "F&it spectrum...");
  calculate->addSeparator();
  for (const char* c : {"&Kinematics...", "&Stopping...", "C&ross-section..."})
    AddItem(calculate, "Calculate", c);
  calculate->addSeparator();
  for (const char* c : {"&Density...", "&Particles*sr...", "Exit angle &beta..."})
    AddItem(calculate, "Calculate", c);
  calculate->addSeparator();
  AddItem(calculate, "Calculate", "S&ubtract pile-up...");
  calculate->addSeparator();
  AbortCalculationItem = AddItem(calculate, "Calculate", "&Abort calculation");

  QMenu* tools = AddMenu(nullptr, {}, "T&ools");
  AddItem(tools, "Tools", "&Data reader...", K("Ctrl+D"));
  AddItem(tools, "Tools", "&Integrate spectrum...", K("Ctrl+I"));
  AddItem(tools, "Tools", "&Nearest elements...");
  AddItem(tools, "Tools", "&Smoothed experimental spectrum...");
  tools->addSeparator();
  AddItem(tools, "Tools", QString::fromUtf8("\u03a7\u00b2 &evaluation..."));
  tools->addSeparator();
  AddItem(tools, "Tools", "&Resize experimental spectrum...");
  tools->addSeparator();
  QAction* checkInput = AddItem(tools, "Tools", "&Check input");

  QMenu* plot = AddMenu(nullptr, {}, "&Plot");
  AutoScalingItem = AddItem(plot, "Plot", "&Auto scaling");
  AutoScalingItem->setCheckable(true);
  AddItem(plot, "Plot", "Res&cale x-axis", K("Ctrl+Alt+X"));
  AddItem(plot, "Plot", "&Rescale y-axis", K("Ctrl+Alt+Y"));
  plot->addSeparator();
  AddItem(plot, "Plot", "&Unzoom");
  QMenu* show = AddMenu(plot, "Plot", "Show spectrum");
  const QString showPath = "Plot > Show spectrum";
  ShowExpSpectrumItem = AddItem(show, showPath, "Show experimental spectrum");
  ShowSmoothedSpectrumItem = AddItem(show, showPath, "Show smoothed experimental spectrum");
  ShowSimSpectrumItem = AddItem(show, showPath, "Show simulated spectrum");
  ShowElementSpectraItem = AddItem(show, showPath, "Show simulated element spectra");
  ShowIsotopeSpectraItem = AddItem(show, showPath, "Show simulated isotope spectra");
  plot->addSeparator();
  AddItem(plot, "Plot", "&x-Axis...", K("Ctrl+X"));
  AddItem(plot, "Plot", "&y-Axis...", K("Ctrl+Y"));
  AddItem(plot, "Plot", "S&pectrum...");
  AddItem(plot, "Plot", "&Legend...");
  plot->addSeparator();
  AddItem(plot, "Plot", "Delete &experimental data");
  AddItem(plot, "Plot", "Delete &simulated data");

  QMenu* options = AddMenu(nullptr, {}, "&Options");
  QAction* createList = AddItem(options, "Options", "&Create list of cross-sections");
  QAction* preferences = AddItem(options, "Options", "&Preferences...");

  QMenu* help = AddMenu(nullptr, {}, "&Help");
  QAction* guide = AddItem(help, "Help", "&User's guide", K(Qt::Key_F1));
  QAction* home = AddItem(help, "Help", "&Home page");
  help->addSeparator();
  AddItem(help, "Help", "&IBANDL cross-sections");
  AddItem(help, "Help", "&Mott cross-sections");
  help->addSeparator();
  QAction* about = AddItem(help, "Help", "&About");

  // The commands of this window.
  connect(FileNew, &QAction::triggered, this, [this] { FileNewClick(); });
  connect(FileOpen, &QAction::triggered, this, [this] { FileOpenClick(); });
  connect(FileSave, &QAction::triggered, this, [this] { FileSaveClick(); });
  connect(FileSaveAs, &QAction::triggered, this, [this] { FileSaveAsClick(); });
  connect(FileExit, &QAction::triggered, this, [this] { FileExitClick(); });
  connect(CalculateSpectrumItem, &QAction::triggered, this, [this] { CalculateSpectrumClick(); });
  connect(AbortCalculationItem, &QAction::triggered, this, [this] { AbortCalculationClick(); });
  connect(CalculateSpectrumFastItem, &QAction::triggered, this,
          [this] { CalculateSpectrumFastClick(); });
  connect(reactions, &QAction::triggered, this, [this] { ReactionsMenuClick(); });
  connect(checkInput, &QAction::triggered, this, [this] { CheckInputClick(); });
  connect(createList, &QAction::triggered, this, [this] { OptionsCreateReactionListClick(); });
  // GuardWhileBusy also switches the actions on, since it ends in UpdateCommandStates, which gives
  // them the present state.
  for (QAction* a : {reactions, checkInput, createList}) GuardWhileBusy(a);
  // Not guarded like the others: this command has to work while a calculation is running.
  AbortCalculationItem->setEnabled(true);
  for (QAction* a : {FileNew, FileOpen, FileSave, FileSaveAs, FileExit}) GuardWhileBusy(a);
  AutoScalingItem->setEnabled(true);
  // Pairs each check item with the setter of its spectrum, so that one loop can connect them all.
  const std::pair<QAction*, void (TMainForm::*)(bool)> shows[] = {
      {ShowExpSpectrumItem, &TMainForm::SetExpSpectrumActive},
      {ShowSmoothedSpectrumItem, &TMainForm::SetSmoothedSpectrumActive},
      {ShowSimSpectrumItem, &TMainForm::SetSimSpectrumActive},
      {ShowElementSpectraItem, &TMainForm::SetElementSpectraActive},
      {ShowIsotopeSpectraItem, &TMainForm::SetIsotopeSpectraActive}};
  for (const auto& [action, setter] : shows) {
    action->setCheckable(true);
    // Connected to triggered, not toggled: the setters call setChecked on the same item, which
    // emits toggled but not triggered, so a setter called by the program does not come back here.
    connect(action, &QAction::triggered, this, [this, setter = setter](bool Checked) {
      (this->*setter)(Checked);
      FRBSChart->Repaint();
      UpdateSpectrumForms();
    });
  }
  connect(preferences, &QAction::triggered, this, [] {
    TPreferencesForm form;
    form.ShowModal();
  });
  preferences->setEnabled(true);
  // Page -1 and an empty destination stand for none, so the guide opens without a position.
  connect(guide, &QAction::triggered, this, [] { OpenPDF(UsersGuideFileName(), -1, ""); });
  guide->setEnabled(true);
  connect(home, &QAction::triggered, this, [] {
    TWebPage page;
    page.URL = HomePageURL();
    page.Open();
  });
  home->setEnabled(true);
  connect(about, &QAction::triggered, this, [] {
    TAboutBox box;
    box.ShowModal();
  });
  about->setEnabled(true);
}

void TMainForm::BuildToolBar() {
  FToolBar = new QToolBar("ZORVIK Toolbar", FFrame);
  FToolBar->setObjectName("ToolBar");
  FToolBar->setMovable(true);
  FToolBar->setFloatable(true);
  FToolBar->setIconSize(QSize(24, 24));
  FToolBar->setMinimumWidth(300);
  FFrame->addToolBar(Qt::TopToolBarArea, FToolBar);
  // The tool bar shows the very actions of the menus, so enabling, hiding or triggering one works
  // in both places.
  ASCIIToolButton = MenuAction("File > Read spectrum data > ASCII...");
  CAMToolButton = MenuAction("File > Read spectrum data > Canberra CAM...");
  UserToolButton = MenuAction("File > Read spectrum data > User...");
  FitToolButton = MenuAction("Calculate > Fit spectrum...");
  struct TButton {
    QAction* Action;
    TGlyph Glyph;
    const char* Letter;
    const char* Hint;
  };
  const TButton buttons[] = {
      {FileNew, TGlyph::New, "", "New (Ctrl+N)"},
      {FileOpen, TGlyph::Open, "", "Open (Ctrl+O)"},
      {FileSave, TGlyph::Save, "", "Save (Ctrl+S)"},
      {nullptr, TGlyph::New, "", ""},
      {ASCIIToolButton, TGlyph::Page, "A", "Read Spectrum Data: ASCII"},
      {CAMToolButton, TGlyph::Page, "C", "Read Spectrum Data: Canberra"},
      {UserToolButton, TGlyph::Page, "U", "Read Spectrum Data: User"},
      {nullptr, TGlyph::New, "", ""},
      {MenuAction("Setup > Experiment..."), TGlyph::Setup, "", "Setup: Experiment"},
      {MenuAction("Target > Target..."), TGlyph::Target, "", "Target"},
      {nullptr, TGlyph::New, "", ""},
      {CalculateSpectrumItem, TGlyph::Spectrum, "", "Calculate Spectrum"},
      {CalculateSpectrumFastItem, TGlyph::Fast, "", "Calculate Spectrum Fast"},
      {FitToolButton, TGlyph::Fit, "", "Fit Spectrum"},
  };
  for (const TButton& b : buttons) {
    // A null action marks a separator. MenuAction returns null for an unknown path, so a misspelt
    // one in the table would also appear as a separator.
    if (!b.Action) {
      FToolBar->addSeparator();
      continue;
    }
    b.Action->setIcon(ToolIcon(b.Glyph, b.Letter));
    b.Action->setToolTip(b.Hint);
    FToolBar->addAction(b.Action);
    // The tool bar makes a button widget for the action; size and duration of the hint can be set
    // only on that widget.
    if (QWidget* w = FToolBar->widgetForAction(b.Action)) {
      w->setFixedSize(34, 30);
      w->setToolTipDuration(10000);
    }
  }
}

void TMainForm::BuildStatusBar() {
  FStatusBar = new QStatusBar(FFrame);
  FStatusBar->setObjectName("StatusBar");
  FStatusBar->setSizeGripEnabled(false);
  FFrame->setStatusBar(FStatusBar);
  // The last panel, the chi-square's, takes the rest of the bar.
  const int widths[] = {280, 350, 350, 0};
  // Width 0 goes with stretch 1 and the others with stretch 0, so only the fourth panel grows with
  // the bar.
  for (std::size_t i = 0; i < FPanelLabels.size(); ++i) {
    auto* l = new TPanelLabel(widths[i], FStatusBar);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    if (i == 3) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FStatusBar->addWidget(l, widths[i] > 0 ? 0 : 1);
    FPanelLabels[i] = l;
  }
  FPanelLabels[0]->setText("Ready");
}

// Path is written with the shortcut marks stripped, for example "Calculate > Fit spectrum...". An
// unknown path gives null, which callers have to expect.
QAction* TMainForm::MenuAction(const QString& Path) const {
  const auto it = FActions.find(Path);
  return it == FActions.end() ? nullptr : it->second;
}

QMenu* TMainForm::Menu(const QString& Path) const {
  const auto it = FMenus.find(Path);
  return it == FMenus.end() ? nullptr : it->second;
}

QStringList TMainForm::MenuPaths() const {
  QStringList paths;
  for (const auto& [path, action] : FActions) paths << path;
  return paths;
}

void TMainForm::GuardWhileBusy(QAction* Action) {
  // A null action is not stored, but the states are refreshed all the same.
  if (Action) FGuarded.emplace_back(Action);
  UpdateCommandStates();
}

void TMainForm::UpdateCommandStates() {
  // The entries are guarded pointers, so an action deleted in the meantime is passed over.
  for (const QPointer<QAction>& a : FGuarded)
    if (a) a->setEnabled(DocumentCommandsEnabled());
  // The calculate commands follow a condition of their own, apart from the guarded list. The
  // pointers are tested because BuildMenus may come here before every item exists.
  if (CalculateSpectrumItem) CalculateSpectrumItem->setEnabled(CalculateEnabled());
  if (CalculateSpectrumFastItem) CalculateSpectrumFastItem->setEnabled(CalculateEnabled());
}

// ------------------------------------------------------------ frame

void TMainForm::SetZVKFileName(const std::string& Value) {
  FZVKFileName = Value;
  SetCaption();
}

void TMainForm::SetCaption() {
  const QString program = QString::fromStdString(CaptionProgramPart(::SimulationMode));
  QString caption = program;
  if (!FZVKFileName.empty()) {
    const QFontMetrics metrics(font());
    // Room of the title bar beside its buttons.
    const int room = width() - metrics.horizontalAdvance(program + " - ") - 80;
    // In a window 600 pixels wide with 60 pixels for the program's part, 600 - 60 - 80 = 460
    // remain for the name. A longer name loses its middle, so the start of the path and the file's
    // ending stay readable. In a very narrow window the room is at least that of the three dots.
    caption += " - " + metrics.elidedText(QString::fromStdString(FZVKFileName), Qt::ElideMiddle,
                                          std::max(room, metrics.horizontalAdvance("...")));
  }
  setWindowTitle(caption);
}

int TMainForm::GetSimulationMode() const { return ::SimulationMode; }

void TMainForm::SetSimulationMode(int Value) {
  ::SimulationMode = Value;
  // Mode 0 shows the chart and its commands, mode 1 the text with the gamma lines. Another value
  // is stored and the caption renewed, but views and menus stay as they are. The tool buttons are
  // used without a test, so BuildToolBar must have run before.
  if (Value == 0 || Value == 1) {
    const bool particles = Value == 0;
    FRBSChart->setEnabled(particles);
    FClientStack->setCurrentWidget(particles ? static_cast<QWidget*>(FRBSChart) : FPIGEMemo);
    // The text is filled only on the way to its view.
    if (!particles) UpdatePIGEMemo();
    if (Calc) Calc->CreateSpectrum = particles;
    // A submenu is hidden through the action that represents it in its parent. A path that is not
    // found is skipped.
    for (const char* path : {"Setup > Experiment: More options", "Tools", "Plot",
                             "File > Read spectrum data", "File > RUMP"})
      if (QMenu* m = Menu(path)) m->menuAction()->setVisible(particles);
    for (const char* path : {"Calculate > Fit spectrum...", "Calculate > Kinematics...",
                             "Calculate > Cross-section...", "Calculate > Subtract pile-up...",
                             "File > Write spectrum data..."})
      if (QAction* a = MenuAction(path)) a->setVisible(particles);
    // Without a preferences object the three read buttons count as wanted.
    const TDataPreferences* d = DataPreferences;
    ASCIIToolButton->setVisible(particles && (!d || d->ASCIIVisible));
    CAMToolButton->setVisible(particles && (!d || d->CAMVisible));
    UserToolButton->setVisible(particles && (!d || d->UserVisible));
    FitToolButton->setVisible(particles);
  }
  SetCaption();
}

void TMainForm::UpdatePIGEMemo() {
  // Cleared before the test, so without a list the view is empty and shows no old lines.
  FPIGEMemo->clear();
  if (!PIGEList) return;
  for (const std::string& line : PIGEMemoLines(*PIGEList))
    FPIGEMemo->appendPlainText(QString::fromStdString(line));
}

void TMainForm::Reset() {
  // Kept over the resets and set again below. SetSimulationMode writes Calc->CreateSpectrum, so it
  // comes after Calc->Reset(), and in mode 1 it refills the text from the emptied list.
  const int mode = ::SimulationMode;
  // The incident ion and the layer stacks emptied.
  if (Projectile) Projectile->Reset(false);
  for (TTarget* t : {Target, Foil, Window})
    if (t) t->Reset();
  // The cross-section and stopping lists emptied.
  if (ListOfCrSecs) ListOfCrSecs->Reset();
  if (ListOfStops) ListOfStops->Reset();
  // Set-up, calculation settings, regions and gamma lines to their defaults.
  if (::Setup) ::Setup->Reset();
  if (Calc) Calc->Reset();
  if (Regions) Regions->Reset();
  if (PIGEList) PIGEList->Reset();
  if (Simulate) PresetProgramModel();
  // The mode stays; the document's flags and name are those of a new one.
  SetSimulationMode(mode);
  ResetDocumentFlags();
  SetZVKFileName("");
  // The width for a new document; OpenZVKFile replaces it after this reset when the file brings a
  // width above 0.
  SmoothWindowWidth = 5;
  // The chart emptied; chi-square goes, as a new document holds no spectra.
  FRBSChart->Preset();
  AutoScalingItem->setChecked(true);
  ResetShowSpectra();
  // The fourth panel is not among those given to Status, so it is cleared here.
  FPanelLabels[3]->clear();
  UpdateCommandStates();
}

void TMainForm::SetCustomScaling(int OldDPI, int NewDPI) {
  TZorvikForm::SetCustomScaling(OldDPI, NewDPI);
  // Scaled from the resolution at the start, not from OldDPI, so rounding does not add up over
  // several changes. With a start at 96, a change to 144 gives 120 / 96 * 144 = 180, and a return
  // to 96 gives 120 again.
  FRBSChart->SetFonts(static_cast<int>(std::lround(120.0 / InitialDPI * NewDPI)));
  FRBSChart->SetDistances(NewDPI);
}

void TMainForm::SetCloseButtonEnabled(bool Value) {
  try {
    // Remembered apart from the window flags, because closeEvent also refuses the window manager's
    // close while this is false.
    FCloseButtonEnabled = Value;
    // The title bar's hints count only in a customised title bar.
    Qt::WindowFlags flags = windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint;
    flags.setFlag(Qt::WindowCloseButtonHint, Value);
    // Qt hides a window whose flags are set, so this is done only for a real change and a visible
    // window is shown again. That passes through showEvent, where FShownOnce keeps the command
    // line's work from running twice.
    if (flags != windowFlags()) {
      const bool wasVisible = isVisible();
      setWindowFlags(flags);
      if (wasVisible) show();
    }
  } catch (...) {
  }
}

void TMainForm::BringToRear() {
  // Counts the requests, also those made before a native window exists to be lowered.
  ++FBroughtToRear;
  if (QWindow* w = windowHandle()) w->lower();
}

void TMainForm::PerformRegister() {
  if (Path) {
    // Defaults are set before the writing, so the stored settings are the defaults and not the
    // present values. Objects that do not exist are skipped.
    Path->SetDefault();
    Path->WriteData();
  }
  if (PrintPreferences) {
    PrintPreferences->SetDefault();
    PrintPreferences->WriteRegistry();
  }
  if (DataPreferences) {
    DataPreferences->SetDefault();
    DataPreferences->WriteRegistry();
  }
  if (SavePreferences) {
    SavePreferences->SetDefault();
    SavePreferences->WriteRegistry();
  }
  // Tells FormShow to stop before it opens a document; the quit itself waits in the event queue.
  FTerminateRequested = true;
  // Also when the loop has not started yet.
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TMainForm::PerformUnregister() {
  DeleteVersionKey();
  FTerminateRequested = true;
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TMainForm::showEvent(QShowEvent* Event) {
  TZorvikForm::showEvent(Event);
  // Spontaneous events come from the window system, for instance when a minimised window is
  // restored; they are not a start of the program.
  if (Event->spontaneous()) return;
  FormShow();
}

void TMainForm::FormShow() {
  // Under automation the window may be shown again: the command line's
  // work runs once.
  if (FShownOnce) return;
  FShownOnce = true;
  const TStartOptions o = ReadStartOptions(pf::ProgramArguments());
  // With both options given, removal comes first and the defaults are written afterwards. Either
  // option ends the start here, without opening the document.
  if (o.Unregister) PerformUnregister();
  if (o.Register) PerformRegister();
  if (FTerminateRequested) return;
  // Set before the opening, so a document that is read still brings its own mode.
  if (o.PIGE) SetSimulationMode(1);
  if (o.Timing) ShowTiming = true;
  // The type -1 lets OpenZVKFile find out the kind of file itself.
  if (!o.DocumentName.empty()) OpenZVKFile(o.DocumentName, -1);
}

void TMainForm::resizeEvent(QResizeEvent* Event) {
  TZorvikForm::resizeEvent(Event);
  // The caption's room for the file name depends on the width.
  SetCaption();
}

// Returns true when the caller may go on and drop the present document. Forced asks through
// QuerySaveCurrentFile, which shows its box even when messages are switched off; otherwise the
// message object's setting counts.
bool TMainForm::AskSaveChanges(bool Forced) {
  if (DataSaved) return true;
  int answer = 0;
  if (Forced)
    answer = QuerySaveCurrentFile();
  else {
    // Without a message object the answer is no, so the window can close without a question.
    answer = MessageDlgX ? MessageDlgX->ShowSaveChangesConfirmation(FZVKFileName) : pf::mrNo;
    if (answer == pf::mrYes) FileSaveClick();
  }
  // A yes has already led to the save at this point; the Save case merely looks at whether it
  // succeeded.
  switch (SaveQueryAction(false, answer)) {
    case TSaveQueryAction::Stop:
      return false;
    case TSaveQueryAction::Save:
      // A failed or cancelled save keeps the document.
      return DataSaved;
    case TSaveQueryAction::GoOn:
      return true;
  }
  return false;
}

void TMainForm::closeEvent(QCloseEvent* Event) {
  // Without its close button the window ignores the window manager's close;
  // File > Exit still closes it.
  if (!FCloseButtonEnabled && Event->spontaneous()) {
    Event->ignore();
    return;
  }
  // A running engine uses the model: it is stopped first and the window
  // closes after the run.
  if (Busy()) {
    // Only a request to stop: the close is refused now, and RunEnded closes the window once the
    // run is over.
    if (Status) Status->AbortCalculation = true;
    FCloseAfterRun = true;
    Event->ignore();
    return;
  }
  // Asked only when the hook is set and reports objects in use and there is a message object to
  // ask with.
  if (AutomationObjectsInUse && AutomationObjectsInUse() && MessageDlgX &&
      MessageDlgX->ShowConfirmation("Automation objects in use",
                                    "Other programs are using Zorvik through automation and may "
                                    "fail. Close anyway?") != 6) {
    Event->ignore();
    return;
  }
  // The last hurdle, so the user is asked about saving only when nothing else keeps the window
  // open.
  if (!AskSaveChanges(false)) {
    Event->ignore();
    return;
  }
  TZorvikForm::closeEvent(Event);
  // Another instance of this class can close without ending the program.
  if (Event->isAccepted() && MainForm == this) QCoreApplication::quit();
}

bool TMainForm::event(QEvent* Event) {
  // The type is tested before the cast, because other events are not of that class. True marks the
  // message as handled, and the base class does not see it.
  if (Event->type() == TAppMessageEvent::EventType()) {
    ProcessChange(static_cast<TAppMessageEvent*>(Event)->Message());
    return true;
  }
  return TZorvikForm::event(Event);
}

// ------------------------------------------------------------ hubs

void TMainForm::SetSpectrumForm(const std::string& Name, std::function<void(TRBSChart&)> Refresh) {
  Join(SpectrumForms(), Name, std::move(Refresh));
}

void TMainForm::SetDocumentEditorCloser(const std::string& Name, std::function<void()> Close) {
  Join(EditorClosers(), Name, std::move(Close));
}

void TMainForm::UpdateSpectrumForms() {
  // A refresh function must not take its own entry off the map, since the loop stands on it. The
  // same holds for the closers in CloseForms.
  for (const auto& [name, refresh] : SpectrumForms()) refresh(*FRBSChart);
}

void TMainForm::CloseForms() {
  for (const auto& [name, close] : EditorClosers()) close();
  if (TZorvikForm* chi2 = AppForm("Chi2Form")) chi2->close();
}

void TMainForm::ProcessChange(const TMessage& Msg) {
  // Command messages return early, here and below; they have no change effects to work out and no
  // forms to refresh at the end.
  if (Msg.Msg == WM_MENUNAMECLICK) {
    FriendlyMenuNameClick(*this, Msg.Text);
    return;
  }
  // The messages that run commands.
  if (Msg.Msg == WM_FITPERFORM) return PerformFit(Msg);
  if (Msg.Msg == WM_PILEUPCALCULATE) return DoPileup(Msg);
  if (Msg.Msg == WM_SMOOTHCHANGE) return SmoothChange(Msg);
  const TChangeEffects e = ChangeEffects(Msg);
  if (Busy() && e.FreesDataInUse()) {
    // The run's data stay until it has ended.
    FDeferred.Add(e);
    // While a run is on, the change is split: the three effects that would free data in use are
    // switched off in this copy, the others take place at once. RunEnded applies what FDeferred
    // has collected.
    TChangeEffects now = e;
    now.ReloadAtomData = now.ResetStops = now.ResetStraggs = false;
    ApplyModelEffects(now, TargetEditorHasOldElements());
  } else {
    ApplyModelEffects(e, TargetEditorHasOldElements());
  }
  if (e.RedrawEnergyAxis) {
    // The axis is given its own present limits again, so the visible section does not move.
    const QCPRange r = FRBSChart->xAxis->range();
    FRBSChart->SetXMinMax(r.lower, r.upper);
  }
  if (e.TargetSummaryClose) ForwardTargetSummaryClose(Msg);
  // Forms are looked up by name, and those not created are skipped.
  for (const std::string& name : e.Refresh)
    if (TZorvikForm* form = AppForm(name)) form->ProcessAppMessage(Msg);
  UpdateCommandStates();
}

// ------------------------------------------------------------ documents

void TMainForm::FileNewClick() {
  if (Busy()) return;
  // Asked before anything is closed or emptied, so a cancel leaves everything as it was.
  if (!AskSaveChanges(false)) return;
  // The editors close before Reset empties the objects they work on.
  CloseForms();
  Reset();
  FRBSChart->replot();
  UpdateSpectrumForms();
}

void TMainForm::FileOpenClick() {
  if (Busy() || !MessageDlgX) return;
  if (CreatingListOfCrossSections) {
    MessageDlgX->ShowInformation(
        "List of cross-sections is being created",
        "The list of cross-sections is currently being created.\r\nOpening of a file is "
        "currently not possible.\r\nPlease try again after the list of cross-sections has been "
        "created.");
    return;
  }
  if (Status) Status->Show("Opening file...");
  bool goOn = true;
  try {
    goOn = AskSaveChanges(true);
  } catch (...) {
  }
  if (!goOn) {
    if (Status) Status->Show("");
    return;
  }
  {
    // Lives to the end of this block, so boxes raised while the file is read appear even if
    // messages were switched off.
    TShowMessages shown;
    CloseForms();
    TFileDialogRequest r;
    r.Filter = OpenDocumentFilter;
    r.FileName = FZVKFileName;
    if (ChooseFile(this, r)) {
      // The filter chosen in the dialog decides how the file is read; OpenZVKFile tests the value
      // again.
      const int type = OpenDialogFileType(r.FilterIndex);
      if (std::filesystem::exists(r.FileName))
        OpenZVKFile(r.FileName, type);
      else
        MessageDlgX->ShowReadFileError(
            r.FileName,
            "The file could not be found.\r\nPlease check the file name and try again.");
    }
  }
  FRBSChart->replot();
  if (Status) Status->Show("");
}

namespace {

// Reads an XML document into P. A file that is no well-formed XML is
// refused before the reader sees it, with the reader's words and the XML
// parser's reason and line; everything else the reader reports itself.
bool ReadIDFWithReason(const std::string& FileName, TIDFParameters& P) {
  std::ifstream in(FileName, std::ios::binary);
  std::string text;
  if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file that cannot be opened, is empty or is too long for the parser's int length skips this
  // check and goes straight to the reader, which reports it.
  if (in && !text.empty() && text.size() < static_cast<std::size_t>(INT_MAX)) {
    // The library keeps its last error; clearing it makes sure that the reason shown below belongs
    // to this file.
    xmlResetLastError();
    // No network access, and no output by the parser itself; the error can still be fetched with
    // xmlGetLastError.
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) {
      std::string reason = "The XML parser found no well-formed document";
      if (const xmlError* e = xmlGetLastError(); e && e->message) {
        reason =
            ConcatWords("XML parser,", e->line > 0 ? "line " + std::to_string(e->line) + ":" : "",
                        Trim(e->message));
      }
      MessageDlgX->ShowReadFileError(
          FileName,
          "The file does not exist, or it is not a valid IBA data format (IDF) file.\r\n" + reason);
      return false;
    }
    // The tree served only as a test; the reader parses the file again by itself.
    xmlFreeDoc(doc);
  }
  return ReadIDFFromFile(FileName, P);
}

}  // namespace

bool TMainForm::OpenZVKFile(const std::string& FileName, int FileType) {
  if (FileName.empty() || Busy()) return false;
  bool ok = false;
  try {
    if (Status) Status->Show("Opening file...");
    // Values outside 0 to 2, such as the -1 from the command line, count as unknown, and the next
    // line then determines the type from the file.
    if (FileType < 0 || FileType > 2) FileType = ZVKFileType_Unknown;
    if (FileType == ZVKFileType_Unknown) FileType = ZVKFileType(FileName);
    TWaitCursor cursor(true);
    // Read beside the open document, which is replaced only when the file
    // was read: a damaged file leaves the document and its name as they were.
    TRBSChart preset;
    // A chart that is not shown, set to the presets; it supplies PrepareRead with starting values
    // without touching the visible chart.
    preset.CreateRBSObjects();
    preset.Preset();
    auto read = std::make_unique<TIDFObjects>();
    PrepareRead(read->P, read->Graphic, read->Spectra, preset);
    bool tried = false;
    if (FileType == ZVKFileType_Legacy || FileType == ZVKFileType_Unknown) {
      // A file that is no legacy file is tried as XML next: the legacy
      // reader's complaint would be a false alarm then.
      const bool shown = MessageDlgX->ShowMessage;
      MessageDlgX->ShowMessage = false;
      bool reactions = false;
      TIDFParameters& p = read->P;
      TSpectrumGraphic& g = read->Graphic;
      ok = ReadZVKFile(FileName, read->Setup, read->Calc, read->Projectile, read->Target,
                       read->Foil, read->ListOfCrSecs, p.XMin, p.XMax, p.YMin, p.YMax,
                       read->Spectra, reactions, g.ExpColor, g.ExpSymbol, g.ExpSymbolVisible,
                       g.SimColor, g.SimSymbol, g.SimSymbolVisible, p.AutoScaling, p.LegendOutside);
      MessageDlgX->ShowMessage = shown;
      MessageDlgX->GetLastMessage();
      // ReadZVKFile is given no mode and no pile-up flag to fill, so both are set here for every
      // legacy file.
      p.SimulationMode = 0;
      g.PileupActive = false;
      tried = true;
    }
    // A file known as XML comes here directly. A legacy or unknown one comes here only if the
    // legacy reader failed; if that reader succeeded, its result stands.
    if (FileType == ZVKFileType_IDF || FileType == ZVKFileType_XZVK || (tried && !ok)) {
      if (tried) {
        // The legacy reader's leftovers go; the XML reader starts afresh.
        read = std::make_unique<TIDFObjects>();
        PrepareRead(read->P, read->Graphic, read->Spectra, preset);
      }
      ok = ReadIDFWithReason(FileName, read->P);
    }
    if (ok) {
      // The old model is emptied only now, and before TakeModel hands over the new one; the other
      // way round the reset would wipe out what was just read.
      Reset();
      TakeModel(*read);
      // After Reset, which has set the width to 5, and before AfterOpen, which smooths with it.
      if (read->P.SmoothingWindow > 0) SmoothWindowWidth = read->P.SmoothingWindow;
      if (Path) Path->LogFilePath = FolderOf(FileName);
      AfterOpen(FileName, read->P);
    }
  } catch (...) {
    ok = false;
    if (MessageDlgX) MessageDlgX->ShowReadFileError(FileName);
  }
  // Also done after a failure, as the tool windows then simply read the unchanged chart again.
  UpdateSpectrumForms();
  if (Status) Status->Show("");
  UpdateCommandStates();
  return ok;
}

void TMainForm::AfterOpen(const std::string& FileName, const TIDFParameters& P) {
  // The document's mode, scaling, name and flags.
  SetSimulationMode(P.SimulationMode);
  AutoScalingItem->setChecked(P.AutoScaling);
  SetZVKFileName(FileName);
  DataSaved = true;
  ReactionsChoosen = true;
  // The document's spectra into the chart.
  TRBSChart& chart = *FRBSChart;
  // The former state is kept and put back at the end, so the chart is painted once for the many
  // changes in between.
  const bool repaint = chart.AutoRepaint();
  chart.SetAutoRepaint(false);
  ListOfSpectraToRBSChart(*P.Spectra, chart);
  chart.SetLegendOutsideOfChart(P.LegendOutside);
  // The look and the shown spectra before the axes' scaling below, which
  // covers the shown spectra.
  SpectrumGraphicToRBSChart(*P.Graphic, chart);
  SetSpectraActive(P.Graphic->ExpActive, P.Graphic->SimActive, P.Graphic->PileupActive,
                   P.Graphic->SmoothActive, P.ElementSpectra, P.IsotopeSpectra);
  // A smoothed spectrum made when the document holds none.
  const TSpectrum* smoothed = P.Spectra->ExpSmoothSpectrum.get();
  // A smoothed spectrum whose high channel is 1 or lower counts as missing. Without an
  // experimental spectrum there is nothing to smooth.
  if ((!smoothed || smoothed->HighChannel() <= 1) && P.Spectra->ExpSpectrum) {
    std::unique_ptr<TSpectrum> s;
    SmoothN23HTArray(P.Spectra->ExpSpectrum.get(), s, SmoothWindowWidth);
    SpectrumToSeries(s.get(), chart.ExpSmoothSeries);
  }
  // After the smoothing above, so a smoothed spectrum made here also enables its menu item.
  SetSpectraEnabled();
  // The document's axes, or scaled to the spectra where it has none.
  chart.SetXLog(P.XLog);
  // Limits 0 and 1024 are taken from the document; a lower limit of -1 or an upper limit of 0
  // means that it has none. The y-axis follows the same rule.
  if (P.XMin < 0 || P.XMax <= 0)
    chart.ScaleX(nullptr);
  else
    chart.SetXMinMax(P.XMin, P.XMax);
  chart.SetYLog(P.YLog);
  if (P.YMin < 0 || P.YMax <= 0)
    chart.ScaleY(nullptr);
  else
    chart.SetYMinMax(P.YMin, P.YMax);
  chart.SetAutoRepaint(repaint);
  chart.Repaint();
  // Chi-square comes with its command.
}

void TMainForm::FileSaveClick() {
  if (Busy()) return;
  if (FZVKFileName.empty()) {
    FileSaveAsClick();
    return;
  }
  std::string name = FZVKFileName;
  // Writing is done in the XML formats only, so a document opened from a legacy file gets the XZVK
  // extension and the old file is not overwritten.
  const int type = ZVKFileType(name);
  if (type != ZVKFileType_XZVK && type != ZVKFileType_IDF)
    name = GetFileNameWithExtension(name, ZVKFileType_XZVK);
  SaveZVKFile(name);
}

void TMainForm::FileSaveAsClick() {
  if (Busy() || !MessageDlgX) return;
  if (Status) Status->Show("Saving file...");
  TFileDialogRequest r;
  r.Save = true;
  r.Filter = SaveDocumentFilter;
  r.FileName = FZVKFileName;
  if (ChooseFile(this, r)) {
    const std::string name = SaveDialogFileName(r.FileName, r.FilterIndex);
    // The question is about the final name, after SaveDialogFileName has had its say, not about
    // the name typed.
    if (!std::filesystem::exists(name) ||
        MessageDlgX->ShowFileOverwriteConfirmation(name) == pf::mrYes)
      SaveZVKFile(name);
  }
  if (Status) Status->Show("");
}

bool TMainForm::SaveZVKFile(const std::string& FileName) {
  if (FileName.empty() || !Path || !MessageDlgX) return false;
  bool ok = false;
  TWaitCursor cursor(true);
  if (Status) Status->Show("Saving file...");
  // Name and log folder are changed before the write and put back from these copies if it fails.
  const std::string oldName = FZVKFileName, oldLogPath = Path->LogFilePath;
  try {
    SetZVKFileName(FileName);
    Path->LogFilePath = FolderOf(FileName);
    // TIDFParameters refers to its spectra and graphic by pointer, so both objects are declared
    // here and have to live until the write has ended.
    TListOfSpectra spectra;
    TSpectrumGraphic graphic;
    const TIDFParameters p = DocumentToWrite(spectra, graphic);
    // Called for its effect on the record, not for the text: a message found after the write then
    // comes from the writer.
    MessageDlgX->GetLastMessage();
    ok = WriteIDFToFile(Path->IDFTemplateFileName(), FileName, p,
                        SavePreferences && SavePreferences->CreateBackup);
  } catch (...) {
    ok = false;
  }
  if (ok) {
    DataSaved = true;
  } else {
    // The document keeps its name and the previous file stays as it was.
    SetZVKFileName(oldName);
    Path->LogFilePath = oldLogPath;
    // The writer's own box stays in the record.
    std::string reported = MessageDlgX->GetLastMessage();
    // If the writer has already reported a reason, no second box follows; its text, taken out for
    // this test, goes back into the record.
    if (reported.empty())
      MessageDlgX->ShowWriteFileError(
          FileName, "The document was not saved; the previous file is unchanged.");
    else
      MessageDlgX->SetLastMessage(std::move(reported));
  }
  if (Status) Status->Show("");
  return ok;
}

int TMainForm::QuerySaveCurrentFile() {
  // Without a message object the answer is cancel, where AskSaveChanges takes no: a forced
  // question that cannot be asked stops the command.
  int answer = pf::mrCancel;
  {
    TShowMessages shown;
    answer = MessageDlgX ? MessageDlgX->ShowSaveChangesConfirmation(FZVKFileName) : pf::mrCancel;
  }
  // Saved here, before the answer is returned; the caller looks at DataSaved to learn whether it
  // worked.
  if (answer == pf::mrYes) FileSaveClick();
  return answer;
}

void TMainForm::FileExitClick() {
  if (Busy()) return;
  // Goes through closeEvent with its questions. The event does not come from the window system, so
  // a disabled close button does not stop it.
  close();
}

// ------------------------------------------------------------ simulation

void TMainForm::CalculateSpectrumClick() {
  if (!CalculateEnabled() || !Calc) return;
  show();
  // Lets the window appear before the calculation starts.
  QCoreApplication::processEvents();
  Calc->Accuracy = 0;
  SimulateSpectrum();
  FRBSChart->replot();
}

// Calls can be nested: every On adds a cursor object and every Off removes the latest. An Off too
// many is ignored.
void TMainForm::ShowWaitCursor(bool On) {
  if (On)
    FWaitCursors.push_back(std::make_unique<TWaitCursor>(true));
  else if (!FWaitCursors.empty())
    FWaitCursors.pop_back();
}

std::vector<int> TMainForm::ShownElementZ() {
  int n = 0;
  std::vector<int> list;
  FRBSChart->MakeListOfElements(n, list);
  // The list may be longer than the number of entries filled: with n = 3 and ten places, the first
  // three are kept.
  if (n >= 0 && static_cast<std::size_t>(n) < list.size()) list.resize(static_cast<std::size_t>(n));
  return list;
}

void TMainForm::ShowSimulated() {
  // First, because the calls below enable items by what the series hold. It also switches the
  // element series off, so the menu's choices for elements and isotopes are applied again
  // afterwards.
  SimulatedSpectraToSeries(true);
  SetSimSpectrumEnabled();
  SetPileupSpectrumActive(::Setup && ::Setup->CalculatePileup);
  SetElementSpectraActive(ShowElementSpectraItem->isChecked());
  SetIsotopeSpectraActive(ShowIsotopeSpectraItem->isChecked());
  SetElementSpectraEnabled();
  SetIsotopeSpectraEnabled();
  if (AutoScaling()) FRBSChart->ScaleToCounts(FRBSChart->SimSeries);
}

void TMainForm::RunFinished() {
  UpdateSpectrumForms();
  ShowChi2();
}

bool TMainForm::ShownCounts(std::vector<double>& Measured, std::vector<double>& Simulated) {
  // Both spectra are needed; when one is missing the vectors stay untouched and the caller gets
  // false.
  if (!FRBSChart->ExpSeriesExists() || !FRBSChart->SimSeriesExists()) return false;
  const auto counts = [](const TSpectrumSeries* Series) {
    std::vector<double> v;
    for (int i = 0; i < Series->Count(); ++i) v.push_back(Series->Counts(i));
    return v;
  };
  Measured = counts(FRBSChart->ExpSeries);
  Simulated = counts(FRBSChart->SimSeries);
  return true;
}

void TMainForm::RunEnded() {
  // Returns while some other run is still going on; the end of that one comes here again.
  if (Busy()) return;
  // The delayed effects are applied now that no run uses the data, before the commands are enabled
  // again.
  FDeferred.Apply();
  UpdateCommandStates();
  if (FCloseAfterRun) {
    // Cleared first, so that a cancel at the save question does not close the window after the
    // next run.
    FCloseAfterRun = false;
    // Closes from the event loop, after the code that ended the run has returned.
    QTimer::singleShot(0, this, [this] { close(); });
  }
}

void TMainForm::SimulatedSpectraToSeries(bool WithElements) {
  TRBSChart& chart = *FRBSChart;
  const bool repaint = chart.AutoRepaint();
  chart.SetAutoRepaint(false);
  SpectrumToSeries(::Spectrum, chart.SimSeries);
  SpectrumToSeries(::PileupSpectrum, chart.PileupSeries);
  SpectrumToSeries(::DSBackground, chart.DSBackgroundSeries);
  chart.ResetAllElementSeries();
  // Series in use are numbered from 1. They are switched off here, and the callers show those
  // wanted.
  for (int i = 1; i <= kNumElementSeries; ++i)
    chart.ElementSeries[static_cast<std::size_t>(i)]->SetActive(false);
  bool dropped = false;
  if (WithElements) {
    int k = 0;
    for (int Z = 1; Z <= MaxSpectrumZ; ++Z)
      for (int iso = 0; iso <= MaxSpectrumIsotopes; ++iso) {
        const TSpectrum* s = SpectrumElements[Z][iso];
        // Index 0 holds the spectrum of the whole element and the higher ones those of isotopes,
        // each with its own switch in Calc.
        const bool wanted = iso == 0 ? Calc->ElementSpectrum : Calc->IsotopeSpectrum;
        // Written as a negated comparison, so a maximum that is not a number is refused too. A
        // spectrum without counts takes up no series.
        if (!wanted || !s || !(s->Max() > 0)) continue;
        // With the series used up, the loop goes on merely to note that something was left out.
        // Elements come in rising Z, so the heavier ones are dropped.
        if (k == kNumElementSeries) {
          dropped = true;
          continue;
        }
        ++k;
        SpectrumToSeries(s, chart.ElementSeries[static_cast<std::size_t>(k)]);
      }
  }
  chart.SetAutoRepaint(repaint);
  chart.Repaint();
  // The warning is spared when neither kind is shown.
  if (dropped && (ShowElementSpectraItem->isChecked() || ShowIsotopeSpectraItem->isChecked()))
    MessageDlgX->ShowWarning(
        "Too many spectra",
        "Too many individual spectra of elements or isotopes. Some spectra are not displayed.");
}

// The way back from the chart to the model. The element series carry their Z and isotope index,
// which name the place in SpectrumElements; a spectrum that got no series is left as it is.
void TMainForm::SeriesToSimulatedSpectra(bool WithElements) {
  TRBSChart& chart = *FRBSChart;
  SeriesToSpectrum(chart.SimSeries, ::Spectrum);
  SeriesToSpectrum(chart.PileupSeries, ::PileupSpectrum);
  SeriesToSpectrum(chart.DSBackgroundSeries, ::DSBackground);
  if (!WithElements) return;
  for (int i = 1; i <= kNumElementSeries; ++i) {
    const TSimSeries* s = chart.ElementSeries[static_cast<std::size_t>(i)];
    // A series with Z 0 belongs to no element. The limits also keep the indices inside the array.
    if (s->Z > 0 && s->Z <= MaxSpectrumZ && s->iso >= 0 && s->iso <= MaxSpectrumIsotopes)
      SeriesToSpectrum(s, SpectrumElements[s->Z][s->iso]);
  }
}

void TMainForm::AbortCalculationClick() {
  // Sets the request only and returns at once; the run itself has to notice it.
  if (Status) Status->AbortCalculation = true;
}

// ------------------------------------------------------------ shown spectra

namespace {

// Shows or hides series with the chart's repainting suspended.
template <typename F>
void WithoutRepaint(TRBSChart& Chart, F&& Change) {
  // The state found is put back, not simply switched on, so a call inside a larger suspended
  // change leaves the suspension in force.
  const bool repaint = Chart.AutoRepaint();
  Chart.SetAutoRepaint(false);
  Change();
  Chart.SetAutoRepaint(repaint);
  Chart.Repaint();
}

}  // namespace

void TMainForm::SetExpSpectrumActive(bool Value) {
  ShowExpSpectrumItem->setChecked(Value);
  WithoutRepaint(*FRBSChart, [&] { FRBSChart->ExpSeries->SetActive(Value); });
}

void TMainForm::SetSimSpectrumActive(bool Value) {
  ShowSimSpectrumItem->setChecked(Value);
  WithoutRepaint(*FRBSChart, [&] { FRBSChart->SimSeries->SetActive(Value); });
}

void TMainForm::SetPileupSpectrumActive(bool Value) {
  // There is no menu item to keep in step here, unlike in the other setters.
  WithoutRepaint(*FRBSChart, [&] { FRBSChart->PileupSeries->SetActive(Value); });
}

void TMainForm::SetSmoothedSpectrumActive(bool Value) {
  ShowSmoothedSpectrumItem->setChecked(Value);
  // The smoothing window has a check box for the same choice; both are set so that they agree.
  GetSmoothForm(this).ShowSmoothedSpectrumCheck->setChecked(Value);
  WithoutRepaint(*FRBSChart, [&] { FRBSChart->ExpSmoothSeries->SetActive(Value); });
}

void TMainForm::SetElementSpectraActive(bool Value) {
  ShowElementSpectraItem->setChecked(Value);
  WithoutRepaint(*FRBSChart, [&] {
    for (int i = 1; i <= kNumElementSeries; ++i) {
      TSimSeries* s = FRBSChart->ElementSeries[static_cast<std::size_t>(i)];
      // Elements and isotopes share one array of series, so the kind is tested and the isotope
      // series keep their state.
      if (TRBSChart::IsElementSeries(s)) s->SetActive(Value);
    }
  });
}

void TMainForm::SetIsotopeSpectraActive(bool Value) {
  ShowIsotopeSpectraItem->setChecked(Value);
  WithoutRepaint(*FRBSChart, [&] {
    for (int i = 1; i <= kNumElementSeries; ++i) {
      TSimSeries* s = FRBSChart->ElementSeries[static_cast<std::size_t>(i)];
      // The counterpart to SetElementSpectraActive: element series are passed over.
      if (TRBSChart::IsIsotopeSeries(s)) s->SetActive(Value);
    }
  });
}

void TMainForm::SetSpectraActive(bool Exp, bool Sim, bool Pileup, bool Smoothed, bool Element,
                                 bool Isotope) {
  SetExpSpectrumActive(Exp);
  SetSimSpectrumActive(Sim);
  SetPileupSpectrumActive(Pileup);
  SetSmoothedSpectrumActive(Smoothed);
  SetElementSpectraActive(Element);
  SetIsotopeSpectraActive(Isotope);
}

void TMainForm::SetExpSpectrumEnabled() {
  ShowExpSpectrumItem->setEnabled(FRBSChart->ExpSeriesExists());
}

void TMainForm::SetSimSpectrumEnabled() {
  ShowSimSpectrumItem->setEnabled(FRBSChart->SimSeriesExists());
}

void TMainForm::SetSmoothedSpectrumEnabled() {
  ShowSmoothedSpectrumItem->setEnabled(FRBSChart->ExpSmoothSeriesExists());
}

void TMainForm::SetElementSpectraEnabled() {
  // The item is of use only when at least one element series holds data. It can stay checked while
  // disabled.
  ShowElementSpectraItem->setEnabled(FRBSChart->NumberOfFilledElementSeries() > 0);
}

void TMainForm::SetIsotopeSpectraEnabled() {
  ShowIsotopeSpectraItem->setEnabled(FRBSChart->NumberOfFilledIsotopeSeries() > 0);
}

void TMainForm::SetSpectraEnabled() {
  SetExpSpectrumEnabled();
  SetSimSpectrumEnabled();
  SetSmoothedSpectrumEnabled();
  SetElementSpectraEnabled();
  SetIsotopeSpectraEnabled();
}

void TMainForm::ResetShowSpectra() {
  // Measured and simulated spectra are on; pile-up, smoothed, element and isotope spectra are off.
  SetSpectraActive(true, true, false, false, false, false);
  SetSpectraEnabled();
}

bool TMainForm::AutoScaling() const { return AutoScalingItem->isChecked(); }

void TMainForm::SetAutoScaling(bool Value) { AutoScalingItem->setChecked(Value); }

std::string DocumentArgument(const std::vector<std::string>& Args) {
  // Uses the same parsing as FormShow, so both agree on which argument is the document. The result
  // is empty when none was given.
  return ReadStartOptions(Args).DocumentName;
}

}  // namespace zorvik::gui
