/*
 * Checks cTime's conversion and wrapping: 0.05 seconds are 150 ticks, or 3000 a second, and the
 * largest value plus one becomes the smallest.
 */
#include "foundation/maths/time.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(cTime, SecondsTruncateTowardZeroAndArithmeticWraps) {
    cTime t;
    t.SetTimeSeconds(0.05f);
    EXPECT_EQ(t.mTicks, 150);
    t.SetTimeSeconds(-0.0004f);  // -1.2 ticks
    EXPECT_EQ(t.mTicks, -1);
    const cTime max(std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ((max + cTime(1)).mTicks, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ((cTime(5) - cTime(7)).mTicks, -2);
}

}  // namespace
