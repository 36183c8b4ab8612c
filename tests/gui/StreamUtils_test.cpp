// Server-mode switch and the stream and byte-array helpers.

#include "gui/main/StreamUtils.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/main/OLEUtils.h"
#include "platform/ProgramIdentity.h"

namespace {

using namespace zorvik::gui;
namespace pf = zorvik::platform;

// Each row starts with the program name. The switches match in either letter case, after one '-'
// or '/', and also behind a file name. The whole word must match: "-EMBEDDINGX", the bare word and
// the double dash all give false.
TEST(OLEUtils, RunningAsOLEServerTakesTheTwoSwitches) {
  struct {
    std::vector<std::string> args;
    bool server;
  } cases[] = {
      {{"zorvik", "-embedding"}, true},
      {{"zorvik", "/AUTOMATION"}, true},
      {{"zorvik", "file.xzvk", "-Automation"}, true},
      {{"zorvik", "-EMBEDDINGX"}, false},
      {{"zorvik", "EMBEDDING"}, false},
      {{"zorvik", "--embedding"}, false},
      {{"zorvik", "file.xzvk"}, false},
      {{"zorvik"}, false},
  };
  for (const auto& c : cases) {
    pf::SetProgramArguments(c.args);
    EXPECT_EQ(RunningAsOLEServer(), c.server) << c.args.back();
  }
  // The arguments are shared by the whole process, so a neutral list replaces the last row before
  // other tests run.
  pf::SetProgramArguments(std::vector<std::string>{"test_gui"});
}

// A stream whose read delivers fewer bytes than its size says.
class TShortStream : public TMemoryStream {
 public:
  // Size() is left alone, so a caller that asks for all 6 bytes gets 3.
  std::size_t Read(void* Buffer, std::size_t Count) override {
    return TMemoryStream::Read(Buffer, Count / 2);
  }
};

TEST(StreamUtils, AShortReadGivesFalseAndAnEmptyText) {
  TShortStream stream;
  stream.Write("<IDF/>", 6);
  // The old content shows that a failed read clears the output instead of leaving it untouched.
  std::string text = "old";
  EXPECT_FALSE(StreamToString(stream, text));
  EXPECT_EQ(text, "");
  // This overload has no flag to return, so the same short read must throw; getting past the call
  // is itself a failure.
  try {
    StreamToString(stream);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Stream could not be read");
  }
}

TEST(StreamUtils, AnEmptyStreamGivesTrueAndAnEmptyText) {
  TMemoryStream stream;
  std::string text = "old";
  EXPECT_TRUE(StreamToString(stream, text));
  EXPECT_EQ(text, "");
}

TEST(StreamUtils, TextSurvivesTheRoundTripInUtf8) {
  const std::string text = "\u00d710\u00b9\u2075 at/cm\u00b2, 165\u00b0, 3 \u00b5m";
  std::shared_ptr<TStream> stream;
  ASSERT_TRUE(StringToStream(text, stream));
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->Size(), text.size());  // UTF-8 bytes, nothing lost to a code page
  char first = 0;
  EXPECT_EQ(stream->Read(&first, 1), 1u);  // positioned at the start
  EXPECT_EQ(first, text[0]);
  std::string back;
  EXPECT_TRUE(StreamToString(*stream, back));  // reads from the beginning
  EXPECT_EQ(back, text);
}

TEST(StreamUtils, BytesThatAreNoUtf8BecomeReplacementCharacters) {
  TMemoryStream stream;
  // The literal is split because "\xffb" would be read as one hex escape.
  stream.Write(
      "a\xff"
      "b",
      3);
  EXPECT_EQ(StreamToString(stream),
            "a\ufffd"
            "b");
}

TEST(StreamUtils, MemoryStreamToVariantTakesTheWholeStream) {
  TMemoryStream stream;
  stream.Write("\x01\x02\x03\x04", 4);  // positioned at the end
  const auto bytes = MemoryStreamToVariant(stream);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  TMemoryStream empty;
  // An empty stream yields a value with no bytes, which callers can tell from the missing value of
  // a failed read.
  const auto none = MemoryStreamToVariant(empty);
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
  TShortStream shortStream;
  shortStream.Write("1234", 4);
  EXPECT_FALSE(MemoryStreamToVariant(shortStream).has_value());
}

TEST(StreamUtils, BMPToVariantGivesTheWholeBitmapFile) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  const auto bytes = BMPToVariant(image);
  ASSERT_TRUE(bytes.has_value());
  // 54 bytes are the 14-byte file header plus the 40-byte info header; the assertion also guards
  // the indexing below.
  ASSERT_GE(bytes->size(), 54u);
  EXPECT_EQ((*bytes)[0], 'B');
  EXPECT_EQ((*bytes)[1], 'M');
  std::uint32_t fileSize = 0;
  // The size is stored little-endian at offset 2, so the loop starts with the highest byte: 4E 00
  // 00 00 gives 78.
  for (int i = 3; i >= 0; --i) fileSize = fileSize << 8 | (*bytes)[2 + static_cast<std::size_t>(i)];
  EXPECT_EQ(fileSize, bytes->size());
  // It reads back as the same picture.
  QImage back;
  ASSERT_TRUE(back.loadFromData(bytes->data(), static_cast<int>(bytes->size()), "BMP"));
  EXPECT_EQ(back.size(), QSize(3, 2));
  EXPECT_EQ(back.pixel(2, 1), image.pixel(2, 1));
  EXPECT_FALSE(BMPToVariant(QImage()).has_value());
}

}  // namespace
