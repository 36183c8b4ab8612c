// The members of App that move, show, hide and shape the main window, its
// chart's legend and top axis, its tool bar, menu bar and status bar. They
// need the window only: under automation it exists hidden from the start,
// and puts on a hidden window change its state without showing it.

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QWidget>

#include "automation/AppMembers.h"
#include "automation/ObjectKit.h"
#include "gui/main/MainForm.h"
#include "gui/main/RBSChart.h"

namespace zorvik::automation {

namespace {

using pa::TInvokeKind;
using pa::TVariant;

constexpr char TargetOutItemPath[] = "Target > TargetOut...";

// The main window and the windows of the application that are up.
std::vector<QWidget*> ApplicationWindows() {
  // The main window stands in the list even while it is hidden; the others must be visible. Qt
  // also counts a minimized window as visible, so SetMinimized(false) finds the windows that were
  // minimized before.
  std::vector<QWidget*> windows{&Main()};
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != &Main() && w->isWindow() && w->isVisible() &&
        (w->windowType() == Qt::Window || w->windowType() == Qt::Tool ||
         w->windowType() == Qt::Dialog))
      windows.push_back(w);
  return windows;
}

// Changes the minimized bit alone, so a window that was maximized before it was minimized comes
// back maximized.
void SetMinimized(bool Value) {
  for (QWidget* w : ApplicationWindows())
    w->setWindowState(Value ? w->windowState() | Qt::WindowMinimized
                            : w->windowState() & ~Qt::WindowMinimized);
}

gui::TRBSChart& Chart() {
  gui::TRBSChart* chart = Main().RBSChart();
  if (!chart) throw std::runtime_error("The chart does not exist.");
  return *chart;
}

// The outer frame's edges and size; a put keeps the other values.
enum class TEdge { Left, Top, Width, Height };

// Reads the geometry with the frame, the same measure that SetFrameValue takes, so a value that
// was read can be put back.
int FrameValue(TEdge Edge) {
  const QRect f = Main().frameGeometry();
  switch (Edge) {
    case TEdge::Left:
      return f.x();
    case TEdge::Top:
      return f.y();
    case TEdge::Width:
      return f.width();
    case TEdge::Height:
      return f.height();
  }
  return 0;
}

void SetFrameValue(TEdge Edge, int Value) {
  gui::TMainForm& form = Main();
  const QRect f = form.frameGeometry();
  // The frame's own width and height around the client area.
  const int dw = f.width() - form.width(), dh = f.height() - form.height();
  // Qt's move places the outer frame, so the edges go in as they are, but resize sets the client
  // area, so the frame's share is taken off. With a frame 816 wide around a client area of 800, dw
  // is 16 and a put of 1000 resizes to 984. A width or height smaller than the frame's share gives
  // 0.
  switch (Edge) {
    case TEdge::Left:
      form.move(Value, f.y());
      break;
    case TEdge::Top:
      form.move(f.x(), Value);
      break;
    case TEdge::Width:
      form.resize(std::max(0, Value - dw), form.height());
      break;
    case TEdge::Height:
      form.resize(form.width(), std::max(0, Value - dh));
      break;
  }
}

bool MenuBarAttached() {
  QMenuBar* menu = Main().MainMenu1();
  QLayout* layout = menu && menu->parentWidget() ? menu->parentWidget()->layout() : nullptr;
  // The state is read from the layout and not from the bar's visibility, so a hidden main window
  // does not change the answer.
  return layout && layout->menuBar() == menu;
}

void SetMenuBarAttached(bool Value) {
  QMenuBar* menu = Main().MainMenu1();
  QLayout* layout = menu && menu->parentWidget() ? menu->parentWidget()->layout() : nullptr;
  // The layout is also null when there is no menu bar, so this return covers the use of menu
  // below.
  if (!layout) return;
  // The layout gives the bar back without deleting it.
  layout->setMenuBar(Value ? menu : nullptr);
  // A bar taken out of the layout is still a child of its parent window and has to be hidden as
  // well.
  menu->setVisible(Value);
}

// Shown unless hidden on its own (a hidden main window hides its bars too).
bool Shown(const QWidget* W) { return W && !W->isHidden(); }
void SetShown(QWidget* W, bool Value) {
  if (W) W->setVisible(Value);
}

// 0 the sizeable frame, 1 none, -1 any other.
int BorderStyle() {
  const gui::TMainForm& form = Main();
  if (form.windowFlags().testFlag(Qt::FramelessWindowHint)) return 1;
  // Equal minimum and maximum sizes mean that the user cannot resize the window, which BorderStyle
  // reports as -1.
  const bool sizeable = form.minimumSize() != form.maximumSize();
  return form.windowType() == Qt::Window && sizeable ? 0 : -1;
}

void SetBorderStyle(int Value) {
  // Other values are ignored, so putting back a -1 that was read changes nothing.
  if (Value != 0 && Value != 1) return;
  gui::TMainForm& form = Main();
  // Read before the flags change, because afterwards the window is hidden either way; a window
  // that was hidden before stays so.
  const bool wasVisible = form.isVisible();
  const bool frameless = Value == 1;
  if (form.windowFlags().testFlag(Qt::FramelessWindowHint) != frameless) {
    form.setWindowFlag(Qt::FramelessWindowHint, frameless);
    // Changing the flags hides a shown window.
    if (wasVisible) form.show();
  }
  // The margin is set on each accepted put, also when the frame flag already had the wanted value:
  // one pixel around the content without a frame, none with it.
  const int border = frameless ? 1 : 0;
  form.setContentsMargins(border, border, border, border);
}

QAction& TargetOutItem() {
  QAction* item = Main().MenuAction(TargetOutItemPath);
  if (!item) throw std::runtime_error("The menu item TargetOut does not exist.");
  return *item;
}

}  // namespace

// Handles reads and puts in the same case: a put takes its value from the end of Args, and then
// the state is read back into Result. The caller thus gets what the window really has, which can
// differ from the value put, such as a width limited by the window's minimum size.
bool AppWindowMember(std::int32_t DispId, TInvokeKind Kind, std::vector<TVariant>& Args,
                     TVariant& Result) {
  const bool put = Kind == TInvokeKind::Put;
  const auto edge = [&](TEdge Edge) {
    if (put) SetFrameValue(Edge, Args.back().AsInteger());
    Result = FrameValue(Edge);
  };
  switch (DispId) {
    case appMinimize:
      SetMinimized(true);
      return true;
    case appRestore:
      SetMinimized(false);
      return true;
    case appBringToFront:
      Main().raise();
      Main().activateWindow();
      return true;
    case appHide:
      Main().hide();
      return true;
    case appShow:
      Main().show();
      Main().raise();
      Main().activateWindow();
      return true;
    case appMaximize:
      // The minimized bit is cleared in the same step, otherwise a minimized window would stay
      // down with the maximized state merely noted.
      Main().setWindowState((Main().windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
      return true;
    case appBringToRear:
      Main().BringToRear();
      return true;
    case appActive:
      // True when some window of the application is active, also a dialog and not just the main
      // window.
      Result = QApplication::activeWindow() != nullptr;
      return true;
    case appVisible:
      Result = Main().isVisible();
      return true;
    case appLeft:
      edge(TEdge::Left);
      return true;
    case appTop:
      edge(TEdge::Top);
      return true;
    case appWidth:
      edge(TEdge::Width);
      return true;
    case appHeight:
      edge(TEdge::Height);
      return true;
    case appLegendVisible: {
      gui::TRBSChart& chart = Chart();
      if (put) {
        chart.legend->setVisible(PutBool(Args));
        chart.Repaint();
      }
      Result = chart.legend->visible();
      return true;
    }
    case appLegendOutsideOfChart: {
      gui::TRBSChart& chart = Chart();
      if (put) chart.SetLegendOutsideOfChart(PutBool(Args));
      Result = chart.LegendOutsideOfChart();
      return true;
    }
    case appTopAxisCaption: {
      gui::TRBSChart& chart = Chart();
      if (put) {
        // The caption is a plain field; the axis shows it after DrawTopAxis and the repaint.
        chart.EnergyAxisCaption = Args.back().AsString();
        chart.DrawTopAxis();
        chart.Repaint();
      }
      Result = chart.EnergyAxisCaption;
      return true;
    }
    case appToolbarVisible:
      if (put) SetShown(Main().ToolBar(), PutBool(Args));
      Result = Shown(Main().ToolBar());
      return true;
    case appMenuVisible:
      if (put) SetMenuBarAttached(PutBool(Args));
      Result = MenuBarAttached();
      return true;
    case appStatusbarVisible:
      if (put) SetShown(Main().StatusBar(), PutBool(Args));
      Result = Shown(Main().StatusBar());
      return true;
    // Switches tool bar, menu bar and status bar together. There is no state to read back, so Kind
    // is not looked at and Result stays as it came.
    case appControlsVisible: {
      const bool value = PutBool(Args);
      SetShown(Main().ToolBar(), value);
      SetMenuBarAttached(value);
      SetShown(Main().StatusBar(), value);
      return true;
    }
    case appBorderStyle:
      if (put) SetBorderStyle(Args.back().AsInteger());
      Result = BorderStyle();
      return true;
    case appCloseButtonEnabled:
      Main().SetCloseButtonEnabled(PutBool(Args));
      return true;
    case appTargetOutItemVisible:
      if (put) TargetOutItem().setVisible(PutBool(Args));
      Result = TargetOutItem().isVisible();
      return true;
    default:
      // Tells the caller that the DISPID belongs to another group of members; Result is untouched.
      return false;
  }
}

}  // namespace zorvik::automation
