// The main window's document decisions without a widget: the types a
// document in memory may have, the dropped file that is opened and the size
// of a thumbnail.

#include "gui/main/DocumentLogic.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zorvik::gui;

TEST(DocumentLogicTest, MemoryDocumentsHaveOneOfTheThreeTypes) {
  for (int type : {-2, -1, 3, 5}) EXPECT_FALSE(IsMemoryDocumentType(type)) << type;
  for (int type : {0, 1, 2}) EXPECT_TRUE(IsMemoryDocumentType(type)) << type;
}

TEST(DocumentLogicTest, TheFirstLocalFileOfADropIsOpened) {
  const QUrl web("https://example.org/data/run.xzvk");
  const QUrl first = QUrl::fromLocalFile("/data/Au on Si \u00b0.xzvk");
  const QUrl second = QUrl::fromLocalFile("/data/second.xzvk");
  EXPECT_EQ(DroppedFileName({first, second}), "/data/Au on Si \u00b0.xzvk");
  EXPECT_EQ(DroppedFileName({web, second, first}), "/data/second.xzvk");
  EXPECT_EQ(DroppedFileName({web}), "");
  EXPECT_EQ(DroppedFileName({}), "");
}

TEST(DocumentLogicTest, AThumbnailKeepsTheShapeWithinTheSource) {
  struct TCase {
    int W, SourceW, SourceH, Width, Height;
  };
  const TCase cases[] = {
      {1600, 800, 500, 800, 500},  // never wider than the source
      {400, 800, 500, 400, 250},   // half
      {300, 800, 501, 300, 187},   // 187.875 truncated
      {0, 800, 500, 0, 0},         // empty
      {-5, 800, 500, 0, 0},        // a negative width is 0
      {100, 0, 300, 0, 300},       // a source of no width: scale 1
  };
  for (const TCase& c : cases) {
    const TThumbnailSize s = ThumbnailSize(c.W, c.SourceW, c.SourceH);
    EXPECT_EQ(s.Width, c.Width) << c.W << " of " << c.SourceW;
    EXPECT_EQ(s.Height, c.Height) << c.W << " of " << c.SourceW;
  }
}

}  // namespace
