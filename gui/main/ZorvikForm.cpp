/*
 * Gives the program's windows their common behaviour on top of a plain widget: a scrollable client
 * area, first placement, modal showing, Enter and Esc, and reactions to a change of resolution.
 * The first show event sizes and places the form, then starts watching its screen; later changes
 * of resolution arrive through ScreenDpiChanged and end in the virtual hooks. ShowModal runs a
 * local event loop that SetModalResult, closeEvent or the destructor ends through FModalLoop,
 * which is null outside a modal showing.
 */
#include "gui/main/ZorvikForm.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "gui/main/Edits.h"
#include "gui/main/Messages.h"
#include "platform/MessagePresenter.h"

namespace zorvik::gui {

namespace pf = zorvik::platform;

namespace {

// The scroll area of a form asks for the whole size of its controls (a
// plain one caps its wish at a few dozen lines of text), so that a form
// opens showing all it holds; the work area limits it later.
class TFormScrollArea : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  QSize sizeHint() const override {
    const int f = 2 * frameWidth();
    QSize s(f, f);
    // The larger of wish and minimum counts in each direction, so a control whose minimum exceeds
    // its hint is not cut off.
    if (const QWidget* w = widget()) s += w->sizeHint().expandedTo(w->minimumSizeHint());
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) s.rwidth() += bar;
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) s.rheight() += bar;
    return s;
  }
};

}  // namespace

// An owned form needs the Window flag, or it would be embedded in its owner; without a parent a
// plain widget is a window anyway.
TZorvikForm::TZorvikForm(QWidget* AOwner) : QWidget(AOwner, AOwner ? Qt::Window : Qt::Widget) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FScrollArea = new TFormScrollArea(this);
  FScrollArea->setFrameShape(QFrame::NoFrame);
  FScrollArea->setWidgetResizable(true);
  FScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FClient = new QWidget;
  FScrollArea->setWidget(FClient);
  layout->addWidget(FScrollArea);
  PerformingSetValues = false;
}

TZorvikForm::~TZorvikForm() {
  // Ends a modal loop still running when the form is deleted; ShowModal then returns mrCancel
  // without touching the form.
  if (FModalLoop) FModalLoop->quit();
}

void TZorvikForm::SetImages(int PPI) { (void)PPI; }

void TZorvikForm::SetCustomScaling(int OldDPI, int NewDPI) {
  (void)OldDPI;
  (void)NewDPI;
}

void TZorvikForm::ProcessAppMessage(const TMessage& Msg) {
  // The sender is compared by address only; dynamic_cast gives the address
  // of the whole form, as the sender passed it.
  if (Msg.Sender != dynamic_cast<const void*>(this) && isVisible()) SetValues();
}

// The order matters to overrides: the old icons are gone and the form already fits the work area
// when SetGlyphs, SetImages and SetCustomScaling run.
void TZorvikForm::DoAfterMonitorDpiChanged(int OldDPI, int NewDPI) {
  if (OldDPI == NewDPI) return;
  for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
    // Check boxes and radio buttons are abstract buttons too, but keep their icons.
    if (qobject_cast<QToolButton*>(button) || qobject_cast<QPushButton*>(button))
      button->setIcon(QIcon());
  }
  SetScrollbars();
  SetGlyphs();
  SetImages(NewDPI);
  SetCustomScaling(OldDPI, NewDPI);
}

QRect TZorvikForm::WorkArea() const {
  if (const QScreen* s = screen()) return s->availableGeometry();
  if (const QScreen* s = QGuiApplication::primaryScreen()) return s->availableGeometry();
  return {};
}

void TZorvikForm::SetAutoScroll(bool Value) {
  FAutoScroll = Value;
  const Qt::ScrollBarPolicy policy = Value ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  FScrollArea->setHorizontalScrollBarPolicy(policy);
  FScrollArea->setVerticalScrollBarPolicy(policy);
}

void TZorvikForm::SetScrollbars() {
  const QRect area = WorkArea();
  // Without a screen there is nothing to fit into, and a zero extent would shrink the form to
  // nothing.
  if (area.isEmpty()) return;
  const int W = area.width(), H = area.height();
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // The controls keep the extent of the form's design; a smaller form
  // scrolls over them.
  if ((H < height() || W < width()) && !FAutoScroll)
    FClient->setMinimumSize(size().expandedTo(FClient->minimumSizeHint()));
  // The vertical bar takes width, so the form is widened by it where there is room: with a work
  // area of 1000 x 700 and a bar of 17, a form of 800 x 900 becomes 817 x 700.
  if (H < height()) {
    SetAutoScroll(true);
    resize(std::min(W, width() + bar), H);
  }
  // Tests the width after the first resize: a form of 1200 x 900 is already 1000 x 700 here, so
  // nothing more happens.
  if (W < width()) {
    SetAutoScroll(true);
    resize(W, std::min(H, height() + bar));
  }
}

void TZorvikForm::DoOnExitFromTEdit() {
  // This is the form's own focus child, which Qt remembers even when the window is no longer
  // active, so the call still finds the edit during deactivation.
  QWidget* active = focusWidget();
  auto* edit = qobject_cast<TEdit*>(active);
  if (edit != nullptr && isAncestorOf(edit)) edit->DoExit();
}

void TZorvikForm::Deactivate() { DoOnExitFromTEdit(); }

int TZorvikForm::ShowModal() {
  FModalResult = pf::mrNone;
  const Qt::WindowModality modality = windowModality();
  // Qt applies a change of modality only when a window is next shown, so it is set before show and
  // restored after hide.
  setWindowModality(Qt::ApplicationModal);
  show();
  raise();
  activateWindow();
  QEventLoop loop;
  FModalLoop = &loop;
  // A handler may delete the form while the loop runs; from then on no member may be read or
  // written, hence the early return below.
  QPointer<TZorvikForm> alive(this);
  loop.exec(QEventLoop::DialogExec);
  if (!alive) return pf::mrCancel;
  FModalLoop = nullptr;
  hide();
  setWindowModality(modality);
  return FModalResult;
}

void TZorvikForm::SetModalResult(int Value) {
  FModalResult = Value;
  // The result is stored in either case, but mrNone leaves the loop running, so a handler can
  // reset the result and keep the dialog open.
  if (FModalLoop && Value != pf::mrNone) FModalLoop->quit();
}

void TZorvikForm::SetDefaultButton(QPushButton* Button) { FDefaultButton = Button; }
void TZorvikForm::SetCancelButton(QPushButton* Button) { FCancelButton = Button; }

TButtonRow TZorvikForm::AddButtonRow(const TButtonRowSpec& Spec) {
  TButtonRow row;
  const auto make = [this](const QString& Caption, int Result) -> QPushButton* {
    if (Caption.isEmpty()) return nullptr;
    auto* b = new QPushButton(Caption, FClient);
    // With mrNone the click sets no result, and closing is left to the handler that the form
    // connects itself.
    if (Result != pf::mrNone)
      connect(b, &QPushButton::clicked, this, [this, Result] { SetModalResult(Result); });
    return b;
  };
  row.OK = make(Spec.OK, Spec.OKResult);
  row.Cancel = make(Spec.Cancel, Spec.CancelResult);
  row.Help = make(Spec.Help, pf::mrNone);
  row.Layout = new QHBoxLayout;
  row.Layout->addStretch();
  for (QPushButton* b : {row.OK, row.Cancel, row.Help})
    if (b) row.Layout->addWidget(b);
  // A second stretch balances the one before the buttons; without it they stay at the right.
  if (Spec.Centred) row.Layout->addStretch();
  if (Spec.OKDefault && row.OK) SetDefaultButton(row.OK);
  if (row.Cancel) SetCancelButton(row.Cancel);
  return row;
}

QHBoxLayout* TZorvikForm::AddNumberRow(const QString& Caption, QWidget* Edit, QLabel** Label) {
  auto* label = new QLabel(Caption, FClient);
  // The hint is copied once, so the edit must have its tooltip before this call.
  label->setToolTip(Edit->toolTip());
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(Edit);
  row->addStretch();
  if (Label) *Label = label;
  return row;
}

bool TZorvikForm::event(QEvent* Event) {
  switch (Event->type()) {
    case QEvent::WindowDeactivate: {
      const bool handled = QWidget::event(Event);
      Deactivate();
      return handled;
    }
    case QEvent::Show: {
      // After the form filled its controls, before the window appears: the
      // size of its content, never larger than the work area.
      const bool handled = QWidget::event(Event);
      if (!FShown) {
        // Set before placing, so that a show event arriving meanwhile, or any later one, does not
        // place the form again and undo the user's size and position.
        FShown = true;
        PlaceOnFirstShow();
      }
      WatchScreen();
      return handled;
    }
    default:
      break;
  }
  return QWidget::event(Event);
}

void TZorvikForm::keyPressEvent(QKeyEvent* Event) {
  QPushButton* button = nullptr;
  if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
    // Enter presses the focused button, else the default one.
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    // Without a default button this stays null even if a button has the focus, and Enter goes on
    // to the base class.
    button = focused && FDefaultButton ? focused : FDefaultButton.data();
  } else if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier)
    button = FCancelButton;
  // A disabled or hidden button is not clicked; the key then takes the normal path.
  if (button && button->isEnabled() && button->isVisible()) {
    button->click();
    Event->accept();
    return;
  }
  QWidget::keyPressEvent(Event);
}

void TZorvikForm::closeEvent(QCloseEvent* Event) {
  if (FModalLoop) {
    // A result set before closing is kept; only an undecided form counts as cancelled.
    if (FModalResult == pf::mrNone) FModalResult = pf::mrCancel;
    FModalLoop->quit();
  }
  QWidget::closeEvent(Event);
}

void TZorvikForm::PlaceOnFirstShow() {
  // A form embedded in another widget is placed by its parent, so only its scroll bars are
  // settled.
  if (!isWindow()) {
    SetScrollbars();
    return;
  }
  // Showing a window sizes it to at most two thirds of the screen when the
  // program did not size it: take the whole content instead.
  if (!testAttribute(Qt::WA_Resized)) {
    // The controls' texts were set since the layout last asked.
    FScrollArea->updateGeometry();
    if (QLayout* l = layout()) {
      // Drops the cached size hints, which could still describe the controls before they were
      // filled.
      l->invalidate();
      l->activate();
    }
    resize(sizeHint()
               .expandedTo(minimumSizeHint())
               .expandedTo(minimumSize())
               .boundedTo(maximumSize()));
  }
  SetScrollbars();
  // A position set by the program before the first showing is respected, though the size was still
  // limited above.
  if (testAttribute(Qt::WA_Moved)) return;
  const QRect area = WorkArea();
  // The work area stays the reference when no visible owner or main window is found.
  QRect over = area;
  if (!FCentredOnScreen) {
    QWidget* owner =
        parentWidget() ? parentWidget()->window() : qobject_cast<QWidget*>(MainFormHandle());
    if (owner && owner != this && owner->isVisible()) over = owner->frameGeometry();
  }
  if (over.isEmpty()) return;
  QRect frame = frameGeometry();
  frame.moveCenter(over.center());
  // Never beyond the work area.
  if (!area.isEmpty()) {
    // The outer max lets the left edge win when the frame is wider than the area. For an area from
    // 0 to 999 and a frame 400 wide at 800, the limit is 999 - 400 + 1 = 600, so the form moves to
    // 600.
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width() + 1)));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height() + 1)));
  }
  move(frame.topLeft());
}

// Follows the resolution of the monitor that shows the form.
void TZorvikForm::WatchScreen() {
  QWindow* window = windowHandle();
  // FDPI is 0 until watching starts, so later show events do not connect a second time.
  if (window == nullptr || FDPI != 0) return;
  connect(window, &QWindow::screenChanged, this, [this] { ScreenDpiChanged(); });
  // A negative value marks the first reading: ScreenDpiChanged then records the resolution without
  // running the hooks.
  FDPI = -1;
  ScreenDpiChanged();
}

void TZorvikForm::ScreenDpiChanged() {
  QWindow* window = windowHandle();
  QScreen* s = window ? window->screen() : nullptr;
  if (s != FScreen) {
    // The old screen must no longer report here, or its changes would trigger a rescaling for a
    // monitor the form has left.
    if (FScreen) disconnect(FScreen, nullptr, this, nullptr);
    FScreen = s;
    if (s) connect(s, &QScreen::logicalDotsPerInchChanged, this, [this] { ScreenDpiChanged(); });
  }
  // FDPI keeps the last known resolution while there is no screen, and the next screen is compared
  // with it.
  if (s == nullptr) return;
  const int dpi = qRound(s->logicalDotsPerInch());
  const int old = FDPI;
  FDPI = dpi;
  // Moving from a screen of 96 to one of 144 passes 96 and 144; two screens of equal resolution
  // pass equal values, which DoAfterMonitorDpiChanged ignores.
  if (old > 0) DoAfterMonitorDpiChanged(old, dpi);
}

}  // namespace zorvik::gui
