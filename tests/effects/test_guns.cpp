// The guns: where a pair of bullets starts, and how bullets climb and leave the screen.
#include "fixture.h"

#include <cstring>
#include <set>

namespace effects_test {
namespace {

using Guns = PlayField;

TEST_F(Guns, FireAPairFromThePaddleEnds) {
    struct Case {
        int paddleX, width, left, right;
    };
    // left = x - trunc(0.425 w) - 2, right = x + trunc(0.43 w) - 2 (bullet 4 wide); at 40, 80,
    // 160 and 200 the left gun's share is exactly 17, 34, 68 and 85, at 100 and 200 the right's
    // exactly 43 and 86; at the widest paddle, four bases of 64, the shares 108.8 and 110.08
    // truncate to 108 and 110.
    for (const Case& k : {Case{320, 40, 301, 335}, Case{320, 20, 310, 326}, Case{100, 80, 64, 132},
                          Case{500, 160, 430, 566}, Case{320, 100, 276, 361},
                          Case{320, 200, 233, 404}, Case{320, 256, 210, 428}}) {
        bulletList.clear();
        objects.bulletCount = 0;
        objects.paddleX = k.paddleX;
        objects.paddleWidth = k.width;
        fireGuns();
        ASSERT_EQ(bulletList.size(), 2);
        EXPECT_EQ(objects.bulletCount, 2);
        EXPECT_EQ(bulletList.head->x, k.left) << k.width;
        EXPECT_EQ(bulletList.tail->x, k.right) << k.width;
        EXPECT_EQ(bulletList.head->y, PADDLE_Y - BULLET_HEIGHT / 2);
        EXPECT_EQ(bulletList.tail->y, PADDLE_Y - BULLET_HEIGHT / 2);
    }
}

TEST_F(Guns, BulletsClimbEightPixelsAndLeaveAtTheTop) {
    fireGuns();
    int y = PADDLE_Y - BULLET_HEIGHT / 2;
    std::set<int> launchDx;
    while (y - 8 >= 0) {
        updateBullets();
        y -= 8;
        ASSERT_EQ(bulletList.head->y, y) << "bullets climb 8 pixels a frame";
        EXPECT_EQ(bulletList.head->previousY, y + 8);
        launchDx.insert(frameState.capsuleLaunchDx);
    }
    EXPECT_EQ(launchDx, (std::set<int>{-1, 0, 1}))
        << "a brick a bullet destroys releases its capsule with dx 1 - randomBelow(3)";
    updateBullets();
    // The first goes; the second, skipped in that pass, goes in the next.
    EXPECT_EQ(objects.bulletCount, 1);
    updateBullets();
    EXPECT_EQ(objects.bulletCount, 0);
    EXPECT_EQ(bulletList.size(), 0);
    EXPECT_EQ(frameState.capsuleLaunchDy, -2);
}

TEST_F(Guns, StrikeTheFirstBrickOrInThroughModeEveryBrickOnTheirWay) {
    // The guns of a 64-wide paddle at x 320 fire over columns 9 and 10; both columns hold
    // one-hit bricks in rows 0 to 9 and the rest of the board is empty.
    struct Case {
        int through;
        int bricksLeftInEachColumn;
        int score;
    };
    for (const Case& k : {Case{0, 9, 8}, Case{1, 0, 80}}) {
        std::memset(board.brickGrid, 0, sizeof board.brickGrid);
        for (int row = 0; row < 10; ++row) {
            board.brickGrid[9 + 20 * row] = 1;
            board.brickGrid[10 + 20 * row] = 1;
        }
        clearGameLists();
        objects.bulletCount = 0;
        objects.capsuleCount = 1; // no capsule to complicate the count
        session.score = 0;
        effects.throughOn = k.through;
        fireGuns();
        for (int frame = 0; frame < 80 && bulletList.size() > 0; ++frame) {
            updateBullets();
        }
        int left9 = 0;
        int left10 = 0;
        for (int row = 0; row < 20; ++row) {
            left9 += board.brickGrid[9 + 20 * row] != 0;
            left10 += board.brickGrid[10 + 20 * row] != 0;
        }
        EXPECT_EQ(left9, k.bricksLeftInEachColumn) << "through mode " << k.through;
        EXPECT_EQ(left10, k.bricksLeftInEachColumn) << "through mode " << k.through;
        EXPECT_EQ(session.score, k.score) << "4 points a brick, through mode " << k.through;
        EXPECT_EQ(objects.bulletCount, 0);
    }
}

TEST_F(Guns, AnIndestructibleBrickStopsABulletWithoutPoints) {
    board.brickGrid[9 + 20 * 9] = BRICK_INDESTRUCTIBLE;
    board.brickGrid[9 + 20 * 8] = 1;
    bulletList.add();
    static_cast<Bullet&>(*bulletList.current) = Bullet{301, 200, 301, 200};
    objects.bulletCount = 1;
    for (int frame = 0; frame < 30; ++frame) {
        updateBullets();
    }
    EXPECT_EQ(objects.bulletCount, 0) << "the bullet is gone at the indestructible brick";
    EXPECT_EQ(session.score, 0) << "an indestructible brick gives no points";
    EXPECT_EQ(board.brickGrid[9 + 20 * 9], BRICK_INDESTRUCTIBLE);
    EXPECT_EQ(board.brickGrid[9 + 20 * 8], 1) << "the brick behind it is not reached";
    EXPECT_EQ(brickAnimList.size(), 1) << "the indestructible brick flashes";
}

TEST_F(Guns, RowZeroIsTestedFromYThirtySixOn) {
    // The row is (y - 50) / 15 truncated toward zero, so y 36 to 49 still tests row 0.
    struct Case {
        int startY; // the bullet climbs 8 before it tests
        bool hits;
    };
    for (const Case& k : {Case{52, true}, Case{44, true}, Case{43, false}}) {
        clearGameLists();
        board.brickGrid[9] = 1;
        session.score = 0;
        bulletList.add();
        static_cast<Bullet&>(*bulletList.current) = Bullet{301, k.startY, 301, k.startY};
        objects.bulletCount = 1;
        updateBullets();
        EXPECT_EQ(board.brickGrid[9] == 0, k.hits) << "a bullet at y " << k.startY - 8;
        EXPECT_EQ(objects.bulletCount, k.hits ? 0 : 1) << "a bullet at y " << k.startY - 8;
    }
}

using GunSounds = PlayFieldWithSound;

TEST_F(GunSounds, AShotIsHeardAtTheRightGun) {
    fireGuns();
    // The right bullet starts at x 345: pan trunc(345 x 1.5625 - 500).
    EXPECT_EQ(heard(), "stop 17 pan 0 vol 0, play 17 pan 39 vol 0") << "the gunfire";
}

} // namespace
} // namespace effects_test
