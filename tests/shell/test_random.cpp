// The random-number generator: its step and its seed.
#include "platform/headless/headless.h"
#include "shell/random.h"

#include <gtest/gtest.h>

namespace {

TEST(Random, FollowsTheClassicGenerator) {
    setRandomState(1);
    // The first outputs of the classic library generator seeded with 1.
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected) {
        EXPECT_EQ(randomNext(), value);
    }
    setRandomState(1);
    EXPECT_EQ(randomBelow(10), 41 % 10);
}

TEST(Random, SeedIsTheClockModulo300) {
    setHeadlessClock(1000);
    seedRandom();
    EXPECT_EQ(randomState(), 1000u % 300u);
}

} // namespace
