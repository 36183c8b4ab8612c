/*
 * Checks that UTF-8 text is counted, indexed, copied and encoded by code points, with 1-based
 * positions and 0-based byte offsets. One shared sample mixes characters of one to four bytes, and
 * the last tests cover the limits of the encoding and malformed input.
 */
#include "core/Utf8.h"

#include <gtest/gtest.h>

namespace {

// "Zürich µm → Å": ASCII, two-byte, three-byte characters; plus a four-byte one.
const std::string kText = "Z\u00fcrich \u00b5m \u2192 \u00c5\U0001F600";

TEST(Utf8, CountsAndIndexesCodePoints) {
  EXPECT_EQ(Utf8Length(""), 0u);
  EXPECT_EQ(Utf8Length(kText), 14u);
  EXPECT_EQ(Utf8CodePointAt(kText, 1), U'Z');
  EXPECT_EQ(Utf8CodePointAt(kText, 2), 0x00FCu);
  EXPECT_EQ(Utf8CodePointAt(kText, 11), 0x2192u);
  EXPECT_EQ(Utf8CodePointAt(kText, 14), 0x1F600u);
  // Positions outside 1 to 14 give 0 instead of reading beyond the text.
  EXPECT_EQ(Utf8CodePointAt(kText, 0), 0u);
  EXPECT_EQ(Utf8CodePointAt(kText, 15), 0u);
  EXPECT_EQ(Utf8Last(kText), 0x1F600u);
  EXPECT_EQ(Utf8Last(""), 0u);
}

TEST(Utf8, CopiesByCodePoints) {
  EXPECT_EQ(Utf8Copy(kText, 2, 5), "\u00fcrich");
  EXPECT_EQ(Utf8Copy(kText, 8, 100), "\u00b5m \u2192 \u00c5\U0001F600");
  // A start below 1 is treated as 1, and the count is not shortened for it.
  EXPECT_EQ(Utf8Copy(kText, 0, 2), "Z\u00fc");
  EXPECT_EQ(Utf8Copy(kText, 15, 1), "");
  EXPECT_EQ(Utf8Copy(kText, 3, 0), "");
  EXPECT_EQ(Utf8Copy(kText, 3, -1), "");
}

TEST(Utf8, PositionsAndBytes) {
  EXPECT_EQ(Utf8ByteOfPosition(kText, 3), 3u);  // after "Z" and the two bytes of "ü"
  EXPECT_EQ(Utf8PositionOfByte(kText, 3), 3u);
  EXPECT_EQ(Utf8ByteOfPosition(kText, 99), kText.size());
  for (std::size_t p = 1; p <= Utf8Length(kText); ++p)
    EXPECT_EQ(Utf8PositionOfByte(kText, Utf8ByteOfPosition(kText, p)), p);
}

TEST(Utf8, EncodesAndRoundTrips) {
  // Each pair holds the first or last code points around a change of encoded length.
  const char32_t points[] = {0x41, 0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF};
  const std::size_t sizes[] = {1, 1, 2, 2, 3, 3, 4, 4};
  for (std::size_t i = 0; i < std::size(points); ++i) {
    const std::string s = Utf8Encode(points[i]);
    EXPECT_EQ(s.size(), sizes[i]);
    std::size_t at = 0;
    EXPECT_EQ(Utf8Next(s, at), points[i]);
    EXPECT_EQ(at, s.size());
  }
  // Surrogates and values above 0x10FFFF have no encoding and become the replacement character.
  EXPECT_EQ(Utf8Encode(0xD800), "\uFFFD");
  EXPECT_EQ(Utf8Encode(0x110000), "\uFFFD");
}

TEST(Utf8, MalformedBytesCountOneEach) {
  const std::string cases[] = {
      "a\x80z",          // lone continuation byte
      "a\xC3z",          // lead byte without its continuation
      "a\xC0\x80z",      // overlong form of U+0000
      "a\xED\xA0\x80z",  // encoded surrogate: three replacement characters
  };
  // In the second case the "z" after the lone lead byte is not swallowed: "a", one replacement,
  // "z" makes 3.
  const std::size_t lengths[] = {3, 3, 4, 5};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(Utf8Length(cases[i]), lengths[i]) << i;
    EXPECT_EQ(Utf8CodePointAt(cases[i], 2), 0xFFFDu) << i;
    EXPECT_EQ(Utf8CodePointAt(cases[i], lengths[i]), U'z') << i;
  }
  EXPECT_EQ(Utf8Last("a\xC3"), 0xFFFDu);
  EXPECT_EQ(Utf8Last("a\xA9"), 0xFFFDu);
}

}  // namespace
