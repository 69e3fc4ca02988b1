// Sparks, blasts, the bolt and the lightning's timing.
#include "fixture.h"

#include "platform/headless/headless.h"
#include "services/random.h"
#include "support/dirty_rects.h"

#include <vector>

namespace effects_test {
namespace {

using Sparks = PlayField;

using Blasts = PlayField;
using Lightning = PlayField;

// A spark is kept at spawn only within x 21 to 618 and y 1 to 478; 20, 619, 0 and 479 are refused.
TEST_F(Sparks, AreaLimitsAtSpawn) {
    struct Case {
        int x, y;
        bool kept;
    };
    for (const Case& k : {Case{20, 100, false}, Case{21, 100, true}, Case{618, 100, true},
                          Case{619, 100, false}, Case{100, 0, false}, Case{100, 1, true},
                          Case{100, 478, true}, Case{100, 479, false}, Case{618, 478, true}}) {
        sparkList.clear();
        // The last argument 0 leaves out the gravity that 1 turns on in the gravity test.
        spawnSpark(k.x, k.y, 0, 0, 16, 0);
        EXPECT_EQ(sparkList.size(), k.kept ? 1 : 0) << k.x << "," << k.y;
    }
}

TEST_F(Sparks, LeaveTheAreaAfterMoving) {
    struct Case {
        int x, y, dx, dy;
        bool kept;
    };
    // After a move the left and top limits are one wider than at spawn: x 20 and y 0 are kept,
    // while x 19 and y -1 are lost. x 619 and y 479 are lost as at spawn.
    for (const Case& k :
         {Case{618, 100, 1, 0, false}, Case{21, 100, -1, 0, true}, Case{21, 100, -2, 0, false},
          Case{100, 1, 0, -1, true}, Case{100, 1, 0, -2, false}, Case{100, 478, 0, 1, false}}) {
        sparkList.clear();
        spawnSpark(k.x, k.y, k.dx, k.dy, 16, 0);
        updateSparks();
        EXPECT_EQ(sparkList.size(), k.kept ? 1 : 0) << k.x << "," << k.y;
    }
}

TEST_F(Sparks, ClimbSevenColoursInThirtyFiveUpdates) {
    // Colour 176 climbs to 182. Four updates show 176 and five show each later colour, so 4 + 6 x
    // 5 = 34 updates are seen, and the 35th removes the spark.
    spawnSpark(300, 300, 0, 0, 176, 0);
    std::vector<int> colours;
    int updates = 0;
    while (sparkList.size() == 1) {
        updateSparks();
        ++updates;
        // Colours are recorded only while the spark survives the update, so the list has one entry
        // fewer than the update count.
        if (sparkList.size() == 1) {
            colours.push_back(sparkList.current->colour);
        }
    }
    EXPECT_EQ(updates, 35);
    // The first colour shows for 4 updates, each next one for 5.
    ASSERT_EQ(colours.size(), 34u);
    EXPECT_EQ(colours[3], 176);
    EXPECT_EQ(colours[4], 177);
    EXPECT_EQ(colours[8], 177);
    EXPECT_EQ(colours[9], 178);
    EXPECT_EQ(colours[33], 182);
}

TEST_F(Sparks, GravityAddsOneEverySixUpdates) {
    // The last argument 1 turns on gravity for this spark.
    spawnSpark(300, 300, 0, -4, 16, 1);
    std::vector<int> dys;
    for (int i = 0; i < 24; ++i) {
        updateSparks();
        dys.push_back(sparkList.current->dy);
    }
    // The move comes before the gravity step, so dy -4 moves the spark six times before the sixth
    // update ends at -3. The y therefore loses 6 x (4 + 3 + 2 + 1) = 60 over 24 updates.
    EXPECT_EQ(dys[4], -4);
    EXPECT_EQ(dys[5], -3);
    EXPECT_EQ(dys[11], -2);
    EXPECT_EQ(dys[17], -1);
    EXPECT_EQ(dys[23], 0);
    EXPECT_EQ(sparkList.current->y, 300 - 4 * 6 - 3 * 6 - 2 * 6 - 1 * 6);
}

TEST_F(Sparks, UpdatePassSkipsTheSparkAfterARemovedOne) {
    // This first spark leaves on its first move. The pass then skips the spark at 300, which stays
    // unmoved until the next pass, and moves the one at 400 to 401.
    spawnSpark(618, 100, 5, 0, 16, 0); // leaves at once
    spawnSpark(300, 100, 1, 0, 16, 0);
    spawnSpark(400, 100, 1, 0, 16, 0);
    updateSparks();
    ASSERT_EQ(sparkList.size(), 2);
    EXPECT_EQ(sparkList.head->x, 300); // waits for the next pass
    EXPECT_EQ(sparkList.tail->x, 401);
}

TEST_F(Sparks, DrawTwoByTwoBlocksIntoTheTrackTarget) {
    setTrackTarget(makeSurface(640, 480, 0));
    resetDirtyRects();
    // A spark at the bottom-right spawn limit and one at the top-left, in colours 119 and 16.
    spawnSpark(618, 478, 0, 0, 119, 0);
    spawnSpark(21, 1, 0, 0, 16, 0);
    drawSparks();
    for (int y : {478, 479}) {
        for (int x : {618, 619}) {
            EXPECT_EQ(pixelAt(trackTarget, x, y), 119);
        }
    }
    // Each block covers only (x, y) to (x + 1, y + 1). The pixels to the left of and above it, and
    // (23, 3) beside the second spark, stay 0.
    EXPECT_EQ(pixelAt(trackTarget, 617, 478), 0);
    EXPECT_EQ(pixelAt(trackTarget, 618, 477), 0);
    EXPECT_EQ(pixelAt(trackTarget, 22, 2), 16);
    EXPECT_EQ(pixelAt(trackTarget, 23, 3), 0);
    // No lock is left held once the sparks are drawn.
    EXPECT_EQ(trackTarget->locks, 0);
    // Each spark's dirty rectangle runs from (x, y) to (x + 2, y + 2).
    EXPECT_TRUE(test_support::inCurrentDirtyList(618, 478, 620, 480))
        << "a drawn spark is erased next frame";
    EXPECT_TRUE(test_support::inCurrentDirtyList(21, 1, 23, 3))
        << "a drawn spark is erased next frame";
}

TEST_F(Sparks, ALostTargetSkipsTheSparksForThisFrame) {
    setTrackTarget(makeSurface(640, 480, 0));
    // A lost target makes drawSparks return at once: no pixel is drawn, no lock is left and the
    // spark is kept for the next frame.
    trackTarget->lost = true;
    spawnSpark(300, 300, 0, 0, 119, 0);
    drawSparks(); // returns instead of waiting for the lock
    trackTarget->lost = false;
    EXPECT_EQ(pixelAt(trackTarget, 300, 300), 0);
    EXPECT_EQ(trackTarget->locks, 0);
    EXPECT_EQ(sparkList.size(), 1);
    drawSparks();
    EXPECT_EQ(pixelAt(trackTarget, 300, 300), 119);
}

TEST_F(Blasts, AreClampedIntoTheScreen) {
    struct Case {
        int px, py, x, y;
    };
    // The blast's corner is the point less (24, 23), clamped to x 0 to 595 and y 0 to 436. (630,
    // 470) gives (606, 447) and clamps to (595, 436); (5, 5) falls below zero and becomes (0, 0).
    for (const Case& k : {Case{5, 5, 0, 0}, Case{630, 470, 595, 436}, Case{620, 200, 595, 177},
                          Case{300, 200, 276, 177}, Case{24, 23, 0, 0}, Case{618, 455, 594, 432},
                          Case{619, 456, 595, 433}, Case{600, 460, 576, 436}}) {
        blastList.clear();
        startBlast(k.px, k.py);
        EXPECT_EQ(blastList.current->x, k.x) << k.px << "," << k.py;
        EXPECT_EQ(blastList.current->y, k.y) << k.px << "," << k.py;
        EXPECT_EQ(blastList.current->frame, 0);
    }
}

TEST_F(Blasts, ShowTwentyTwoFrames) {
    setTrackTarget(makeSurface(640, 480, 0));
    for (int i = 0; i < BLAST_FRAMES; ++i) {
        // Each of the 22 frames gets a 44 x 43 sprite in its own colour 1 + i, so the corner pixel
        // tells which frame was drawn.
        setSprite(BRICK_SPRITE_BANK, BLAST_FIRST_SPRITE + i, 44, 43, 1 + i);
    }
    startBlast(300, 200);
    int frames = 0;
    // Each update draws the current frame, and after the 22nd update the blast is removed and the
    // loop stops.
    while (blastList.size() > 0) {
        updateBlasts();
        ++frames;
        // Sprite 145 + i, filled with colour 1 + i, shows in the i-th frame at (276, 177).
        EXPECT_EQ(pixelAt(trackTarget, 276, 177), frames) << "blast sprite of frame " << frames;
        EXPECT_EQ(pixelAt(trackTarget, 275, 177), 0) << "blast drawn at its place";
    }
    EXPECT_EQ(frames, 22);
}

// The bolt's visible part at every edge of the screen.
TEST_F(Lightning, BoltIsClippedAtEveryEdge) {
    struct Case {
        int width, height, cx, cy;
        RECT source;
        int x, y;
    };
    for (const Case& k : {
             // The bolt's bottom goes at cy and its left 79 pixels left of cx, then it is clipped
             // to x 0 to 638 and y 0 to 478. For example, cx 35 and cy 57 put a 159 x 479 bolt at
             // (-44, -422), so the source starts at (44, 422) and the bolt at (0, 0).
             Case{159, 479, 35, 57, {44, 422, 159, 479}, 0, 0},    // left and top
             Case{159, 479, 605, 342, {0, 137, 113, 479}, 526, 0}, // right
             Case{159, 100, 300, 300, {0, 0, 159, 100}, 221, 200}, // nowhere
             Case{159, 100, 300, 500, {0, 0, 159, 79}, 221, 400},  // bottom
             Case{159, 100, 559, 300, {0, 0, 159, 100}, 480, 200}, // just inside the right
             Case{159, 100, 560, 300, {0, 0, 158, 100}, 481, 200}, // one past it
             Case{159, 100, 300, 100, {0, 0, 159, 100}, 221, 0},   // top exactly at 0
         }) {
        // At cx 560 the right edge would be 481 + 159 = 640, one past the limit, so the source
        // loses one column.
        setSprite(BOLT_SPRITE_BANK, BOLT_SPRITE, k.width, k.height);
        placeBolt(k.cx, k.cy);
        EXPECT_EQ(effects.boltX, k.x) << k.cx << "," << k.cy;
        EXPECT_EQ(effects.boltY, k.y) << k.cx << "," << k.cy;
        EXPECT_EQ(effects.boltSource.left, k.source.left) << k.cx << "," << k.cy;
        EXPECT_EQ(effects.boltSource.top, k.source.top) << k.cx << "," << k.cy;
        EXPECT_EQ(effects.boltSource.right, k.source.right) << k.cx << "," << k.cy;
        EXPECT_EQ(effects.boltSource.bottom, k.source.bottom) << k.cx << "," << k.cy;
    }
}

TEST_F(Lightning, BoltIsDrawnOnFourFrames) {
    setTrackTarget(makeSurface(640, 480, 0));
    // The bolt picture is 159 x 479 in colour 9, drawn over a target that starts at 0.
    setSprite(BOLT_SPRITE_BANK, BOLT_SPRITE, 159, 479, 9);
    // Colour 0 of the bolt's picture is see-through: one such pixel, shown at (1, 1).
    Sprite* bolt = spriteBanks[BOLT_SPRITE_BANK].sprites[BOLT_SPRITE];
    // Source pixel (45, 423) is one right of and one below the clipped source corner (44, 422), so
    // it lands on screen at (1, 1).
    bolt->surface->pixels[static_cast<size_t>(423) * bolt->surface->pitch + 45] = 0;
    trackTarget->pixels[static_cast<size_t>(1) * trackTarget->pitch + 1] = 5;
    resetDirtyRects();
    placeBolt(35, 57);
    // Four frames to draw; each drawBolt call uses up one.
    effects.boltFrames = 4;
    for (int i = 0; i < 4; ++i) {
        drawBolt();
    }
    EXPECT_EQ(effects.boltFrames, 0);
    // Drawing the bolt leaves the brick bank selected again.
    EXPECT_EQ(currentBank, BRICK_SPRITE_BANK);
    // The part left of the screen is cut off: 115 columns, 57 rows remain.
    EXPECT_EQ(pixelAt(trackTarget, 0, 0), 9);
    EXPECT_EQ(pixelAt(trackTarget, 114, 56), 9);
    EXPECT_EQ(pixelAt(trackTarget, 115, 56), 0);
    EXPECT_EQ(pixelAt(trackTarget, 114, 57), 0);
    EXPECT_EQ(pixelAt(trackTarget, 1, 1), 5) << "the bolt is drawn with its colour key";
    EXPECT_TRUE(test_support::inCurrentDirtyList(0, 0, 159, 479))
        << "the bolt is erased after its frames";
    // With the frames used up, a further drawBolt draws nothing.
    std::fill(trackTarget->pixels.begin(), trackTarget->pixels.end(), 0);
    drawBolt();
    EXPECT_EQ(pixelAt(trackTarget, 0, 0), 0);
}

TEST_F(Lightning, StrikesFortyToSixtySecondsAfterArming) {
    setSprite(BOLT_SPRITE_BANK, BOLT_SPRITE, 159, 479);
    board.brickGrid[4 + 20 * 6] = 1;
    board.brickGrid[10 + 20 * 2] = BRICK_INDESTRUCTIBLE;
    board.bricksLeft = 1;
    // The wait is 40000 ms plus the next random number below 20000; worked by hand from the
    // classic generator (state x 214013 + 2531011, bits 16-30) for these states, the shortest
    // and the longest wait among them.
    struct Draw {
        std::uint32_t state, wait;
    };
    const Draw draws[] = {{7919, 45898}, {15838, 58990}, {20057, 40000}, {16147, 59999}};
    // One start lies near the top of the 32-bit range, so lightningTime wraps and the wait is read
    // back by unsigned subtraction.
    for (std::uint32_t start : {5000u, 77777u, 0xFFFFF000u}) {
        for (const Draw& d : draws) {
            explosionQueue.clear();
            blastList.clear();
            sparkList.clear();
            // lightningTime 0 means unarmed, so the first updateLightning arms the strike at start
            // plus the wait.
            effects.lightningTime = 0;
            effects.boltFrames = 0;
            setRandomState(d.state);
            setHeadlessClock(start);
            updateLightning();
            const std::uint32_t wait = static_cast<std::uint32_t>(effects.lightningTime) - start;
            EXPECT_EQ(wait, d.wait) << "the strike comes 40 s plus a random number below 20000 ms "
                                       "after arming (random state "
                                    << d.state << ")";
            // One millisecond before the strike nothing happens. At the strike time it fires,
            // disarms and sets four bolt frames.
            setHeadlessClock(start + wait - 1);
            updateLightning();
            EXPECT_EQ(effects.boltFrames, 0);
            EXPECT_EQ(explosionQueue.size(), 0);
            setHeadlessClock(start + wait);
            updateLightning();
            EXPECT_EQ(effects.lightningTime, 0);
            EXPECT_EQ(effects.boltFrames, 4);
            ASSERT_EQ(explosionQueue.size(), 1);
            // (4, 6) is the only breakable brick; the indestructible one at (10, 2) is passed
            // over.
            EXPECT_EQ(explosionQueue.current->column, 4);
            EXPECT_EQ(explosionQueue.current->row, 6);
            ASSERT_EQ(blastList.size(), 1);
            // Centred on the brick: (30 x 4 + 35, 15 x 6 + 57), less the blast's offset.
            EXPECT_EQ(blastList.current->x, 155 - 24);
            EXPECT_EQ(blastList.current->y, 147 - 23);
            EXPECT_EQ(sparkList.size(), 30);
            // The bolt's left is the brick's centre x less 79, and its top is clipped to 0.
            EXPECT_EQ(effects.boltX, 155 - 79);
            EXPECT_EQ(effects.boltY, 0);
            EXPECT_EQ(currentBank, BRICK_SPRITE_BANK);
        }
    }
}

TEST_F(Lightning, StrikeAimsAtTheLastBrickFoundColumnByColumn) {
    setSprite(BOLT_SPRITE_BANK, BOLT_SPRITE, 159, 479);
    struct Brick {
        int column, row, kind;
    };
    struct Case {
        std::vector<Brick> bricks;
        int column, row;
    };
    // The scan runs column by column, and row by row within a column, and the last breakable brick
    // found is the target. Column 4 beats column 3, row 9 beats row 2 in the same column, (19, 19)
    // beats (0, 0), and the indestructible brick at (12, 19) is passed over.
    const std::vector<Case> cases = {
        {{{3, 10, 1}, {4, 2, 1}}, 4, 2},
        {{{4, 2, 1}, {4, 9, 5}}, 4, 9},
        {{{7, 0, 1}, {12, 19, BRICK_INDESTRUCTIBLE}}, 7, 0},
        {{{0, 0, 1}, {19, 19, 1}}, 19, 19},
    };
    for (const Case& k : cases) {
        std::memset(board.brickGrid, 0, sizeof board.brickGrid);
        for (const Brick& b : k.bricks) {
            board.brickGrid[b.column + 20 * b.row] = static_cast<std::int8_t>(b.kind);
        }
        clearGameLists();
        board.bricksLeft = 1;
        setHeadlessClock(1000);
        // lightningTime 999 with the clock at 1000 means the strike is already due.
        effects.lightningTime = 999;
        updateLightning();
        ASSERT_EQ(explosionQueue.size(), 1);
        EXPECT_EQ(explosionQueue.current->column, k.column) << "the strike's target";
        EXPECT_EQ(explosionQueue.current->row, k.row) << "the strike's target";
    }
}

TEST_F(Lightning, AStrikeWithNoBrickOnTheGridDoesNothing) {
    setSprite(BOLT_SPRITE_BANK, BOLT_SPRITE, 159, 479);
    board.brickGrid[3] = BRICK_INDESTRUCTIBLE;
    board.bricksLeft = 1;
    setHeadlessClock(1000);
    // This update arms the strike for 1000 + 40000 + at most 19999 = 60999 ms, so the clock at
    // 200000 makes it due.
    updateLightning();
    setHeadlessClock(200000);
    // The state is read before the strike to show that a strike with no target takes no random
    // draw.
    const std::uint32_t before = randomState();
    updateLightning();
    EXPECT_EQ(effects.lightningTime, 0);
    EXPECT_EQ(effects.boltFrames, 0);
    EXPECT_EQ(explosionQueue.size(), 0);
    EXPECT_EQ(blastList.size(), 0);
    EXPECT_EQ(sparkList.size(), 0);
    EXPECT_EQ(randomState(), before);
    EXPECT_EQ(board.brickGrid[3], BRICK_INDESTRUCTIBLE);
}

TEST_F(Lightning, StrikeSparksFlyFromTheBrickInTheirDrawOrder) {
    setSprite(BOLT_SPRITE_BANK, BOLT_SPRITE, 159, 479);
    board.brickGrid[4 + 20 * 6] = 1; // centre (155, 147)
    board.bricksLeft = 1;
    for (int compatible : {0, 1}) {
        clearGameLists();
        // Compatible mode halves the strike's sparks from 30 to 15, and the first four sparks are
        // the same in both modes.
        display.compatibleMode = compatible;
        setHeadlessClock(1000);
        effects.lightningTime = 900; // due
        // Each spark draws dy = 4 - (0..10), dx = 6 - (0..13), a y offset 0..14 and an x
        // offset 0..29 around the centre (-15, -7), in that order. From state 77, the first four
        // worked out by hand from the generator:
        setRandomState(77);
        updateLightning();
        ASSERT_EQ(sparkList.size(), compatible ? 15 : 30)
            << "strike sparks, compatible mode " << compatible;
        expectFirstSparks(
            {{164, 143, 2, 0}, {153, 143, -1, 2}, {162, 147, 3, -3}, {166, 143, 4, -4}}, "strike");
        // x runs from 155 - 15 = 140 to 140 + 29 = 169, and y from 147 - 7 = 140 to 154. dx runs
        // from 6 - 13 = -7 to 6, and dy from 4 - 10 = -6 to 4.
        expectSparksWithin({140, 169, 140, 154, -7, 6, -6, 4}, "strike");
    }
}

using LightningSounds = PlayFieldWithSound;

TEST_F(LightningSounds, TheHumGrowsTowardTheStrikeAndTheThunderclapEndsIt) {
    setSprite(BOLT_SPRITE_BANK, BOLT_SPRITE, 159, 479);
    board.brickGrid[4 + 20 * 6] = 1;
    board.bricksLeft = 1;
    setHeadlessClock(100000);
    // Attenuation: half the remaining milliseconds, at least 3, divided by 3, in hundredths of
    // a decibel.
    struct Case {
        int remaining;
        const char* heard;
    };
    // Worked cases: 5 ms halves to 2, is raised to 3 and gives 3 / 3 = 1, so the volume is -1.
    // 9000 gives 4500 / 3 = 1500, and 40000 gives 20000 / 3 = 6666 after truncation.
    for (const Case& k : {Case{5, "loop 21 pan 0 vol -1"}, Case{60000, "loop 21 pan 0 vol -10000"},
                          Case{9000, "loop 21 pan 0 vol -1500"}, Case{1, "loop 21 pan 0 vol -1"},
                          Case{40000, "loop 21 pan 0 vol -6666"}}) {
        effects.lightningTime = 100000 + k.remaining;
        updateLightning();
        EXPECT_EQ(heard(), k.heard) << "the hum " << k.remaining << " ms before the strike";
    }
    // With 0 ms left, the strike stops hum channel 21, which reports its last volume -6666, and
    // plays the clap on channel 22.
    effects.lightningTime = 100000;
    updateLightning();
    EXPECT_EQ(heard(), "stop 21 pan 0 vol -6666, play 22 pan 0 vol 0")
        << "the strike stops the hum and claps";
}

} // namespace
} // namespace effects_test
