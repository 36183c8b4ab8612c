/*
 * Exercises the global Status object against recording panels and a recording event pump, so both
 * the written texts and the number of pumps can be checked. Each fixture test gets its own Status,
 * with no panels until the test assigns them. Plain texts only reach the panels, while the
 * ShowInfo calls also run the pump, and through it a callback can set AbortCalculation in the
 * middle of a loop.
 */
#include "core/Status.h"

#include <gtest/gtest.h>

#include <string>

#include "core/StringUtils.h"

namespace {

namespace pf = zorvik::platform;

class StatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserDecimalSeparator(".");
    StatusInitialization();
    pf::InstallEventPump(&pump);
  }
  // The pump is a fixture member, so it is uninstalled here, before the fixture is destroyed;
  // otherwise the installed pointer would dangle.
  void TearDown() override {
    pf::InstallEventPump(nullptr);
    StatusFinalization();
    SetUserDecimalSeparator("");
  }
  void AssignPanels() {
    Status->StatusPanel = &main;
    Status->StatusMinorPanel = &minor;
    Status->AuxiliaryPanel = &aux;
  }
  pf::RecordingEventPump pump;
  pf::RecordingStatusPanel main, minor, aux;
};

TEST_F(StatusTest, WithoutPanelsNothingIsWrittenButProgressStillPumps) {
  EXPECT_FALSE(Status->AbortCalculation);
  EXPECT_EQ(Status->StatusPanel, nullptr);
  EXPECT_EQ(Status->StatusMinorPanel, nullptr);
  EXPECT_EQ(Status->AuxiliaryPanel, nullptr);
  Status->Show("Opening file...");
  Status->Show("");
  Status->ShowMinor("x");
  Status->ShowAuxiliary("y");
  Status->ShowInfo1(1500, 10);
  Status->ShowInfo2(10, 20);
  Status->ShowInfo3(5);
  // One pump for each ShowInfo call; the four plain-text calls add none.
  EXPECT_EQ(pump.Count(), 3);
}

TEST_F(StatusTest, EmptyTextsClearInCascade) {
  AssignPanels();
  Status->Show("Calculating");
  Status->ShowMinor("Press ESC to abort calculation");
  Status->ShowAuxiliary("Dual scattering");

  // Clearing the minor text also clears the auxiliary one, but leaves the main text standing.
  Status->ShowMinor("");
  EXPECT_EQ(main.Text(), "Calculating");
  EXPECT_EQ(minor.Text(), "");
  EXPECT_EQ(aux.Text(), "");

  Status->ShowMinor("m");
  Status->ShowAuxiliary("a");
  Status->Show("");
  EXPECT_EQ(main.Text(), "Ready");
  EXPECT_EQ(minor.Text(), "");
  EXPECT_EQ(aux.Text(), "");

  // Texts are written unchanged; the minor panel alone does not cascade upwards.
  Status->Show("  Opening file...");
  EXPECT_EQ(main.Text(), "  Opening file...");
  EXPECT_EQ(pump.Count(), 0);  // plain texts do not pump
}

TEST_F(StatusTest, TheMinorPanelWorksWithoutTheAuxiliaryOne) {
  Status->StatusPanel = &main;
  Status->StatusMinorPanel = &minor;
  Status->Show("");
  Status->ShowInfo2(1, 2);
  EXPECT_EQ(main.Text(), "Ready");
  // The single entry comes from Show(""); ShowInfo2 writes to the auxiliary panel, which is null
  // here, and does not fall back to this one.
  EXPECT_EQ(minor.History(), (std::vector<std::string>{""}));
}

struct InfoCase {
  const char* separator;
  double E, x;
  const char* text;
};

TEST_F(StatusTest, ShowInfo1WritesEnergyAndDepthWithoutDecimals) {
  AssignPanels();
  // Values round to whole numbers (120.7 gives 121), but 0.46 keeps one decimal, 0.5, with the
  // user's separator. 2e6 switches to an exponent while 1e5 is still written out.
  const InfoCase cases[] = {
      {".", 1500.4, 120.7, "Incident ion: 1500 keV   121\u00D710\u00B9\u2075 at/cm\u00B2"},
      {".", 0.46, 0, "Incident ion: 0.5 keV   0\u00D710\u00B9\u2075 at/cm\u00B2"},
      {",", 0.46, 0.5, "Incident ion: 0,5 keV   0,5\u00D710\u00B9\u2075 at/cm\u00B2"},
      {".", 2e6, 1e5, "Incident ion: 2E+06 keV   100000\u00D710\u00B9\u2075 at/cm\u00B2"},
  };
  for (const auto& c : cases) {
    SetUserDecimalSeparator(c.separator);
    Status->ShowInfo1(c.E, c.x);
    EXPECT_EQ(minor.Text(), c.text) << c.E << " " << c.x;
  }
  EXPECT_EQ(main.Text(), "");
  EXPECT_EQ(pump.Count(), 4);
}

TEST_F(StatusTest, ShowInfo2AndShowInfo3) {
  AssignPanels();
  Status->ShowInfo2(165.4, 30.6);
  EXPECT_EQ(aux.Text(), "Dual scattering: Altitude 165\u00B0    Azimuth 31\u00B0");
  EXPECT_EQ(minor.Text(), "");
  Status->ShowInfo3(17);
  EXPECT_EQ(minor.Text(), "Channel 17");
  EXPECT_EQ(aux.Text(), "Dual scattering: Altitude 165\u00B0    Azimuth 31\u00B0");
  EXPECT_EQ(pump.Count(), 2);
}

TEST_F(StatusTest, TheAbortCommandRunsInsideTheProgressPump) {
  AssignPanels();
  // The pump runs after the text is written, so the abort sees the progress.
  std::string seen;
  pump.OnProcessMessages = [&] {
    seen = minor.Text();
    Status->AbortCalculation = true;
  };
  // The first call writes "Channel 1", then pumps; the callback sets the flag and the loop ends at
  // one step. The limit of 10 ends the loop even if the flag is never set.
  int steps = 0;
  while (!Status->AbortCalculation && steps < 10) Status->ShowInfo3(++steps);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(seen, "Channel 1");
  // The flag stays until a computation clears it.
  pump.OnProcessMessages = nullptr;
  Status->ShowInfo1(1, 1);
  EXPECT_TRUE(Status->AbortCalculation);
}

// Uses plain TEST because the fixture would already have created Status. The first check also
// relies on earlier tests having finalized theirs.
TEST(StatusLifecycle, GlobalExistsOnlyBetweenInitializationAndFinalization) {
  EXPECT_EQ(Status, nullptr);
  StatusInitialization();
  ASSERT_NE(Status, nullptr);
  EXPECT_FALSE(Status->AbortCalculation);
  StatusFinalization();
  EXPECT_EQ(Status, nullptr);
}

}  // namespace
