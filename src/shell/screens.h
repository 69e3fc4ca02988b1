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
constexpr int SCREEN_COUNT = 5;

struct ScreenHandlers {
    void (*enter)();
    void (*paint)();
    void (*frame)();
    void (*onKey)(int virtualKey);
    // full = 1: the screen is left for another (fade out, free its pictures, sprites, sounds
    // and song); full = 0: the window is going away, and only what must stop now stops.
    void (*leave)(int full);
};

// The five screens' handlers, indexed by ScreenId.
extern ScreenHandlers screenTable[SCREEN_COUNT];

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
// The full leave the intro, the main menu and the high-score screen share: the palette faded
// out, the background, front and back surfaces black, every sprite bank and sound freed, the song
// stopped.
void fadeOutAndReleaseScreen();

// The refresh-rate test's decision: 32 blanks in more than 400 ms is below 80 Hz.
int vblankPacingFor(std::uint32_t elapsedMs);
