// Capsules: release odds and kinds, flight, loss and catch zone, and the effects on the paddle
// and the balls.
#include "fixture.h"
#include "services/random.h"

#include <cstring>
#include <vector>

namespace effects_test {
namespace {

using Capsules = PlayField;

// The odds a player meets (a capsule from two eligible bricks in ten; kinds 2 to 9, 11, 12 and
// 15 to 18 one in 19 each, expand two in 19, an extra life and the next board one in 95 each,
// death 13 in 95, kind 14 never) follow from these two tables, which hold every draw: the
// release's randomBelow(10), then after the fifteen sparks' four draws each c =
// randomBelow(19), and for c of 0 or 1 a following randomBelow(5). The states are the first
// that give each draw, worked out by hand from the generator (state * 214013 + 2531011, bits
// 16-30).
TEST_F(Capsules, AReleaseComesOnADrawOfZeroOrOneInTen) {
    // Indexed by the draw each state yields, so states[draw] sets up a release draw of exactly
    // draw. For example, state 16 gives draw 0 and one capsule, and state 35 gives draw 2 and
    // none.
    const std::uint32_t states[10] = {16, 1, 35, 20, 5, 2, 24, 12, 3, 31}; // draws 0 to 9
    for (int draw = 0; draw < 10; ++draw) {
        // The capsule list, the capsule count and the sparks are emptied on each pass. A capsule
        // still in flight blocks any release, and sparks from an earlier release would pile up.
        capsuleList.clear();
        objects.capsuleCount = 0;
        sparkList.clear();
        setRandomState(states[draw]);
        // Column 5, row 5, with the brick's velocity (0, -2) handed on to the capsule.
        trySpawnCapsule(5, 5, 0, -2);
        EXPECT_EQ(objects.capsuleCount, draw <= 1 ? 1 : 0)
            << "a release draw of " << draw << " in 10 " << (draw <= 1 ? "releases" : "does not");
    }
}

TEST_F(Capsules, EachKindComesFromItsDraws) {
    struct Case {
        std::uint32_t state;
        int kind;
        const char* draw;
    };
    // Draws 0 and 1 lead to a second draw below five: 1 gives an extra life or the next board, and
    // anything else gives death. Draws 10 and 14 both give expand, so expand has two chances in 19
    // and kind 14 has none.
    const Case cases[] = {
        {249, CAPSULE_EXTRA_LIFE, "0, then a 1 in five: an extra life"},
        {604, CAPSULE_DEATH, "0, then no 1 in five: death"},
        {77, CAPSULE_NEXT_BOARD, "1, then a 1 in five: the next board"},
        {99, CAPSULE_DEATH, "1, then no 1 in five: death"},
        {10, 2, "2 stays 2"},
        {19, 3, "3 stays 3"},
        {111, 4, "4 stays 4"},
        {59, 5, "5 stays 5"},
        {7, 6, "6 stays 6"},
        {151, 7, "7 stays 7"},
        {108, 8, "8 stays 8"},
        {56, 9, "9 stays 9"},
        {4, CAPSULE_EXPAND, "10: expand"},
        {28, 11, "11 stays 11"},
        {105, CAPSULE_SPLIT, "12 stays split"},
        {53, CAPSULE_DEATH, "13 stays death"},
        {1, CAPSULE_EXPAND, "14: expand"},
        {252, 15, "15 stays 15"},
        {102, 16, "16 stays 16"},
        {50, 17, "17 stays 17"},
        {13, 18, "18 stays 18"},
    };
    for (const Case& c : cases) {
        capsuleList.clear();
        objects.capsuleCount = 0;
        sparkList.clear();
        setRandomState(c.state);
        trySpawnCapsule(5, 5, 0, -2);
        // ASSERT ends the test here if no capsule came, before capsuleList.current is read below.
        ASSERT_EQ(objects.capsuleCount, 1) << "state " << c.state << " releases a capsule";
        EXPECT_EQ(capsuleList.current->kind, c.kind)
            << "the kind drawn from state " << c.state << ": " << c.draw;
        EXPECT_EQ(capsuleList.current->sprite, c.kind + 35)
            << "a capsule of kind " << c.kind << " is sprite 35 + its kind";
    }
}

TEST_F(Capsules, ReleaseStartsAtTheCellWithSparksAndTheBrickVelocity) {
    // releasingState() gives a state whose first draw releases. It is kept so the same release can
    // be made twice, once in each spark mode.
    const std::uint32_t state = releasingState();
    setRandomState(state);
    trySpawnCapsule(3, 7, -4, -3);
    ASSERT_EQ(objects.capsuleCount, 1);
    const Capsule& c = *capsuleList.current;
    // Column 3 gives 30 x 3 + 19 = 109, and row 7 gives 50 + 15 x 7 = 155.
    EXPECT_EQ(c.x, 30 * 3 + 19); // one pixel left of the cell
    EXPECT_EQ(c.y, 50 + 15 * 7);
    // The capsule takes the brick's velocity unchanged and starts with its fall counter at zero.
    EXPECT_EQ(c.dx, -4);
    EXPECT_EQ(c.dy, -3);
    EXPECT_EQ(c.fallCounter, 0);
    // A release makes fifteen sparks in the normal mode; with display.compatibleMode set, the same
    // state makes eight.
    EXPECT_EQ(sparkList.size(), 15);
    display.compatibleMode = 1;
    capsuleList.clear();
    objects.capsuleCount = 0;
    sparkList.clear();
    // The same state again, so the mode is the only difference from the first release.
    setRandomState(state);
    trySpawnCapsule(3, 7, -4, -3);
    EXPECT_EQ(sparkList.size(), 8);
}

// A capsule in flight blocks a release, yet the release draw is still taken. The generator
// therefore moves on exactly as far as it would without the capsule.
TEST_F(Capsules, NoneWhileOneIsInFlightButTheDrawIsStillMade) {
    addCapsule(CAPSULE_GUNS, 300, 100, 0, 1);
    for (std::uint32_t state = 1; state < 50; ++state) {
        // For each state the generator runs once through trySpawnCapsule and once through a single
        // randomNext. The two states afterwards must match, so the blocked release uses one draw
        // and no more.
        setRandomState(state);
        trySpawnCapsule(5, 5, 0, -2);
        setRandomState(state);
        randomNext();
        const std::uint32_t afterOneDraw = randomState();
        setRandomState(state);
        trySpawnCapsule(5, 5, 0, -2);
        EXPECT_EQ(randomState(), afterOneDraw);
    }
    // Only the capsule added above remains and no spark was made, since none of the 49 states
    // released a capsule.
    EXPECT_EQ(capsuleList.size(), 1);
    EXPECT_EQ(sparkList.size(), 0);
}

TEST_F(Capsules, FlightRisesHangsAndFalls) {
    // Moves the catch point far to the left so the capsule is never caught while it flies.
    objects.paddleHitX = -1000; // out of reach
    Capsule& c = addCapsule(CAPSULE_GUNS, 300, 300, 0, -3);
    int y = 300;
    // dy goes up by one every 21 frames: -3 for frames 1 to 21, -2 for 22 to 42, -1 for 43 to 63
    // and 0 for 64 to 84. The capsule thus rises 21 x (3 + 2 + 1) = 126 pixels to y 174 and then
    // hangs.
    for (int frame = 1; frame <= 84; ++frame) {
        updateCapsules();
        y += frame <= 21 ? -3 : frame <= 42 ? -2 : frame <= 63 ? -1 : 0;
        ASSERT_EQ(c.y, y) << "frame " << frame;
        // At frame 21 the move was still -3 but dy already reads -2. The speed change comes after
        // the move and only shows in the next frame.
        if (frame % 21 == 0) {
            EXPECT_EQ(c.dy, -3 + frame / 21) << "frame " << frame;
        }
    }
}

TEST_F(Capsules, BounceOffWallsAndTop) {
    objects.paddleHitX = -1000;
    // From (22, 5) with (-5, -7) the capsule would reach (17, -2). It is put back on the left
    // limit 20 and the top limit 0, with both components reversed.
    Capsule& left = addCapsule(CAPSULE_GUNS, 22, 5, -5, -7);
    updateCapsules();
    EXPECT_EQ(left.x, 20);
    EXPECT_EQ(left.dx, 5);
    EXPECT_EQ(left.y, 0);
    EXPECT_EQ(left.dy, 7);
    capsuleList.clear();
    // One pixel short of the right limit and moving 4 right, the capsule overshoots. It is set on
    // 619 - CAPSULE_WIDTH and dx becomes -4.
    Capsule& right = addCapsule(CAPSULE_GUNS, 619 - CAPSULE_WIDTH - 1, 200, 4, 0);
    updateCapsules();
    EXPECT_EQ(right.x, 619 - CAPSULE_WIDTH);
    EXPECT_EQ(right.dx, -4);
}

TEST_F(Capsules, ReachingAWallExactlyIsNoBounce) {
    // x 20, x 619 less the width and y 0 are still inside: the capsule flies on.
    objects.paddleHitX = -1000;
    struct Case {
        int x, y, dx, dy;
    };
    // Each case moves exactly one pixel onto a limit and keeps its velocity; only passing a limit
    // bounces.
    for (const Case& k :
         {Case{21, 200, -1, 0}, Case{619 - CAPSULE_WIDTH - 1, 200, 1, 0}, Case{300, 1, 0, -1}}) {
        capsuleList.clear();
        Capsule& c = addCapsule(CAPSULE_GUNS, k.x, k.y, k.dx, k.dy);
        updateCapsules();
        EXPECT_EQ(c.dx, k.dx) << "no bounce on reaching " << c.x << "," << c.y;
        EXPECT_EQ(c.dy, k.dy) << "no bounce on reaching " << c.x << "," << c.y;
    }
}

TEST_F(Capsules, LostBelow478LessItsHeight) {
    objects.paddleHitX = -1000;
    // Starting one pixel above 478 - CAPSULE_HEIGHT with dy 1, the first update lands on the limit
    // and the capsule stays. The second update passes the limit and the capsule is removed.
    addCapsule(CAPSULE_GUNS, 300, 478 - CAPSULE_HEIGHT - 1, 0, 1);
    updateCapsules();
    EXPECT_EQ(objects.capsuleCount, 1); // exactly at 478 - h it stays
    updateCapsules();
    EXPECT_EQ(objects.capsuleCount, 0);
    EXPECT_EQ(capsuleList.size(), 0);
    // A lost capsule scores nothing; only a catch adds points.
    EXPECT_EQ(session.score, 0);
}

TEST_F(Capsules, CatchZoneIsThePaddlesTopSevenPixelsFiveShorterAtEachEnd) {
    // Paddle of 64 caught at x 320, y 450 (the paddle itself has moved on to x 100): the catch
    // zone runs from x 293 to 347 and from y 450 to 457. Overlap is the centre-distance test of
    // rectsOverlap, so a capsule 13 high is caught with its top from y 437 to 457.
    objects.paddleX = 100;
    // Gives the catch kind's sprite a height of 13, the height the cases below are worked from.
    setSprite(BRICK_SPRITE_BANK, CAPSULE_FIRST_SPRITE + CAPSULE_CATCH, CAPSULE_WIDTH, 13);
    struct Case {
        int x, y;
        bool caught;
    };
    // Pairs at each edge, one caught and one a pixel past. The capsule's right edge at 293, its
    // left edge at 347, and its top at 437 or 457 are caught; 292, 348, 436 and 458 miss.
    for (const Case& k :
         {Case{293 - CAPSULE_WIDTH, 445, true}, Case{292 - CAPSULE_WIDTH, 445, false},
          Case{347, 445, true}, Case{348, 445, false}, Case{320, 445, true}, Case{320, 437, true},
          Case{320, 436, false}, Case{320, 457, true}, Case{320, 458, false}}) {
        capsuleList.clear();
        objects.capsuleCount = 0;
        // Score and catchOn are reset each case because a catch sets both, and only a caught
        // capsule should read 100 and 1.
        session.score = 0;
        effects.catchOn = 0;
        addCapsule(CAPSULE_CATCH, k.x, k.y, 0, 0);
        updateCapsules();
        EXPECT_EQ(objects.capsuleCount, k.caught ? 0 : 1)
            << "catch zone: capsule at " << k.x << "," << k.y;
        EXPECT_EQ(session.score, k.caught ? 100 : 0) << "a catch scores 100: " << k.x << "," << k.y;
        EXPECT_EQ(effects.catchOn, k.caught ? 1 : 0)
            << "catch zone: capsule at " << k.x << "," << k.y;
    }
}

TEST_F(Capsules, PaddleWidthsThroughExpandShrinkAndTiny) {
    struct Case {
        int kind, before, after;
    };
    const int b = BASE_WIDTH;
    // Expand doubles from b/2 and b but stops at 4b, so 3b goes to 4b. Shrink halves from 2b and
    // b, holds at b/2, and takes 4b to 3b. Tiny goes straight to b/2 from any width.
    for (const Case& k : {Case{CAPSULE_EXPAND, b / 2, b}, Case{CAPSULE_EXPAND, b, 2 * b},
                          Case{CAPSULE_EXPAND, 3 * b, 4 * b}, Case{CAPSULE_EXPAND, 4 * b, 4 * b},
                          Case{CAPSULE_SHRINK, 2 * b, b}, Case{CAPSULE_SHRINK, b, b / 2},
                          Case{CAPSULE_SHRINK, b / 2, b / 2}, Case{CAPSULE_SHRINK, 4 * b, 3 * b},
                          Case{CAPSULE_TINY, 4 * b, b / 2}, Case{CAPSULE_TINY, b, b / 2}}) {
        capsuleList.clear();
        objects.paddleWidth = k.before;
        // With the mouse at the right edge and the paddle against the right wall, placing the
        // paddle again lands it on the wall. For width w the expected x is therefore 618 - w/2.
        input.mouseX = 639;
        objects.paddleX = 618 - k.before / 2;
        addCapsule(k.kind, 300, 300, 0, 0);
        applyCapsule();
        EXPECT_EQ(objects.paddleWidth, k.after) << "kind " << k.kind << " from " << k.before;
        // The paddle is placed again at once against the right wall, where the mouse is.
        EXPECT_EQ(objects.paddleX, 618 - objects.paddleWidth / 2)
            << "the paddle placed again for its width";
    }
}

TEST_F(Capsules, PaddleCapsulesLaunchHeldBalls) {
    // Every kind that changes the paddle width also launches a held ball, clearing held and
    // sending it upward.
    for (int kind : {CAPSULE_EXPAND, CAPSULE_SHRINK, CAPSULE_TINY}) {
        ballList.clear();
        capsuleList.clear();
        objects.paddleWidth = BASE_WIDTH;
        // addBall takes x, y, dx, dy, speed and a held flag; this ball sits held on the paddle
        // with no velocity.
        Ball& held = addBall(objects.paddleX + 5, PADDLE_Y - BALL_SIZE, 0, 0, 5, 1);
        addCapsule(kind, 300, 300, 0, 0);
        applyCapsule();
        EXPECT_EQ(held.held, 0) << kind;
        EXPECT_LT(held.dy, 0) << kind;
    }
}

TEST_F(Capsules, SplitMirrorsEveryBallAndSlowsAHeldTwin) {
    // Two free balls at speeds 6 and 9, then two held ones at speeds 5 and 4.
    addBall(100, 200, 3, -4, 6, 0);
    addBall(200, 300, -5, 2, 9, 0);
    addBall(objects.paddleX, PADDLE_Y - BALL_SIZE, 0, 0, 5, 1);
    addBall(objects.paddleX, PADDLE_Y - BALL_SIZE, 0, 0, 4, 1);
    // The twins are appended after all the originals, in the same order, and splitList is emptied
    // again. Four balls become eight, with balls[i + 4] the twin of balls[i].
    splitBalls();
    EXPECT_EQ(objects.ballCount, 8);
    ASSERT_EQ(ballList.size(), 8);
    EXPECT_EQ(splitList.size(), 0);
    std::vector<Ball> balls;
    // next() returns 1 while it moves on to another ball, so the loop copies every ball in list
    // order.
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
    // Free twins keep their speed. A held twin is one slower with a floor of 4, so 5 gives 4 and 4
    // stays 4.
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
    // Slowing sets every ball to speed 4 and rebuilds dx and dy from the kept angle with the old
    // signs: (3, -5) becomes (2, -3) and (-3, 5) becomes (-2, 3). The alternate sprite goes back
    // to normal, while a fireball stays a fireball.
    slowDownBalls();
    EXPECT_EQ(up.speed, 4);
    EXPECT_EQ(up.dx, 2);
    EXPECT_EQ(up.dy, -3);
    EXPECT_EQ(down.dx, -2);
    EXPECT_EQ(down.dy, 3);
    EXPECT_EQ(down.sprite, NORMAL_BALL_SPRITE);
    EXPECT_EQ(fire.sprite, FIREBALL_SPRITE);
    EXPECT_EQ(up.angle, 60);
    // Speeding up takes speed 8 to 9 and the slowed ball from 4 to 6, again keeping angle and
    // signs. (2, -3) at 9 becomes (5, -7), and (-2, 3) at 6 becomes (-3, 5).
    up.speed = 8;
    speedUpBalls();
    EXPECT_EQ(up.speed, 9);
    EXPECT_EQ(up.dx, 5);
    EXPECT_EQ(up.dy, -7);
    EXPECT_EQ(down.speed, 6);
    EXPECT_EQ(down.dx, -3);
    EXPECT_EQ(down.dy, 5);
}

TEST_F(Capsules, ASpeedChangeCountsAStillComponentAsNegative) {
    // Angle 60 at speed 4 gives (2, -3) in size; a component of 0 keeps the negative sign.
    struct Case {
        int dx, dy, afterDx, afterDy;
    };
    // A zero component takes the negative sign: (0, 5) ends at (-2, 3), (3, 0) at (2, -3) and (0,
    // 0) at (-2, -3).
    for (const Case& k : {Case{0, 5, -2, 3}, Case{3, 0, 2, -3}, Case{0, 0, -2, -3}}) {
        ballList.clear();
        Ball& b = addBall(100, 200, k.dx, k.dy, 6, 0);
        slowDownBalls();
        EXPECT_EQ(b.dx, k.afterDx) << "slowing (" << k.dx << ", " << k.dy << "): 0 is negative";
        EXPECT_EQ(b.dy, k.afterDy) << "slowing (" << k.dx << ", " << k.dy << "): 0 is negative";
    }
}

TEST_F(Capsules, FlagKindsSetTheirFlagsAndScoreOnlyOnTheCatch) {
    struct Case {
        int kind;
        std::int32_t* flag;
    };
    // CAPSULE_FAST and CAPSULE_UNUSED both set speedUpPending.
    for (const Case& k :
         {Case{CAPSULE_SLOW, &effects.slowDownPending}, Case{CAPSULE_THROUGH, &effects.throughOn},
          Case{CAPSULE_FIREBALL, &effects.fireballPending}, Case{CAPSULE_GUNS, &effects.gunsOn},
          Case{CAPSULE_CATCH, &effects.catchOn}, Case{CAPSULE_SPLIT, &effects.splitPending},
          Case{CAPSULE_FAST, &effects.speedUpPending},
          Case{CAPSULE_UNUSED, &effects.speedUpPending},
          Case{CAPSULE_DROP, &effects.dropBricksArmed},
          Case{CAPSULE_ALT_BALL, &effects.altBallPending}}) {
        // Each case starts with its flag cleared, so the expected 1 comes from this capsule alone.
        capsuleList.clear();
        *k.flag = 0;
        addCapsule(k.kind, 300, 300, 0, 0);
        applyCapsule();
        EXPECT_EQ(*k.flag, 1) << "kind " << k.kind;
    }
    // applyCapsule adds no points for these kinds; the 100 for a catch is added by updateCapsules.
    EXPECT_EQ(session.score, 0);
}

// Three capsules act on the board itself, on the bricks they name and on no other: weaken makes
// the indestructible, hardening, invisible and several-hit bricks breakable (20, 20, 6 and 5),
// spread turns an explosive brick's four neighbours explosive, detonate sets off every
// explosive brick for 4 points each.
TEST_F(Capsules, WeakenSpreadAndDetonateChangeTheBoard) {
    struct Cell {
        int column, row, kind;
    };
    // One brick of each kind concerned, plus an explosive brick at (10, 10) with four empty
    // neighbours. A plain kind 1 brick at (15, 15) must come through every case unchanged.
    const Cell layout[] = {{2, 2, BRICK_INDESTRUCTIBLE},
                           {4, 4, BRICK_INVISIBLE},
                           {6, 6, BRICK_THREE_HITS},
                           {7, 6, BRICK_TWO_HITS},
                           {8, 8, BRICK_HARDENING},
                           {10, 10, BRICK_EXPLOSIVE},
                           {15, 15, 1}};
    struct Case {
        int kind;
        std::vector<Cell> changed;
        int bricksLeft; // 6 before: every brick but the indestructible one
        int score;
        bool queued; // the explosive brick's explosion waits in the queue
    };
    // Weaken adds one to bricksLeft for the indestructible brick it makes breakable (6 + 1 = 7).
    // Spread adds its four new bricks (6 + 4 = 10). Detonate leaves the grid and the count alone,
    // queues one explosion and scores 4 for the single explosive brick.
    const Case cases[] = {
        {CAPSULE_WEAKEN, {{2, 2, 20}, {4, 4, 6}, {6, 6, 5}, {7, 6, 5}, {8, 8, 20}}, 7, 0, false},
        {CAPSULE_SPREAD, {{9, 10, 8}, {11, 10, 8}, {10, 9, 8}, {10, 11, 8}}, 10, 0, false},
        {CAPSULE_DETONATE, {}, 6, 4, true},
    };
    for (const Case& k : cases) {
        // Empties the lists, the explosion queue among them, so each case starts with nothing
        // queued.
        clearGameLists();
        objects.capsuleCount = 0;
        session.score = 0;
        // The grid is 20 columns by 20 rows, with cell index column + 20 x row. All 400 cells are
        // compared, and each keeps its layout kind unless the case lists it.
        std::memset(board.brickGrid, 0, sizeof board.brickGrid);
        std::int8_t expected[400] = {};
        for (const Cell& c : layout) {
            board.brickGrid[c.column + 20 * c.row] = static_cast<std::int8_t>(c.kind);
            expected[c.column + 20 * c.row] = static_cast<std::int8_t>(c.kind);
        }
        for (const Cell& c : k.changed) {
            expected[c.column + 20 * c.row] = static_cast<std::int8_t>(c.kind);
        }
        board.bricksLeft = 6;
        addCapsule(k.kind, 300, 300, 0, 0);
        applyCapsule();
        for (int cell = 0; cell < 400; ++cell) {
            EXPECT_EQ(board.brickGrid[cell], expected[cell])
                << "capsule kind " << k.kind << " at column " << cell % 20 << ", row " << cell / 20;
        }
        EXPECT_EQ(board.bricksLeft, k.bricksLeft) << "bricks left after capsule kind " << k.kind;
        EXPECT_EQ(session.score, k.score)
            << "points of capsule kind " << k.kind << " besides its catch";
        ASSERT_EQ(explosionQueue.size(), k.queued ? 1 : 0)
            << "explosions queued by capsule kind " << k.kind;
        if (k.queued) {
            EXPECT_EQ(explosionQueue.head->column, 10) << "detonate sets off the explosive brick";
            EXPECT_EQ(explosionQueue.head->row, 10) << "detonate sets off the explosive brick";
        }
    }
}

using CapsuleSounds = PlayFieldWithSound;

TEST_F(CapsuleSounds, EachKindIsHeardWhereItIsCaught) {
    // Caught at x 400 (pan 125), the paddle itself at x 512 (pan 300). A capsule's own sound is
    // not stopped first; the death capsule is heard only as the lost life's explosion.
    struct Case {
        int kind;
        const char* heard;
    };
    for (const Case& k : {
             Case{CAPSULE_EXTRA_LIFE, "play 13 pan 125 vol 0"},
             Case{CAPSULE_NEXT_BOARD, "play 8 pan 125 vol 0"},
             Case{CAPSULE_WEAKEN, "play 8 pan 125 vol 0"},
             Case{CAPSULE_SLOW, "play 8 pan 125 vol 0"},
             Case{CAPSULE_SPREAD, "play 8 pan 125 vol 0"},
             Case{CAPSULE_THROUGH, "play 8 pan 125 vol 0"},
             Case{CAPSULE_DETONATE, "play 8 pan 125 vol 0"},
             Case{CAPSULE_FIREBALL, "play 8 pan 125 vol 0"},
             Case{CAPSULE_GUNS, "play 8 pan 125 vol 0"},
             Case{CAPSULE_CATCH, "play 8 pan 125 vol 0"},
             Case{CAPSULE_EXPAND, "play 10 pan 125 vol 0"},
             Case{CAPSULE_SHRINK, "play 11 pan 125 vol 0"},
             Case{CAPSULE_SPLIT, "play 12 pan 125 vol 0"},
             Case{CAPSULE_DEATH, "stop 14 pan 0 vol 0, play 14 pan 300 vol 0"},
             Case{CAPSULE_UNUSED, "play 9 pan 125 vol 0"},
             Case{CAPSULE_FAST, "play 9 pan 125 vol 0"},
             Case{CAPSULE_TINY, "play 11 pan 125 vol 0"},
             Case{CAPSULE_DROP, "play 9 pan 125 vol 0"},
             Case{CAPSULE_ALT_BALL, "play 9 pan 125 vol 0"},
         }) {
        // Lives, board state and paddle are reset each case. Extra life, death and next board
        // change the first two, and expand, shrink and tiny change the paddle width.
        capsuleList.clear();
        objects.capsuleCount = 0;
        session.score = 0;
        session.lives = 3;
        board.boardIndex = 0;
        board.levelOver = board.levelCompleted = 0;
        objects.paddleWidth = BASE_WIDTH;
        // The catch point at (420, PADDLE_Y) puts a capsule at (400, 440) inside the catch zone on
        // the first update.
        objects.paddleHitX = 420;
        objects.paddleHitY = PADDLE_Y;
        objects.paddleX = 512;
        input.mouseX = 512;
        addCapsule(k.kind, 400, 440, 0, 0);
        updateCapsules();
        EXPECT_EQ(objects.capsuleCount, 0) << "kind " << k.kind;
        EXPECT_EQ(session.score, 100) << "catching kind " << k.kind << " scores 100";
        EXPECT_EQ(heard(), k.heard) << "the sound of capsule kind " << k.kind;
    }
    screenChangePending = 0;
}

TEST_F(CapsuleSounds, NextBoardEndsTheBoardAndDeathCostsALife) {
    // Two balls are still in play, yet the death capsule takes a life at once.
    addBall(100, 100, 3, -3, 5, 0);
    addBall(200, 100, 3, -3, 5, 0);
    addCapsule(CAPSULE_DEATH, 300, 300, 0, 0);
    applyCapsule();
    EXPECT_EQ(session.lives, 2) << "the death capsule costs a life with balls still in play";
    EXPECT_EQ(board.levelOver, 1) << "the death capsule ends the level";
    EXPECT_EQ(board.levelCompleted, 0) << "a lost life is no finished board";
    capsuleList.clear();
    board.levelOver = 0;
    // boardSet holds 400 cells per board. Marking cell 7 of board 4 makes the loaded board show a
    // brick at grid cell 7.
    std::memset(boardSet, 0, sizeof boardSet);
    boardSet[400 * 4 + 7] = 1;
    // From board 3 the capsule moves to board 4 and sets both levelOver and levelCompleted.
    board.boardIndex = 3;
    addCapsule(CAPSULE_NEXT_BOARD, 300, 300, 0, 0);
    applyCapsule();
    EXPECT_EQ(board.boardIndex, 4) << "the next-board capsule moves on a board";
    EXPECT_EQ(board.levelOver + board.levelCompleted, 2)
        << "the next-board capsule finishes the board";
    EXPECT_EQ(board.brickGrid[7], 1) << "the next board is loaded";
}

TEST_F(CapsuleSounds, ReleaseBangsAtTheCellAndBouncesThumpWhereTheyHappen) {
    const std::uint32_t state = releasingState();
    setRandomState(state);
    // Column 3, row 7 starts the capsule at x 109, as in the release test above.
    trySpawnCapsule(3, 7, 0, 0);
    // The capsule starts at x 109: pan trunc(109 x 1.5625 - 500).
    EXPECT_EQ(heard(), "stop 2 pan 0 vol 0, play 2 pan -329 vol 0") << "the release's bang";
    objects.paddleHitX = -1000;
    capsuleList.clear();
    // From 22 moving 5 left the capsule stops at 20, which gives pan trunc(31.25 - 500) = -468.
    addCapsule(CAPSULE_GUNS, 22, 200, -5, 0);
    updateCapsules();
    EXPECT_EQ(heard(), "stop 4 pan 0 vol 0, play 4 pan -468 vol 0") << "left wall, at x 20";
    capsuleList.clear();
    // From 590 moving 5 right the capsule stops on the right limit, whose pan works out to 426.
    addCapsule(CAPSULE_GUNS, 590, 200, 5, 0);
    updateCapsules();
    // Each stop reports the pan of that channel's last play, so this stop shows the left wall's
    // -468.
    EXPECT_EQ(heard(), "stop 4 pan -468 vol 0, play 4 pan 426 vol 0")
        << "right wall, at x 619 less the width";
    capsuleList.clear();
    // From (300, 2) with (4, -5) the capsule bounces off the top at x 304: 304 x 1.5625 = 475, so
    // the pan is -25.
    addCapsule(CAPSULE_GUNS, 300, 2, 4, -5);
    updateCapsules();
    EXPECT_EQ(heard(), "stop 4 pan 426 vol 0, play 4 pan -25 vol 0") << "top, at x 304";
}

TEST_F(Capsules, ReleaseSparksComeFromTheCellInTheirDrawOrder) {
    // From state 1 (whose first draw releases): each spark draws dy = 2 - (0..6),
    // dx = 4 - (0..8), a y offset 0..14 and an x offset 0..29 from the cell's (109, 155), in
    // that order. The first four worked out by hand from the generator:
    setRandomState(1);
    trySpawnCapsule(3, 7, 0, 0);
    ASSERT_EQ(sparkList.size(), 15) << "a release makes fifteen sparks";
    // Each spark is (x, y, dx, dy). The first, at (138, 165), sits at the far right of the cell's
    // 30 columns.
    expectFirstSparks({{138, 165, -3, 1}, {131, 158, 1, 0}, {110, 160, -4, -4}, {134, 166, -3, -4}},
                      "release");
    // Every spark lies within x 109 to 109 + 29 and y 155 to 155 + 14, with dx from -4 to 4 and dy
    // from -4 to 2.
    expectSparksWithin({109, 138, 155, 169, -4, 4, -4, 2}, "release");
}

TEST_F(Capsules, DrawnWithoutAColourKeyAndTracked) {
    // The target is filled with colour 7 and the sprite with colour 0, so an opaque draw shows as
    // 0 over 7.
    setTrackTarget(makeSurface(640, 480, 7));
    setSprite(BRICK_SPRITE_BANK, CAPSULE_FIRST_SPRITE + CAPSULE_GUNS, CAPSULE_WIDTH, CAPSULE_HEIGHT,
              0);
    resetDirtyRects();
    addCapsule(CAPSULE_GUNS, 300, 200, 0, 0);
    drawCapsules();
    EXPECT_EQ(pixelAt(trackTarget, 300, 200), 0) << "a capsule is drawn opaque";
    EXPECT_EQ(pixelAt(trackTarget, 300 + CAPSULE_WIDTH - 1, 200 + CAPSULE_HEIGHT - 1), 0);
    // The column just past the capsule keeps the background, so the draw covers exactly
    // CAPSULE_WIDTH columns.
    EXPECT_EQ(pixelAt(trackTarget, 300 + CAPSULE_WIDTH, 200), 7);
    EXPECT_EQ(dirtyLists[currentDirtyList].count, 1) << "a drawn capsule is erased next frame";
}

TEST_F(Capsules, ExpandLaunchesAHeldBallFromTheOldWidth) {
    // A held ball at the right end of a 64-wide paddle at x 320 (its centre at 349, 61 of the
    // 64 pixels) leaves at angle 30; measured on the expanded paddle (93 of 128) it would leave
    // at 60.
    Ball& held = addBall(344, PADDLE_Y - BALL_SIZE, 0, 0, 5, 1);
    addCapsule(CAPSULE_EXPAND, 300, 300, 0, 0);
    applyCapsule();
    EXPECT_EQ(held.angle, 30) << "held balls are launched before the paddle grows";
    EXPECT_EQ(objects.paddleWidth, 2 * BASE_WIDTH);
}

TEST_F(Capsules, ExtraLifeTakesTheGunsCatchAndThroughAway) {
    // dropBricksArmed is set as well, to show that an extra life leaves it alone.
    effects.gunsOn = effects.catchOn = effects.throughOn = effects.dropBricksArmed = 1;
    addCapsule(CAPSULE_EXTRA_LIFE, 300, 300, 0, 0);
    applyCapsule();
    EXPECT_EQ(session.lives, 4) << "an extra life";
    EXPECT_EQ(session.scoreShown, SCORE_REDRAW) << "the panel is redrawn with the new life";
    EXPECT_EQ(effects.gunsOn + effects.catchOn + effects.throughOn, 0)
        << "an extra life takes guns, catch and through";
    EXPECT_EQ(effects.dropBricksArmed, 1);
}

TEST_F(Capsules, FireballTurnsEveryBallIntoAFireball) {
    // One ball with the alternate sprite and one with its default sprite; both must end as
    // fireballs.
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
