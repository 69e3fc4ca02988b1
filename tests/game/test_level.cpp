// Level flow and the score panel: digits, life icons, the grey fade, lost lives, advancing
// boards, the last board and an empty set.
#include "fixture.h"

namespace game_test {
namespace {

using Level = GameTest;

bool dirtyHas(int left, int top, int right, int bottom) {
    const DirtyRectList& list = dirtyLists[currentDirtyList];
    for (int i = 0; i < list.count; ++i) {
        const RECT& r = list.rects[i];
        if (r.left == left && r.top == top && r.right == right && r.bottom == bottom) {
            return true;
        }
    }
    return false;
}

TEST_F(Level, PanelErasesTheRoomOfEveryDigit) {
    fillSurface(display.backgroundSurface, 7);
    score = 1234567;
    scoreShown = 999999;
    updateScorePanel();
    EXPECT_EQ(scoreShown, 1234567);
    EXPECT_TRUE(dirtyHas(20, 0, 20 + 35 * 7, 32));
    EXPECT_EQ(pixelAt(display.backgroundSurface, 264, 31), PICTURE_COLOUR);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 265, 31), 7);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 19, 10), 7);
}

TEST_F(Level, PanelRedrawsOnlyOnChange) {
    score = 50;
    scoreShown = 50;
    updateScorePanel();
    EXPECT_EQ(dirtyLists[currentDirtyList].count, 0);
}

TEST_F(Level, ScoreWrapsPastNineDigits) {
    for (std::int32_t s : {1000000000, -5}) {
        score = s;
        updateScorePanel();
        EXPECT_EQ(score, 0);
        EXPECT_EQ(scoreShown, 0);
    }
}

TEST_F(Level, LifeIconsFillTwoRows) {
    lives = 12;
    drawScorePanel();
    const IDirectDrawSurface* bg = display.backgroundSurface;
    // Eleven spare lives: ten in the top row from x 598 leftward, one below.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(pixelAt(bg, 598 - 22 * i + 1, 3), LIVES_ICON_SPRITE) << i;
    }
    EXPECT_EQ(pixelAt(bg, 598 - 22 * 10 + 1, 3), PICTURE_COLOUR);
    EXPECT_EQ(pixelAt(bg, 598 + 1, 15), LIVES_ICON_SPRITE);
    EXPECT_EQ(pixelAt(bg, 576 + 1, 15), PICTURE_COLOUR);
    EXPECT_TRUE(dirtyHas(620 - 22 * 11, 0, 620, 16));
}

TEST_F(Level, LivesAreCappedAtTwenty) {
    lives = 23;
    drawScorePanel();
    EXPECT_EQ(lives, 20);
}

TEST_F(Level, LostLifeGreysThePaletteAndKeepsTheBoard) {
    for (PALETTEENTRY& e : targetPalette) {
        e = PALETTEENTRY{30, 60, 91, 0};
    }
    cellAt(4, 4) = 1;
    cellAt(5, 4) = 9;
    addBall(100, 100, 1, 1);
    lives = 1;
    loseLife();
    EXPECT_EQ(lives, 0);
    EXPECT_EQ(scoreShown, SCORE_REDRAW);
    checkLevelOver();
    for (const PALETTEENTRY& e : targetPalette) {
        EXPECT_EQ(e.peRed, 60);
        EXPECT_EQ(e.peGreen, 60);
        EXPECT_EQ(e.peBlue, 60);
    }
    EXPECT_EQ(ballList.size(), 0);
    EXPECT_EQ(cellAt(4, 4), 1);
    EXPECT_EQ(screenChangePending, 1);
    EXPECT_EQ(nextScreen, SCREEN_HIGH_SCORES);
}

TEST_F(Level, LostLifeStartsAgainOnTheSameBoard) {
    cellAt(4, 4) = 1;
    cellAt(5, 4) = 9;
    cellAt(6, 4) = BRICK_INDESTRUCTIBLE;
    bricksLeft = 99;
    addBall(100, 100, 1, 1);
    cellExploding[3] = 1;
    gunsOn = catchOn = throughOn = dropBricksArmed = 1;
    paddleWidth = 2 * BASE_WIDTH;
    loseLife();
    checkLevelOver();
    EXPECT_EQ(lives, 2);
    EXPECT_EQ(levelOver, 0);
    EXPECT_EQ(bricksLeft, 2);
    EXPECT_EQ(cellAt(4, 4), 1);
    EXPECT_EQ(cellExploding[3], 0);
    EXPECT_EQ(gunsOn + catchOn + throughOn + dropBricksArmed, 0);
    EXPECT_EQ(paddleWidth, BASE_WIDTH);
    ASSERT_EQ(ballList.size(), 1);
    EXPECT_EQ(ballCount, 1);
    EXPECT_EQ(ballList.head->held, 1);
    EXPECT_EQ(ballList.head->speed, BALL_SPEED_START);
    EXPECT_EQ(screenChangePending, 0);
}

TEST_F(Level, ClearedBoardLoadsTheNext) {
    std::memset(boardSet, 0, sizeof boardSet);
    boardSet[400 * 3 + 7] = 1;
    boardSet[400 * 3 + 8] = BRICK_INDESTRUCTIBLE;
    boardIndex = 2;
    advanceLevel();
    EXPECT_EQ(boardIndex, 3);
    EXPECT_EQ(levelCompleted, 1);
    checkLevelOver();
    EXPECT_EQ(cellAt(7, 0), 1);
    EXPECT_EQ(bricksLeft, 1);
    EXPECT_EQ(lives, 3);
    EXPECT_EQ(levelOver, 0);
    EXPECT_EQ(screenChangePending, 0);
}

TEST_F(Level, FiftiethBoardLeadsToTheMenu) {
    std::memset(boardSet, 1, sizeof boardSet);
    boardIndex = 49;
    advanceLevel();
    EXPECT_EQ(boardIndex, 50);
    EXPECT_EQ(screenChangePending, 1);
    EXPECT_EQ(nextScreen, SCREEN_MAIN_MENU);
    checkLevelOver();
    // No further level starts; the screen stays black until the menu comes.
    EXPECT_EQ(levelOver, 1);
    EXPECT_EQ(ballList.size(), 0);
    EXPECT_EQ(nextScreen, SCREEN_MAIN_MENU);
}

TEST_F(Level, EmptyNextBoardEndsTheGame) {
    std::memset(boardSet, 0, sizeof boardSet);
    boardSet[400 * 5 + 1] = BRICK_INDESTRUCTIBLE; // nothing to destroy
    boardIndex = 4;
    advanceLevel();
    EXPECT_EQ(lives, 0);
    EXPECT_EQ(nextScreen, SCREEN_MAIN_MENU);
    checkLevelOver();
    EXPECT_EQ(nextScreen, SCREEN_HIGH_SCORES);
}

TEST_F(Level, StartLevelPutsOneHeldBallOnABasePaddle) {
    input.mouseX = 300;
    paddleWidth = 4 * BASE_WIDTH;
    capsuleCount = 1;
    bulletCount = 5;
    lightningTime = 1234;
    startLevel();
    EXPECT_EQ(paddleX, 300 - 2 * BASE_WIDTH); // placed with the old width
    EXPECT_EQ(paddleWidth, BASE_WIDTH);
    EXPECT_EQ(paddleHitX, 0);
    EXPECT_EQ(capsuleCount + bulletCount + lightningTime, 0);
    ASSERT_EQ(ballList.size(), 1);
    EXPECT_EQ(ballList.head->held, 1);
    EXPECT_EQ(ballList.head->heldOffset, 0);
}

TEST_F(Level, LeaveEmptiesEveryList) {
    addBall(1, 1, 1, 1);
    bulletList.add();
    sparkList.add();
    levelOver = 1;
    game::leave(0);
    EXPECT_EQ(ballList.size() + bulletList.size() + sparkList.size(), 0);
}

} // namespace
} // namespace game_test
