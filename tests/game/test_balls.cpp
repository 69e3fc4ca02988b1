// Balls: launch zones, the velocity table, walls, the bottom, the paddle, catching, brick
// probes and their corrections.
#include "fixture.h"

namespace game_test {
namespace {

// Only the tests that listen load the game's sounds.
using Balls = GameTest;
using BallSounds = GameWithSound;

TEST_F(Balls, LaunchZonesAtTheirBoundaries) {
    struct Case {
        int offset, width;
        int angle;
    };
    // Past 0.07 the quotient is rounded to single precision: an exact 0.2, 0.8 or 0.93 rounds
    // up into the next zone, 0.35 and 0.65 round down and stay.
    const Case cases[] = {
        {-100, 1000, 150}, {0, 1000, 150},   {70, 1000, 150},  {71, 1000, 135},  {199, 1000, 135},
        {200, 1000, 120},  {350, 1000, 120}, {351, 1000, 105}, {500, 1000, 105}, {501, 1000, 75},
        {650, 1000, 75},   {651, 1000, 60},  {799, 1000, 60},  {800, 1000, 45},  {929, 1000, 45},
        {930, 1000, 30},   {1000, 1000, 30}, {1500, 1000, 30}, {7, 100, 150},    {8, 40, 120},
        {7, 20, 120},      {13, 20, 75},     {4, 5, 45},       {93, 100, 30},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(launchAngle(k.offset, k.width), k.angle)
            << "launch zone of " << k.offset << " / " << k.width;
    }
}

TEST_F(Balls, LaunchFromThePaddleByPosition) {
    objects.paddleWidth = 100;
    objects.paddleX = 320; // left end 270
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

TEST_F(BallSounds, BottomComesBeforeTheWalls) {
    addBall(22, 469, -5, 3);
    updateBalls();
    EXPECT_EQ(ballList.size(), 0);
    EXPECT_EQ(objects.ballCount, 0);
    // Lost at x 17, before the wall could put it back: heard at (17 x 1.5625 - 500) = -473.
    EXPECT_EQ(heard(), restarted(SOUND_BYEBALL, -473)) << "a lost ball is heard where it fell";
    // With no ball left the next update costs a life.
    updateBalls();
    EXPECT_EQ(session.lives, 2);
    EXPECT_EQ(board.levelOver, 1);
}

TEST_F(Balls, LostOnlyBelowTheBottomLine) {
    // A ball 8 high is lost once its top passes 479 - 8 = 471.
    for (auto [y, lost] : {std::pair{466, false}, {467, true}}) {
        addBall(300, y, 0, 5);
        updateBalls();
        EXPECT_EQ(ballList.size(), lost ? 0 : 1) << "a ball whose top reaches " << y + 5;
        ballList.clear();
        objects.ballCount = 0;
    }
}

TEST_F(BallSounds, WallsAndCeiling) {
    struct Case {
        int x, y, dx, dy;
        int wantX, wantY, wantDx, wantDy, bounces;
        const char* heard;
    };
    const int right = 619 - BALL_SIZE;
    // The wall sound is panned where the ball is put back: x 20 gives -468, x 611 gives 454,
    // x 102 gives -340. A ball that only reaches a wall is not bounced.
    const std::string left = restarted(SOUND_BASSDRUM, -468);
    const std::string rightWall = restarted(SOUND_BASSDRUM, 454);
    const std::string ceiling = restarted(SOUND_BASSDRUM, -340);
    const std::string corner = left + ", " + restarted(SOUND_BASSDRUM, -468);
    for (const Case& k : {
             Case{21, 200, -3, 2, 20, 202, 3, 2, 1, left.c_str()},
             Case{right - 1, 200, 3, 2, right, 202, -3, 2, 1, rightWall.c_str()},
             Case{100, 2, 2, -3, 102, 0, 2, 3, 1, ceiling.c_str()},
             Case{21, 1, -3, -2, 20, 0, 3, 2, 2, corner.c_str()},
             Case{23, 200, -3, 2, 20, 202, -3, 2, 0, ""},
             Case{right - 3, 200, 3, 2, right, 202, 3, 2, 0, ""},
             Case{100, 3, 2, -3, 102, 0, 2, -3, 0, ""},
         }) {
        Ball& b = addBall(k.x, k.y, k.dx, k.dy);
        updateBalls();
        const std::string at = " of a ball from " + std::to_string(k.x) + "," +
                               std::to_string(k.y) + " moving " + std::to_string(k.dx) + "," +
                               std::to_string(k.dy);
        EXPECT_EQ(b.x, k.wantX) << "x" << at;
        EXPECT_EQ(b.y, k.wantY) << "y" << at;
        EXPECT_EQ(b.dx, k.wantDx) << "dx" << at;
        EXPECT_EQ(b.dy, k.wantDy) << "dy" << at;
        EXPECT_EQ(b.bounceCount, k.bounces) << "bounces" << at;
        EXPECT_EQ(b.bouncesSincePaddle, k.bounces) << "bounces since the paddle" << at;
        EXPECT_EQ(heard(), k.heard) << "the wall sound" << at;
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

TEST_F(Balls, PaddleBandIsItsTopSevenRows) {
    // The band x 288..352, y 450..457 of the paddle at 320 (width 64), against a ball 8 wide
    // and high, overlapping as rectsOverlap has it; only a falling ball is bounced.
    struct Case {
        int x, y, dy; // where the ball ends its move, and its dy
        bool bounced;
    };
    for (const Case& k :
         {Case{316, 441, 4, false}, Case{316, 442, 4, true}, Case{316, 456, 4, true},
          Case{316, 457, 4, false}, Case{279, 444, 4, false}, Case{280, 444, 4, true},
          Case{352, 444, 4, true}, Case{353, 444, 4, false}, Case{316, 448, 0, false}}) {
        Ball& b = addBall(k.x, k.y - k.dy, 0, k.dy);
        updateBalls();
        EXPECT_EQ(b.dy < 0, k.bounced) << "a ball at " << k.x << "," << k.y << " moving down "
                                       << k.dy << (k.bounced ? " bounces" : " passes");
        ballList.clear();
    }
}

TEST_F(Balls, PaddleIsMetWhereItStoodLastFrame) {
    // The paddle has moved to x 500 and up to y 400 since the last frame; the balls still
    // meet the captured position (320, 450).
    objects.paddleX = 500;
    objects.paddleY = 400;
    Ball& old = addBall(316, 440, 0, 4);
    updateBalls();
    EXPECT_LT(old.dy, 0) << "a ball over the paddle's last position bounces";
    ballList.clear();
    Ball& now = addBall(496, 388, 0, 4);
    updateBalls();
    EXPECT_EQ(now.dy, 4) << "a ball over the paddle's new position passes until the next frame";
    ballList.clear();
    objects.paddleHitX = 500;
    objects.paddleHitY = 400;
    Ball& next = addBall(496, 388, 0, 4);
    updateBalls();
    EXPECT_LT(next.dy, 0) << "the captured position decides the bounce";
}

TEST_F(BallSounds, PaddleHitSoundsAndRicochets) {
    // A ball at x 316 bounces off the paddle at pan (316 x 1.5625 - 500) = -6; above speed 7
    // it also ricochets: ricochet.wav (not restarted) and sparks of colour 176 that fall.
    struct Case {
        int x, speed, bounceCount, compatible;
        std::string heard;
        int sparks;
    };
    const std::string boing = restarted(SOUND_BOING, -6);
    const std::string ricochet = boing + ", play 15 pan -6 vol 0";
    // At x 284 the ball's centre is in the paddle's outer 7 %: 150 degrees, with a swish.
    const std::string swish = restarted(SOUND_BOING, -56) + ", " + restarted(SOUND_SWORDSWI, -56);
    // At x 346 it is in the outer 7 % on the right: 30 degrees, with a swish at pan 40.
    const std::string swishRight =
        restarted(SOUND_BOING, 40) + ", " + restarted(SOUND_SWORDSWI, 40);
    for (const Case& k : {Case{316, 7, 0, 0, boing, 0}, Case{316, 8, 0, 0, ricochet, 10},
                          Case{316, 8, 0, 1, ricochet, 6}, Case{316, 7, 41, 0, ricochet, 10},
                          Case{284, 5, 0, 0, swish, 0}, Case{346, 5, 0, 0, swishRight, 0}}) {
        display.compatibleMode = k.compatible;
        sparkList.clear();
        Ball& b = addBall(k.x, 440, 0, 4, k.speed);
        b.bounceCount = k.bounceCount;
        updateBalls();
        const std::string what = "a paddle hit at x " + std::to_string(k.x) + ", speed " +
                                 std::to_string(k.speed) + ", " + std::to_string(k.bounceCount) +
                                 " bounces, compatible " + std::to_string(k.compatible);
        EXPECT_EQ(heard(), k.heard) << "the sounds of " << what;
        EXPECT_EQ(sparkList.size(), k.sparks) << "the ricochet sparks of " << what;
        for (auto* s = sparkList.head; s != nullptr; s = s->next) {
            EXPECT_EQ(s->x, b.x) << "ricochet sparks start at the ball";
            EXPECT_EQ(s->y, b.y) << "ricochet sparks start at the ball";
            EXPECT_TRUE(s->dx >= -3 && s->dx <= 3) << "a ricochet spark's dx " << s->dx;
            EXPECT_TRUE(s->dy >= -3 && s->dy <= -1) << "a ricochet spark rises: dy " << s->dy;
            EXPECT_EQ(s->colour, 176) << "ricochet sparks are colour 176";
            EXPECT_EQ(s->gravity, 1) << "ricochet sparks fall";
        }
        ballList.clear();
    }
}

TEST_F(BallSounds, ArmedBricksDropOnEveryPaddleHit) {
    effects.dropBricksArmed = 1;
    cellAt(3, 3) = 1;
    addBall(316, 440, 0, 4);
    updateBalls();
    EXPECT_EQ(cellAt(3, 4), 1) << "a paddle hit with falling bricks armed drops the bricks";
    EXPECT_EQ(effects.dropBricksArmed, 1) << "falling bricks stay armed";
    EXPECT_EQ(heard(), restarted(SOUND_ORCHBLAS, 0) + ", " + restarted(SOUND_BOING, -6));
    ballList.clear();
    addBall(316, 440, 0, 4);
    updateBalls();
    EXPECT_EQ(cellAt(3, 5), 1) << "the next paddle hit drops them again";
}

TEST_F(BallSounds, CaughtBallHums) {
    effects.catchOn = 1;
    addBall(316, 440, 0, 4);
    updateBalls();
    EXPECT_EQ(heard(), restarted(SOUND_HUMM, -6)) << "a caught ball hums where it is caught";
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
    effects.catchOn = 1;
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
    Ball& b = addBall(316, 300, 0, 0);
    b.held = 1;
    b.heldOffset = -4;
    objects.paddleX = 330;
    updateBalls();
    EXPECT_EQ(b.x, 326) << "a held ball keeps its offset from the paddle's centre";
    EXPECT_EQ(b.y, PADDLE_Y - BALL_SIZE) << "a held ball lies on the paddle";
    EXPECT_EQ(frameState.ballHeld, 1);
    EXPECT_EQ(b.held, 1);
    frameState.clickedThisFrame = 1;
    updateBalls();
    EXPECT_EQ(b.held, 0);
    EXPECT_EQ(b.angle, 105);
    EXPECT_EQ(b.x, 326);
    EXPECT_EQ(b.y, PADDLE_Y - BALL_SIZE);
    frameState.clickedThisFrame = 0;
    updateBalls();
    EXPECT_EQ(b.x, 325);
    EXPECT_EQ(b.y, PADDLE_Y - BALL_SIZE - 4);
}

TEST_F(Balls, VerticalProbesPutTheBallOnTheRowEdge) {
    // Moving up into row 5 (y 125..139): the ball's top goes to 140.
    cellAt(2, 5) = 1;
    board.bricksLeft = 1;
    Ball& up = addBall(90, 134, 0, -4);
    updateBalls();
    EXPECT_EQ(up.y, 140);
    EXPECT_EQ(up.dy, 4);
    EXPECT_EQ(cellAt(2, 5), 0);
    EXPECT_EQ(board.bricksLeft, 0);
    EXPECT_EQ(session.score, 10); // 2 x speed 5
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
    board.bricksLeft = 2;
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
    effects.throughOn = 1;
    struct Case {
        int x, y, dx, dy;
        int column, row;
    };
    for (const Case& k : {Case{90, 134, 0, -4, 2, 5}, Case{90, 118, 0, 4, 2, 5},
                          Case{113, 135, -3, 0, 2, 5}, Case{127, 141, 3, 0, 4, 6}}) {
        cellAt(k.column, k.row) = BRICK_INDESTRUCTIBLE;
        Ball& b = addBall(k.x, k.y, k.dx, k.dy);
        updateBalls();
        const std::string what =
            "a through-mode ball moving " + std::to_string(k.dx) + "," + std::to_string(k.dy);
        EXPECT_EQ(b.x, k.x + k.dx) << what << " keeps its course";
        EXPECT_EQ(b.y, k.y + k.dy) << what << " keeps its course";
        EXPECT_EQ(b.dx, k.dx) << what << " keeps its direction";
        EXPECT_EQ(b.dy, k.dy) << what << " keeps its direction";
        EXPECT_EQ(cellAt(k.column, k.row), 0) << what << " clears the brick it strikes";
        EXPECT_EQ(b.bounceCount, 1) << what << " counts the strike as a bounce";
        EXPECT_EQ(b.bouncesSincePaddle, 1) << what << " counts the strike as a bounce";
        ballList.clear();
    }
}

TEST_F(Balls, LowerSideProbeTurnsTheBallWhenTheUpperMisses) {
    // The upper probe (1 row down) lies in row 5, the lower (6 rows down) in row 6.
    struct Case {
        int x, dx, column;
    };
    for (const Case& k : {Case{113, -3, 2}, Case{127, 3, 4}}) {
        cellAt(k.column, 6) = 1;
        board.bricksLeft = 1;
        Ball& b = addBall(k.x, 134, k.dx, 0);
        updateBalls();
        EXPECT_EQ(cellAt(k.column, 6), 0) << "the lower side probe strikes, moving " << k.dx;
        EXPECT_EQ(b.dx, -k.dx) << "the lower side probe turns the ball, moving " << k.dx;
        ballList.clear();
    }
}

TEST_F(Balls, SideProbesLieFifteenAndEightyFiveHundredthsDownTheBall) {
    // A ball 20 high probes exactly 3 and 17 rows down (0.15 and 0.85 of its height). Rows 6
    // and 7 start at y 140 and 155; moving left, the probes lie in column 2.
    setSprite(NORMAL_BALL_SPRITE, BALL_SIZE, 20);
    struct Case {
        int y, row;
        bool turns;
        const char* what;
    };
    for (const Case& k : {Case{137, 5, false, "the upper probe 3 down lies in row 6, not row 5"},
                          Case{138, 7, true, "the lower probe 17 down reaches row 7"}}) {
        cellAt(2, k.row) = 1;
        board.bricksLeft = 1;
        Ball& b = addBall(113, k.y, -3, 0);
        updateBalls();
        EXPECT_EQ(b.dx, k.turns ? 3 : -3) << k.what;
        EXPECT_EQ(cellAt(2, k.row), k.turns ? 0 : 1) << k.what;
        cellAt(2, k.row) = 0;
        ballList.clear();
    }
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
    for (int through : {0, 1}) {
        clearGameLists();
        effects.throughOn = through;
        board.bricksLeft = 0;
        session.score = 0;
        cellAt(2, 5) = BRICK_INDESTRUCTIBLE;
        Ball& b = addBall(90, 134, 0, -4);
        b.sprite = FIREBALL_SPRITE;
        EXPECT_EQ(probeBrick(94, 130), 1);
        EXPECT_EQ(cellAt(2, 5), BRICK_EXPLOSIVE) << "a fireball makes what it touches explosive";
        EXPECT_EQ(board.bricksLeft, 1) << "an indestructible brick turned explosive counts";
        EXPECT_EQ(explosionQueue.size(), 1) << "the struck brick's explosion is queued";
        EXPECT_EQ(session.score, 10);
        // The blast (48 pixels) is centred on the point struck; none in through mode.
        ASSERT_EQ(blastList.size(), through == 1 ? 0 : 1)
            << "a fireball's blast, through mode " << through;
        if (through == 0) {
            EXPECT_EQ(blastList.head->x, 94 - 24) << "the blast lies around the point struck";
            EXPECT_EQ(blastList.head->y, 130 - 23) << "the blast lies around the point struck";
        }
    }
}

TEST_F(Balls, FireballLeavesATrailOfSparks) {
    // A spark with a chance of 1 in (11 - speed), or (14 - speed) in compatible mode: always
    // at speed 10 (13), not always at speed 9 (12).
    struct Case {
        int compatible, speed;
        bool everyFrame;
    };
    for (const Case& k :
         {Case{0, 10, true}, Case{0, 9, false}, Case{1, 13, true}, Case{1, 12, false}}) {
        display.compatibleMode = k.compatible;
        sparkList.clear();
        Ball& b = addBall(300, 300, 5, -3, k.speed);
        b.sprite = FIREBALL_SPRITE;
        for (int i = 0; i < 20; ++i) {
            updateBalls();
        }
        EXPECT_EQ(sparkList.size() == 20, k.everyFrame)
            << sparkList.size() << " trail sparks in 20 frames at speed " << k.speed
            << ", compatible " << k.compatible;
        EXPECT_GT(sparkList.size(), 0);
        for (auto* s = sparkList.head; s != nullptr; s = s->next) {
            EXPECT_EQ(s->dx, 2) << "a trail spark moves at half the ball's dx";
            EXPECT_EQ(s->dy, -1) << "a trail spark moves at half the ball's dy, truncated";
            EXPECT_EQ(s->colour, 95) << "trail sparks are colour 95";
            EXPECT_EQ(s->gravity, 0) << "trail sparks do not fall";
        }
        const Spark& last = *sparkList.tail;
        EXPECT_TRUE(!k.everyFrame || (last.x >= b.x && last.x < b.x + BALL_SIZE && last.y >= b.y &&
                                      last.y < b.y + BALL_SIZE))
            << "a trail spark starts inside the ball";
        ballList.clear();
    }
}

TEST_F(Balls, CapsulesLeaveWithTheBallsVelocityBeforeItTurns) {
    cellAt(2, 5) = 1;
    board.bricksLeft = 1;
    Ball& b = addBall(90, 135, 3, -5);
    updateBalls();
    EXPECT_EQ(b.dy, 5) << "the ball turns on the brick";
    EXPECT_EQ(frameState.capsuleLaunchDx, 3) << "a released capsule takes the ball's dx";
    EXPECT_EQ(frameState.capsuleLaunchDy, -2)
        << "a released capsule takes half the ball's dy, truncated";
    ballList.clear();
    // Off the paddle the ball leaves at 105 degrees, speed 5: (-1, -4).
    addBall(316, 440, 0, 4);
    updateBalls();
    EXPECT_EQ(frameState.capsuleLaunchDx, -1)
        << "the capsule launch is taken after the paddle bounce";
    EXPECT_EQ(frameState.capsuleLaunchDy, -2)
        << "the capsule launch is taken after the paddle bounce";
}

TEST_F(Balls, VerticalProbeLiesAtTheBallsCentre) {
    // A ball moving to x 103 has its centre (107) in column 2 and its right edge (111) in
    // column 3; moving left, its side probes (x 101) stay in column 2.
    for (int dy : {-4, 4}) {
        for (int column : {2, 3}) {
            cellAt(column, 5) = 1;
            board.bricksLeft = 1;
            addBall(104, dy < 0 ? 134 : 118, -1, dy);
            updateBalls();
            EXPECT_EQ(cellAt(column, 5) == 0, column == 2)
                << "the probe moving " << dy << " strikes only the column of the ball's centre";
            cellAt(column, 5) = 0;
            ballList.clear();
        }
    }
}

TEST_F(Balls, LosingTheFirstBallSkipsTheSecond) {
    addBall(300, 470, 0, 5);
    Ball& second = addBall(300, 200, 2, 2);
    updateBalls();
    ASSERT_EQ(ballList.size(), 1);
    EXPECT_EQ(second.x, 300);
    EXPECT_EQ(second.y, 200);
    EXPECT_EQ(objects.ballCount, 1);
    updateBalls();
    EXPECT_EQ(second.x, 302);
}

TEST_F(Balls, LongBouncingWithoutThePaddleWeakensTheBoard) {
    // More than 300 bounces without the paddle: the wall bounce here makes 300 or 301.
    for (auto [before, weakened] : {std::pair{299, false}, {300, true}}) {
        cellAt(10, 10) = BRICK_INDESTRUCTIBLE;
        board.bricksLeft = 0;
        Ball& b = addBall(21, 200, -3, 2);
        b.bouncesSincePaddle = before;
        updateBalls();
        EXPECT_EQ(b.bouncesSincePaddle, weakened ? 0 : 300) << before + 1 << " bounces";
        EXPECT_EQ(cellAt(10, 10), weakened ? 20 : BRICK_INDESTRUCTIBLE)
            << "the board is weakened after " << before + 1 << " bounces only if over 300";
        EXPECT_EQ(board.bricksLeft, weakened ? 1 : 0);
        ballList.clear();
    }
}

TEST_F(Balls, NewBallLiesOnThePaddle) {
    // A ball's memory is not cleared by its list: leave a lost ball's values behind first.
    static_cast<Ball&>(addBall(50, 60, 7, 8, 9)) =
        Ball{50, 60, 7, 8, ALT_BALL_SPRITE, 45, 9, 999, 1, 17, 999};
    ballList.clear();
    objects.ballCount = 0;
    objects.paddleX = 200;
    newBall();
    const Ball& b = *ballList.current;
    EXPECT_EQ(objects.ballCount, 1);
    EXPECT_EQ(b.x, 201);
    EXPECT_EQ(b.y, PADDLE_Y - BALL_SIZE);
    EXPECT_EQ(b.speed, 5);
    EXPECT_EQ(b.sprite, NORMAL_BALL_SPRITE);
    EXPECT_EQ(b.angle, 75); // centre 205 of 168..232
    EXPECT_EQ(b.dx, 1) << "launched at 75 degrees, speed 5";
    EXPECT_EQ(b.dy, -4) << "launched at 75 degrees, speed 5";
    EXPECT_EQ(b.bounceCount, 0) << "a new ball has no bounces";
    EXPECT_EQ(b.bouncesSincePaddle, 0) << "a new ball has no bounces";
    EXPECT_EQ(b.held, 0) << "startLevel, not newBall, marks the ball held";
    EXPECT_EQ(b.heldOffset, 0);
}

} // namespace
} // namespace game_test
