// The cost of the game's own work on the headless display: a whole game frame with 1, 8 and
// 64 balls in flight and 100 sparks, the erase and tracked draws of a typical frame, and the
// merge and copy of 100 changed rectangles at a compatible-mode presentation.
#include "bench_display.h"
#include "game/balls.h"
#include "game/boards.h"
#include "game/bricks.h"
#include "game/effects.h"
#include "game/game_screen.h"
#include "game/level.h"
#include "game/object_list.h"
#include "platform/ddraw/ddraw.h"
#include "shell/screens.h"
#include "shell/winmain.h"
#include "video/display.h"
#include "video/palette.h"
#include "video/present.h"
#include "video/sprites.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <unistd.h>

namespace {

// The display surfaces as the display set-up leaves them, the data set as the working
// directory, presentation in compatible mode (the headless clock jumps over the waits).
void openSurfaces() {
    if (openBenchDisplay()) {
        createPalette();
    }
}

// The game screen entered on the first board, as a left click on the menu leaves it.
void enterGame() {
    static bool entered = false;
    openSurfaces();
    display.compatibleMode = 1;
    display.vblankPacing = 0;
    if (entered) {
        return;
    }
    entered = true;
    loadBoardSet("default.bds");
    input.mouseX = 320;
    input.mouseY = 400;
    currentScreen = SCREEN_GAME;
    enterCurrentScreen();
}

// A fresh first board with `balls` balls flying upward from the middle of the field and
// `sparks` sparks, so the frames that follow are full of play but no ball is lost in them.
void setUpPlay(int balls, int sparks) {
    std::memset(board.cellExploding, 0, sizeof(board.cellExploding));
    clearGameLists();
    resetDirtyRects();
    board.boardIndex = 0;
    resetBoard();
    startLevel();
    session.lives = 3;
    for (int i = 0; i < balls; ++i) {
        if (i > 0) {
            newBall();
        }
        Ball& ball = *ballList.current;
        ball.held = 0;
        ball.x = 40 + (i * 83) % 540;
        ball.y = 250 + (i * 37) % 120;
        ball.angle = 35 + (i * 47) % 110;
        ball.speed = BALL_SPEED_START + i % 4;
        setBallVelocity(ball);
    }
    for (int i = 0; i < sparks; ++i) {
        spawnSpark(60 + (i * 53) % 520, 200 + (i * 29) % 200, (i % 7) - 3, -1 - i % 3, 16, 1);
    }
}

// Sparks live 35 frames; the field is set up again before they are gone.
constexpr int FRAMES_PER_SET_UP = 30;

void BM_GameFrame(benchmark::State& state) {
    enterGame();
    const int balls = static_cast<int>(state.range(0));
    const int sparks = static_cast<int>(state.range(1));
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % FRAMES_PER_SET_UP == 0) {
            state.PauseTiming();
            setUpPlay(balls, sparks);
            state.ResumeTiming();
        }
        frameCurrentScreen();
    }
    state.counters["balls"] = static_cast<double>(ballList.size());
}
BENCHMARK(BM_GameFrame)
    ->Args({1, 0})
    ->Args({8, 0})
    ->Args({64, 0})
    ->Args({1, 100})
    ->Args({8, 100})
    ->Args({64, 100});

// The start of a frame with 12 objects (paddle, balls, capsules, bullets): the rectangles they
// covered are restored from the background, then they are drawn at their new places.
void BM_EraseAndTrackedDraws(benchmark::State& state) {
    enterGame();
    std::memset(board.cellExploding, 0, sizeof(board.cellExploding));
    clearGameLists();
    resetDirtyRects();
    selectSpriteBank(0);
    int frame = 0;
    for (auto _ : state) {
        eraseDirtyRects();
        for (int i = 0; i < 12; ++i) {
            drawSpriteTracked(1 + i % 3, 30 + (i * 47 + frame * 3) % 560,
                              60 + (i * 31 + frame * 2) % 380);
        }
        // Compatible mode records every rectangle for the copy too; the copy is measured
        // on its own below.
        updateList.count = 0;
        ++frame;
    }
}
BENCHMARK(BM_EraseAndTrackedDraws);

// 100 changed rectangles (50 sprites drawn, 50 erased) sorted, merged and copied to the front.
void BM_PresentUpdateRects100(benchmark::State& state) {
    enterGame();
    RECT rects[100];
    for (int i = 0; i < 100; ++i) {
        const int x = 20 + (i * 71) % 580;
        const int y = 50 + (i * 43) % 400;
        rects[i] = RECT{x, y, x + 16, y + 16};
    }
    for (auto _ : state) {
        std::memcpy(updateList.rects, rects, sizeof(rects));
        updateList.count = 100;
        presentUpdateRects();
    }
}
BENCHMARK(BM_PresentUpdateRects100);

} // namespace
