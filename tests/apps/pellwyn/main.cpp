// The log viewer's window tests on Qt's offscreen platform, under
// one application object for the whole run.

#include <gtest/gtest.h>

#include <QApplication>

#include "gui/main/SystemLeakSuppressions.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
