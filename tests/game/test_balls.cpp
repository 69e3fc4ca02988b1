// Balls: launch zones, the velocity table, walls, the bottom, the paddle, catching, brick
// probes and their corrections.
#include "fixture.h"

namespace game_test {
namespace {

using Balls = GameTest;

TEST_F(Balls, LaunchZonesAtTheirBoundaries) {
    struct Case {
        double f;
        int angle;
    };
    // Past 0.07 the quotient is rounded to single precision: an exact 0.2, 0.8 or 0.93 rounds
    // up into the next zone, 0.35 and 0.65 round down and stay.
    const Case cases[] = {
        {-0.1, 150},  {0.0, 150},    {0.07, 150},  {0.0700001, 135}, {0.1999, 135}, {0.2, 120},
        {0.35, 120},  {0.3501, 105}, {0.5, 105},   {0.5000001, 75},  {0.65, 75},    {0.6501, 60},
        {0.7999, 60}, {0.8, 45},     {0.9299, 45}, {0.93, 30},       {1.0, 30},     {1.5, 30},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(launchAngle(k.f), k.angle) << "f = " << k.f;
    }
}

TEST_F(Balls, LaunchFromThePaddleByPosition) {
    paddleWidth = 100;
    paddleX = 320; // left end 270
    struct Case {
        int centreFromLeft;
        int angle;
        int y; // 30 and 150 keep the ball's height
    };
    for (const Case& k :
         {Case{7, 150, 300}, Case{8, 135, 442}, Case{20, 120, 442}, Case{50, 105, 442},
          Case{51, 75, 442}, Case{80, 45, 442}, Case{93, 30, 300}}) {
        Ball& b = addBall(270 + k.centreFromLeft - BALL_SIZE / 2, 300, 0, 0);
        bounceOffPaddle();
        EXPECT_EQ(b.angle, k.angle) << k.centreFromLeft;
        EXPECT_EQ(b.y, k.y) << k.centreFromLeft;
        ballList.clear();
    }
}

TEST_F(Balls, VelocityTable) {
    const int angles[8] = {30, 45, 60, 75, 105, 120, 135, 150};
    const int table[6][8][2] = {
        {{4, -1}, {3, -2}, {2, -3}, {1, -3}, {-1, -3}, {-2, -3}, {-3, -2}, {-4, -2}},
        {{5, -2}, {4, -3}, {3, -4}, {1, -4}, {-1, -4}, {-2, -4}, {-4, -3}, {-5, -2}},
        {{6, -2}, {5, -4}, {3, -5}, {1, -5}, {-1, -5}, {-3, -5}, {-5, -4}, {-6, -3}},
        {{7, -3}, {5, -4}, {4, -6}, {2, -6}, {-2, -6}, {-4, -6}, {-5, -4}, {-7, -3}},
        {{8, -3}, {6, -5}, {4, -6}, {2, -7}, {-2, -7}, {-4, -6}, {-6, -5}, {-8, -4}},
        {{9, -4}, {7, -6}, {5, -7}, {2, -8}, {-2, -8}, {-5, -7}, {-7, -6}, {-9, -4}},
    };
    for (int speed = 4; speed <= 9; ++speed) {
        for (int a = 0; a < 8; ++a) {
            Ball b{};
            b.angle = angles[a];
            b.speed = speed;
            setBallVelocity(b);
            EXPECT_EQ(b.dx, table[speed - 4][a][0]) << "speed " << speed << " angle " << angles[a];
            EXPECT_EQ(b.dy, table[speed - 4][a][1]) << "speed " << speed << " angle " << angles[a];
        }
    }
}

TEST_F(Balls, BottomComesBeforeTheWalls) {
    addBall(22, 469, -5, 3);
    updateBalls();
    EXPECT_EQ(ballList.size(), 0);
    EXPECT_EQ(ballCount, 0);
    // With no ball left the next update costs a life.
    updateBalls();
    EXPECT_EQ(lives, 2);
    EXPECT_EQ(levelOver, 1);
}

TEST_F(Balls, WallsAndCeiling) {
    struct Case {
        int x, y, dx, dy;
        int wantX, wantY, wantDx, wantDy, bounces;
    };
    const int right = 619 - BALL_SIZE;
    for (const Case& k :
         {Case{21, 200, -3, 2, 20, 202, 3, 2, 1}, Case{right - 1, 200, 3, 2, right, 202, -3, 2, 1},
          Case{100, 2, 2, -3, 102, 0, 2, 3, 1}, Case{21, 1, -3, -2, 20, 0, 3, 2, 2}}) {
        Ball& b = addBall(k.x, k.y, k.dx, k.dy);
        updateBalls();
        EXPECT_EQ(b.x, k.wantX);
        EXPECT_EQ(b.y, k.wantY);
        EXPECT_EQ(b.dx, k.wantDx);
        EXPECT_EQ(b.dy, k.wantDy);
        EXPECT_EQ(b.bounceCount, k.bounces);
        EXPECT_EQ(b.bouncesSincePaddle, k.bounces);
        ballList.clear();
    }
}

TEST_F(Balls, PaddleBouncesOnlyFallingBalls) {
    Ball& rising = addBall(316, 448, 0, -1);
    updateBalls();
    EXPECT_EQ(rising.dy, -1);
    ballList.clear();

    Ball& b = addBall(316, 440, 0, 4);
    b.bounceCount = 41;
    b.bouncesSincePaddle = 17;
    updateBalls();
    EXPECT_EQ(b.angle, 105); // the exact middle launches slightly left
    EXPECT_EQ(b.speed, 6);   // more than 40 bounces: one level faster
    EXPECT_EQ(b.bounceCount, 0);
    EXPECT_EQ(b.bouncesSincePaddle, 0);
    EXPECT_EQ(b.dx, -1);
    EXPECT_EQ(b.dy, -5);
    EXPECT_EQ(b.y, PADDLE_Y - BALL_SIZE);
}

TEST_F(Balls, SpeedStopsAtNine) {
    for (int bounces : {40, 41}) {
        Ball& b = addBall(316, 440, 0, 4, bounces == 40 ? 5 : 9);
        b.bounceCount = bounces;
        updateBalls();
        EXPECT_EQ(b.speed, bounces == 40 ? 5 : 9);
        ballList.clear();
    }
}

TEST_F(Balls, CatchHoldsTheBallWithinTheLimit) {
    catchOn = 1;
    // The limit is trunc(64 / 2.0 x 0.8) = 25; beyond it the offset is 25 less half the ball.
    struct Case {
        int x, offset;
    };
    for (const Case& k : {Case{316, -4}, Case{345, 25}, Case{350, 21}, Case{282, -29}}) {
        Ball& b = addBall(k.x, 440, 0, 4);
        updateBalls();
        EXPECT_EQ(b.held, 1) << k.x;
        EXPECT_EQ(b.heldOffset, k.offset) << k.x;
        EXPECT_EQ(b.dy, 4); // the velocity waits for the launch
        ballList.clear();
    }
}

TEST_F(Balls, HeldBallLaunchesOnTheClickButStaysThisFrame) {
    Ball& b = addBall(316, 442, 0, 0);
    b.held = 1;
    b.heldOffset = -4;
    paddleX = 330;
    updateBalls();
    EXPECT_EQ(b.x, 326);
    EXPECT_EQ(ballHeld, 1);
    EXPECT_EQ(b.held, 1);
    clickedThisFrame = 1;
    updateBalls();
    EXPECT_EQ(b.held, 0);
    EXPECT_EQ(b.angle, 105);
    EXPECT_EQ(b.x, 326);
    EXPECT_EQ(b.y, PADDLE_Y - BALL_SIZE);
    clickedThisFrame = 0;
    updateBalls();
    EXPECT_EQ(b.x, 325);
    EXPECT_EQ(b.y, PADDLE_Y - BALL_SIZE - 4);
}

TEST_F(Balls, VerticalProbesPutTheBallOnTheRowEdge) {
    // Moving up into row 5 (y 125..139): the ball's top goes to 140.
    cellAt(2, 5) = 1;
    bricksLeft = 1;
    Ball& up = addBall(90, 134, 0, -4);
    updateBalls();
    EXPECT_EQ(up.y, 140);
    EXPECT_EQ(up.dy, 4);
    EXPECT_EQ(cellAt(2, 5), 0);
    EXPECT_EQ(bricksLeft, 0);
    EXPECT_EQ(score, 10); // 2 x speed 5
    EXPECT_EQ(up.bounceCount, 1);
    ballList.clear();

    // Moving down onto row 5: the ball's bottom goes to 125.
    cellAt(2, 5) = BRICK_TWO_HITS;
    Ball& down = addBall(90, 118, 0, 4);
    updateBalls();
    EXPECT_EQ(down.y + BALL_SIZE, 125);
    EXPECT_EQ(down.dy, -4);
    EXPECT_EQ(cellAt(2, 5), 5);
}

TEST_F(Balls, HorizontalProbesTurnTheBallOnce) {
    // Bricks at both side probe points; only the upper one is struck.
    cellAt(2, 5) = 1;
    cellAt(2, 6) = 1;
    bricksLeft = 2;
    Ball& b = addBall(113, 135, -3, 0);
    updateBalls();
    EXPECT_EQ(b.dx, 3);
    EXPECT_EQ(b.x, 110); // not corrected
    EXPECT_EQ(cellAt(2, 5), 0);
    EXPECT_EQ(cellAt(2, 6), 1);
    EXPECT_EQ(b.bounceCount, 1);
    ballList.clear();

    // Moving right, the probes lie 2 pixels beyond the ball's right edge.
    cellAt(4, 6) = 1;
    Ball& r = addBall(127, 141, 3, 0);
    updateBalls();
    EXPECT_EQ(r.dx, -3);
    EXPECT_EQ(cellAt(4, 6), 0);
}

TEST_F(Balls, ThroughModeStrikesWithoutTurning) {
    throughOn = 1;
    cellAt(2, 5) = BRICK_INDESTRUCTIBLE;
    Ball& b = addBall(90, 134, 0, -4);
    updateBalls();
    EXPECT_EQ(b.y, 130);
    EXPECT_EQ(b.dy, -4);
    EXPECT_EQ(cellAt(2, 5), 0);
    EXPECT_EQ(b.bounceCount, 1);
    EXPECT_EQ(b.bouncesSincePaddle, 1);
}

TEST_F(Balls, ProbeOutsideTheGridRowsMissesAndColumnsClamp) {
    cellAt(0, 0) = 1;
    cellAt(19, 19) = 1;
    addBall(100, 100, 0, 0);
    EXPECT_EQ(probeBrick(25, 49), 0);
    EXPECT_EQ(probeBrick(25, 350), 0);
    EXPECT_EQ(probeBrick(-40, 50), 1);  // left of the grid: column 0
    EXPECT_EQ(probeBrick(700, 349), 1); // right of it: column 19
}

TEST_F(Balls, FireballTurnsIndestructibleBricksExplosive) {
    cellAt(2, 5) = BRICK_INDESTRUCTIBLE;
    Ball& b = addBall(90, 134, 0, -4);
    b.sprite = FIREBALL_SPRITE;
    EXPECT_EQ(probeBrick(94, 130), 1);
    EXPECT_EQ(cellAt(2, 5), BRICK_EXPLOSIVE);
    EXPECT_EQ(bricksLeft, 1);
    EXPECT_EQ(explosionQueue.size(), 1);
    EXPECT_EQ(score, 10);
}

TEST_F(Balls, LosingTheFirstBallSkipsTheSecond) {
    addBall(300, 470, 0, 5);
    Ball& second = addBall(300, 200, 2, 2);
    updateBalls();
    ASSERT_EQ(ballList.size(), 1);
    EXPECT_EQ(second.x, 300);
    EXPECT_EQ(second.y, 200);
    EXPECT_EQ(ballCount, 1);
    updateBalls();
    EXPECT_EQ(second.x, 302);
}

TEST_F(Balls, LongBouncingWithoutThePaddleWeakensTheBoard) {
    cellAt(10, 10) = BRICK_INDESTRUCTIBLE;
    Ball& b = addBall(21, 200, -3, 2);
    b.bouncesSincePaddle = 300;
    updateBalls();
    EXPECT_EQ(b.bouncesSincePaddle, 0);
    EXPECT_EQ(cellAt(10, 10), 20);
    EXPECT_EQ(bricksLeft, 1);
}

TEST_F(Balls, NewBallLiesOnThePaddle) {
    paddleX = 200;
    newBall();
    const Ball& b = *ballList.current;
    EXPECT_EQ(ballCount, 1);
    EXPECT_EQ(b.x, 201);
    EXPECT_EQ(b.y, PADDLE_Y - BALL_SIZE);
    EXPECT_EQ(b.speed, 5);
    EXPECT_EQ(b.sprite, NORMAL_BALL_SPRITE);
    EXPECT_EQ(b.angle, 75); // centre 205 of 168..232
}

} // namespace
} // namespace game_test
