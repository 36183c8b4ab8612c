/*
 * Checks the conversion between calendar fields and a day number whose whole part counts days from
 * 30 December 1899 and whose fraction is the time of day. Each case runs both ways.
 */
#include "core/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(DateTime, EncodeDecode) {
  struct {
    int y, mo, d, h, mi, s, ms;
    double value;
  } const cases[] = {
      {1899, 12, 30, 0, 0, 0, 0, 0},
      {1900, 1, 1, 0, 0, 0, 0, 2},
      {1899, 12, 29, 6, 0, 0, 0, -1.25},  // before the origin the time is subtracted
      {2000, 2, 29, 12, 0, 0, 0, 36585.5},
      {2014, 3, 2, 10, 11, 12, 0, 41700 + (10 * 3600 + 11 * 60 + 12) / 86400.0},
      {9999, 12, 31, 23, 59, 59, 999, 2958465 + 86399.999 / 86400},
      {1, 1, 1, 0, 0, 0, 0, -693593},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Starts far from any expected value, so an encoder that returned true without writing would
    // fail.
    TDateTime v = -1e9;
    ASSERT_TRUE(TryEncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms, v));
    // 1e-9 days is about 0.09 ms, finer than the millisecond fields.
    EXPECT_NEAR(v, c.value, 1e-9);
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(c.value, y, mo, d, h, mi, s, ms);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(mo, c.mo);
    EXPECT_EQ(d, c.d);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(mi, c.mi);
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(ms, c.ms);
  }
  TDateTime v = 0;
  EXPECT_FALSE(TryEncodeDateTime(2013, 2, 29, 0, 0, 0, 0, v));
  EXPECT_FALSE(TryEncodeDateTime(1900, 2, 29, 0, 0, 0, 0, v));
  EXPECT_FALSE(TryEncodeDateTime(2014, 13, 1, 0, 0, 0, 0, v));
  EXPECT_FALSE(TryEncodeDateTime(0, 1, 1, 0, 0, 0, 0, v));
  EXPECT_FALSE(TryEncodeDateTime(2014, 1, 1, 24, 0, 0, 0, v));
  EXPECT_FALSE(TryEncodeDateTime(2014, 1, 1, 0, 60, 0, 0, v));
  // None of the refused dates and times has touched v.
  EXPECT_EQ(v, 0);

  // Rounding to the millisecond carries into the next day.
  int y, mo, d, h, mi, s, ms;
  // This is about a microsecond before midnight of 2 March 2014, so rounding gives 0 h on the 3rd.
  DecodeDateTime(41700.99999999999, y, mo, d, h, mi, s, ms);
  EXPECT_EQ(d, 3);
  EXPECT_EQ(h, 0);
  EXPECT_GT(Now(), 41700.0);  // after 2014
}

}  // namespace
