// The five screens and the machine that runs exactly one of them: the per-frame driver, the
// pending screen change, the first frame's initialisation and the lost-surface check.
#pragma once

#include <cstdint>

enum ScreenId {
    SCREEN_MAIN_MENU = 0,
    SCREEN_GAME = 1,
    SCREEN_BOARD_EDITOR = 2,
    SCREEN_HIGH_SCORES = 3,
    SCREEN_INTRO = 4,
};

struct ScreenHandlers {
    void (*enter)();
    void (*paint)();
    void (*frame)();
    void (*onKey)(int virtualKey);
    void (*leave)(int full);
};

// The five screens' handlers, indexed by ScreenId.
extern ScreenHandlers screenTable[5];

extern int currentScreen;
extern int nextScreen;
extern int screenChangePending;
extern int firstFramePending;
extern int surfacesNeedCheck;
// Calls of runFrame so far (the headless runner counts frames by it).
extern std::uint64_t framesRun;

void enterCurrentScreen();
void paintCurrentScreen();
void frameCurrentScreen();
void keyCurrentScreen(int virtualKey);
void leaveCurrentScreen(int full);
void requestScreenChange(int id);
int runFrame();
void firstFrameInit();
void checkSurfaces();
void releaseScreenLayer(int full);

// The refresh-rate test's decision: 32 blanks in more than 400 ms is below 80 Hz.
int vblankPacingFor(std::uint32_t elapsedMs);
