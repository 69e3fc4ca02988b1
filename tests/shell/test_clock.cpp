// The millisecond clock: intervals and a clock that goes back.
#include "platform/headless/headless.h"
#include "services/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, IntervalElapsedAndWrap) {
    setHeadlessClock(5000);
    EXPECT_EQ(intervalElapsed(5000, 100), 0);
    advanceHeadlessClock(99);
    EXPECT_EQ(intervalElapsed(5000, 100), 0);
    advanceHeadlessClock(1);
    EXPECT_EQ(intervalElapsed(5000, 100), 1);
    // A clock that went back below the start counts as elapsed.
    EXPECT_EQ(intervalElapsed(6000, 100), 1);
}

} // namespace
