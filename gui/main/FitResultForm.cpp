/*
 * Builds a fixed-size window of two headlines and a scroll box of lines, and copies a TFitResults
 * record into them. The constructor makes the labels once and hangs a callback on the record; when
 * that runs, SetValues fills the labels, FitFont measures and places them, and the window comes
 * up. The callback holds a pointer to the window, so the destructor has to clear it.
 */
#include "gui/main/FitResultForm.h"

#include <QFontMetrics>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace zorvik::gui {

TFitResultForm* FitResultForm = nullptr;

namespace {

QString Q(const std::string& S) { return QString::fromStdString(S); }

constexpr int kDesignWidth = 243, kDesignHeight = 148;

}  // namespace

// Without Results the global record is used, which may itself be null; the code below therefore
// tests FResults before each use.
TFitResultForm::TFitResultForm(QWidget* AOwner, TFitResults* Results)
    : TZorvikForm(AOwner), FResults(Results ? Results : FitResults) {
  FitResultForm = this;
  // System menu and minimise button only, a fixed border.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Fit Results"));
  FDesignFont = QFont(QStringLiteral("Segoe UI"));
  FDesignFont.setPixelSize(12);
  setFont(FDesignFont);
  setFixedSize(kDesignWidth, kDesignHeight);

  Label1 = new QLabel(QStringLiteral("Number of fit parameters: xx   Chi\u00B2: xxxxxx"), Client());
  Label1->setGeometry(8, 8, 225, 15);
  Label2 = new QLabel(QStringLiteral("Layer: xx"), Client());
  Label2->setGeometry(8, 24, 46, 15);
  Label2->adjustSize();
  ScrollBox1 = new QScrollArea(Client());
  ScrollBox1->setGeometry(4, 44, 232, 97);
  ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* lines = new QWidget;
  ScrollBox1->setWidget(lines);
  for (int i = 1; i <= MaxFitResults; ++i) {
    QLabel* label = new QLabel(lines);
    label->setText(QStringLiteral(" "));
    label->adjustSize();
    label->move(4, 4 + (i - 1) * (label->height() + 4));
    label->hide();
    ResultLabel[i] = label;
  }
  lines->resize(ScrollBox1->width() - 2 * ScrollBox1->frameWidth(), 4);

  if (FResults) {
    FResults->OnShow = [this] {
      // Filled before it is shown, so that the window appears at its final width.
      SetValues();
      show();
      raise();
    };
  }
}

TFitResultForm::~TFitResultForm() {
  if (FResults) FResults->OnShow = nullptr;
  // A window created later may have taken over the global pointer, which then has to stay.
  if (FitResultForm == this) FitResultForm = nullptr;
}

void TFitResultForm::SetValues() {
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard || FResults == nullptr) return;
  setWindowTitle(Q(FResults->Caption));
  Label1->setText(Q(FResults->Label1));
  Label2->setText(Q(FResults->Label2));
  for (int i = 1; i <= MaxFitResults; ++i) {
    ResultLabel[i]->setText(Q(FitResultText(*FResults, i)));
    ResultLabel[i]->setVisible(FResults->ResultLabel[i].Visible);
  }
  // Comes last because it measures the texts and the visibility set above.
  FitFont();
}

void TFitResultForm::FitFont() {
  // The design's font throughout; the window widens from its design width
  // until every line shows whole, at most to the work area.
  setFont(FDesignFont);
  const QFontMetrics m(FDesignFont);
  const int bar = ScrollBox1->verticalScrollBar()->sizeHint().width();
  const int frame = 2 * ScrollBox1->frameWidth();
  int lines = 0, heads = 0;
  for (QLabel* label : {Label1, Label2}) heads = std::max(heads, m.horizontalAdvance(label->text()));
  for (int i = 1; i <= MaxFitResults; ++i)
    if (FResults && FResults->ResultLabel[i].Visible)
      lines = std::max(lines, m.horizontalAdvance(ResultLabel[i]->text()));
  // Design: the scroll box 232 wide at left 4, the headlines from left 8.
  int w = std::max({kDesignWidth, heads + 16, lines + 8 + bar + frame + 11 + 4});
  const QRect area = WorkArea();
  if (!area.isEmpty()) w = std::min(w, area.width());
  setFixedSize(w, kDesignHeight);
  ScrollBox1->setGeometry(4, 44, w - 11, 97);
  const int lineWidth = ScrollBox1->width() - frame - 8 - bar;

  int bottom = 0;
  for (QLabel* label : {Label1, Label2}) label->adjustSize();
  for (int i = 1; i <= MaxFitResults; ++i) {
    QLabel* label = ResultLabel[i];
    label->adjustSize();
    label->move(4, 4 + (i - 1) * (label->height() + 4));
    // isVisibleTo also counts labels while the window is still hidden, as on the first SetValues;
    // isVisible would be false for them all and leave the scroll range empty.
    if (label->isVisibleTo(this)) bottom = std::max(bottom, label->y() + label->height());
  }
  // The scroll range follows the visible lines; no horizontal scrolling.
  ScrollBox1->widget()->resize(lineWidth + 8, bottom + 4);
}

}  // namespace zorvik::gui
