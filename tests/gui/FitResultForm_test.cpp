// The "Fit Results" window: its fixed design, and how it draws the fit
// record when the fit shows it.

#include "gui/main/FitResultForm.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <string>

#include "physics/transport/Layer.h"
#include "simulation/Fit.h"
#include "tests/gui/Screenshot.h"

namespace {

using namespace zorvik::gui;

// A layer of silicon and a neutron-like element (Z 0, mass about 1).
class FitResultFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TElement si;
    si.Name = "Si";
    si.Z = 14;
    si.M = 28.0855;
    TElement n;
    n.Name = "XX";
    n.Z = 0;
    n.M = 1.00866;
    ASSERT_TRUE(Layer.AddElement(&si));
    ASSERT_TRUE(Layer.AddElement(&n));
  }

  // A fit of the calibration (two parameters) and the two amounts of layer 2.
  void Fill(bool ErrorsKnown) {
    const TFitParameters parameters(true, false, false, true, true, 2, 0);
    ASSERT_EQ(parameters.NumParameters(), 4);
    TVertex mean;
    const double values[] = {2.5, 12.25, 0.75, 0.25};
    for (int j = 1; j <= 4; ++j) {
      mean.Param[j] = values[j - 1];
      mean.Error[j] = ErrorsKnown ? 0.5 * j : -1;
    }
    mean.Chi2 = 1.2345;
    mean.Q = 0.5;
    CreateFitResults(Results, parameters, true, 2, &Layer, mean);
  }

  TLayer Layer;
  TFitResults Results;
};

TEST_F(FitResultFormTest, FixedDesignWithFortyFiveLinesInTheScrollBox) {
  TFitResultForm form(nullptr, &Results);
  EXPECT_EQ(form.windowTitle(), "Fit Results");
  EXPECT_EQ(form.size(), QSize(243, 148));
  EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "fixed border";
  const Qt::WindowFlags flags = form.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(form.Label1->pos(), QPoint(8, 8));
  EXPECT_EQ(form.Label2->pos(), QPoint(8, 24));
  EXPECT_EQ(form.ScrollBox1->geometry(), QRect(4, 44, 232, 97));
  EXPECT_EQ(form.ScrollBox1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  for (int i = 1; i <= MaxFitResults; ++i) {
    QLabel* label = form.ResultLabel[i];
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parentWidget(), form.ScrollBox1->widget());
    EXPECT_EQ(label->pos(), QPoint(4, 4 + (i - 1) * (label->height() + 4))) << i;
  }
  EXPECT_FALSE(form.isVisible());
}

TEST_F(FitResultFormTest, TheFitShowsItsRecordWithoutWaiting) {
  TFitResultForm form(nullptr, &Results);
  // An earlier fit with five lines.
  for (int i = 1; i <= 6; ++i) Results.ResultLabel[i] = {"earlier " + std::to_string(i), true};
  Fill(true);
  Results.Show();  // what the fit calls; returns at once
  ASSERT_TRUE(form.isVisible());

  EXPECT_EQ(form.Label1->text(), "Number of fit parameters: 4   Layer: 2");
  EXPECT_EQ(form.Label2->text().toStdString(), Results.Label2);
  EXPECT_EQ(form.Label2->text(), "Chi\u00B2: 1.2345   Quality of fit Q: 0.50000");
  const char* prefixes[] = {"Energy/channel: 2.5000 +- ", "Calib. offset: 12.2500 +- ",
                            "Amount Si: 0.75000 +- ", "Amount n: 0.25000 +- "};
  for (int j = 1; j <= 4; ++j) {
    const QString text = form.ResultLabel[j]->text();
    EXPECT_TRUE(text.startsWith(prefixes[j - 1])) << text.toStdString();
    EXPECT_FALSE(text.contains("unknown"));
    EXPECT_TRUE(form.ResultLabel[j]->isVisible()) << j;
  }
  // The line counted for the layer is neither rewritten for a value nor
  // hidden: it stays visible with what the record holds.
  EXPECT_TRUE(form.ResultLabel[5]->isVisible());
  EXPECT_EQ(form.ResultLabel[5]->text().toStdString(), Results.ResultLabel[5].Text);
  for (int i = 6; i <= MaxFitResults; ++i) EXPECT_FALSE(form.ResultLabel[i]->isVisible()) << i;
  // Each value with its unit, every line whole in the window.
  const char* units[] = {" keV/channel", " keV", " 10\u00B9\u2075 atoms/cm\u00B2",
                         " 10\u00B9\u2075 atoms/cm\u00B2"};
  for (int j = 1; j <= 4; ++j) {
    QLabel* label = form.ResultLabel[j];
    EXPECT_TRUE(label->text().endsWith(QString::fromUtf8(units[j - 1])))
        << label->text().toStdString();
    EXPECT_LE(label->x() + label->fontMetrics().horizontalAdvance(label->text()),
              form.ScrollBox1->viewport()->width())
        << j;
  }
  EXPECT_TRUE(form.rect().contains(form.ScrollBox1->geometry()));
  // The scroll range ends below the last visible line.
  EXPECT_EQ(form.ScrollBox1->widget()->height(), form.ResultLabel[5]->geometry().bottom() + 1 + 4);
  zorvik::test::SaveScreenshot(form, "FitResultForm");
}

TEST_F(FitResultFormTest, AFailedErrorEstimateShowsUnknownOnEveryLine) {
  TFitResultForm form(nullptr, &Results);
  Fill(false);
  Results.Show();
  for (int j = 1; j <= 4; ++j)
    EXPECT_TRUE(form.ResultLabel[j]->text().contains(" +- unknown"))
        << form.ResultLabel[j]->text().toStdString();
  EXPECT_TRUE(form.ResultLabel[4]->text().startsWith("Amount n: "));
}

TEST_F(FitResultFormTest, AFreedWindowLeavesTheRecordWithoutItsHook) {
  {
    TFitResultForm form(nullptr, &Results);
    EXPECT_EQ(FitResultForm, &form);
    EXPECT_TRUE(static_cast<bool>(Results.OnShow));
  }
  EXPECT_EQ(FitResultForm, nullptr);
  EXPECT_FALSE(static_cast<bool>(Results.OnShow));
  Fill(true);
  Results.Show();  // headless: only the flag
  EXPECT_TRUE(Results.Visible);
}

}  // namespace
