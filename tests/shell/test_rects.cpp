// Rectangle overlap.
#include "services/rects.h"

#include <gtest/gtest.h>

namespace {

TEST(Overlap, TouchingEdgesCount) {
    // Edges meeting at x = 10 count as overlap, so bounds are inclusive; one starting at 12 does
    // not.
    EXPECT_EQ(rectsOverlap(0, 0, 10, 10, 10, 0, 20, 10), 1);
    EXPECT_EQ(rectsOverlap(0, 0, 10, 10, 12, 0, 20, 10), 0);
    EXPECT_EQ(rectsOverlap(0, 0, 10, 10, 30, 30, 40, 40), 0);
    EXPECT_EQ(rectsOverlap(0, 0, 100, 100, 40, 40, 50, 50), 1);
}

} // namespace
