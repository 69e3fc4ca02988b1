// The guns: where a pair of bullets starts, and how bullets climb and leave the screen.
#include "fixture.h"

namespace effects_test {
namespace {

using Guns = PlayField;

TEST_F(Guns, FireAPairFromThePaddleEnds) {
    struct Case {
        int paddleX, width, left, right;
    };
    // left = x - trunc(0.425 w) - 2, right = x + trunc(0.43 w) - 2 (bullet 4 wide).
    for (const Case& k : {Case{320, 40, 301, 335}, Case{320, 20, 310, 326}, Case{100, 80, 64, 132},
                          Case{500, 160, 430, 566}}) {
        bulletList.clear();
        bulletCount = 0;
        paddleX = k.paddleX;
        paddleWidth = k.width;
        fireGuns();
        ASSERT_EQ(bulletList.size(), 2);
        EXPECT_EQ(bulletCount, 2);
        EXPECT_EQ(bulletList.head->x, k.left) << k.width;
        EXPECT_EQ(bulletList.tail->x, k.right) << k.width;
        EXPECT_EQ(bulletList.head->y, PADDLE_Y - BULLET_HEIGHT / 2);
        EXPECT_EQ(bulletList.tail->y, PADDLE_Y - BULLET_HEIGHT / 2);
    }
}

TEST_F(Guns, BulletsClimbEightPixelsAndLeaveAtTheTop) {
    fireGuns();
    int y = PADDLE_Y - BULLET_HEIGHT / 2;
    while (y - 8 >= 0) {
        updateBullets();
        y -= 8;
        ASSERT_EQ(bulletList.head->y, y);
        EXPECT_EQ(bulletList.head->previousY, y + 8);
    }
    updateBullets();
    // The first goes; the second, skipped in that pass, goes in the next.
    EXPECT_EQ(bulletCount, 1);
    updateBullets();
    EXPECT_EQ(bulletCount, 0);
    EXPECT_EQ(bulletList.size(), 0);
    EXPECT_EQ(capsuleLaunchDy, -2);
}

} // namespace
} // namespace effects_test
