#pragma once
// Grabs a window to a PNG file in the build's screenshots folder, for review.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace zorvik::test {

// Pending layout requests are served first, as before the window is painted.
inline void SaveScreenshot(QWidget& W, const char* Name) {
  QCoreApplication::sendPostedEvents();
  QDir().mkpath(ZORVIK_SCREENSHOT_DIR);
  EXPECT_TRUE(W.grab().save(QString(ZORVIK_SCREENSHOT_DIR "/") + Name + ".png")) << Name;
}

}  // namespace zorvik::test
