/*
 * Checks that pending messages reach an event pump just while one is installed, and that a
 * recording panel keeps its texts in order, empty ones included.
 */
#include "platform/StatusSink.h"

#include <gtest/gtest.h>

namespace {

namespace pf = zorvik::platform;

TEST(StatusSink, WithoutAPumpNothingRuns) {
  pf::InstallEventPump(nullptr);
  pf::ProcessPendingMessages();  // must not fail
  pf::RecordingEventPump pump;
  pf::InstallEventPump(&pump);
  EXPECT_EQ(pf::InstalledEventPump(), &pump);
  pf::ProcessPendingMessages();
  pf::InstallEventPump(nullptr);
  pf::ProcessPendingMessages();
  // Of the three calls made, one fell while the pump was installed.
  EXPECT_EQ(pump.Count(), 1);
}

TEST(StatusSink, PanelsKeepTheirHistory) {
  pf::RecordingStatusPanel panel;
  panel.SetText("Opening file...");
  panel.SetText("");
  EXPECT_EQ(panel.Text(), "");
  EXPECT_EQ(panel.History(), (std::vector<std::string>{"Opening file...", ""}));
}

}  // namespace
