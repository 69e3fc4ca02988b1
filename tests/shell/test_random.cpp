// The random-number generator: its step and its seed.
#include "platform/headless/headless.h"
#include "services/random.h"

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
    EXPECT_EQ(randomBelow(10), 1) << "randomBelow(n) is the next output modulo n";
}

TEST(Random, SeedIsTheClockModulo300) {
    const std::uint32_t clocks[][2] = {{1000, 100}, {299, 299}, {300, 0}, {0xFFFFFFFFu, 195}};
    for (const auto& [clock, seed] : clocks) {
        setHeadlessClock(clock);
        seedRandom();
        EXPECT_EQ(randomState(), seed) << "the seed is the clock " << clock << " modulo 300";
    }
}

} // namespace
