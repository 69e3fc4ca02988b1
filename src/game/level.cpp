#include "game/level.h"

#include "audio/music.h"
#include "audio/sound.h"
#include "game/balls.h"
#include "game/boards.h"
#include "game/bricks.h"
#include "game/capsules.h"
#include "game/effects.h"
#include "game/game_screen.h"
#include "game/guns.h"
#include "game/object_list.h"
#include "game/paddle.h"
#include "services/screen_change.h"
#include "video/display.h"
#include "video/draw.h"
#include "video/palette.h"
#include "video/present.h"
#include "video/sprites.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int SCORE_X = 30;
constexpr int SCORE_BASELINE = 31;
// The score's area of the panel: from SCORE_AREA_LEFT, DIGIT_ROOM wide for each digit, down to
// SCORE_AREA_BOTTOM.
constexpr int SCORE_AREA_LEFT = 20;
constexpr int SCORE_AREA_BOTTOM = 32;
// Room the panel clears for each digit of the score.
constexpr int DIGIT_ROOM = 35;
// The life icons' area: up to ICONS_AREA_RIGHT, down to ICONS_AREA_BOTTOM, one ICON_STEP more to
// the left than the icons of the top row.
constexpr int ICONS_AREA_RIGHT = 620;
constexpr int ICONS_AREA_BOTTOM = 16;
constexpr int ICON_RIGHT_X = 598;
constexpr int ICON_STEP = 22;
constexpr int ICONS_PER_ROW = 10;
constexpr int MAX_LIVES = 20;

void copyFromPicture(int left, int top, int right, int bottom) {
    RECT rect{left, top, right, bottom};
    if (display.backgroundSurface != nullptr) {
        display.backgroundSurface->BltFast(left, top, display.pictureSurface, &rect,
                                           DDBLTFAST_WAIT);
    }
}

void fadeToGrey() {
    for (PALETTEENTRY& entry : targetPalette) {
        const int grey = (entry.peRed + entry.peGreen + entry.peBlue) / 3;
        entry.peRed = entry.peGreen = entry.peBlue = static_cast<std::uint8_t>(grey);
    }
    fadePalette(1, 3, 0, 255, FADE_IN);
}

} // namespace

void updateScorePanel() {
    if (session.score == session.scoreShown) {
        return;
    }
    // See NOT-BUGS.md, "The score wraps".
    if (static_cast<std::uint32_t>(session.score) > 999999999u) {
        session.score = 0;
    }
    drawScorePanel();
    session.scoreShown = session.score;
}

void drawScorePanel() {
    char text[16];
    const int n = std::snprintf(text, sizeof(text), "%d", static_cast<int>(session.score));
    copyFromPicture(SCORE_AREA_LEFT, 0, SCORE_AREA_LEFT + DIGIT_ROOM * n, SCORE_AREA_BOTTOM);
    setDrawTarget(display.backgroundSurface);
    drawText(SCORE_X, SCORE_BASELINE, n, text);
    markDirtyBoth(SCORE_AREA_LEFT, 0, SCORE_AREA_LEFT + DIGIT_ROOM * n, SCORE_AREA_BOTTOM);

    const int m = session.lives < ICONS_PER_ROW ? session.lives : ICONS_PER_ROW;
    const int left = ICONS_AREA_RIGHT - ICON_STEP * (m + 1);
    copyFromPicture(left, 0, ICONS_AREA_RIGHT, ICONS_AREA_BOTTOM);
    if (session.lives > MAX_LIVES) {
        session.lives = MAX_LIVES;
    }
    // One icon per spare life: ten in the top row, the rest in a second row below.
    for (int i = 0; i < session.lives - 1; ++i) {
        const int x = ICON_RIGHT_X - ICON_STEP * (i % ICONS_PER_ROW);
        const int y = i < ICONS_PER_ROW ? 2 : 10;
        drawSprite(LIVES_ICON_SPRITE, x, y);
    }
    markDirtyBoth(left, 0, ICONS_AREA_RIGHT, ICONS_AREA_BOTTOM);
}

void advanceLevel() {
    board.levelOver = 1;
    board.levelCompleted = 1;
    ++board.boardIndex;
    if (board.boardIndex > BOARD_COUNT - 1) {
        // All fifty boards are done: back to the menu.
        requestScreenChange(SCREEN_MAIN_MENU);
        return;
    }
    resetBoard();
    if (countBricks() <= 0) {
        // The set has run out of boards: the game is over.
        session.lives = 0;
        requestScreenChange(SCREEN_MAIN_MENU);
    }
}

void loseLife() {
    --session.lives;
    session.scoreShown = SCORE_REDRAW;
    restartSound(SOUND_PADEXPLO, panForX(objects.paddleX));
    board.levelOver = 1;
}

void gameOver() {
    waitFrames(30);
    requestScreenChange(SCREEN_HIGH_SCORES);
}

void checkLevelOver() {
    if (board.levelOver != 1) {
        return;
    }
    if (board.levelCompleted == 0) {
        fadeToGrey();
    }
    fadeWholePalette(FADE_OUT);
    clearSurface(display.backgroundSurface, 0);
    clearSurface(display.frontSurface, 0);
    std::memset(board.cellExploding, 0, sizeof(board.cellExploding));
    clearGameLists();
    resetDirtyRects();
    if (session.lives < 1) {
        gameOver();
    } else if (board.boardIndex < BOARD_COUNT) {
        startLevel();
    }
    // After the fiftieth board the screen stays black until the menu takes over.
}

void startLevel() {
    board.bricksLeft = countBricks();
    paintCurrentScreen();
    loadPcxTargetPalette("mbbkgrnd.pcx");
    fadeWholePalette(FADE_IN);

    clearLevelEffects();

    resetObjects();
    frameState.paletteCycleTime = 0;
    frameState.clickedThisFrame = 0;

    newBall();
    ballList.current->held = 1;
    board.levelCompleted = 0;
    board.levelOver = 0;
}

void clearGameLists() {
    bulletList.clear();
    ballList.clear();
    brickAnimList.clear();
    explosionQueue.clear();
    capsuleList.clear();
    sparkList.clear();
    splitList.clear();
    spreadList.clear();
    blastList.clear();
}

namespace game {

void leave(int full) {
    if (full == 1) {
        // After a lost last life or the last board the screen is already black.
        if (board.levelOver != 1) {
            fadeWholePalette(FADE_OUT);
        }
        clearSurface(display.backgroundSurface, 0);
        clearSurface(display.frontSurface, 0);
        freeAllSounds();
        freeAllSpriteBanks();
        stopSong();
    }
    clearGameLists();
}

} // namespace game
