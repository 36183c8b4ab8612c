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

}  // namespace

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
  setFixedSize(DesignWidth, 148);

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
      SetValues();
      show();
      raise();
    };
  }
}

TFitResultForm::~TFitResultForm() {
  if (FResults) FResults->OnShow = nullptr;
  if (FitResultForm == this) FitResultForm = nullptr;
}

void TFitResultForm::SetValues() {
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard || FResults == nullptr) return;
  setWindowTitle(Q(FResults->Caption));
  Label1->setText(Q(FResults->Label1));
  Label2->setText(Q(FResults->Label2));
  for (int i = 1; i <= MaxFitResults; ++i) {
    const TFitResultLine& line = FResults->ResultLabel[i];
    ResultLabel[i]->setText(Q(line.Text));
    ResultLabel[i]->setVisible(line.Visible);
  }
  FitFont();
}

void TFitResultForm::FitFont() {
  // The window keeps its design font and height and widens, from its design
  // width, until the headline, chi-square and every result line with its
  // unit fit.
  const QFontMetrics m(FDesignFont);
  const int scrollBar = ScrollBox1->verticalScrollBar()->sizeHint().width();
  const int margins = 2 * ScrollBox1->frameWidth() + 8 + scrollBar;
  int needed = DesignWidth;
  for (QLabel* label : {Label1, Label2})
    needed = std::max(needed, m.horizontalAdvance(label->text()) + 16);
  for (int i = 1; i <= MaxFitResults; ++i)
    if (ResultLabel[i]->isVisibleTo(this))
      needed = std::max(needed, m.horizontalAdvance(ResultLabel[i]->text()) + 8 + margins + 4);
  setFont(FDesignFont);
  setFixedSize(needed, height());
  ScrollBox1->setGeometry(4, 44, needed - 11, ScrollBox1->height());
  const int lineWidth = ScrollBox1->width() - margins;

  int bottom = 0;
  for (QLabel* label : {Label1, Label2}) label->adjustSize();
  for (int i = 1; i <= MaxFitResults; ++i) {
    QLabel* label = ResultLabel[i];
    label->adjustSize();
    label->move(4, 4 + (i - 1) * (label->height() + 4));
    if (label->isVisibleTo(this)) bottom = std::max(bottom, label->y() + label->height());
  }
  // The scroll range follows the visible lines; no horizontal scrolling.
  ScrollBox1->widget()->resize(lineWidth + 8, bottom + 4);
}

}  // namespace zorvik::gui
