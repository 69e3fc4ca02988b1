// Capsules: release odds and kinds, flight, loss and catch zone, and the effects on the paddle
// and the balls.
#include "fixture.h"

#include <array>
#include <cmath>
#include <vector>

namespace effects_test {
namespace {

using Capsules = PlayField;

TEST_F(Capsules, KindsComeWithTheirStatedOdds) {
    constexpr int calls = 400000;
    std::array<int, CAPSULE_KIND_COUNT> kinds{};
    int released = 0;
    for (int i = 0; i < calls; ++i) {
        trySpawnCapsule(5, 5, 0, -2);
        if (capsuleCount == 1) {
            ++released;
            ++kinds[capsuleList.current->kind];
            EXPECT_EQ(capsuleList.current->sprite, capsuleList.current->kind + 35);
            capsuleList.clear();
            capsuleCount = 0;
        }
        sparkList.clear();
    }
    // Two eligible bricks in ten release one.
    EXPECT_NEAR(released / static_cast<double>(calls), 0.2, 0.005);
    auto expectShare = [&](int kind, double share) {
        const double n = released * share;
        // Five standard deviations of a binomial count.
        EXPECT_NEAR(kinds[kind], n, 5 * std::sqrt(n * (1 - share)) + 1) << "kind " << kind;
    };
    for (int kind : {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 15, 16, 17, 18}) {
        expectShare(kind, 1 / 19.0);
    }
    expectShare(CAPSULE_EXPAND, 2 / 19.0);
    expectShare(CAPSULE_EXTRA_LIFE, 1 / 95.0);
    expectShare(CAPSULE_NEXT_BOARD, 1 / 95.0);
    expectShare(CAPSULE_DEATH, 13 / 95.0);
    EXPECT_EQ(kinds[CAPSULE_UNUSED], 0);
}

TEST_F(Capsules, ReleaseStartsAtTheCellWithSparksAndTheBrickVelocity) {
    // Find a generator state whose first draw releases a capsule.
    std::uint32_t state = 1;
    for (;; ++state) {
        setRandomState(state);
        if (randomBelow(10) <= 1) {
            break;
        }
    }
    setRandomState(state);
    trySpawnCapsule(3, 7, -4, -3);
    ASSERT_EQ(capsuleCount, 1);
    const Capsule& c = *capsuleList.current;
    EXPECT_EQ(c.x, 30 * 3 + 19); // one pixel left of the cell
    EXPECT_EQ(c.y, 50 + 15 * 7);
    EXPECT_EQ(c.dx, -4);
    EXPECT_EQ(c.dy, -3);
    EXPECT_EQ(c.fallCounter, 0);
    EXPECT_EQ(sparkList.size(), 15);
    display.compatibleMode = 1;
    capsuleList.clear();
    capsuleCount = 0;
    sparkList.clear();
    setRandomState(state);
    trySpawnCapsule(3, 7, -4, -3);
    EXPECT_EQ(sparkList.size(), 8);
}

TEST_F(Capsules, NoneWhileOneIsInFlightButTheDrawIsStillMade) {
    addCapsule(CAPSULE_GUNS, 300, 100, 0, 1);
    for (std::uint32_t state = 1; state < 50; ++state) {
        setRandomState(state);
        trySpawnCapsule(5, 5, 0, -2);
        setRandomState(state);
        randomNext();
        const std::uint32_t afterOneDraw = randomState();
        setRandomState(state);
        trySpawnCapsule(5, 5, 0, -2);
        EXPECT_EQ(randomState(), afterOneDraw);
    }
    EXPECT_EQ(capsuleList.size(), 1);
    EXPECT_EQ(sparkList.size(), 0);
}

TEST_F(Capsules, FlightRisesHangsAndFalls) {
    paddleHitX = -1000; // out of reach
    Capsule& c = addCapsule(CAPSULE_GUNS, 300, 300, 0, -3);
    int y = 300;
    for (int frame = 1; frame <= 84; ++frame) {
        updateCapsules();
        y += frame <= 21 ? -3 : frame <= 42 ? -2 : frame <= 63 ? -1 : 0;
        ASSERT_EQ(c.y, y) << "frame " << frame;
        if (frame % 21 == 0) {
            EXPECT_EQ(c.dy, -3 + frame / 21) << "frame " << frame;
        }
    }
}

TEST_F(Capsules, BounceOffWallsAndTop) {
    paddleHitX = -1000;
    Capsule& left = addCapsule(CAPSULE_GUNS, 22, 5, -5, -7);
    updateCapsules();
    EXPECT_EQ(left.x, 20);
    EXPECT_EQ(left.dx, 5);
    EXPECT_EQ(left.y, 0);
    EXPECT_EQ(left.dy, 7);
    capsuleList.clear();
    Capsule& right = addCapsule(CAPSULE_GUNS, 619 - CAPSULE_WIDTH - 1, 200, 4, 0);
    updateCapsules();
    EXPECT_EQ(right.x, 619 - CAPSULE_WIDTH);
    EXPECT_EQ(right.dx, -4);
}

TEST_F(Capsules, LostBelow478LessItsHeight) {
    paddleHitX = -1000;
    addCapsule(CAPSULE_GUNS, 300, 478 - CAPSULE_HEIGHT - 1, 0, 1);
    updateCapsules();
    EXPECT_EQ(capsuleCount, 1); // exactly at 478 - h it stays
    updateCapsules();
    EXPECT_EQ(capsuleCount, 0);
    EXPECT_EQ(capsuleList.size(), 0);
    EXPECT_EQ(score, 0);
}

TEST_F(Capsules, CatchZoneIsFivePixelsShorterAtEachEnd) {
    // Paddle of 40 at x 320: the catch zone runs from 305 to 335, top 7 pixels from 450.
    struct Case {
        int x;
        bool caught;
    };
    for (const Case& k : {Case{305 - CAPSULE_WIDTH, true}, Case{304 - CAPSULE_WIDTH, false},
                          Case{335, true}, Case{336, false}, Case{320, true}}) {
        capsuleList.clear();
        capsuleCount = 0;
        score = 0;
        catchOn = 0;
        addCapsule(CAPSULE_CATCH, k.x, 445, 0, 0);
        updateCapsules();
        EXPECT_EQ(capsuleCount, k.caught ? 0 : 1) << "x " << k.x;
        EXPECT_EQ(score, k.caught ? 100 : 0) << "x " << k.x;
        EXPECT_EQ(catchOn, k.caught ? 1 : 0) << "x " << k.x;
    }
}

TEST_F(Capsules, PaddleWidthsThroughExpandShrinkAndTiny) {
    struct Case {
        int kind, before, after;
    };
    const int b = BASE_WIDTH;
    for (const Case& k : {Case{CAPSULE_EXPAND, b / 2, b}, Case{CAPSULE_EXPAND, b, 2 * b},
                          Case{CAPSULE_EXPAND, 3 * b, 4 * b}, Case{CAPSULE_EXPAND, 4 * b, 4 * b},
                          Case{CAPSULE_SHRINK, 2 * b, b}, Case{CAPSULE_SHRINK, b, b / 2},
                          Case{CAPSULE_SHRINK, b / 2, b / 2}, Case{CAPSULE_SHRINK, 4 * b, 3 * b},
                          Case{CAPSULE_TINY, 4 * b, b / 2}, Case{CAPSULE_TINY, b, b / 2}}) {
        capsuleList.clear();
        paddleWidth = k.before;
        addCapsule(k.kind, 300, 300, 0, 0);
        applyCapsule();
        EXPECT_EQ(paddleWidth, k.after) << "kind " << k.kind << " from " << k.before;
        // The paddle is placed again at once, inside the walls for its new width.
        EXPECT_GE(paddleX, paddleWidth / 2 + 21);
        EXPECT_LE(paddleX, 618 - paddleWidth / 2);
    }
}

TEST_F(Capsules, PaddleCapsulesLaunchHeldBalls) {
    for (int kind : {CAPSULE_EXPAND, CAPSULE_SHRINK, CAPSULE_TINY}) {
        ballList.clear();
        capsuleList.clear();
        paddleWidth = BASE_WIDTH;
        Ball& held = addBall(paddleX + 5, PADDLE_Y - BALL_SIZE, 0, 0, 5, 1);
        addCapsule(kind, 300, 300, 0, 0);
        applyCapsule();
        EXPECT_EQ(held.held, 0) << kind;
        EXPECT_LT(held.dy, 0) << kind;
    }
}

TEST_F(Capsules, SplitMirrorsEveryBallAndSlowsAHeldTwin) {
    addBall(100, 200, 3, -4, 6, 0);
    addBall(200, 300, -5, 2, 9, 0);
    addBall(paddleX, PADDLE_Y - BALL_SIZE, 0, 0, 5, 1);
    addBall(paddleX, PADDLE_Y - BALL_SIZE, 0, 0, 4, 1);
    splitBalls();
    EXPECT_EQ(ballCount, 8);
    ASSERT_EQ(ballList.size(), 8);
    EXPECT_EQ(splitList.size(), 0);
    std::vector<Ball> balls;
    ballList.first();
    do {
        balls.push_back(*ballList.current);
    } while (ballList.next() == 1);
    for (int i = 0; i < 4; ++i) {
        const Ball& original = balls[i];
        const Ball& twin = balls[i + 4];
        EXPECT_EQ(twin.x, original.x);
        EXPECT_EQ(twin.y, original.y);
        EXPECT_EQ(twin.dx, -original.dx);
        EXPECT_EQ(twin.dy, original.dy);
        EXPECT_EQ(twin.held, original.held);
    }
    EXPECT_EQ(balls[4].speed, 6);
    EXPECT_EQ(balls[5].speed, 9);
    EXPECT_EQ(balls[6].speed, 4); // held: one slower
    EXPECT_EQ(balls[7].speed, 4); // but not below 4
}

TEST_F(Capsules, SlowAndFastKeepDirectionsAndAngle) {
    // Angle 60 at speed 4 gives (2, -3), at speed 9 (5, -7).
    Ball& up = addBall(100, 200, 3, -5, 6, 0);
    Ball& down = addBall(100, 200, -3, 5, 6, 0);
    down.sprite = ALT_BALL_SPRITE;
    Ball& fire = addBall(100, 200, 3, 5, 6, 0);
    fire.sprite = FIREBALL_SPRITE;
    slowDownBalls();
    EXPECT_EQ(up.speed, 4);
    EXPECT_EQ(up.dx, 2);
    EXPECT_EQ(up.dy, -3);
    EXPECT_EQ(down.dx, -2);
    EXPECT_EQ(down.dy, 3);
    EXPECT_EQ(down.sprite, NORMAL_BALL_SPRITE);
    EXPECT_EQ(fire.sprite, FIREBALL_SPRITE);
    EXPECT_EQ(up.angle, 60);
    up.speed = 8;
    speedUpBalls();
    EXPECT_EQ(up.speed, 9);
    EXPECT_EQ(up.dx, 5);
    EXPECT_EQ(up.dy, -7);
    EXPECT_EQ(down.speed, 6);
    EXPECT_EQ(down.dx, -3);
    EXPECT_EQ(down.dy, 5);
}

TEST_F(Capsules, FlagKindsSetTheirFlagsAndScoreOnlyOnTheCatch) {
    struct Case {
        int kind;
        std::int32_t* flag;
    };
    for (const Case& k :
         {Case{CAPSULE_SLOW, &slowDownPending}, Case{CAPSULE_THROUGH, &throughOn},
          Case{CAPSULE_FIREBALL, &fireballPending}, Case{CAPSULE_GUNS, &gunsOn},
          Case{CAPSULE_CATCH, &catchOn}, Case{CAPSULE_SPLIT, &splitPending},
          Case{CAPSULE_FAST, &speedUpPending}, Case{CAPSULE_UNUSED, &speedUpPending},
          Case{CAPSULE_DROP, &dropBricksArmed}, Case{CAPSULE_ALT_BALL, &altBallPending}}) {
        capsuleList.clear();
        *k.flag = 0;
        addCapsule(k.kind, 300, 300, 0, 0);
        applyCapsule();
        EXPECT_EQ(*k.flag, 1) << "kind " << k.kind;
    }
    EXPECT_EQ(score, 0);
}

TEST_F(Capsules, ExtraLifeTakesTheGunsCatchAndThroughAway) {
    gunsOn = catchOn = throughOn = dropBricksArmed = 1;
    addCapsule(CAPSULE_EXTRA_LIFE, 300, 300, 0, 0);
    applyCapsule();
    EXPECT_EQ(lives, 4);
    EXPECT_EQ(gunsOn + catchOn + throughOn, 0);
    EXPECT_EQ(dropBricksArmed, 1);
}

TEST_F(Capsules, FireballTurnsEveryBallIntoAFireball) {
    Ball& a = addBall(100, 200, 3, -5, 6, 0);
    a.sprite = ALT_BALL_SPRITE;
    addBall(100, 200, 3, -5, 6, 0);
    makeFireballs();
    ballList.first();
    do {
        EXPECT_EQ(ballList.current->sprite, FIREBALL_SPRITE);
    } while (ballList.next() == 1);
}

} // namespace
} // namespace effects_test
