// The about box and the print-what window.

#include "gui/main/AboutBox.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "core/ProgVer.h"
#include "gui/main/PrintWhatForm.h"
#include "tests/gui/GuiTestEnvironment.h"
#include "tests/gui/Screenshot.h"

namespace {

using namespace zorvik::gui;
namespace pf = zorvik::platform;

using AboutBoxTest = zorvik::test::GuiTest;

TEST_F(AboutBoxTest, TheIconFollowsTheResolution) {
  TAboutBox box;
  // The sizes fit 0.4 times the resolution, rounded: 144 gives 57.6 and so 58. Scaling the 38
  // pixels of 96 ppi by 1.5 would give 57 instead.
  const struct { int ppi, size; } cases[] = {{96, 38}, {120, 48}, {144, 58}, {192, 77}};
  for (const auto& c : cases) {
    box.SetImages(c.ppi);
    const QPixmap pixmap = box.ProgramIcon->pixmap(Qt::ReturnByValue);
    ASSERT_FALSE(pixmap.isNull()) << c.ppi;
    EXPECT_EQ(pixmap.width(), c.size) << c.ppi;
    EXPECT_EQ(pixmap.height(), c.size) << c.ppi;
  }
}

TEST_F(AboutBoxTest, TheLabelsShowTheProgramsVersionRecord) {
  TAboutBox box;
  EXPECT_EQ(box.windowTitle(), "Info");
  EXPECT_EQ(box.VersionLabel->text().toStdString(),
            "Version " + ProgramVersion(pf::ExecutablePath()));
  // The check before compares with the record of the running executable; this one fixes the number
  // itself, so it must be changed with each new version.
  EXPECT_EQ(box.VersionLabel->text(), "Version 7.03");
  EXPECT_EQ(box.BitNumberLabel->text(), "64-bit");
  EXPECT_EQ(box.CopyrightLabel->text(), "Copyright (C) 2026 the Zorvik developers");
  EXPECT_TRUE(box.AcknowledgementLabel->text().contains("IBANDL"));
  EXPECT_TRUE(box.AcknowledgementLabel->text().contains("IAEA"));
  // Has to be queued before ShowModal, which returns only when the box is closed. The timer fires
  // inside the modal loop, and its click ends that loop.
  QTimer::singleShot(0, &box, [&box] {
    zorvik::test::SaveScreenshot(box, "about-box");
    box.OKButton->click();
  });
  EXPECT_EQ(box.ShowModal(), pf::mrOk);
}

TEST_F(AboutBoxTest, PrintWhatStartsWithBothChecked) {
  TPrintWhatForm form;
  EXPECT_EQ(form.windowTitle(), "Print what?");
  EXPECT_EQ(form.ConditionsCheck->text(), "Experimental conditions etc.");
  EXPECT_EQ(form.GraphCheck->text(), "Graph");
  EXPECT_TRUE(form.ConditionsCheck->isChecked());
  EXPECT_TRUE(form.GraphCheck->isChecked());
  QTimer::singleShot(0, &form, [&form] {
    zorvik::test::SaveScreenshot(form, "print-what");
    form.GraphCheck->setChecked(false);
    form.OKButton->click();
  });
  EXPECT_EQ(form.ShowModal(), pf::mrOk);
  // The form outlives its modal loop, so the choice can be read after it closes.
  EXPECT_FALSE(form.GraphCheck->isChecked());
  // Shows the same form a second time, so a result kept from the first OK would fail the check for
  // mrCancel.
  QTimer::singleShot(0, &form, [&form] { form.CancelButton->click(); });
  EXPECT_EQ(form.ShowModal(), pf::mrCancel);
}

}  // namespace
