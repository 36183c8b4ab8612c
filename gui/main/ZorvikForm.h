#pragma once
// Base of every window of the program but the hints window. It keeps a form
// inside the work area of its monitor, re-applies glyphs, images and
// hand-placed sizes when the monitor's resolution changes, takes a value
// typed into an edit before the user leaves the window, refreshes the form
// when another window reports a change, and shows the form modally with the
// modal results of the message boxes.
//
// The form's controls go into Client(), which lies in a scroll area: with
// auto-scrolling on, a form smaller than its controls scrolls them. Enter
// and Esc click the default and the cancel button where a form names them;
// the main window names none (Esc aborts a calculation there).

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QEventLoop;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScreen;
class QScrollArea;

namespace zorvik::gui {

struct TMessage;

// Sets a form's PerformingSetValues for one filling of its controls and
// clears it on every path. False when the form is filling already: the
// caller returns at once.
class TPerformingSetValues {
 public:
  explicit TPerformingSetValues(bool& Flag) : FFlag(Flag), FEntered(!Flag) { FFlag = true; }
  ~TPerformingSetValues() {
    if (FEntered) FFlag = false;
  }
  TPerformingSetValues(const TPerformingSetValues&) = delete;
  TPerformingSetValues& operator=(const TPerformingSetValues&) = delete;
  explicit operator bool() const { return FEntered; }

 private:
  bool& FFlag;
  bool FEntered;
};

// What a dialog's closing row holds: the captions of OK, Cancel and Help
// (an empty caption leaves the button out), the modal results that a click
// on OK and Cancel sets (mrNone: the form's own handler decides), whether
// OK is the default button, and whether the row is centred rather than
// right-aligned.
struct TButtonRowSpec {
  QString OK = QStringLiteral("&OK");
  QString Cancel = QStringLiteral("&Cancel");
  QString Help = QStringLiteral("&Help");
  int OKResult = 0;
  int CancelResult = 0;
  bool OKDefault = false;
  bool Centred = false;
};

// The buttons of a closing row and the row itself, for the form to place.
struct TButtonRow {
  QPushButton* OK = nullptr;
  QPushButton* Cancel = nullptr;
  QPushButton* Help = nullptr;
  QHBoxLayout* Layout = nullptr;
};

class TZorvikForm : public QWidget {
  Q_OBJECT

 public:
  // With the application as owner (null), the form is a window of its own.
  explicit TZorvikForm(QWidget* AOwner = nullptr);
  ~TZorvikForm() override;

  // The parent of the form's controls.
  QWidget* Client() const { return FClient; }

  // Copies the model values into the controls. Overrides begin with
  //   TPerformingSetValues guard(PerformingSetValues); if (!guard) return;
  virtual void SetValues() {}
  // Glyphs of the form's buttons, from its image lists.
  virtual void SetGlyphs() {}
  // Images sized for the given pixels per inch.
  virtual void SetImages(int PPI);
  // Hand-placed sizes and fonts after a change of resolution.
  virtual void SetCustomScaling(int OldDPI, int NewDPI);
  // A change reported by another window: refills the controls unless this
  // form sent the message or is hidden.
  virtual void ProcessAppMessage(const TMessage& Msg);

  // After the monitor's resolution changed: empties the glyphs of the form's
  // buttons, fits the form into the work area and runs the four hooks.
  // Nothing when the resolution stayed the same.
  void DoAfterMonitorDpiChanged(int OldDPI, int NewDPI);

  // Fits the form into the work area of its monitor (run when the form is
  // first shown, so that it opens at its design size or smaller): a form higher or wider
  // than the work area gets auto-scrolling and the work area's extent, plus
  // a scroll bar across the other way as far as the work area allows.
  void SetScrollbars();
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool Value);

  // Runs the exit handler of the form's active edit control, if it has one
  // (an exception from the handler is dropped, TEdit::DoExit).
  void DoOnExitFromTEdit();

  // Shows the form modally and returns its modal result (mrOk, mrCancel, ...
  // of the message presenter); closing the window gives mrCancel.
  int ShowModal();
  int ModalResult() const { return FModalResult; }
  // A result other than mrNone ends a modal showing.
  void SetModalResult(int Value);
  // The buttons that Enter and Esc click (null: none); in a form with a
  // default button, Enter on another focused button clicks that one.
  void SetDefaultButton(QPushButton* Button);
  void SetCancelButton(QPushButton* Button);

  // The closing row of a dialog as Spec says, its buttons in Client().
  // Cancel also answers Esc. A modal result is set when the button is
  // clicked, before the handlers the form connects afterwards; Help does
  // what the form connects to it.
  TButtonRow AddButtonRow(const TButtonRowSpec& Spec = {});
  // A number edit after its caption, the rest of the row empty; the
  // caption's label (returned through Label when asked) shows the edit's
  // hint.
  QHBoxLayout* AddNumberRow(const QString& Caption, QWidget* Edit, QLabel** Label = nullptr);

  // Where a window opens that the program has not placed: centred over its
  // owner's window or the main window (the default), or on the screen.
  void SetCentredOnScreen(bool Value) { FCentredOnScreen = Value; }

 protected:
  // True while SetValues copies model values into the controls; change
  // handlers of the controls return at once while it is set.
  bool PerformingSetValues = false;

  // The form lost activation: takes the value of the active edit.
  virtual void Deactivate();
  // The work area of the form's monitor, else of the primary screen; an
  // empty rectangle when there is no screen.
  virtual QRect WorkArea() const;

  bool event(QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  void WatchScreen();
  void ScreenDpiChanged();
  // The first showing of a window: the size of its content unless the
  // program sized it, within the work area, and centred unless placed.
  void PlaceOnFirstShow();

  QScrollArea* FScrollArea = nullptr;
  QWidget* FClient = nullptr;
  bool FAutoScroll = false;
  bool FShown = false;
  bool FCentredOnScreen = false;
  int FModalResult = 0;
  QEventLoop* FModalLoop = nullptr;
  QPointer<QPushButton> FDefaultButton;
  QPointer<QPushButton> FCancelButton;
  QPointer<QScreen> FScreen;
  int FDPI = 0;
};

}  // namespace zorvik::gui
