// Brick reactions by kind, flashes, explosions and their chains, and the whole-board changes.
#include "fixture.h"

namespace game_test {
namespace {

using Bricks = GameTest;

struct Reaction {
    int kind;
    int becomes;
    int countChange;
    int result;
    int flashSprite; // 0: no flash
};

void expectReaction(const Reaction& k) {
    clearGameLists();
    cellAt(6, 4) = static_cast<std::int8_t>(k.kind);
    bricksLeft = 10;
    EXPECT_EQ(hitBrick(6, 4), k.result) << "kind " << k.kind;
    EXPECT_EQ(cellAt(6, 4), k.becomes) << "kind " << k.kind;
    EXPECT_EQ(bricksLeft, 10 + k.countChange) << "kind " << k.kind;
    if (k.flashSprite == 0) {
        EXPECT_EQ(brickAnimList.size(), 0) << "kind " << k.kind;
        return;
    }
    ASSERT_EQ(brickAnimList.size(), 1) << "kind " << k.kind;
    const BrickAnim& a = *brickAnimList.head;
    EXPECT_EQ(a.kind, 2);
    EXPECT_EQ(a.sprite, k.flashSprite);
    EXPECT_EQ(a.framesLeft, k.flashSprite == 19 ? 2 : 3);
    EXPECT_EQ(a.x, 6);
    EXPECT_EQ(a.y, 4);
    EXPECT_EQ(a.brickKind, k.kind);
}

TEST_F(Bricks, ReactionOfEveryKind) {
    const Reaction reactions[] = {
        {0, 0, 0, 1, 0},    {1, 0, -1, 1, 20},  {2, 2, 0, 0, 19},   {3, 4, 0, 1, 19},
        {4, 5, 0, 1, 19},   {5, 0, -1, 1, 20},  {6, 0, -1, 1, 20},  {7, 6, 0, 1, 19},
        {8, 8, 0, 1, 0},    {9, 0, -1, 1, 20},  {17, 0, -1, 1, 20}, {20, 0, -1, 1, 20},
        {21, 2, -1, 1, 19}, {22, 0, -1, 1, 20}, {23, 0, 0, 1, 0},   {127, 0, 0, 1, 0},
        {-56, 0, 0, 1, 0},
    };
    for (const Reaction& k : reactions) {
        expectReaction(k);
    }
}

TEST_F(Bricks, ThroughModeClearsEveryKindButExplosive) {
    throughOn = 1;
    const Reaction reactions[] = {
        {2, 0, 0, 1, 19},   {3, 0, -1, 1, 19}, {4, 0, -1, 1, 19}, {7, 0, -1, 1, 19},
        {21, 0, -1, 1, 19}, {1, 0, -1, 1, 20}, {8, 8, 0, 1, 0},
    };
    for (const Reaction& k : reactions) {
        expectReaction(k);
    }
}

TEST_F(Bricks, ThreeHitBrickNeedsThreeHits) {
    cellAt(1, 1) = BRICK_THREE_HITS;
    bricksLeft = 1;
    hitBrick(1, 1);
    hitBrick(1, 1);
    EXPECT_EQ(cellAt(1, 1), 5);
    EXPECT_EQ(bricksLeft, 1);
    hitBrick(1, 1);
    EXPECT_EQ(cellAt(1, 1), 0);
    EXPECT_EQ(bricksLeft, 0);
}

TEST_F(Bricks, StruckExplosiveBrickIsQueued) {
    cellAt(3, 3) = BRICK_EXPLOSIVE;
    hitBrick(3, 3);
    ASSERT_EQ(explosionQueue.size(), 1);
    EXPECT_EQ(explosionQueue.head->column, 3);
    EXPECT_EQ(explosionQueue.head->row, 3);
    EXPECT_EQ(explosionSoundPending, 1);
    processPendingExplosions();
    EXPECT_EQ(explosionQueue.size(), 0);
    EXPECT_EQ(explosionSoundPending, 0);
    EXPECT_EQ(brickAnimList.size(), 1);
    EXPECT_EQ(cellExploding[3 + 20 * 3], 1);
    EXPECT_EQ(score, 4);
}

TEST_F(Bricks, FlashShowsItsSpritesEverySecondUpdate) {
    setDrawTarget(display.backgroundSurface);
    cellAt(6, 4) = 1; // destroyed: sprite 20, then 21, then the empty cell
    hitBrick(6, 4);
    std::vector<int> shown;
    for (int i = 0; i < 6; ++i) {
        updateBrickAnimations();
        shown.push_back(shownCell(6, 4));
    }
    EXPECT_EQ(shown, (std::vector<int>{20, 20, 21, 21, PICTURE_COLOUR, PICTURE_COLOUR}));
    EXPECT_EQ(brickAnimList.size(), 0);

    cellAt(7, 4) = BRICK_INDESTRUCTIBLE; // survives: sprite 19 over the brick, then the brick
    hitBrick(7, 4);
    shown.clear();
    for (int i = 0; i < 4; ++i) {
        updateBrickAnimations();
        shown.push_back(shownCell(7, 4));
    }
    EXPECT_EQ(shown, (std::vector<int>{19, 19, 4, 4}));
    EXPECT_EQ(brickAnimList.size(), 0);
}

TEST_F(Bricks, ExplosionEmptiesItsCellOnTheThirdFrame) {
    cellAt(5, 5) = BRICK_EXPLOSIVE;
    bricksLeft = 1;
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
    EXPECT_EQ(bricksLeft, 0);
    EXPECT_EQ(brickAnimList.size(), 0);
    EXPECT_EQ(cellExploding[5 + 20 * 5], 0);
    EXPECT_EQ(shownCell(5, 5), PICTURE_COLOUR);
}

TEST_F(Bricks, ExplosionClearsIndestructibleWithoutCounting) {
    cellAt(5, 5) = BRICK_INDESTRUCTIBLE;
    bricksLeft = 3;
    startBrickExplosion(5, 5);
    for (int i = 0; i < 3; ++i) {
        updateBrickAnimations();
    }
    EXPECT_EQ(cellAt(5, 5), 0);
    EXPECT_EQ(bricksLeft, 3);
    EXPECT_EQ(explosionQueue.size(), 0); // only an explosive cell passes it on
}

TEST_F(Bricks, ChainAdvancesOneRingEveryThreeFrames) {
    for (int c = 5; c <= 8; ++c) {
        cellAt(c, 5) = BRICK_EXPLOSIVE;
    }
    bricksLeft = 4;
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
    EXPECT_EQ(bricksLeft, 0);
    EXPECT_EQ(score, 4 * 4); // every started explosion scores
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
    EXPECT_EQ(score, 8);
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
    dropBricksArmed = 1;
    const int before[] = {1, 2, 3, 4, 7, 8, 21, 22};
    const int after[] = {1, 20, 5, 5, 6, 8, 20, 22};
    for (int i = 0; i < 8; ++i) {
        cellAt(i, 2) = static_cast<std::int8_t>(before[i]);
    }
    bricksLeft = countBricks();
    weakenAllBricks();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(cellAt(i, 2), after[i]) << "kind " << before[i];
    }
    EXPECT_EQ(bricksLeft, 8);
    EXPECT_EQ(dropBricksArmed, 0);
    EXPECT_EQ(shownCell(1, 2), brickSprite(20));
}

TEST_F(Bricks, SpreadTurnsNeighboursExplosive) {
    cellAt(10, 10) = BRICK_EXPLOSIVE;
    cellAt(0, 0) = BRICK_EXPLOSIVE;
    cellAt(1, 0) = BRICK_INDESTRUCTIBLE;
    cellAt(0, 1) = 1;
    bricksLeft = countBricks();
    spreadExplosiveBricks();
    for (auto [c, r] : {std::pair{9, 10}, {11, 10}, {10, 9}, {10, 11}, {1, 0}, {0, 1}}) {
        EXPECT_EQ(cellAt(c, r), BRICK_EXPLOSIVE) << c << "," << r;
    }
    EXPECT_EQ(cellAt(9, 9), 0); // no diagonals, no second ring
    EXPECT_EQ(cellAt(2, 0), 0);
    EXPECT_EQ(bricksLeft, 3 + 4 + 1); // new bricks count; the indestructible one now counts
    EXPECT_EQ(bricksLeft, countBricks());
    EXPECT_EQ(spreadList.size(), 0);
}

TEST_F(Bricks, DetonateStrikesEveryExplosiveBrick) {
    cellAt(2, 2) = BRICK_EXPLOSIVE;
    cellAt(9, 4) = BRICK_EXPLOSIVE;
    cellAt(9, 5) = 1;
    detonateExplosiveBricks();
    EXPECT_EQ(score, 8);
    EXPECT_EQ(explosionQueue.size(), 2);
    EXPECT_EQ(cellAt(9, 5), 1);
}

TEST_F(Bricks, DropSinksEveryStackAboveAGap) {
    cellAt(3, 3) = 1;
    cellAt(3, 4) = 9;
    cellAt(3, 6) = 12;
    cellAt(7, 19) = 1; // on the bottom row: stays
    cellAt(8, 17) = 1; // resting on a brick that stays
    cellAt(8, 18) = 2;
    cellAt(8, 19) = 3;
    dropBricks();
    EXPECT_EQ(cellAt(3, 3), 0);
    EXPECT_EQ(cellAt(3, 4), 1);
    EXPECT_EQ(cellAt(3, 5), 9);
    EXPECT_EQ(cellAt(3, 6), 0);
    EXPECT_EQ(cellAt(3, 7), 12);
    EXPECT_EQ(cellAt(7, 19), 1);
    EXPECT_EQ(cellAt(8, 17), 1);
    // The board picture is rebuilt: moved bricks show, their old cells show the picture.
    EXPECT_EQ(shownCell(3, 7), brickSprite(12));
    EXPECT_EQ(shownCell(3, 6), PICTURE_COLOUR);
}

TEST_F(Bricks, DropWithNothingToMoveLeavesThePicture) {
    cellAt(7, 19) = 1;
    dropBricks();
    EXPECT_EQ(cellAt(7, 19), 1);
    EXPECT_EQ(dirtyLists[0].count + dirtyLists[1].count, 0);
}

} // namespace
} // namespace game_test
