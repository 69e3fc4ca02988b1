// Brick reactions by kind, flashes, explosions and their chains, and the whole-board changes.
#include "fixture.h"

namespace game_test {
namespace {

// Only the tests that listen load the game's sounds.
using Bricks = GameTest;
using BrickSounds = GameWithSound;

// Cell (6, 4) lies at x 200: its sounds are panned to (200 x 1.5625 - 500) = -187.
constexpr int CELL_PAN = -187;
constexpr int NO_SOUND = -1;

struct Reaction {
    int kind;
    int becomes;
    int countChange;
    int result;
    int flashSprite; // 0: no flash
    int sound;       // the slot restarted at the cell's pan
    int shown;       // the board picture of the cell right after the hit
};

void expectReaction(const Reaction& k) {
    clearGameLists();
    objects.capsuleCount = 1; // no capsule released: its bang is not the brick's sound
    test_support::takeSoundCalls();
    cellAt(6, 4) = static_cast<std::int8_t>(k.kind);
    board.bricksLeft = 10;
    setDrawTarget(display.frontSurface); // where the last explosion frame left it
    EXPECT_EQ(hitBrick(6, 4), k.result) << "what a hit on kind " << k.kind << " scores";
    EXPECT_EQ(cellAt(6, 4), k.becomes) << "what a hit turns kind " << k.kind << " into";
    EXPECT_EQ(board.bricksLeft, 10 + k.countChange) << "bricks left after a hit on kind " << k.kind;
    const std::string sound =
        k.sound == NO_SOUND ? "" : GameWithSound::restarted(k.sound, CELL_PAN);
    EXPECT_EQ(GameWithSound::heard(), sound) << "the sound of a hit on kind " << k.kind;
    EXPECT_EQ(GameTest::shownCell(6, 4), k.shown)
        << "the board picture shows the cell's new state at once (kind " << k.kind << ")";
    if (k.flashSprite == 0) {
        EXPECT_EQ(brickAnimList.size(), 0) << "kind " << k.kind << " does not flash";
        return;
    }
    ASSERT_EQ(brickAnimList.size(), 1) << "kind " << k.kind << " flashes";
    // How long each sprite shows is FlashShowsItsSpritesEverySecondUpdate's.
    const BrickAnim& a = *brickAnimList.head;
    EXPECT_EQ(a.sprite, k.flashSprite) << "the flash's first sprite, kind " << k.kind;
    EXPECT_EQ(a.x, 6) << "a flash holds its cell's column, kind " << k.kind;
    EXPECT_EQ(a.y, 4) << "a flash holds its cell's row, kind " << k.kind;
}

// Values that are no brick (23 and up, bytes read as negative) vanish silently; counted when the
// board began, they leave the count too, so that a board holding them can end.
TEST_F(BrickSounds, ReactionOfEveryKind) {
    constexpr int PICTURE = PICTURE_COLOUR;
    const Reaction reactions[] = {
        {0, 0, 0, 1, 0, NO_SOUND, PICTURE},
        {1, 0, -1, 1, 20, SOUND_WOWPULSE, PICTURE},
        {2, 2, 0, 0, 19, SOUND_AO_LASER, 4},
        {3, 4, 0, 1, 19, SOUND_EFFECT, 6},
        {4, 5, 0, 1, 19, SOUND_EFFECT, 7},
        {5, 0, -1, 1, 20, SOUND_WOWPULSE, PICTURE},
        {6, 0, -1, 1, 20, SOUND_WOWPULSE, PICTURE},
        {7, 6, 0, 1, 19, SOUND_GLASS, 8},
        {8, 8, 0, 1, 0, NO_SOUND, 9},
        {9, 0, -1, 1, 20, SOUND_WOWPULSE, PICTURE},
        {17, 0, -1, 1, 20, SOUND_WOWPULSE, PICTURE},
        {20, 0, -1, 1, 20, SOUND_WOWPULSE, PICTURE},
        {21, 2, -1, 1, 19, SOUND_EFFECT, 4},
        {22, 0, -1, 1, 20, SOUND_WOWPULSE, PICTURE},
        {23, 0, -1, 1, 0, NO_SOUND, PICTURE},
        {127, 0, -1, 1, 0, NO_SOUND, PICTURE},
        {-56, 0, -1, 1, 0, NO_SOUND, PICTURE},
    };
    for (const Reaction& k : reactions) {
        expectReaction(k);
    }
}

TEST_F(BrickSounds, ThroughModeClearsEveryKindButExplosive) {
    effects.throughOn = 1;
    constexpr int PICTURE = PICTURE_COLOUR;
    const Reaction reactions[] = {
        {2, 0, 0, 1, 19, SOUND_AO_LASER, PICTURE},
        {3, 0, -1, 1, 19, SOUND_EFFECT, PICTURE},
        {4, 0, -1, 1, 19, SOUND_EFFECT, PICTURE},
        {7, 0, -1, 1, 19, SOUND_GLASS, PICTURE},
        {21, 0, -1, 1, 19, SOUND_EFFECT, PICTURE},
        {1, 0, -1, 1, 20, SOUND_WOWPULSE, PICTURE},
        {8, 8, 0, 1, 0, NO_SOUND, 9},
    };
    for (const Reaction& k : reactions) {
        expectReaction(k);
    }
}

TEST_F(Bricks, InvisibleBrickShattersIntoGlassSparks) {
    struct Case {
        int compatible, sparks;
    };
    std::vector<int> speeds[2];
    for (const Case& k : {Case{0, 8}, Case{1, 4}}) {
        sparkList.clear();
        display.compatibleMode = k.compatible;
        cellAt(6, 4) = BRICK_INVISIBLE;
        hitBrick(6, 4);
        EXPECT_EQ(sparkList.size(), k.sparks)
            << "glass sparks of a revealed brick, compatible mode " << k.compatible;
        for (int i = 0; i < 20; ++i) {
            cellAt(6, 4) = BRICK_INVISIBLE;
            hitBrick(6, 4);
        }
        for (auto* s = sparkList.head; s != nullptr; s = s->next) {
            speeds[0].push_back(s->dx);
            speeds[1].push_back(s->dy);
            EXPECT_TRUE(s->x >= 200 && s->x < 230 && s->y >= 110 && s->y < 125)
                << "a glass spark starts inside the cell: " << s->x << "," << s->y;
            EXPECT_TRUE(s->dx >= -2 && s->dx <= 2 && s->dy >= -2 && s->dy <= 2)
                << "a glass spark flies at most 2 pixels a frame each way";
            EXPECT_EQ(s->colour, 119) << "glass sparks are colour 119";
            EXPECT_EQ(s->gravity, 1) << "glass sparks fall";
        }
    }
    for (std::vector<int>& v : speeds) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
        EXPECT_EQ(v, (std::vector<int>{-2, -1, 0, 1, 2}))
            << "glass sparks fly at -2..2 pixels a frame each way";
    }
}

TEST_F(Bricks, ThreeHitBrickNeedsThreeHits) {
    cellAt(1, 1) = BRICK_THREE_HITS;
    board.bricksLeft = 1;
    hitBrick(1, 1);
    hitBrick(1, 1);
    EXPECT_EQ(cellAt(1, 1), 5);
    EXPECT_EQ(board.bricksLeft, 1);
    hitBrick(1, 1);
    EXPECT_EQ(cellAt(1, 1), 0);
    EXPECT_EQ(board.bricksLeft, 0);
}

TEST_F(Bricks, StruckExplosiveBrickIsQueued) {
    cellAt(3, 3) = BRICK_EXPLOSIVE;
    hitBrick(3, 3);
    ASSERT_EQ(explosionQueue.size(), 1);
    EXPECT_EQ(explosionQueue.head->column, 3);
    EXPECT_EQ(explosionQueue.head->row, 3);
    EXPECT_EQ(frameState.explosionSoundPending, 1);
    processPendingExplosions();
    EXPECT_EQ(explosionQueue.size(), 0);
    EXPECT_EQ(frameState.explosionSoundPending, 0);
    EXPECT_EQ(brickAnimList.size(), 1);
    EXPECT_EQ(board.cellExploding[3 + 20 * 3], 1);
    EXPECT_EQ(session.score, 4);
}

TEST_F(Bricks, FlashShowsItsSpritesEverySecondUpdate) {
    struct Case {
        int kind;
        std::vector<int> shown; // the cell after each update, on the board and in the frame
    };
    const Case cases[] = {
        // Destroyed: sprite 20, then 21, then the empty cell.
        {1, {20, 20, 21, 21, PICTURE_COLOUR, PICTURE_COLOUR}},
        // Survives: sprite 19 over the brick, then the brick (sprite 4).
        {BRICK_INDESTRUCTIBLE, {19, 19, 4, 4}},
    };
    for (const Case& k : cases) {
        clearGameLists();
        cellAt(6, 4) = static_cast<std::int8_t>(k.kind);
        hitBrick(6, 4);
        std::vector<int> board;
        std::vector<int> frame;
        fillSurface(display.backSurface, 0);
        for (std::size_t i = 0; i < k.shown.size(); ++i) {
            setDrawTarget(display.frontSurface); // where an explosion frame leaves it
            updateBrickAnimations();
            board.push_back(shownCell(6, 4));
            frame.push_back(pixelAt(display.backSurface, 20 + 180 + 15, 50 + 60 + 7));
        }
        EXPECT_EQ(board, k.shown) << "the flash of kind " << k.kind << " on the board picture";
        EXPECT_EQ(frame, k.shown) << "the flash of kind " << k.kind << " reaches the frame";
        EXPECT_EQ(brickAnimList.size(), 0) << "the flash of kind " << k.kind << " ends";
    }
}

TEST_F(Bricks, ExplosionEmptiesItsCellOnTheThirdFrame) {
    cellAt(5, 5) = BRICK_EXPLOSIVE;
    board.bricksLeft = 1;
    startBrickExplosion(5, 5);
    std::vector<int> cells;
    std::vector<int> sprites;
    for (int frame = 1; frame <= 8; ++frame) {
        fillSurface(display.backSurface, 0);
        updateBrickAnimations();
        cells.push_back(cellAt(5, 5));
        sprites.push_back(pixelAt(display.backSurface, 20 + 150 + 5, 50 + 75 + 5));
    }
    EXPECT_EQ(cells, (std::vector<int>{8, 8, 0, 0, 0, 0, 0, 0}));
    // The eighth frame restores the cell from the board picture, which shows it empty again.
    EXPECT_EQ(sprites, (std::vector<int>{22, 23, 24, 25, 26, 27, 28, PICTURE_COLOUR}));
    EXPECT_EQ(board.bricksLeft, 0);
    EXPECT_EQ(brickAnimList.size(), 0);
    EXPECT_EQ(board.cellExploding[5 + 20 * 5], 0);
    EXPECT_EQ(shownCell(5, 5), PICTURE_COLOUR);
}

TEST_F(Bricks, ExplosionClearsIndestructibleWithoutCounting) {
    cellAt(5, 5) = BRICK_INDESTRUCTIBLE;
    board.bricksLeft = 3;
    startBrickExplosion(5, 5);
    for (int i = 0; i < 3; ++i) {
        updateBrickAnimations();
    }
    EXPECT_EQ(cellAt(5, 5), 0);
    EXPECT_EQ(board.bricksLeft, 3);
    EXPECT_EQ(explosionQueue.size(), 0); // only an explosive cell passes it on
}

TEST_F(Bricks, ExplosionQueuesItsEightNeighboursInOrder) {
    // The row above (centre, left, right), the row below likewise, then left and right; a
    // neighbour off the grid's sides, above row 0 or below row 19 is left out, and one on row 0
    // or row 19 is not.
    using Cells = std::vector<std::pair<int, int>>;
    struct Case {
        int column, row;
        Cells queued;
    };
    const Case cases[] = {
        {5, 5, {{5, 4}, {4, 4}, {6, 4}, {5, 6}, {4, 6}, {6, 6}, {4, 5}, {6, 5}}},
        {0, 0, {{0, 1}, {1, 1}, {1, 0}}},
        {19, 0, {{19, 1}, {18, 1}, {18, 0}}},
        {0, 10, {{0, 9}, {1, 9}, {0, 11}, {1, 11}, {1, 10}}},
        {19, 10, {{19, 9}, {18, 9}, {19, 11}, {18, 11}, {18, 10}}},
        {0, 19, {{0, 18}, {1, 18}, {1, 19}}},
        // One row in from the top and the bottom: the first and the last row are reached.
        {7, 1, {{7, 0}, {6, 0}, {8, 0}, {7, 2}, {6, 2}, {8, 2}, {6, 1}, {8, 1}}},
        {7, 18, {{7, 17}, {6, 17}, {8, 17}, {7, 19}, {6, 19}, {8, 19}, {6, 18}, {8, 18}}},
        {19, 19, {{19, 18}, {18, 18}, {18, 19}}},
    };
    // Bricks on every board of the set too, so that a neighbour taken from beyond the grid's
    // first or last row would show.
    std::memset(boardSet, 1, sizeof boardSet);
    for (const Case& k : cases) {
        clearGameLists();
        std::memset(board.brickGrid, 1, sizeof board.brickGrid);
        std::memset(board.cellExploding, 0, sizeof board.cellExploding);
        cellAt(k.column, k.row) = BRICK_EXPLOSIVE;
        frameState.explosionSoundPending = 0;
        startBrickExplosion(k.column, k.row);
        updateBrickAnimations();
        updateBrickAnimations();
        EXPECT_EQ(explosionQueue.size(), 0) << "an explosion passes itself on on its third frame";
        updateBrickAnimations();
        Cells queued;
        for (auto* e = explosionQueue.head; e != nullptr; e = e->next) {
            queued.emplace_back(e->column, e->row);
        }
        EXPECT_EQ(queued, k.queued)
            << "the neighbours an explosion at " << k.column << "," << k.row << " queues, in order";
        EXPECT_EQ(frameState.explosionSoundPending, 1)
            << "a queued neighbour asks for the explosion sound";
    }
}

TEST_F(BrickSounds, ExplosionIsHeardFromTheCentre) {
    // One of slots 30, 31 and 32 at random, played with pan 0: those slots are never panned.
    std::vector<int> slots;
    objects.capsuleCount = 1; // no capsule released: only the explosion is heard
    for (int i = 0; i < 30; ++i) {
        cellAt(3, 3) = BRICK_EXPLOSIVE;
        std::memset(board.cellExploding, 0, sizeof board.cellExploding);
        hitBrick(3, 3);
        processPendingExplosions();
        const auto calls = test_support::takeSoundCalls();
        ASSERT_EQ(calls.size(), 2u) << "one explosion sound, restarted: " << heard();
        const int slot = calls[1].slot;
        EXPECT_EQ(calls[0].op + std::to_string(calls[0].slot), "stop" + std::to_string(slot))
            << "the explosion sound is restarted";
        EXPECT_EQ(calls[1].op, "play");
        EXPECT_EQ(calls[1].pan, 0) << "an explosion is heard from the centre";
        EXPECT_EQ(calls[1].volume, 0) << "an explosion is heard at full volume";
        slots.push_back(slot);
        clearGameLists();
    }
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    EXPECT_EQ(slots, (std::vector<int>{30, 31, 32})) << "an explosion sounds as tank.wav, "
                                                        "xplosht1.wav or xploshor.wav";
    processPendingExplosions();
    EXPECT_EQ(heard(), "") << "no explosion sound without a pending explosion";
}

TEST_F(Bricks, ReleasedCapsulesLeaveWithTheirStrikesVelocity) {
    // A capsule released by an explosion leaves with dx -2..2 at random and dy -2; one
    // released by a destroyed brick with the striking ball's launch values; a brick that
    // survives its hit releases none.
    std::vector<int> explosionDx;
    int fromBricks = 0;
    for (int i = 0; i < 200; ++i) {
        clearGameLists();
        objects.capsuleCount = 0;
        std::memset(board.cellExploding, 0, sizeof board.cellExploding);
        cellAt(4, 4) = BRICK_EXPLOSIVE;
        hitBrick(4, 4);
        processPendingExplosions();
        if (capsuleList.size() == 1) {
            EXPECT_EQ(capsuleList.head->dy, -2) << "an explosion's capsule leaves upward by 2";
            explosionDx.push_back(capsuleList.head->dx);
        }
        clearGameLists();
        objects.capsuleCount = 0;
        frameState.capsuleLaunchDx = 3;
        frameState.capsuleLaunchDy = -1;
        cellAt(4, 4) = 1;
        hitBrick(4, 4);
        if (capsuleList.size() == 1) {
            ++fromBricks;
            EXPECT_EQ(capsuleList.head->dx, 3) << "a brick's capsule takes the launch dx";
            EXPECT_EQ(capsuleList.head->dy, -1) << "a brick's capsule takes the launch dy";
        }
        clearGameLists();
        objects.capsuleCount = 0;
        for (int kind :
             {BRICK_INDESTRUCTIBLE, BRICK_THREE_HITS, BRICK_INVISIBLE, BRICK_HARDENING}) {
            cellAt(4, 4) = static_cast<std::int8_t>(kind);
            hitBrick(4, 4);
        }
        EXPECT_EQ(capsuleList.size(), 0) << "a brick that survives its hit releases no capsule";
    }
    std::sort(explosionDx.begin(), explosionDx.end());
    explosionDx.erase(std::unique(explosionDx.begin(), explosionDx.end()), explosionDx.end());
    EXPECT_EQ(explosionDx, (std::vector<int>{-2, -1, 0, 1, 2}))
        << "an explosion's capsule leaves with dx -2..2";
    EXPECT_GT(fromBricks, 0) << "destroyed bricks release capsules";
}

TEST_F(Bricks, CompatibleExplosionFramesAreTracked) {
    // Without page flipping the explosion's sprite must be recorded to reach the screen.
    for (int compatible : {0, 1}) {
        display.compatibleMode = compatible;
        clearGameLists();
        resetDirtyRects();
        startBrickExplosion(5, 5);
        updateBrickAnimations();
        EXPECT_EQ(dirtyLists[currentDirtyList].count, compatible)
            << "explosion frames are tracked only in compatible mode";
        EXPECT_EQ(pixelAt(display.backSurface, 175, 130), 22)
            << "the first explosion frame is drawn onto the frame being built";
    }
}

TEST_F(Bricks, ChainAdvancesOneRingEveryThreeFrames) {
    for (int c = 5; c <= 8; ++c) {
        cellAt(c, 5) = BRICK_EXPLOSIVE;
    }
    board.bricksLeft = 4;
    hitBrick(5, 5);
    processPendingExplosions();
    int emptied[20] = {};
    for (int frame = 1; frame <= 16; ++frame) {
        updateBrickAnimations();
        processPendingExplosions();
        for (int c = 5; c <= 8; ++c) {
            if (cellAt(c, 5) == 0 && emptied[c] == 0) {
                emptied[c] = frame;
            }
        }
    }
    EXPECT_EQ(emptied[5], 3);
    EXPECT_EQ(emptied[6], 6);
    EXPECT_EQ(emptied[7], 9);
    EXPECT_EQ(emptied[8], 12);
    EXPECT_EQ(board.bricksLeft, 0);
    EXPECT_EQ(session.score, 4 * 4); // every started explosion scores
}

TEST_F(Bricks, QueueTakesOneEntryPerRemovalAndSkipsRunningCells) {
    cellAt(1, 1) = BRICK_EXPLOSIVE;
    cellAt(3, 3) = BRICK_EXPLOSIVE;
    queueExplosion(1, 1);
    queueExplosion(3, 3);
    queueExplosion(0, 0); // empty: not queued
    EXPECT_EQ(explosionQueue.size(), 2);
    processPendingExplosions();
    // The entry after a removed one waits for the next pass.
    EXPECT_EQ(explosionQueue.size(), 1);
    EXPECT_EQ(brickAnimList.size(), 1);
    queueExplosion(1, 1); // its explosion runs already
    processPendingExplosions();
    processPendingExplosions();
    EXPECT_EQ(explosionQueue.size(), 0);
    EXPECT_EQ(brickAnimList.size(), 2);
    EXPECT_EQ(session.score, 8);
}

TEST_F(Bricks, CountSkipsEmptyAndIndestructible) {
    cellAt(0, 0) = 1;
    cellAt(1, 0) = BRICK_INDESTRUCTIBLE;
    cellAt(2, 0) = BRICK_INVISIBLE;
    cellAt(3, 0) = 23;
    cellAt(4, 0) = BRICK_HARDENING;
    EXPECT_EQ(countBricks(), 4);
}

TEST_F(Bricks, WeakenMakesEveryBrickBreakable) {
    effects.dropBricksArmed = 1;
    const int before[] = {1, 2, 3, 4, 7, 8, 21, 22};
    const int after[] = {1, 20, 5, 5, 6, 8, 20, 22};
    for (int i = 0; i < 8; ++i) {
        cellAt(i, 2) = static_cast<std::int8_t>(before[i]);
    }
    board.bricksLeft = countBricks();
    setDrawTarget(display.frontSurface);
    weakenAllBricks();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(cellAt(i, 2), after[i]) << "kind " << before[i];
    }
    EXPECT_EQ(board.bricksLeft, 8);
    EXPECT_EQ(effects.dropBricksArmed, 0);
    // Every changed cell is redrawn at once: kind 20 shows sprite 58, kind 6 sprite 8, kind 5
    // sprite 7; the invisible brick was not shown before (the picture).
    const int shown[] = {0, 58, 7, 7, 8, 0, 58, 0}; // 0: not changed, not checked
    for (int i = 0; i < 8; ++i) {
        if (shown[i] != 0) {
            EXPECT_EQ(shownCell(i, 2), shown[i]) << "the weakened kind " << before[i] << " shows";
        }
    }
    // The five changed cells are recorded for both buffers.
    EXPECT_EQ(dirtyLists[0].count, 5) << "each weakened cell is recorded";
    EXPECT_EQ(dirtyLists[1].count, 5) << "each weakened cell is recorded for both buffers";
}

TEST_F(Bricks, WeakenStaysOnTheGrid) {
    // An indestructible brick at the right end of a row: nothing is drawn left of the grid.
    cellAt(19, 4) = BRICK_INDESTRUCTIBLE;
    weakenAllBricks();
    EXPECT_EQ(cellAt(19, 4), 20);
    for (int y = 50; y < 350; y += 5) {
        EXPECT_EQ(pixelAt(display.backgroundSurface, 10, y), 0)
            << "weakening draws nothing on the left wall (y " << y << ")";
    }
}

TEST_F(Bricks, SpreadTurnsNeighboursExplosive) {
    cellAt(10, 10) = BRICK_EXPLOSIVE;
    cellAt(0, 0) = BRICK_EXPLOSIVE;
    cellAt(1, 0) = BRICK_INDESTRUCTIBLE;
    cellAt(0, 1) = 1;
    board.bricksLeft = countBricks();
    setDrawTarget(display.frontSurface);
    spreadExplosiveBricks();
    for (auto [c, r] : {std::pair{9, 10}, {11, 10}, {10, 9}, {10, 11}, {1, 0}, {0, 1}}) {
        EXPECT_EQ(cellAt(c, r), BRICK_EXPLOSIVE) << c << "," << r;
    }
    EXPECT_EQ(cellAt(9, 9), 0); // no diagonals, no second ring
    EXPECT_EQ(cellAt(2, 0), 0);
    EXPECT_EQ(board.bricksLeft, 3 + 4 + 1); // new bricks count; the indestructible one now counts
    EXPECT_EQ(board.bricksLeft, countBricks());
    EXPECT_EQ(spreadList.size(), 0);
    for (auto [c, r] : {std::pair{9, 10}, {11, 10}, {10, 9}, {10, 11}, {1, 0}, {0, 1}}) {
        EXPECT_EQ(shownCell(c, r), 9) << "a cell made explosive shows sprite 9 at once";
    }
}

TEST_F(Bricks, DetonateStrikesEveryExplosiveBrick) {
    cellAt(2, 2) = BRICK_EXPLOSIVE;
    cellAt(9, 4) = BRICK_EXPLOSIVE;
    cellAt(9, 5) = 1;
    detonateExplosiveBricks();
    EXPECT_EQ(session.score, 8);
    EXPECT_EQ(explosionQueue.size(), 2);
    EXPECT_EQ(cellAt(9, 5), 1);
}

TEST_F(BrickSounds, DropSinksEveryStackAboveAGap) {
    cellAt(3, 3) = 1;
    cellAt(3, 4) = 9;
    cellAt(3, 6) = 12;
    cellAt(7, 19) = 1; // on the bottom row: stays
    cellAt(8, 17) = 1; // resting on a brick that stays
    cellAt(8, 18) = 2;
    cellAt(8, 19) = 3;
    setDrawTarget(display.frontSurface);
    dropBricks();
    EXPECT_EQ(cellAt(3, 3), 0);
    EXPECT_EQ(cellAt(3, 4), 1);
    EXPECT_EQ(cellAt(3, 5), 9);
    EXPECT_EQ(cellAt(3, 6), 0);
    EXPECT_EQ(cellAt(3, 7), 12);
    EXPECT_EQ(cellAt(7, 19), 1);
    EXPECT_EQ(cellAt(8, 17), 1);
    // The board picture is rebuilt: moved bricks show, their old cells show the picture.
    EXPECT_EQ(shownCell(3, 7), 13) << "a dropped brick of kind 12 shows sprite 13 in its new cell";
    EXPECT_EQ(shownCell(3, 6), PICTURE_COLOUR) << "a dropped brick's old cell shows the picture";
    EXPECT_EQ(shownCell(3, 3), PICTURE_COLOUR) << "the top of a sunk stack shows the picture";
    EXPECT_EQ(shownCell(8, 18), 4) << "bricks that did not move are redrawn too";
    // The whole grid is recorded once, in both buffers' lists.
    for (int list : {0, 1}) {
        ASSERT_EQ(dirtyLists[list].count, 1)
            << "the dropped grid is recorded once in list " << list;
        const RECT r = dirtyLists[list].rects[0];
        EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<int>{20, 50, 620, 350}))
            << "the dropped grid's rectangle in list " << list;
    }
    EXPECT_EQ(heard(), restarted(SOUND_ORCHBLAS, 0)) << "falling bricks sound from the centre";
}

TEST_F(BrickSounds, DropWithNothingToMoveLeavesThePicture) {
    cellAt(7, 19) = 1;
    dropBricks();
    EXPECT_EQ(cellAt(7, 19), 1);
    EXPECT_EQ(dirtyLists[0].count + dirtyLists[1].count, 0);
    EXPECT_EQ(heard(), restarted(SOUND_ORCHBLAS, 0)) << "the drop is heard even when nothing falls";
}

} // namespace
} // namespace game_test
